#pragma once
// Results of RowsModel::load(db, sql, args) are kept: a large result is taken again by a later
// load of the same statement and arguments on the same connection while nothing was written to
// the set since (no change on that connection, no commit by another, no change of schema), and
// only for statements that read nothing changing by itself (the clock, chance). Entries go
// when their connection closes and within a budget of memory.

namespace grid {

// Lets go of every kept result (models keep the rows they show).
void forgetKeptRows();

} // namespace grid
