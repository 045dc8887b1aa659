#include "docservices/reports/QueryWindow.h"

#include "docservices/reports/CounterpartLookup.h"
#include "docservices/reports/PartTypeFilter.h"
#include "docservices/reports/ReportGrids.h"
#include "platform/charts/BarChart.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"
#include "platform/reportkit/DateRangeBar.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>

namespace reports {

Reprint Reprint::byNumberPrefix()
{
    Reprint r;
    r.byPrefix = {{QStringLiteral("RK"), QStringLiteral("PrintRK")},   {QStringLiteral("CT"), QStringLiteral("PrintTH")},
                  {QStringLiteral("CK"), QStringLiteral("PrintXS")},   {QStringLiteral("XT"), QStringLiteral("PrintXSTH")},
                  {QStringLiteral("WX"), QStringLiteral("PrintWXD")},  {QStringLiteral("BS"), QStringLiteral("PrintBSD")},
                  {QStringLiteral("BY"), QStringLiteral("PrintBYD")}};
    return r;
}

QString Reprint::methodFor(const QVariant& kind, const QString& id) const
{
    if (!byKind.isEmpty())
        return byKind.value(kind.toInt());
    return byPrefix.value(id.left(2));
}

QueryWindow::QueryWindow(const QString& objectName, const QString& caption, QWidget* parent)
    : ReportWindow(objectName, caption, parent)
{
}

void QueryWindow::setFrame(QueryFrame frame)
{
    m_frame = std::move(frame);
    m_stale = QList<bool>(m_frame.pages.size(), false);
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
    if (f.functionKeys) {
        for (QWidget* w : findChildren<QWidget*>())
            w->installEventFilter(this);
    }
    QList<grid::DataGrid*> grids = f.layouts;
    for (const FramePage& p : f.pages)
        if (p.grid && !grids.contains(p.grid))
            grids << p.grid;
    for (grid::DataGrid* g : grids)
        g->setFrozenColumns(f.frozenColumns);
    if (f.runAtOpen)
        runQuery();
    keepLayouts(f.layouts);
}

void QueryWindow::connectCharts()
{
    const ChartSwitch& c = m_frame.charts;
    if (!c.table || !c.chart)
        return;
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
    for (int i = 0; i < c.pages.size(); ++i) {
        const ChartPage& p = c.pages[i];
        for (const ChartPage::Value& v : p.values)
            connect(v.radio, &QRadioButton::toggled, this, [this, i](bool on) {
                if (on)
                    drawChart(i);
            });
        // New rows, a filter or a sort redraw the chart shown.
        if (p.grid)
            connect(p.grid, &grid::DataGrid::footerChanged, this, [this, i] {
                if (showsCharts())
                    drawChart(i);
            });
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
    if (!p.chart || !p.grid || p.values.isEmpty())
        return;
    const ChartPage::Value* value = &p.values.first();
    for (const ChartPage::Value& v : p.values)
        if (v.radio && v.radio->isChecked())
            value = &v;
    drawRows(p.chart, p.grid, p.labelField, value->field, value->decimals);
}

void QueryWindow::drawRows(charts::BarChart* chart, const grid::DataGrid* grid, const QString& labelField,
                           const QString& valueField, int decimals)
{
    QList<charts::BarChart::Bar> bars;
    const int rows = grid->rowCount();
    bars.reserve(rows);
    for (int r = 0; r < rows; ++r)
        bars << charts::BarChart::Bar{grid->value(r, labelField).toString(), grid->value(r, valueField).toDouble()};
    chart->setMarkDecimals(decimals);
    chart->setBars(bars);
}

int QueryWindow::currentPage() const
{
    if (m_frame.pages.isEmpty())
        return -1;
    return m_frame.tabs ? std::clamp(m_frame.tabs->currentIndex(), 0, int(m_frame.pages.size()) - 1) : 0;
}

void QueryWindow::runQuery()
{
    for (bool& stale : m_stale)
        stale = true;
    queryPage(currentPage());
}

void QueryWindow::showQueried(int page)
{
    for (bool& stale : m_stale)
        stale = true;
    if (m_frame.tabs && m_frame.tabs->currentIndex() != page)
        m_frame.tabs->setCurrentIndex(page); // a page queried when shown is queried here
    if (m_stale.value(page, false))
        queryPage(page);
}

void QueryWindow::queryPage(int page)
{
    if (page < 0 || page >= m_frame.pages.size())
        return;
    const FramePage& p = m_frame.pages[page];
    if (p.query) {
        formkit::WaitCursor wait;
        p.query(); // a failed query throws and leaves the page stale
    }
    m_stale[page] = false;
}

void QueryWindow::pageShown(int page)
{
    if (page >= 0 && page < m_frame.pages.size() && m_stale[page] &&
        m_frame.pages[page].refresh == FramePage::Refresh::WhenShown)
        queryPage(page);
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
    if (g && (m_frame.printsEmpty || g->rowCount() > 0))
        printGrid(g, activeTitle());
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
    const QString method = r.methodFor(kind, id);
    if (!method.isEmpty())
        reports::viewDocument(method, id, this);
}

void QueryWindow::execModal(QWidget* opener)
{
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
    ReportWindow::closeEvent(event);
    if (event->isAccepted() && m_modalLoop)
        m_modalLoop->quit();
}

bool QueryWindow::functionKey(const QKeyEvent* event)
{
    if (!m_frame.functionKeys || event->modifiers() != Qt::NoModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_F2:
        exportActive();
        return true;
    case Qt::Key_F3:
        printActive();
        return true;
    case Qt::Key_F4:
        viewDocument();
        return true;
    default:
        return false;
    }
}

void QueryWindow::keyPressEvent(QKeyEvent* event)
{
    if (!functionKey(event))
        ReportWindow::keyPressEvent(event);
}

bool QueryWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && functionKey(static_cast<QKeyEvent*>(event)))
        return true;
    return ReportWindow::eventFilter(watched, event);
}

} // namespace reports
