#include "platform/grid/DataGrid.h"
#include "platform/grid/BackgroundRead.h"

#include "platform/AppHome.h"
#include "platform/Db.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/grid/ColumnChooser.h"
#include "platform/grid/GridParts.h"
#include "platform/grid/KeptRows.h"
#include "platform/grid/OpenEditors.h"
#include "platform/grid/PlainCells.h"

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QShortcut>
#include <QSqlDriver>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QSqlResult>
#include <QStringEncoder>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <list>
#include <mutex>
#include <numeric>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <sqlite3.h>
#include <new>
#include <sys/mman.h>

namespace grid {

// ------------------------------------------------------------------------------ values

bool isNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return !value.isNull();
    default:
        return false;
    }
}

QString valueText(const QVariant& value, int decimals)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (!isNumber(value))
        return value.toString();
    if (value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float) {
        if (decimals > 0)
            return money::Fixed4::fromVariant(value).toString(std::min(decimals, 4));
        return value.toString();
    }
    const double d = value.toDouble();
    if (!std::isfinite(d))
        return QString();
    if (std::fabs(d) < 9e14) {
        const money::Fixed4 f = money::Fixed4::fromDouble(d);
        if (decimals >= 0)
            return f.toString(std::min(decimals, 4));
        QString text = f.toString(4);
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
        return text == QLatin1String("-0") ? QStringLiteral("0") : text;
    }
    return QString::number(d, 'f', decimals >= 0 ? decimals : 0);
}

// ------------------------------------------------------------------------------ RowsModel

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
    ColumnStore(const ColumnStore&) = delete;
    ColumnStore& operator=(const ColumnStore&) = delete;

    std::vector<Column> columns;
    int rows = 0;
    int firstCapacity = 0; // rows the first chunk has room for
    std::vector<std::unique_ptr<char[]>> texts;
    char* textEnd = nullptr;   // where the next text goes in the newest text chunk
    std::size_t textRoom = 0;  // bytes left there
    std::size_t textBytes = 0; // bytes of every text chunk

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
    // Steps st to its end, keeping every row; SQLite's last result code.
    int readAll(sqlite3_stmt* st)
    {
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            readRow(st);
        done();
        return rc;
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

PackedRows::PackedRows(int columns) : m_store(std::make_shared<ColumnStore>(columns)) {}
PackedRows::~PackedRows() = default;
PackedRows::PackedRows(PackedRows&&) noexcept = default;
PackedRows& PackedRows::operator=(PackedRows&&) noexcept = default;

int PackedRows::rows() const { return m_store->rows; }

void PackedRows::put(int type, qint64 value)
{
    ColumnStore& s = *m_store;
    if (s.columns.empty())
        return;
    if (m_column == 0)
        s.room();
    s.put(m_column, type, value);
    if (++m_column == int(s.columns.size())) {
        m_column = 0;
        ++s.rows;
    }
}

PackedRows& PackedRows::text(QByteArrayView utf8)
{
    put(SQLITE_TEXT, m_store->keep(utf8.data(), std::size_t(utf8.size())));
    return *this;
}

PackedRows& PackedRows::text(const QString& v)
{
    // Encoded into one buffer kept for every text, then copied into the store.
    QStringEncoder encoder(QStringEncoder::Utf8);
    m_utf8.resize(encoder.requiredSpace(v.size()));
    char* end = encoder.appendToBuffer(m_utf8.data(), v);
    return text(QByteArrayView(m_utf8.constData(), end - m_utf8.constData()));
}

PackedRows& PackedRows::real(double v)
{
    qint64 bits;
    std::memcpy(&bits, &v, sizeof v);
    put(SQLITE_FLOAT, bits);
    return *this;
}

PackedRows& PackedRows::integer(qint64 v)
{
    put(SQLITE_INTEGER, v);
    return *this;
}

PackedRows& PackedRows::null()
{
    put(SQLITE_NULL, 0);
    return *this;
}

namespace {

// What tells whether a set changed: writes on this connection, commits by others, the schema.
struct Stamp {
    qint64 changes = -1;
    qint64 dataVersion = -1;
    qint64 schemaVersion = -1;
    bool operator==(const Stamp&) const = default;
};

Stamp stampOf(sqlite3* h)
{
    Stamp s;
    s.changes = sqlite3_total_changes64(h);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, "select data_version, schema_version from pragma_data_version, pragma_schema_version", -1,
                           &st, nullptr) == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW) {
        s.dataVersion = sqlite3_column_int64(st, 0);
        s.schemaVersion = sqlite3_column_int64(st, 1);
    } else {
        s.changes = -1; // unknown: never matches
    }
    sqlite3_finalize(st);
    return s;
}

// True when the statement's result depends on nothing but the data: no clock, no chance, no
// count of changes.
bool stable(const QString& sql, const QVariantList& args)
{
    static const QRegularExpression moving(
        QStringLiteral(R"(\b(random|randomblob|changes|total_changes|last_insert_rowid|current_date|current_time|)"
                       R"(current_timestamp|sqlite_\w+)\b|\bnow\b|\b(date|time|datetime|julianday|unixepoch)\s*\(\s*\))"),
        QRegularExpression::CaseInsensitiveOption);
    if (sql.contains(moving))
        return false;
    for (const QVariant& a : args) {
        if (a.typeId() == QMetaType::QString && a.toString().contains(moving))
            return false;
    }
    return true;
}

// The arguments with their kinds, as a key.
QByteArray argumentKey(const QVariantList& args)
{
    QByteArray key;
    for (const QVariant& a : args) {
        key += QByteArray::number(a.typeId()) + (a.isNull() ? "n:" : ":");
        key += a.typeId() == QMetaType::QByteArray ? a.toByteArray().toHex() : a.toString().toUtf8();
        key += '\x1f';
    }
    return key;
}

struct KeptRows;
KeptRows& keptRows();

// Results kept for reuse, the most recently used first, within a budget of bytes. An entry is
// let go when its connection closes (a function registered on the connection is destroyed
// then), so a new connection at the same address never meets it.
struct KeptRows {
    static constexpr int kMinRows = 2000;
    static constexpr std::size_t kBudget = std::size_t(256) << 20;
    static constexpr std::size_t kEntries = 8;

    struct Entry {
        sqlite3* handle;
        QString sql;
        QByteArray args;
        Stamp stamp;
        std::shared_ptr<const ColumnStore> rows;
    };

    std::recursive_mutex lock;
    std::list<Entry> entries;
    std::unordered_set<sqlite3*> watched;

    std::shared_ptr<const ColumnStore> find(sqlite3* h, const QString& sql, const QByteArray& args)
    {
        std::lock_guard guard(lock);
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (it->handle != h || it->sql != sql || it->args != args)
                continue;
            if (it->stamp != stampOf(h)) {
                entries.erase(it);
                return nullptr;
            }
            entries.splice(entries.begin(), entries, it);
            return entries.front().rows;
        }
        return nullptr;
    }
    // stamp: the set's, in the snapshot the rows were read from.
    void keep(sqlite3* h, const QString& sql, const QByteArray& args, const Stamp& stamp,
              std::shared_ptr<const ColumnStore> rows)
    {
        std::lock_guard guard(lock);
        if (rows->bytesHeld() > kBudget / 2 || stamp.changes < 0)
            return;
        if (watched.insert(h).second
            && sqlite3_create_function_v2(h, "drevola_kept_rows", 0, SQLITE_UTF8, h, &noop, nullptr, nullptr, &closed)
                   != SQLITE_OK) {
            watched.erase(h);
            return;
        }
        std::erase_if(entries, [&](const Entry& e) { return e.handle == h && e.sql == sql && e.args == args; });
        entries.push_front({h, sql, args, stamp, std::move(rows)});
        std::size_t bytes = 0;
        std::size_t n = 0;
        for (auto it = entries.begin(); it != entries.end();) {
            bytes += it->rows->bytesHeld();
            if (++n > kEntries || bytes > kBudget)
                it = entries.erase(it);
            else
                ++it;
        }
    }
    void clear()
    {
        std::lock_guard guard(lock);
        entries.clear();
    }
    static void noop(sqlite3_context* c, int, sqlite3_value**) { sqlite3_result_null(c); }
    // The connection closes.
    static void closed(void* handle)
    {
        KeptRows& k = keptRows();
        std::lock_guard guard(k.lock);
        k.watched.erase(static_cast<sqlite3*>(handle));
        std::erase_if(k.entries, [handle](const Entry& e) { return e.handle == handle; });
    }
};

// Never destroyed: a connection closed by a static's destructor at exit still lets go of its
// entries here.
KeptRows& keptRows()
{
    static KeptRows* k = new KeptRows;
    return *k;
}

} // namespace

// The model's rows: a store that loads of unchanged data share.
struct RowsModel::Packed {
    std::shared_ptr<const ColumnStore> store;
};

void forgetKeptRows() { keptRows().clear(); }

RowsModel::RowsModel(QObject* parent) : QAbstractTableModel(parent) {}

RowsModel::~RowsModel() = default;

int RowsModel::packedRows() const { return m_packed ? m_packed->store->rows : 0; }

void RowsModel::setFields(const QStringList& fields)
{
    beginResetModel();
    m_fields = fields;
    m_rows.clear();
    dropPacked();
    endResetModel();
}

void RowsModel::setRows(QList<QVariantList> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    dropPacked();
    endResetModel();
}

void RowsModel::setRows(PackedRows rows)
{
    std::shared_ptr<ColumnStore> store = std::move(rows.m_store);
    if (store)
        store->done();
    beginResetModel();
    m_rows.clear();
    m_edits.clear();
    m_packed.reset();
    if (store && store->rows > 0 && int(store->columns.size()) == int(m_fields.size()))
        m_packed = std::make_unique<Packed>(Packed{std::move(store)});
    endResetModel();
}

void RowsModel::appendRow(const QVariantList& row)
{
    unpack();
    beginInsertRows(QModelIndex(), int(m_rows.size()), int(m_rows.size()));
    m_rows.append(row);
    endInsertRows();
}

void RowsModel::clear()
{
    beginResetModel();
    m_rows.clear();
    dropPacked();
    endResetModel();
}

void RowsModel::dropPacked()
{
    m_packed.reset();
    m_edits.clear();
}

void RowsModel::unpack()
{
    if (packedRows() == 0)
        return;
    QList<QVariantList> rows;
    rows.reserve(packedRows());
    for (int r = 0; r < packedRows(); ++r) {
        QVariantList row;
        row.reserve(m_fields.size());
        for (int c = 0; c < m_fields.size(); ++c)
            row << packedValue(r, c);
        rows << row;
    }
    dropPacked();
    m_rows = std::move(rows);
}

QVariant RowsModel::packedValue(int row, int column) const
{
    if (!m_edits.isEmpty())
        if (auto it = m_edits.constFind(qint64(row) * m_fields.size() + column); it != m_edits.constEnd())
            return *it;
    const ColumnStore& store = *m_packed->store;
    const auto [type, value] = store.cell(row, column);
    switch (type) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(value));
    case SQLITE_FLOAT: {
        double d;
        std::memcpy(&d, &value, sizeof d);
        return QVariant(d);
    }
    case SQLITE_TEXT: {
        const auto [bytes, size] = store.bytes(value);
        return QVariant(QString::fromUtf8(bytes, qsizetype(size)));
    }
    case SQLITE_BLOB: {
        const auto [bytes, size] = store.bytes(value);
        return QVariant(QByteArray(bytes, qsizetype(size)));
    }
    default:
        return QVariant(QMetaType::fromType<QString>());
    }
}

bool RowsModel::packedText(int row, int column, QByteArrayView& bytes) const
{
    if (!m_packed || row < 0 || row >= packedRows() || column < 0 || column >= m_fields.size())
        return false;
    if (!m_edits.isEmpty() && m_edits.contains(qint64(row) * m_fields.size() + column))
        return false;
    const ColumnStore& store = *m_packed->store;
    const auto [type, value] = store.cell(row, column);
    if (type != SQLITE_TEXT)
        return false;
    const auto [p, n] = store.bytes(value);
    bytes = QByteArrayView(p, qsizetype(n));
    return true;
}

namespace {

// Binds a value as the database layer does: a text is never NULL, an empty value is.
int bindValue(sqlite3_stmt* st, int index, const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QByteArray utf8 = v.toString().toUtf8();
        return sqlite3_bind_text(st, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::UnknownType:
        return sqlite3_bind_null(st, index);
    default:
        break;
    }
    if (v.isNull())
        return sqlite3_bind_null(st, index);
    switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return sqlite3_bind_int64(st, index, v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(st, index, v.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        return sqlite3_bind_blob(st, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    default: {
        const QByteArray utf8 = v.toString().toUtf8();
        return sqlite3_bind_text(st, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    }
}

sqlite3* sqliteHandle(const QSqlDatabase& db)
{
    const QVariant h = db.isOpen() && db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || std::strcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

struct Statement {
    sqlite3_stmt* st = nullptr;
    ~Statement() { sqlite3_finalize(st); }
};

} // namespace

namespace {

// The query's rows as QVariants, from the row it stands on when onFirstRow; finishes it.
QList<QVariantList> readValues(QSqlQuery& query, int columns, bool onFirstRow)
{
    QList<QVariantList> rows;
    while (onFirstRow || query.next()) {
        onFirstRow = false;
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row << query.value(i);
        rows << row;
    }
    query.finish();
    return rows;
}

// The SQLite statement under an executed query that has not been read yet; nullptr for any
// other query.
sqlite3_stmt* unreadStatement(const QSqlQuery& query)
{
    if (!query.isActive() || !query.isSelect() || query.at() != QSql::BeforeFirstRow || !query.driver()
        || query.driver()->dbmsType() != QSqlDriver::SQLite
        || (query.numericalPrecisionPolicy() != QSql::LowPrecisionDouble
            && query.numericalPrecisionPolicy() != QSql::HighPrecision))
        return nullptr;
    const QVariant h = query.result() ? query.result()->handle() : QVariant();
    if (!h.isValid() || std::strcmp(h.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt* const*>(h.constData());
}

} // namespace

void RowsModel::load(QSqlQuery& query)
{
    QStringList fields;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        fields << record.fieldName(i);
    const auto finish = [&](QList<QVariantList> rows) {
        beginResetModel();
        m_fields = fields;
        m_rows = std::move(rows);
        dropPacked();
        endResetModel();
    };
    // On SQLite the rows after the first are read from the statement itself: the driver has
    // stepped it to the first row only, which next() hands out and the statement still stands
    // on. The values come out as the driver would give them (see packedValue).
    if (sqlite3_stmt* st = unreadStatement(query)) {
        auto packed = std::make_shared<ColumnStore>(int(fields.size()));
        int rc = SQLITE_DONE;
        if (query.next()) {
            if (sqlite3_data_count(st) != int(fields.size()))
                return finish(readValues(query, int(fields.size()), true));
            packed->readRow(st);
            rc = packed->readAll(st);
        }
        // A step that fails ends the rows there, as the driver's next() does.
        Q_UNUSED(rc);
        query.finish();
        beginResetModel();
        m_fields = fields;
        m_rows.clear();
        m_edits.clear();
        m_packed = packed->rows > 0 ? std::make_unique<Packed>(Packed{std::move(packed)}) : nullptr;
        endResetModel();
        return;
    }
    finish(readValues(query, int(fields.size()), false));
}

namespace {

// A statement's rows as read by RowsModel::load.
struct ReadRows {
    QStringList fields;
    std::shared_ptr<const ColumnStore> rows;
};

// Reads on db alone, so that it may run on a reader thread. A reader's connection (read-only)
// closes after its read: nothing of it is kept.
ReadRows readStatement(const QSqlDatabase& db, const QString& sql, const QVariantList& args, const db::Lookup& lookup)
{
    sqlite3* h = sqliteHandle(db);
    if (!h)
        throw db::DbError(QStringLiteral("not an open SQLite connection"), sql);
    Statement s;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &s.st, nullptr) != SQLITE_OK)
        throw db::DbError(QString::fromUtf8(sqlite3_errmsg(h)), sql);
    // Parameters by their number: ":v3" takes args[3], whatever order they come in.
    for (int p = 1; p <= sqlite3_bind_parameter_count(s.st); ++p) {
        const char* name = sqlite3_bind_parameter_name(s.st, p);
        int n = p - 1;
        if (name && name[0] == ':' && (name[1] == 'v' || name[1] == 'V'))
            n = std::atoi(name + 2);
        if (bindValue(s.st, p, n >= 0 && n < args.size() ? args.at(n) : QVariant()) != SQLITE_OK)
            throw db::DbError(QString::fromUtf8(sqlite3_errmsg(h)), sql);
    }
    const int columns = sqlite3_column_count(s.st);
    QStringList fields;
    for (int c = 0; c < columns; ++c)
        fields << QString::fromUtf8(sqlite3_column_name(s.st, c));

    Statement names;
    int nameColumn = -1;
    if (!lookup.column.isEmpty()) {
        nameColumn = int(fields.indexOf(lookup.column));
        if (nameColumn < 0)
            throw db::DbError(QStringLiteral("no column %1 to look up").arg(lookup.column), sql);
        const QByteArray lookupText = lookup.sql.toUtf8();
        if (sqlite3_prepare_v2(h, lookupText.constData(), int(lookupText.size()), &names.st, nullptr) != SQLITE_OK)
            throw db::DbError(QString::fromUtf8(sqlite3_errmsg(h)), lookup.sql);
        if (sqlite3_column_count(names.st) != 2)
            throw db::DbError(QStringLiteral("a lookup gives a code and a name"), lookup.sql);
    }

    // Kept results are found by both statements' texts.
    const QString key = nameColumn < 0 ? sql : sql + QChar(0x1e) + lookup.column + QChar(0x1e) + lookup.sql;
    const bool reusable = sqlite3_db_readonly(h, "main") == 0 && sqlite3_stmt_readonly(s.st)
                          && !sqlite3_stmt_isexplain(s.st) && stable(sql, args)
                          && (!names.st || (sqlite3_stmt_readonly(names.st) && stable(lookup.sql, {})));
    QByteArray argKey;
    std::shared_ptr<const ColumnStore> packed;
    if (reusable) {
        argKey = argumentKey(args);
        packed = keptRows().find(h, key, argKey);
    }
    if (!packed) {
        auto read = std::make_shared<ColumnStore>(columns);
        int rc = sqlite3_step(s.st);
        // From the first row on, the statement holds the connection's snapshot: the names, and
        // the stamp of a result large enough to keep, are read from that same one.
        if (rc == SQLITE_ROW && names.st && read->readNames(names.st, nameColumn) != SQLITE_DONE)
            throw db::DbError(QString::fromUtf8(sqlite3_errmsg(h)), lookup.sql);
        Stamp stamp;
        while (rc == SQLITE_ROW) {
            read->readRow(s.st);
            if (reusable && read->rows == KeptRows::kMinRows)
                stamp = stampOf(h);
            rc = sqlite3_step(s.st);
        }
        read->done();
        if (rc != SQLITE_DONE)
            throw db::DbError(QString::fromUtf8(sqlite3_errmsg(h)), sql);
        if (reusable && read->rows >= KeptRows::kMinRows)
            keptRows().keep(h, key, argKey, stamp, read);
        packed = std::move(read);
    }
    return {std::move(fields), std::move(packed)};
}

} // namespace

void RowsModel::load(const QSqlDatabase& db, const QString& sql, const QVariantList& args, const db::Lookup& lookup)
{
    ReadRows read = readAway<ReadRows>(
        db, [sql, args, lookup](const QSqlDatabase& reader) { return readStatement(reader, sql, args, lookup); });
    beginResetModel();
    m_fields = std::move(read.fields);
    m_rows.clear();
    m_edits.clear();
    m_packed = read.rows->rows > 0 ? std::make_unique<Packed>(Packed{std::move(read.rows)}) : nullptr;
    endResetModel();
}

int RowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : (m_packed ? packedRows() : int(m_rows.size()));
}

int RowsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant RowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    if (m_packed)
        return index.row() < packedRows() && index.column() < m_fields.size() ? packedValue(index.row(), index.column())
                                                                              : QVariant();
    if (index.row() >= m_rows.size())
        return QVariant();
    const QVariantList& row = m_rows.at(index.row());
    return index.column() < row.size() ? row.at(index.column()) : QVariant();
}

bool RowsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    if (m_packed) {
        if (index.row() >= packedRows() || index.column() >= m_fields.size())
            return false;
        m_edits.insert(qint64(index.row()) * m_fields.size() + index.column(), value);
        Q_EMIT dataChanged(index, index);
        return true;
    }
    if (index.row() >= m_rows.size())
        return false;
    QVariantList& row = m_rows[index.row()];
    while (row.size() <= index.column())
        row.append(QVariant());
    row[index.column()] = value;
    Q_EMIT dataChanged(index, index);
    return true;
}

QVariant RowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_fields.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

// ------------------------------------------------------------------------------ DataGrid

namespace {
std::function<bool(QWidget*)>& chooserGuard()
{
    static std::function<bool(QWidget*)> guard;
    return guard;
}
} // namespace

DataGrid::DataGrid(const QString& name, QWidget* parent) : QWidget(parent)
{
    setObjectName(name);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_view = new GridView(this);
    m_header = new GridHeader(this, m_view);
    m_view->setHorizontalHeader(m_header);
    m_view->setItemDelegate(new PlainCellDelegate(m_view));
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setDefaultSectionSize(m_view->fontMetrics().height() + 8);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setAlternatingRowColors(true);
    m_view->setWordWrap(false);
    m_view->setSortingEnabled(false);

    m_rows = new RowsModel(this);
    m_proxy = new GridProxy(this);
    m_view->setModel(m_proxy);

    m_footer = new FooterBar(this);
    m_footer->hide();
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);

    m_menu = new QMenu(this);
    QAction* chooser = m_menu->addAction(QStringLiteral("设置显示列"));
    chooser->setObjectName(QStringLiteral("N_SeTtitle"));
    connect(chooser, &QAction::triggered, this, [this] { SeTtitle(); });
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_menu->popup(m_view->viewport()->mapToGlobal(pos)); });

    auto* find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), m_view);
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, &DataGrid::showFindDialog);

    connect(m_header, &QHeaderView::sectionClicked, this, [this](int logical) {
        if (!m_titleSort)
            return;
        const int column = gridColumnOfLogical(logical);
        if (column >= 0)
            titleClick(column, m_header->pressModifiers() & Qt::ControlModifier);
    });
    connect(m_header, &QHeaderView::sectionMoved, this, [this] {
        if (!m_applying) {
            syncOrderFromHeader();
            syncFrozen();
            chainFilterEditors();
        }
        m_footer->update();
    });
    connect(m_header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (!m_applying) {
            const int column = gridColumnOfLogical(logical);
            if (column >= 0 && size > 0)
                m_columns[column].width = size;
            syncFrozen();
        }
        m_footer->update();
    });
    connect(m_header, &GridHeader::filterEdited, this,
            [this](int logical, const QString& text) { filterTyped(m_header, logical, text); });
    connect(m_view->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        m_header->positionEditors();
        m_footer->update();
        // An upper title running on from under the frozen columns centres its caption on what
        // shows of it: the scrolled title row is drawn anew, not shifted.
        if (frozenWidth() > 0 && hasTitleGroups())
            m_header->viewport()->update();
    });

    // A new filter or a row added or removed resets the rows shown; the current cell stays on
    // its row when still shown, else the first row becomes current. It is set again once
    // every view (and its titles, which clear the shared selection) has been reset.
    connect(m_proxy, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        const QModelIndex current = m_view->currentIndex();
        m_keptRow = current.isValid() ? m_proxy->sourceRow(current.row()) : -1;
        m_keptColumn = current.column();
    });
    connect(m_proxy, &GridProxy::rowsReset, this, [this] {
        const int row = m_proxy->carriedSourceRow(std::exchange(m_keptRow, -1));
        if (row >= 0 && m_source) {
            const QModelIndex shown = m_proxy->mapFromSource(m_source->index(row, m_keptColumn));
            if (shown.isValid())
                m_view->setCurrentIndex(shown);
        }
        if (!m_view->currentIndex().isValid() && !m_applying) {
            // Where the rows were scrolled to stays.
            const bool scrolls = m_view->hasAutoScroll();
            m_view->setAutoScroll(false);
            setCurrentRow(0);
            m_view->setAutoScroll(scrolls);
        }
    });
    connect(m_proxy, &QAbstractItemModel::modelReset, this, &DataGrid::markFooterDirty);
    connect(m_proxy, &GridProxy::cellEdited, this, [this](int row, int sourceColumn, const QVariant& value) {
        const QString field = m_source ? m_source->headerData(sourceColumn, Qt::Horizontal).toString() : QString();
        editTyped(row, field, value);
    });
    connect(m_proxy, &QAbstractItemModel::layoutChanged, this, &DataGrid::markFooterDirty);
    connect(m_proxy, &QAbstractItemModel::rowsInserted, this, &DataGrid::markFooterDirty);
    connect(m_proxy, &QAbstractItemModel::rowsRemoved, this, &DataGrid::markFooterDirty);
    connect(m_proxy, &QAbstractItemModel::dataChanged, this, &DataGrid::markFooterDirty);

    m_view->viewport()->installEventFilter(this);
    m_header->installEventFilter(this);
    setModel(m_rows);
}

DataGrid::~DataGrid()
{
    // The view and its header call back into the grid (titles, columns, footer) while they go:
    // they go first, while the grid's members are still whole.
    m_view->viewport()->removeEventFilter(this);
    m_header->removeEventFilter(this);
    disconnect(m_header, nullptr, this, nullptr);
    disconnect(m_view->horizontalScrollBar(), nullptr, this, nullptr);
    if (m_frozen) {
        disconnect(m_frozenHeader, nullptr, this, nullptr);
        disconnect(m_frozen, nullptr, this, nullptr);
        delete m_frozen;
        m_frozen = nullptr;
        m_frozenHeader = nullptr;
    }
    delete m_view;
    m_view = nullptr;
    m_header = nullptr;
    delete m_footer;
    m_footer = nullptr;
}

QTableView* DataGrid::view() const
{
    return m_view;
}

void DataGrid::setColumns(const QList<Column>& columns)
{
    m_columns = columns;
    // A document number column is never narrower than the longest number the books make
    // (prefix, date, operator code, sequence) in the grid's font, whatever width was asked.
    const int numberWidth = m_view->fontMetrics().horizontalAdvance(QStringLiteral("WW2026121588-8888")) + 16;
    for (Column& c : m_columns)
        if (c.title == u"单据号")
            c.width = std::max(c.width, numberWidth);
    m_autoColumns = columns.isEmpty();
    resolveColumns();
    applyLayout();
    applySort();
    markFooterDirty();
    m_header->updateGeometry(); // one or two title rows
}

void DataGrid::setModel(QAbstractItemModel* model)
{
    for (const auto& c : m_sourceConnections)
        disconnect(c);
    m_sourceConnections.clear();
    m_source = model;
    m_proxy->setSourceModel(model);
    if (model) {
        m_sourceConnections << connect(model, &QAbstractItemModel::modelReset, this, &DataGrid::sourceReset);
        m_sourceConnections << connect(model, &QAbstractItemModel::columnsInserted, this, &DataGrid::sourceReset);
        m_sourceConnections << connect(model, &QAbstractItemModel::columnsRemoved, this, &DataGrid::sourceReset);
        m_sourceConnections << connect(model, &QAbstractItemModel::headerDataChanged, this,
                                       [this](Qt::Orientation o, int, int) {
                                           if (o == Qt::Horizontal)
                                               sourceReset();
                                       });
    }
    sourceReset();
}

void DataGrid::setQuery(QSqlQuery& query)
{
    if (m_source != m_rows)
        setModel(m_rows);
    m_rows->load(query);
}

void DataGrid::setQuery(const QSqlDatabase& db, const QString& sql, const QVariantList& args, const db::Lookup& lookup)
{
    if (m_source != m_rows)
        setModel(m_rows);
    m_rows->load(db, sql, args, lookup);
}

void DataGrid::fetchAll()
{
    if (!m_source)
        return;
    for (int guard = 0; guard < 1000000 && m_source->canFetchMore(QModelIndex()); ++guard)
        m_source->fetchMore(QModelIndex());
}

void DataGrid::sourceReset()
{
    if (m_applying)
        return;
    fetchAll();
    resolveColumns();
    applyLayout();
    applySort();
    markFooterDirty();
    // Filled rows always have a current one: the first, unless a row was carried over.
    if (!m_view->currentIndex().isValid())
        setCurrentRow(0);
}

void DataGrid::resolveColumns()
{
    QStringList fields;
    if (m_source) {
        for (int i = 0; i < m_source->columnCount(); ++i)
            fields << m_source->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    if (m_autoColumns) {
        QList<Column> cols;
        for (const QString& f : fields) {
            const int old = columnIndex(f);
            cols << (old >= 0 ? m_columns[old] : Column(f, f));
        }
        m_columns = cols;
    }
    m_sourceColumns.clear();
    QHash<int, GridProxy::ColumnInfo> info;
    for (const Column& c : m_columns) {
        int src = fields.indexOf(c.field);
        if (src < 0) {
            for (int i = 0; i < fields.size(); ++i) {
                if (fields[i].compare(c.field, Qt::CaseInsensitive) == 0) {
                    src = i;
                    break;
                }
            }
        }
        m_sourceColumns << src;
        if (src >= 0 && !info.contains(src))
            info.insert(src, {c.title, c.decimals, c.checkBox, c.alignment, c.editable});
    }
    m_proxy->setColumnInfo(info);
    const bool editing = std::any_of(m_columns.cbegin(), m_columns.cend(), [](const Column& c) { return c.editable; });
    m_view->setEditTriggers(editing ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                          QAbstractItemView::AnyKeyPressed
                                    : QAbstractItemView::NoEditTriggers);
    if (editing)
        OpenEditors::watch(this);
    m_header->rebuildEditors();
    if (m_frozenHeader)
        m_frozenHeader->rebuildEditors();
    chainFilterEditors();
    applyFilters();
    m_footer->setVisible(hasFooter());
}

// The filters, kept by field, on the model columns of their fields.
void DataGrid::applyFilters()
{
    QHash<int, QString> filters;
    for (auto it = m_filterTexts.constBegin(); it != m_filterTexts.constEnd(); ++it) {
        const int src = sourceColumn(columnIndex(it.key()));
        if (src >= 0 && !it.value().isEmpty())
            filters.insert(src, it.value());
    }
    m_proxy->setFilters(filters);
}

void DataGrid::applyLayout()
{
    m_applying = true;
    const int sections = m_header->count();
    QList<bool> used(sections, false);
    int target = 0;
    for (int i = 0; i < m_columns.size(); ++i) {
        const int logical = m_sourceColumns.value(i, -1);
        if (logical < 0 || logical >= sections || used[logical])
            continue;
        used[logical] = true;
        const int from = m_header->visualIndex(logical);
        if (from != target)
            m_header->moveSection(from, target);
        ++target;
        m_header->resizeSection(logical, std::max(5, m_columns[i].width));
        m_header->setSectionHidden(logical, !m_columns[i].visible || m_columns[i].barred);
    }
    for (int logical = 0; logical < sections; ++logical) {
        if (!used[logical])
            m_header->setSectionHidden(logical, true);
    }
    m_applying = false;
    m_header->positionEditors();
    syncFrozen();
    chainFilterEditors();
    m_footer->update();
}

void DataGrid::syncOrderFromHeader()
{
    QList<int> order(m_columns.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        const int la = m_sourceColumns[a], lb = m_sourceColumns[b];
        const int va = la >= 0 ? m_header->visualIndex(la) : 1000000 + a;
        const int vb = lb >= 0 ? m_header->visualIndex(lb) : 1000000 + b;
        return va < vb;
    });
    QList<Column> cols;
    QList<int> sources;
    for (int i : order) {
        cols << m_columns[i];
        sources << m_sourceColumns[i];
    }
    m_columns = cols;
    m_sourceColumns = sources;
    markFooterDirty();
}

int DataGrid::sourceColumn(int column) const
{
    return m_sourceColumns.value(column, -1);
}

int DataGrid::gridColumnOfLogical(int logical) const
{
    return logical < 0 ? -1 : int(m_sourceColumns.indexOf(logical));
}

int DataGrid::columnIndex(const QString& field) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].field == field)
            return i;
    }
    return -1;
}

int DataGrid::GetDjIndex(const QString& field) const
{
    return std::max(0, columnIndex(field));
}

QList<int> DataGrid::visibleColumns() const
{
    QList<int> out;
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].visible && !m_columns[i].barred && sourceColumn(i) >= 0)
            out << i;
    }
    return out;
}

bool DataGrid::hasTitleGroups() const
{
    for (int i : visibleColumns()) {
        if (!m_columns[i].group.isEmpty())
            return true;
    }
    return false;
}

void DataGrid::setColumnVisible(int column, bool visible)
{
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column].visible = visible;
    applyLayout();
    markFooterDirty();
}

void DataGrid::setColumnWidth(int column, int width)
{
    if (column < 0 || column >= m_columns.size())
        return;
    m_columns[column].width = width;
    applyLayout();
}

void DataGrid::moveColumn(int from, int to)
{
    if (from < 0 || from >= m_columns.size() || to < 0 || to >= m_columns.size() || from == to)
        return;
    m_columns.move(from, to);
    m_sourceColumns.move(from, to);
    applyLayout();
    markFooterDirty();
}

int DataGrid::rowHeight() const
{
    return m_view->verticalHeader()->defaultSectionSize();
}

void DataGrid::setRowHeight(int height)
{
    if (height <= 0)
        return;
    m_view->verticalHeader()->setDefaultSectionSize(height);
    if (m_frozen)
        m_frozen->verticalHeader()->setDefaultSectionSize(height);
}

int DataGrid::rowCount() const
{
    return m_proxy->rowCount();
}

QVariant DataGrid::value(int row, const QString& field) const
{
    if (!m_source || row < 0 || row >= m_proxy->rowCount())
        return QVariant();
    int src = -1;
    const int column = columnIndex(field);
    if (column >= 0) {
        src = sourceColumn(column);
    } else {
        for (int i = 0; i < m_source->columnCount(); ++i) {
            if (m_source->headerData(i, Qt::Horizontal).toString().compare(field, Qt::CaseInsensitive) == 0) {
                src = i;
                break;
            }
        }
    }
    if (src < 0)
        return QVariant();
    return m_source->index(m_proxy->sourceRow(row), src).data(Qt::DisplayRole);
}

QString DataGrid::displayText(int row, int column) const
{
    const int src = sourceColumn(column);
    if (src < 0 || row < 0 || row >= m_proxy->rowCount())
        return QString();
    const QModelIndex index = m_proxy->index(row, src);
    if (m_columns[column].checkBox)
        return index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStringLiteral("√") : QString();
    return index.data(Qt::DisplayRole).toString();
}

int DataGrid::currentRow() const
{
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void DataGrid::setCurrentRow(int row)
{
    if (row < 0 || row >= m_proxy->rowCount())
        return;
    const QList<int> visible = visibleColumns();
    const int src = visible.isEmpty() ? 0 : sourceColumn(visible.first());
    m_view->setCurrentIndex(m_proxy->index(row, src));
}

void DataGrid::setCurrentCell(int row, const QString& field)
{
    const int column = columnIndex(field);
    if (column < 0 || !visibleColumns().contains(column) || row < 0 || row >= m_proxy->rowCount()) {
        setCurrentRow(row);
        return;
    }
    m_view->setCurrentIndex(m_proxy->index(row, sourceColumn(column)));
}

// ------------------------------------------------------------------------------ footer

bool DataGrid::hasFooter() const
{
    for (const Column& c : m_columns) {
        if (c.footer != Footer::None)
            return true;
    }
    return false;
}

void DataGrid::markFooterDirty()
{
    m_footerDirty = true;
    if (m_footer)
        m_footer->update();
    // Columns are widened once the changes in hand are in: one pass for a burst of edits.
    if (!m_footerFitPending && hasFooter()) {
        m_footerFitPending = true;
        QMetaObject::invokeMethod(this, &DataGrid::fitFooterColumns, Qt::QueuedConnection);
    }
    Q_EMIT footerChanged();
}

void DataGrid::fitFooterColumns()
{
    m_footerFitPending = false;
    if (!m_footer)
        return;
    computeFooter();
    const QFontMetrics metrics = m_footer->fontMetrics();
    for (int i : visibleColumns()) {
        const QString& text = m_footerTexts.value(i);
        const int logical = sourceColumn(i);
        if (text.isEmpty() || logical < 0)
            continue;
        // The painter's margins: 3 pixels each side and the cell's right border.
        const int needed = metrics.horizontalAdvance(text) + 7;
        if (m_header->sectionSize(logical) < needed)
            m_header->resizeSection(logical, needed);
    }
}

void DataGrid::computeFooter() const
{
    if (!m_footerDirty)
        return;
    m_footerDirty = false;
    m_footerTexts.clear();
    m_footerSums.clear();
    const int rows = m_proxy->rowCount();
    for (int i = 0; i < m_columns.size(); ++i) {
        const Column& c = m_columns[i];
        money::Fixed4 sum;
        QString text;
        switch (c.footer) {
        case Footer::None:
            break;
        case Footer::Text:
            text = c.footerText;
            break;
        case Footer::Count:
            text = c.footerText + QString::number(rows);
            break;
        case Footer::Sum: {
            const int places = c.footerDecimals >= 0 ? c.footerDecimals : (c.decimals >= 0 ? c.decimals : 2);
            // No sum is shown where a value or the sum leaves what Fixed4 holds.
            if (c.footerKey.isEmpty()) {
                const std::optional<money::Fixed4> shown = m_proxy->shownSum(sourceColumn(i));
                if (!shown)
                    break;
                sum = *shown;
                text = sum.toString(std::clamp(places, 0, 4));
            } else if (const std::optional<money::Fixed4> like = alikeSum(i)) {
                sum = *like;
                text = sum.toString(std::clamp(places, 0, 4));
            }
            break;
        }
        }
        m_footerTexts << text;
        m_footerSums << sum;
    }
}

std::optional<money::Fixed4> DataGrid::alikeSum(int column) const
{
    const int src = sourceColumn(column);
    int key = -1;
    for (int i = 0; m_source && i < m_source->columnCount(); ++i)
        if (m_source->headerData(i, Qt::Horizontal).toString().compare(m_columns[column].footerKey, Qt::CaseInsensitive) == 0)
            key = i;
    if (src < 0 || key < 0)
        return std::nullopt;
    money::Fixed4 sum;
    QVariant kind;
    for (int r = 0; r < m_proxy->rowCount(); ++r) {
        const int row = m_proxy->sourceRow(r);
        const QVariant k = m_source->index(row, key).data(Qt::DisplayRole);
        if (k.isNull())
            continue;
        if (kind.isNull())
            kind = k;
        else if (k != kind)
            return std::nullopt;
        try {
            sum += money::Fixed4::fromVariant(m_source->index(row, src).data(Qt::DisplayRole));
        } catch (const money::OutOfRange&) {
            return std::nullopt;
        }
    }
    return sum;
}

QString DataGrid::footerText(int column) const
{
    computeFooter();
    return m_footerTexts.value(column);
}

QString DataGrid::footerText(const QString& field) const
{
    return footerText(columnIndex(field));
}

money::Fixed4 DataGrid::footerSum(const QString& field) const
{
    computeFooter();
    return m_footerSums.value(columnIndex(field));
}

// ------------------------------------------------------------------------------ filter row

void DataGrid::setFilterRowVisible(bool visible)
{
    if (!visible)
        m_filterTexts.clear();
    m_header->setFilterVisible(visible);
    if (m_frozenHeader)
        m_frozenHeader->setFilterVisible(visible);
    chainFilterEditors();
    applyFilters();
    QMetaObject::invokeMethod(m_view, "updateGeometries");
}

bool DataGrid::filterRowVisible() const
{
    return m_header->filterVisible();
}

void DataGrid::setFilterText(const QString& field, const QString& text)
{
    const int src = sourceColumn(columnIndex(field));
    if (QLineEdit* e = src >= 0 ? m_header->editor(src) : nullptr) {
        e->setText(text); // the editor passes it on
        return;
    }
    if (text.isEmpty())
        m_filterTexts.remove(field);
    else
        m_filterTexts.insert(field, text);
    applyFilters();
}

QString DataGrid::filterText(const QString& field) const
{
    return m_filterTexts.value(field);
}

void DataGrid::clearFilters()
{
    m_filterTexts.clear();
    for (int i = 0; i < m_columns.size(); ++i) {
        for (GridHeader* h : {m_header, m_frozenHeader}) {
            if (QLineEdit* e = h ? h->editor(sourceColumn(i)) : nullptr) {
                const QSignalBlocker block(e);
                e->clear();
            }
        }
    }
    applyFilters();
}

// ------------------------------------------------------------------------------ sorting

void DataGrid::titleClick(int column, bool add)
{
    if (column < 0 || column >= m_columns.size())
        return;
    const QString field = m_columns[column].field;
    int at = -1;
    for (int k = 0; k < m_sortKeys.size(); ++k) {
        if (m_sortKeys[k].field == field)
            at = k;
    }
    if (add) {
        if (at >= 0)
            m_sortKeys[at].order = m_sortKeys[at].order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        else
            m_sortKeys.append({column, field, Qt::AscendingOrder});
    } else if (at >= 0 && m_sortKeys.size() == 1) {
        m_sortKeys[0].order = m_sortKeys[0].order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    } else {
        m_sortKeys = {{column, field, Qt::AscendingOrder}};
    }
    applySort();
}

void DataGrid::setSortKeys(const QList<SortKey>& keys)
{
    m_sortKeys.clear();
    for (SortKey k : keys) {
        if (k.field.isEmpty() && k.column >= 0 && k.column < m_columns.size())
            k.field = m_columns[k.column].field;
        if (!k.field.isEmpty())
            m_sortKeys << k;
    }
    applySort();
}

QList<SortKey> DataGrid::sortKeys() const
{
    QList<SortKey> out = m_sortKeys;
    for (SortKey& k : out)
        k.column = columnIndex(k.field);
    return out;
}

void DataGrid::clearSort()
{
    m_sortKeys.clear();
    applySort();
}

void DataGrid::applySort()
{
    QList<GridProxy::Key> keys;
    for (const SortKey& k : m_sortKeys) {
        const int src = sourceColumn(columnIndex(k.field));
        if (src >= 0)
            keys << GridProxy::Key{src, k.order};
    }
    m_proxy->setKeys(keys);
    m_header->viewport()->update();
    if (m_frozenHeader)
        m_frozenHeader->viewport()->update();
    markFooterDirty();
    Q_EMIT sortChanged();
}

// ------------------------------------------------------------------------------ find

bool DataGrid::findNext(const FindOptions& options)
{
    if (options.text.isEmpty())
        return false;
    QList<int> columns;
    if (options.field.isEmpty()) {
        columns = visibleColumns();
    } else {
        const int c = columnIndex(options.field);
        if (c >= 0)
            columns << c;
    }
    const int rows = rowCount();
    if (columns.isEmpty() || rows == 0)
        return false;
    const Qt::CaseSensitivity cs = options.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    auto matches = [&](const QString& cell) {
        switch (options.match) {
        case FindOptions::WholeCell:
            return cell.compare(options.text, cs) == 0;
        case FindOptions::FromStart:
            return cell.startsWith(options.text, cs);
        case FindOptions::Anywhere:
            break;
        }
        return cell.contains(options.text, cs);
    };
    int row = currentRow();
    int colPos = -1;
    if (row >= 0) {
        const int currentColumn = gridColumnOfLogical(m_view->currentIndex().column());
        colPos = int(columns.indexOf(currentColumn));
    } else {
        row = 0;
    }
    const qsizetype cells = qsizetype(rows) * columns.size();
    qsizetype pos = qsizetype(row) * columns.size() + colPos;
    for (qsizetype step = 1; step <= cells; ++step) {
        const qsizetype p = (pos + step) % cells;
        const int r = int(p / columns.size());
        const int c = columns[int(p % columns.size())];
        if (matches(displayText(r, c))) {
            const QModelIndex index = m_proxy->index(r, sourceColumn(c));
            m_view->setCurrentIndex(index);
            m_view->scrollTo(index);
            return true;
        }
    }
    return false;
}

void DataGrid::showFindDialog()
{
    if (!m_find)
        m_find = new FindDialog(this);
    m_find->refreshColumns();
    m_find->show();
    m_find->raise();
    m_find->activateWindow();
}

// ------------------------------------------------------------------------------ chooser

void DataGrid::setColumnChooserGuard(std::function<bool(QWidget*)> guard)
{
    chooserGuard() = std::move(guard);
}

bool DataGrid::SeTtitle()
{
    if (chooserGuard() && !chooserGuard()(this))
        return false;
    return chooseColumns();
}

bool DataGrid::chooseColumns()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A barred column is not offered.
    QStringList titles;
    QList<bool> visible;
    QList<int> offered;
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].barred)
            continue;
        titles << m_columns[i].title;
        visible << m_columns[i].visible;
        offered << i;
    }
    TF_SeTtitle dialog(titles, visible, this);
    QApplication::restoreOverrideCursor();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QList<bool> ticks = dialog.ticks();
    for (int k = 0; k < offered.size() && k < ticks.size(); ++k)
        m_columns[offered[k]].visible = ticks[k];
    applyLayout();
    markFooterDirty();
    return true;
}

// ------------------------------------------------------------------------------ layouts

namespace {
const QString kDefaultKey = QStringLiteral("(Default)");

QStringList layoutParts(const QString& value)
{
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    return value.split(separators, Qt::SkipEmptyParts);
}

bool flagValue(const QString& text, bool def)
{
    const QString t = text.trimmed().toLower();
    if (t.isEmpty())
        return def;
    return !(t == QLatin1String("0") || t == QLatin1String("false"));
}
} // namespace

void DataGrid::saveLayout(const QString& section) const
{
    IniFile ini(apphome::gridIni());
    saveLayout(ini, section);
}

void DataGrid::restoreLayout(const QString& section)
{
    const IniFile ini(apphome::gridIni());
    restoreLayout(ini, section);
}

void DataGrid::saveLayout(IniFile& ini, const QString& section) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        const Column& c = m_columns[i];
        int marker = 0;
        int sortIndex = -1;
        for (int k = 0; k < m_sortKeys.size(); ++k) {
            if (m_sortKeys[k].field == c.field) {
                marker = m_sortKeys[k].order == Qt::AscendingOrder ? 1 : 2; // 1 "down", 2 "up"
                sortIndex = k;
            }
        }
        const int logical = sourceColumn(i);
        const int width = logical >= 0 && !m_header->isSectionHidden(logical) ? m_header->sectionSize(logical) : c.width;
        ini.writeString(section, objectName() + QLatin1Char('.') + c.field,
                        QStringLiteral("%1 %2 %3 %4 %5 0 0")
                            .arg(i)
                            .arg(width)
                            .arg(marker)
                            .arg(c.visible ? 1 : 0)
                            .arg(sortIndex));
    }
    ini.writeString(section, kDefaultKey, QStringLiteral("%1 1").arg(rowHeight()));
}

void DataGrid::restoreLayout(const IniFile& ini, const QString& section)
{
    if (!ini.sectionExists(section))
        return;
    struct Placed {
        int position;
        int original;
        Column column;
        int source;
    };
    QList<Placed> placed;
    for (int i = 0; i < m_columns.size(); ++i) {
        Column c = m_columns[i];
        int position = i;
        const QString key = objectName() + QLatin1Char('.') + c.field;
        if (ini.valueExists(section, key)) {
            const QStringList parts = layoutParts(ini.readString(section, key));
            bool ok = false;
            const int pos = parts.value(0).toInt(&ok);
            if (ok && pos >= 0)
                position = pos;
            const int width = parts.value(1).toInt(&ok);
            if (ok && width > 0)
                c.width = width;
            if (parts.size() > 3)
                c.visible = flagValue(parts[3], c.visible);
        }
        placed << Placed{position, i, c, m_sourceColumns.value(i, -1)};
    }
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.position != b.position ? a.position < b.position : a.original < b.original;
    });
    m_columns.clear();
    m_sourceColumns.clear();
    for (const Placed& p : placed) {
        m_columns << p.column;
        m_sourceColumns << p.source;
    }
    if (ini.valueExists(section, kDefaultKey)) {
        bool ok = false;
        const int height = layoutParts(ini.readString(section, kDefaultKey)).value(0).toInt(&ok);
        if (ok && height > 0)
            setRowHeight(height);
    }
    applyLayout();
    markFooterDirty();
}

// ------------------------------------------------------------------------------ export

QString DataGrid::exportFileName(const QString& chosenName)
{
    if (chosenName.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return chosenName;
    return chosenName + QStringLiteral(".xlsx");
}

QString DataGrid::exportInteractive(const std::function<QString()>& askFileName)
{
    if (rowCount() == 0)
        return QString();
    const QString chosen = askFileName ? askFileName() : QString();
    if (chosen.isEmpty())
        return QString();
    const QString path = exportFileName(chosen);
    QString error;
    if (!exportToXlsx(path, &error)) {
        msg::show({msg::kInfoCaption, QStringLiteral("导出失败：") + error, QMessageBox::Warning,
                   QMessageBox::Ok, QMessageBox::Ok},
                  this);
        return QString();
    }
    msg::info(QStringLiteral("导出完成！"), msg::kInfoCaption, this);
    return path;
}

QString DataGrid::exportInteractive()
{
    return exportInteractive([this] {
        return QFileDialog::getSaveFileName(this, QStringLiteral("导出"), QString(),
                                            QStringLiteral("Excel (*.xlsx)"));
    });
}

// ------------------------------------------------------------------------------ print

report::GridPrintJob DataGrid::printJob(const QStringList& titleLines) const
{
    report::GridPrintJob job;
    job.titleLines = titleLines;
    const QList<int> columns = visibleColumns();
    for (int i : columns) {
        const Column& c = m_columns[i];
        report::GridPrintColumn pc;
        pc.title = c.title;
        pc.group = c.group;
        const int logical = sourceColumn(i);
        const int width = logical >= 0 ? m_header->sectionSize(logical) : c.width;
        pc.widthMm = std::max(5.0, width * 25.4 / 96.0);
        if (c.alignment) {
            pc.alignment = c.alignment;
        } else if (c.checkBox) {
            pc.alignment = Qt::AlignCenter;
        } else {
            // Numbers right, as on screen: judged by the first row that has a value.
            for (int r = 0; r < rowCount(); ++r) {
                const QVariant v = value(r, c.field);
                if (v.isNull())
                    continue;
                if (isNumber(v))
                    pc.alignment = Qt::AlignRight | Qt::AlignVCenter;
                break;
            }
        }
        job.columns << pc;
    }
    for (int r = 0; r < rowCount(); ++r) {
        QStringList cells;
        for (int i : columns)
            cells << displayText(r, i);
        job.rows << cells;
    }
    if (hasFooter()) {
        for (int i : columns)
            job.footer << footerText(i);
    }
    return job;
}

// ------------------------------------------------------------------------------ events

bool DataGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick && m_doubleClick
        && (watched == m_view->viewport() || (m_frozen && watched == m_frozen->viewport()))
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        m_doubleClick();
        return true;
    }
    if ((watched == m_view->viewport() || watched == m_header)
        && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        placeFrozen();
        m_footer->update();
    }
    return QWidget::eventFilter(watched, event);
}

// ------------------------------------------------------------------------------ frozen columns

void DataGrid::filterTyped(GridHeader* from, int logical, const QString& text)
{
    // The frozen view's title row has editors of its own: the twin of the one typed in follows.
    if (GridHeader* other = from == m_header ? m_frozenHeader : m_header) {
        if (QLineEdit* e = other->editor(logical); e && e->text() != text) {
            const QSignalBlocker block(e);
            e->setText(text);
        }
    }
    const int column = gridColumnOfLogical(logical);
    if (column < 0)
        return;
    if (text.isEmpty())
        m_filterTexts.remove(m_columns[column].field);
    else
        m_filterTexts.insert(m_columns[column].field, text);
    m_proxy->setFilter(logical, text);
}

void DataGrid::setFrozenColumns(int count)
{
    m_frozenCount = std::max(0, count);
    if (m_frozenCount > 0 && !m_frozen) {
        m_frozen = new RowsView(m_view);
        m_frozen->setObjectName(QStringLiteral("frozen"));
        m_frozen->viewport()->installEventFilter(this);
        m_frozenHeader = new GridHeader(this, m_frozen);
        m_frozen->setHorizontalHeader(m_frozenHeader);
        m_frozenHeader->setSectionsMovable(false);
        m_frozenHeader->setFilterVisible(m_header->filterVisible());
        m_frozen->verticalHeader()->hide();
        m_frozen->verticalHeader()->setDefaultSectionSize(rowHeight());
        m_frozen->setFocusPolicy(Qt::NoFocus);
        m_frozen->setFrameShape(QFrame::NoFrame);
        m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_frozen->setVerticalScrollMode(m_view->verticalScrollMode());
        m_frozen->setSortingEnabled(false);
        m_frozen->setModel(m_proxy);
        m_frozen->setSelectionModel(m_view->selectionModel());
        m_frozen->hide();

        connect(m_frozenHeader, &GridHeader::filterEdited, this,
                [this](int logical, const QString& text) { filterTyped(m_frozenHeader, logical, text); });
        connect(m_frozenHeader, &QHeaderView::sectionClicked, this, [this](int logical) {
            if (!m_titleSort)
                return;
            const int column = gridColumnOfLogical(logical);
            if (column >= 0)
                titleClick(column, m_frozenHeader->pressModifiers() & Qt::ControlModifier);
        });
        // A frozen column resized in its own title row resizes it in the grid.
        connect(m_frozenHeader, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
            if (!m_syncingFrozen && size > 0)
                m_header->resizeSection(logical, size);
        });
        connect(m_frozenHeader, &QHeaderView::sectionCountChanged, this, &DataGrid::syncFrozen);
        connect(m_view->horizontalScrollBar(), &QScrollBar::rangeChanged, this, &DataGrid::placeFrozen);

        // Both views show the same rows: the vertical position follows the grid's (and a wheel
        // turned over the frozen columns moves the grid).
        QScrollBar* rows = m_view->verticalScrollBar();
        QScrollBar* frozenRows = m_frozen->verticalScrollBar();
        auto follow = [this, rows, frozenRows] {
            m_syncingFrozen = true;
            frozenRows->setValue(rows->value());
            m_syncingFrozen = false;
        };
        connect(rows, &QScrollBar::valueChanged, m_frozen, follow);
        connect(rows, &QScrollBar::rangeChanged, m_frozen, follow);
        connect(frozenRows, &QScrollBar::rangeChanged, m_frozen, follow);
        connect(frozenRows, &QScrollBar::valueChanged, m_frozen, [this, rows](int value) {
            if (!m_syncingFrozen)
                rows->setValue(value);
        });
        connect(m_view, &RowsView::rowHeightChanged, m_frozen,
                [this](int row, int, int size) { m_frozen->setRowHeight(row, size); });

        // What the frozen view is clicked on comes out of the grid's view.
        connect(m_frozen, &QAbstractItemView::pressed, m_view, [this](const QModelIndex& index) {
            m_view->setFocus(Qt::MouseFocusReason);
            Q_EMIT m_view->pressed(index);
        });
        connect(m_frozen, &QAbstractItemView::clicked, m_view, &QAbstractItemView::clicked);
        connect(m_frozen, &QAbstractItemView::doubleClicked, m_view, &QAbstractItemView::doubleClicked);
        connect(m_frozen, &QAbstractItemView::activated, m_view, &QAbstractItemView::activated);
        connect(m_frozen, &QWidget::customContextMenuRequested, m_view, [this](const QPoint& pos) {
            if (m_view->contextMenuPolicy() == Qt::CustomContextMenu)
                Q_EMIT m_view->customContextMenuRequested(
                    m_view->viewport()->mapFromGlobal(m_frozen->viewport()->mapToGlobal(pos)));
        });
    }
    if (m_frozenCount > 0)
        m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    syncFrozen();
    placeFrozen();
    m_footer->update();
}

QList<int> DataGrid::frozenLogicals() const
{
    QList<int> out;
    if (m_frozenCount <= 0)
        return out;
    for (int i : visibleColumns()) {
        if (out.size() >= m_frozenCount)
            break;
        const int logical = sourceColumn(i);
        if (!out.contains(logical))
            out << logical;
    }
    return out;
}

int DataGrid::frozenWidth() const
{
    if (!m_frozen || m_frozen->isHidden())
        return 0;
    return m_frozen->width();
}

// The frozen view's columns, their order, widths and look, as the grid has them.
void DataGrid::syncFrozen()
{
    if (!m_frozen || m_syncingFrozen)
        return;
    m_syncingFrozen = true;
    GridHeader* h = m_frozenHeader;
    const int sections = std::min(h->count(), m_header->count());
    for (int v = 0; v < sections; ++v) {
        const int at = h->visualIndex(m_header->logicalIndex(v));
        if (at >= 0 && at != v)
            h->moveSection(at, v);
    }
    const QList<int> frozen = frozenLogicals();
    for (int logical = 0; logical < h->count(); ++logical) {
        const bool shown = frozen.contains(logical);
        if (h->isSectionHidden(logical) == shown)
            h->setSectionHidden(logical, !shown);
        if (shown && logical < m_header->count() && h->sectionSize(logical) != m_header->sectionSize(logical))
            h->resizeSection(logical, m_header->sectionSize(logical));
    }
    m_frozen->setSelectionBehavior(m_view->selectionBehavior());
    m_frozen->setSelectionMode(m_view->selectionMode());
    m_frozen->setAlternatingRowColors(m_view->alternatingRowColors());
    m_frozen->setWordWrap(m_view->wordWrap());
    m_frozen->setShowGrid(m_view->showGrid());
    m_frozen->setEditTriggers(m_view->editTriggers());
    m_frozen->setVerticalScrollMode(m_view->verticalScrollMode());
    if (m_frozen->itemDelegate() != m_view->itemDelegate())
        m_frozen->setItemDelegate(m_view->itemDelegate());
    for (int logical : frozen) {
        if (m_frozen->itemDelegateForColumn(logical) != m_view->itemDelegateForColumn(logical))
            m_frozen->setItemDelegateForColumn(logical, m_view->itemDelegateForColumn(logical));
    }
    m_syncingFrozen = false;
    h->positionEditors();
    placeFrozen();
}

// Lays the frozen view over the left of the grid's titles and rows; hidden while every column
// fits.
void DataGrid::placeFrozen()
{
    if (!m_frozen || m_syncingFrozen)
        return;
    const QRect port = m_view->viewport()->geometry();
    int width = 0;
    for (int logical : frozenLogicals()) {
        if (logical < m_header->count() && !m_header->isSectionHidden(logical))
            width += m_header->sectionSize(logical);
    }
    width = std::min(width, port.width());
    const bool show = width > 0 && m_view->horizontalScrollBar()->maximum() > 0;
    if (!show) {
        if (!m_frozen->isHidden()) {
            m_frozen->hide();
            m_footer->update();
        }
        chainFilterEditors();
        return;
    }
    const int top = m_header->isHidden() ? port.top() : m_header->geometry().top();
    m_frozenHeader->setVisible(!m_header->isHidden());
    m_frozenHeader->setFixedHeight(port.top() - top);
    m_frozen->setContextMenuPolicy(m_view->contextMenuPolicy());
    const QRect place(port.left(), top, width, port.bottom() + 1 - top);
    const bool moved = m_frozen->geometry() != place || m_frozen->isHidden();
    m_frozen->setGeometry(place);
    m_frozen->show();
    m_frozen->raise();
    m_syncingFrozen = true;
    m_frozen->verticalScrollBar()->setValue(m_view->verticalScrollBar()->value());
    m_syncingFrozen = false;
    if (moved)
        m_footer->update();
    chainFilterEditors();
}

void DataGrid::chainFilterEditors()
{
    const bool covered = m_frozen && !m_frozen->isHidden();
    const QList<int> frozen = covered ? frozenLogicals() : QList<int>();
    QList<QPointer<QWidget>> chain;
    for (int v = 0; v < m_header->count(); ++v) {
        const int logical = m_header->logicalIndex(v);
        QLineEdit* own = m_header->editor(logical);
        const bool under = frozen.contains(logical);
        if (own)
            own->setFocusPolicy(under ? Qt::NoFocus : Qt::StrongFocus);
        if (m_header->isSectionHidden(logical))
            continue;
        if (QLineEdit* e = under ? m_frozenHeader->editor(logical) : own)
            chain << e;
    }
    if (chain == m_filterChain)
        return;
    m_filterChain = chain;
    for (int i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

QRect DataGrid::footerCellRect(int column, QRect* visiblePart) const
{
    if (visiblePart)
        *visiblePart = QRect();
    const int logical = sourceColumn(column);
    if (logical < 0 || logical >= m_header->count() || m_header->isSectionHidden(logical))
        return QRect();
    const int x0 = m_view->viewport()->mapTo(this, QPoint(0, 0)).x() - m_footer->x();
    const int port = m_view->viewport()->width();
    const int frozen = frozenWidth();
    const bool isFrozen = frozen > 0 && frozenLogicals().contains(logical);
    // A frozen column's cell stands where the column would with nothing scrolled.
    const int left = isFrozen ? m_header->sectionPosition(logical) : m_header->sectionViewportPosition(logical);
    const QRect cell(x0 + left, 0, m_header->sectionSize(logical), m_footer->height());
    if (visiblePart) {
        const QRect area = isFrozen ? QRect(x0, 0, std::min(frozen, port), m_footer->height())
                                    : QRect(x0 + frozen, 0, port - frozen, m_footer->height());
        *visiblePart = cell & area;
    }
    return cell;
}

} // namespace grid
