/*
 * Takes the settlement sheet from a plate's open work to a posted settlement. A plate lookup, the
 * open command and a date change refill both line lists through LoadOpenLines, which also notes
 * the database rows they came from. That call reads the plate from its combo box, so the box must
 * be filled first. On saving, sheet() hands the lines on together with the noted rows, and the
 * checks and the posting are left to SettlementPosting. EstimateId and ReverseEntryId travel
 * beside the lines to name the records that the posting closes.
 */
#include "repair/posting/SettlementForm.h"

#include "core/DataModule.h"
#include "docservices/SheetOpener.h"
#include "docservices/WorkLines.h"
#include "docservices/print/DocumentPrint.h"
#include "platform/Db.h"
#include "platform/MessageBox.h"
#include "platform/forms/FormKit.h"
#include "platform/report/MoneyWords.h"
#include "platform/widgets/FixedEdit.h"
#include "repair/intake/JobLines.h"
#include "repair/intake/RepairListForms.h"
#include "repair/posting/SettlementPosting.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace repair;

namespace {

QSqlDatabase conn() { return DM()->ADOConnection1(); }
ledger::Context context() { return DM()->ledgerContext(); }

EntrySetup settlementSetup()
{
    EntrySetup s;
    s.objectName = QStringLiteral("F_wx_fyjs");
    s.title = QStringLiteral("费用结算单");
    s.closeQuestion = QStringLiteral("是否确认要退出结算单?");
    s.saveCaption = QStringLiteral("结账(F5)");
    s.labourFeeTitle = QStringLiteral("每工时收费");
    s.labourColumns = {QStringLiteral("p_id"), QStringLiteral("r_name"), QStringLiteral("dj"), QStringLiteral("dzl"),
                       QStringLiteral("sl"),   QStringLiteral("ze"),     QStringLiteral("Personnel_Name"), QStringLiteral("bz")};
    s.partColumns = {QStringLiteral("p_id"), QStringLiteral("p_name"), QStringLiteral("P_Unit"), QStringLiteral("dj"),
                     QStringLiteral("p_type"), QStringLiteral("sl"),   QStringLiteral("zje"),    QStringLiteral("Compare_ZW"),
                     QStringLiteral("bz")};
    s.partsQtyTyped = false; // an issued quantity is never changed here
    s.enterConfirms = false;
    s.labourDoubleClickModifies = true;
    s.gridEditMovesOn = false;
    s.settlementMenus = true;
    s.plateEnterToCategory = false;
    // The same key as previewData puts on its data; change the two together so that print and
    // preview stay on one kind.
    s.printKind = QStringLiteral("wxjsd");
    return s;
}

// Tied to a scope so that an early return, as in plateLeft, or an exception, as in openSheet,
// still restores the cursor. Qt stacks override cursors, so each one set needs exactly one
// restore.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TF_wx_fyjs::TF_wx_fyjs(QWidget* parent) : RepairEntryForm(settlementSetup(), parent)
{
    // No code fields: lines come from the plate's open rows and the pickers.
    for (QWidget* w : {static_cast<QWidget*>(Label13), static_cast<QWidget*>(AdvEdit13), static_cast<QWidget*>(Label14),
                       static_cast<QWidget*>(AdvEdit14)})
        w->setVisible(false);
    AdvEdit17->setReadOnly(true); // an issued quantity is never changed here
    Button4->setToolTip(QStringLiteral("打开临时保存的估价单、派工单、领料单。"));
    // The fee block's Enter runs on to the debt and the posting button here.
    formkit::enterMovesTo(AdvEdit19, AdvEdit20);
    // Called from this constructor's body, where virtual calls already reach the overrides of this
    // class; during the base constructor they would not.
    openForm();
    LoadOpenLines();
}

QString TF_wx_fyjs::nextNumber(const QDate& date) const { return nextSettlementNumber(context(), date); }

QString TF_wx_fyjs::NextSettlementNumber() const { return nextNumber(DateTimePicker3->date()); }

void TF_wx_fyjs::dateChanged()
{
    // Read before the base class handles the new date, because number() may give the new number
    // afterwards and the work rows can only be found under the old one.
    const QString old = number();
    RepairEntryForm::dateChanged();
    numberRedrawn(old);
    LoadOpenLines();
}

void TF_wx_fyjs::numberRedrawn(const QString& old)
{
    // A database error ends here, so dateChanged goes on to reload the lines even when the
    // renumbering failed.
    try {
        docservices::renumberWorkLines(conn(), old, number());
    } catch (const db::DbError& e) {
        // The lines still follow the number; the work rows left under the old one are said.
        msg::info(e.text(), msg::kInfoCaption, this);
    }
}

void TF_wx_fyjs::LoadOpenLines()
{
    // The plate is matched as exact text, which is why plateLeft and loadOpenSheet write the plate
    // on record into the box before they call this. Both lists are replaced, not merged with what
    // the sheet held.
    const OpenLines open = loadOpenLines(conn(), AdvComboBox1->currentText());
    // The row ids are kept apart from the lines because a line can be removed from the sheet while
    // its row must still be closed by the posting.
    m_loadedDispatch.clear();
    m_loadedIssue.clear();
    for (const OpenLabour& l : open.labour)
        m_loadedDispatch << l.line.sourceRow;
    for (const OpenPart& p : open.parts)
        m_loadedIssue << p.line.sourceRow;
    QList<OrderPart> parts;
    for (const OpenPart& p : open.parts) {
        OrderPart o;
        o.line = p.line;
        o.name = p.name;
        o.unit = p.unit;
        o.type = p.spec;
        o.imported = p.imported;
        // The row id is held twice: closing the rows goes by the one inside the line, while the
        // preview's Auto_ID column takes this one.
        o.sourceRow = p.line.sourceRow;
        parts << o;
    }
    QList<OrderLabour> labour;
    for (const OpenLabour& l : open.labour) {
        OrderLabour o;
        o.line = l.line;
        o.name = l.name;
        o.sourceRow = l.line.sourceRow;
        labour << o;
    }
    setParts(parts);
    setLabour(labour);
}

void TF_wx_fyjs::takeCustomerById(const QString& id)
{
    // The same id again leaves the customer's fields as they stand. An id without a customer on
    // record is still kept as CustomerId.
    if (id == CustomerId)
        return;
    if (const auto c = repairintake::repairCustomer(conn(), id))
        takeCustomer(*c, false);
    else
        CustomerId = id;
}

// An estimate is preferred to the vehicle's own record; when neither is found the method returns
// with the lines and the customer unchanged. The customer comes last, after the plate on record is
// in the box and its lines are loaded.
void TF_wx_fyjs::plateLeft()
{
    const QString text = AdvComboBox1->currentText().trimmed();
    if (text.isEmpty())
        return;
    WaitCursor wait;
    const QSqlDatabase db = conn();
    QString candidate;
    if (const auto e = repairintake::estimateByPlateEnd(db, text, repairintake::EstimateUse::Settle)) {
        candidate = e->customerId;
        // clear() takes the list of choices away along with the text, so the plate found has to be
        // set after it.
        if (candidate != CustomerId)
            AdvComboBox1->clear();
        AdvComboBox1->setEditText(e->plate);
        selectText(AdvComboBox5, e->category);
        AdvEdit5->setText(e->model);
        // The promised time is only used together with an arrival time: an estimate without a
        // stored arrival leaves both pickers alone, even if it has a promised time.
        const auto begin = storedDateTime(e->arrival), end = storedDateTime(e->promised);
        if (begin) {
            AdvDateTimePicker1->setDateTime(*begin);
            if (end)
                AdvDateTimePicker2->setDateTime(*end);
        }
        AdvEdit6->setText(e->fuel);
        AdvEdit21->setValue(Money::fromInt(e->mileage));
        AdvEdit22->setText(e->engineNo);
        AdvEdit23->setText(e->frameNo);
        AdvEdit24->setText(e->senderTel);
        AdvEditBtn1->setText(e->faults);
        AdvEdit9->setValue(e->other);
        // Called by hand so that a fee filled in from the estimate is handled like one the user
        // typed.
        otherTyped();
        EstimateId = e->id;
        untickFaults();
    } else if (const auto v = repairintake::vehicleByPlateEnd(db, text)) {
        AdvComboBox1->setEditText(v->plate);
        fillVehicle(*v);
        candidate = v->owner;
    } else {
        return;
    }
    // Looked up by the box's text, which by now is the full plate on record, and not by the text
    // first typed, which may be just its ending.
    ReverseEntryId = reverseEntryOfPlate(db, AdvComboBox1->currentText().trimmed());
    LoadOpenLines();
    takeCustomerById(candidate);
}

// Fills the head of the sheet but loads no lines; loadOpenSheet does that next. An unknown plate
// empties the vehicle fields, sets the mileage to 0 and leaves the customer to the one named on
// the sheet.
void TF_wx_fyjs::LoadVehicle(const QString& plate, const QString& sheetCustomerId)
{
    const auto v = repairintake::vehicleByPlate(conn(), plate);
    AdvComboBox1->setEditText(v ? v->plate : QString());
    AdvEdit5->setText(v ? v->model : QString());
    AdvEdit6->setText(v ? v->fuel : QString());
    AdvEdit21->setValue(Money::fromInt(v ? v->mileage : 0));
    AdvEdit22->setText(v ? v->engineNo : QString());
    AdvEdit23->setText(v ? v->frameNo : QString());
    AdvDateTimePicker1->setDateTime(QDateTime::currentDateTime());
    AdvDateTimePicker2->setDateTime(QDateTime::currentDateTime());
    AdvEdit24->setText(AdvEdit3->text());
    AdvEditBtn1->clear();
    untickFaults();
    repairintake::noCategory(AdvComboBox5);
    const QString owner = v ? v->owner : QString();
    if (v && owner == CustomerId)
        return;
    takeCustomerById(owner.isEmpty() ? sheetCustomerId : owner);
}

void TF_wx_fyjs::freeChanged(int row, bool on)
{
    // The change is made on a copy of the list, so nothing shows until setParts hands it back.
    QList<OrderPart> lines = parts();
    if (row < 0 || row >= lines.size())
        return;
    OrderPart& p = lines[row];
    p.free = on;
    if (on) {
        p.line.price = Money();
    } else {
        // Taking the mark off brings the retail price, not the price the line had before: a part
        // issued at 80 with a retail price of 100 comes back at 100.
        p.line.price = retailPrice(conn(), p.line.partId);
    }
    // The amount is stored in the line, so it has to be worked out again after either change of
    // price.
    p.line.amount = repairintake::lineAmount(p.line.price, p.line.qty, p.line.rate);
    setParts(lines);
}

std::unique_ptr<docentry::Sheet> TF_wx_fyjs::sheet()
{
    // Checked, asked with the prompt that only posts, and posted; never a draft.
    OrderSheet::Steps steps;
    // The ids are copied into the callbacks, so a later reload of the form cannot change what this
    // sheet closes. The three values in braces build a Settlement; passing the order alone would
    // pick the overload that takes the loaded rows from the remaining lines, and the rows of
    // removed lines would stay open. The flag is ignored because the check is made as for a
    // posting in any case.
    steps.check = [dispatch = m_loadedDispatch, issue = m_loadedIssue](const RepairOrder& o, bool) {
        return checkSettlement(context(), {o, dispatch, issue});
    };
    steps.post = [dispatch = m_loadedDispatch, issue = m_loadedIssue](const RepairOrder& o) {
        return postSettlement(context(), {o, dispatch, issue});
    };
    return std::make_unique<OrderSheet>(order(), AdvEdit1->text(), std::move(steps), keepFinishedSms());
}

QWidget* TF_wx_fyjs::focusAfterEdit() { return AdvEdit9; }

void TF_wx_fyjs::confirmed(const docentry::Verdict& v) { AdvEdit1->setText(v.counterpartName); }

QString TF_wx_fyjs::finishedSmsPhone() const { return AdvEdit2->text().trimmed().isEmpty() ? QString() : AdvEdit24->text(); }

void TF_wx_fyjs::ResetSettlement()
{
    // Read before clearSheet, which may empty the member.
    const QString address = CustomerAddress;
    AdvEdit31->setValue(Money::fromInt(1)); // 优惠折扣 back to 1
    clearSheet();
    m_loadedDispatch.clear();
    m_loadedIssue.clear();
    CustomerAddress = address; // kept until the next customer replaces it
}

bool TF_wx_fyjs::eventFilter(QObject* watched, QEvent* event)
{
    // Typing in the customer's name searches nothing here, and Space is an ordinary key.
    if (watched == AdvEdit1 && event->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(event)->key();
        // Returning true swallows Enter altogether. Returning false for Space lets the field
        // receive it but passes over the base class's handling of that key.
        if (k == Qt::Key_Return || k == Qt::Key_Enter)
            return true;
        if (k == Qt::Key_Space)
            return false;
    }
    return RepairEntryForm::eventFilter(watched, event);
}

// ---- open

void TF_wx_fyjs::openSheet()
{
    using docservices::SheetTab;
    // The focus moves first so that a value still being typed is taken in; if that is refused, the
    // command ends before a sheet is chosen.
    if (!formkit::takeEdit(this, focusAfterEdit()))
        return;
    const auto chosen = chooseSheet({SheetTab::Dispatch, SheetTab::Issue, SheetTab::ReverseSettled});
    if (!chosen)
        return;
    const auto& [tab, id] = *chosen;
    // Both references are dropped before loading, or posting the newly opened sheet could close
    // the estimate or reverse-settled record of the previous one. loadReverseEntry sets its own id
    // again.
    EstimateId.clear();
    ReverseEntryId.clear();
    try {
        // Declared inside the try block, so the normal cursor is back before the error message
        // appears.
        WaitCursor wait;
        switch (tab) {
        case SheetTab::Dispatch: loadOpenSheet(id, false); break;
        case SheetTab::Issue: loadOpenSheet(id, true); break;
        case SheetTab::ReverseSettled: loadReverseEntry(id); break;
        default: break;
        }
    } catch (const std::exception& e) {
        msg::show({QStringLiteral("打开单据失败"), formkit::errorText(e)}, this);
    }
    AdvComboBox5->setFocus(Qt::OtherFocusReason);
}

void TF_wx_fyjs::loadOpenSheet(const QString& id, bool issue)
{
    const auto v = sheetVehicle(conn(), id, issue);
    if (!v)
        return;
    setDateQuietly(QDate::currentDate());
    AdvComboBox1->setEditText(v->plate);
    PageControl1->setCurrentIndex(issue ? 1 : 0);
    LoadVehicle(v->plate, v->customerId);
    LoadOpenLines();
}

void TF_wx_fyjs::loadReverseEntry(const QString& id)
{
    const auto e = reverseEntry(conn(), id);
    if (!e)
        return;
    fillReverseEntry(*e);
    // Posting deletes the wx_fjz record with this id, so it is set only once the record was found.
    ReverseEntryId = e->id;
    selectText(AdvComboBox3, e->warehouse);
    LoadOpenLines();
}

// ---- preview

docprint::PrintData TF_wx_fyjs::previewData() const
{
    docprint::PrintData d;
    d.kind = QStringLiteral("wxjsd");
    // Names and values are matched by position: a column added here needs its value at the same
    // place in appendRow. Compare_ZW, the last one, carries the free mark.
    report::DataSet partsSet({QStringLiteral("P_ID"), QStringLiteral("P_Name"), QStringLiteral("dj"), QStringLiteral("sl"),
                              QStringLiteral("zje"), QStringLiteral("P_Unit"), QStringLiteral("P_Import"), QStringLiteral("dzl"),
                              QStringLiteral("bz"), QStringLiteral("Auto_ID"), QStringLiteral("P_Type"), QStringLiteral("Compare_ZW")});
    for (const OrderPart& p : parts())
        partsSet.appendRow({p.line.partId, p.name, p.line.price.toDouble(), p.line.qty.toDouble(), p.line.amount.toDouble(), p.unit,
                            p.imported, p.line.rate.toDouble(), p.line.remark, p.sourceRow, p.type, p.free});
    report::DataSet labourSet({QStringLiteral("P_ID"), QStringLiteral("R_Name"), QStringLiteral("dj"), QStringLiteral("sl"),
                               QStringLiteral("ze"), QStringLiteral("Personnel_Name"), QStringLiteral("dzl"), QStringLiteral("bz")});
    for (const OrderLabour& l : labour())
        labourSet.appendRow({l.line.itemId, l.name, l.line.price.toDouble(), l.line.hours.toDouble(), l.line.amount.toDouble(),
                             l.line.mechanic, l.line.rate.toDouble(), l.line.remark});
    d.lines1 = partsSet;
    d.lines2 = labourSet;
    setPrintHeader(d);
    setDebtVariable(d, balanceBefore());
    return d;
}
