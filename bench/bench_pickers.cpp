// The goods pickers' search in one warehouse's stock on a large set (DREVOLA_BENCH_SET, made with
// "drevola-sample new FILE --parts 100000"): every row read in full, through our services and
// Qt's driver, against the best hand-written statement through the sqlite3 C API.
#include "docservices/PartSearch.h"
#include "BenchSet.h"
#include "platform/Db.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

const QString kWarehouse = QStringLiteral("总库");

using benchset::bareDb;
using benchset::projectDb;
using benchset::setPath;

// The same rows by hand: Stock rows of the warehouse through its index, the part by its key,
// the model name by code; the text tested with like on the three columns.
const char* kBareSql =
    "select p.P_ID,p.P_Name,p.P_Unit,p.P_Type,p.P_Specifications,s.Part_SL,s.Part_CB,c.NoteName,p.P_Brand,"
    "p.P_Address,p.P_PurchasePrice1,p.P_PurchasePrice2,p.P_PurchasePrice3,p.P_TradePrice1,p.P_TradePrice2,"
    "p.P_TradePrice3,p.P_RetailPrice,p.Lately_PurchasePrice,p.P_Import,p.hjwz "
    "from Stock s join PartBasic p on p.P_ID=s.P_ID join Part_Class c on c.Child_Num=p.P_Specifications "
    "where s.W_Name=?1 and p.P_StopUse=0 and (p.P_ID like ?2 escape '\\' or p.P_Name like ?2 escape '\\' "
    "or p.P_NameShort like ?2 escape '\\')";

std::size_t searchBare(const QString& text)
{
    static sqlite3_stmt* st = [] {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(bareDb(), kBareSql, -1, &s, nullptr);
        return s;
    }();
    const QByteArray ware = kWarehouse.toUtf8();
    const QByteArray pattern = ('%' + text + '%').toUtf8();
    sqlite3_bind_text(st, 1, ware.constData(), int(ware.size()), SQLITE_STATIC);
    sqlite3_bind_text(st, 2, pattern.constData(), int(pattern.size()), SQLITE_STATIC);
    const std::size_t n = benchset::readAll(st);
    sqlite3_reset(st);
    return n;
}

std::size_t search(const QString& text)
{
    const docservices::SearchRows rows = docservices::readRows(projectDb(), docservices::stockParts(kWarehouse, {text, {}}));
    return std::size_t(rows.rows.size());
}

void run(benchmark::State& state, const char* text, bool bare)
{
    if (!QFileInfo::exists(setPath())) {
        state.SkipWithError("DREVOLA_BENCH_SET names no account set");
        return;
    }
    const QString t = QString::fromUtf8(text);
    std::size_t rows = 0;
    for (auto _ : state)
        rows = bare ? searchBare(t) : search(t);
    state.counters["rows"] = double(rows);
}

void BM_ShortNameFragment(benchmark::State& s) { run(s, "jylq", false); }
void BM_ShortNameFragment_bare(benchmark::State& s) { run(s, "jylq", true); }
void BM_CodePrefix(benchmark::State& s) { run(s, "0123", false); }
void BM_CodePrefix_bare(benchmark::State& s) { run(s, "0123", true); }
void BM_NameFragment(benchmark::State& s) { run(s, "刹车", false); }
void BM_NameFragment_bare(benchmark::State& s) { run(s, "刹车", true); }

BENCHMARK(BM_ShortNameFragment)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShortNameFragment_bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CodePrefix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CodePrefix_bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameFragment)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameFragment_bare)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return benchset::runBenchmarks(argc, argv); }
