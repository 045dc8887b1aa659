#pragma once
// A line chart of one series inside a window: one point per row in the order given, each in its
// own colour taken in turn from the chart colours, values shown as marks, labels on the
// horizontal axis. Where the labels are too many to read side by side, the axis shows an evenly
// spaced choice of them.
#include "platform/charts/ChartColors.h"

#include <QChartView>
#include <QList>
#include <QString>

class QCategoryAxis;
class QLineSeries;
class QValueAxis;

namespace charts {

class LineChart : public QChartView {
    Q_OBJECT
public:
    struct Point {
        QString label;
        double value = 0;
    };

    // name is the chart's component name.
    explicit LineChart(const QString& name, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    // Replaces the points.
    void setPoints(const QList<Point>& points);
    void clear() { setPoints({}); }

    int pointCount() const { return int(m_points.size()); }
    QString label(int index) const { return m_points.value(index).label; }
    // The value and colour drawn for the index-th point, read back from the series.
    double drawnValue(int index) const;
    QColor drawnColor(int index) const;
    // The labels the axis shows.
    QStringList axisLabels() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeLabels();

    QList<Point> m_points;
    QList<QColor> m_colors;
    QLineSeries* m_series;
    QCategoryAxis* m_axisX;
    QValueAxis* m_axisY;
};

} // namespace charts
