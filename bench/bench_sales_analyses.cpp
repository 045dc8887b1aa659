// The sales analyses on a large set (DREVOLA_BENCH_SET): the summary's four pages for a month and
// over all dates, the customer
// and customer-type rankings and the staff summary for a month, the daily report for a month and
// for "所有", the monthly report for a year and the per-part months of the latest year; the
// project's query and fold against the best hand-written statement through the sqlite3 C API
// giving the same rows.
//
// The benchmark works on its own copy of the set, topped up with plain SQL to 1,000,000 movement
// rows of sales, sales returns and repair orders (five part lines a document, with headers) over
// the two years before its latest movement.
#include "BenchSet.h"
#include "core/Upgrade.h"
#include "core/ledger/MovementTotals.h"
#include "platform/Db.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/KeptRows.h"
#include "salesreports/SalesAnalyses.h"
#include "salesreports/StoredTotals.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <array>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using benchset::bindRange;
using benchset::bindText;
using benchset::column;
using benchset::exec;
using benchset::prepared;
using benchset::scalar;
using benchset::step;

using namespace salesreports;

// A floor rather than an exact size: a set that already holds this many StockChange rows is left
// as it is, and a smaller one gets only the shortfall, rounded down to whole documents.
constexpr int kMovementRows = 1000000;
// Both the divisor that turns missing rows into documents and the number of lines written under
// each header, so the two stay in step.
constexpr int kLinesPerDocument = 5;

// The latest month, year and day with sales, set from the copy.
QDate kMonthFrom(2024, 12, 1), kMonthTo(2024, 12, 31), kLast(2024, 12, 31);

// Sales (75 %), returns (10 %) and repair orders (15 %) over the two years before end, as the
// postings write them, until the set holds kMovementRows movement rows.
void seedSales(sqlite3* db, long long rows, const QDate& end)
{
    // The master data is read into memory once, so each random pick below costs no query while the
    // rows are written.
    const std::vector<std::string> parts = column(db, "select P_ID from PartBasic");
    // Code and name travel as one tab-joined string, so a single pick keeps them together;
    // splitTab takes them apart again for each document.
    const std::vector<std::string> customers = column(db, "select C_ID||char(9)||C_Name from CustomerBasic");
    const std::vector<std::string> wares = column(db, "select distinct W_Name from Stock");
    const std::vector<std::string> handlers = column(db, "select Personnel_Name from PersonnelBasic");
    const std::vector<std::string> users = column(db, "select U_Name from Users");
    // Every line needs a part, a customer and a warehouse, so the run stops without them. Handlers
    // and users may be missing: the handler then becomes an empty string and the user "admin".
    if (parts.empty() || customers.empty() || wares.empty()) {
        std::fprintf(stderr, "the set has no parts, customers or stock to sell\n");
        std::exit(1);
    }
    // The seed is a constant so that the draws do not differ from run to run. Adding, removing or
    // reordering a draw in the loop shifts every later one and so changes the data being measured.
    benchset::Rng rng(23);
    // One transaction spans all the inserts; without it SQLite would commit each row on its own,
    // which is far slower for this many rows.
    exec(db, "begin");
    // wx_zt is written as 0 because the hand-written statements count only lines with that value;
    // any other value would leave the seeded lines out of their figures.
    sqlite3_stmt* line = benchset::statement(db,
        "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,KC_sl,dzl,wx_zt,Date_Time,U_Name,W_Name,DW_ID,"
        "DW_Name,Personnel_Name,Settlement) values(?1,?2,?3,?4,?5,?6,?7,0,1,0,?8,?9,?10,?11,?12,?13,'现金')");
    sqlite3_stmt* head = benchset::statement(db,
        "insert into PJ_CK(id,Dj_zt,Date_Time,C_id,C_Name,W_Name,Personnel_Name,Settlement,YS_je,SS_je,"
        "YH_je,XS_CB) values(?1,?2,?3,?4,?5,?6,?7,'现金',?8,?9,0,?10)");
    const QDateTime start(end.addDays(-730), QTime(8, 0));
    const long long documents = rows / kLinesPerDocument;
    for (long long d = 0; d < documents; ++d) {
        const unsigned roll = rng() % 100;
        // The roll runs from 0 to 99: 0 to 74 gives kind 4, 75 to 84 kind 5 and 85 to 99 kind 6.
        // The prefix, the note, the sign of the quantity and the header's kind all follow from it.
        const int zt = roll < 75 ? 4 : roll < 85 ? 5 : 6;
        const char* prefix = zt == 4 ? "CK" : zt == 5 ? "XT" : "WX";
        const char* note = zt == 4 ? "配件销售" : zt == 5 ? "销售退货" : "维修出库";
        // The number rises with every document whatever its kind, so no two seeded documents share
        // an id; the first is 800000000 behind its prefix.
        const std::string id = prefix + std::to_string(800000000 + d);
        // Spreads the documents evenly in whole seconds. With 200,000 documents the 63,072,000
        // seconds of 730 days give a step of 315, and because the division rounds down, the last
        // document falls before the end of the span. With no documents the loop body, and so the
        // division, is never reached.
        const QDateTime when = start.addSecs(d * (730LL * 86400 / documents));
        const std::string at = when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toStdString();
        const std::string& customer = rng.pick(customers);
        const auto [cid, cname] = benchset::splitTab(customer);
        const std::string& ware = rng.pick(wares);
        const std::string handler = handlers.empty() ? std::string() : rng.pick(handlers);
        const std::string user = users.empty() ? std::string("admin") : rng.pick(users);
        double due = 0, cost = 0;
        for (int l = 0; l < kLinesPerDocument; ++l) {
            // Draws whole cents from 100 to 20099, which makes prices from 1.00 to 200.99.
            const double price = double(100 + rng() % 20000) / 100.0;
            // Unit cost is 70 % of the price, rounded to cents: 10.01 gives 7.007 and is stored as
            // 7.01.
            const double unitCost = std::round(price * 0.7 * 100) / 100;
            // Returns carry a negative quantity, so plain sums over the lines come out net, and
            // the header's due and cost turn negative as well.
            const double qty = double(1 + rng() % 10) * (zt == 5 ? -1 : 1);
            due += price * qty;
            cost += unitCost * qty;
            bindText(line, 1, id);
            sqlite3_bind_int(line, 2, zt);
            // SQLITE_STATIC lets SQLite keep the pointer without copying, which holds because note
            // points to a string literal that lives as long as the program.
            sqlite3_bind_text(line, 3, note, -1, SQLITE_STATIC);
            bindText(line, 4, rng.pick(parts));
            sqlite3_bind_double(line, 5, price);
            sqlite3_bind_double(line, 6, qty);
            sqlite3_bind_double(line, 7, unitCost);
            bindText(line, 8, at);
            bindText(line, 9, user);
            bindText(line, 10, ware);
            bindText(line, 11, cid);
            bindText(line, 12, cname);
            bindText(line, 13, handler);
            step(line);
        }
        // The total is built from many double additions, so it is brought back to whole cents
        // before it goes into the header.
        due = std::round(due * 100) / 100;
        bindText(head, 1, id);
        // Headers number their kinds differently from lines: 4, 5 and 6 on StockChange become 1, 2
        // and 4 on PJ_CK. periodsBare selects by these header codes, so both mappings have to
        // change together.
        sqlite3_bind_int(head, 2, zt == 4 ? 1 : zt == 5 ? 2 : 4);
        bindText(head, 3, at);
        bindText(head, 4, cid);
        bindText(head, 5, cname);
        bindText(head, 6, ware);
        bindText(head, 7, handler);
        sqlite3_bind_double(head, 8, due);
        // About one document in four is stored with nothing in SS_je and the rest with the full
        // amount, so the open balance in the period reports is not zero throughout.
        sqlite3_bind_double(head, 9, rng() % 4 == 0 ? 0 : due);
        sqlite3_bind_double(head, 10, std::round(cost * 100) / 100);
        step(head);
    }
    benchset::commitSeed(db, {line, head});
}

// The bench's own copy of the set, topped up; DREVOLA_BENCH_SET then names the copy.
bool prepareCopy()
{
    const QString copy = benchset::vacuumCopy("sales.db");
    if (copy.isEmpty())
        return false;
    sqlite3* db = benchset::openCopy(copy);
    const long long have = scalar(db, "select count(*) from StockChange");
    // Only the shortfall is seeded. The max() query returns one row even on an empty table, and
    // coalesce gives that row a date, so front() has something to read; a stamp that does not
    // parse as a date falls back to the same day.
    if (have < kMovementRows) {
        const std::vector<std::string> latest = column(db, "select coalesce(max(Date_Time),'2024-12-31') from StockChange");
        const QDate end = QDate::fromString(QString::fromStdString(latest.front()).left(10), Qt::ISODate);
        seedSales(db, kMovementRows - have, end.isValid() ? end : QDate(2024, 12, 31));
    }
    // The template's indexes, as the program makes them on a set it opens.
    for (const QString& statement : upgrade::lookupIndexes())
        exec(db, statement.toUtf8().constData());
    // Runs after the seeding and the index creation, so the planner's statistics cover the added
    // rows and the new indexes.
    exec(db, "analyze");
    // Looks only at the kinds the reports count, so a later movement of another kind cannot move
    // the measured month into one without sales. With no such rows max() is null, the date is
    // invalid and the defaults above stay.
    const std::vector<std::string> last = column(db, "select max(Date_Time) from StockChange where Zt in (4,5,6)");
    if (!last.empty()) {
        const QDate day = QDate::fromString(QString::fromStdString(last.front()).left(10), Qt::ISODate);
        if (day.isValid()) {
            kLast = day;
            kMonthFrom = QDate(day.year(), day.month(), 1);
            // Stepping to the next month's first day and back one gives the month's length without
            // a table: from 2024-12-01 it goes to 2025-01-01 and then to 2024-12-31.
            kMonthTo = kMonthFrom.addMonths(1).addDays(-1);
        }
    }
    // The upper bound ends in "~", which sorts after the space and the digits of a time, so
    // "2024-12-31 23:59:59" is still below "2024-12-31~" and the last day is counted whole.
    std::fprintf(stderr, "movement rows: %lld; sales lines of %s: %lld\n", scalar(db, "select count(*) from StockChange"),
                 kMonthFrom.toString(QStringLiteral("yyyy-MM")).toUtf8().constData(),
                 scalar(db, ("select count(*) from StockChange where Zt in (4,5,6) and Date_Time>='"
                            + kMonthFrom.toString(Qt::ISODate).toStdString() + "' and Date_Time<'"
                            + kMonthTo.toString(Qt::ISODate).toStdString() + "~'")
                               .c_str()));
    sqlite3_close(db);
    benchset::useSet(copy);
    // The top-up bypassed the ledger: the monthly totals are recounted as the program keeps them.
    upgrade::runPending(benchset::projectDb(), [](const QString&, const QString&) {});
    // Has to follow the seeding, as the per-part case reads monthly totals instead of lines and
    // would otherwise miss the rows added here.
    ledger::rebuildMovementTotals(benchset::projectDb());
    return true;
}

// ------------------------------------------------------------------------------ ours

SummaryFilter summaryMonth()
{
    SummaryFilter f;
    f.from = kMonthFrom;
    f.to = kMonthTo;
    return f;
}

// Over all dates, as the window's "所有" range asks.
SummaryFilter summaryAll()
{
    SummaryFilter f;
    // The start date matches the one the hand-written "All" cases pass, so both sides scan the
    // same range.
    f.from = QDate(2000, 1, 1);
    f.to = kLast;
    return f;
}

// Only the row count leaves the function, but the full result is built first, so the timing
// includes the query and everything the project does to its rows.
std::size_t summary(SummaryPage page, bool all = false)
{
    return std::size_t(salesSummary(benchset::projectDb(), all ? summaryAll() : summaryMonth(), page).size());
}
std::size_t summaryPart() { return summary(SummaryPage::Part); }
std::size_t summaryCategory() { return summary(SummaryPage::Category); }
std::size_t summaryCustomer() { return summary(SummaryPage::Customer); }
std::size_t summaryEmployee() { return summary(SummaryPage::Employee); }
std::size_t summaryPartAll() { return summary(SummaryPage::Part, true); }
std::size_t summaryCategoryAll() { return summary(SummaryPage::Category, true); }
std::size_t summaryCustomerAll() { return summary(SummaryPage::Customer, true); }
std::size_t summaryEmployeeAll() { return summary(SummaryPage::Employee, true); }

SpendingFilter rankingMonth()
{
    SpendingFilter f;
    f.from = kMonthFrom;
    f.to = kMonthTo;
    return f;
}
std::size_t customers() { return std::size_t(customerRanking(benchset::projectDb(), rankingMonth()).size()); }
std::size_t customerTypes() { return std::size_t(customerTypeRanking(benchset::projectDb(), rankingMonth()).size()); }
std::size_t staff()
{
    StaffFilter f;
    f.from = kMonthFrom;
    f.to = kMonthTo;
    return std::size_t(staffSummary(benchset::projectDb(), f).size());
}

// A daily report that starts on the measured month's first day ends with that month; any other
// start runs to the latest sales day. With sales up to 2024-12-15, a start of 2024-12-01 ends on
// 2024-12-31, while 2000-01-01 ends on 2024-12-15.
PeriodFilter periods(bool monthly, const QDate& from)
{
    PeriodFilter f;
    f.monthly = monthly;
    f.from = from;
    f.to = monthly ? kLast : (from == kMonthFrom ? kMonthTo : kLast);
    return f;
}
std::size_t dailyMonth() { return std::size_t(salesPeriods(benchset::projectDb(), periods(false, kMonthFrom)).size()); }
std::size_t dailyAll() { return std::size_t(salesPeriods(benchset::projectDb(), periods(false, QDate(2000, 1, 1))).size()); }
std::size_t monthlyYear()
{
    return std::size_t(salesPeriods(benchset::projectDb(), periods(true, QDate(kLast.year(), 1, 1))).size());
}
// The window's table: the statement over the monthly totals loaded into the grid's column
// store (nothing kept from an earlier load), or the lines' fold where the totals cannot serve.
std::size_t perPart()
{
    // Static, so the model is built once and later iterations reload the same object. The kept
    // rows are dropped before each load, otherwise a repeat could be served from the previous one.
    static grid::RowsModel table;
    MonthlySalesFilter f;
    f.year = kLast.year();
    grid::forgetKeptRows();
    if (const std::optional<SearchQuery> q = monthlySalesTable(benchset::projectDb(), f)) {
        table.loadRows(benchset::projectDb(), db::RowsQuery(q->sql, q->args));
        return std::size_t(table.rowCount());
    }
    return std::size_t(monthlySales(benchset::projectDb(), f).size());
}

// ------------------------------------------------------------------------------ bare

std::size_t bare(const std::string& sql, const QDate& from, const QDate& to)
{
    return benchset::readRange(sql, from, to);
}

// Sold, returned and net figures per key in one grouped statement, largest net amount first.
const std::string kTotals =
    "round(sum(case when s.Zt<>5 then s.Sl else 0 end),4),round(sum(case when s.Zt<>5 then s.Sl*s.Dj else 0 end),4),"
    "round(-sum(case when s.Zt=5 then s.Sl else 0 end),4),round(-sum(case when s.Zt=5 then s.Sl*s.Dj else 0 end),4),"
    "round(sum(s.Sl),4),round(sum(s.Sl*s.Dj),4) as zje,round(sum(s.Sl*s.Cb),4),round(sum(s.Sl*s.Dj)-sum(s.Sl*s.Cb),4)";
// The inner join drops lines whose part code is not in PartBasic, so they are missing from every
// figure built on this fragment.
const std::string kLines = " from StockChange s join PartBasic p on p.P_ID=s.P_ID";
// The second bound is exclusive here, while kDayWhere includes its last day. The two fragments
// therefore need different binding: this one goes through bare, the other through bareDays.
const std::string kWhere = " where s.Date_Time>=?1 and s.Date_Time<?2 and s.Zt in (4,5,6) and s.wx_zt=0";

std::size_t bareMonth(const std::string& sql) { return bare(sql, kMonthFrom, kMonthTo); }

// The month as days compared with the stamp's day: the kind-and-day index covers a part's lines.
const std::string kDayWhere = " where s.Zt in (4,5,6) and substr(s.Date_Time,1,10) between ?1 and ?2 and s.wx_zt=0";
// Binds plain ISO days for kDayWhere, both ends included. The statement is reset once it has been
// read, which ends the read and leaves it ready for new bindings.
std::size_t bareDays(const std::string& sql, const QDate& from, const QDate& to)
{
    sqlite3_stmt* st = prepared(sql);
    const QByteArray a = from.toString(Qt::ISODate).toUtf8();
    const QByteArray b = to.toString(Qt::ISODate).toUtf8();
    sqlite3_bind_text(st, 1, a.constData(), int(a.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    const std::size_t n = benchset::readAll(st);
    sqlite3_reset(st);
    return n;
}

// The price is an average weighted by quantity: 2 sold at 10 and 3 at 20 give 80 / 5 = 16. A kind
// without lines sums to null, so coalesce moves on to the next kind and finally to 0. For returns
// the negative signs cancel: -20 / -2 is 10.
std::size_t summaryPartBareOver(const QDate& from, const QDate& to)
{
    // The price of the part's sales, else of its returns, else of its repair sales; the lines
    // totalled per code first, the part's columns and category joined to the totals.
    static const std::string sql =
        "select t.*,p.P_Name,p.P_Unit,p.P_Type,coalesce(c.NoteName,'') from (select s.P_ID,"
        "coalesce(round(sum(case when s.Zt=4 then s.Dj*s.Sl end)/sum(case when s.Zt=4 then s.Sl end),4),"
        "round(sum(case when s.Zt=5 then s.Dj*s.Sl end)/sum(case when s.Zt=5 then s.Sl end),4),"
        "round(sum(case when s.Zt=6 then s.Dj*s.Sl end)/sum(case when s.Zt=6 then s.Sl end),4),0)," + kTotals + kLines
        + kDayWhere + " group by s.P_ID) t join PartBasic p on p.P_ID=t.P_ID"
          " left join Part_Class c on c.Child_Num=p.P_Specifications order by t.zje desc";
    return bareDays(sql, from, to);
}
std::size_t summaryPartBare() { return summaryPartBareOver(kMonthFrom, kMonthTo); }
std::size_t summaryPartAllBare() { return summaryPartBareOver(QDate(2000, 1, 1), kLast); }
std::size_t summaryCategoryBareOver(const QDate& from, const QDate& to)
{
    // The left join keeps parts that have no matching category; their lines gather in one group
    // under an empty code instead of disappearing.
    static const std::string sql = "select coalesce(c.Child_Num,''),coalesce(c.NoteName,''),"
        + kTotals + kLines + " left join Part_Class c on c.Child_Num=p.P_Specifications" + kDayWhere
        + " group by coalesce(c.Child_Num,'') order by zje desc";
    return bareDays(sql, from, to);
}
std::size_t summaryCategoryBare() { return summaryCategoryBareOver(kMonthFrom, kMonthTo); }
std::size_t summaryCategoryAllBare() { return summaryCategoryBareOver(QDate(2000, 1, 1), kLast); }
std::size_t summaryCustomerBareOver(const QDate& from, const QDate& to)
{
    // Grouping is by customer code alone, and min() settles on one name where lines of the same
    // customer carry different ones, so a renamed customer stays a single row.
    static const std::string sql = "select s.DW_ID,min(s.DW_Name)," + kTotals + kLines + kWhere + " group by s.DW_ID order by zje desc";
    return bare(sql, from, to);
}
std::size_t summaryCustomerBare() { return summaryCustomerBareOver(kMonthFrom, kMonthTo); }
std::size_t summaryCustomerAllBare() { return summaryCustomerBareOver(QDate(2000, 1, 1), kLast); }
std::size_t summaryEmployeeBareOver(const QDate& from, const QDate& to)
{
    // Null and empty handler names fall into the same group, so lines without a handler make one
    // row.
    static const std::string sql = "select coalesce(s.Personnel_Name,'') as n," + kTotals + kLines + kWhere
                                   + " group by n order by zje desc";
    return bare(sql, from, to);
}
std::size_t summaryEmployeeBare() { return summaryEmployeeBareOver(kMonthFrom, kMonthTo); }
std::size_t summaryEmployeeAllBare() { return summaryEmployeeBareOver(QDate(2000, 1, 1), kLast); }
std::size_t customersBare()
{
    // Unlike the summary's customer page, this joins CustomerBasic, which leaves out lines whose
    // customer code is not on file there.
    static const std::string sql = "select s.DW_ID,min(s.DW_Name)," + kTotals + kLines
                                   + " join CustomerBasic k on k.C_ID=s.DW_ID" + kWhere + " group by s.DW_ID order by zje desc";
    return bareMonth(sql);
}
std::size_t customerTypesBare()
{
    // Spells out its own joins instead of using kLines, so parts missing from PartBasic still
    // count here. kWhere fits because it refers only to the alias s. Types that share a name are
    // merged into one row.
    static const std::string sql = "select t.NoteName," + kTotals
                                   + " from StockChange s join CustomerBasic k on k.C_ID=s.DW_ID"
                                     " join Customer_Type t on t.Child_Num=k.C_Type"
                                   + kWhere + " group by t.NoteName order by zje desc";
    return bareMonth(sql);
}
// The staff summary groups the same lines by the same handler name, so the employee page's
// statement for the month serves as its counterpart.
std::size_t staffBare() { return summaryEmployeeBare(); }

// The periods by hand: every day or month of the range, filled from two statements grouped by
// kind and day (served in order by the kind-and-day indexes) and added up per period.
std::size_t periodsBare(bool monthly, const QDate& from, const QDate& to)
{
    // The number of leading characters of a stamp that identify its period: 7 for "2024-12", 10
    // for "2024-12-31".
    const std::size_t width = monthly ? 7 : 10;
    // Grouping by kind as well as day yields up to three rows for one day, so the loop below adds
    // to the slots rather than assigning them.
    static const std::string sold = "select substr(Date_Time,1,10),sum(Sl),sum(Dj*Sl),sum(Cb*Sl) from StockChange"
                                    " where Zt in (4,5,6) and substr(Date_Time,1,10) between ?1 and ?2 and wx_zt=0"
                                    " group by Zt,substr(Date_Time,1,10)";
    static const std::string money = "select substr(Date_Time,1,10),sum(YS_je),sum(SS_je),sum(YH_je) from PJ_CK"
                                     " where Dj_zt in (1,2,4) and substr(Date_Time,1,10) between ?1 and ?2"
                                     " group by Dj_zt,substr(Date_Time,1,10)";
    // Monthly periods are widened to whole months: a range from 2024-01-01 to 2024-12-15 reads up
    // to 2024-12-31. Starting from the first also keeps addMonths from being shortened by a short
    // month.
    const QDate first = monthly ? QDate(from.year(), from.month(), 1) : from;
    const QDate last = monthly ? QDate(to.year(), to.month(), 1).addMonths(1).addDays(-1) : to;
    std::vector<std::pair<std::string, std::array<double, 8>>> rows;
    std::unordered_map<std::string, std::size_t> at;
    for (QDate d = first; d <= last; d = monthly ? d.addMonths(1) : d.addDays(1)) {
        std::string key = d.toString(monthly ? QStringLiteral("yyyy-MM") : QStringLiteral("yyyy-MM-dd")).toStdString();
        // The index is taken before the row is appended, so it is the position the new row will
        // get, and the key is copied into the map before the next line moves it away. Rows stay in
        // calendar order, and periods without sales remain as zeros.
        at.emplace(key, rows.size());
        rows.push_back({std::move(key), {}});
    }
    const QByteArray a = first.toString(Qt::ISODate).toUtf8();
    const QByteArray b = last.toString(Qt::ISODate).toUtf8();
    std::string key;
    for (const std::string* sql : {&sold, &money}) {
        sqlite3_stmt* st = prepared(*sql);
        sqlite3_bind_text(st, 1, a.constData(), int(a.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        // The sales statement fills slots 0 to 2 (quantity, amount, cost) and the header statement
        // slots 4 to 6. Slots 3 and 7 are left free for the derived figures worked out after both
        // have been read.
        const std::size_t offset = sql == &sold ? 0 : 4;
        while (sqlite3_step(st) == SQLITE_ROW) {
            const char* day = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            key.assign(day, std::min(width, std::strlen(day)));
            const auto it = at.find(key);
            // The SQL range compares text, so a stamp that lies between the bounds without being a
            // real calendar day can come through; it matches no period and is skipped.
            if (it == at.end())
                continue;
            auto& v = rows[it->second].second;
            for (std::size_t c = 0; c < 3; ++c)
                v[offset + c] += sqlite3_column_double(st, int(c) + 1);
        }
        sqlite3_reset(st);
    }
    for (auto& [k, v] : rows) {
        // The order matters: the open balance is taken from the unrounded sums and then rounded
        // with the rest, while the profit in slot 3 is the difference of amount and cost after
        // both have been rounded to four decimals.
        v[7] = v[4] - v[5] - v[6];
        for (double& x : v)
            x = std::round(x * 10000) / 10000;
        v[3] = v[1] - v[2];
    }
    return rows.size();
}
std::size_t dailyMonthBare() { return periodsBare(false, kMonthFrom, kMonthTo); }
std::size_t dailyAllBare() { return periodsBare(false, QDate(2000, 1, 1), kLast); }
std::size_t monthlyYearBare() { return periodsBare(true, QDate(kLast.year(), 1, 1), kLast); }

// The same by hand: the probe for rows the totals count differently, then the totals of the
// year's months pivoted per part, the year summed from the rounded months.
std::size_t perPartBare()
{
    static const std::string probe =
        std::string("select 1 from") + salesreports::kOffTotalsRows + " and Zt in (4,5,6) and Date_Time>=?1 and Date_Time<?2 limit 1";
    sqlite3_stmt* st = prepared(probe);
    bindRange(st, QDate(kLast.year(), 1, 1), QDate(kLast.year(), 12, 31));
    const bool off = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_reset(st);
    // If such rows exist, the totals could not give the same figures as the lines and the
    // comparison would mean nothing, so the run ends instead of timing it.
    if (off)
        std::exit(2); // a set the ledger wrote has none
    // The year is written into the text once, on the first call, so prepareCopy must have set
    // kLast by then. The columns are the part code at 0, quantity and amount for each month at 1
    // to 24, and name, unit and type at 25 to 27.
    static const std::string sql = [] {
        const std::string y = QString::number(kLast.year()).toStdString();
        std::string s = "select t.*,p.P_Name,p.P_Unit,p.P_Type from (select P_ID";
        for (int m = 1; m <= 12; ++m) {
            // The month is padded to two digits because Ym is compared as text: '2024-03' has to
            // sort between '2024-01' and '2024-12'.
            const std::string ym = "'" + y + "-" + (m < 10 ? "0" : "") + std::to_string(m) + "'";
            s += ",round(total(case when Ym=" + ym + " then sl end),4),round(total(case when Ym=" + ym + " then djsl end),4)";
        }
        return s + " from StockMonth where Zt in (4,5,6) and Ym>='" + y + "-01' and Ym<='" + y
            + "-12' group by P_ID) t join PartBasic p on p.P_ID=t.P_ID";
    }();
    st = prepared(sql);
    std::size_t n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        // The year is added up in whole ten-thousandths, so 12.3456 counts as 123456 and the
        // twelve rounded months sum exactly, without the drift of double additions.
        long long qty = 0, amount = 0;
        for (int m = 0; m < 12; ++m) {
            qty += std::llround(sqlite3_column_double(st, 1 + 2 * m) * 10000);
            amount += std::llround(sqlite3_column_double(st, 2 + 2 * m) * 10000);
        }
        // The texts are fetched and handed to the benchmark library so that the compiler cannot
        // drop the reads; the sums below are kept alive the same way.
        for (const int c : {0, 25, 26, 27})
            benchmark::DoNotOptimize(sqlite3_column_text(st, c));
        benchmark::DoNotOptimize(qty + amount);
        ++n;
    }
    sqlite3_reset(st);
    return n;
}

// ------------------------------------------------------------------------------ cases

template <std::size_t (*Work)()>
void run(benchmark::State& state)
{
    // Checked before the timing loop, so a missing set marks the case as skipped with an error
    // instead of failing inside the measured work.
    if (!QFileInfo::exists(benchset::setPath())) {
        state.SkipWithError("DREVOLA_BENCH_SET names no account set");
        return;
    }
    std::size_t rows = 0;
    for (auto _ : state)
        rows = Work();
    // Reports the row count of the last iteration. A case and its _bare twin should show the same
    // number; a difference means that they are not answering the same question.
    state.counters["rows"] = double(rows);
}

// Defines and registers two benchmarks per case, the project's path under the plain name and the
// hand-written one with _bare added, so they are listed next to each other in the results.
#define CASE(Name, Ours, Bare)                                                    \
    void BM_##Name(benchmark::State& s) { run<Ours>(s); }                       \
    void BM_##Name##_bare(benchmark::State& s) { run<Bare>(s); }                \
    BENCHMARK(BM_##Name)->Unit(benchmark::kMillisecond);                        \
    BENCHMARK(BM_##Name##_bare)->Unit(benchmark::kMillisecond);

CASE(SummaryPartMonth, summaryPart, summaryPartBare)
CASE(SummaryCategoryMonth, summaryCategory, summaryCategoryBare)
CASE(SummaryCustomerMonth, summaryCustomer, summaryCustomerBare)
CASE(SummaryEmployeeMonth, summaryEmployee, summaryEmployeeBare)
CASE(SummaryPartAll, summaryPartAll, summaryPartAllBare)
CASE(SummaryCategoryAll, summaryCategoryAll, summaryCategoryAllBare)
CASE(SummaryCustomerAll, summaryCustomerAll, summaryCustomerAllBare)
CASE(SummaryEmployeeAll, summaryEmployeeAll, summaryEmployeeAllBare)
CASE(CustomerRankingMonth, customers, customersBare)
CASE(CustomerTypeRankingMonth, customerTypes, customerTypesBare)
CASE(StaffSummaryMonth, staff, staffBare)
CASE(DailyReportMonth, dailyMonth, dailyMonthBare)
CASE(DailyReportAll, dailyAll, dailyAllBare)
CASE(MonthlyReportYear, monthlyYear, monthlyYearBare)
CASE(PerPartMonthsYear, perPart, perPartBare)

} // namespace

// prepareCopy goes in as a callback and has to finish before any case runs, since the filters, the
// date ranges and the SQL built on first use all take their dates from what it sets.
int main(int argc, char** argv) { return benchset::runBenchmarks(argc, argv, prepareCopy, false); }
