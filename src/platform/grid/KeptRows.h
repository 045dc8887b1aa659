#pragma once
// Results of RowsModel::load(db, sql, args) are kept: a large result is taken again by a later
// load of the same statement and arguments on the same connection while nothing was written to
// the set since (no change on that connection, no commit by another, no change of schema), and
// only for statements that read nothing changing by itself (the clock, chance). A result is kept
// only while a model still shows it: once the last one lets go (its window closed, its grid read
// again), its memory goes back. Entries also go when their connection closes.
#include <QtGlobal>

namespace grid {

// Lets go of every kept result (models keep the rows they show).
void forgetKeptRows();

// Bytes the grids' packed rows hold now, in every model and kept result.
qint64 heldRowBytes();

// Hands the heap's free pages back to the system: at once off the interface thread, else once
// the events in hand are handled (a window's grids going together are given back in one pass).
void giveBackHeap();

} // namespace grid
