// The parts catalogue's list queries on a large set (DREVOLA_BENCH_SET, made with
// "drevola-sample new FILE --parts 100000"): every row read in full into the grid's model, as
// the catalogue window loads it, against the same rows through the sqlite3 C API (the models'
// names by a left join).
#include "masterdata/PartService.h"
#include "BenchSet.h"
#include "platform/Db.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/KeptRows.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

using benchset::bareDb;
using benchset::projectDb;
using benchset::setPath;

// A node with a good share of the parts: the first maker below the root.
QString firstMaker()
{
    return db::scalar(projectDb(), QStringLiteral("select Child_Num from Part_Class where Father_Num=:v0 order by ID limit 1"),
                      {masterdata::kAllModels})
        .toString();
}

// Loads every row into the model the catalogue's grid shows.
std::size_t loadRows(const masterdata::SearchQuery& q)
{
    grid::RowsModel model;
    model.load(projectDb(), q.sql, q.args, q.lookup);
    return std::size_t(model.rowCount());
}

// The same statement by hand: values read as the column's own type.
std::size_t loadRowsBare(const masterdata::SearchQuery& q)
{
    sqlite3_stmt* st = nullptr;
    // The escape character and the parameters are the same; only the placeholder names differ.
    QString sql = benchset::partListJoined(q.sql);
    for (int i = int(q.args.size()) - 1; i >= 0; --i)
        sql.replace(QStringLiteral(":v%1").arg(i), QStringLiteral("?%1").arg(i + 1));
    sqlite3_prepare_v2(bareDb(), sql.toUtf8().constData(), -1, &st, nullptr);
    for (int i = 0; i < q.args.size(); ++i) {
        const QVariant& v = q.args.at(i);
        if (v.typeId() == QMetaType::Int)
            sqlite3_bind_int(st, i + 1, v.toInt());
        else
            sqlite3_bind_text(st, i + 1, v.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
    }
    const std::size_t n = benchset::readAll(st);
    sqlite3_finalize(st);
    return n;
}

void run(benchmark::State& state, const masterdata::SearchQuery& q, bool bare)
{
    if (!QFileInfo::exists(setPath())) {
        state.SkipWithError("DREVOLA_BENCH_SET names no account set");
        return;
    }
    std::size_t rows = 0;
    for (auto _ : state) {
        if (!bare) {
            // Read afresh as the twin reads, not taken again from the run before.
            state.PauseTiming();
            grid::forgetKeptRows();
            state.ResumeTiming();
        }
        rows = bare ? loadRowsBare(q) : loadRows(q);
    }
    state.counters["rows"] = double(rows);
}

void BM_OpenRoot(benchmark::State& s) { run(s, masterdata::modelParts(masterdata::kAllModels, false), false); }
void BM_OpenRoot_bare(benchmark::State& s) { run(s, masterdata::modelParts(masterdata::kAllModels, false), true); }
void BM_NameFragment(benchmark::State& s) { run(s, masterdata::searchParts(QStringLiteral("刹车"), false), false); }
void BM_NameFragment_bare(benchmark::State& s) { run(s, masterdata::searchParts(QStringLiteral("刹车"), false), true); }
void BM_ShortNameFragment(benchmark::State& s) { run(s, masterdata::searchParts(QStringLiteral("jylq"), false), false); }
void BM_ShortNameFragment_bare(benchmark::State& s) { run(s, masterdata::searchParts(QStringLiteral("jylq"), false), true); }
void BM_CodePrefix(benchmark::State& s) { run(s, masterdata::searchParts(QStringLiteral("0123"), false), false); }
void BM_CodePrefix_bare(benchmark::State& s) { run(s, masterdata::searchParts(QStringLiteral("0123"), false), true); }
void BM_ModelSubtree(benchmark::State& s) { run(s, masterdata::modelParts(firstMaker(), false), false); }
void BM_ModelSubtree_bare(benchmark::State& s) { run(s, masterdata::modelParts(firstMaker(), false), true); }

BENCHMARK(BM_OpenRoot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenRoot_bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameFragment)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameFragment_bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShortNameFragment)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShortNameFragment_bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CodePrefix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CodePrefix_bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelSubtree)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelSubtree_bare)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return benchset::runBenchmarks(argc, argv); }
