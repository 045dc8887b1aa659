// The repair query's tabs 1 to 4 on a large set (DREVOLA_BENCH_SET) for its busiest month: the
// orders, the labour lines, the parts used and the mechanics' performance; our query and fill
// (the grid's rows) against the best hand-written statement through the sqlite3 C API reading the
// same rows.
//
// The benchmark works on its own copy of the set, topped up with plain SQL to 1,000,000 movement
// rows of repair orders (three part lines and two labour lines each, over two years, with their
// headers).
#include "BenchGrid.h"
#include "repair/posting/RepairQueries.h"

#include <QCoreApplication>
#include <QDateTime>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using benchset::bindText;
using benchset::column;
using benchset::exec;
using benchset::scalar;
using benchset::step;

// Counts every row of StockChange, not just repair lines. A set already this large gets no orders
// added.
constexpr int kTargetRows = 1000000;

// First and last day of the month queried, both within it. These June 2024 values stay only when
// StockChange has no row with Zt=6; otherwise prepareCopy replaces them.
QDate kMonthFrom(2024, 6, 1), kMonthTo(2024, 6, 30);

// Repair orders of five lines until the set holds kTargetRows movement rows.
void seedOrders(sqlite3* db, int rows)
{
    // The lists are held in memory so that a line can draw a random part or name without a query
    // of its own.
    std::vector<std::string> parts = column(db, "select P_ID from PartBasic");
    std::vector<std::string> items = column(db, "select R_ID from RepairBasic");
    const std::vector<std::string> customers = column(db, "select C_ID||char(9)||C_Name from CustomerBasic");
    std::vector<std::string> wares = column(db, "select W_Name from WareBasic");
    std::vector<std::string> staff = column(db, "select Personnel_Name from PersonnelBasic");
    // Parts and customers have no substitute, so the process ends here. The other three lists fall
    // back to a single value below.
    if (parts.empty() || customers.empty()) {
        std::fprintf(stderr, "the set has no parts or customers\n");
        std::exit(1);
    }
    if (items.empty())
        items = {"WX001"};
    if (wares.empty())
        wares = {"总库"};
    if (staff.empty())
        staff = {"王师傅"};
    const char* const models[] = {"丰田卡罗拉", "本田雅阁", "大众帕萨特", "别克君威", "日产轩逸"};
    // All random values come from this one generator, so adding, removing or reordering a draw
    // changes the data of every later line and order.
    benchset::Rng rng(29);
    // One transaction spans all the inserts; otherwise SQLite would commit each row separately.
    exec(db, "begin");
    // Prepared once and bound again for each line. Zt is fixed at 6, which the month search and
    // the line statements filter on; ?7 goes to wx_zt, 1 for labour and 0 for a part.
    sqlite3_stmt* line = benchset::statement(db,
        "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,KC_sl,dzl,wx_zt,Personnel_Name_wx,tc,ze,Car_NO,InvoiceNO,"
        "Date_Time,U_Name,W_Name,DW_ID,DW_Name,Personnel_Name,Settlement) values(?1,6,?2,?3,?4,?5,?6,0,1,?7,?8,?9,?10,"
        "?11,?12,?13,'admin',?14,?15,?16,?17,'现金')");
    // ?8 is used twice, so SS_je and SS get the same amount. Dj_zt is fixed at 4, which the bare
    // orders statement filters on.
    sqlite3_stmt* head = benchset::statement(db,
        "insert into PJ_CK(id,Dj_zt,Date_Time,C_id,C_Name,W_Name,Personnel_Name,Settlement,YS_je,SS_je,SS,YH_je,"
        "YFK_JE,CarNO,CType,pj_je,wx_je,Other_je,XS_CB,lcs,U_Name) values(?1,4,?2,?3,?4,?5,?6,'现金',?7,?8,?8,0,0,?9,"
        "?10,?11,?12,0,?13,?14,'admin')");
    const QDateTime start(QDate(2023, 1, 1), QTime(8, 0));
    // Whole orders only: a shortfall of 12 rows gives 2 orders and 10 rows, so the set can end up
    // to four rows short of the target.
    const int documents = rows / 5;
    for (int d = 0; d < documents; ++d) {
        // The number keeps nine digits, so ids sort as text in the order they were made.
        const std::string id = "WX" + std::to_string(900000000 + d);
        // Orders are spread evenly over 730 days in whole seconds. With 200,000 orders the step is
        // 63,072,000 / 200,000 = 315 seconds, so the last falls a little before the end of 2024.
        const std::string at =
            start.addSecs(qint64(d) * (730LL * 86400 / documents)).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toStdString();
        const std::string& party = rng.pick(customers);
        const auto [cid, cname] = benchset::splitTab(party);
        const std::string plate = "浙A" + std::to_string(10000 + rng() % 90000);
        const std::string model = models[rng() % 5];
        const std::string& ware = rng.pick(wares);
        const std::string& handler = rng.pick(staff);
        double partsFee = 0, labourFee = 0, cost = 0;
        for (int l = 0; l < 5; ++l) {
            const bool labour = l >= 3;
            // From 10.00 to 209.99.
            const double price = double(1000 + rng() % 20000) / 100.0;
            const double qty = labour ? double(1 + rng() % 4) : double(1 + rng() % 3);
            // A part costs 70% of its price, rounded to cents: 10.01 gives 700.7, then 701, then
            // 7.01. Labour has no cost, so XS_CB sums the parts alone.
            const double unitCost = labour ? 0 : std::round(price * 70) / 100;
            const double amount = price * qty;
            (labour ? labourFee : partsFee) += amount;
            cost += unitCost * qty;
            bindText(line, 1, id);
            sqlite3_bind_text(line, 2, labour ? "维修项目" : "维修销售", -1, SQLITE_STATIC);
            bindText(line, 3, (labour ? rng.pick(items) : rng.pick(parts)));
            sqlite3_bind_double(line, 4, price);
            sqlite3_bind_double(line, 5, qty);
            sqlite3_bind_double(line, 6, unitCost);
            sqlite3_bind_int(line, 7, labour ? 1 : 0);
            // The mechanic is drawn separately from the order's handler and may differ. Part lines
            // get an empty name, which the mechanics statement leaves out. SQLITE_TRANSIENT has
            // SQLite copy the text during the call.
            sqlite3_bind_text(line, 8, labour ? rng.pick(staff).c_str() : "", -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(line, 9, labour ? double(rng() % 30) : 0);
            sqlite3_bind_double(line, 10, labour ? amount : 0);
            bindText(line, 11, plate);
            bindText(line, 12, model);
            bindText(line, 13, at);
            bindText(line, 14, labour ? "" : ware);
            bindText(line, 15, cid);
            bindText(line, 16, cname);
            bindText(line, 17, handler);
            step(line);
        }
        const double due = std::round((partsFee + labourFee) * 100) / 100;
        bindText(head, 1, id);
        bindText(head, 2, at);
        bindText(head, 3, cid);
        bindText(head, 4, cname);
        bindText(head, 5, ware);
        bindText(head, 6, handler);
        sqlite3_bind_double(head, 7, due);
        // About one order in five is left unpaid, so the balance column holds both zeros and full
        // amounts.
        sqlite3_bind_double(head, 8, rng() % 5 == 0 ? 0 : due);
        bindText(head, 9, plate);
        bindText(head, 10, model);
        sqlite3_bind_double(head, 11, std::round(partsFee * 100) / 100);
        sqlite3_bind_double(head, 12, std::round(labourFee * 100) / 100);
        sqlite3_bind_double(head, 13, std::round(cost * 10000) / 10000);
        sqlite3_bind_int(head, 14, int(10000 + rng() % 100000));
        step(head);
    }
    benchset::commitSeed(db, {line, head});
}

// Gives false when no copy could be made. Otherwise it settles the month and passes the copy to
// useSet only after its own connection is closed.
bool prepareCopy()
{
    const QString copy = benchset::vacuumCopy("repair.db");
    if (copy.isEmpty())
        return false;
    sqlite3* db = benchset::openCopy(copy);
    const int have = int(scalar(db, "select count(*) from StockChange"));
    if (have < kTargetRows)
        seedOrders(db, kTargetRows - have);
    // The month with the most repair lines.
    const std::vector<std::string> month =
        column(db, "select substr(Date_Time,1,7) from StockChange where Zt=6 group by 1 order by count(*) desc limit 1");
    if (!month.empty()) {
        // "2024-02" becomes 2024-02-01; a month on and a day back gives 2024-02-29, so month
        // lengths and leap years need no special case.
        kMonthFrom = QDate::fromString(QString::fromStdString(month[0]) + QStringLiteral("-01"), Qt::ISODate);
        kMonthTo = kMonthFrom.addMonths(1).addDays(-1);
    }
    std::fprintf(stderr, "%s: movement rows %lld, repair orders %lld, month %s\n", qPrintable(copy),
                 scalar(db, "select count(*) from StockChange"), scalar(db, "select count(*) from PJ_CK where Dj_zt=4"),
                 qPrintable(kMonthFrom.toString(Qt::ISODate)));
    sqlite3_close(db);
    benchset::useSet(copy);
    return true;
}

// Works for any filter with from and to members; the other members keep their defaults. It reads
// the month when called, so it must run after prepareCopy.
template <class Filter>
Filter month()
{
    Filter f;
    f.from = kMonthFrom;
    f.to = kMonthTo;
    return f;
}

// ------------------------------------------------------------------------------ ours

// Read afresh each time, as the twin does: no result kept from the run before.
std::size_t fill(const repair::SearchQuery& q)
{
    grid::forgetKeptRows();
    return benchset::fill(q);
}

// ------------------------------------------------------------------------------ bare

std::size_t bare(const char* sql) { return benchset::readRange(sql, kMonthFrom, kMonthTo); }

// The two computed columns are the balance still owed and the amount due less cost and discount.
// Rounding to four places removes binary noise from the sums.
const char* kOrdersBare =
    "select id,Date_Time,C_Name,W_Name,Personnel_Name,CarNO,CType,lcs,pj_je,wx_je,Other_je,YS_je,SS_je,YH_je,YFK_JE,"
    "round(YS_je-SS_je-YH_je-YFK_JE,4),XS_CB,round(YS_je-XS_CB-YH_je,4),Settlement,InvoiceNO,bz from PJ_CK "
    "where Dj_zt=4 and Date_Time>=?1 and Date_Time<?2 order by Date_Time desc,id desc";
// The inner join drops lines without a header. The left join keeps labour whose code is not in
// RepairBasic, such as the fallback WX001, with a null R_Name.
const char* kLabourBare =
    "select s.id,s.Zt,s.P_ID,s.Dj,s.Sl,s.ze,s.Date_Time,s.dzl,s.U_Name,s.W_Name,s.DW_ID,s.DW_Name,s.Personnel_Name,"
    "s.Personnel_Name_wx,s.Settlement,s.wx_zt,h.CarNO,h.CType,r.R_Name from StockChange s join PJ_CK h on h.id=s.id "
    "left join RepairBasic r on r.R_ID=s.P_ID where s.Zt=6 and s.Date_Time>=?1 and s.Date_Time<?2 and s.wx_zt=1 "
    "order by s.Date_Time desc,s.id desc,s.Auto_ID";
// For price 100, quantity 2, dzl 1 and unit cost 70, the computed columns are cost 140, sale 200
// and profit 60.
const char* kPartsBare =
    "select s.id,s.Zt,s.Ztsm,s.P_ID,p.P_Name,p.P_Unit,h.CarNO,h.CType,round(s.Cb*s.Sl,4),s.Dj,s.Sl,s.dzl,"
    "round(s.Dj*s.Sl*s.dzl,4),round((s.Dj*s.dzl-s.Cb)*s.Sl,4),s.Date_Time,s.U_Name,s.W_Name,s.DW_Name,s.Personnel_Name "
    "from StockChange s join PJ_CK h on h.id=s.id left join PartBasic p on p.P_ID=s.P_ID "
    "where s.Zt=6 and s.Date_Time>=?1 and s.Date_Time<?2 and s.wx_zt=0 order by s.Date_Time desc,s.id desc,s.Auto_ID";
// Reads the month's labour lines but returns one row per mechanic, so its rows counter is far
// smaller than the work done.
const char* kMechanicsBare =
    "select Personnel_Name_wx,count(*),sum(Sl),sum(ze),sum(tc) from StockChange where Zt=6 and Date_Time>=?1 and "
    "Date_Time<?2 and wx_zt=1 and Personnel_Name_wx<>'' group by Personnel_Name_wx order by Personnel_Name_wx";

// ------------------------------------------------------------------------------ cases

void BM_RepairOrders(benchmark::State& s)
{
    // Building the filter and the query is timed along with the fill. The counter is overwritten
    // on each pass and ends with the last count.
    for (auto _ : s)
        s.counters["rows"] = double(fill(repair::repairOrders(month<repair::OrderQueryFilter>())));
}
void BM_RepairOrders_bare(benchmark::State& s)
{
    // Uses the same counter name as the benchmark above, so a pair that reads different numbers of
    // rows shows in the results.
    for (auto _ : s)
        s.counters["rows"] = double(bare(kOrdersBare));
}
void BM_RepairLabour(benchmark::State& s)
{
    for (auto _ : s)
        s.counters["rows"] = double(fill(repair::repairLabourLines(month<repair::LabourQueryFilter>())));
}
void BM_RepairLabour_bare(benchmark::State& s)
{
    for (auto _ : s)
        s.counters["rows"] = double(bare(kLabourBare));
}
void BM_RepairParts(benchmark::State& s)
{
    for (auto _ : s)
        s.counters["rows"] = double(fill(repair::repairPartsUsed(month<repair::PartsQueryFilter>())));
}
void BM_RepairParts_bare(benchmark::State& s)
{
    for (auto _ : s)
        s.counters["rows"] = double(bare(kPartsBare));
}
void BM_RepairMechanics(benchmark::State& s)
{
    for (auto _ : s)
        s.counters["rows"] = double(fill(repair::mechanicPerformance(month<repair::MechanicQueryFilter>())));
}
void BM_RepairMechanics_bare(benchmark::State& s)
{
    for (auto _ : s)
        s.counters["rows"] = double(bare(kMechanicsBare));
}

// Registration happens during static initialisation, before main and so before prepareCopy. The
// month must therefore be read inside the benchmark bodies, never captured here.
BENCHMARK(BM_RepairOrders)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepairOrders_bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepairLabour)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepairLabour_bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepairParts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepairParts_bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepairMechanics)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepairMechanics_bare)->Unit(benchmark::kMillisecond);

} // namespace

// DREVOLA_BENCH_KEEP keeps the copy to study plans.
int main(int argc, char** argv) { return benchset::runBenchmarks(argc, argv, prepareCopy); }
