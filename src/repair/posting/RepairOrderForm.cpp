#include "repair/posting/RepairOrderForm.h"

#include "core/DataModule.h"
#include "core/Functions.h"
#include "core/LoginState.h"
#include "customers/CustomerForms.h"
#include "docservices/CustomerPicker.h"
#include "docservices/SheetOpener.h"
#include "docservices/print/DocumentPrint.h"
#include "platform/Db.h"
#include "platform/MessageBox.h"
#include "platform/forms/FormKit.h"
#include "platform/report/MoneyWords.h"
#include "platform/widgets/FixedEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTreeWidget>

using namespace repair;

namespace {

QSqlDatabase conn() { return DM()->ADOConnection1(); }
ledger::Context context() { return DM()->ledgerContext(); }

EntrySetup orderSetup()
{
    return {QStringLiteral("F_wx_wxd"), QStringLiteral("快修单"), QStringLiteral("是否确认要退出维修单?"), QStringLiteral("保存(F5)"),
            QStringLiteral("每工时费用"), false};
}

// A stored date-time text, or none.
std::optional<QDateTime> dateTimeOf(const QString& text)
{
    const QString t = text.trimmed();
    for (const QString& f : {QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-dd H:mm:ss"), QStringLiteral("yyyy-MM-dd HH:mm"),
                             QStringLiteral("yyyy-MM-dd")}) {
        const QDateTime d = QDateTime::fromString(t, f);
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

} // namespace

namespace repair {

namespace {

// The order of one save.
class OrderSheet : public docentry::Sheet {
public:
    OrderSheet(RepairOrder order, QString shownName, std::function<void()> posted)
        : m_order(std::move(order)), m_name(std::move(shownName)), m_posted(std::move(posted))
    {
    }
    docentry::Verdict check(bool posting) const override
    {
        using F = docentry::Field;
        const Check c = repair::check(context(), m_order, posting);
        docentry::Verdict v;
        v.counterpartName = c.customerName;
        if (!c.ok()) {
            v.refusal = c.text;
            switch (c.problem) {
            case Problem::NoLines:
            case Problem::BadQty:
            case Problem::NegativePrice:
            case Problem::Shortfall: v.focus = F::Lines; break;
            case Problem::NoCustomer: v.focus = F::Counterpart; break;
            case Problem::NoWarehouse: v.focus = F::Warehouse; break;
            case Problem::PrepaidDebt:
            case Problem::NegativeDebt: v.focus = F::Paid; break;
            default: break;
            }
            return v;
        }
        if (!c.questions.isEmpty()) {
            v.question = c.questions.first();
            v.questions = c.questions.mid(1);
        }
        return v;
    }
    void confirmed(const docentry::Verdict& v) override { m_name = v.counterpartName; }
    docentry::Amounts amounts() const override
    {
        return {m_order.total(), m_order.received, m_order.discount, m_order.debt(), m_order.usedTaken()};
    }
    void saveDraft() const override { saveOrderDraft(context(), m_order, m_name); }
    QString post() const override
    {
        const PostResult r = repair::post(context(), m_order);
        m_posted();
        return r.number;
    }

private:
    RepairOrder m_order;
    QString m_name;
    std::function<void()> m_posted; // keeps the repair-finished SMS
};

} // namespace

} // namespace repair

TF_wx_wxd::TF_wx_wxd(QWidget* parent) : RepairEntryForm(orderSetup(), parent)
{
    openForm();
    EmptyHook();
}

QString TF_wx_wxd::nextNumber(const QDate& date) const { return repair::nextNumber(context(), date); }

QString TF_wx_wxd::NextOrderNumber() const { return nextNumber(DateTimePicker3->date()); }

void TF_wx_wxd::dateChanged()
{
    RepairEntryForm::dateChanged();
    EmptyHook();
}

void TF_wx_wxd::takeCustomerById(const QString& id)
{
    if (id == CustomerId)
        return;
    if (const auto c = repairCustomer(conn(), id))
        takeCustomer(*c, false);
}

void TF_wx_wxd::fillFromEstimate(const EstimateHead& e)
{
    AdvComboBox1->clear();
    AdvComboBox1->setEditText(e.carNo);
    selectText(AdvComboBox5, e.category);
    AdvEdit5->setText(e.carType);
    const auto begin = dateTimeOf(e.begin), end = dateTimeOf(e.end);
    const QDateTime now = QDateTime::currentDateTime();
    AdvDateTimePicker1->setDateTime(begin && end ? *begin : now);
    AdvDateTimePicker2->setDateTime(begin && end ? *end : now);
    AdvEdit6->setText(e.fuel);
    AdvEdit21->setValue(Money::fromInt(e.mileage));
    AdvEdit22->setText(e.engineNo);
    AdvEdit23->setText(e.frameNo);
    AdvEdit24->setText(e.senderTel);
    AdvEditBtn1->setText(e.fault);
    AdvEdit9->setValue(e.other);
    otherTyped();
}

void TF_wx_wxd::plateLeft()
{
    const QString text = AdvComboBox1->currentText().trimmed();
    if (text.isEmpty())
        return;
    const QSqlDatabase db = conn();
    QString candidate;
    if (const auto e = openEstimateByPlateEnd(db, text)) {
        fillFromEstimate(*e);
        const OrderLines lines = estimateLines(db, e->id);
        setParts(lines.parts);
        setLabour(lines.labour);
        EstimateId = e->id;
        candidate = e->customerId;
    } else if (const auto v = vehicleByPlateEnd(db, text)) {
        AdvComboBox1->setEditText(v->plate);
        AdvEdit5->setText(v->type);
        AdvDateTimePicker1->setDateTime(QDateTime::currentDateTime());
        AdvDateTimePicker2->setDateTime(QDateTime::currentDateTime());
        AdvEdit6->clear();
        AdvEdit21->setValue(Money());
        AdvEdit22->setText(v->engineNo);
        AdvEdit23->setText(v->frameNo);
        AdvEdit24->setText(AdvEdit3->text());
        AdvEditBtn1->clear();
        candidate = v->customerId;
    } else {
        return;
    }
    takeCustomerById(candidate);
}

bool TF_wx_wxd::vehicleRegistered()
{
    if (!msg::ask(QStringLiteral("该客户的车辆信息不存在，是否要保存？"), msg::kQuestionCaption, this))
        return true;
    TF_Set_CustomerAdd editor(this);
    editor.RadioButton2Click();
    {
        TF_SelectKh types(this);
        editor.copyTree(types.RzTreeView1);
    }
    editor.AdvEdit2->setText(AdvEdit1->text());
    editor.AdvEdit3->setText(AdvEdit2->text());
    editor.AdvEdit4->setText(AdvEdit3->text());
    editor.setVehicleCell(1, 0, AdvComboBox1->currentText().trimmed());
    editor.setVehicleCell(1, 1, AdvEdit5->text());
    editor.setVehicleCell(1, 2, AdvEdit22->text());
    editor.setVehicleCell(1, 3, AdvEdit23->text());
    editor.setVehicleCell(1, 5, AdvEdit21->text());
    if (runModal(editor) != QDialog::Accepted)
        return false;
    AdvEdit1->setText(editor.AdvEdit2->text());
    AdvEdit2->setText(editor.AdvEdit3->text());
    AdvEdit3->setText(editor.AdvEdit4->text());
    CustomerId = editor.AdvEdit1->text().trimmed();
    return true;
}

void TF_wx_wxd::save()
{
    const Check c = repair::check(context(), order(), false);
    if (c.ok() && !c.vehicleKnown && !vehicleRegistered())
        return;
    RepairEntryForm::save();
}

std::unique_ptr<docentry::Sheet> TF_wx_wxd::sheet()
{
    return std::make_unique<OrderSheet>(order(), AdvEdit1->text(), keepFinishedSms());
}

void TF_wx_wxd::ResetOrder()
{
    clearSheet();
    EmptyHook();
}

// ---- open

void TF_wx_wxd::openSheet()
{
    using docservices::SheetTab;
    docservices::TF_OpenTempSheet dialog(this);
    dialog.SheetKind = 6;
    dialog.setTabShown(SheetTab::Receipts, false);
    dialog.setTabShown(SheetTab::Sales, false);
    dialog.setTabShown(SheetTab::Dispatch, false);
    dialog.setTabShown(SheetTab::Issue, false);
    dialog.setTabShown(SheetTab::ReverseSettled, true);
    dialog.customerSide();
    dialog.SpeedButton6Click();
    dialog.fillRepairLists(AdvComboBox2);
    if (runModal(dialog) != QDialog::Accepted)
        return;
    const QString id = dialog.value(QStringLiteral("id")).toString();
    try {
        switch (dialog.activeTab()) {
        case SheetTab::Drafts: loadDraft(id); break;
        case SheetTab::Estimates: loadEstimate(id); break;
        case SheetTab::ReverseSettled: loadReverseEntry(id); break;
        default: break;
        }
    } catch (const std::exception& e) {
        msg::show({QStringLiteral("打开单据失败"), formkit::errorText(e)}, this);
    }
    AdvComboBox5->setFocus(Qt::OtherFocusReason);
    EmptyHook();
}

void TF_wx_wxd::loadDraft(const QString& id)
{
    const QSqlDatabase db = conn();
    const OrderLines lines = draftLines(db, id);
    setParts(lines.parts);
    setLabour(lines.labour);
    const auto head = draftHead(db, id);
    if (!head)
        return;
    const auto c = repairCustomer(db, head->customerId);
    if (!c)
        return; // the lines only; no DraftId, so the draft stays open
    takeCustomer(*c, false);
    AdvComboBox1->clear();
    AdvComboBox1->setEditText(head->carNo);
    DraftId = head->id;
    selectText(AdvComboBox3, head->warehouse);
    selectText(AdvComboBox2, head->handler);
    AdvEdit25->setText(head->remark);
    selectText(AdvComboBox5, head->category);
    if (const auto v = vehicleByPlate(db, head->carNo)) {
        AdvEdit5->setText(v->type);
        AdvDateTimePicker1->setDateTime(QDateTime::currentDateTime());
        AdvDateTimePicker2->setDateTime(QDateTime::currentDateTime());
        AdvEdit6->clear();
        AdvEdit21->setValue(Money());
        AdvEdit22->setText(v->engineNo);
        AdvEdit23->setText(v->frameNo);
        AdvEdit24->setText(AdvEdit3->text());
        AdvEditBtn1->clear();
    }
}

void TF_wx_wxd::loadEstimate(const QString& id)
{
    const QSqlDatabase db = conn();
    setDateQuietly(QDate::currentDate());
    const OrderLines lines = estimateLines(db, id);
    setParts(lines.parts);
    setLabour(lines.labour);
    EstimateId = id;
    const auto e = estimateHead(db, id);
    if (!e)
        return;
    const auto c = repairCustomer(db, e->customerId);
    if (!c)
        return;
    takeCustomer(*c, false);
    AdvEdit2->setText(e->linkman);
    AdvEdit3->setText(e->tel);
    fillFromEstimate(*e);
}

void TF_wx_wxd::loadReverseEntry(const QString& id)
{
    const QSqlDatabase db = conn();
    const auto e = reverseEntry(db, id);
    if (!e)
        return;
    // Reopened under the date it was posted on, with a number of that day.
    if (const auto d = dateTimeOf(e->date))
        setDateQuietly(d->date());
    CustomerId = e->customerId;
    AdvEdit1->setText(e->name);
    AdvEdit2->setText(e->linkman);
    AdvEdit3->setText(e->tel);
    AdvEdit4->setText(money::moneyText(Money()));
    AdvComboBox1->clear();
    AdvComboBox1->setEditText(e->carNo);
    selectText(AdvComboBox5, e->category);
    AdvEdit5->setText(e->carType);
    PartsDiscountRate = Money::fromInt(1);
    LabourDiscountRate = Money::fromInt(1);
    AdvEdit6->clear();
    AdvEdit21->setValue(Money());
    AdvEdit22->setText(e->engineNo);
    AdvEdit23->setText(e->frameNo);
    AdvEdit24->clear();
    AdvEditBtn1->setText(e->fault);
    AdvEdit9->setValue(e->other);
    otherTyped();
    setLabour(dispatchLines(db, e->dispatchId));
    setParts(issueLines(db, e->issueId));
    DispatchSheetId = e->dispatchId;
    IssueSheetId = e->issueId;
    ReverseEntryId = e->id;
    selectText(AdvComboBox3, e->warehouse);
}

// ---- preview

docprint::PrintData TF_wx_wxd::previewData() const
{
    docprint::PrintData d;
    d.kind = QStringLiteral("wxd");
    report::DataSet partsSet({QStringLiteral("P_ID"), QStringLiteral("P_Name"), QStringLiteral("dj"), QStringLiteral("sl"),
                              QStringLiteral("zje"), QStringLiteral("P_Unit"), QStringLiteral("P_Import"), QStringLiteral("dzl"),
                              QStringLiteral("bz"), QStringLiteral("P_Type")});
    for (const OrderPart& p : parts())
        partsSet.appendRow({p.line.partId, p.name, p.line.price.toDouble(), p.line.qty.toDouble(), p.line.amount.toDouble(), p.unit,
                            p.imported, p.line.rate.toDouble(), p.line.remark, p.type});
    report::DataSet labourSet({QStringLiteral("Auto_ID"), QStringLiteral("P_ID"), QStringLiteral("R_Name"), QStringLiteral("dj"),
                               QStringLiteral("sl"), QStringLiteral("ze"), QStringLiteral("Personnel_Name"), QStringLiteral("dzl"),
                               QStringLiteral("bz")});
    int n = 0;
    for (const OrderLabour& l : labour())
        labourSet.appendRow({++n, l.line.itemId, l.name, l.line.price.toDouble(), l.line.hours.toDouble(), l.line.amount.toDouble(),
                             l.line.mechanic, l.line.rate.toDouble(), l.line.remark});
    d.lines1 = partsSet;
    d.lines2 = labourSet;
    const Money before = setPrintHeader(d);
    const Money used = fees().ticked() ? fees().used : Money();
    auto set = [&d](const char* name, const QString& value) { d.variables.set(QString::fromUtf8(name), value); };
    const Money after = before + AdvEdit20->value() + used;
    set("客户欠款", after > Money() ? QStringLiteral("客户欠款：") + money::moneyText(after)
                                    : QStringLiteral("客户预付：") + money::moneyText(-after));
    return d;
}

void TF_wx_wxd::preview()
{
    try {
        ModalScope modal(this);
        docprint::output(previewData(), docprint::Output::Preview, this);
    } catch (...) {
        // A failing report leaves the order as it is.
    }
}
