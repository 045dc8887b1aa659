#pragma once
// A bar chart of one series: one bar per row in the order given, each with its value shown as
// a mark and its own colour, the colours taken in turn and starting again after the last. The
// marks carry a fixed number of decimals and run along their bars (inside the end where they fit,
// past it where not); labels that do not fit side by side stand upright under their bars.
// Drawn by the chart module's bar view; without the module it shows why and keeps its bars.
#include "platform/charts/ChartColors.h"
#include "platform/charts/ChartViews.h"

#include <QList>
#include <functional>
#include <QString>
#include <QWidget>

namespace charts {

class BarChart : public QWidget {
    Q_OBJECT
public:
    using Bar = BarItem;

    // name is the chart's component name.
    explicit BarChart(const QString& name, QWidget* parent = nullptr);

    // Colours in turn; standardColors() until set.
    void setColors(const QList<QColor>& colors);
    void setTitle(const QString& title);
    QString title() const { return m_title; }
    // Decimals of the value marks (2 until set).
    void setMarkDecimals(int decimals);
    // Replaces the bars. Labels that repeat stay apart on the axis. A hidden chart draws them
    // when it is shown or read: thousands of rows behind a grid cost nothing until then.
    void setBars(const QList<Bar>& bars);
    // The same, the bars made by source only when the chart is shown or read: a chart behind a
    // table of thousands of rows does not go through them at every change of the table.
    void setBars(std::function<QList<Bar>()> source);
    void clear() { setBars(QList<Bar>{}); }

    int barCount() const { return int(bars().size()); }
    double value(int index) const { return bars().value(index).value; }
    QString label(int index) const { return bars().value(index).label; }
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
    void showEvent(QShowEvent* event) override;

private:
    // Hands the bars to the view when they changed since.
    void sync() const;
    // The bars, made by the waiting source first.
    const QList<Bar>& bars() const;

    BarView* m_view = nullptr; // null without the module
    mutable QList<Bar> m_bars;
    mutable std::function<QList<Bar>()> m_source;
    mutable bool m_stale = false;
    QList<QColor> m_colors;
    QString m_title;
};

} // namespace charts
