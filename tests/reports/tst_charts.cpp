// The chart helpers on the data they are given: bars with their values and colours in turn,
// repeated labels kept apart, and the trend window keeping points that share a date.
#include "platform/charts/BarChart.h"
#include "platform/charts/TrendChart.h"

#include <QBarCategoryAxis>
#include <QChart>
#include <QLineSeries>
#include <QtTest>

using charts::BarChart;

class TestCharts : public QObject {
    Q_OBJECT
private slots:
    void barsTakeColoursInTurn();
    void barsWithOneName();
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

void TestCharts::trendKeepsPointsOfOneDate()
{
    TF_p_jjfx_tb w;
    QCOMPARE(w.objectName(), QStringLiteral("F_p_jjfx_tb"));
    QCOMPARE(w.windowTitle(), QStringLiteral("价格走势图"));
    QCOMPARE(w.BarSeries2->color(), QColor(Qt::red));
    QVERIFY(!w.BarSeries2->pointsVisible());
    QVERIFY(w.BarSeries2->pointLabelsVisible());
    w.setTitle(QStringLiteral("进价走势图(商品名称：刹车片)"));
    const QList<QColor> colours = charts::standardColors();
    const struct {
        double price;
        const char* day;
    } points[] = {{9.5, "2024-05-01"}, {10.0, "2024-05-03"}, {10.25, "2024-05-03"}, {9.75, "2024-05-07"}};
    for (int i = 0; i < 4; ++i)
        w.addPoint(points[i].price, QString::fromLatin1(points[i].day), charts::colorAt(colours, i));
    QCOMPARE(w.Chart3->title(), QStringLiteral("进价走势图(商品名称：刹车片)"));
    QCOMPARE(w.pointCount(), 4);
    auto* axis = qobject_cast<QBarCategoryAxis*>(w.Chart3->axes(Qt::Horizontal).value(0));
    QVERIFY(axis);
    QCOMPARE(axis->count(), 4);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(w.pointValue(i), points[i].price);
        QCOMPARE(w.pointLabel(i), QString::fromLatin1(points[i].day));
        QCOMPARE(w.pointColor(i), colours[i]);
        QCOMPARE(w.BarSeries2->at(i).x(), double(i));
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
