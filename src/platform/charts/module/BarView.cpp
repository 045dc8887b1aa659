// The bar view of the chart module (see ChartViews.h).
#include "platform/charts/ChartColors.h"
#include "platform/charts/ChartViews.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChartView>
#include <QBrush>
#include <QChart>
#include <QFont>
#include <QFontMetricsF>
#include <QGraphicsSimpleTextItem>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace charts {

namespace {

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
    QFont m_labelFont;                        // the axis labels' font
    QMargins m_margins;                       // the chart's own margins
    int m_decimals = 2;
    QList<BarItem> m_bars;
    QList<QColor> m_colors;
    QStackedBarSeries* m_series;
    QBarCategoryAxis* m_axisX;
    QValueAxis* m_axisY;
};

} // namespace

// One bar set per colour, stacked: the set of colour k carries the values of the bars whose
// turn gives them colour k and 0 for the others, so every bar stands alone in its own colour.
// The view is made with its chart: a view made without one makes a default chart of its own,
// which setChart() would leave to nobody.
BarChartView::BarChartView(QWidget* parent) : QChartView(new QChart, parent), m_colors(standardColors())
{
    setRenderHint(QPainter::Antialiasing);
    QChart* c = chart();
    c->legend()->hide();
    m_series = new QStackedBarSeries(c);
    // The series' own marks would show every stacked set's 0 too, and round the amounts to six
    // digits: the chart draws one mark per bar itself.
    m_series->setLabelsVisible(false);
    m_series->setBarWidth(0.85);
    c->addSeries(m_series);
    m_axisX = new QBarCategoryAxis(c);
    m_labelFont = m_axisX->labelsFont();
    m_margins = c->margins();
    m_axisY = new QValueAxis(c);
    c->addAxis(m_axisX, Qt::AlignBottom);
    c->addAxis(m_axisY, Qt::AlignLeft);
    m_series->attachAxis(m_axisX);
    m_series->attachAxis(m_axisY);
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
    m_series->clear();
    m_axisX->clear();
    const int n = int(bars.size());
    const int sets = std::min(int(m_colors.size()), n);
    QList<QList<qreal>> values(sets, QList<qreal>(n, 0.0));
    QStringList labels;
    labels.reserve(n);
    double low = 0, high = 0;
    for (int i = 0; i < n; ++i) {
        values[i % sets][i] = bars[i].value;
        labels << bars[i].label;
        low = std::min(low, bars[i].value);
        high = std::max(high, bars[i].value);
    }
    QList<QBarSet*> made;
    for (int k = 0; k < sets; ++k) {
        auto* set = new QBarSet(QString::number(k + 1));
        set->setColor(m_colors[k]);
        set->setBorderColor(m_colors[k]);
        set->append(values[k]);
        made << set;
    }
    m_series->append(made);
    m_axisX->append(distinctLabels(labels));
    // Room above the highest bar (and under the lowest) for the value marks.
    const double pad = (high - low) * 0.1;
    m_axisY->setRange(low < 0 ? low - pad : 0, high > 0 ? high + pad : (low < 0 ? 0 : 1));

    for (int i = 0; i < n; ++i) {
        auto* mark = new QGraphicsSimpleTextItem(QString::number(bars[i].value, 'f', m_decimals), chart());
        QFont font = mark->font();
        font.setPointSizeF(font.pointSizeF() * 0.8);
        mark->setFont(font);
        mark->setRotation(-90);
        mark->setZValue(10);
        m_marks << mark;
        auto* label = new QGraphicsSimpleTextItem(bars[i].label, chart());
        label->setRotation(90);
        label->setVisible(false);
        m_labels << label;
    }
    fitLabels();
    placeMarks();
}

QString BarChartView::markText(int index) const
{
    return index >= 0 && index < m_marks.size() ? m_marks[index]->text() : QString();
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
// made for the longest below the plot, in a font whose line fits the share.
void BarChartView::fitLabels()
{
    const int n = int(m_bars.size());
    const QRectF area = chart()->plotArea();
    const qreal share = (area.width() > 0 ? area.width() : width() * 0.85) / std::max(n + 2, 1);
    const QFontMetricsF metrics(m_labelFont);
    qreal widest = 0;
    for (const BarItem& b : m_bars)
        widest = std::max(widest, metrics.horizontalAdvance(b.label));
    const bool upright = n > 0 && widest > share * 0.9;
    QFont font = m_labelFont;
    while (upright && QFontMetricsF(font).height() > share - 2 && font.pointSizeF() > 5)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    for (QGraphicsSimpleTextItem* label : std::as_const(m_labels)) {
        label->setFont(font);
        label->setVisible(upright);
    }
    if (m_axisX->labelsVisible() == upright)
        m_axisX->setLabelsVisible(!upright);
    QMargins margins = m_margins;
    if (upright) {
        qreal longest = 0;
        for (const BarItem& b : m_bars)
            longest = std::max(longest, QFontMetricsF(font).horizontalAdvance(b.label));
        margins.setBottom(margins.bottom() + int(std::ceil(longest)) + 8);
    }
    if (chart()->margins() != margins)
        chart()->setMargins(margins);
}

// Each mark runs up its bar (down a negative one) from the bar's end inward when the bar is long
// enough to hold it, else from the end outward; drawn on the bar it takes a colour that reads on
// the bar's colour.
void BarChartView::placeMarks()
{
    constexpr qreal gap = 3;
    for (int i = 0; i < m_marks.size() && i < m_bars.size(); ++i) {
        QGraphicsSimpleTextItem* mark = m_marks[i];
        const double v = m_bars[i].value;
        const QPointF end = chart()->mapToPosition(QPointF(i, v), m_series);
        const QPointF base = chart()->mapToPosition(QPointF(i, 0), m_series);
        const QRectF box = mark->boundingRect(); // before the turn: width along the bar
        const qreal length = std::abs(base.y() - end.y());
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
    const qreal below = chart()->plotArea().bottom() + 4;
    for (int i = 0; i < m_labels.size(); ++i) {
        const QPointF base = chart()->mapToPosition(QPointF(i, 0), m_series);
        m_labels[i]->setPos(base.x() + m_labels[i]->boundingRect().height() / 2, below);
    }
}

QString BarChartView::category(int index) const
{
    return index >= 0 && index < m_axisX->count() ? m_axisX->at(index) : QString();
}

double BarChartView::drawnValue(int index) const
{
    double v = 0;
    for (QBarSet* set : m_series->barSets())
        v += set->at(index);
    return v;
}

QColor BarChartView::drawnColor(int index) const
{
    for (QBarSet* set : m_series->barSets()) {
        if (set->at(index) != 0)
            return set->color();
    }
    const QList<QBarSet*> sets = m_series->barSets();
    return sets.isEmpty() ? QColor() : sets[index % sets.size()]->color();
}

BarView* makeBarView(QWidget* parent) { return new BarChartView(parent); }

} // namespace charts
