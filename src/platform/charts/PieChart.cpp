/*
 * Passes the title and slices straight to the module's pie view and answers the readers from that
 * view. Only the title is also kept here, so without the module title() still returns what was
 * set, while setSlices() has no effect and the slice readers give 0, an empty label or an invalid
 * colour.
 */
#include "platform/charts/PieChart.h"

#include <QVBoxLayout>

namespace charts {

PieChart::PieChart(const QString& name, QWidget* parent) : QWidget(parent)
{
    setObjectName(name);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    if (const Module* m = module()) {
        m_view = m->pie(this);
        v->addWidget(m_view->widget());
    } else {
        v->addWidget(missingView(this));
    }
}

void PieChart::setTitle(const QString& title)
{
    m_title = title;
    if (m_view)
        m_view->setTitle(title);
}

void PieChart::setSlices(const QList<Slice>& slices)
{
    if (m_view)
        m_view->setSlices(slices);
}

QString PieChart::title() const { return m_view ? m_view->title() : m_title; }
int PieChart::sliceCount() const { return m_view ? m_view->sliceCount() : 0; }
QString PieChart::sliceLabel(int index) const { return m_view ? m_view->sliceLabel(index) : QString(); }
double PieChart::sliceValue(int index) const { return m_view ? m_view->sliceValue(index) : 0.0; }
QColor PieChart::sliceColor(int index) const { return m_view ? m_view->sliceColor(index) : QColor(); }

} // namespace charts
