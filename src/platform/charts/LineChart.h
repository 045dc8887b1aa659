#pragma once
// A line chart of one series inside a window: one point per row in the order given, each in its
// own colour taken in turn from the chart colours, values shown as marks, labels on the
// horizontal axis. Where the labels are too many to read side by side, the axis shows an evenly
// spaced choice of them; where the marks are, the points show none and the line alone shows the
// course (as the bar chart drops marks that would lie over one another). Drawn by the chart
// module's line view.
#include "platform/charts/ChartColors.h"
#include "platform/charts/ChartViews.h"

#include <QList>
#include <QString>
#include <QWidget>

namespace charts {

class LineChart : public QWidget {
    Q_OBJECT
public:
    using Point = PointItem;

    // name is the chart's component name.
    explicit LineChart(const QString& name, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    // As drawn.
    QString title() const;
    // Replaces the points; a hidden chart draws them when it is shown or read.
    void setPoints(const QList<Point>& points);
    void clear() { setPoints({}); }

    int pointCount() const { return int(m_points.size()); }
    QString label(int index) const { return m_points.value(index).label; }
    // The value and colour drawn for the index-th point, read back from the series.
    double drawnValue(int index) const;
    QColor drawnColor(int index) const;
    // The labels the axis shows.
    QStringList axisLabels() const;
    // Whether the points show their value marks (each point's share of the width holds its mark).
    bool marksShown() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void sync() const;

    LineView* m_view = nullptr; // null without the module
    QList<Point> m_points;
    mutable bool m_stale = false;
    QString m_title;
};

} // namespace charts
