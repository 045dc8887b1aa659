/*
 * Runs the entry form of a repair order: the customer and vehicle boxes, a grid of labour lines, a
 * grid of parts and the fee block. m_labour and m_parts hold the lines and the grids are only
 * redrawn from them; linesChanged sums the fees, redraws both grids and has applyFees work out the
 * remaining amounts. openForm prepares lists, rate and an empty sheet, in that order, before
 * rights shape the columns. order() copies boxes and lines into a RepairOrder, which OrderSheet
 * carries through check, draft and post. EntrySetup supplies what differs between windows:
 * columns, titles, Enter and double-click behaviour.
 */
#include "repair/posting/RepairEntryForm.h"

#include "core/DataModule.h"
#include "core/LoginState.h"
#include "core/RightSlots.h"
#include "customers/EventSmsForms.h"
#include "docservices/CustomerPicker.h"
#include "docservices/DiscountDialog.h"
#include "docservices/GoodsPickers.h"
#include "docservices/PartSearch.h"
#include "docservices/PriceOptions.h"
#include "docservices/PricePicker.h"
#include "docservices/entry/LineTools.h"
#include "masterdata/EmployeeService.h"
#include "masterdata/SettlementService.h"
#include "platform/AppHome.h"
#include "platform/Db.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/NumberText.h"
#include "platform/forms/FormKit.h"
#include "platform/forms/KeyTable.h"
#include "platform/grid/DataGrid.h"
#include "platform/report/MoneyWords.h"
#include "platform/widgets/FixedEdit.h"
#include "repair/intake/JobLines.h"
#include "repair/intake/LineTyping.h"
#include "repair/intake/RepairListForms.h"
#include "repair/intake/RepairLists.h"
#include "repair/intake/RepairPickers.h"
#include "repair/intake/RepairSheetParts.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDialog>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

namespace repair {

namespace {

using money::Rounding;

QSqlDatabase conn() { return DM()->ADOConnection1(); }

using repairintake::lineAmount;

// The flags leave out editing, so a double-click on a row reaches the dialog's accept instead of
// opening a cell editor.
QTableWidgetItem* cell(const QString& text) // the customer list's cells
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// The order is positional: refreshLabour builds each row's values in exactly this sequence, so a
// field added or moved here has to be added or moved there too.
const QStringList kLabourFields{QStringLiteral("p_id"), QStringLiteral("r_name"), QStringLiteral("dj"), QStringLiteral("sl"),
                                QStringLiteral("dzl"),  QStringLiteral("ze"),     QStringLiteral("Personnel_Name"), QStringLiteral("bz")};
// Matched by position with the rows of refreshParts; the last entry carries the free mark and must
// be the same text as kFreeMark, by which the column is built and recognised.
const QStringList kPartFields{QStringLiteral("p_id"), QStringLiteral("p_name"), QStringLiteral("P_Unit"), QStringLiteral("p_type"),
                              QStringLiteral("dj"),   QStringLiteral("sl"),     QStringLiteral("zje"),    QStringLiteral("bz"),
                              QStringLiteral("Compare_ZW")};

// Ends the dialog around a form once the form has closed (a close it refused leaves it shown).
class ClosedWatch : public QObject {
public:
    // Keeps a plain pointer to the dialog without owning it, so the watch must not outlive the
    // dialog; execModal declares it after the dialog and removes the filter before either goes.
    explicit ClosedWatch(QDialog* dialog) : m_dialog(dialog) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Closing the form hides it, and that hide ends the dialog. The accept is queued so that
        // it runs after the form's own close handling has returned, and a hide that comes when the
        // dialog is no longer visible is ignored.
        if (event->type() == QEvent::Hide && m_dialog->isVisible())
            QMetaObject::invokeMethod(m_dialog, &QDialog::accept, Qt::QueuedConnection);
        // The event is passed on unconsumed; the watch only listens.
        return QObject::eventFilter(watched, event);
    }

private:
    QDialog* m_dialog;
};

} // namespace

const QString RepairEntryForm::kFreeMark = QStringLiteral("Compare_ZW");

// The setup is moved into m_setup first, so the body reads m_setup and never the parameter. The
// message slot is held by a shared pointer because the callback of keepFinishedSms keeps its own
// copy of it.
RepairEntryForm::RepairEntryForm(EntrySetup setup, QWidget* parent)
    : QWidget(parent), m_setup(std::move(setup)), m_postedSms(std::make_shared<std::optional<customers::EventSms>>())
{
    setObjectName(m_setup.objectName);
    setWindowTitle(m_setup.title);
    // Closing must only hide the form: execModal still uses it after the dialog's loop has ended,
    // and ClosedWatch waits for the hide.
    setAttribute(Qt::WA_DeleteOnClose, false);
    build();
}

RepairEntryForm::~RepairEntryForm() = default;

// Takes the form over: it becomes a child of a dialog on the stack and is deleted with it on
// return. The form must therefore be created with new, and the caller must not touch it
// afterwards.
int RepairEntryForm::execModal(RepairEntryForm* form, QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setObjectName(form->objectName() + QStringLiteral("_dialog"));
    dialog.setWindowTitle(form->windowTitle());
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    form->setParent(&dialog);
    layout->addWidget(form);
    // The form's own size hint is used only where it exceeds 1000 by 680: a hint of 1200 by 600
    // gives 1200 by 680.
    dialog.resize(form->sizeHint().expandedTo(QSize(1000, 680)));
    ClosedWatch watch(&dialog);
    form->installEventFilter(&watch);
    const int r = dialog.exec();
    // Taken off while both objects still exist, before the dialog's destructor hides and deletes
    // the form.
    form->removeEventFilter(&watch);
    return r;
}


// Reloads the choices from the login state and the database. Previous selections and fault ticks
// are lost, so stored choices can only be put back after this, as openForm does.
void RepairEntryForm::fillLists()
{
    // Raised while the code itself changes the boxes, and lowered once they are settled.
    m_filling = true;
    const QSqlDatabase db = conn();
    AdvComboBox3->clear();
    AdvComboBox3->addItems(loginState().UserWarehouses);
    AdvComboBox2->clear();
    AdvComboBox2->addItems(masterdata::activeEmployeeNames(db));
    AdvComboBox4->clear();
    AdvComboBox4->addItems(masterdata::settlementNames(db));
    repairintake::fillCategories(AdvComboBox5, repairintake::lookupEntries(db, repairintake::LookupKind::Category), false);
    CheckListBox1->clear();
    for (const QString& t : repairintake::lookupEntries(db, repairintake::LookupKind::Fault)) {
        auto* item = new QListWidgetItem(t, CheckListBox1);
        // A list item shows its check box once it has a check state, so the state is set for each
        // new item as well as the flag.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // Adding items to an empty combo box makes the first one current; index -1 undoes that, so
    // nobody is entered as handler merely for being first in the list.
    for (QComboBox* box : {AdvComboBox2, AdvComboBox3, AdvComboBox4})
        box->setCurrentIndex(-1);
    m_filling = false;
}

// The order matters: the lists must be filled before stored choices can be found in them, the rate
// must stand in AdvEdit31 before clearSheet copies it, and applyRights comes last to rebuild the
// columns and refill the grids.
void RepairEntryForm::openForm()
{
    fillLists();
    const IniFile ini(apphome::sysSetupIni());
    CheckBox2->setChecked(ini.readBool(section(), QStringLiteral("CheckBox2"), true));
    m_filling = true;
    for (QComboBox* box : {AdvComboBox2, AdvComboBox3, AdvComboBox4}) {
        const QString stored = ini.readString(section(), box->objectName());
        // findText gives -1 for a name that has left the list, so a stored employee or warehouse
        // that is no longer offered leaves the box empty.
        box->setCurrentIndex(stored.isEmpty() ? -1 : box->findText(stored));
    }
    m_filling = false;
    // Set in the box as well as in the fee block, because clearSheet replaces the block and takes
    // the rate back from the box.
    AdvEdit31->setValue(Money::fromInt(1));
    m_fees.rate = Money::fromInt(1);
    clearSheet();
    PageControl1->setCurrentIndex(0);
    applyRights();
}

// The locks are read first because setGridColumns decides from them which columns can be typed in.
// Columns must exist before the saved layout is restored onto them, and the rows are filled last.
void RepairEntryForm::applyRights()
{
    m_priceLockParts = !rights::granted(rights::U_Wx, 3);
    m_priceLockLabour = !rights::granted(rights::U_Wx, 4);
    DateTimePicker3->setEnabled(rights::granted(rights::U_Wx, 14));
    setGridColumns();
    DBGridEh1->restoreLayout(section());
    DBGridEh2->restoreLayout(section());
    refreshLabour();
    refreshParts();
}

// Both grids' columns in the window's order; the price locks make their columns read-only
// wherever a restored layout puts them.
void RepairEntryForm::setGridColumns()
{
    using grid::Column;
    // Returns the column editable when the condition holds and unchanged otherwise, which lets a
    // lock or a setting be written inside the table below.
    const auto typed = [](Column c, bool on) { return on ? c.asEditable() : c; };
    const QHash<QString, Column> labour{
        {QStringLiteral("p_id"), Column(QStringLiteral("p_id"), QStringLiteral("维修项目代码")).withWidth(90).footerLabel(QStringLiteral("记录数："))},
        {QStringLiteral("r_name"), Column(QStringLiteral("r_name"), QStringLiteral("维修项目名称")).withWidth(150).footerCount()},
        {QStringLiteral("dj"), typed(Column(QStringLiteral("dj"), m_setup.labourFeeTitle, 2), !m_priceLockLabour)},
        {QStringLiteral("sl"), Column(QStringLiteral("sl"), QStringLiteral("标准工时"), 2).asEditable().footerSum(2)},
        {QStringLiteral("dzl"), typed(Column(QStringLiteral("dzl"), QStringLiteral("折扣率"), 3), !m_priceLockLabour)},
        {QStringLiteral("ze"), Column(QStringLiteral("ze"), QStringLiteral("工时费"), 2).footerSum(2)},
        {QStringLiteral("Personnel_Name"), Column(QStringLiteral("Personnel_Name"), QStringLiteral("主修人")).asEditable()},
        {QStringLiteral("bz"), Column(QStringLiteral("bz"), QStringLiteral("备注")).withWidth(150).asEditable()}};
    // The free mark is a check box column here, while the quantity can be typed over only in
    // windows whose setup allows it, whatever the price lock says.
    const QHash<QString, Column> parts{
        {QStringLiteral("p_id"), Column(QStringLiteral("p_id"), QStringLiteral("配件编码")).withWidth(90).footerLabel(QStringLiteral("记录数："))},
        {QStringLiteral("p_name"), Column(QStringLiteral("p_name"), QStringLiteral("配件名称")).withWidth(150).footerCount()},
        {QStringLiteral("P_Unit"), Column(QStringLiteral("P_Unit"), QStringLiteral("单位")).withWidth(50)},
        {QStringLiteral("p_type"), typed(Column(QStringLiteral("p_type"), QStringLiteral("规格")), !m_priceLockParts)},
        {QStringLiteral("dj"), typed(Column(QStringLiteral("dj"), QStringLiteral("单价"), 2), !m_priceLockParts)},
        {QStringLiteral("sl"), typed(Column(QStringLiteral("sl"), QStringLiteral("数量"), 3), m_setup.partsQtyTyped).footerSum(3)},
        {QStringLiteral("zje"), Column(QStringLiteral("zje"), QStringLiteral("总金额"), 2).footerSum(2)},
        {kFreeMark, Column(kFreeMark, QStringLiteral("免费")).withWidth(40).asCheckBox()},
        {QStringLiteral("bz"), Column(QStringLiteral("bz"), QStringLiteral("备注")).withWidth(150).asEditable()}};
    QList<Column> labourColumns, partColumns;
    // The setup picks the columns and their order by field name. A name missing from the table
    // yields a default-built Column, so the setup may only use the keys above.
    for (const QString& f : m_setup.labourColumns)
        labourColumns << labour.value(f);
    for (const QString& f : m_setup.partColumns)
        partColumns << parts.value(f);
    DBGridEh1->setColumns(labourColumns);
    DBGridEh2->setColumns(partColumns);
    // A double-click opens the line's editor where the window says so, not the cell's.
    if (m_setup.labourDoubleClickModifies)
        DBGridEh1->view()->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // Set for the parts grid in each window, without the condition the labour grid has: leaving
    // out the double-click trigger means cells open by the edit key or by typing.
    DBGridEh2->view()->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
}

// For a sheet that starts on a given date: the date is set under m_filling and the number is then
// drawn once, explicitly, for that same date.
void RepairEntryForm::setDateQuietly(const QDate& date)
{
    setDateKeepingNumber(date);
    AdvEdit12->setText(nextNumber(date));
}

// Changes only the date and leaves AdvEdit12 alone, for an order that already has its number.
void RepairEntryForm::setDateKeepingNumber(const QDate& date)
{
    m_filling = true;
    DateTimePicker3->setDate(date);
    m_filling = false;
}

void RepairEntryForm::dateChanged() { AdvEdit12->setText(nextNumber(DateTimePicker3->date())); }

// Passes the shown number through numberToPost for the form's date. When a different one comes
// back, the box takes it and numberRedrawn learns the old one, so whatever is tied to the old
// number can follow.
void RepairEntryForm::redrawTakenNumber()
{
    docentry::redrawTakenNumber(
        number(), [this](const QString& shown) { return repair::numberToPost(DM()->ledgerContext(), DateTimePicker3->date(), shown); },
        [this](const QString& now) {
            // Read before the box is overwritten; afterwards the old number would be gone.
            const QString old = number();
            AdvEdit12->setText(now);
            numberRedrawn(old);
        });
}

// Selects an entry and never adds one: a text that is empty or not in the list leaves the box with
// no selection.
void RepairEntryForm::selectText(QComboBox* box, const QString& text)
{
    box->setCurrentIndex(text.isEmpty() ? -1 : box->findText(text));
}

void RepairEntryForm::untickFaults()
{
    for (int i = 0; i < CheckListBox1->count(); ++i)
        CheckListBox1->item(i)->setCheckState(Qt::Unchecked);
}

// Marks the present plate as already handled, so that leaving the box without changing it starts
// no lookup in eventFilter.
void RepairEntryForm::plateShown() { m_lastPlate = AdvComboBox1->currentText(); }

// Replaces the fault text with the ticked entries in list order, not in the order of ticking. With
// the first and third of three entries ticked, the box gets the first, a semicolon and the third;
// with none ticked it is emptied.
void RepairEntryForm::applyFaults()
{
    QStringList ticked;
    for (int i = 0; i < CheckListBox1->count(); ++i)
        if (CheckListBox1->item(i)->checkState() == Qt::Checked)
            ticked << CheckListBox1->item(i)->text();
    AdvEditBtn1->setText(ticked.join(u';'));
    CheckListBox1->setVisible(false);
}

// Lets the user pick a stored sheet and returns the tab together with the id, since the tab tells
// the caller which kind of sheet the id belongs to. Nothing is returned when the dialog is not
// accepted.
std::optional<std::pair<docservices::SheetTab, QString>> RepairEntryForm::chooseSheet(std::initializer_list<docservices::SheetTab> shown)
{
    using docservices::SheetTab;
    docservices::TF_OpenTempSheet dialog(this);
    dialog.SheetKind = 6;
    // Each tab in the list is switched on or off explicitly, so a tab the caller did not ask for
    // is hidden whatever the dialog shows by default.
    for (SheetTab t : {SheetTab::Drafts, SheetTab::Receipts, SheetTab::Sales, SheetTab::Estimates, SheetTab::Dispatch, SheetTab::Issue,
                       SheetTab::ReverseSettled})
        dialog.setTabShown(t, std::find(shown.begin(), shown.end(), t) != shown.end());
    dialog.customerSide();
    dialog.SpeedButton6Click();
    dialog.fillRepairLists(AdvComboBox2);
    if (runModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    // Both values are copied out here, as the dialog is destroyed on return.
    return std::pair{dialog.activeTab(), dialog.value(QStringLiteral("id")).toString()};
}

// A positive amount is what the customer owes. Zero and below print as a prepayment with the sign
// turned: 80 prints as a debt of 80, -50 as a prepayment of 50, and 0 as a prepayment of 0.
void RepairEntryForm::setDebtVariable(docprint::PrintData& d, Money debt)
{
    d.variables.set(QStringLiteral("客户欠款"), debt > Money() ? QStringLiteral("客户欠款：") + money::moneyText(debt)
                                                              : QStringLiteral("客户预付：") + money::moneyText(-debt));
}

void RepairEntryForm::preview()
{
    // A cell or box still being edited is taken over first; if that fails, the preview is not
    // shown, as it would lack what was just typed.
    if (!formkit::takeEdit(this))
        return;
    // Done before previewData collects the texts, so the printed number is the refreshed one.
    redrawTakenNumber();
    try {
        ModalScope modal(this);
        repairintake::printSheet(this, previewData(), true);
    } catch (...) {
        // A failing report leaves the form as it is.
    }
}

// Fills what belongs to the vehicle and resets what belongs to a visit: fuel, mileage and fault
// are emptied and both times start at now. The customer has to be taken before this, because the
// sender's phone is copied from AdvEdit3.
void RepairEntryForm::fillVehicle(const Vehicle& v)
{
    AdvEdit5->setText(v.model);
    AdvDateTimePicker1->setDateTime(QDateTime::currentDateTime());
    AdvDateTimePicker2->setDateTime(QDateTime::currentDateTime());
    AdvEdit6->clear();
    AdvEdit21->setValue(Money());
    AdvEdit22->setText(v.engineNo);
    AdvEdit23->setText(v.frameNo);
    AdvEdit24->setText(AdvEdit3->text());
    AdvEditBtn1->clear();
}

void RepairEntryForm::fillReverseEntry(const ReverseEntry& e)
{
    // Set from the record even when the customer lookup below finds nothing.
    CustomerId = e.customerId;
    // The record keeps the name the order was posted under; a customer renamed since shows the
    // name its code now bears.
    const auto c = repairintake::repairCustomer(conn(), e.customerId);
    // A code that no longer finds a customer falls back to the recorded name.
    AdvEdit1->setText(c ? c->name : e.name);
    AdvEdit2->setText(e.linkman);
    AdvEdit3->setText(e.tel);
    AdvEdit4->setText(money::moneyText(Money()));
    AdvComboBox1->clear();
    AdvComboBox1->setEditText(e.carNo);
    selectText(AdvComboBox5, e.category);
    AdvEdit5->setText(e.carType);
    // A rate of 1 means no discount, so lines added to the reopened order start at full price
    // instead of at the rate of the customer shown before.
    PartsDiscountRate = Money::fromInt(1);
    LabourDiscountRate = Money::fromInt(1);
    AdvEdit6->clear();
    AdvEdit21->setValue(Money());
    AdvEdit22->setText(e.engineNo);
    AdvEdit23->setText(e.frameNo);
    AdvEdit24->clear();
    AdvEditBtn1->setText(e.fault);
    AdvEdit9->setValue(e.other);
    // Takes the other fee from the box just filled into m_fees and recomputes the totals; setting
    // the box alone is not relied on for that.
    otherTyped();
}

// Starts an empty order while keeping the handler, warehouse, settlement and fee rate, which
// usually carry over from one order to the next. Lines and editors are cleared before the fees are
// recomputed, so the totals start from empty lists.
void RepairEntryForm::clearSheet()
{
    const QDate today = QDate::currentDate();
    const QDateTime now = QDateTime::currentDateTime();
    CustomerId.clear();
    CustomerAddress.clear();
    // The links to the sources of the previous order must go, since order() copies them and the
    // next order would otherwise claim the same estimate, sheets or draft.
    EstimateId.clear();
    DispatchSheetId.clear();
    IssueSheetId.clear();
    ReverseEntryId.clear();
    DraftId.clear();
    for (QLineEdit* e : {AdvEdit1, AdvEdit2, AdvEdit3, AdvEdit5, AdvEdit6, AdvEdit22, AdvEdit23, AdvEdit24, AdvEditBtn1, AdvEdit25,
                         AdvEdit13, AdvEdit14})
        e->clear();
    AdvEdit4->setText(money::moneyText(Money()));
    AdvComboBox1->clear();
    AdvComboBox1->setEditText(QString());
    // Otherwise typing the previous order's plate again would count as unchanged and start no
    // lookup.
    m_lastPlate.clear();
    repairintake::noCategory(AdvComboBox5);
    untickFaults();
    AdvDateTimePicker1->setDateTime(now);
    AdvDateTimePicker2->setDateTime(now);
    AdvEdit21->setValue(Money());
    CheckBox3->setChecked(false);
    CheckBox4->setChecked(false);
    // addMonths keeps within the target month: from 31 January it gives the last day of February.
    // Both dates are only proposals and stay disabled along with their unticked boxes.
    DateTimePicker2->setDate(today.addMonths(1));
    DateTimePicker1->setDate(today.addDays(180));
    DateTimePicker2->setEnabled(false);
    DateTimePicker1->setEnabled(false);
    m_parts.clear();
    m_labour.clear();
    // The editors refer to lines by index, and those lines have just been removed.
    closeLabourEditor();
    Panel3->setVisible(false);
    m_editedPart = -1;
    m_fees = FeeBlock{};
    // The fresh block has lost the rate, so it is taken back from the box, which clearSheet leaves
    // as the user set it.
    m_fees.rate = AdvEdit31->value();
    CheckBox1->setChecked(false);
    // Stays off until showBalance finds a prepayment that can be deducted.
    CheckBox1->setEnabled(false);
    AdvEdit11->setEnabled(false);
    setDateQuietly(today);
    refreshLabour();
    refreshParts();
    apply(FeeEvent::FeesChanged);
}

// ---- customer

void RepairEntryForm::showBalance(Money balance)
{
    // A negative balance is money the customer has paid in advance. A balance of -300 shows 300
    // under the prepayment label and allows up to that amount to be deducted; 120 shows as debt
    // and switches the deduction off.
    const bool prepaid = balance.isNegative();
    AdvEdit4Label->setText(prepaid ? QStringLiteral("客户预付：") : QStringLiteral("客户欠款："));
    AdvEdit4->setText(money::moneyText(balance.abs()));
    m_fees.prepayment = prepaid ? -balance : Money();
    m_fees.deductEnabled = prepaid;
    // A tick or a used amount from the customer shown before must not carry over to this one's
    // prepayment.
    m_fees.deductTicked = false;
    m_fees.used = Money();
    CheckBox1->setChecked(false);
    CheckBox1->setEnabled(prepaid);
    AdvEdit11->setEnabled(prepaid);
    // Only redraws. The totals are not recomputed here, so a caller that drops a ticked deduction
    // has to apply Untick itself, as dropCustomer does.
    showFees();
}

// Shows the customer and takes over the two discount rates, which apply to lines added from now
// on; lines already present keep theirs. Without withPlates the plate box and its list are left
// alone, for callers that already have the plate.
void RepairEntryForm::takeCustomer(const RepairCustomer& c, bool withPlates)
{
    AdvEdit1->setText(c.name);
    CustomerId = c.id;
    AdvEdit2->setText(c.linkman);
    AdvEdit3->setText(c.tel);
    CustomerAddress = c.address;
    PartsDiscountRate = c.partsRate;
    LabourDiscountRate = c.labourRate;
    // A customer without a salesman leaves the chosen handler in place.
    if (!c.salesman.isEmpty())
        selectText(AdvComboBox2, c.salesman);
    showBalance(c.balance);
    if (!withPlates)
        return;
    const QStringList plates = repairintake::customerPlates(conn(), c.id);
    AdvComboBox1->clear();
    AdvComboBox1->addItems(plates);
    // A single plate needs no choice, so it is selected and looked up at once. With several, or
    // none, the box is left empty for the user, and with several they stand in its list.
    if (plates.size() == 1) {
        AdvComboBox1->setCurrentIndex(0);
        plateLeft();
    } else {
        AdvComboBox1->setCurrentIndex(-1);
        AdvComboBox1->setEditText(QString());
    }
    // Recorded before the box gets the focus, so that leaving it with this same plate does not
    // repeat the lookup. It is read from the box because plateLeft may have changed the text.
    m_lastPlate = AdvComboBox1->currentText();
    AdvComboBox1->setFocus(Qt::OtherFocusReason);
}

void RepairEntryForm::dropCustomer()
{
    // Read first, because showBalance clears the tick and the used amount.
    const bool ticked = m_fees.ticked();
    CustomerId.clear();
    CustomerAddress.clear();
    PartsDiscountRate = Money::fromInt(1);
    LabourDiscountRate = Money::fromInt(1);
    showBalance(Money());
    // The prepayment it was using goes with it, as when the box is unticked.
    if (ticked)
        apply(FeeEvent::Untick);
}

// The picker supplies only the customer code; name, rates and balance are loaded afresh by it. A
// code that finds nothing leaves the form unchanged.
void RepairEntryForm::chooseCustomer()
{
    TF_SelectKh picker(this);
    picker.CustomerFilter = 2;
    picker.addPlateColumn();
    picker.SpeedButton6Click();
    if (runModal(picker) != QDialog::Accepted)
        return;
    if (const auto c = repairintake::repairCustomer(conn(), picker.value(QStringLiteral("C_ID")).toString()))
        takeCustomer(*c, true);
}

// Looks up the typed text: no match gives a message, one match is taken directly, and several are
// offered in a list. Leaving that list without a choice keeps the customer shown so far.
void RepairEntryForm::customerEntered()
{
    const QList<RepairCustomer> found = repairintake::findRepairCustomers(conn(), AdvEdit1->text());
    if (found.isEmpty()) {
        msg::info(QStringLiteral("没有找到相关的客户信息！"), msg::kInfoCaption, this);
        return;
    }
    if (found.size() == 1) {
        takeCustomer(found.first(), true);
        return;
    }
    // The inline list of the matches.
    QDialog list(this);
    list.setObjectName(QStringLiteral("Panel_KH"));
    list.setWindowTitle(QStringLiteral("选择客户"));
    auto* v = new QVBoxLayout(&list);
    auto* grid = formkit::listGrid(&list, QStringLiteral("DBGridEh3"),
                                   {QStringLiteral("客户编号"), QStringLiteral("客户名称"), QStringLiteral("客户类型"), QStringLiteral("联系人"),
                                    QStringLiteral("配件折扣"), QStringLiteral("维修折扣"), QStringLiteral("联系电话"), QStringLiteral("联系地址"),
                                    QStringLiteral("业务员"), QStringLiteral("备注")});
    grid->setRowCount(int(found.size()));
    for (int r = 0; r < found.size(); ++r) {
        const RepairCustomer& c = found[r];
        // The values stand in the order of the titles above, with the two rates shown to three
        // decimals.
        const QStringList texts{c.id,      c.name,   c.typeName, c.linkman,  c.partsRate.toString(3), c.labourRate.toString(3),
                                c.tel,     c.address, c.salesman, c.remark};
        for (int col = 0; col < texts.size(); ++col)
            grid->setItem(r, col, cell(texts[col]));
    }
    // With the first row current from the start, Enter takes it without a click.
    grid->setCurrentCell(0, 0);
    // Every title shows, the list as wide as its columns within the form.
    formkit::fitListToTitles(grid, std::max(window()->width() - 40, 400));
    grid->setMinimumHeight(260);
    v->addWidget(grid);
    v->addWidget(formkit::label(&list, QStringLiteral("Label_KH"), QStringLiteral("记录数：%1").arg(found.size())));
    auto* take = formkit::button(&list, QStringLiteral("SpeedButton8"), QStringLiteral("选中"));
    auto* cancel = formkit::button(&list, QStringLiteral("SpeedButton9"), QStringLiteral("取消"));
    v->addLayout(formkit::buttonRow({take, cancel}));
    connect(take, &QPushButton::clicked, &list, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, &list, &QDialog::reject);
    connect(grid, &QTableWidget::cellDoubleClicked, &list, &QDialog::accept);
    formkit::enterClicks(grid, take);
    if (runModal(list) != QDialog::Accepted || grid->currentRow() < 0)
        return;
    // The row number is used as the index into found, so the rows must stay in the order they were
    // filled.
    takeCustomer(found[grid->currentRow()], true);
}

// ---- lines

void RepairEntryForm::refreshLabour()
{
    // The values follow kLabourFields. They become doubles for display only; amounts are computed
    // from the Money values kept in m_labour.
    QList<QVariantList> rows;
    rows.reserve(m_labour.size());
    for (const OrderLabour& l : m_labour)
        rows << QVariantList{l.line.itemId,         l.name,          l.line.price.toDouble(), l.line.hours.toDouble(), l.line.rate.toDouble(),
                             l.line.amount.toDouble(), l.line.mechanic, l.line.remark};
    repairintake::showLines(DBGridEh1, m_labourRows, kLabourFields, rows);
}

void RepairEntryForm::refreshParts()
{
    // The values follow kPartFields, with the free mark last. m_parts keeps the exact amounts, and
    // nothing is read back from these doubles.
    QList<QVariantList> rows;
    rows.reserve(m_parts.size());
    for (const OrderPart& p : m_parts)
        rows << QVariantList{p.line.partId,        p.name,          p.unit,        p.type, p.line.price.toDouble(), p.line.qty.toDouble(),
                             p.line.amount.toDouble(), p.line.remark, p.free};
    repairintake::showLines(DBGridEh2, m_partRows, kPartFields, rows);
}

int RepairEntryForm::currentLabour() const { return repairintake::currentLine(DBGridEh1); }

int RepairEntryForm::currentPart() const { return repairintake::currentLine(DBGridEh2); }

void RepairEntryForm::setCurrentLabour(int line, const QString& field) { repairintake::setCurrentCell(DBGridEh1, line, field); }

void RepairEntryForm::setCurrentPart(int line, const QString& field) { repairintake::setCurrentCell(DBGridEh2, line, field); }

// The fee block's parts and labour fees from the lines, as the posting computes them.
void RepairEntryForm::sumFees()
{
    m_fees.parts = repairintake::feeOf(m_parts, [](const OrderPart& p) { return p.line.amount; });
    m_fees.labour = repairintake::feeOf(m_labour, [](const OrderLabour& l) { return l.line.amount; });
}

// To be called after a change that can affect an amount or the number of lines. The sums come
// first, because applyFees derives the total and the rest from them.
void RepairEntryForm::linesChanged()
{
    sumFees();
    refreshLabour();
    refreshParts();
    apply(FeeEvent::FeesChanged);
}

void RepairEntryForm::setParts(const QList<OrderPart>& parts)
{
    // The open editor points to a line of the old list by index; after the exchange the same index
    // could be a different part.
    Panel3->setVisible(false);
    m_editedPart = -1;
    m_parts = parts;
    linesChanged();
}

void RepairEntryForm::setLabour(const QList<OrderLabour>& labour)
{
    // Closed before the exchange, since its index belongs to the old list.
    closeLabourEditor();
    m_labour = labour;
    linesChanged();
}

// An added line becomes the current one, so that modify and delete act on it.
void RepairEntryForm::appendParts(const QList<OrderPart>& parts)
{
    // Added at the end, so the index of a line open in the editor stays valid and the editor need
    // not be closed.
    m_parts += parts;
    linesChanged();
    if (!parts.isEmpty())
        setCurrentPart(int(m_parts.size()) - 1, QStringLiteral("p_name"));
}

void RepairEntryForm::appendLabour(const QList<OrderLabour>& labour)
{
    m_labour += labour;
    linesChanged();
    if (!labour.isEmpty())
        setCurrentLabour(int(m_labour.size()) - 1, QStringLiteral("r_name"));
}

// Takes a text typed into a grid cell. Text fields are stored as they are; numbers go through
// typeNumber and recompute the line's amount. Line numbers outside the list are ignored.
void RepairEntryForm::cellTyped(bool partsGrid, int line, const QString& field, const QString& text)
{
    using repairintake::TypedNumbers;
    QString problem;
    bool number = false;
    if (partsGrid) {
        if (line < 0 || line >= m_parts.size())
            return;
        PartLine& l = m_parts[line].line;
        if (field == QStringLiteral("p_type")) {
            m_parts[line].type = text; // the 规格 text only
        } else if (field == QStringLiteral("bz")) {
            l.remark = text;
        } else {
            // Any field other than the specification and the remark is treated as a number.
            number = true;
            // typeNumber works on this copy, so a refused text cannot leave the line half changed;
            // price, quantity, rate and amount are written together only when no problem is
            // reported.
            TypedNumbers n{l.price, l.qty, l.rate};
            problem = repairintake::typeNumber(n, field, text, false, repairintake::RateRule::AboveZero);
            if (problem.isEmpty()) {
                l.price = n.price;
                l.qty = n.qty;
                l.rate = n.rate;
                l.amount = lineAmount(l.price, l.qty, l.rate);
            }
        }
    } else {
        if (line < 0 || line >= m_labour.size())
            return;
        LabourLine& l = m_labour[line].line;
        if (field == QStringLiteral("Personnel_Name")) {
            l.mechanic = text;
        } else if (field == QStringLiteral("bz")) {
            l.remark = text;
        } else {
            number = true;
            // Hours take the place of the quantity here, and the fourth argument tells typeNumber
            // that it deals with labour.
            TypedNumbers n{l.price, l.hours, l.rate};
            problem = repairintake::typeNumber(n, field, text, true, repairintake::RateRule::AboveZero);
            if (problem.isEmpty()) {
                l.price = n.price;
                l.hours = n.qty;
                l.rate = n.rate;
                l.amount = lineAmount(l.price, l.hours, l.rate);
            }
        }
    }
    if (!problem.isEmpty())
        msg::info(problem, msg::kInfoCaption, this);
    // Also needed after a refusal: the redraw puts the stored value back over the text that was
    // not accepted.
    linesChanged();
    // The order's labour grid moves on from a typed number; otherwise the cursor stays.
    const bool movesOn = number && problem.isEmpty() && !partsGrid && m_setup.gridEditMovesOn;
    // An accepted labour number asks for the next field that can be typed; an empty answer keeps
    // the cursor on the same field. In the parts grid next is the field itself, as movesOn is
    // false there.
    const QString next = movesOn ? repairintake::nextTypedField(DBGridEh1, field) : field;
    if (partsGrid)
        setCurrentPart(line, next);
    else
        setCurrentLabour(line, next.isEmpty() ? field : next);
}

// The line is built with the customer's labour rate of this moment, so the customer should be
// chosen before codes are entered; a later change of customer does not touch it.
void RepairEntryForm::labourCodeEntered()
{
    const QString code = AdvEdit13->text().trimmed();
    const auto l = labourByCode(conn(), code, LabourDiscountRate);
    if (!l) {
        msg::info(QStringLiteral("没有找到维修项目信息，请重新输入！"), msg::kInfoCaption, this);
        return;
    }
    appendLabour({*l});
    // appendLabour has moved the grid's current cell, so the focus is put back for entering the
    // next code straight away.
    AdvEdit13->setFocus(Qt::OtherFocusReason);
}

// An empty box is passed over silently; a code that finds nothing gets a message and leaves the
// lines as they were.
void RepairEntryForm::partCodeEntered()
{
    const QString code = AdvEdit14->text().trimmed();
    if (code.isEmpty())
        return;
    const auto p = partByCode(conn(), code, PartsDiscountRate);
    if (!p) {
        msg::info(QStringLiteral("没有找到配件信息，请重新输入！"), msg::kInfoCaption, this);
        return;
    }
    appendParts({*p});
    AdvEdit14->setFocus(Qt::OtherFocusReason);
}

void RepairEntryForm::addLabour()
{
    TF_SelectItems picker(this);
    picker.DiscountRate = LabourDiscountRate;
    // The price lock has to hold inside the picker as well, or a locked price could be changed
    // there before the line arrives.
    picker.setPriceLock(m_priceLockLabour);
    picker.SpeedButton6Click();
    if (runModal(picker) != QDialog::Accepted)
        return;
    QList<OrderLabour> picked;
    for (const repairintake::LabourLine& p : picker.ClientDataSet1().lines()) {
        // The amount is taken over as the picker computed it, not worked out again. The mechanic
        // is left blank, to be typed or picked in the grid afterwards.
        OrderLabour l;
        l.line.itemId = p.p_id;
        l.name = p.r_name;
        l.line.price = p.dj;
        l.line.hours = p.sl;
        l.line.rate = p.dzl;
        l.line.amount = p.ze;
        l.line.remark = p.bz;
        picked << l;
    }
    appendLabour(picked);
}

// Opens the editor on the current line and remembers its index, so the confirmation acts on that
// line even if the grid's cursor has moved since.
void RepairEntryForm::modifyLabour()
{
    const int r = currentLabour();
    if (r < 0 || r >= m_labour.size())
        return;
    PageControl1->setCurrentIndex(0);
    m_editedLabour = r;
    const LabourLine& l = m_labour[r].line;
    AdvEdit27->setValue(l.hours);
    AdvEdit28->setValue(l.rate);
    AdvEdit29->setValue(l.price);
    // Under the price lock the rate and the price per hour are shown but cannot be typed; the
    // hours can always be changed.
    AdvEdit28->setEnabled(!m_priceLockLabour);
    AdvEdit29->setEnabled(!m_priceLockLabour);
    Panel2->setVisible(true);
    AdvEdit27->setFocus(Qt::OtherFocusReason);
    AdvEdit27->selectAll();
}

// Writes the editor back to its line. A refused box leaves both the line and the editor as they
// are, so the user can correct the text.
void RepairEntryForm::confirmLabour()
{
    // isHidden asks whether the panel itself was put away, not whether something around it is
    // hidden. An index outside the list means there is no line to write to, so the editor is just
    // closed.
    if (Panel2->isHidden() || m_editedLabour < 0 || m_editedLabour >= m_labour.size()) {
        closeLabourEditor();
        return;
    }
    LabourLine& l = m_labour[m_editedLabour].line;
    repairintake::TypedNumbers n{l.price, l.hours, l.rate};
    // The texts go in as price, hours and rate, although the boxes are passed through by Enter as
    // hours, rate, price.
    const repairintake::PanelTyping t =
        repairintake::typePanel(n, AdvEdit29->text(), AdvEdit27->text(), AdvEdit28->text(), true, repairintake::RateRule::AboveZero);
    if (!t.ok()) {
        // The refusal names the field: dj leads to the price box, dzl to the rate box, and
        // anything else to the hours.
        panelRefused(t.refusal, t.field == QStringLiteral("dj") ? AdvEdit29 : t.field == QStringLiteral("dzl") ? AdvEdit28 : AdvEdit27);
        return;
    }
    l.hours = n.qty;
    l.rate = n.rate;
    l.price = n.price;
    l.amount = lineAmount(l.price, l.hours, l.rate);
    // Kept aside because closing the editor resets m_editedLabour to -1.
    const int line = m_editedLabour;
    closeLabourEditor();
    linesChanged();
    setCurrentLabour(line);
    DBGridEh1->view()->setFocus(Qt::OtherFocusReason);
}

// A line editor's box refused: the message, then the box it names, still open.
void RepairEntryForm::panelRefused(const QString& refusal, QWidget* box)
{
    {
        // Covers the message only; the scope has ended by the time the focus moves to the refused
        // box.
        ModalScope modal(this);
        msg::info(refusal, msg::kInfoCaption, this);
    }
    box->setFocus(Qt::OtherFocusReason);
    if (auto* e = qobject_cast<QLineEdit*>(box))
        e->selectAll();
}

// The index of -1 makes a late confirmation do nothing, since confirmLabour checks it.
void RepairEntryForm::closeLabourEditor()
{
    Panel2->setVisible(false);
    m_editedLabour = -1;
}

// Enter in the labour editor: 标准工时 → 折扣率 (when it may be changed) → 每工时收费; the order's
// editor then confirms (also straight from 标准工时 when the rate is locked), the settlement's never.
void RepairEntryForm::labourEditorEnter(QWidget* from)
{
    QWidget* next = nullptr;
    // A disabled box cannot take the focus, so a locked rate or price leaves next empty and the
    // editor counts as finished.
    if (from == AdvEdit27)
        next = AdvEdit28->isEnabled() ? static_cast<QWidget*>(AdvEdit28) : nullptr;
    else if (from == AdvEdit28)
        next = AdvEdit29->isEnabled() ? AdvEdit29 : nullptr;
    if (next) {
        next->setFocus(Qt::TabFocusReason);
        return;
    }
    if (m_setup.enterConfirms)
        confirmLabour();
}

void RepairEntryForm::deleteLabour()
{
    const int r = currentLabour();
    if (r < 0 || r >= m_labour.size())
        return;
    if (!msg::ask(QStringLiteral("是否要删除该维修项目?"), msg::kQuestionCaption, this))
        return;
    closeLabourEditor();
    m_labour.removeAt(r);
    linesChanged();
}

// Hands the picker the order's number, warehouse, customer and rate together with the price lock,
// then appends what was picked. The rate is the one of the customer shown now, so the customer
// should be chosen first.
void RepairEntryForm::addParts()
{
    TF_SelectSPck picker(this);
    QString caption = QStringLiteral("选择配件 当前仓库(") + AdvComboBox3->currentText() + u')';
    if (!AdvEdit1->text().isEmpty())
        caption += QStringLiteral(" 客户：") + AdvEdit1->text();
    picker.setWindowTitle(caption);
    picker.DocNo = number();
    picker.WareName = AdvComboBox3->currentText();
    picker.CustomerId = CustomerId;
    picker.DiscountRate = PartsDiscountRate;
    picker.AdvEdit2->setEnabled(!m_priceLockParts);
    picker.AdvEdit5->setEnabled(!m_priceLockParts);
    picker.SpeedButton6Click();
    picker.showCallerHistory(docservices::customerLines(AdvEdit1->text(), {4, 5}, true));
    picker.AdvEdit1->setFocus(Qt::OtherFocusReason); // the keys start in the search box
    if (runModal(picker) != QDialog::Accepted)
        return;
    QList<OrderPart> picked;
    // The picker's rate and amount are taken as they are. Name, unit, import mark and type stand
    // beside the posting line in OrderPart, for display, and are not part of what order() passes
    // on.
    for (const PickedLine& p : picker.ClientDataSet1) {
        OrderPart o;
        o.line.partId = p.p_id;
        o.name = p.p_name;
        o.unit = p.P_Unit;
        o.imported = p.P_Import;
        o.type = p.P_Type;
        o.line.price = p.dj;
        o.line.qty = p.sl;
        o.line.rate = p.dzl;
        o.line.amount = p.zje;
        o.line.remark = p.bz;
        picked << o;
    }
    appendParts(picked);
}

void RepairEntryForm::modifyPart()
{
    const int r = currentPart();
    if (r < 0 || r >= m_parts.size())
        return;
    PageControl1->setCurrentIndex(1);
    // The confirmation goes by this index, not by the grid's cursor at that time.
    m_editedPart = r;
    const PartLine& l = m_parts[r].line;
    AdvEdit15->setValue(l.price);
    AdvEdit16->setValue(l.rate);
    AdvEdit17->setValue(l.qty);
    // With prices locked only the quantity remains open, which is why the focus then goes to
    // AdvEdit17 instead of to the price.
    AdvEdit15->setEnabled(!m_priceLockParts);
    AdvEdit16->setEnabled(!m_priceLockParts);
    SpeedButton8->setEnabled(!m_priceLockParts);
    Panel3->setVisible(true);
    (m_priceLockParts ? AdvEdit17 : static_cast<QWidget*>(AdvEdit15))->setFocus(Qt::OtherFocusReason);
}

void RepairEntryForm::confirmPart()
{
    if (m_editedPart < 0 || m_editedPart >= m_parts.size()) {
        Panel3->setVisible(false);
        return;
    }
    PartLine& l = m_parts[m_editedPart].line;
    // A copy again: typePanel either accepts all three texts or leaves the line unchanged.
    repairintake::TypedNumbers n{l.price, l.qty, l.rate};
    const repairintake::PanelTyping t =
        repairintake::typePanel(n, AdvEdit15->text(), AdvEdit17->text(), AdvEdit16->text(), false, repairintake::RateRule::AboveZero);
    if (!t.ok()) {
        // dj leads to the price box, dzl to the rate box, and anything else to the quantity.
        panelRefused(t.refusal, t.field == QStringLiteral("dj") ? AdvEdit15 : t.field == QStringLiteral("dzl") ? AdvEdit16 : AdvEdit17);
        return;
    }
    l.price = n.price;
    l.rate = n.rate;
    l.qty = n.qty;
    l.amount = lineAmount(l.price, l.qty, l.rate);
    // Remembered for the cursor, as m_editedPart is reset before the grid is redrawn.
    const int line = m_editedPart;
    Panel3->setVisible(false);
    m_editedPart = -1;
    linesChanged();
    setCurrentPart(line);
}

void RepairEntryForm::deletePart()
{
    const int r = currentPart();
    if (r < 0 || r >= m_parts.size())
        return;
    if (!msg::ask(QStringLiteral("是否要删除该配件信息?"), msg::kQuestionCaption, this))
        return;
    // The editor goes first, because its index would no longer fit once the lines behind the
    // removed one move up.
    Panel3->setVisible(false);
    m_editedPart = -1;
    m_parts.removeAt(r);
    linesChanged();
}

// Gives all lines of one list the same rate. An empty list returns before the dialog is opened.
void RepairEntryForm::pageDiscount(bool partsList)
{
    if (partsList ? m_parts.isEmpty() : m_labour.isEmpty())
        return;
    TF_bdzk dialog(this);
    if (runModal(dialog) != QDialog::Accepted)
        return;
    // The rate replaces each line's own and is not multiplied with it: a line at 0.9 given 0.8
    // ends at 0.8, not at 0.72.
    const Money rate = dialog.rate();
    if (partsList)
        for (OrderPart& p : m_parts) {
            p.line.rate = rate;
            p.line.amount = lineAmount(p.line.price, p.line.qty, rate);
        }
    else
        for (OrderLabour& l : m_labour) {
            l.line.rate = rate;
            l.line.amount = lineAmount(l.line.price, l.line.hours, rate);
        }
    linesChanged();
}

// Only the labour grid is redrawn, since the mechanic has no effect on any fee. The dialog is
// modal, so the line number checked before it is still right after it.
void RepairEntryForm::chooseMechanic(int line)
{
    if (line < 0 || line >= m_labour.size())
        return;
    TF_SelectYG picker(this);
    picker.Tag = 1;
    picker.SpeedButton6Click();
    if (runModal(picker) != QDialog::Accepted)
        return;
    m_labour[line].line.mechanic = picker.value(QStringLiteral("Personnel_Name")).toString();
    refreshLabour();
}

void RepairEntryForm::choosePrice(int line)
{
    if (line < 0 || line >= m_parts.size())
        return;
    OrderPart& p = m_parts[line];
    std::optional<Money> price;
    {
        ModalScope modal(this);
        price = TF_SelectPrice::choose(this, docservices::salePriceOptions(conn(), p.line.partId));
    }
    p.line.price = price.value_or(Money());
    p.line.amount = lineAmount(p.line.price, p.line.qty, p.line.rate);
    linesChanged();
}

void RepairEntryForm::editCategories()
{
    TF_wx_wxlb_add editor(this);
    editor.Tag = 0;
    if (runModal(editor) != QDialog::Accepted)
        return;
    // The accepted text is added to the box and selected directly, without loading the list again.
    const QString text = editor.AdvEdit1->text().trimmed();
    AdvComboBox5->addItem(text);
    AdvComboBox5->setCurrentIndex(AdvComboBox5->count() - 1);
}

void RepairEntryForm::editFaults()
{
    TF_wx_gzms_add editor(this);
    editor.Tag = 0;
    if (runModal(editor) != QDialog::Accepted)
        return;
    // Appended to the existing list instead of refilling it, so ticks already made on other faults
    // stay.
    auto* item = new QListWidgetItem(editor.AdvEdit1->text().trimmed(), CheckListBox1);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
}

// ---- fees

void RepairEntryForm::apply(FeeEvent event)
{
    // The event tells applyFees which figure has just changed, so that it can derive the others
    // from it. The input fields of m_fees must be set before the call, because the whole block is
    // replaced by the result.
    m_fees = applyFees(m_fees, event);
    showFees();
}

// Writes the block to its boxes and overwrites what stands there, so a typed amount must be read
// into m_fees first. The rate is not written back; AdvEdit31 only feeds it.
void RepairEntryForm::showFees()
{
    AdvEdit7->setText(money::moneyText(m_fees.parts));
    AdvEdit8->setText(money::moneyText(m_fees.labour));
    AdvEdit9->setValue(m_fees.other);
    AdvEdit10->setText(money::moneyText(m_fees.total));
    AdvEdit18->setValue(m_fees.received);
    AdvEdit19->setValue(m_fees.discount);
    AdvEdit20->setValue(m_fees.debt);
    AdvEdit11->setText(money::moneyText(m_fees.used));
}

void RepairEntryForm::otherTyped()
{
    m_fees.other = AdvEdit9->value();
    apply(FeeEvent::FeesChanged);
}

// Received and discount are read together, because showFees rewrites both boxes and a freshly
// typed value in either would be lost.
void RepairEntryForm::receivedTyped()
{
    m_fees.received = AdvEdit18->value();
    m_fees.discount = AdvEdit19->value();
    apply(FeeEvent::ReceivedChanged);
}

void RepairEntryForm::rateTyped()
{
    m_fees.rate = AdvEdit31->value();
    apply(FeeEvent::RateChanged);
}

// Does nothing unless showBalance found a prepayment and enabled the box.
void RepairEntryForm::tickDeduction(bool on)
{
    if (!CheckBox1->isEnabled())
        return;
    CheckBox1->setChecked(on);
    // The two boxes may hold amounts not yet taken over; they are read before apply redraws them.
    m_fees.received = AdvEdit18->value();
    m_fees.discount = AdvEdit19->value();
    m_fees.deductTicked = on;
    apply(on ? FeeEvent::Tick : FeeEvent::Untick);
    AdvEdit18->setFocus(Qt::OtherFocusReason);
}

// ---- the order

RepairOrder RepairEntryForm::order() const
{
    // A copy of the form as it stands, with the amounts taken from m_fees instead of the boxes. An
    // amount still being typed has to go through its handler first to be included.
    RepairOrder o;
    o.number = number();
    o.date = DateTimePicker3->date();
    o.customerId = CustomerId;
    o.name = AdvEdit1->text();
    o.linkman = AdvEdit2->text();
    o.tel = AdvEdit3->text();
    o.carNo = AdvComboBox1->currentText().trimmed();
    o.carType = AdvEdit5->text();
    o.category = AdvComboBox5->currentText();
    o.arrived = AdvDateTimePicker1->dateTime();
    o.due = AdvDateTimePicker2->dateTime();
    o.fuel = AdvEdit6->text();
    // The fraction is cut off, not rounded: 12345.9 becomes 12345.
    o.mileage = int(AdvEdit21->value().truncated());
    o.engineNo = AdvEdit22->text();
    o.frameNo = AdvEdit23->text();
    o.senderTel = AdvEdit24->text();
    o.fault = AdvEditBtn1->text();
    o.handler = AdvComboBox2->currentText();
    o.warehouse = AdvComboBox3->currentText();
    o.settlement = AdvComboBox4->currentText();
    o.remark = AdvEdit25->text();
    o.other = m_fees.other;
    o.received = m_fees.received;
    o.discount = m_fees.discount;
    o.deductEnabled = m_fees.deductEnabled;
    o.deductTicked = m_fees.deductTicked;
    o.used = m_fees.used;
    // The date is filled in even when its box is unticked, so the reader of the order must look at
    // the flag before using it; the same goes for the next service.
    o.repayDateOn = CheckBox3->isChecked();
    o.repayDate = DateTimePicker2->date();
    o.nextServiceOn = CheckBox4->isChecked();
    o.nextService = DateTimePicker1->date();
    o.estimateId = EstimateId;
    o.dispatchSheetId = DispatchSheetId;
    o.issueSheetId = IssueSheetId;
    o.reverseEntryId = ReverseEntryId;
    o.draftId = DraftId;
    // Only the posting line of each row is copied; name, unit, type and the free mark stay in the
    // form.
    for (const OrderPart& p : m_parts)
        o.parts << p.line;
    for (const OrderLabour& l : m_labour)
        o.labour << l.line;
    return o;
}

// ---- save flow

void RepairEntryForm::save() { docentry::saveflow::save(*this); }

void RepairEntryForm::refuse(const docentry::Verdict& v)
{
    msg::info(v.refusal, msg::kInfoCaption, this);
    using F = docentry::Field;
    switch (v.focus) {
    case F::Lines: DBGridEh1->setFocus(Qt::OtherFocusReason); break;
    case F::Counterpart: AdvEdit1->setFocus(Qt::OtherFocusReason); break;
    case F::Warehouse:
        // The warehouse box is on the parts page, which has to be in front before the box can take
        // the focus.
        PageControl1->setCurrentIndex(1);
        AdvComboBox3->setFocus(Qt::OtherFocusReason);
        break;
    case F::Paid: AdvEdit18->setFocus(Qt::OtherFocusReason); break;
    case F::Discount: AdvEdit19->setFocus(Qt::OtherFocusReason); break;
    default: break;
    }
}

// The captions match the first four values of OrderSheet::amounts by position: total, received,
// discount and debt. The fifth value, the prepayment used, has no caption here.
QStringList RepairEntryForm::promptCaptions() const
{
    return {QStringLiteral("应收金额："), QStringLiteral("实收金额："), QStringLiteral("优惠金额："), QStringLiteral("欠款金额：")};
}

// The form's dialogs go through here so that the ModalScope lasts exactly as long as the dialog's
// loop, and also ends if exec throws.
int RepairEntryForm::runModal(QDialog& dialog)
{
    ModalScope modal(this);
    return dialog.exec();
}

bool RepairEntryForm::printAfterPost() const { return CheckBox2->isChecked(); }

// Starts from the preview's data and overwrites two entries: the number returned by the posting,
// which can differ from the one shown, and the customer's balance after this order.
docprint::PrintData RepairEntryForm::postedPrintData(const QString& number) const
{
    docprint::PrintData d = previewData();
    d.variables.set(QStringLiteral("单号"), number);
    setDebtVariable(d, balanceAfter());
    return d;
}

// After the commit the order still stands in the form (the next one is not yet begun).
void RepairEntryForm::printPosted(const QString& number)
{
    ModalScope modal(this);
    repairintake::printSheet(this, postedPrintData(number), false);
}

// Holds its own copy of the order, so check, amounts, draft and posting all work on the same data
// even if the form's boxes change in between.
OrderSheet::OrderSheet(RepairOrder order, QString shownName, Steps steps, std::function<void()> posted)
    : m_order(std::move(order)), m_name(std::move(shownName)), m_steps(std::move(steps)), m_posted(std::move(posted))
{
}

// Translates the result of the kind's check into what the save flow understands: a refusal with
// the field to focus, or questions to be asked.
docentry::Verdict OrderSheet::check(bool posting) const
{
    using F = docentry::Field;
    const Check c = m_steps.check(m_order, posting);
    docentry::Verdict v;
    // Set before the refusal is looked at, so the stored customer name reaches the caller in
    // either case.
    v.counterpartName = c.customerName;
    if (!c.ok()) {
        v.refusal = c.text;
        switch (c.problem) {
        case Problem::NoLines:
        case Problem::BadQty:
        case Problem::NegativePrice:
        case Problem::UnknownPart:
        case Problem::Shortfall: v.focus = F::Lines; break;
        case Problem::NoCustomer:
        case Problem::NameMismatch:
        case Problem::WalkInDebt: v.focus = F::Counterpart; break;
        case Problem::NoWarehouse:
        case Problem::UnknownWarehouse: v.focus = F::Warehouse; break;
        case Problem::NegativeDiscount: v.focus = F::Discount; break;
        case Problem::NegativePaid:
        case Problem::BadDeduction:
        case Problem::PrepaidDebt:
        case Problem::NegativeDebt: v.focus = F::Paid; break;
        // A problem not listed still refuses with its text; only the focus keeps its default.
        default: break;
        }
        // A refused order returns without its questions, as there is nothing to confirm yet.
        return v;
    }
    // The first question travels on its own and the others behind it: of three, question holds the
    // first and questions the second and third.
    if (!c.questions.isEmpty()) {
        v.question = c.questions.first();
        v.questions = c.questions.mid(1);
    }
    return v;
}

docentry::Amounts OrderSheet::amounts() const
{
    // Positional: total, received, discount, debt, then the prepayment used, the first four in the
    // order of promptCaptions.
    return {m_order.total(), m_order.received, m_order.discount, m_order.debt(), m_order.usedTaken()};
}

void OrderSheet::saveDraft() const
{
    // A kind without a draft step leaves this function empty, and saving a draft then does
    // nothing.
    if (m_steps.saveDraft)
        m_steps.saveDraft(m_order, m_name);
}

QString OrderSheet::post() const
{
    const PostResult r = m_steps.post(m_order);
    // Runs only after the posting step has returned; if that throws, the callback is skipped and
    // no message is kept for an order that was not posted. m_posted must be callable.
    m_posted();
    return r.number;
}

// Collects the message while the form still shows the order, and returns a callback that puts it
// aside once the posting has succeeded. The callback copies the shared slot and not the form's
// pointer, so it does not depend on the form. Without a phone number nothing is kept, and
// nextSheet sends nothing.
std::function<void()> RepairEntryForm::keepFinishedSms() const
{
    customers::EventSms sms;
    sms.customerCode = CustomerId;
    sms.customerName = AdvEdit1->text().trimmed();
    sms.phone = finishedSmsPhone().trimmed();
    sms.plate = AdvComboBox1->currentText().trimmed();
    sms.receivable = m_fees.total;
    sms.received = m_fees.received;
    sms.discount = m_fees.discount;
    sms.debt = m_fees.debt;
    return [sms, kept = m_postedSms] {
        if (!sms.phone.isEmpty())
            *kept = sms;
    };
}

QString RepairEntryForm::finishedSmsPhone() const { return AdvEdit3->text(); }

void RepairEntryForm::nextSheet()
{
    if (m_postedSms->has_value()) {
        // Copied and taken out of the slot before sending, so a failing send is not repeated with
        // the next order.
        const customers::EventSms sms = **m_postedSms;
        m_postedSms->reset();
        try {
            customers::sendRepairSms(sms, this);
        } catch (...) {
            // The posting stands whatever the message does.
        }
    }
    // Reached whether or not the message could be sent, and only after it, because the next sheet
    // replaces the customer.
    resetSheet();
}

// ---- keys and closing

void RepairEntryForm::keyPressEvent(QKeyEvent* e)
{
    // While a dialog or message is running, keys are swallowed here; accepting them also stops
    // them from travelling on to a parent window.
    if (m_modal > 0) {
        e->accept();
        return;
    }
    // Escape closes the innermost thing first: an open labour editor, then an open part editor,
    // and only with both away the form itself.
    const auto escape = [this] {
        if (Panel2->isVisible()) {
            closeLabourEditor();
        } else if (Panel3->isVisible()) {
            Panel3->setVisible(false);
            m_editedPart = -1;
        } else {
            close();
        }
    };
    // F2 goes to the code box of the page in front: labour on the first page, parts on the other.
    // A key not in this table is left to QWidget.
    const bool known = formkit::runKey(e, {{Qt::Key_Escape, escape},
                                           {Qt::Key_F4, [this] { openSheet(); }},
                                           {Qt::Key_F5, [this] { save(); }},
                                           {Qt::Key_F2, [this] {
                                                (PageControl1->currentIndex() == 0 ? AdvEdit13 : AdvEdit14)->setFocus(Qt::ShortcutFocusReason);
                                            }}});
    if (!known)
        QWidget::keyPressEvent(e);
}

// A window that opens (docked or modal) takes the keys in 客户名称, not in whatever had them before.
// Shown again, it shows the number it would post.
void RepairEntryForm::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    redrawTakenNumber();
    // A focus already inside the form is left where it is. With no focus widget at all,
    // isAncestorOf answers false and the customer box takes it.
    if (!isAncestorOf(QApplication::focusWidget()))
        AdvEdit1->setFocus(Qt::OtherFocusReason);
}

// Gives single boxes their own Enter, Space and double-click. Returning true consumes the event,
// so the box itself never sees it; whatever is not handled goes on to QWidget.
bool RepairEntryForm::eventFilter(QObject* watched, QEvent* event)
{
    const bool key = event->type() == QEvent::KeyPress;
    const int k = key ? static_cast<QKeyEvent*>(event)->key() : 0;
    // The main Enter key and the one on the number pad arrive as different codes, so both are
    // accepted.
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
    if (watched == AdvEdit1) {
        if (key && enter) {
            customerEntered();
            return true;
        }
        // Space opens the picker and is consumed, so it never enters a blank into the customer's
        // name.
        if ((key && k == Qt::Key_Space) || event->type() == QEvent::MouseButtonDblClick) {
            chooseCustomer();
            return true;
        }
    } else if (watched == AdvComboBox1 || watched == AdvComboBox1->lineEdit()) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            chooseCustomer();
            return true;
        }
        if (key && enter) {
            (m_setup.plateEnterToCategory ? static_cast<QWidget*>(AdvComboBox5) : AdvEdit5)->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (event->type() == QEvent::FocusOut) {
            const QString plate = AdvComboBox1->currentText();
            // A lookup starts only for a changed plate that is not blank, and not while a dialog
            // has taken the focus away. Leaving the box twice with the same plate looks it up
            // once.
            if (plate != m_lastPlate && !plate.trimmed().isEmpty() && m_modal == 0) {
                // Set before plateLeft, so a further loss of focus during the lookup does not
                // start it again, and read anew after it because the lookup may have put a
                // different text into the box.
                m_lastPlate = plate;
                plateLeft();
                m_lastPlate = AdvComboBox1->currentText();
            }
        }
    } else if ((watched == AdvEdit27 || watched == AdvEdit28 || watched == AdvEdit29) && key && enter) {
        labourEditorEnter(static_cast<QWidget*>(watched));
        return true;
    } else if (watched == AdvEdit13 && key && enter) {
        labourCodeEntered();
        return true;
    } else if (watched == AdvEdit14 && key && enter) {
        partCodeEntered();
        return true;
    } else if (watched == DBGridEh2->view() && key && k == Qt::Key_Space) {
        // Space turns the "免费" mark of the current line.
        const QModelIndex at = DBGridEh2->view()->currentIndex();
        const int line = currentPart();
        // The column is recognised by its field name and not by its position, which depends on the
        // setup and on the restored layout.
        if (line >= 0 && DBGridEh2->sourceModel() && DBGridEh2->sourceModel()->headerData(at.column(), Qt::Horizontal).toString() == kFreeMark) {
            freeChanged(line, !m_parts[line].free);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QString RepairEntryForm::unsavedQuestion() const { return m_parts.isEmpty() ? QString() : m_setup.closeQuestion; }

void RepairEntryForm::closeEvent(QCloseEvent* e)
{
    if (!m_parts.isEmpty() && !msg::ask(m_setup.closeQuestion, msg::kQuestionCaption, this)) {
        e->ignore();
        return;
    }
    try {
        // Reached only when the close goes ahead, and stored under the same section from which
        // applyRights restores the layout.
        grid::DataGrid::saveLayouts(section(), {DBGridEh1, DBGridEh2});
    } catch (const std::exception&) {
        // A layout that cannot be written does not keep the form open.
    }
    e->accept();
}

// Fills the print variables the windows share. The names are the keys the print data is looked up
// by, so changing one here also means changing the templates that use it.
void RepairEntryForm::setPrintHeader(docprint::PrintData& d) const
{
    const FeeBlock& f = fees();
    const QString dateTimeFormat = QLocale().dateTimeFormat(QLocale::ShortFormat);
    auto set = [&d](const char* name, const QString& value) { d.variables.set(QString::fromUtf8(name), value); };
    set("客户", AdvEdit1->text());
    set("联系人", AdvEdit2->text());
    set("联系电话", AdvEdit3->text());
    set("日期", DateTimePicker3->date().toString(QStringLiteral("yyyy-MM-dd")));
    set("单号", number());
    set("车牌号码", AdvComboBox1->currentText());
    set("品牌车型", AdvEdit5->text());
    set("联系地址", CustomerAddress);
    set("经办人", AdvComboBox2->currentText());
    set("其它费用", AdvEdit9->text());
    set("费用大写", report::DXRmb(f.total));
    set("费用小写", AdvEdit10->text());
    set("实收大写", report::DXRmb(f.received));
    set("实收小写", AdvEdit18->text());
    set("优惠金额", AdvEdit19->text());
    set("欠款金额", AdvEdit20->text());
    set("结算方式", AdvComboBox4->currentText());
    set("备注", AdvEdit25->text());
    set("故障描述", AdvEditBtn1->text());
    set("维修类别", AdvComboBox5->currentText());
    set("进厂时间", QLocale().toString(AdvDateTimePicker1->dateTime(), dateTimeFormat));
    set("预交车时", QLocale().toString(AdvDateTimePicker2->dateTime(), dateTimeFormat));
    set("现存油量", AdvEdit6->text());
    set("进厂里程", AdvEdit21->text());
    set("发动机号", AdvEdit22->text());
    set("车架号", AdvEdit23->text());
    set("送修人电话", AdvEdit24->text());
    // The deduction counts only while it is ticked. When it is zero the variable is left empty, so
    // the print shows neither the caption nor a 0.
    const Money used = f.ticked() ? f.used : Money();
    set("预付款扣除", used.isZero() ? QString() : QStringLiteral("预付款扣除：") + money::moneyText(used));
    set("下次保养", CheckBox4->isChecked() ? QLocale().toString(DateTimePicker1->date(), QLocale::ShortFormat) : QString());
}

// Undoes what showBalance did: the box holds the amount without a sign and the label tells the
// side, so 300 under the prepayment label becomes -300. The label text must stay the same in both
// places.
Money RepairEntryForm::balanceBefore() const
{
    const Money shown = Money::fromString(AdvEdit4->text());
    return AdvEdit4Label->text() == QStringLiteral("客户预付：") ? -shown : shown;
}

Money RepairEntryForm::balanceAfter() const
{
    // The new debt raises the balance and the prepayment used up moves it towards zero: with 300
    // paid in advance, 200 used and no new debt, -300 + 0 + 200 leaves -100. A customer owing 120
    // who leaves 50 unpaid ends at 170.
    return balanceBefore() + AdvEdit20->value() + (fees().ticked() ? fees().used : Money());
}

} // namespace repair
