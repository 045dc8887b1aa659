/*
 * Drives the factory repair dialog, where a part sent back is registered on one page and earlier
 * records are listed on the other, and the small dialog that edits one record. The windows hold
 * widgets and key handling; validation, SQL and text rules are left to the factory functions. For
 * an entry, a customer is typed or picked, the chooser panel fills the part boxes from a grid row,
 * and save passes the boxes on and clears them. On the record page query loads the rows, modify
 * copies the current row into the edit dialog, and an accepted edit triggers a fresh query.
 * Whether the chooser panel is visible decides if typing a part code reruns its lists.
 */
#include "sales/factory/FactoryRepairForms.h"

#include "core/DataModule.h"
#include "core/Functions.h"
#include "core/LoginState.h"
#include "docservices/CustomerPicker.h"
#include "platform/MessageBox.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"
#include "platform/reportkit/DateRangeBar.h"
#include "platform/reportkit/QuickRange.h"
#include "platform/reportkit/ReportWindow.h"
#include "sales/factory/FactoryRepairs.h"
#include "platform/grid/DateColumns.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGroupBox>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using grid::Column;
using namespace formkit;

namespace {

// The constructor restores the record grid's layout under this key and done saves it there. Both
// must use the same key, or a saved layout is not found again.
const QString kSection = QStringLiteral("F_fcwx");

// The connection is fetched from the data module on each use, so no window here keeps its own
// copy.
QSqlDatabase conn()
{
    return DM()->ADOConnection1();
}

// Makes a box that code fills and the user cannot edit. Without focus it is also skipped by Tab,
// so the keyboard goes straight from one input to the next.
QLineEdit* shown(QWidget* parent, const QString& name)
{
    QLineEdit* e = edit(parent, name);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

// The two groups; find buttons (when given) sit after the customer name and the part code.
QWidget* buildBoxes(QWidget* owner, RepairBoxes& b, QWidget* customerButton, QWidget* partButton)
{
    // Both constructors call this with themselves as b, so the inherited box pointers are unset
    // until it has run; handlers that use the boxes must be connected afterwards. The page is
    // returned without being placed, and the caller adds it to its own layout.
    auto* page = new QWidget(owner);
    auto* v = new QVBoxLayout(page);
    auto* g1 = new QGroupBox(QStringLiteral("客户信息"), page);
    g1->setObjectName(QStringLiteral("GroupBox1"));
    Rows r1(g1);
    b.AdvEdit1 = edit(g1, QStringLiteral("AdvEdit1"));
    // The edit dialog passes null for both buttons, since customer and part are fixed there. The
    // registration page must create its buttons before this call, because they are laid out in
    // these rows.
    r1.add(QStringLiteral("客户名称："), b.AdvEdit1, customerButton);
    b.AdvEdit2 = r1.edit(QStringLiteral("AdvEdit2"), QStringLiteral("联系人："));
    b.AdvEdit3 = r1.edit(QStringLiteral("AdvEdit3"), QStringLiteral("联系电话："));
    v->addWidget(g1);

    auto* g2 = new QGroupBox(QStringLiteral("选择返厂的配件维修信息"), page);
    g2->setObjectName(QStringLiteral("GroupBox2"));
    Rows r2(g2);
    b.AdvEdit4 = edit(g2, QStringLiteral("AdvEdit4"));
    r2.add(QStringLiteral("配件编号："), b.AdvEdit4, partButton);
    b.AdvEdit9 = shown(g2, QStringLiteral("AdvEdit9"));
    r2.add(QStringLiteral("配件名称："), b.AdvEdit9);
    b.AdvEdit10 = shown(g2, QStringLiteral("AdvEdit10"));
    r2.add(QStringLiteral("单位："), b.AdvEdit10);
    b.AdvEdit11 = shown(g2, QStringLiteral("AdvEdit11"));
    r2.add(QStringLiteral("配件规格："), b.AdvEdit11);
    b.AdvEdit12 = shown(g2, QStringLiteral("AdvEdit12"));
    r2.add(QStringLiteral("品牌："), b.AdvEdit12);
    b.AdvEdit13 = shown(g2, QStringLiteral("AdvEdit13"));
    r2.add(QStringLiteral("产地："), b.AdvEdit13);
    b.DateTimePicker1 = dateEdit(g2, QStringLiteral("DateTimePicker1"));
    b.DateTimePicker1->setDate(reportkit::today());
    r2.add(QStringLiteral("返厂日期："), b.DateTimePicker1);
    b.AdvEdit8 = edit(g2, QStringLiteral("AdvEdit8"));
    // The validator keeps letters and signs out, but a box can still be left empty while typing;
    // days() turns that case into 0.
    b.AdvEdit8->setValidator(new QIntValidator(0, 99999, b.AdvEdit8));
    b.AdvEdit8->setText(QString::number(factory::kDefaultDays));
    r2.add(QStringLiteral("维修时间："), b.AdvEdit8, label(g2, QStringLiteral("Label12"), QStringLiteral("天")));
    b.Memo1 = new QPlainTextEdit(g2);
    b.Memo1->setObjectName(QStringLiteral("Memo1"));
    // Tab leaves the remark instead of inserting a tab character into the stored text.
    b.Memo1->setTabChangesFocus(true);
    b.Memo1->setMaximumHeight(90);
    r2.add(QStringLiteral("维修说明："), b.Memo1);
    v->addWidget(g2);
    // The Enter chain runs from contact to telephone to part code and stops there, because Enter
    // in the part code opens the chooser through TF_fcwx::eventFilter. It starts again at the date
    // and ends in the remark, where Enter makes a new line.
    enterMovesTo(b.AdvEdit2, b.AdvEdit3);
    enterMovesTo(b.AdvEdit3, b.AdvEdit4);
    enterMovesTo(b.DateTimePicker1, b.AdvEdit8);
    enterMovesTo(b.AdvEdit8, b.Memo1);
    return page;
}

// An empty box counts as 0 days, and so does text toInt cannot read. With the validator in place,
// "15" gives 15 and "" gives 0.
int days(const QLineEdit* e)
{
    return e->text().trimmed().isEmpty() ? 0 : e->text().toInt();
}

// Columns for the two chooser grids. The date column is asked for only with the customer's
// purchases, because the query for all parts selects no Date_Time. The field names must match the
// columns selected by the factory queries.
QList<Column> partColumns(bool withDate)
{
    QList<Column> c;
    if (withDate)
        c << Column(QStringLiteral("Date_Time"), QStringLiteral("消费日期")).withWidth(grid::dateTimeWidth());
    c << Column(QStringLiteral("P_ID"), QStringLiteral("配件编码")).withWidth(100)
      << Column(QStringLiteral("P_Name"), QStringLiteral("配件名称")).withWidth(120)
      << Column(QStringLiteral("P_Unit"), QStringLiteral("单位")).withWidth(50)
      << Column(QStringLiteral("P_Type"), QStringLiteral("型号"))
      << Column(QStringLiteral("P_Brand"), QStringLiteral("品牌"))
      << Column(QStringLiteral("P_Address"), QStringLiteral("生产地址")).withWidth(100);
    return c;
}

// Qt reports the main Enter key as Key_Return and the keypad one as Key_Enter, so both are
// accepted. The type is tested first because the cast to QKeyEvent is valid only for key events.
bool isEnter(QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// ------------------------------------------------------------------------------ TF_fcwx

TF_fcwx::TF_fcwx(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_fcwx"));
    setWindowTitle(QStringLiteral("配件返厂维修"));
    resize(960, 640);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // Registration page.
    auto* p1 = new QWidget(PageControl1);
    p1->setObjectName(QStringLiteral("TabSheet1"));
    BitBtn3 = button(p1, QStringLiteral("BitBtn3"), QStringLiteral("查找客户"));
    SpeedButton2 = toolButton(p1, QStringLiteral("SpeedButton2"), QStringLiteral("..."));
    // Fills the box pointers inherited from RepairBoxes. The connections further down depend on
    // them, so this has to come first.
    QWidget* boxes = buildBoxes(p1, *this, BitBtn3, SpeedButton2);
    BitBtn1 = button(p1, QStringLiteral("BitBtn1"), kSaveF5);
    BitBtn2 = exitButton(this, QStringLiteral("BitBtn2"), kExitEsc, p1);

    Panel1 = new QFrame(p1);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    PageControl2 = new QTabWidget(Panel1);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), PageControl2);
    DBGridEh1->setColumns(partColumns(true));
    PageControl2->addTab(DBGridEh1, QStringLiteral("该客户消费过的配件"));
    DBGridEh2 = new grid::DataGrid(QStringLiteral("DBGridEh2"), PageControl2);
    DBGridEh2->setColumns(partColumns(false));
    PageControl2->addTab(DBGridEh2, QStringLiteral("所有配件信息"));
    BitBtn4 = button(Panel1, QStringLiteral("BitBtn4"), QStringLiteral("选中"));
    BitBtn5 = button(Panel1, QStringLiteral("BitBtn5"), QStringLiteral("退出"));
    auto* pv = new QVBoxLayout(Panel1);
    pv->addWidget(PageControl2, 1);
    pv->addLayout(buttonRow({BitBtn4, BitBtn5}));
    // The chooser starts hidden and stays so until openChooser shows it. Its visibility is the
    // only record of its being open: openChooser, the typing handler and the Escape branch all
    // test it.
    Panel1->hide();

    auto* v1 = new QVBoxLayout(p1);
    v1->addWidget(boxes);
    v1->addWidget(Panel1, 1);
    v1->addLayout(buttonRow({BitBtn1, BitBtn2}));
    v1->addStretch();
    PageControl1->addTab(p1, QStringLiteral("配件返厂登记"));

    // Record page.
    auto* p2 = new QWidget(PageControl1);
    p2->setObjectName(QStringLiteral("TabSheet2"));
    dates = new reportkit::DateRangeBar(p2, QStringLiteral("DateTimePicker7"), QStringLiteral("DateTimePicker8"),
                                        QStringLiteral("SpeedButton1"));
    AdvComboBox10 = new QComboBox(p2);
    AdvComboBox10->setObjectName(QStringLiteral("AdvComboBox10"));
    // The customer filter accepts free text as well as a listed name. NoInsert keeps typed
    // fragments from being added to the list when Enter is pressed.
    AdvComboBox10->setEditable(true);
    AdvComboBox10->setInsertPolicy(QComboBox::NoInsert);
    AdvComboBox10->setMinimumWidth(140);
    AdvComboBox10->addItems(factory::customerNames(conn()));
    // Filling the list would otherwise leave the first customer selected, and the first query
    // would be limited to that name. Index -1 with empty text means no customer filter.
    AdvComboBox10->setCurrentIndex(-1);
    AdvComboBox10->setEditText(QString());
    AdvEdit5 = edit(p2, QStringLiteral("AdvEdit5"));
    AdvEdit5->setMinimumWidth(120);
    BitBtn6 = button(p2, QStringLiteral("BitBtn6"), QStringLiteral("查询"));
    auto tool = [p2](const QString& name, const QString& text) { return toolButton(p2, name, text); };
    SpeedButton10 = tool(QStringLiteral("SpeedButton10"), QStringLiteral("导出"));
    SpeedButton12 = tool(QStringLiteral("SpeedButton12"), QStringLiteral("打印"));
    SpeedButton13 = tool(QStringLiteral("SpeedButton13"), QStringLiteral("退出"));
    SpeedButton14 = tool(QStringLiteral("SpeedButton14"), QStringLiteral("修改"));
    DBGridEh3 = new grid::DataGrid(QStringLiteral("DBGridEh3"), p2);
    // P_Unit and P_Brand are hidden here, yet modify reads them to fill the edit dialog, so they
    // must stay in the row data. The same holds for id, which has no column at all.
    DBGridEh3->setColumns(
        {Column(QStringLiteral("Date_Time"), QStringLiteral("返厂日期")).withWidth(90).footerLabel(QStringLiteral("记录数：")),
         Column(QStringLiteral("DW_Name"), QStringLiteral("客户名称")).withWidth(120).footerCount(),
         Column(QStringLiteral("Linkman"), QStringLiteral("联系人")),
         Column(QStringLiteral("Tel"), QStringLiteral("联系电话")).withWidth(100),
         Column(QStringLiteral("P_ID"), QStringLiteral("配件编码")).withWidth(100),
         Column(QStringLiteral("P_Name"), QStringLiteral("配件名称")).withWidth(120),
         Column(QStringLiteral("P_Unit"), QStringLiteral("单位")).hidden(),
         Column(QStringLiteral("P_Type"), QStringLiteral("型号")),
         Column(QStringLiteral("P_Brand"), QStringLiteral("品牌")).hidden(),
         Column(QStringLiteral("P_Address"), QStringLiteral("生产地址")).withWidth(100),
         Column(QStringLiteral("WX_Date"), QStringLiteral("维修时间")).withWidth(60),
         Column(QStringLiteral("WX_ZT"), QStringLiteral("维修状态")),
         Column(QStringLiteral("WX_BZ"), QStringLiteral("维修说明")).withWidth(220)});
    m_records = new grid::RowsModel(this);
    // The model names its values by position, so this list has to follow the order in which
    // factory::recordRows fills a row.
    m_records->setFields(factory::recordFields());
    DBGridEh3->setModel(m_records);
    QMenu* menu = DBGridEh3->popupMenu();
    // The edit command goes in front of the grid's own menu entries. If the menu were empty,
    // value(0) would give null and insertAction would simply append. The next line relies on the
    // new action being first.
    menu->insertAction(menu->actions().value(0), new QAction(QStringLiteral("修改"), menu));
    connect(menu->actions().first(), &QAction::triggered, this, &TF_fcwx::modify);
    reportkit::ReportWindow::addExportPrint(DBGridEh3, SpeedButton10, SpeedButton12);
    // Restoring comes after setColumns because the saved layout applies to the columns defined
    // there.
    DBGridEh3->restoreLayout(kSection);

    auto* v2 = new QVBoxLayout(p2);
    v2->addLayout(row({dates, label(p2, QStringLiteral("Label20"), QStringLiteral("客户名称：")), AdvComboBox10,
                       label(p2, QStringLiteral("Label21"), QStringLiteral("配件名称：")), AdvEdit5, BitBtn6},
                      {SpeedButton10, SpeedButton12, SpeedButton13, SpeedButton14}));
    v2->addWidget(DBGridEh3, 1);
    PageControl1->addTab(p2, QStringLiteral("配件返厂记录"));
    (new QVBoxLayout(this))->addWidget(PageControl1);

    // Registration keys and actions.
    connect(BitBtn3, &QPushButton::clicked, this, &TF_fcwx::findCustomer);
    connect(SpeedButton2, &QToolButton::clicked, this, &TF_fcwx::openChooser);
    connect(BitBtn1, &QPushButton::clicked, this, &TF_fcwx::save);
    connect(BitBtn4, &QPushButton::clicked, this, &TF_fcwx::takePart);
    connect(BitBtn5, &QPushButton::clicked, this, &TF_fcwx::closeChooser);
    enterMovesTo(AdvEdit1, AdvEdit2);
    // The filter catches Enter in the part code before the line edit sees it and opens the
    // chooser.
    AdvEdit4->installEventFilter(this);
    // textEdited is sent for typing but not for setText, so filling or clearing this box from code
    // does not rerun the queries. While the chooser is closed, typing costs no query either.
    connect(AdvEdit4, &QLineEdit::textEdited, this, [this] {
        if (Panel1->isVisible())
            runChooser();
    });
    // Enter, Escape and a double click work alike in both chooser grids; takePart finds out for
    // itself which page is showing.
    for (grid::DataGrid* g : {DBGridEh1, DBGridEh2}) {
        g->view()->installEventFilter(this);
        connect(g->view(), &QTableView::doubleClicked, this, &TF_fcwx::takePart);
    }
    // F5 belongs to the dialog as a whole, so the page is tested first: on the record page it must
    // not save a registration the user cannot see. Going through the button's click uses the same
    // path as the mouse.
    onKey(this, QKeySequence(Qt::Key_F5), [this] {
        if (PageControl1->currentIndex() == 0)
            BitBtn1->click();
    });

    // Record list.
    connect(dates, &reportkit::DateRangeBar::rangeChosen, this, &TF_fcwx::query);
    connect(BitBtn6, &QPushButton::clicked, this, &TF_fcwx::query);
    enterMovesTo(AdvComboBox10, AdvEdit5);
    enterClicks(AdvEdit5, BitBtn6);
    connect(SpeedButton10, &QToolButton::clicked, this, &TF_fcwx::exportRecords);
    connect(SpeedButton12, &QToolButton::clicked, this, &TF_fcwx::printRecords);
    connect(SpeedButton13, &QToolButton::clicked, this, &QDialog::reject);
    connect(SpeedButton14, &QToolButton::clicked, this, &TF_fcwx::modify);
    connect(DBGridEh3->view(), &QTableView::doubleClicked, this, &TF_fcwx::modify);

    PageControl1->setCurrentIndex(0);
    AdvEdit1->setFocus();
}

// Opens the customer picker with the name typed so far. Cancelling leaves the boxes untouched;
// accepting overwrites name, telephone and contact and moves on to the part code. The picker is a
// local object, so its chosen row has to be read before this method returns.
void TF_fcwx::findCustomer()
{
    TF_SelectKh picker(this);
    picker.AdvEdit1->setText(AdvEdit1->text());
    picker.SpeedButton6Click();
    const int result = picker.exec();
    activateWindow(); // keys (F5) come back here once the picker is gone
    if (result != QDialog::Accepted)
        return;
    AdvEdit1->setText(picker.value(QStringLiteral("C_Name")).toString());
    AdvEdit3->setText(picker.value(QStringLiteral("C_Tel")).toString());
    AdvEdit2->setText(picker.value(QStringLiteral("C_Linkman")).toString());
    AdvEdit4->setFocus();
}

// Reloads both chooser lists from the current boxes, using the part code text as a search text.
// Without a customer there are no purchases to show, so that grid loses its model instead of being
// queried. Both loads share one try block: an error in the first shows a message and leaves the
// second list as it was.
void TF_fcwx::runChooser()
{
    const QString text = AdvEdit4->text();
    const QString customer = AdvEdit1->text().trimmed();
    try {
        if (customer.isEmpty()) {
            DBGridEh1->setModel(nullptr);
        } else {
            factory::boughtParts(*DBGridEh1, conn(), customer, text);
        }
        factory::allParts(*DBGridEh2, conn(), text);
    } catch (const std::exception& e) {
        msg::info(errorText(e), msg::kInfoCaption, this);
    }
}

// Runs for the find button and for Enter in the part code. If the chooser is already open, only
// its lists are renewed, and the page and focus stay where the user has them.
void TF_fcwx::openChooser()
{
    // Visibility is read before anything else, since the later steps show the panel and the
    // distinction would be lost.
    const bool wasHidden = !Panel1->isVisible();
    runChooser();
    if (!wasHidden)
        return;
    Panel1->show();
    PageControl2->setCurrentIndex(0);
    DBGridEh1->view()->setFocus();
    // Row 0 is made current in both grids, so Enter can take the first hit at once, also after
    // changing to the other page. An empty list is skipped.
    if (DBGridEh1->rowCount() > 0)
        DBGridEh1->setCurrentRow(0);
    if (DBGridEh2->rowCount() > 0)
        DBGridEh2->setCurrentRow(0);
}

// Copies the chosen row into the part boxes; reached from the button, a double click and Enter in
// a grid. With no rows or no current row it does nothing and the chooser stays open. The name set
// here is what factory::check later looks for.
void TF_fcwx::takePart()
{
    grid::DataGrid* g = PageControl2->currentIndex() == 0 ? DBGridEh1 : DBGridEh2;
    if (g->rowCount() == 0 || g->currentRow() < 0)
        return;
    AdvEdit9->setText(g->currentValue(QStringLiteral("P_Name")).toString());
    AdvEdit10->setText(g->currentValue(QStringLiteral("P_Unit")).toString());
    AdvEdit11->setText(g->currentValue(QStringLiteral("P_Type")).toString());
    AdvEdit12->setText(g->currentValue(QStringLiteral("P_Brand")).toString());
    AdvEdit13->setText(g->currentValue(QStringLiteral("P_Address")).toString());
    closeChooser();
    // Reading the grid after closeChooser works because closing only hides the panel and leaves
    // the models in place. With the chooser hidden, the change of code also starts no new search.
    AdvEdit4->setText(g->currentValue(QStringLiteral("P_ID")).toString());
    Memo1->setFocus();
}

void TF_fcwx::closeChooser()
{
    Panel1->hide();
}

bool TF_fcwx::save()
{
    // Runs before any box is read; if it returns false, the save ends with nothing collected or
    // written.
    if (!takeEdit(this))
        return false;
    factory::Registration r;
    r.customer = AdvEdit1->text();
    r.linkman = AdvEdit2->text();
    r.tel = AdvEdit3->text();
    r.partId = AdvEdit4->text();
    r.partName = AdvEdit9->text();
    r.date = DateTimePicker1->date();
    r.days = days(AdvEdit8);
    r.remark = Memo1->toPlainText();
    // Checking here lets the form show the refusal and place the cursor. Besides None there are
    // two refusals, so whatever is not a missing customer is a missing part and sends focus to the
    // part code. registerRepair repeats the same check by throwing.
    if (const factory::Refusal refused = factory::check(r); refused != factory::Refusal::None) {
        msg::info(factory::refusalText(refused), msg::kInfoCaption, this);
        (refused == factory::Refusal::NoCustomer ? AdvEdit1 : AdvEdit4)->setFocus();
        return false;
    }
    // The boxes are cleared only once guardedSave has returned true. After a failure the typed
    // values remain and the user can try again.
    if (!guardedSave(this, [&] { factory::registerRepair(conn(), r, loginState().UserName); }))
        return false;
    clearEntry();
    msg::info(QStringLiteral("保存完成！"), msg::kInfoCaption, this);
    AdvEdit1->setFocus();
    return true;
}

// Prepares the page for the next registration. Date and repair time go back to their defaults
// instead of becoming blank, matching what buildBoxes sets at the start.
void TF_fcwx::clearEntry()
{
    for (QLineEdit* e : {AdvEdit1, AdvEdit2, AdvEdit3, AdvEdit4, AdvEdit9, AdvEdit10, AdvEdit11, AdvEdit12, AdvEdit13})
        e->clear();
    Memo1->clear();
    DateTimePicker1->setDate(reportkit::today());
    AdvEdit8->setText(QString::number(factory::kDefaultDays));
    closeChooser();
}

// Loads the record list from the date range, customer and part boxes. It serves the query button,
// a newly chosen range and the reload after an edit, so it reads the filters afresh each time.
void TF_fcwx::query()
{
    const factory::RecordFilter f{dates->from(), dates->to(), AdvComboBox10->currentText(), AdvEdit5->text()};
    waiting([&] {
        // Grid filters set on the previous result are dropped first, so they do not hide rows of
        // the new one.
        DBGridEh3->clearFilters();
        m_records->setRows(factory::recordRows(conn(), f));
    }, [this](const QString& text) { msg::info(text, msg::kInfoCaption, this); });
}

// Opens the edit dialog on the current record; the toolbar, the context menu and a double click
// all come here. The dialog is filled from the grid row without another query, and does nothing to
// the list unless it is accepted.
void TF_fcwx::modify()
{
    if (DBGridEh3->rowCount() == 0 || DBGridEh3->currentRow() < 0)
        return;
    auto value = [this](const char* field) { return DBGridEh3->currentValue(QLatin1String(field)).toString(); };
    // The id is taken before the dialog runs, because after the reload the current row may be a
    // different record.
    const qint64 id = DBGridEh3->currentValue(QStringLiteral("id")).toLongLong();
    TF_fcwx_xg dialog(this);
    dialog.RecordId = id;
    dialog.AdvEdit1->setText(value("DW_Name"));
    dialog.AdvEdit2->setText(value("Linkman"));
    dialog.AdvEdit3->setText(value("Tel"));
    dialog.AdvEdit4->setText(value("P_ID"));
    dialog.AdvEdit9->setText(value("P_Name"));
    dialog.AdvEdit10->setText(value("P_Unit"));
    dialog.AdvEdit11->setText(value("P_Type"));
    dialog.AdvEdit12->setText(value("P_Brand"));
    dialog.AdvEdit13->setText(value("P_Address"));
    // Only the first ten characters are parsed, which is the length of yyyy-MM-dd, so a time of
    // day following the date would not make the parse fail.
    dialog.DateTimePicker1->setDate(QDate::fromString(value("Date_Time").left(10), QStringLiteral("yyyy-MM-dd")));
    dialog.AdvEdit8->setText(value("WX_Date"));
    // The remark in the model has already been through shownRemark. editRepair compares against
    // that same form to tell whether the user changed the text.
    dialog.Memo1->setPlainText(value("WX_BZ"));
    // Any state other than the repairing text selects the second button, so one of the two is
    // always set.
    const bool repairing = value("WX_ZT") == factory::kRepairing;
    dialog.RadioButton1->setChecked(repairing);
    dialog.RadioButton2->setChecked(!repairing);
    const int result = dialog.exec();
    activateWindow();
    if (result != QDialog::Accepted)
        return;
    // The reload replaces the rows, so the edited record is looked up again by id. If the new date
    // puts it outside the chosen range, no row matches and the loop selects nothing.
    query();
    for (int r = 0; r < DBGridEh3->rowCount(); ++r) {
        if (DBGridEh3->value(r, QStringLiteral("id")).toLongLong() == id) {
            DBGridEh3->setCurrentRow(r);
            break;
        }
    }
}

void TF_fcwx::exportRecords()
{
    reportkit::ReportWindow::exportGrid(DBGridEh3);
}

void TF_fcwx::printRecords()
{
    if (DBGridEh3->rowCount() == 0)
        return;
    reportkit::ReportWindow::printGrid(DBGridEh3, QStringLiteral("配件返厂维修记录"));
}

// accept, reject and closing the window all pass through done, which makes it the one place to
// save the grid layout. The save comes before QDialog::done, and an exception from it is
// swallowed.
void TF_fcwx::done(int r)
{
    try {
        DBGridEh3->saveLayout(kSection);
    } catch (const std::exception&) {
        // a layout that cannot be written does not keep the window open
    }
    QDialog::done(r);
}

// Watches the part code box and the two chooser grids. Returning true consumes the key; an Enter
// passed on could reach the dialog and press its default button.
bool TF_fcwx::eventFilter(QObject* watched, QEvent* event)
{
    if (isEnter(event)) {
        if (watched == AdvEdit4) {
            openChooser();
            return true;
        }
        if (watched == DBGridEh1->view() || watched == DBGridEh2->view()) {
            takePart();
            return true;
        }
    }
    // Escape in a chooser grid closes just the chooser and returns to the part code. Passed on, it
    // could close the whole dialog and lose the entry.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
        && Panel1->isVisible() && (watched == DBGridEh1->view() || watched == DBGridEh2->view())) {
        closeChooser();
        AdvEdit4->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ------------------------------------------------------------------------------ TF_fcwx_xg

TF_fcwx_xg::TF_fcwx_xg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_fcwx_xg"));
    setWindowTitle(QStringLiteral("修改信息"));
    // Reuses the registration boxes without find buttons. modify fills them after construction and
    // before exec.
    QWidget* boxes = buildBoxes(this, *this, nullptr, nullptr);
    // These identify the record and are locked, as the other part boxes already are. What stays
    // editable is what factory::Edit carries: date, repair time and remark, along with the state
    // from the radio buttons.
    for (QLineEdit* e : {AdvEdit1, AdvEdit2, AdvEdit3, AdvEdit4}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
    }
    // The captions are the same constants that are stored as the record's state. Both buttons
    // share this dialog as parent, so Qt keeps them mutually exclusive.
    RadioButton1 = new QRadioButton(factory::kRepairing, this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(factory::kRepaired, this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton1->setChecked(true);
    BitBtn1 = button(this, QStringLiteral("BitBtn1"), kSaveF5);
    BitBtn2 = exitButton(this, QStringLiteral("BitBtn2"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(boxes);
    v->addLayout(row({RadioButton1, RadioButton2}, {BitBtn1, BitBtn2}));
    connect(BitBtn1, &QPushButton::clicked, this, &TF_fcwx_xg::save);
    onKey(this, QKeySequence(Qt::Key_F5), BitBtn1);
}

// RecordId must have been set by the caller. accept is reached only after a successful write, and
// it is the accepted result that makes modify reload the list; a failure leaves the dialog open
// with its values.
bool TF_fcwx_xg::save()
{
    if (!takeEdit(this))
        return false;
    const factory::Edit e{RecordId, DateTimePicker1->date(), days(AdvEdit8), Memo1->toPlainText(), RadioButton2->isChecked()};
    // The current day is passed in because editRepair writes it into the remark when the repair is
    // marked as done.
    if (!guardedSave(this, [&] { factory::editRepair(conn(), e, reportkit::today()); }))
        return false;
    accept();
    return true;
}

// Focus is set after the base class has handled showing, and goes to the remark, as the customer
// and part boxes take none.
void TF_fcwx_xg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Memo1->setFocus();
}

namespace factory {

// Only the main window is registered. The edit dialog needs a record and is opened from modify.
void registerFactoryRepairs(functions::Registry& r)
{
    r.registerForm(QStringLiteral("TF_fcwx"), [](QWidget* p) { return new TF_fcwx(p); });
}

} // namespace factory
