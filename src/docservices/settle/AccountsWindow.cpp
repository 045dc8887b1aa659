/*
 * Runs a four-page accounts window in which one filter is taken at each query and a page is read
 * with it when it is first shown. BitBtn1Click stores the filter in m_kept, marks the pages in
 * m_stale and reads the current one through readPage and readScoped; turning to another page reads
 * that one through readShown. While m_scope is set a read is under way and new queries are
 * refused, and a cancelled query puts m_kept and m_stale back. A derived window builds its boxes
 * and pages after this constructor and then calls finish, which wires them and starts the first
 * read.
 */
#include "docservices/settle/AccountsWindow.h"

#include "core/DataModule.h"
#include "core/Rights.h"
#include "customers/SmsService.h"
#include "docservices/reports/CounterpartLookup.h"
#include "masterdata/EmployeeService.h"
#include "platform/DateText.h"
#include "platform/Db.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/BackgroundRead.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/DateColumns.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QFrame>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

using namespace formkit;

namespace settle {

namespace {

// The constructor adds this text as the first item and handler() compares against it, so both must
// use the same constant.
const QString kAllHandlers = QStringLiteral("所有员工");

// Column filters are cleared first, so that one set for the earlier rows does not stay on the new
// ones. Making the first row current can fire currentRowChanged, which is why lists with a detail
// go through loadMaster instead.
void load(grid::DataGrid* g, const SearchQuery& q)
{
    g->clearFilters();
    fill(*g, DM()->ADOConnection1(), q);
    if (g->rowCount() > 0)
        g->setCurrentRow(0);
}

} // namespace

grid::Column moneyColumn(const char* field, const char* title)
{
    return grid::Column(QString::fromUtf8(field), QString::fromUtf8(title), 2).withWidth(80).footerSum();
}

grid::Column dateTimeColumn()
{
    return grid::Column(QStringLiteral("Date_Time"), QStringLiteral("日期")).withWidth(grid::dateTimeWidth()).footerCount();
}

// The first column's footer holds the label and dateTimeColumn's footer the count, so the two read
// as one text and should stay side by side. reconciliationColumns starts the same way.
QList<grid::Column> settledColumns(const QString& nameField, const QString& nameCaption, const char* settledField)
{
    using grid::Column;
    return {Column(QStringLiteral("ID"), QStringLiteral("单据号")).withWidth(140).footerLabel(QStringLiteral("记录数：")),
            dateTimeColumn(),
            Column(nameField, nameCaption).withWidth(180), Column(QStringLiteral("Personnel_Name"), QStringLiteral("经办人")).withWidth(70),
            moneyColumn(settledField, "付款金额"), moneyColumn("yh", "优惠金额"),
            Column(QStringLiteral("Settlement"), QStringLiteral("付款方式")).withWidth(80)};
}

QList<grid::Column> reconciliationColumns(const QString& nameCaption, const QString& priceCaption, const QString& quantityCaption)
{
    using grid::Column;
    return {Column(QStringLiteral("id"), QStringLiteral("单据号")).withWidth(140).footerLabel(QStringLiteral("记录数：")),
            dateTimeColumn(),
            Column(QStringLiteral("DW_Name"), nameCaption).withWidth(150),
            Column(QStringLiteral("Ztsm"), QStringLiteral("单据类型")).withWidth(70),
            Column(QStringLiteral("P_ID"), QStringLiteral("配件编码")).withWidth(100),
            Column(QStringLiteral("P_Name"), QStringLiteral("配件名称")).withWidth(150),
            Column(QStringLiteral("dj"), priceCaption, 2).withWidth(70),
            Column(QStringLiteral("sl"), quantityCaption, 2).withWidth(70).footerSum(),
            moneyColumn("zje", "总金额"),
            Column(QStringLiteral("Compare_ZW"), QStringLiteral("对账标记")).withWidth(60).asCheckBox()};
}

bool hasCurrent(const grid::DataGrid* g) { return g->rowCount() > 0 && g->currentRow() >= 0; }

// side is moved into m_side before the body runs, so the body must read m_side. CheckBox1, the
// grids and the name box do not exist yet; anything that needs them belongs in finish.
AccountsWindow::AccountsWindow(WindowSide side, QWidget* parent) : QWidget(parent), m_side(std::move(side))
{
    setObjectName(m_side.section);
    setWindowTitle(m_side.verb + QStringLiteral("款账务"));

    DateTimePicker1 = dateEdit(this, QStringLiteral("DateTimePicker1"));
    DateTimePicker2 = dateEdit(this, QStringLiteral("DateTimePicker2"));
    SpeedButton1 = toolButton(this, QStringLiteral("SpeedButton1"), QStringLiteral("…"));
    SpeedButton1->setToolTip(QStringLiteral("更多查询"));
    SpeedButton1->setPopupMode(QToolButton::InstantPopup);
    auto* periods = new QMenu(SpeedButton1);
    // The caption is also the key: quickPeriod passes it on to find the range, so a changed
    // caption must still be a name that lookup knows.
    for (const QString& p : {QStringLiteral("今天"), QStringLiteral("昨天"), QStringLiteral("本周"), QStringLiteral("本月"),
                             QStringLiteral("本年"), QStringLiteral("所有")})
        periods->addAction(p, this, [this, p] { quickPeriod(p); });
    SpeedButton1->setMenu(periods);
    AdvComboBox4 = combo(this, QStringLiteral("AdvComboBox4"));
    AdvComboBox4->addItem(kAllHandlers);
    AdvComboBox4->addItems(masterdata::activeEmployeeNames(DM()->ADOConnection1()));
    BitBtn1 = button(this, QStringLiteral("BitBtn1"), QStringLiteral("查询"));
    SpeedButton10 = toolButton(this, QStringLiteral("SpeedButton10"), QStringLiteral("导出"));
    SpeedButton12 = toolButton(this, QStringLiteral("SpeedButton12"), QStringLiteral("打印"));
    SpeedButton13 = toolButton(this, QStringLiteral("SpeedButton13"), kExit);
    SpeedButton3 = toolButton(this, QStringLiteral("SpeedButton3"), QStringLiteral("查看单据"));
    SpeedButton2 = toolButton(this, QStringLiteral("SpeedButton2"), m_side.verb + QStringLiteral("款"));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
}

// The search and the name field are set from m_side here, over whatever the caller put in side,
// and before side is moved away. This must run before finish, which takes m_nameBox from m_lookup.
reports::CounterpartLookup* AccountsWindow::counterpartBox(reports::LookupSide side, const QString& boxName)
{
    side.search = m_side.queries.search;
    side.nameField = m_side.pickNameField;
    m_lookup = new reports::CounterpartLookup(this, std::move(side),
                                              {boxName, QStringLiteral("Panel8"), QStringLiteral("DBGridEh7"),
                                               QStringLiteral("Button1"), QStringLiteral("Button2")});
    Panel8 = m_lookup->panel();
    DBGridEh7 = m_lookup->list();
    Button1 = m_lookup->chooseButton();
    Button2 = m_lookup->cancelButton();
    connect(m_lookup, &reports::CounterpartLookup::queryRequested, this, &AccountsWindow::BitBtn1Click);
    return m_lookup;
}

// The first read calls filter(), which is pure virtual in this class, so it cannot start from the
// base constructor. Called at the end of the derived constructor, it reaches the derived override
// with its boxes in place. CheckBox1, DBGridEh1 to DBGridEh6 and both detail labels must exist by
// then.
void AccountsWindow::finish()
{
    m_nameBox = m_lookup->box();
    for (grid::DataGrid* g : {DBGridEh1, DBGridEh2, DBGridEh4, DBGridEh3})
        g->setFilterRowVisible(true);

    // Pop-up menus.
    const auto common = [this](grid::DataGrid* g) {
        QMenu* m = g->popupMenu();
        m->addAction(QStringLiteral("导    出"), this, &AccountsWindow::exportPage);
        m->addAction(QStringLiteral("打    印"), this, &AccountsWindow::printPage);
        return m;
    };
    QMenu* m1 = common(DBGridEh1);
    // Shown but disabled, since the summary's rows are counterparts and not documents;
    // SpeedButton3Click refuses this grid too.
    m1->addAction(QStringLiteral("查看单据"))->setEnabled(false);
    m1->addAction(m_side.jumpCaptions.value(0), this, [this] { jumpToPage(1); });
    m1->addAction(m_side.jumpCaptions.value(1), this, [this] { jumpToPage(2); });
    QMenu* ledgerMenu = common(DBGridEh2);
    ledgerMenu->addAction(QStringLiteral("查看单据"), this, &AccountsWindow::SpeedButton3Click);
    QAction* history = ledgerMenu->addAction(m_side.verb + QStringLiteral("款过程"), this, &AccountsWindow::showHistory);
    history->setObjectName(m_side.historyName);
    QMenu* filterMenu = ledgerMenu->addMenu(QStringLiteral("单据过滤"));
    // Before C++20 a lambda cannot capture a structured binding by name, so kind is copied by an
    // init-capture. Each action thus keeps its own value after the loop has moved on.
    for (const auto& [caption, kind] : m_side.ledgerKinds)
        filterMenu->addAction(caption, this, [this, kind = kind] { filterLedger(kind); });
    // The state is worked out each time the menu opens, because the current row may have changed
    // since the last time.
    connect(ledgerMenu, &QMenu::aboutToShow, this, [this, history] {
        history->setEnabled(hasCurrent(DBGridEh2) && DBGridEh2->currentValue(QStringLiteral("Dj_zt")).toInt() != 3);
    });
    common(DBGridEh4)->addAction(QStringLiteral("查看单据"), this, &AccountsWindow::SpeedButton3Click);
    common(DBGridEh3)->addAction(QStringLiteral("查看单据"), this, &AccountsWindow::SpeedButton3Click);

    connect(BitBtn1, &QPushButton::clicked, this, &AccountsWindow::BitBtn1Click);
    // clicked and activated come from the user's action and not from setChecked or
    // setCurrentIndex, so code can set these boxes without starting a query.
    connect(CheckBox1, &QCheckBox::clicked, this, &AccountsWindow::BitBtn1Click);
    connect(AdvComboBox4, &QComboBox::activated, this, &AccountsWindow::BitBtn1Click);
    enterMovesTo(AdvComboBox4, m_nameBox);
    connect(SpeedButton10, &QToolButton::clicked, this, &AccountsWindow::exportPage);
    connect(SpeedButton12, &QToolButton::clicked, this, &AccountsWindow::printPage);
    connect(SpeedButton13, &QToolButton::clicked, this, &QWidget::close);
    connect(SpeedButton3, &QToolButton::clicked, this, &AccountsWindow::SpeedButton3Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &AccountsWindow::SpeedButton2Click);
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, [this] { jumpToPage(1); });
    for (grid::DataGrid* g : {DBGridEh2, DBGridEh4})
        connect(g->view(), &QTableView::doubleClicked, this, &AccountsWindow::SpeedButton3Click);
    // A click in the mark column flips the mark. The double-click handler below leaves that column
    // out, so that quick clicking on a mark does not open the document.
    connect(DBGridEh3->view(), &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == DBGridEh3->columnIndex(QStringLiteral("Compare_ZW")))
            toggleReconciled();
    });
    connect(DBGridEh3->view(), &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.column() != DBGridEh3->columnIndex(QStringLiteral("Compare_ZW")))
            SpeedButton3Click();
    });
    connect(PageControl1, &QTabWidget::currentChanged, this, &AccountsWindow::readShown);
    // These connections belong to the selection models the views have now. Giving a view another
    // model would replace its selection model and leave the details without updates.
    connect(DBGridEh1->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &AccountsWindow::showCounterpartDetail);
    connect(DBGridEh2->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &AccountsWindow::showDocumentDetail);

    for (grid::DataGrid* g : layoutGrids())
        g->restoreLayout(m_side.section);
    BitBtn1Click();
}

// One list serves both restoring in finish and saving in closeEvent, so a grid added here is
// handled at both ends. The drop-down's grid is not among them.
QList<grid::DataGrid*> AccountsWindow::layoutGrids() const
{
    return {DBGridEh1, DBGridEh2, DBGridEh3, DBGridEh4, DBGridEh5, DBGridEh6};
}

// n goes into the object name alone; the rest of the window works by tab index, which follows the
// order of the addTab calls. The pages must therefore be added as summary, ledger, settled list,
// reconciliation: "TabSheet3" has index 2 and holds DBGridEh4.
grid::DataGrid* AccountsWindow::gridPage(int n, const QString& title, const QString& gridName, const QList<grid::Column>& columns)
{
    auto* page = new QWidget(PageControl1);
    page->setObjectName(QStringLiteral("TabSheet%1").arg(n));
    auto* g = new grid::DataGrid(gridName, page);
    g->setColumns(columns);
    (new QVBoxLayout(page))->addWidget(g);
    PageControl1->addTab(page, title);
    return g;
}

void AccountsWindow::ledgerPage(const QString& title, const QList<grid::Column>& ledger, const QList<grid::Column>& lines,
                                const std::function<QHBoxLayout*(QWidget* page)>& detailRow)
{
    auto* page = new QWidget(PageControl1);
    page->setObjectName(QStringLiteral("TabSheet2"));
    DBGridEh2 = new grid::DataGrid(QStringLiteral("DBGridEh2"), page);
    DBGridEh2->setColumns(ledger);
    Label6 = formkit::label(page, QStringLiteral("Label6"), {});
    DBGridEh6 = new grid::DataGrid(QStringLiteral("DBGridEh6"), page);
    DBGridEh6->setColumns(lines);
    auto* v = new QVBoxLayout(page);
    v->addWidget(DBGridEh2, 3);
    // Label6 must exist before this call, because detailRow builds its row around it. The returned
    // layout passes to v.
    v->addLayout(detailRow(page));
    v->addWidget(DBGridEh6, 2);
    PageControl1->addTab(page, title);
}

QString AccountsWindow::handler() const
{
    return AdvComboBox4->currentText() == kAllHandlers ? QString() : AdvComboBox4->currentText();
}

void AccountsWindow::BitBtn1Click()
{
    if (reading())
        return; // one read at a time: Esc stops it
    // Copied before takeFilter overwrites both. If all pages were read for one supplier and a
    // query for another is cancelled, m_kept names the first supplier again and m_stale is all
    // false, so filter and rows still agree.
    const Before before{m_kept, m_stale};
    takeFilter();
    readPage(PageControl1->currentIndex(), &before);
}

void AccountsWindow::takeFilter()
{
    m_kept = filter();
    m_stale.fill(true);
}

void AccountsWindow::readShown()
{
    if (reading())
        return; // read when the read under way ends
    readPage(PageControl1->currentIndex(), nullptr);
}

// A page that is not stale is left alone, and index -1, which a tab widget without pages gives, is
// refused. before is null when a page was merely shown: a cancel then keeps the filter, and the
// page stays stale and is read at its next showing.
void AccountsWindow::readPage(int page, const Before* before)
{
    if (page < 0 || page >= m_stale.size() || !m_stale[page])
        return;
    const bool read = readScoped(page, [this, page] {
        switch (page) {
        case 0:
            loadMaster(DBGridEh1, m_side.queries.summary(m_kept));
            // Called by hand because loadMaster keeps the row signal from filling the detail. It
            // runs inside the same read, so a cancel covers list and detail together.
            showCounterpartDetail();
            break;
        case 1:
            loadMaster(DBGridEh2, m_side.queries.ledger(m_kept, 0));
            showDocumentDetail();
            break;
        case 2:
            load(DBGridEh4, m_side.queries.list(m_kept));
            break;
        default:
            load(DBGridEh3, m_side.queries.reconciliation(m_kept));
            break;
        }
    }); // a failed read throws and leaves the page to be read again
    if (!read) {
        if (before) {
            m_kept = before->kept;
            m_stale = before->stale;
        }
        return;
    }
    // Reached after a completed read alone; clearing the mark earlier would leave a failed or
    // cancelled page looking as if it were up to date.
    m_stale[page] = false;
}

// readForWindow is handed m_scope, which is what reading() tests. A call made while it is set runs
// read directly instead of opening a second scope. True means that read ran to its end; exceptions
// pass through to the caller.
bool AccountsWindow::readScoped(int page, const std::function<void()>& read)
{
    if (m_scope) {
        read(); // part of the read under way, or in place while it is waited for
        return true;
    }
    WaitCursor wait;
    // Declared before the guard that refers to it, so it still exists when the guard runs.
    bool waited = false;
    // A page shown meanwhile is read once this read has ended, however it ended.
    const auto readShownLater = qScopeGuard([this, page, &waited] {
        if (waited && PageControl1->currentIndex() != page)
            QTimer::singleShot(0, this, &AccountsWindow::readShown);
    });
    return grid::readForWindow(this, m_scope,
                               [this, page, &waited](bool working) {
                                   waited = true;
                                   showWorking(page, working);
                               },
                               read);
}

void AccountsWindow::showWorking(int page, bool working)
{
    // Pages 0 and 1 list two grids because their detail is filled in the same read as the list.
    const QList<grid::DataGrid*> grids = page == 0   ? QList<grid::DataGrid*>{DBGridEh1, DBGridEh5}
                                         : page == 1 ? QList<grid::DataGrid*>{DBGridEh2, DBGridEh6}
                                         : page == 2 ? QList<grid::DataGrid*>{DBGridEh4}
                                                     : QList<grid::DataGrid*>{DBGridEh3};
    for (grid::DataGrid* g : grids)
        grid::showBusy(g, working);
    if (working)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

// m_scope is not cleared here, so reading() can remain true for a while after the request.
void AccountsWindow::cancelRead()
{
    if (m_scope)
        m_scope->cancel();
}

void AccountsWindow::quickPeriod(const QString& which)
{
    const auto [from, to] = customers::logRange(customers::logRangeNamed(which), QDate::currentDate());
    // Both dates go into the boxes before the query, which takes its filter afresh.
    DateTimePicker1->setDate(from);
    DateTimePicker2->setDate(to);
    BitBtn1Click();
}

// Narrows the ledger with the kept filter, not with what the boxes hold now. The kind is not
// stored, so the next query reads the ledger with kind 0 again. As neither m_kept nor m_stale
// changes, a cancel has nothing to put back.
void AccountsWindow::filterLedger(int kind)
{
    if (reading())
        return;
    if (kind == 0 && m_side.kindZeroRereads) {
        BitBtn1Click();
        return;
    }
    readScoped(1, [this, kind] {
        loadMaster(DBGridEh2, m_side.queries.ledger(m_kept, kind));
        showDocumentDetail();
    });
}

// The rows' first one made current shows no detail: the caller reads it once, for the rows as
// they end.
void AccountsWindow::loadMaster(grid::DataGrid* g, const SearchQuery& q)
{
    // The rollback resets the flag even when load throws; left set, it would stop both details
    // from following the current row.
    const QScopedValueRollback<bool> quiet(m_loadingMaster, true);
    load(g, q);
}

// Runs on a change of row and after the summary is loaded. It uses m_kept, so the detail matches
// the summary's rows even if the boxes were edited since. Without a current row the query still
// runs, with an empty code, so that the last counterpart's documents do not stay on show.
void AccountsWindow::showCounterpartDetail()
{
    if (m_loadingMaster)
        return;
    if (!hasCurrent(DBGridEh1)) {
        Label5->clear();
        fill(*DBGridEh5, DM()->ADOConnection1(), m_side.queries.documents(m_kept, {}));
        return;
    }
    WaitCursor wait;
    const AccountsFilter& f = m_kept;
    QString caption = DBGridEh1->currentValue(m_side.nameField).toString();
    if (m_side.detailWithPeriod)
        caption += QStringLiteral("  查询时间：")
                   + (f.allAccounts ? QStringLiteral("所有时间")
                                    : datetext::toText(f.from) + QStringLiteral("至") + datetext::toText(f.to));
    Label5->setText(caption);
    fill(*DBGridEh5, DM()->ADOConnection1(), m_side.queries.documents(f, DBGridEh1->currentValue(m_side.idField).toString()));
}

void AccountsWindow::showDocumentDetail()
{
    if (m_loadingMaster)
        return;
    // A row whose Dj_zt is 3 still shows its number in Label6, but its lines are asked for with an
    // empty document number, as when there is no row.
    const bool lines = hasCurrent(DBGridEh2) && DBGridEh2->currentValue(QStringLiteral("Dj_zt")).toInt() != 3;
    Label6->setText(hasCurrent(DBGridEh2) ? DBGridEh2->currentValue(QStringLiteral("id")).toString() : QString());
    if (!lines) {
        fill(*DBGridEh6, DM()->ADOConnection1(), m_side.queries.lines({}));
        return;
    }
    WaitCursor wait;
    fill(*DBGridEh6, DM()->ADOConnection1(), m_side.queries.lines(DBGridEh2->currentValue(QStringLiteral("id")).toString()));
}

// The counterpart's name must be in the box before takeFilter, so that the filter taken can
// include it.
void AccountsWindow::jumpToPage(int page)
{
    if (reading() || !hasCurrent(DBGridEh1))
        return;
    const Before before{m_kept, m_stale};
    m_nameBox->setText(DBGridEh1->currentValue(m_side.nameField).toString());
    takeFilter();
    {
        // Otherwise currentChanged would run readShown, which passes no earlier state, and a
        // cancel could not bring the old filter back. The tab still changes, as the blocker
        // silences the signals of PageControl1 itself and not those of its inner tab bar.
        const QSignalBlocker quiet(PageControl1); // the page is read here, with what to go back to
        PageControl1->setCurrentIndex(page);
    }
    readPage(page, &before);
}

// The grid numbers do not follow the tabs: index 2 is DBGridEh4 and index 3 is DBGridEh3.
grid::DataGrid* AccountsWindow::activeGrid() const
{
    switch (PageControl1->currentIndex()) {
    case 0:
        return DBGridEh1;
    case 1:
        return DBGridEh2;
    case 2:
        return DBGridEh4;
    default:
        return DBGridEh3;
    }
}

void AccountsWindow::SpeedButton3Click()
{
    grid::DataGrid* g = activeGrid();
    if (g == DBGridEh1 || !hasCurrent(g))
        return;
    viewDocument(g);
}

void AccountsWindow::SpeedButton2Click()
{
    if (reading())
        return;
    if (!rights::check(m_side.rightSlot, 7, this))
        return;
    grid::DataGrid* g = activeGrid();
    if (!hasCurrent(g))
        return;
    // The reconciliation rows carry the counterpart's code as DW_ID; the other pages carry it in
    // the side's idField.
    const QString id = g->currentValue(g == DBGridEh3 ? QStringLiteral("DW_ID") : m_side.idField).toString();
    // The window is the dialog's parent, but the unique_ptr deletes it when this method ends;
    // otherwise one dialog per call would stay until the window goes. Deleting a child removes it
    // from its parent, so it is not deleted twice.
    const std::unique_ptr<SettleDialog> dialog(m_side.newDialog(this));
    dialog->setCounterpart(id);
    // An accepted dialog may have changed amounts on several pages, so a full query marks them all
    // for reading.
    if (dialog->exec() == QDialog::Accepted)
        BitBtn1Click();
}

void AccountsWindow::showHistory()
{
    // The test is repeated here because the menu's state is set just when it opens, and this
    // public method can be called without the menu.
    if (!hasCurrent(DBGridEh2) || DBGridEh2->currentValue(QStringLiteral("Dj_zt")).toInt() == 3)
        return;
    const std::unique_ptr<HistoryDialog> dialog(m_side.newHistory(this));
    dialog->setDocument(DBGridEh2->currentValue(QStringLiteral("id")).toString());
    dialog->exec();
}

// Loading makes the first row current, so the row is looked up again by its Auto_ID. If it is no
// longer in the list, the first row stays current.
void AccountsWindow::readReconciliation(qint64 keepId)
{
    if (!readScoped(3, [this] { load(DBGridEh3, m_side.queries.reconciliation(m_kept)); })) {
        m_stale[3] = true; // the rows shown miss the mark: read again when shown
        return;
    }
    for (int r = 0; r < DBGridEh3->rowCount(); ++r)
        if (DBGridEh3->value(r, QStringLiteral("Auto_ID")).toLongLong() == keepId) {
            DBGridEh3->setCurrentRow(r);
            return;
        }
}

void AccountsWindow::toggleReconciled()
{
    if (reading() || !hasCurrent(DBGridEh3))
        return;
    WaitCursor wait;
    const qint64 id = DBGridEh3->currentValue(QStringLiteral("Auto_ID")).toLongLong();
    // The new mark is the opposite of the value shown: 0 becomes 1, and any other number becomes
    // 0. It is written before the list is read again, so cancelling that read does not undo it.
    setReconciled(DM()->ADOConnection1(), id, DBGridEh3->currentValue(QStringLiteral("Compare_ZW")).toInt() == 0);
    readReconciliation(id);
}

void AccountsWindow::exportPage() { activeGrid()->exportInteractive(); }

// value() gives an empty title when the side has none for this page, where indexing would go out
// of range.
void AccountsWindow::printPage() { activeGrid()->printPreview({m_side.printTitles.value(PageControl1->currentIndex())}); }

void AccountsWindow::keyPressEvent(QKeyEvent* event)
{
    // This test comes before closedOnEscape, so that Esc during a read stops the read and does not
    // reach the closing of the window. Esc with a modifier and other keys take the usual way.
    if (reading() && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cancelRead();
        return;
    }
    if (!formkit::closedOnEscape(this, event))
        QWidget::keyPressEvent(event);
}

void AccountsWindow::closeEvent(QCloseEvent* event)
{
    cancelRead(); // the window goes when the read has let go of it
    try {
        // A list of DataGrid pointers does not convert to one of const pointers, so it is copied
        // item by item.
        QList<const grid::DataGrid*> grids;
        for (grid::DataGrid* g : layoutGrids())
            grids << g;
        grid::DataGrid::saveLayouts(m_side.section, grids);
    } catch (const std::exception&) {
        // a layout that cannot be written does not keep the window open
    }
    QWidget::closeEvent(event);
}

} // namespace settle
