// The purchase summary report and the supplier goods sales query on a fixture of receipts,
// returns, sales and stock written as the postings leave them: the three folds, their details,
// the bar charts, and the per-supplier rows with the parts' sales and stock.
#include "core/DataModule.h"
#include "core/Functions.h"
#include "core/LoginState.h"
#include "docservices/reports/CounterpartLookup.h"
#include "platform/Db.h"
#include "platform/NumberText.h"
#include "platform/charts/BarChart.h"
#include "platform/grid/DataGrid.h"
#include "platform/reportkit/DateRangeBar.h"
#include "purchasing/reports/PurchaseReportsRegistration.h"
#include "purchasing/reports/PurchaseSummary.h"
#include "purchasing/reports/PurchaseSummaryForm.h"
#include "purchasing/reports/SupplierSales.h"
#include "purchasing/reports/SupplierSalesForm.h"
#include "support/FormTests.h"
#include "support/ReadAlongside.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QSqlRecord>
#include <QtTest>

using money::Fixed4;
using purchasing::DocKind;
using purchasing::PartSummaryRow;
using purchasing::PurchaseQueryFilter;
using purchasing::SummaryKey;
using purchasing::TotalRow;

namespace {

Fixed4 dec(const char* text) { return Fixed4::fromString(QString::fromLatin1(text)); }

// One movement line as the postings write it (returns and sales returns negative).
void line(const QSqlDatabase& db, const char* id, int zt, const char* when, const char* part, double qty, double price,
          const char* supplierId = "", const char* supplier = "", double cost = 0, const char* warehouse = "总库")
{
    db::exec(db,
             "insert into StockChange(id,Zt,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,DW_ID,DW_Name,Personnel_Name) "
             "values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,'admin',:v7,:v8,:v9,'张三')",
             {id, zt, part, price, qty, cost, when, warehouse, supplierId, supplier});
}

// Models: 捷达 (J) > 捷达王 (J1); 桑塔纳 (S). Parts: P1 刹车片 (J1), P2 机油 (J), P3 雨刮 (S),
// P4 灯泡 (ZZ, no known model), P5 滤芯 (J), P9 火花塞 (J, sold only).
// May 2024: RK1 from 华达 (G1), RK2 from 华通 (G2), TH1 to 华通, TH2 to 华达 (P5 only returned);
// RK0 and RK9 a second outside. Sales of P1 (one returned), P3 and P9; a repair line; stock.
void fill(const QSqlDatabase& db)
{
    db::exec(db, "insert into Part_Class(Father_Num,Child_Num,NoteName) values"
                 "('00000001','J','捷达'),('J','J1','捷达王'),('00000001','S','桑塔纳')");
    const char* parts[][5] = {{"P1", "刹车片", "scp", "J1", "盒"}, {"P2", "机油", "jy", "J", "桶"},
                              {"P3", "雨刮", "yg", "S", "根"},   {"P4", "灯泡", "dp", "ZZ", "个"},
                              {"P5", "滤芯", "lx", "J", "个"},   {"P9", "火花塞", "hhs", "J", "个"}};
    for (const auto& p : parts)
        db::exec(db, "insert into PartBasic(P_ID,P_Name,P_NameShort,P_Specifications,P_Unit,P_Type) values(:v0,:v1,:v2,:v3,:v4,'标准')",
                 {p[0], p[1], p[2], p[3], p[4]});
    db::exec(db, "insert into ProvideBasic(Provide_id,Provide_Name,Provide_NameShort) values('G1','华达','hd'),('G2','华通','ht')");
    line(db, "RK0", 2, "2024-04-30 23:59:59", "P2", 1, 29, "G1", "华达");
    line(db, "RK1", 2, "2024-05-02 10:00:00", "P1", 10, 9.5, "G1", "华达");
    line(db, "RK1", 2, "2024-05-02 10:00:00", "P2", 4, 30, "G1", "华达");
    line(db, "RK2", 2, "2024-05-10 09:00:00", "P1", 2, 10.25, "G2", "华通", 0, "一号库");
    line(db, "RK2", 2, "2024-05-10 09:00:00", "P3", 1, 12, "G2", "华通", 0, "一号库");
    line(db, "RK2", 2, "2024-05-10 09:00:00", "P4", 5, 2, "G2", "华通", 0, "一号库");
    line(db, "TH1", 3, "2024-05-12 15:30:00", "P1", -3, 9.5, "G2", "华通");
    line(db, "TH1", 3, "2024-05-12 15:30:00", "P3", -2, 12, "G2", "华通");
    line(db, "TH2", 3, "2024-05-31 23:59:59", "P5", -1, 8, "G1", "华达");
    line(db, "RK9", 2, "2024-06-01 00:00:00", "P2", 1, 33, "G1", "华达");
    line(db, "XS1", 4, "2024-05-20 08:00:00", "P1", 2, 20, "K1", "客户", 9.5);
    line(db, "XT1", 5, "2024-05-21 08:00:00", "P1", -1, 20, "K1", "客户", 9.5);
    line(db, "XS2", 4, "2024-05-22 08:00:00", "P3", 1, 15, "K1", "客户", 12);
    line(db, "XS3", 4, "2024-05-22 08:00:00", "P9", 1, 6, "K1", "客户", 3);
    line(db, "XS9", 4, "2024-06-02 08:00:00", "P1", 5, 20, "K1", "客户", 9.5);
    line(db, "WX1", 6, "2024-05-23 08:00:00", "P1", 1, 20, "K1", "客户", 9.5);
    db::exec(db, "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('总库','P1',5,9.6),('一号库','P1',2,9.6),('总库','P2',3,30)");
}

PurchaseQueryFilter may(DocKind kind = DocKind::All)
{
    PurchaseQueryFilter f;
    f.from = QDate(2024, 5, 1);
    f.to = QDate(2024, 5, 31);
    f.kind = kind;
    return f;
}

// "spid jhsl thsl zsl dj zje" per row, in the summary's order.
QStringList parts(const QList<PartSummaryRow>& rows)
{
    QStringList out;
    for (const PartSummaryRow& r : rows)
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                   .arg(r.spid, r.splx, r.jhsl.toString(0), r.thsl.toString(0), r.zsl.toString(0), r.dj.toString(3),
                        r.zje.toString(2));
    return out;
}

// "code name jhsl jhje thsl thje zsl zje" per row, in the summary's order.
QStringList totals(const QList<TotalRow>& rows)
{
    QStringList out;
    for (const TotalRow& r : rows)
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                   .arg(r.code, r.name, r.jhsl.toString(0), r.jhje.toString(2), r.thsl.toString(0), r.thje.toString(2),
                        r.zsl.toString(0), r.zje.toString(2));
    return out;
}

QStringList ids(const QSqlDatabase& db, const purchasing::SearchQuery& q)
{
    QStringList out;
    QSqlQuery r = db::exec(db, q.sql, q.args);
    while (r.next())
        out << r.value(QStringLiteral("id")).toString();
    out.sort();
    return out;
}

// The part groups as every line joined to its part and category, grouped by all of them: what
// the part summary's groups must equal.
purchasing::SearchQuery lineGroups(const PurchaseQueryFilter& f)
{
    purchasing::SearchQuery q{
        QStringLiteral("select StockChange.P_ID,PartBasic.P_Name,PartBasic.P_Unit,PartBasic.P_Type,"
                       "coalesce(Part_Class.NoteName,'') as NoteName,StockChange.Zt,"
                       "round(sum(case when StockChange.Zt=2 then StockChange.Sl else abs(StockChange.Sl) end),4) as sl,"
                       "case when round(sum(abs(StockChange.Sl)),4)=0 then 0 else "
                       "round(sum(StockChange.Dj*abs(StockChange.Sl))/sum(abs(StockChange.Sl)),4) end as dj")
            + purchasing::purchaseLinesFrom(true),
        {}};
    reports::Where w(q);
    purchasing::addFilterConditions(w, f, purchasing::FilterOn::LinesPart);
    q.sql += w.whereClause()
             + QStringLiteral(" group by StockChange.P_ID,PartBasic.P_Name,PartBasic.P_Type,Part_Class.NoteName,"
                              "PartBasic.P_Unit,StockChange.Zt");
    return q;
}

// Every row of q, its values joined, sorted.
QStringList rowTexts(const QSqlDatabase& db, const purchasing::SearchQuery& q)
{
    QStringList out = testing::rowTexts(db, q.sql, q.args);
    out.sort();
    return out;
}

// Every field of the supplier goods sales rows, numbers to the last bit.
QStringList supplierSalesFields(const QSqlDatabase& db, const purchasing::SupplierSalesFilter& f)
{
    QStringList out;
    purchasing::supplierSalesRows(db, f, [&out](const purchasing::SupplierSalesLine& l) {
        QStringList row;
        for (QByteArrayView v : {l.ghsid, l.ghsmc, l.spid, l.spmc, l.dw, l.gg})
            row << (v.isNull() ? QStringLiteral("<null>") : QString::fromUtf8(v));
        for (double v : {l.jhsl, l.jhzje, l.xssl, l.xszje, l.xscb, l.xslr, l.kcsl, l.kczje})
            row << QString::number(v, 'g', 17);
        out << row.join(u'|');
    });
    return out;
}

// The rows read as the window reads them (the catalogue, sales and stock alongside the purchases)
// equal those read in place.
void compareAlongside(const QSqlDatabase& db, const purchasing::SupplierSalesFilter& f)
{
    const QStringList inPlace = supplierSalesFields(db, f);
    QCOMPARE(testing::readOnReader<QStringList>(db, [&](const QSqlDatabase& reader) { return supplierSalesFields(reader, f); }),
             inPlace);
}

void clickRow(grid::DataGrid* g, int row)
{
    QTableView* v = g->view();
    int column = 0;
    while (v->isColumnHidden(column))
        ++column;
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(row, column)).center());
}

} // namespace

class TestPurchaseSummary : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { purchasing::registerPurchaseReports(functions::Registry::instance()); }
    void init() { testing::asAdmin(); }
    void foldsAllKinds();
    void foldsReturnsOnlyAndFilters();
    void foldOrderAndZeroQuantity();
    void partGroupsMatchLineGroups();
    void partRowsAsRead_data();
    void partRowsAsRead();
    void details();
    void summaryWindow();
    void chartColoursCycle();
    void supplierSalesRows();
    void supplierSalesRead_data();
    void supplierSalesRead();
    void supplierSalesCodesAsRead();
    void supplierSalesWindow();
};

void TestPurchaseSummary::foldsAllKinds()
{
    testing::OpenSet set;
    fill(set.db());
    // P1: 12 received at 115.5/12, 3 returned at 9.5; P5 only returned; P4 of no known model kept.
    QCOMPARE(parts(purchasing::purchaseSummaryByPart(set.db(), may())),
             (QStringList{"P2 捷达 4 0 4 30.000 120.00", "P1 捷达王 12 3 9 9.625 87.00", "P4  5 0 5 2.000 10.00",
                          "P5 捷达 0 1 -1 8.000 -8.00", "P3 桑塔纳 1 2 -1 12.000 -12.00"}));
    QCOMPARE(totals(purchasing::purchaseSummaryByType(set.db(), may())),
             (QStringList{"J 捷达 4 120.00 1 8.00 3 112.00", "J1 捷达王 12 115.50 3 28.50 9 87.00", "  5 10.00 0 0.00 5 10.00",
                          "S 桑塔纳 1 12.00 2 24.00 -1 -12.00"}));
    QCOMPARE(totals(purchasing::purchaseSummaryBySupplier(set.db(), may())),
             (QStringList{"G1 华达 14 215.00 1 8.00 13 207.00", "G2 华通 8 42.50 5 52.50 3 -10.00"}));
}

void TestPurchaseSummary::foldsReturnsOnlyAndFilters()
{
    testing::OpenSet set;
    fill(set.db());
    // "退货单据": return figures only, totals negative.
    const PurchaseQueryFilter returns = may(DocKind::Returns);
    QCOMPARE(parts(purchasing::purchaseSummaryByPart(set.db(), returns)),
             (QStringList{"P5 捷达 0 1 -1 8.000 -8.00", "P3 桑塔纳 0 2 -2 12.000 -24.00", "P1 捷达王 0 3 -3 9.500 -28.50"}));
    QCOMPARE(totals(purchasing::purchaseSummaryByType(set.db(), returns)),
             (QStringList{"J 捷达 0 0.00 1 8.00 -1 -8.00", "S 桑塔纳 0 0.00 2 24.00 -2 -24.00",
                          "J1 捷达王 0 0.00 3 28.50 -3 -28.50"}));
    QCOMPARE(totals(purchasing::purchaseSummaryBySupplier(set.db(), returns)),
             (QStringList{"G1 华达 0 0.00 1 8.00 -1 -8.00", "G2 华通 0 0.00 5 52.50 -5 -52.50"}));

    // A model and its descendants: one row per model code found.
    PurchaseQueryFilter f = may();
    f.categories = {"J1", "J"};
    QCOMPARE(totals(purchasing::purchaseSummaryByType(set.db(), f)).size(), 2);
    QCOMPARE(purchasing::purchaseSummaryByPart(set.db(), f).size(), 3);
    // Supplier, warehouse, handler and text.
    f = may();
    f.supplier = QStringLiteral("华通");
    QCOMPARE(totals(purchasing::purchaseSummaryBySupplier(set.db(), f)).size(), 1);
    QCOMPARE(purchasing::purchaseSummaryByPart(set.db(), f).size(), 3);
    f.supplier = QStringLiteral("没有这家");
    QVERIFY(purchasing::purchaseSummaryByPart(set.db(), f).isEmpty());
    QVERIFY(purchasing::purchaseSummaryByType(set.db(), f).isEmpty());
    QVERIFY(purchasing::purchaseSummaryBySupplier(set.db(), f).isEmpty());
    f = may();
    f.warehouse = QStringLiteral("一号库");
    QCOMPARE(totals(purchasing::purchaseSummaryBySupplier(set.db(), f)),
             (QStringList{"G2 华通 8 42.50 0 0.00 8 42.50"}));
    f = may();
    f.handler = QStringLiteral("李四");
    QVERIFY(purchasing::purchaseSummaryByPart(set.db(), f).isEmpty());
    f = may();
    f.text = QStringLiteral("scp");
    QCOMPARE(parts(purchasing::purchaseSummaryByPart(set.db(), f)).size(), 1);
}

void TestPurchaseSummary::foldOrderAndZeroQuantity()
{
    // Groups arriving return first: the row is still made from the receipt group, so the
    // average price is the receipt price, and codes differing in case make one row.
    const QList<PartSummaryRow> rows = purchasing::foldParts(
        {{"a1", "甲", "个", "", "", 3, dec("2"), dec("7")}, {"B", "乙", "个", "", "", 2, dec("1"), dec("1")},
         {"A1", "甲", "个", "", "", 2, dec("4"), dec("5")}});
    QCOMPARE(parts(rows), (QStringList{"A1  4 2 2 5.000 6.00", "B  1 0 1 1.000 1.00"}));
    const QList<TotalRow> t = purchasing::foldTotals({{"x", "丙", 3, dec("2"), dec("9")}, {"y", "丁", 2, dec("1"), dec("1")}});
    QCOMPARE(totals(t), (QStringList{"y 丁 1 1.00 0 0.00 1 1.00", "x 丙 0 0.00 2 9.00 -2 -9.00"}));

    // Quantities summing to 0: an average of 0, not a division fault.
    testing::OpenSet set;
    fill(set.db());
    line(set.db(), "RK5", 2, "2024-05-15 10:00:00", "P9", 0, 6, "G1", "华达");
    const QStringList got = parts(purchasing::purchaseSummaryByPart(set.db(), may()));
    QVERIFY(got.contains(QStringLiteral("P9 捷达 0 0 0 0.000 0.00")));
}

void TestPurchaseSummary::partGroupsMatchLineGroups()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    fill(db);
    // A code written in two cases, a model node listed twice (its parts' lines joined twice), a
    // line of a part no longer on record, prices of four decimals, lines summing to 0.
    line(db, "RK3", 2, "2024-05-03 10:00:00", "p1", 1.5, 9.1234, "G1", "华达");
    line(db, "TH3", 3, "2024-05-04 10:00:00", "p1", -0.25, 9.8765, "G1", "华达");
    db::exec(db, "insert into Part_Class(Father_Num,Child_Num,NoteName) values('00000001','S','桑塔纳2000')");
    line(db, "RK4", 2, "2024-05-05 10:00:00", "PX", 3, 4, "G2", "华通");
    line(db, "RK5", 2, "2024-05-06 10:00:00", "P4", 2, 1.3333, "G2", "华通");
    line(db, "TH5", 3, "2024-05-07 10:00:00", "P4", -2, 1.3333, "G2", "华通");
    line(db, "TH6", 3, "2024-05-08 10:00:00", "P9", 0, 6, "G1", "华达");

    PurchaseQueryFilter text = may();
    text.text = QStringLiteral("刹车");
    PurchaseQueryFilter models = may();
    models.categories = {"S", "J1"};
    PurchaseQueryFilter supplier = may(DocKind::Returns);
    supplier.supplier = QStringLiteral("华达");
    PurchaseQueryFilter all = may();
    all.from = QDate(2000, 1, 1);
    all.to = QDate(2030, 12, 31);
    for (const PurchaseQueryFilter& f : {may(), may(DocKind::Receipts), text, models, supplier, all}) {
        const QStringList expected = rowTexts(db, lineGroups(f));
        QVERIFY(!expected.isEmpty());
        QCOMPARE(rowTexts(db, purchasing::summaryPartGroups(f)), expected);
    }
}

void TestPurchaseSummary::partRowsAsRead_data()
{
    QTest::addColumn<bool>("many");
    QTest::newRow("few parts") << false;
    QTest::newRow("many parts") << true;
}

// The part rows as read for the window, by hand: a code written in two cases (one row, spelt as
// its first receipt line), a model listed twice (its parts' groups taken twice, as the join takes
// them), a part gone from the catalogue (no row), a part of no known model; with many parts, a
// thousand more of equal amounts (in code order; the catalogue read once instead of per part).
void TestPurchaseSummary::partRowsAsRead()
{
    QFETCH(bool, many);
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    fill(db);
    line(db, "RK3", 2, "2024-05-01 10:00:00", "p1", 1.5, 9.1234, "G1", "华达");
    line(db, "TH3", 3, "2024-05-31 10:00:00", "p1", -0.25, 9.8765, "G1", "华达");
    db::exec(db, "insert into Part_Class(Father_Num,Child_Num,NoteName) values('00000001','s','桑塔纳2000')");
    line(db, "RK4", 2, "2024-05-05 10:00:00", "PX", 3, 4, "G2", "华通");
    if (many)
        db::execScript(db, QStringLiteral(
            "with recursive n(i) as (select 0 union all select i+1 from n where i<999) "
            "insert into PartBasic(P_ID,P_Name,P_Unit,P_Type) select printf('F%04d',999-i),'填充','个','' from n;\n"
            "insert into StockChange(id,Zt,P_ID,Dj,Sl,Date_Time,W_Name,DW_ID,DW_Name) "
            "select 'RK7',2,P_ID,1.5,2,'2024-05-27 08:00:00','总库','G3','华北' from PartBasic where P_ID like 'F%'"));
    // P1: received 10 at 9.5, 2 at 10.25 and 1.5 at 9.1234 (129.1851 / 13.5 = 9.56927); returned
    // 3 at 9.5 and 0.25 at 9.8765 (30.969125 / 3.25 = 9.52896); 9.5693 × 13.5 − 9.529 × 3.25.
    QStringList expected{"P2 机油 桶 标准 捷达 4 0 4 30 120", "p1 刹车片 盒 标准 捷达王 13.5 3.25 10.25 9.5693 98.2163",
                         "P4 灯泡 个 标准  5 0 5 2 10"};
    if (many)
        for (int i = 0; i < 1000; ++i)
            expected << QStringLiteral("F%1 填充 个   2 0 2 1.5 3").arg(i, 4, 10, QLatin1Char('0'));
    expected << QStringList{"P5 滤芯 个 标准 捷达 0 1 -1 8 -8", "P3 雨刮 根 标准 桑塔纳 2 4 -2 12 -24"};

    QStringList got;
    purchasing::purchaseSummaryPartRows(db, may(), [&got](const purchasing::PartSummaryLine& l) {
        QStringList row;
        for (QByteArrayView text : {l.spid, l.spmc, l.dw, l.gg, l.splx})
            row << QString::fromUtf8(text);
        for (Fixed4 v : {l.jhsl, l.thsl, l.zsl, l.dj, l.zje})
            row << money::plainText(v);
        got << row.join(' ');
    });
    QCOMPARE(got, expected);
}

void TestPurchaseSummary::details()
{
    testing::OpenSet set;
    fill(set.db());
    using purchasing::summaryDetail;
    QCOMPARE(ids(set.db(), summaryDetail(may(), SummaryKey::Part, "P1")), (QStringList{"RK1", "RK2", "TH1"}));
    // The model's own parts, not its descendants; the empty code stands for no known model.
    QCOMPARE(ids(set.db(), summaryDetail(may(), SummaryKey::Type, "J")), (QStringList{"RK1", "TH2"}));
    QCOMPARE(ids(set.db(), summaryDetail(may(), SummaryKey::Type, "")), (QStringList{"RK2"}));
    QCOMPARE(ids(set.db(), summaryDetail(may(DocKind::Returns), SummaryKey::Supplier, "G2")), (QStringList{"TH1", "TH1"}));
    // The text and the model list do not narrow the detail.
    PurchaseQueryFilter f = may();
    f.text = QStringLiteral("机油");
    f.categories = {"S"};
    QCOMPARE(ids(set.db(), summaryDetail(f, SummaryKey::Supplier, "G1")), (QStringList{"RK1", "RK1", "TH2"}));
    // Amounts signed: Dj × Sl.
    QSqlQuery r = db::exec(set.db(), summaryDetail(may(), SummaryKey::Part, "P3").sql, summaryDetail(may(), SummaryKey::Part, "P3").args);
    double sum = 0;
    while (r.next())
        sum += r.value(QStringLiteral("zje")).toDouble();
    QCOMPARE(sum, -12.0);
}

void TestPurchaseSummary::summaryWindow()
{
    testing::OpenSet set;
    fill(set.db());
    testing::asAdmin();
    loginState().UserWarehouses = {QStringLiteral("总库"), QStringLiteral("一号库")};
    testing::DockedForms dock;
    QVERIFY(dock.run(QStringLiteral("Menu"), QStringLiteral("P_cghz")));
    QCOMPARE(dock.forms.size(), 1);
    auto* w = qobject_cast<TF_P_cghz*>(dock.forms.first());
    QVERIFY(w);
    QCOMPARE(w->objectName(), QStringLiteral("F_P_cghz"));
    QCOMPARE(w->windowTitle(), QStringLiteral("采购汇总报表"));
    w->resize(1200, 700);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // Opening runs nothing.
    QCOMPARE(w->byPart.summary->rowCount(), 0);
    QCOMPARE(w->PageControl1->currentIndex(), 0);
    QVERIFY(w->RadioButton1->isChecked());

    w->dates->setRange(QDate(2024, 5, 1), QDate(2024, 5, 31));
    w->BitBtn1->click();
    grid::DataGrid* g = w->byPart.summary;
    QCOMPARE(g->rowCount(), 5);
    QCOMPARE(g->value(0, "spid").toString(), QStringLiteral("P2"));
    QCOMPARE(g->footerText("spid"), QStringLiteral("记录数："));
    QCOMPARE(g->footerText("spmc"), QStringLiteral("5"));
    QCOMPARE(g->footerText("zje"), QStringLiteral("197.00"));
    QCOMPARE(g->footerText("zsl"), QStringLiteral("16.000"));
    // The other tabs ran nothing.
    QCOMPARE(w->byType.summary->rowCount(), 0);
    QCOMPARE(w->bySupplier.summary->rowCount(), 0);
    // The chart follows the summary: zje, then zsl.
    charts::BarChart* c = w->byPart.chart;
    QCOMPARE(c->barCount(), 5);
    QCOMPARE(c->label(1), QStringLiteral("刹车片"));
    QCOMPARE(c->drawnValue(1), 87.0);
    QCOMPARE(c->drawnValue(4), -12.0);
    w->byPart.byQuantity->click();
    QCOMPARE(c->drawnValue(1), 9.0);
    QCOMPARE(c->drawnValue(3), -1.0);
    // Re-sorting the grid leaves the chart alone.
    g->titleClick(g->columnIndex("spid"));
    QCOMPARE(c->label(0), QStringLiteral("机油"));

    // A click fills the detail; a new query leaves it as it was.
    int p1 = 0;
    while (g->value(p1, "spid").toString() != QLatin1String("P1"))
        ++p1;
    clickRow(g, p1);
    QCOMPARE(w->byPart.caption->text(), QStringLiteral("P1"));
    QCOMPARE(w->byPart.detail->rowCount(), 3);
    QCOMPARE(w->byPart.detail->footerText("zje"), QStringLiteral("87.00"));
    w->AdvComboBox1->setCurrentIndex(2);
    emit w->AdvComboBox1->activated(2);
    QCOMPARE(g->rowCount(), 3);
    QCOMPARE(w->byPart.detail->rowCount(), 3);

    // The supplier tab: its own query, its detail by supplier code, its print title.
    w->AdvComboBox1->setCurrentIndex(0);
    w->PageControl1->setCurrentIndex(2);
    QCOMPARE(w->bySupplier.summary->rowCount(), 0);
    w->BitBtn1->click();
    QCOMPARE(w->bySupplier.summary->rowCount(), 2);
    QCOMPARE(w->bySupplier.summary->footerText("zje"), QStringLiteral("197.00"));
    QCOMPARE(w->bySupplier.chart->barCount(), 2);
    clickRow(w->bySupplier.summary, 1);
    QCOMPARE(w->bySupplier.caption->text(), QStringLiteral("华通"));
    QCOMPARE(w->bySupplier.detail->rowCount(), 5);
    QCOMPARE(w->activeTitle(), QStringLiteral("按供货商汇总"));
    const QString pdf = set.home.path("suppliers.pdf");
    QVERIFY(w->bySupplier.summary->printToPdf({w->activeTitle()}, pdf));
    QVERIFY(QFileInfo(pdf).size() > 0);

    // The type tab: the uncategorised row and its lines.
    w->PageControl1->setCurrentIndex(1);
    w->BitBtn1->click();
    QCOMPARE(w->byType.summary->rowCount(), 4);
    QCOMPARE(w->byType.summary->value(2, "splx").toString(), QString());
    clickRow(w->byType.summary, 2);
    QCOMPARE(w->byType.detail->rowCount(), 1);
    QCOMPARE(w->byType.detail->value(0, "P_ID").toString(), QStringLiteral("P4"));

    // "图表显示" turns every tab to its chart.
    w->RadioButton2->click();
    for (auto* t : {&w->byPart, &w->byType, &w->bySupplier})
        QCOMPARE(t->pages->currentIndex(), 1);
    w->RadioButton1->click();
    QCOMPARE(w->byType.pages->currentIndex(), 0);

    // A supplier typed by hand that matches nothing: empty, no error.
    w->suppliers->box()->setText(QStringLiteral("没有这家"));
    w->BitBtn1->click();
    QCOMPARE(w->byType.summary->rowCount(), 0);
    QCOMPARE(w->byType.chart->barCount(), 0);
    QVERIFY(set.messages.shown().isEmpty());
}

void TestPurchaseSummary::chartColoursCycle()
{
    testing::OpenSet set;
    fill(set.db());
    // Eleven suppliers with falling amounts: bar i is supplier i, the tenth takes colour 1.
    for (int i = 0; i < 11; ++i) {
        const QByteArray code = QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0')).toUtf8();
        line(set.db(), "RKC", 2, "2024-07-01 10:00:00", "P2", 1, 1000 - i * 10, code.constData(), code.constData());
    }
    TF_P_cghz w;
    w.dates->setRange(QDate(2024, 7, 1), QDate(2024, 7, 1));
    w.PageControl1->setCurrentIndex(2);
    w.BitBtn1->click();
    charts::BarChart* c = w.bySupplier.chart;
    QCOMPARE(c->barCount(), 11);
    const QList<QColor> colors = charts::standardColors();
    QCOMPARE(colors.size(), 9);
    for (int i = 0; i < 11; ++i) {
        QCOMPARE(c->label(i), QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0')));
        QCOMPARE(c->drawnValue(i), 1000.0 - i * 10);
        QCOMPARE(c->drawnColor(i), colors[i % 9]);
    }
    QCOMPARE(c->drawnColor(9), colors[0]);
}

void TestPurchaseSummary::supplierSalesRows()
{
    testing::OpenSet set;
    fill(set.db());
    auto run = [&](const QString& supplier, const QString& text = {}) {
        purchasing::SupplierSalesFilter f{QDate(2024, 5, 1), QDate(2024, 5, 31), supplier, text};
        const purchasing::SearchQuery q = purchasing::supplierSales(f);
        QSqlQuery r = db::exec(set.db(), q.sql, q.args);
        QStringList out;
        while (r.next()) {
            QStringList row{r.value("ghsid").toString(), r.value("spid").toString()};
            for (const char* field : {"jhsl", "jhzje", "xssl", "xszje", "xscb", "xslr", "kcsl", "kczje"})
                row << Fixed4::fromVariant(r.value(field)).toString(2);
            out << row.join(' ');
        }
        return out;
    };
    // Each supplier's parts; sales (a sales return taken off, repairs and June left out) and
    // stock belong to the part and repeat on each supplier's row; P9, sold only, is absent.
    const QStringList all{"G1 P1 10.00 95.00 1.00 20.00 9.50 10.50 7.00 67.20",
                          "G1 P2 4.00 120.00 0.00 0.00 0.00 0.00 3.00 90.00",
                          "G1 P5 -1.00 -8.00 0.00 0.00 0.00 0.00 0.00 0.00",
                          "G2 P1 -1.00 -8.00 1.00 20.00 9.50 10.50 7.00 67.20",
                          "G2 P3 -1.00 -12.00 1.00 15.00 12.00 3.00 0.00 0.00",
                          "G2 P4 5.00 10.00 0.00 0.00 0.00 0.00 0.00 0.00"};
    QCOMPARE(run(QString()), all);
    // A box of blanks filters nothing.
    QCOMPARE(run(reports::filterText(QStringLiteral("   "))), all);
    QCOMPARE(run(QStringLiteral("华通")), all.mid(3));
    QVERIFY(run(QStringLiteral("没有这家")).isEmpty());
    QCOMPARE(run(QString(), QStringLiteral("刹车")), (QStringList{all[0], all[3]}));

    using purchasing::MovementKinds;
    auto detail = [&](MovementKinds k) {
        return ids(set.db(), purchasing::supplierSalesDetail(QDate(2024, 5, 1), QDate(2024, 5, 31), "P1", k));
    };
    QCOMPARE(detail(MovementKinds::All), (QStringList{"RK1", "RK2", "TH1", "XS1", "XT1"}));
    QCOMPARE(detail(MovementKinds::Purchases), (QStringList{"RK1", "RK2", "TH1"}));
    QCOMPARE(detail(MovementKinds::Sales), (QStringList{"XS1", "XT1"}));
}

void TestPurchaseSummary::supplierSalesRead_data()
{
    QTest::addColumn<bool>("many");
    QTest::addColumn<QString>("supplier");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("shown"); // of the six rows below
    for (const bool many : {false, true}) {
        const char* size = many ? "many parts" : "few parts";
        QTest::addRow("%s, everything", size) << many << QString() << QString() << QList<int>{0, 1, 2, 3, 4, 5};
        QTest::addRow("%s, 华通", size) << many << QStringLiteral("华通") << QString() << QList<int>{3, 4, 5};
        QTest::addRow("%s, text", size) << many << QString() << QStringLiteral("刹车") << QList<int>{0, 3};
    }
    // Narrowed to many parts: the catalogue, sales and stock read once all the same.
    QTest::addRow("many parts, 华北") << true << QStringLiteral("华北") << QString() << QList<int>{};
}

// The rows as read for the window: the fixture's figures by hand, with a sale and a stock row
// written under lower-case codes (the database matches codes ignoring case), a line of a part no
// longer in the catalogue (no row), and, with many parts, a thousand more parts bought from a
// third supplier (the catalogue, sales and stock read once instead of per part).
void TestPurchaseSummary::supplierSalesRead()
{
    QFETCH(bool, many);
    QFETCH(QString, supplier);
    QFETCH(QString, text);
    QFETCH(QList<int>, shown);
    testing::OpenSet set;
    fill(set.db());
    line(set.db(), "XS4", 4, "2024-05-25 08:00:00", "p2", 2, 40, "K1", "客户", 30);
    line(set.db(), "RK5", 2, "2024-05-26 08:00:00", "PX", 3, 5, "G2", "华通");
    db::exec(set.db(), "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('一号库','p5',1,8)");
    if (many)
        db::execScript(set.db(), QStringLiteral(
            "with recursive n(i) as (select 0 union all select i+1 from n where i<999) "
            "insert into PartBasic(P_ID,P_Name,P_Unit,P_Type) select printf('F%04d',i),'填充','个','' from n;\n"
            "insert into StockChange(id,Zt,P_ID,Dj,Sl,Cb,Date_Time,W_Name,DW_ID,DW_Name) "
            "select 'RK7',2,P_ID,1.5,2,0,'2024-05-27 08:00:00','总库','G3','华北' from PartBasic where P_ID like 'F%'"));
    const QStringList rows{"G1 P1 10.00 95.00 1.00 20.00 9.50 10.50 7.00 67.20",
                           "G1 P2 4.00 120.00 2.00 80.00 60.00 20.00 3.00 90.00",
                           "G1 P5 -1.00 -8.00 0.00 0.00 0.00 0.00 1.00 8.00",
                           "G2 P1 -1.00 -8.00 1.00 20.00 9.50 10.50 7.00 67.20",
                           "G2 P3 -1.00 -12.00 1.00 15.00 12.00 3.00 0.00 0.00",
                           "G2 P4 5.00 10.00 0.00 0.00 0.00 0.00 0.00 0.00"};
    QStringList expected;
    for (int i : shown)
        expected << rows[i];
    if (many && (supplier.isNull() || supplier == QStringLiteral("华北")) && text.isNull())
        for (int i = 0; i < 1000; ++i)
            expected << QStringLiteral("G3 F%1 2.00 3.00 0.00 0.00 0.00 0.00 0.00 0.00").arg(i, 4, 10, QLatin1Char('0'));

    QStringList got;
    purchasing::SupplierSalesFilter f{QDate(2024, 5, 1), QDate(2024, 5, 31), supplier, text};
    purchasing::supplierSalesRows(set.db(), f, [&got](const purchasing::SupplierSalesLine& l) {
        QStringList row{QString::fromUtf8(l.ghsid), QString::fromUtf8(l.spid)};
        for (double v : {l.jhsl, l.jhzje, l.xssl, l.xszje, l.xscb, l.xslr, l.kcsl, l.kczje})
            row << Fixed4::fromDouble(v).toString(2);
        got << row.join(' ');
    });
    QCOMPARE(got, expected);
    compareAlongside(set.db(), f);
}

// Codes as the lines give them, with many parts (the catalogue and the stock read in code order
// beside the parts): one part's lines under two cases make one row under the code read first, a
// supplier's name in two cases one row under the name read first; a part whose code is empty is
// found; a line or a stock row of no code counts nowhere.
void TestPurchaseSummary::supplierSalesCodesAsRead()
{
    testing::OpenSet set;
    fill(set.db());
    db::execScript(set.db(), QStringLiteral(
        "with recursive n(i) as (select 0 union all select i+1 from n where i<999) "
        "insert into PartBasic(P_ID,P_Name,P_Unit,P_Type) select printf('F%04d',i),'填充','个','' from n;\n"
        "insert into StockChange(id,Zt,P_ID,Dj,Sl,Cb,Date_Time,W_Name,DW_ID,DW_Name) "
        "select 'RK7',2,P_ID,1.5,2,0,'2024-05-27 08:00:00','总库','G3','华北' from PartBasic where P_ID like 'F%';\n"
        "insert into PartBasic(P_ID,P_Name,P_Unit,P_Type) values('','无码件','个','甲'),('Q7','量规','把','乙');\n"
        "insert into StockChange(id,Zt,P_ID,Dj,Sl,Date_Time,W_Name,DW_ID,DW_Name) "
        "values('RK9',2,null,1,1,'2024-05-29 08:00:00','总库','G4','ACME');\n"
        "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('总库','q7',2,5),('总库',null,9,9),('总库','',1,3);"));
    line(set.db(), "RK8", 2, "2024-05-28 08:00:00", "q7", 2, 5, "G4", "Acme");
    line(set.db(), "RK8", 2, "2024-05-28 08:00:00", "", 1, 3, "G4", "Acme");
    line(set.db(), "RK9", 2, "2024-05-29 08:00:00", "Q7", 1, 6, "G4", "ACME");
    line(set.db(), "XS5", 4, "2024-05-29 09:00:00", "Q7", 1, 10, "K1", "客户", 4);

    QStringList got;
    purchasing::SupplierSalesFilter f{QDate(2024, 5, 1), QDate(2024, 5, 31), QString(), QString()};
    purchasing::supplierSalesRows(set.db(), f, [&got](const purchasing::SupplierSalesLine& l) {
        if (l.ghsid != QByteArrayView("G4"))
            return;
        QStringList row{QString::fromUtf8(l.ghsmc), QString::fromUtf8(l.spid), QString::fromUtf8(l.spmc),
                        QString::fromUtf8(l.dw), QString::fromUtf8(l.gg)};
        for (double v : {l.jhsl, l.jhzje, l.xssl, l.xszje, l.xscb, l.xslr, l.kcsl, l.kczje})
            row << Fixed4::fromDouble(v).toString(2);
        got << row.join('|');
    });
    QCOMPARE(got, (QStringList{"Acme||无码件|个|甲|1.00|3.00|0.00|0.00|0.00|0.00|1.00|3.00",
                               "Acme|q7|量规|把|乙|3.00|16.00|1.00|10.00|4.00|6.00|2.00|10.00"}));
    compareAlongside(set.db(), f);
    // Over all dates: the lines and sales outside May too.
    compareAlongside(set.db(), purchasing::SupplierSalesFilter{QDate(), QDate(), QString(), QString()});
}

void TestPurchaseSummary::supplierSalesWindow()
{
    testing::OpenSet set;
    fill(set.db());
    testing::asAdmin();
    testing::DockedForms dock;
    QVERIFY(dock.run(QStringLiteral("Menu"), QStringLiteral("p_ghsspxs")));
    QCOMPARE(dock.forms.size(), 1);
    auto* w = qobject_cast<TF_p_ghsspxs*>(dock.forms.first());
    QVERIFY(w);
    QCOMPARE(w->objectName(), QStringLiteral("F_p_ghsspxs"));
    w->resize(1200, 700);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCOMPARE(w->DBGridEh2->rowCount(), 0);
    w->dates->setRange(QDate(2024, 5, 1), QDate(2024, 5, 31));
    w->suppliers->box()->setText(QStringLiteral("  "));
    w->BitBtn1->click();
    QCOMPARE(w->DBGridEh2->rowCount(), 6);
    QVERIFY(w->DBGridEh2->hasTitleGroups());
    QCOMPARE(w->DBGridEh2->footerText("spmc"), QStringLiteral("6"));
    // P1's sales and stock count once per supplier.
    QCOMPARE(w->DBGridEh2->footerText("xssl"), QStringLiteral("3.000"));
    QCOMPARE(w->DBGridEh2->footerText("kczje"), QStringLiteral("224.40"));
    clickRow(w->DBGridEh2, 0);
    QCOMPARE(w->Label9->text(), QStringLiteral("P1"));
    QCOMPARE(w->DBGridEh5->rowCount(), 5);
    w->RadioButton3->click();
    QCOMPARE(w->DBGridEh5->rowCount(), 2);
    QCOMPARE(w->DBGridEh5->footerText("zje"), QStringLiteral("20.00"));
    // A new query keeps the detail until a cell is clicked.
    w->suppliers->box()->setText(QStringLiteral("华通"));
    w->BitBtn1->click();
    QCOMPARE(w->DBGridEh2->rowCount(), 3);
    QCOMPARE(w->DBGridEh5->rowCount(), 2);
    clickRow(w->DBGridEh2, 1);
    QCOMPARE(w->Label9->text(), QStringLiteral("P3"));
    QCOMPARE(w->DBGridEh5->rowCount(), 1);
}

QTEST_MAIN(TestPurchaseSummary)
#include "tst_purchase_summary.moc"
