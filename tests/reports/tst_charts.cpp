// The chart helpers on the data they are given: bars with their values and colours in turn,
// repeated labels kept apart, and the trend window keeping points that share a date.
#include "platform/charts/BarChart.h"
#include "platform/charts/TrendChart.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QLineSeries>
#include <QValueAxis>
#include <QtTest>
#include <algorithm>

using charts::BarChart;

class TestCharts : public QObject {
    Q_OBJECT
private slots:
    void barsTakeColoursInTurn();
    void barsWithOneName();
    void fiftyBarsStayReadable();
    void hiddenChartDrawsWhenShown();
    void barsPaintedInPlaceAndColour();
    void trendKeepsPointsOfOneDate();
};

void TestCharts::barsTakeColoursInTurn()
{
    const QList<QColor> nine{Qt::red,        QColor(128, 0, 0), QColor(0, 128, 0), Qt::magenta, QColor(128, 0, 128),
                             Qt::blue,       Qt::green,         Qt::yellow,        Qt::cyan};
    QCOMPARE(charts::standardColors(), nine);
    BarChart chart(QStringLiteral("Chart1"));
    QList<BarChart::Bar> bars;
    for (int i = 0; i < 11; ++i)
        bars << BarChart::Bar{QStringLiteral("配件%1").arg(i + 1), 100.0 - 7.5 * i};
    bars[10].value = -12.25; // a part only returned
    chart.setBars(bars);
    QCOMPARE(chart.barCount(), 11);
    for (int i = 0; i < 11; ++i) {
        QCOMPARE(chart.value(i), bars[i].value);
        QCOMPARE(chart.drawnValue(i), bars[i].value);
        QCOMPARE(chart.color(i), nine[i % 9]);
        QCOMPARE(chart.drawnColor(i), nine[i % 9]);
        QCOMPARE(chart.category(i), bars[i].label);
    }
    QCOMPARE(chart.drawnColor(9), QColor(Qt::red)); // the tenth bar starts the colours again
    QCOMPARE(chart.drawnColor(10), QColor(128, 0, 0));

    // A new set of bars replaces the old one; none leaves an empty chart.
    chart.setBars({{QStringLiteral("甲"), 3}});
    QCOMPARE(chart.barCount(), 1);
    QCOMPARE(chart.drawnValue(0), 3.0);
    chart.clear();
    QCOMPARE(chart.barCount(), 0);
}

void TestCharts::barsWithOneName()
{
    BarChart chart(QStringLiteral("Chart2"));
    chart.setBars({{QStringLiteral("刹车片"), 5}, {QStringLiteral("机油"), 7}, {QStringLiteral("刹车片"), 9}, {QString(), 1},
                   {QString(), 2}});
    QCOMPARE(chart.barCount(), 5);
    QSet<QString> categories;
    for (int i = 0; i < 5; ++i)
        categories.insert(chart.category(i));
    QCOMPARE(categories.size(), 5);
    // The repeat reads the same.
    QCOMPARE(chart.category(2).remove(QChar(0x200B)), QStringLiteral("刹车片"));
    QCOMPARE(chart.label(2), QStringLiteral("刹车片"));
    QCOMPARE(chart.drawnValue(2), 9.0);
    QCOMPARE(chart.drawnValue(4), 2.0);
}

// Fifty suppliers on a chart as wide as a 1366-pixel screen leaves it: every name drawn whole
// (upright), one mark per bar with its cents, a 0 mark only for a bar of 0; a few bars keep their
// names side by side.
void TestCharts::fiftyBarsStayReadable()
{
    BarChart chart(QStringLiteral("Chart3"));
    chart.resize(1300, 560);
    QList<BarChart::Bar> bars;
    for (int i = 0; i < 50; ++i)
        bars << BarChart::Bar{QStringLiteral("汽配供应商%1").arg(i + 1, 2, 10, QLatin1Char('0')), 98765.43 - 1975.31 * i};
    bars[48].value = 0;
    bars[49].value = -1234.5;
    chart.setBars(bars);
    chart.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chart));
    const auto* view = chart.findChild<QChartView*>();
    QVERIFY(view);
    QTRY_VERIFY(view->chart()->plotArea().width() > 0);
    QVERIFY(chart.labelsUpright());

    // What the scene shows: the axes' labels and the value marks.
    QStringList labels, marks;
    const auto read = [&] {
        labels.clear();
        marks.clear();
        for (QGraphicsItem* item : view->scene()->items()) {
            if (!item->isVisible())
                continue;
            if (auto* t = dynamic_cast<QGraphicsTextItem*>(item))
                labels << t->toPlainText();
            else if (auto* m = dynamic_cast<QGraphicsSimpleTextItem*>(item))
                (m->rotation() > 0 ? labels : marks) << m->text();
        }
        return std::all_of(bars.begin(), bars.end(), [&](const BarChart::Bar& b) { return labels.contains(b.label); });
    };
    // The chart lays itself out once the view has settled.
    QTRY_VERIFY2(read(), qPrintable(labels.join(u'|')));
    for (const QString& l : labels)
        QVERIFY2(!l.contains(QChar(0x2026)) && !l.contains(QLatin1String("...")), qPrintable(l));
    QCOMPARE(chart.markText(0), QStringLiteral("98765.43"));
    QCOMPARE(chart.markText(1), QStringLiteral("96790.12"));
    QCOMPARE(chart.markText(48), QStringLiteral("0.00"));
    QCOMPARE(chart.markText(49), QStringLiteral("-1234.50"));
    for (int i = 0; i < 50; ++i)
        QCOMPARE(marks.count(chart.markText(i)), 1);
    QCOMPARE(marks.count(QStringLiteral("0.00")), 1);

    chart.setMarkDecimals(3);
    QCOMPARE(chart.markText(49), QStringLiteral("-1234.500"));
    chart.setBars(bars.mid(0, 5));
    QVERIFY(!chart.labelsUpright());
    if (const QByteArray dir = qgetenv("DREVOLA_SHOTS"); !dir.isEmpty()) {
        chart.setBars(bars);
        chart.setMarkDecimals(2);
        chart.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/chart50.png"));
    }
}

// A chart behind a grid gets its bars with every query: it draws them only once it is shown
// (thousands of bars took minutes and gigabytes while the grid was on view), and a reading of
// what is drawn sees the bars given last.
void TestCharts::hiddenChartDrawsWhenShown()
{
    QWidget window;
    auto* chart = new BarChart(QStringLiteral("Chart1"), &window);
    chart->hide();
    window.resize(800, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto* view = chart->findChild<QChartView*>();
    QVERIFY(view);
    auto* axis = qobject_cast<QBarCategoryAxis*>(view->chart()->axes(Qt::Horizontal).value(0));
    QVERIFY(axis);
    QList<BarChart::Bar> bars;
    for (int i = 0; i < 300; ++i)
        bars << BarChart::Bar{QStringLiteral("配件%1").arg(i), double(i)};
    chart->setBars(bars);
    QCOMPARE(chart->barCount(), 300);
    QCOMPARE(axis->count(), 0);
    chart->setBars(bars.mid(0, 2));
    chart->show();
    QCOMPARE(axis->count(), 2);
    // Shown, it draws at once; hidden again, a reading still sees the last bars.
    chart->setBars(bars.mid(0, 3));
    QCOMPARE(axis->count(), 3);
    chart->hide();
    chart->setBars(bars.mid(0, 4));
    QCOMPARE(chart->drawnValue(3), 3.0);
    QCOMPARE(axis->count(), 4);

    // Bars given by a source are made once, when the hidden chart is read or shown; a source
    // given later replaces one never made, and a list replaces a source.
    int made = 0;
    const auto source = [&](int n) {
        return [&made, &bars, n] {
            ++made;
            return bars.mid(0, n);
        };
    };
    chart->setBars(source(5));
    chart->setBars(source(6));
    QCOMPARE(made, 0);
    QCOMPARE(axis->count(), 4);
    QCOMPARE(chart->barCount(), 6);
    QCOMPARE(chart->label(5), QStringLiteral("配件5"));
    QCOMPARE(made, 1);
    chart->setBars(source(7));
    chart->show();
    QCOMPARE(made, 2);
    QCOMPARE(axis->count(), 7);
    chart->setBars(source(8)); // shown: made at once
    QCOMPARE(made, 3);
    QCOMPARE(axis->count(), 8);
    chart->hide();
    chart->setBars(source(9));
    chart->setBars(bars.mid(0, 2));
    QCOMPARE(chart->barCount(), 2);
    QCOMPARE(made, 3);
}

// What the view paints: bar i in the middle of the i-th share of the plot, from 0 to its value,
// in its colour; a chart of a summary's twenty thousand rows paints and reports every one.
void TestCharts::barsPaintedInPlaceAndColour()
{
    const QList<QColor> nine = charts::standardColors();
    const struct {
        int bars;
        int width;
    } cases[] = {{4, 600}, {20000, 1000}};
    for (const auto& c : cases) {
        BarChart chart(QStringLiteral("Chart1"));
        chart.resize(c.width, 420);
        QList<BarChart::Bar> bars;
        for (int i = 0; i < c.bars; ++i)
            bars << BarChart::Bar{QStringLiteral("配件%1").arg(i / 2), i == 2 ? -40.0 : 60.0 + i % 40};
        chart.setBars(bars);
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        auto* view = chart.findChild<QChartView*>();
        QVERIFY(view);
        QTRY_VERIFY(view->chart()->plotArea().width() > 0);
        QCOMPARE(chart.barCount(), c.bars);
        for (int i = 0; i < c.bars; ++i) {
            QCOMPARE(chart.drawnValue(i), bars[i].value);
            QCOMPARE(chart.drawnColor(i), nine[i % 9]);
            QCOMPARE(chart.markText(i), QString::number(bars[i].value, 'f', 2));
        }
        QCOMPARE(chart.category(c.bars - 1).remove(QChar(0x200B)), bars.last().label);
        QVERIFY(chart.category(c.bars - 1) != chart.category(c.bars - 2));

        const QImage shot = view->grab().toImage();
        const QRectF area = view->chart()->plotArea();
        const auto* axisY = qobject_cast<QValueAxis*>(view->chart()->axes(Qt::Vertical).value(0));
        QVERIFY(axisY);
        const auto yOf = [&](double v) {
            return area.bottom() - (v - axisY->min()) / (axisY->max() - axisY->min()) * area.height();
        };
        const qreal share = area.width() / c.bars;
        const qreal ratio = view->grab().devicePixelRatio();
        const auto pixel = [&](qreal x, qreal y) { return shot.pixelColor(QPointF(x, y).toPoint() * ratio); };
        if (c.bars < 10) {
            for (int i = 0; i < c.bars; ++i) {
                const qreal x = area.left() + (i + 0.5) * share;
                QCOMPARE(pixel(x, yOf(bars[i].value / 2)), nine[i]);
                // Above a bar's top (below a negative one's end) the plot shows through.
                QVERIFY(pixel(x, yOf(bars[i].value * 1.05) + (bars[i].value > 0 ? -2 : 2)) != nine[i]);
            }
        } else {
            // Thousands of bars: the plot is filled with them up to the lowest.
            QVERIFY(nine.contains(pixel(area.center().x(), yOf(30))));
        }
    }
}

void TestCharts::trendKeepsPointsOfOneDate()
{
    TF_p_jjfx_tb w;
    QCOMPARE(w.objectName(), QStringLiteral("F_p_jjfx_tb"));
    QCOMPARE(w.windowTitle(), QStringLiteral("价格走势图"));
    const auto* view = w.findChild<QChartView*>(QStringLiteral("Chart3"));
    QVERIFY(view);
    QChart* chart = view->chart();
    const auto* line = qobject_cast<QLineSeries*>(chart->series().value(0));
    QVERIFY(line);
    QCOMPARE(line->objectName(), QStringLiteral("BarSeries2"));
    QCOMPARE(line->color(), QColor(Qt::red));
    QVERIFY(!line->pointsVisible());
    QVERIFY(line->pointLabelsVisible());
    w.setTitle(QStringLiteral("进价走势图(商品名称：刹车片)"));
    const QList<QColor> colours = charts::standardColors();
    const struct {
        double price;
        const char* day;
    } points[] = {{9.5, "2024-05-01"}, {10.0, "2024-05-03"}, {10.25, "2024-05-03"}, {9.75, "2024-05-07"}};
    for (int i = 0; i < 4; ++i)
        w.addPoint(points[i].price, QString::fromLatin1(points[i].day), charts::colorAt(colours, i));
    QCOMPARE(chart->title(), QStringLiteral("进价走势图(商品名称：刹车片)"));
    QCOMPARE(w.title(), chart->title());
    QCOMPARE(w.pointCount(), 4);
    auto* axis = qobject_cast<QBarCategoryAxis*>(chart->axes(Qt::Horizontal).value(0));
    QVERIFY(axis);
    QCOMPARE(axis->count(), 4);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(w.pointValue(i), points[i].price);
        QCOMPARE(w.pointLabel(i), QString::fromLatin1(points[i].day));
        QCOMPARE(w.pointColor(i), colours[i]);
        QCOMPARE(line->at(i).x(), double(i));
    }
    // Both points of 2024-05-03 stand in their own places.
    QVERIFY(axis->at(1) != axis->at(2));
    QCOMPARE(axis->at(2).remove(QChar(0x200B)), QStringLiteral("2024-05-03"));
    // Twelve months: the tenth takes the first colour again.
    TF_p_jjfx_tb months;
    for (int m = 0; m < 12; ++m)
        months.addPoint(m, QStringLiteral("%1月").arg(m + 1), charts::colorAt(colours, m));
    QCOMPARE(months.pointCount(), 12);
    QCOMPARE(months.pointColor(9), QColor(Qt::red));
}

QTEST_MAIN(TestCharts)
#include "tst_charts.moc"
