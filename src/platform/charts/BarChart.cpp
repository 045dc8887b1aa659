/*
 * Feeds a bar view with bars given at once or made later by a function. While the chart is hidden,
 * new bars only mark it stale; showing it or reading back something drawn hands them over first.
 * Title, colours and decimals go straight to the view. Without the chart module there is no view,
 * but the bars can still be read.
 */
#include "platform/charts/BarChart.h"

#include <QVBoxLayout>

#include <utility>

namespace charts {

BarChart::BarChart(const QString& name, QWidget* parent) : QWidget(parent), m_colors(standardColors())
{
    setObjectName(name);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    if (const Module* m = module()) {
        m_view = m->bar(this);
        v->addWidget(m_view->widget());
    } else {
        v->addWidget(missingView(this));
    }
}

void BarChart::setColors(const QList<QColor>& colors)
{
    m_colors = colors.isEmpty() ? standardColors() : colors;
    if (m_view)
        m_view->setColors(m_colors);
}

void BarChart::setTitle(const QString& title)
{
    m_title = title;
    if (m_view)
        m_view->setTitle(title);
}

void BarChart::setMarkDecimals(int decimals)
{
    if (m_view)
        m_view->setMarkDecimals(decimals);
}

void BarChart::setBars(const QList<Bar>& bars)
{
    // A source still waiting is dropped, or bars() would run it later and overwrite these bars.
    m_source = {};
    m_bars = bars;
    m_stale = true;
    if (isVisible())
        sync();
}

void BarChart::setBars(std::function<QList<Bar>()> source)
{
    m_source = std::move(source);
    m_bars.clear();
    m_stale = true;
    if (isVisible())
        sync();
}

const QList<BarChart::Bar>& BarChart::bars() const
{
    // The exchange empties m_source before the function runs, so each source is called once and
    // later reads use the stored bars.
    if (m_source)
        m_bars = std::exchange(m_source, {})();
    return m_bars;
}

void BarChart::showEvent(QShowEvent* event)
{
    sync();
    QWidget::showEvent(event);
}

void BarChart::sync() const
{
    // Without a view the stale mark stays set, and a waiting source is not run from here.
    if (!m_stale || !m_view)
        return;
    m_stale = false;
    m_view->setBars(bars());
}

QString BarChart::category(int index) const
{
    sync();
    return m_view ? m_view->category(index) : QString();
}

double BarChart::drawnValue(int index) const
{
    sync();
    return m_view ? m_view->drawnValue(index) : 0.0;
}

QColor BarChart::drawnColor(int index) const
{
    sync();
    return m_view ? m_view->drawnColor(index) : QColor();
}

QString BarChart::markText(int index) const
{
    sync();
    return m_view ? m_view->markText(index) : QString();
}

bool BarChart::labelsUpright() const
{
    sync();
    return m_view && m_view->labelsUpright();
}


} // namespace charts
