#pragma once
// A pie chart of one series: one slice per row, each in the colour and with the label given.
// Drawn by the chart module's pie view.
#include "platform/charts/ChartViews.h"

#include <QList>
#include <QString>
#include <QWidget>

namespace charts {

class PieChart : public QWidget {
    Q_OBJECT
public:
    using Slice = SliceItem;

    // name is the chart's component name.
    explicit PieChart(const QString& name, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    // Replaces the slices.
    void setSlices(const QList<Slice>& slices);

    // As drawn, read back from the series (none without the module).
    int sliceCount() const;
    QString sliceLabel(int index) const;
    double sliceValue(int index) const;
    QColor sliceColor(int index) const;

private:
    PieView* m_view = nullptr; // null without the module
    QString m_title;
};

} // namespace charts
