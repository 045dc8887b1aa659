#pragma once
// A bar chart of one series: one bar per row in the order given, each with its value shown as
// a mark and its own colour, the colours taken in turn and starting again after the last.
#include "platform/charts/ChartColors.h"

#include <QChartView>
#include <QList>
#include <QString>

class QBarCategoryAxis;
class QStackedBarSeries;
class QValueAxis;

namespace charts {

class BarChart : public QChartView {
    Q_OBJECT
public:
    struct Bar {
        QString label;
        double value = 0;
    };

    // name is the chart's component name.
    explicit BarChart(const QString& name, QWidget* parent = nullptr);

    // Colours in turn; standardColors() until set.
    void setColors(const QList<QColor>& colors);
    void setTitle(const QString& title);
    // Replaces the bars. Labels that repeat stay apart on the axis.
    void setBars(const QList<Bar>& bars);
    void clear() { setBars({}); }

    int barCount() const { return int(m_bars.size()); }
    double value(int index) const { return m_bars.value(index).value; }
    QString label(int index) const { return m_bars.value(index).label; }
    QColor color(int index) const { return colorAt(m_colors, index); }
    // The category the index-th bar stands on (its label, made distinct).
    QString category(int index) const;

    // The value drawn for the index-th bar, read back from the series.
    double drawnValue(int index) const;
    // The colour the index-th bar is drawn in, read back from the series.
    QColor drawnColor(int index) const;

private:
    QList<Bar> m_bars;
    QList<QColor> m_colors;
    QStackedBarSeries* m_series;
    QBarCategoryAxis* m_axisX;
    QValueAxis* m_axisY;
};

} // namespace charts
