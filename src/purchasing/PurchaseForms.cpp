#include "purchasing/PurchaseForms.h"

#include "core/DataModule.h"
#include "core/LoginState.h"
#include "core/RightSlots.h"
#include "docservices/Drafts.h"
#include "docservices/GoodsPickers.h"
#include "docservices/PartSearch.h"
#include "docservices/SavePrompt.h"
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

QString linesSql()
{
    return QStringLiteral("select t.Auto_ID,t.P_ID,p.P_Name,p.P_Unit,p.P_Type,p.P_Specifications,p.P_Brand,p.P_Address,"
                          "p.P_Import,t.DJ as dj,t.SL as sl,round(t.DJ*t.SL,4) as zje,t.bz from T_Table t "
                          "left join PartBasic p on p.P_ID=t.P_ID where t.id=:v0 order by t.Auto_ID");
}

docentry::Setup setupFor(DocKind kind)
{
    const bool ret = kind == DocKind::Return;
    docentry::Setup s;
    s.objectName = ret ? QStringLiteral("F_P_TH") : QStringLiteral("F_P_Purchase");
    s.title = ret ? QStringLiteral("配件退货") : QStringLiteral("配件入库单");
    s.counterpartCaption = QStringLiteral("供货商名称：");
    s.counterpartHint = QStringLiteral("可以输入供货商编号、名称或名称简拼查询");
    s.pickerHint = QStringLiteral("查找供货商");
    s.addressName = QStringLiteral("AdvEdit16");
    s.owingCaption = QStringLiteral("我方欠款：");
    s.prepaidCaption = QStringLiteral("我方预付：");
    s.employeeButton = QStringLiteral("SpeedButton11");
    s.settlementButton = QStringLiteral("SpeedButton12");
    s.menuButton = QStringLiteral("SpeedButton7");
    s.priceCaption = ret ? QStringLiteral("退价：") : QStringLiteral("进价：");
    s.moneyCaptions = {ret ? QStringLiteral("本单应收金额：") : QStringLiteral("本单应付金额："),
                       ret ? QStringLiteral("本单实收金额：") : QStringLiteral("本单实付金额："), QStringLiteral("本单优惠金额："),
                       QStringLiteral("本单欠款金额：")};
    s.openHint = ret ? QStringLiteral("打开临时保存的单据、采购进货单") : QStringLiteral("打开临时保存的单据");
    s.closeQuestion = ret ? QStringLiteral("有配件正在退货是否确认要退出?") : QStringLiteral("有配件正在入库是否确认要退出?");
    s.rememberKey = QStringLiteral("GHS");
    s.templateKind = ret ? QStringLiteral("thd") : QStringLiteral("rkd");
    grid::Column id(QStringLiteral("P_ID"), QStringLiteral("配件编码"));
    id.footerLabel(QStringLiteral("记录数："));
    grid::Column name(QStringLiteral("P_Name"), QStringLiteral("配件名称"));
    name.withWidth(160).footerCount();
    grid::Column qty(QStringLiteral("sl"), QStringLiteral("数量"), 3);
    qty.footerSum(3);
    grid::Column total(QStringLiteral("zje"), QStringLiteral("总金额"), 2);
    total.footerSum(2);
    s.columns = {id, name, grid::Column(QStringLiteral("P_Type"), QStringLiteral("规格")),
                 grid::Column(QStringLiteral("P_Unit"), QStringLiteral("单位")),
                 grid::Column(QStringLiteral("dj"), QStringLiteral("单价"), 2), qty, total,
                 grid::Column(QStringLiteral("bz"), QStringLiteral("备注")).withWidth(160)};
    s.printFields = {QStringLiteral("P_ID"), QStringLiteral("P_Name"), QStringLiteral("dj"), QStringLiteral("sl"), QStringLiteral("zje"),
                     QStringLiteral("P_Unit"), QStringLiteral("P_Import"), QStringLiteral("bz"), QStringLiteral("P_Type")};
    s.printSources = s.printFields;
    s.gridMenu = !ret;
    s.sheetKind = ret ? 3 : 2;
    s.counterpartsProperty = QStringLiteral("Suppliers");
    s.counterpartsSql = QStringLiteral("select Provide_Name from ProvideBasic where coalesce(Provide_Stop,0)=0");
    return s;
}

} // namespace

PurchaseEntry::PurchaseEntry(DocKind kind, QWidget* parent) : docentry::EntryForm(setupFor(kind), parent), m_kind(kind)
{
    openForm(rights::granted(rights::U_Purchase, kind == DocKind::Return ? 4 : 2), rights::granted(rights::U_Purchase, 17));
}

PurchaseEntry::~PurchaseEntry() = default;

void PurchaseEntry::SelectGhs(const QString& code)
{
    QSqlQuery q = code.isEmpty()
                      ? db::exec(conn(), QStringLiteral("select Provide_id,Provide_Name,Provide_Linkman,Provide_Tel,Provide_Address,"
                                                        "Provide_Money from ProvideBasic where coalesce(mr,0)<>0 order by rowid limit 1"))
                      : db::exec(conn(), QStringLiteral("select Provide_id,Provide_Name,Provide_Linkman,Provide_Tel,Provide_Address,"
                                                        "Provide_Money from ProvideBasic where Provide_id=:v0"),
                                 {code});
    if (!q.next()) {
        SupplierId.clear();
        clearCounterpart();
        return;
    }
    SupplierId = q.value(0).toString();
    AdvEdit1->setText(q.value(1).toString());
    AdvEdit3->setText(q.value(2).toString());
    AdvEdit2->setText(q.value(3).toString());
    AddressEdit->setText(q.value(4).toString());
    showBalance(Money::fromVariant(q.value(5)));
}

QString PurchaseEntry::GetJhid() const { return nextNumber(DateTimePicker2->date()); }

QString PurchaseEntry::nextNumber(const QDate& date) const { return purchasing::nextNumber(context(), m_kind, date); }

void PurchaseEntry::OpenPJ()
{
    const qint64 keep = DBGridEh1->rowCount() > 0 && DBGridEh1->currentRow() >= 0
                            ? DBGridEh1->currentValue(QStringLiteral("Auto_ID")).toLongLong()
                            : 0;
    DBGridEh1->setQuery(conn(), linesSql(), {number()});
    for (int r = 0; r < DBGridEh1->rowCount(); ++r)
        if (DBGridEh1->value(r, QStringLiteral("Auto_ID")).toLongLong() == keep)
            DBGridEh1->setCurrentRow(r);
    const Money due = document().due();
    AdvEdit8->setText(money::moneyText(due));
    if (due != m_due || lineCount() == 0)
        AdvEdit9->setValue(due);
    m_due = due;
    if (lineCount() == 0)
        DraftId.clear();
    if (m_kind == DocKind::Return)
        AdvComboBox1->setEnabled(lineCount() == 0);
    moneyTyped();
}

void PurchaseEntry::moneyTyped() { AdvEdit11->setText(money::moneyText(m_due - AdvEdit9->value() - AdvEdit10->value())); }

PurchaseDoc PurchaseEntry::document() const
{
    PurchaseDoc d;
    d.kind = m_kind;
    d.number = number();
    d.date = DateTimePicker2->date();
    d.supplierId = SupplierId;
    d.warehouse = AdvComboBox1->currentText();
    d.handler = AdvComboBox2->currentText();
    d.settlement = AdvComboBox3->currentText();
    d.invoiceNo = AdvEdit7->text();
    d.remark = AdvEdit12->text();
    d.paid = AdvEdit9->value();
    d.discount = AdvEdit10->value();
    d.draftId = DraftId;
    d.lines = workRowLines(conn(), number());
    return d;
}

void PurchaseEntry::storeLine(int row, Money price, money::Qty qty, Money)
{
    setWorkRow(conn(), DBGridEh1->value(row, QStringLiteral("Auto_ID")).toLongLong(), price, qty);
}

void PurchaseEntry::removeLine(int row)
{
    docservices::deleteWorkLine(conn(), DBGridEh1->value(row, QStringLiteral("Auto_ID")).toLongLong());
}

void PurchaseEntry::moveLines(const QString& from, const QString& to) { purchasing::renumber(conn(), from, to); }

void PurchaseEntry::discardLines() { docservices::clearWorkLines(conn(), number()); }

QWidget* PurchaseEntry::focusFor(Problem p) const
{
    switch (p) {
    case Problem::NoLines:
    case Problem::NegativeQty:
    case Problem::Shortfall:
        return DBGridEh1->view();
    case Problem::NoSupplier:
        return AdvEdit1;
    case Problem::NoWarehouse:
        return AdvComboBox1;
    case Problem::NoHandler:
        return AdvComboBox2;
    case Problem::NoSettlement:
        return AdvComboBox3;
    case Problem::NegativePaid:
    case Problem::NegativeDebt:
        return AdvEdit9;
    case Problem::NegativeDiscount:
        return AdvEdit10;
    case Problem::None:
        break;
    }
    return nullptr;
}

docentry::Verdict PurchaseEntry::verify(bool posting)
{
    const Check c = check(context(), document(), posting);
    docentry::Verdict v;
    if (!c.ok()) {
        v.refusal = c.text;
        v.focus = focusFor(c.problem);
    }
    v.counterpartName = c.supplierName;
    v.question = c.question;
    return v;
}

void PurchaseEntry::fillPrompt(TF_Hint& hint)
{
    const PurchaseDoc d = document();
    const bool ret = m_kind == DocKind::Return;
    hint.AdvEdit1->setValue(d.due());
    hint.AdvEdit2->setValue(d.paid);
    hint.AdvEdit3->setValue(d.discount);
    hint.AdvEdit4->setValue(d.debt());
    if (ret) {
        hint.AdvEdit1Label->setText(QStringLiteral("本单应收金额："));
        hint.AdvEdit2Label->setText(QStringLiteral("本单实收金额："));
        hint.AdvEdit3Label->setText(QStringLiteral("本单优惠金额："));
        hint.AdvEdit4Label->setText(QStringLiteral("本单欠款金额："));
    }
    if (!rights::granted(rights::U_Purchase, ret ? 10 : 8))
        hint.onlyDraft();
}

void PurchaseEntry::saveDraftNow() { saveDraft(context(), document()); }

QString PurchaseEntry::postNow() { return post(context(), document()).number; }

QString PurchaseEntry::postedKind() const { return m_kind == DocKind::Receipt ? QStringLiteral("RK") : QStringLiteral("CT"); }

QList<QPair<QString, QString>> PurchaseEntry::printVariables(const QString& number) const
{
    const bool ret = m_kind == DocKind::Return;
    QList<QPair<QString, QString>> v;
    const auto var = [&v](const char* name, const QString& value) { v.append({QString::fromUtf8(name), value}); };
    var("供货商", AdvEdit1->text());
    var("联系人", AdvEdit3->text());
    var("联系电话", AdvEdit2->text());
    var("联系地址", AddressEdit->text());
    var("日期", DateTimePicker2->date().toString(QStringLiteral("yyyy-MM-dd")));
    var("单号", number);
    var(ret ? "出货仓库" : "收货仓库", AdvComboBox1->currentText());
    var("经办人", AdvComboBox2->currentText());
    var(ret ? "应收金额" : "应付金额", AdvEdit8->text());
    var(ret ? "实收金额" : "实付金额", money::moneyText(AdvEdit9->value()));
    var("优惠金额", money::moneyText(AdvEdit10->value()));
    var("欠款金额", AdvEdit11->text());
    var("备注", AdvEdit12->text());
    var("发票号", AdvEdit7->text());
    var("结算方式", AdvComboBox3->currentText());
    return v;
}

QList<docservices::PriceOption> PurchaseEntry::priceOptions(const QString& partId) const
{
    return docservices::purchasePriceOptions(conn(), partId, m_kind == DocKind::Receipt);
}

void PurchaseEntry::chooseCounterpart()
{
    TF_SelectGhs picker(this);
    picker.SpeedButton6Click();
    {
        ModalScope modal(this);
        if (picker.exec() != QDialog::Accepted)
            return;
    }
    SelectGhs(picker.value(QStringLiteral("Provide_id")).toString());
    AdvComboBox1->setFocus(Qt::OtherFocusReason);
}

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
        ModalScope modal(this);
        if (picker->exec() != QDialog::Accepted)
            return;
    }
    OpenPJ();
    AdvEdit9->setFocus(Qt::OtherFocusReason);
    AdvEdit9->selectAll();
}

void PurchaseEntry::takeOverSheet(const QString& id, bool posted)
{
    const ledger::Context ctx = context();
    if (posted && m_kind == DocKind::Return) {
        const QString old = number();
        setDateQuietly(QDate::currentDate());
        db::exec(conn(), QStringLiteral("delete from T_Table where id=:v0"), {old});
        takeOverReceiptLines(ctx, number(), id);
        SelectGhs(db::scalar(conn(), QStringLiteral("select Provide_id from PJ_RK where id=:v0"), {id}).toString());
        AdvEdit12->setText(QStringLiteral("采购单：") + id);
        return;
    }
    takeOverDraftLines(ctx, number(), id);
    if (const std::optional<docservices::Draft> draft = docservices::loadDraft(conn(), id)) {
        const docservices::DraftHeader& h = draft->header;
        SelectGhs(h.counterpartId);
        DraftId = h.id;
        if (!h.warehouse.isEmpty() && AdvComboBox1->findText(h.warehouse) >= 0)
            AdvComboBox1->setCurrentIndex(AdvComboBox1->findText(h.warehouse));
        if (!h.handler.isEmpty() && AdvComboBox2->findText(h.handler) >= 0)
            AdvComboBox2->setCurrentIndex(AdvComboBox2->findText(h.handler));
        AdvEdit7->setText(h.invoiceNo);
        if (m_kind == DocKind::Receipt)
            AdvEdit12->setText(h.remark);
    }
}

} // namespace purchasing

TF_P_Purchase::TF_P_Purchase(QWidget* parent) : purchasing::PurchaseEntry(purchasing::DocKind::Receipt, parent) {}

TF_P_TH::TF_P_TH(QWidget* parent) : purchasing::PurchaseEntry(purchasing::DocKind::Return, parent) {}
