// Posting a 100-line receipt (50 parts, each twice, so lines chain) through the stock ledger,
// against the same writes by hand through the sqlite3 C API. One transaction per receipt.
#include "BenchSet.h"
#include "core/Schema.h"
#include "core/ledger/StockLedger.h"
#include "platform/AppHome.h"
#include "platform/Db.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

// Two benchmarks write the same receipt into databases of their own, each a copy of the template
// in a temporary home. One fills a StockLine for each line and hands it to ledger::postStockLine.
// The other does the work with four prepared statements: read the Stock row, average the cost,
// insert or update the row, add the movement. Each call starts from a new database, so the
// document counter can begin again at 1, and both sides report their lines per second.
constexpr int kLines = 100;
constexpr int kParts = 50;

// The home is pointed at the temporary folder first, so that the template is made and looked up
// there. QFile::copy does not overwrite, so a name can be used once in each folder.
QString freshSet(const QTemporaryDir& home, const char* name)
{
    qputenv("DREVOLA_HOME", home.path().toUtf8());
    apphome::reset();
    schema::ensureHomeFiles();
    const QString path = home.path() + u'/' + QString::fromLatin1(name) + QStringLiteral(".db");
    QFile::copy(apphome::path(schema::kTemplateFile), path);
    return path;
}

void BM_PostReceipt(benchmark::State& state)
{
    QTemporaryDir home;
    const QSqlDatabase db = db::openSqlite(QStringLiteral("bench"), freshSet(home, "ledger"));
    ledger::Context ctx;
    ctx.db = db;
    ctx.operatorName = QStringLiteral("admin");
    int doc = 0;
    for (auto _ : state) {
        const QString no = QStringLiteral("RK2026021401-%1").arg(++doc, 4, 10, QLatin1Char('0'));
        db::Transaction tx(db);
        for (int i = 0; i < kLines; ++i) {
            ledger::StockLine l;
            l.docNo = no;
            l.kind = ledger::MoveKind::Purchase;
            l.partId = QStringLiteral("P%1").arg(i % kParts);
            l.warehouse = QStringLiteral("总库");
            l.price = money::Fixed4::fromUnits(100000 + i * 137);
            l.qty = money::Fixed4::fromInt(1 + i % 4);
            l.dateTime = QStringLiteral("2026-02-14 09:30:15");
            benchmark::DoNotOptimize(ledger::postStockLine(ctx, l));
        }
        tx.commit();
    }
    state.counters["lines/s"] = benchmark::Counter(double(state.iterations()) * kLines, benchmark::Counter::kIsRate);
}

// Half to even of num / den for positive den.
std::int64_t divEven(__int128 num, __int128 den)
{
    // The magnitude is rounded and the sign put back afterwards, so both signs round alike: 5/2
    // gives 2, 7/2 gives 4 and -5/2 gives -2.
    const bool neg = num < 0;
    const __int128 n = neg ? -num : num;
    __int128 q = n / den;
    const __int128 r = n % den;
    if (2 * r > den || (2 * r == den && (q & 1)))
        ++q;
    return std::int64_t(neg ? -q : q);
}

void BM_PostReceipt_bare(benchmark::State& state)
{
    QTemporaryDir home;
    const QByteArray path = freshSet(home, "bare").toUtf8();
    sqlite3* h = nullptr;
    sqlite3_open(path.constData(), &h);
    sqlite3_exec(h, "pragma journal_mode=WAL; pragma synchronous=FULL;", nullptr, nullptr, nullptr);
    sqlite3_stmt *sel, *ins, *upd, *mov;
    sqlite3_prepare_v2(h, "select Part_SL,Part_CB from Stock where W_Name=?1 and P_ID=?2", -1, &sel, nullptr);
    sqlite3_prepare_v2(h, "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values(?1,?2,?3,?4)", -1, &ins, nullptr);
    sqlite3_prepare_v2(h, "update Stock set Part_SL=?3,Part_CB=?4 where W_Name=?1 and P_ID=?2", -1, &upd, nullptr);
    sqlite3_prepare_v2(h,
                       "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,KC_sl,Date_Time,U_Name,W_Name) "
                       "values(?1,2,'配件进货',?2,?3,?4,?5,?6,'2026-02-14 09:30:15','admin',?7)",
                       -1, &mov, nullptr);
    const char* ware = "总库";
    int doc = 0;
    for (auto _ : state) {
        char no[32];
        std::snprintf(no, sizeof no, "RK2026021401-%04d", ++doc);
        sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int i = 0; i < kLines; ++i) {
            char part[16];
            std::snprintf(part, sizeof part, "P%d", i % kParts);
            const std::int64_t price = 100000 + i * 137, qty = (1 + i % 4) * 10000;
            sqlite3_bind_text(sel, 1, ware, -1, SQLITE_STATIC);
            sqlite3_bind_text(sel, 2, part, -1, SQLITE_STATIC);
            // These values hold when the part has no Stock row: the line's own price and quantity
            // go in through the insert. Both write statements number their parameters alike, so
            // one set of binds below serves either.
            std::int64_t cost = price, after = qty;
            sqlite3_stmt* write = ins;
            if (sqlite3_step(sel) == SQLITE_ROW) {
                // Stored doubles become whole 1/10000 units, rounded so that binary noise cannot
                // lose a unit.
                const std::int64_t q = std::llround(sqlite3_column_double(sel, 0) * 10000);
                const std::int64_t c = std::llround(sqlite3_column_double(sel, 1) * 10000);
                const std::int64_t held = divEven(__int128(std::abs(q)) * std::abs(c), 10000);
                const std::int64_t amount = divEven(__int128(price) * qty, 10000);
                const std::int64_t units = std::abs(q) + qty;
                cost = units == 0 ? 0 : divEven(__int128(held + amount) * 10000, units);
                after = q + qty;
                write = upd;
            }
            // The columns are gone after the reset, so they are read first; without the reset the
            // next bind on this statement would be refused.
            sqlite3_reset(sel);
            sqlite3_bind_text(write, 1, ware, -1, SQLITE_STATIC);
            sqlite3_bind_text(write, 2, part, -1, SQLITE_STATIC);
            sqlite3_bind_double(write, 3, double(after) / 10000);
            sqlite3_bind_double(write, 4, double(cost) / 10000);
            sqlite3_step(write);
            sqlite3_reset(write);
            sqlite3_bind_text(mov, 1, no, -1, SQLITE_STATIC);
            sqlite3_bind_text(mov, 2, part, -1, SQLITE_STATIC);
            sqlite3_bind_double(mov, 3, double(price) / 10000);
            sqlite3_bind_double(mov, 4, double(qty) / 10000);
            sqlite3_bind_double(mov, 5, double(cost) / 10000);
            sqlite3_bind_double(mov, 6, double(after) / 10000);
            sqlite3_bind_text(mov, 7, ware, -1, SQLITE_STATIC);
            sqlite3_step(mov);
            sqlite3_reset(mov);
        }
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    }
    // sqlite3_close refuses a connection that still has statements, so they are finalised before
    // it.
    for (sqlite3_stmt* s : {sel, ins, upd, mov})
        sqlite3_finalize(s);
    sqlite3_close(h);
    state.counters["lines/s"] = benchmark::Counter(double(state.iterations()) * kLines, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_PostReceipt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostReceipt_bare)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return benchset::runBenchmarks(argc, argv); }
