// The bar view of the chart module (see ChartViews.h).
#include "platform/charts/ChartColors.h"
#include "platform/charts/ChartViews.h"

#include <QBarCategoryAxis>
#include <QChartView>
#include <QBrush>
#include <QChart>
#include <QFont>
#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QGraphicsSimpleTextItem>
#include <QLineSeries>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace charts {

namespace {

// Every bar of the chart in one item over the plot area: bar i stands on category i, 85% of its
// share wide, from 0 to its value, in its colour with a border of the same colour. A bar series'
// items per bar took some 40 s for 74,000 bars.
class BarsItem : public QGraphicsItem {
public:
    explicit BarsItem(QGraphicsItem* parent) : QGraphicsItem(parent) {}

    void setBars(QList<double> values, QList<QColor> colors)
    {
        m_values = std::move(values);
        m_colors = std::move(colors);
        update();
    }
    // Where the bars stand: bar i's centre at x0 + i * dx, value v at y0 + v * dy.
    void place(const QRectF& area, qreal x0, qreal dx, qreal y0, qreal dy)
    {
        if (area != m_area)
            prepareGeometryChange();
        m_area = area;
        m_x0 = x0;
        m_dx = dx;
        m_y0 = y0;
        m_dy = dy;
        update();
    }
    double value(int index) const { return m_values.value(index); }
    QColor color(int index) const { return m_colors.value(index); }

    QRectF boundingRect() const override { return m_area.adjusted(-1, -1, 1, 1); }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*) override
    {
        if (m_values.isEmpty() || m_dx == 0)
            return;
        painter->save();
        painter->setClipRect(m_area);
        // Bars of a pixel or two gain nothing from smoothed edges, and cost most of the drawing.
        if (std::abs(m_dx) < 3)
            painter->setRenderHint(QPainter::Antialiasing, false);
        // Only the bars in the part to draw.
        const QRectF exposed = option->exposedRect.isValid() ? option->exposedRect : m_area;
        const qreal half = std::abs(m_dx) * 0.85 / 2;
        const int n = int(m_values.size());
        const int first = std::clamp(int(std::floor((exposed.left() - half - m_x0) / m_dx)), 0, n - 1);
        const int last = std::clamp(int(std::ceil((exposed.right() + half - m_x0) / m_dx)), 0, n - 1);
        // The border of one pixel in the bar's colour is the bar half a pixel larger all round.
        const qreal h = half + 0.5;
        for (int i = first; i <= last; ++i) {
            if (m_values[i] == 0)
                continue; // a bar of 0 shows only its mark
            const qreal x = m_x0 + i * m_dx;
            const qreal a = m_y0 + m_values[i] * m_dy;
            painter->fillRect(QRectF(QPointF(x - h, std::min(a, m_y0) - 0.5), QPointF(x + h, std::max(a, m_y0) + 0.5)),
                              m_colors[i]);
        }
        painter->restore();
    }

private:
    QList<double> m_values;
    QList<QColor> m_colors;
    QRectF m_area;
    qreal m_x0 = 0, m_dx = 0, m_y0 = 0, m_dy = 0;
};

class BarChartView : public QChartView, public BarView {
public:
    explicit BarChartView(QWidget* parent);

    QWidget* widget() override { return this; }
    void setColors(const QList<QColor>& colors) override;
    void setTitle(const QString& title) override;
    void setMarkDecimals(int decimals) override;
    void setBars(const QList<BarItem>& bars) override;
    QString category(int index) const override;
    double drawnValue(int index) const override;
    QColor drawnColor(int index) const override;
    QString markText(int index) const override;
    bool labelsUpright() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeMarks();
    void fitLabels();

    QList<QGraphicsSimpleTextItem*> m_marks;
    QList<QGraphicsSimpleTextItem*> m_labels; // upright, when the axis cannot hold them
    const QStringList& categories() const;
    mutable QStringList m_categories;         // the bars' labels made distinct, once asked for
    QFont m_labelFont;                        // the axis labels' font
    QMargins m_margins;                       // the chart's own margins
    int m_decimals = 2;
    QList<BarItem> m_bars;
    QList<QColor> m_colors;
    bool m_marksShown = false;
    bool m_labelsShown = false;
    BarsItem* m_barsItem;
    QLineSeries* m_series; // empty: the axes' series
    QBarCategoryAxis* m_axisX;
    QValueAxis* m_axisY;
};

} // namespace

// The bars are one item of the view's own in the plot area; the Qt Charts axes stand around them,
// on an empty series that gives the chart their domain. The view is made with its chart: a view
// made without one makes a default chart of its own, which setChart() would leave to nobody.
BarChartView::BarChartView(QWidget* parent) : QChartView(new QChart, parent), m_colors(standardColors())
{
    setRenderHint(QPainter::Antialiasing);
    QChart* c = chart();
    c->legend()->hide();
    m_series = new QLineSeries(c);
    c->addSeries(m_series);
    m_axisX = new QBarCategoryAxis(c);
    m_labelFont = m_axisX->labelsFont();
    m_margins = c->margins();
    m_axisY = new QValueAxis(c);
    c->addAxis(m_axisX, Qt::AlignBottom);
    c->addAxis(m_axisY, Qt::AlignLeft);
    m_series->attachAxis(m_axisX);
    m_series->attachAxis(m_axisY);
    m_barsItem = new BarsItem(c);
    m_barsItem->setZValue(7); // over the grid, under the marks
    connect(c, &QChart::plotAreaChanged, this, [this] {
        fitLabels();
        placeMarks();
    });
}

void BarChartView::setMarkDecimals(int decimals)
{
    m_decimals = decimals;
    for (int i = 0; i < m_marks.size(); ++i)
        m_marks[i]->setText(QString::number(m_bars[i].value, 'f', m_decimals));
    placeMarks();
}

void BarChartView::setColors(const QList<QColor>& colors)
{
    m_colors = colors.isEmpty() ? standardColors() : colors;
    setBars(QList<BarItem>(m_bars));
}

void BarChartView::setTitle(const QString& title)
{
    chart()->setTitle(title);
}

void BarChartView::setBars(const QList<BarItem>& bars)
{
    // The old marks go first: the changes below make the chart lay out again, which places marks.
    qDeleteAll(m_marks);
    m_marks.clear();
    qDeleteAll(m_labels);
    m_labels.clear();
    m_bars = bars;
    m_axisX->clear();
    const int n = int(bars.size());
    QList<double> values;
    QList<QColor> colors;
    values.reserve(n);
    colors.reserve(n);
    double low = 0, high = 0;
    for (int i = 0; i < n; ++i) {
        values << bars[i].value;
        colors << colorAt(m_colors, i);
        low = std::min(low, bars[i].value);
        high = std::max(high, bars[i].value);
    }
    m_barsItem->setBars(std::move(values), std::move(colors));
    m_categories.clear(); // made when first needed
    // Room above the highest bar (and under the lowest) for the value marks.
    const double pad = (high - low) * 0.1;
    m_axisY->setRange(low < 0 ? low - pad : 0, high > 0 ? high + pad : (low < 0 ? 0 : 1));
    fitLabels();
    placeMarks();
}

// The mark a bar carries; it is drawn while the bars are wide enough to read it (see placeMarks).
QString BarChartView::markText(int index) const
{
    return index >= 0 && index < m_bars.size() ? QString::number(m_bars[index].value, 'f', m_decimals) : QString();
}

bool BarChartView::labelsUpright() const { return !m_labels.isEmpty() && m_labels.first()->isVisible(); }

void BarChartView::resizeEvent(QResizeEvent* event)
{
    QChartView::resizeEvent(event);
    fitLabels();
    placeMarks();
}

// Labels side by side on the axis while the widest fits its bar's share of the width; else the
// chart's own labels stand upright under the bars (the axis would cut them to "..."), with room
// made for the longest below the plot, in a font whose line fits the share. Bars too narrow for
// even the smallest such line show no labels: they would run into one dark band.
void BarChartView::fitLabels()
{
    const int n = int(m_bars.size());
    const QRectF area = chart()->plotArea();
    const qreal share = (area.width() > 0 ? area.width() : width() * 0.85) / std::max(n + 2, 1);
    // Any label wider than that stands them upright: thousands of bars need measure only the first.
    const QFontMetricsF metrics(m_labelFont);
    const bool upright = std::any_of(m_bars.cbegin(), m_bars.cend(),
                                     [&](const BarItem& b) { return metrics.horizontalAdvance(b.label) > share * 0.9; });
    QFont font = m_labelFont;
    while (upright && QFontMetricsF(font).height() > share - 2 && font.pointSizeF() > 5)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    const bool shown = upright && QFontMetricsF(font).height() <= share;
    if (!shown && !m_labels.isEmpty()) {
        qDeleteAll(m_labels);
        m_labels.clear();
    } else if (shown && m_labels.isEmpty()) {
        m_labels.reserve(n);
        for (const BarItem& b : std::as_const(m_bars)) {
            auto* label = new QGraphicsSimpleTextItem(b.label, chart());
            label->setRotation(90);
            m_labels << label;
        }
    }
    for (QGraphicsSimpleTextItem* label : std::as_const(m_labels))
        label->setFont(font);
    if (m_axisX->labelsVisible() == upright)
        m_axisX->setLabelsVisible(!upright);
    // The axis holds the categories (their ticks and grid) for a few hundred bars, and past that
    // only while their labels can be read: it takes quadratic time to fill and items per category,
    // and the bars need none of it.
    constexpr int kFewBars = 500;
    const bool onAxis = n > 0 && (n <= kFewBars || !upright || shown);
    if (!onAxis && m_axisX->count() > 0)
        m_axisX->clear();
    else if (onAxis && m_axisX->count() != n)
        m_axisX->append(categories());
    QMargins margins = m_margins;
    if (shown) {
        qreal longest = 0;
        const QFontMetricsF metrics(font);
        for (const BarItem& b : std::as_const(m_bars))
            longest = std::max(longest, metrics.horizontalAdvance(b.label));
        margins.setBottom(margins.bottom() + int(std::ceil(longest)) + 8);
    }
    if (chart()->margins() != margins)
        chart()->setMargins(margins);
}

// Each mark runs up its bar (down a negative one) from the bar's end inward when the bar is long
// enough to hold it, else from the end outward; drawn on the bar it takes a colour that reads on
// the bar's colour. Marks are made only while a bar's share of the width holds a line of digits:
// narrower, they would lie over one another.
void BarChartView::placeMarks()
{
    const int n = int(m_bars.size());
    const QRectF area = chart()->plotArea();
    // Bar i in the middle of the i-th of n equal shares of the plot, as on the category axis.
    const qreal dx = n > 0 ? area.width() / n : 0;
    const qreal span = m_axisY->max() - m_axisY->min();
    const qreal dy = span > 0 ? -area.height() / span : 0;
    const QPointF origin(area.left() + dx / 2, area.bottom() + m_axisY->min() * -dy);
    m_barsItem->place(area, origin.x(), dx, origin.y(), dy);

    QFont markFont; // a text item's own font
    markFont.setPointSizeF(markFont.pointSizeF() * 0.8);
    const bool readable = n > 0 && area.width() > 0 && std::abs(dx) >= QFontMetricsF(markFont).ascent();
    if (!readable && !m_marks.isEmpty()) {
        qDeleteAll(m_marks);
        m_marks.clear();
    } else if (readable && m_marks.isEmpty()) {
        m_marks.reserve(n);
        for (int i = 0; i < n; ++i) {
            auto* mark = new QGraphicsSimpleTextItem(markText(i), chart());
            mark->setFont(markFont);
            mark->setRotation(-90);
            mark->setZValue(10);
            m_marks << mark;
        }
    }
    constexpr qreal gap = 3;
    for (int i = 0; i < m_marks.size() && i < n; ++i) {
        QGraphicsSimpleTextItem* mark = m_marks[i];
        const double v = m_bars[i].value;
        const QPointF end(origin.x() + i * dx, origin.y() + v * dy);
        const QRectF box = mark->boundingRect(); // before the turn: width along the bar
        const qreal length = std::abs(origin.y() - end.y());
        const bool inside = length >= box.width() + 2 * gap;
        const bool up = v >= 0;
        // Turned by -90 degrees the text runs upward from its origin.
        qreal y = 0;
        if (up)
            y = inside ? end.y() + gap + box.width() : end.y() - gap;
        else
            y = inside ? end.y() - gap : end.y() + gap + box.width();
        mark->setPos(end.x() - box.height() / 2, y);
        const QColor c = colorAt(m_colors, i);
        const bool light = 0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue() > 128;
        mark->setBrush(inside && !light ? Qt::white : Qt::black);
    }
    // Upright labels read downward from just under the axis, centred on their bars.
    const qreal below = area.bottom() + 4;
    for (int i = 0; i < m_labels.size(); ++i)
        m_labels[i]->setPos(origin.x() + i * dx + m_labels[i]->boundingRect().height() / 2, below);
}

const QStringList& BarChartView::categories() const
{
    if (m_categories.size() != m_bars.size()) {
        QStringList labels;
        labels.reserve(m_bars.size());
        for (const BarItem& b : m_bars)
            labels << b.label;
        m_categories = distinctLabels(labels);
    }
    return m_categories;
}

QString BarChartView::category(int index) const
{
    return categories().value(index);
}

double BarChartView::drawnValue(int index) const { return m_barsItem->value(index); }

QColor BarChartView::drawnColor(int index) const { return m_barsItem->color(index); }

BarView* makeBarView(QWidget* parent) { return new BarChartView(parent); }

} // namespace charts
