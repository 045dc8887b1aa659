// The parts catalogue's list queries on a large set (DREVOLA_BENCH_SET, made with
// "drevola-sample new FILE --parts 100000"): every row read in full into the grid's model, as
// the catalogue window loads it, against statements of the twin's own through the sqlite3 C API
// reading the same rows (the models' names by a left join).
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
    model.loadRows(projectDb(), db::RowsQuery(q.sql, q.args, q.lookup));
    return std::size_t(model.rowCount());
}

// The twin's statements, written by hand: the list's columns with the model's name by a left join
// on the categories; a fragment tested on the code, the name and the short name; a model's subtree
// walked from the node down and its parts found through the model index (the cross join keeps the
// subtree the outer loop).
const std::string& kAllBare = benchset::kPartListBare;
const std::string kFragmentBare = benchset::kPartColumnsBare +
    "from PartBasic p left join Part_Class c on c.Child_Num=p.P_Specifications "
    "where (p.P_ID like ?1 escape '\\' or p.P_Name like ?1 escape '\\' or p.P_NameShort like ?1 escape '\\') and p.P_StopUse=0";
const std::string kSubtreeBare = benchset::kPartColumnsBare +
    "from (with recursive sub(c) as (select ?1 union select Child_Num from Part_Class join sub on Part_Class.Father_Num=sub.c) "
    "select c from sub) m cross join PartBasic p on p.P_Specifications=m.c left join Part_Class c on c.Child_Num=p.P_Specifications "
    "where p.P_StopUse=0";

// The twin's rows: values read as the column's own type.
std::size_t loadRowsBare(const std::string& sql, const QString& value = {})
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(bareDb(), sql.c_str(), -1, &st, nullptr);
    const QByteArray v = value.toUtf8();
    if (!value.isNull())
        sqlite3_bind_text(st, 1, v.constData(), int(v.size()), SQLITE_STATIC);
    const std::size_t n = benchset::readAll(st);
    sqlite3_finalize(st);
    return n;
}

// A fragment as the search takes it: contained anywhere, % and _ literal.
QString pattern(const QString& text)
{
    QString t = text;
    t.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
    return u'%' + t + u'%';
}

void run(benchmark::State& state, const masterdata::SearchQuery& q)
{
    if (!QFileInfo::exists(setPath())) {
        state.SkipWithError("DREVOLA_BENCH_SET names no account set");
        return;
    }
    std::size_t rows = 0;
    for (auto _ : state) {
        // Read afresh as the twin reads, not taken again from the run before.
        state.PauseTiming();
        grid::forgetKeptRows();
        state.ResumeTiming();
        rows = loadRows(q);
    }
    state.counters["rows"] = double(rows);
}

void runBare(benchmark::State& state, const std::string& sql, const QString& value = {})
{
    if (!QFileInfo::exists(setPath())) {
        state.SkipWithError("DREVOLA_BENCH_SET names no account set");
        return;
    }
    std::size_t rows = 0;
    for (auto _ : state)
        rows = loadRowsBare(sql, value);
    state.counters["rows"] = double(rows);
}

void BM_OpenRoot(benchmark::State& s) { run(s, masterdata::modelParts(masterdata::kAllModels, false)); }
void BM_OpenRoot_bare(benchmark::State& s) { runBare(s, kAllBare); }
void BM_NameFragment(benchmark::State& s) { run(s, masterdata::searchParts(QStringLiteral("刹车"), false)); }
void BM_NameFragment_bare(benchmark::State& s) { runBare(s, kFragmentBare, pattern(QStringLiteral("刹车"))); }
void BM_ShortNameFragment(benchmark::State& s) { run(s, masterdata::searchParts(QStringLiteral("jylq"), false)); }
void BM_ShortNameFragment_bare(benchmark::State& s) { runBare(s, kFragmentBare, pattern(QStringLiteral("jylq"))); }
void BM_CodePrefix(benchmark::State& s) { run(s, masterdata::searchParts(QStringLiteral("0123"), false)); }
void BM_CodePrefix_bare(benchmark::State& s) { runBare(s, kFragmentBare, pattern(QStringLiteral("0123"))); }
void BM_ModelSubtree(benchmark::State& s) { run(s, masterdata::modelParts(firstMaker(), false)); }
void BM_ModelSubtree_bare(benchmark::State& s) { runBare(s, kSubtreeBare, firstMaker()); }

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

// Each twin lists as many rows as the program's list (checked once, before the cases run).
bool twinsListTheSame()
{
    if (!QFileInfo::exists(setPath()))
        return true;
    const QString maker = firstMaker();
    const std::pair<masterdata::SearchQuery, std::size_t> cases[] = {
        {masterdata::modelParts(masterdata::kAllModels, false), loadRowsBare(kAllBare)},
        {masterdata::searchParts(QStringLiteral("刹车"), false), loadRowsBare(kFragmentBare, pattern(QStringLiteral("刹车")))},
        {masterdata::searchParts(QStringLiteral("jylq"), false), loadRowsBare(kFragmentBare, pattern(QStringLiteral("jylq")))},
        {masterdata::searchParts(QStringLiteral("0123"), false), loadRowsBare(kFragmentBare, pattern(QStringLiteral("0123")))},
        {masterdata::modelParts(maker, false), loadRowsBare(kSubtreeBare, maker)}};
    for (const auto& [q, twin] : cases)
        if (loadRows(q) != twin) {
            std::fprintf(stderr, "a twin lists %zu rows, the program %zu: %s\n", twin, loadRows(q), qPrintable(q.sql));
            return false;
        }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    return benchset::runBenchmarks(argc, argv, [] {
        if (!twinsListTheSame())
            std::exit(1);
        return true;
    });
}
