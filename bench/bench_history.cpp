// The business history's two lists on a large set (DREVOLA_BENCH_SET): every document of one
// month and of all time, and the reversed documents of all time; our query and fill (the grid's
// rows) against the best hand-written statement through the sqlite3 C API reading the same rows.
//
// The benchmark works on its own copy of the set, topped up with plain SQL to 1,000,000 movement
// rows of every listed kind (five-line receipts, returns, sales, sales returns, transfers,
// losses over two years, with their headers), one document in a hundred then moved to the
// reversal archive as the reversal leaves it.
#include "BenchGrid.h"
#include "docservices/history/HistoryQueries.h"

#include <QCoreApplication>
#include <QDateTime>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using benchset::bindText;
using benchset::column;
using benchset::exec;
using benchset::fill;
using benchset::scalar;
using benchset::step;

constexpr int kTargetRows = 1000000;
constexpr int kLinesPerDocument = 5;

QDate kMonthFrom(2024, 6, 1), kMonthTo(2024, 6, 30);
QDate kAllFrom(2000, 1, 1), kAllTo(2026, 12, 31);

// Documents of every listed kind until the set holds kTargetRows movement rows.
void seedDocuments(sqlite3* db, int rows)
{
    const std::vector<std::string> parts = column(db, "select P_ID from PartBasic");
    const std::vector<std::string> suppliers = column(db, "select Provide_id||char(9)||Provide_Name from ProvideBasic");
    const std::vector<std::string> customers = column(db, "select C_ID||char(9)||C_Name from CustomerBasic");
    std::vector<std::string> wares = column(db, "select W_Name from WareBasic");
    const std::vector<std::string> handlers = column(db, "select Personnel_Name from PersonnelBasic");
    if (wares.size() < 2)
        wares = {"总库", "二号库"};
    if (parts.empty() || suppliers.empty() || customers.empty()) {
        std::fprintf(stderr, "the set has no parts, suppliers or customers\n");
        std::exit(1);
    }
    benchset::Rng rng(23);
    exec(db, "begin");
    sqlite3_stmt* line = benchset::statement(db,
        "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,KC_sl,dzl,Date_Time,U_Name,W_Name,DW_ID,DW_Name,"
        "Personnel_Name,Settlement,bz) values(?1,?2,?3,?4,?5,?6,?5,0,1,?7,'admin',?8,?9,?10,?11,?12,'')");
    sqlite3_stmt* rk = benchset::statement(db,
        "insert into PJ_RK(id,dj_zt,Date_Time,Provide_id,Provide_Name,W_Name,Personnel_Name,Settlement,"
        "YF_je,SF_je,SF,YH_je,U_Name) values(?1,?2,?3,?4,?5,?6,?7,'现金',?8,?9,?9,0,'admin')");
    sqlite3_stmt* ck = benchset::statement(db,
        "insert into PJ_CK(id,Dj_zt,Date_Time,C_id,C_Name,W_Name,Personnel_Name,Settlement,"
        "YS_je,SS_je,SS,YH_je,U_Name) values(?1,?2,?3,?4,?5,?6,?7,'现金',?8,?9,?9,0,'admin')");
    struct KindRow {
        int share, zt;
        const char* prefix;
        const char* text;
    };
    // Shares in percent: receipts, returns, sales, sales returns, transfers, losses.
    const KindRow kinds[] = {{30, 2, "RK", "配件进货"}, {5, 3, "CT", "配件退货"}, {45, 4, "CK", "配件销售"},
                             {5, 5, "XT", "销售退货"},  {10, 7, "DB", "调拔出库"}, {5, 9, "BS", "配件报损"}};
    const QDateTime start(QDate(2023, 1, 1), QTime(8, 0));
    const int documents = rows / kLinesPerDocument;
    int written = 0;
    for (int d = 0; written < rows; ++d) {
        int roll = int(rng() % 100);
        const KindRow* k = kinds;
        while (roll >= k->share) {
            roll -= k->share;
            ++k;
        }
        const std::string id = std::string(k->prefix) + std::to_string(800000000 + d);
        const QDateTime when = start.addSecs(qint64(d) * (730LL * 86400 / documents));
        const std::string at = when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toStdString();
        const bool supplier = k->zt <= 3, customer = k->zt == 4 || k->zt == 5;
        const std::string party = supplier ? rng.pick(suppliers) : customer ? rng.pick(customers) : std::string("\t");
        const auto [pid, pname] = benchset::splitTab(party);
        const std::string& ware = rng.pick(wares);
        const std::string& other = ware == wares[0] ? wares[1] : wares[0];
        const std::string handler = handlers.empty() ? std::string() : rng.pick(handlers);
        const int sign = (k->zt == 3 || k->zt == 5 || k->zt == 7 || k->zt == 9) ? -1 : 1;
        const int headerSign = (k->zt == 3 || k->zt == 5) ? -1 : 1;
        double due = 0;
        for (int l = 0; l < kLinesPerDocument; ++l) {
            const double price = double(100 + rng() % 20000) / 100.0;
            const double qty = double(1 + rng() % 20);
            due += price * qty;
            const std::string& part = rng.pick(parts);
            for (int half = 0; half < (k->zt == 7 ? 2 : 1); ++half) {
                const int zt = k->zt + half;
                bindText(line, 1, id);
                sqlite3_bind_int(line, 2, zt);
                sqlite3_bind_text(line, 3, half ? "调拔入库" : k->text, -1, SQLITE_STATIC);
                bindText(line, 4, part);
                sqlite3_bind_double(line, 5, price);
                sqlite3_bind_double(line, 6, half ? qty : sign * qty);
                bindText(line, 7, at);
                bindText(line, 8, (half ? other : ware));
                bindText(line, 9, pid);
                bindText(line, 10, pname);
                bindText(line, 11, handler);
                sqlite3_bind_text(line, 12, supplier || customer ? "现金" : "", -1, SQLITE_STATIC);
                step(line);
                ++written;
            }
        }
        if (supplier || customer) {
            sqlite3_stmt* head = supplier ? rk : ck;
            due = double(std::llround(due * 100)) / 100 * headerSign;
            bindText(head, 1, id);
            sqlite3_bind_int(head, 2, headerSign < 0 ? 2 : 1);
            bindText(head, 3, at);
            bindText(head, 4, pid);
            bindText(head, 5, pname);
            bindText(head, 6, ware);
            bindText(head, 7, handler);
            sqlite3_bind_double(head, 8, due);
            sqlite3_bind_double(head, 9, rng() % 4 == 0 ? 0 : due);
            step(head);
        }
    }
    sqlite3_finalize(line);
    sqlite3_finalize(rk);
    sqlite3_finalize(ck);
    // One seeded receipt or sale in a hundred reversed: header and lines moved to the archive.
    exec(db, "create temp table gone as select id from PJ_RK where id like 'RK8%' and abs(random())%100=0 "
             "union all select id from PJ_CK where id like 'CK8%' and abs(random())%100=0");
    exec(db, "insert into Del_pj(id,Date_Time,dw_id,dw_Name,W_Name,InvoiceNO,YS_je,SS_je,YH_je,Personnel_Name,bz,dj_zt,"
             "Settlement,SS) select id,Date_Time,Provide_id,Provide_Name,W_Name,InvoiceNO,YF_je,SF_je,YH_je,Personnel_Name,bz,"
             "dj_zt,Settlement,SF from PJ_RK where id in (select id from gone)");
    exec(db, "insert into Del_pj(id,Date_Time,dw_id,dw_Name,W_Name,InvoiceNO,YS_je,SS_je,YH_je,Personnel_Name,bz,dj_zt,"
             "Settlement,SS) select id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,YS_je,SS_je,YH_je,Personnel_Name,bz,"
             "Dj_zt,Settlement,SS from PJ_CK where id in (select id from gone)");
    exec(db, "insert into Del_StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,DW_Name,bz,Settlement,DW_ID,"
             "Personnel_Name,KC_sl,InvoiceNO,dzl) select id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,DW_Name,bz,"
             "Settlement,DW_ID,Personnel_Name,KC_sl,InvoiceNO,dzl from StockChange where id in (select id from gone) "
             "order by Auto_ID");
    exec(db, "delete from StockChange where id in (select id from gone)");
    exec(db, "delete from PJ_RK where id in (select id from gone)");
    exec(db, "delete from PJ_CK where id in (select id from gone)");
    exec(db, "commit");
    exec(db, "analyze");
}

bool prepareCopy()
{
    const QString copy = benchset::vacuumCopy("history.db");
    if (copy.isEmpty())
        return false;
    sqlite3* db = benchset::openCopy(copy);
    const long long have = scalar(db, "select count(*) from StockChange");
    if (have < kTargetRows)
        seedDocuments(db, int(kTargetRows - have));
    // The month with the most listed movements (opening stock is not listed), and everything up to the last movement.
    sqlite3_stmt* st = benchset::statement(db,
        "select (select substr(Date_Time,1,7) from StockChange where Zt between 2 and 10 group by substr(Date_Time,1,7) "
        "order by count(*) desc limit 1),(select max(Date_Time) from StockChange)");
    if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL) {
        const auto textOf = [st](int i) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))); };
        const QDate month = QDate::fromString(textOf(0) + QStringLiteral("-01"), Qt::ISODate);
        const QDate last = QDate::fromString(textOf(1).left(10), Qt::ISODate);
        if (month.isValid() && last.isValid()) {
            kAllTo = last;
            kMonthFrom = month;
            kMonthTo = month.addMonths(1).addDays(-1);
        }
    }
    sqlite3_finalize(st);
    std::fprintf(stderr, "%s: movement rows %lld, reversed documents %lld, month %s\n", qPrintable(copy), scalar(db, "select count(*) from StockChange"),
                 scalar(db, "select count(*) from Del_pj"), qPrintable(kMonthFrom.toString(Qt::ISODate)));
    sqlite3_close(db);
    benchset::useSet(copy);
    return true;
}

history::Filter range(bool month)
{
    history::Filter f;
    f.from = month ? kMonthFrom : kAllFrom;
    f.to = month ? kMonthTo : kAllTo;
    return f;
}

// ------------------------------------------------------------------------------ bare

std::size_t bare(const char* sql, bool month)
{
    return benchset::readRange(sql, month ? kMonthFrom : kAllFrom, month ? kMonthTo : kAllTo);
}

// The three kinds of document each by its own statement, then in one order.
const char* kAllBare =
    "select * from ("
    "select l.id,l.Zt,l.Date_Time,l.U_Name,c.W_Name,c.C_Name,c.Personnel_Name,c.Settlement,'',c.YS_je,c.SS_je,c.YH_je,"
    "c.YFK_JE,round(c.YS_je-c.SS_je-c.YH_je-c.YFK_JE,4) from (select id,Zt,Date_Time,U_Name,min(Auto_ID) from StockChange "
    "where Zt in (4,5,6) and Date_Time>=?1 and Date_Time<?2 group by id) l join PJ_CK c on c.id=l.id "
    "union all "
    "select l.id,l.Zt,l.Date_Time,l.U_Name,r.W_Name,r.Provide_Name,r.Personnel_Name,r.Settlement,'',r.YF_je,r.SF_je,r.YH_je,"
    "r.YFK_JE,round(r.YF_je-r.SF_je-r.YH_je-r.YFK_JE,4) from (select id,Zt,Date_Time,U_Name,min(Auto_ID) from StockChange "
    "where Zt in (2,3) and Date_Time>=?1 and Date_Time<?2 group by id) l join PJ_RK r on r.id=l.id "
    "union all "
    "select id,Zt,Date_Time,U_Name,W_Name,DW_Name,Personnel_Name,Settlement,bz,round(total(Dj*abs(Sl)),4),"
    "round(total(Dj*abs(Sl)),4),0,0,0 from StockChange where Zt in (7,8,9,10) and Date_Time>=?1 and Date_Time<?2 "
    "group by id,Zt) order by 3,1,2";
const char* kReversedBare =
    "select * from ("
    "select l.id,l.Zt,l.Ztsm,l.Date_Time,l.U_Name,h.W_Name,h.dw_Name,h.Personnel_Name,h.Settlement,'',h.YS_je,h.SS_je,"
    "h.YH_je,round(h.YS_je-h.SS_je-h.YH_je,4) from (select id,Zt,Ztsm,Date_Time,U_Name,min(Auto_ID) from Del_StockChange "
    "where Zt between 2 and 6 and Date_Time>=?1 and Date_Time<?2 group by id) l join Del_pj h on h.id=l.id "
    "union all "
    "select id,Zt,Ztsm,Date_Time,U_Name,W_Name,DW_Name,Personnel_Name,Settlement,bz,round(total(Dj*abs(Sl)),4),"
    "round(total(Dj*abs(Sl)),4),0,0 from Del_StockChange where Zt between 7 and 10 and Date_Time>=?1 and Date_Time<?2 "
    "group by id,Zt) order by 4,1,2";

// ------------------------------------------------------------------------------ cases

void BM_HistoryMonth(benchmark::State& s)
{
    for (auto _ : s)
        s.counters["rows"] = double(fill(s, history::allDocuments(range(true))));
}
void BM_HistoryMonth_bare(benchmark::State& s)
{
    for (auto _ : s)
        s.counters["rows"] = double(bare(kAllBare, true));
}
void BM_HistoryAllTime(benchmark::State& s)
{
    for (auto _ : s)
        s.counters["rows"] = double(fill(s, history::allDocuments(range(false))));
}
void BM_HistoryAllTime_bare(benchmark::State& s)
{
    for (auto _ : s)
        s.counters["rows"] = double(bare(kAllBare, false));
}
void BM_HistoryReversed(benchmark::State& s)
{
    for (auto _ : s)
        s.counters["rows"] = double(fill(s, history::reversedDocuments(range(false))));
}
void BM_HistoryReversed_bare(benchmark::State& s)
{
    for (auto _ : s)
        s.counters["rows"] = double(bare(kReversedBare, false));
}

BENCHMARK(BM_HistoryMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryMonth_bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryAllTime)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HistoryAllTime_bare)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HistoryReversed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryReversed_bare)->Unit(benchmark::kMillisecond);

} // namespace

// DREVOLA_BENCH_KEEP keeps the copy to study plans.
int main(int argc, char** argv) { return benchset::runBenchmarks(argc, argv, prepareCopy); }
