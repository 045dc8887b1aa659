/*
 * Builds and runs two dialogs, one that enters and posts a payment over ticked documents and one
 * that lists what a document received. What differs between counterpart kinds comes in through a
 * side struct of texts, field names and callbacks. In SettleDialog a change of ticks or amounts
 * goes to m_allocation first, and showAllocation() then redraws the grid and its labels from it,
 * so no amount is read back from the grid. Saving collects the widgets' values, checks them, asks,
 * posts and closes. HistoryDialog only reads, filling its labels and rows for one document number.
 */
#include "docservices/settle/Dialogs.h"

#include "core/DataModule.h"
#include "masterdata/EmployeeService.h"
#include "masterdata/SettlementService.h"
#include "platform/AppHome.h"
#include "platform/Db.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"
#include "platform/widgets/FixedEdit.h"
#include "platform/grid/DateColumns.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace formkit;
using money::Money;
using money::moneyText;

namespace settle {

namespace {

QLineEdit* readOnly(QWidget* parent, const QString& name)
{
    QLineEdit* e = edit(parent, name);
    e->setReadOnly(true);
    return e;
}

// A remembered combo box: restored by its saved text, saved whenever it changes.
void remember(QComboBox* box, const QString& section)
{
    // The object name is the ini key. A saved text that is no longer in the list gives -1, which
    // leaves the box without a selection.
    const int i = box->findText(IniFile(apphome::sysSetupIni()).readString(section, box->objectName()));
    box->setCurrentIndex(i);
    // Connected after the restore, so that restoring does not write the setting back.
    QObject::connect(box, &QComboBox::currentTextChanged, box, [box, section](const QString& text) {
        IniFile(apphome::sysSetupIni()).writeString(section, box->objectName(), text);
    });
}

} // namespace

SettleDialog::SettleDialog(DialogSide side, QWidget* parent) : QDialog(parent), m_side(std::move(side))
{
    // Both names refer to the member, since the parameter side has been moved from by now.
    const QString& kSection = m_side.section;
    const QString& verb = m_side.verb;
    setObjectName(kSection);
    setWindowTitle(verb + QStringLiteral("款单"));

    AdvEdit1 = readOnly(this, QStringLiteral("AdvEdit1"));
    AdvEdit1->setToolTip(QStringLiteral("可以输入") + m_side.party + QStringLiteral("编号、名称或名称简拼查询"));
    SpeedButton1 = toolButton(this, QStringLiteral("SpeedButton1"), QStringLiteral("…"));
    SpeedButton1->setToolTip(QStringLiteral("查找") + m_side.party);
    AdvEdit2 = readOnly(this, QStringLiteral("AdvEdit2"));
    AdvEdit3 = readOnly(this, QStringLiteral("AdvEdit3"));
    AdvEdit4 = readOnly(this, QStringLiteral("AdvEdit4"));
    AdvEdit5 = readOnly(this, QStringLiteral("AdvEdit5"));
    AdvEdit6 = readOnly(this, QStringLiteral("AdvEdit6"));
    Label7 = label(this, QStringLiteral("Label7"), m_side.oweCaption);
    AdvEdit7 = readOnly(this, QStringLiteral("AdvEdit7"));
    AdvEdit13 = readOnly(this, QStringLiteral("AdvEdit13"));
    for (QLineEdit* e : {AdvEdit4, AdvEdit5, AdvEdit6, AdvEdit7, AdvEdit13}) {
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        e->setText(QStringLiteral("0.00"));
    }

    auto* top = new QGridLayout;
    top->addWidget(label(this, QStringLiteral("Label1"), m_side.party + QStringLiteral("名称：")), 0, 0);
    auto* partyBox = new QHBoxLayout;
    partyBox->addWidget(AdvEdit1, 1);
    partyBox->addWidget(SpeedButton1);
    top->addLayout(partyBox, 0, 1);
    top->addWidget(label(this, QStringLiteral("Label5"), QStringLiteral("联系电话：")), 0, 2);
    top->addWidget(AdvEdit2, 0, 3);
    top->addWidget(label(this, QStringLiteral("Label6"), QStringLiteral("联系人：")), 0, 4);
    top->addWidget(AdvEdit3, 0, 5);
    top->addWidget(label(this, QStringLiteral("Label8"), QStringLiteral("应") + verb + QStringLiteral("金额：")), 1, 0);
    top->addWidget(AdvEdit4, 1, 1);
    top->addWidget(label(this, QStringLiteral("Label9"), QStringLiteral("实") + verb + QStringLiteral("金额：")), 1, 2);
    top->addWidget(AdvEdit5, 1, 3);
    top->addWidget(label(this, QStringLiteral("Label10"), QStringLiteral("优惠金额：")), 1, 4);
    top->addWidget(AdvEdit6, 1, 5);
    top->addWidget(Label7, 2, 0);
    top->addWidget(AdvEdit7, 2, 1);
    top->addWidget(label(this, QStringLiteral("Label11"), QStringLiteral("预付款扣除：")), 2, 2);
    top->addWidget(AdvEdit13, 2, 3);

    auto* group = new QGroupBox(m_side.openCaption, this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    DBGridEh2 = new grid::DataGrid(QStringLiteral("DBGridEh2"), group);
    using grid::Column;
    // Texts and two field names come from the side. The prepayment column is only hidden for a
    // side that does not show it, and qk is hidden for both kinds; their values stay in the model.
    DBGridEh2->setColumns(
        {Column(QStringLiteral("fk_zt"), QStringLiteral("状态")).withWidth(40).asCheckBox(),
         Column(QStringLiteral("id"), QStringLiteral("单据号")).withWidth(140).footerLabel(QStringLiteral("记录数：")),
         Column(QStringLiteral("Date_Time"), QStringLiteral("日期")).withWidth(grid::dateTimeWidth()).footerCount(),
         Column(m_side.dueField, QStringLiteral("应") + verb + QStringLiteral("金额"), 2).withWidth(80).footerSum(),
         Column(m_side.settledField, QStringLiteral("实") + verb + QStringLiteral("金额"), 2).withWidth(80).footerSum(),
         Column(QStringLiteral("T_YH_je"), QStringLiteral("优惠金额"), 2).withWidth(80).footerSum(),
         m_side.showPrepayment ? Column(QStringLiteral("yfk_je"), QStringLiteral("预付款扣除"), 2).withWidth(80).footerSum()
                               : Column(QStringLiteral("yfk_je"), QStringLiteral("预付款扣除"), 2).hidden().footerSum(),
         Column(QStringLiteral("T_QK_je"), QStringLiteral("欠款金额"), 2).withWidth(80).footerSum(),
         Column(QStringLiteral("Settlement"), QStringLiteral("结算方式")).withWidth(70),
         Column(QStringLiteral("BZ"), QStringLiteral("备注")).withWidth(120),
         Column(QStringLiteral("qk"), QString(), 2).hidden().footerSum()});
    m_rows = new grid::RowsModel(this);
    // Positions matter: showAllocation() lists the values of a row in exactly this order, so a
    // field added or moved here has to be added or moved there.
    m_rows->setFields({QStringLiteral("fk_zt"), QStringLiteral("id"), QStringLiteral("Date_Time"), m_side.dueField,
                      m_side.settledField, QStringLiteral("T_YH_je"), QStringLiteral("yfk_je"), QStringLiteral("T_QK_je"),
                      QStringLiteral("Settlement"), QStringLiteral("BZ"), QStringLiteral("qk")});
    DBGridEh2->setModel(m_rows);
    DBGridEh2->setFrozenColumns(2);
    CheckBox3 = formkit::check(group, QStringLiteral("CheckBox3"), QStringLiteral("选择全部欠款单据"));
    Label2 = label(group, QStringLiteral("Label2"), QStringLiteral("共选择了0个单据"));
    Label4 = label(group, QStringLiteral("Label4"), QStringLiteral("0.00元"));
    auto* g = new QVBoxLayout(group);
    g->addWidget(DBGridEh2, 1);
    g->addLayout(row({CheckBox3, Label2}, {label(group, QStringLiteral("Label3"), QStringLiteral("需要还款的金额合计：")), Label4}));

    DateTimePicker1 = dateEdit(this, QStringLiteral("DateTimePicker1"));
    AdvEdit8 = new widgets::MoneyEdit(this);
    AdvEdit8->setObjectName(QStringLiteral("AdvEdit8"));
    AdvComboBox3 = combo(this, QStringLiteral("AdvComboBox3"));
    AdvComboBox2 = combo(this, QStringLiteral("AdvComboBox2"));
    AdvEdit9 = new widgets::MoneyEdit(this);
    AdvEdit9->setObjectName(QStringLiteral("AdvEdit9"));
    AdvEdit10 = edit(this, QStringLiteral("AdvEdit10"));
    const QSqlDatabase db = DM()->ADOConnection1();
    AdvComboBox3->addItems(masterdata::settlementNames(db));
    AdvComboBox2->addItems(masterdata::activeEmployeeNames(db));
    // The lists have to be filled first, because the saved text is looked up among the items.
    remember(AdvComboBox3, kSection);
    remember(AdvComboBox2, kSection);

    auto* bottom = new QGridLayout;
    bottom->addWidget(label(this, QStringLiteral("Label12"), verb + QStringLiteral("款日期：")), 0, 0);
    bottom->addWidget(DateTimePicker1, 0, 1);
    bottom->addWidget(label(this, QStringLiteral("Label13"), verb + QStringLiteral("款金额：")), 0, 2);
    bottom->addWidget(AdvEdit8, 0, 3);
    bottom->addWidget(label(this, QStringLiteral("Label14"), QStringLiteral("付款方式：")), 0, 4);
    bottom->addWidget(AdvComboBox3, 0, 5);
    bottom->addWidget(label(this, QStringLiteral("Label15"), QStringLiteral("经办人：")), 1, 0);
    bottom->addWidget(AdvComboBox2, 1, 1);
    bottom->addWidget(label(this, QStringLiteral("Label16"), QStringLiteral("优惠金额：")), 1, 2);
    bottom->addWidget(AdvEdit9, 1, 3);
    bottom->addWidget(label(this, QStringLiteral("Label17"), QStringLiteral("附加内容：")), 2, 0);
    bottom->addWidget(AdvEdit10, 2, 1, 1, 5);

    Button1 = button(this, QStringLiteral("Button1"), QStringLiteral("设计") + verb + QStringLiteral("款单"));
    Button2 = button(this, QStringLiteral("Button2"), kSaveF5);
    Button3 = button(this, QStringLiteral("Button3"), QStringLiteral("取消(Esc)"));
    CheckBox1 = formkit::check(this, QStringLiteral("CheckBox1"), QStringLiteral("保存后打印付款单"));
    // Without a saved setting the box starts ticked.
    CheckBox1->setChecked(IniFile(apphome::sysSetupIni()).readBool(kSection, QStringLiteral("CheckBox1"), true));

    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(group, 1);
    v->addLayout(bottom);
    v->addLayout(row({CheckBox1, Button1}, {Button2, Button3}));
    resize(760, 560);

    connect(SpeedButton1, &QToolButton::clicked, this, &SettleDialog::SpeedButton1Click);
    // Installed only now because eventFilter() compares the watched object with member pointers
    // that have no value until the widgets above are created.
    AdvEdit1->installEventFilter(this);
    DBGridEh2->view()->installEventFilter(this);
    // Only the tick column toggles on a click. toggleCurrent() works on the current row, which the
    // mouse press has already moved to the clicked one.
    connect(DBGridEh2->view(), &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == DBGridEh2->columnIndex(QStringLiteral("fk_zt")))
            toggleCurrent();
    });
    // The cash is spread afresh; discount already on the rows stays there, but a discount still
    // left may go out too, as give() offers both pools.
    connect(AdvEdit8, &widgets::FixedEdit::valueEdited, this, [this](Money v) {
        m_allocation.setCash(v);
        showAllocation();
    });
    connect(AdvEdit9, &widgets::FixedEdit::valueEdited, this, [this](Money v) {
        m_allocation.setDiscount(v);
        showAllocation();
    });
    // clicked, not toggled: clearing the box from setCounterpart() must not run tickAll().
    connect(CheckBox3, &QCheckBox::clicked, this, &SettleDialog::CheckBox3Click);
    connect(CheckBox1, &QCheckBox::clicked, this,
            [kSection](bool on) { IniFile(apphome::sysSetupIni()).writeBool(kSection, QStringLiteral("CheckBox1"), on); });
    // design is optional; calling an empty std::function would throw.
    connect(Button1, &QPushButton::clicked, this, [this] {
        if (m_side.design)
            m_side.design(this);
    });
    connect(Button2, &QPushButton::clicked, this, &SettleDialog::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the two amount boxes goes through eventFilter(), which allocates before moving on.
    // The enterMovesTo() links join the rest, giving the path amount, payment method, handler,
    // discount, extra text, save button.
    AdvEdit8->installEventFilter(this);
    AdvEdit9->installEventFilter(this);
    enterMovesTo(AdvComboBox3, AdvComboBox2);
    enterMovesTo(AdvComboBox2, AdvEdit9);
    enterMovesTo(AdvEdit10, Button2);
    enterClicks(Button2, Button2);
    // F5 only moves to the save button (its focus frame shown): leaving an amount allocates it first.
    onKey(this, QKeySequence(Qt::Key_F5), [this] { formkit::focusByKey(Button2); });
    setTabOrder(AdvEdit8, AdvComboBox3);
    setTabOrder(AdvComboBox3, AdvComboBox2);
    setTabOrder(AdvComboBox2, AdvEdit9);
    setTabOrder(AdvEdit9, AdvEdit10);
    setTabOrder(AdvEdit10, Button2);
    showAllocation();
}

// Replaces everything the dialog shows for one counterpart. An id that is not found is not treated
// as an error: the stored id becomes empty, the texts and totals are cleared and no documents are
// listed. m_side.side has to be set, as it is dereferenced without a test.
void SettleDialog::setCounterpart(const QString& id)
{
    const QSqlDatabase db = DM()->ADOConnection1();
    const std::optional<Counterpart> s = findCounterpart(db, *m_side.side, id);
    m_counterpartId = s ? s->id : QString();
    AdvEdit1->setText(s ? s->name : QString());
    AdvEdit2->setText(s ? s->tel : QString());
    AdvEdit3->setText(s ? s->linkman : QString());
    const Totals t = s ? counterpartTotals(db, *m_side.side, m_counterpartId) : Totals{};
    AdvEdit4->setText(moneyText(t.due));
    AdvEdit5->setText(moneyText(t.settled));
    AdvEdit6->setText(moneyText(t.discount));
    AdvEdit13->setText(moneyText(t.prepayment));
    const Money owed = m_side.side->balance(t);
    // The caption tells the sign and the amount is shown without it: a balance of -50 appears as
    // 50 under aheadCaption, while 50 appears as 50 under oweCaption. Zero also gets oweCaption.
    Label7->setText(owed.isNegative() ? m_side.aheadCaption : m_side.oweCaption);
    AdvEdit7->setText(moneyText(owed.abs()));
    m_allocation.load(s ? openDocuments(db, *m_side.side, m_counterpartId) : QList<OpenDocument>{});
    // load() has already set both amounts of the allocation to zero and unticked the rows; the
    // amount boxes and the select-all box are brought in line with that.
    AdvEdit8->setValue({});
    AdvEdit9->setValue({});
    CheckBox3->setChecked(false);
    showAllocation();
    AdvEdit8->setFocus();
}

void SettleDialog::SpeedButton1Click()
{
    if (const std::optional<QString> id = m_side.pick(this))
        setCounterpart(*id);
}

// An id that is not listed gives index -1, which tick() ignores, so the call then only redraws.
void SettleDialog::SelectDocument(const QString& documentId, bool on)
{
    WaitCursor wait;
    m_allocation.tick(m_allocation.indexOf(documentId), on);
    showAllocation();
}

void SettleDialog::CheckBox3Click()
{
    WaitCursor wait;
    // Documents ticked before keep what they hold; the others take from what is left, in list
    // order. Clearing the box returns everything given to the pools.
    m_allocation.tickAll(CheckBox3->isChecked());
    showAllocation();
}

void SettleDialog::toggleCurrent()
{
    if (DBGridEh2->rowCount() == 0 || DBGridEh2->currentRow() < 0)
        return;
    // The row is found through its document number, so grid and allocation need not share row
    // numbers, and the present state is read from the allocation, not from the cell.
    const QString id = DBGridEh2->currentValue(QStringLiteral("id")).toString();
    const int i = m_allocation.indexOf(id);
    if (i >= 0)
        SelectDocument(id, !m_allocation.rows().at(i).ticked);
}

// Rebuilds all rows from m_allocation, then finds the operator's current document again by its
// number, which therefore has to be read before setRows(). Each change to the allocation must be
// followed by this call, or the grid and the two labels go on showing the former split.
void SettleDialog::showAllocation()
{
    const QString current = DBGridEh2->rowCount() > 0 ? DBGridEh2->currentValue(QStringLiteral("id")).toString() : QString();
    QList<QVariantList> rows;
    // The doubles are for display only; the exact amounts stay in the allocation. For a document
    // due 100 with nothing settled, discounted or prepaid, a payment of 30 leaves qk, the last
    // value, at 100 and brings T_QK_je to 70.
    for (const AllocationRow& r : m_allocation.rows())
        rows << QVariantList{r.ticked ? 1 : 0,
                             r.doc.id,
                             r.doc.dateTime,
                             r.doc.due.toDouble(),
                             r.tentativeSettled.toDouble(),
                             r.tentativeDiscount.toDouble(),
                             r.doc.prepayment.toDouble(),
                             r.owedAfter().toDouble(),
                             r.doc.settlement,
                             r.doc.remark,
                             r.owed().toDouble()};
    m_rows->setRows(rows);
    for (int r = 0; r < DBGridEh2->rowCount(); ++r)
        if (DBGridEh2->value(r, QStringLiteral("id")).toString() == current) {
            DBGridEh2->setCurrentRow(r);
            break;
        }
    Label2->setText(QStringLiteral("共选择了%1个单据").arg(m_allocation.tickedCount()));
    Label4->setText(moneyText(m_allocation.tickedTotal()) + QStringLiteral("元"));
}

// Every return before accept() leaves the dialog open with its entries, so the operator can
// correct them and save again.
void SettleDialog::Button2Click()
{
    // Comes first because the values are read from the boxes below; when it returns false nothing
    // is checked or posted.
    if (!takeEdit(this))
        return;
    const QSqlDatabase db = DM()->ADOConnection1();
    Document doc;
    doc.counterpartId = m_counterpartId;
    doc.date = DateTimePicker1->date();
    doc.amount = AdvEdit8->value();
    doc.discount = AdvEdit9->value();
    doc.settlement = AdvComboBox3->currentText();
    doc.handler = AdvComboBox2->currentText();
    doc.remark = AdvEdit10->text();
    // The posting is handed the ticked numbers and the two amounts, not the split shown in the
    // grid.
    doc.ticked = m_allocation.tickedIds();
    // The check runs before the question, so the operator is asked only about entries that passed
    // it. Focus goes to the field the problem names, and to the amount box for a field not listed
    // here.
    if (const Problem p = check(db, *m_side.side, doc); !p.ok()) {
        msg::info(p.message, msg::kInfoCaption, this);
        QWidget* focus = p.field == Field::Counterpart     ? static_cast<QWidget*>(AdvEdit1)
                         : p.field == Field::Settlement ? static_cast<QWidget*>(AdvComboBox3)
                         : p.field == Field::Handler    ? static_cast<QWidget*>(AdvComboBox2)
                         : p.field == Field::Discount   ? static_cast<QWidget*>(AdvEdit9)
                         : p.field == Field::Date       ? static_cast<QWidget*>(DateTimePicker1)
                                                                 : static_cast<QWidget*>(AdvEdit8);
        focus->setFocus();
        return;
    }
    // The name is read again, in case it was changed since the counterpart was chosen.
    if (const std::optional<Counterpart> s = findCounterpart(db, *m_side.side, m_counterpartId))
        AdvEdit1->setText(s->name);
    // What the posting books: both amounts over the ticked documents in list order.
    m_allocation.setAmounts(doc.amount, doc.discount);
    // Redrawn before the question, so that the operator confirms the split just computed. It can
    // differ from the one seen before: documents ticked one by one take money in the order of
    // ticking, while setAmounts() goes by list order.
    showAllocation();
    const QString question = QStringLiteral("请确认保存本次") + m_side.verb + QStringLiteral("款，保存后单据将不能修改？\r") + m_side.verb + QStringLiteral("款金额：") + AdvEdit8->text()
                             + QStringLiteral("元    优惠金额：") + AdvEdit9->text() + QStringLiteral("\r付款方式：") + doc.settlement
                             + QStringLiteral("    经办人：") + doc.handler;
    if (!msg::ask(question, msg::kQuestionCaption, this))
        return;
    Posted posted;
    const ledger::Context ctx = DM()->ledgerContext();
    // posted is filled by the lambda, so it is used only after guardedSave() reports success. On
    // failure m_posted keeps its former value.
    if (!guardedSave(this, [&] { posted = post(ctx, *m_side.side, doc); }))
        return;
    // The number is stored before the notification and the print, so postedNumber() already
    // returns it to code they call. accept() comes last, since the print uses this dialog as its
    // parent.
    m_posted = posted.number;
    DM()->notifyDocumentPosted(m_side.side->prefix, posted.number);
    if (CheckBox1->isChecked() && m_side.print)
        m_side.print(posted.number, this);
    accept();
}

// Returning true consumes the event. Enter, if not consumed, could travel on from an edit box to
// QDialog, which would press its default button. Keys without a special meaning here go to the
// base class.
bool SettleDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == AdvEdit1) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            SpeedButton1Click();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // The name box is read-only, so Enter and Space are free to open the picker.
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                SpeedButton1Click();
                return true;
            }
        }
    } else if ((watched == AdvEdit8 || watched == AdvEdit9) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The amount is allocated before the focus moves on.
            auto* box = static_cast<widgets::MoneyEdit*>(watched);
            const Money v = box->value();
            box->setValue(v);
            if (box == AdvEdit8)
                m_allocation.setCash(v);
            else
                m_allocation.setDiscount(v);
            showAllocation();
            (box == AdvEdit8 ? static_cast<QWidget*>(AdvComboBox3) : static_cast<QWidget*>(AdvEdit10))->setFocus();
            return true;
        }
    } else if (watched == DBGridEh2->view() && event->type() == QEvent::KeyPress
               && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        // Consumed, because the view has its own use for Space in selecting items.
        toggleCurrent();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Only builds the widgets; no document data is shown until setDocument() is called.
HistoryDialog::HistoryDialog(HistorySide side, QWidget* parent) : QDialog(parent), m_side(std::move(side))
{
    const QString& verb = m_side.verb;
    setObjectName(m_side.section);
    setWindowTitle(verb + QStringLiteral("款过程"));
    auto* top = new QGridLayout;
    // Creates a caption and the value label to its right, and returns the value label. The caption
    // takes the number before it: n = 10 at row 2, column 0 makes Label9 in column 0 and the
    // returned Label10 in column 1.
    const auto pair = [&](int row, int col, int n, const QString& caption) {
        top->addWidget(label(this, QStringLiteral("Label%1").arg(n - 1), caption), row, col);
        QLabel* value = label(this, QStringLiteral("Label%1").arg(n), {});
        top->addWidget(value, row, col + 1);
        return value;
    };
    Label2 = pair(0, 0, 2, m_side.party + QStringLiteral("名称："));
    Label4 = pair(0, 2, 4, QStringLiteral("单据日期："));
    Label6 = pair(1, 0, 6, QStringLiteral("单据号："));
    Label8 = pair(1, 2, 8, QStringLiteral("备注信息："));
    Label10 = pair(2, 0, 10, QStringLiteral("应") + verb + QStringLiteral("金额："));
    Label12 = pair(2, 2, 12, QStringLiteral("实") + verb + QStringLiteral("金额："));
    Label14 = pair(3, 0, 14, QStringLiteral("优惠金额："));
    Label16 = pair(3, 2, 16, QStringLiteral("欠款金额："));
    auto* group = new QGroupBox(verb + QStringLiteral("款过程记录"), this);
    DBGridEh2 = new grid::DataGrid(QStringLiteral("DBGridEh2"), group);
    using grid::Column;
    DBGridEh2->setColumns({Column(QStringLiteral("Fk_ID"), verb + QStringLiteral("款单号")).withWidth(140).footerLabel(QStringLiteral("记录数：")),
                           Column(QStringLiteral("Date_Time"), verb + QStringLiteral("款日期")).withWidth(grid::dateTimeWidth()).footerCount(),
                           Column(QStringLiteral("Fk_je"), verb + QStringLiteral("款金额"), 2).withWidth(80).footerSum(),
                           Column(m_side.discountField, QStringLiteral("优惠金额"), 2).withWidth(80).footerSum(),
                           Column(QStringLiteral("Settlement"), QStringLiteral("付款方式")).withWidth(80)});
    (new QVBoxLayout(group))->addWidget(DBGridEh2);
    Button1 = button(this, QStringLiteral("Button1"), QStringLiteral("查看单据"));
    Button2 = exitButton(this, QStringLiteral("Button2"));
    auto* v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addWidget(group, 1);
    v->addLayout(buttonRow({Button1, Button2}));
    resize(600, 420);
    connect(Button1, &QPushButton::clicked, this, &HistoryDialog::Button1Click);
    connect(DBGridEh2->view(), &QTableView::doubleClicked, this, &HistoryDialog::Button1Click);
}

// Takes the number of the document that was paid, not that of a payment. The labels are written
// only when a header is found, while the list is filled either way. m_side.history has to be set,
// since the function pointer is null by default.
void HistoryDialog::setDocument(const QString& docNo)
{
    const QSqlDatabase db = DM()->ADOConnection1();
    if (const auto h = historyHeader(db, m_side.docSide, docNo)) {
        Label2->setText(h->counterpart);
        Label4->setText(h->dateTime);
        Label6->setText(h->id);
        Label8->setText(h->remark);
        Label10->setText(moneyText(h->due));
        Label12->setText(moneyText(h->settled));
        Label14->setText(moneyText(h->discount));
        Label16->setText(moneyText(h->outstanding));
    }
    fill(*DBGridEh2, db, m_side.history(docNo));
}

// Without a current row there is nothing to open. The side's callback gets the grid rather than a
// number, so it has to read the paying document from the current row itself.
void HistoryDialog::Button1Click()
{
    if (DBGridEh2->rowCount() == 0 || DBGridEh2->currentRow() < 0)
        return;
    m_side.open(DBGridEh2, this);
}

} // namespace settle
