#pragma once
// Parts of a background read made alongside it. A read on a reader thread (see BackgroundRead)
// that runs several statements starts the later ones as side parts: each runs on another
// reader's connection to the same file while the read goes on, when a reader waits for work or
// one more may start; else, and outside a reader thread, where the read takes its outcome, on the
// read's own connection. Like each statement of a read, a part sees what was committed before it
// began; a cancel of the read stops its parts too.
#include "platform/Db.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace grid {

// A part handed to a reader, and how it ended.
struct SidePart {
    std::function<void(const QSqlDatabase&)> work;
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;                  // under lock; what follows is set before it
    std::optional<db::DbError> failure; // what work threw
    bool stopped = false;               // the read was cancelled: the part is not whole
    std::atomic<bool> dropped{false};   // no one will take its outcome: it may stop
};

// The reader threads' half (BackgroundRead sets it): hands part to a reader alongside the read
// running on this thread, or returns false (no such read, no reader free).
void setSideStarter(std::function<bool(const QSqlDatabase& db, const std::shared_ptr<SidePart>& part)> start);

class SideRead {
public:
    // work must touch nothing the code running meanwhile touches, until join().
    SideRead(const QSqlDatabase& db, std::function<void(const QSqlDatabase&)> work);
    // Stops the part when it was not joined (no one takes its outcome) and waits for it to end
    // (what it threw is dropped): join() takes its outcome.
    ~SideRead();
    SideRead(const SideRead&) = delete;
    SideRead& operator=(const SideRead&) = delete;
    // Waits for the part to end (or runs it here); throws what work threw, or a DbError when
    // the read was cancelled meanwhile.
    void join();
    // Whether a reader took it (else join() runs it).
    bool alongside() const { return m_alongside; }

private:
    QSqlDatabase m_db;
    std::shared_ptr<SidePart> m_part;
    bool m_alongside = false;
    bool m_joined = false;
};

// A statement's rows read ahead as a side part: a read starts its later statements here first,
// goes on with its own work, and takes their rows when it gets to them. Each cell is kept as the
// accessor named for its column would give it from a db::Statement ('v' view, 'r' real, 'i'
// integer; isNull for each), so the rows read back are the statement's, byte for byte.
class RowsAhead {
public:
    // kinds: a letter a column, in order. sql is copied.
    RowsAhead(const QSqlDatabase& db, const char* sql, const char* kinds);
    RowsAhead(const QSqlDatabase& db, const QString& sql, const QVariantList& args, const char* kinds);
    ~RowsAhead();
    RowsAhead(const RowsAhead&) = delete;
    RowsAhead& operator=(const RowsAhead&) = delete;

    // The next row (the first call waits for the rows); false after the last.
    bool next();
    // Valid while this lives.
    QByteArrayView view(int col) const;
    double real(int col) const;
    qint64 integer(int col) const;
    bool isNull(int col) const;
    // Whether a reader read them (else the first next() does).
    bool alongside() const { return m_read.alongside(); }

    struct Rows;

private:
    std::shared_ptr<Rows> m_rows;
    SideRead m_read;
    std::size_t m_chunk = 0, m_inChunk = 0; // the current row's chunk and place in it
    const void* m_row = nullptr;            // its first cell
    bool m_started = false;
};

} // namespace grid
