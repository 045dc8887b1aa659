#pragma once
// Reads that run off the interface thread while a window waits for them. A window opens a
// ReadScope around the code that fills its pages; a read made there (a grid's loadRows, or a
// service's rows through readAway) runs on a reader thread with a read-only connection of its own
// to the set's file, which sees what was committed before the read began. A reader keeps its
// connection between reads and closes it before the set's own connection closes. Meanwhile the interface thread handles events
// (the window moves, another tab is used, Esc cancels); reads made by those events run where they
// are made. The read's outcome comes back as a value: its result, an error (thrown here as the
// DbError the read would have thrown in place), or cancelled (thrown here as ReadCancelled, for
// the window that opened the scope to catch).
#include <QSqlDatabase>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace grid {

// The read was cancelled: nothing of it is shown. Not a std::exception on purpose: a window's
// handler of errors never takes it for one.
struct ReadCancelled {};

class ReadScope {
public:
    // waiting(true) when a read goes on past a short wait, waiting(false) when it ends.
    explicit ReadScope(std::function<void(bool)> waiting = {});
    ~ReadScope();
    ReadScope(const ReadScope&) = delete;
    ReadScope& operator=(const ReadScope&) = delete;

    // Stops the read under way (its statement is interrupted, its result dropped) and every later
    // read of the scope: each throws ReadCancelled.
    void cancel();
    bool cancelled() const { return m_cancelled; }
    // Whether a read of the scope is being waited for.
    bool waiting() const { return m_waiting; }

    // The scope reads made here belong to: none outside a scope and while a scope waits.
    static ReadScope* current();

    // For tests: while held, reader threads wait before reading (a cancel still ends them), so a
    // window can be seen at work whatever the machine's speed.
    static void holdReaders(bool hold);
    // For tests: hook runs on the reader thread after each read has ended (the waiter told), as a
    // reader the machine's load keeps from coming round would; null: none.
    static void afterEachRead(void (*hook)());

    struct Job; // a read handed to a reader thread

private:
    friend void runAway(const QSqlDatabase& db, const std::function<void(const QSqlDatabase&)>& work);
    ReadScope* m_outer = nullptr;
    std::function<void(bool)> m_onWaiting;
    std::shared_ptr<Job> m_job;
    bool m_cancelled = false;
    bool m_waiting = false;
};

// Runs work on a reader thread over a connection of its own to db's file when a scope is current
// (and db is a file with no transaction open, so that there is nothing the reader could not see),
// else here on db. work must touch nothing of the interface thread. Throws what work throws as a
// DbError (an error of another kind as a DbError of its text), or ReadCancelled.
void runAway(const QSqlDatabase& db, const std::function<void(const QSqlDatabase&)>& work);

// The same for work that gives a value.
template <class T, class Work>
T readAway(const QSqlDatabase& db, Work work)
{
    auto out = std::make_shared<std::optional<T>>();
    runAway(db, [out, work = std::move(work)](const QSqlDatabase& reader) { out->emplace(work(reader)); });
    return std::move(**out);
}

// Blocks until every read handed out has ended and every reader thread (its connection closed) with
// it: for a program that ends.
void waitForReaders();

// The bytes the readers' connections hold in their page caches. They hold them between reads and
// let go of them when a window's rows go (see KeptRows.h) or the reader ends.
qint64 readerCacheBytes();

class DataGrid;

// A window's read under a scope of its own: under points at the scope while it lasts (Esc and
// closing the window cancel through it), waiting is the scope's. When the read is cancelled,
// what the window shows is put back as it was before, however many of the read's parts had
// already shown: each grid's rows (shared, not copied), current row and filter row, and the
// labels' texts (what events handled meanwhile changed is the operator's and stays). True when
// the read ended, false when it was cancelled; a failure is thrown on, under cleared.
bool readForWindow(QWidget* window, ReadScope*& under, std::function<void(bool)> waiting,
                   const std::function<void()>& read);

// While a read for the grid goes on, the grid shows that it is working (a running bar over its
// rows, the busy cursor) and keeps its rows.
void showBusy(DataGrid* grid, bool busy);
bool busy(const DataGrid* grid);

} // namespace grid
