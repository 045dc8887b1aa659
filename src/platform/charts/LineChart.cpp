#include "platform/charts/LineChart.h"

#include <QVBoxLayout>

namespace charts {

LineChart::LineChart(const QString& name, QWidget* parent) : QWidget(parent)
{
    setObjectName(name);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    if (const Module* m = module()) {
        m_view = m->line(this);
        v->addWidget(m_view->widget());
    } else {
        v->addWidget(missingView(this));
    }
}

void LineChart::setTitle(const QString& title)
{
    m_title = title;
    if (m_view)
        m_view->setTitle(title);
}

void LineChart::setPoints(const QList<Point>& points)
{
    m_points = points;
    m_stale = true;
    if (isVisible())
        sync();
}

void LineChart::showEvent(QShowEvent* event)
{
    sync();
    QWidget::showEvent(event);
}

// Const so that the readers can call it; of the members it changes only the mutable flag.
void LineChart::sync() const
{
    if (!m_stale || !m_view)
        return;
    m_stale = false;
    m_view->setPoints(m_points);
}

QString LineChart::title() const { return m_view ? m_view->title() : m_title; }
double LineChart::drawnValue(int index) const
{
    sync();
    return m_view ? m_view->drawnValue(index) : 0.0;
}

QColor LineChart::drawnColor(int index) const
{
    sync();
    return m_view ? m_view->drawnColor(index) : QColor();
}

QStringList LineChart::axisLabels() const
{
    sync();
    return m_view ? m_view->axisLabels() : QStringList();
}

bool LineChart::marksShown() const
{
    sync();
    return m_view && m_view->marksShown();
}


} // namespace charts
