// Posting a purchase receipt of 1 and of 50 lines through the purchasing service, and a sale of
// 50 lines through the sales service, durably (WAL,
// synchronous=FULL), against the same rows written by hand through the sqlite3 C API in one
// transaction. Runs on copies of the set in DREVOLA_BENCH_SET, one for each side:
// ninja bench_posting && DREVOLA_BENCH_SET=FILE ./bench/bench_posting
#include "platform/Db.h"
#include "purchasing/PurchasePosting.h"
#include "sales/SalePosting.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

QString benchSet() { return qEnvironmentVariable("DREVOLA_BENCH_SET"); }

QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    return dir;
}

QString copyOfSet(const char* name)
{
    const QString path = scratch().filePath(QString::fromLatin1(name));
    QFile::remove(path);
    QFile::copy(benchSet(), path);
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

struct Part {
    QString id;
    money::Money price;
};

// What every receipt uses: a supplier, a warehouse, a handler and the parts, read once.
struct Fixture {
    QString supplierId;
    QString supplierName;
    QString warehouse;
    QString handler;
    std::vector<Part> parts;
};

Fixture readFixture(const QSqlDatabase& db)
{
    Fixture f;
    QSqlQuery q = db::exec(db, QStringLiteral("select Provide_id,Provide_Name from ProvideBasic order by rowid limit 1"));
    q.next();
    f.supplierId = q.value(0).toString();
    f.supplierName = q.value(1).toString();
    f.warehouse = db::scalar(db, QStringLiteral("select W_Name from WareBasic order by rowid limit 1")).toString();
    f.handler = db::scalar(db, QStringLiteral("select Personnel_Name from PersonnelBasic order by rowid limit 1")).toString();
    q = db::exec(db, QStringLiteral("select P_ID,Lately_PurchasePrice from PartBasic order by rowid limit 2000"));
    while (q.next())
        f.parts.push_back({q.value(0).toString(), money::Money::fromVariant(q.value(1)) + money::Money::fromInt(1)});
    return f;
}

const QDate kDay(2031, 3, 3);

void postReceipts(benchmark::State& state, int lines)
{
    if (benchSet().isEmpty()) {
        state.SkipWithError("DREVOLA_BENCH_SET is not set");
        return;
    }
    // The benchmark function runs several times: the copy is made and opened once.
    static QHash<int, QSqlDatabase> sets;
    if (!sets.contains(lines))
        sets.insert(lines, db::openSqlite(QStringLiteral("bench-posting-%1").arg(lines),
                                          copyOfSet(lines == 1 ? "project-1.db" : "project-50.db")));
    const QSqlDatabase db = sets.value(lines);
    const Fixture f = readFixture(db);
    ledger::Context ctx;
    ctx.db = db;
    ctx.operatorName = QStringLiteral("admin");
    ctx.operatorCode = QStringLiteral("01");
    ctx.clock = [] { return QDateTime(kDay, QTime(10, 0, 0)); };
    std::size_t next = 0;
    static int day = 0; // each receipt on a day of its own, as a shop's day holds a few
    for (auto _ : state) {
        purchasing::PurchaseDoc d;
        d.date = kDay.addDays(day++);
        d.supplierId = f.supplierId;
        d.warehouse = f.warehouse;
        d.handler = f.handler;
        d.settlement = QStringLiteral("现金");
        for (int i = 0; i < lines; ++i) {
            const Part& p = f.parts[next++ % f.parts.size()];
            d.lines << purchasing::PurchaseLine{p.id, p.price, money::Qty::fromInt(1 + i % 5), {}};
        }
        d.paid = d.due().mul(money::Money::fromUnits(5000), money::Rounding::HalfAwayFromZero);
        benchmark::DoNotOptimize(purchasing::post(ctx, d));
    }
    state.counters["lines"] = lines;
}

void BM_PostReceipt1(benchmark::State& state) { postReceipts(state, 1); }
void BM_PostReceipt50(benchmark::State& state) { postReceipts(state, 50); }

// --- the bare twin

struct Stmt {
    sqlite3_stmt* s = nullptr;
    Stmt(sqlite3* h, const char* sql) { sqlite3_prepare_v3(h, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr); }
    ~Stmt() { sqlite3_finalize(s); }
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
    bool step() { return sqlite3_step(s) == SQLITE_ROW; }
    void done() { sqlite3_reset(s); }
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
    const bool neg = num < 0;
    const __int128 n = neg ? -num : num;
    __int128 q = n / den;
    const __int128 r = n % den;
    if (2 * r > den || (2 * r == den && (q & 1)))
        ++q;
    return std::int64_t(neg ? -q : q);
}

void bareReceipts(benchmark::State& state, int lines)
{
    if (benchSet().isEmpty()) {
        state.SkipWithError("DREVOLA_BENCH_SET is not set");
        return;
    }
    static QHash<int, QString> copies;
    if (!copies.contains(lines))
        copies.insert(lines, copyOfSet(lines == 1 ? "bare-1.db" : "bare-50.db"));
    const QString path = copies.value(lines);
    Fixture f;
    {
        const QString conn = QStringLiteral("bench-fixture-%1").arg(lines);
        f = readFixture(db::openSqlite(conn, path));
        db::closeConnection(conn);
    }
    sqlite3* h = nullptr;
    sqlite3_open(path.toUtf8().constData(), &h);
    sqlite3_exec(h, "pragma journal_mode=WAL; pragma synchronous=FULL;", nullptr, nullptr, nullptr);
    {
        Stmt seq(h, "select max(substr(id,-4)) from StockChange where Date_Time>=?1 and Date_Time<?2 and Zt=2 and U_Name='admin'");
        Stmt header(h, "insert into PJ_RK(id,Date_Time,Provide_id,Provide_Name,W_Name,InvoiceNO,YF_je,SF_je,YH_je,Personnel_Name,bz,"
                       "dj_zt,Settlement,SF,Sm,YH,YFK_JE) values(?1,?2,?3,?4,?5,'',?6,?7,0,?8,'',1,'现金',?7,?9,0,0)");
        Stmt balance(h, "select Provide_Money from ProvideBasic where Provide_id=?1");
        Stmt setBalance(h, "update ProvideBasic set Provide_Money=?2 where Provide_id=?1");
        Stmt paid(h, "insert into GhsFk(Fk_ID,FkTo_ID,zt,Date_Time,Provide_id,Provide_Name,Personnel_Name,Settlement,Fk_je,Yh_je) "
                     "values(?1,?1,1,?2,?3,?4,?5,'现金',?6,0)");
        Stmt stock(h, "select Part_SL,Part_CB from Stock where W_Name=?1 and P_ID=?2");
        Stmt newStock(h, "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values(?1,?2,?3,?4)");
        Stmt setStock(h, "update Stock set Part_SL=?3,Part_CB=?4 where W_Name=?1 and P_ID=?2");
        Stmt move(h, "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,KC_sl,dzl,wx_zt,Date_Time,U_Name,W_Name,DW_ID,DW_Name,"
                     "Personnel_Name,Settlement,bz,InvoiceNO) values(?1,2,'配件进货',?2,?3,?4,?5,?6,1,0,?7,'admin',?8,?9,?10,?11,"
                     "'现金','','')");
        Stmt lastPrice(h, "update PartBasic set Lately_PurchasePrice=?2 where P_ID=?1");
        Stmt work(h, "delete from T_Table where id=?1");
        Stmt log(h, "insert into UseLog(Date_Time,U_Name,Content) values(?1,'admin',?2)");
        static int dayIndex = 0;
        const std::string supplier = f.supplierId.toStdString(), supplierName = f.supplierName.toStdString();
        const std::string ware = f.warehouse.toStdString(), handler = f.handler.toStdString();
        std::vector<std::string> partIds;
        for (const Part& p : f.parts)
            partIds.push_back(p.id.toStdString());
        std::size_t next = 0;
        for (auto _ : state) {
            const QDate date = kDay.addDays(dayIndex++);
            const std::string day = date.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
            const std::string stamp = day + " 10:00:00";
            sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            seq.text(1, day).text(2, day + "~");
            int n = 1;
            if (seq.step() && sqlite3_column_type(seq.s, 0) != SQLITE_NULL)
                n = std::atoi(reinterpret_cast<const char*>(sqlite3_column_text(seq.s, 0))) + 1;
            seq.done();
            char no[32];
            std::snprintf(no, sizeof no, "RK%s01-%04d", date.toString(QStringLiteral("yyyyMMdd")).toLatin1().constData(), n);
            struct L {
                std::size_t part;
                std::int64_t price, qty;
            };
            std::vector<L> ls;
            std::int64_t due = 0;
            for (int i = 0; i < lines; ++i) {
                const std::size_t k = next++ % f.parts.size();
                const L l{k, f.parts[k].price.units(), std::int64_t(1 + i % 5) * 10000};
                due += std::int64_t((__int128(l.price) * l.qty + 5000) / 10000);
                ls.push_back(l);
            }
            const std::int64_t paidNow = std::int64_t((__int128(due) * 5000 + 5000) / 10000);
            char sm[160];
            std::snprintf(sm, sizeof sm, "进货:[现金]付款给[%s]%.2f元", supplierName.c_str(), toDb(paidNow));
            header.text(1, no).text(2, stamp).text(3, supplier).text(4, supplierName).text(5, ware).num(6, toDb(due))
                .num(7, toDb(paidNow)).text(8, handler).text(9, sm).run();
            balance.text(1, supplier);
            balance.step();
            const std::int64_t before = units(sqlite3_column_double(balance.s, 0));
            balance.done();
            setBalance.text(1, supplier).num(2, toDb(before + due - paidNow)).run();
            paid.text(1, no).text(2, stamp).text(3, supplier).text(4, supplierName).text(5, handler).num(6, toDb(paidNow)).run();
            for (const L& l : ls) {
                const std::string& part = partIds[l.part];
                stock.text(1, ware).text(2, part);
                std::int64_t cost = l.price, after = l.qty;
                if (stock.step()) {
                    const std::int64_t q = units(sqlite3_column_double(stock.s, 0));
                    const std::int64_t c = units(sqlite3_column_double(stock.s, 1));
                    stock.done();
                    const std::int64_t aq = q < 0 ? -q : q;
                    const std::int64_t held = divEven(__int128(aq) * c, 10000);
                    const std::int64_t amount = std::int64_t((__int128(l.price) * l.qty + 5000) / 10000);
                    cost = aq + l.qty == 0 ? 0 : divEven(__int128(held + amount) * 10000, aq + l.qty);
                    after = q + l.qty;
                    setStock.text(1, ware).text(2, part).num(3, toDb(after)).num(4, toDb(cost)).run();
                } else {
                    stock.done();
                    newStock.text(1, ware).text(2, part).num(3, toDb(after)).num(4, toDb(cost)).run();
                }
                move.text(1, no).text(2, part).num(3, toDb(l.price)).num(4, toDb(l.qty)).num(5, toDb(cost)).num(6, toDb(after))
                    .text(7, stamp).text(8, ware).text(9, supplier).text(10, supplierName).text(11, handler).run();
                lastPrice.text(1, part).num(2, toDb(l.price)).run();
            }
            work.text(1, no).run();
            log.text(1, stamp).text(2, std::string("操作员:admin;商品入库;单据号:") + no).run();
            sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        }
    }
    sqlite3_close(h);
    state.counters["lines"] = lines;
}

void BM_PostReceipt1_bare(benchmark::State& state) { bareReceipts(state, 1); }
void BM_PostReceipt50_bare(benchmark::State& state) { bareReceipts(state, 50); }

// --- a 50-line sale on credit, half paid, and its bare twin

struct Customer {
    QString id;
    QString name;
};

Customer firstCustomer(const QSqlDatabase& db)
{
    QSqlQuery q = db::exec(db, QStringLiteral("select C_ID,C_Name from CustomerBasic order by rowid limit 1"));
    q.next();
    return {q.value(0).toString(), q.value(1).toString()};
}

void BM_PostSale50(benchmark::State& state)
{
    if (benchSet().isEmpty()) {
        state.SkipWithError("DREVOLA_BENCH_SET is not set");
        return;
    }
    static QSqlDatabase db = db::openSqlite(QStringLiteral("bench-sale-50"), copyOfSet("sale-50.db"));
    const Fixture f = readFixture(db);
    const Customer c = firstCustomer(db);
    ledger::Context ctx;
    ctx.db = db;
    ctx.operatorName = QStringLiteral("admin");
    ctx.operatorCode = QStringLiteral("01");
    ctx.clock = [] { return QDateTime(kDay, QTime(11, 0, 0)); };
    ctx.params.fkc = true;
    ctx.params.jfje = 100;
    ctx.params.jfjf = 1;
    std::size_t next = 0;
    static int day = 0;
    for (auto _ : state) {
        sales::SaleDoc d;
        d.date = kDay.addDays(day++);
        d.customerId = c.id;
        d.customerName = c.name;
        d.warehouse = f.warehouse;
        d.handler = f.handler;
        d.settlement = QStringLiteral("现金");
        for (int i = 0; i < 50; ++i) {
            const Part& p = f.parts[next++ % f.parts.size()];
            sales::SaleLine l;
            l.partId = p.id;
            l.price = p.price;
            l.qty = money::Qty::fromInt(1 + i % 5);
            d.lines << l;
        }
        d.paid = d.due().mul(money::Money::fromUnits(5000), money::Rounding::HalfAwayFromZero);
        benchmark::DoNotOptimize(sales::post(ctx, d));
    }
    state.counters["lines"] = 50;
}

void BM_PostSale50_bare(benchmark::State& state)
{
    if (benchSet().isEmpty()) {
        state.SkipWithError("DREVOLA_BENCH_SET is not set");
        return;
    }
    static const QString path = copyOfSet("bare-sale-50.db");
    Fixture f;
    Customer c;
    {
        const QString conn = QStringLiteral("bench-sale-fixture");
        const QSqlDatabase db = db::openSqlite(conn, path);
        f = readFixture(db);
        c = firstCustomer(db);
    }
    db::closeConnection(QStringLiteral("bench-sale-fixture"));
    sqlite3* h = nullptr;
    sqlite3_open(path.toUtf8().constData(), &h);
    sqlite3_exec(h, "pragma journal_mode=WAL; pragma synchronous=FULL;", nullptr, nullptr, nullptr);
    {
        Stmt seq(h, "select max(substr(id,-4)) from StockChange where Date_Time>=?1 and Date_Time<?2 and Zt=4 and U_Name='admin'");
        Stmt header(h, "insert into PJ_CK(id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,YS_je,SS_je,YH_je,Personnel_Name,bz,Dj_zt,"
                       "Settlement,SS,sm,HK_Date_Time,YH,YFK_JE,XS_CB) values(?1,?2,?3,?4,?5,'',?6,?7,0,?8,'',1,'现金',?7,?9,'',0,0,0)");
        Stmt balance(h, "update CustomerBasic set C_Money=C_Money+?2 where C_ID=?1");
        Stmt paid(h, "insert into KhFk(Fk_ID,FkTo_ID,zt,Date_Time,Personnel_Name,Settlement,C_id,C_Name,Fk_je,Yh_je) "
                     "values(?1,?1,1,?2,?3,'现金',?4,?5,?6,0)");
        Stmt points(h, "update CustomerBasic set C_jf=C_jf+?2 where C_ID=?1");
        Stmt pointsRow(h, "insert into jfjl(rq,C_ID,jf_zj,jf_js,dqjf,bz,u_name) "
                          "values(?1,?2,?3,0,(select C_jf from CustomerBasic where C_ID=?2),?4,'admin')");
        Stmt stock(h, "select Part_SL,Part_CB from Stock where W_Name=?1 and P_ID=?2");
        Stmt newStock(h, "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values(?1,?2,?3,?4)");
        Stmt setStock(h, "update Stock set Part_SL=?3 where W_Name=?1 and P_ID=?2");
        Stmt move(h, "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,KC_sl,dzl,wx_zt,Date_Time,U_Name,W_Name,DW_ID,DW_Name,"
                     "Personnel_Name,Settlement,bz,InvoiceNO) values(?1,4,'配件销售',?2,?3,?4,?5,?6,1,0,?7,'admin',?8,?9,?10,?11,"
                     "'现金','','')");
        Stmt last(h, "insert into khxsje(C_id,P_id,je,dzl) values(?1,?2,?3,1) on conflict(c_id,p_id) do update set je=excluded.je");
        Stmt cost(h, "update PJ_CK set XS_CB=?2 where id=?1");
        Stmt work(h, "delete from T_Table where id=?1");
        Stmt log(h, "insert into UseLog(Date_Time,U_Name,Content) values(?1,'admin',?2)");
        static int dayIndex = 0;
        const std::string cid = c.id.toStdString(), cname = c.name.toStdString();
        const std::string ware = f.warehouse.toStdString(), handler = f.handler.toStdString();
        std::vector<std::string> partIds;
        for (const Part& p : f.parts)
            partIds.push_back(p.id.toStdString());
        std::size_t next = 0;
        for (auto _ : state) {
            const QDate date = kDay.addDays(dayIndex++);
            const std::string day = date.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
            const std::string stamp = day + " 11:00:00";
            sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            seq.text(1, day).text(2, day + "~");
            int n = 1;
            if (seq.step() && sqlite3_column_type(seq.s, 0) != SQLITE_NULL)
                n = std::atoi(reinterpret_cast<const char*>(sqlite3_column_text(seq.s, 0))) + 1;
            seq.done();
            char no[32];
            std::snprintf(no, sizeof no, "CK%s01-%04d", date.toString(QStringLiteral("yyyyMMdd")).toLatin1().constData(), n);
            struct L {
                std::size_t part;
                std::int64_t price, qty;
            };
            std::vector<L> ls;
            std::int64_t due = 0;
            for (int i = 0; i < 50; ++i) {
                const std::size_t k = next++ % f.parts.size();
                const L l{k, f.parts[k].price.units(), std::int64_t(1 + i % 5) * 10000};
                due += std::int64_t((__int128(l.price) * l.qty + 5000) / 10000);
                ls.push_back(l);
            }
            const std::int64_t paidNow = std::int64_t((__int128(due) * 5000 + 5000) / 10000);
            char sm[160];
            std::snprintf(sm, sizeof sm, "销售:[现金]收款于[%s]%.2f元", cname.c_str(), toDb(paidNow));
            header.text(1, no).text(2, stamp).text(3, cid).text(4, cname).text(5, ware).num(6, toDb(due)).num(7, toDb(paidNow))
                .text(8, handler).text(9, sm).run();
            balance.text(1, cid).num(2, toDb(due - paidNow)).run();
            paid.text(1, no).text(2, stamp).text(3, handler).text(4, cid).text(5, cname).num(6, toDb(paidNow)).run();
            const std::int64_t whole = divEven(due, 10000) / 100;
            if (whole != 0) {
                points.text(1, cid).num(2, double(whole)).run();
                pointsRow.text(1, day + " 11:00").text(2, cid).num(3, double(whole)).text(4, no).run();
            }
            std::int64_t total = 0;
            for (const L& l : ls) {
                const std::string& part = partIds[l.part];
                stock.text(1, ware).text(2, part);
                std::int64_t unit = l.price, after = -l.qty;
                if (stock.step()) {
                    const std::int64_t q = units(sqlite3_column_double(stock.s, 0));
                    unit = units(sqlite3_column_double(stock.s, 1));
                    stock.done();
                    after = q - l.qty;
                    setStock.text(1, ware).text(2, part).num(3, toDb(after)).run();
                } else {
                    stock.done();
                    newStock.text(1, ware).text(2, part).num(3, toDb(after)).num(4, toDb(unit)).run();
                }
                move.text(1, no).text(2, part).num(3, toDb(l.price)).num(4, toDb(l.qty)).num(5, toDb(unit)).num(6, toDb(after))
                    .text(7, stamp).text(8, ware).text(9, cid).text(10, cname).text(11, handler).run();
                total += std::int64_t((__int128(unit) * l.qty + 5000) / 10000);
                last.text(1, cid).text(2, part).num(3, toDb(l.price)).run();
            }
            cost.text(1, no).num(2, toDb(total)).run();
            work.text(1, no).run();
            log.text(1, stamp).text(2, std::string("操作员:admin;商品销售;单据号:") + no).run();
            sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        }
    }
    sqlite3_close(h);
    state.counters["lines"] = 50;
}

} // namespace

BENCHMARK(BM_PostReceipt1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PostReceipt1_bare)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PostReceipt50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PostReceipt50_bare)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PostSale50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PostSale50_bare)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
