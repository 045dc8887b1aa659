/*
 * Runs a piece of reading work on another thread when the registered starter accepts it, and
 * otherwise on the caller's own connection once the result is asked for. RowsAhead builds on this:
 * its work copies a statement's rows into chunks and text blocks held in a shared Rows, the first
 * next() joins the work, and later calls walk the chunks in memory. The cell accessors read
 * through the row pointer that next() sets, so they may be called only after it has returned true.
 */
#include "platform/grid/SideRead.h"

#include "platform/DbStatement.h"

#include <cstring>
#include <utility>

namespace grid {

namespace {

// Guards g_starter only while it is replaced or copied; the starter itself is called after the
// lock is released.
std::mutex g_starterLock;
std::function<bool(const QSqlDatabase&, const std::shared_ptr<SidePart>&)> g_starter;

} // namespace

void setSideStarter(std::function<bool(const QSqlDatabase& db, const std::shared_ptr<SidePart>& part)> start)
{
    std::lock_guard guard(g_starterLock);
    g_starter = std::move(start);
}

SideRead::SideRead(const QSqlDatabase& db, std::function<void(const QSqlDatabase&)> work)
    : m_db(db), m_part(std::make_shared<SidePart>())
{
    m_part->work = std::move(work);
    std::function<bool(const QSqlDatabase&, const std::shared_ptr<SidePart>&)> start;
    {
        std::lock_guard guard(g_starterLock);
        start = g_starter;
    }
    // With no starter set, or when it returns false, the work stays in m_part until join() runs
    // it.
    m_alongside = start && start(db, m_part);
}

SideRead::~SideRead()
{
    // Work that was not handed over has never started, so there is nothing to wait for. Work
    // handed over may still be using what its closure refers to, hence the wait even though its
    // outcome is dropped.
    if (m_alongside && !m_joined) {
        m_part->dropped = true;
        std::unique_lock guard(m_part->lock);
        m_part->ended.wait(guard, [&] { return m_part->done; });
    }
}

void SideRead::join()
{
    if (m_joined)
        return;
    // Set before anything can throw: a second join() returns at once, and the destructor does not
    // wait again after a failure.
    m_joined = true;
    if (!m_alongside) {
        auto work = std::move(m_part->work);
        work(m_db);
        return;
    }
    {
        std::unique_lock guard(m_part->lock);
        m_part->ended.wait(guard, [&] { return m_part->done; });
    }
    // Read without the lock, because failure and stopped are set before done, which was seen true
    // under it.
    if (m_part->failure)
        throw *m_part->failure;
    if (m_part->stopped)
        throw db::DbError(QStringLiteral("interrupted"));
}

namespace {

// A cell: a real, an integer or a text's place; len -1 for NULL.
struct Cell {
    union {
        double real;
        qint64 integer;
        const char* text;
    };
    // For a text its length in bytes, needed because kept texts have no terminator; for a number
    // 0, which only says that it is not NULL.
    qint32 len;
};

constexpr std::size_t kBlock = std::size_t(1) << 18;

// Rows in chunks that never move (a growing read copies nothing and touches no memory twice):
// the first of a few rows, each next twice the last, up to kChunkRows.
constexpr std::size_t kFirstRows = 64;
constexpr std::size_t kChunkRows = 4096;

struct CellChunk {
    std::unique_ptr<Cell[]> cells;
    std::size_t rows = 0, room = 0;
};

} // namespace

struct RowsAhead::Rows {
    explicit Rows(QByteArray k) : kinds(std::move(k)) {}
    const QByteArray kinds;
    std::vector<CellChunk> chunks;
    // Texts in blocks that never move.
    std::vector<std::unique_ptr<char[]>> blocks;
    char* free = nullptr; // the last block's free bytes
    std::size_t left = 0;

    // An empty text gets a non-null pointer and takes no room, so it stays distinct from NULL. A
    // text that does not fit starts a new block and leaves the old block's rest unused: with 100
    // bytes left, one of 300 opens a block of 262144 and leaves 261844. One larger than kBlock
    // gets a block of its own size.
    const char* keep(QByteArrayView bytes)
    {
        const auto n = std::size_t(bytes.size());
        if (n == 0)
            return "";
        if (n > left) {
            const std::size_t size = std::max(kBlock, n);
            blocks.push_back(std::make_unique_for_overwrite<char[]>(size));
            free = blocks.back().get();
            left = size;
        }
        char* at = free;
        std::memcpy(at, bytes.data(), n);
        free += n;
        left -= n;
        return at;
    }

    // Expects to be called once, on empty Rows: the write position starts null and is set only
    // when a chunk is added.
    void read(db::Statement& r)
    {
        const int width = int(kinds.size());
        Cell* at = nullptr;
        while (r.next()) {
            if (width == 0)
                continue;
            if (chunks.empty() || chunks.back().rows == chunks.back().room) {
                // Chunks hold 64, 128, 256 and so on up to 4096 rows, so the first seven take
                // 8128.
                const std::size_t room = chunks.empty() ? kFirstRows : std::min(kChunkRows, 2 * chunks.back().room);
                chunks.push_back({std::make_unique_for_overwrite<Cell[]>(room * std::size_t(width)), 0, room});
                at = chunks.back().cells.get();
            }
            for (int c = 0; c < width; ++c) {
                Cell cell{};
                switch (kinds[c]) {
                case 'v': {
                    const QByteArrayView v = r.view(c);
                    cell.len = v.isNull() ? -1 : qint32(v.size());
                    cell.text = v.isNull() ? nullptr : keep(v);
                    break;
                }
                case 'r':
                    cell.len = r.isNull(c) ? -1 : 0;
                    cell.real = r.real(c);
                    break;
                default:
                    cell.len = r.isNull(c) ? -1 : 0;
                    cell.integer = r.integer(c);
                    break;
                }
                *at++ = cell;
            }
            // Counted only once all its cells are written, since the chunk's memory starts
            // uninitialized and next() trusts this number.
            ++chunks.back().rows;
        }
    }
};

RowsAhead::RowsAhead(const QSqlDatabase& db, const char* sql, const char* kinds)
    : RowsAhead(db, QString::fromUtf8(sql), {}, kinds)
{
}

// The work may start while m_read is being constructed, so m_rows must be declared before it. The
// closure holds its own share of the rows and copies of sql and args, and touches no other member.
RowsAhead::RowsAhead(const QSqlDatabase& db, const QString& sql, const QVariantList& args, const char* kinds)
    : m_rows(std::make_shared<Rows>(QByteArray(kinds))),
      m_read(db, [rows = m_rows, sql, args](const QSqlDatabase& on) {
          db::Statement r(on, sql, args);
          rows->read(r);
      })
{
}

RowsAhead::~RowsAhead() = default;

bool RowsAhead::next()
{
    const std::size_t width = std::size_t(m_rows->kinds.size());
    if (!m_started) {
        m_started = true;
        m_read.join();
        m_chunk = 0;
        m_inChunk = 0;
    } else {
        ++m_inChunk;
    }
    const std::vector<CellChunk>& chunks = m_rows->chunks;
    // Steps to the next chunk when the current one is used up: with 65 rows, place 64 of the first
    // chunk becomes place 0 of the second.
    while (m_chunk < chunks.size() && m_inChunk >= chunks[m_chunk].rows)
        ++m_chunk, m_inChunk = 0;
    if (m_chunk >= chunks.size())
        return false;
    m_row = chunks[m_chunk].cells.get() + m_inChunk * width;
    return true;
}

QByteArrayView RowsAhead::view(int col) const
{
    const Cell& c = static_cast<const Cell*>(m_row)[col];
    return c.len < 0 ? QByteArrayView() : QByteArrayView(c.text, c.len);
}

// Reads the union without checking the column's kind, so it has meaning only for a column declared
// 'r', as integer() has for 'i'.
double RowsAhead::real(int col) const { return static_cast<const Cell*>(m_row)[col].real; }

qint64 RowsAhead::integer(int col) const { return static_cast<const Cell*>(m_row)[col].integer; }

bool RowsAhead::isNull(int col) const { return static_cast<const Cell*>(m_row)[col].len < 0; }

} // namespace grid
