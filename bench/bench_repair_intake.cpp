// The repair intake's hot paths on a copy of the set named by DREVOLA_BENCH_SET, topped up outside
// the timing to 50,000 vehicles and 200,000 estimate rows (five-line estimates over 2025-2026):
// the plate-suffix lookup (newest estimate, then the vehicle), the estimate list of a month as the
// window's grid reads it, and
// a 20-line estimate and a 20-line parts issue saved with a durable commit (WAL,
// synchronous=FULL), the issue with goods allowed out short and with the stock test inside the
// transaction, among 2,000 open issue rows of the warehouse. Each against its _bare twin through
// the sqlite3 C API on a second copy: the saves write the same rows by hand, the estimate list
// reads the month's rows with a statement of its own and keeps one row per estimate itself.
#include "BenchSet.h"
#include "core/Upgrade.h"
#include "core/ledger/Context.h"
#include "platform/grid/DataGrid.h"
#include "repair/intake/RepairSheetData.h"
#include "repair/intake/RepairSheets.h"

#include <QCoreApplication>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <variant>
#include <vector>

namespace {

using benchset::exec;
using money::Money;
using money::Qty;

// The generated plates run up to B050000. The estimates and issue rows take their plates from the
// same range by modulo, so this number also sets how widely they are spread.
constexpr int kVehicles = 50000;
// Counts table rows, not estimates: at five rows each this makes 40,000 estimates.
constexpr int kEstimateRows = 200000;
// Used for the sheets, for the parts put into the warehouse and for the share of open issue rows
// that name those parts. An estimate splits it into ten part lines and ten labour lines.
constexpr int kLines = 20;
// Matches generated plates such as B012345 and B022345, so the lookups have several candidates and
// must choose one.
const QString kSuffix = QStringLiteral("2345");
// A number is free when no repair sheet and no ledger document names it.
constexpr const char* kTaken = "select exists(select 1 from Quotations where id=?1) or exists(select 1 from Pgd where id=?1) "
                               "or exists(select 1 from Lld where id=?1) or exists(select 1 from wx_fjz where id=?1 "
                               "or pgd_id=?1 or lld_id=?1)";
// Like kTaken it returns one row with 0 or 1 and uses ?1 throughout, so freeNumber can run both in
// the same way.
constexpr const char* kTakenLedger = "select exists(select 1 from StockChange where id=?1) or exists(select 1 from PJ_RK where id=?1) "
                                     "or exists(select 1 from PJ_CK where id=?1) or exists(select 1 from Del_pj where id=?1) "
                                     "or exists(select 1 from Del_StockChange where id=?1)";

// Stops the process with SQLite's message when the SQL does not fit the set, for instance when a
// column is absent. Callers can therefore use the result unchecked, and they finalize it
// themselves.
sqlite3_stmt* prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
        std::abort();
    }
    return st;
}

// SQLITE_TRANSIENT makes SQLite take its own copy. Callers pass literals that become temporary
// strings and are gone when this call returns.
void bindText(sqlite3_stmt* st, int i, const std::string& s) { sqlite3_bind_text(st, i, s.c_str(), int(s.size()), SQLITE_TRANSIENT); }

// The sheet number the twins allocate: the one after head's last, stepped past every number a
// sheet or a ledger document already holds.
std::string freeNumber(sqlite3_stmt* seq, sqlite3_stmt* taken, sqlite3_stmt* takenLedger, const std::string& head)
{
    // seq returns the largest last-four-digits among the ids that begin with head. Over no rows
    // max is NULL, which reads as 0, so a day's first number ends in 0001. If the last one is
    // GJ2027030201-0007, the search starts at 0008.
    bindText(seq, 1, head);
    sqlite3_step(seq);
    int next = sqlite3_column_int(seq, 0) + 1;
    sqlite3_reset(seq);
    for (;; ++next) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s01-%04d", head.c_str(), next);
        const std::string number = buf;
        bool used = false;
        // Both statements run for each candidate and both are reset, so they can be bound again
        // for the next one. A number is returned only when neither finds it.
        for (sqlite3_stmt* st : {taken, takenLedger}) {
            bindText(st, 1, number);
            sqlite3_step(st);
            used = used || sqlite3_column_int(st, 0) != 0;
            sqlite3_reset(st);
        }
        if (!used)
            return number;
    }
}

// Runs a statement whose result is not needed; a returned row counts as success, and an error ends
// the process. The reset makes the statement ready for the next line of a sheet but keeps its
// bindings, so callers bind each parameter again.
void run(sqlite3_stmt* st)
{
    if (sqlite3_step(st) != SQLITE_DONE && sqlite3_errcode(sqlite3_db_handle(st)) != SQLITE_ROW) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(sqlite3_db_handle(st)));
        std::abort();
    }
    sqlite3_reset(st);
}

// The copy, topped up once: vehicles "B" + six digits, estimates of five rows on them.
struct World {
    // Holds both database files, so its path has to exist before either is opened.
    QTemporaryDir dir;
    std::string path;
    // The program's connection, on the copy at path. The functions under test run on this one.
    QSqlDatabase db;
    // The twins' connection through the C API, on the second copy.
    sqlite3* bare = nullptr;
    QString customer, warehouse;
    QStringList parts; // kLines parts the warehouse holds
};

// Built at the first call and the same object afterwards. The order matters: copy the set, top it
// up, analyze, let the program's connection make its indexes, and only then make the second copy,
// so that both sides work on the same rows and indexes.
World& world()
{
    static World* w = [] {
        auto* w = new World;
        w->path = (w->dir.path() + QStringLiteral("/repair.db")).toStdString();
        sqlite3 *src = nullptr, *dst = nullptr;
        sqlite3_open_v2(benchset::setPath().toUtf8().constData(), &src, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_open(w->path.c_str(), &dst);
        sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
        sqlite3_backup_step(b, -1);
        sqlite3_backup_finish(b);
        sqlite3_close(src);
        exec(dst, "pragma journal_mode=WAL");
        // One transaction around the whole top-up. Without it each insert would commit by itself,
        // and a failure midway would leave some of them in the file.
        exec(dst, "begin");
        // "or ignore" leaves a row that already has this key as it is, so a set that brings the
        // same customer does not stop the run.
        exec(dst, "insert or ignore into CustomerBasic(C_ID,C_Name,C_ZT) values('BENCHK','压测维修客户','维修客户')");
        exec(dst, "insert or ignore into WareBasic(id,W_Name) values('BENCHW','压测仓库')");
        // Numbering starts after the number of vehicles already there: a set with 1,200 gets
        // B001201 to B050000, which makes 50,000 in all.
        exec(dst, "with recursive n(i) as (select (select count(*) from C_CarBasic)+1 union all select i+1 from n where i<" +
                      std::to_string(kVehicles) + ") insert into C_CarBasic(C_CarNO,C_ID,CarType,EngineNO,ShelfNO) "
                      "select printf('B%06d',i),'BENCHK','轿车','E','F' from n");
        // An empty table gets i from 0 to 39999, which is 40,000 estimates; 10,000 rows already
        // present take 2,000 off that. Dates repeat after 730 days and the running number after
        // 10,000, so no two of these estimates share an id. 7919 has no factor in common with
        // 50,000, which scatters the plates without repeats. The 99 before the dash keeps these
        // ids apart from the 01 that freeNumber writes.
        exec(dst, "with recursive n(i) as (select 0 union all select i+1 from n where i<" +
                      std::to_string((kEstimateRows - 1) / 5) + "-(select count(*) from Quotations)/5) "
                      "insert into Quotations(id,Date_Time,C_ID,C_Name,CarNO,C_Type,Personnel_Name,pj_je,wx_je,Other_je,P_ID,P_Name,"
                      "dj,sl,dzl,zje,wx_zt,XS_ZT,wxlb) select printf('GJ%s99-%04d',strftime('%Y%m%d',d),i%10000),d||' 10:00:00',"
                      "'BENCHK','压测维修客户',printf('B%06d',1+(i*7919)%" + std::to_string(kVehicles) + "),'轿车','张三',100,60,5,"
                      "'P'||k,'件',10,1,1,10,k>2,i%4,'保养' from (select i,date('2025-01-01','+'||(i%730)||' days') d from n) "
                      "cross join (select 0 k union all select 1 union all select 2 union all select 3 union all select 4)");
        // Settled issue rows stay in the table for good: 100,000 of them.
        exec(dst, "with recursive n(i) as (select 1 union all select i+1 from n where i<100000) "
                  "insert into Lld(id,Zt,Ztsm,P_ID,dj,sl,dzl,Date_Time,W_Name,DW_ID,Car_NO,cb,wx_zt) "
                  "select printf('LL%s99-%04d',strftime('%Y%m%d',date('2025-01-01','+'||(i%730)||' days')),i/730),11,'维修领料',"
                  "(select P_ID from PartBasic where rowid=1+i%500),10,1,1,'2025-01-01 10:00:00','压测仓库','BENCHK',"
                  "printf('B%06d',1+i%" + std::to_string(kVehicles) + "),8,1 from n");
        // Gives the warehouse up to 20 parts it does not hold yet, 1,000 of each at a cost of
        // 12.5. The issue sheets draw on these, and the open rows below look them up in Stock, so
        // the insert has to come first.
        exec(dst, "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) select '压测仓库',P_ID,1000,12.5 from PartBasic "
                  "where P_ID not in (select P_ID from Stock where W_Name='压测仓库') order by rowid limit " + std::to_string(kLines));
        // Vehicles still in the workshop: 2,000 open issue rows of the warehouse over 500 parts,
        // the sheet's own among them.
        exec(dst, "with recursive n(i) as (select 1 union all select i+1 from n where i<2000), "
                  "sheet(k,P_ID) as (select row_number() over (order by rowid)-1,P_ID from Stock where W_Name='压测仓库' "
                  "order by rowid limit " + std::to_string(kLines) + ") "
                  "insert into Lld(id,Zt,Ztsm,P_ID,dj,sl,dzl,Date_Time,W_Name,DW_ID,Car_NO,cb,wx_zt) "
                  "select printf('LL2026120198-%04d',i/4),11,'维修领料',coalesce((select P_ID from sheet where k=i%100),"
                  "(select P_ID from PartBasic where rowid=1+i%500)),10,1,1,'2026-12-01 10:00:00','压测仓库','BENCHK',"
                  "printf('B%06d',1+i%" + std::to_string(kVehicles) + "),8,0 from n");
        exec(dst, "commit");
        // Run after the commit, so the planner's statistics describe the table sizes the
        // benchmarks meet and not those of the original set.
        exec(dst, "analyze");
        sqlite3_close(dst);
        w->db = db::openSqlite(QStringLiteral("bench-repair"), QString::fromStdString(w->path));
        // The indexes the program makes sure of when it opens a set.
        upgrade::ensureIndexes(w->db);
        db::keepStatistics(w->db);
        // The twins work on a second copy, so that neither connection's reads hold back the
        // other's checkpoints.
        const std::string twin = (w->dir.path() + QStringLiteral("/repair-bare.db")).toStdString();
        // Read from the program's copy rather than from the source set, so the top-up and the
        // indexes made above come along. The program's connection may stay open meanwhile, since
        // this one only reads.
        sqlite3* from = nullptr;
        sqlite3_open_v2(w->path.c_str(), &from, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_open(twin.c_str(), &w->bare);
        sqlite3_backup* copy = sqlite3_backup_init(w->bare, "main", from, "main");
        sqlite3_backup_step(copy, -1);
        sqlite3_backup_finish(copy);
        sqlite3_close(from);
        exec(w->bare, "pragma journal_mode=WAL");
        // Set for each connection, as SQLite does not store it in the file; without it the twin's
        // commits might not wait for the disk in the same way.
        exec(w->bare, "pragma synchronous=FULL");
        // The caches the program's connection sizes for a set this large.
        exec(w->bare, "pragma cache_size=-65536");
        // Allows up to 1 GiB of the file to be read through a memory map. The negative cache size
        // above counts in KiB, so it stands for 64 MiB.
        exec(w->bare, "pragma mmap_size=1073741824");
        w->customer = QStringLiteral("BENCHK");
        w->warehouse = QStringLiteral("压测仓库");
        // The same order and limit as in the open issue rows above, so the sheet is made of
        // exactly the parts that other open sheets hold.
        QSqlQuery q = db::exec(w->db, QStringLiteral("select P_ID from Stock where W_Name='压测仓库' order by rowid limit %1").arg(kLines));
        while (q.next())
            w->parts << q.value(0).toString();
        return w;
    }();
    return *w;
}

// A context on the program's connection with the clock fixed at nine o'clock of the given day, so
// that sheets fall on a chosen date whenever the benchmark runs.
ledger::Context context(const QDate& day)
{
    ledger::Context ctx;
    ctx.db = world().db;
    ctx.operatorName = QStringLiteral("admin");
    ctx.operatorCode = QStringLiteral("01");
    // The default for the estimates; saveIssue20 sets its own value afterwards.
    ctx.params.fkc = true;
    // day is captured by value because the clock is called long after the reference parameter has
    // gone.
    ctx.clock = [day] { return QDateTime(day, QTime(9, 0)); };
    return ctx;
}

// ---- Plate lookup ------------------------------------------------------------------------------

void BM_PlateSuffixLookup(benchmark::State& state)
{
    // Fetched before the loop, so that a first call that builds the world is not timed.
    const QSqlDatabase db = world().db;
    for (auto _ : state) {
        auto e = repairintake::estimateByPlateEnd(db, kSuffix, repairintake::EstimateUse::Dispatch);
        auto v = repairintake::vehicleByPlateEnd(db, kSuffix);
        benchmark::DoNotOptimize(e);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_PlateSuffixLookup)->Unit(benchmark::kMillisecond);

void BM_PlateSuffixLookup_bare(benchmark::State& state)
{
    sqlite3* db = world().bare;
    // A negative start counts from the end of the text: for B012345 and "2345" the last four
    // characters are compared. XS_ZT was seeded as i % 4, so half of the generated estimates can
    // qualify; limit 1 keeps the one with the highest Auto_ID.
    sqlite3_stmt* e = prepare(db, "select id,CarNO from Quotations where XS_ZT in (0,2) and length(CarNO)>=length(?1) "
                                  "and substr(CarNO,-length(?1))=?1 collate nocase order by Auto_ID desc,CarNO limit 1");
    // The lookup by plate end again, but sorted by plate, so among several matches the lowest
    // plate is returned.
    sqlite3_stmt* v = prepare(db, "select C_CarNO,C_ID,CarType,EngineNO,ShelfNO from C_CarBasic where length(C_CarNO)>=length(?1) "
                                  "and substr(C_CarNO,-length(?1))=?1 collate nocase order by C_CarNO,rowid limit 1");
    const std::string suffix = kSuffix.toStdString();
    for (auto _ : state) {
        // One iteration is both lookups, as in the benchmark above, so the two times can be set
        // side by side.
        for (sqlite3_stmt* st : {e, v}) {
            bindText(st, 1, suffix);
            benchmark::DoNotOptimize(benchset::readAll(st));
            sqlite3_reset(st);
        }
    }
    sqlite3_finalize(e);
    sqlite3_finalize(v);
}
BENCHMARK(BM_PlateSuffixLookup_bare)->Unit(benchmark::kMillisecond);

// A suffix no plate has: both lookups read every row.
void BM_PlateSuffixMiss(benchmark::State& state)
{
    const QSqlDatabase db = world().db;
    for (auto _ : state) {
        // Generated plates are a B and digits, so none of them ends in ZZ9. With no match, limit 1
        // cannot end the search early.
        auto e = repairintake::estimateByPlateEnd(db, QStringLiteral("ZZ9"), repairintake::EstimateUse::Dispatch);
        auto v = repairintake::vehicleByPlateEnd(db, QStringLiteral("ZZ9"));
        benchmark::DoNotOptimize(e);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_PlateSuffixMiss)->Unit(benchmark::kMillisecond);

void BM_PlateSuffixMiss_bare(benchmark::State& state)
{
    sqlite3* db = world().bare;
    sqlite3_stmt* e = prepare(db, "select id,CarNO from Quotations where XS_ZT in (0,2) and length(CarNO)>=length(?1) "
                                  "and substr(CarNO,-length(?1))=?1 collate nocase order by Auto_ID desc,CarNO limit 1");
    sqlite3_stmt* v = prepare(db, "select C_CarNO,C_ID,CarType,EngineNO,ShelfNO from C_CarBasic where length(C_CarNO)>=length(?1) "
                                  "and substr(C_CarNO,-length(?1))=?1 collate nocase order by C_CarNO,rowid limit 1");
    for (auto _ : state) {
        for (sqlite3_stmt* st : {e, v}) {
            // Bound again each time as a lookup would do it, even though the suffix stays the
            // same.
            bindText(st, 1, "ZZ9");
            benchmark::DoNotOptimize(benchset::readAll(st));
            sqlite3_reset(st);
        }
    }
    sqlite3_finalize(e);
    sqlite3_finalize(v);
}
BENCHMARK(BM_PlateSuffixMiss_bare)->Unit(benchmark::kMillisecond);

// ---- Estimate list of a month ------------------------------------------------------------------

void BM_EstimateMonth(benchmark::State& state)
{
    const QSqlDatabase db = world().db;
    const repairintake::EstimateFilter f{QDate(2026, 6, 1), QDate(2026, 6, 30), {}, {}};
    std::size_t rows = 0;
    // One model serves all iterations, so the time includes replacing the rows of the previous
    // load, as when a window refreshes.
    grid::RowsModel model;
    for (auto _ : state) {
        // As the window fills its grid: the rows read through the connection's SQLite handle.
        const masterdata::SearchQuery q = repairintake::estimateListQuery(f);
        // The query is built anew inside the loop, so its cost counts as part of filling the grid.
        model.loadRows(db, db::RowsQuery(q.sql, q.args));
        rows = std::size_t(model.rowCount());
        // Each cell is read once, so the time covers handing out the values and not only loading
        // them.
        for (int r = 0; r < model.rowCount(); ++r)
            for (int c = 0; c < model.columnCount(); ++c)
                benchmark::DoNotOptimize(model.data(model.index(r, c)));
    }
    // Shown beside the time, so that the count can be held against the twin's.
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_EstimateMonth)->Unit(benchmark::kMillisecond);

// The twin's own statement: the month's estimate rows along the date index, each number's first
// row kept (its lines repeat the header), then ordered by date and number, newest first, in plain
// C++; every value read as the column's own type.
struct EstimateRow {
    // Kept apart from the other values because the sort needs both of them.
    std::string id, dateTime;
    // Indexed by column number. Places 0 and 1 stay empty, since those columns are held above, and
    // a NULL leaves its place empty too.
    std::vector<std::variant<std::monostate, long long, double, std::string>> values;
};

// Expects the id in column 0 and the date in column 1, both as text that is not NULL, and takes
// from as inclusive and to as exclusive. The statement is reset at the end, so it can be used
// again in the next iteration.
std::vector<EstimateRow> estimatesBare(sqlite3_stmt* st, const std::string& from, const std::string& to)
{
    bindText(st, 1, from);
    bindText(st, 2, to);
    std::vector<EstimateRow> rows;
    std::unordered_set<std::string> seen;
    const int cols = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::string id(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), std::size_t(sqlite3_column_bytes(st, 0)));
        // The insert fails for an id met before, which drops the further lines of an estimate
        // before anything else of the row is read. Five generated rows thus give one entry.
        if (!seen.insert(id).second)
            continue;
        EstimateRow& r = rows.emplace_back();
        r.id = std::move(id);
        r.dateTime.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), std::size_t(sqlite3_column_bytes(st, 1)));
        // Sized to the full column count, so that c can be used as the index without an offset.
        r.values.resize(std::size_t(cols));
        for (int c = 2; c < cols; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: r.values[std::size_t(c)] = sqlite3_column_int64(st, c); break;
            case SQLITE_FLOAT: r.values[std::size_t(c)] = sqlite3_column_double(st, c); break;
            case SQLITE_NULL: break;
            default:
                r.values[std::size_t(c)] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                                       std::size_t(sqlite3_column_bytes(st, c)));
            }
        }
    }
    sqlite3_reset(st);
    // The dates are text with the year first, so comparing strings compares times. Generated
    // estimates all carry 10:00:00, so within a day the id decides; ids are unique after the
    // filter above, which leaves no ties.
    std::sort(rows.begin(), rows.end(), [](const EstimateRow& a, const EstimateRow& b) {
        return a.dateTime != b.dateTime ? a.dateTime > b.dateTime : a.id > b.id;
    });
    return rows;
}

void BM_EstimateMonth_bare(benchmark::State& state)
{
    sqlite3* db = world().bare;
    sqlite3_stmt* st = prepare(db, "select id,Date_Time,C_ID,C_Name,CarNO,C_Type,Fault,Personnel_Name,PJ_je,WX_je,Other_je,"
                                   "round(ifnull(PJ_je,0)+ifnull(WX_je,0)+ifnull(Other_je,0),4),C_Linkman,C_Tel,wxlb,"
                                   "Begin_Date_Time,End_Date_Time,yl,lcs,sxr_Tel,gzms,fdjh,cjh,XS_ZT,bz from Quotations "
                                   "where Date_Time>=?1 and Date_Time<?2");
    // The twin lists the estimates the window lists, in its order.
    {
        const masterdata::SearchQuery q = repairintake::estimateListQuery({QDate(2026, 6, 1), QDate(2026, 6, 30), {}, {}});
        grid::RowsModel model;
        model.loadRows(world().db, db::RowsQuery(q.sql, q.args));
        // The upper bound ends in "~", which sorts after the space that follows the date.
        // "2026-06-30 10:00:00" is therefore below it and included, while "2026-07-01" is not.
        const std::vector<EstimateRow> twin = estimatesBare(st, "2026-06-01", "2026-06-30~");
        // The counts are compared first, so the loop can index twin by the model's row without
        // running past its end. The id is expected in the model's first column.
        bool same = std::size_t(model.rowCount()) == twin.size();
        for (int r = 0; same && r < model.rowCount(); ++r)
            same = model.data(model.index(r, 0)).toString().toStdString() == twin[std::size_t(r)].id;
        if (!same) {
            // A twin that lists other rows, or the same ones in another order, would give a time
            // that says nothing, so it is reported as an error and not measured. The statement is
            // finalized here because the return skips the end of the function.
            state.SkipWithError("the twin's estimates are not the window's");
            sqlite3_finalize(st);
            return;
        }
    }
    std::size_t rows = 0;
    for (auto _ : state)
        rows = estimatesBare(st, "2026-06-01", "2026-06-30~").size();
    state.counters["rows"] = double(rows);
    sqlite3_finalize(st);
}
BENCHMARK(BM_EstimateMonth_bare)->Unit(benchmark::kMillisecond);

// ---- A 20-line estimate ------------------------------------------------------------------------

repairintake::EstimateDoc estimate(const QDate& day)
{
    repairintake::EstimateDoc d;
    d.date = day;
    d.customerId = world().customer;
    d.customerName = QStringLiteral("压测维修客户");
    d.plate = QStringLiteral("B000042");
    d.handler = QStringLiteral("张三");
    d.category = QStringLiteral("保养");
    d.mileage = 12000;
    d.fuel = QStringLiteral("半箱");
    for (int i = 0; i < kLines / 2; ++i) {
        // value(i) gives an empty string when the warehouse holds fewer parts than asked for,
        // where indexing would go out of range.
        d.parts.append({world().parts.value(i), QStringLiteral("件"), QStringLiteral("个"), Money::fromInt(10), Qty::fromInt(2),
                        Money::fromInt(1), Money::fromInt(20), {}});
        d.labour.append({QStringLiteral("R%1").arg(i), QStringLiteral("工"), Money::fromInt(40), Money::fromInt(1), Qty::fromInt(1),
                         Money::fromInt(40), {}});
    }
    return d;
}

void BM_SaveEstimate20(benchmark::State& state)
{
    const QDate day(2027, 3, 1);
    const ledger::Context ctx = context(day);
    // Built once before the loop: the save is measured, not the filling in of the document. Each
    // iteration saves the same content as a new sheet, so the table grows by 20 rows a time.
    const repairintake::EstimateDoc d = estimate(day);
    for (auto _ : state)
        benchmark::DoNotOptimize(repairintake::saveEstimate(ctx, d));
}
BENCHMARK(BM_SaveEstimate20)->Unit(benchmark::kMillisecond);

// Goes through a save by hand: read customer and vehicle, find a number, insert 20 rows, update
// the vehicle, commit. The statements are prepared once and reused, so preparing them is not in
// the time.
void BM_SaveEstimate20_bare(benchmark::State& state)
{
    sqlite3* db = world().bare;
    sqlite3_stmt* customer = prepare(db, "select C_Name from CustomerBasic where C_ID=?1");
    sqlite3_stmt* vehicle = prepare(db, "select exists(select 1 from C_CarBasic where C_CarNO=?1)");
    // The upper bound ?1||'~' sorts after any digits or dash that follow head, so the range takes
    // in all ids of that day and nothing of the next.
    sqlite3_stmt* seq = prepare(db, "select max(cast(substr(id,-4) as integer)) from Quotations where id>=?1 and id<?1||'~'");
    sqlite3_stmt* taken = prepare(db, kTaken);
    sqlite3_stmt* takenLedger = prepare(db, kTakenLedger);
    sqlite3_stmt* insert = prepare(
        db, "insert into Quotations(id,Date_Time,C_ID,C_Name,C_Linkman,C_Tel,CarNO,C_Type,Fault,Other_je,bz,Personnel_Name,P_ID,"
            "P_Name,P_Unit,dj,sl,zje,Replace_ZT,P_bz,WX_ZT,PJ_je,WX_je,wxlb,Begin_Date_Time,End_Date_Time,yl,lcs,sxr_Tel,gzms,fdjh,"
            "cjh,XS_ZT,dzl) values(?1,?2,?3,?4,'','',?5,'','',0,'',?6,?7,?8,?9,?10,?11,?12,0,'',?13,?14,?15,?16,'','',?17,?18,'','',"
            "'','',0,1)");
    sqlite3_stmt* car = prepare(db, "update C_CarBasic set c_yl=?1,c_lcs=?2 where C_CarNO=?3");
    // The date in the number and the Date_Time bound below have to name the same day, 2 March
    // 2027.
    const std::string head = "GJ20270302";
    std::vector<std::string> codes;
    for (const QString& p : world().parts)
        codes.push_back(p.toStdString());
    for (auto _ : state) {
        // The write lock is taken before the highest number is read. Otherwise another writer
        // could take the same number between the search and the insert.
        exec(db, "begin immediate");
        bindText(customer, 1, "BENCHK");
        benchset::readAll(customer);
        sqlite3_reset(customer);
        bindText(vehicle, 1, "B000042");
        benchset::readAll(vehicle);
        sqlite3_reset(vehicle);
        const std::string number = freeNumber(seq, taken, takenLedger, head);
        for (int i = 0; i < kLines; ++i) {
            const bool labour = i >= kLines / 2;
            bindText(insert, 1, number);
            bindText(insert, 2, "2027-03-02 09:00:00");
            bindText(insert, 3, "BENCHK");
            bindText(insert, 4, "压测维修客户");
            bindText(insert, 5, "B000042");
            bindText(insert, 6, "张三");
            // The remainder wraps round when the warehouse holds fewer than 20 parts, but at least
            // one is needed. Labour lines take their codes from the same list.
            bindText(insert, 7, codes.at(std::size_t(i % codes.size())));
            bindText(insert, 8, "件");
            bindText(insert, 9, labour ? "" : "个");
            sqlite3_bind_double(insert, 10, labour ? 40 : 10);
            sqlite3_bind_double(insert, 11, labour ? 1 : 2);
            sqlite3_bind_double(insert, 12, labour ? 40 : 20);
            sqlite3_bind_int(insert, 13, labour ? 1 : 0);
            // The totals of the whole estimate, 10 * 20 and 10 * 40, are repeated on each of its
            // rows. Header values being stored this way is why estimatesBare can keep just one row
            // per id.
            sqlite3_bind_double(insert, 14, 200);
            sqlite3_bind_double(insert, 15, 400);
            bindText(insert, 16, "保养");
            bindText(insert, 17, "半箱");
            sqlite3_bind_int(insert, 18, 12000);
            run(insert);
        }
        // The vehicle takes over the fuel level and mileage of the sheet within the same
        // transaction, so the two are saved together or not at all.
        bindText(car, 1, "半箱");
        bindText(car, 2, "12000");
        bindText(car, 3, "B000042");
        run(car);
        exec(db, "commit");
    }
    for (sqlite3_stmt* st : {customer, vehicle, seq, taken, takenLedger, insert, car})
        sqlite3_finalize(st);
}
BENCHMARK(BM_SaveEstimate20_bare)->Unit(benchmark::kMillisecond);

// ---- A 20-line parts issue ---------------------------------------------------------------------

// fkc: goods may go out short (no stock test inside the transaction); without it the save tests
// the sheet's parts against the stock less the other open sheets. Each timed save meets the same
// open rows: its own are settled outside the timing, as the settlement would.
void saveIssue20(benchmark::State& state, bool fkc)
{
    // The two variants work on different days, 3 and 5 March, so each has its own run of sheet
    // numbers and does not start behind those of the other.
    const QDate day(2027, 3, fkc ? 3 : 5);
    ledger::Context ctx = context(day);
    // Replaces the value that context() sets, and so decides whether the stock test takes place.
    ctx.params.fkc = fkc;
    repairintake::IssueDoc d;
    d.date = day;
    d.customerId = world().customer;
    d.warehouse = world().warehouse;
    d.handler = QStringLiteral("张三");
    d.plate = QStringLiteral("B000042");
    // One line per part with a quantity of 1, so a save asks for one unit of each.
    for (const QString& part : world().parts)
        d.lines.append({part, QStringLiteral("件"), Money::fromInt(30), Qty::fromInt(1), Money::fromInt(1), {}});
    for (auto _ : state) {
        const repairintake::SheetSaved saved = repairintake::saveIssue(ctx, d);
        state.PauseTiming();
        // Left open, the sheets would add 20 open rows per save and hold one more unit of each
        // part. Against a stock of 1,000 with 20 units held, the stock test would have nothing
        // left after 980 saves.
        db::exec(world().db, QStringLiteral("update Lld set wx_zt=1 where id=:v0"), {saved.number});
        state.ResumeTiming();
    }
}

// BENCHMARK registers a function that takes only the state, so each value of fkc has a small
// wrapper and its own line in the results.
void BM_SaveIssue20(benchmark::State& state) { saveIssue20(state, true); }
BENCHMARK(BM_SaveIssue20)->Unit(benchmark::kMillisecond);

void BM_SaveIssue20StockTest(benchmark::State& state) { saveIssue20(state, false); }
BENCHMARK(BM_SaveIssue20StockTest)->Unit(benchmark::kMillisecond);

void saveIssue20Bare(benchmark::State& state, bool fkc)
{
    sqlite3* db = world().bare;
    sqlite3_stmt* customer = prepare(db, "select C_Name from CustomerBasic where C_ID=?1");
    // The sheet's parts as one JSON array, as the save binds them.
    std::string codes = "[";
    // A comma goes before each code but the first: the text is longer than the opening bracket as
    // soon as one code is in it. With no parts the result is "[]", which matches nothing.
    for (const QString& p : world().parts)
        codes += (codes.size() > 1 ? ",\"" : "\"") + p.toStdString() + "\"";
    codes += "]";
    // The order decides the cost when a part has several rows in the warehouse: costOf overwrites,
    // so the row read last, the one with the lowest id, wins.
    sqlite3_stmt* stock = prepare(db, "select P_ID,Part_SL,Part_CB from Stock where W_Name=?1 and P_ID in (select value from "
                                      "json_each(?2)) order by id desc");
    // Counts only open sheets. The rows that the twin settles after each save drop out, so the
    // sums stay the same from one iteration to the next.
    sqlite3_stmt* held = prepare(db, "select P_ID,sum(sl) from Lld where wx_zt=0 and W_Name=?1 and P_ID in (select value from "
                                     "json_each(?2)) and Zt=11 and id<>'' group by P_ID");
    sqlite3_stmt* seq = prepare(db, "select max(cast(substr(id,-4) as integer)) from Lld where Zt=11 and id>=?1 and id<?1||'~'");
    sqlite3_stmt* taken = prepare(db, kTaken);
    sqlite3_stmt* takenLedger = prepare(db, kTakenLedger);
    sqlite3_stmt* insert = prepare(db, "insert into Lld(id,Zt,Ztsm,P_ID,dj,sl,dzl,Date_Time,U_Name,W_Name,DW_ID,DW_Name,Personnel_Name,"
                                       "bz,Car_NO,InvoiceNO,cb,CType,wx_zt) values(?1,11,'维修领料',?2,30,1,1,?3,'admin',?4,'BENCHK',"
                                       "'压测维修客户','张三','','B000042','',?5,'',0)");
    sqlite3_stmt* settle = prepare(db, "update Lld set wx_zt=1 where id=?1");
    // Each head carries the day of the Date_Time bound in the insert, 4 March with fkc and 6 March
    // without, so the two variants number their sheets separately.
    const std::string head = fkc ? "LL20270304" : "LL20270306", warehouse = world().warehouse.toStdString();
    std::vector<std::string> parts;
    for (const QString& p : world().parts)
        parts.push_back(p.toStdString());
    // Runs parallel to parts: costs[i] is the cost of parts[i], and the insert loop relies on
    // that.
    std::vector<double> costs(parts.size());
    // Compares without regard to ASCII case, so a code that Stock spells in other letters still
    // finds its line. The loop does not stop at the first hit, so codes that differ only in case
    // get the same cost.
    const auto costOf = [&](const char* code, double cb) {
        for (std::size_t i = 0; i < parts.size(); ++i)
            if (sqlite3_stricmp(parts[i].c_str(), code) == 0)
                costs[i] = cb;
    };
    for (auto _ : state) {
        exec(db, "begin immediate");
        bindText(customer, 1, "BENCHK");
        benchset::readAll(customer);
        sqlite3_reset(customer);
        // The line's price stands for the cost of a part without a row in the warehouse.
        std::fill(costs.begin(), costs.end(), 30.0);
        bindText(stock, 1, warehouse);
        bindText(stock, 2, codes);
        // Only the code and the cost are used. The text pointer is valid until the next step, and
        // costOf is done with it by then.
        while (sqlite3_step(stock) == SQLITE_ROW)
            costOf(reinterpret_cast<const char*>(sqlite3_column_text(stock, 0)), sqlite3_column_double(stock, 2));
        sqlite3_reset(stock);
        // Only the variant with the stock test reads what other open sheets hold, which is its
        // extra work over the other one. Nothing after it depends on the sums.
        if (!fkc) {
            bindText(held, 1, warehouse);
            bindText(held, 2, codes);
            benchset::readAll(held);
            sqlite3_reset(held);
        }
        // Searched for inside the transaction, so the number stays free until the rows that use it
        // are committed.
        const std::string number = freeNumber(seq, taken, takenLedger, head);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            bindText(insert, 1, number);
            bindText(insert, 2, parts[i]);
            bindText(insert, 3, fkc ? "2027-03-04 09:00:00" : "2027-03-06 09:00:00");
            bindText(insert, 4, warehouse);
            sqlite3_bind_double(insert, 5, costs[i]);
            run(insert);
        }
        exec(db, "commit");
        // The update commits by itself, and durably, so leaving it in the time would add a second
        // commit to the one being measured.
        state.PauseTiming();
        bindText(settle, 1, number);
        run(settle);
        state.ResumeTiming();
    }
    for (sqlite3_stmt* st : {customer, stock, held, seq, taken, takenLedger, insert, settle})
        sqlite3_finalize(st);
}

void BM_SaveIssue20_bare(benchmark::State& state) { saveIssue20Bare(state, true); }
BENCHMARK(BM_SaveIssue20_bare)->Unit(benchmark::kMillisecond);

// Differs from the twin above by the read of the held sums and by its own day; the rows written
// are otherwise alike.
void BM_SaveIssue20StockTest_bare(benchmark::State& state) { saveIssue20Bare(state, false); }
BENCHMARK(BM_SaveIssue20StockTest_bare)->Unit(benchmark::kMillisecond);

} // namespace

// The callback tests the path before it calls world(), which would otherwise try to copy from an
// empty one. Building the world here also makes a failed top-up show before any benchmark has
// started.
int main(int argc, char** argv)
{
    return benchset::runBenchmarks(argc, argv, [] {
        if (benchset::setPath().isEmpty())
            return false;
        world();
        return true;
    });
}
