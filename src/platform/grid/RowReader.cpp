#include "platform/grid/RowReader.h"

#include "platform/Db.h"
#include "platform/grid/ColumnStore.h"
#include "platform/grid/KeptRows.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <list>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <mutex>
#include <unordered_set>
#include <utility>

namespace db {

struct RowsQueryText {
    static const QString& sql(const RowsQuery& q) { return q.m_sql; }
    static const QVariantList& args(const RowsQuery& q) { return q.m_args; }
    static const Lookup& lookup(const RowsQuery& q) { return q.m_lookup; }
};

} // namespace db

namespace grid {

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

// Results kept for reuse while a model shows them, the most recently used first, within a budget
// of bytes. An entry is let go when its connection closes (a function registered on the connection is destroyed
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
        std::weak_ptr<const ColumnStore> rows;
        std::size_t bytes;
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
            std::shared_ptr<const ColumnStore> rows = it->rows.lock();
            if (!rows || it->stamp != stampOf(h)) {
                entries.erase(it);
                return nullptr;
            }
            entries.splice(entries.begin(), entries, it);
            return rows;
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
        std::erase_if(entries, [&](const Entry& e) {
            return (e.handle == h && e.sql == sql && e.args == args) || e.rows.expired();
        });
        entries.push_front({h, sql, args, stamp, rows, rows->bytesHeld()});
        std::size_t bytes = 0;
        std::size_t n = 0;
        for (auto it = entries.begin(); it != entries.end();) {
            bytes += it->bytes;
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

void forgetKeptRows() { keptRows().clear(); }

std::atomic<qint64>& heldRowBytesCounter()
{
    static std::atomic<qint64> bytes{0};
    return bytes;
}

qint64 heldRowBytes() { return heldRowBytesCounter().load(); }

namespace {

// When the heap's free pages go back to the system. A trim walks every arena's free chunks and
// hands them back page by page; pages handed back are written afresh by the next read (a fault a
// page). So rows a new read replaced, and what a read itself used, are kept while reads go on and
// for kQuiet after the last one (a query asked again meanwhile writes into the pages the last one
// left, as its reader keeps its connection); rows of a closed window go back once no read runs.
constexpr std::chrono::seconds kQuiet{30};

struct HeapKeeper {
    std::mutex lock;
    int reading = 0;
    std::chrono::steady_clock::time_point lastRead{};
    bool soon = false;  // asked for: once no read runs
    bool quiet = false; // asked for: once no read ran for kQuiet
    bool left = false;  // reads ended or rows went since the last return for rows no window shows
    bool armed = false; // a check waits on the interface thread
    std::atomic<bool> queued{false};  // a trim handed to the pool and not yet begun
    std::atomic<bool> release{false}; // the trim lets the caches go first (rows no window shows)
    std::atomic<int> trims{0};         // handed to the pool and not yet done
    std::function<void()> releaseCaches; // set once, before any trim asks for it
};

HeapKeeper& keeper()
{
    static HeapKeeper* k = new HeapKeeper; // reader threads may ask until the program's end
    return *k;
}

// Off the interface thread: its calls to the system take long enough to be seen as a pause.
// release: the caches that reads filled go first, so that their pages go back with the rest.
void startTrim(bool release)
{
#ifdef __GLIBC__
    HeapKeeper& k = keeper();
    if (release)
        k.release = true;
    if (k.queued.exchange(true))
        return; // one not yet begun takes what went since
    ++k.trims;
    QThreadPool::globalInstance()->start([] {
        HeapKeeper& k = keeper();
        k.queued = false;
        std::function<void()> release;
        if (k.release.exchange(false)) {
            std::lock_guard guard(k.lock);
            release = k.releaseCaches;
        }
        if (release)
            release();
        malloc_trim(0);
        --k.trims;
    });
#else
    (void)release;
#endif
}

void checkHeap();

// Under the keeper's lock: a check after `after` on the interface thread.
void arm(HeapKeeper& k, std::chrono::steady_clock::duration after)
{
    if (k.armed)
        return; // the check waiting looks again when it is due
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    k.armed = true;
    const int ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(after).count()) + 1;
    QMetaObject::invokeMethod(
        app, [ms] { QTimer::singleShot(ms, QCoreApplication::instance(), &checkHeap); }, Qt::QueuedConnection);
}

void checkHeap()
{
    HeapKeeper& k = keeper();
    std::unique_lock guard(k.lock);
    k.armed = false;
    if ((!k.soon && !k.quiet) || k.reading > 0)
        return; // the read's end asks again
    const auto due = k.lastRead + kQuiet;
    const auto now = std::chrono::steady_clock::now();
    if (!k.soon && now < due) {
        arm(k, due - now);
        return;
    }
    const bool release = k.soon;
    k.soon = k.quiet = false;
    if (release)
        k.left = false;
    startTrim(release); // counted as pending before the flags are seen cleared
}

// Rows no window shows went: once the event that let them go has ended (the rest of its window
// goes with it), and no read runs, the heap gives back what they held.
void checkSoon()
{
    HeapKeeper& k = keeper();
    std::unique_lock guard(k.lock);
    if (!k.soon || k.reading > 0)
        return; // done already, or the read's end does it
    k.soon = k.quiet = k.left = false;
    startTrim(true);
}

thread_local int t_closing = 0;

} // namespace

void giveBackHeap(HeapReturn when)
{
#ifdef __GLIBC__
    if (!QCoreApplication::instance()) {
        malloc_trim(0);
        return;
    }
    HeapKeeper& k = keeper();
    std::unique_lock guard(k.lock);
    if (when == HeapReturn::Soon) {
        // Asked while a window's parts go: the trim comes after the last of them, not among them.
        const bool asked = std::exchange(k.soon, true);
        if (!asked)
            QMetaObject::invokeMethod(QCoreApplication::instance(), &checkSoon, Qt::QueuedConnection);
        return;
    }
    k.quiet = k.left = true;
    arm(k, std::max<std::chrono::steady_clock::duration>(k.lastRead + kQuiet - std::chrono::steady_clock::now(),
                                                         std::chrono::steady_clock::duration::zero()));
#else
    (void)when;
#endif
}

void readBegins()
{
    HeapKeeper& k = keeper();
    std::lock_guard guard(k.lock);
    ++k.reading;
}

void readEnds()
{
    HeapKeeper& k = keeper();
    std::unique_lock guard(k.lock);
    --k.reading;
    k.lastRead = std::chrono::steady_clock::now();
    if (k.reading == 0 && k.soon) {
        k.soon = k.quiet = k.left = false;
        startTrim(true);
        return;
    }
    k.quiet = k.left = true;
    if (k.reading == 0)
        arm(k, kQuiet);
}

namespace {

constexpr int kMmapThreshold = 32 << 20;
constexpr int kTrimThreshold = 64 << 20;
constexpr int kTrimNow = 256 << 10; // a free of at least 64 KB looks at its arena's top

std::mutex g_thresholdLock;

} // namespace

void keepHeapThresholds()
{
#ifdef __GLIBC__
    static const bool kept = [] {
        mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
        mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
        return true;
    }();
    (void)kept;
#endif
}

void trimThreadHeap()
{
#ifdef __GLIBC__
    keepHeapThresholds();
    std::lock_guard guard(g_thresholdLock);
    mallopt(M_TRIM_THRESHOLD, kTrimNow);
    void* volatile block = std::malloc(std::size_t(kTrimNow)); // from this thread's arena
    std::free(block);
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
#endif
}

void windowGoes()
{
#ifdef __GLIBC__
    HeapKeeper& k = keeper();
    {
        std::lock_guard guard(k.lock);
        if ((!k.left && k.reading == 0) || k.soon)
            return; // nothing to give back, or asked already
    }
    giveBackHeap(HeapReturn::Soon);
#endif
}

bool heapReturnWaitsForQuiet()
{
    HeapKeeper& k = keeper();
    std::lock_guard guard(k.lock);
    return k.quiet && !k.soon;
}

bool heapReturnPending()
{
    HeapKeeper& k = keeper();
    std::lock_guard guard(k.lock);
    return k.soon || k.quiet || k.trims.load() > 0;
}

void setCacheRelease(std::function<void()> release)
{
    HeapKeeper& k = keeper();
    std::lock_guard guard(k.lock);
    k.releaseCaches = std::move(release);
}

RowsClosing::RowsClosing() { ++t_closing; }
RowsClosing::~RowsClosing() { --t_closing; }

// Rows of a megabyte or more leave pages the heap keeps unless told: they go back.
void rowsReleased(qint64 bytes)
{
    if (bytes >= (qint64(1) << 20))
        giveBackHeap(t_closing > 0 ? HeapReturn::Soon : HeapReturn::WhenQuiet);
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

money::Fixed4 amountOf(const ColumnStore& rows, int row, int column)
{
    const auto [type, value] = rows.cell(row, column);
    switch (type) {
    case SQLITE_INTEGER:
        return money::Fixed4::fromInt(value);
    case SQLITE_FLOAT: {
        double d;
        std::memcpy(&d, &value, sizeof d);
        return money::Fixed4::fromDouble(d);
    }
    case SQLITE_TEXT: {
        const auto [bytes, size] = rows.bytes(value);
        return money::Fixed4::fromVariant(QString::fromUtf8(bytes, qsizetype(size)));
    }
    case SQLITE_BLOB: {
        const auto [bytes, size] = rows.bytes(value);
        return money::Fixed4::fromVariant(QByteArray(bytes, qsizetype(size)));
    }
    default: // NULL
        return {};
    }
}

} // namespace

std::optional<money::Fixed4> sumOf(const ColumnStore& rows, int column)
{
    money::Fixed4 sum;
    try {
        for (int r = 0; r < rows.rows; ++r)
            sum += amountOf(rows, r, column);
    } catch (const money::OutOfRange&) {
        return std::nullopt;
    }
    return sum;
}

void addSums(ReadRows& read, const QStringList& fields)
{
    if (!read.packed)
        return;
    for (const QString& f : fields) {
        // As the grid finds a column's field: the same name, else one differing in case only.
        auto column = int(read.fields.indexOf(f));
        for (int i = 0; column < 0 && i < read.fields.size(); ++i)
            if (read.fields[i].compare(f, Qt::CaseInsensitive) == 0)
                column = i;
        const bool done = std::any_of(read.sums.cbegin(), read.sums.cend(),
                                      [column](const auto& a) { return a.first == column; });
        if (column >= 0 && !done)
            read.sums.emplace_back(column, sumOf(*read.packed, column));
    }
}

ReadRows readStatement(const QSqlDatabase& db, const db::RowsQuery& query)
{
    const QString& sql = db::RowsQueryText::sql(query);
    const QVariantList& args = db::RowsQueryText::args(query);
    const db::Lookup& lookup = db::RowsQueryText::lookup(query);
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
    const bool reusable = sqlite3_db_readonly(h, "main") == 0 && sqlite3_stmt_readonly(s.st) && !sqlite3_stmt_isexplain(s.st) && stable(sql, args)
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

    ReadRows out;
    out.fields = std::move(fields);
    if (packed->rows > 0)
        out.packed = std::move(packed);
    return out;
}

} // namespace grid
