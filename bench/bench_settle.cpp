// A supplier payment over 20 open receipts and a customer receipt over 20 open sales posted
// through the settlement service (fresh read of the documents, allocation, journal rows,
// documents, header, balance, log line, durable commit), each against the same rows written by
// hand through the sqlite3 C API. Each kind runs on its own copy of the set named by
// DREVOLA_BENCH_SET; the 20 documents are seeded outside the timing each round.
#include "BenchSet.h"
#include "core/Upgrade.h"
#include "purchasing/payment/PaymentPosting.h"
#include "sales/receipt/ReceiptPosting.h"

#include <QCoreApplication>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using benchset::exec;

// The seeding, the ticked numbers and kAmount follow this constant, but the log texts in
// supplier() and customer() spell out 1980.00 and 20.00 and have to be changed by hand with it.
constexpr int kDocuments = 20;

// What the two kinds differ in: the service's side and the statements of the bare twin.
struct Kind {
    const settle::Side& side;
    // Also the key under which copyPath remembers the copy, so two kinds with the same name would
    // share one database.
    const char* file;       // the copy
    // The seedDoc text spells the same prefix out again; the two must agree, or the ticked numbers
    // match no document.
    const char* docPrefix;  // "RK": the open documents' numbers
    const char* number;     // "FK": the posted document's
    // Used as a printf format, so its placeholders must keep exactly this order and these types.
    const char* seedDoc;    // an open document: id tag, round, i, hour, minute, counterpart, amount
    const char* seedParty;  // the counterpart: id, then the amount it owes
    // postBare reads the columns by position: the id, then the four amounts in the order of Open's
    // fields.
    const char* open;
    // Gives a row if a document number is already in use.
    const char* taken;
    // Run once for each document that gets a share, and once more for the header if money is left
    // over.
    const char* journal;
    // Takes the new totals, not the increase, and writes each of them to two columns.
    const char* settleDoc;
    const char* header;
    const char* balance;
    const char* smHead;     // "付款:[现金]付款给[压测供货商]"
    const char* log;
    int round = 0;          // rounds count across the benchmark's runs (one per repetition)
};

// One static object serves both benchmarks of the kind and all repetitions. Its round therefore
// keeps growing, and no seeded document number comes up twice in the copy.
Kind& supplier()
{
    // The values are matched to the fields by position alone, so a new field in Kind needs its
    // value at the same place here and in customer(). round is left to its default of 0.
    static Kind k{payment::supplierSide(), "payment.db", "RK", "FK",
                  "insert into PJ_RK(id,Date_Time,Provide_id,Provide_Name,W_Name,YF_je,SF_je,YH_je,SF,YH,dj_zt,Sm) "
                  "values('RK%s%06d-%04d','2030-01-01 %02d:%02d:00','%s','压测供货商','总库',%.2f,10,0,10,0,1,'进货')",
                  "insert into ProvideBasic(Provide_id,Provide_Name,Provide_Money) values('%s','压测供货商',%f)",
                  "select id,YF_je,SF_je,YH_je,YFK_JE from PJ_RK where Provide_id=?1 and dj_zt=1 "
                  "and round(YF_je-SF_je-YH_je-YFK_JE,4)>0 order by Date_Time,id",
                  "select 1 from PJ_RK where id=?1",
                  "insert into GhsFk(Fk_ID,Date_Time,Fk_je,Settlement,FkTo_ID,zt,Provide_id,Provide_Name,Yh_je,Personnel_Name) "
                  "values(?1,?2,?3,'现金',?4,3,?5,'压测供货商',?6,'张三')",
                  "update PJ_RK set SF_je=?1,YH_je=?2,T_SF_je=?1,T_YH_je=?2,FK_ZT=1 where id=?3",
                  "insert into PJ_RK(id,Date_Time,Provide_id,Provide_Name,W_Name,InvoiceNO,YF_je,SF_je,YH_je,Personnel_Name,bz,"
                  "dj_zt,Settlement,SF,Sm,YH,U_Name,YFK_JE) values(?1,?2,?3,'压测供货商','','',0,?4,?5,'张三','',3,'现金',?6,?7,?8,"
                  "'admin',0)",
                  "update ProvideBasic set Provide_Money=round(Provide_Money-?1,4) where Provide_id=?2",
                  "付款:[现金]付款给[压测供货商]",
                  "操作员:admin;采购付款付款金额:1980.00优惠金额:20.00"};
    return k;
}

Kind& customer()
{
    // Unlike on the supplier side, the query for open documents accepts two values of Dj_zt, 1 and
    // 4; the seeded ones all have 1.
    static Kind k{receipt::customerSide(), "receipt.db", "XS", "SK",
                  "insert into PJ_CK(id,Date_Time,C_id,C_Name,W_Name,YS_je,SS_je,YH_je,SS,YH,YFK_JE,Dj_zt,sm) "
                  "values('XS%s%06d-%04d','2030-01-01 %02d:%02d:00','%s','压测客户','总库',%.2f,10,0,10,0,0,1,'销售')",
                  "insert into CustomerBasic(C_ID,C_Name,C_Money) values('%s','压测客户',%f)",
                  "select id,YS_je,SS_je,YH_je,YFK_JE from PJ_CK where C_id=?1 and Dj_zt in (1,4) "
                  "and round(YS_je-SS_je-YH_je-YFK_JE,4)>0 order by Date_Time,id",
                  "select 1 from PJ_CK where id=?1",
                  "insert into KhFk(Fk_ID,Date_Time,Fk_je,Settlement,FkTo_ID,zt,C_id,C_Name,Yh_je,Personnel_Name) "
                  "values(?1,?2,?3,'现金',?4,3,?5,'压测客户',?6,'张三')",
                  "update PJ_CK set SS_je=?1,YH_je=?2,T_SS_je=?1,T_YH_je=?2,fk_zt=1 where id=?3",
                  "insert into PJ_CK(id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,YS_je,SS_je,YH_je,Personnel_Name,bz,"
                  "Dj_zt,Settlement,SS,sm,YH,U_Name,YFK_JE) values(?1,?2,?3,'压测客户','','',0,?4,?5,'张三','',3,'现金',?6,?7,?8,"
                  "'admin',0)",
                  "update CustomerBasic set C_Money=round(C_Money-?1,4) where C_ID=?2",
                  "收款:[现金]收款于[压测客户]",
                  "操作员:admin;销售收款收款金额:1980.00优惠金额:20.00"};
    return k;
}

// The copy a kind's two benchmarks write to, made once with the backup API.
std::string copyPath(const Kind& k)
{
    // Static, so the copies last until the program ends and are then deleted with the directory.
    static QTemporaryDir dir;
    static std::map<std::string, std::string> made;
    // The first request for a kind inserts an empty string, which means "not made yet"; the
    // reference lets the finished path be stored in the map at the end.
    std::string& path = made[k.file];
    if (path.empty()) {
        const std::string to = (dir.path() + u'/' + QString::fromLatin1(k.file)).toStdString();
        sqlite3 *src = nullptr, *dst = nullptr;
        // The named set is opened read-only; all writing goes to the copy.
        sqlite3_open_v2(benchset::setPath().toUtf8().constData(), &src, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_open(to.c_str(), &dst);
        sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
        // -1 copies all pages in a single step.
        sqlite3_backup_step(b, -1);
        sqlite3_backup_finish(b);
        // WAL mode is recorded in the database file, so connections opened later find it already
        // set.
        sqlite3_exec(dst, "pragma journal_mode=WAL", nullptr, nullptr, nullptr);
        // Both handles are closed before the upgrade opens the copy through a connection of its
        // own.
        sqlite3_close(src);
        sqlite3_close(dst);
        // Brought to the current schema, with the lookup indexes, as the program opens a set.
        const QString conn = QStringLiteral("bench-upgrade");
        upgrade::runPending(db::openSqlite(conn, QString::fromStdString(to)), [](const QString&, const QString&) {});
        // The connection was never kept in a variable here, so it can be closed by name at once.
        db::closeConnection(conn);
        path = to;
    }
    return path;
}

// A counterpart of its own for the round ("BP000001", "BB000001"), so that each posting finds
// the same 20 open documents among the same rows: documents of 100.50 + i, each 10 paid
// already, and the balance what they owe.
std::string counterpartOf(int round, const char* tag)
{
    // The tag is "P" for the service and "B" for the bare twin, which keeps their rows apart in
    // the copy they share. Six digits keep the ids equally long up to round 999999.
    char id[16];
    std::snprintf(id, sizeof id, "B%s%06d", tag, round);
    return id;
}

// The documents are one minute apart, so ordering by date follows i. The first is for 100.50 with
// 10 paid and owes 90.50, the last is for 119.50 and owes 109.50; together they owe 2000, which
// becomes the counterpart's balance.
void seedDocuments(sqlite3* db, const Kind& k, int round, const char* tag)
{
    const std::string party = counterpartOf(round, tag);
    // A single transaction, so the 21 inserts cost one commit instead of 21.
    exec(db, "begin immediate");
    double owed = 0;
    // snprintf cuts off what does not fit, so a longer seed statement needs a larger buffer.
    char sql[512];
    for (int i = 0; i < kDocuments; ++i) {
        // Minutes carry over into hours, so more than 60 documents would still get valid times: i
        // = 75 gives 09:15.
        std::snprintf(sql, sizeof sql, k.seedDoc, tag, round, i, 8 + i / 60, i % 60, party.c_str(), 100.5 + i);
        exec(db, sql);
        // 90.5 is the 100.5 of the line above less the 10 that seedDoc enters as paid; the three
        // numbers belong together.
        owed += 90.5 + i;
    }
    std::snprintf(sql, sizeof sql, k.seedParty, party.c_str(), owed);
    exec(db, sql);
    exec(db, "commit");
}

// A discount of 20 and the rest of what they owe in cash: every document closed, nothing left
// open for the next round.
constexpr double kAmount = kDocuments * 90.5 + kDocuments * (kDocuments - 1) / 2.0 - 20;
// kAmount subtracts the same 20 as a literal. Together they make 2000, exactly what the seeded
// documents owe: 20 * 90.5 = 1810, plus 190 for the sum of i.
constexpr double kDiscount = 20;

void postThroughService(benchmark::State& state, Kind& k)
{
    const QSqlDatabase db = db::openSqlite(QStringLiteral("bench-") + QString::fromLatin1(k.number), QString::fromStdString(copyPath(k)));
    // Seeded on the service connection's own handle, as the twin seeds on its own: a write from a
    // second connection would let go of this one's page cache and memory map every round.
    sqlite3* own = *static_cast<sqlite3* const*>(db.driver()->handle().constData());
    // A reference, so that counting up here also moves the shared Kind forward for later runs.
    int& round = k.round;
    ledger::Context ctx;
    ctx.db = db;
    ctx.operatorName = QStringLiteral("admin");
    ctx.operatorCode = QStringLiteral("01");
    const QDateTime base(QDate(2031, 1, 1), QTime(8, 0));
    // Each round posts one second later than the one before. The lambda refers to local variables,
    // so ctx must not be used after this function returns.
    ctx.clock = [&] { return base.addSecs(round); };
    for (auto _ : state) {
        // The seeding and the filling of the document stay outside the measured time.
        state.PauseTiming();
        ++round;
        seedDocuments(own, k, round, "P");
        settle::Document doc;
        doc.counterpartId = QString::fromStdString(counterpartOf(round, "P"));
        doc.date = QDate(2031, 1, 1);
        doc.amount = money::Money::fromDouble(kAmount);
        doc.discount = money::Money::fromDouble(kDiscount);
        doc.settlement = QStringLiteral("现金");
        doc.handler = QStringLiteral("张三");
        // Rebuilds the numbers that seedDoc wrote, with the same zero padding: round 7 and i = 3
        // give "RKP000007-0003" for the supplier.
        for (int i = 0; i < kDocuments; ++i)
            doc.ticked << QString::fromLatin1(k.docPrefix) + QStringLiteral("P%1-%2").arg(round, 6, 10, QLatin1Char('0')).arg(i, 4, 10, QLatin1Char('0'));
        state.ResumeTiming();
        benchmark::DoNotOptimize(settle::post(ctx, k.side, doc));
    }
}

// One open document as postBare reads it. Whole ten-thousandths make the subtraction and the tests
// for zero exact.
struct Open {
    std::string id;
    long long due, settled, yh, yfk; // 1/10000
};

// Rounds instead of cutting off, because a decimal amount stored as a double may lie just below
// its true value.
long long units(double v) { return llround(v * 10000); }

void postBare(benchmark::State& state, Kind& k)
{
    sqlite3* db = nullptr;
    sqlite3_open(copyPath(k).c_str(), &db);
    // Waits up to five seconds for a lock held by another connection to the copy before giving up.
    sqlite3_busy_timeout(db, 5000);
    exec(db, "pragma journal_mode=WAL");
    // In WAL mode FULL syncs the log at each commit, so the twin also pays for a durable commit.
    exec(db, "pragma synchronous=FULL");
    sqlite3_stmt *open = nullptr, *journal = nullptr, *document = nullptr, *header = nullptr, *balance = nullptr, *log = nullptr,
                 *taken = nullptr;
    int& round = k.round;
    // The statements are prepared once, outside the timed loop, and only reset between uses.
    sqlite3_prepare_v2(db, k.open, -1, &open, nullptr);
    sqlite3_prepare_v2(db, k.taken, -1, &taken, nullptr);
    sqlite3_prepare_v2(db, k.journal, -1, &journal, nullptr);
    sqlite3_prepare_v2(db, k.settleDoc, -1, &document, nullptr);
    sqlite3_prepare_v2(db, k.header, -1, &header, nullptr);
    sqlite3_prepare_v2(db, k.balance, -1, &balance, nullptr);
    sqlite3_prepare_v2(db, "insert into UseLog(Date_Time,U_Name,Content) values(?1,'admin',?2)", -1, &log, nullptr);
    const std::string when = "2031-01-01 09:00:00";
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        seedDocuments(db, k, round, "B");
        const std::string party = counterpartOf(round, "B");
        // The bindings below use SQLITE_STATIC and so keep this pointer uncopied; party outlives
        // them within the round.
        const char* const kParty = party.c_str();
        // The common start of this round's document numbers. Adding 1000000 and dropping the first
        // digit pads with zeros: round 7 gives "RKB000007".
        const std::string ours = std::string(k.docPrefix) + "B" + std::to_string(1000000 + round).substr(1);
        state.ResumeTiming();
        // Takes the write lock before anything is read, so neither the free number nor the open
        // documents can change before the writes.
        exec(db, "begin immediate");
        char number[32];
        // Starts at the round, so earlier numbers are seldom tried again: round 7 begins with
        // "FK20320000000007" and counts up until a number is free.
        for (int s = round;; ++s) {
            std::snprintf(number, sizeof number, "%s2032%010d", k.number, s);
            sqlite3_bind_text(taken, 1, number, -1, SQLITE_STATIC);
            const bool used = sqlite3_step(taken) == SQLITE_ROW;
            sqlite3_reset(taken);
            if (!used)
                break;
        }
        // All rows are collected and the query is reset before the first update, because changing
        // a table while a select on it is running can alter what the select still returns.
        std::vector<Open> rows;
        sqlite3_bind_text(open, 1, kParty, -1, SQLITE_STATIC);
        while (sqlite3_step(open) == SQLITE_ROW)
            rows.push_back({reinterpret_cast<const char*>(sqlite3_column_text(open, 0)), units(sqlite3_column_double(open, 1)),
                            units(sqlite3_column_double(open, 2)), units(sqlite3_column_double(open, 3)),
                            units(sqlite3_column_double(open, 4))});
        sqlite3_reset(open);
        // What is still to be given out; both shrink as the loop goes through the documents.
        long long cash = units(kAmount), discount = units(kDiscount);
        std::string allocated;
        for (const Open& r : rows) {
            if (r.id.compare(0, ours.size(), ours) != 0)
                continue; // ticked: this round's documents only
            const long long owed = r.due - r.settled - r.yh - r.yfk;
            // The discount is used up first. The first document owes 90.50: it takes the whole 20
            // of discount and 70.50 in cash, and the others are paid in cash alone. A document
            // owing less than the discount left takes only discount and passes the rest on. After
            // the last one 1980 - 1980 = 0 is left.
            long long d = discount, c = 0;
            if (owed >= discount)
                c = std::min(cash, owed - discount);
            else
                d = owed;
            cash -= c;
            discount -= d;
            // A document that got nothing has no journal row, though its totals are still written
            // below.
            if (c != 0 || d != 0) {
                sqlite3_bind_text(journal, 1, number, -1, SQLITE_STATIC);
                sqlite3_bind_text(journal, 2, when.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_double(journal, 3, c / 10000.0);
                sqlite3_bind_text(journal, 4, r.id.c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_text(journal, 5, kParty, -1, SQLITE_STATIC);
                sqlite3_bind_double(journal, 6, d / 10000.0);
                sqlite3_step(journal);
                sqlite3_reset(journal);
            }
            // Adds the share to what was settled before: the first document goes from 10 to 80.50,
            // and its discount from 0 to 20.
            sqlite3_bind_double(document, 1, (r.settled + c) / 10000.0);
            sqlite3_bind_double(document, 2, (r.yh + d) / 10000.0);
            sqlite3_bind_text(document, 3, r.id.c_str(), -1, SQLITE_STATIC);
            sqlite3_step(document);
            sqlite3_reset(document);
            allocated += r.id + ";";
        }
        const std::string sm = k.smHead + std::to_string(kAmount) + "元.分配给：" + allocated;
        sqlite3_bind_text(header, 1, number, -1, SQLITE_STATIC);
        sqlite3_bind_text(header, 2, when.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(header, 3, kParty, -1, SQLITE_STATIC);
        // Parameters 4 and 5 take only what was not allocated, here 0, since the shares are
        // already on the documents. The full amounts go into parameters 6 and 8.
        sqlite3_bind_double(header, 4, cash / 10000.0);
        sqlite3_bind_double(header, 5, discount / 10000.0);
        sqlite3_bind_double(header, 6, kAmount);
        sqlite3_bind_text(header, 7, sm.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(header, 8, kDiscount);
        sqlite3_step(header);
        sqlite3_reset(header);
        // The balance falls by cash and discount together, 2000, and so returns to zero for this
        // counterpart.
        sqlite3_bind_double(balance, 1, kAmount + kDiscount);
        sqlite3_bind_text(balance, 2, kParty, -1, SQLITE_STATIC);
        sqlite3_step(balance);
        sqlite3_reset(balance);
        // Money left over is journalled against the posting itself, with its own number as both
        // source and target. With the seeded amounts this does not happen.
        if (cash != 0 || discount != 0) {
            sqlite3_bind_text(journal, 1, number, -1, SQLITE_STATIC);
            sqlite3_bind_text(journal, 2, when.c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_double(journal, 3, cash / 10000.0);
            sqlite3_bind_text(journal, 4, number, -1, SQLITE_STATIC);
            sqlite3_bind_text(journal, 5, kParty, -1, SQLITE_STATIC);
            sqlite3_bind_double(journal, 6, discount / 10000.0);
            sqlite3_step(journal);
            sqlite3_reset(journal);
        }
        sqlite3_bind_text(log, 1, when.c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_text(log, 2, k.log, -1, SQLITE_STATIC);
        sqlite3_step(log);
        sqlite3_reset(log);
        // All writes of the posting are committed together, so the round has one sync to disk,
        // inside the measured time.
        exec(db, "commit");
    }
    // sqlite3_close refuses to close a connection that still has open statements, so they are
    // finalized first.
    for (sqlite3_stmt* st : {open, journal, document, header, balance, log, taken})
        sqlite3_finalize(st);
    sqlite3_close(db);
}

// Both benchmarks of a pair take the same Kind, and with it the same copy and the same running
// round.
void BM_PaymentOver20Receipts(benchmark::State& state) { postThroughService(state, supplier()); }
void BM_PaymentOver20Receipts_bare(benchmark::State& state) { postBare(state, supplier()); }
void BM_ReceiptOver20Sales(benchmark::State& state) { postThroughService(state, customer()); }
void BM_ReceiptOver20Sales_bare(benchmark::State& state) { postBare(state, customer()); }

// Wall-clock time is measured because a durable commit mostly waits for the disk, which CPU time
// would not show.
BENCHMARK(BM_PaymentOver20Receipts)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaymentOver20Receipts_bare)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceiptOver20Sales)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceiptOver20Sales_bare)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The lambda reports whether a set is named at all. The copies are made later, when a
    // benchmark first asks copyPath for one.
    return benchset::runBenchmarks(argc, argv, [] { return !benchset::setPath().isEmpty(); });
}
