/*
 * Two repair-shop entry forms, one that dispatches labour and one that issues parts, run on a
 * shared frame that owns the layout, shortcut keys, customer handling and save sequence. A plate
 * or customer choice fills the header and may load lines into m_lines; linesChanged then redraws
 * the grid and total from that list. Saving copies the form into a document, checks it, writes it,
 * prints it if asked and clears the form. Each sheet's constructor must create its boxes, buttons
 * and line panel before it calls layOut, and must call open last. Emptying the line list also
 * drops the link to the stored estimate, so loaders set that id after the lines.
 */
#include "repair/intake/SheetForms.h"

#include "core/DataModule.h"
#include "core/LoginState.h"
#include "core/Rights.h"
#include "docservices/GoodsPickers.h"
#include "docservices/PartSearch.h"
#include "docservices/PriceOptions.h"
#include "docservices/PricePicker.h"
#include "docservices/SheetOpener.h"
#include "masterdata/EmployeeService.h"
#include "platform/AppHome.h"
#include "platform/DateText.h"
#include "platform/Db.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/NumberText.h"
#include "platform/forms/FormKit.h"
#include "platform/forms/KeyTable.h"
#include "platform/grid/DataGrid.h"
#include "platform/widgets/FixedEdit.h"
#include "repair/intake/JobLines.h"
#include "repair/intake/LinePanels.h"
#include "repair/intake/LineTyping.h"
#include "repair/intake/RepairPickers.h"
#include "platform/widgets/DateTimeEdit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace repairintake;
using money::Money;

namespace {

QSqlDatabase conn() { return DM()->ADOConnection1(); }

QLineEdit* readOnly(QWidget* parent, const QString& name)
{
    QLineEdit* e = formkit::edit(parent, name);
    e->setReadOnly(true);
    return e;
}

// Accepts both the main Return key and the keypad Enter, which Qt reports as different key codes.
bool isEnter(QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return false;
    const int k = static_cast<QKeyEvent*>(e)->key();
    return k == Qt::Key_Return || k == Qt::Key_Enter;
}

// A stored date-time text, or nothing when it cannot be read.
std::optional<QDateTime> readDateTime(const QString& text)
{
    const QDateTime dt = datetext::parse(text);
    if (!dt.isValid())
        return std::nullopt;
    return dt;
}

// Gives an empty name for an id that has no customer; passed() then blanks the name box with it.
QString customerName(const QString& id)
{
    const auto c = repairCustomer(conn(), id);
    return c ? c->name : QString();
}

} // namespace

// ---- The shared frame --------------------------------------------------------------------------

RepairSheetForm::RepairSheetForm(const Names& names, QWidget* parent) : QWidget(parent), m_names(names)
{
    setObjectName(names.objectName);
    setWindowTitle(names.caption);
    customer = new CustomerSide(this);
    // While m_quietCustomer is set the signal is ignored, because loadCustomer and switchCustomer
    // call customerTaken themselves. Without the guard a signal raised during their take() would
    // run the full handling and empty the lines.
    connect(customer, &CustomerSide::customerTaken, this, [this](const RepairCustomer& c) {
        if (!m_quietCustomer)
            customerTaken(c);
    });
    connect(customer, &CustomerSide::plateLeft, this, [this] { plateLookup(); });
    // A dropped customer is replaced by a default-constructed one, so the rates of the previous
    // customer do not carry over to lines added later.
    connect(customer, &CustomerSide::customerDropped, this, [this] { takeRates(RepairCustomer{}); });
    AdvEdit5 = formkit::edit(this, QStringLiteral("AdvEdit5"));
    AdvEdit11 = formkit::edit(this, QStringLiteral("AdvEdit11"));
    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), this);
    m_rows = new grid::RowsModel(this);
    AdvEdit12 = formkit::edit(this, QStringLiteral("AdvEdit12"));
    Button1 = formkit::button(this, QStringLiteral("Button1"), names.postCaption);
    Button2 = formkit::button(this, QStringLiteral("Button2"), formkit::kExitEsc);
    Button3 = formkit::button(this, QStringLiteral("Button3"), QStringLiteral("打开(F4)"));
    Button3->setToolTip(QStringLiteral("打开临时保存的单据"));
    CheckBox2 = formkit::check(this, QStringLiteral("CheckBox2"), QStringLiteral("保存后打印单据"));
}

RepairSheetForm::~RepairSheetForm() = default;

// Arranges widgets that already exist and connects them, so the derived constructor must first
// have set engineEdit, frameEdit, handlerCombo, totalEdit, dateEdit, numberEdit, linePanel and the
// tool buttons. It is meant for one call per form, since a second would connect each button twice.
void RepairSheetForm::layOut(const QList<QPair<QString, QWidget*>>& vehicleExtras, const QList<QPair<QString, QWidget*>>& lineExtras)
{
    auto* head = new QGroupBox(this);
    auto* g = new QGridLayout(head);
    int col = 0, row = 0;
    // Places a caption and its box side by side, four pairs to a row. Pair number col takes grid
    // columns col * 2 and col * 2 + 1, so the third pair (col 2) lands in columns 4 and 5, and
    // after the fourth the row advances. The optional third widget shares the box's cell.
    const auto add = [&](const QString& caption, QWidget* box, QWidget* after = nullptr) {
        g->addWidget(new QLabel(caption, head), row, col * 2);
        if (after) {
            auto* h = new QHBoxLayout;
            h->addWidget(box, 1);
            h->addWidget(after);
            g->addLayout(h, row, col * 2 + 1);
        } else {
            g->addWidget(box, row, col * 2 + 1);
        }
        if (++col == 4) {
            col = 0;
            ++row;
        }
    };
    add(QStringLiteral("客户名称："), customer->AdvEdit1, customer->SpeedButton1);
    add(QStringLiteral("联系人："), customer->AdvEdit2);
    add(QStringLiteral("联系电话："), customer->AdvEdit3);
    // The balance caption is an existing label rather than fixed text, so the pair bypasses add().
    // Three pairs have filled columns 0 to 5, which leaves 6 and 7 for it. As add() did not count
    // it, col and row are moved on by hand below.
    g->addWidget(customer->balanceLabel, row, 6);
    g->addWidget(customer->AdvEdit4, row, 7);
    col = 0;
    ++row;
    add(QStringLiteral("车牌号码："), customer->AdvComboBox1);
    add(QStringLiteral("品牌车型："), AdvEdit5);
    add(QStringLiteral("发动机号："), engineEdit);
    add(QStringLiteral("车架号："), frameEdit);
    for (const auto& [caption, box] : vehicleExtras)
        add(caption, box);

    auto* tools = new QHBoxLayout;
    for (QWidget* w : {static_cast<QWidget*>(addButton), static_cast<QWidget*>(modifyButton), static_cast<QWidget*>(deleteButton),
                       static_cast<QWidget*>(printButton)})
        tools->addWidget(w);
    tools->addWidget(new QLabel(m_names.codeCaption, this));
    tools->addWidget(AdvEdit11);
    for (const auto& [caption, box] : lineExtras) {
        tools->addWidget(new QLabel(caption, this));
        tools->addWidget(box);
    }
    tools->addStretch(1);

    handlerCombo->setMinimumWidth(110);
    numberEdit->setMinimumWidth(170);
    dateEdit->setMaximumWidth(110);
    auto* foot = new QGroupBox(this);
    auto* fg = new QHBoxLayout(foot);
    fg->addWidget(new QLabel(QStringLiteral("经办人："), foot));
    fg->addWidget(handlerCombo);
    fg->addWidget(new QLabel(QStringLiteral("备注："), foot));
    fg->addWidget(AdvEdit12, 1);
    fg->addWidget(new QLabel(m_names.totalCaption, foot));
    fg->addWidget(totalEdit);
    fg->addWidget(new QLabel(QStringLiteral("日期："), foot));
    fg->addWidget(dateEdit);
    fg->addWidget(new QLabel(QStringLiteral("单号："), foot));
    fg->addWidget(numberEdit);

    // At its designed size, centred in its tab; the floating panels go with it.
    QWidget* body = centredBody(this, QSize(980, 620));
    // Both panels become children of the body without joining its layout, so they can float over
    // the grid at their own position. The raise() calls below keep them above the widgets the
    // layout holds.
    linePanel->setParent(body);
    customer->Panel6->setParent(body);
    auto* v = new QVBoxLayout(body);
    v->addWidget(head);
    v->addLayout(tools);
    v->addWidget(DBGridEh1, 1);
    v->addWidget(foot);
    v->addLayout(formkit::row({CheckBox2}, {Button3, Button1, Button2}));
    linePanel->setGeometry(334, 140, 260, 170);
    linePanel->raise();
    customer->Panel6->raise();

    connect(Button1, &QPushButton::clicked, this, [this] { save(); });
    connect(Button2, &QPushButton::clicked, this, &QWidget::close);
    connect(Button3, &QPushButton::clicked, this, &RepairSheetForm::openSheet);
    connect(addButton, &QToolButton::clicked, this, [this] { addLines(); });
    connect(modifyButton, &QToolButton::clicked, this, [this] { modifyLine(); });
    connect(deleteButton, &QToolButton::clicked, this, &RepairSheetForm::deleteLine);
    connect(printButton, &QToolButton::clicked, this, [this] { printSheetPreview(); });
    AdvEdit11->installEventFilter(this);
    customer->plateEnterMovesTo(DBGridEh1->view());
    // Mouse events of a Qt item view arrive at its viewport while key presses arrive at the view
    // itself, so both need the filter: the first for double clicks, the second for F2.
    DBGridEh1->view()->viewport()->installEventFilter(this);
    DBGridEh1->view()->installEventFilter(this);
}

// Fills the finished form with remembered settings, date, number and grid layout. handlerKey is
// the INI entry for the last chosen handler; it differs per sheet because the combo's object name
// does.
void RepairSheetForm::open(const QString& handlerKey)
{
    const IniFile ini(apphome::sysSetupIni());
    CheckBox2->setChecked(ini.readBool(m_names.objectName, QStringLiteral("CheckBox2"), true));
    handlerCombo->addItems(masterdata::activeEmployeeNames(conn()));
    // The list must be filled before the remembered name can be selected in it.
    selectListed(handlerCombo, ini.readString(m_names.objectName, handlerKey));
    dateEdit->setText(datetext::toText(DM()->ledgerContext().now().date()));
    // Needs the date box filled by the line above, since the proposed number is derived from
    // sheetDate().
    newNumber();
    DBGridEh1->restoreLayout(m_names.objectName);
    const QString section = m_names.objectName;
    connect(CheckBox2, &QCheckBox::clicked, this,
            [section](bool on) { IniFile(apphome::sysSetupIni()).writeBool(section, QStringLiteral("CheckBox2"), on); });
    // activated is emitted when the user picks an entry, not when code changes the selection.
    // Reopening a stored sheet can therefore show another handler without overwriting the
    // remembered one; clicked on the check box behaves the same way.
    connect(handlerCombo, &QComboBox::activated, this, [this, section, handlerKey] {
        IniFile(apphome::sysSetupIni()).writeString(section, handlerKey, handlerCombo->currentText());
    });
    // Draws the empty grid and the total. open is called from the body of the derived constructor,
    // so the call already reaches that class's own linesChanged.
    linesChanged();
}

int RepairSheetForm::lineCount() const { return lines(); }
QString RepairSheetForm::number() const { return numberEdit->text(); }
// Reads the date back from the box, which is the one place the form keeps it. Text in another
// format than yyyy-MM-dd gives an invalid QDate.
QDate RepairSheetForm::sheetDate() const { return QDate::fromString(dateEdit->text(), QStringLiteral("yyyy-MM-dd")); }

// The number shown is a proposal. After a save, the printed sheet uses the number that the save
// returned, not the text of this box.
void RepairSheetForm::newNumber()
{
    numberEdit->setText(proposeSheetNumber(DM()->ledgerContext(), m_names.prefix, sheetDate()));
}

// Returns the form to a fresh sheet with today's ledger date and a new proposed number. The
// handler stays selected, so a series of sheets can be entered by the same person. The derived
// sheets extend this for their own boxes and ids.
void RepairSheetForm::ClearSheet()
{
    restartNumber();
    EstimateId.clear();
    customer->clear();
    for (QLineEdit* e : {AdvEdit5, engineEdit, frameEdit, AdvEdit12, AdvEdit11})
        e->clear();
    emptyLines();
}

void RepairSheetForm::deleteLine()
{
    linePanel->hide();
    const int i = currentLine(DBGridEh1);
    // The confirmation comes up only when a line is selected, because the test for a negative
    // index ends the condition first.
    if (i < 0 || !msg::ask(m_names.deleteQuestion, msg::kQuestionCaption, this))
        return;
    removeLine(i);
    linesChanged();
}

void RepairSheetForm::refuse(const QString& text, QWidget* focus)
{
    msg::info(text, msg::kInfoCaption, this);
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
}

// Loads a customer for a reopened sheet. An unknown code leaves CustomerId empty, and
// reopenCustomer reads that as failure; switchCustomer treats the same case differently.
void RepairSheetForm::loadCustomer(const QString& code)
{
    const auto c = repairCustomer(conn(), code);
    if (!c) {
        customer->CustomerId.clear();
        return;
    }
    // Quiet: the rate and the balance follow, the plates and the lines stay.
    m_quietCustomer = true;
    customer->take(*c);
    customerTaken(*c);
    m_quietCustomer = false;
}

// Moves to the owner of a vehicle or stored record just found. The same code in another letter
// case counts as no change, so the customer's boxes are not refilled. It runs quietly, because the
// full handling in customerTaken would empty the lines just loaded.
void RepairSheetForm::switchCustomer(const QString& code)
{
    if (code.compare(customer->CustomerId, Qt::CaseInsensitive) == 0)
        return;
    m_quietCustomer = true;
    if (const auto c = repairCustomer(conn(), code)) {
        customer->take(*c);
        customerTaken(*c);
    } else {
        // An unknown code is still kept as the id, so the document carries the code of the record
        // found. Name and rates are not touched here.
        customer->CustomerId = code;
    }
    m_quietCustomer = false;
}

// Takes the customer's rates in both modes. A choice made by the user goes on to offer that
// customer's plates: exactly one is selected and looked up at once, while none or several leave
// the plate to the user and empty the lines of the previous customer.
void RepairSheetForm::customerTaken(const RepairCustomer& c)
{
    takeRates(c);
    if (m_quietCustomer)
        return;
    const QStringList plates = customerPlates(conn(), c.id);
    customer->fillPlates(plates);
    if (plates.size() == 1) {
        customer->AdvComboBox1->setCurrentIndex(0);
        plateLookup();
    } else {
        emptyLines();
    }
    customer->AdvComboBox1->setFocus(Qt::OtherFocusReason);
}

// Sets customer and plate for a reopened sheet and reports whether the customer exists. The plate
// list is emptied before the plate is set, so plates of another customer are not left to choose
// from. On failure the plate is left as it was.
bool RepairSheetForm::reopenCustomer(const QString& code, const QString& plate)
{
    loadCustomer(code);
    if (customer->CustomerId.isEmpty())
        return false;
    customer->fillPlates({});
    customer->setPlate(plate);
    return true;
}

void RepairSheetForm::showVehicle(const QString& plate, const QString& model, const QString& engineNo, const QString& frameNo)
{
    customer->setPlate(plate);
    AdvEdit5->setText(model);
    engineEdit->setText(engineNo);
    frameEdit->setText(frameNo);
}

// The last step of a plate lookup, for a plate without a stored sheet to load. The lines are
// emptied whether or not the vehicle is known, which also drops the estimate link through
// linesChanged. An unknown plate leaves the vehicle boxes and the customer alone.
void RepairSheetForm::lookupVehicle(const QString& text)
{
    const auto v = vehicleByPlateEnd(conn(), text);
    if (v)
        showVehicle(v->plate, v->model, v->engineNo, v->frameNo);
    emptyLines();
    if (v)
        switchCustomer(v->owner);
}

void RepairSheetForm::emptyLines()
{
    clearLines();
    linesChanged();
}

// The parameters are object names, which differ between the two sheets; the captions come from
// m_names. Must run before layOut, which places and connects these four buttons.
void RepairSheetForm::makeTools(const QString& addName, const QString& modifyName, const QString& deleteName, const QString& printName)
{
    addButton = formkit::toolButton(this, addName, m_names.addCaption);
    addButton->setToolTip(QStringLiteral("快捷键F8"));
    modifyButton = formkit::toolButton(this, modifyName, m_names.modifyCaption);
    modifyButton->setToolTip(QStringLiteral("快捷键F9"));
    deleteButton = formkit::toolButton(this, deleteName, m_names.deleteCaption);
    deleteButton->setToolTip(QStringLiteral("快捷键F10"));
    printButton = formkit::toolButton(this, printName, QStringLiteral("打印单据"));
}

// The date is renewed before the number because the number is proposed for the date in the box.
void RepairSheetForm::restartNumber()
{
    dateEdit->setText(datetext::toText(DM()->ledgerContext().now().date()));
    newNumber();
}

void RepairSheetForm::lineAdded()
{
    linesChanged();
    showAddedLine(DBGridEh1, AdvEdit11);
}

// Lets the user choose a stored sheet and hands it to reopen() of the derived form. The dialog
// shows two tabs, estimates and the form's own kind; reopen() finds out from the active tab which
// one was used.
void RepairSheetForm::openSheet()
{
    linePanel->hide();
    using docservices::SheetTab;
    auto opener = std::make_unique<docservices::TF_OpenTempSheet>(this);
    opener->SheetKind = 6;
    for (int t = 0; t < docservices::kSheetTabCount; ++t)
        opener->setTabShown(SheetTab(t), SheetTab(t) == SheetTab::Estimates || SheetTab(t) == ownTab());
    opener->customerSide();
    opener->SpeedButton6Click();
    opener->fillRepairLists(handlerCombo);
    // Accepting without a row that has an id is treated like cancelling, so the sheet on screen
    // stays as it is.
    if (opener->exec() != QDialog::Accepted || opener->value(QStringLiteral("id")).toString().isEmpty())
        return;
    // Cleared only after a choice was made, so that cancelling keeps the present link. reopen()
    // sets it again if the choice was an estimate.
    EstimateId.clear();
    try {
        if (!reopen(*opener))
            return;
    } catch (const db::DbError& e) {
        msg::info(e.text(), QStringLiteral("打开单据失败"), this);
        return;
    }
    DBGridEh1->view()->setFocus(Qt::OtherFocusReason);
}

// An empty text means there is nothing to ask, as a sheet without lines counts as having nothing
// unsaved.
QString RepairSheetForm::unsavedQuestion() const { return lines() > 0 ? m_names.closeQuestion : QString(); }

// Handles Enter in the code box, double clicks in the grid and F2 from the grid. The derived
// dispatch sheet sees each event first and passes on what it does not use.
bool RepairSheetForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == AdvEdit11 && isEnter(event)) {
        codeEntered();
        return true;
    }
    if (watched == DBGridEh1->view()->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        modifyLine();
        return true;
    }
    // F2 goes to the code box even from a grid whose cells are typed over.
    if (watched == DBGridEh1->view() && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2
        && static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        // Reuses the shortcut table instead of repeating its action. Returning true afterwards
        // keeps the view from also taking F2, which Qt item views commonly use to start editing a
        // cell.
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void RepairSheetForm::keyPressEvent(QKeyEvent* e)
{
    // Escape works in two stages: it hides an open line panel first, and closes the form when no
    // panel is showing. The void cast is there because close() returns bool while hide() returns
    // nothing, and both arms of the conditional must have the same type.
    const bool known = formkit::runKey(e, {{Qt::Key_Escape, [this] { linePanel->isVisible() ? linePanel->hide() : void(close()); }},
                                           {Qt::Key_F2, [this] { AdvEdit11->setFocus(Qt::ShortcutFocusReason); }},
                                           {Qt::Key_F4, [this] { openSheet(); }},
                                           {Qt::Key_F5, [this] { save(); }},
                                           {Qt::Key_F8, [this] { addLines(); }},
                                           {Qt::Key_F9, [this] { modifyLine(); }},
                                           {Qt::Key_F10, [this] { deleteLine(); }}});
    if (!known)
        QWidget::keyPressEvent(e);
}

// Asks before lines are lost and stays open if the user declines. The grid layout is stored once
// the close is certain, under the same name that open() restores it from.
void RepairSheetForm::closeEvent(QCloseEvent* e)
{
    if (lines() > 0 && !msg::ask(m_names.closeQuestion, msg::kQuestionCaption, this)) {
        e->ignore();
        return;
    }
    DBGridEh1->saveLayout(m_names.objectName);
    e->accept();
}

// Maps the field named by a failed check to the widget to focus. Fields without a shared widget
// give null, which refuse() accepts by leaving the focus alone; the warehouse box is handled by
// the issue sheet itself.
QWidget* RepairSheetForm::focusOf(SheetField field) const
{
    switch (field) {
    case SheetField::Lines: return DBGridEh1->view();
    case SheetField::Customer: return customer->AdvEdit1;
    case SheetField::Handler: return handlerCombo;
    case SheetField::Plate: return customer->AdvComboBox1;
    default: return nullptr;
    }
}

// Turns a check result into a decision: a refusal stops with a message, a question stops unless
// the user agrees, and anything else passes.
bool RepairSheetForm::passed(const SheetCheck& c, QWidget* focus)
{
    if (!c.ok()) {
        refuse(c.refusal, focus);
        return false;
    }
    if (!c.question.isEmpty() && !msg::ask(c.question, msg::kQuestionCaption, this))
        return false;
    // The name box can hold typed text that differs from the chosen customer. It is rewritten from
    // the id that will be saved, so the printout made afterwards shows the name that belongs to
    // it.
    customer->AdvEdit1->setText(customerName(customer->CustomerId));
    return true;
}

// Runs the save callback, prints if the box is ticked, then clears. A failed save shows its
// message and returns false with the form untouched, so the user can correct and retry.
bool RepairSheetForm::saveSheet(const std::function<SheetSaved()>& save,
                                const std::function<docprint::PrintData(const QString& number)>& print)
{
    SheetSaved saved;
    if (!formkit::waiting([&] { saved = save(); }, [this](const QString& text) { msg::saveFailed(text, this); }))
        return false;
    // Must come before ClearSheet, because the print callbacks read customer boxes from the form.
    // Clearing first would print them blank.
    if (CheckBox2->isChecked())
        printSheet(this, print(saved.number), false);
    ClearSheet();
    return true;
}

// ---- Work dispatch sheet -----------------------------------------------------------------------

namespace {

// The order must match the values put into each row by TF_wx_pgd::linesChanged: the sixth name,
// ze, belongs to the computed amount. The grid columns refer to these names.
const QStringList kDispatchFields{QStringLiteral("p_id"), QStringLiteral("r_name"), QStringLiteral("dj"),
                                  QStringLiteral("sl"),   QStringLiteral("dzl"),    QStringLiteral("ze"),
                                  QStringLiteral("Personnel_Name"), QStringLiteral("bz")};

RepairSheetForm::Names dispatchNames()
{
    // The values fill Names by position, so their order must follow the struct. The object name
    // doubles as the INI section and the key of the grid layout; changing it would lose the users'
    // remembered settings.
    return {QStringLiteral("F_wx_pgd"),    QStringLiteral("派工单"),       kDispatchPrefix,
            QStringLiteral("派工(F5)"),    QStringLiteral("添加维修"),     QStringLiteral("修改维修"),
            QStringLiteral("删除维修"),    QStringLiteral("维修代码(F2)："), QStringLiteral("有维修项目正在派工是否确认要退出?"),
            QStringLiteral("是否要删除该维修项目?"), QStringLiteral("工时费合计：")};
}

} // namespace

// Builds the widgets under this sheet's object names and stores the shared ones in the frame's
// members. The order matters: boxes and tools, grid, line panel, layOut, panel connections, and
// open at the end.
TF_wx_pgd::TF_wx_pgd(QWidget* parent) : SheetOf(dispatchNames(), parent)
{
    engineEdit = formkit::edit(this, QStringLiteral("AdvEdit6"));
    frameEdit = formkit::edit(this, QStringLiteral("AdvEdit7"));
    AdvDateTimePicker1 = new widgets::DateTimeEdit(QDateTime::currentDateTime(), this);
    AdvDateTimePicker1->setObjectName(QStringLiteral("AdvDateTimePicker1"));
    AdvDateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    AdvDateTimePicker1->setCalendarPopup(true);
    AdvEdit18 = formkit::edit(this, QStringLiteral("AdvEdit18"));
    AdvEdit19 = formkit::edit(this, QStringLiteral("AdvEdit19"));
    // The upper limit of 2000000000 stays below 2147483647, the largest 32-bit int, so the toInt()
    // in document() can hold any mileage the validator accepts.
    AdvEdit19->setValidator(new QIntValidator(0, 2000000000, AdvEdit19));
    AdvEdit19->setText(QStringLiteral("0"));
    handlerCombo = formkit::combo(this, QStringLiteral("AdvComboBox2"));
    totalEdit = readOnly(this, QStringLiteral("AdvEdit10"));
    dateEdit = readOnly(this, QStringLiteral("AdvEdit8"));
    numberEdit = readOnly(this, QStringLiteral("AdvEdit9"));
    makeTools(QStringLiteral("SpeedButton5"), QStringLiteral("SpeedButton6"), QStringLiteral("SpeedButton7"), QStringLiteral("SpeedButton2"));
    AdvEdit11->setToolTip(QStringLiteral("可以录入维修代码并回车"));
    // Without the price right the fee and the rate stay as they come.
    m_priceRight = rights::granted(rights::U_Wx, 4);
    grid::Column fee(QStringLiteral("dj"), QStringLiteral("每工时收费"), 2);
    grid::Column rate(QStringLiteral("dzl"), QStringLiteral("折扣率"), 3);
    // Set before setColumns, which receives copies of both columns; a later change to these local
    // objects would not reach the grid. The same right also locks the panel boxes below and the
    // prices in the item picker.
    fee.editable = rate.editable = m_priceRight;
    DBGridEh1->setColumns({grid::Column(QStringLiteral("p_id"), QStringLiteral("维修项目代码")).footerLabel(QStringLiteral("记录数：")),
                           grid::Column(QStringLiteral("r_name"), QStringLiteral("维修项目名称")).withWidth(160).footerCount(), fee,
                           grid::Column(QStringLiteral("sl"), QStringLiteral("标准工时"), 2).asEditable().footerSum(), rate,
                           grid::Column(QStringLiteral("ze"), QStringLiteral("工时费"), 2).footerSum(),
                           grid::Column(QStringLiteral("Personnel_Name"), QStringLiteral("主修人")).asEditable(),
                           grid::Column(QStringLiteral("bz"), QStringLiteral("备注")).withWidth(160).asEditable()});
    // Text typed into a cell goes through typeIntoLine to the line it belongs to. The mechanic
    // column is named separately because its value comes from the employee picker in
    // chooseMechanic.
    typeOverLines(
        DBGridEh1, this,
        [this](int line, const QString& field, const QString& text) { typeIntoLine(line, field, text, typeIntoDispatch); },
        {QStringLiteral("Personnel_Name")}, [this](int line, const QString&) { chooseMechanic(line); });

    // Must come before layOut, which moves linePanel into the body and sets its position.
    panel().build(this, QStringLiteral("Panel1"), false);
    layOut({{QStringLiteral("预计完工："), AdvDateTimePicker1}, {QStringLiteral("现存油量："), AdvEdit18},
            {QStringLiteral("进厂里程："), AdvEdit19}},
           {});
    connect(SpeedButton11, &QPushButton::clicked, this, &TF_wx_pgd::confirmPanel);
    connect(SpeedButton12, &QPushButton::clicked, linePanel, &QWidget::hide);
    // Quantity, price and rate all affect the amount, so a change in one of the three boxes
    // recomputes it at once.
    for (widgets::FixedEdit* e : {AdvEdit16, AdvEdit17, AdvEdit27})
        connect(e, &QLineEdit::textChanged, this, &TF_wx_pgd::panelFee);
    AdvEdit16->installEventFilter(this);
    AdvEdit27->installEventFilter(this);
    formkit::enterClicks(AdvEdit17, SpeedButton11);

    AdvEdit17->setEnabled(m_priceRight);
    AdvEdit27->setEnabled(m_priceRight);
    // Comes last because it fills the handler combo, date and number created above and ends in
    // linesChanged, which writes to the grid and the total box.
    open(QStringLiteral("AdvComboBox2"));
}

// Bundles the form's own panel widgets anew at each call. The typed values live in those widgets,
// so there is no separate panel object to keep in step.
LabourPanel TF_wx_pgd::panel() { return {linePanel, AdvEdit16, AdvEdit17, AdvEdit26, AdvEdit27, SpeedButton11, SpeedButton12}; }

QString TF_wx_pgd::NextPgdNo() const { return proposeSheetNumber(DM()->ledgerContext(), kDispatchPrefix, sheetDate()); }

// Adds the boxes that the frame does not know. Mileage returns to 0 rather than blank, as in the
// constructor, and the expected completion to the present time.
void TF_wx_pgd::ClearSheet()
{
    RepairSheetForm::ClearSheet();
    AdvEdit18->clear();
    AdvEdit19->setText(QStringLiteral("0"));
    AdvDateTimePicker1->setDateTime(QDateTime::currentDateTime());
}

// Call this after each change to m_lines. It rebuilds all rows and works out amounts and total
// from the list, so the list stays the single source and the grid just a display.
void TF_wx_pgd::linesChanged()
{
    QList<QVariantList> rows;
    for (const DispatchLine& l : m_lines)
        rows << QVariantList{l.p_id, l.name, l.dj.toDouble(), l.sl.toDouble(), l.dzl.toDouble(), lineAmount(l.dj, l.sl, l.dzl).toDouble(),
                             l.mechanic, l.bz};
    showLines(DBGridEh1, m_rows, kDispatchFields, rows);
    // The total is computed from the lines themselves, not from the doubles handed to the grid, so
    // display conversion does not enter into it.
    totalEdit->setText(money::moneyText(dispatchFee(m_lines)));
    // Without lines nothing is left of the estimate, so deleting the last line also unlinks it.
    // Code that loads an estimate must therefore set EstimateId after this has run.
    if (m_lines.isEmpty())
        EstimateId.clear();
}

void TF_wx_pgd::LoadPlateLabour(const QString& plate)
{
    m_lines = plateLabour(conn(), plate);
    linesChanged();
}

void TF_wx_pgd::LoadEstimateLabour(const QString& id)
{
    m_lines = estimateLabour(conn(), id);
    linesChanged();
}

// Tries three sources in order: an estimate open for dispatch, then an open dispatch, then the
// plain vehicle record. The first hit fills the form, and its stored plate replaces the typed
// text. A blank plate changes nothing.
void TF_wx_pgd::plateLookup()
{
    const QString text = customer->plate().trimmed();
    if (text.isEmpty())
        return;
    const QSqlDatabase db = conn();
    if (const auto h = estimateByPlateEnd(db, text, EstimateUse::Dispatch)) {
        customer->fillPlates({});
        showVehicle(h->plate, h->model, h->engineNo, h->frameNo);
        AdvEdit18->setText(h->fuel);
        AdvEdit19->setText(QString::number(h->mileage));
        // A stored time that cannot be read leaves the picker at its present value.
        if (const auto dt = readDateTime(h->promised))
            AdvDateTimePicker1->setDateTime(*dt);
        LoadEstimateLabour(h->id);
        // Set after loading, since linesChanged clears the id when the estimate has no labour
        // lines. The customer is switched last and quietly, so the loaded lines survive.
        EstimateId = h->id;
        switchCustomer(h->customerId);
        return;
    }
    if (const auto o = openDispatchByPlateEnd(db, text)) {
        showVehicle(o->plate, o->model, o->engineNo, o->frameNo);
        selectListed(handlerCombo, o->handler);
        if (const auto dt = readDateTime(o->completion))
            AdvDateTimePicker1->setDateTime(*dt);
        AdvEdit18->setText(o->fuel);
        AdvEdit19->setText(QString::number(o->mileage));
        LoadPlateLabour(o->plate);
        switchCustomer(o->customerId);
        return;
    }
    lookupVehicle(text);
}

void TF_wx_pgd::addLines()
{
    linePanel->hide();
    TF_SelectItems picker(this);
    picker.DiscountRate = LabourRate;
    // Applies the price right to the picker as well; otherwise a user barred from changing prices
    // in the grid could still set them there.
    picker.setPriceLock(!m_priceRight);
    picker.SpeedButton6Click();
    if (picker.exec() != QDialog::Accepted)
        return;
    // Picked items are appended without a mechanic, who is chosen later in the grid. An item
    // already on the sheet gets a second line; nothing is merged.
    for (const LabourLine& l : picker.ClientDataSet1().lines())
        m_lines << DispatchLine{l.p_id, l.r_name, l.dj, l.sl, l.dzl, QString(), l.bz};
    linesChanged();
}

// Adds one line by its code, priced at the customer's labour rate. An unknown code is refused and
// the focus returns to the code box for another try.
void TF_wx_pgd::codeEntered()
{
    const auto l = labourByCode(conn(), AdvEdit11->text(), LabourRate);
    if (!l) {
        refuse(QStringLiteral("没有找到维修项目信息，请重新输入！"), AdvEdit11);
        return;
    }
    m_lines << DispatchLine{l->p_id, l->r_name, l->dj, l->sl, l->dzl, QString(), QString()};
    lineAdded();
}

void TF_wx_pgd::modifyLine()
{
    const int i = currentLine(DBGridEh1);
    if (i < 0)
        return;
    const DispatchLine& l = m_lines.at(i);
    // The labour panel takes quantity, price, rate, whereas the parts panel on the other sheet
    // takes price first. Swapping the two would compile unnoticed.
    panel().open(l.sl, l.dj, l.dzl);
    // Called directly because textChanged is not emitted when a box is given the text it already
    // holds, and the amount must fit the line being opened.
    panelFee();
}

void TF_wx_pgd::panelFee()
{
    panel().showAmount();
}

// Works on a copy of the line and writes it back only after the panel's numbers were accepted. If
// take() refuses, the panel stays open and the line is unchanged. With no line selected the panel
// is just hidden.
void TF_wx_pgd::confirmPanel()
{
    const int i = currentLine(DBGridEh1);
    if (i < 0) {
        linePanel->hide();
        return;
    }
    DispatchLine l = m_lines.at(i);
    TypedNumbers n{l.dj, l.sl, l.dzl};
    if (!panel().take(n, RateRule::HeldToOne, this))
        return;
    l.sl = n.qty;
    l.dj = n.price;
    l.dzl = n.rate;
    linePanel->hide();
    m_lines[i] = l;
    linesChanged();
}

// The range test covers a double click with no current line, where currentLine gives a negative
// index. Cancelling the picker keeps the mechanic already set.
void TF_wx_pgd::chooseMechanic(int i)
{
    if (i < 0 || i >= m_lines.size())
        return;
    TF_SelectYG picker(this);
    picker.Tag = 1;
    picker.SpeedButton6Click();
    if (picker.exec() == QDialog::Accepted)
        setMechanic(i, picker.value(QStringLiteral("Personnel_Name")).toString());
}

void TF_wx_pgd::setMechanic(int line, const QString& name)
{
    if (line < 0 || line >= m_lines.size())
        return;
    m_lines[line].mechanic = name;
    linesChanged();
}

// Enter walks through the panel from quantity to rate to price, and from there to the confirm
// button. Without the price right the rate box is disabled, so Enter in the quantity box confirms
// directly.
bool TF_wx_pgd::eventFilter(QObject* watched, QEvent* event)
{
    if (isEnter(event)) {
        if (watched == AdvEdit16) {
            if (AdvEdit27->isEnabled())
                AdvEdit27->setFocus(Qt::OtherFocusReason);
            else
                confirmPanel();
            return true;
        }
        if (watched == AdvEdit27) {
            AdvEdit17->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    // A double click on the mechanic's column chooses the mechanic.
    if (watched == DBGridEh1->view()->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // The event was sent to the viewport, so its position is already in the coordinates that
        // indexAt expects.
        const QModelIndex at = DBGridEh1->view()->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        // The column is recognised by its heading, not its position, so this text must stay equal
        // to the title given in setColumns. The test comes before the frame's filter, which would
        // otherwise open the line panel for this double click too.
        if (at.isValid() && DBGridEh1->view()->model()->headerData(at.column(), Qt::Horizontal).toString() == QStringLiteral("主修人")) {
            chooseMechanic(currentLine(DBGridEh1));
            return true;
        }
    }
    return RepairSheetForm::eventFilter(watched, event);
}

// Copies the form into a plain document that checking, saving and printing share. Mileage that is
// empty or not a number becomes 0, as toInt() gives 0 on failure.
DispatchDoc TF_wx_pgd::document() const
{
    DispatchDoc d;
    d.date = sheetDate();
    d.customerId = customer->CustomerId;
    d.linkman = customer->AdvEdit2->text();
    d.tel = customer->AdvEdit3->text();
    d.plate = customer->plate();
    d.model = AdvEdit5->text();
    d.engineNo = engineEdit->text();
    d.frameNo = frameEdit->text();
    d.handler = handlerCombo->currentText();
    d.remark = AdvEdit12->text();
    d.fuel = AdvEdit18->text();
    d.mileage = AdvEdit19->text().toInt();
    d.completion = AdvDateTimePicker1->dateTime();
    d.estimateId = EstimateId;
    d.lines = m_lines;
    return d;
}

void TF_wx_pgd::save()
{
    // Runs before document() so that a cell edit it takes over is part of what is checked and
    // saved. If it returns false, nothing is saved.
    if (!formkit::takeEdit(this))
        return;
    linePanel->hide();
    const SheetCheck c = checkDispatch(conn(), document());
    if (passed(c, focusOf(c.field)))
        SavePgd();
}

// Both callbacks capture the local document by reference, which works because saveSheet runs them
// before it returns. The printout gets its number from the save.
bool TF_wx_pgd::SavePgd()
{
    const DispatchDoc doc = document();
    return saveSheet([&] { return saveDispatch(DM()->ledgerContext(), doc); },
                     [&](const QString& number) { return dispatchPrint(doc, number, customer->AdvEdit1->text()); });
}

void TF_wx_pgd::printSheetPreview()
{
    if (!formkit::takeEdit(this))
        return;
    if (m_lines.isEmpty())
        return;
    // Shows the proposed number from the box, as the sheet has not been saved yet.
    printSheet(this, dispatchPrint(document(), number(), customer->AdvEdit1->text()), true);
}

docservices::SheetTab TF_wx_pgd::ownTab() const { return docservices::SheetTab::Dispatch; }

// Loads the row chosen in the dialog. A dispatch is loaded by its plate; an estimate is loaded by
// its id and starts a new sheet with a new number and date.
bool TF_wx_pgd::reopen(docservices::TF_OpenTempSheet& opener)
{
    const QVariantMap row = opener.currentRow();
    const bool dispatch = opener.activeTab() == docservices::SheetTab::Dispatch;
    if (dispatch) {
        LoadPlateLabour(row.value(QStringLiteral("CarNO")).toString());
    } else {
        restartNumber();
        LoadEstimateLabour(row.value(QStringLiteral("id")).toString());
        // Assigned after the lines are loaded, because an empty load would clear it.
        EstimateId = row.value(QStringLiteral("id")).toString();
    }
    if (reopenCustomer(row.value(QStringLiteral("C_ID")).toString(), row.value(QStringLiteral("CarNO")).toString()))
        plateLookup();
    // These values are written last because plateLookup may have filled the same boxes from
    // another record. The chosen row has the final say.
    if (dispatch) {
        selectListed(handlerCombo, row.value(QStringLiteral("Personnel_Name")).toString());
        if (const auto dt = readDateTime(row.value(QStringLiteral("WG_Date_Time")).toString()))
            AdvDateTimePicker1->setDateTime(*dt);
        AdvEdit18->setText(row.value(QStringLiteral("yl")).toString());
        AdvEdit19->setText(QString::number(row.value(QStringLiteral("lcs")).toInt()));
        AdvEdit12->setText(row.value(QStringLiteral("bz")).toString());
    }
    return true;
}

// ---- Parts-issue sheet -------------------------------------------------------------------------

namespace {

// The order must match the rows built in TF_wx_wxll::linesChanged. Here the rate dzl comes before
// the quantity sl, the reverse of the dispatch sheet.
const QStringList kIssueFields{QStringLiteral("p_id"), QStringLiteral("p_name"), QStringLiteral("P_Import"),
                               QStringLiteral("P_Unit"), QStringLiteral("dj"), QStringLiteral("dzl"),
                               QStringLiteral("sl"), QStringLiteral("zje"), QStringLiteral("bz")};

RepairSheetForm::Names issueNames()
{
    return {QStringLiteral("F_wx_wxll"),   QStringLiteral("维修领料单"),     kIssuePrefix,
            QStringLiteral("领料(F5)"),    QStringLiteral("添加配件"),       QStringLiteral("修改配件"),
            QStringLiteral("删除配件"),    QStringLiteral("配件编码(F2)："), QStringLiteral("有配件正在领料是否确认要退出?"),
            QStringLiteral("是否要删除该配件信息?"), QStringLiteral("金额合计：")};
}

} // namespace

TF_wx_wxll::TF_wx_wxll(QWidget* parent) : SheetOf(issueNames(), parent)
{
    // Object names do not mean the same on both sheets: AdvEdit10 is the engine number here but
    // the total on the dispatch sheet. Shared code must use members such as engineEdit and
    // totalEdit.
    engineEdit = formkit::edit(this, QStringLiteral("AdvEdit10"));
    frameEdit = formkit::edit(this, QStringLiteral("AdvEdit6"));
    AdvComboBox2 = formkit::combo(this, QStringLiteral("AdvComboBox2"));
    handlerCombo = formkit::combo(this, QStringLiteral("AdvComboBox3"));
    totalEdit = readOnly(this, QStringLiteral("AdvEdit9"));
    dateEdit = readOnly(this, QStringLiteral("AdvEdit7"));
    numberEdit = readOnly(this, QStringLiteral("AdvEdit8"));
    makeTools(QStringLiteral("SpeedButton2"), QStringLiteral("SpeedButton3"), QStringLiteral("SpeedButton4"), QStringLiteral("SpeedButton5"));
    AdvEdit11->setToolTip(QStringLiteral("可以录入配件编码并回车"));
    DBGridEh1->setColumns(partColumns(true));
    // Typed cells go through typeIntoLine, while the price column is tied to the price chooser in
    // gridPrice.
    typeOverLines(
        DBGridEh1, this,
        [this](int line, const QString& field, const QString& text) { typeIntoLine(line, field, text, typeIntoIssue); },
        {QStringLiteral("dj")}, [this](int line, const QString&) { gridPrice(line); });

    panel().build(this, QStringLiteral("Panel3"), QStringLiteral("售价："), QStringLiteral("AdvEdit16"), false);
    layOut({}, {{QStringLiteral("领料仓库："), AdvComboBox2}});
    // The context menu repeats the toolbar and the save and open buttons by calling the same
    // methods, so the checks inside them apply either way.
    QMenu* menu = DBGridEh1->popupMenu();
    menu->addAction(m_names.addCaption, this, &TF_wx_wxll::addLines);
    menu->addAction(m_names.modifyCaption, this, &TF_wx_wxll::modifyLine);
    menu->addAction(m_names.deleteCaption, this, &TF_wx_wxll::deleteLine);
    menu->addAction(QStringLiteral("打印单据"), this, &TF_wx_wxll::printSheetPreview);
    menu->addAction(QStringLiteral("打    开"), this, &TF_wx_wxll::openSheet);
    menu->addAction(QStringLiteral("领    料"), this, &TF_wx_wxll::save);
    connect(SpeedButton8, &QPushButton::clicked, this, &TF_wx_wxll::confirmPanel);
    connect(SpeedButton9, &QPushButton::clicked, linePanel, &QWidget::hide);
    connect(SpeedButton10, &QToolButton::clicked, this, &TF_wx_wxll::otherPrice);
    for (widgets::FixedEdit* e : {AdvEdit13, AdvEdit14, AdvEdit16})
        connect(e, &QLineEdit::textChanged, this, &TF_wx_wxll::panelAmount);
    // Enter leads from price to rate to quantity and then presses the confirm button, a different
    // order from the labour panel.
    formkit::enterMovesTo(AdvEdit13, AdvEdit16);
    formkit::enterMovesTo(AdvEdit16, AdvEdit14);
    formkit::enterClicks(AdvEdit14, SpeedButton8);

    AdvComboBox2->addItems(loginState().UserWarehouses);
    // The warehouse is remembered under AdvComboBox2, a key the dispatch sheet uses for its
    // handler. The two do not collide because each form writes to its own INI section.
    selectListed(AdvComboBox2, IniFile(apphome::sysSetupIni()).readString(m_names.objectName, QStringLiteral("AdvComboBox2")));
    connect(AdvComboBox2, &QComboBox::activated, this, [this] {
        IniFile(apphome::sysSetupIni()).writeString(m_names.objectName, QStringLiteral("AdvComboBox2"), AdvComboBox2->currentText());
    });
    open(QStringLiteral("AdvComboBox3"));
}

PartPanel TF_wx_wxll::panel() { return {linePanel, AdvEdit13, AdvEdit14, AdvEdit15, AdvEdit16, SpeedButton8, SpeedButton9, SpeedButton10}; }

QString TF_wx_wxll::NextLldNo() const { return proposeSheetNumber(DM()->ledgerContext(), kIssuePrefix, sheetDate()); }

void TF_wx_wxll::ClearSheet()
{
    IssueId.clear();
    RepairSheetForm::ClearSheet();
}

void TF_wx_wxll::linesChanged()
{
    QList<QVariantList> rows;
    for (const IssueLine& l : m_lines)
        rows << QVariantList{l.p_id, l.p_name, l.imported, l.unit, l.dj.toDouble(), l.dzl.toDouble(), l.sl.toDouble(),
                             lineAmount(l.dj, l.sl, l.dzl).toDouble(), l.bz};
    showLines(DBGridEh1, m_rows, kIssueFields, rows);
    totalEdit->setText(money::moneyText(feeOf(m_lines, [](const IssueLine& l) { return lineAmount(l.dj, l.sl, l.dzl); })));
    // A sheet without lines belongs to neither a stored issue nor an estimate, so both ids are
    // dropped. Loaders must set them after this has run.
    if (m_lines.isEmpty()) {
        EstimateId.clear();
        IssueId.clear();
    }
}

void TF_wx_wxll::LoadIssueLines(const QString& id, const QString& plate)
{
    m_lines = issueLines(conn(), id, plate);
    linesChanged();
}

void TF_wx_wxll::LoadEstimateParts(const QString& id)
{
    m_lines = estimateParts(conn(), id);
    linesChanged();
}

// Tries an estimate open for parts issue, then the plain vehicle record. Unlike the dispatch sheet
// there is no step for an open sheet of its own kind; those are reached through openSheet.
void TF_wx_wxll::plateLookup()
{
    const QString text = customer->plate().trimmed();
    if (text.isEmpty())
        return;
    const QSqlDatabase db = conn();
    if (const auto h = estimateByPlateEnd(db, text, EstimateUse::Issue)) {
        customer->fillPlates({});
        showVehicle(h->plate, h->model, h->engineNo, h->frameNo);
        LoadEstimateParts(h->id);
        EstimateId = h->id;
        switchCustomer(h->customerId);
        return;
    }
    lookupVehicle(text);
}

void TF_wx_wxll::addLines()
{
    linePanel->hide();
    // The picker is set up for one warehouse, so one must be chosen before it can open.
    if (AdvComboBox2->currentText().isEmpty()) {
        refuse(QStringLiteral("请先选择领料仓库！"), AdvComboBox2);
        return;
    }
    TF_SelectSPck picker(this);
    QString caption = QStringLiteral("选择配件 领料仓库(") + AdvComboBox2->currentText() + u')';
    if (!customer->AdvEdit1->text().isEmpty())
        caption += QStringLiteral(" 客户：") + customer->AdvEdit1->text();
    picker.setWindowTitle(caption);
    picker.WareName = AdvComboBox2->currentText();
    picker.CustomerId = customer->CustomerId;
    picker.DiscountRate = PartsRate;
    picker.SpeedButton6Click();
    picker.showCallerHistory(docservices::customerLines(customer->AdvEdit1->text(), {4, 5, 11}, false));
    if (picker.exec() != QDialog::Accepted)
        return;
    for (const PickedLine& p : picker.ClientDataSet1)
        m_lines << IssueLine{p.p_id, p.p_name, p.dj, p.sl, p.dzl, p.bz, p.P_Unit, p.P_Import};
    linesChanged();
}

void TF_wx_wxll::codeEntered()
{
    // Enter in an empty code box is ignored, so it does not bring up the not-found message.
    if (AdvEdit11->text().trimmed().isEmpty())
        return;
    const auto p = partByCode(conn(), AdvEdit11->text(), PartsRate);
    if (!p) {
        refuse(QStringLiteral("没有找到配件信息，请重新输入！"), AdvEdit11);
        return;
    }
    m_lines << *p;
    lineAdded();
}

void TF_wx_wxll::modifyLine()
{
    const int i = currentLine(DBGridEh1);
    if (i < 0)
        return;
    const IssueLine& l = m_lines.at(i);
    // The parts panel expects price, quantity, rate, not the quantity-first order of the labour
    // panel.
    panel().open(l.dj, l.sl, l.dzl);
    panelAmount();
}

void TF_wx_wxll::panelAmount()
{
    panel().showAmount();
}

// As on the dispatch sheet, a copy is changed and stored only after the panel accepted its
// numbers, so a refused entry leaves the line as it was.
void TF_wx_wxll::confirmPanel()
{
    const int i = currentLine(DBGridEh1);
    if (i < 0) {
        linePanel->hide();
        return;
    }
    IssueLine l = m_lines.at(i);
    TypedNumbers n{l.dj, l.sl, l.dzl};
    if (!panel().take(n, this))
        return;
    l.dj = n.price;
    l.sl = n.qty;
    l.dzl = n.rate;
    linePanel->hide();
    m_lines[i] = l;
    linesChanged();
}

// Passes just the part's id, so the line itself stays unchanged here; confirmPanel is what writes
// panel values into m_lines.
void TF_wx_wxll::otherPrice()
{
    if (const int i = currentLine(DBGridEh1); i >= 0)
        panel().chooseOtherPrice(this, m_lines.at(i).p_id);
}

void TF_wx_wxll::gridPrice(int line)
{
    if (line < 0 || line >= m_lines.size())
        return;
    // The chosen price is fed through the same path as typed text, so typing and choosing a price
    // are handled by one set of rules. Closing the chooser without a price changes nothing.
    if (const auto price = chooseSalePrice(this, m_lines.at(line).p_id))
        typeIntoLine(line, QStringLiteral("dj"), price->toString(4), typeIntoIssue);
}

// Carries the stored issue id and the estimate id along with the lines. Contact person and
// telephone are not part of this document, which is why the print calls take them from the form.
IssueDoc TF_wx_wxll::document() const
{
    IssueDoc d;
    d.date = sheetDate();
    d.customerId = customer->CustomerId;
    d.warehouse = AdvComboBox2->currentText();
    d.handler = handlerCombo->currentText();
    d.remark = AdvEdit12->text();
    d.plate = customer->plate();
    d.model = AdvEdit5->text();
    d.issueId = IssueId;
    d.estimateId = EstimateId;
    d.lines = m_lines;
    return d;
}

void TF_wx_wxll::save()
{
    if (!formkit::takeEdit(this))
        return;
    linePanel->hide();
    const IssueDoc doc = document();
    const SheetCheck c = checkIssue(DM()->ledgerContext(), doc);
    // The warehouse box exists on this sheet alone, so it is picked out here; focusOf would give
    // null for that field.
    if (passed(c, c.field == SheetField::Warehouse ? AdvComboBox2 : focusOf(c.field)))
        SaveLld();
}

bool TF_wx_wxll::SaveLld()
{
    const IssueDoc doc = document();
    // The document is fixed before saving, but the three customer boxes are read when printing
    // runs. That works because saveSheet prints before it clears the form.
    return saveSheet([&] { return saveIssue(DM()->ledgerContext(), doc); }, [&](const QString& number) {
        return issuePrint(doc, number, customer->AdvEdit1->text(), customer->AdvEdit2->text(), customer->AdvEdit3->text());
    });
}

void TF_wx_wxll::printSheetPreview()
{
    if (!formkit::takeEdit(this))
        return;
    if (m_lines.isEmpty()) {
        msg::info(QStringLiteral("请选择维修配件！"), msg::kInfoCaption, this);
        return;
    }
    printSheet(this, issuePrint(document(), number(), customer->AdvEdit1->text(), customer->AdvEdit2->text(), customer->AdvEdit3->text()),
               true);
}

docservices::SheetTab TF_wx_wxll::ownTab() const { return docservices::SheetTab::Issue; }

// Handles two kinds of row that name their columns differently: a stored issue has Car_NO and
// DW_ID where an estimate has CarNO and C_ID. An estimate begins a new sheet with a fresh number,
// while a stored issue is continued under its id.
bool TF_wx_wxll::reopen(docservices::TF_OpenTempSheet& opener)
{
    const QVariantMap row = opener.currentRow();
    const bool issue = opener.activeTab() == docservices::SheetTab::Issue;
    QString code, plate;
    if (issue) {
        const QString id = row.value(QStringLiteral("id")).toString();
        plate = row.value(QStringLiteral("Car_NO")).toString();
        LoadIssueLines(id, plate);
        // Follows the load for the same reason as EstimateId below: linesChanged clears both ids
        // when no lines come back.
        IssueId = id;
        code = row.value(QStringLiteral("DW_ID")).toString();
    } else {
        restartNumber();
        LoadEstimateParts(row.value(QStringLiteral("id")).toString());
        EstimateId = row.value(QStringLiteral("id")).toString();
        plate = row.value(QStringLiteral("CarNO")).toString();
        code = row.value(QStringLiteral("C_ID")).toString();
    }
    // Only the customer and plate are set from here on; no plate lookup follows, so the lines
    // loaded above stay in place.
    const bool known = reopenCustomer(code, plate);
    // Handler and remark of a stored issue are restored even if its customer is no longer found.
    // The remark comes from the InvoiceNO column.
    if (issue) {
        selectListed(handlerCombo, row.value(QStringLiteral("Personnel_Name")).toString());
        AdvEdit12->setText(row.value(QStringLiteral("InvoiceNO")).toString());
    } else if (known) {
        // The estimate's vehicle, as the dispatch sheet shows it after the same choice.
        showVehicle(plate, row.value(QStringLiteral("C_Type")).toString(), row.value(QStringLiteral("fdjh")).toString(),
                    row.value(QStringLiteral("cjh")).toString());
    }
    return true;
}
