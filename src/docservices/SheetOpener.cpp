/*
 * Builds two modal dialogs: one lists stored documents by tab and filter, the other picks lines
 * and quantities from one of them. A query refills the visible tabs, and the active tab's current
 * row then drives the detail grids below. Choosing a draft, receipt or sale first copies its lines
 * into working rows kept under the operator's login name, and the second dialog reads and edits
 * those rows directly in the database. An OK there closes the first dialog with OK too, while a
 * cancel clears the working rows and leaves the list open. Database errors in the handlers end in
 * a message box through guarded().
 */
#include "docservices/SheetOpener.h"

#include "core/DataModule.h"
#include "core/LoginState.h"
#include "core/Rights.h"
#include "docservices/Drafts.h"
#include "platform/Db.h"
#include "platform/MessageBox.h"
#include "platform/Money.h"
#include "platform/QuickDates.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/DateColumns.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace docservices {

using grid::Column;
using money::Fixed4;

namespace {

QSqlDatabase conn() { return DM()->ADOConnection1(); }

// Field names are plain Latin-1, while titles are UTF-8 literals and must go through fromUtf8 to
// keep the Chinese text intact.
Column col(const char* field, const char* title, int decimals = -1)
{
    return Column(QString::fromLatin1(field), QString::fromUtf8(title), decimals);
}

// Only the heading of the counterpart column varies. The field stays Provide_Name even when
// customerSide() asks for a customer heading, so the rows need no second shape.
QList<Column> draftColumns(const QString& counterpartTitle)
{
    return {col("id", "单据号").withWidth(130), col("Date_Time", "日期").withWidth(grid::dateTimeWidth()),
            Column(QStringLiteral("Provide_Name"), counterpartTitle).withWidth(160), col("Personnel_Name", "经办人"),
            col("zsl", "配件总数", 3), col("zje", "单据总额", 2), col("SaveZT", "是否已过账").asCheckBox(),
            col("dj_bz", "备注").withWidth(160)};
}

// The field names must match what the tab's query delivers, and they differ between tabs: the
// plate is CarNO for estimates but Car_NO for parts issue, and the customer is C_Name in one list
// and DW_Name in another.
QList<Column> tabColumns(SheetTab tab)
{
    switch (tab) {
    case SheetTab::Drafts:
        return draftColumns(QStringLiteral("供货商名称"));
    case SheetTab::Receipts:
        return {col("id", "单据号").withWidth(150), col("Date_Time", "进货日期").withWidth(grid::dateTimeWidth()),
                col("Provide_Name", "供货商名称").withWidth(160), col("W_Name", "仓库名称"), col("Personnel_Name", "经办人"),
                col("bz", "备注").withWidth(160)};
    case SheetTab::Sales:
        return {col("id", "单据号").withWidth(150), col("Date_Time", "进货日期").withWidth(grid::dateTimeWidth()),
                col("C_Name", "客户名称").withWidth(160), col("W_Name", "仓库名称"), col("Personnel_Name", "经办人"),
                col("bz", "备注").withWidth(160)};
    case SheetTab::Estimates:
        return {col("id", "单据号").withWidth(150), col("Date_Time", "日期").withWidth(grid::dateTimeWidth()), col("C_Name", "客户名称"),
                col("CarNO", "车牌号码"), col("C_Type", "车型"), col("Personnel_Name", "经办人"), col("pj_je", "配件估价", 2),
                col("wx_je", "维修估价", 2), col("Other_je", "其它费用", 2), col("zje", "费用合计", 2)};
    case SheetTab::Dispatch:
        return {col("id", "单据号").withWidth(150), col("Date_Time", "日期").withWidth(grid::dateTimeWidth()), col("C_Name", "客户名称"),
                col("CarNO", "车牌号码"), col("C_Type", "车型"), col("Personnel_Name", "经办人"), col("wx_je", "维修费用", 2),
                col("bz", "备注").withWidth(160)};
    case SheetTab::Issue:
        return {col("id", "单据号").withWidth(150), col("Date_Time", "日期").withWidth(grid::dateTimeWidth()), col("DW_Name", "客户名称"),
                col("Car_NO", "车牌号码"), col("Personnel_Name", "经办人"), col("W_Name", "领料仓库"),
                col("pj_je", "领料金额", 2), col("InvoiceNO", "备注")};
    case SheetTab::ReverseSettled:
        return {col("id", "单据号").withWidth(150), col("Date_Time", "日期").withWidth(grid::dateTimeWidth()), col("C_Name", "客户名称"),
                col("CarNO", "车牌号码"), col("C_Type", "车型"), col("Personnel_Name", "经办人"), col("WX_je", "维修费用", 2),
                col("PJ_je", "配件金额", 2)};
    }
    // Reached only by a value that none of the cases names; the grid then gets no columns.
    return {};
}

// The part lines of the current document: the sums of price, quantity and amount; an estimate's
// as the estimate sums its parts, quantity and amount (a sum of unit prices says nothing).
QList<Column> partLineColumns(bool sumPrices)
{
    // Built apart from the list because the footer sum has to be set before the column is copied
    // into the returned list.
    Column price = col("DJ", "单价", 2);
    if (sumPrices)
        price.footerSum();
    return {col("p_id", "配件编号").footerLabel(QStringLiteral("记录数：")), col("P_Name", "配件名称").withWidth(160).footerCount(),
            col("P_Unit", "单位"), col("p_type", "规格"), price, col("dzl", "折扣率", 2), col("sl", "数量", 3).footerSum(),
            col("zje", "总金额", 2).footerSum()};
}

// Both title arrays are indexed by the numeric value of SheetTab, so their order must follow the
// enum. Index 3, for example, gives the estimate tab its title here and its detail title below.
const char* const kTabTitles[kSheetTabCount] = {"临时保存单据", "进货单", "销售单", "估价单", "派工单", "领料单", "反结账单据"};
const char* const kDetailTitles[kSheetTabCount] = {"临时保存单据明细", "进货单据明细", "销售单据明细", "估价单明细",
                                                   "派工单明细",       "领料单明细",   "反结账单明细"};

// The right to reopen drafts of a kind: U_Purchase 9 and 11, U_Sale 10 and 12.
rights::Right draftRight(int sheetKind)
{
    // Kinds outside 2 to 5 get a default-constructed right. Repair drafts, kind 6, take this path,
    // and SpeedButton2Click() passes that empty right to rights::check().
    switch (sheetKind) {
    case 2: return {rights::U_Purchase, 9};
    case 3: return {rights::U_Purchase, 11};
    case 4: return {rights::U_Sale, 10};
    case 5: return {rights::U_Sale, 12};
    default: return {};
    }
}

// Qt reports the main key as Key_Return and the keypad key as Key_Enter, so both have to be
// tested.
bool isEnter(QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(e)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Database errors of a handler are shown and the window stays open.
template <class Work>
void guarded(QWidget* parent, Work&& work)
{
    // Only db::DbError is caught; other exceptions pass through. A return inside work leaves just
    // the lambda, and the statements after guarded() run after an error as well, so callers must
    // not assume there that the work succeeded.
    try {
        work();
    } catch (const db::DbError& e) {
        msg::info(e.text(), msg::kInfoCaption, parent);
    }
}

} // namespace

// ----------------------------------------------------------------------------- the opener

TF_OpenTempSheet::TF_OpenTempSheet(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_OpenTempSheet"));
    setWindowTitle(QStringLiteral("打开单据"));
    resize(980, 640);

    auto* group = new QGroupBox(QStringLiteral("查询条件"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    AdvEdit1 = formkit::edit(group, QStringLiteral("AdvEdit1"));
    Label1 = formkit::label(group, QStringLiteral("Label1"), QStringLiteral("供货商："));
    AdvComboBox1 = new QComboBox(group);
    AdvComboBox1->setObjectName(QStringLiteral("AdvComboBox1"));
    AdvComboBox2 = new QComboBox(group);
    AdvComboBox2->setObjectName(QStringLiteral("AdvComboBox2"));
    // Editable boxes let the operator type a name that is not offered, and NoInsert keeps such
    // typed text from being added to the list.
    for (QComboBox* c : {AdvComboBox1, AdvComboBox2}) {
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setMinimumWidth(150);
        // The names a caller gives are offered; they filter nothing until the operator picks one.
        connect(c->model(), &QAbstractItemModel::rowsInserted, this, [this, c] {
            // A combo box selects the first item inserted into it while it is empty, which would
            // silently become a filter. Before the window is shown that selection is undone;
            // afterwards the operator's choice is left alone.
            if (!m_shown)
                c->setCurrentIndex(-1);
        });
    }
    CheckBox1 = formkit::check(group, QStringLiteral("CheckBox1"), QStringLiteral("查询时间"));
    DateTimePicker1 = formkit::dateEdit(group, QStringLiteral("DateTimePicker1"));
    DateTimePicker2 = formkit::dateEdit(group, QStringLiteral("DateTimePicker2"));
    SpeedButton1 = formkit::toolButton(group, QStringLiteral("SpeedButton1"), QStringLiteral("..."));
    SpeedButton1->setToolTip(QStringLiteral("更多查询"));
    CheckBox2 = formkit::check(group, QStringLiteral("CheckBox2"), QStringLiteral("显示已过账单据"));
    SpeedButton6 = formkit::toolButton(group, QStringLiteral("SpeedButton6"), QStringLiteral("查询"));
    SpeedButton2 = formkit::toolButton(group, QStringLiteral("SpeedButton2"), QStringLiteral("选中"));
    SpeedButton4 = formkit::toolButton(group, QStringLiteral("SpeedButton4"), QStringLiteral("删除"));
    SpeedButton3 = formkit::toolButton(group, QStringLiteral("SpeedButton3"), formkit::kExit);
    // Disabled at the start to match a date filter that is off; the toggled handler of CheckBox1
    // further down switches the three together.
    for (QWidget* w : {static_cast<QWidget*>(DateTimePicker1), static_cast<QWidget*>(DateTimePicker2),
                       static_cast<QWidget*>(SpeedButton1)})
        w->setEnabled(false);

    auto* presets = new QMenu(SpeedButton1);
    presets->setObjectName(QStringLiteral("PopupMenu2"));
    // Each text is both the menu caption and the key handed to applyDatePreset(), so changing a
    // caption also changes what datetext::quickRange() receives.
    for (const char* p : {"今天", "昨天", "本周", "本月", "本年", "所有"}) {
        const QString name = QString::fromUtf8(p);
        presets->addAction(name, this, [this, name] { applyDatePreset(name); });
    }
    SpeedButton1->setMenu(presets);
    SpeedButton1->setPopupMode(QToolButton::InstantPopup);

    auto* filters = new QGridLayout(group);
    filters->addWidget(formkit::label(group, QStringLiteral("Label5"), QStringLiteral("单据号：")), 0, 0);
    filters->addWidget(AdvEdit1, 0, 1);
    filters->addWidget(Label1, 0, 2);
    filters->addWidget(AdvComboBox1, 0, 3);
    filters->addWidget(formkit::label(group, QStringLiteral("Label6"), QStringLiteral("经办人：")), 0, 4);
    filters->addWidget(AdvComboBox2, 0, 5);
    auto* dates = new QHBoxLayout;
    dates->addWidget(CheckBox1);
    dates->addWidget(DateTimePicker1);
    dates->addWidget(formkit::label(group, QStringLiteral("Label7"), QStringLiteral("至")));
    dates->addWidget(DateTimePicker2);
    dates->addWidget(SpeedButton1);
    dates->addSpacing(16);
    dates->addWidget(CheckBox2);
    dates->addStretch(1);
    for (QToolButton* b : {SpeedButton6, SpeedButton2, SpeedButton4, SpeedButton3})
        dates->addWidget(b);
    filters->addLayout(dates, 1, 0, 1, 6);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The drafts list gets a model owned by this window, which fill() loads with setRows(). The
    // other lists are passed whole to sheetList() instead.
    m_drafts = new grid::RowsModel(this);
    m_drafts->setFields(draftFields());
    for (int t = 0; t < kSheetTabCount; ++t) {
        auto* g = new grid::DataGrid(QStringLiteral("DBGridEh%1").arg(t + 1), PageControl1);
        g->setColumns(tabColumns(SheetTab(t)));
        if (t == 0)
            g->setModel(m_drafts);
        m_lists[size_t(t)] = g;
        // Asked once per tab and remembered, so that setTabShown() can refuse a tab without its
        // table and needs no further query.
        m_exists[size_t(t)] = sheetTableExists(conn(), SheetTab(t));
        PageControl1->addTab(g, QString::fromUtf8(kTabTitles[t]));
        // Tabs 0 to 3, drafts to estimates, start visible if their table exists. Dispatch, issue
        // and reverse-settled stay hidden until a caller asks for them with setTabShown().
        PageControl1->setTabVisible(t, t <= int(SheetTab::Estimates) && m_exists[size_t(t)]);
        QMenu* menu = g->popupMenu();
        menu->addSeparator();
        menu->addAction(QStringLiteral("选中"), this, [this] { SpeedButton2Click(); });
        menu->addAction(QStringLiteral("删除"), this, [this] { SpeedButton4Click(); });
        connect(g->view(), &QTableView::doubleClicked, this, [this] { SpeedButton2Click(); });
        connect(g->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this, t] {
            // A query moves the current row in each tab it fills, including those in the
            // background. Without this test each of them would reload the detail grids with lines
            // that do not belong to the tab in view.
            if (activePage() == t)
                showLines();
        });
        // Lets eventFilter() see Enter before the table view handles it.
        g->view()->installEventFilter(this);
    }
    // The named members point to the same grids as m_lists: DBGridEh1 is index 0 and DBGridEh7 is
    // index 6. The array serves lookups by tab, the names serve callers.
    DBGridEh1 = m_lists[0];
    DBGridEh2 = m_lists[1];
    DBGridEh3 = m_lists[2];
    DBGridEh4 = m_lists[3];
    DBGridEh5 = m_lists[4];
    DBGridEh6 = m_lists[5];
    DBGridEh7 = m_lists[6];
    // Done before currentChanged is connected, because showLines() uses the labels and detail
    // grids that are created only after this point.
    PageControl1->setCurrentIndex(0);

    Label2 = formkit::label(this, QStringLiteral("Label2"), QString::fromUtf8(kDetailTitles[0]));
    Label3 = formkit::label(this, QStringLiteral("Label3"), QStringLiteral("单据号："));
    Label4 = formkit::label(this, QStringLiteral("Label4"), QString());
    DBGridEh8 = new grid::DataGrid(QStringLiteral("DBGridEh8"), this);
    // m_pricesSummed starts as true, and these columns are built from it, so showLines() has to
    // rebuild them only when the flag changes.
    DBGridEh8->setColumns(partLineColumns(m_pricesSummed));
    // Labour lines under their own titles and sums, beside the part lines.
    DBGridEh9 = new grid::DataGrid(QStringLiteral("DBGridEh9"), this);
    DBGridEh9->setColumns({col("p_id", "维修项目代码").footerLabel(QStringLiteral("记录数：")),
                           col("P_Name", "维修项目名称").withWidth(160).footerCount(), col("DJ", "每工时收费", 2),
                           col("sl", "标准工时", 2).footerSum(), col("dzl", "折扣率", 2), col("zje", "工时费", 2).footerSum()});
    DBGridEh9->hide();
    auto* status = formkit::label(this, QStringLiteral("StatusBar1"), QStringLiteral("  F2-查询 F3-选中 F4-删除 Esc-退出"));

    auto* root = new QVBoxLayout(this);
    root->addWidget(group);
    root->addWidget(PageControl1, 3);
    root->addLayout(formkit::row({Label2, Label3, Label4}, {}));
    auto* details = new QHBoxLayout;
    details->addWidget(DBGridEh8, 3);
    details->addWidget(DBGridEh9, 2);
    root->addLayout(details, 2);
    root->addWidget(status);

    connect(SpeedButton6, &QToolButton::clicked, this, [this] { SpeedButton6Click(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
    connect(SpeedButton3, &QToolButton::clicked, this, &QDialog::reject);
    // toggled also fires when code sets the box, so the date fields follow it in either case.
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool on) {
        DateTimePicker1->setEnabled(on);
        DateTimePicker2->setEnabled(on);
        SpeedButton1->setEnabled(on);
    });
    // clicked fires only for an action of the operator. A caller can therefore preset this box
    // without starting a query before the window is ready.
    connect(CheckBox2, &QCheckBox::clicked, this, [this] { SpeedButton6Click(); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { showLines(); });
    // Esc has no entry here because QDialog itself turns it into reject().
    formkit::onKey(this, QKeySequence(Qt::Key_F2), SpeedButton6);
    formkit::onKey(this, QKeySequence(Qt::Key_F3), SpeedButton2);
    formkit::onKey(this, QKeySequence(Qt::Key_F4), SpeedButton4);
    // Enter walks from the document number to the counterpart, then to the handler, and from there
    // starts the query, so a search can be done from the keyboard alone.
    formkit::enterMovesTo(AdvEdit1, AdvComboBox1);
    formkit::enterMovesTo(AdvComboBox1, AdvComboBox2);
    formkit::enterClicks(AdvComboBox2, SpeedButton6);
}

void TF_OpenTempSheet::setTabShown(SheetTab tab, bool shown)
{
    PageControl1->setTabVisible(int(tab), shown && m_exists[size_t(tab)]);
}

// Asks the tab widget itself, so a tab that a caller hid directly through PageControl1 is also
// left out of the query in SpeedButton6Click().
bool TF_OpenTempSheet::tabShown(SheetTab tab) const { return PageControl1->isTabVisible(int(tab)); }

void TF_OpenTempSheet::customerSide()
{
    Label1->setText(QStringLiteral("客户名称："));
    // Replaces the whole column set, since the heading is part of the column definition; the rows
    // in m_drafts are not touched.
    DBGridEh1->setColumns(draftColumns(QStringLiteral("客户名称")));
}

void TF_OpenTempSheet::fillRepairLists(const QComboBox* handlers)
{
    // Names are appended and nothing is cleared, so a second call would list them twice. Call it
    // before the window is shown, while the rowsInserted handler still keeps both boxes blank.
    for (int i = 0; i < handlers->count(); ++i)
        AdvComboBox2->addItem(handlers->itemText(i));
    AdvComboBox1->addItems(activeCustomerNames(DM()->ADOConnection1()));
}

SheetFilter TF_OpenTempSheet::filter() const
{
    SheetFilter f;
    // currentText() is used for the boxes below, so a typed name counts as much as a picked one.
    f.number = AdvEdit1->text();
    f.counterpart = AdvComboBox1->currentText();
    f.handler = AdvComboBox2->currentText();
    // With the box off, from and to keep the values of a fresh SheetFilter, whatever the disabled
    // date fields show.
    if (CheckBox1->isChecked()) {
        f.from = DateTimePicker1->date();
        f.to = DateTimePicker2->date();
    }
    f.showUsedUp = CheckBox2->isChecked();
    return f;
}

void TF_OpenTempSheet::fill(SheetTab tab)
{
    grid::DataGrid* g = list(tab);
    const SheetFilter f = filter();
    if (tab == SheetTab::Drafts) {
        // SheetKind is read at each fill, so a caller has to set it before the first query; a
        // later change shows only after the next one.
        m_drafts->setRows(draftRows(conn(), SheetKind, f));
    } else {
        sheetList(*g, conn(), tab, f);
    }
    // Choosing and deleting need a current row, so the first one is selected. On the active tab
    // this can already call showLines() through the row signal.
    if (g->rowCount() > 0)
        g->setCurrentRow(0);
}

void TF_OpenTempSheet::SpeedButton6Click()
{
    // The guard encloses the whole loop: an error in one tab skips the tabs after it, which keep
    // their former rows. The wait cursor is gone before showLines() starts.
    guarded(this, [this] {
        formkit::WaitCursor wait;
        for (int t = 0; t < kSheetTabCount; ++t)
            if (tabShown(SheetTab(t)))
                fill(SheetTab(t));
    });
    // Called explicitly because fill() selects no row in an empty list, and the details of the
    // previous document would otherwise depend on a row signal to be replaced.
    showLines();
}

void TF_OpenTempSheet::applyDatePreset(const QString& preset)
{
    auto [from, to] = datetext::quickRange(preset, QDate::currentDate());
    // A preset without a valid start falls back to today for both ends, so the date fields never
    // receive an invalid start.
    if (!from.isValid())
        from = to = QDate::currentDate();
    DateTimePicker1->setDate(from);
    DateTimePicker2->setDate(to);
    // The new range takes part in the query only while CheckBox1 is ticked, and the preset button
    // is enabled by that same box.
    SpeedButton6Click();
}

int TF_OpenTempSheet::activePage() const { return PageControl1->currentIndex(); }

// Gives an empty map when there is no page, no current row or no model, so value() then returns an
// invalid QVariant and callers need no separate test before reading.
QVariantMap TF_OpenTempSheet::currentRow() const
{
    QVariantMap row;
    const int page = activePage();
    if (page < 0 || page >= kSheetTabCount)
        return row;
    grid::DataGrid* g = m_lists[size_t(page)];
    const int r = g->currentRow();
    const QAbstractItemModel* m = g->sourceModel();
    if (r < 0 || !m)
        return row;
    // The header texts of the source model serve as field names. Going through the model rather
    // than the displayed columns is what brings in fields that have no column.
    for (int c = 0; c < m->columnCount(); ++c) {
        const QString field = m->headerData(c, Qt::Horizontal).toString();
        row.insert(field, g->value(r, field));
    }
    return row;
}

// Runs on a change of tab or row and after each query or deletion. Without a current row it still
// goes on with an empty map, which blanks the number and passes no document to the two loaders.
void TF_OpenTempSheet::showLines()
{
    const int page = activePage();
    if (page < 0 || page >= kSheetTabCount)
        return;
    const SheetTab tab = SheetTab(page);
    Label2->setText(QString::fromUtf8(kDetailTitles[page]));
    const QVariantMap row = currentRow();
    Label4->setText(row.value(QStringLiteral("id")).toString());
    // A dispatch sheet holds labour only; drafts of repair orders and reverse-settled orders both.
    const bool labour = tabHasLabour(tab) && (tab != SheetTab::Drafts || SheetKind == 6);
    DBGridEh8->setVisible(tab != SheetTab::Dispatch);
    DBGridEh9->setVisible(labour);
    // Columns are rebuilt only when the price footer has to change. Moving from drafts to
    // estimates turns the flag from true to false and rebuilds them; moving from drafts to
    // receipts leaves it true and touches nothing.
    if (const bool sumPrices = tab != SheetTab::Estimates; sumPrices != m_pricesSummed) {
        m_pricesSummed = sumPrices;
        DBGridEh8->setColumns(partLineColumns(sumPrices));
    }
    // Both loaders run whichever grids are visible; an error in the part lines skips the labour
    // lines.
    guarded(this, [&] {
        sheetLines(*DBGridEh8, conn(), tab, row);
        sheetLabour(*DBGridEh9, conn(), tab, row);
    });
}

bool TF_OpenTempSheet::chooseLines(const QString& id, bool partsOnly)
{
    // The working rows for id must have been prepared before this point, since the dialog reads
    // them in its constructor. A cancel removes them in TF_OpenTempSP::reject(), and the caller
    // then simply stays open.
    TF_OpenTempSP lines(id, partsOnly, this);
    return lines.exec() == QDialog::Accepted;
}

void TF_OpenTempSheet::SpeedButton2Click()
{
    const SheetTab tab = activeTab();
    grid::DataGrid* g = list(tab);
    guarded(this, [&] {
        switch (tab) {
        case SheetTab::Drafts: {
            // Asked before looking for a row, so an operator without the right is stopped even on
            // an empty list. The other tabs ask for no right here.
            if (!rights::check(draftRight(SheetKind), this))
                return;
            if (g->rowCount() == 0 || g->currentRow() < 0)
                return;
            // Leaves before the posted check and the line chooser: nothing is copied into working
            // rows for this kind, and the caller works from the chosen row.
            if (SheetKind == int(DraftKind::QuickRepair)) {
                accept(); // the repair forms read the draft themselves
                return;
            }
            if (g->currentValue(QStringLiteral("SaveZT")).toInt() != 0) {
                msg::info(QStringLiteral("已过账的单据不能选中！"), msg::kInfoCaption, this);
                AdvEdit1->setFocus();
                return;
            }
            const QString id = g->currentValue(QStringLiteral("id")).toString();
            // Fills the operator's working rows, which the chooser then reads by the same user
            // name and id. If this throws, guarded() reports it and the chooser does not open.
            openDraftLines(conn(), loginState().UserName, id);
            if (chooseLines(id, true))
                accept();
            return;
        }
        case SheetTab::Receipts:
        case SheetTab::Sales: {
            if (g->rowCount() == 0 || g->currentRow() < 0)
                return;
            const QString id = g->currentValue(QStringLiteral("id")).toString();
            openPostedLines(conn(), loginState().UserName, id);
            // Here partsOnly is false, whereas drafts above pass true and so have their labour
            // lines left out.
            if (chooseLines(id, false))
                accept();
            return;
        }
        default:
            // These tabs have no line selection. The caller reads the row through currentRow() or
            // value() after exec() returns, while this object still exists.
            if (g->rowCount() > 0 && g->currentRow() >= 0)
                accept();
        }
    });
}

void TF_OpenTempSheet::SpeedButton4Click()
{
    const SheetTab tab = activeTab();
    grid::DataGrid* g = list(tab);
    if (g->rowCount() == 0 || g->currentRow() < 0)
        return;
    // The cases that allow deletion each set a question, and the two that refuse return first, so
    // question is set before it is used below.
    const char* question = nullptr;
    switch (tab) {
    case SheetTab::Receipts:
        msg::info(QStringLiteral("进货单不能删除！"), msg::kInfoCaption, this);
        return;
    case SheetTab::Sales:
        msg::info(QStringLiteral("销售单不能删除！"), msg::kInfoCaption, this);
        return;
    case SheetTab::Drafts: question = "是否要删除该单据?"; break;
    case SheetTab::Estimates: question = "是否要删除当前选中的估价单?"; break;
    case SheetTab::Dispatch: question = "是否要删除当前选中的派工单?"; break;
    case SheetTab::Issue: question = "是否要删除当前选中的领料单?"; break;
    case SheetTab::ReverseSettled: question = "是否要删除当前选中的单据?"; break;
    }
    if (!msg::ask(QString::fromUtf8(question), msg::kQuestionCaption, this))
        return;
    // Read before the deletion, because fill() replaces the rows and moves the cursor to the first
    // one.
    const QString id = g->currentValue(QStringLiteral("id")).toString();
    // The refill follows only a successful deletion; after an error the list stays as it was, with
    // the document still in it.
    guarded(this, [&] {
        deleteSheet(conn(), tab, id);
        fill(tab);
    });
    showLines();
}

void TF_OpenTempSheet::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // From here on, names added to the filter boxes no longer reset them to blank.
    m_shown = true;
    // The list takes the keys at once: arrows move, Enter chooses.
    if (const int page = activePage(); page >= 0 && page < kSheetTabCount)
        m_lists[size_t(page)]->view()->setFocus();
}

bool TF_OpenTempSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (isEnter(event)) {
        for (grid::DataGrid* g : m_lists) {
            if (watched == g->view()) {
                SpeedButton2Click();
                // Enter is consumed here, so neither the table nor the dialog acts on the same key
                // press a second time.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ------------------------------------------------------------------------ the line chooser

namespace {

// The quantity cell takes a number of at most three decimals, never a sign.
class QtyDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The pattern allows up to ten digits and, after a point, up to three more: 12.345 can be
    // typed, 1.2345 and -1 cannot. Empty text matches as well, so cellChanged() still has to check
    // whether the text parses. The validator belongs to the editor and is destroyed with it.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* e = new QLineEdit(parent);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}(\\.[0-9]{0,3})?")), e));
        return e;
    }
};

// Makes a read-only cell, since the editable flag is left out; reload() adds it back for the
// quantity alone. The table takes ownership once the item is set.
QTableWidgetItem* cell(const QString& text, bool right = false)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (right)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

// Expects the operator's working rows for id to exist already, as openDraftLines() or
// openPostedLines() leave them; the constructor only reads them.
TF_OpenTempSP::TF_OpenTempSP(const QString& id, bool partsOnly, QWidget* parent)
    : QDialog(parent), m_id(id), m_partsOnly(partsOnly)
{
    setObjectName(QStringLiteral("F_OpenTempSP"));
    setWindowTitle(QStringLiteral("选择要打开的配件信息"));
    resize(820, 460);

    GroupBox1 = new QGroupBox(QStringLiteral("要下边列表中选择要打开的配件，并且可以修改配件的数量"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    // The nine columns and the order of the labels below follow the Col enum, from ColSelect at 0
    // to ColAmount at 8. A new column has to be added in all three places.
    DBGridEh7 = new QTableWidget(0, 9, GroupBox1);
    DBGridEh7->setObjectName(QStringLiteral("DBGridEh7"));
    DBGridEh7->setHorizontalHeaderLabels({QString(), QStringLiteral("配件编号"), QStringLiteral("配件名称"), QStringLiteral("单位"),
                                          QStringLiteral("规格"), QStringLiteral("单价"), QStringLiteral("折扣率"),
                                          QStringLiteral("数量"), QStringLiteral("总金额")});
    for (const auto& [c, w] : {std::pair{ColSelect, 28}, {ColPart, 90}, {ColName, 170}, {ColUnit, 50}, {ColType, 90},
                               {ColPrice, 75}, {ColRate, 60}, {ColQty, 80}, {ColAmount, 80}})
        DBGridEh7->setColumnWidth(c, w);
    DBGridEh7->horizontalHeader()->setStretchLastSection(true);
    DBGridEh7->verticalHeader()->hide();
    DBGridEh7->setSelectionMode(QAbstractItemView::SingleSelection);
    // Typing on the quantity cell starts editing at once; the other cells ignore these triggers
    // because they lack the editable flag.
    DBGridEh7->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
    DBGridEh7->setItemDelegateForColumn(ColQty, new QtyDelegate(DBGridEh7));
    Label1 = formkit::label(GroupBox1, QStringLiteral("Label1"), QString());
    auto* g = new QVBoxLayout(GroupBox1);
    g->addWidget(DBGridEh7, 1);
    g->addWidget(Label1);

    CheckBox1 = formkit::check(this, QStringLiteral("CheckBox1"), QStringLiteral("全部选中"));
    // Sets only the look of the box and writes nothing. The ticks of the lines come from the
    // stored rows in reload().
    CheckBox1->setChecked(true);
    Button1 = formkit::button(this, QStringLiteral("Button1"), formkit::kConfirmF5);
    Button2 = formkit::button(this, QStringLiteral("Button2"), QStringLiteral("取消(Ecs)"));

    auto* root = new QVBoxLayout(this);
    root->addWidget(GroupBox1, 1);
    root->addLayout(formkit::row({CheckBox1}, {Button1, Button2}));

    connect(Button1, &QPushButton::clicked, this, [this] {
        DBGridEh7->setFocus(); // an open quantity editor is written before closing
        accept();
    });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // clicked rather than toggled, because setAllSelected() sets the box itself and would
    // otherwise be called again from its own change.
    connect(CheckBox1, &QCheckBox::clicked, this, [this](bool on) { setAllSelected(on); });
    connect(DBGridEh7, &QTableWidget::itemChanged, this, &TF_OpenTempSP::cellChanged);
    formkit::onKey(this, QKeySequence(Qt::Key_F5), Button1);
    DBGridEh7->installEventFilter(this);

    // itemChanged is already connected at this point, so it is the m_loading flag that keeps this
    // first fill from being written back.
    reload();
    if (rowCount() > 0)
        DBGridEh7->setCurrentCell(0, ColQty);
}

void TF_OpenTempSP::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    DBGridEh7->setFocus(); // arrows, Space and the quantity at once
}

int TF_OpenTempSP::rowCount() const { return DBGridEh7->rowCount(); }

// The row's database key travels in the user data of the tick cell. A row that does not exist,
// such as the -1 of a table without a current cell, gives -1.
qint64 TF_OpenTempSP::autoId(int row) const
{
    const QTableWidgetItem* item = DBGridEh7->item(row, ColSelect);
    return item ? item->data(Qt::UserRole).toLongLong() : -1;
}

// Row numbers may shift when the list is read again but the key does not, so reload() uses this to
// find the line it was on.
int TF_OpenTempSP::rowOf(qint64 id) const
{
    for (int r = 0; r < rowCount(); ++r)
        if (autoId(r) == id)
            return r;
    return -1;
}

void TF_OpenTempSP::reload(qint64 keepAutoId)
{
    // currentColumn() is -1 without a current cell. It is read now because emptying the table
    // below loses the cursor.
    const int column = std::max(DBGridEh7->currentColumn(), 0);
    // Each item placed in the table emits itemChanged, and without this flag cellChanged() would
    // treat the fill as edits and write them to the database.
    m_loading = true;
    guarded(this, [this] {
        // Read before the table is emptied, so a failed query leaves the former rows on screen.
        const QList<ChooserLine> lines = chooserLines(conn(), loginState().UserName, m_id, m_partsOnly);
        DBGridEh7->setRowCount(0);
        money::Figure prices, qtys, amounts;
        const QColor background(255, 255, 225);
        for (const ChooserLine& line : lines) {
            const int r = DBGridEh7->rowCount();
            DBGridEh7->insertRow(r);
            // The rate is a plain factor: price 10.00, quantity 3.000 and rate 0.90 give 27.00.
            // The sums take this figure itself, not its two-decimal text, and include lines that
            // are not ticked.
            const money::Figure amount = line.price * line.qty * line.rate;
            prices += line.price;
            qtys += line.qty;
            amounts += amount;
            auto* tick = new QTableWidgetItem;
            tick->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            tick->setCheckState(line.selected ? Qt::Checked : Qt::Unchecked);
            tick->setData(Qt::UserRole, line.autoId);
            DBGridEh7->setItem(r, ColSelect, tick);
            DBGridEh7->setItem(r, ColPart, cell(line.partId));
            DBGridEh7->setItem(r, ColName, cell(line.name));
            DBGridEh7->setItem(r, ColUnit, cell(line.unit));
            DBGridEh7->setItem(r, ColType, cell(line.type));
            DBGridEh7->setItem(r, ColPrice, cell(line.price.toString(2), true));
            DBGridEh7->setItem(r, ColRate, cell(line.rate.toString(2), true));
            auto* q = cell(line.qty.toString(3), true);
            // The one cell that takes text; the colours set it apart from the read-only ones.
            q->setFlags(q->flags() | Qt::ItemIsEditable);
            q->setForeground(Qt::red);
            q->setBackground(background);
            DBGridEh7->setItem(r, ColQty, q);
            DBGridEh7->setItem(r, ColAmount, cell(amount.toString(2), true));
        }
        Label1->setText(QStringLiteral("记录数：%1    单价：%2    数量：%3    总金额：%4")
                            .arg(DBGridEh7->rowCount())
                            .arg(prices.toString(2), qtys.toString(3), amounts.toString(2)));
    });
    // Reached after a database error too, since guarded() catches it; otherwise later edits would
    // be ignored.
    m_loading = false;
    // With no key, or when the line is no longer listed, the cursor is not placed here.
    const int r = keepAutoId >= 0 ? rowOf(keepAutoId) : -1;
    if (r >= 0)
        DBGridEh7->setCurrentCell(r, column);
}

void TF_OpenTempSP::setSelected(int row, bool selected)
{
    const qint64 id = autoId(row);
    // The reload that follows runs even if the write failed, so the tick shown is the stored one,
    // not the one asked for.
    guarded(this, [&] { setOpenLineSelected(conn(), loginState().UserName, id, selected); });
    reload(id);
}

// The result is false when the text does not parse, when the write throws, or when
// setOpenLineQty() itself refuses the value. In each case the reload puts the stored quantity back
// into the cell.
bool TF_OpenTempSP::setQty(int row, const QString& text)
{
    const qint64 id = autoId(row);
    bool ok = false;
    const Fixed4 qty = Fixed4::fromString(text.trimmed(), &ok);
    bool stored = false;
    if (ok)
        guarded(this, [&] { stored = setOpenLineQty(conn(), loginState().UserName, id, qty); });
    reload(id);
    return stored;
}

void TF_OpenTempSP::setAllSelected(bool selected)
{
    const qint64 id = autoId(DBGridEh7->currentRow());
    // Keeps the box in step when this is called from code; setChecked() does not emit clicked, so
    // the call does not come back here.
    CheckBox1->setChecked(selected);
    guarded(this, [&] { setAllOpenLinesSelected(conn(), loginState().UserName, selected); });
    reload(id);
}

// Handles ticks and quantities changed in the table itself. reload() deletes all items, including
// the one passed in, and the view may still be closing its editor on it, so the reload waits for
// the event loop.
void TF_OpenTempSP::cellChanged(QTableWidgetItem* item)
{
    if (m_loading)
        return;
    const int row = item->row();
    const int column = item->column();
    const qint64 id = autoId(row);
    // Written at once; the list is read again once the view has finished with the edited cell.
    if (column == ColSelect) {
        const bool on = item->checkState() == Qt::Checked;
        guarded(this, [&] { setOpenLineSelected(conn(), loginState().UserName, id, on); });
    } else if (column == ColQty) {
        bool ok = false;
        const Fixed4 qty = Fixed4::fromString(item->text().trimmed(), &ok);
        // Text that does not parse is not written; the deferred reload replaces it with the stored
        // quantity.
        if (ok)
            guarded(this, [&] { setOpenLineQty(conn(), loginState().UserName, id, qty); });
    } else {
        return;
    }
    // The cursor stays where the operator went meanwhile (an arrow, a click), not on the line edited.
    QTimer::singleShot(0, this, [this] { reload(autoId(DBGridEh7->currentRow())); });
}

// Cancel, Esc and the window's close button all arrive here, since QDialog routes them through
// reject(). If clearing fails the error is shown and the dialog closes all the same.
void TF_OpenTempSP::reject()
{
    // Given up: nothing is left to be taken over.
    guarded(this, [] { clearOpenLines(conn(), loginState().UserName); });
    QDialog::reject();
}

bool TF_OpenTempSP::eventFilter(QObject* watched, QEvent* event)
{
    // Space flips the tick from whichever column the cursor is in. The cursor usually stands on
    // the quantity, where the key would otherwise open the editor, so the event is consumed.
    if (watched == DBGridEh7 && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space && DBGridEh7->currentRow() >= 0) {
        const int r = DBGridEh7->currentRow();
        setSelected(r, DBGridEh7->item(r, ColSelect)->checkState() != Qt::Checked);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace docservices
