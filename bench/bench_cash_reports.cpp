// The cash-flow reads on a large set (DREVOLA_BENCH_SET, made by drevola-sample): the account
// summary and statement for a month and for "所有", the business statement's all-time column and
// one month, the business report for a day and for a month. Each BM_X runs the service's
// statement through the project's query layer and reads every row; its BM_X_bare twin runs the
// best hand-written statement through the sqlite3 C API and reads the same rows. The set first
// takes the program's road at login (the indexes and statistics a set gains there); the windows'
// lists are read into the grid's rows afresh each iteration (no kept result).
#include "BenchSet.h"
#include "cashflow/BusinessReport.h"
#include "cashflow/BusinessStatement.h"
#include "cashflow/CashAccounts.h"
#include "core/Upgrade.h"
#include "platform/DateText.h"
#include "platform/Db.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/KeptRows.h"

#include <QCoreApplication>
#include <QSqlRecord>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>

namespace {

// The BENCHMARK lines register their cases before main starts, while these are still null dates.
// That does no harm, as the bodies read them only when run, after pickPeriods has filled them; a
// date must not be read at registration.
QDate gDay, gMonthFrom, gMonthTo;
// Start of the all-time ranges, which end at gDay. Project and twin are both given this same
// bound, so both leave out any movement dated earlier.
const QDate kAllFrom(2000, 1, 1);

// The latest day with movements: its day and its month.
void pickPeriods()
{
    // Only StockChange is asked, so a later entry in the cash or expense tables does not move the
    // periods.
    const QString last = db::scalar(benchset::projectDb(), QStringLiteral("select max(Date_Time) from StockChange")).toString();
    gDay = datetext::parse(last).date();
    gMonthFrom = QDate(gDay.year(), gDay.month(), 1);
    // One month on and one day back finds the last day whatever the month's length: a gDay of
    // 2024-02-10 gives 2024-02-01, then 2024-03-01, then 2024-02-29.
    gMonthTo = gMonthFrom.addMonths(1).addDays(-1);
}

// The rows as a window's grid takes them.
std::size_t readProject(benchmark::State& state, const masterdata::SearchQuery& q)
{
    // Dropping the kept result is housekeeping of the benchmark, so the clock stands still for it.
    // Without the call, a later iteration could be handed the rows of the one before and would no
    // longer measure a read.
    state.PauseTiming();
    grid::forgetKeptRows();
    state.ResumeTiming();
    // The model lives for one call only, so building it and tearing it down are both inside the
    // measured time.
    grid::RowsModel rows;
    rows.loadRows(benchset::projectDb(), db::RowsQuery(q.sql, q.args));
    return std::size_t(rows.rowCount());
}

// Prepares, binds, reads and finalizes on each call, so compiling the SQL is part of the twin's
// time. The arguments must match the statement's numbered parameters in order and count: one left
// unbound is NULL in SQLite, and a date comparison with NULL selects no row.
std::size_t readBare(const std::string& sql, const std::vector<std::string>& args)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(benchset::bareDb(), sql.c_str(), -1, &st, nullptr);
    // SQLite numbers parameters from 1, hence i + 1. One binding serves every place its number
    // appears, so two dates cover all arms of a union. Everything is bound as text, the substr
    // length of the report included, which SQLite converts to a number itself.
    for (std::size_t i = 0; i < args.size(); ++i)
        sqlite3_bind_text(st, int(i + 1), args[i].c_str(), -1, SQLITE_TRANSIENT);
    const std::size_t n = benchset::readAll(st);
    sqlite3_finalize(st);
    return n;
}

std::string text(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")).toStdString(); }
// An upper bound for text dates that may carry a time. "~" sorts after digits, blank, "-" and ":",
// so "2024-03-31 23:59:59" is below "2024-03-31~" and counted, while "2024-04-01" is above it and
// left out. A bare "2024-03-31" as the bound would lose the whole last day.
std::string end(const QDate& d) { return text(d) + "~"; }

// --- account summary

void BM_AccountSummaryMonth(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(readProject(state, cashflow::accountSummaryQuery(gMonthFrom, gMonthTo, QStringLiteral("所有"))));
}

// Each amount becomes a whole number of ten-thousandths before it is summed, so binary fractions
// do not pile up: 0.1 and 0.2 become 1000 and 2000, and 3000/10000.0 gives 0.3. The divisor must
// stay a real number, or the integer division would cut the decimals off. The arm on Settlement
// has no date condition, so an account without movements still gets its row. "union all" is needed
// because a plain union would merge equal amounts of one account.
const char* kSummaryBare =
    "select Settlement,sum(u)/10000.0 from ("
    "select Settlement,cast(round(-SF*10000) as integer) u from PJ_RK where Date_Time>=?1 and Date_Time<?2 "
    "union all select Settlement,cast(round(SS*10000) as integer) from PJ_CK where Date_Time>=?1 and Date_Time<?2 "
    "union all select Settlement,cast(round(S_Money*10000) as integer) from Settlement "
    "union all select mc,cast(round(je*10000) as integer) from Xj_Yh_jl where rq>=?1 and rq<?2 "
    "union all select Settlement,cast(round(case zt when 0 then -je else je end*10000) as integer) from Fy_Sr_jl "
    "where zt in (0,1) and rq>=?1 and rq<?2) group by Settlement";

void BM_AccountSummaryMonth_bare(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(readBare(kSummaryBare, {text(gMonthFrom), end(gMonthTo)}));
}

void BM_AccountSummaryAll(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(readProject(state, cashflow::accountSummaryQuery(kAllFrom, gDay, QStringLiteral("所有"))));
}

void BM_AccountSummaryAll_bare(benchmark::State& state)
{
    // The same statement as for the month with only the bounds widened, so the two cases differ in
    // the rows they cover and not in the SQL.
    for (auto _ : state)
        benchmark::DoNotOptimize(readBare(kSummaryBare, {text(kAllFrom), end(gDay)}));
}

// --- account statement of the first account

QString firstAccount() { return db::scalar(benchset::projectDb(), QStringLiteral("select Settlement from Settlement order by rowid")).toString(); }

// The arms are matched by position, so each must give seven columns, with '' where its table has
// nothing to offer. The first arm carries no dates: the account's opening row is listed for any
// period. Money received is positive and money paid negative, which is why SF and the je of zt 0
// change sign.
const char* kStatementBare =
    "select Settlement,'',S_Money,'','期初建账','','' from Settlement where Settlement=?3 "
    "union all select mc,rq,je,Personnel_Name,sm,bz,T_ID from Xj_Yh_jl where rq>=?1 and rq<?2 and mc=?3 "
    "union all select Settlement,Date_Time,-SF,Personnel_Name,Sm,bz,'' from PJ_RK where Date_Time>=?1 and Date_Time<?2 and Settlement=?3 "
    "union all select Settlement,Date_Time,SS,Personnel_Name,sm,bz,'' from PJ_CK where Date_Time>=?1 and Date_Time<?2 and Settlement=?3 "
    "union all select Settlement,rq,case zt when 0 then -je else je end,Personnel_Name,case zt when 0 then '费用支出' else '其它收入' end,"
    "bz,'' from Fy_Sr_jl where zt in (0,1) and rq>=?1 and rq<?2 and Settlement=?3";

void BM_AccountStatementMonth(benchmark::State& state)
{
    // Looked up ahead of the loop, so finding the account is not part of the measured time; the
    // twin does the same.
    const QString a = firstAccount();
    for (auto _ : state)
        benchmark::DoNotOptimize(readProject(state, cashflow::accountStatementQuery(gMonthFrom, gMonthTo, a)));
}

void BM_AccountStatementMonth_bare(benchmark::State& state)
{
    const std::string a = firstAccount().toStdString();
    for (auto _ : state)
        benchmark::DoNotOptimize(readBare(kStatementBare, {text(gMonthFrom), end(gMonthTo), a}));
}

void BM_AccountStatementAll(benchmark::State& state)
{
    const QString a = firstAccount();
    for (auto _ : state)
        benchmark::DoNotOptimize(readProject(state, cashflow::accountStatementQuery(kAllFrom, gDay, a)));
}

void BM_AccountStatementAll_bare(benchmark::State& state)
{
    const std::string a = firstAccount().toStdString();
    for (auto _ : state)
        benchmark::DoNotOptimize(readBare(kStatementBare, {text(kAllFrom), end(gDay), a}));
}

// --- business statement

const char* kFiguresBare =
    "select (select sum(YS_je-YH_je) from PJ_CK where Dj_zt in (1,2) and Date_Time>=?1 and Date_Time<?2),"
    "(select sum(YS_je-YH_je) from PJ_CK where Dj_zt=4 and Date_Time>=?1 and Date_Time<?2),"
    "(select sum(Dj*Sl) from StockChange where Zt=10 and Date_Time>=?1 and Date_Time<?2),"
    "(select sum((Y_CB-H_CB)*SL) from CB_Change where Y_CB>H_CB and Date_Time>=?1 and Date_Time<?2),"
    "(select sum((Dj-Cb)*abs(Sl)) from StockChange where Zt=3 and Date_Time>=?1 and Date_Time<?2),"
    "(select sum(je) from Fy_Sr_jl where zt=1 and rq>=?1 and rq<?2),"
    "(select sum(XS_CB) from PJ_CK where Dj_zt<>3 and Date_Time>=?1 and Date_Time<?2),"
    "(select sum(Dj*abs(Sl)) from StockChange where Zt=9 and Date_Time>=?1 and Date_Time<?2),"
    "(select sum((H_CB-Y_CB)*SL) from CB_Change where Y_CB<H_CB and Date_Time>=?1 and Date_Time<?2),"
    "(select sum(je) from Fy_Sr_jl where zt=0 and rq>=?1 and rq<?2)";

void BM_StatementAllTime(benchmark::State& state)
{
    // This call returns the figures themselves, so neither readProject nor a grid model takes
    // part.
    for (auto _ : state)
        benchmark::DoNotOptimize(cashflow::statementFigures(benchset::projectDb()));
}

void BM_StatementAllTime_bare(benchmark::State& state)
{
    // As text, "2024-03-01" lies between "0000" and "9999", so the statement with its date
    // conditions serves for all time too.
    for (auto _ : state)
        benchmark::DoNotOptimize(readBare(kFiguresBare, {"0000", "9999"}));
}

void BM_StatementMonth(benchmark::State& state)
{
    const QString month = gMonthFrom.toString(QStringLiteral("yyyy-MM"));
    for (auto _ : state)
        benchmark::DoNotOptimize(cashflow::statementFigures(benchset::projectDb(), month));
}

void BM_StatementMonth_bare(benchmark::State& state)
{
    const std::string month = gMonthFrom.toString(QStringLiteral("yyyy-MM")).toStdString();
    // The bare month works as a prefix: "2024-03-01" sorts after "2024-03", and "2024-03-31
    // 18:00:00" sorts before "2024-03~".
    for (auto _ : state)
        benchmark::DoNotOptimize(readBare(kFiguresBare, {month, month + "~"}));
}

// --- business report

const char* kReportBare =
    "select rq,sum(rk),sum(ck),sum(xs),sum(cb),sum(qk),sum(lr)+sum(bs)+sum(by_),sum(yh),sum(bs),sum(by_) from ("
    "select substr(Date_Time,1,?3) rq,sum(case when Zt in (1,2,3,8,10) then Dj*Sl else 0 end) rk,"
    "sum(case when Zt in (4,6,7,9) then Dj*dzl*abs(Sl) when Zt=5 then Dj*Sl else 0 end) ck,0 xs,0 cb,0 qk,0 lr,0 yh,"
    "sum(case when Zt=9 then Dj*Sl else 0 end) bs,sum(case when Zt=10 then Dj*Sl else 0 end) by_ "
    "from StockChange where Date_Time>=?1 and Date_Time<?2 and wx_zt<>1 group by 1 "
    "union all select substr(Date_Time,1,?3),0,0,sum(YS_je-YH_je),sum(XS_CB),sum(YS_je-SS_je-YH_je-YFK_JE),"
    "sum(YS_je-YH_je-XS_CB),sum(YH_je),0,0 from PJ_CK where Date_Time>=?1 and Date_Time<?2 and Dj_zt<>3 group by 1"
    ") group by rq";

void BM_ReportDay(benchmark::State& state)
{
    cashflow::ReportFilter f{false, gDay, gDay, {}};
    for (auto _ : state)
        benchmark::DoNotOptimize(readProject(state, cashflow::businessReportQuery(f)));
}

void BM_ReportDay_bare(benchmark::State& state)
{
    // The third argument is how many characters of Date_Time make the group: 10 turn "2024-03-15
    // 09:30:00" into "2024-03-15", one row a day, and 7 turn it into "2024-03", one row a month.
    for (auto _ : state)
        benchmark::DoNotOptimize(readBare(kReportBare, {text(gDay), end(gDay), "10"}));
}

void BM_ReportMonth(benchmark::State& state)
{
    // Both ends are the first of the month, not its first and last day as in the account cases.
    // The twin covers the month through its prefix.
    cashflow::ReportFilter f{true, gMonthFrom, gMonthFrom, {}};
    for (auto _ : state)
        benchmark::DoNotOptimize(readProject(state, cashflow::businessReportQuery(f)));
}

void BM_ReportMonth_bare(benchmark::State& state)
{
    const std::string month = gMonthFrom.toString(QStringLiteral("yyyy-MM")).toStdString();
    for (auto _ : state)
        benchmark::DoNotOptimize(readBare(kReportBare, {month, month + "~", "7"}));
}

} // namespace

// Cases run in the order registered by default, so each twin is reported right below the case it
// is measured against.
BENCHMARK(BM_AccountSummaryMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AccountSummaryMonth_bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AccountSummaryAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AccountSummaryAll_bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AccountStatementMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AccountStatementMonth_bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AccountStatementAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AccountStatementAll_bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatementAllTime)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatementAllTime_bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatementMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatementMonth_bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportDay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportDay_bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportMonth_bare)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (benchset::setPath().isEmpty()) {
        std::fputs("set DREVOLA_BENCH_SET to an account set made by drevola-sample\n", stderr);
        return 2;
    }
    // Has to come before the first measurement, since an index added here changes the time of
    // project and twin alike. The progress callback is left empty.
    upgrade::runPending(benchset::projectDb(), [](const QString&, const QString&) {});
    pickPeriods();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
