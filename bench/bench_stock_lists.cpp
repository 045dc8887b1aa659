// The transfer list and the loss and overflow list for one month, and the stock alarm over every
// part, on a large set (DREVOLA_BENCH_SET): the inventory services' queries filled into the
// grid's rows against twins of their own through the sqlite3 C API that list the same rows
// (counted against the program's lists before the cases run).
//
// The benchmark works on its own copy of the set. That copy is brought to DREVOLA_BENCH_MOVES
// movement rows (default 1,000,000) with plain SQL: five-line documents over two years, a tenth
// of them transfers (both halves), a twentieth losses and a twentieth overflows, the rest
// receipts and sales; and to 100,000 parts, each with stock in one or two warehouses and a fifth
// of them with limits. The copy then takes the program's road at login (the indexes and statistics
// a set gains there), and every iteration reads its rows afresh (no kept result).
#include "BenchGrid.h"
#include "core/Upgrade.h"
#include "inventory/StockAlarm.h"
#include "inventory/StockLists.h"
#include "platform/Db.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using benchset::bindText;
using benchset::column;
using benchset::exec;
using benchset::fill;
using benchset::scalar;
using benchset::step;

constexpr int kParts = 100000;
constexpr int kLines = 5;

QDate gMonthFrom(2025, 6, 1), gMonthTo(2025, 6, 30);

// Parts up to kParts, each with stock in a warehouse or two; a fifth get limits.
void seedParts(sqlite3* db, const std::vector<std::string>& wares)
{
    const long long have = scalar(db, "select count(*) from PartBasic");
    std::mt19937 rng(7);
    exec(db, "begin");
    sqlite3_stmt* part = benchset::statement(db,
        "insert into PartBasic(P_ID,P_Name,P_NameShort,P_Unit,Lately_PurchasePrice) values(?1,?2,?3,'个',?4)");
    for (long long i = have; i < kParts; ++i) {
        const std::string id = "BP" + std::to_string(100000 + i);
        bindText(part, 1, id);
        bindText(part, 2, ("配件" + std::to_string(i)));
        bindText(part, 3, ("pj" + std::to_string(i)));
        sqlite3_bind_double(part, 4, double(100 + rng() % 20000) / 100.0);
        step(part);
    }
    sqlite3_finalize(part);
    sqlite3_stmt* stock = benchset::statement(db,
        "insert or ignore into Stock(W_Name,P_ID,Part_SL,Part_CB) values(?1,?2,?3,?4)");
    const std::vector<std::string> parts = column(db, "select P_ID from PartBasic");
    for (const std::string& p : parts) {
        for (int k = 0; k < 1 + int(rng() % 2); ++k) {
            bindText(stock, 1, wares[rng() % wares.size()]);
            bindText(stock, 2, p);
            sqlite3_bind_double(stock, 3, double(rng() % 40));
            sqlite3_bind_double(stock, 4, double(100 + rng() % 20000) / 100.0);
            step(stock);
        }
    }
    sqlite3_finalize(stock);
    exec(db, "update PartBasic set P_StockUp=case when rowid%10=0 then 30 else P_StockUp end,"
             "P_StockDown=case when rowid%10=5 then 10 else P_StockDown end where rowid%5=0");
    exec(db, "commit");
}

// Movement rows up to target: five-line documents from 2024-07-01 on, two years long.
void seedMoves(sqlite3* db, const std::vector<std::string>& wares, long long target)
{
    const long long have = scalar(db, "select count(*) from StockChange");
    if (have >= target)
        return;
    const std::vector<std::string> parts = column(db, "select P_ID from PartBasic");
    const std::vector<std::string> handlers = column(db, "select Personnel_Name from PersonnelBasic");
    std::mt19937 rng(11);
    auto pick = [&](const std::vector<std::string>& v) -> std::string { return v.empty() ? std::string() : v[rng() % v.size()]; };
    exec(db, "begin");
    sqlite3_stmt* line = benchset::statement(db,
        "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,KC_sl,Date_Time,U_Name,W_Name,DW_ID,DW_Name,"
        "Personnel_Name,Settlement) values(?1,?2,?3,?4,?5,?6,?5,0,?7,'admin',?8,'','',?9,'')");
    const long long rowsWanted = target - have;
    const long long documents = rowsWanted / kLines;
    const QDateTime start(QDate(2024, 7, 1), QTime(8, 0));
    long long written = 0;
    for (long long d = 0; written < rowsWanted; ++d) {
        const int r = int(rng() % 100);
        const int zt = r < 10 ? 7 : r < 15 ? 9 : r < 20 ? 10 : r < 60 ? 2 : 4;
        const char* prefix = zt == 7 ? "DB" : zt == 9 ? "BS" : zt == 10 ? "BY" : zt == 2 ? "RK" : "XS";
        const std::string id = prefix + std::to_string(900000000 + d);
        const std::string at = start.addSecs(d * (730LL * 86400 / std::max(1LL, documents)))
                                   .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                                   .toStdString();
        const std::string ware = pick(wares);
        std::string other = pick(wares);
        const std::string handler = pick(handlers);
        const auto write = [&](int kind, const char* text, const std::string& part, double price, double qty,
                               const std::string& w) {
            bindText(line, 1, id);
            sqlite3_bind_int(line, 2, kind);
            sqlite3_bind_text(line, 3, text, -1, SQLITE_STATIC);
            bindText(line, 4, part);
            sqlite3_bind_double(line, 5, price);
            sqlite3_bind_double(line, 6, qty);
            bindText(line, 7, at);
            bindText(line, 8, w);
            bindText(line, 9, handler);
            step(line);
            ++written;
        };
        for (int l = 0; l < kLines; ++l) {
            const std::string part = pick(parts);
            const double price = double(100 + rng() % 20000) / 100.0;
            const double qty = double(1 + rng() % 10);
            switch (zt) {
            case 7:
                write(7, "调拔出库", part, price, -qty, ware);
                write(8, "调拔入库", part, price, qty, other);
                break;
            case 9:
                write(9, "配件报损", part, price, -qty, ware);
                break;
            case 10:
                write(10, "配件报溢", part, price, qty, ware);
                break;
            case 2:
                write(2, "配件进货", part, price, qty, ware);
                break;
            default:
                write(4, "配件销售", part, price, qty, ware);
            }
        }
    }
    sqlite3_finalize(line);
    exec(db, "commit");
}

// The bench's own copy of the set, brought to size; DREVOLA_BENCH_SET then names the copy.
bool prepareCopy()
{
    const QString copy = benchset::vacuumCopy("stock-lists.db");
    if (copy.isEmpty())
        return false;
    sqlite3* db = benchset::openCopy(copy);
    std::vector<std::string> wares = column(db, "select W_Name from WareBasic");
    if (wares.size() < 2)
        wares = {"总库", "分库"};
    seedParts(db, wares);
    const QByteArray moves = qgetenv("DREVOLA_BENCH_MOVES");
    seedMoves(db, wares, moves.isEmpty() ? 1000000 : moves.toLongLong());
    exec(db, "analyze");
    // The month before the latest transfer.
    const std::vector<std::string> last = column(db, "select max(Date_Time) from StockChange where Zt=7");
    if (!last.empty()) {
        const QDate day = QDate::fromString(QString::fromStdString(last.front()).left(10), Qt::ISODate);
        if (day.isValid()) {
            gMonthFrom = QDate(day.year(), day.month(), 1).addMonths(-1);
            gMonthTo = gMonthFrom.addMonths(1).addDays(-1);
        }
    }
    std::fprintf(stderr, "movements %lld, parts %lld, month %s\n", scalar(db, "select count(*) from StockChange"),
                 scalar(db, "select count(*) from PartBasic"), gMonthFrom.toString(Qt::ISODate).toUtf8().constData());
    sqlite3_close(db);
    benchset::useSet(copy);
    upgrade::runPending(benchset::projectDb(), [](const QString&, const QString&) {});
    return true;
}

bool skipped(benchmark::State& state)
{
    if (QFileInfo::exists(benchset::setPath()))
        return false;
    state.SkipWithError("DREVOLA_BENCH_SET is not set");
    return true;
}

// ------------------------------------------------------------------------------ ours

inventory::StockListFilter month() { return {gMonthFrom, gMonthTo, {}, {}, 0}; }

void BM_TransferListMonth(benchmark::State& state)
{
    if (skipped(state))
        return;
    std::size_t n = 0;
    for (auto _ : state)
        n = fill(state, inventory::transferList(month()));
    state.counters["rows"] = double(n);
}

void BM_LossOverflowListMonth(benchmark::State& state)
{
    if (skipped(state))
        return;
    std::size_t n = 0;
    for (auto _ : state)
        n = fill(state, inventory::lossOverflowList(month()));
    state.counters["rows"] = double(n);
}

void BM_StockAlarm(benchmark::State& state)
{
    if (skipped(state))
        return;
    std::size_t n = 0;
    for (auto _ : state)
        n = fill(state, inventory::alarmRows(inventory::AlarmType::All, {}));
    state.counters["rows"] = double(n);
}

// ------------------------------------------------------------------------------ bare

std::string textOf(sqlite3_stmt* st, int i)
{
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
    return t ? std::string(t, std::size_t(sqlite3_column_bytes(st, i))) : std::string();
}

double round4(double v) { return std::round(v * 10000.0) / 10000.0; }

// A listed document: one per number, kind, moment, warehouse and handler.
struct ListRow {
    std::string id;
    int zt = 0;
    std::string ztsm, dateTime, warehouse, handler;
    double qty = 0, value = 0;
};

// The twin's own way to a stock list: each kind's rows of the month along the kind-and-date index,
// grouped in plain C++ (the largest movement text kept, quantities and values summed).
std::vector<ListRow> listBareRows(std::initializer_list<int> kinds)
{
    sqlite3_stmt* st = benchset::prepared("select id,Ztsm,Date_Time,W_Name,Personnel_Name,Sl,Dj from StockChange "
                                          "where Zt=?3 and Date_Time>=?1 and Date_Time<?2");
    std::vector<ListRow> rows;
    std::unordered_map<std::string, std::size_t> at;
    for (const int zt : kinds) {
        benchset::bindRange(st, gMonthFrom, gMonthTo);
        sqlite3_bind_int(st, 3, zt);
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::string key = textOf(st, 0) + '\x1f' + char(zt) + textOf(st, 2) + '\x1f' + textOf(st, 3) + '\x1f' + textOf(st, 4);
            const auto [it, fresh] = at.try_emplace(std::move(key), rows.size());
            if (fresh)
                rows.push_back({textOf(st, 0), zt, textOf(st, 1), textOf(st, 2), textOf(st, 3), textOf(st, 4)});
            ListRow& r = rows[it->second];
            if (!fresh) {
                std::string ztsm = textOf(st, 1);
                if (ztsm > r.ztsm)
                    r.ztsm = std::move(ztsm);
            }
            const double q = std::fabs(sqlite3_column_double(st, 5));
            r.qty += q;
            r.value += q * sqlite3_column_double(st, 6);
        }
        sqlite3_reset(st);
    }
    for (ListRow& r : rows) {
        r.qty = round4(r.qty);
        r.value = round4(r.value);
    }
    return rows;
}

void listBare(benchmark::State& state, std::initializer_list<int> kinds)
{
    if (skipped(state))
        return;
    std::size_t n = 0;
    for (auto _ : state)
        n = listBareRows(kinds).size();
    state.counters["rows"] = double(n);
}

void BM_TransferListMonth_bare(benchmark::State& state) { listBare(state, {7, 8}); }
void BM_LossOverflowListMonth_bare(benchmark::State& state) { listBare(state, {9, 10}); }

// A part over its upper or under its lower limit.
struct AlarmRow {
    std::string id, name, unit, type;
    double onHand = 0, upper = 0, lower = 0, lastPrice = 0;
};

// The twin's own way to the alarm: one pass over each part's summed stock joined with its limits,
// the parts over or under one kept; those above their upper limit first, then those below the
// lower, split in plain C++.
std::pair<std::vector<AlarmRow>, std::vector<AlarmRow>> alarmBareRows()
{
    sqlite3_stmt* st = benchset::prepared(
        "select p.P_ID,p.P_Name,p.P_Unit,p.P_Type,s.sl,p.P_StockUp,p.P_StockDown,p.Lately_PurchasePrice "
        "from (select P_ID,round(sum(Part_SL),4) sl from Stock group by P_ID) s join PartBasic p on p.P_ID=s.P_ID "
        "where (p.P_StockUp<>0 and s.sl>p.P_StockUp) or (p.P_StockDown<>0 and s.sl<p.P_StockDown)");
    std::pair<std::vector<AlarmRow>, std::vector<AlarmRow>> out;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const double sl = sqlite3_column_double(st, 4), upper = sqlite3_column_double(st, 5), lower = sqlite3_column_double(st, 6);
        const AlarmRow r{textOf(st, 0), textOf(st, 1), textOf(st, 2), textOf(st, 3), sl, upper, lower, sqlite3_column_double(st, 7)};
        if (upper != 0 && sl > upper)
            out.first.push_back(r);
        if (lower != 0 && sl < lower)
            out.second.push_back(r);
    }
    sqlite3_reset(st);
    return out;
}

void BM_StockAlarm_bare(benchmark::State& state)
{
    if (skipped(state))
        return;
    std::size_t n = 0;
    for (auto _ : state) {
        const auto rows = alarmBareRows();
        n = rows.first.size() + rows.second.size();
    }
    state.counters["rows"] = double(n);
}

// Each twin lists as many rows as the program's list (checked once, before the cases run).
bool twinsListTheSame()
{
    const std::pair<const char*, std::pair<std::size_t, std::size_t>> cases[] = {
        {"transfers", {fill(inventory::transferList(month())), listBareRows({7, 8}).size()}},
        {"losses and overflows", {fill(inventory::lossOverflowList(month())), listBareRows({9, 10}).size()}},
        {"stock alarm", {fill(inventory::alarmRows(inventory::AlarmType::All, {})), [] {
                             const auto rows = alarmBareRows();
                             return rows.first.size() + rows.second.size();
                         }()}}};
    for (const auto& [name, counts] : cases)
        if (counts.first != counts.second) {
            std::fprintf(stderr, "%s: the program lists %zu rows, the twin %zu\n", name, counts.first, counts.second);
            return false;
        }
    return true;
}

} // namespace

BENCHMARK(BM_TransferListMonth)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_TransferListMonth_bare)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LossOverflowListMonth)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LossOverflowListMonth_bare)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StockAlarm)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StockAlarm_bare)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    return benchset::runBenchmarks(
        argc, argv,
        [] {
            if (!prepareCopy())
                return false;
            if (!twinsListTheSame())
                std::exit(1);
            return true;
        },
        false);
}
