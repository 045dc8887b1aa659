/*
 * Runs the parts sale and the sales return as one entry form, whose kind, fixed at construction,
 * decides captions, rights and which controls exist. The lines are held in m_lines and the money
 * in m_box; refreshLines and showBox redraw the grid and the amount fields from them. A new total,
 * a typed amount or a tick of the deduction goes to applyMoneyBox as an event, and its result
 * replaces the box. Saving takes a snapshot with document() and wraps it in a SaleSheet, which
 * checks, drafts or posts without reading the form again.
 */
#include "sales/SaleForms.h"

#include "core/DataModule.h"
#include "core/Functions.h"
#include "core/LoginState.h"
#include "core/Rights.h"
#include "docservices/CounterpartCards.h"
#include "docservices/Drafts.h"
#include "docservices/GoodsPickers.h"
#include "docservices/PartSearch.h"
#include "docservices/CustomerPicker.h"
#include "platform/Db.h"
#include "platform/MessageBox.h"
#include "platform/forms/FormKit.h"
#include "platform/widgets/FixedEdit.h"
#include "sales/receipt/CustomerAccountsWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace sales {

namespace {

QSqlDatabase conn() { return DM()->ADOConnection1(); }
ledger::Context context() { return DM()->ledgerContext(); }

// The line set's fields, as the grid shows them.
const QStringList& lineFields()
{
    // The order is binding: refreshLines builds its rows by position, so a field added here needs
    // its value at the same place there.
    static const QStringList fields{QStringLiteral("p_id"), QStringLiteral("p_name"), QStringLiteral("P_Type"), QStringLiteral("P_Unit"),
                                    QStringLiteral("dj"),   QStringLiteral("dzl"),    QStringLiteral("sl"),     QStringLiteral("zje"),
                                    QStringLiteral("bz"),   QStringLiteral("P_Import")};
    return fields;
}

docentry::Setup setupFor(DocKind kind)
{
    const bool ret = kind == DocKind::Return;
    // Starts from the shared customer-side setup; whatever is not assigned below keeps the value
    // given there.
    docentry::Setup s = docentry::sideSetup(docentry::Side::Customer);
    s.objectName = ret ? QStringLiteral("F_S_XSTH") : QStringLiteral("F_S_XS");
    s.title = ret ? QStringLiteral("销售退货") : QStringLiteral("配件销售");
    s.priceCaption = QStringLiteral("售价：");
    // The captions go by position as due, paid, discount and debt, and both branches have to keep
    // that order.
    s.moneyCaptions = ret ? QStringList{QStringLiteral("本单应付金额："), QStringLiteral("本单实付金额："), QStringLiteral("本单优惠金额："),
                                        QStringLiteral("本单欠款金额：")}
                          : QStringList{QStringLiteral("应收金额："), QStringLiteral("实收金额："), QStringLiteral("优惠金额："),
                                        QStringLiteral("欠款金额：")};
    s.openHint = ret ? QStringLiteral("打开临时保存的单据、销售单") : QStringLiteral("打开临时保存的单据");
    s.closeQuestion = ret ? QStringLiteral("有配件正在退货是否确认要退出?") : QStringLiteral("有配件正在销售是否确认要退出?");
    s.templateKind = ret ? QStringLiteral("xsthd") : QStringLiteral("xsd");
    s.sheetKind = ret ? 5 : 4;
    return s;
}

// The sale or return of one save, with the checks' focus by problem. The customer's stored
// name, once the first check confirmed it, is the name the document is saved under.
class SaleSheet : public docentry::Sheet {
public:
    explicit SaleSheet(SaleDoc doc) : m_doc(std::move(doc)) {}
    docentry::Verdict check(bool posting) const override
    {
        using F = docentry::Field;
        const Check c = sales::check(context(), m_doc, posting);
        // Problems with a line send the focus to the lines. A debt that is refused sends it to the
        // paid amount, because the debt is calculated and can only be changed through what is
        // paid.
        return docentry::verdict<Check, Problem>(c, c.customerName, {{Problem::NoLines, F::Lines}, {Problem::BadQty, F::Lines},
            {Problem::NegativePrice, F::Lines}, {Problem::UnknownPart, F::Lines}, {Problem::Shortfall, F::Lines},
            {Problem::NoCustomer, F::Counterpart}, {Problem::NameMismatch, F::Counterpart}, {Problem::NoWarehouse, F::Warehouse}, {Problem::UnknownWarehouse, F::Warehouse},
            {Problem::NoHandler, F::Handler}, {Problem::NoSettlement, F::Settlement}, {Problem::NegativePaid, F::Paid},
            {Problem::NegativeDiscount, F::Discount}, {Problem::PrepaidDebt, F::Paid}, {Problem::NegativeDebt, F::Paid}});
    }
    // Changes this object's copy alone, so the draft or posting that follows uses the stored name
    // while the form's field is not touched here.
    void confirmed(const docentry::Verdict& v) override { m_doc.customerName = v.counterpartName; }
    docentry::Amounts amounts() const override
    {
        return {m_doc.due(), m_doc.paid, m_doc.discount, m_doc.debt(), m_doc.deductionTaken()};
    }
    void saveDraft() const override { sales::saveDraft(context(), m_doc); }
    QString post() const override { return sales::post(context(), m_doc).number; }

private:
    SaleDoc m_doc;
};

QLineEdit* shown(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(true);
    // Focus by click keeps the field out of the Tab order but still lets its text be selected and
    // copied.
    e->setFocusPolicy(Qt::ClickFocus);
    return e;
}

// Ends the dialog around a window when the window closes itself.
class ClosedWatch : public QObject {
public:
    // The dialog is remembered but not made the parent, since customerAccounts keeps the watch on
    // its stack.
    explicit ClosedWatch(QDialog* dialog) : m_dialog(dialog) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The accept is queued so that the window finishes handling its close event before the
        // dialog ends. The event itself is passed on, not swallowed.
        if (event->type() == QEvent::Close)
            QMetaObject::invokeMethod(m_dialog, &QDialog::accept, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }

private:
    QDialog* m_dialog;
};

// A line as a picker or the sheet opener hands it over.
EntryLine entryLine(const PickedLine& p)
{
    EntryLine l;
    l.line.partId = p.p_id;
    l.line.partName = p.p_name;
    l.line.price = p.dj;
    l.line.qty = p.sl;
    l.line.rate = p.dzl;
    l.line.remark = p.bz;
    // Unit, import mark and type serve the grid; document() passes on just the inner line.
    l.unit = p.P_Unit;
    l.imported = p.P_Import;
    l.type = p.P_Type;
    return l;
}

} // namespace

SaleEntry::SaleEntry(DocKind kind, QWidget* parent) : docentry::EntryForm(setupFor(kind), parent), m_kind(kind)
{
    m_model = new grid::RowsModel(this);
    m_model->setFields(lineFields());
    DBGridEh1->setModel(m_model);
    buildOwn();
    const bool ret = kind == DocKind::Return;
    // Comes last because the form's own methods, such as resetSheet and refreshLines, use the
    // model and the controls made above.
    openForm(rights::granted(rights::U_Sale, ret ? 4 : 2), rights::granted(rights::U_Sale, 23));
}

SaleEntry::~SaleEntry() = default;

void SaleEntry::buildOwn()
{
    const bool ret = m_kind == DocKind::Return;
    QGridLayout* h = headGrid();
    QWidget* head = headBox();
    // Customer details.
    SpeedButton11 = formkit::toolButton(head, QStringLiteral("SpeedButton11"), QStringLiteral("▼"));
    SpeedButton11->setToolTip(QStringLiteral("显示详细信息"));
    SpeedButton11->setFocusPolicy(Qt::NoFocus);
    CustomerMenu = new QMenu(SpeedButton11);
    h->addWidget(SpeedButton11, 0, 8);
    RzGroupBox6 = new QGroupBox(head);
    RzGroupBox6->setObjectName(QStringLiteral("RzGroupBox6"));
    auto* d = new QHBoxLayout(RzGroupBox6);
    AdvEdit16 = shown(RzGroupBox6, "AdvEdit16");
    AdvEdit18 = shown(RzGroupBox6, "AdvEdit18");
    AdvEdit19 = shown(RzGroupBox6, "AdvEdit19");
    auto* hide = formkit::toolButton(RzGroupBox6, QStringLiteral("SpeedButton15"), QStringLiteral("×"));
    hide->setToolTip(QStringLiteral("隐藏详细信息"));
    d->addWidget(new QLabel(QStringLiteral("客户类型："), RzGroupBox6));
    d->addWidget(AdvEdit16);
    d->addWidget(new QLabel(QStringLiteral("备注："), RzGroupBox6));
    d->addWidget(AdvEdit18, 1);
    d->addWidget(new QLabel(QStringLiteral("业务员："), RzGroupBox6));
    d->addWidget(AdvEdit19);
    d->addWidget(hide);
    h->addWidget(RzGroupBox6, 3, 0, 1, 9);
    RzGroupBox6->hide();
    connect(hide, &QToolButton::clicked, RzGroupBox6, &QWidget::hide);
    CustomerMenu->addAction(QStringLiteral("客户详细信息"), RzGroupBox6, &QWidget::show);
    CustomerMenu->addAction(QStringLiteral("客户账务信息"), this, [this] { customerAccounts(); });
    connect(SpeedButton11, &QToolButton::clicked, this,
            [this] { CustomerMenu->popup(SpeedButton11->mapToGlobal(QPoint(0, SpeedButton11->height()))); });

    SpeedButton6 = formkit::button(this, QStringLiteral("SpeedButton6"), QStringLiteral("单据设置"));
    SpeedButton6->setFocusPolicy(Qt::NoFocus);
    lineButtons()->insertWidget(5, SpeedButton6);
    // Built for both kinds and merely hidden for a sale, unlike the controls further down.
    SpeedButton6->setVisible(ret);
    connect(SpeedButton6, &QPushButton::clicked, this, [this] { design(); });
    // The controls below exist for a sale only. Code shared by both kinds, such as document(),
    // showCustomer, showBox and resetSheet, has to test their pointers before use.
    if (ret)
        return;

    // The sale's repayment date and prepayment deduction.
    CheckBox3 = formkit::check(head, QStringLiteral("CheckBox3"), QStringLiteral("还款日期"));
    DateTimePicker1 = formkit::dateEdit(head, QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setEnabled(false);
    h->addWidget(CheckBox3, 2, 6);
    h->addWidget(DateTimePicker1, 2, 7);
    // The date can be edited only while the box is ticked; it starts disabled to match the
    // unticked box.
    connect(CheckBox3, &QCheckBox::toggled, DateTimePicker1, &QWidget::setEnabled);
    chainTabs({CheckBox3, DateTimePicker1});
    CheckBox1 = formkit::check(this, QStringLiteral("CheckBox1"), QStringLiteral("扣除预付款："));
    CheckBox1->setFocusPolicy(Qt::NoFocus);
    AdvEdit5 = shown(this, "AdvEdit5");
    moneyGrid()->addWidget(CheckBox1, 2, 0);
    moneyGrid()->addWidget(AdvEdit5, 2, 1);
    // Connected to clicked and not to toggled: setChecked does not emit clicked, so showCustomer
    // and tickDeduction can set the box without starting tickDeduction again.
    connect(CheckBox1, &QCheckBox::clicked, this, [this](bool on) { tickDeduction(on); });
}

QString SaleEntry::nextNumber(const QDate& date) const { return sales::nextNumber(context(), m_kind, date); }

QString SaleEntry::numberToPost(const QDate& date, const QString& shown) const
{
    return sales::numberToPost(context(), m_kind, date, shown);
}

QString SaleEntry::nextDocNumber() const { return nextNumber(DateTimePicker2->date()); }

void SaleEntry::SelectKH(const QString& code) { showCustomer(docservices::customerCard(conn(), code), false); }

void SaleEntry::dropCounterpart() { showCustomer(std::nullopt, true); }

void SaleEntry::showCustomer(const std::optional<docservices::CustomerCard>& card, bool typed)
{
    // Noted before the box is altered, because only a deduction that was in force needs the Untick
    // event to rework the amounts.
    const bool wasTicked = m_box.ticked();
    AdvEdit16->clear();
    Money balance;
    if (!card) {
        CustomerId.clear();
        clearCounterpart(typed);
        AdvEdit18->clear();
        AdvEdit19->clear();
        // These two fields are left alone when the user is typing over the name, and emptied when
        // the customer was cleared by a code without a card.
        if (!typed) {
            AdvEdit14->clear();
            AdvEdit15->clear();
        }
        CustomerRate = Money::fromInt(1);
    } else {
        CustomerId = card->id;
        AdvEdit1->setText(card->name);
        AdvEdit3->setText(card->linkman);
        AddressEdit->setText(card->address);
        AdvEdit18->setText(card->remark);
        AdvEdit2->setText(card->tel);
        AdvEdit19->setText(card->salesman);
        // A card without a parts rate counts as 1, the same as having no customer. addLines hands
        // this rate to the picker as its discount rate.
        CustomerRate = card->partsRate.value_or(Money::fromInt(1));
        if (!AdvEdit19->text().isEmpty()) {
            // The flag brackets the selection because the change comes from the card and not from
            // the user; it has to be taken back right after.
            setFilling(true);
            selectText(AdvComboBox2, AdvEdit19->text());
            setFilling(false);
        }
        balance = card->balance;
        showBalance(balance);
    }
    // The deduction is offered only against a prepayment; loading a customer unticks it.
    const bool prepaid = m_kind == DocKind::Sale && balance.isNegative();
    m_box.deductEnabled = prepaid;
    // A negative balance is money paid ahead: -300 gives a prepayment of 300, while 0 or 300 owed
    // gives none. A return has none in either case, and without a card the balance stays zero.
    m_box.prepayment = prepaid ? balance.abs() : Money();
    if (CheckBox1) {
        CheckBox1->setChecked(false);
        CheckBox1->setEnabled(prepaid);
        AdvEdit5->setEnabled(prepaid);
    }
    if (wasTicked)
        apply(BoxEvent::Untick);
    // Set outright so that the box ends up without a deduction whether or not the event above was
    // applied.
    m_box.deductTicked = false;
    m_box.deduction = Money();
    showBox();
}

// Has to follow a change to m_lines, since the grid holds copies of the values and the total is
// summed here.
void SaleEntry::refreshLines()
{
    QList<QVariantList> rows;
    Money due;
    for (const EntryLine& l : m_lines) {
        const Money amount = l.line.amount();
        due += amount;
        rows << QVariantList{l.line.partId,      l.line.partName,  l.type,        l.unit,        l.line.price.toDb(),
                             l.line.rate.toDb(), l.line.qty.toDb(), amount.toDb(), l.line.remark, l.imported};
    }
    m_model->setRows(rows);
    // A sheet without lines lets go of its draft, so lines entered afterwards are not tied to it.
    if (m_lines.isEmpty())
        DraftId.clear();
    // The sale keeps its warehouse while it has lines; the return may change it.
    if (m_kind == DocKind::Sale)
        AdvComboBox1->setEnabled(m_lines.isEmpty());
    // A redraw that leaves the total unchanged, such as after a new remark, does not disturb the
    // amounts already typed. An empty list applies the event even if the total was already zero.
    if (due != m_box.due || m_lines.isEmpty()) {
        m_box.due = due;
        // The discount is read from its field because showBox never writes that field, so the
        // field holds the current value.
        m_box.discount = AdvEdit10->value();
        apply(BoxEvent::DueChanged);
    }
    showBox();
}

void SaleEntry::apply(BoxEvent event) { m_box = applyMoneyBox(m_box, event); }

void SaleEntry::showBox()
{
    // While this is set, moneyTyped ignores the change signals raised by the writes below;
    // otherwise a displayed amount would be taken for a typed one.
    m_showing = true;
    AdvEdit8->setText(money::moneyText(m_box.due));
    // Written only when it differs, so the text cursor is not disturbed while the user is typing
    // in this field.
    if (AdvEdit9->value() != m_box.paid)
        AdvEdit9->setValue(m_box.paid);
    AdvEdit11->setText(money::moneyText(m_box.debt));
    if (AdvEdit5)
        AdvEdit5->setText(money::moneyText(m_box.deduction));
    m_showing = false;
}

void SaleEntry::moneyTyped()
{
    if (m_showing)
        return;
    // Both fields are read whichever of them changed, so the box cannot keep an old value of the
    // other.
    m_box.paid = AdvEdit9->value();
    m_box.discount = AdvEdit10->value();
    apply(BoxEvent::PaidChanged);
    showBox();
}

void SaleEntry::tickDeduction(bool on)
{
    if (!CheckBox1)
        return;
    CheckBox1->setChecked(on);
    // The typed amounts are fetched before the event so that the deduction is worked out against
    // what is on screen.
    m_box.paid = AdvEdit9->value();
    m_box.discount = AdvEdit10->value();
    apply(on ? BoxEvent::Tick : BoxEvent::Untick);
    showBox();
    AdvEdit9->setFocus(Qt::OtherFocusReason);
}

// Changes the stored line only; the grid and the total follow with the next refreshLines. The same
// holds for removeLine, and both ignore a row outside the list.
void SaleEntry::storeLine(int row, Money price, money::Qty qty, Money rate, const QString& remark)
{
    if (row < 0 || row >= m_lines.size())
        return;
    SaleLine& l = m_lines[row].line;
    l.price = price;
    l.qty = qty;
    l.rate = rate;
    l.remark = remark;
}

void SaleEntry::removeLine(int row)
{
    if (row >= 0 && row < m_lines.size())
        m_lines.removeAt(row);
}

void SaleEntry::appendLines(const QList<EntryLine>& lines)
{
    m_lines += lines;
    refreshLines();
}

SaleDoc SaleEntry::document() const
{
    SaleDoc d;
    d.kind = m_kind;
    fillHeader(d);
    d.customerId = CustomerId;
    d.customerName = AdvEdit1->text();
    d.deductEnabled = m_box.deductEnabled;
    d.deductTicked = m_box.deductTicked;
    d.deduction = m_box.deduction;
    // A return has no such box, so its repayment fields keep the defaults of SaleDoc.
    if (CheckBox3) {
        d.repayDateOn = CheckBox3->isChecked();
        d.repayDate = DateTimePicker1->date();
    }
    d.fromSale = m_fromSale;
    for (const EntryLine& l : m_lines)
        d.lines << l.line;
    return d;
}

std::unique_ptr<docentry::Sheet> SaleEntry::sheet() { return std::make_unique<SaleSheet>(document()); }

bool SaleEntry::mayPost() const { return rights::granted(rights::U_Sale, m_kind == DocKind::Return ? 11 : 9); }

QString SaleEntry::postedKind() const { return prefix(m_kind); }

void SaleEntry::resetSheet()
{
    if (CheckBox3) {
        CheckBox3->setChecked(false);
        // One month ahead, with Qt shortening the day where needed: 31 January gives the last day
        // of February.
        DateTimePicker1->setDate(QDate::currentDate().addMonths(1));
    }
    m_lines.clear();
    m_fromSale.clear();
    SelectKH({});
}

QList<QPair<QString, QString>> SaleEntry::printVariables(const QString&) const
{
    if (m_kind == DocKind::Return)
        return {{QStringLiteral("客户"), AdvEdit1->text()},
                {QStringLiteral("收货仓库"), AdvComboBox1->currentText()},
                {QStringLiteral("应付金额"), AdvEdit8->text()},
                {QStringLiteral("实付金额"), money::moneyText(AdvEdit9->value())}};
    // The customer's balance after this document.
    Money balance = Money::fromString(AdvEdit4->text());
    // The balance field shows its amount without a sign and the label tells debt from prepayment,
    // so the sign is restored from the label.
    if (AdvEdit4Label->text() == setup().prepaidCaption)
        balance = -balance;
    // The deduction is added because it uses up prepayment. A prepaid 300 with 100 deducted and 50
    // left owing gives -300 + 50 + 100 = -150, printed as a prepayment of 150. A result of exactly
    // zero also prints as a prepayment.
    const Money after = balance + m_box.debt + m_box.deduction;
    return {{QStringLiteral("客户"), AdvEdit1->text()},
            {QStringLiteral("联系地址"), AddressEdit->text()},
            {QStringLiteral("出货仓库"), AdvComboBox1->currentText()},
            {QStringLiteral("应收金额"), AdvEdit8->text()},
            {QStringLiteral("实收金额"), money::moneyText(AdvEdit9->value())},
            {QStringLiteral("预付款扣除"),
             m_box.deduction.isZero() ? QString() : QStringLiteral("预付款扣除：") + money::moneyText(m_box.deduction)},
            {QStringLiteral("客户编号"), CustomerId},
            {QStringLiteral("客户类型"), AdvEdit16->text()},
            {QStringLiteral("客户欠款"), after > Money() ? QStringLiteral("客户欠款：") + money::moneyText(after)
                                                       : QStringLiteral("客户预付：") + money::moneyText(-after)}};
}

QList<docservices::PriceOption> SaleEntry::priceOptions(const QString& partId) const
{
    return docservices::salePriceOptions(conn(), partId, lastPrice(conn(), CustomerId, partId));
}

std::unique_ptr<docservices::CounterpartPicker> SaleEntry::counterpartPicker() { return std::make_unique<TF_SelectKh>(this); }

void SaleEntry::addLines()
{
    hidePanel();
    const bool ret = m_kind == DocKind::Return;
    // Only a sale insists on a warehouse, because its picker is given the warehouse name; a return
    // passes an empty one.
    if (!ret && AdvComboBox1->currentText().isEmpty()) {
        msg::info(QStringLiteral("请先选择仓库！"), msg::kInfoCaption, this);
        AdvComboBox1->setFocus(Qt::OtherFocusReason);
        return;
    }
    TF_SelectSPck picker(this);
    QString caption = ret ? QStringLiteral("选择配件") : QStringLiteral("选择配件 当前仓库(") + AdvComboBox1->currentText() + u')';
    if (!AdvEdit1->text().isEmpty())
        caption += QStringLiteral(" 客户：") + AdvEdit1->text();
    picker.setWindowTitle(caption);
    picker.DocNo = number();
    picker.WareName = ret ? QString() : AdvComboBox1->currentText();
    picker.CustomerId = CustomerId;
    picker.DiscountRate = CustomerRate;
    // Two fields of the picker take over the enabled state of AdvEdit13, so a lock on this form
    // holds in the picker too.
    picker.AdvEdit2->setEnabled(AdvEdit13->isEnabled());
    picker.AdvEdit5->setEnabled(AdvEdit13->isEnabled());
    // Run from code once the number, warehouse, customer and rate are in place, and before the
    // picker is shown.
    picker.SpeedButton6Click();
    picker.showCallerHistory(docservices::customerLines(AdvEdit1->text(), {4, 5}, !ret));
    {
        // The scope ends with the picker, before the lines are added. Cancelling leaves the sheet
        // as it was.
        ModalScope modal(this);
        if (picker.exec() != QDialog::Accepted)
            return;
    }
    QList<EntryLine> picked;
    for (const PickedLine& p : picker.ClientDataSet1)
        picked << entryLine(p);
    appendLines(picked);
}

QList<EntryLine> SaleEntry::openedLines(const QString& id) const
{
    QList<EntryLine> lines;
    for (const docservices::OpenLine& o : docservices::chosenOpenLines(conn(), context().operatorName, id)) {
        // A part no longer on record gives an empty card, so its line is kept with id, price and
        // quantity but without a name or unit. The values below go in by position, and the
        // quantity is the one chosen in the opener.
        const docservices::PartCard part = docservices::partCard(conn(), o.partId).value_or(docservices::PartCard{});
        lines << entryLine({o.partId, part.name, o.price, o.discountRate, o.takeQty, Money(), o.remark, part.unit, part.imported,
                            part.type});
    }
    return lines;
}

void SaleEntry::takeOverSheet(const QString& id, bool posted)
{
    // Read completely before m_lines is replaced, so a database error leaves the current lines in
    // place.
    const QList<EntryLine> lines = openedLines(id);
    m_lines = lines;
    if (posted && m_kind == DocKind::Return) {
        // A return made from a posted sale is a new document: it gets today's date, remembers the
        // sale it came from and takes that sale's customer. Other sheets go on below with their
        // own header.
        setDateQuietly(QDate::currentDate());
        m_fromSale = id;
        AdvEdit12->setText(QStringLiteral("销售单：") + id);
        SelectKH(docservices::saleCustomer(conn(), id));
        return;
    }
    // Without this, an opened draft would still carry the sale of an earlier return.
    m_fromSale.clear();
    takeDraftHeader(id, true);
}

void SaleEntry::customerAccounts()
{
    if (!rights::check(rights::U_Sale, 6, this))
        return;
    // The accounts window shown modally: a dialog around it that ends when it closes.
    QDialog dialog(this);
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* accounts = new TF_SK(&dialog);
    layout->addWidget(accounts);
    dialog.setWindowTitle(accounts->windowTitle());
    // The window's own preferred size is used, but never less than 900 by 600.
    dialog.resize(accounts->sizeHint().expandedTo(QSize(900, 600)));
    // Declared after the dialog and so destroyed before it; Qt drops an event filter when the
    // filter object is destroyed.
    ClosedWatch watch(&dialog);
    accounts->installEventFilter(&watch);
    // The name is filled in and the button run before exec, so the window is already set to this
    // customer when it appears.
    accounts->AdvEditBtn1->setText(AdvEdit1->text());
    accounts->CheckBox1->setChecked(true);
    accounts->BitBtn1Click();
    ModalScope modal(this);
    dialog.exec();
}

} // namespace sales

// The two window classes differ in the kind they pass on and in nothing else; the rest follows
// from it in SaleEntry.
TF_S_XS::TF_S_XS(QWidget* parent) : sales::SaleEntry(sales::DocKind::Sale, parent) {}

TF_S_XSTH::TF_S_XSTH(QWidget* parent) : sales::SaleEntry(sales::DocKind::Return, parent) {}
