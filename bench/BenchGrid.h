#pragma once
// The grid's rows the benchmarks fill with the project's queries on the set.
#include "BenchSet.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/KeptRows.h"

namespace benchset {

inline grid::RowsModel& rowsModel()
{
    static grid::RowsModel m;
    return m;
}

// q's rows loaded into the grid's model as a window loads them; their number.
template <class Query>
std::size_t fill(const Query& q)
{
    rowsModel().loadRows(projectDb(), db::RowsQuery(q.sql, q.args));
    return std::size_t(rowsModel().rowCount());
}

// The same read afresh, as a bare twin reads: the grid's kept result of the run before is let go
// with the timer paused.
template <class Query>
std::size_t fill(benchmark::State& state, const Query& q)
{
    state.PauseTiming();
    grid::forgetKeptRows();
    state.ResumeTiming();
    return fill(q);
}

} // namespace benchset
