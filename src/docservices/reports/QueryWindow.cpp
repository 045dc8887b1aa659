/*
 * Runs a report window from a QueryFrame: setFrame connects the controls, whose signals lead to
 * queries, exports, prints, charts or a document view. The query side keeps filters, stale marks
 * and read marks in lists indexed by page. runQuery, showQueried and runOpeningQuery store new
 * filters and mark pages stale; pageShown and refresh reuse the stored ones; the reading itself is
 * done in queryPage. Since the window answers events during a read, reading() holds back these
 * calls, afterRead catches up on what was put off, and a Before copy undoes a cancelled query.
 */
#include "docservices/reports/QueryWindow.h"

#include "docservices/reports/CounterpartLookup.h"
#include "docservices/reports/PartTypeFilter.h"
#include "docservices/reports/ReportGrids.h"
#include "platform/charts/BarChart.h"
#include "platform/charts/LineChart.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/BackgroundRead.h"
#include "platform/grid/DataGrid.h"
#include "platform/report/HeadedGridPrint.h"
#include "platform/reportkit/DateRangeBar.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>

namespace reports {

Reprint Reprint::byNumberPrefix()
{
    using docprint::Method;
    Reprint r;
    r.byPrefix = {Method::RK, Method::TH, Method::XS, Method::XSTH, Method::WXD, Method::BSD, Method::BYD};
    return r;
}

Reprint Reprint::byDocumentKind(ledger::DocSide side)
{
    Reprint r;
    r.kindField = QStringLiteral("Dj_zt");
    // A docKind of 0 is skipped, so a row whose kind is empty, which toInt() reads as 0, finds no
    // method.
    for (const docprint::MethodInfo& m : docprint::methods())
        if (m.docKind != 0 && m.side == side)
            r.byKind.insert(m.docKind, m.method);
    return r;
}

// A rule with kinds does not fall back to the number: a kind missing from byKind prints nothing,
// whatever the id's prefix. Without kinds, the method docprint finds for the number must also be
// in byPrefix, so a default Reprint, with both lists empty, gives none.
std::optional<docprint::Method> Reprint::methodFor(const QVariant& kind, const QString& id) const
{
    if (!byKind.isEmpty()) {
        const auto at = byKind.constFind(kind.toInt());
        return at == byKind.constEnd() ? std::nullopt : std::optional(*at);
    }
    const std::optional<docprint::Method> method = docprint::methodForNumber(id);
    return method && byPrefix.contains(*method) ? method : std::nullopt;
}

QueryWindow::QueryWindow(const QString& objectName, const QString& caption, QWidget* parent)
    : ReportWindow(objectName, caption, parent)
{
}

void QueryWindow::setFrame(QueryFrame frame)
{
    m_frame = std::move(frame);
    // The lists get the page count here because later code indexes them by page unchecked. Nothing
    // is stale yet, so showing a page before the first query reads nothing.
    m_stale = QList<bool>(m_frame.pages.size(), false);
    m_filters = QList<std::any>(m_frame.pages.size());
    m_read = QList<bool>(m_frame.pages.size(), false);
    const QueryFrame& f = m_frame;
    if (f.queryButton)
        connect(f.queryButton, &QAbstractButton::clicked, this, &QueryWindow::runQuery);
    if (f.text && f.queryButton)
        formkit::enterClicks(f.text, f.queryButton);
    if (f.dates)
        connect(f.dates, &reportkit::DateRangeBar::rangeChosen, this, &QueryWindow::runQuery);
    for (QComboBox* c : f.requery)
        connect(c, &QComboBox::activated, this, &QueryWindow::runQuery);
    if (f.types)
        connect(f.types, &PartTypeFilter::chosen, this, [this] {
            runQuery();
            if (m_frame.text)
                m_frame.text->setFocus(Qt::OtherFocusReason);
        });
    for (CounterpartLookup* l : f.lookups)
        connect(l, &CounterpartLookup::queryRequested, this, &QueryWindow::runQuery);
    if (f.exportButton)
        connect(f.exportButton, &QAbstractButton::clicked, this, &QueryWindow::exportActive);
    if (f.printButton)
        connect(f.printButton, &QAbstractButton::clicked, this, &QueryWindow::printActive);
    if (f.viewButton)
        connect(f.viewButton, &QAbstractButton::clicked, this, &QueryWindow::viewDocument);
    if (f.tabs)
        connect(f.tabs, &QTabWidget::currentChanged, this, &QueryWindow::pageShown);
    connectCharts();
    // contains() keeps a grid that is both a page and kept from being listed twice. With
    // frozenColumns 2 and frozenOf holding 4 for one grid, that grid gets 4 and the others 2.
    QList<grid::DataGrid*> grids = f.layouts;
    for (const FramePage& p : f.pages)
        if (p.grid && !grids.contains(p.grid))
            grids << p.grid;
    for (grid::DataGrid* g : grids)
        g->setFrozenColumns(f.frozenOf.value(g, f.frozenColumns));
    for (auto i = f.frozenOf.cbegin(); i != f.frozenOf.cend(); ++i)
        i.key()->setFrozenColumns(i.value());
    if (f.runAtOpen)
        runQuery();
    keepLayouts(f.layouts);
}

void QueryWindow::connectCharts()
{
    const ChartSwitch& c = m_frame.charts;
    if (c.table && c.chart) {
        // Checked before the connection below, so choosing the table at open switches and draws
        // nothing.
        c.table->setChecked(true);
        connect(c.chart, &QRadioButton::toggled, this, [this](bool charts) {
            for (int i = 0; i < m_frame.charts.pages.size(); ++i) {
                const ChartPage& p = m_frame.charts.pages[i];
                if (p.stack)
                    p.stack->setCurrentIndex(charts ? 1 : 0);
                if (charts)
                    drawChart(i);
            }
        });
    }
    for (int i = 0; i < c.pages.size(); ++i) {
        const ChartPage& p = c.pages[i];
        for (const ChartPage::Value& v : p.values)
            connect(v.radio, &QRadioButton::toggled, this, [this, i](bool on) {
                if (on)
                    drawChart(i);
            });
        // New rows, a filter or a sort redraw the chart; a hidden chart draws when it is shown.
        if (p.grid)
            connect(p.grid, &grid::DataGrid::footerChanged, this, [this, i] { drawChart(i); });
    }
}

bool QueryWindow::showsCharts() const
{
    return m_frame.charts.chart && m_frame.charts.chart->isChecked();
}

void QueryWindow::drawChart(int i)
{
    if (i < 0 || i >= m_frame.charts.pages.size())
        return;
    const ChartPage& p = m_frame.charts.pages[i];
    if ((!p.chart && !p.line) || !p.grid || p.values.isEmpty())
        return;
    const ChartPage::Value* value = &p.values.first();
    for (const ChartPage::Value& v : p.values)
        if (v.radio && v.radio->isChecked())
            value = &v;
    if (p.chart) {
        // Made when the chart is shown or read, from the rows the grid holds then.
        p.chart->setMarkDecimals(value->decimals);
        // The function may run after this method returns, so it holds copies of the two field
        // names and a QPointer: a grid destroyed by then gives an empty chart instead of a
        // dangling read.
        p.chart->setBars([g = QPointer<grid::DataGrid>(p.grid), label = p.labelField, field = value->field] {
            QList<charts::BarChart::Bar> bars;
            if (!g)
                return bars;
            const int rows = g->rowCount();
            bars.reserve(rows);
            for (int r = 0; r < rows; ++r)
                bars << charts::BarChart::Bar{g->value(r, label).toString(), g->value(r, field).toDouble()};
            return bars;
        });
    } else {
        const int rows = p.grid->rowCount();
        QList<charts::LineChart::Point> points;
        points.reserve(rows);
        for (int r = 0; r < rows; ++r)
            points << charts::LineChart::Point{p.grid->value(r, p.labelField).toString(),
                                               p.grid->value(r, value->field).toDouble()};
        p.line->setPoints(points);
    }
}

// Gives -1 only for a frame without pages. The tab index is clamped to the pages: with 2 pages,
// index 3 gives 1, and the -1 of an empty tab widget gives 0.
int QueryWindow::currentPage() const
{
    if (m_frame.pages.isEmpty())
        return -1;
    return m_frame.tabs ? std::clamp(m_frame.tabs->currentIndex(), 0, int(m_frame.pages.size()) - 1) : 0;
}

// Calls filters() once, so the pages marked here share one set of values. With page 0 shown, page
// 1 WhenShown and page 2 KeepUntilQuery, pages 0 and 1 take the new filters and become stale,
// while page 2 keeps its old filters and rows.
void QueryWindow::takeFilters(int page)
{
    const std::any f = m_frame.filters ? m_frame.filters() : std::any();
    for (int i = 0; i < m_frame.pages.size(); ++i) {
        if (i == page || m_frame.pages[i].refresh == FramePage::Refresh::WhenShown) {
            m_filters[i] = f;
            m_stale[i] = true;
        }
    }
}

std::any QueryWindow::keptFilters() const
{
    // The page being read goes before the shown one: the operator may change tabs during a read,
    // and the query must still see its own page's filters.
    const int page = m_reading >= 0 ? m_reading : currentPage();
    if (page >= 0 && page < m_filters.size() && m_filters[page].has_value())
        return m_filters[page];
    return m_frame.filters ? m_frame.filters() : std::any();
}

void QueryWindow::runQuery()
{
    if (reading())
        return; // one read at a time: Esc stops it
    const int page = currentPage();
    // Copied before takeFilters overwrites both lists, so that a cancelled read can put them back
    // for every page it touched.
    const Before before{m_filters, m_stale};
    takeFilters(page);
    queryPage(page, &before);
}

void QueryWindow::showQueried(int page)
{
    if (reading())
        return;
    // Kept in a member because the tab change below reads the page through pageShown, which has no
    // other way to get the copy.
    m_jump = Before{m_filters, m_stale};
    takeFilters(page);
    if (m_frame.tabs && m_frame.tabs->currentIndex() != page)
        m_frame.tabs->setCurrentIndex(page); // a page read when shown is read here
    // Still stale when the page was already the current one, as setting the same index sends no
    // signal.
    if (m_stale.value(page, false))
        queryPage(page, &*m_jump);
    m_jump.reset();
}

void QueryWindow::refresh()
{
    if (reading()) {
        m_refreshWaits = true; // the read under way may not see what changed
        return;
    }
    // Only pages read before are marked, and their filters stay as they are. A page that was never
    // queried gets no rows from a refresh.
    for (int i = 0; i < m_frame.pages.size(); ++i)
        if (m_read[i])
            m_stale[i] = true;
    const int page = currentPage();
    // No Before is passed: the filters have not changed, and a cancelled refresh leaves the page
    // stale, to be read when it is next shown.
    if (m_stale.value(page, false))
        queryPage(page);
}

void QueryWindow::queryPage(int page, const Before* before)
{
    if (page < 0 || page >= m_frame.pages.size())
        return;
    const FramePage& p = m_frame.pages[page];
    if (p.query) {
        formkit::WaitCursor wait;
        // lastQuery() goes by m_reading, so it is set for the length of the read and put back on
        // all three ways out: a throw, a cancel and a complete read.
        const int outer = m_reading;
        m_reading = page;
        // The page's reads run off the interface thread; the window answers meanwhile.
        bool waited = false;
        bool read = false;
        try {
            read = grid::readForWindow(this, m_scope,
                                       [this, page, &waited](bool working) {
                                           waited = true;
                                           showWorking(page, working);
                                       },
                                       p.query); // a failed query throws and leaves the page stale
        } catch (...) {
            m_reading = outer;
            afterRead(page, waited);
            throw;
        }
        m_reading = outer;
        // A cancelled read: the filters and marks return to those from before the query, so they
        // match the rows still shown.
        if (!read) {
            if (before) {
                m_filters = before->filters;
                m_stale = before->stale;
            }
            afterRead(page, waited);
            return;
        }
        m_stale[page] = false;
        m_read[page] = true;
        afterRead(page, waited);
        return;
    }
    m_stale[page] = false;
    m_read[page] = true;
}

void QueryWindow::showWorking(int page, bool working)
{
    if (grid::DataGrid* g = m_frame.pages[page].grid)
        grid::showBusy(g, working);
    if (working)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

// What came while a page was read: the first page's opening read, a refresh, or another page
// shown that waits for its read.
void QueryWindow::afterRead(int page, bool waited)
{
    // exchange clears the flag as it is tested, so a put-off request runs once. The call is
    // posted, to start after this read has unwound.
    if (std::exchange(m_openingWaits, false))
        QMetaObject::invokeMethod(this, &QueryWindow::runOpeningQuery, Qt::QueuedConnection);
    const bool refreshWaits = std::exchange(m_refreshWaits, false);
    if (refreshWaits || (waited && currentPage() != page))
        QTimer::singleShot(0, this, [this, refreshWaits] {
            if (refreshWaits)
                refresh();
            else
                pageShown(currentPage());
        });
}

void QueryWindow::cancelRead()
{
    if (m_scope)
        m_scope->cancel();
}

void QueryWindow::keyPressEvent(QKeyEvent* event)
{
    if (reading() && event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cancelRead();
        return;
    }
    ReportWindow::keyPressEvent(event);
}

void QueryWindow::showEvent(QShowEvent* event)
{
    ReportWindow::showEvent(event);
    if (m_frame.runWhenShown && !m_openingAsked) {
        m_openingAsked = true;
        m_openingDrawn = true; // asked for once the window is drawn
    }
}

bool QueryWindow::event(QEvent* event)
{
    const bool handled = ReportWindow::event(event);
    // Posted from the first paint: the making, the showing and the first drawing each end in
    // an event of their own, and the window is on the screen before its read begins (a read
    // that ends within the reader's short wait holds the interface thread meanwhile).
    if (event->type() == QEvent::Paint && std::exchange(m_openingDrawn, false))
        QMetaObject::invokeMethod(this, &QueryWindow::runOpeningQuery, Qt::QueuedConnection);
    return handled;
}

// The first page's query, whichever page is shown by then.
void QueryWindow::runOpeningQuery()
{
    // The operator may have run the first page's query before this posted call arrives; its rows
    // are not read again.
    if (m_frame.pages.isEmpty() || m_read[0])
        return;
    if (reading()) {
        m_openingWaits = true; // read once the read under way ends
        return;
    }
    const Before before{m_filters, m_stale};
    takeFilters(0);
    queryPage(0, &before);
}

void QueryWindow::pageShown(int page)
{
    if (reading())
        return; // read when the read under way ends
    // m_jump is set only while showQueried changes the tab. A plain tab change takes no new
    // filters, so a cancel has nothing to put back.
    if (page >= 0 && page < m_frame.pages.size() && m_stale[page])
        queryPage(page, m_jump ? &*m_jump : nullptr);
}

grid::DataGrid* QueryWindow::activeGrid() const
{
    const int page = currentPage();
    return page < 0 ? nullptr : m_frame.pages[page].grid;
}

QString QueryWindow::activeTitle() const
{
    const int page = currentPage();
    return page < 0 ? windowTitle() : m_frame.pages[page].title;
}

void QueryWindow::exportActive()
{
    if (grid::DataGrid* g = activeGrid())
        exportGrid(g);
}

void QueryWindow::printActive()
{
    grid::DataGrid* g = activeGrid();
    if (!g || (!m_frame.printsEmpty && g->rowCount() == 0))
        return;
    if (m_frame.titleInPageHeader)
        report::previewHeadedGrid(g->printJob({}), activeTitle(), g);
    else
        printGrid(g, activeTitle());
}

// The title goes to one place: a title line in the job, or printPageHeader() when the frame asks
// for the page header. A caller needs both results to match what printActive previews.
report::GridPrintJob QueryWindow::printJob() const
{
    grid::DataGrid* g = activeGrid();
    if (!g)
        return {};
    return g->printJob(m_frame.titleInPageHeader ? QStringList() : QStringList{activeTitle()});
}

QString QueryWindow::printPageHeader() const
{
    return m_frame.titleInPageHeader ? activeTitle() : QString();
}

void QueryWindow::viewDocument()
{
    const int page = currentPage();
    if (page < 0)
        return;
    const FramePage& p = m_frame.pages[page];
    if (!p.grid || !hasCurrentRow(p.grid))
        return;
    const Reprint& r = p.reprint;
    const QString id = p.grid->currentValue(r.idField).toString();
    const QVariant kind = r.kindField.isEmpty() ? QVariant() : p.grid->currentValue(r.kindField);
    // Qualified, as the member of the same name would hide the free function.
    if (const std::optional<docprint::Method> method = r.methodFor(kind, id))
        reports::viewDocument(*method, id, this);
}

void QueryWindow::execModal(QWidget* opener)
{
    // Setting the parent hides the window, and Qt::Dialog keeps it a window of its own; the
    // modality has to be set before show() to take effect.
    setParent(opener ? opener->window() : nullptr, Qt::Dialog);
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    m_modalLoop = &loop;
    show();
    loop.exec(QEventLoop::DialogExec);
    m_modalLoop = nullptr;
}

void QueryWindow::closeEvent(QCloseEvent* event)
{
    cancelRead(); // the window goes when the read has let go of it
    ReportWindow::closeEvent(event);
    // A refused close keeps the window open, so the modal loop must go on too.
    if (event->isAccepted() && m_modalLoop)
        m_modalLoop->quit();
}

} // namespace reports
