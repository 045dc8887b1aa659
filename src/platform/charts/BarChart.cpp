#include "platform/charts/BarChart.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QFont>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <algorithm>

namespace charts {

// One bar set per colour, stacked: the set of colour k carries the values of the bars whose
// turn gives them colour k and 0 for the others, so every bar stands alone in its own colour.
BarChart::BarChart(const QString& name, QWidget* parent) : QChartView(parent), m_colors(standardColors())
{
    setObjectName(name);
    setRenderHint(QPainter::Antialiasing);
    auto* c = new QChart;
    c->legend()->hide();
    m_series = new QStackedBarSeries(c);
    m_series->setLabelsVisible(true);
    m_series->setLabelsPosition(QAbstractBarSeries::LabelsInsideEnd);
    m_series->setLabelsFormat(QStringLiteral("@value"));
    // Marks run along the bar, so many narrow bars keep their amounts whole and apart.
    m_series->setBarWidth(0.85);
    m_series->setLabelsAngle(-90);
    c->addSeries(m_series);
    m_axisX = new QBarCategoryAxis(c);
    m_axisY = new QValueAxis(c);
    c->addAxis(m_axisX, Qt::AlignBottom);
    c->addAxis(m_axisY, Qt::AlignLeft);
    m_series->attachAxis(m_axisX);
    m_series->attachAxis(m_axisY);
    setChart(c);
}

void BarChart::setColors(const QList<QColor>& colors)
{
    m_colors = colors.isEmpty() ? standardColors() : colors;
    setBars(QList<Bar>(m_bars));
}

void BarChart::setTitle(const QString& title)
{
    chart()->setTitle(title);
}

void BarChart::setBars(const QList<Bar>& bars)
{
    m_bars = bars;
    m_series->clear();
    m_axisX->clear();
    const int n = int(bars.size());
    const int sets = std::min(int(m_colors.size()), n);
    QList<QList<qreal>> values(sets, QList<qreal>(n, 0.0));
    QStringList labels;
    labels.reserve(n);
    double low = 0, high = 0;
    for (int i = 0; i < n; ++i) {
        values[i % sets][i] = bars[i].value;
        labels << bars[i].label;
        low = std::min(low, bars[i].value);
        high = std::max(high, bars[i].value);
    }
    QList<QBarSet*> made;
    for (int k = 0; k < sets; ++k) {
        auto* set = new QBarSet(QString::number(k + 1));
        set->setColor(m_colors[k]);
        set->setBorderColor(m_colors[k]);
        // Marks stand inside the bar's end (outside, the stacked sets hide them): black on light
        // colours, white on dark ones.
        const QColor& c = m_colors[k];
        set->setLabelColor(0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue() > 128 ? Qt::black : Qt::white);
        QFont font = set->labelFont();
        font.setPointSizeF(font.pointSizeF() * 0.8);
        set->setLabelFont(font);
        set->append(values[k]);
        made << set;
    }
    m_series->append(made);
    m_axisX->append(distinctLabels(labels));
    // Room above the highest bar (and under the lowest) for the value marks.
    const double pad = (high - low) * 0.1;
    m_axisY->setRange(low < 0 ? low - pad : 0, high > 0 ? high + pad : (low < 0 ? 0 : 1));
}

QString BarChart::category(int index) const
{
    return index >= 0 && index < m_axisX->count() ? m_axisX->at(index) : QString();
}

double BarChart::drawnValue(int index) const
{
    double v = 0;
    for (QBarSet* set : m_series->barSets())
        v += set->at(index);
    return v;
}

QColor BarChart::drawnColor(int index) const
{
    for (QBarSet* set : m_series->barSets()) {
        if (set->at(index) != 0)
            return set->color();
    }
    const QList<QBarSet*> sets = m_series->barSets();
    return sets.isEmpty() ? QColor() : sets[index % sets.size()]->color();
}

} // namespace charts
