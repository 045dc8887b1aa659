// Posting a purchase receipt of 1 and of 50 lines through the purchasing service, a sale of 50
// lines through the sales service, a transfer of 50 lines through the posting shell and a loss of
// 50 lines through the inventory posting service, durably
// (WAL, synchronous=FULL), against the same rows written by hand through the sqlite3 C API in one
// transaction. Runs on copies of the set in DREVOLA_BENCH_SET, one for each side:
// ninja bench_posting && DREVOLA_BENCH_SET=FILE ./bench/bench_posting
#include "BenchSet.h"
#include "Callgrind.h"
#include "StmtProfile.h"
#include "WalPages.h"
#include "core/Upgrade.h"
#include "inventory/StockPosting.h"
#include "platform/Db.h"
#include "posting/StockDocuments.h"
#include "purchasing/PurchasePosting.h"
#include "sales/SalePosting.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using benchset::scratch;

// Times the posting and undoing of stock, sale and repair documents, most of them once through the
// service and once by hand-written statements. The set named in the environment is copied and
// upgraded once, and copyOf hands each benchmark a further copy that lives as long as the process
// and carries its own day counter. Shared loops supply the day, the lines and the payment, and a
// document type, a Writes type or a callback supplies the rest. The undo and settlement loops
// prepare their document with the clock paused. The twins reckon in whole units of 1/10000 and
// turn to doubles only at the database.
QString benchSet() { return benchset::setPath(); }

// The set brought to the current schema once (a set from before a schema step lacks its tables);
// every copy is taken from it.
const QString& currentSet()
{
    // The lambda runs on the first call only, so the upgrade is paid for once in a process and
    // later calls just return the path.
    static const QString path = [] {
        const QString p = scratch().filePath(QStringLiteral("current.db"));
        QFile::copy(benchSet(), p);
        // QFile::copy carries over the permissions of the source, so a read-only set would give a
        // copy that the upgrade below could not write.
        QFile(p).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        {
            // The inner scope ends the QSqlDatabase handle before closeConnection runs, because Qt
            // wants no handle in use when a connection is removed. The path is handed out only
            // after that, so the copies are taken from a file this function no longer holds open.
            const QString conn = QStringLiteral("bench-upgrade");
            {
                const QSqlDatabase db = db::openSqlite(conn, p);
                upgrade::runPending(db, [](const QString&, const QString&) {});
                // DREVOLA_BENCH_STATS=sampled: the planner's figures as SQLite's own sampled
                // analysis leaves them, uncorrected.
                if (qgetenv("DREVOLA_BENCH_STATS") == "sampled") {
                    // The limit belongs to the connection, so it has to be set here before analyze
                    // runs on the same one; analyze then looks at a bounded number of rows of each
                    // index instead of all of them.
                    db::exec(db, QStringLiteral("pragma analysis_limit=1000"));
                    db::exec(db, QStringLiteral("analyze"));
                }
            }
            db::closeConnection(conn);
        }
        return p;
    }();
    return path;
}

QString copyOfSet(const char* name) { return benchset::scratchCopy(currentSet(), name); }

// The driver's handle() returns a QVariant that holds a sqlite3*. constData() therefore points at
// that pointer, and one dereference gives the handle. The connection goes on owning it: callers
// must not close it, and it is good only while the connection is open.
sqlite3* sqliteHandle(const QSqlDatabase& db) { return *static_cast<sqlite3* const*>(db.driver()->handle().constData()); }

struct Part {
    QString id;
    money::Money price;
};

// What every document uses: a supplier, a customer, a warehouse, a handler and the parts, read
// once.
struct Fixture {
    QString supplierId;
    QString supplierName;
    QString customerId;
    QString customerName;
    QString warehouse;
    QString receiver; // a second warehouse, for transfers
    QString handler;
    std::vector<Part> parts;
};

// Rows are taken in rowid order, so copies of the same set give the same parties and the same
// parts in the same sequence. That is what lets a service benchmark and its twin draw equal lines.
// The set needs at least one part, because the loops take their index modulo the number of parts,
// and a second warehouse for transfers.
Fixture readFixture(const QSqlDatabase& db)
{
    Fixture f;
    QSqlQuery q = db::exec(db, QStringLiteral("select Provide_id,Provide_Name from ProvideBasic order by rowid limit 1"));
    q.next();
    f.supplierId = q.value(0).toString();
    f.supplierName = q.value(1).toString();
    q = db::exec(db, QStringLiteral("select C_ID,C_Name from CustomerBasic order by rowid limit 1"));
    q.next();
    f.customerId = q.value(0).toString();
    f.customerName = q.value(1).toString();
    f.warehouse = db::scalar(db, QStringLiteral("select W_Name from WareBasic order by rowid limit 1")).toString();
    f.receiver = db::scalar(db, QStringLiteral("select W_Name from WareBasic order by rowid limit 1 offset 1")).toString();
    f.handler = db::scalar(db, QStringLiteral("select Personnel_Name from PersonnelBasic order by rowid limit 1")).toString();
    // At most 2000 parts are kept. The 1 added to the last purchase price gives a part recorded at
    // 0 a price of 1.0000, so its lines still carry money.
    q = db::exec(db, QStringLiteral("select P_ID,Lately_PurchasePrice from PartBasic order by rowid limit 2000"));
    while (q.next())
        f.parts.push_back({q.value(0).toString(), money::Money::fromVariant(q.value(1)) + money::Money::fromInt(1)});
    return f;
}

// The clocks of the service contexts stand on this day while the document dates move on from it.
// The reversal twins repeat the date in their SQL text and in their sheet numbers, so a change
// here has to be made there as well.
const QDate kDay(2031, 3, 3);

// A copy of the set, made and read once (the benchmark function runs several times), with the
// day of its next document: each document lands on a day of its own, as a shop's day holds a few.
struct Copy {
    QString path;
    QSqlDatabase db; // the service side's connection
    Fixture fixture;
    // Kept with the copy and not in the loop, so a second call of the benchmark goes on after the
    // last day used and does not return to days that already hold its documents.
    int day = 0;
};

// The service side keeps its connection (named after the copy) open; the bare side reads the
// fixture through one of the project's and closes it again.
Copy& copyOf(const char* name, bool keepConnection)
{
    // A std::map keeps its elements in place, so a reference returned here stays good while later
    // benchmarks add their copies. try_emplace makes an entry only for a new name, and `made` then
    // tells whether the file still has to be prepared. The choice of keepConnection therefore
    // counts only on the first call for a name.
    static std::map<std::string, Copy> copies;
    const auto [it, made] = copies.try_emplace(name);
    Copy& c = it->second;
    if (made) {
        c.path = copyOfSet(name);
        const QString conn = QString::fromLatin1(name);
        if (keepConnection) {
            c.db = db::openSqlite(conn, c.path);
            c.fixture = readFixture(c.db);
        } else {
            // The QSqlDatabase is a temporary that ends with this statement, so the connection can
            // be closed on the next line. After that the twin's own handle is the one that works
            // on the file.
            c.fixture = readFixture(db::openSqlite(conn, c.path));
            db::closeConnection(conn);
        }
    }
    return c;
}

// This function, addLine and postDoc each come as a pair of overloads, one for purchases and one
// for sales. postRounds calls them by one name, and the document type picks the version, so a
// third document type needs all three and the fields that postRounds sets directly.
void setCounterpart(purchasing::PurchaseDoc& d, const Fixture& f) { d.supplierId = f.supplierId; }
void setCounterpart(sales::SaleDoc& d, const Fixture& f)
{
    d.customerId = f.customerId;
    d.customerName = f.customerName;
}

void addLine(purchasing::PurchaseDoc& d, const Part& p, money::Qty qty) { d.lines << purchasing::PurchaseLine{p.id, p.price, qty, {}}; }
void addLine(sales::SaleDoc& d, const Part& p, money::Qty qty)
{
    sales::SaleLine l;
    l.partId = p.id;
    l.price = p.price;
    l.qty = qty;
    d.lines << l;
}

purchasing::PostResult postDoc(const ledger::Context& ctx, const purchasing::PurchaseDoc& d) { return purchasing::post(ctx, d); }
sales::PostResult postDoc(const ledger::Context& ctx, const sales::SaleDoc& d) { return sales::post(ctx, d); }

// One document a round through the service: lines drawn in turn from the parts, quantities 1 to
// 5, half paid.
template <class Doc>
void postRounds(benchmark::State& state, const char* copyName, const QTime& time, const ledger::Params& params, int lines)
{
    // Tested before copyOf, which would otherwise try to copy and upgrade a file from an empty
    // path.
    if (benchSet().isEmpty()) {
        state.SkipWithError("DREVOLA_BENCH_SET is not set");
        return;
    }
    Copy& c = copyOf(copyName, true);
    const Fixture& f = c.fixture;
    ledger::Context ctx;
    ctx.db = c.db;
    ctx.operatorName = QStringLiteral("admin");
    ctx.operatorCode = QStringLiteral("01");
    // The time is captured by value, so the clock stays valid on its own and gives the same moment
    // in all rounds; only d.date below moves from round to round.
    ctx.clock = [time] { return QDateTime(kDay, time); };
    ctx.params = params;
    // The page counter is given the very handle that the service writes through, because a second
    // connection would have a view of its own.
    benchset::WalPages pages(sqliteHandle(c.db));
    std::size_t next = 0;
    for (auto _ : state) {
        // The macro stands at both ends of the round, so the pair encloses the building of the
        // document as well as its posting.
        BENCH_COUNT_TOGGLE;
        Doc d;
        d.date = kDay.addDays(c.day++);
        setCounterpart(d, f);
        d.warehouse = f.warehouse;
        d.handler = f.handler;
        d.settlement = QStringLiteral("现金");
        // next is not set back between rounds, so successive documents use successive parts. With
        // 2000 parts and 50 lines, round 41 is the first to start at part 0 again. The quantities
        // follow i and run 1, 2, 3, 4, 5, 1 and so on in each document.
        for (int i = 0; i < lines; ++i)
            addLine(d, f.parts[next++ % f.parts.size()], money::Qty::fromInt(1 + i % 5));
        // 5000 units are 0.5000, so this is half the amount due, with a half unit going up:
        // 10.0001 due gives 5.0001 paid. The twins reach the same figure for positive sums by
        // adding 5000 before they divide by 10000.
        d.paid = d.due().mul(money::Money::fromUnits(5000), money::Rounding::HalfAwayFromZero);
        benchmark::DoNotOptimize(postDoc(ctx, d));
        BENCH_COUNT_TOGGLE;
    }
    state.counters["lines"] = lines;
    pages.report(state, copyName);
}

void BM_PostReceipt1(benchmark::State& state)
{
    postRounds<purchasing::PurchaseDoc>(state, "project-1.db", QTime(10, 0, 0), {}, 1);
}

void BM_PostReceipt50(benchmark::State& state)
{
    postRounds<purchasing::PurchaseDoc>(state, "project-50.db", QTime(10, 0, 0), {}, 50);
}

// A 50-line sale on credit, half paid; goods may go out short, a point for each 100.
void BM_PostSale50(benchmark::State& state)
{
    ledger::Params params;
    params.fkc = true;
    params.jfje = 100;
    params.jfjf = 1;
    postRounds<sales::SaleDoc>(state, "sale-50.db", QTime(11, 0, 0), params, 50);
}

// A 50-line transfer from the first warehouse to the second, through the posting shell: per line
// the sender's row and the receiver's with its moving average, then the work rows.
void BM_PostTransfer50(benchmark::State& state)
{
    if (benchSet().isEmpty()) {
        state.SkipWithError("DREVOLA_BENCH_SET is not set");
        return;
    }
    Copy& c = copyOf("transfer-50.db", true);
    const Fixture& f = c.fixture;
    ledger::Context ctx;
    ctx.db = c.db;
    ctx.operatorName = QStringLiteral("admin");
    ctx.operatorCode = QStringLiteral("01");
    ctx.clock = [] { return QDateTime(kDay, QTime(12, 0, 0)); };
    benchset::WalPages pages(sqliteHandle(c.db));
    benchset::StmtProfile stmts(sqliteHandle(c.db));
    std::size_t next = 0;
    for (auto _ : state) {
        BENCH_COUNT_TOGGLE;
        // round(true) and round(false) bracket the same stretch as the toggles, so the profile
        // covers the building and posting of the document, and the reports after the loop stay out
        // of it.
        stmts.round(true);
        posting::StockDocument d;
        d.kind = posting::StockKind::Transfer;
        d.date = kDay.addDays(c.day++);
        d.warehouse = f.warehouse;
        d.receiver = f.receiver;
        d.handler = f.handler;
        for (int i = 0; i < 50; ++i) {
            const Part& p = f.parts[next++ % f.parts.size()];
            d.lines << posting::StockDocLine{p.id, p.price, money::Qty::fromInt(1 + i % 5), {}};
        }
        // Passing the result to DoNotOptimize keeps the compiler from treating the call's outcome
        // as unused.
        benchmark::DoNotOptimize(posting::postStockDocument(ctx, d));
        stmts.round(false);
        BENCH_COUNT_TOGGLE;
    }
    state.counters["lines"] = 50;
    pages.report(state, "transfer-50.db");
    stmts.report("transfer-50.db");
}

// A 50-line loss in the first warehouse through the inventory posting service: the shortfall
// checked inside the transaction, per line the Stock row (cost kept) and its kind-9 row, then
// the work rows.
void BM_PostLoss50(benchmark::State& state)
{
    if (benchSet().isEmpty()) {
        state.SkipWithError("DREVOLA_BENCH_SET is not set");
        return;
    }
    Copy& c = copyOf("loss-50.db", true);
    const Fixture& f = c.fixture;
    ledger::Context ctx;
    ctx.db = c.db;
    ctx.operatorName = QStringLiteral("admin");
    ctx.operatorCode = QStringLiteral("01");
    ctx.clock = [] { return QDateTime(kDay, QTime(12, 0, 0)); };
    ctx.params.fkc = true; // a part short of stock goes out without a question
    benchset::WalPages pages(sqliteHandle(c.db));
    benchset::StmtProfile stmts(sqliteHandle(c.db));
    std::size_t next = 0;
    for (auto _ : state) {
        BENCH_COUNT_TOGGLE;
        stmts.round(true);
        inventory::StockDocument d;
        d.kind = posting::StockKind::Loss;
        d.date = kDay.addDays(c.day++);
        d.warehouse = f.warehouse;
        d.handler = f.handler;
        for (int i = 0; i < 50; ++i) {
            // The parts run on from round to round as in postRounds, so the twin, which uses the
            // same counter and the same part order, takes its losses from the same parts.
            const Part& p = f.parts[next++ % f.parts.size()];
            d.lines << posting::StockDocLine{p.id, p.price, money::Qty::fromInt(1 + i % 5), {}};
        }
        benchmark::DoNotOptimize(inventory::post(ctx, d));
        stmts.round(false);
        BENCH_COUNT_TOGGLE;
    }
    state.counters["lines"] = 50;
    pages.report(state, "loss-50.db");
    stmts.report("loss-50.db");
}

// --- the bare twins

struct Stmt {
    // Each object owns one prepared statement and finalises it when it ends. It is meant to be
    // built in place and passed by reference: a copy would hold the same pointer, and both
    // destructors would finalise it. SQLITE_PREPARE_PERSISTENT tells SQLite that the statement
    // will be kept and run many times.
    sqlite3_stmt* s = nullptr;
    Stmt(sqlite3* h, const char* sql) { sqlite3_prepare_v3(h, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr); }
    // sqlite3_close needs all statements finalised, which is why the functions below keep their
    // Stmt objects in an inner block that ends before the close.
    ~Stmt() { sqlite3_finalize(s); }
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so temporaries such as `d.day
    // + "~"` may be passed. Returning the object lets the binds of one statement be chained, in
    // any order.
    Stmt& text(int i, const std::string& v)
    {
        sqlite3_bind_text(s, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Stmt& num(int i, double v)
    {
        sqlite3_bind_double(s, i, v);
        return *this;
    }
    // True means that a row is ready to read. The end of the rows and an error both give false, so
    // a caller that must tell them apart has to ask the connection.
    bool step() { return sqlite3_step(s) == SQLITE_ROW; }
    // Has to follow the last read of a round: column values, and text pointers above all, are not
    // valid after the reset, and a statement that is still standing on a row refuses new binds.
    // The bound values themselves survive the reset.
    void done() { sqlite3_reset(s); }
    // For statements that return no rows: one step carries out the write, and the reset makes the
    // statement ready for its next binds.
    void run()
    {
        sqlite3_step(s);
        sqlite3_reset(s);
    }
};

std::int64_t units(double v) { return std::llround(v * 10000.0); }
double toDb(std::int64_t u) { return double(u) / 10000.0; }

// Half to even of num / den for positive den.
std::int64_t divEven(__int128 num, __int128 den)
{
    // Works on the magnitude and puts the sign back at the end. With den 10, 25 leaves remainder 5
    // over an even 2 and stays 2, 35 leaves 5 over an odd 3 and becomes 4, and -35 becomes -4. The
    // 128-bit type leaves room for the product of two scaled values and for doubling the
    // remainder.
    const bool neg = num < 0;
    const __int128 n = neg ? -num : num;
    __int128 q = n / den;
    const __int128 r = n % den;
    if (2 * r > den || (2 * r == den && (q & 1)))
        ++q;
    return std::int64_t(neg ? -q : q);
}

// One document of a bare twin as its frame drew it.
struct BareDoc {
    struct Line {
        std::size_t part;
        // Both are in units of 1/10000, while part is an index that fits the fixture's parts and
        // the partIds lists alike, since those are built in the same order.
        std::int64_t price, qty;
    };
    std::string no;
    std::string day;
    std::string stamp;
    std::vector<Line> lines;
    // Starts at 0 because the frame adds the lines to it one by one; it is complete, and so is the
    // payment, before the kind's writes begin.
    std::int64_t due = 0;
    std::int64_t paidNow = 0;
};

// The monthly movement totals every posting keeps, added from the movement row just written.
// (totalsSql: the same for any condition on StockChange, the sums taken away with sign -1.)
const char* const kTotals =
    "insert into StockMonth(P_ID,W_Name,Ym,Zt,n,sl,asl,djsl,djasl,dzlsl,dzlasl,cbsl,cbasl) "
    "select ifnull(P_ID,'') collate nocase,ifnull(W_Name,'') collate nocase,ifnull(substr(Date_Time,1,7),''),"
    "ifnull(Zt,0),count(*),total(Sl),total(abs(Sl)),total(Dj*Sl),total(Dj*abs(Sl)),total(Dj*Sl*dzl),"
    "total(Dj*abs(Sl)*dzl),total(Cb*Sl),total(Cb*abs(Sl)) from StockChange where ifnull(wx_zt,0)<>1 and Auto_ID=?1 "
    "group by 1,2,3,4 "
    "on conflict(Ym,W_Name,P_ID,Zt) do update set n=n+excluded.n,sl=sl+excluded.sl,asl=asl+excluded.asl,"
    "djsl=djsl+excluded.djsl,djasl=djasl+excluded.djasl,dzlsl=dzlsl+excluded.dzlsl,dzlasl=dzlasl+excluded.dzlasl,"
    "cbsl=cbsl+excluded.cbsl,cbasl=cbasl+excluded.cbasl";

std::string totalsSql(int sign, const std::string& where)
{
    // The minus sign goes on the selected sums and on the count, while the upsert goes on adding,
    // so one statement text serves for putting in and for taking out. The rows are read from
    // StockChange, so a removal must run before the document's lines are deleted. Rows with wx_zt
    // 1, the labour lines, are left out both ways. The condition is pasted into the SQL and has to
    // be a fixed text of the program with its values bound as parameters.
    const std::string g = sign < 0 ? "-" : "";
    return "insert into StockMonth(P_ID,W_Name,Ym,Zt,n,sl,asl,djsl,djasl,dzlsl,dzlasl,cbsl,cbasl) "
           "select ifnull(P_ID,'') collate nocase,ifnull(W_Name,'') collate nocase,ifnull(substr(Date_Time,1,7),''),"
           "ifnull(Zt,0)," + g + "count(*)," + g + "total(Sl)," + g + "total(abs(Sl))," + g + "total(Dj*Sl)," + g + "total(Dj*abs(Sl)),"
           + g + "total(Dj*Sl*dzl)," + g + "total(Dj*abs(Sl)*dzl)," + g + "total(Cb*Sl)," + g + "total(Cb*abs(Sl)) from StockChange "
           "where ifnull(wx_zt,0)<>1 and " + where + " group by 1,2,3,4 "
           "on conflict(Ym,W_Name,P_ID,Zt) do update set n=n+excluded.n,sl=sl+excluded.sl,asl=asl+excluded.asl,"
           "djsl=djsl+excluded.djsl,djasl=djasl+excluded.djasl,dzlsl=dzlsl+excluded.dzlsl,dzlasl=dzlasl+excluded.dzlasl,"
           "cbsl=cbsl+excluded.cbsl,cbasl=cbasl+excluded.cbasl";
}

// The keys a removal left without rows.
std::string emptyTotalsSql(const std::string& where)
{
    // Finds the keys through the document's own movement rows, so it has to run after the sums are
    // taken away, when n has dropped, and before those rows are deleted. The test on n leaves a
    // key in place while other documents still count in it.
    return "delete from StockMonth where n<=0 and (Ym,W_Name,P_ID,Zt) in (select ifnull(substr(Date_Time,1,7),''),ifnull(W_Name,''),"
           "ifnull(P_ID,''),ifnull(Zt,0) from StockChange where " + where + ")";
}

// What both kinds write the same way: the Stock row read, a new Stock row, the movement row of
// kind zt and its monthly totals, with the document's counterpart, warehouse and handler.
struct BareWrites {
    Stmt stock, newStock, move, totals;
    std::string counterpartId, counterpartName, ware, handler;
    std::vector<std::string> partIds;

    // The kind and its label are pasted into the movement's SQL because they are the same for all
    // rows of one Writes type; what changes from row to row is bound. The joined text is a
    // temporary that lasts until the statement is prepared, and SQLite does not need it after
    // that.
    BareWrites(sqlite3* h, const Fixture& f, int zt, const char* ztText, const QString& id, const QString& name)
        : stock(h, "select Part_SL,Part_CB,id from Stock where W_Name=?1 and P_ID=?2"),
          newStock(h, "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values(?1,?2,?3,?4)"),
          move(h, ("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,KC_sl,dzl,wx_zt,Date_Time,U_Name,W_Name,DW_ID,DW_Name,"
                   "Personnel_Name,Settlement,bz,InvoiceNO) values(?1," + std::to_string(zt) + ",'" + ztText
                   + "',?2,?3,?4,?5,?6,1,0,?7,'admin',?8,?9,?10,?11,'现金','','')").c_str()),
          totals(h, kTotals), counterpartId(id.toStdString()), counterpartName(name.toStdString()), ware(f.warehouse.toStdString()),
          handler(f.handler.toStdString())
    {
        // The ids are turned into UTF-8 once here, so the timed rounds do not spend time on the
        // conversion.
        for (const Part& p : f.parts)
            partIds.push_back(p.id.toStdString());
    }

    // The part's Stock row in the warehouse (on hand, cost, in units, and its id); false when it
    // has none.
    bool readStock(const std::string& part, std::int64_t* q, std::int64_t* c, std::int64_t* id)
    {
        stock.text(1, ware).text(2, part);
        // The outputs are written only when a row is found. Callers rely on this: they set the
        // quantity to 0 and the cost to the line's price beforehand, and those values stand when
        // the part has no row.
        const bool found = stock.step();
        if (found) {
            *q = units(sqlite3_column_double(stock.s, 0));
            *c = units(sqlite3_column_double(stock.s, 1));
            *id = sqlite3_column_int64(stock.s, 2);
        }
        stock.done();
        return found;
    }

    // For a part that readStock did not find. No row id is handed back, since the callers do not
    // touch the row again for this line.
    void addStock(const std::string& part, std::int64_t q, std::int64_t c)
    {
        newStock.text(1, ware).text(2, part).num(3, toDb(q)).num(4, toDb(c)).run();
    }

    // l.qty is written as it stands, positive for a receipt and for a sale alike; the direction
    // follows from the kind. The cost and the stock after the line are the caller's, so they match
    // what has just been written to the Stock row.
    void writeMove(const BareDoc& d, const std::string& part, const BareDoc::Line& l, std::int64_t cost, std::int64_t after)
    {
        move.text(1, d.no).text(2, part).num(3, toDb(l.price)).num(4, toDb(l.qty)).num(5, toDb(cost)).num(6, toDb(after))
            .text(7, d.stamp).text(8, ware).text(9, counterpartId).text(10, counterpartName).text(11, handler).run();
        // The id has to be fetched straight after the movement's insert, because the totals
        // statement inserts too and could replace it. It is the one parameter of the totals
        // statement, which reads the new row back by its Auto_ID. The connection is taken from the
        // statement itself, so no handle has to be stored.
        sqlite3_bind_int64(totals.s, 1, sqlite3_last_insert_rowid(sqlite3_db_handle(move.s)));
        totals.run();
    }

    // The format must take a string and then a floating-point number, in that order, as the
    // arguments are passed without a check. The text is cut at 159 bytes if a name is very long,
    // and the amount comes out with the decimals that the format asks for.
    std::string note(const char* format, std::int64_t paid) const
    {
        char sm[160];
        std::snprintf(sm, sizeof sm, format, counterpartName.c_str(), toDb(paid));
        return sm;
    }
};

// A number is taken while any document, line or archived one carries it.
const char* const kTaken = "select exists(select 1 from StockChange where id=?1) or exists(select 1 from PJ_RK where id=?1) "
                           "or exists(select 1 from PJ_CK where id=?1) or exists(select 1 from Del_pj where id=?1) "
                           "or exists(select 1 from Del_StockChange where id=?1)";

// prefix + day + "01-" + the first sequence from n that no document carries.
std::string freeNumber(Stmt& taken, const char* prefix, const QDate& date, int n)
{
    // Each candidate is looked up and the first unused one is returned. For prefix RK on
    // 2031-03-03 with n 1 the first try is RK2031030301-0001. The callers are already inside BEGIN
    // IMMEDIATE, so no other connection can write the same number between the lookup and the
    // header's insert. Four digits are a minimum width, not a limit.
    for (;; ++n) {
        char no[32];
        std::snprintf(no, sizeof no, "%s%s01-%04d", prefix, date.toString(QStringLiteral("yyyyMMdd")).toLatin1().constData(), n);
        taken.text(1, no);
        const bool used = taken.step() && sqlite3_column_int(taken.s, 0) != 0;
        taken.done();
        if (!used)
            return no;
    }
}

// The frame of a bare twin: per round the document's day, BEGIN IMMEDIATE, the number drawn from
// the day's movements of its kind, the lines drawn as the service bench draws them and half paid;
// then the kind's writes, the work rows deleted, the log line (kinds with an action), COMMIT.
template <class Writes>
void bareRounds(benchmark::State& state, const char* copyName, int lines)
{
    if (benchSet().isEmpty()) {
        state.SkipWithError("DREVOLA_BENCH_SET is not set");
        return;
    }
    Copy& c = copyOf(copyName, false);
    const Fixture& f = c.fixture;
    sqlite3* h = benchset::openDurable(c.path);
    {
        // The last four characters are compared as text, which gives the numeric order because the
        // numbers are padded with zeros. The day is a range on Date_Time from the date to the date
        // with a tilde: a tilde sorts after the space and the digits, so all times of the day fall
        // below it.
        const std::string seqSql = "select max(substr(id,-4)) from StockChange where Date_Time>=?1 and Date_Time<?2 and Zt="
                                   + std::to_string(Writes::kZt) + " and U_Name='admin'";
        Stmt seq(h, seqSql.c_str());
        Stmt taken(h, kTaken);
        Stmt name(h, Writes::kNameSql);
        Stmt work(h, "delete from T_Table where id=?1");
        Stmt log(h, "insert into UseLog(Date_Time,U_Name,Content) values(?1,'admin',?2)");
        // A Writes type needs a constructor that takes the handle and the fixture, a call operator
        // that takes a BareDoc, and the five constants that this frame reads. Its statements are
        // prepared here, once for all rounds.
        Writes writes(h, f);
        const bool logged = Writes::kAction[0] != '\0';
        const std::string logHead = std::string("操作员:admin;") + Writes::kAction + ";单据号:";
        benchset::WalPages pages(h);
        benchset::StmtProfile stmts(h);
        std::size_t next = 0;
        for (auto _ : state) {
            BENCH_COUNT_TOGGLE;
            stmts.round(true);
            const QDate date = kDay.addDays(c.day++);
            BareDoc d;
            d.day = date.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
            d.stamp = d.day + ' ' + Writes::kTime;
            // IMMEDIATE takes the write lock before the number is looked up. A plain BEGIN would
            // take it only at the first write and leave room for another writer in between.
            sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            if constexpr (Writes::kNameSql[0] != '\0') { // the counterpart still on record
                // The row found is not read: the name written to the document comes from the
                // fixture, and the lookup is here to do the same work as a check would. Kinds
                // without a lookup text have this block compiled out.
                name.text(1, writes.counterpartId);
                name.step();
                name.done();
            }
            seq.text(1, d.day).text(2, d.day + "~");
            // max() gives one row even when nothing matches, with a NULL in it, so the column type
            // is tested as well and n stays 1 on a day without movements. If the highest number of
            // the day ends in 0007, n becomes 8.
            int n = 1;
            if (seq.step() && sqlite3_column_type(seq.s, 0) != SQLITE_NULL)
                n = std::atoi(reinterpret_cast<const char*>(sqlite3_column_text(seq.s, 0))) + 1;
            seq.done();
            d.no = freeNumber(taken, Writes::kPrefix, date, n);
            for (int i = 0; i < lines; ++i) {
                const std::size_t k = next++ % f.parts.size();
                const BareDoc::Line l{k, f.parts[k].price.units(), std::int64_t(1 + i % 5) * 10000};
                // Both factors carry the scale of 10000, so the product is divided by it once:
                // 12.3450 times 3 is 123450 * 30000 / 10000 = 370350, or 37.0350. Adding 5000
                // first rounds a half up. With the whole quantities drawn here the division is
                // exact, so the addition would show only for fractional ones.
                d.due += std::int64_t((__int128(l.price) * l.qty + 5000) / 10000);
                d.lines.push_back(l);
            }
            // Half of the sum due, with a half unit going up: 370351 units due give 185176 paid.
            // The rest of the document reads this figure and does not work it out again.
            d.paidNow = std::int64_t((__int128(d.due) * 5000 + 5000) / 10000);
            // The kind's writes come after the number, the lines and both sums are in place,
            // because the header is written first and already needs all of them.
            writes(d);
            work.text(1, d.no).run();
            if (logged)
                log.text(1, d.stamp).text(2, logHead + d.no).run();
            sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
            stmts.round(false);
            BENCH_COUNT_TOGGLE;
        }
        // Reported inside the block, while the handle and the statements being watched are still
        // open.
        pages.report(state, copyName);
        stmts.report(copyName);
    }
    // By now the block above has finalised its statements, so the connection can really close.
    sqlite3_close(h);
    state.counters["lines"] = lines;
}

// A receipt: header, the supplier's balance, the payment row, per line the moving average, the
// Stock row, the movement and the last purchase price.
struct ReceiptWrites : BareWrites {
    // The frame reads these five constants: kZt picks the day's movements that the number
    // continues from, kPrefix starts the number, kTime completes the time stamp, kAction goes into
    // the log line and kNameSql looks up the counterpart. kZt is also passed to the base, so the
    // movement rows carry the kind that the next number is searched by.
    static constexpr int kZt = 2;
    static constexpr const char* kPrefix = "RK";
    static constexpr const char* kTime = "10:00:00";
    static constexpr const char* kAction = "商品入库";
    static constexpr const char* kNameSql = "select Provide_Name from ProvideBasic where Provide_id=?1";
    Stmt header, balance, paid, setStock, lastPrice;

    // Some parameters fill two columns: ?7 of the header is the sum paid in both SF_je and SF, and
    // ?1 of the payment row is both its own number and the document it belongs to. The condition
    // in lastPrice uses `is not`, which also works for a NULL price and skips the write when the
    // price has not changed.
    ReceiptWrites(sqlite3* h, const Fixture& f)
        : BareWrites(h, f, kZt, "配件进货", f.supplierId, f.supplierName),
          header(h, "insert into PJ_RK(id,Date_Time,Provide_id,Provide_Name,W_Name,InvoiceNO,YF_je,SF_je,YH_je,Personnel_Name,bz,"
                    "dj_zt,Settlement,SF,Sm,YH,YFK_JE) values(?1,?2,?3,?4,?5,'',?6,?7,0,?8,'',1,'现金',?7,?9,0,0)"),
          balance(h, "update ProvideBasic set Provide_Money=round(Provide_Money+?2,4) where Provide_id=?1"),
          paid(h, "insert into GhsFk(Fk_ID,FkTo_ID,zt,Date_Time,Provide_id,Provide_Name,Personnel_Name,Settlement,Fk_je,Yh_je) "
                  "values(?1,?1,1,?2,?3,?4,?5,'现金',?6,0)"),
          setStock(h, "update Stock set Part_SL=?2,Part_CB=?3 where id=?1"),
          lastPrice(h, "update PartBasic set Lately_PurchasePrice=?2 where P_ID=?1 and Lately_PurchasePrice is not ?2")
    {
    }

    void operator()(const BareDoc& d)
    {
        header.text(1, d.no).text(2, d.stamp).text(3, counterpartId).text(4, counterpartName).text(5, ware).num(6, toDb(d.due))
            .num(7, toDb(d.paidNow)).text(8, handler).text(9, note("进货:[现金]付款给[%s]%.2f元", d.paidNow)).run();
        // Only the unpaid part goes on the supplier's balance: 37.0350 due with 18.5175 paid adds
        // 18.5175.
        balance.text(1, counterpartId).num(2, toDb(d.due - d.paidNow)).run();
        paid.text(1, d.no).text(2, d.stamp).text(3, counterpartId).text(4, counterpartName).text(5, handler).num(6, toDb(d.paidNow)).run();
        for (const BareDoc::Line& l : d.lines) {
            const std::string& part = partIds[l.part];
            // The values for a part without a Stock row: it starts with the received quantity at
            // the line's price. readStock replaces q, c and id only when it finds a row.
            std::int64_t q = 0, c = 0, id = 0, cost = l.price, after = l.qty;
            if (readStock(part, &q, &c, &id)) {
                // The average is weighted by the size of the stock on hand, even when that is
                // negative, while the new quantity keeps the sign. With -2 on hand at 10.0000 and
                // 3 received at 12.0000, held is 20, amount is 36, and 56 over 5 gives a cost of
                // 11.2000; the row then shows 1 on hand.
                const std::int64_t aq = q < 0 ? -q : q;
                const std::int64_t held = divEven(__int128(aq) * c, 10000);
                const std::int64_t amount = std::int64_t((__int128(l.price) * l.qty + 5000) / 10000);
                // The sum is scaled up by 10000 before it is divided by a quantity that is itself
                // scaled, so the result is again in units. The test for zero guards the division
                // when both the stock and the line are empty.
                cost = aq + l.qty == 0 ? 0 : divEven(__int128(held + amount) * 10000, aq + l.qty);
                after = q + l.qty;
                // The row is updated by the id that readStock returned, which saves a second
                // search by warehouse and part.
                sqlite3_bind_int64(setStock.s, 1, id);
                setStock.num(2, toDb(after)).num(3, toDb(cost)).run();
            } else {
                addStock(part, after, cost);
            }
            // Written after the Stock row with the same cost and quantity, so the movement records
            // the state that the line left behind. A part that came again in the document would
            // read that state.
            writeMove(d, part, l, cost, after);
            lastPrice.text(1, part).num(2, toDb(l.price)).run();
        }
    }
};

void BM_PostReceipt1_bare(benchmark::State& state) { bareRounds<ReceiptWrites>(state, "bare-1.db", 1); }
void BM_PostReceipt50_bare(benchmark::State& state) { bareRounds<ReceiptWrites>(state, "bare-50.db", 50); }

// A sale: header, the customer's balance, the receipt row, the points, per line the Stock row at
// its cost, the movement and the customer's last price; the cost on the header.
struct SaleWrites : BareWrites {
    static constexpr int kZt = 4;
    static constexpr const char* kPrefix = "CK";
    static constexpr const char* kTime = "11:00:00";
    static constexpr const char* kAction = "商品销售";
    static constexpr const char* kNameSql = "select C_Name from CustomerBasic where C_ID=?1";
    Stmt header, balance, paid, points, pointsRow, setStock, last, cost;

    // The header goes in with a cost of 0 because the cost is known only after the lines; the
    // `cost` statement fills it in at the end. The upsert for the last price updates a known
    // customer and part only when the price differs, so a repeated price leaves the row unwritten.
    SaleWrites(sqlite3* h, const Fixture& f)
        : BareWrites(h, f, kZt, "配件销售", f.customerId, f.customerName),
          header(h, "insert into PJ_CK(id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,YS_je,SS_je,YH_je,Personnel_Name,bz,Dj_zt,"
                    "Settlement,SS,sm,HK_Date_Time,YH,YFK_JE,XS_CB) values(?1,?2,?3,?4,?5,'',?6,?7,0,?8,'',1,'现金',?7,?9,'',0,0,0)"),
          balance(h, "update CustomerBasic set C_Money=round(C_Money+?2,4) where C_ID=?1"),
          paid(h, "insert into KhFk(Fk_ID,FkTo_ID,zt,Date_Time,Personnel_Name,Settlement,C_id,C_Name,Fk_je,Yh_je) "
                  "values(?1,?1,1,?2,?3,'现金',?4,?5,?6,0)"),
          points(h, "update CustomerBasic set C_jf=C_jf+?2 where C_ID=?1"),
          pointsRow(h, "insert into jfjl(rq,C_ID,jf_zj,jf_js,dqjf,bz,u_name) "
                       "values(?1,?2,?3,0,(select C_jf from CustomerBasic where C_ID=?2),?4,'admin')"),
          setStock(h, "update Stock set Part_SL=?2 where id=?1"),
          last(h, "insert into khxsje(C_id,P_id,je,dzl) values(?1,?2,?3,1) on conflict(c_id,p_id) do update set je=excluded.je "
                 "where je is not excluded.je"),
          cost(h, "update PJ_CK set XS_CB=?2 where id=?1")
    {
    }

    void operator()(const BareDoc& d)
    {
        header.text(1, d.no).text(2, d.stamp).text(3, counterpartId).text(4, counterpartName).text(5, ware).num(6, toDb(d.due))
            .num(7, toDb(d.paidNow)).text(8, handler).text(9, note("销售:[现金]收款于[%s]%.2f元", d.paidNow)).run();
        balance.text(1, counterpartId).num(2, toDb(d.due - d.paidNow)).run();
        paid.text(1, d.no).text(2, d.stamp).text(3, handler).text(4, counterpartId).text(5, counterpartName).num(6, toDb(d.paidNow)).run();
        // One point for each full 100. The sum is first rounded to a whole amount, half to even,
        // and then divided with the rest dropped: 299.50 becomes 300 and earns 3, while 298.50
        // becomes 298 and earns 2. A sale that earns none skips both point statements.
        const std::int64_t whole = divEven(d.due, 10000) / 100;
        if (whole != 0) {
            // The balance of points is raised first, because the journal row takes the customer's
            // new total through a subquery.
            points.text(1, counterpartId).num(2, double(whole)).run();
            pointsRow.text(1, d.day + " 11:00").text(2, counterpartId).num(3, double(whole)).text(4, d.no).run();
        }
        std::int64_t total = 0;
        for (const BareDoc::Line& l : d.lines) {
            const std::string& part = partIds[l.part];
            // These stand for a part without a Stock row: the sale then creates one with the
            // quantity below zero and the line's price as its cost.
            std::int64_t q = 0, id = 0, unit = l.price, after = -l.qty;
            // The cost is read straight into unit and left as it is in the row, since goods going
            // out do not change the average. A sale of 2 from 5 at 10.0000 leaves 3 at 10.0000.
            if (readStock(part, &q, &unit, &id)) {
                after = q - l.qty;
                sqlite3_bind_int64(setStock.s, 1, id);
                setStock.num(2, toDb(after)).run();
            } else {
                addStock(part, after, unit);
            }
            writeMove(d, part, l, unit, after);
            // Adds up cost times quantity, not price times quantity; the cost is the one that the
            // movement row has just recorded.
            total += std::int64_t((__int128(unit) * l.qty + 5000) / 10000);
            last.text(1, counterpartId).text(2, part).num(3, toDb(l.price)).run();
        }
        // Has to wait for the end of the loop, when the costs of all lines have been read and
        // added.
        cost.text(1, d.no).num(2, toDb(total)).run();
    }
};

void BM_PostSale50_bare(benchmark::State& state) { bareRounds<SaleWrites>(state, "bare-sale-50.db", 50); }

// A transfer: per line the sender's Stock row (its cost kept) and kind-7 row, the receiver's Stock
// row with the moving average over the sender's cost and its kind-8 row; no header, money or log.
struct TransferWrites {
    // Numbers are continued from the kind-7 rows alone. The kind-8 rows of a transfer carry the
    // same number, so looking at one side is enough.
    static constexpr int kZt = 7;
    static constexpr const char* kPrefix = "DB";
    static constexpr const char* kTime = "12:00:00";
    static constexpr const char* kAction = ""; // no log line
    static constexpr const char* kNameSql = ""; // no counterpart
    Stmt stock, newStock, setStock, move, totals;
    std::string sender, receiver, handler;
    std::vector<std::string> partIds;

    TransferWrites(sqlite3* h, const Fixture& f)
        : stock(h, "select Part_SL,Part_CB,id from Stock where W_Name=?1 and P_ID=?2"),
          newStock(h, "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values(?1,?2,?3,?4)"),
          setStock(h, "update Stock set Part_SL=?2,Part_CB=?3 where id=?1"),
          move(h, "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,KC_sl,dzl,wx_zt,Date_Time,U_Name,W_Name,DW_ID,DW_Name,"
                  "Personnel_Name,Settlement,bz,InvoiceNO) values(?1,?2,?3,?4,?5,?6,?7,?8,1,0,?9,'admin',?10,'','',?11,'','',NULL)"),
          totals(h, kTotals), sender(f.warehouse.toStdString()), receiver(f.receiver.toStdString()), handler(f.handler.toStdString())
    {
        for (const Part& p : f.parts)
            partIds.push_back(p.id.toStdString());
    }

    // The part's Stock row in ware (on hand, cost, in units, and its id); false when it has none.
    bool readStock(const std::string& ware, const std::string& part, std::int64_t* q, std::int64_t* c, std::int64_t* id)
    {
        // Takes the warehouse as an argument because a transfer reads two rows for each part. As
        // in BareWrites, the outputs keep the caller's values when no row is found.
        stock.text(1, ware).text(2, part);
        const bool found = stock.step();
        if (found) {
            *q = units(sqlite3_column_double(stock.s, 0));
            *c = units(sqlite3_column_double(stock.s, 1));
            *id = sqlite3_column_int64(stock.s, 2);
        }
        stock.done();
        return found;
    }

    // Writes the cost along with the quantity, so one statement serves both sides: the sender
    // passes back the cost it has read, and the receiver passes the new average.
    void setStockRow(std::int64_t id, std::int64_t q, std::int64_t c)
    {
        sqlite3_bind_int64(setStock.s, 1, id);
        setStock.num(2, toDb(q)).num(3, toDb(c)).run();
    }

    // Kind and label are bound here and not pasted into the SQL, because the same statement writes
    // kinds 7 and 8 and, through LossWrites, kind 9. qty comes with its sign, negative for goods
    // leaving. The monthly totals depend on that, as they keep the signed sum and the sum of the
    // absolute values side by side.
    void writeMove(const BareDoc& d, int zt, const char* text, const std::string& ware, const std::string& part,
                   const BareDoc::Line& l, std::int64_t qty, std::int64_t cost, std::int64_t after)
    {
        move.text(1, d.no).num(2, zt).text(3, text).text(4, part).num(5, toDb(l.price)).num(6, toDb(qty)).num(7, toDb(cost))
            .num(8, toDb(after)).text(9, d.stamp).text(10, ware).text(11, handler).run();
        sqlite3_bind_int64(totals.s, 1, sqlite3_last_insert_rowid(sqlite3_db_handle(move.s)));
        totals.run();
    }

    void operator()(const BareDoc& d)
    {
        for (const BareDoc::Line& l : d.lines) {
            const std::string& part = partIds[l.part];
            // The line's price is the cost to fall back on when the sender has no row; the sender
            // then gets a new row with the quantity below zero.
            std::int64_t q = 0, id = 0, cost = l.price;
            if (readStock(sender, part, &q, &cost, &id)) {
                setStockRow(id, q - l.qty, cost);
            } else {
                newStock.text(1, sender).text(2, part).num(3, toDb(-l.qty)).num(4, toDb(cost)).run();
            }
            // The stock after the line is right in both cases, because q is still 0 when no row
            // was found.
            writeMove(d, 7, "调拔出库", sender, part, l, -l.qty, cost, q - l.qty);
            // A receiver without a row takes the goods at the sender's cost, which cost holds by
            // now. With a row, both values are replaced below.
            std::int64_t rq = 0, rc = 0, rid = 0, received = cost, after = l.qty;
            if (readStock(receiver, part, &rq, &rc, &rid)) {
                // The goods come in at the line's price here, not at the sender's cost. A receiver
                // with 4 at 10.0000 that gets 2 at 13.0000 has 40 held and 26 added, and 66 over 6
                // gives 11.0000. As with a receipt, stock below zero is weighed by its size.
                const std::int64_t aq = rq < 0 ? -rq : rq;
                const std::int64_t held = divEven(__int128(aq) * rc, 10000);
                const std::int64_t amount = divEven(__int128(l.price) * l.qty, 10000); // dj × qty
                received = aq + l.qty == 0 ? 0 : divEven(__int128(held + amount) * 10000, aq + l.qty);
                after = rq + l.qty;
                setStockRow(rid, after, received);
            } else {
                newStock.text(1, receiver).text(2, part).num(3, toDb(after)).num(4, toDb(received)).run();
            }
            // Uses the same number and line as the kind-7 row, with the quantity positive and the
            // receiver's own cost and stock.
            writeMove(d, 8, "调拔入库", receiver, part, l, l.qty, received, after);
        }
    }
};

void BM_PostTransfer50_bare(benchmark::State& state) { bareRounds<TransferWrites>(state, "bare-transfer-50.db", 50); }

// A loss: per line the Stock row (its cost kept; none: one at the line's price) and the kind-9
// row; no header, money or log.
struct LossWrites {
    static constexpr int kZt = 9;
    static constexpr const char* kPrefix = "BS";
    static constexpr const char* kTime = "12:00:00";
    static constexpr const char* kAction = ""; // no log line
    static constexpr const char* kNameSql = ""; // no counterpart
    // Borrows the statements and row functions of the transfer, of which a loss uses only the
    // sender's side. A change to readStock, setStockRow or writeMove there therefore also changes
    // what a loss writes.
    TransferWrites rows;

    LossWrites(sqlite3* h, const Fixture& f) : rows(h, f) {}

    void operator()(const BareDoc& d)
    {
        for (const BareDoc::Line& l : d.lines) {
            const std::string& part = rows.partIds[l.part];
            // The starting values cover a part without a row: quantity 0 and the line's price as
            // its cost.
            std::int64_t q = 0, id = 0, cost = l.price;
            if (rows.readStock(rows.sender, part, &q, &cost, &id))
                rows.setStockRow(id, q - l.qty, cost);
            else
                rows.newStock.text(1, rows.sender).text(2, part).num(3, toDb(-l.qty)).num(4, toDb(cost)).run();
            // With 5 on hand and 2 lost, the Stock row goes to 3 and this movement records -2, the
            // unchanged cost and 3 left.
            rows.writeMove(d, 9, "配件报损", rows.sender, part, l, -l.qty, cost, q - l.qty);
        }
    }
};

void BM_PostLoss50_bare(benchmark::State& state) { bareRounds<LossWrites>(state, "bare-loss-50.db", 50); }

// The disk's commit floor: one short row committed per round on a durable handle in the scratch
// folder, so a posting's time can be set against the fdatasync every commit waits for.
void BM_CommitFloor_bare(benchmark::State& state)
{
    const QString path = scratch().filePath(QStringLiteral("floor.db"));
    // The benchmark function can be called several times in one process and uses the same path
    // each time, so a file from an earlier call is removed first; otherwise the create below would
    // meet an existing table. No account set is involved, so this one also runs without the
    // environment variable.
    QFile::remove(path);
    sqlite3* h = benchset::openDurable(path);
    sqlite3_exec(h, "create table t(id integer primary key, v text)", nullptr, nullptr, nullptr);
    {
        Stmt ins(h, "insert into t(v) values('x')");
        benchset::WalPages pages(h);
        for (auto _ : state) {
            // The round has the same frame as a posting, a transaction opened for writing and one
            // commit, with a single small insert in between, so nearly all of its time is the
            // commit.
            sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            ins.run();
            sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        }
        pages.report(state, "floor.db");
    }
    sqlite3_close(h);
}

} // namespace

// Wall time is used because a commit mostly waits for the disk, and that waiting would not show in
// CPU time.
BENCHMARK(BM_PostReceipt1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PostReceipt1_bare)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PostReceipt50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PostReceipt50_bare)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PostSale50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PostSale50_bare)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PostTransfer50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PostTransfer50_bare)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PostLoss50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PostLoss50_bare)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CommitFloor_bare)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) { return benchset::runBenchmarks(argc, argv); }

// --- Reversing a 50-line sale: the sale is posted through the sales service outside the timing,
// then reversed through the reversal mechanism, or by hand-written statements through the
// sqlite3 C API on a second copy (the same rows: archive, balance, journal rows, points taken
// back, stock back, lines archived and deleted, header deleted), durably in one transaction.
#include "posting/Reversal.h"

#include <tuple>

namespace {

// The settings for points are the same as in BM_PostSale50, so the sales posted in preparation
// book points and the reversal has some to take back. The clock's day and hour appear again as
// fixed text in the twins' statements and must be changed together with them.
ledger::Context reversalContext(const QSqlDatabase& db)
{
    ledger::Context ctx;
    ctx.db = db;
    ctx.operatorName = QStringLiteral("admin");
    ctx.operatorCode = QStringLiteral("01");
    ctx.clock = [] { return QDateTime(kDay, QTime(12, 0, 0)); };
    ctx.params.fkc = true;
    ctx.params.jfje = 100;
    ctx.params.jfjf = 1;
    return ctx;
}

// A 50-line sale, half paid, on a day of its own; returns its number.
QString postSale50(Copy& c, const ledger::Context& ctx, std::size_t& next)
{
    // Both sides prepare their document with this service call, so the twin undoes rows that the
    // service itself wrote. The day and the part counter belong to the caller and move on with
    // each sale, which keeps the documents apart.
    const Fixture& f = c.fixture;
    sales::SaleDoc d;
    d.date = kDay.addDays(c.day++);
    setCounterpart(d, f);
    d.warehouse = f.warehouse;
    d.handler = f.handler;
    d.settlement = QStringLiteral("现金");
    for (int i = 0; i < 50; ++i)
        addLine(d, f.parts[next++ % f.parts.size()], money::Qty::fromInt(1 + i % 5));
    d.paid = d.due().mul(money::Money::fromUnits(5000), money::Rounding::HalfAwayFromZero);
    return sales::post(ctx, d).number;
}

// Reverse is called with the context and the number of the sale just posted. The loop owns the
// timing and the counters, so a callback does only the undoing, transaction included.
template <class Reverse>
void reverseRounds(benchmark::State& state, const char* copyName, Reverse reverse)
{
    if (benchSet().isEmpty()) {
        state.SkipWithError("DREVOLA_BENCH_SET is not set");
        return;
    }
    Copy& c = copyOf(copyName, true);
    const ledger::Context ctx = reversalContext(c.db);
    benchset::WalPages pages(sqliteHandle(c.db));
    benchset::StmtProfile stmts(sqliteHandle(c.db));
    pages.round(false); // the document posted between rounds is not counted
    std::size_t next = 0;
    for (auto _ : state) {
        // Posting the sale happens with the clock stopped. The page and statement counters are
        // opened separately after the clock resumes and closed before the next sale, since pausing
        // the timer has no effect on them.
        state.PauseTiming();
        const QString number = postSale50(c, ctx, next);
        state.ResumeTiming();
        BENCH_COUNT_TOGGLE;
        pages.round(true);
        stmts.round(true);
        reverse(ctx, number);
        stmts.round(false);
        pages.round(false);
        BENCH_COUNT_TOGGLE;
    }
    state.counters["lines"] = 50;
    pages.report(state, copyName);
    stmts.report(copyName);
}

void BM_ReverseSale50(benchmark::State& state)
{
    // 4 is the kind that SaleWrites uses for its movements.
    reverseRounds(state, "reverse-50.db", [](const ledger::Context& ctx, const QString& number) {
        benchmark::DoNotOptimize(reversal::post(ctx, number, 4));
    });
}

void BM_ReverseSale50_bare(benchmark::State& state)
{
    // reverseRounds makes the same test, but the handle is fetched here before it is called, and
    // copyOf needs a set to copy.
    if (benchSet().isEmpty()) {
        state.SkipWithError("DREVOLA_BENCH_SET is not set");
        return;
    }
    // The statements run on the handle of the connection that posted the sale (WAL,
    // synchronous=FULL), so both sides start from the same warm page cache.
    sqlite3* h = *static_cast<sqlite3**>(copyOf("bare-reverse-50.db", true).db.driver()->handle().data());
    {
        // The statements live in a block of their own, so they are finalised while the connection
        // is still open. The handle belongs to the kept connection and is therefore not closed at
        // the end. copyOf finds the same entry again by its name, so reverseRounds posts through
        // this very connection.
        Stmt header(h, "select C_id,YS_je,coalesce(SS,0),coalesce(YH_je,0) from PJ_CK where id=?1 and Dj_zt=1");
        Stmt archive(h, "insert into Del_pj(id,Date_Time,dw_id,dw_Name,W_Name,InvoiceNO,YS_je,SS_je,YH_je,Personnel_Name,bz,dj_zt,"
                        "Settlement,SS,sm,HK_Date_Time,YH) select id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,YS_je,SS_je,YH_je,"
                        "Personnel_Name,bz,Dj_zt,Settlement,SS,sm,HK_Date_Time,YH from PJ_CK where id=?1");
        Stmt dropHeader(h, "delete from PJ_CK where id=?1");
        Stmt balance(h, "select C_Money from CustomerBasic where C_ID=?1");
        Stmt setBalance(h, "update CustomerBasic set C_Money=?2 where C_ID=?1");
        Stmt journal(h, "delete from KhFk where Fk_ID=?1");
        // The points that the document gave less those it took, found by the document number in
        // bz; total() gives 0.0 when there are no rows.
        Stmt booked(h, "select total(jf_zj)-total(jf_js) from jfjl where bz=?1 and C_ID=?2");
        Stmt points(h, "update CustomerBasic set C_jf=C_jf-?2 where C_ID=?1");
        Stmt pointsRow(h, "insert into jfjl(rq,C_ID,jf_zj,jf_js,dqjf,bz,u_name) "
                          "values('2031-03-03 12:00',?1,0,?2,(select C_jf from CustomerBasic where C_ID=?1),?3,'admin')");
        Stmt lines(h, "select P_ID,W_Name,Sl from StockChange where id=?1 and Zt=4 order by Auto_ID");
        // The quantity is added in SQL without reading the row first, and rounding to four
        // decimals keeps the sum of two doubles on the 1/10000 grid. The cost stays as it is.
        Stmt stock(h, "update Stock set Part_SL=round(Part_SL+?3,4) where W_Name=?1 and P_ID=?2");
        Stmt archiveLines(h, "insert into Del_StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,DW_Name,bz,Settlement,"
                             "DW_ID,Personnel_Name,KC_sl,InvoiceNO,dzl) select id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,"
                             "DW_Name,bz,Settlement,DW_ID,Personnel_Name,KC_sl,InvoiceNO,dzl from StockChange where id=?1 and Zt=4 "
                             "order by Auto_ID");
        Stmt untotal(h, totalsSql(-1, "id=?1 and Zt=4").c_str());
        Stmt dropTotals(h, emptyTotalsSql("id=?1 and Zt=4").c_str());
        Stmt dropLines(h, "delete from StockChange where id=?1 and Zt=4");
        reverseRounds(state, "bare-reverse-50.db", [&](const ledger::Context&, const QString& number) {
            const std::string no = number.toStdString();
            sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            header.text(1, no);
            header.step();
            // Copied into a string, because the pointer from SQLite is not valid after the reset
            // below.
            const std::string customer = reinterpret_cast<const char*>(sqlite3_column_text(header.s, 0));
            // What the sale put on the customer's balance: due less received less discount. With
            // 37.0350 due, 18.5175 received and no discount it is 18.5175, and this is taken off
            // again below.
            const std::int64_t added = units(sqlite3_column_double(header.s, 1)) - units(sqlite3_column_double(header.s, 2))
                                       - units(sqlite3_column_double(header.s, 3));
            header.done();
            // Copies the header by reading it from PJ_CK, so it has to run before the header is
            // dropped at the end.
            archive.text(1, no).run();
            balance.text(1, customer);
            balance.step();
            const std::int64_t before = units(sqlite3_column_double(balance.s, 0));
            balance.done();
            setBalance.text(1, customer).num(2, toDb(before - added)).run();
            journal.text(1, no).run();
            booked.text(1, no).text(2, customer);
            booked.step();
            const double pts = sqlite3_column_double(booked.s, 0);
            booked.done();
            if (pts != 0) {
                // The points are lowered first, so the subquery in the journal row records the
                // balance after the return. The booking made by the sale is left in place and is
                // offset by this second row.
                points.text(1, customer).num(2, pts).run();
                pointsRow.text(1, customer).num(2, pts).text(3, no).run();
            }
            lines.text(1, no);
            // The lines are read into a vector and the statement is reset before any Stock row
            // changes, so no read is open during the updates.
            std::vector<std::tuple<std::string, std::string, double>> back;
            while (lines.step())
                back.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(lines.s, 0)),
                                  reinterpret_cast<const char*>(sqlite3_column_text(lines.s, 1)), sqlite3_column_double(lines.s, 2));
            lines.done();
            // A sale's movements hold positive quantities, so adding them returns the goods to the
            // warehouse they left.
            for (const auto& [part, ware, sl] : back)
                stock.text(1, ware).text(2, part).num(3, sl).run();
            // The order of the last steps is fixed: archiving, taking off the totals and finding
            // the empty keys all read the document's movement rows, so deleting those rows comes
            // after them.
            archiveLines.text(1, no).run();
            untotal.text(1, no).run();
            dropTotals.text(1, no).run();
            dropLines.text(1, no).run();
            dropHeader.text(1, no).run();
            sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        });
    }
}

} // namespace

BENCHMARK(BM_ReverseSale50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReverseSale50_bare)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- A repair order of 10 parts lines and 5 labour lines through the repair posting service,
// half paid, against the same rows written by hand: the kind-4 header, the balance, the points,
// the payment row, per part line the Stock row at its cost and its kind-6 row, per labour line
// its commission read and its kind-6 row, the cost on the header; no work rows, no log line.
#include "repair/posting/RepairPosting.h"

namespace {

struct Item {
    QString id;
    money::Money fee;
};

// Five repair items of the set, or five codes without an item (commission 0) when it has none.
std::vector<Item> repairItems(const QSqlDatabase& db)
{
    // The list ends up with five entries. The loop at the end starts from the number found, so a
    // set with two items is filled up with RB2, RB3 and RB4 at 60, 70 and 80. The 20 added to a
    // recorded fee keeps an item with a fee of 0 from giving a line without money.
    std::vector<Item> items;
    QSqlQuery q = db::exec(db, QStringLiteral("select R_ID,R_Expense from RepairBasic order by rowid limit 5"));
    while (q.next())
        items.push_back({q.value(0).toString(), money::Money::fromVariant(q.value(1)) + money::Money::fromInt(20)});
    for (int i = int(items.size()); i < 5; ++i)
        items.push_back({QStringLiteral("RB%1").arg(i), money::Money::fromInt(40 + 10 * i)});
    return items;
}

const QString kPlate = QStringLiteral("浙A00001");

// A 10-part, 5-item repair order, half paid, posted through the repair service; its number.
QString postRepairOrder(Copy& c, const ledger::Context& ctx, const std::vector<Item>& items, std::size_t& next)
{
    // Serves two benchmarks: the repair posting times it, and the reverse settlement uses it as
    // preparation outside the timing. The caller's day and part counter move on with each order.
    const Fixture& f = c.fixture;
    repair::RepairOrder o;
    o.date = kDay.addDays(c.day++);
    o.customerId = f.customerId;
    o.carNo = kPlate;
    o.category = QStringLiteral("保养");
    o.handler = f.handler;
    o.warehouse = f.warehouse;
    o.settlement = QStringLiteral("现金");
    for (int i = 0; i < 10; ++i) {
        const Part& p = f.parts[next++ % f.parts.size()];
        repair::PartLine l;
        l.partId = p.id;
        l.price = p.price;
        l.qty = money::Qty::fromInt(1 + i % 5);
        // The amount is set for each line here, as price times quantity with a half going up, and
        // not left to the service. A labour line does the same with its hours: a fee of 60.0000
        // for 2 hours gives 120.0000.
        l.amount = p.price.mul(l.qty, money::Rounding::HalfAwayFromZero);
        o.parts << l;
    }
    for (const Item& it : items) {
        repair::LabourLine l;
        l.itemId = it.id;
        l.price = it.fee;
        l.hours = money::Qty::fromInt(2);
        l.amount = it.fee.mul(l.hours, money::Rounding::HalfAwayFromZero);
        l.mechanic = f.handler;
        o.labour << l;
    }
    o.received = o.total().mul(money::Money::fromUnits(5000), money::Rounding::HalfAwayFromZero);
    return repair::post(ctx, o).number;
}

void BM_PostRepair10x5(benchmark::State& state)
{
    if (benchSet().isEmpty()) {
        state.SkipWithError("DREVOLA_BENCH_SET is not set");
        return;
    }
    Copy& c = copyOf("repair-10x5.db", true);
    // Read from the copy itself before the loop, so the fetching of the items is not part of a
    // round.
    const std::vector<Item> items = repairItems(c.db);
    ledger::Context ctx;
    ctx.db = c.db;
    ctx.operatorName = QStringLiteral("admin");
    ctx.operatorCode = QStringLiteral("01");
    ctx.clock = [] { return QDateTime(kDay, QTime(13, 0, 0)); };
    ctx.params.fkc = true;
    ctx.params.jfje = 100;
    ctx.params.jfjf = 1;
    benchset::WalPages pages(sqliteHandle(c.db));
    benchset::StmtProfile stmts(sqliteHandle(c.db));
    std::size_t next = 0;
    for (auto _ : state) {
        BENCH_COUNT_TOGGLE;
        stmts.round(true);
        benchmark::DoNotOptimize(postRepairOrder(c, ctx, items, next));
        stmts.round(false);
        BENCH_COUNT_TOGGLE;
    }
    state.counters["lines"] = 15;
    pages.report(state, "repair-10x5.db");
    stmts.report("repair-10x5.db");
}

void BM_PostRepair10x5_bare(benchmark::State& state)
{
    if (benchSet().isEmpty()) {
        state.SkipWithError("DREVOLA_BENCH_SET is not set");
        return;
    }
    Copy& c = copyOf("bare-repair-10x5.db", false);
    const Fixture& f = c.fixture;
    std::vector<Item> items;
    {
        // The items come through a project connection that is closed again before the durable
        // handle is opened, so the twin's rounds have the file to themselves.
        const QString conn = QStringLiteral("bare-repair-items");
        items = repairItems(db::openSqlite(conn, c.path));
        db::closeConnection(conn);
    }
    sqlite3* h = benchset::openDurable(c.path);
    {
        const std::string customerId = f.customerId.toStdString(), ware = f.warehouse.toStdString(),
                          handler = f.handler.toStdString(), plate = kPlate.toStdString();
        // All text is converted before the loop; the rounds then bind finished strings.
        std::vector<std::string> partIds, itemIds;
        for (const Part& p : f.parts)
            partIds.push_back(p.id.toStdString());
        for (const Item& it : items)
            itemIds.push_back(it.id.toStdString());
        Stmt seq(h, "select max(substr(id,-4)) from StockChange where Date_Time>=?1 and Date_Time<?2 and Zt=6 and U_Name='admin'");
        Stmt taken(h, kTaken);
        Stmt name(h, "select C_Name from CustomerBasic where C_ID=?1");
        Stmt header(h, "insert into PJ_CK(id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,YS_je,SS_je,YH_je,Personnel_Name,bz,Dj_zt,"
                       "Settlement,SS,sm,HK_Date_Time,YH,CarNO,Other_je,Linkman,Tel,CType,JC_Date_Time,pj_je,wx_je,YFK_JE,wxlb,"
                       "Begin_Date_Time,End_Date_Time,yl,lcs,sxr_Tel,gzms,fdjh,cjh,Next_by,XS_CB) values(?1,?2,?3,?4,?5,'',?6,?7,0,"
                       "?8,'',4,'现金',?7,?9,'',0,?10,0,'','','','',?11,?12,0,'保养','','','',0,'','','','','',0)");
        Stmt balance(h, "update CustomerBasic set C_Money=C_Money+?2 where C_ID=?1");
        Stmt points(h, "update CustomerBasic set C_jf=C_jf+?2 where C_ID=?1");
        Stmt pointsRow(h, "insert into jfjl(rq,C_ID,jf_zj,jf_js,dqjf,bz,u_name) "
                          "values(?1,?2,?3,0,(select C_jf from CustomerBasic where C_ID=?2),?4,'admin')");
        Stmt paid(h, "insert into KhFk(Fk_ID,FkTo_ID,zt,Date_Time,Personnel_Name,Settlement,C_id,C_Name,Fk_je,Yh_je) "
                     "values(?1,?1,1,?2,?3,'现金',?4,?5,?6,0)");
        Stmt stock(h, "select Part_SL,Part_CB,id from Stock where W_Name=?1 and P_ID=?2");
        Stmt setStock(h, "update Stock set Part_SL=?2 where id=?1");
        Stmt totals(h, kTotals);
        Stmt newStock(h, "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values(?1,?2,?3,?4)");
        Stmt partMove(h, "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,KC_sl,dzl,wx_zt,Date_Time,U_Name,W_Name,DW_ID,DW_Name,"
                         "Personnel_Name,Settlement,bz,InvoiceNO,Car_NO) values(?1,6,'维修销售',?2,?3,?4,?5,?6,1,0,?7,'admin',?8,?9,"
                         "?10,?11,'现金','','',?12)");
        Stmt commission(h, "select coalesce(R_FetchMoney,0) from RepairBasic where R_ID=?1");
        // A labour row has wx_zt 1, no warehouse, no cost and a fixed quantity of 2, which has to
        // agree with the hours in postRepairOrder and with the factor in the fee below. ?7 is the
        // handler and fills the mechanic's column too.
        Stmt labourMove(h, "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,KC_sl,dzl,wx_zt,Date_Time,U_Name,W_Name,DW_ID,"
                           "DW_Name,Personnel_Name,Settlement,bz,InvoiceNO,Car_NO,ze,Personnel_Name_wx,tc) values(?1,6,'维修项目',"
                           "?2,?3,2,0,0,1,1,?4,'admin','',?5,?6,?7,'现金','','',?8,?9,?7,?10)");
        Stmt cost(h, "update PJ_CK set XS_CB=?2 where id=?1");
        benchset::WalPages pages(h);
        benchset::StmtProfile stmts(h);
        std::size_t next = 0;
        for (auto _ : state) {
            BENCH_COUNT_TOGGLE;
            stmts.round(true);
            const QDate date = kDay.addDays(c.day++);
            const std::string day = date.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
            const std::string stamp = day + " 13:00:00";
            sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            // The number is found as in bareRounds, with the kind-6 movements of the day as the
            // ones to continue from.
            seq.text(1, day).text(2, day + "~");
            int n = 1;
            if (seq.step() && sqlite3_column_type(seq.s, 0) != SQLITE_NULL)
                n = std::atoi(reinterpret_cast<const char*>(sqlite3_column_text(seq.s, 0))) + 1;
            seq.done();
            const std::string number = freeNumber(taken, "WX", date, n);
            // Points into `number`, which lives to the end of the round, so the binds below can
            // use it throughout.
            const char* const no = number.c_str();
            name.text(1, customerId);
            name.step();
            // Unlike in bareRounds, the name found here is the one written to the document. It is
            // copied before the reset ends the life of the column's text.
            const std::string customer = reinterpret_cast<const char*>(sqlite3_column_text(name.s, 0));
            name.done();
            std::vector<BareDoc::Line> lines;
            std::int64_t partsFee = 0, labourFee = 0;
            for (int i = 0; i < 10; ++i) {
                const std::size_t k = next++ % f.parts.size();
                const BareDoc::Line l{k, f.parts[k].price.units(), std::int64_t(1 + i % 5) * 10000};
                partsFee += std::int64_t((__int128(l.price) * l.qty + 5000) / 10000);
                lines.push_back(l);
            }
            // The hours are a whole 2, so the fee in units is simply doubled and needs no
            // rounding.
            for (const Item& it : items)
                labourFee += it.fee.units() * 2;
            // Parts and labour together make the sum due, but the header also keeps them apart in
            // pj_je and wx_je. With 150 for parts and 80 for labour, 230 is due, 115 is paid, and
            // the sum earns 2 points.
            const std::int64_t due = partsFee + labourFee;
            const std::int64_t paidNow = std::int64_t((__int128(due) * 5000 + 5000) / 10000);
            char sm[200];
            std::snprintf(sm, sizeof sm, "维修销售:[现金]收款于[%s]%.2f元", customer.c_str(), toDb(paidNow));
            header.text(1, no).text(2, stamp).text(3, customerId).text(4, customer).text(5, ware).num(6, toDb(due))
                .num(7, toDb(paidNow)).text(8, handler).text(9, sm).text(10, plate).num(11, toDb(partsFee)).num(12, toDb(labourFee))
                .run();
            balance.text(1, customerId).num(2, toDb(due - paidNow)).run();
            const std::int64_t whole = divEven(due, 10000) / 100;
            if (whole != 0) {
                points.text(1, customerId).num(2, double(whole)).run();
                pointsRow.text(1, day + " 13:00").text(2, customerId).num(3, double(whole)).text(4, no).run();
            }
            paid.text(1, no).text(2, stamp).text(3, handler).text(4, customerId).text(5, customer).num(6, toDb(paidNow)).run();
            std::int64_t total = 0;
            for (const BareDoc::Line& l : lines) {
                const std::string& part = partIds[l.part];
                std::int64_t q = 0, unit = l.price, after = -l.qty;
                stock.text(1, ware).text(2, part);
                if (stock.step()) {
                    q = units(sqlite3_column_double(stock.s, 0));
                    unit = units(sqlite3_column_double(stock.s, 1));
                    // The row's id is bound while the query still stands on its row; after the
                    // reset on the next line the column could no longer be read.
                    sqlite3_bind_int64(setStock.s, 1, sqlite3_column_int64(stock.s, 2));
                    stock.done();
                    after = q - l.qty;
                    setStock.num(2, toDb(after)).run();
                } else {
                    // The statement is reset on this path too, because the next part line binds it
                    // again.
                    stock.done();
                    newStock.text(1, ware).text(2, part).num(3, toDb(after)).num(4, toDb(unit)).run();
                }
                partMove.text(1, no).text(2, part).num(3, toDb(l.price)).num(4, toDb(l.qty)).num(5, toDb(unit)).num(6, toDb(after))
                    .text(7, stamp).text(8, ware).text(9, customerId).text(10, customer).text(11, handler).text(12, plate).run();
                // Only the part lines are followed by the totals statement. Labour rows carry
                // wx_zt 1, which its condition leaves out, so running it for them would add
                // nothing.
                sqlite3_bind_int64(totals.s, 1, sqlite3_last_insert_rowid(h));
                totals.run();
                total += std::int64_t((__int128(unit) * l.qty + 5000) / 10000);
            }
            for (std::size_t i = 0; i < items.size(); ++i) {
                commission.text(1, itemIds[i]);
                // An item code that RepairBasic does not hold, as the made-up ones, gives no row
                // and so a commission of 0.
                const double tc = commission.step() ? sqlite3_column_double(commission.s, 0) : 0.0;
                commission.done();
                labourMove.text(1, no).text(2, itemIds[i]).num(3, toDb(items[i].fee.units())).text(4, stamp).text(5, customerId)
                    .text(6, customer).text(7, handler).text(8, plate).num(9, toDb(items[i].fee.units() * 2)).num(10, tc).run();
            }
            // The cost covers the parts only; labour rows are written with a cost of 0.
            cost.text(1, no).num(2, toDb(total)).run();
            sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
            stmts.round(false);
            BENCH_COUNT_TOGGLE;
        }
        pages.report(state, "bare-repair-10x5.db");
        stmts.report("bare-repair-10x5.db");
    }
    sqlite3_close(h);
    state.counters["lines"] = 15;
}

} // namespace

BENCHMARK(BM_PostRepair10x5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PostRepair10x5_bare)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- A 20-line settlement (10 issued parts, 10 dispatched labour lines of one plate) through the
// settlement service, half paid, against the same rows written by hand: the open issue and
// dispatch rows are written and loaded outside the timing each round (as the sheet is opened),
// then the kind-4 header, balance, points, payment row, per part line the Stock row at its cost
// and its kind-6 row, per labour line its kind-6 row with the warehouse and the carried
// commission, the cost with the empty dispatch reference, and exactly the loaded rows closed.
#include "repair/posting/SettlementPosting.h"

namespace {

const QString kSettlePlate = QStringLiteral("浙A00020");

// Ten open parts-issue rows and ten open dispatch rows (each item twice) for the plate.
void seedOpenWork(sqlite3* h, const Fixture& f, const std::vector<Item>& items, const QDate& date, std::size_t& next)
{
    // The ten rows of each sort share one sheet number made from the day, such as LL20310303-0001.
    // The sequence can stay at 0001 because the caller passes a new day each round.
    const std::string day = date.toString(QStringLiteral("yyyyMMdd")).toStdString();
    const std::string stamp = date.toString(QStringLiteral("yyyy-MM-dd")).toStdString() + " 09:00:00";
    const std::string plate = kSettlePlate.toStdString(), ware = f.warehouse.toStdString(), handler = f.handler.toStdString(),
                      customer = f.customerId.toStdString();
    // One transaction of its own, finished before the settlement is timed, so the seeding is not
    // part of the commit being measured.
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    {
        Stmt issue(h, "insert into Lld(id,Zt,Ztsm,P_ID,dj,sl,dzl,Date_Time,U_Name,W_Name,DW_ID,Personnel_Name,bz,Car_NO,cb,wx_zt) "
                      "values(?1,11,'领料',?2,?3,?4,1,?5,'admin',?6,?7,?8,'',?9,0,0)");
        Stmt dispatch(h, "insert into Pgd(id,Date_Time,C_ID,CarNO,Personnel_Name,Personnel_Name_wx,P_ID,P_Name,dj,sl,zje,WX_ZT,dzl) "
                         "values(?1,?2,?3,?4,?5,?5,?6,'',?7,?8,?9,0,1)");
        for (int i = 0; i < 10; ++i) {
            const Part& p = f.parts[next++ % f.parts.size()];
            // The quantity is bound as a plain number, 1 to 5, while the price comes from units
            // and goes through toDb; both end up as ordinary decimals in the table.
            issue.text(1, "LL" + day + "-0001").text(2, p.id.toStdString()).num(3, toDb(p.price.units())).num(4, double(1 + i % 5))
                .text(5, stamp).text(6, ware).text(7, customer).text(8, handler).text(9, plate).run();
        }
        for (int i = 0; i < 10; ++i) {
            // With five items the index repeats after five rows, so rows 0 and 5 are the same work
            // dispatched twice.
            const Item& it = items[std::size_t(i) % items.size()];
            dispatch.text(1, "PG" + day + "-0001").text(2, stamp).text(3, customer).text(4, plate).text(5, handler)
                .text(6, it.id.toStdString()).num(7, toDb(it.fee.units())).num(8, 2.0).num(9, toDb(it.fee.units() * 2)).run();
        }
    }
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
}

void BM_PostSettlement20(benchmark::State& state)
{
    if (benchSet().isEmpty()) {
        state.SkipWithError("DREVOLA_BENCH_SET is not set");
        return;
    }
    Copy& c = copyOf("settle-20.db", true);
    const Fixture& f = c.fixture;
    const std::vector<Item> items = repairItems(c.db);
    // Takes the settings of the reversal context and replaces only the clock, so that the hour
    // agrees with the 13:00 that the twin writes.
    ledger::Context ctx = reversalContext(c.db);
    ctx.clock = [] { return QDateTime(kDay, QTime(13, 0, 0)); };
    // Seeded on the service connection's own handle, as the twin seeds on its own: a write from a
    // second connection would let go of this one's page cache every round.
    sqlite3* seed = *static_cast<sqlite3**>(c.db.driver()->handle().data());
    benchset::WalPages pages(seed);
    benchset::StmtProfile stmts(seed);
    pages.round(false); // the open rows seeded between rounds are not counted
    std::size_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QDate date = kDay.addDays(c.day++);
        seedOpenWork(seed, f, items, date, next);
        // The sheet is loaded and the order filled from it while the clock is stopped, so the
        // round measures the settlement and not the opening of the sheet.
        const repair::OpenLines open = repair::loadOpenLines(c.db, kSettlePlate);
        repair::RepairOrder o;
        o.date = date;
        o.customerId = f.customerId;
        o.carNo = kSettlePlate;
        o.category = QStringLiteral("保养");
        o.handler = f.handler;
        o.warehouse = f.warehouse;
        o.settlement = QStringLiteral("现金");
        for (const repair::OpenPart& p : open.parts)
            o.parts << p.line;
        for (const repair::OpenLabour& l : open.labour)
            o.labour << l.line;
        // Half of the order's total, worked out after the loaded lines are in, since the total
        // depends on them.
        o.received = o.total().mul(money::Money::fromUnits(5000), money::Rounding::HalfAwayFromZero);
        state.ResumeTiming();
        BENCH_COUNT_TOGGLE;
        pages.round(true);
        stmts.round(true);
        benchmark::DoNotOptimize(repair::postSettlement(ctx, o));
        stmts.round(false);
        pages.round(false);
        BENCH_COUNT_TOGGLE;
    }
    state.counters["lines"] = 20;
    pages.report(state, "settle-20.db");
    stmts.report("settle-20.db");
}

void BM_PostSettlement20_bare(benchmark::State& state)
{
    if (benchSet().isEmpty()) {
        state.SkipWithError("DREVOLA_BENCH_SET is not set");
        return;
    }
    Copy& c = copyOf("bare-settle-20.db", false);
    const Fixture& f = c.fixture;
    std::vector<Item> items;
    {
        const QString conn = QStringLiteral("bare-settle-items");
        items = repairItems(db::openSqlite(conn, c.path));
        db::closeConnection(conn);
    }
    sqlite3* h = benchset::openDurable(c.path);
    {
        const std::string customerId = f.customerId.toStdString(), ware = f.warehouse.toStdString(),
                          handler = f.handler.toStdString(), plate = kSettlePlate.toStdString();
        // The sheet as opened: the open rows with their ids, the labour's carried commission.
        Stmt openParts(h, "select Auto_ID,P_ID,dj,sl from Lld where Car_NO=?1 and wx_zt=0 order by Auto_ID");
        // The left join keeps a dispatched line whose item has no entry in RepairBasic and gives
        // it a commission of 0. Reading the commission here saves the lookup for each line that
        // the repair twin makes inside its timed round.
        Stmt openLabour(h, "select g.Auto_ID,g.P_ID,g.dj,g.sl,coalesce(r.R_FetchMoney,0) from Pgd g left join RepairBasic r "
                           "on r.R_ID=g.P_ID where g.CarNO=?1 and g.WX_ZT=0 order by g.Auto_ID");
        Stmt seq(h, "select max(substr(id,-4)) from StockChange where Date_Time>=?1 and Date_Time<?2 and Zt=6 and U_Name='admin'");
        Stmt taken(h, kTaken);
        Stmt name(h, "select C_Name from CustomerBasic where C_ID=?1");
        Stmt header(h, "insert into PJ_CK(id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,YS_je,SS_je,YH_je,Personnel_Name,bz,Dj_zt,"
                       "Settlement,SS,sm,HK_Date_Time,YH,CarNO,Other_je,Linkman,Tel,CType,JC_Date_Time,pj_je,wx_je,YFK_JE,wxlb,"
                       "Begin_Date_Time,End_Date_Time,yl,lcs,sxr_Tel,gzms,fdjh,cjh,Next_by,XS_CB) values(?1,?2,?3,?4,?5,'',?6,?7,0,"
                       "?8,'',4,'现金',?7,?9,'',0,?10,0,'','','','',?11,?12,0,'保养','','','',0,'','','','','',0)");
        Stmt balance(h, "update CustomerBasic set C_Money=C_Money+?2 where C_ID=?1");
        Stmt points(h, "update CustomerBasic set C_jf=C_jf+?2 where C_ID=?1");
        Stmt pointsRow(h, "insert into jfjl(rq,C_ID,jf_zj,jf_js,dqjf,bz,u_name) "
                          "values(?1,?2,?3,0,(select C_jf from CustomerBasic where C_ID=?2),?4,'admin')");
        Stmt paid(h, "insert into KhFk(Fk_ID,FkTo_ID,zt,Date_Time,Personnel_Name,Settlement,C_id,C_Name,Fk_je,Yh_je) "
                     "values(?1,?1,1,?2,?3,'现金',?4,?5,?6,0)");
        Stmt stock(h, "select Part_SL,Part_CB,id from Stock where W_Name=?1 and P_ID=?2");
        Stmt setStock(h, "update Stock set Part_SL=?2 where id=?1");
        Stmt totals(h, kTotals);
        Stmt newStock(h, "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values(?1,?2,?3,?4)");
        Stmt partMove(h, "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,KC_sl,dzl,wx_zt,Date_Time,U_Name,W_Name,DW_ID,DW_Name,"
                         "Personnel_Name,Settlement,bz,InvoiceNO,Car_NO) values(?1,6,'维修销售',?2,?3,?4,?5,?6,1,0,?7,'admin',?8,?9,"
                         "?10,?11,'现金','','',?12)");
        // Differs from the labour row of the repair twin in two places: the hours come from the
        // dispatch row as ?11, and the warehouse is filled in as ?12.
        Stmt labourMove(h, "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,KC_sl,dzl,wx_zt,Date_Time,U_Name,W_Name,DW_ID,"
                           "DW_Name,Personnel_Name,Settlement,bz,InvoiceNO,Car_NO,ze,Personnel_Name_wx,tc) values(?1,6,'维修项目',"
                           "?2,?3,?11,0,0,1,1,?4,'admin',?12,?5,?6,?7,'现金','','',?8,?9,?7,?10)");
        Stmt cost(h, "update PJ_CK set XS_CB=?2,pgd_id='' where id=?1");
        // The condition on WX_ZT makes the update miss a row that is already closed, and the
        // number of changed rows then tells the loop below about it.
        Stmt closeLabour(h, "update Pgd set WX_ZT=1 where Auto_ID=?1 and WX_ZT=0");
        Stmt closePart(h, "update Lld set wx_zt=1 where Auto_ID=?1 and wx_zt=0");
        Stmt drafts(h, "update TempSheet set SaveZT=1 where id=?1");
        struct Open {
            // The Auto_ID of the open row, kept so that this very row can be closed later. One
            // struct serves both lists: id is a part or an item, and tc is 0 for parts.
            sqlite3_int64 row;
            std::string id;
            std::int64_t price, qty;
            double tc;
        };
        benchset::WalPages pages(h);
        benchset::StmtProfile stmts(h);
        pages.round(false); // the open rows seeded between rounds are not counted
        std::size_t next = 0;
        for (auto _ : state) {
            state.PauseTiming();
            const QDate date = kDay.addDays(c.day++);
            seedOpenWork(h, f, items, date, next);
            std::vector<Open> parts, labour;
            // Rows settled in earlier rounds were closed with wx_zt 1 and so do not come up again
            // for the same plate.
            openParts.text(1, plate);
            while (openParts.step())
                parts.push_back({sqlite3_column_int64(openParts.s, 0), reinterpret_cast<const char*>(sqlite3_column_text(openParts.s, 1)),
                                 units(sqlite3_column_double(openParts.s, 2)), units(sqlite3_column_double(openParts.s, 3)), 0.0});
            openParts.done();
            openLabour.text(1, plate);
            while (openLabour.step())
                labour.push_back({sqlite3_column_int64(openLabour.s, 0), reinterpret_cast<const char*>(sqlite3_column_text(openLabour.s, 1)),
                                  units(sqlite3_column_double(openLabour.s, 2)), units(sqlite3_column_double(openLabour.s, 3)),
                                  sqlite3_column_double(openLabour.s, 4)});
            openLabour.done();
            state.ResumeTiming();
            BENCH_COUNT_TOGGLE;
            pages.round(true);
            stmts.round(true);
            const std::string day = date.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
            const std::string stamp = day + " 13:00:00";
            sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            seq.text(1, day).text(2, day + "~");
            int n = 1;
            if (seq.step() && sqlite3_column_type(seq.s, 0) != SQLITE_NULL)
                n = std::atoi(reinterpret_cast<const char*>(sqlite3_column_text(seq.s, 0))) + 1;
            seq.done();
            const std::string number = freeNumber(taken, "WX", date, n);
            const char* const no = number.c_str();
            name.text(1, customerId);
            name.step();
            const std::string customer = reinterpret_cast<const char*>(sqlite3_column_text(name.s, 0));
            name.done();
            std::int64_t partsFee = 0, labourFee = 0;
            // Both fees are worked out from the rows as they were loaded, each line rounded by
            // itself, so the header's sums match the line amounts written further down.
            for (const Open& l : parts)
                partsFee += std::int64_t((__int128(l.price) * l.qty + 5000) / 10000);
            for (const Open& l : labour)
                labourFee += std::int64_t((__int128(l.price) * l.qty + 5000) / 10000);
            const std::int64_t due = partsFee + labourFee;
            const std::int64_t paidNow = std::int64_t((__int128(due) * 5000 + 5000) / 10000);
            char sm[200];
            std::snprintf(sm, sizeof sm, "维修销售:[现金]收款于[%s]%.2f元", customer.c_str(), toDb(paidNow));
            header.text(1, no).text(2, stamp).text(3, customerId).text(4, customer).text(5, ware).num(6, toDb(due))
                .num(7, toDb(paidNow)).text(8, handler).text(9, sm).text(10, plate).num(11, toDb(partsFee)).num(12, toDb(labourFee))
                .run();
            balance.text(1, customerId).num(2, toDb(due - paidNow)).run();
            const std::int64_t whole = divEven(due, 10000) / 100;
            if (whole != 0) {
                points.text(1, customerId).num(2, double(whole)).run();
                pointsRow.text(1, day + " 13:00").text(2, customerId).num(3, double(whole)).text(4, no).run();
            }
            paid.text(1, no).text(2, stamp).text(3, handler).text(4, customerId).text(5, customer).num(6, toDb(paidNow)).run();
            std::int64_t total = 0;
            for (const Open& l : parts) {
                // Without a Stock row the issued part creates one below zero at the line's price;
                // with one, the cost is read from it and only the quantity is changed.
                std::int64_t unit = l.price, after = -l.qty;
                stock.text(1, ware).text(2, l.id);
                if (stock.step()) {
                    const std::int64_t q = units(sqlite3_column_double(stock.s, 0));
                    unit = units(sqlite3_column_double(stock.s, 1));
                    // Bound before the reset, which would take the column value away.
                    sqlite3_bind_int64(setStock.s, 1, sqlite3_column_int64(stock.s, 2));
                    stock.done();
                    after = q - l.qty;
                    setStock.num(2, toDb(after)).run();
                } else {
                    stock.done();
                    newStock.text(1, ware).text(2, l.id).num(3, toDb(after)).num(4, toDb(unit)).run();
                }
                partMove.text(1, no).text(2, l.id).num(3, toDb(l.price)).num(4, toDb(l.qty)).num(5, toDb(unit)).num(6, toDb(after))
                    .text(7, stamp).text(8, ware).text(9, customerId).text(10, customer).text(11, handler).text(12, plate).run();
                sqlite3_bind_int64(totals.s, 1, sqlite3_last_insert_rowid(h));
                totals.run();
                total += std::int64_t((__int128(unit) * l.qty + 5000) / 10000);
            }
            for (const Open& l : labour)
                labourMove.text(1, no).text(2, l.id).num(3, toDb(l.price)).text(4, stamp).text(5, customerId).text(6, customer)
                    .text(7, handler).text(8, plate).num(9, toDb(std::int64_t((__int128(l.price) * l.qty + 5000) / 10000)))
                    .num(10, l.tc).num(11, toDb(l.qty)).text(12, ware).run();
            cost.text(1, no).num(2, toDb(total)).run();
            // The rows are closed by their own ids and not by the plate, so a row that was opened
            // after the sheet was loaded would stay open.
            for (const Open& l : labour) {
                sqlite3_bind_int64(closeLabour.s, 1, l.row);
                closeLabour.run();
                // sqlite3_changes reports on the latest write, so it has to be asked before
                // another statement runs. No change means that the row was closed or gone, and the
                // run stops there, since its rows would no longer match the ones loaded.
                if (sqlite3_changes(h) == 0)
                    std::abort();
            }
            for (const Open& l : parts) {
                sqlite3_bind_int64(closePart.s, 1, l.row);
                closePart.run();
                if (sqlite3_changes(h) == 0)
                    std::abort();
            }
            drafts.text(1, no).run();
            sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
            stmts.round(false);
            pages.round(false);
            BENCH_COUNT_TOGGLE;
        }
        pages.report(state, "bare-settle-20.db");
        stmts.report("bare-settle-20.db");
    }
    sqlite3_close(h);
    state.counters["lines"] = 20;
}

} // namespace

BENCHMARK(BM_PostSettlement20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PostSettlement20_bare)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- Reverse settlement of a repair order (10 parts lines, 5 labour lines, half paid, posted
// through the repair posting service outside the timing) through the reverse-settlement service,
// against the same rows written by hand on the handle of the connection that posted it: the
// labour as a new open "PG" dispatch, the parts as a new open "LL" issue, the reverse-settled
// record, the header and lines archived and removed, the balance, payment row, points and stock
// taken back, durably in one transaction.
#include "repair/posting/ReverseSettlement.h"

namespace {

// The counterpart of reverseRounds for repair orders: the same timing and the same counters, but
// the document undone is an order from postRepairOrder, with part and labour lines.
template <class Reverse>
void reverseRepairRounds(benchmark::State& state, const char* copyName, Reverse reverse)
{
    if (benchSet().isEmpty()) {
        state.SkipWithError("DREVOLA_BENCH_SET is not set");
        return;
    }
    Copy& c = copyOf(copyName, true);
    const ledger::Context ctx = reversalContext(c.db);
    // Read once from the copy, so the orders of all rounds carry the same five labour items.
    const std::vector<Item> items = repairItems(c.db);
    benchset::WalPages pages(sqliteHandle(c.db));
    benchset::StmtProfile stmts(sqliteHandle(c.db));
    pages.round(false); // the document posted between rounds is not counted
    std::size_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString number = postRepairOrder(c, ctx, items, next);
        state.ResumeTiming();
        BENCH_COUNT_TOGGLE;
        pages.round(true);
        stmts.round(true);
        reverse(ctx, number);
        stmts.round(false);
        pages.round(false);
        BENCH_COUNT_TOGGLE;
    }
    state.counters["lines"] = 15;
    pages.report(state, copyName);
    stmts.report(copyName);
}

void BM_ReverseSettlement15(benchmark::State& state)
{
    reverseRepairRounds(state, "reverse-settle.db", [](const ledger::Context& ctx, const QString& number) {
        benchmark::DoNotOptimize(repair::reverseSettle(ctx, number));
    });
}

void BM_ReverseSettlement15_bare(benchmark::State& state)
{
    if (benchSet().isEmpty()) {
        state.SkipWithError("DREVOLA_BENCH_SET is not set");
        return;
    }
    // This fetches the kept connection's handle, so the orders are posted and undone on one
    // connection. It stays owned by that connection and is not closed here.
    sqlite3* h = *static_cast<sqlite3**>(copyOf("bare-reverse-settle.db", true).db.driver()->handle().data());
    {
        Stmt header(h, "select C_id,YS_je,coalesce(SS,0),coalesce(YH_je,0),coalesce(pgd_id,'') from PJ_CK where id=?1 and Dj_zt=4");
        Stmt lines(h, "select P_ID,W_Name,Sl,wx_zt from StockChange where id=?1 and Zt=6 order by Auto_ID");
        // Puts a mark in front of the existing remark; coalesce is needed because joining text to
        // a NULL would give NULL and lose the mark.
        Stmt reopen(h, "update Pgd set WX_ZT=0,bz='反结账;'||coalesce(bz,'') where id=?1");
        // The id range picks the numbers that begin with the given head, since a tilde sorts after
        // digits and the hyphen. The cast makes max() compare numbers.
        Stmt seqPg(h, "select max(cast(substr(id,-4) as integer)) from Pgd where id>=?1 and id<?1||'~'");
        Stmt seqLl(h, "select max(cast(substr(id,-4) as integer)) from Lld where Zt=11 and id>=?1 and id<?1||'~'");
        Stmt taken(h, "select exists(select 1 from Quotations where id=?1) or exists(select 1 from Pgd where id=?1) "
                      "or exists(select 1 from Lld where id=?1) or exists(select 1 from wx_fjz where id=?1 or pgd_id=?1 or lld_id=?1)");
        // Takes only the order's labour rows, those with wx_zt 1, and joins each to the header for
        // the customer and the car. It must therefore run while both the header and the lines
        // still exist.
        Stmt dispatch(h, "insert into Pgd(id,Date_Time,C_ID,C_Name,C_Linkman,C_Tel,CarNO,C_Type,WG_Date_Time,Other_je,bz,Personnel_Name,"
                         "P_ID,P_Name,P_Unit,dj,sl,zje,Replace_ZT,P_bz,WX_ZT,Personnel_Name_wx,WX_je,wxbz,dzl,yl,lcs) "
                         "select ?2,?3,h.C_id,h.C_Name,h.Linkman,h.Tel,h.CarNO,h.CType,h.End_Date_Time,0,'反结账;'||coalesce(h.bz,''),"
                         "h.Personnel_Name,s.P_ID,coalesce(r.R_Name,''),'',s.Dj,s.Sl,s.ze,0,coalesce(s.bz,''),0,s.Personnel_Name_wx,"
                         "h.wx_je,coalesce(s.bz,''),s.dzl,h.yl,h.lcs from StockChange s join PJ_CK h on h.id=s.id left join "
                         "RepairBasic r on r.R_ID=s.P_ID where s.id=?1 and s.Zt=6 and s.wx_zt=1 order by s.Auto_ID");
        // The other half of the order: the part rows with wx_zt 0 become open issue rows, with the
        // price, quantity and cost they were posted with.
        Stmt issue(h, "insert into Lld(id,Zt,Ztsm,P_ID,dj,sl,Date_Time,U_Name,W_Name,DW_Name,bz,DW_ID,Personnel_Name,InvoiceNO,"
                      "Car_NO,dzl,cb,CType,wx_zt) select ?2,11,'维修领料',P_ID,Dj,Sl,Date_Time,U_Name,W_Name,DW_Name,bz,DW_ID,"
                      "Personnel_Name,'反结账;'||coalesce(InvoiceNO,''),Car_NO,dzl,Cb,'',0 from StockChange "
                      "where id=?1 and Zt=6 and wx_zt=0 order by Auto_ID");
        Stmt record(h, "insert into wx_fjz(id,Date_Time,C_ID,C_Name,C_Linkman,C_Tel,CarNO,C_Type,PJ_je,WX_je,Other_je,bz,"
                       "Personnel_Name,pgd_id,lld_id,wxlb,gzms,fdjh,cjh,W_Name) select id,Date_Time,C_id,C_Name,Linkman,Tel,CarNO,"
                       "CType,pj_je,wx_je,Other_je,bz,Personnel_Name,?2,?3,wxlb,gzms,fdjh,cjh,W_Name from PJ_CK where id=?1");
        Stmt archive(h, "insert into Del_pj(id,Date_Time,dw_id,dw_Name,W_Name,InvoiceNO,YS_je,SS_je,YH_je,Personnel_Name,bz,dj_zt,"
                        "Settlement,SS,sm,HK_Date_Time,YH,CarNO,Other_je,Linkman,Tel,CType,JC_Date_Time,pj_je,wx_je) select id,"
                        "Date_Time,C_id,C_Name,W_Name,InvoiceNO,YS_je,SS_je,YH_je,Personnel_Name,bz,Dj_zt,Settlement,SS,sm,"
                        "HK_Date_Time,YH,CarNO,Other_je,Linkman,Tel,CType,JC_Date_Time,pj_je,wx_je from PJ_CK where id=?1");
        Stmt dropHeader(h, "delete from PJ_CK where id=?1");
        Stmt balance(h, "select C_Money from CustomerBasic where C_ID=?1");
        Stmt setBalance(h, "update CustomerBasic set C_Money=?2 where C_ID=?1");
        Stmt journal(h, "delete from KhFk where Fk_ID=?1");
        Stmt booked(h, "select total(jf_zj)-total(jf_js) from jfjl where bz=?1 and C_ID=?2");
        Stmt points(h, "update CustomerBasic set C_jf=C_jf-?2 where C_ID=?1");
        Stmt pointsRow(h, "insert into jfjl(rq,C_ID,jf_zj,jf_js,dqjf,bz,u_name) "
                          "values('2031-03-03 12:00',?1,0,?2,(select C_jf from CustomerBasic where C_ID=?1),?3,'admin')");
        Stmt stock(h, "update Stock set Part_SL=round(Part_SL+?3,4) where W_Name=?1 and P_ID=?2");
        Stmt archiveLines(h, "insert into Del_StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,DW_Name,bz,Settlement,"
                             "DW_ID,Personnel_Name,KC_sl,InvoiceNO,dzl,wx_zt,Personnel_Name_wx,tc,ze,Car_NO) select id,Zt,Ztsm,P_ID,"
                             "Dj,Sl,Cb,Date_Time,U_Name,W_Name,DW_Name,bz,Settlement,DW_ID,Personnel_Name,KC_sl,InvoiceNO,dzl,wx_zt,"
                             "Personnel_Name_wx,tc,ze,Car_NO from StockChange where id=?1 and Zt=6 order by Auto_ID");
        Stmt untotal(h, totalsSql(-1, "id=?1 and Zt=6").c_str());
        Stmt dropTotals(h, emptyTotalsSql("id=?1 and Zt=6").c_str());
        Stmt dropLines(h, "delete from StockChange where id=?1 and Zt=6");
        // "PG"/"LL" + the day + the clock's second + "-" + the day's next free sequence.
        const auto sheetNumber = [&](Stmt& seq, const std::string& prefix) {
            // The date is the clock's fixed day and not the order's, so the sheets of all rounds
            // share one head and the sequence rises from round to round.
            const std::string head = prefix + "20310303";
            seq.text(1, head);
            // Without any sheet of that day max() is NULL, which reads as 0, so the first number
            // ends in 0001, as in PG2031030300-0001. The loop then goes on until no quotation,
            // dispatch, issue or reverse-settled record uses the number.
            int n = (seq.step() ? sqlite3_column_int(seq.s, 0) : 0) + 1;
            seq.done();
            for (;; ++n) {
                char no[32];
                std::snprintf(no, sizeof no, "%s00-%04d", head.c_str(), n);
                taken.text(1, no);
                const bool used = taken.step() && sqlite3_column_int(taken.s, 0) != 0;
                taken.done();
                if (!used)
                    return std::string(no);
            }
        };
        reverseRepairRounds(state, "bare-reverse-settle.db", [&](const ledger::Context&, const QString& number) {
            const std::string no = number.toStdString();
            sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            lines.text(1, no);
            std::vector<std::tuple<std::string, std::string, double>> back;
            while (lines.step())
                if (sqlite3_column_int(lines.s, 3) == 0)
                    back.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(lines.s, 0)),
                                      reinterpret_cast<const char*>(sqlite3_column_text(lines.s, 1)), sqlite3_column_double(lines.s, 2));
            lines.done();
            header.text(1, no);
            header.step();
            const std::string customer = reinterpret_cast<const char*>(sqlite3_column_text(header.s, 0));
            // Due less received less discount, the same sum that the posting put on the customer's
            // balance; it is taken off below.
            const std::int64_t added = units(sqlite3_column_double(header.s, 1)) - units(sqlite3_column_double(header.s, 2))
                                       - units(sqlite3_column_double(header.s, 3));
            const std::string dispatchOf = reinterpret_cast<const char*>(sqlite3_column_text(header.s, 4));
            header.done();
            std::string dispatchId = dispatchOf;
            if (!dispatchOf.empty())
                reopen.text(1, dispatchOf).run();
            // There are two ways to get an open dispatch. If the header names a sheet, that one is
            // reopened and keeps its number. If it names none, or the update reached no row, the
            // labour goes to a new sheet. The second test is evaluated only when the reopening has
            // just run, so sqlite3_changes speaks of that update.
            if (dispatchOf.empty() || sqlite3_changes(h) == 0) {
                dispatchId = sheetNumber(seqPg, "PG");
                dispatch.text(1, no).text(2, dispatchId).text(3, "2031-03-03 12:00:00").run();
            }
            // The number is drawn after the dispatch has been settled, and the issue goes in
            // before the record below, which has to name both sheets.
            const std::string issueId = sheetNumber(seqLl, "LL");
            issue.text(1, no).text(2, issueId).run();
            // Reads the header by a select and adds the two sheet numbers, so it belongs before
            // the header is removed.
            record.text(1, no).text(2, dispatchId).text(3, issueId).run();
            archive.text(1, no).run();
            balance.text(1, customer);
            balance.step();
            const std::int64_t before = units(sqlite3_column_double(balance.s, 0));
            balance.done();
            setBalance.text(1, customer).num(2, toDb(before - added)).run();
            journal.text(1, no).run();
            booked.text(1, no).text(2, customer);
            booked.step();
            const double pts = sqlite3_column_double(booked.s, 0);
            booked.done();
            // Nothing is written when the order booked no points. Otherwise the balance goes down
            // first and the journal row then reads the new figure.
            if (pts != 0) {
                points.text(1, customer).num(2, pts).run();
                pointsRow.text(1, customer).num(2, pts).text(3, no).run();
            }
            // The posted quantities are positive, so adding them puts the parts back in the
            // warehouse of each row, with the cost unchanged.
            for (const auto& [part, ware, sl] : back)
                stock.text(1, ware).text(2, part).num(3, sl).run();
            // Archive, totals and empty keys come before the deletes, because all three find their
            // data through the order's movement rows. The condition names kind 6 and so covers
            // labour too, but the totals statement leaves labour out, as it was left out when
            // posted.
            archiveLines.text(1, no).run();
            untotal.text(1, no).run();
            dropTotals.text(1, no).run();
            dropLines.text(1, no).run();
            dropHeader.text(1, no).run();
            sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        });
    }
}

} // namespace

BENCHMARK(BM_ReverseSettlement15)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReverseSettlement15_bare)->Unit(benchmark::kMillisecond)->UseRealTime();
