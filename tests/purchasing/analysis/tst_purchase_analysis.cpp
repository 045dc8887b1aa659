// The supplier analyses on a fixture written as the postings leave it: supplier events and
// their documents, purchase prices with their trend chart, and this year's months per part
// under a fixed clock.
#include "core/DataModule.h"
#include "core/Functions.h"
#include "core/LoginState.h"
#include "docservices/reports/PartTypeFilter.h"
#include "docservices/reports/ReportGrids.h"
#include "docservices/reports/CounterpartLookup.h"
#include "platform/Db.h"
#include "platform/charts/ChartColors.h"
#include "platform/charts/TrendChart.h"
#include "platform/grid/DataGrid.h"
#include "platform/reportkit/DateRangeBar.h"
#include "platform/reportkit/QuickRange.h"
#include "purchasing/analysis/AnalysisForms.h"
#include "purchasing/analysis/AnalysisQueries.h"
#include "purchasing/analysis/AnalysisRegistration.h"
#include "support/FormTests.h"
#include "support/GridTests.h"
#include "support/ReadAlongside.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <cstring>

using money::Fixed4;

using testing::gridColumn;

namespace {

void header(const QSqlDatabase& db, const char* id, int kind, const char* when, const char* supplier, double due,
            double paid, double discount, double prepaid, const char* memo = "")
{
    db::exec(db,
             "insert into PJ_RK(id,dj_zt,Date_Time,Provide_id,Provide_Name,W_Name,Personnel_Name,Settlement,YF_je,SF_je,"
             "YH_je,YFK_JE,Sm,U_Name) values(:v0,:v1,:v2,'G',:v3,'总库','张三','现金',:v4,:v5,:v6,:v7,:v8,'admin')",
             {id, kind, when, supplier, due, paid, discount, prepaid, memo});
}

void line(const QSqlDatabase& db, const char* id, int zt, const char* when, const char* part, double price, double qty,
          const char* supplier, const char* warehouse = "总库")
{
    static const char* texts[] = {"", "期初建账", "配件进货", "配件退货", "配件销售"};
    db::exec(db,
             "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,DW_Name,Personnel_Name) "
             "values(:v0,:v1,:v2,:v3,:v4,:v5,:v4,:v6,'admin',:v7,:v8,'张三')",
             {id, zt, texts[zt], part, price, qty, when, warehouse, supplier});
}

// Parts P1 刹车片, P2 机油, P3 雨刮, P4 灯泡. May 2024 holds a supplier opening balance QC1, two
// receipts, a return and a payment; 2024 holds opening stock, receipts and returns over
// several months, with lines just outside the year.
void fill(const QSqlDatabase& db)
{
    const char* parts[][4] = {{"P1", "刹车片", "scp", "盒"}, {"P2", "机油", "jy", "桶"}, {"P3", "雨刮", "yg", "根"},
                              {"P4", "灯泡", "dp", "个"}};
    for (const auto& p : parts)
        db::exec(db, "insert into PartBasic(P_ID,P_Name,P_NameShort,P_Specifications,P_Unit,P_Type) values(:v0,:v1,:v2,'J',:v3,'标准')",
                 {p[0], p[1], p[2], p[3]});
    db::exec(db, "insert into ProvideBasic(Provide_id,Provide_Name,Provide_NameShort) values('G1','华达','hd'),('G2','华通','ht')");

    header(db, "QC1", 3, "2024-05-01 08:00:00", "华达", 500, 0, 0, 0, "期初欠款");
    header(db, "RK1", 1, "2024-05-02 10:00:00", "华达", 215, 200, 5, 0);
    header(db, "RK2", 1, "2024-05-10 09:00:00", "华通", 50.5, 30, 0, 10.5);
    header(db, "TH1", 2, "2024-05-12 15:30:00", "华通", -52.5, -52.5, 0, 0);
    header(db, "FK1", 3, "2024-05-20 11:00:00", "华达", 0, 100, 2, 0);
    header(db, "XX1", 0, "2024-05-21 11:00:00", "华达", 0, 0, 0, 0);
    header(db, "RK9", 1, "2024-06-01 00:00:00", "华达", 33, 33, 0, 0);

    line(db, "QC0", 1, "2024-03-15 09:00:00", "P2", 28, 6, "");             // opening stock in March
    line(db, "RK0", 2, "2023-12-31 23:59:59", "P1", 9, 100, "华达");         // last year
    line(db, "RK1", 2, "2024-05-02 10:00:00", "P1", 9.5, 10, "华达");
    line(db, "RK1", 2, "2024-05-02 10:00:00", "P2", 30, 4, "华达");
    line(db, "RK2", 2, "2024-05-10 09:00:00", "P1", 10.25, 2, "华通", "一号库");
    line(db, "RK2", 2, "2024-05-10 09:00:00", "P1", 10.5, 1, "华通", "一号库"); // same day, other price
    line(db, "TH1", 3, "2024-05-12 15:30:00", "P1", 9.5, -3, "华通");
    line(db, "TH1", 3, "2024-05-12 15:30:00", "P3", 12, -2, "华通");        // P3 only returned
    line(db, "RK3", 2, "2024-05-31 23:59:59", "P2", 31, 1, "华达");
    line(db, "RK4", 2, "2024-10-08 09:00:00", "P1", 11, 5, "华达");
    line(db, "RK8", 2, "2024-12-31 23:59:59", "P4", 2, 7, "华达");
    line(db, "RK9", 2, "2025-01-01 00:00:00", "P4", 2, 9, "华达");          // next year
    line(db, "XS1", 4, "2024-05-20 08:00:00", "P1", 20, 2, "");             // a sale: never listed
}

QStringList column(const QSqlDatabase& db, const reports::SearchQuery& q, const QString& field)
{
    QStringList out;
    QSqlQuery r = db::exec(db, q.sql, q.args);
    while (r.next())
        out << r.value(field).toString();
    return out;
}

// Every field of the price lines, numbers to the last bit.
QStringList priceFields(const QSqlDatabase& db, const purchasing::PriceFilter& f)
{
    QStringList out;
    purchasing::purchasePriceRows(db, f, [&out](const purchasing::PriceLine& l) {
        QStringList row;
        for (QByteArrayView v : {l.id, l.Date_Time, l.DW_Name, l.W_Name, l.P_ID, l.P_Name, l.P_Unit})
            row << (v.isNull() ? QStringLiteral("<null>") : QString::fromUtf8(v));
        for (double v : {l.Dj, l.Sl, l.zje})
            row << QString::number(v, 'g', 17);
        out << row.join(u'|');
    });
    return out;
}

purchasing::SupplierEventFilter mayEvents(int kind = 0)
{
    return {QDate(2024, 5, 1), QDate(2024, 5, 31), kind, QString()};
}

} // namespace

class TestPurchaseAnalysis : public QObject {
    Q_OBJECT
private slots:
    void init() { testing::asAdmin(); }
    void supplierEventKinds_data();
    void supplierEventKinds();
    void supplierEventWindow();
    void priceLinesAndTrend();
    void priceLinesAsRead();
    void priceAmountsAsRounded();
    void monthlyFold();
    void monthlyWindow();
    void monthColumnsFollowTheClock_data();
    void monthColumnsFollowTheClock();
    void registered();
};

void TestPurchaseAnalysis::supplierEventKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("supplier");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("all events, newest first")
        << 0 << QString() << QStringList{"XX1", "FK1", "TH1", "RK2", "RK1", "QC1"}
        << QStringList{"", "我方付款", "采购退货", "采购进货", "采购进货", "我方付款"};
    QTest::newRow("receipts") << 1 << QString() << QStringList{"RK2", "RK1"} << QStringList{"采购进货", "采购进货"};
    QTest::newRow("returns") << 2 << QString() << QStringList{"TH1"} << QStringList{"采购退货"};
    // The supplier opening balance is a payment-kind header.
    QTest::newRow("payments") << 3 << QString() << QStringList{"FK1", "QC1"} << QStringList{"我方付款", "我方付款"};
    QTest::newRow("one supplier") << 0 << QStringLiteral("华通") << QStringList{"TH1", "RK2"}
                                  << QStringList{"采购退货", "采购进货"};
    QTest::newRow("a name no supplier has") << 0 << QStringLiteral("华") << QStringList{} << QStringList{};
}

void TestPurchaseAnalysis::supplierEventKinds()
{
    QFETCH(int, kind);
    QFETCH(QString, supplier);
    QFETCH(QStringList, ids);
    QFETCH(QStringList, labels);
    testing::OpenSet set;
    fill(set.db());
    auto f = mayEvents(kind);
    f.supplier = supplier;
    const auto q = purchasing::supplierEvents(f);
    QCOMPARE(column(set.db(), q, "id"), ids);
    QCOMPARE(column(set.db(), q, "sjlx"), labels);
}

void TestPurchaseAnalysis::supplierEventWindow()
{
    testing::OpenSet set;
    fill(set.db());
    QStringList printed;
    reports::setDocumentPrinter([&](docprint::Method method, const QString& id, QWidget*) { printed << docprint::methodName(method) + ':' + id; });
    TF_p_ghssjgz w;
    // Opening: today, all events, no query yet.
    QCOMPARE(w.AdvComboBox1->currentText(), QStringLiteral("所有事件"));
    QCOMPARE(w.DBGridEh1->rowCount(), 0);
    w.viewDocument(); // an empty list: nothing
    QVERIFY(printed.isEmpty());

    w.dates->setRange(QDate(2024, 5, 1), QDate(2024, 5, 31));
    w.BitBtn1->click();
    QCOMPARE(w.DBGridEh1->rowCount(), 6);
    QCOMPARE(w.DBGridEh1->footerText("Date_Time"), QStringLiteral("6"));
    // Returns stay negative: the sums net receipts against returns; qk takes off the prepayment.
    QCOMPARE(w.DBGridEh1->footerText("YF_je"), QStringLiteral("713.00"));
    QCOMPARE(w.DBGridEh1->footerText("SF_je"), QStringLiteral("277.50"));
    QCOMPARE(w.DBGridEh1->footerText("yfk_je"), QStringLiteral("10.50"));
    QCOMPARE(w.DBGridEh1->footerText("qk"), QStringLiteral("418.00"));
    QCOMPARE(w.DBGridEh1->value(5, "sm").toString(), QStringLiteral("期初欠款"));
    QCOMPARE(w.DBGridEh1->value(3, "qk").toDouble(), 10.0);

    // Each kind opens its own print; the opening balance the payment's; another kind nothing.
    for (int r : {5, 4, 2, 1, 0}) {
        w.DBGridEh1->setCurrentRow(r);
        w.SpeedButton3->click();
    }
    w.DBGridEh1->setCurrentRow(2);
    emit w.DBGridEh1->view()->doubleClicked(w.DBGridEh1->view()->currentIndex());
    QCOMPARE(printed, (QStringList{"PrintFKD:QC1", "PrintRK:RK1", "PrintTH:TH1", "PrintFKD:FK1", "PrintTH:TH1"}));
    reports::setDocumentPrinter({});

    // A filter set in the filter row is cleared by the next query, which a change of kind runs.
    w.DBGridEh1->setFilterText("Provide_Name", QStringLiteral("华通"));
    QCOMPARE(w.DBGridEh1->rowCount(), 2);
    w.AdvComboBox1->setCurrentIndex(3);
    emit w.AdvComboBox1->activated(3);
    QCOMPARE(w.DBGridEh1->filterText("Provide_Name"), QString());
    QCOMPARE(gridColumn(w.DBGridEh1, "id"), (QStringList{"FK1", "QC1"}));

    // A supplier box of blanks filters nothing; a supplier taken from the lookup runs the query.
    w.suppliers->box()->setText(QStringLiteral("   "));
    w.BitBtn1->click();
    QCOMPARE(w.DBGridEh1->rowCount(), 2);
    w.AdvComboBox1->setCurrentIndex(0);
    w.suppliers->box()->setText(QStringLiteral("ht"));
    QTest::keyClick(w.suppliers->box(), Qt::Key_Return);
    QCOMPARE(w.suppliers->box()->text(), QStringLiteral("华通"));
    QCOMPARE(gridColumn(w.DBGridEh1, "id"), (QStringList{"TH1", "RK2"}));
}

void TestPurchaseAnalysis::priceLinesAndTrend()
{
    testing::OpenSet set;
    fill(set.db());
    TF_p_jjfx w;
    QVERIFY(!w.priceTrend()); // an empty list: no chart
    w.dates->setRange(QDate(2024, 5, 1), QDate(2024, 5, 31));
    w.BitBtn1->click();
    // Receipt lines only: no opening stock, return or sale.
    QCOMPARE(w.DBGridEh3->rowCount(), 5);
    QCOMPARE(w.DBGridEh3->footerText("Sl"), QStringLiteral("18.000"));
    QCOMPARE(w.DBGridEh3->footerText("zje"), QStringLiteral("277.00"));

    // P1's trend: three points, two of them on one date and both kept, coloured in turn.
    int p1 = gridColumn(w.DBGridEh3, "P_ID").indexOf("P1");
    w.DBGridEh3->setCurrentRow(p1);
    auto chart = w.priceTrend();
    QVERIFY(chart);
    QCOMPARE(chart->title(), QStringLiteral("进价走势图(商品名称：刹车片)"));
    QCOMPARE(chart->pointCount(), 3);
    QStringList labels;
    QList<double> values;
    for (int i = 0; i < 3; ++i) {
        labels << chart->pointLabel(i);
        values << chart->pointValue(i);
        QCOMPARE(chart->pointColor(i), charts::colorAt(charts::standardColors(), i));
    }
    QCOMPARE(labels.count("2024-05-10"), 2);
    std::sort(values.begin(), values.end());
    QCOMPARE(values, (QList<double>{9.5, 10.25, 10.5}));

    // A row hidden by the filter row is no point.
    w.DBGridEh3->setFilterText("W_Name", QStringLiteral("一号库"));
    w.DBGridEh3->setCurrentRow(0);
    QCOMPARE(w.priceTrend()->pointCount(), 2);
    // The text condition also looks at the document number; a part of one line gives one point.
    w.AdvEdit1->setText(QStringLiteral("RK3"));
    QTest::keyClick(w.AdvEdit1, Qt::Key_Return);
    QCOMPARE(w.DBGridEh3->filterText("W_Name"), QString());
    QCOMPARE(w.DBGridEh3->rowCount(), 1);
    QCOMPARE(w.priceTrend()->pointCount(), 1);
    // A line of quantity 0 gives an amount of 0, and no fault.
    db::exec(set.db(), "update StockChange set Sl=0 where id='RK3'");
    w.BitBtn1->click();
    QCOMPARE(w.DBGridEh3->footerText("zje"), QStringLiteral("0.00"));
}

// The lines as the list reads them: by date in the order written (read in pieces of dates, a line
// at the first moment of a piece in it), a code written in lower case finds its part, a part no
// longer in the catalogue drops its line; the same with a text filter.
void TestPurchaseAnalysis::priceLinesAsRead()
{
    testing::OpenSet set;
    fill(set.db());
    line(set.db(), "RK5", 2, "2024-05-20 10:00:00", "p4", 3.5, 2, "华达");
    line(set.db(), "RK5", 2, "2024-05-20 10:00:00", "PZ", 1, 2, "华达");
    line(set.db(), "RK6", 2, "2024-05-01 08:00:00", "P3", 12, 1, "华通");
    line(set.db(), "RKB", 2, "2024-05-21", "P2", 29, 1, "华达"); // a bare day: where the third piece of May begins
    const auto read = [&](const QString& text) {
        QStringList out;
        purchasing::PriceFilter f{QDate(2024, 5, 1), QDate(2024, 5, 31), text, {}};
        purchasing::purchasePriceRows(set.db(), f, [&out](const purchasing::PriceLine& l) {
            out << QStringList{QString::fromUtf8(l.id), QString::fromUtf8(l.P_ID), QString::fromUtf8(l.P_Name),
                               QString::fromUtf8(l.P_Unit), Fixed4::fromDouble(l.Dj).toString(2),
                               Fixed4::fromDouble(l.zje).toString(2)}
                       .join(u' ');
        });
        return out;
    };
    QCOMPARE(read(QString()), (QStringList{"RK6 P3 雨刮 根 12.00 12.00", "RK1 P1 刹车片 盒 9.50 95.00", "RK1 P2 机油 桶 30.00 120.00",
                                           "RK2 P1 刹车片 盒 10.25 20.50", "RK2 P1 刹车片 盒 10.50 10.50",
                                           "RK5 p4 灯泡 个 3.50 7.00", "RKB P2 机油 桶 29.00 29.00", "RK3 P2 机油 桶 31.00 31.00"}));
    QCOMPARE(read(QStringLiteral("RK5")), (QStringList{"RK5 p4 灯泡 个 3.50 7.00"}));

    // Read as the window reads, the lines alongside the catalogue: the same rows, over the year's
    // months and the lines past the year, an amount rounded by the statement and NULL figures.
    line(set.db(), "RK7", 2, "2024-07-03 10:00:00", "P2", 123456.78915, 2, "华通");
    db::exec(set.db(), "insert into StockChange(id,Zt,P_ID,Dj,Sl,Date_Time) values('RKN',2,'P3',null,2,'2024-08-01 11:00:00')");
    for (const purchasing::PriceFilter& f : {purchasing::PriceFilter{QDate(2024, 5, 1), QDate(2024, 5, 31), {}, {}},
                                             purchasing::PriceFilter{QDate(), QDate(), {}, {}}}) {
        const QStringList inPlace = priceFields(set.db(), f);
        QVERIFY(inPlace.size() >= 7);
        QCOMPARE(testing::readOnReader<QStringList>(set.db(), [&](const QSqlDatabase& reader) { return priceFields(reader, f); }),
                 inPlace);
    }
}

// Each line's amount is the very double round(Dj*Sl,4) gives: halves of the last place either
// way, amounts past the range rounded in place, a NULL price or quantity.
void TestPurchaseAnalysis::priceAmountsAsRounded()
{
    testing::OpenSet set;
    fill(set.db());
    const double cases[][2] = {{1.00005, 1},     {0.33335, 3},    {2.00015, 1},      {-1.23455, 1}, {0.00004, 1},
                               {-0.00004, 1},    {99999.99995, 1}, {123456.78915, 2}, {1e9 / 3, 7}, {0.1, 0.3},
                               {4.35, 100.0001}, {1.0 / 3, 3}};
    int n = 0;
    for (const auto& c : cases)
        line(set.db(), qPrintable(QStringLiteral("RZ%1").arg(n++)), 2, "2024-05-25 10:00:00", "P1", c[0], c[1], "华达");
    db::exec(set.db(), "insert into StockChange(id,Zt,P_ID,Dj,Sl,Date_Time) values('RZN1',2,'P1',null,2,'2024-05-25 11:00:00'),"
                       "('RZN2',2,'P1',3,null,'2024-05-25 11:00:00')");
    QHash<QString, double> rounded;
    QSqlQuery q = db::exec(set.db(), "select id,ifnull(round(Dj*Sl,4),0) from StockChange where id like 'RZ%'");
    while (q.next())
        rounded.insert(q.value(0).toString(), q.value(1).toDouble());
    QCOMPARE(rounded.size(), n + 2);
    int seen = 0;
    purchasing::purchasePriceRows(set.db(), {QDate(2024, 5, 1), QDate(2024, 5, 31), {}, {}},
                                  [&](const purchasing::PriceLine& l) {
                                      const QString id = QString::fromUtf8(l.id);
                                      if (!rounded.contains(id))
                                          return;
                                      ++seen;
                                      const double want = rounded.value(id);
                                      QVERIFY2(std::memcmp(&l.zje, &want, sizeof want) == 0,
                                               qPrintable(QStringLiteral("%1: %2 against %3").arg(id).arg(l.zje, 0, 'g', 17).arg(want, 0, 'g', 17)));
                                  });
    QCOMPARE(seen, n + 2);
}

void TestPurchaseAnalysis::monthlyFold()
{
    testing::OpenSet set;
    fill(set.db());
    purchasing::MonthlyFilter f;
    f.year = 2024;
    const QList<purchasing::MonthlyRow> rows = purchasing::monthlyPurchases(set.db(), f);
    QMap<QString, purchasing::MonthlyRow> by;
    for (const auto& r : rows)
        by.insert(r.spid, r);
    QCOMPARE(by.size(), 4);
    // P1: May nets 10 + 2 + 1 - 3 = 10 units, 95 + 20.5 + 10.5 - 28.5 = 97.5; October 5 at 11.
    QCOMPARE(by["P1"].sl[4], Fixed4::fromInt(10));
    QCOMPARE(by["P1"].je[4].toString(2), QStringLiteral("97.50"));
    QCOMPARE(by["P1"].sl[9], Fixed4::fromInt(5));
    QCOMPARE(by["P1"].zje.toString(2), QStringLiteral("152.50"));
    QCOMPARE(by["P1"].sl[11], Fixed4::fromInt(0)); // last year's line is not counted
    // Opening stock (kind 1) counts in its month.
    QCOMPARE(by["P2"].sl[2], Fixed4::fromInt(6));
    QCOMPARE(by["P2"].zsl, Fixed4::fromInt(11));
    QCOMPARE(by["P2"].zje.toString(2), QStringLiteral("319.00"));
    // A part only returned shows negative figures.
    QCOMPARE(by["P3"].zsl, Fixed4::fromInt(-2));
    QCOMPARE(by["P3"].zje.toString(2), QStringLiteral("-24.00"));
    // The year's last second is in; the next year's first is not.
    QCOMPARE(by["P4"].sl[11], Fixed4::fromInt(7));
    QCOMPARE(by["P4"].zsl, Fixed4::fromInt(7));

    // A supplier drops the opening stock; a warehouse and a text narrow further.
    f.supplier = QStringLiteral("华达");
    QMap<QString, purchasing::MonthlyRow> hd;
    for (const auto& r : purchasing::monthlyPurchases(set.db(), f))
        hd.insert(r.spid, r);
    QCOMPARE(hd["P2"].zsl, Fixed4::fromInt(5));
    QVERIFY(!hd.contains("P3"));
    f.supplier = QString();
    f.warehouse = QStringLiteral("一号库");
    QCOMPARE(purchasing::monthlyPurchases(set.db(), f).size(), 1);
    f.warehouse = QString();
    f.text = QStringLiteral("jy");
    QCOMPARE(purchasing::monthlyPurchases(set.db(), f).size(), 1);

    // The fold keeps the order in which parts first come.
    const auto folded = purchasing::foldMonths({{"B", "乙", "", "", 3, Fixed4::fromInt(1), Fixed4::fromInt(2)},
                                                {"A", "甲", "", "", 1, Fixed4::fromInt(4), Fixed4::fromInt(8)},
                                                {"B", "乙", "", "", 12, Fixed4::fromInt(-1), Fixed4::fromInt(-2)}});
    QCOMPARE(folded.size(), 2);
    QCOMPARE(folded[0].spid, QStringLiteral("B"));
    QCOMPARE(folded[0].zsl, Fixed4::fromInt(0));
    QCOMPARE(folded[0].je[11], Fixed4::fromInt(-2));
}

void TestPurchaseAnalysis::monthlyWindow()
{
    testing::OpenSet set;
    fill(set.db());
    reportkit::TodayOverride fixed(QDate(2024, 5, 20));
    TF_p_jhyfx w;
    QCOMPARE(w.splx->box()->text(), QStringLiteral("商品类型"));
    QVERIFY(!w.monthChart(TF_p_jhyfx::ChartBy::Amount));
    w.BitBtn1->click();
    QCOMPARE(w.DBGridEh2->rowCount(), 4);
    QCOMPARE(w.DBGridEh2->footerText("spmc"), QStringLiteral("4"));
    QCOMPARE(w.DBGridEh2->footerText("sl3"), QStringLiteral("6.000"));
    QCOMPARE(w.DBGridEh2->footerText("zje"), QStringLiteral("461.50"));
    QVERIFY(w.DBGridEh2->hasTitleGroups());

    // P1's twelve months by amount: colours restart after the ninth, later months drawn too.
    w.DBGridEh2->setCurrentRow(gridColumn(w.DBGridEh2, "spid").indexOf("P1"));
    auto chart = w.monthChart(TF_p_jhyfx::ChartBy::Amount);
    QCOMPARE(chart->title(), QStringLiteral("商品月分析图(商品名称：刹车片)"));
    QCOMPARE(chart->pointCount(), 12);
    QCOMPARE(chart->pointLabel(0), QStringLiteral("一月"));
    QCOMPARE(chart->pointLabel(11), QStringLiteral("十二月"));
    QCOMPARE(chart->pointValue(4), 97.5);
    QCOMPARE(chart->pointValue(9), 55.0);
    QCOMPARE(chart->pointValue(0), 0.0);
    QCOMPARE(chart->pointColor(9), chart->pointColor(0));
    QCOMPARE(chart->pointColor(11), charts::standardColors()[2]);
    auto byQty = w.monthChart(TF_p_jhyfx::ChartBy::Quantity);
    QCOMPARE(byQty->pointValue(4), 10.0);

    // A supplier box of blanks filters nothing; a supplier drops the opening stock.
    w.ghsmc->box()->setText(QStringLiteral("  "));
    w.BitBtn1->click();
    QCOMPARE(w.DBGridEh2->rowCount(), 4);
    w.ghsmc->box()->setText(QStringLiteral("hd"));
    QTest::keyClick(w.ghsmc->box(), Qt::Key_Return);
    QCOMPARE(w.ghsmc->box()->text(), QStringLiteral("华达"));
    QCOMPARE(w.DBGridEh2->footerText("sl3"), QStringLiteral("0.000"));
    QCOMPARE(w.DBGridEh2->rowCount(), 3);

    // A title click sorts; the next query drops the sort.
    w.DBGridEh2->titleClick(w.DBGridEh2->columnIndex("zje"));
    QVERIFY(!w.DBGridEh2->sortKeys().isEmpty());
    w.BitBtn1->click();
    QVERIFY(w.DBGridEh2->sortKeys().isEmpty());
    // The pop-up menu: 导出, 打印, a separator, 图表分析.
    const auto actions = w.DBGridEh2->popupMenu()->actions();
    QCOMPARE(actions.size(), 4);
    QCOMPARE(actions[0]->text(), QStringLiteral("导出"));
    QVERIFY(actions[2]->isSeparator());
    QCOMPARE(actions[3]->menu()->actions().size(), 2);
}

void TestPurchaseAnalysis::monthColumnsFollowTheClock_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("months");
    QTest::newRow("January") << QDate(2025, 1, 1) << 1;
    QTest::newRow("May") << QDate(2024, 5, 31) << 5;
    QTest::newRow("December") << QDate(2024, 12, 31) << 12;
}

void TestPurchaseAnalysis::monthColumnsFollowTheClock()
{
    QFETCH(QDate, today);
    QFETCH(int, months);
    testing::OpenSet set;
    fill(set.db());
    reportkit::TodayOverride fixed(today);
    TF_p_jhyfx w;
    for (int m = 1; m <= 12; ++m) {
        for (const char* f : {"sl%1", "je%1"}) {
            const int c = w.DBGridEh2->columnIndex(QString::fromLatin1(f).arg(m));
            QCOMPARE(w.DBGridEh2->columns()[c].visible, m <= months);
            QCOMPARE(w.DBGridEh2->columns()[c].group.isEmpty(), false);
        }
    }
    // The year is the clock's: January 2025 sees only the line of 2025.
    w.BitBtn1->click();
    QCOMPARE(w.DBGridEh2->rowCount(), today.year() == 2025 ? 1 : 4);
}

void TestPurchaseAnalysis::registered()
{
    testing::OpenSet set;
    testing::asAdmin();
    testing::DockedForms dock;
    purchasing::registerPurchaseAnalysis(functions::Registry::instance());
    for (const char* item : {"p_ghssjgz", "p_jjfx", "p_jhyfx"})
        QVERIFY(dock.run(QStringLiteral("Menu"), QString::fromLatin1(item)));
    QCOMPARE(dock.forms.size(), 3);
    QVERIFY(qobject_cast<TF_p_ghssjgz*>(dock.forms[0]));
    QCOMPARE(dock.forms[1]->objectName(), QStringLiteral("F_p_jjfx"));
    QCOMPARE(dock.forms[2]->windowTitle(), QStringLiteral("商品进货月分析"));
}

QTEST_MAIN(TestPurchaseAnalysis)
#include "tst_purchase_analysis.moc"
