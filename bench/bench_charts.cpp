// The bar chart of a summary's rows (one bar per row) made, shown and drawn, at 1,000 and 74,000
// bars, against a bare twin painting the same bars with QPainter on a plain widget.
// ninja bench_charts && ./bench/bench_charts
#include "platform/charts/BarChart.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

// Both sides are sized to the same pixels, as painting and grabbing cost more on a larger area.
constexpr int kWidth = 1200;
constexpr int kHeight = 600;

// The values follow from the index, so every run draws the same picture, with bars on both sides
// of zero: bar 0 is 5000.25 and bar 243 is 5000 - 8991 + 0.25 = -3990.75.
QList<charts::BarItem> makeBars(int n)
{
    QList<charts::BarItem> bars;
    bars.reserve(n);
    for (int i = 0; i < n; ++i)
        bars << charts::BarItem{QStringLiteral("配件%1").arg(i), 5000.0 - (i * 37 % 9000) + 0.25};
    return bars;
}

void BM_BarChart(benchmark::State& state)
{
    const QList<charts::BarItem> bars = makeBars(int(state.range(0)));
    for (auto _ : state) {
        charts::BarChart chart(QStringLiteral("Chart1"));
        chart.resize(kWidth, kHeight);
        chart.setBars(bars);
        chart.show();
        // Delivers the events that show() has queued before the picture is taken.
        QApplication::processEvents();
        const QPixmap shot = chart.grab();
        benchmark::DoNotOptimize(shot.cacheKey());
    }
    state.counters["bars"] = double(bars.size());
}

// The same bars, each a rectangle in its colour in turn with its one-pixel border, with the two
// axis lines.
class BareBars : public QWidget {
public:
    explicit BareBars(const QList<charts::BarItem>& bars) : m_bars(bars), m_colors(charts::standardColors()) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        const QRectF area = QRectF(rect()).adjusted(60, 30, -20, -40);
        // Starting from 0 and 1 keeps zero on the scale and high - low at 1 or more, so y never
        // divides by zero.
        double low = 0, high = 1;
        for (const charts::BarItem& b : m_bars) {
            low = std::min(low, b.value);
            high = std::max(high, b.value);
        }
        // The lower limit of 1 covers an empty list. At 1200 pixels the area is 1120 wide, so
        // 1,000 bars get 1.12 pixels each.
        const qreal share = area.width() / std::max<qsizetype>(m_bars.size(), 1);
        const auto y = [&](double v) { return area.bottom() - (v - low) / (high - low) * area.height(); };
        for (int i = 0; i < m_bars.size(); ++i) {
            // A bar runs between its value and zero; for a negative value zero is the top edge, so
            // the height stays positive.
            const qreal top = y(std::max(m_bars[i].value, 0.0));
            const qreal bottom = y(std::min(m_bars[i].value, 0.0));
            // The bar fills 85% of its share, and half a pixel is added on each side for the
            // border. Even at 74,000 bars each is therefore just over a pixel wide.
            p.fillRect(QRectF(area.left() + share * (i + 0.075) - 0.5, top - 0.5, share * 0.85 + 1, bottom - top + 1),
                       m_colors[i % m_colors.size()]);
        }
        p.setPen(Qt::black);
        p.drawLine(area.bottomLeft(), area.bottomRight());
        p.drawLine(area.bottomLeft(), area.topLeft());
    }

private:
    QList<charts::BarItem> m_bars;
    QList<QColor> m_colors;
};

void BM_BarChart_bare(benchmark::State& state)
{
    const QList<charts::BarItem> bars = makeBars(int(state.range(0)));
    for (auto _ : state) {
        BareBars w(bars);
        w.resize(kWidth, kHeight);
        w.show();
        QApplication::processEvents();
        const QPixmap shot = w.grab();
        benchmark::DoNotOptimize(shot.cacheKey());
    }
    state.counters["bars"] = double(bars.size());
}

BENCHMARK(BM_BarChart)->Arg(1000)->Arg(74000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarChart_bare)->Arg(1000)->Arg(74000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must be set before QApplication, which picks its platform on construction; a value from
    // outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("DREVOLA_CHARTS"))
        qputenv("DREVOLA_CHARTS", DREVOLA_CHARTS_MODULE);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
