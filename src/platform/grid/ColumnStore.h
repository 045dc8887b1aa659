#pragma once
// The packed rows a grid::RowsModel shows, as the grid loader (RowReader.h) reads them from SQLite
// or a service writes them (grid::PackedRows).
#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <sqlite3.h>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace grid {

// What every store holds (counted once its rows are in), and what a store that goes does with it.
std::atomic<qint64>& heldRowBytesCounter();
void rowsReleased(qint64 bytes);

// Rows as SQLite gave them, column by column: per cell its SQLite type and its value. Cells live
// in chunks of a fixed number of rows (the first grows up to that number, so a short result stays
// small) and texts in chunks of their own: a growing store never moves what it holds, and the
// chunks are small enough to come from the heap and go back to it. A chunk of a column keeps its
// cells in four bytes each while they fit (integers of 32 bits, reals that are exactly such a
// number of ten-thousandths, where a text is kept, NULL) and in eight once one does not; it keeps
// one type for all its cells until one differs. Each text or blob is kept once, its length as a
// varint followed by its bytes, and named by its text chunk and the place in it. Never changed once loaded (edits of
// the model are kept beside it), so loads of unchanged data can share one.
struct ColumnStore {
    static constexpr int kShift = 10;
    static constexpr int kChunkRows = 1 << kShift;
    static constexpr int kFirstRows = 64;
    // A text's place: its chunk in the high 16 bits, where it starts in the low 16. Chunks hold at
    // most kTextChunk bytes, or one text alone when it is larger.
    static constexpr int kPlaceBits = 16;
    static constexpr std::size_t kTextChunk = std::size_t(1) << kPlaceBits;
    static constexpr std::size_t kTextChunks = std::size_t(1) << (32 - kPlaceBits);

    struct Chunk {
        void* value = nullptr;  // qint32 per cell, or qint64 once wide
        quint8* type = nullptr; // per cell (SQLITE_INTEGER, ...) once the cells differ in type
        quint8 uniform = 0;     // the type of every cell while type is null
        bool wide = false;
    };
    struct Column {
        std::vector<Chunk> chunks;
        Column() = default;
        Column(Column&& o) noexcept : chunks(std::move(o.chunks)) {}
        Column(const Column&) = delete;
        ~Column()
        {
            for (Chunk& k : chunks) {
                std::free(k.value);
                std::free(k.type);
            }
        }
    };
    // A cell as read back: a real's bits, a text's place, an integer.
    struct Cell {
        quint8 type;
        qint64 value;
    };

    explicit ColumnStore(int columnCount) : columns(std::size_t(std::max(columnCount, 0))) {}
    ~ColumnStore()
    {
        if (counted) {
            heldRowBytesCounter() -= counted;
            rowsReleased(counted);
        }
    }
    ColumnStore(const ColumnStore&) = delete;
    ColumnStore& operator=(const ColumnStore&) = delete;

    std::vector<Column> columns;
    int rows = 0;
    int firstCapacity = 0; // rows the first chunk has room for
    std::vector<std::unique_ptr<char[]>> texts;
    char* textEnd = nullptr;   // where the next text goes in the newest text chunk
    std::size_t textRoom = 0;  // bytes left there
    std::size_t textBytes = 0; // bytes of every text chunk
    qint64 counted = 0;        // bytes added to heldRowBytesCounter() by done()

    static void* resized(void* p, int count, std::size_t size)
    {
        void* q = std::realloc(p, std::size_t(count) * size); // left unset: cells are written before read
        if (!q)
            throw std::bad_alloc();
        return q;
    }
    static std::size_t valueSize(const Chunk& k) { return k.wide ? sizeof(qint64) : sizeof(qint32); }
    // Rows the chunk of row has room for.
    int capacity(int row) const { return row < kChunkRows ? firstCapacity : kChunkRows; }
    // Room for one more row in every column.
    void room()
    {
        if (rows < firstCapacity || (rows >= kChunkRows && (rows & (kChunkRows - 1)) != 0))
            return;
        if (rows < kChunkRows) { // the first chunk grows
            firstCapacity = std::min(firstCapacity ? firstCapacity * 2 : kFirstRows, kChunkRows);
            for (Column& c : columns) {
                if (c.chunks.empty())
                    c.chunks.emplace_back();
                Chunk& k = c.chunks.front();
                k.value = resized(k.value, firstCapacity, valueSize(k));
                if (k.type)
                    k.type = static_cast<quint8*>(resized(k.type, firstCapacity, 1));
            }
            return;
        }
        for (Column& c : columns)
            c.chunks.emplace_back().value = resized(nullptr, kChunkRows, sizeof(qint32));
    }
    // The cell's value in four bytes, when it fits.
    static bool narrow(int type, qint64 value, qint32& out)
    {
        switch (type) {
        case SQLITE_INTEGER:
            out = qint32(value);
            return out == value;
        case SQLITE_FLOAT: { // in ten-thousandths, when that gives back the very same double
            double d;
            std::memcpy(&d, &value, sizeof d);
            const double units = d * kRealScale;
            if (!(units > -2147483648.5 && units < 2147483647.5))
                return false;
            out = qint32(units + (units < 0 ? -0.5 : 0.5)); // the nearest, within range; checked below
            return realOf(out) == d && (out != 0 || !std::signbit(d));
        }
        default: // a text's place, or nothing
            out = qint32(quint32(value));
            return true;
        }
    }
    static constexpr double kRealScale = 10000.0;
    static double realOf(qint32 units) { return double(units) / kRealScale; }
    static qint64 bitsOf(double d)
    {
        qint64 v;
        std::memcpy(&v, &d, sizeof d);
        return v;
    }
    // Writes the cell of column at the newest row (room() made room for it).
    void put(int column, int type, qint64 value)
    {
        Chunk& k = columns[std::size_t(column)].chunks.back();
        const int at = rows & (kChunkRows - 1);
        if (!k.type) {
            if (at == 0) {
                k.uniform = quint8(type);
            } else if (type != k.uniform) {
                k.type = static_cast<quint8*>(resized(nullptr, capacity(rows), 1));
                std::memset(k.type, k.uniform, std::size_t(at));
            }
        }
        if (k.type)
            k.type[at] = quint8(type);
        if (!k.wide) {
            qint32 n;
            if (narrow(type, value, n)) {
                static_cast<qint32*>(k.value)[at] = n;
                return;
            }
            // Widened in place of a new array: every cell written so far as eight bytes.
            auto* wide = static_cast<qint64*>(resized(nullptr, capacity(rows), sizeof(qint64)));
            const auto* old = static_cast<const qint32*>(k.value);
            for (int i = 0; i < at; ++i)
                wide[i] = (k.type ? k.type[i] : k.uniform) == SQLITE_FLOAT ? bitsOf(realOf(old[i])) : qint64(old[i]);
            std::free(k.value);
            k.value = wide;
            k.wide = true;
        }
        static_cast<qint64*>(k.value)[at] = value;
    }
    // A short text met again while a large result is read is kept once: a slot per hash holds
    // the place of the last such text (0: none; the store's first text, at place 0, comes before).
    static constexpr int kSlotBits = 14;
    static constexpr std::size_t kSharedSize = 48;
    std::unique_ptr<quint32[]> seen;
    static quint32 hash(const void* bytes, std::size_t size)
    {
        const auto* p = static_cast<const char*>(bytes);
        quint64 h = size * 0x9e3779b97f4a7c15ull;
        for (; size >= 8; size -= 8, p += 8) {
            quint64 w;
            std::memcpy(&w, p, 8);
            h = (h ^ w) * 0xff51afd7ed558ccdull;
            h ^= h >> 29;
        }
        if (size) {
            quint64 w = 0;
            std::memcpy(&w, p, size);
            h = (h ^ w) * 0xff51afd7ed558ccdull;
        }
        return quint32((h * 0xc4ceb9fe1a85ec53ull) >> (64 - kSlotBits));
    }
    // The rows are all in: what only reading needed goes.
    void done()
    {
        seen.reset();
        names.reset();
        nameColumn = -1;
        const auto now = qint64(bytesHeld());
        heldRowBytesCounter() += now - counted;
        counted = now;
    }
    // A lookup's names by code, while the rows are read: each name is kept on its first use.
    struct Name {
        std::string text;
        bool null = false;
        qint64 place = -1;
    };
    std::unique_ptr<std::unordered_map<std::string, Name>> names;
    int nameColumn = -1;
    std::string code; // the code being looked up, letters folded
    static void foldCase(std::string& into, const void* bytes, std::size_t size)
    {
        into.assign(static_cast<const char*>(bytes), size);
        for (char& ch : into) {
            if (ch >= 'A' && ch <= 'Z')
                ch = char(ch - 'A' + 'a');
        }
    }
    // Reads lookup's rows (code, name), the first of a code holding; SQLite's last result code.
    int readNames(sqlite3_stmt* lookup, int column)
    {
        names = std::make_unique<std::unordered_map<std::string, Name>>();
        nameColumn = column;
        int rc;
        while ((rc = sqlite3_step(lookup)) == SQLITE_ROW) {
            if (sqlite3_column_type(lookup, 0) != SQLITE_TEXT)
                continue;
            foldCase(code, sqlite3_column_text(lookup, 0), std::size_t(sqlite3_column_bytes(lookup, 0)));
            if (names->contains(code))
                continue;
            Name& n = (*names)[code];
            if (sqlite3_column_type(lookup, 1) == SQLITE_NULL) {
                n.null = true;
            } else {
                const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(lookup, 1));
                n.text.assign(p, std::size_t(sqlite3_column_bytes(lookup, 1)));
            }
        }
        return rc;
    }
    // The cell for a code's name: its text's place, or NULL.
    Cell nameOf(const void* bytes, std::size_t size)
    {
        foldCase(code, bytes, size);
        const auto it = names->find(code);
        if (it == names->end() || it->second.null)
            return {SQLITE_NULL, 0};
        Name& n = it->second;
        if (n.place < 0)
            n.place = keep(n.text.data(), n.text.size());
        return {SQLITE_TEXT, n.place};
    }
    qint64 keep(const void* bytes, std::size_t size)
    {
        quint32* slot = nullptr;
        if (size <= kSharedSize && rows >= kChunkRows) {
            if (!seen)
                seen.reset(new quint32[std::size_t(1) << kSlotBits]());
            slot = &seen[hash(bytes, size)];
            if (*slot) {
                const auto [kept, n] = this->bytes(*slot);
                if (n == size && std::memcmp(kept, bytes, size) == 0)
                    return *slot;
            }
        }
        const std::size_t need = size + 10;
        if (need > textRoom) {
            if (texts.size() >= kTextChunks)
                throw std::bad_alloc();
            // Text chunks grow with the store, from a kilobyte to kTextChunk.
            const std::size_t n = std::max(std::clamp(textBytes, std::size_t(1024), kTextChunk), need);
            texts.emplace_back(new char[n]);
            textEnd = texts.back().get();
            textRoom = n;
            textBytes += n;
        }
        char* p = textEnd;
        const std::size_t offset = std::size_t(p - texts.back().get());
        const qint64 where = qint64(((texts.size() - 1) << kPlaceBits) | offset);
        std::size_t n = size;
        do {
            *p++ = char((n & 0x7f) | (n > 0x7f ? 0x80 : 0));
            n >>= 7;
        } while (n);
        if (size)
            std::memcpy(p, bytes, size);
        p += size;
        textRoom -= std::size_t(p - textEnd);
        textEnd = p;
        // A chunk larger than kTextChunk holds one text and has less room left than any text
        // needs, so every place starts within the first kTextChunk bytes of its chunk.
        if (slot)
            *slot = quint32(where);
        return where;
    }
    // The bytes of a kept text and their number.
    std::pair<const char*, std::size_t> bytes(qint64 where) const
    {
        const auto place = quint32(where);
        const char* p = texts[place >> kPlaceBits].get() + (place & (kTextChunk - 1));
        std::size_t n = 0;
        for (int shift = 0;; shift += 7) {
            const auto b = quint8(*p++);
            n |= std::size_t(b & 0x7f) << shift;
            if (!(b & 0x80))
                break;
        }
        return {p, n};
    }
    Cell cell(int row, int column) const
    {
        const Chunk& k = columns[std::size_t(column)].chunks[std::size_t(row >> kShift)];
        const int at = row & (kChunkRows - 1);
        const quint8 type = k.type ? k.type[at] : k.uniform;
        if (k.wide)
            return {type, static_cast<const qint64*>(k.value)[at]};
        const qint32 n = static_cast<const qint32*>(k.value)[at];
        return {type, type == SQLITE_FLOAT ? bitsOf(realOf(n)) : qint64(n)};
    }
    // Reads the row st stands on. Each cell is asked for once, as a value: the column calls would
    // take the connection's lock and check for a failed allocation on every call. The statement is
    // this thread's alone, as the connection is.
    void readRow(sqlite3_stmt* st)
    {
        room();
        for (int c = 0; c < int(columns.size()); ++c) {
            sqlite3_value* cell = sqlite3_column_value(st, c);
            const int type = sqlite3_value_type(cell);
            qint64 v = 0;
            switch (type) {
            case SQLITE_INTEGER:
                v = sqlite3_value_int64(cell);
                break;
            case SQLITE_FLOAT:
                v = bitsOf(sqlite3_value_double(cell));
                break;
            case SQLITE_TEXT: {
                const unsigned char* p = sqlite3_value_text(cell);
                const auto size = std::size_t(sqlite3_value_bytes(cell));
                if (c == nameColumn) {
                    const Cell name = nameOf(p, size);
                    put(c, name.type, name.value);
                    continue;
                }
                v = keep(p, size);
                break;
            }
            case SQLITE_BLOB: {
                const void* p = sqlite3_value_blob(cell);
                v = keep(p, std::size_t(sqlite3_value_bytes(cell)));
                break;
            }
            default:
                break;
            }
            if (c == nameColumn && type != SQLITE_NULL) // no text: no code
                put(c, SQLITE_NULL, 0);
            else
                put(c, type, v);
        }
        ++rows;
    }
    // Lets go of a row written in part: its cells stay where the next row's go, and a chunk it
    // began goes.
    void dropPartial()
    {
        const std::size_t whole = rows < kChunkRows ? 1 : std::size_t(rows + kChunkRows - 1) >> kShift;
        for (Column& c : columns) {
            while (c.chunks.size() > whole) {
                std::free(c.chunks.back().value);
                std::free(c.chunks.back().type);
                c.chunks.pop_back();
            }
        }
    }
    // Appends later's rows (both without a row in part, this one not empty). While the rows here
    // fill whole chunks, later's chunks and texts are taken as they are, its texts' places moved
    // past the texts here; else its cells are copied one by one.
    void append(ColumnStore& later)
    {
        if (later.counted) {
            heldRowBytesCounter() -= later.counted;
            rowsReleased(later.counted);
            later.counted = 0;
        }
        if (later.rows == 0)
            return;
        if ((rows & (kChunkRows - 1)) != 0) {
            for (int r = 0; r < later.rows; ++r) {
                room();
                for (int c = 0; c < int(columns.size()); ++c) {
                    const Cell x = later.cell(r, c);
                    if (x.type == SQLITE_TEXT || x.type == SQLITE_BLOB) {
                        const auto [p, n] = later.bytes(x.value);
                        put(c, x.type, keep(p, n));
                    } else {
                        put(c, x.type, x.value);
                    }
                }
                ++rows;
            }
            return;
        }
        if (texts.size() + later.texts.size() > kTextChunks)
            throw std::bad_alloc();
        const auto shift = quint32(texts.size() << kPlaceBits);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            std::vector<Chunk>& from = later.columns[c].chunks;
            std::vector<Chunk>& to = columns[c].chunks;
            to.reserve(to.size() + from.size());
            for (std::size_t j = 0; j < from.size(); ++j) {
                Chunk& k = from[j];
                if (j == 0 && later.firstCapacity < kChunkRows) { // every chunk past the first holds kChunkRows
                    k.value = resized(k.value, kChunkRows, valueSize(k));
                    if (k.type)
                        k.type = static_cast<quint8*>(resized(k.type, kChunkRows, 1));
                }
                const int n = std::min(kChunkRows, later.rows - int(j) * kChunkRows);
                const bool anyText = k.type || k.uniform == SQLITE_TEXT || k.uniform == SQLITE_BLOB;
                for (int i = 0; shift && anyText && i < n; ++i) {
                    const quint8 t = k.type ? k.type[i] : k.uniform;
                    if (t != SQLITE_TEXT && t != SQLITE_BLOB)
                        continue;
                    if (k.wide)
                        static_cast<qint64*>(k.value)[i] += shift;
                    else
                        static_cast<qint32*>(k.value)[i] = qint32(quint32(static_cast<qint32*>(k.value)[i]) + shift);
                }
                to.push_back(k);
            }
            from.clear(); // the chunks are this store's now
        }
        if (!later.texts.empty()) {
            for (std::unique_ptr<char[]>& t : later.texts)
                texts.push_back(std::move(t));
            later.texts.clear();
            textEnd = later.textEnd;
            textRoom = later.textRoom;
            textBytes += later.textBytes;
        }
        rows += later.rows;
        later.rows = 0;
    }
    std::size_t bytesHeld() const
    {
        std::size_t cells = 0;
        for (const Column& c : columns) {
            for (std::size_t i = 0; i < c.chunks.size(); ++i) {
                const std::size_t n = std::size_t(i == 0 ? firstCapacity : kChunkRows);
                cells += n * (valueSize(c.chunks[i]) + (c.chunks[i].type ? 1 : 0));
            }
        }
        return textBytes + cells + sizeof(*this);
    }
};

} // namespace grid
