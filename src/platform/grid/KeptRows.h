#pragma once
// Results of RowsModel::loadRows(db, query) are kept: a large result is taken again by a later
// load of the same statement and arguments on the same connection while nothing was written to
// the set since (no change on that connection, no commit by another, no change of schema), and
// only for statements that read nothing changing by itself (the clock, chance). A result is kept
// only while a model still shows it: once the last one lets go (its window closed, its grid read
// again), its memory goes back. Entries also go when their connection closes.
#include <QtGlobal>

#include <functional>

namespace grid {

// Lets go of every kept result (models keep the rows they show).
void forgetKeptRows();

// Bytes the grids' packed rows hold now, in every model and kept result.
qint64 heldRowBytes();

// When the heap's free pages go back to the system (off the interface thread).
enum class HeapReturn {
    Soon,      // once the event that asked has ended and no background read runs: rows that no
               // window shows any more; the readers' page caches go first (setCacheRelease)
    WhenQuiet, // once no background read ran for a while: rows a new read replaced, what a read
               // used; reads asked for meanwhile write into the pages these leave
};
void giveBackHeap(HeapReturn when = HeapReturn::Soon);

// A background read begins / ends (reads under way hold every return back).
void readBegins();
void readEnds();

// A window's grid goes (its window closes): what the reads since the last such return used (a
// read still under way, its own cancelled by the close, included), the rows they replaced and the
// readers' page caches go back as for rows no window shows, once no read runs, not only once
// reads went quiet. Nothing is asked when nothing was read or let go.
void windowGoes();

// A return of the heap asked for and not yet done.
bool heapReturnPending();
// The return asked for waits for the reads to go quiet (none asked for at once).
bool heapReturnWaitsForQuiet();

// The heap keeps blocks of up to 32 MB, and up to 64 MB free at the top of an arena, for the
// next read (what glibc's sliding thresholds come to once large blocks went), fixed from the
// first call on.
void keepHeapThresholds();
// The calling thread's heap arena gives back the free pages at its top: glibc's trim leaves a
// thread arena's top alone, and a free into it gives them back only beyond the trim threshold.
// Rows read on a reader thread go back to its arena wherever they are let go.
void trimThreadHeap();

// What a return for rows no window shows calls first, off the interface thread: the background
// readers let go of their page caches (BackgroundRead sets it).
void setCacheRelease(std::function<void()> release);

// While one lives on a thread, rows let go there are rows no window shows (a model going).
struct RowsClosing {
    RowsClosing();
    ~RowsClosing();
    RowsClosing(const RowsClosing&) = delete;
    RowsClosing& operator=(const RowsClosing&) = delete;
};

} // namespace grid
