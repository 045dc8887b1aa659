// The stock query windows' work on a large set (DREVOLA_BENCH_SET): stock per part, the pivot,
// the period movement (summary and report) for a recent month and from the set's second month,
// one part's history and the distribution summary. Each BM_X has a BM_X_bare twin running the
// same statements through the sqlite3 C API; the period movement also runs against the raw
// query that sums every later movement.
//
// It works on its own copy of the set, brought to the current schema first (a set from before
// the monthly totals gets them built; the time is printed).
#include "BenchSet.h"
#include "core/Upgrade.h"
#include "inventory/PartMovements.h"
#include "inventory/PeriodMovement.h"
#include "inventory/StockQuery.h"
#include "platform/Db.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

QString gCopy;
std::string gMonthFrom, gMonthTo, gLongFrom, gPart;

QSqlDatabase copyDb()
{
    static const QSqlDatabase db = db::openSqlite(QStringLiteral("bench-copy"), gCopy);
    return db;
}

sqlite3* bare()
{
    static sqlite3* h = [] {
        sqlite3* d = nullptr;
        sqlite3_open_v2(gCopy.toUtf8().constData(), &d, SQLITE_OPEN_READONLY, nullptr);
        return d;
    }();
    return h;
}

std::size_t run(const std::string& sql, const std::vector<std::string>& args = {})
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(bare(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql.c_str(), sqlite3_errmsg(bare()));
        return 0;
    }
    int i = 1;
    for (const std::string& a : args)
        sqlite3_bind_text(st, i++, a.c_str(), int(a.size()), SQLITE_TRANSIENT);
    const std::size_t n = benchset::readAll(st);
    sqlite3_finalize(st);
    return n;
}

// ---- stock per part (all warehouses)

void BM_StockTab(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(inventory::stockRows(copyDb(), {}).size());
}
void BM_StockTab_bare(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(run(
            "SELECT s.P_ID, b.P_Name, b.P_Unit, b.P_Type, c.NoteName, b.P_RetailPrice, b.hjwz, total(s.Part_SL), "
            "total(s.Part_SL*s.Part_CB), total(b.P_RetailPrice*s.Part_SL) FROM Stock s JOIN PartBasic b ON b.P_ID=s.P_ID "
            "LEFT JOIN (select Child_Num, min(NoteName) NoteName from Part_Class group by Child_Num) c ON c.Child_Num=b.P_Specifications "
            "WHERE 1=1 GROUP BY s.P_ID, b.P_Name, b.P_Unit, c.NoteName, b.P_Type, b.P_RetailPrice, b.hjwz ORDER BY s.P_ID"));
}

// ---- the pivot over every warehouse

void BM_Pivot(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(inventory::stockPivot(copyDb(), {}, {}).rows.size());
}
void BM_Pivot_bare(benchmark::State& state)
{
    for (auto _ : state) {
        std::size_t n = run("SELECT W_Name FROM WareBasic ORDER BY rowid");
        n += run("SELECT b.P_ID, b.P_Name, b.P_Unit, b.P_Type, c.NoteName, b.P_NameShort, b.P_RetailPrice, b.rowid FROM PartBasic b "
                 "LEFT JOIN (select Child_Num, min(NoteName) NoteName from Part_Class group by Child_Num) c "
                 "ON c.Child_Num=b.P_Specifications ORDER BY b.rowid");
        n += run("SELECT b.rowid, s.W_Name, s.Part_SL, s.Part_CB FROM Stock s JOIN PartBasic b ON b.P_ID=s.P_ID");
        benchmark::DoNotOptimize(n);
    }
}

// ---- the period movement

// The service's statements: parts, stock, later from the totals and the rest of the end month,
// the period from the totals and its edge months' rows.
std::size_t bareMovements(const std::string& s, const std::string& e);
std::size_t bareSummary(const std::string& s, const std::string& e)
{
    std::size_t n = run("select P_ID,P_Name,P_Unit from PartBasic where 1=1 order by rowid");
    n += run("select P_ID,total(Part_SL),total(Part_SL*Part_CB) from Stock where ifnull(P_ID,'')<>'' group by P_ID");
    return n + bareMovements(s, e);
}

// Later and period figures: the totals for whole months, the rows of the edge months.
std::size_t bareMovements(const std::string& s, const std::string& e)
{
    const std::string sm = s.substr(0, 7), em = e.substr(0, 7);
    const std::string totals = "select P_ID,Zt,total(sl),total(asl),total(djsl),total(djasl),total(dzlsl),total(dzlasl),"
                               "total(cbsl),total(cbasl) from StockMonth where ";
    const std::string rows = "select P_ID,Zt,total(Sl),total(abs(Sl)),total(Dj*Sl),total(Dj*abs(Sl)),total(Dj*Sl*dzl),"
                             "total(Dj*abs(Sl)*dzl),total(Cb*Sl),total(Cb*abs(Sl)) from StockChange where Date_Time>=?1 "
                             "and Date_Time<?2 and ifnull(wx_zt,0)<>1 group by P_ID,Zt";
    std::size_t n = run(totals + "Ym>?1 group by P_ID,Zt", {em});
    n += run(rows, {e + "~", em + "~"});
    if (sm == em) {
        n += run(rows, {s, e + "~"});
    } else {
        const bool whole = s.size() == 10 && s.substr(7) == "-01";
        n += run(totals + (whole ? "Ym>=?1" : "Ym>?1") + " and Ym<?2 group by P_ID,Zt", {sm, em});
        if (!whole)
            n += run(rows, {s, sm + "~"});
        n += run(rows, {em, e + "~"});
    }
    return n;
}

// The plain computation: every later movement and every movement of the period summed.
std::size_t rawSummary(const std::string& s, const std::string& e)
{
    std::size_t n = run("select P_ID,P_Name,P_Unit from PartBasic order by rowid");
    n += run("select P_ID,total(Part_SL),total(Part_SL*Part_CB) from Stock where ifnull(P_ID,'')<>'' group by P_ID");
    n += run("select P_ID,total(case when Zt in (1,2,5,8,10,12,13) then abs(Sl) end),total(case when Zt in (1,2,5,8,10,12,13) then abs(Sl)*Dj end),"
             "total(case when Zt in (3,4,6,7,9,11,14) then abs(Sl) end),total(case when Zt in (3,4,6,7,9,11,14) then abs(Sl)*Cb end) "
             "from StockChange where substr(Date_Time,1,10)>?1 and ifnull(wx_zt,0)<>1 group by P_ID",
             {e});
    n += run("select P_ID,Zt,total(Sl),total(abs(Sl)),total(Dj*Sl),total(Dj*abs(Sl)),total(Dj*Sl*dzl),total(Dj*abs(Sl)*dzl) "
             "from StockChange where substr(Date_Time,1,10)>=?1 and substr(Date_Time,1,10)<=?2 and ifnull(wx_zt,0)<>1 group by P_ID,Zt",
             {s, e});
    return n;
}

void BM_PeriodMonth(benchmark::State& state)
{
    const inventory::TStockBD p{QString::fromStdString(gMonthFrom), QString::fromStdString(gMonthTo), {}, {}};
    for (auto _ : state)
        benchmark::DoNotOptimize(inventory::FillStockBD(copyDb(), p).size());
}
void BM_PeriodMonth_bare(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(bareSummary(gMonthFrom, gMonthTo));
}
void BM_PeriodMonth_raw(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(rawSummary(gMonthFrom, gMonthTo));
}
void BM_PeriodLong(benchmark::State& state)
{
    const inventory::TStockBD p{QString::fromStdString(gLongFrom), QString::fromStdString(gMonthTo), {}, {}};
    for (auto _ : state)
        benchmark::DoNotOptimize(inventory::FillStockBD(copyDb(), p).size());
}
void BM_PeriodLong_bare(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(bareSummary(gLongFrom, gMonthTo));
}
void BM_PeriodLong_raw(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(rawSummary(gLongFrom, gMonthTo));
}
void BM_ReportMonth(benchmark::State& state)
{
    const inventory::TStockBD p{QString::fromStdString(gMonthFrom), QString::fromStdString(gMonthTo), {}, {}};
    for (auto _ : state)
        benchmark::DoNotOptimize(inventory::movementReport(copyDb(), p).size());
}
void BM_ReportMonth_bare(benchmark::State& state)
{
    for (auto _ : state) {
        std::size_t n = bareMovements(gMonthFrom, gMonthTo);
        n += run("select s.P_ID,b.P_Name,b.P_Unit,b.P_Type,total(s.Part_SL),total(s.Part_SL*s.Part_CB) from Stock s join PartBasic b "
                 "on b.P_ID=s.P_ID where 1=1 group by s.P_ID order by s.P_ID");
        benchmark::DoNotOptimize(n);
    }
}

// ---- one part's history, every date

void BM_PartHistory(benchmark::State& state)
{
    inventory::PartMovementFilter f;
    f.partId = QString::fromStdString(gPart);
    f.from = QDate(1990, 1, 1);
    f.to = QDate(2099, 12, 31);
    for (auto _ : state) {
        const reports::SearchQuery q = inventory::partMovements(f);
        QSqlQuery r = db::exec(copyDb(), q.sql, q.args);
        int n = 0;
        while (r.next())
            ++n;
        benchmark::DoNotOptimize(n);
    }
}
void BM_PartHistory_bare(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(run(
            "select s.id,s.Zt zt,s.Ztsm ztsm,s.P_ID,p.P_Name,s.Dj dj,s.KC_sl kc_sl,s.Cb,s.Date_Time,s.U_Name,s.W_Name,s.DW_Name,"
            "s.Personnel_Name,s.Settlement,s.bz,s.dzl,round(s.Dj*abs(s.Sl)*s.dzl,4) zje,"
            "case when s.Zt in (1,2,5,8,10) then abs(s.Sl) else 0 end rsl,case when s.Zt in (3,4,6,7,9,11) then abs(s.Sl) else 0 end csl "
            "from StockChange s join PartBasic p on p.P_ID=s.P_ID where s.P_ID=?1 and s.Date_Time>=?2 and s.Date_Time<?3 "
            "and ifnull(s.wx_zt,0)<>1 order by s.Auto_ID",
            {gPart, "1990-01-01", "2099-12-31~"}));
}

// ---- the distribution summary over every warehouse

QStringList allWarehouses()
{
    QStringList out;
    QSqlQuery q = db::exec(copyDb(), QStringLiteral("select W_Name from WareBasic"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}
void BM_Distribution(benchmark::State& state)
{
    const QStringList w = allWarehouses();
    for (auto _ : state)
        benchmark::DoNotOptimize(inventory::warehouseTotals(copyDb(), {}, w).size());
}
void BM_Distribution_bare(benchmark::State& state)
{
    std::string list = "[";
    for (const QString& w : allWarehouses())
        list += (list.size() > 1 ? ",\"" : "\"") + w.toStdString() + "\"";
    list += "]";
    for (auto _ : state)
        benchmark::DoNotOptimize(run("select s.W_Name,total(s.Part_SL),total(s.Part_SL*s.Part_CB),total(s.Part_SL*p.P_RetailPrice) "
                                     "from Stock s join PartBasic p on p.P_ID=s.P_ID where s.W_Name in (select value from json_each(?1)) "
                                     "group by s.W_Name order by min(s.rowid)",
                                     {list}));
}

} // namespace

BENCHMARK(BM_StockTab)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockTab_bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pivot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pivot_bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeriodMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeriodMonth_bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeriodMonth_raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeriodLong)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeriodLong_bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeriodLong_raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportMonth_bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartHistory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartHistory_bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Distribution)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Distribution_bare)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (benchset::setPath().isEmpty()) {
        std::fputs("DREVOLA_BENCH_SET is not set\n", stderr);
        return 2;
    }
    QTemporaryDir dir(qEnvironmentVariable("DREVOLA_BENCH_TMP", QDir::tempPath()) + QStringLiteral("/stock-reports-XXXXXX"));
    gCopy = dir.filePath(QStringLiteral("set.db"));
    {
        // A consistent snapshot through a read-only handle, never a raw copy of a live file.
        char* sql = sqlite3_mprintf("vacuum into %Q", gCopy.toUtf8().constData());
        const int rc = sqlite3_exec(benchset::bareDb(), sql, nullptr, nullptr, nullptr);
        sqlite3_free(sql);
        if (rc != SQLITE_OK) {
            std::fprintf(stderr, "cannot copy the set: %s\n", sqlite3_errmsg(benchset::bareDb()));
            return 1;
        }
    }
    QElapsedTimer t;
    t.start();
    const int steps = upgrade::runPending(copyDb());
    std::fprintf(stderr, "schema steps run on the copy: %d (%lld ms)\n", steps, (long long)t.elapsed());
    const QDate last = QDate::fromString(
        db::scalar(copyDb(), QStringLiteral("select max(substr(Date_Time,1,10)) from StockChange")).toString(), Qt::ISODate);
    const QDate first = QDate::fromString(
        db::scalar(copyDb(), QStringLiteral("select min(substr(Date_Time,1,10)) from StockChange")).toString(), Qt::ISODate);
    const QDate month = QDate(last.year(), last.month(), 1).addMonths(-1);
    gMonthFrom = month.toString(Qt::ISODate).toStdString();
    gMonthTo = month.addMonths(1).addDays(-1).toString(Qt::ISODate).toStdString();
    gLongFrom = QDate(first.year(), first.month(), 1).addMonths(1).toString(Qt::ISODate).toStdString();
    gPart = db::scalar(copyDb(), QStringLiteral("select P_ID from StockChange group by P_ID order by count(*) desc limit 1")).toString().toStdString();
    std::fprintf(stderr, "month %s..%s, long %s..%s, part %s\n", gMonthFrom.c_str(), gMonthTo.c_str(), gLongFrom.c_str(),
                 gMonthTo.c_str(), gPart.c_str());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
