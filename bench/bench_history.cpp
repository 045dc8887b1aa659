// The business history's two lists on a large set (DREVOLA_BENCH_SET): every document of one
// month and of all time, and the reversed documents of all time; our query and fill (the grid's
// rows) against a twin of its own through the sqlite3 C API that lists the same rows (checked
// once before the cases run).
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

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <unordered_map>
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

// A listed row: the document, its kind and the columns both lists show.
struct Listed {
    std::string id;
    int zt = 0;
    std::string ztsm, dateTime, user, warehouse, counterpart, handler, settlement, remark;
    double ys = 0, ss = 0, yh = 0, yfk = 0, qk = 0;
};

std::string textOf(sqlite3_stmt* st, int i)
{
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
    return t ? std::string(t, std::size_t(sqlite3_column_bytes(st, i))) : std::string();
}

double round4(double v) { return std::round(v * 10000.0) / 10000.0; }

// The twin's own way to the lists: the movement rows of the range read once (the busiest month
// along the date index, all time in row order, no grouping or sorting in SQL), the first row of
// each document kept, a stock document's goods summed per kind, each header then found by its
// number (all time: the headers read in one pass), and the rows put in order by date, number and
// kind in plain C++.
const char* const kLinesOfMonth =
    "select id,Zt,Ztsm,Date_Time,U_Name,W_Name,DW_Name,Personnel_Name,Settlement,bz,Dj,Sl from StockChange "
    "where Date_Time>=?1 and Date_Time<?2 and +Zt between 2 and 10";
const char* const kLinesOfAllTime =
    "select id,Zt,Ztsm,Date_Time,U_Name,W_Name,DW_Name,Personnel_Name,Settlement,bz,Dj,Sl from StockChange "
    "where +Date_Time>=?1 and +Date_Time<?2 and +Zt between 2 and 10";
const char* const kReversedLines =
    "select id,Zt,Ztsm,Date_Time,U_Name,W_Name,DW_Name,Personnel_Name,Settlement,bz,Dj,Sl from Del_StockChange "
    "where +Date_Time>=?1 and +Date_Time<?2 and +Zt between 2 and 10";
const char* const kSupplierHeader =
    "select id,W_Name,Provide_Name,Personnel_Name,Settlement,YF_je,SF_je,YH_je,YFK_JE from PJ_RK where id=?1";
const char* const kCustomerHeader =
    "select id,W_Name,C_Name,Personnel_Name,Settlement,YS_je,SS_je,YH_je,YFK_JE from PJ_CK where id=?1";
const char* const kArchivedHeader = "select id,W_Name,dw_Name,Personnel_Name,Settlement,YS_je,SS_je,YH_je,0 from Del_pj where id=?1";

// A header's columns, found by the document's number.
struct Header {
    std::string warehouse, counterpart, handler, settlement;
    double due = 0, paid = 0, discount = 0, prepaid = 0;
};

Header headerOf(sqlite3_stmt* h)
{
    return {textOf(h, 1), textOf(h, 2), textOf(h, 3), textOf(h, 4), sqlite3_column_double(h, 5), sqlite3_column_double(h, 6),
            sqlite3_column_double(h, 7), sqlite3_column_double(h, 8)};
}

// Headers of a whole history are read in one pass each into a table by number; a month's few are
// looked up one by one.
const char* const kSupplierHeaders =
    "select id,W_Name,Provide_Name,Personnel_Name,Settlement,YF_je,SF_je,YH_je,YFK_JE from PJ_RK";
const char* const kCustomerHeaders = "select id,W_Name,C_Name,Personnel_Name,Settlement,YS_je,SS_je,YH_je,YFK_JE from PJ_CK";
const char* const kArchivedHeaders = "select id,W_Name,dw_Name,Personnel_Name,Settlement,YS_je,SS_je,YH_je,0 from Del_pj";

// A list as the twin gives it: its rows, and the positions of those listed in their order.
struct BareList {
    std::vector<Listed> rows;
    std::vector<std::size_t> order;
};

BareList bareList(const char* linesSql, bool archive, const QDate& from, const QDate& to, bool wholeHistory)
{
    sqlite3_stmt* lines = benchset::prepared(linesSql);
    benchset::bindRange(lines, from, to);
    std::vector<Listed> rows;
    std::unordered_map<std::string, std::size_t> first; // the number (with the kind for stock documents)
    std::size_t last = SIZE_MAX;                         // the row of the line before, whose document comes again
    while (sqlite3_step(lines) == SQLITE_ROW) {
        const int zt = sqlite3_column_int(lines, 1);
        const bool stock = zt >= 7;
        const std::string_view id(reinterpret_cast<const char*>(sqlite3_column_text(lines, 0)), std::size_t(sqlite3_column_bytes(lines, 0)));
        // A document's lines come one after another (a transfer's halves in turn): most rows need
        // no search.
        std::size_t at = last;
        if (at == SIZE_MAX || rows[at].zt != zt || rows[at].id != id) {
            std::string key(id);
            if (stock)
                key += char(zt);
            const auto [it, fresh] = first.try_emplace(std::move(key), rows.size());
            at = it->second;
            if (fresh) {
                Listed& r = rows.emplace_back();
                r.id = std::string(id);
                r.zt = zt;
                r.ztsm = textOf(lines, 2);
                r.dateTime = textOf(lines, 3);
                r.user = textOf(lines, 4);
                if (stock) {
                    r.warehouse = textOf(lines, 5);
                    r.counterpart = textOf(lines, 6);
                    r.handler = textOf(lines, 7);
                    r.settlement = textOf(lines, 8);
                    r.remark = textOf(lines, 9);
                }
            }
        }
        last = at;
        if (stock)
            rows[at].ys += sqlite3_column_double(lines, 10) * std::fabs(sqlite3_column_double(lines, 11));
    }
    sqlite3_reset(lines);

    std::unordered_map<std::string, Header> headers;
    if (wholeHistory) {
        const std::vector<const char*> tables = archive ? std::vector<const char*>{kArchivedHeaders}
                                                        : std::vector<const char*>{kSupplierHeaders, kCustomerHeaders};
        for (const char* sql : tables) {
            sqlite3_stmt* h = benchset::prepared(sql);
            while (sqlite3_step(h) == SQLITE_ROW)
                headers.emplace(textOf(h, 0), headerOf(h));
            sqlite3_reset(h);
        }
    }
    sqlite3_stmt* supplier = benchset::prepared(archive ? kArchivedHeader : kSupplierHeader);
    sqlite3_stmt* customer = benchset::prepared(archive ? kArchivedHeader : kCustomerHeader);
    std::vector<std::size_t> listed; // the rows kept: every stock document, each document whose header is found
    listed.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Listed& r = rows[i];
        if (r.zt >= 7) {
            r.ys = r.ss = round4(r.ys);
            listed.push_back(i);
            continue;
        }
        Header found;
        bool known = false;
        if (wholeHistory) {
            const auto it = headers.find(r.id);
            known = it != headers.end();
            if (known)
                found = std::move(it->second);
        } else {
            sqlite3_stmt* h = r.zt <= 3 ? supplier : customer;
            sqlite3_bind_text(h, 1, r.id.data(), int(r.id.size()), SQLITE_STATIC);
            known = sqlite3_step(h) == SQLITE_ROW;
            if (known)
                found = headerOf(h);
            sqlite3_reset(h);
        }
        if (!known)
            continue;
        r.warehouse = std::move(found.warehouse);
        r.counterpart = std::move(found.counterpart);
        r.handler = std::move(found.handler);
        r.settlement = std::move(found.settlement);
        r.ys = found.due;
        r.ss = found.paid;
        r.yh = found.discount;
        r.yfk = found.prepaid;
        r.qk = round4(r.ys - r.ss - r.yh - r.yfk);
        listed.push_back(i);
    }
    // The rows stay where they are; their order is a list of positions.
    std::sort(listed.begin(), listed.end(), [&rows](std::size_t x, std::size_t y) {
        const Listed& a = rows[x];
        const Listed& b = rows[y];
        if (const int c = a.dateTime.compare(b.dateTime))
            return c < 0;
        if (const int c = a.id.compare(b.id))
            return c < 0;
        return a.zt < b.zt;
    });
    return {std::move(rows), std::move(listed)};
}

std::size_t bare(bool month)
{
    return bareList(month ? kLinesOfMonth : kLinesOfAllTime, false, month ? kMonthFrom : kAllFrom, month ? kMonthTo : kAllTo, !month)
        .order.size();
}

std::size_t bareReversed() { return bareList(kReversedLines, true, kAllFrom, kAllTo, true).order.size(); }

// The program's list as its statement gives it, for the check that the twin lists the same.
std::vector<Listed> oursListed(const reports::SearchQuery& q, bool archive)
{
    std::vector<Listed> out;
    QSqlQuery r = db::exec(benchset::projectDb(), q.sql, q.args);
    const auto text = [&r](const char* f) { return r.value(QString::fromLatin1(f)).toString().toStdString(); };
    const auto real = [&r](const char* f) { return r.value(QString::fromLatin1(f)).toDouble(); };
    while (r.next()) {
        Listed l;
        l.id = text("id");
        l.zt = r.value(QStringLiteral("zt")).toInt();
        l.ztsm = archive ? text("ztsm") : std::string();
        l.dateTime = text("Date_Time");
        l.user = text("U_Name");
        l.warehouse = text("W_Name");
        l.counterpart = text("DW_Name");
        l.handler = text("Personnel_Name");
        l.settlement = text("Settlement");
        l.remark = text("BZ");
        l.ys = real("ys");
        l.ss = real("ss");
        l.yh = real("yh_je");
        l.yfk = archive ? 0 : real("yfk_je");
        l.qk = real("qkje");
        out.push_back(std::move(l));
    }
    return out;
}

// False, with the first difference on stderr, when the twin's rows are not the program's.
bool sameRows(const char* what, const std::vector<Listed>& ours, BareList twin, bool archive)
{
    if (!archive)
        for (Listed& l : twin.rows)
            l.ztsm.clear();
    if (ours.size() != twin.order.size()) {
        std::fprintf(stderr, "%s: %zu rows, the twin %zu\n", what, ours.size(), twin.order.size());
        return false;
    }
    const auto near = [](double a, double b) { return std::fabs(a - b) < 1e-6; };
    for (std::size_t i = 0; i < ours.size(); ++i) {
        const Listed& a = ours[i];
        const Listed& b = twin.rows[twin.order[i]];
        if (a.id != b.id || a.zt != b.zt || a.ztsm != b.ztsm || a.dateTime != b.dateTime || a.user != b.user
            || a.warehouse != b.warehouse || a.counterpart != b.counterpart || a.handler != b.handler
            || a.settlement != b.settlement || a.remark != b.remark || !near(a.ys, b.ys) || !near(a.ss, b.ss)
            || !near(a.yh, b.yh) || !near(a.yfk, b.yfk) || !near(a.qk, b.qk)) {
            std::fprintf(stderr, "%s: row %zu differs: %s/%d, the twin %s/%d\n", what, i, a.id.c_str(), a.zt, b.id.c_str(), b.zt);
            return false;
        }
    }
    return true;
}

bool twinsListTheSame()
{
    return sameRows("month", oursListed(history::allDocuments(range(true)), false),
                    bareList(kLinesOfMonth, false, kMonthFrom, kMonthTo, false), false)
           && sameRows("all time", oursListed(history::allDocuments(range(false)), false),
                       bareList(kLinesOfAllTime, false, kAllFrom, kAllTo, true), false)
           && sameRows("reversed", oursListed(history::reversedDocuments(range(false)), true),
                       bareList(kReversedLines, true, kAllFrom, kAllTo, true), true);
}

// ------------------------------------------------------------------------------ cases

void BM_HistoryMonth(benchmark::State& s)
{
    for (auto _ : s)
        s.counters["rows"] = double(fill(s, history::allDocuments(range(true))));
}
void BM_HistoryMonth_bare(benchmark::State& s)
{
    for (auto _ : s)
        s.counters["rows"] = double(bare(true));
}
void BM_HistoryAllTime(benchmark::State& s)
{
    for (auto _ : s)
        s.counters["rows"] = double(fill(s, history::allDocuments(range(false))));
}
void BM_HistoryAllTime_bare(benchmark::State& s)
{
    for (auto _ : s)
        s.counters["rows"] = double(bare(false));
}
void BM_HistoryReversed(benchmark::State& s)
{
    for (auto _ : s)
        s.counters["rows"] = double(fill(s, history::reversedDocuments(range(false))));
}
void BM_HistoryReversed_bare(benchmark::State& s)
{
    for (auto _ : s)
        s.counters["rows"] = double(bareReversed());
}

BENCHMARK(BM_HistoryMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryMonth_bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryAllTime)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HistoryAllTime_bare)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HistoryReversed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryReversed_bare)->Unit(benchmark::kMillisecond);

} // namespace

// DREVOLA_BENCH_KEEP keeps the copy to study plans. The twins are checked against the program's
// lists once, before the cases run.
int main(int argc, char** argv)
{
    return benchset::runBenchmarks(argc, argv, [] {
        if (!prepareCopy())
            return false;
        if (!twinsListTheSame())
            std::exit(1);
        return true;
    });
}
