// Stocktakes on a large set (DREVOLA_BENCH_SET), each against its bare twin through the sqlite3
// C API on a copy of its own: a sheet from the stock of the set's fullest warehouse (brought to
// 20,000 stocked parts), and posting a 5,000-line sheet durably (WAL, synchronous=FULL), counts a third
// below, a third equal and a third above the book figure; importing 5,000 counted rows of a
// workbook onto a sheet (cells given in memory, one transaction a row as the import runs them).
#include "BenchSet.h"
#include "inventory/Stocktake.h"
#include "inventory/StocktakeImport.h"
#include "platform/Db.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace st = inventory::stocktake;

namespace {

// Times three stocktake operations through the project's code and again through hand-written SQL.
// A case copies the set, opens it and fills the warehouse once, in function-local statics, then
// loops; writing a sheet to post and clearing lines away happen with the timer paused. The copies
// outlive a single call of the case, so the round counters run on as well instead of starting
// again with numbers already used. The project's cases do their untimed writes on the very
// connection they measure.
constexpr int kSheetLines = 5000;
constexpr int kStocked = 20000; // the warehouse's stocked parts, the sheet from stock's size

QString copyOfSet(const char* name) { return benchset::scratchCopy(benchset::setPath(), name); }

// One prepared statement, finalized when the object goes. Parameter numbers start at 1 as in
// SQLite, and the binders return the object so that a call can bind and step in one chain. The
// object owns its statement: hand it on by reference, since a copy would finalize the same
// statement again.
struct Stmt {
    sqlite3_stmt* s = nullptr;
    Stmt(sqlite3* h, const char* sql) { sqlite3_prepare_v2(h, sql, -1, &s, nullptr); }
    ~Stmt() { sqlite3_finalize(s); }
    // SQLITE_TRANSIENT makes SQLite take its own copy, so v may be a temporary that is gone before
    // the step. The length is in bytes, not characters.
    Stmt& text(int i, const std::string& v) { sqlite3_bind_text(s, i, v.c_str(), int(v.size()), SQLITE_TRANSIENT); return *this; }
    Stmt& real(int i, double v) { sqlite3_bind_double(s, i, v); return *this; }
    Stmt& integer(int i, long long v) { sqlite3_bind_int64(s, i, v); return *this; }
    int step() { return sqlite3_step(s); }
    // A statement must be reset before it can be bound again, and a select left on a row would
    // keep its read open past the commit. sqlite3_reset alone keeps the old values; clearing them
    // turns each parameter back to null.
    void reset() { sqlite3_reset(s); sqlite3_clear_bindings(s); }
};

void exec(sqlite3* h, const char* sql) { sqlite3_exec(h, sql, nullptr, nullptr, nullptr); }

// The handle under the project's connection. The setup between rounds writes through it, as the
// program's one connection would: a commit on another connection makes SQLite drop this one's
// memory map, and every page read after it faults in again.
sqlite3* handleOf(const QSqlDatabase& db) { return *static_cast<sqlite3* const*>(db.driver()->handle().constData()); }

sqlite3* openBare(const QString& path) { return benchset::openDurable(path); }

void topUp(sqlite3* h, const std::string& warehouse, int n);

// Picks the warehouse with the most stock rows and tops it up before giving its name, so callers
// get one that is ready for use. A set with no stock rows gives an empty name.
std::string firstWarehouse(sqlite3* h)
{
    Stmt q(h, "select W_Name from Stock group by W_Name order by count(*) desc limit 1");
    std::string w = q.step() == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(q.s, 0)) : std::string();
    topUp(h, w, kStocked);
    return w;
}

// Brings the warehouse to n stocked parts (10 each at the part's last purchase price) where the
// set has fewer; the set needs n parts.
void topUp(sqlite3* h, const std::string& warehouse, int n)
{
    // The limit is what is still missing: with 12,000 rows there and n at 20,000, 8,000 are added.
    // max(0, ...) matters because SQLite reads a negative limit as no limit, which would add every
    // remaining part to a warehouse already above n.
    Stmt q(h, "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) select ?1,P_ID,10,Lately_PurchasePrice from PartBasic p "
              "where not exists(select 1 from Stock s where s.W_Name=?1 and s.P_ID=p.P_ID) "
              "limit max(0,?2-(select count(*) from Stock where W_Name=?1))");
    q.text(1, warehouse).integer(2, n).step();
}

// An open sheet of kSheetLines lines of the warehouse's stock under number, written with SQL.
void writeSheet(sqlite3* h, const std::string& warehouse, const std::string& number)
{
    // abs(random())%3 is 0, 1 or 2, so a book figure of 10 is counted as 9, 10 or 11; max keeps a
    // part with no stock from a count of -1. The book figure is read from Stock at this moment, so
    // a sheet written after an earlier posting again differs by at most one from the current
    // stock.
    Stmt ins(h, "insert into StockPD(W_Name,P_ID,P_Name,P_Unit,P_Type,Part_SL,Part_CB,PD_SL,PDZT,Date_Time,pd_id,Personnel_Name) "
                "select s.W_Name,s.P_ID,p.P_Name,p.P_Unit,p.P_Type,s.Part_SL,s.Part_CB,max(0,s.Part_SL+(abs(random())%3)-1),0,"
                "'2031-04-01',?2,'盘点员' from Stock s join PartBasic p on p.P_ID=s.P_ID where s.W_Name=?1 limit ?3");
    ins.text(1, warehouse).text(2, number).integer(3, kSheetLines).step();
}

// Shared by the posting and import cases and never set back, because the benchmark library may
// call a case several times while it looks for the number of rounds.
int gRound = 0;
// Counting from 1000 keeps the suffix at four digits: the first number is PD20310401101000, the
// next ends in 1001.
std::string nextNumber() { return "PD2031040110" + std::to_string(1000 + gRound++).substr(0, 4); }

// Gives the operation a clock standing still at 08:00:00 plus seven seconds a round, so round 3
// runs at 08:00:21 whatever the real time is. The lambda holds the time by value, as the context
// outlives this function's locals.
ledger::Context contextOn(const QSqlDatabase& db, int round)
{
    ledger::Context ctx;
    ctx.db = db;
    ctx.operatorName = QStringLiteral("admin");
    ctx.operatorCode = QStringLiteral("01");
    const QDateTime at(QDate(2031, 4, 1), QTime(8, 0, 0).addSecs(round * 7));
    ctx.clock = [at] { return at; };
    return ctx;
}

void BM_PostStocktake5000(benchmark::State& state)
{
    if (benchset::setPath().isEmpty())
        return state.SkipWithError("DREVOLA_BENCH_SET is not set");
    // Statics, so that repeated calls of the case reuse one copy and one connection and the
    // topping up is done once. They stand after the check above, so nothing is copied when no set
    // is named.
    static const QString path = copyOfSet("post.db");
    static const QSqlDatabase db = db::openSqlite(QStringLiteral("post"), path);
    // Borrowed from the Qt connection, which stays its owner: it must not be closed here.
    static sqlite3* own = handleOf(db);
    static const std::string warehouse = firstWarehouse(own);
    static int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string number = nextNumber();
        writeSheet(own, warehouse, number);
        // Has to name the same warehouse, date and number that writeSheet has just stored, or the
        // posting would be asked for another sheet.
        const st::Sheet sheet{QString::fromStdString(warehouse), QDate(2031, 4, 1), QString::fromStdString(number)};
        state.ResumeTiming();
        try {
            benchmark::DoNotOptimize(st::post(contextOn(db, round++), sheet, QStringLiteral("盘点员"), {}, {}));
        } catch (const db::DbError& e) {
            // A failed posting ends the case with the database's message, so no later round adds
            // the time of a failure to the result.
            state.SkipWithError(e.text().toStdString().c_str());
            break;
        }
    }
}

// Posts by hand in one transaction: reads the open lines, adds up those of the same part, sets the
// stock and writes a movement where the count differs, marks the lines posted and adds the
// movements to the monthly totals. The statements are prepared before the loop, so their
// preparation is not timed.
void BM_PostStocktake5000_bare(benchmark::State& state)
{
    if (benchset::setPath().isEmpty())
        return state.SkipWithError("DREVOLA_BENCH_SET is not set");
    static sqlite3* h = openBare(copyOfSet("post-bare.db"));
    static const std::string warehouse = firstWarehouse(h);
    {
        Stmt lines(h, "select id,P_ID,PD_SL,Part_CB from StockPD where W_Name=?1 and pd_id=?2 and PDZT=0 order by id");
        Stmt taken(h, "select exists(select 1 from StockChange where id=?1)");
        Stmt stock(h, "select Part_SL from Stock where W_Name=?1 and P_ID=?2");
        Stmt set(h, "update Stock set Part_SL=?1 where W_Name=?2 and P_ID=?3");
        Stmt move(h, "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,KC_sl,Date_Time,U_Name,W_Name,DW_ID,DW_Name,"
                     "Personnel_Name,Settlement,bz) values(?1,?2,?3,?4,?5,?6,?5,?7,?8,'admin',?9,'','','盘点员','','')");
        Stmt mark(h, "update StockPD set PDZT=1,U_Name='admin',Personnel_Name='盘点员',PD_FW='',PD_BZ='' where id=?1 and PDZT=0");
        // The monthly movement totals every posting keeps, added from the rows just written.
        Stmt totals(h, "insert into StockMonth(P_ID,W_Name,Ym,Zt,n,sl,asl,djsl,djasl,dzlsl,dzlasl,cbsl,cbasl) "
                       "select P_ID,W_Name,substr(Date_Time,1,7),Zt,count(*),total(Sl),total(abs(Sl)),total(Dj*Sl),"
                       "total(Dj*abs(Sl)),total(Dj*Sl*dzl),total(Dj*abs(Sl)*dzl),total(Cb*Sl),total(Cb*abs(Sl)) "
                       "from StockChange where id in (?1,?2) group by 1,2,3,4 "
                       "on conflict(Ym,W_Name,P_ID,Zt) do update set n=n+excluded.n,sl=sl+excluded.sl,asl=asl+excluded.asl,"
                       "djsl=djsl+excluded.djsl,djasl=djasl+excluded.djasl,dzlsl=dzlsl+excluded.dzlsl,"
                       "dzlasl=dzlasl+excluded.dzlasl,cbsl=cbsl+excluded.cbsl,cbasl=cbasl+excluded.cbasl");
        // Must run on between calls: the totals statement picks movements by document number, so a
        // stamp used twice would add the older rows a second time.
        static int round = 0;
        for (auto _ : state) {
            state.PauseTiming();
            const std::string number = nextNumber();
            writeSheet(h, warehouse, number);
            state.ResumeTiming();
            // Takes the write lock at once rather than at the first update, so the figures read
            // below cannot be changed by another connection before they are written.
            exec(h, "begin immediate");
            // The end is a running number and not a time of day: round 0 gives 80000, round 9
            // gives 80063.
            const std::string stamp = "203104010" + std::to_string(80000 + round++ * 7);
            const std::string bs = "BS" + stamp, by = "BY" + stamp;
            // Runs the lookup for both document numbers for the sake of its cost; the answer is
            // not read.
            for (const std::string* n : {&bs, &by}) {
                taken.text(1, *n).step();
                taken.reset();
            }
            struct PartCount { std::string part; double count; double cost; };
            std::vector<PartCount> parts;
            std::vector<long long> ids;
            // Holds positions in parts rather than pointers, since the vector moves its elements
            // as it grows. parts itself keeps the order in which the parts first appear.
            std::unordered_map<std::string, size_t> at;
            lines.text(1, warehouse).text(2, number);
            while (lines.step() == SQLITE_ROW) {
                ids.push_back(sqlite3_column_int64(lines.s, 0));
                const std::string part = reinterpret_cast<const char*>(sqlite3_column_text(lines.s, 1));
                // parts.size() is the place a new part is about to take. Two lines of one part
                // counted 4 and 6 become one entry of 10 at the first line's cost; handled one by
                // one, the second would overwrite the stock set by the first.
                const auto [it, added] = at.try_emplace(part, parts.size());
                if (added)
                    parts.push_back({part, sqlite3_column_double(lines.s, 2), sqlite3_column_double(lines.s, 3)});
                else
                    parts[it->second].count += sqlite3_column_double(lines.s, 2);
            }
            lines.reset();
            for (const PartCount& p : parts) {
                stock.text(1, warehouse).text(2, p.part);
                // The difference is taken against the stock as it is now, not the book figure on
                // the sheet; a part without a stock row counts as 0.
                const double before = stock.step() == SQLITE_ROW ? sqlite3_column_double(stock.s, 0) : 0;
                stock.reset();
                // A count of 9 against a stock of 10 moves -1, and 11 moves +1. An equal count
                // writes neither stock nor movement.
                const double moved = p.count - before;
                if (moved == 0)
                    continue;
                set.real(1, p.count).text(2, warehouse).text(3, p.part).step();
                set.reset();
                // Losses go under the BS number as kind 9 and surpluses under the BY number as
                // kind 10. The quantity keeps its sign, and the cost is bound once for both the
                // price and the cost column.
                const bool loss = moved < 0;
                move.text(1, loss ? bs : by).integer(2, loss ? 9 : 10).text(3, loss ? "盘点报损" : "盘点报溢").text(4, p.part)
                    .real(5, p.cost).real(6, moved).real(7, p.count).text(8, "2031-04-01 08:00:00").text(9, warehouse).step();
                move.reset();
            }
            // Goes by line and not by part, so lines that moved nothing and further lines of the
            // same part are marked as well.
            for (long long id : ids) {
                mark.integer(1, id).step();
                mark.reset();
            }
            // Has to follow the movement inserts, because it reads those rows back by the two
            // numbers. A part's first loss in a month makes a row with n=1; a loss in a later
            // round raises it to 2.
            totals.text(1, bs).text(2, by).step();
            totals.reset();
            exec(h, "commit");
        }
    }
}

void BM_SheetFromStock(benchmark::State& state)
{
    if (benchset::setPath().isEmpty())
        return state.SkipWithError("DREVOLA_BENCH_SET is not set");
    static const QString path = copyOfSet("sheet.db");
    static const QSqlDatabase db = db::openSqlite(QStringLiteral("sheet"), path);
    static sqlite3* own = handleOf(db);
    st::StockFilter f;
    static const std::string warehouse = firstWarehouse(own);
    f.warehouse = QString::fromStdString(warehouse);
    static int round = 0;
    for (auto _ : state) {
        const st::Sheet s = st::startFromStock(contextOn(db, round++), f);
        state.PauseTiming();
        state.counters["lines"] = double(db::scalar(db, QStringLiteral("select count(*) from StockPD where pd_id=:v0"), {s.number}).toInt());
        // Empties the whole table, so each later round inserts into an empty one.
        exec(own, "delete from StockPD");
        state.ResumeTiming();
    }
}

void BM_SheetFromStock_bare(benchmark::State& state)
{
    if (benchset::setPath().isEmpty())
        return state.SkipWithError("DREVOLA_BENCH_SET is not set");
    static sqlite3* h = openBare(copyOfSet("sheet-bare.db"));
    static const std::string warehouse = firstWarehouse(h);
    {
        Stmt taken(h, "select 1 from StockPD where pd_id=?1 limit 1");
        // The count starts out equal to the book figure. The join leaves out stock whose part is
        // not in PartBasic, and the lines go in by part code.
        Stmt ins(h, "insert into StockPD(W_Name,P_ID,P_Name,Part_SL,Part_CB,PD_SL,PDZT,P_Unit,P_Type,Date_Time,pd_id,Personnel_Name) "
                    "select s.W_Name,s.P_ID,p.P_Name,s.Part_SL,s.Part_CB,s.Part_SL,0,p.P_Unit,p.P_Type,'2031-04-01',?1,'' "
                    "from Stock s join PartBasic p on p.P_ID=s.P_ID where s.W_Name=?2 order by s.P_ID");
        static int round = 0;
        for (auto _ : state) {
            exec(h, "begin immediate");
            const std::string number = "PD203104010" + std::to_string(80000 + round++);
            taken.text(1, number).step();
            taken.reset();
            ins.text(1, number).text(2, warehouse).step();
            ins.reset();
            exec(h, "commit");
            state.PauseTiming();
            exec(h, "delete from StockPD");
            state.ResumeTiming();
        }
    }
}

// The codes of kSheetLines parts the warehouse stocks, as a workbook's rows would name them.
std::vector<std::string> stockedCodes(sqlite3* h, const std::string& warehouse)
{
    std::vector<std::string> out;
    // May give fewer than kSheetLines codes; the import cases therefore loop over the number
    // returned.
    Stmt q(h, "select P_ID from Stock where W_Name=?1 order by rowid limit ?2");
    q.text(1, warehouse).integer(2, kSheetLines);
    while (q.step() == SQLITE_ROW)
        out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(q.s, 0)));
    return out;
}

// Row 0 gives 0.5, row 12 gives 12.5 and row 13 starts again at 0.5, so a count is never a whole
// number.
std::string countOf(size_t row) { return std::to_string(row % 13) + ".5"; }

void BM_ImportCounts5000(benchmark::State& state)
{
    if (benchset::setPath().isEmpty())
        return state.SkipWithError("DREVOLA_BENCH_SET is not set");
    static const QString path = copyOfSet("import.db");
    static const QSqlDatabase db = db::openSqlite(QStringLiteral("import"), path);
    static sqlite3* own = handleOf(db);
    static const std::string warehouse = firstWarehouse(own);
    static const std::vector<std::string> codes = stockedCodes(own, warehouse);
    QStringList titles = st::countImportFieldTitles();
    QList<QStringList> rows;
    for (size_t i = 0; i < codes.size(); ++i)
        rows << QStringList{QString::fromStdString(codes[i]), QString::fromStdString(countOf(i))};
    // Stands in for the workbook, with rows and columns counted from 1: row 1 holds the titles and
    // row 2 is rows[0], column 1 the code and column 2 the count. Anything past the last row or
    // the second column is empty.
    const imports::Cells cells = [&](int row, int col) -> QString {
        if (row == 1)
            return col <= titles.size() ? titles[col - 1] : QString();
        return row - 2 < rows.size() && col <= 2 ? rows[row - 2][col - 1] : QString();
    };
    imports::ColumnMap map(st::countImportFieldTitles());
    map.setTitles(imports::readTitles(cells));
    static int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const ledger::Context ctx = contextOn(db, round++);
        const st::Sheet sheet{QString::fromStdString(warehouse), QDate(2031, 4, 1), QString::fromStdString(nextNumber())};
        state.ResumeTiming();
        // Made once a round inside the timing, and the same target then serves all rows of that
        // round.
        st::ImportTarget target = st::importTarget(db, sheet);
        const imports::Summary done = imports::runImport(cells, map, st::CCode, [&](const imports::Row& r) {
            return st::importCountRow(ctx, target, r);
        });
        state.PauseTiming();
        state.counters["imported"] = done.imported;
        exec(own, "delete from StockPD");
        state.ResumeTiming();
    }
}

void BM_ImportCounts5000_bare(benchmark::State& state)
{
    if (benchset::setPath().isEmpty())
        return state.SkipWithError("DREVOLA_BENCH_SET is not set");
    static sqlite3* h = openBare(copyOfSet("import-bare.db"));
    static const std::string warehouse = firstWarehouse(h);
    static const std::vector<std::string> codes = stockedCodes(h, warehouse);
    {
        Stmt ins(h, "insert into StockPD(W_Name,P_ID,P_Name,Part_SL,Part_CB,PD_SL,PDZT,P_Unit,P_Type,Date_Time,pd_id,Personnel_Name) "
                    "select s.W_Name,s.P_ID,p.P_Name,s.Part_SL,s.Part_CB,?1,0,p.P_Unit,p.P_Type,'2031-04-01',?2,'' "
                    "from Stock s join PartBasic p on p.P_ID=s.P_ID where s.W_Name=?3 and s.P_ID=?4");
        for (auto _ : state) {
            const std::string number = nextNumber();
            int imported = 0;
            for (size_t i = 0; i < codes.size(); ++i) {
                // One transaction a row, as in the import, so 5,000 rows cost 5,000 durable
                // commits.
                exec(h, "begin immediate");
                ins.real(1, std::stod(countOf(i))).text(2, number).text(3, warehouse).text(4, codes[i]).step();
                ins.reset();
                // sqlite3_changes speaks of the latest insert, update or delete, so it is read
                // before the next row. A code with no stock row inserts nothing and is not
                // counted.
                imported += sqlite3_changes(h) > 0;
                exec(h, "commit");
            }
            state.PauseTiming();
            state.counters["imported"] = imported;
            exec(h, "delete from StockPD");
            state.ResumeTiming();
        }
    }
}

} // namespace

// Real time, because a durable commit spends much of its time waiting for the disk, which CPU time
// would leave out.
BENCHMARK(BM_SheetFromStock)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SheetFromStock_bare)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PostStocktake5000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PostStocktake5000_bare)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportCounts5000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ImportCounts5000_bare)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) { return benchset::runBenchmarks(argc, argv); }
