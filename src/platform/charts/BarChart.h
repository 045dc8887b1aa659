#pragma once
// A bar chart of one series: one bar per row in the order given, each with its value shown as
// a mark and its own colour, the colours taken in turn and starting again after the last. The
// marks carry a fixed number of decimals and run along their bars (inside the end where they fit,
// past it where not); labels that do not fit side by side stand upright under their bars.
#include "platform/charts/ChartColors.h"

#include <QChartView>
#include <QFont>
#include <QMargins>
#include <QList>
#include <QString>

class QBarCategoryAxis;
class QGraphicsSimpleTextItem;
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
    // Decimals of the value marks (2 until set).
    void setMarkDecimals(int decimals);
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
    // The index-th bar's value mark as shown.
    QString markText(int index) const;
    // Whether the labels stand upright under the bars (too many to stand side by side).
    bool labelsUpright() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeMarks();
    void fitLabels();

    QList<QGraphicsSimpleTextItem*> m_marks;
    QList<QGraphicsSimpleTextItem*> m_labels; // upright, when the axis cannot hold them
    QFont m_labelFont;                        // the axis labels' font
    QMargins m_margins;                       // the chart's own margins
    int m_decimals = 2;
    QList<Bar> m_bars;
    QList<QColor> m_colors;
    QStackedBarSeries* m_series;
    QBarCategoryAxis* m_axisX;
    QValueAxis* m_axisY;
};

} // namespace charts
