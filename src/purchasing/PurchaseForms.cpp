/*
 * Runs the entry form shared by the purchase receipt and the purchase return. The lines live as
 * work rows in the database under the number shown: adding, editing and removing write there, and
 * OpenPJ then reads them back into the grid and works out the amounts. For saving, document()
 * gathers header, supplier and work rows into a PurchaseDoc, which a PurchaseSheet carries through
 * check, draft and posting. The two kinds share this path and differ by m_kind, which picks
 * captions, rights, pickers and number series.
 */
#include "purchasing/PurchaseForms.h"

#include "core/DataModule.h"
#include "core/LoginState.h"
#include "core/RightSlots.h"
#include "docservices/CounterpartCards.h"
#include "docservices/GoodsPickers.h"
#include "docservices/PartSearch.h"
#include "docservices/SupplierPicker.h"
#include "docservices/WorkLines.h"
#include "platform/Db.h"
#include "platform/MessageBox.h"
#include "platform/widgets/FixedEdit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

namespace purchasing {

namespace {

using money::Money;

QSqlDatabase conn() { return DM()->ADOConnection1(); }
ledger::Context context() { return DM()->ledgerContext(); }

// Starts from the settings common to supplier documents and overrides what differs, so a setting
// not named here keeps the supplier side's value.
docentry::Setup setupFor(DocKind kind)
{
    const bool ret = kind == DocKind::Return;
    docentry::Setup s = docentry::sideSetup(docentry::Side::Supplier);
    s.objectName = ret ? QStringLiteral("F_P_TH") : QStringLiteral("F_P_Purchase");
    s.title = ret ? QStringLiteral("配件退货") : QStringLiteral("配件入库单");
    s.priceCaption = ret ? QStringLiteral("退价：") : QStringLiteral("进价：");
    s.moneyCaptions = {ret ? QStringLiteral("本单应收金额：") : QStringLiteral("本单应付金额："),
                       ret ? QStringLiteral("本单实收金额：") : QStringLiteral("本单实付金额："), QStringLiteral("本单优惠金额："),
                       QStringLiteral("本单欠款金额：")};
    s.openHint = ret ? QStringLiteral("打开临时保存的单据、采购进货单") : QStringLiteral("打开临时保存的单据");
    s.closeQuestion = ret ? QStringLiteral("有配件正在退货是否确认要退出?") : QStringLiteral("有配件正在入库是否确认要退出?");
    s.templateKind = ret ? QStringLiteral("thd") : QStringLiteral("rkd");
    s.gridMenu = !ret; // the return's menu only through its button
    s.sheetKind = ret ? 3 : 2;
    return s;
}

// The receipt or return of one save, with the checks' focus by problem.
class PurchaseSheet : public docentry::Sheet {
public:
    // The sheet owns its own copy of the document, so check, amounts and posting work on the same
    // figures even if the form's fields change in between.
    explicit PurchaseSheet(PurchaseDoc doc) : m_doc(std::move(doc)) {}
    docentry::Verdict check(bool posting) const override
    {
        using F = docentry::Field;
        const Check c = purchasing::check(context(), m_doc, posting);
        // Pairs each problem with the field that gets the focus. A new Problem that should lead
        // the user to a field needs its pair here.
        return docentry::verdict<Check, Problem>(c, c.supplierName, {{Problem::NoLines, F::Lines}, {Problem::NegativeQty, F::Lines},
            {Problem::UnknownPart, F::Lines}, {Problem::Shortfall, F::Lines}, {Problem::NoSupplier, F::Counterpart},
            {Problem::NoWarehouse, F::Warehouse}, {Problem::UnknownWarehouse, F::Warehouse},
            {Problem::NoHandler, F::Handler}, {Problem::NoSettlement, F::Settlement}, {Problem::NegativePaid, F::Paid},
            {Problem::NegativeDebt, F::Paid}, {Problem::NegativeDiscount, F::Discount}});
    }
    docentry::Amounts amounts() const override { return {m_doc.due(), m_doc.paid, m_doc.discount, m_doc.debt(), Money()}; }
    void saveDraft() const override { purchasing::saveDraft(context(), m_doc); }
    QString post() const override { return purchasing::post(context(), m_doc).number; }

private:
    PurchaseDoc m_doc;
};

} // namespace

PurchaseEntry::PurchaseEntry(DocKind kind, QWidget* parent) : docentry::EntryForm(setupFor(kind), parent), m_kind(kind)
{
    // Called from this constructor's body because m_kind is set by now and virtual calls reach
    // this class's overrides; from the base constructor they would not.
    openForm(rights::granted(rights::U_Purchase, kind == DocKind::Return ? 4 : 2), rights::granted(rights::U_Purchase, 17));
}

PurchaseEntry::~PurchaseEntry() = default;

// Keeps SupplierId and the supplier fields in step: a code with a card fills both, one without a
// card empties both, so the document never carries an id other than the supplier shown.
void PurchaseEntry::SelectGhs(const QString& code)
{
    const std::optional<docservices::SupplierCard> card = docservices::supplierCard(conn(), code);
    if (!card) {
        SupplierId.clear();
        clearCounterpart();
        return;
    }
    SupplierId = card->id;
    AdvEdit1->setText(card->name);
    AdvEdit3->setText(card->linkman);
    AdvEdit2->setText(card->tel);
    AddressEdit->setText(card->address);
    showBalance(card->balance);
}

QString PurchaseEntry::GetJhid() const { return nextNumber(DateTimePicker2->date()); }

QString PurchaseEntry::nextNumber(const QDate& date) const { return purchasing::nextNumber(context(), m_kind, date); }

QString PurchaseEntry::numberToPost(const QDate& date, const QString& shown) const
{
    return purchasing::numberToPost(context(), m_kind, date, shown);
}

void PurchaseEntry::OpenPJ()
{
    // The selected line is remembered by its Auto_ID before the list is loaded again, since row
    // positions shift when lines are added or removed. 0 stands for no selection.
    const qint64 keep = DBGridEh1->rowCount() > 0 && DBGridEh1->currentRow() >= 0
                            ? DBGridEh1->currentValue(QStringLiteral("Auto_ID")).toLongLong()
                            : 0;
    docservices::workRowList(*DBGridEh1, conn(), number());
    for (int r = 0; r < DBGridEh1->rowCount(); ++r)
        if (DBGridEh1->value(r, QStringLiteral("Auto_ID")).toLongLong() == keep)
            DBGridEh1->setCurrentRow(r);
    const Money due = document().due();
    AdvEdit8->setText(money::moneyText(due));
    // The paid amount follows the amount due only when that changes. With 100 due and 80 typed as
    // paid, editing a remark keeps the 80; a further line of 50 makes 150 due and sets paid to 150
    // as well.
    if (due != m_due || lineCount() == 0)
        AdvEdit9->setValue(due);
    // Must be stored before moneyTyped below, which works out the debt from m_due.
    m_due = due;
    // Without lines nothing of the reopened draft is left on the sheet, so the link to it is
    // dropped and a later posting does not use that draft up.
    if (lineCount() == 0)
        DraftId.clear();
    // A return's lines are picked from one warehouse's stock, so the warehouse can be changed only
    // while there are no lines.
    if (m_kind == DocKind::Return)
        AdvComboBox1->setEnabled(lineCount() == 0);
    moneyTyped();
}

// The debt is due less paid less discount: 150 due, 100 paid and 10 discount leave 40. It uses the
// m_due of the last OpenPJ, so typing in a money box reads no work rows.
void PurchaseEntry::moneyTyped() { AdvEdit11->setText(money::moneyText(m_due - AdvEdit9->value() - AdvEdit10->value())); }

PurchaseDoc PurchaseEntry::document() const
{
    PurchaseDoc d;
    d.kind = m_kind;
    fillHeader(d);
    d.supplierId = SupplierId;
    // Read from the database and not from the grid, so an edit counts once it has been stored in
    // its work row.
    d.lines = workRowLines(conn(), number());
    return d;
}

// The fourth parameter, the rate, is left unnamed because purchase lines have none; price,
// quantity and remark are what is stored.
void PurchaseEntry::storeLine(int row, Money price, money::Qty qty, Money, const QString& remark)
{
    const qint64 line = DBGridEh1->value(row, QStringLiteral("Auto_ID")).toLongLong();
    setWorkRow(conn(), line, price, qty);
    docservices::setWorkRemark(conn(), line, remark);
}

void PurchaseEntry::removeLine(int row)
{
    docservices::deleteWorkLine(conn(), DBGridEh1->value(row, QStringLiteral("Auto_ID")).toLongLong());
}

void PurchaseEntry::moveLines(const QString& from, const QString& to) { purchasing::renumber(conn(), from, to); }

void PurchaseEntry::discardLines() { docservices::clearWorkLines(conn(), number()); }

std::unique_ptr<docentry::Sheet> PurchaseEntry::sheet() { return std::make_unique<PurchaseSheet>(document()); }

// The right to post is separate from the rights the constructor hands to openForm, so a user may
// be able to open the form without being allowed to post.
bool PurchaseEntry::mayPost() const { return rights::granted(rights::U_Purchase, m_kind == DocKind::Return ? 10 : 8); }

QString PurchaseEntry::postedKind() const { return m_kind == DocKind::Receipt ? QStringLiteral("RK") : QStringLiteral("CT"); }

QList<QPair<QString, QString>> PurchaseEntry::printVariables(const QString&) const
{
    const bool ret = m_kind == DocKind::Return;
    return {{QStringLiteral("供货商"), AdvEdit1->text()},
            {QStringLiteral("联系地址"), AddressEdit->text()},
            {ret ? QStringLiteral("出货仓库") : QStringLiteral("收货仓库"), AdvComboBox1->currentText()},
            {ret ? QStringLiteral("应收金额") : QStringLiteral("应付金额"), AdvEdit8->text()},
            {ret ? QStringLiteral("实收金额") : QStringLiteral("实付金额"), money::moneyText(AdvEdit9->value())}};
}

QList<docservices::PriceOption> PurchaseEntry::priceOptions(const QString& partId) const
{
    return docservices::purchasePriceOptions(conn(), partId, m_kind == DocKind::Receipt);
}

std::unique_ptr<docservices::CounterpartPicker> PurchaseEntry::counterpartPicker() { return std::make_unique<TF_SelectGhs>(this); }

// A return needs its warehouse first, because its picker is tied to that warehouse through
// WareName; a receipt opens the general picker and merely shows the supplier in the title.
void PurchaseEntry::addLines()
{
    hidePanel();
    const bool ret = m_kind == DocKind::Return;
    std::unique_ptr<GoodsPicker> picker;
    if (ret) {
        if (AdvComboBox1->currentText().isEmpty()) {
            msg::info(QStringLiteral("请先选择仓库！"), msg::kInfoCaption, this);
            AdvComboBox1->setFocus(Qt::OtherFocusReason);
            return;
        }
        picker = std::make_unique<TF_SelectSP1>(this);
        picker->setWindowTitle(QStringLiteral("选择配件 当前仓库(") + AdvComboBox1->currentText() + u')');
        picker->WareName = AdvComboBox1->currentText();
        picker->setSupplierTabVisible(true);
    } else {
        picker = std::make_unique<TF_SelectSP>(this);
        if (!AdvEdit1->text().isEmpty())
            picker->setWindowTitle(picker->windowTitle() + QStringLiteral("(供货商：") + AdvEdit1->text() + u')');
    }
    picker->DocNo = number();
    picker->SupplierId = SupplierId;
    picker->AdvEdit2->setEnabled(AdvEdit13->isEnabled());
    picker->reloadSelection();
    picker->showCallerHistory(docservices::supplierLines(AdvEdit1->text(), ret ? 3 : 2));
    if (ret)
        picker->SpeedButton6Click();
    {
        // The inner block ends the modal scope before the lines are refreshed and the focus is set
        // below. A cancelled picker leaves the method here, with no refresh.
        ModalScope modal(this);
        if (picker->exec() != QDialog::Accepted)
            return;
    }
    // The picker was given the document number, so its lines are found by reading the work rows
    // under that number again. The paid amount is then selected, ready to be typed over.
    OpenPJ();
    AdvEdit9->setFocus(Qt::OtherFocusReason);
    AdvEdit9->selectAll();
}

void PurchaseEntry::takeOverSheet(const QString& id, bool posted)
{
    const ledger::Context ctx = context();
    if (posted && m_kind == DocKind::Return) {
        // The old number is kept before the date is set, because numbers are drawn by date and
        // number() may answer differently afterwards. The old rows are cleared under the old
        // number, the receipt's lines are added under the current one.
        const QString old = number();
        setDateQuietly(QDate::currentDate());
        docservices::clearWorkLines(conn(), old);
        takeOverReceiptLines(ctx, number(), id);
        // A return made from a receipt goes to that receipt's supplier, whatever supplier was on
        // the form before.
        SelectGhs(docservices::receiptSupplier(conn(), id));
        AdvEdit12->setText(QStringLiteral("采购单：") + id);
        return;
    }
    takeOverDraftLines(ctx, number(), id);
    takeDraftHeader(id, m_kind == DocKind::Receipt);
}

} // namespace purchasing

// The two concrete forms only fix the kind, which stays the same for the life of the form.
TF_P_Purchase::TF_P_Purchase(QWidget* parent) : purchasing::PurchaseEntry(purchasing::DocKind::Receipt, parent) {}

TF_P_TH::TF_P_TH(QWidget* parent) : purchasing::PurchaseEntry(purchasing::DocKind::Return, parent) {}
