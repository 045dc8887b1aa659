// A customer receipt over 20 open sales posted through the receipt service (fresh read of the
// sales, allocation, journal rows, sales, header, balance, log line, durable commit), against
// the same rows written by hand through the sqlite3 C API. Both run on a copy of the set named by
// DREVOLA_BENCH_SET; the 20 sales are seeded outside the timing each round.
#include "BenchSet.h"
#include "sales/receipt/ReceiptPosting.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The seeding loop, the ticked list and kAmount all take their size from this count, so changing
// it moves the amounts with it. The fixed amounts in the bare twin's log text do not follow.
constexpr int kSales = 20;

// The copy both benchmarks write to, made once with the backup API.
const std::string& copyPath()
{
    // Must stand before path, whose initialiser asks for dir.path(). As a static it keeps the
    // directory until the process ends, and the copy with it.
    static QTemporaryDir dir;
    static const std::string path = [] {
        const std::string to = (dir.path() + QStringLiteral("/receipt.db")).toStdString();
        sqlite3 *src = nullptr, *dst = nullptr;
        // The source is opened read-only, so the set itself is never written; both benchmarks
        // touch only the copy.
        sqlite3_open_v2(benchset::setPath().toUtf8().constData(), &src, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_open(to.c_str(), &dst);
        sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
        // A step of -1 copies all remaining pages in one call, so no loop is needed before the
        // finish.
        sqlite3_backup_step(b, -1);
        sqlite3_backup_finish(b);
        // WAL mode is stored in the database file, so connections that open the copy later find it
        // in place.
        sqlite3_exec(dst, "pragma journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_close(src);
        sqlite3_close(dst);
        return to;
    }();
    return path;
}

// A failed statement ends the process: a round that was seeded or written in part would give
// timings that compare nothing. sqlite3_exec may leave err null, hence the "?" in its place.
void exec(sqlite3* db, const std::string& sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql.c_str(), err ? err : "?");
        sqlite3_free(err);
        std::abort();
    }
}

// A customer of its own for the round ("BP000001", "BB000001"), so that each receipt finds the
// same 20 open sales among the same rows: sales of 100.50 + i, each 10 received already, and
// the balance what they owe.
std::string customerOf(int round, const char* tag)
{
    // Round 1 with tag "P" gives "BP000001", eight characters and the terminator, well within the
    // 16. The zero padding keeps the ids the same length from round to round.
    char id[16];
    std::snprintf(id, sizeof id, "B%s%06d", tag, round);
    return id;
}

// Runs on the seeder's connection and commits before it returns, so the connection being measured
// sees the sales and finds the write lock free. Sale i owes 100.50 + i - 10, and the sum over the
// 20 sales, 1810 + 190 = 2000, becomes the customer's balance.
void seedSales(sqlite3* db, int round, const char* tag)
{
    const std::string customer = customerOf(round, tag);
    exec(db, "begin immediate");
    double owed = 0;
    for (int i = 0; i < kSales; ++i) {
        char sql[512];
        // The minute grows with i (08:00, 08:01 up to 08:19), so reading by Date_Time gives the
        // sales in the order they were seeded. In round 1 with tag "P" the first id is
        // XSP000001-0000, and the benchmarks rebuild or match exactly this pattern.
        std::snprintf(sql, sizeof sql,
                      "insert into PJ_CK(id,Date_Time,C_id,C_Name,W_Name,YS_je,SS_je,YH_je,SS,YH,YFK_JE,Dj_zt,sm) "
                      "values('XS%s%06d-%04d','2030-01-01 %02d:%02d:00','%s','压测客户','总库',%.2f,10,0,10,0,0,1,'销售')",
                      tag, round, i, 8 + i / 60, i % 60, customer.c_str(), 100.5 + i);
        exec(db, sql);
        owed += 90.5 + i;
    }
    exec(db, "insert into CustomerBasic(C_ID,C_Name,C_Money) values('" + customer + "','压测客户',"
                 + std::to_string(owed) + ")");
    exec(db, "commit");
}

// A discount of 20 and the rest of what they owe in cash: every sale closed, nothing left
// open for the next round.
constexpr double kAmount = kSales * 90.5 + kSales * (kSales - 1) / 2.0 - 20;
// kAmount comes to 20 * 90.5 + 190 - 20 = 1980. With this discount the receipt covers 2000, the
// whole of what seedSales leaves owing.
constexpr double kDiscount = 20;

// Rounds count across the benchmark's runs (it is called again for each repetition).
int g_round = 0;

// One connection kept for seeding alone, opened at the first call and shared by both benchmarks.
// The busy timeout lets "begin immediate" wait up to five seconds for a lock instead of failing at
// once, which would abort the run.
sqlite3* seeder()
{
    static sqlite3* db = [] {
        sqlite3* h = nullptr;
        sqlite3_open(copyPath().c_str(), &h);
        sqlite3_busy_timeout(h, 5000);
        return h;
    }();
    return db;
}

void BM_ReceiptOver20Sales(benchmark::State& state)
{
    const QSqlDatabase db = db::openSqlite(QStringLiteral("bench-receipt"), QString::fromStdString(copyPath()));
    // A reference, not a copy: the count has to survive this call, because the library may call
    // the function several times and the copy still holds the customers and sales of earlier
    // rounds.
    int& round = g_round;
    ledger::Context ctx;
    ctx.db = db;
    ctx.operatorName = QStringLiteral("admin");
    ctx.operatorCode = QStringLiteral("01");
    const QDateTime base(QDate(2031, 1, 1), QTime(8, 0));
    // The clock reads round through the reference, so each receipt is stamped one second after the
    // one before it: round 5 gives 08:00:05.
    ctx.clock = [&] { return base.addSecs(round); };
    for (auto _ : state) {
        // Seeding and filling in the document stay outside the measured time; only receipt::post
        // runs with the timer on.
        state.PauseTiming();
        ++round;
        seedSales(seeder(), round, "P");
        receipt::ReceiptDoc doc;
        doc.customerId = QString::fromStdString(customerOf(round, "P"));
        doc.date = QDate(2031, 1, 1);
        doc.amount = money::Money::fromDouble(kAmount);
        doc.discount = money::Money::fromDouble(kDiscount);
        doc.settlement = QStringLiteral("现金");
        doc.handler = QStringLiteral("张三");
        for (int i = 0; i < kSales; ++i)
            doc.ticked << QStringLiteral("XSP%1-%2").arg(round, 6, 10, QLatin1Char('0')).arg(i, 4, 10, QLatin1Char('0'));
        state.ResumeTiming();
        benchmark::DoNotOptimize(receipt::post(ctx, doc));
    }
}

// One open sale as the bare twin reads it. The text is copied into id because SQLite's column
// pointer is good only until the next step.
struct Open {
    std::string id;
    long long ys, ss, yh, yfk; // 1/10000
};

// Rounding to whole ten-thousandths keeps the allocation in integers, so that what is left
// compares exactly with zero: 90.5 becomes 905000. A plain cast would cut off a value that sits
// just under its decimal.
long long units(double v) { return llround(v * 10000); }

// Does by hand what a receipt writes, on a connection of its own with statements prepared once
// before the loop. Each round is one transaction: find a free number, read the open sales, spread
// discount and cash over them, then write header, balance and log line.
void BM_ReceiptOver20Sales_bare(benchmark::State& state)
{
    sqlite3* db = nullptr;
    sqlite3_open(copyPath().c_str(), &db);
    sqlite3_busy_timeout(db, 5000);
    exec(db, "pragma journal_mode=WAL");
    // The synchronous setting belongs to the connection and is not stored in the file, so it is
    // set here. FULL makes the commit wait for the log to be synced, which is the durable part
    // being measured.
    exec(db, "pragma synchronous=FULL");
    sqlite3_stmt *open = nullptr, *journal = nullptr, *sale = nullptr, *header = nullptr, *balance = nullptr, *log = nullptr,
                 *taken = nullptr;
    int& round = g_round;
    sqlite3_prepare_v2(db,
                       "select id,YS_je,SS_je,YH_je,YFK_JE from PJ_CK where C_id=?1 and Dj_zt in (1,4) "
                       "and round(YS_je-SS_je-YH_je-YFK_JE,4)>0 order by Date_Time,id",
                       -1, &open, nullptr);
    sqlite3_prepare_v2(db, "select 1 from PJ_CK where id=?1", -1, &taken, nullptr);
    sqlite3_prepare_v2(db,
                       "insert into KhFk(Fk_ID,Date_Time,Fk_je,Settlement,FkTo_ID,zt,C_id,C_Name,Yh_je,Personnel_Name) "
                       "values(?1,?2,?3,'现金',?4,3,?5,'压测客户',?6,'张三')",
                       -1, &journal, nullptr);
    sqlite3_prepare_v2(db, "update PJ_CK set SS_je=?1,YH_je=?2,T_SS_je=?1,T_YH_je=?2,fk_zt=1 where id=?3", -1, &sale, nullptr);
    sqlite3_prepare_v2(db,
                       "insert into PJ_CK(id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,YS_je,SS_je,YH_je,Personnel_Name,bz,"
                       "Dj_zt,Settlement,SS,sm,YH,U_Name,YFK_JE) values(?1,?2,?3,'压测客户','','',0,?4,?5,'张三','',3,'现金',?6,?7,?8,"
                       "'admin',0)",
                       -1, &header, nullptr);
    sqlite3_prepare_v2(db, "update CustomerBasic set C_Money=round(C_Money-?1,4) where C_ID=?2", -1, &balance, nullptr);
    sqlite3_prepare_v2(db, "insert into UseLog(Date_Time,U_Name,Content) values(?1,'admin',?2)", -1, &log, nullptr);
    const std::string when = "2031-01-01 09:00:00";
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        seedSales(seeder(), round, "B");
        const std::string customer = customerOf(round, "B");
        const char* const kCustomer = customer.c_str();
        state.ResumeTiming();
        // Takes the write lock before the number is looked up, so no other connection can use that
        // number before the commit.
        exec(db, "begin immediate");
        char number[32];
        // Starts at the round and steps up until no PJ_CK row has the number. In round 3 the first
        // try is SK20320000000003. The buffer keeps the free number after the break and is bound
        // without a copy further down, so it must not change before the commit.
        for (int s = round;; ++s) {
            std::snprintf(number, sizeof number, "SK2032%010d", s);
            sqlite3_bind_text(taken, 1, number, -1, SQLITE_STATIC);
            // The answer is kept before the reset, since a statement has to be reset before it can
            // take the next number.
            const bool used = sqlite3_step(taken) == SQLITE_ROW;
            sqlite3_reset(taken);
            if (!used)
                break;
        }
        std::vector<Open> rows;
        sqlite3_bind_text(open, 1, kCustomer, -1, SQLITE_STATIC);
        while (sqlite3_step(open) == SQLITE_ROW)
            rows.push_back({reinterpret_cast<const char*>(sqlite3_column_text(open, 0)), units(sqlite3_column_double(open, 1)),
                            units(sqlite3_column_double(open, 2)), units(sqlite3_column_double(open, 3)),
                            units(sqlite3_column_double(open, 4))});
        sqlite3_reset(open);
        long long cash = units(kAmount), discount = units(kDiscount);
        std::string allocated;
        for (const Open& r : rows) {
            // The round is padded by adding 1000000 and dropping the leading 1: round 7 gives
            // "1000007" and then "000007", the six digits that follow "XSB" in the id.
            if (r.id.compare(0, 3, "XSB") != 0 || r.id.compare(3, 6, std::to_string(1000000 + round).substr(1)) != 0)
                continue; // ticked: this round's sales only
            const long long owed = r.ys - r.ss - r.yh - r.yfk;
            // The discount is used up before any cash. The first sale owes 905000 units against a
            // discount of 200000, so d = 200000 and c = 705000; the second owes 915000 and takes
            // it all in cash. A sale that owes less than the discount left takes only discount.
            long long d = discount, c = 0;
            if (owed >= discount)
                c = std::min(cash, owed - discount);
            else
                d = owed;
            cash -= c;
            discount -= d;
            // A sale that gets neither cash nor discount has no journal row, yet the update below
            // still runs for it and sets fk_zt.
            if (c != 0 || d != 0) {
                sqlite3_bind_text(journal, 1, number, -1, SQLITE_STATIC);
                sqlite3_bind_text(journal, 2, when.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_double(journal, 3, c / 10000.0);
                sqlite3_bind_text(journal, 4, r.id.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_text(journal, 5, kCustomer, -1, SQLITE_STATIC);
                sqlite3_bind_double(journal, 6, d / 10000.0);
                sqlite3_step(journal);
                sqlite3_reset(journal);
            }
            // The statement writes totals, not increments, so what the sale had received before is
            // added here: 10 + 70.50 = 80.50 for the first one.
            sqlite3_bind_double(sale, 1, (r.ss + c) / 10000.0);
            sqlite3_bind_double(sale, 2, (r.yh + d) / 10000.0);
            sqlite3_bind_text(sale, 3, r.id.c_str(), -1, SQLITE_STATIC);
            sqlite3_step(sale);
            sqlite3_reset(sale);
            allocated += r.id + ";";
        }
        const std::string sm = "收款:[现金]收款于[压测客户]" + std::to_string(kAmount) + "元.分配给：" + allocated;
        sqlite3_bind_text(header, 1, number, -1, SQLITE_STATIC);
        sqlite3_bind_text(header, 2, when.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(header, 3, kCustomer, -1, SQLITE_STATIC);
        // SS_je and YH_je take what is left after the allocation, while SS and YH further down
        // take the full 1980 and 20. So this has to come after the loop over the sales.
        sqlite3_bind_double(header, 4, cash / 10000.0);
        sqlite3_bind_double(header, 5, discount / 10000.0);
        sqlite3_bind_double(header, 6, kAmount);
        sqlite3_bind_text(header, 7, sm.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(header, 8, kDiscount);
        sqlite3_step(header);
        sqlite3_reset(header);
        // The balance falls by cash and discount together, 2000 here, which brings the seeded
        // customer to zero.
        sqlite3_bind_double(balance, 1, kAmount + kDiscount);
        sqlite3_bind_text(balance, 2, kCustomer, -1, SQLITE_STATIC);
        sqlite3_step(balance);
        sqlite3_reset(balance);
        // What no sale took is journalled against the receipt's own number. With these amounts
        // both remainders end at zero, so the branch is not entered.
        if (cash != 0 || discount != 0) {
            sqlite3_bind_text(journal, 1, number, -1, SQLITE_STATIC);
            sqlite3_bind_text(journal, 2, when.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_double(journal, 3, cash / 10000.0);
            sqlite3_bind_text(journal, 4, number, -1, SQLITE_STATIC);
            sqlite3_bind_text(journal, 5, kCustomer, -1, SQLITE_STATIC);
            sqlite3_bind_double(journal, 6, discount / 10000.0);
            sqlite3_step(journal);
            sqlite3_reset(journal);
        }
        sqlite3_bind_text(log, 1, when.c_str(), -1, SQLITE_STATIC);
        // The amounts are written out as fixed text and have to be changed by hand together with
        // kAmount and kDiscount.
        sqlite3_bind_text(log, 2, "操作员:admin;销售收款收款金额:1980.00优惠金额:20.00", -1, SQLITE_STATIC);
        sqlite3_step(log);
        sqlite3_reset(log);
        // Also frees the write lock, which the seeder needs at the start of the next round.
        exec(db, "commit");
    }
    // Statements go before the connection: sqlite3_close refuses to close one that still has
    // unfinalized statements.
    for (sqlite3_stmt* st : {open, journal, sale, header, balance, log, taken})
        sqlite3_finalize(st);
    sqlite3_close(db);
}

// Wall-clock time is used because a durable commit spends much of its time waiting for the disk,
// which CPU time would leave out.
BENCHMARK(BM_ReceiptOver20Sales)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceiptOver20Sales_bare)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Checked before any benchmark can call copyPath, which would otherwise start a copy from an
    // empty path.
    if (benchset::setPath().isEmpty()) {
        std::fprintf(stderr, "DREVOLA_BENCH_SET names the account set to copy\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
