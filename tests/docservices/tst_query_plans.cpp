// The plans of the lists an operator opens and of the statements two postings run, on a set made
// from the template that carries the planner statistics of six years of books (200,000
// documents, 425,501 movement rows): each reads its tables through an index, and a whole table
// or index is read only where the list itself covers all of it.
#include "core/ledger/Context.h"
#include "customers/RemindService.h"
#include "docservices/PartSearch.h"
#include "docservices/SheetLists.h"
#include "docservices/history/HistoryQueries.h"
#include "inventory/PeriodMovement.h"
#include "inventory/StockLists.h"
#include "inventory/StockPosting.h"
#include "masterdata/PartService.h"
#include "platform/Db.h"
#include "platform/DbStatement.h"
#include "purchasing/payment/SupplierAccounts.h"
#include "purchasing/reports/PurchaseQueries.h"
#include "purchasing/reports/PurchaseSummary.h"
#include "purchasing/reports/SupplierSales.h"
#include "repair/posting/RepairPosting.h"
#include "repair/posting/RepairQueries.h"
#include "repair/posting/ReverseSettlement.h"
#include "sales/factory/FactoryRepairs.h"
#include "sales/receipt/CustomerAccounts.h"
#include "salesreports/SalesAnalyses.h"
#include "salesreports/SalesRanking.h"
#include "support/TestSupport.h"

#include <QtTest>

#include <sqlite3.h>

#include <functional>

namespace {

// sqlite_stat1 of the large set as the program keeps it (tables below 1,000 rows have none).
struct StatRow {
    const char* table;
    const char* index;
    const char* stat;
};
constexpr StatRow kLargeSet[] = {
    {"C_CarBasic", "ix_C_CarBasic_censor", "8938 13"},
    {"C_CarBasic", "ix_C_CarBasic_insurance", "13393 18"},
    {"C_CarBasic", "ix_C_CarBasic_owner", "17789 2"},
    {"C_CarBasic", "ix_C_CarBasic_plate", "17789 1"},
    {"CustomerBasic", "sqlite_autoindex_CustomerBasic_1", "20520 1"},
    {"Del_StockChange", "ix_Del_StockChange_id", "13050 3"},
    {"Del_pj", "ix_Del_pj_id", "3770 1"},
    {"Fy_Sr_jl", "ix_Fy_Sr_jl_kind_date", "11524 3872 1"},
    {"GhsFk", "ix_GhsFk_fk", "27653 1"},
    {"GhsFk", "ix_GhsFk_to", "27653 1"},
    {"KhFk", "ix_KhFk_fk", "51344 1"},
    {"KhFk", "ix_KhFk_to", "51344 2"},
    {"Lld", "ix_Lld_id", "20694 2"},
    {"Lld", "ix_Lld_open", "20694 10303 1001 1"},
    {"PJ_CK", "ix_PJ_CK_account", "68180 6 6 1 1 1 1 1"},
    {"PJ_CK", "ix_PJ_CK_customer_date", "68180 6 1"},
    {"PJ_CK", "ix_PJ_CK_customer_money", "68180 6 5 2 2 2 2"},
    {"PJ_CK", "ix_PJ_CK_date", "68180 1"},
    {"PJ_CK", "ix_PJ_CK_kind_date", "68180 10775 1 1"},
    {"PJ_CK", "ix_PJ_CK_kind_day", "68180 10775 4 2 2 2"},
    {"PJ_CK", "ix_PJ_CK_name", "68180 18 1"},
    {"PJ_CK", "ix_PJ_CK_owing", "10922 1001"},
    {"PJ_CK", "ix_PJ_CK_pickup", "18312 8"},
    {"PJ_CK", "ix_PJ_CK_repairs", "13440 1001 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1"},
    {"PJ_CK", "sqlite_autoindex_PJ_CK_1", "68180 1"},
    {"PJ_RK", "ix_PJ_RK_date", "33976 1"},
    {"PJ_RK", "ix_PJ_RK_kind_date", "33976 8038 1 1"},
    {"PJ_RK", "ix_PJ_RK_name", "33976 68 1"},
    {"PJ_RK", "ix_PJ_RK_supplier_kind", "33976 68 56 1 1"},
    {"PJ_RK", "sqlite_autoindex_PJ_RK_1", "33976 1"},
    {"P_Type", "sqlite_autoindex_P_Type_1", "48676 1"},
    {"PartBasic", "ix_PartBasic_model", "100000 493"},
    {"PartBasic", "ix_PartBasic_names", "100000 1 1 1 1"},
    {"PartBasic", "sqlite_autoindex_PartBasic_1", "100000 1"},
    {"Pgd", "ix_Pgd_id", "27369 3"},
    {"Pgd", "ix_Pgd_plate", "27369 3 3"},
    {"Quotations", "ix_Quotations_date", "39652 5"},
    {"Quotations", "ix_Quotations_id", "39652 5"},
    {"Stock", "ix_Stock_part_cost", "198599 2 1 1 1"},
    {"Stock", "ix_Stock_ware_part", "198599 34596 1"},
    {"StockChange", "ix_StockChange_date", "425501 9"},
    {"StockChange", "ix_StockChange_id", "425501 4"},
    {"StockChange", "ix_StockChange_kind_customer", "425501 17958 401 12 12"},
    {"StockChange", "ix_StockChange_kind_date", "425501 17958 11"},
    {"StockChange", "ix_StockChange_kind_day_part", "425501 17958 126 126 2 1 1 1"},
    {"StockChange", "ix_StockChange_name", "425501 100 84 9"},
    {"StockChange", "ix_StockChange_part_date", "425501 5 1"},
    {"StockChange", "ix_StockChange_part_lines", "88752 1001 1001 2 2 2 2 2 1 1 1 1 1"},
    {"StockMonth", "StockMonth", "393959 5794 251 1 1"},
    {"StockMonth", "ix_StockMonth_part", "393959 3 2 2 1 1 1 1 1 1 1 1 1"},
    {"StockPD", "ix_StockPD_pd_id", "2480 1"},
    {"UseLog", "ix_UseLog_date", "63480 1"},
    {"Xj_Yh_jl", "ix_Xj_Yh_jl_date", "15951 2"},
    {"Xj_Yh_jl", "ix_Xj_Yh_jl_id", "15951 1"},
    {"jcxf", "", "9795"},
    {"jcxm", "", "5720"},
    {"jfjl", "ix_jfjl_bz", "24572 3908"},
    {"khxsje", "sqlite_autoindex_khxsje_1", "66068 12 1"},
    {"wx_fjz", "", "2288"},
    {"wx_fjz", "ix_wx_fjz_id", "2288 1"},
    {"wx_fjz", "ix_wx_fjz_lld", "2288 1"},
    {"wx_fjz", "ix_wx_fjz_pgd", "2288 1"},
};

void putLargeSetStatistics(const QSqlDatabase& db)
{
    db::exec(db, QStringLiteral("analyze sqlite_schema")); // makes sqlite_stat1
    if (!db::tableExists(db, QStringLiteral("sqlite_stat1")))
        db::exec(db, QStringLiteral("analyze"));
    db::exec(db, QStringLiteral("delete from sqlite_stat1"));
    for (const StatRow& r : kLargeSet)
        db::exec(db, QStringLiteral("insert into sqlite_stat1(tbl,idx,stat) values(:v0,:v1,:v2)"),
                 {QString::fromLatin1(r.table), *r.index ? QVariant(QString::fromLatin1(r.index)) : QVariant(),
                  QString::fromLatin1(r.stat)});
    db::exec(db, QStringLiteral("analyze sqlite_schema")); // the planner reads them
}

struct Query {
    QString sql;
    QVariantList args;
};
template <typename Q> Query of(const Q& q) { return {q.sql, q.args}; }

// The plan's steps that read a whole table or index, named by the table or alias they read.
QStringList scans(const QSqlDatabase& db, const Query& q)
{
    QStringList out;
    QSqlQuery p = db::exec(db, QStringLiteral("explain query plan ") + q.sql, q.args);
    static const QRegularExpression scan(QStringLiteral(R"(^SCAN (?!\(|CONSTANT ROW|\d+ CONSTANT ROWS|json_each)(.*)$)"));
    while (p.next())
        if (const auto m = scan.match(p.value(3).toString()); m.hasMatch())
            out << m.captured(1);
    return out;
}


// The steps of a statement's plan (its parameters unbound); one step saying so if it cannot be explained.
QStringList planOf(const QSqlDatabase& db, const QString& sql)
{
    QStringList out;
    sqlite3_stmt* st = nullptr;
    const QByteArray text = QByteArrayLiteral("explain query plan ") + sql.toUtf8();
    if (sqlite3_prepare_v2(db::handleOf(db), text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
        return {QStringLiteral("cannot explain: ") + sql};
    while (sqlite3_step(st) == SQLITE_ROW)
        out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
    return out;
}

// The steps of a statement's plan that read a whole table or index.
QStringList scansOf(const QSqlDatabase& db, const QString& sql)
{
    QStringList out;
    for (const QString& detail : planOf(db, sql))
        if (detail.startsWith(QStringLiteral("SCAN ")) && detail != QStringLiteral("SCAN CONSTANT ROW"))
            out << detail.mid(5);
    return out;
}

} // namespace

Q_DECLARE_METATYPE(Query)

class TstQueryPlans : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listsReadThroughIndexes_data();
    void listsReadThroughIndexes();
    void reportsReadIndexesAlone_data();
    void reportsReadIndexesAlone();
    void postingsReadThroughIndexes();
    void customerPeriodReadByDate();
    void partLinesOfAMonthSoughtByKindAndDate_data();
    void partLinesOfAMonthSoughtByKindAndDate();
    void historyFindsFirstLinesInTheIndex();
    void periodMovementReadsInCodeOrder();
    void supplierSalesReadsInCodeOrder();
};

void TstQueryPlans::listsReadThroughIndexes_data()
{
    QTest::addColumn<Query>("query");
    QTest::addColumn<QStringList>("wholeReads"); // what the list covers in full

    const QDate today(2026, 12, 16);
    purchasing::PurchaseQueryFilter all;
    all.from = QDate(2000, 1, 1);
    all.to = QDate(2099, 12, 31);
    purchasing::PurchaseQueryFilter month;
    month.from = QDate(2026, 11, 1);
    month.to = QDate(2026, 11, 30);
    settle::AccountsFilter accounts;
    accounts.allAccounts = true;
    accounts.from = accounts.to = today;
    settle::AccountsFilter supplierMonth;
    supplierMonth.from = month.from;
    supplierMonth.to = month.to;
    customers::SalesReminder idle;
    idle.byIdleDays = true;
    idle.idleDays = 30;
    const QString customer = QStringLiteral("客户0042");

    // The catalogue's root lists every part.
    QTest::newRow("catalogue, all models") << of(masterdata::modelParts(masterdata::kAllModels, false))
                                           << QStringList{QStringLiteral("PartBasic")};
    QTest::newRow("purchase query, all dates") << of(purchasing::purchaseDocuments(all)) << QStringList{};
    QTest::newRow("purchase query, a month") << of(purchasing::purchaseDocuments(month)) << QStringList{};
    QTest::newRow("purchase query, a document's lines") << of(purchasing::purchaseDocumentLines(QStringLiteral("RK2026111501-0001")))
                                                        << QStringList{};
    QTest::newRow("purchase query, parts of a month") << of(purchasing::purchasePartSummary(month)) << QStringList{};
    QTest::newRow("purchase query, journal of a month") << of(purchasing::purchaseJournal(month)) << QStringList{};
    // The part summary reads the lines by kind and date and scans only its own per-part totals.
    QTest::newRow("purchase summary, parts over all dates") << of(purchasing::summaryPartGroups(all)) << QStringList{"g"};
    QTest::newRow("purchase summary, parts of a month") << of(purchasing::summaryPartGroups(month)) << QStringList{"g"};
    salesreports::SummaryFilter salesAll;
    salesAll.from = all.from;
    salesAll.to = all.to;
    // The sales summary's part page reads the lines by kind and day and scans only its own
    // per-part totals.
    QTest::newRow("sales summary, parts over all dates")
        << of(salesreports::summaryGroups(salesAll, salesreports::SummaryPage::Part)) << QStringList{"g"};
    // The rankings read the part lines from the index that holds what they sum, kind by kind
    // (the list of the three kinds), and scan only their own totals.
    salesreports::SpendingFilter spendingAll{all.from, all.to, {}, {}};
    QTest::newRow("customer ranking, all dates") << of(salesreports::customerRankingGroups(spendingAll))
                                                 << QStringList{"kinds", "g"};
    QTest::newRow("customer type ranking, all dates") << of(salesreports::customerTypeGroups(spendingAll))
                                                      << QStringList{"kinds", "g", "Customer_Type"}; // the few types, per total
    QTest::newRow("staff sales, all dates") << of(salesreports::staffGroups({all.from, all.to, {}, {}}))
                                            << QStringList{"kinds"};
    salesreports::RankingFilter rankingAll;
    rankingAll.from = all.from;
    rankingAll.to = all.to;
    // The ranking reads its lines once for its three pages.
    const salesreports::RankingQueries ranking = salesreports::rankingQueries(rankingAll);
    QTest::newRow("sales ranking, lines over all dates") << Query{ranking.lines, ranking.args} << QStringList{"kinds"};
    QTest::newRow("purchase summary, types over all dates") << of(purchasing::summaryTypeGroups(all)) << QStringList{};
    QTest::newRow("purchase summary, suppliers over all dates") << of(purchasing::summarySupplierGroups(all))
                                                                << QStringList{};
    // The accounts' summary sums every customer's documents, from an index that holds the sums,
    // and what receipts hold from every reversed document's id; then scans its own sums.
    const QStringList everyAccount{QStringLiteral("c USING COVERING INDEX ix_PJ_CK_account"),
                                   QStringLiteral("d USING COVERING INDEX ix_Del_pj_id"), QStringLiteral("g")};
    QTest::newRow("customer accounts") << of(receipt::customerSummary(accounts)) << everyAccount;
    // So does a range of years; a month is read by date, a named customer's documents by name.
    // What receipts hold is read from the reversed documents' ids whatever the range: any of them
    // may have been paid in it (the archive is a few thousand ids).
    settle::AccountsFilter years;
    years.from = all.from;
    years.to = today;
    QTest::newRow("customer accounts, all dates") << of(receipt::customerSummary(years)) << everyAccount;
    const QStringList archiveAndSums{QStringLiteral("d USING COVERING INDEX ix_Del_pj_id"), QStringLiteral("g")};
    settle::AccountsFilter customerMonth = supplierMonth;
    QTest::newRow("customer accounts, a month") << of(receipt::customerSummary(customerMonth)) << archiveAndSums;
    years.counterpartName = customer;
    QTest::newRow("customer accounts, one customer's years") << of(receipt::customerSummary(years)) << archiveAndSums;
    QTest::newRow("customer accounts, a document's lines") << of(receipt::documentLines(QStringLiteral("XS2026111501-0001")))
                                                           << QStringList{};
    QTest::newRow("customer accounts, a customer's documents") << of(receipt::customerDocuments(accounts, QStringLiteral("00042")))
                                                               << QStringList{};
    QTest::newRow("supplier accounts, a month") << of(payment::supplierDocuments(supplierMonth, QStringLiteral("00007")))
                                                << QStringList{};
    QTest::newRow("repayment reminder") << of(customers::repaymentReminders(customers::Due::Today, 0, today)) << QStringList{};
    QTest::newRow("delivery reminder") << of(customers::deliveryReminders(customers::Due::Today, 0, today)) << QStringList{};
    QTest::newRow("maintenance reminder") << of(customers::maintenanceReminders(customers::Due::Today, 0, today)) << QStringList{};
    QTest::newRow("vehicle reminder") << of(customers::vehicleReminders(customers::Due::Today, 0, today)) << QStringList{};
    // Every customer is listed with the day of his last sale.
    QTest::newRow("sales reminder, idle 30 days")
        << of(customers::salesReminders(idle, today))
        << QStringList{QStringLiteral("PJ_CK USING COVERING INDEX ix_PJ_CK_account"), QStringLiteral("a")};
    QTest::newRow("customer line history") << of(docservices::customerLines(customer, {4, 5}, true)) << QStringList{};
    QTest::newRow("supplier line history") << of(docservices::supplierLines(QStringLiteral("供应商007"), 1)) << QStringList{};
    QTest::newRow("a part's sales") << of(docservices::partSales(QStringLiteral("P000042"))) << QStringList{};
    QTest::newRow("a part's purchases") << of(docservices::partPurchases(QStringLiteral("P000042"))) << QStringList{};
    QTest::newRow("a part's stock") << of(docservices::partStockRows(QStringLiteral("P000042"))) << QStringList{};
    QTest::newRow("sheet opener, posted receipts") << of(docservices::sheetListQuery(docservices::SheetTab::Receipts, {}))
                                                   << QStringList{};
    QTest::newRow("sheet opener, posted sales") << of(docservices::sheetListQuery(docservices::SheetTab::Sales, {}))
                                                << QStringList{};
    inventory::StockListFilter year;
    year.from = QDate(2026, 1, 1);
    year.to = QDate(2026, 12, 31);
    QTest::newRow("transfers, a year") << of(inventory::transferList(year)) << QStringList{};
    QTest::newRow("losses and overflows, a year") << of(inventory::lossOverflowList(year)) << QStringList{};
    QTest::newRow("factory repair, parts a customer bought") << of(factory::boughtParts(customer, {})) << QStringList{};
}

void TstQueryPlans::listsReadThroughIndexes()
{
    QFETCH(Query, query);
    QFETCH(QStringList, wholeReads);
    testing::OpenSet s;
    putLargeSetStatistics(s.db());
    QCOMPARE(scans(s.db(), query).join(u'\n'), wholeReads.join(u'\n'));
}

void TstQueryPlans::reportsReadIndexesAlone_data()
{
    QTest::addColumn<Query>("query");
    QTest::addColumn<QString>("index"); // holds every column the report reads of its lines

    const QDate from(2000, 1, 1), to(2099, 12, 31);
    salesreports::RankingFilter ranking;
    ranking.from = from;
    ranking.to = to;
    const salesreports::RankingQueries q = salesreports::rankingQueries(ranking);
    const QString lines = QStringLiteral("ix_StockChange_part_lines");
    QTest::newRow("sales ranking") << Query{q.lines, q.args} << lines;
    QTest::newRow("customer ranking") << of(salesreports::customerRankingGroups({from, to, {}, {}})) << lines;
    QTest::newRow("customer type ranking") << of(salesreports::customerTypeGroups({from, to, {}, {}})) << lines;
    QTest::newRow("staff sales") << of(salesreports::staffGroups({from, to, {}, {}})) << lines;
    salesreports::SummaryFilter summary;
    summary.from = from;
    summary.to = to;
    QTest::newRow("sales summary, customers") << of(salesreports::summaryGroups(summary, salesreports::SummaryPage::Customer))
                                              << lines;
    QTest::newRow("sales summary, employees") << of(salesreports::summaryGroups(summary, salesreports::SummaryPage::Employee))
                                              << lines;
    repair::OrderQueryFilter orders;
    orders.from = from;
    orders.to = to;
    QTest::newRow("repair orders") << of(repair::repairOrders(orders)) << QStringLiteral("ix_PJ_CK_repairs");
}

void TstQueryPlans::reportsReadIndexesAlone()
{
    QFETCH(Query, query);
    QFETCH(QString, index);
    testing::OpenSet s;
    putLargeSetStatistics(s.db());
    QStringList plan;
    QSqlQuery p = db::exec(s.db(), QStringLiteral("explain query plan ") + query.sql, query.args);
    while (p.next())
        plan << p.value(3).toString();
    QVERIFY2(plan.filter(QStringLiteral("USING COVERING INDEX ") + index).size() == 1, qPrintable(plan.join(u'\n')));
}

// Every statement a loss (its shortfall read in the transaction) and a repair order run: on the
// large set's figures each reads its rows through an index; the loss deletes its work rows from
// the work table, which holds only the sheets being edited, and a warehouse is looked up by name
// in the shop's short list of them.
void TstQueryPlans::postingsReadThroughIndexes()
{
    testing::OpenSet s;
    db::execScript(s.db(), QStringLiteral(
        "insert into CustomerBasic(C_ID,C_Name) values('K1','散客');\n"
        "insert into PartBasic(P_ID,P_Name) values('P1','刹车片'),('P2','机油滤清器');\n"
        "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('总库','P1',50,10),('总库','P2',50,4);\n"
        "insert into RepairBasic(R_ID,R_Name,R_FetchMoney) values('R1','更换刹车片',30);\n"
        "insert into WareBasic(id,W_Name) values('000000','总库')"));
    putLargeSetStatistics(s.db());
    ledger::Context ctx;
    ctx.db = s.db();
    ctx.operatorName = QStringLiteral("admin");
    ctx.operatorCode = QStringLiteral("01");
    ctx.clock = [] { return QDateTime(QDate(2026, 12, 16), QTime(12, 0)); };
    ctx.params.jfje = 100;
    ctx.params.jfjf = 1;

    QStringList run = testing::statementsRun(s.db(), [&] {
        inventory::StockDocument loss;
        loss.kind = posting::StockKind::Loss;
        loss.warehouse = QStringLiteral("总库");
        loss.handler = QStringLiteral("张明");
        loss.lines << posting::StockDocLine{QStringLiteral("P1"), money::Money::fromInt(10), money::Qty::fromInt(2), {}}
                   << posting::StockDocLine{QStringLiteral("P2"), money::Money::fromInt(4), money::Qty::fromInt(1), {}};
        inventory::post(ctx, loss);

        repair::RepairOrder o;
        o.customerId = QStringLiteral("K1");
        o.carNo = QStringLiteral("浙A12345");
        o.category = QStringLiteral("保养");
        o.handler = QStringLiteral("张明");
        o.warehouse = QStringLiteral("总库");
        o.settlement = QStringLiteral("现金");
        repair::PartLine part;
        part.partId = QStringLiteral("P1");
        part.price = money::Money::fromInt(20);
        part.qty = money::Qty::fromInt(1);
        part.amount = part.price;
        o.parts << part;
        repair::LabourLine labour;
        labour.itemId = QStringLiteral("R1");
        labour.price = money::Money::fromInt(40);
        labour.hours = money::Qty::fromInt(1);
        labour.amount = labour.price;
        labour.mechanic = QStringLiteral("王师傅");
        o.labour << labour;
        o.received = o.total().mul(money::Money::fromUnits(5000), money::Rounding::HalfAwayFromZero);
        // Reverse-settled: the reversal, and the new dispatch and issue sheets' numbers.
        repair::reverseSettle(ctx, repair::post(ctx, o).number);
    });
    QVERIFY(run.size() > 10);
    QStringList wholeReads;
    for (const QString& sql : std::as_const(run))
        for (const QString& scan : scansOf(s.db(), sql))
            wholeReads << scan + QStringLiteral(" <- ") + sql;
    QCOMPARE(wholeReads.join(u'\n'), QStringLiteral("WareBasic <- select 1 from WareBasic where W_Name=:v0 limit 1\n"
                                                    "T_Table <- delete from T_Table where id=:v0"));
}

// A customer's documents of a period are found by customer and date in date order: the walk-in
// customer holds a third of all documents, which the averages of the statistics do not show.
// What a receipt among them holds is found by its number.
void TstQueryPlans::customerPeriodReadByDate()
{
    testing::OpenSet s;
    putLargeSetStatistics(s.db());
    settle::AccountsFilter month;
    month.from = QDate(2026, 12, 1);
    month.to = QDate(2026, 12, 31);
    const Query q = of(receipt::customerDocuments(month, QStringLiteral("00001")));
    QStringList plan;
    QSqlQuery p = db::exec(s.db(), QStringLiteral("explain query plan ") + q.sql, q.args);
    while (p.next())
        plan << p.value(3).toString();
    QCOMPARE(plan.value(0), QStringLiteral("SEARCH c USING INDEX ix_PJ_CK_customer_date (C_id=? AND Date_Time>? AND Date_Time<?)"));
    for (const QString& step : plan.mid(1))
        QVERIFY2(step.startsWith(QStringLiteral("CORRELATED SCALAR SUBQUERY"))
                     || step == QStringLiteral("SEARCH k USING INDEX ix_KhFk_fk (Fk_ID=?)")
                     || step == QStringLiteral("SEARCH d USING COVERING INDEX ix_Del_pj_id (id=?)"),
                 qPrintable(step));
}

void TstQueryPlans::partLinesOfAMonthSoughtByKindAndDate_data()
{
    QTest::addColumn<Query>("query");
    QTest::addColumn<bool>("counted"); // the index's figures counted in full, not sampled

    const QDate from(2026, 11, 1), to(2026, 11, 30);
    salesreports::SummaryFilter summary;
    summary.from = from;
    summary.to = to;
    salesreports::RankingFilter ranking;
    ranking.from = from;
    ranking.to = to;
    const salesreports::RankingQueries lines = salesreports::rankingQueries(ranking);
    const QList<std::pair<const char*, Query>> queries{
        {"sales ranking", Query{lines.lines, lines.args}},
        {"staff sales", of(salesreports::staffGroups({from, to, {}, {}}))},
        {"customer ranking", of(salesreports::customerRankingGroups({from, to, {}, {}}))},
        {"customer type ranking", of(salesreports::customerTypeGroups({from, to, {}, {}}))},
        {"sales summary, customers", of(salesreports::summaryGroups(summary, salesreports::SummaryPage::Customer))},
        {"sales summary, employees", of(salesreports::summaryGroups(summary, salesreports::SummaryPage::Employee))},
    };
    for (const auto& [name, query] : queries) {
        QTest::addRow("%s, sampled figures", name) << query << false;
        QTest::addRow("%s, counted figures", name) << query << true;
    }
}

// A month's part lines are sought in their index by kind, repair state and date, whatever the
// index's figures say: counted in full they give each of its three kinds a third of its lines,
// and the planner would read every line of the kinds' range to test its date.
void TstQueryPlans::partLinesOfAMonthSoughtByKindAndDate()
{
    QFETCH(Query, query);
    QFETCH(bool, counted);
    testing::OpenSet s;
    putLargeSetStatistics(s.db());
    if (counted) {
        db::exec(s.db(), QStringLiteral("update sqlite_stat1 set stat='88752 29584 29584 2 2 2 2 2 1 1 1 1 1' "
                                        "where idx='ix_StockChange_part_lines'"));
        db::exec(s.db(), QStringLiteral("analyze sqlite_schema"));
    }
    QStringList plan;
    QSqlQuery p = db::exec(s.db(), QStringLiteral("explain query plan ") + query.sql, query.args);
    while (p.next())
        plan << p.value(3).toString();
    QVERIFY2(plan.contains(QStringLiteral("SEARCH StockChange USING COVERING INDEX ix_StockChange_part_lines "
                                          "(Zt=? AND wx_zt=? AND Date_Time>? AND Date_Time<?)")),
             qPrintable(plan.join(u'\n')));
}

// The period movement over every part reads the monthly totals along the part index in code order
// without a sort; the report reads the catalogue's codes and names from their own index (a quarter
// of the table's pages) in the same order, and its totals in three ranges of codes (parted at the
// catalogue's codes, from the same index) each along the part index: its reads are merged part by
// part.
void TstQueryPlans::periodMovementReadsInCodeOrder()
{
    testing::OpenSet s;
    putLargeSetStatistics(s.db());
    db::exec(s.db(), QStringLiteral("insert into PartBasic(P_ID,P_Name) values('A','a'),('P','p'),('Z','z')"));
    db::exec(s.db(), QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('W','A',1,1),('W','P',1,1),('W','Z',1,1)"));
    db::exec(s.db(), QStringLiteral("insert into StockMonth(Ym,W_Name,P_ID,Zt,n,sl) values('2020-01','W','P',2,1,1),('2026-12','W','P',4,1,-1)"));
    const inventory::TStockBD all{QStringLiteral("2000-01-01"), QStringLiteral("2099-12-31"), {}, {}};
    const QStringList run = testing::statementsRun(s.db(), [&] {
        inventory::movementReport(s.db(), all, [](const inventory::StockBDRow&) {});
        inventory::FillStockBD(s.db(), all, [](const inventory::StockBDRow&) {});
    });
    QStringList plans;
    for (const QString& sql : run) {
        if (!sql.contains(QStringLiteral("P_ID<>''")) && !sql.contains(QStringLiteral("+Ym")))
            continue;
        plans << planOf(s.db(), sql).join(QStringLiteral("; "));
    }
    // The report's codes parted, names and totals; the summary's totals.
    const QString names = QStringLiteral("SCAN PartBasic USING COVERING INDEX ix_PartBasic_names");
    const QString totals = QStringLiteral("SCAN StockMonth USING COVERING INDEX ix_StockMonth_part");
    const QString range = QStringLiteral("SEARCH StockMonth USING COVERING INDEX ix_StockMonth_part (%1)");
    // The codes parted along a covering index of the codes, no sort.
    QVERIFY2(!plans.isEmpty() && plans.takeFirst().startsWith(QStringLiteral("SCAN PartBasic USING COVERING INDEX ")), qPrintable(run.join(u'\n')));
    QCOMPARE(plans, (QStringList{names, range.arg(QStringLiteral("P_ID<?")), range.arg(QStringLiteral("P_ID>? AND P_ID<?")),
                                 range.arg(QStringLiteral("P_ID>?")), totals}));
}

// The business history over all dates finds each supplier's and customer's document's first line
// from the index of their lines alone, no movement row read, and its stock documents' lines from
// an index of their own.
void TstQueryPlans::historyFindsFirstLinesInTheIndex()
{
    testing::OpenSet s;
    putLargeSetStatistics(s.db());
    history::Filter all;
    all.from = QDate(2000, 1, 1);
    all.to = QDate(2099, 12, 31);
    const QStringList run = testing::statementsRun(s.db(), [&] { history::documentRows(s.db(), all, [](const history::DocumentRow&) {}); });
    QStringList plans;
    for (const QString& sql : run)
        if (sql.contains(QStringLiteral("StockChange")))
            plans << planOf(s.db(), sql);
    const QString lines = QStringLiteral("SEARCH StockChange USING COVERING INDEX ix_StockChange_doc_lines (Zt=? AND Date_Time>? AND Date_Time<?)");
    const QString stock = QStringLiteral("SEARCH StockChange USING COVERING INDEX ix_StockChange_stock_lines (Zt=? AND Date_Time>? AND Date_Time<?)");
    QCOMPARE(plans, (QStringList{lines, lines, stock}));
}

// The supplier's part sales over many parts reads the catalogue's codes and texts from its index
// of named parts and the stock from its part index, both in code order with no sort.
void TstQueryPlans::supplierSalesReadsInCodeOrder()
{
    testing::OpenSet s;
    putLargeSetStatistics(s.db());
    db::exec(s.db(), QStringLiteral(
        "with recursive n(i) as (select 0 union all select i+1 from n where i<1199) "
        "insert into StockChange(id,Zt,P_ID,Dj,Sl,Date_Time,DW_ID,DW_Name) "
        "select 'RK1',2,printf('P%04d',i),1,1,'2026-11-02 08:00:00','G1','华达' from n"));
    const purchasing::SupplierSalesFilter all{QDate(2000, 1, 1), QDate(2099, 12, 31), QString(), QString()};
    const QStringList run = testing::statementsRun(s.db(), [&] {
        purchasing::supplierSalesRows(s.db(), all, [](const purchasing::SupplierSalesLine&) {});
    });
    QStringList plans;
    for (const QString& sql : run)
        if (sql.contains(QStringLiteral("order by P_ID")))
            plans << planOf(s.db(), sql).join(QStringLiteral("; "));
    QCOMPARE(plans, (QStringList{QStringLiteral("SCAN PartBasic USING COVERING INDEX ix_PartBasic_names"),
                                 QStringLiteral("SCAN Stock USING COVERING INDEX ix_Stock_part_cost")}));
}

QTEST_MAIN(TstQueryPlans)
#include "tst_query_plans.moc"
