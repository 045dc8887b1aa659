// The pie view of the chart module (see ChartViews.h): one slice per row, its label shown.
#include "platform/charts/ChartViews.h"

#include <QChart>
#include <QChartView>
#include <QPieSeries>
#include <QPieSlice>

namespace charts {

namespace {

// Holds one pie series, which setSlices() builds anew. The readers go through slice(), which is
// null before the first setSlices() and for an index out of range, and then return an empty label,
// 0 or an invalid colour.
class PieChartView : public QChartView, public PieView {
public:
    explicit PieChartView(QWidget* parent) : QChartView(new QChart, parent) {}

    QWidget* widget() override { return this; }
    void setTitle(const QString& title) override { chart()->setTitle(title); }
    QString title() const override { return chart()->title(); }
    void setSlices(const QList<SliceItem>& slices) override;
    int sliceCount() const override { return m_pie ? m_pie->count() : 0; }
    QString sliceLabel(int index) const override { return slice(index) ? slice(index)->label() : QString(); }
    double sliceValue(int index) const override { return slice(index) ? slice(index)->value() : 0.0; }
    QColor sliceColor(int index) const override { return slice(index) ? slice(index)->color() : QColor(); }

private:
    QPieSlice* slice(int index) const { return m_pie ? m_pie->slices().value(index) : nullptr; }

    QPieSeries* m_pie = nullptr;
};

void PieChartView::setSlices(const QList<SliceItem>& slices)
{
    // The chart owns its series and deletes the old one here with its slices, so m_pie must get
    // the new series before anything reads it.
    chart()->removeAllSeries();
    m_pie = new QPieSeries(chart());
    for (const SliceItem& s : slices) {
        QPieSlice* slice = m_pie->append(s.label, s.value);
        slice->setColor(s.color);
        slice->setLabelVisible(true);
    }
    // Added only when filled, so the chart takes in all the slices together.
    chart()->addSeries(m_pie);
}

} // namespace

PieView* makePieView(QWidget* parent) { return new PieChartView(parent); }

} // namespace charts
