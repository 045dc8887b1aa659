// The trend view of the chart module (see ChartViews.h): the red line of "价格走势图".
#include "platform/charts/ChartViews.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QSet>
#include <QValueAxis>
#include <algorithm>

namespace charts {

namespace {

// Grows a line by one point at a time, with one axis category per point, so that series and axis
// stay in step. m_categories holds the labels in use and m_low and m_high the extremes so far,
// which spares going through the earlier points on each addPoint().
class TrendChartView : public QChartView, public TrendView {
public:
    explicit TrendChartView(QWidget* parent);

    QWidget* widget() override { return this; }
    void setTitle(const QString& title) override { m_chart->setTitle(title); }
    QString title() const override { return m_chart->title(); }
    void addPoint(double value, const QString& label, const QColor& color) override;
    int pointCount() const override { return m_series->count(); }
    // Needs an index from 0 to pointCount() - 1, since at() has no fallback value.
    double pointValue(int index) const override { return m_series->at(index).y(); }
    QColor pointColor(int index) const override;

private:
    QChart* m_chart;
    QLineSeries* m_series; // red, values as marks, no symbols
    QBarCategoryAxis* m_axisX;
    QValueAxis* m_axisY;
    QSet<QString> m_categories;
    double m_low = 0;
    double m_high = 0;
};

// The view and series keep the component names "Chart3" and "BarSeries2".
TrendChartView::TrendChartView(QWidget* parent) : QChartView(new QChart, parent)
{
    setObjectName(QStringLiteral("Chart3"));
    setRenderHint(QPainter::Antialiasing);
    m_chart = chart();
    m_chart->legend()->hide();
    m_series = new QLineSeries(m_chart);
    m_series->setObjectName(QStringLiteral("BarSeries2"));
    m_series->setColor(Qt::red);
    m_series->setPointsVisible(false);
    m_series->setPointLabelsVisible(true);
    m_series->setPointLabelsFormat(QStringLiteral("@yPoint"));
    m_series->setPointLabelsClipping(false);
    m_chart->addSeries(m_series);
    m_axisX = new QBarCategoryAxis(m_chart);
    m_axisY = new QValueAxis(m_chart);
    m_chart->addAxis(m_axisX, Qt::AlignBottom);
    m_chart->addAxis(m_axisY, Qt::AlignLeft);
    m_series->attachAxis(m_axisX);
    m_series->attachAxis(m_axisY);
}

void TrendChartView::addPoint(double value, const QString& label, const QColor& color)
{
    // Read before the append, so it is the new point's x and the key of its colour. The category
    // axis centres category i on x = i, which puts the point above its own label.
    const int index = pointCount();
    m_series->append(index, value);
    m_series->setPointConfiguration(index, QXYSeries::PointConfiguration::Color, color);
    // A repeated label gets a place of its own.
    QString category = label.isNull() ? QStringLiteral("") : label; // the axis drops null labels
    // The axis ignores a category it already has, which would shift later labels off their points.
    // The third point of one day gets two zero-width spaces: it looks the same but differs.
    while (m_categories.contains(category))
        category += QChar(0x200B);
    m_categories.insert(category);
    m_axisX->append(category);
    m_low = index == 0 ? value : std::min(m_low, value);
    m_high = index == 0 ? value : std::max(m_high, value);
    // A first value of 40 gives a pad of 2.5 and an axis from 0 to 42.5; adding 60 makes the pad
    // 3.5, as 5% of 60 plus 0.5 exceeds a tenth of the spread, and the top 63.5.
    const double pad = std::max((m_high - m_low) * 0.1, std::abs(m_high) * 0.05 + 0.5);
    m_axisY->setRange(std::min(0.0, m_low - pad), m_high + pad);
}

QColor TrendChartView::pointColor(int index) const
{
    return m_series->pointConfiguration(index).value(QXYSeries::PointConfiguration::Color).value<QColor>();
}

} // namespace

TrendView* makeTrendView(QWidget* parent) { return new TrendChartView(parent); }

} // namespace charts
