/*
 * Fills a repair order form from a typed plate, a stored draft, an estimate or a reverse-settled
 * record, and supplies the steps that check, post or draft it. The loaders write straight into the
 * widgets and keep the ids of their source records in members such as EstimateId and DraftId.
 * Saving runs a preliminary check, may ask about the vehicle, and then hands over to the base
 * form; sheet() packs a fresh order() with the three steps. The preview reads the same widgets and
 * lines, so it shows the form as it stands, saved or not.
 */
#include "repair/posting/RepairOrderForm.h"

#include "core/DataModule.h"
#include "core/Functions.h"
#include "core/LoginState.h"
#include "core/ledger/InputRefusals.h"
#include "customers/CustomerForms.h"
#include "docservices/SheetOpener.h"
#include "docservices/print/DocumentPrint.h"
#include "platform/Db.h"
#include "platform/MessageBox.h"
#include "platform/forms/FormKit.h"
#include "platform/report/MoneyWords.h"
#include "platform/widgets/FixedEdit.h"
#include "repair/intake/RepairSheetParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTreeWidget>

using namespace repair;

namespace {

// QSqlDatabase is a handle: the returned copy works on the same connection, so the readers below
// share it with the data module.
QSqlDatabase conn() { return DM()->ADOConnection1(); }
ledger::Context context() { return DM()->ledgerContext(); }

// Runs in the constructor's initializer list, before the base form exists, so it must stay a free
// function that touches no widget.
EntrySetup orderSetup()
{
    EntrySetup s;
    s.objectName = QStringLiteral("F_wx_wxd");
    s.title = QStringLiteral("快修单");
    s.closeQuestion = QStringLiteral("是否确认要退出维修单?");
    s.saveCaption = QStringLiteral("保存(F5)");
    s.labourFeeTitle = QStringLiteral("每工时费用");
    s.labourColumns = {QStringLiteral("p_id"), QStringLiteral("r_name"), QStringLiteral("dj"), QStringLiteral("sl"),
                       QStringLiteral("dzl"),  QStringLiteral("ze"),     QStringLiteral("Personnel_Name"), QStringLiteral("bz")};
    s.partColumns = {QStringLiteral("p_id"), QStringLiteral("p_name"), QStringLiteral("P_Unit"), QStringLiteral("p_type"),
                     QStringLiteral("dj"),   QStringLiteral("sl"),     QStringLiteral("zje"),    QStringLiteral("bz")};
    return s;
}

} // namespace

// openForm() is called from this body because virtual calls made while the base is still being
// constructed would not reach overrides such as nextNumber().
TF_wx_wxd::TF_wx_wxd(QWidget* parent) : RepairEntryForm(orderSetup(), parent)
{
    openForm();
    EmptyHook();
}

// The repair:: qualifier is needed: inside the class the plain name finds this member, which hides
// the free function.
QString TF_wx_wxd::nextNumber(const QDate& date) const { return repair::nextNumber(context(), date); }

QString TF_wx_wxd::NextOrderNumber() const { return nextNumber(DateTimePicker3->date()); }

void TF_wx_wxd::dateChanged()
{
    RepairEntryForm::dateChanged();
    EmptyHook();
}

// An id equal to the current one ends here without a query, so the customer fields already shown
// stay as they are. An id with no customer behind it also changes nothing.
void TF_wx_wxd::takeCustomerById(const QString& id)
{
    if (id == CustomerId)
        return;
    if (const auto c = repairintake::repairCustomer(conn(), id))
        takeCustomer(*c, false);
}

// The part shared by the plate lookup and loadEstimate(). It sets neither the customer nor the
// lines nor EstimateId; the callers do that.
void TF_wx_wxd::fillFromEstimate(const EstimateHead& e)
{
    AdvComboBox1->clear();
    AdvComboBox1->setEditText(e.plate);
    selectText(AdvComboBox5, e.category);
    AdvEdit5->setText(e.model);
    // The two times are taken as a pair: with a readable arrival but an unreadable promised time,
    // both pickers show the current time. takeEstimate() treats them separately.
    const auto begin = storedDateTime(e.arrival), end = storedDateTime(e.promised);
    const QDateTime now = QDateTime::currentDateTime();
    AdvDateTimePicker1->setDateTime(begin && end ? *begin : now);
    AdvDateTimePicker2->setDateTime(begin && end ? *end : now);
    AdvEdit6->setText(e.fuel);
    // The edit takes its value as Money, so the whole-number mileage is wrapped, although it is no
    // amount.
    AdvEdit21->setValue(Money::fromInt(e.mileage));
    AdvEdit22->setText(e.engineNo);
    AdvEdit23->setText(e.frameNo);
    AdvEdit24->setText(e.senderTel);
    AdvEditBtn1->setText(e.faults);
    AdvEdit9->setValue(e.other);
    // Called after the new fee is in AdvEdit9, so that it works from the estimate's fee and not
    // the previous one.
    otherTyped();
}

// An estimate wins over a vehicle record; the vehicle is looked up only when no estimate is found.
// With neither, the form keeps what was typed.
void TF_wx_wxd::plateLeft()
{
    const QString text = AdvComboBox1->currentText().trimmed();
    if (text.isEmpty())
        return;
    const QSqlDatabase db = conn();
    QString candidate;
    if (const auto e = repairintake::estimateByPlateEnd(db, text, repairintake::EstimateUse::Settle)) {
        fillFromEstimate(*e);
        const OrderLines lines = estimateLines(db, e->id);
        setParts(lines.parts);
        setLabour(lines.labour);
        EstimateId = e->id;
        candidate = e->customerId;
    } else if (const auto v = repairintake::vehicleByPlateEnd(db, text)) {
        // The stored plate replaces the typed text, so the order carries the plate as it is on
        // record.
        AdvComboBox1->setEditText(v->plate);
        fillVehicle(*v);
        candidate = v->owner;
    } else {
        return;
    }
    // Both branches only note the owner's id; the customer is taken last, and not again if already
    // on the form.
    takeCustomerById(candidate);
}

// There are three outcomes: stop ends the save, a saved customer is copied back into the form, and
// otherwise the save goes on with the fields unchanged.
bool TF_wx_wxd::vehicleRegistered()
{
    const repairintake::PlateAnswer a = repairintake::askUnregisteredPlate(
        this, QStringLiteral("该客户的车辆信息不存在，是否要保存？"),
        {AdvEdit1->text(), AdvEdit2->text(), AdvEdit3->text(), AdvComboBox1->currentText(), AdvEdit5->text(), AdvEdit22->text(),
         AdvEdit23->text(), AdvEdit21->text()},
        [this](QDialog& d) { return runModal(d); });
    if (a.stop)
        return false;
    // The copied name and id reach the posting because sheet() calls order() again after this
    // question.
    if (a.saved) {
        AdvEdit1->setText(a.saved->name);
        AdvEdit2->setText(a.saved->linkman);
        AdvEdit3->setText(a.saved->tel);
        CustomerId = a.saved->id;
    }
    return true;
}

void TF_wx_wxd::save()
{
    if (!formkit::takeEdit(this))
        return;
    // Checked with posting false, just to decide on the vehicle question. A refused order skips
    // the question and is not reported here; it goes on to the base save, whose sheet carries its
    // own check step.
    const Check c = repair::check(context(), order(), false);
    if (c.ok() && !c.vehicleKnown && !vehicleRegistered())
        return;
    RepairEntryForm::save();
}

// The order and customer name are read from the form now, while each step fetches context() when
// it runs. The lambdas capture nothing, so the sheet's steps hold no pointer to this form.
std::unique_ptr<docentry::Sheet> TF_wx_wxd::sheet()
{
    OrderSheet::Steps steps;
    steps.check = [](const RepairOrder& o, bool posting) { return repair::check(context(), o, posting); };
    steps.post = [](const RepairOrder& o) { return repair::post(context(), o); };
    steps.saveDraft = [](const RepairOrder& o, const QString& name) { saveOrderDraft(context(), o, name); };
    return std::make_unique<OrderSheet>(order(), AdvEdit1->text(), std::move(steps), keepFinishedSms());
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
    const auto chosen = chooseSheet({SheetTab::Drafts, SheetTab::Estimates, SheetTab::ReverseSettled});
    if (!chosen)
        return;
    const auto& [tab, id] = *chosen;
    // A loader that throws midway leaves what it had already set; the message is shown, and the
    // focus and hook calls below still run.
    try {
        switch (tab) {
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
    const auto c = repairintake::repairCustomer(db, head->customerId);
    if (!c)
        return; // the lines only; no DraftId, so the draft stays open
    takeCustomer(*c, false);
    AdvComboBox1->clear();
    AdvComboBox1->setEditText(head->carNo);
    // Set only once the head and its customer are both found.
    DraftId = head->id;
    selectText(AdvComboBox3, head->warehouse);
    selectText(AdvComboBox2, head->handler);
    AdvEdit25->setText(head->remark);
    selectText(AdvComboBox5, head->category);
    // The draft's plate is already in the box, so a plate with no vehicle record still shows; a
    // record adds its own details.
    if (const auto v = repairintake::vehicleByPlate(db, head->carNo)) {
        fillVehicle(*v);
    }
}

void TF_wx_wxd::loadEstimate(const QString& id)
{
    const QSqlDatabase db = conn();
    setDateQuietly(QDate::currentDate());
    const OrderLines lines = estimateLines(db, id);
    setParts(lines.parts);
    setLabour(lines.labour);
    // Set before the head is read, so the lines and the link to the estimate remain even if the
    // head or its customer is not found.
    EstimateId = id;
    const auto e = repairintake::estimateHead(db, id);
    if (!e)
        return;
    const auto c = repairintake::repairCustomer(db, e->customerId);
    if (!c)
        return;
    takeCustomer(*c, false);
    // Written after takeCustomer(), so the contact and telephone stored with the estimate are the
    // ones that stand.
    AdvEdit2->setText(e->linkman);
    AdvEdit3->setText(e->tel);
    fillFromEstimate(*e);
}

// An unknown id leaves the form untouched. Labour comes from the dispatch sheet and parts from the
// issue sheet, and the ids of both are kept along with the entry's own.
void TF_wx_wxd::loadReverseEntry(const QString& id)
{
    const QSqlDatabase db = conn();
    const auto e = reverseEntry(db, id);
    if (!e)
        return;
    // Reopened under the date it was posted on; the number the form had stays (posted while free).
    if (const auto d = storedDateTime(e->date))
        setDateKeepingNumber(d->date());
    fillReverseEntry(*e);
    setLabour(dispatchLines(db, e->dispatchId));
    setParts(issueLines(db, e->issueId));
    DispatchSheetId = e->dispatchId;
    IssueSheetId = e->issueId;
    ReverseEntryId = e->id;
    selectText(AdvComboBox3, e->warehouse);
}

// ---- the estimate query's hand-over

void TF_wx_wxd::takeEstimate(const repairintake::EstimateHead& e)
{
    const QSqlDatabase db = conn();
    // An estimate stored under a name its code's customer does not bear (a name typed over a
    // chosen customer, saved before such a name dropped the code) is a typed customer's: the code
    // a form posts belongs to the name it shows.
    const auto c = repairintake::repairCustomer(db, e.customerId);
    // True only if the code finds a customer and the name check raises no refusal. Otherwise
    // CustomerId is emptied and the balance is shown as zero.
    const bool onRecord = c && ledger::customerNameRefusal(e.name, c->name).isEmpty();
    CustomerId = onRecord ? e.customerId : QString();
    AdvEdit1->setText(e.name);
    AdvEdit2->setText(e.linkman);
    AdvEdit3->setText(e.tel);
    AdvEdit5->setText(e.model);
    AdvComboBox1->clear();
    AdvComboBox1->setEditText(e.plate);
    plateShown();
    EstimateId = e.id;
    selectText(AdvComboBox2, e.handler);
    selectText(AdvComboBox5, e.category);
    // An arrival that cannot be read leaves both times; a due time that cannot, only the second.
    if (const auto arrival = storedDateTime(e.arrival)) {
        AdvDateTimePicker1->setDateTime(*arrival);
        if (const auto due = storedDateTime(e.promised))
            AdvDateTimePicker2->setDateTime(*due);
    }
    AdvEdit6->setText(e.fuel);
    AdvEdit21->setValue(Money::fromInt(e.mileage));
    AdvEdit22->setText(e.engineNo);
    AdvEdit23->setText(e.frameNo);
    AdvEdit24->setText(e.senderTel);
    AdvEditBtn1->setText(e.faults);
    AdvEdit25->setText(e.remark);
    AdvEdit9->setValue(e.other);
    otherTyped();
    // c is dereferenced only when onRecord is true, which already implies that the customer was
    // found.
    showBalance(onRecord ? c->balance : Money());
    const OrderLines lines = estimateLines(db, e.id);
    setParts(lines.parts);
    setLabour(lines.labour);
    EmptyHook();
}

// ---- preview

docprint::PrintData TF_wx_wxd::previewData() const
{
    docprint::PrintData d;
    d.kind = QStringLiteral("wxd");
    // Rows are filled by position: the ten values appended below must keep the order of these ten
    // column names, or the print shows values under the wrong heading.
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
    setPrintHeader(d);
    setDebtVariable(d, balanceAfter());
    return d;
}
