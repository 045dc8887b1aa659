// The business statement and the daily and monthly business report on one set holding every
// kind of document, posted through the services that exist (purchase and return, sale and
// return, receipt, loss, overflow, transfer, average-cost adjustments, expense and income) and a
// repair order of labour written as the repair posting writes it. Figures worked by hand.
#include "cashflow/BusinessReport.h"
#include "cashflow/BusinessStatement.h"
#include "cashflow/MoneyRecords.h"
#include "docservices/AverageCost.h"
#include "platform/Db.h"
#include "posting/StockDocuments.h"
#include "purchasing/PurchasePosting.h"
#include "sales/SalePosting.h"
#include "sales/receipt/ReceiptPosting.h"
#include "support/Books.h"
#include "support/PostingHarness.h"
#include "support/TestSupport.h"

#include <QtTest>

using namespace cashflow;
using money::Fixed4;

namespace {

// Amounts go in as decimal text so that values like 1.005 or 0.004 reach Fixed4 exactly. A double
// literal would carry a binary error before any summing starts.
Fixed4 dec(const char* text) { return Fixed4::fromString(QString::fromLatin1(text)); }

// The fixed clock makes document numbers and time stamps repeatable. The 9:00 default serves calls
// where only the day matters; the seed passes later times to keep the documents of kDay in the
// order they were worked by hand.
ledger::Context at(const QSqlDatabase& db, const QDate& day, QTime time = QTime(9, 0))
{
    return testing::fixedContext(db, QDateTime(day, time));
}

// November holds a sale of its own so that a month's figures can be told from the all-time ones.
// The other dates all fall in December, one day apart, so that each gives the daily report a
// separate row.
const QDate kNov(2026, 11, 20);
const QDate kDay(2026, 12, 14);
const QDate kLossDay(2026, 12, 15);
const QDate kRepairDay(2026, 12, 16);
const QDate kMoveDay(2026, 12, 17);

// Quantity comes before price, and both are plain text, so swapping them compiles and only the
// figures change. What the total less the discount leaves above `paid` is owed: 3 at 20 with 5 off
// and 50 paid leaves 60 - 5 - 50 = 5.
sales::SaleDoc saleDoc(const ledger::Context& ctx, sales::DocKind kind, const QDate& day, const char* qty, const char* price,
                       const char* paid, const char* discount = "0")
{
    sales::SaleDoc d;
    d.kind = kind;
    // The number is drawn while the document is being built, so the seed posts each document
    // before it builds the next one.
    d.number = sales::nextNumber(ctx, kind, day);
    d.date = day;
    d.customerId = QStringLiteral("K1");
    d.customerName = QStringLiteral("散客");
    d.warehouse = QStringLiteral("总库");
    d.handler = QStringLiteral("张伟");
    d.settlement = QStringLiteral("现金");
    d.paid = dec(paid);
    d.discount = dec(discount);
    sales::SaleLine l;
    l.partId = QStringLiteral("P1");
    l.price = dec(price);
    l.qty = dec(qty);
    d.lines = {l};
    return d;
}

// Nothing is set as paid on these purchases. The reports under test do not show supplier debt: the
// 5.00 in the qk column of kDay comes from the sale alone.
void purchase(const QSqlDatabase& db, purchasing::DocKind kind, const char* qty, const char* price, QTime time)
{
    const ledger::Context ctx = at(db, kDay, time);
    purchasing::PurchaseDoc p;
    p.kind = kind;
    p.number = purchasing::nextNumber(ctx, kind, kDay);
    p.date = kDay;
    p.supplierId = QStringLiteral("G1");
    p.warehouse = QStringLiteral("总库");
    p.handler = QStringLiteral("张伟");
    p.settlement = QStringLiteral("现金");
    // A purchase line takes its price before its quantity, the reverse of this helper's own
    // parameters.
    p.lines = {purchasing::PurchaseLine{QStringLiteral("P1"), dec(price), dec(qty), {}}};
    purchasing::post(ctx, p);
}

// Quantities are passed as positive numbers for a loss, an overflow and a transfer alike; the kind
// decides the direction. The price is the document's own and need not match the average cost,
// which is how 5 pieces lost at 20 count as 100.
void stockDoc(const QSqlDatabase& db, posting::StockKind kind, const QDate& day, const char* qty, const char* price)
{
    const ledger::Context ctx = at(db, day, QTime(15, 0));
    posting::StockDocument d;
    d.kind = kind;
    d.number = posting::nextStockNumber(ctx, kind, day);
    d.date = day;
    d.warehouse = QStringLiteral("总库");
    // Only a transfer has a second warehouse. The goods leave 总库 and arrive in 分库, so the same
    // value shows once as going out and once as coming in.
    if (kind == posting::StockKind::Transfer)
        d.receiver = QStringLiteral("分库");
    d.handler = QStringLiteral("张伟");
    d.lines = {posting::StockDocLine{QStringLiteral("P1"), dec(price), dec(qty), {}}};
    posting::postStockDocument(ctx, d);
}

// QCOMPARE returns from this helper alone when it fails. The test is marked failed but the seed
// carries on, so wrong figures further down may only be a consequence of the first failure
// reported.
void adjust(const QSqlDatabase& db, const char* cost, QTime time)
{
    docservices::CostAdjustment a;
    a.partId = QStringLiteral("P1");
    a.warehouse = QStringLiteral("总库");
    a.cost = dec(cost);
    QCOMPARE(int(docservices::adjustAverageCost(at(db, kDay, time), a).result), int(docservices::CostResult::Stored));
}

// P1: 10 at 10 opened in November, 2 sold on 20 November at 15. On kDay: 5 bought at 10, 1
// returned to the supplier at 13, 3 sold at 20 with 5 off and 50 paid, 1 taken back at 20, 2 lost
// and 1 found at 10, the cost set to 11 and then to 10.5 over the 9 on hand, a receipt of 50, an
// expense of 20 and income of 7. A repair order of labour only (100) on kRepairDay, a loss of 5
// at 20 on kLossDay, 2 moved to 分库 at 10.5 on kMoveDay.
void seedEveryKind(const QSqlDatabase& db)
{
    // Master records come first because the documents below name them. Every balance starts at
    // zero.
    testing::warehousesOnRecord(db, {QStringLiteral("总库"), QStringLiteral("分库")});
    db::exec(db, QStringLiteral("insert into Settlement(Settlement,S_Money) values('现金',0)"));
    db::exec(db, QStringLiteral("insert into ProvideBasic(Provide_id,Provide_Name,Provide_Money) values('G1','华通配件',0)"));
    db::exec(db, QStringLiteral("insert into CustomerBasic(C_ID,C_Name,C_Money,C_Jf,mr) values('K1','散客',0,0,1)"));
    db::exec(db, QStringLiteral("insert into PartBasic(P_ID,P_Name) values('P1','刹车片')"));
    // The stock row and the opening movement after it describe the same 10 pieces at 10 and must
    // be changed together: the documents work from the stock, while the monthly report takes its
    // 100.00 of November intake from the movement.
    db::exec(db, QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('总库','P1',10,10)"));
    db::exec(db, QStringLiteral("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,KC_sl,W_Name,Date_Time) "
                                "values('QC1',1,'期初建账','P1',10,10,10,10,'总库','2026-11-01 08:00:00')"));
    // 2 at 15 is 30, paid in full, at a cost of 2 × 10 = 20. November therefore owes nothing and
    // earns 10; 8 pieces stay on hand.
    sales::post(at(db, kNov), saleDoc(at(db, kNov), sales::DocKind::Sale, kNov, "2", "15", "30"));

    purchase(db, purchasing::DocKind::Receipt, "5", "10", QTime(9, 0));
    // The piece goes back at 13 while the average is 10. The difference of 3 is the statement's
    // 进货退货差价, and the daily report takes the full 13 off the 50 purchased.
    purchase(db, purchasing::DocKind::Return, "1", "13", QTime(9, 5));
    const ledger::Context ctx = at(db, kDay, QTime(10, 0));
    // Turnover is 60 - 5 = 55 and the cost 3 × 10 = 30. The return on the next line takes off 20
    // and 10, which leaves the 35.00 and 20.00 the tests expect for the day.
    sales::post(ctx, saleDoc(ctx, sales::DocKind::Sale, kDay, "3", "20", "50", "5"));
    sales::post(ctx, saleDoc(ctx, sales::DocKind::Return, kDay, "1", "20", "20"));
    stockDoc(db, posting::StockKind::Loss, kDay, "2", "10");
    stockDoc(db, posting::StockKind::Overflow, kDay, "1", "10");
    adjust(db, "11", QTime(16, 0));
    adjust(db, "10.5", QTime(16, 5));
    // A receipt moves money but is not turnover. Neither the statement nor the report changes by
    // this 50, and the day still shows 5.00 owed.
    receipt::ReceiptDoc k;
    k.counterpartId = QStringLiteral("K1");
    k.date = kDay;
    k.amount = dec("50");
    k.settlement = QStringLiteral("现金");
    k.handler = QStringLiteral("张伟");
    settle::post(at(db, kDay, QTime(17, 0)), receipt::customerSide(), k);
    RecordInput e;
    e.category = QStringLiteral("房租");
    e.amountText = QStringLiteral("20");
    e.handler = QStringLiteral("张伟");
    e.settlement = QStringLiteral("现金");
    e.day = kDay;
    QVERIFY(saveRecord(ctx, RecordKind::Expense, e).ok());
    e.category = QStringLiteral("废料");
    e.amountText = QStringLiteral("7");
    QVERIFY(saveRecord(ctx, RecordKind::Income, e).ok());

    // A repair order of labour only, as the repair posting writes its header and line.
    db::exec(db, QStringLiteral("insert into PJ_CK(id,Dj_zt,Date_Time,C_id,C_Name,W_Name,YS_je,SS_je,SS,YH_je,XS_CB,Settlement,"
                                "Personnel_Name) values('WX2026121601-0001',4,'2026-12-16 10:00:00','K1','散客','总库',100,100,100,"
                                "0,0,'现金','张伟')"));
    // The line carries the header's id, and both rows must agree on the 100. Cost is 0 here and in
    // the header, so the whole 100 is profit.
    db::exec(db, QStringLiteral("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,dzl,Cb,wx_zt,W_Name,Date_Time) values("
                                "'WX2026121601-0001',6,'维修项目','L1',100,1,1,0,1,'总库','2026-12-16 10:00:00')"));
    // Valued at the document's 20 and not at the average of 10.5, so the loss is 100. It leaves 4
    // pieces in 总库.
    stockDoc(db, posting::StockKind::Loss, kLossDay, "5", "20");
    stockDoc(db, posting::StockKind::Transfer, kMoveDay, "2", "10.5");
}

// Formats each figure in statement order, so a list index in a failure message is also the
// statement's line number.
QStringList texts(const StatementFigures& f)
{
    QStringList out;
    for (const money::Money& m : f)
        out << statementAmountText(m);
    return out;
}

// Fields follow the report's columns: period, rk, ck, xs, cb, qk, lr, yh, bs, by. Two decimals
// hide anything below the cent, so the tests that care about it read the row's fields directly.
QString rowText(const ReportRow& r)
{
    return QStringList{r.period, r.rk.toString(2), r.ck.toString(2), r.xs.toString(2), r.cb.toString(2), r.qk.toString(2),
                       r.lr.toString(2), r.yh.toString(2), r.bs.toString(2), r.by.toString(2)}
        .join(u' ');
}

QString reportText(const QSqlDatabase& db, const ReportFilter& f)
{
    QStringList out;
    for (const ReportRow& r : businessReport(db, f))
        out << rowText(r);
    return out.join(u'\n');
}

// Adds up the `je` column of a line's detail query, which must come to the figure on the
// statement. A line without a detail must not be passed, since the query is unwrapped unchecked.
// `rows` optionally receives the row count, to tell no rows from rows that cancel out.
Fixed4 detailSum(const QSqlDatabase& db, int line, const QString& month, int* rows = nullptr)
{
    const masterdata::SearchQuery q = statementDetailQuery(line, month).value();
    QSqlQuery s = db::exec(db, q.sql, q.args);
    Fixed4 sum;
    int n = 0;
    while (s.next()) {
        // Each amount is brought to four decimals before adding, so small errors in stored real
        // numbers do not pile up and break the exact comparison.
        sum += Fixed4::fromVariant(s.value(QStringLiteral("je"))).rounded(4);
        ++n;
    }
    if (rows)
        *rows = n;
    return sum;
}

} // namespace

// Every slot opens and seeds its own set, so slots can be run singly and the extra rows one adds
// are not seen by another.
class TestCashReports : public QObject {
    Q_OBJECT
private slots:
    void statementLines();
    void statementDetail();
    void statementNegativeMonthAndExport();
    void statementSummedBeforeShown();
    void dailyReport();
    void reportSumsAndVariables();
    void reportProfitSummedBeforeShown();
};

void TestCashReports::statementLines()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    // For December, goods income is 10 + 4.50 + 3 = 17.50 and total income 35 + 100 + 17.50 + 7 =
    // 159.50. Losses are 20 + 100 = 120, goods expense 120 + 9 = 129 and total expense 20 + 129 +
    // 20 = 169, so the profit is -9.50.
    seedEveryKind(db);
    // 0 收入类, 1 销售收入, 2 维修收入, 3 商品类收入, 4 报溢, 5 调价收入, 6 进货退货差价, 7 其它收入,
    // 8 支出类, 9 销售成本, 10 商品类支出, 11 报损, 12 调价支出, 13 销售退货差价, 14 费用, 15 利润.
    QCOMPARE(texts(statementFigures(db, QStringLiteral("2026-12"))),
             QStringList({"￥159.50", "￥35.00", "￥100.00", "￥17.50", "￥10.00", "￥4.50", "￥3.00", "￥7.00", "￥169.00", "￥20.00",
                          "￥129.00", "￥120.00", "￥9.00", "￥0.00", "￥20.00", "￥-9.50"}));
    // Without a month the statement covers all time. November adds 30 of income and 20 of cost,
    // which turns -9.50 into 0.50.
    QCOMPARE(texts(statementFigures(db)),
             QStringList({"￥189.50", "￥65.00", "￥100.00", "￥17.50", "￥10.00", "￥4.50", "￥3.00", "￥7.00", "￥189.00", "￥40.00",
                          "￥129.00", "￥120.00", "￥9.00", "￥0.00", "￥20.00", "￥0.50"}));
    QCOMPARE(texts(statementFigures(db, QStringLiteral("2027-01"))), QStringList(16, QStringLiteral("￥0.00")));
    // The namespace is needed: inside this slot the bare name would find the slot itself.
    QCOMPARE(cashflow::statementLines()[3].name, QStringLiteral("商品类收入"));
    QCOMPARE(cashflow::statementLines()[13].level, 2);
}

void TestCashReports::statementDetail()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedEveryKind(db);
    const QString month = QStringLiteral("2026-12");
    const StatementFigures f = statementFigures(db, month);
    for (int line : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14})
        QVERIFY2(detailSum(db, line, month) == f[size_t(line)], qPrintable(QString::number(line)));
    int rows = 0;
    QCOMPARE(detailSum(db, 5, month, &rows).toString(2), QStringLiteral("4.50"));
    QCOMPARE(rows, 1);
    QCOMPARE(detailSum(db, 13, month, &rows).toString(2), QStringLiteral("0.00"));
    QCOMPARE(rows, 0);
    // Profit is a difference between two totals, and no detail query is offered for it.
    QVERIFY(!statementDetailQuery(15, month));
    // Losses list one row per document, with its number.
    const masterdata::SearchQuery q = statementDetailQuery(11, month).value();
    QSqlQuery l = db::exec(db, QStringLiteral("select group_concat(substr(id,1,2)||' '||je) from (%1)").arg(q.sql), q.args);
    QVERIFY(l.next());
    QCOMPARE(l.value(0).toString(), QStringLiteral("BS 20.0,BS 100.0"));
}

void TestCashReports::statementNegativeMonthAndExport()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedEveryKind(db);
    const QDate jan(2027, 1, 5);
    // Nothing is refunded, yet the full 20 comes off the sales: the line follows the goods
    // returned, not the money paid back.
    sales::post(at(db, jan), saleDoc(at(db, jan), sales::DocKind::Return, jan, "1", "20", "0"));
    const StatementFigures month = statementFigures(db, QStringLiteral("2027-01"));
    QCOMPARE(statementAmountText(month[1]), QStringLiteral("￥-20.00"));
    // Each line is name, all-time figure and month figure, joined by semicolons. Sixteen lines
    // each end in a line break, so the split gives a seventeenth, empty entry.
    const QStringList lines = statementExportText(statementFigures(db), month).split(u'\n');
    QCOMPARE(lines.size(), 17);
    QCOMPARE(lines[0], QStringLiteral("收入类;￥169.50;￥-20.00"));
    // A line of level 2 is indented by two tabs; lines of level 0, such as the first and the last,
    // have none.
    QCOMPARE(lines[4], QStringLiteral("\t\t报溢收入;￥10.00;￥0.00"));
    QCOMPARE(lines[15], QStringLiteral("利润;￥-9.00;￥-9.50")); // the return costs the average of 10.5
    QCOMPARE(lines[16], QString());
    QCOMPARE(statementExportName(QStringLiteral("/tmp/a")), QStringLiteral("/tmp/a.txt"));
    // The extension is recognised in either case and kept as typed. A different extension is not
    // replaced; .txt is added after it.
    QCOMPARE(statementExportName(QStringLiteral("/tmp/a.TXT")), QStringLiteral("/tmp/a.TXT"));
    QCOMPARE(statementExportName(QStringLiteral("/tmp/a.xls")), QStringLiteral("/tmp/a.xls.txt"));
}

// Movements whose amounts end below the cent: an overflow of 1.005, a purchase-return difference
// of 0.005 and a loss of 0.004. The lines are summed as they are and rounded only when shown:
// goods income 1.005 + 0.005 = 1.01, profit 1.01 − 0.004 = 1.006, shown ￥1.01 (rounding the
// lines first gave ￥1.02 for both).
void TestCashReports::statementSummedBeforeShown()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedEveryKind(db);
    // The columns are id, movement kind, price, signed quantity and cost. The purchase return's
    // difference is price less cost, 2 - 1.995 = 0.005.
    const char* rows[][5] = {{"BY1", "10", "1.005", "1", "0"}, {"JT1", "3", "2", "-1", "1.995"}, {"BS1", "9", "0.004", "-1", "0"}};
    for (const auto& r : rows)
        db::exec(db, QStringLiteral("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,W_Name,Date_Time) "
                                    "values(:v0,:v1,'',:v5,:v2,:v3,:v4,'总库','2027-02-03 10:00:00')"),
                 {QString::fromLatin1(r[0]), QString::fromLatin1(r[1]).toInt(), dec(r[2]).toDb(), dec(r[3]).toDb(), dec(r[4]).toDb(),
                  QStringLiteral("P1")});
    const StatementFigures month = statementFigures(db, QStringLiteral("2027-02"));
    QCOMPARE(texts(month), QStringList({"￥1.01", "￥0.00", "￥0.00", "￥1.01", "￥1.01", "￥0.00", "￥0.01", "￥0.00", "￥0.00",
                                        "￥0.00", "￥0.00", "￥0.00", "￥0.00", "￥0.00", "￥0.00", "￥1.01"}));
    // Exact values are compared here because the shown text cannot tell 1.006 from 1.01.
    QCOMPARE(month[3], dec("1.01"));
    QCOMPARE(month[8], dec("0.004"));
    QCOMPARE(month[15], dec("1.006"));
    // All time: 0.50 before February.
    QCOMPARE(statementFigures(db)[15], dec("1.506"));
    QCOMPARE(statementAmountText(statementFigures(db)[15]), QStringLiteral("￥1.51"));
}

// On kDay rk is 50 - 13 + 10 = 47, ck is 60 - 20 + 20 = 60 and lr is 35 - 20 - 20 + 10 = 5. The
// report shows losses as negative bs amounts. The transfer of 2 × 10.5 = 21 appears in both rk and
// ck when all warehouses are taken together.
void TestCashReports::dailyReport()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedEveryKind(db);
    ReportFilter f;
    f.from = kDay;
    f.to = kMoveDay;
    // period rk ck xs cb qk lr yh bs by
    QCOMPARE(reportText(db, f), QStringLiteral("2026-12-14 47.00 60.00 35.00 20.00 5.00 5.00 5.00 -20.00 10.00\n"
                                               "2026-12-15 0.00 100.00 0.00 0.00 0.00 -100.00 0.00 -100.00 0.00\n"
                                               "2026-12-16 0.00 0.00 100.00 0.00 0.00 100.00 0.00 0.00 0.00\n"
                                               "2026-12-17 21.00 21.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00"));
    // One warehouse: the transfer on its own side only.
    f.from = f.to = kMoveDay;
    f.warehouse = QStringLiteral("总库");
    QCOMPARE(reportText(db, f), QStringLiteral("2026-12-17 0.00 21.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00"));
    f.warehouse = QStringLiteral("分库");
    QCOMPARE(reportText(db, f), QStringLiteral("2026-12-17 21.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00"));
    // The month: November's sale and opening, December's total.
    ReportFilter m;
    // The two dates lie at the end of one month and the start of the next, yet both months come
    // out whole: only their year and month count here. December's rk is 47 + 21 = 68 and its ck 60
    // + 100 + 21 = 181.
    m.monthly = true;
    m.from = QDate(2026, 11, 30);
    m.to = QDate(2026, 12, 1);
    m.warehouse = QStringLiteral("所有仓库");
    QCOMPARE(reportText(db, m), QStringLiteral("2026-11 100.00 30.00 30.00 20.00 0.00 10.00 0.00 0.00 0.00\n"
                                               "2026-12 68.00 181.00 135.00 20.00 5.00 5.00 5.00 -120.00 10.00"));
    // The grid's query gives the same figures.
    const masterdata::SearchQuery q = businessReportQuery(m);
    QCOMPARE(testing::row(db, q.sql, q.args), QStringLiteral("2026-11|100.0000|30.0000|30.0000|20.0000|0.0000|10.0000|0.0000|0.0000|0.0000"));
}

void TestCashReports::reportSumsAndVariables()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedEveryKind(db);
    // Purchase returns and sales returns are negative, losses positive. The first five entries add
    // up to the day's rk of 47 and the next five to its ck of 60; the last two, 30 and -10, give
    // the cost of 20.
    const ReportSums day = reportSums(db, QStringLiteral("2026-12-14"), QStringLiteral("所有仓库"));
    QStringList t;
    for (const money::Money& m : day)
        t << m.toString(2);
    QCOMPARE(t, QStringList({"0.00", "50.00", "-13.00", "0.00", "10.00", "60.00", "-20.00", "0.00", "0.00", "20.00", "0.00", "30.00",
                             "-10.00"}));
    ReportFilter f;
    f.from = f.to = kLossDay;
    const ReportRow loss = businessReport(db, f).value(0);
    // The printed loss is positive although the row's bs is -100. The empty warehouse is printed
    // as 所有仓库. The daily name 期初建帐 and the monthly 期初建账 end in different characters, so a template
    // must use each as it stands.
    const auto vars = reportVariables(loss, reportSums(db, loss.period, {}), false, {});
    const auto find = [&vars](const QString& name) {
        for (const auto& v : vars)
            if (v.first == name)
                return v.second;
        return QStringLiteral("missing");
    };
    QCOMPARE(find(QStringLiteral("当日报损")), QStringLiteral("100.00"));
    QCOMPARE(find(QStringLiteral("当日毛利")), QStringLiteral("-100.00"));
    QCOMPARE(find(QStringLiteral("仓库名称")), QStringLiteral("所有仓库"));
    QCOMPARE(find(QStringLiteral("期初建帐")), QStringLiteral("0.00"));
    QCOMPARE(find(QStringLiteral("报损出库")), QStringLiteral("100.00"));
    QCOMPARE(find(QStringLiteral("统计日期")), QStringLiteral("2026-12-15"));
    // The repair day: labour only, in its own sum; the monthly names.
    const auto month = reportVariables(businessReport(db, {true, QDate(2026, 12, 1), QDate(2026, 12, 1), {}}).value(0),
                                       reportSums(db, QStringLiteral("2026-12"), {}), true, QStringLiteral("总库"));
    QCOMPARE(month[0].second, QStringLiteral("总库"));
    QCOMPARE(month[11].first, QStringLiteral("期初建账"));
    QCOMPARE(reportSums(db, QStringLiteral("2026-12-16"), {})[10].toString(2), QStringLiteral("100.00"));
    // Exactly three of the monthly names begin with 当月.
    int names = 0;
    for (const auto& v : month)
        names += v.first.startsWith(QStringLiteral("当月")) ? 1 : 0;
    QCOMPARE(names, 3);
}

// A day whose turnover (10.005) and cost (4.004) end below the cent, with a loss and an overflow
// of 0.004: the profit is 10.005 − 4.004 − 0.004 + 0.004 = 6.001, shown 6.00 (not 10.01 − 4.00 =
// 6.01 from the rounded figures). The grid's query, the rows and the printed summary agree.
void TestCashReports::reportProfitSummedBeforeShown()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedEveryKind(db);
    const QString day = QStringLiteral("2027-02-03 10:00:00");
    // Only the header is written, with no stock movement for this sale. Turnover and cost
    // therefore come from the header, while ck shows just the 0.004 of the loss.
    db::exec(db, QStringLiteral("insert into PJ_CK(id,Dj_zt,Date_Time,C_id,C_Name,W_Name,YS_je,SS_je,SS,YH_je,XS_CB,Settlement) "
                                "values('XS1',1,:v0,'K1','散客','总库',10.005,10.005,10.005,0,4.004,'现金')"),
             {day});
    db::exec(db, QStringLiteral("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,dzl,W_Name,Date_Time) "
                                "values('BS1',9,'','P1',0.004,-1,0,1,'总库',:v0),('BY1',10,'','P1',0.004,1,0,1,'总库',:v0)"),
             {day});
    ReportFilter f;
    f.from = f.to = QDate(2027, 2, 3);
    // period rk ck xs cb qk lr yh bs by
    QCOMPARE(reportText(db, f), QStringLiteral("2027-02-03 0.00 0.00 10.01 4.00 0.00 6.00 0.00 0.00 0.00"));
    const ReportRow row = businessReport(db, f).value(0);
    QCOMPARE(row.lr, dec("6.001"));
    const masterdata::SearchQuery q = businessReportQuery(f);
    QCOMPARE(testing::row(db, q.sql, q.args), QStringLiteral("2027-02-03|0.0040|0.0040|10.0050|4.0040|0.0000|6.0010|0.0000|-0.0040|0.0040"));
    const ReportSums sums = reportSums(db, QStringLiteral("2027-02-03"), {});
    QCOMPARE(sums[9], dec("0.004")); // 报损出库
    // The loop keeps the order in which the variables come, so this check fixes their order as
    // well as their text.
    QStringList shown;
    for (const auto& [name, text] : reportVariables(row, sums, false, {}))
        if (name == QStringLiteral("营业总额") || name == QStringLiteral("销售成本") || name == QStringLiteral("当日毛利")
            || name == QStringLiteral("当日报损") || name == QStringLiteral("报损出库"))
            shown << name + u' ' + text;
    QCOMPARE(shown, QStringList({"营业总额 10.01", "销售成本 4.00", "当日报损 0.00", "当日毛利 6.00", "报损出库 0.00"}));
}

// Generates a main that runs the private slots in the order they are declared. The class sits in a
// source file, so the moc output has to be included after it.
QTEST_MAIN(TestCashReports)
#include "tst_cash_reports.moc"
