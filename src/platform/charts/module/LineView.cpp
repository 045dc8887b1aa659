// The line view of the chart module (see ChartViews.h).
#include "platform/charts/ChartColors.h"
#include "platform/charts/ChartViews.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFontMetrics>
#include <QLineSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace charts {

namespace {

// Draws the points as a line series whose x is the point's index. setPoints() fills the series,
// colours and axis ranges, then placeLabels() picks from the width which labels, dots and marks
// show; a resize repeats only that last step. m_points is kept because the axis holds just a
// selection of the labels.
class LineChartView : public QChartView, public LineView {
public:
    explicit LineChartView(QWidget* parent);

    QWidget* widget() override { return this; }
    void setTitle(const QString& title) override;
    QString title() const override;
    void setPoints(const QList<PointItem>& points) override;
    double drawnValue(int index) const override;
    QColor drawnColor(int index) const override;
    QStringList axisLabels() const override;
    bool marksShown() const override { return m_series->pointLabelsVisible(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeLabels();

    QList<PointItem> m_points;
    QList<QColor> m_colors;
    QLineSeries* m_series;
    QCategoryAxis* m_axisX;
    QValueAxis* m_axisY;
};

} // namespace

LineChartView::LineChartView(QWidget* parent) : QChartView(new QChart, parent), m_colors(standardColors())
{
    setRenderHint(QPainter::Antialiasing);
    QChart* c = chart();
    c->legend()->hide();
    m_series = new QLineSeries(c);
    m_series->setPointsVisible(true);
    m_series->setPointLabelsVisible(true);
    m_series->setPointLabelsClipping(false);
    c->addSeries(m_series);
    m_axisX = new QCategoryAxis(c);
    // Puts each label at its category's end value instead of between two ends; placeLabels()
    // passes the point's index as that value, so the label stands under its point.
    m_axisX->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_axisY = new QValueAxis(c);
    c->addAxis(m_axisX, Qt::AlignBottom);
    c->addAxis(m_axisY, Qt::AlignLeft);
    // An axis can be attached only once the chart holds both it and the series, so this comes
    // after addSeries() and addAxis().
    m_series->attachAxis(m_axisX);
    m_series->attachAxis(m_axisY);
    m_series->setPointLabelsFormat(QStringLiteral("@yPoint"));
}

void LineChartView::setTitle(const QString& title)
{
    chart()->setTitle(title);
}

QString LineChartView::title() const
{
    return chart()->title();
}

void LineChartView::setPoints(const QList<PointItem>& points)
{
    m_points = points;
    QList<QPointF> xy;
    xy.reserve(points.size());
    double low = 0, high = 0;
    for (int i = 0; i < points.size(); ++i) {
        xy << QPointF(i, points[i].value);
        // The first point sets both bounds. Starting from 0 would give all-negative values a high
        // of 0.
        low = i == 0 ? points[i].value : std::min(low, points[i].value);
        high = i == 0 ? points[i].value : std::max(high, points[i].value);
    }
    m_series->replace(xy);
    QHash<int, QHash<QXYSeries::PointConfiguration, QVariant>> colours;
    colours.reserve(points.size());
    for (int i = 0; i < points.size(); ++i)
        colours[i][QXYSeries::PointConfiguration::Color] = colorAt(m_colors, i);
    // Replaces the whole map, so no colour of an earlier, longer list stays behind.
    m_series->setPointsConfiguration(colours);
    // A tenth of the spread, but at least 5% of the highest value plus 0.5, so equal values still
    // get a range: 100 and 100 give a pad of 5.5 and an axis from 0 to 105.5.
    const double pad = std::max((high - low) * 0.1, std::abs(high) * 0.05 + 0.5);
    m_axisY->setRange(std::min(0.0, low - pad), high + pad);
    // Leaves half a step free at both ends: 3 points give -0.5 to 2.5. With no points the range
    // stays -0.5 to 0.5 instead of shrinking to nothing.
    m_axisX->setRange(-0.5, std::max(0.5, double(points.size()) - 0.5));
    placeLabels();
}

double LineChartView::drawnValue(int index) const
{
    return index >= 0 && index < m_series->count() ? m_series->at(index).y() : 0.0;
}

QColor LineChartView::drawnColor(int index) const
{
    return m_series->pointConfiguration(index).value(QXYSeries::PointConfiguration::Color).value<QColor>();
}

QStringList LineChartView::axisLabels() const
{
    return m_axisX->categoriesLabels();
}

void LineChartView::resizeEvent(QResizeEvent* event)
{
    // The base class fits the chart to the new size first; placeLabels() reads the width after
    // that.
    QChartView::resizeEvent(event);
    placeLabels();
}

// Every label when they fit side by side, else every k-th one, so the axis stays readable with
// a row per day over years. The points show their dots and value marks only while each point's
// share of the width holds its mark: more would run into one band over the line.
void LineChartView::placeLabels()
{
    // The axis is emptied first because it refuses a label it already has and an end value not
    // above its last one. The loop runs over a copy of the labels, so removing is fine.
    for (const QString& l : m_axisX->categoriesLabels())
        m_axisX->remove(l);
    const int n = int(m_points.size());
    // Before the chart is laid out the plot area has no width; 80% of the widget's width serves as
    // an estimate.
    const double room = std::max(1.0, chart()->plotArea().width() > 0 ? chart()->plotArea().width() : width() * 0.8);
    const double share = room / std::max(n, 1);
    bool marks = false;
    // Below 8 pixels a point the marks are off without measuring them. At 800 pixels and 40 points
    // the share is 20: marks 30 wide would need 34 and are hidden, while the dots, needing 6,
    // stay.
    if (n > 0 && share >= 8) {
        const QFontMetrics mfm(m_series->pointLabelsFont());
        int widestMark = 1;
        for (const PointItem& p : std::as_const(m_points))
            widestMark = std::max(widestMark, mfm.horizontalAdvance(QString::number(p.value)));
        marks = share >= widestMark + 4;
    }
    if (m_series->pointLabelsVisible() != marks)
        m_series->setPointLabelsVisible(marks);
    if (m_series->pointsVisible() != (share >= 6))
        m_series->setPointsVisible(share >= 6);
    if (n == 0)
        return;
    const QFontMetrics fm(m_axisX->labelsFont());
    int widest = 1;
    // Measures at most the first 50 labels, so the cost does not grow with the number of points.
    for (int i = 0; i < std::min(n, 50); ++i)
        widest = std::max(widest, fm.horizontalAdvance(m_points[i].label));
    // With 800 pixels and a widest label of 68, each takes 80 and 10 fit; 365 points then give a
    // step of 37, which labels points 0, 37 and so on up to 333.
    const int fit = std::max(1, int(room / (widest + 12)));
    const int step = std::max(1, int(std::ceil(double(n) / fit)));
    QStringList used;
    for (int i = 0; i < n; i += step) {
        // Labels of a category axis must differ: a repeat gets a trailing zero-width space.
        QString text = m_points[i].label.isEmpty() ? QStringLiteral(" ") : m_points[i].label;
        while (used.contains(text))
            text += QChar(0x200B);
        used << text;
        m_axisX->append(text, i);
    }
}

LineView* makeLineView(QWidget* parent) { return new LineChartView(parent); }

} // namespace charts
