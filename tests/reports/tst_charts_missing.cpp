// Without the chart module the chart windows still open: the user is told once why, each chart
// shows the reason in its place, and the data given stays with the window.
#include "platform/MessageBox.h"
#include "platform/charts/BarChart.h"
#include "platform/charts/LineChart.h"
#include "platform/charts/PieChart.h"
#include "platform/charts/TrendChart.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

class TestChartsMissing : public QObject {
    Q_OBJECT
private slots:
    void chartsWithoutTheModule();
};

void TestChartsMissing::chartsWithoutTheModule()
{
    // A module that is there but is no library, so the loader has a reason to give.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("drevola-charts.so"));
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a library");
    }
    qputenv("DREVOLA_CHARTS", QFile::encodeName(path));
    QStringList told;
    msg::setAnswerer([&](const msg::Request& r) {
        told << r.text;
        return QMessageBox::Ok;
    });

    charts::BarChart bars(QStringLiteral("Chart1"));
    bars.setTitle(QStringLiteral("销售排行"));
    bars.setBars({{QStringLiteral("机油"), 5}, {QStringLiteral("刹车片"), 7}});
    QCOMPARE(bars.barCount(), 2);
    QCOMPARE(bars.label(1), QStringLiteral("刹车片"));
    QCOMPARE(bars.value(1), 7.0);
    QCOMPARE(bars.drawnValue(1), 0.0); // nothing drawn

    charts::LineChart line(QStringLiteral("Chart1"));
    line.setPoints({{QStringLiteral("2024-05-01"), 3}});
    QCOMPARE(line.pointCount(), 1);
    charts::PieChart pie(QStringLiteral("Chart1"));
    pie.setSlices({{QStringLiteral("A库"), 1, Qt::red}});
    QCOMPARE(pie.sliceCount(), 0);
    TF_p_jjfx_tb trend;
    trend.setTitle(QStringLiteral("进价走势图"));
    trend.addPoint(9.5, QStringLiteral("2024-05-01"), Qt::red);
    QCOMPARE(trend.title(), QStringLiteral("进价走势图"));
    QCOMPARE(trend.pointCount(), 1);
    QCOMPARE(trend.pointValue(0), 9.5);

    // Told once, with the loader's reason; every chart shows it.
    QCOMPARE(told.size(), 1);
    QVERIFY2(told[0].startsWith(QStringLiteral("图表组件无法加载：")) && told[0].contains(path), qPrintable(told[0]));
    for (QWidget* w : std::initializer_list<QWidget*>{&bars, &line, &pie, &trend}) {
        const auto* label = w->findChild<QLabel*>();
        QVERIFY(label);
        QCOMPARE(label->text(), told[0]);
    }
    msg::setAnswerer({});
}

QTEST_MAIN(TestChartsMissing)
#include "tst_charts_missing.moc"
