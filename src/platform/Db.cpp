#include "platform/Db.h"
#include "platform/DbReader.h"
#include "platform/DbStatement.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QUrl>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <utility>
#include <unordered_map>
#include <vector>

namespace db {

namespace {

struct TxState {
    int depth = 0;
    bool failed = false;
    std::vector<std::function<void()>> afterCommit;
};

std::function<void(const QString&)>& afterCommitHandler()
{
    static std::function<void(const QString&)> handler = [](const QString& text) {
        qCritical("after commit: %s", qUtf8Printable(text));
    };
    return handler;
}

// Work that follows a commit: an error it throws goes to the after-commit handler, never to the
// caller, whose books are written.
void runCommitted(const std::function<void()>& work)
{
    try {
        work();
    } catch (const DbError& e) {
        afterCommitHandler()(e.text());
    } catch (const std::exception& e) {
        afterCommitHandler()(QString::fromLocal8Bit(e.what()));
    }
}

// Connections live on more than one thread (the part search has its own), so the per-connection
// maps are guarded; a connection's entry is used by that connection's thread alone, and element
// references survive the maps' rehashing (node-based maps). No lock is held across SQL.
std::mutex& connectionMapsMutex()
{
    static std::mutex m;
    return m;
}

std::function<void(const QString&, FileEvent)>& fileListener()
{
    static std::function<void(const QString&, FileEvent)> listener;
    return listener;
}

// The names of the connections openReader made (guarded by connectionMapsMutex).
QSet<QString>& readerNames()
{
    static QSet<QString> names;
    return names;
}

void tellListener(const QString& path, FileEvent event)
{
    if (!path.isEmpty() && fileListener())
        fileListener()(path, event);
}

std::unordered_map<QString, TxState>& txStates()
{
    static std::unordered_map<QString, TxState> states;
    return states;
}

TxState& txStateOf(const QString& connectionName)
{
    std::lock_guard lock(connectionMapsMutex());
    return txStates()[connectionName];
}

// Statements kept per connection name; dropped before the connection is removed.
using KeptQueries = QHash<QString, QSqlQuery>;

std::unordered_map<QString, KeptQueries>& statementCache()
{
    static std::unordered_map<QString, KeptQueries> cache;
    return cache;
}

KeptQueries& keptQueriesOf(const QString& connectionName)
{
    std::lock_guard lock(connectionMapsMutex());
    return statementCache()[connectionName];
}

// Takes a connection's entry out of a map; the caller lets it go (and its queries finish) unlocked.
template <typename Map>
typename Map::node_type takeEntry(Map& map, const QString& connectionName)
{
    std::lock_guard lock(connectionMapsMutex());
    return map.extract(connectionName);
}

const QString& placeholder(int i)
{
    static const QStringList names = [] {
        QStringList out;
        for (int n = 0; n < 64; ++n)
            out << QStringLiteral(":v%1").arg(n);
        return out;
    }();
    if (i < names.size())
        return names.at(i);
    static thread_local QString spare;
    spare = QStringLiteral(":v%1").arg(i);
    return spare;
}

QString errorText(const QSqlError& e)
{
    QString t = e.driverText();
    const QString d = e.databaseText();
    if (!d.isEmpty() && d != t)
        t = t.isEmpty() ? d : t + QStringLiteral(": ") + d;
    return t.isEmpty() ? e.text() : t;
}

QSqlQuery prepare(const QSqlDatabase& db, const QString& sql)
{
    if (!db.isOpen())
        throw DbError(QStringLiteral("数据库连接未打开"), sql);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DbError(errorText(q.lastError()), sql);
    return q;
}

// A text value is never NULL: a null QString binds as ''. NULL is an invalid QVariant.
QVariant bindable(const QVariant& v)
{
    if (v.typeId() == QMetaType::QString && v.toString().isNull())
        return QVariant(QStringLiteral(""));
    return v;
}

void run(QSqlQuery& q, const QString& sql)
{
    if (!q.exec())
        throw DbError(errorText(q.lastError()), sql);
}

// Jet's Val(): the number at the start of a text, blanks ignored; 0 when there is none.
void sqlVal(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER || sqlite3_value_type(argv[0]) == SQLITE_FLOAT) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    std::string digits;
    bool seenPoint = false;
    for (const char* p = text ? text : ""; *p; ++p) {
        const char c = *p;
        if (c == ' ' || c == '\t')
            continue;
        if ((c == '-' || c == '+') && digits.empty()) {
            digits += c;
        } else if (c >= '0' && c <= '9') {
            digits += c;
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
            digits += c;
        } else {
            break;
        }
    }
    char* end = nullptr;
    const double v = std::strtod(digits.c_str(), &end);
    if (!seenPoint && v == double(sqlite3_int64(v)))
        sqlite3_result_int64(ctx, sqlite3_int64(v));
    else
        sqlite3_result_double(ctx, v);
}

// Jet's Len(): characters of a text.
void sqlLen(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString t = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])));
    sqlite3_result_int(ctx, int(t.size()));
}

// Jet's Mid(text, start[, length]), 1-based.
void sqlMid(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString t = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])));
    const qsizetype start = std::max<qsizetype>(1, sqlite3_value_int64(argv[1])) - 1;
    const qsizetype len = argc > 2 ? std::max<qsizetype>(0, sqlite3_value_int64(argv[2])) : -1;
    const QByteArray out = t.mid(start, len).toUtf8();
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

void registerFunctions(const QSqlDatabase& db)
{
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return;
    sqlite3* handle = *static_cast<sqlite3* const*>(h.constData());
    if (!handle)
        return;
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(handle, "val", 1, flags, nullptr, sqlVal, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(handle, "len", 1, flags, nullptr, sqlLen, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(handle, "mid", 2, flags, nullptr, sqlMid, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(handle, "mid", 3, flags, nullptr, sqlMid, nullptr, nullptr, nullptr);
}

// BEGIN, COMMIT and ROLLBACK run on the SQLite handle itself, with no statement of Qt's made for
// each; false with the driver's text in *error when SQLite refuses.
bool runControl(const QSqlDatabase& db, const char* sql, QString* error)
{
    if (sqlite3* h = handleOf(db)) {
        if (sqlite3_exec(h, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
            return true;
        *error = QString::fromUtf8(sqlite3_errmsg(h));
        return false;
    }
    QSqlQuery q(db);
    if (q.exec(QString::fromLatin1(sql)))
        return true;
    *error = errorText(q.lastError());
    return false;
}

} // namespace

DbError::DbError(const QString& text, const QString& sql)
    : std::runtime_error(text.toStdString()), m_text(text), m_sql(sql)
{
}

QSqlQuery exec(const QSqlDatabase& db, const QString& sql, const QVariantList& args)
{
    QSqlQuery q = prepare(db, sql);
    for (int i = 0; i < args.size(); ++i)
        q.bindValue(placeholder(i), bindable(args.at(i)));
    run(q, sql);
    return q;
}

QSqlQuery& execCached(const QSqlDatabase& db, const QString& sql, const QVariantList& args)
{
    KeptQueries& kept = keptQueriesOf(db.connectionName());
    auto it = kept.find(sql);
    if (it == kept.end())
        it = kept.insert(sql, prepare(db, sql));
    QSqlQuery& q = it.value();
    q.finish();
    for (int i = 0; i < args.size(); ++i)
        q.bindValue(placeholder(i), bindable(args.at(i)));
    run(q, sql);
    return q;
}

WriteResult writeCached(const QSqlDatabase& db, const QString& sql, const QVariantList& args)
{
    Statement& st = cached(db, sql);
    WriteResult out;
    out.rowsAffected = st.bindArgs(args).run();
    out.insertId = st.lastInsertId();
    return out;
}

QVariant scalarCached(const QSqlDatabase& db, const QString& sql, const QVariantList& args)
{
    Statement& st = cached(db, sql);
    QVariant out = st.bindArgs(args).next() ? st.value(0) : QVariant();
    st.reset();
    return out;
}

QSqlQuery execNamed(const QSqlDatabase& db, const QString& sql, const QVariantMap& args)
{
    QSqlQuery q = prepare(db, sql);
    for (auto it = args.cbegin(); it != args.cend(); ++it)
        q.bindValue(it.key().startsWith(u':') ? it.key() : u':' + it.key(), bindable(it.value()));
    run(q, sql);
    return q;
}

QVariant scalar(const QSqlDatabase& db, const QString& sql, const QVariantList& args)
{
    QSqlQuery q = exec(db, sql, args);
    return q.next() ? q.value(0) : QVariant();
}

void execScript(const QSqlDatabase& db, const QString& script)
{
    // Statements end with ';' at the end of a line; comments start with "--".
    QString current;
    const auto lines = script.split(u'\n');
    for (const QString& rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QStringLiteral("--")))
            continue;
        current += rawLine + u'\n';
        if (line.endsWith(u';')) {
            QSqlQuery q(db);
            if (!q.exec(current))
                throw DbError(errorText(q.lastError()), current);
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty()) {
        QSqlQuery q(db);
        if (!q.exec(current))
            throw DbError(errorText(q.lastError()), current);
    }
}

bool tableExists(const QSqlDatabase& db, const QString& table)
{
    return scalar(db, QStringLiteral("select count(*) from sqlite_master where type='table' and name=:v0 collate nocase"),
                  {table}).toInt() > 0;
}

QStringList columnNames(const QSqlDatabase& db, const QString& table)
{
    QStringList names;
    QSqlQuery q = exec(db, QStringLiteral("select name from pragma_table_info(:v0)"), {table});
    while (q.next())
        names << q.value(0).toString();
    return names;
}

bool columnExists(const QSqlDatabase& db, const QString& table, const QString& column)
{
    return columnNames(db, table).contains(column, Qt::CaseInsensitive);
}

namespace {

// A page cache of a sixth of the file (2 to 80 MB) and no memory map: this connection lives as
// long as the set is open, and every page of a map it once read would stay in the process's
// resident memory (most of a large set after a few windows). A sixth holds what the period
// movement over a large set's whole life reads (catalogue, stock and monthly totals): with less,
// every repeat reads every page again. The log is copied back into the
// file once it holds a sixteenth of it (1,000 to 8,192 pages): a page that every posting changes is written
// back once per copy, not once per few postings.
void sizeCaches(const QSqlDatabase& db, qint64 fileBytes)
{
    const qint64 cacheKiB = std::clamp<qint64>(fileBytes / 6, qint64(2) << 20, qint64(80) << 20) / 1024;
    exec(db, QStringLiteral("pragma cache_size=-%1").arg(cacheKiB));
    scalar(db, QStringLiteral("pragma mmap_size=0"));
    scalar(db, QStringLiteral("pragma wal_autocheckpoint=%1").arg(std::clamp<qint64>(fileBytes / 4096 / 16, 1000, 8192)));
}

// The leading number of a sqlite_stat1 row: the rows of the table when it was analyzed.
qint64 statRows(const QString& stat) { return stat.section(u' ', 0, 0).toLongLong(); }

constexpr qint64 kSmall = 1000;      // tables below this many rows are left without statistics
constexpr qint64 kSample = 1000;     // rows an analysis reads of each index
constexpr int kDistinctWalk = 5000;  // leading values walked at most when counting them
constexpr qint64 kFewValues = 10;    // rows per leading value above which a sample met few values
constexpr qint64 kCountedValues = 64; // leading values few enough to count the rows of each

QString quoted(const QString& name) { return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"'; }

// The distinct values of a column, walked one value to the next along an index that leads with
// it (a seek each, NULL counted as one value); -1 when there are more than kDistinctWalk.
qint64 distinctValues(const QSqlDatabase& db, const QString& table, const QString& column)
{
    const QString t = quoted(table);
    const QString c = quoted(column);
    const qint64 n = scalar(db, QStringLiteral("with recursive k(v) as (select min(%2) from %1 union all "
                                               "select (select min(%2) from %1 where %2>k.v) from k where k.v is not null "
                                               "limit %3) select count(v) from k")
                                    .arg(t, c)
                                    .arg(kDistinctWalk + 1))
                         .toLongLong();
    if (n > kDistinctWalk)
        return -1;
    return n + (scalar(db, QStringLiteral("select 1 from %1 where %2 is null limit 1").arg(t, c)).isValid() ? 1 : 0);
}

// The rows per value of an index's leading column as the planner should take them; 0 when there
// are more values than walked. Where the values are few (document kinds, warehouses), the rows of
// the middle value, counted: kinds differ a hundredfold in size and a list asks for some of them,
// so the mean, made by the large kinds, would steer a small kind's list off the kind's index.
// Otherwise the mean over the whole index.
qint64 rowsPerValue(const QSqlDatabase& db, const QString& table, const QString& column, qint64 rows)
{
    const qint64 distinct = distinctValues(db, table, column);
    if (distinct <= 0)
        return 0;
    if (distinct > kCountedValues)
        return (rows + distinct - 1) / distinct;
    std::vector<qint64> sizes;
    QSqlQuery q = exec(db, QStringLiteral("select count(*) from %1 group by %2").arg(quoted(table), quoted(column)));
    while (q.next())
        sizes.push_back(q.value(0).toLongLong());
    if (sizes.empty())
        return 0;
    std::sort(sizes.begin(), sizes.end());
    return sizes[(sizes.size() - 1) / 2];
}

// A sampled analysis reads the first rows of each index in its order, so an index that leads
// with a document kind looks as if each kind held about as many rows as the sample, and each
// index guesses the table's size on its own. The figures of the table's full indexes are set to
// what the planner needs: the table's rows, and the rows per leading value counted over the
// whole index (rowsPerValue); a later figure never exceeds the one before it. Partial indexes
// keep theirs.
void correctFigures(const QSqlDatabase& db, const QString& table, qint64 rows)
{
    struct Figures {
        QString index;
        QStringList words;
    };
    std::vector<Figures> all;
    {
        QSqlQuery q = exec(db, QStringLiteral("select s.idx,s.stat from sqlite_stat1 s left join pragma_index_list(:v0) l "
                                              "on l.name=s.idx where s.tbl=:v0 collate nocase and ifnull(l.partial,0)=0"),
                           {table});
        while (q.next())
            all.push_back({q.value(0).toString(), q.value(1).toString().split(u' ', Qt::SkipEmptyParts)});
    }
    QHash<QString, qint64> perValue; // leading column -> rows per value
    for (Figures& f : all) {
        if (f.words.isEmpty())
            continue;
        f.words[0] = QString::number(rows);
        if (f.index.isEmpty()) {
            exec(db, QStringLiteral("update sqlite_stat1 set stat=:v1 where tbl=:v0 and idx is null"), {table, f.words.join(u' ')});
            continue;
        }
        QSqlQuery q = exec(db, QStringLiteral("select cid,name from pragma_index_xinfo(:v0) where seqno=0"), {f.index});
        // Where the sample met many leading values its figure stands; few, and they are counted.
        if (f.words.size() > 1 && f.words[1].toLongLong() > kFewValues && q.next() && q.value(0).toInt() >= 0) {
            const QString column = q.value(1).toString();
            if (!perValue.contains(column))
                perValue.insert(column, rowsPerValue(db, table, column, rows));
            if (const qint64 n = perValue.value(column); n > 0)
                f.words[1] = QString::number(n);
            else // more values than walked: at most rows / kDistinctWalk each
                f.words[1] = QString::number(std::clamp<qint64>(f.words[1].toLongLong(), 1, (rows + kDistinctWalk - 1) / kDistinctWalk));
        }
        qint64 before = rows;
        for (qsizetype i = 1; i < f.words.size(); ++i) {
            bool number = false;
            const qint64 v = f.words[i].toLongLong(&number);
            if (!number)
                break;
            before = std::clamp<qint64>(v, 1, std::max<qint64>(1, before));
            f.words[i] = QString::number(before);
        }
        exec(db, QStringLiteral("update sqlite_stat1 set stat=:v2 where tbl=:v0 and idx=:v1"), {table, f.index, f.words.join(u' ')});
    }
}

} // namespace

void keepStatistics(const QSqlDatabase& db)
{
    try {
        exec(db, QStringLiteral("pragma analysis_limit=%1").arg(kSample));
        struct Analyzed {
            qint64 rows = 0;
            QSet<QString> indexes;   // lower-case names of the indexes with a row
            QSet<qint64> fullRows;   // the row counts the full indexes' rows give
            bool saturated = false;  // a full index's leading figure is the sample's size
        };
        QHash<QString, Analyzed> analyzed; // lower-case table name
        if (tableExists(db, QStringLiteral("sqlite_stat1"))) {
            QSqlQuery q = exec(db, QStringLiteral("select s.tbl,s.idx,s.stat,ifnull(l.partial,0) from sqlite_stat1 s "
                                                  "left join pragma_index_list(s.tbl) l on l.name=s.idx"));
            while (q.next()) {
                Analyzed& a = analyzed[q.value(0).toString().toLower()];
                const QString stat = q.value(2).toString();
                a.rows = std::max(a.rows, statRows(stat));
                if (q.value(1).isNull())
                    continue;
                a.indexes.insert(q.value(1).toString().toLower());
                if (q.value(3).toInt() == 0) {
                    a.fullRows.insert(statRows(stat));
                    a.saturated = a.saturated || stat.section(u' ', 1, 1).toLongLong() == kSample + 1;
                }
            }
        }
        struct Work {
            QString table;
            qint64 rows = -1;        // counted, or -1
            bool whole = false;      // analyze the table
            QStringList indexes;     // else analyze these alone (made since)
            bool figures = false;    // else correct the figures of an earlier sample
        };
        std::vector<Work> work;
        std::vector<QString> keyed; // tables without rowid, analyzed before
        const auto count = [&db](const QString& table) {
            return scalar(db, QStringLiteral("select count(*) from %1").arg(quoted(table))).toLongLong();
        };
        {
            // The figures of a table without rowid's key go under the table's name.
            QSqlQuery q = exec(db, QStringLiteral("select m.name,(select group_concat(case when l.origin='pk' and "
                                                  "m.sql like '%WITHOUT ROWID%' then m.name else l.name end,char(1)) "
                                                  "from pragma_index_list(m.name) l),m.sql like '%WITHOUT ROWID%' "
                                                  "from sqlite_master m where m.type='table' and m.name not like 'sqlite%'"));
            while (q.next()) {
                const QString table = q.value(0).toString();
                const bool rowid = !q.value(2).toBool();
                const auto it = analyzed.constFind(table.toLower());
                Work w;
                w.table = table;
                if (rowid) {
                    // The largest rowid bounds the row count at the cost of one seek; the rows
                    // are counted only where it says the table may have grown.
                    const qint64 top = scalar(db, QStringLiteral("select coalesce(max(rowid),0) from %1").arg(quoted(table))).toLongLong();
                    if (top < kSmall)
                        continue;
                    if (it != analyzed.constEnd() && top > 2 * it->rows && (w.rows = count(table)) < kSmall)
                        continue;
                    w.whole = it == analyzed.constEnd() || w.rows > 2 * it->rows;
                } else if (it == analyzed.constEnd()) {
                    // No cheap bound on the rows: counted once, and again only when another
                    // table has grown (below).
                    w.rows = count(table);
                    if (w.rows < kSmall)
                        continue;
                    w.whole = true;
                }
                if (!w.whole) {
                    // An index made since is analyzed alone (a partial index with no rows gains
                    // no figures, and costs nothing to look at again).
                    const QStringList indexes = q.value(1).toString().split(QChar(1), Qt::SkipEmptyParts);
                    for (const QString& index : indexes)
                        if (!it->indexes.contains(index.toLower()))
                            w.indexes << index;
                    // Figures of a sample never corrected (sets analyzed before): corrected
                    // without reading the table again.
                    w.figures = it->fullRows.size() > 1 || (it->saturated && it->rows > kSample);
                    if (w.indexes.isEmpty() && !w.figures) {
                        if (!rowid)
                            keyed.push_back(table);
                        continue;
                    }
                }
                work.push_back(w);
            }
        }
        // A table without rowid (the monthly totals) grows with the others.
        if (std::any_of(work.cbegin(), work.cend(), [](const Work& w) { return w.whole; })) {
            for (const QString& table : keyed) {
                Work w;
                w.table = table;
                w.rows = count(table);
                w.whole = w.rows >= kSmall && w.rows > 2 * analyzed.value(table.toLower()).rows;
                if (w.whole)
                    work.push_back(w);
            }
        }
        if (work.empty())
            return;
        Transaction tx(db); // one commit for all the figures
        for (Work& w : work) {
            if (w.whole) {
                exec(db, QStringLiteral("analyze %1").arg(quoted(w.table)));
            } else {
                const QString statRowsOf = QStringLiteral("select count(*) from sqlite_stat1 where tbl=:v0");
                const qint64 before = scalar(db, statRowsOf, {w.table}).toLongLong();
                for (const QString& index : std::as_const(w.indexes))
                    exec(db, QStringLiteral("analyze %1").arg(quoted(index)));
                if (!w.figures && scalar(db, statRowsOf, {w.table}).toLongLong() == before)
                    continue; // only empty partial indexes
            }
            if (w.rows < 0)
                w.rows = count(w.table);
            if (w.rows > kSample)
                correctFigures(db, w.table, w.rows);
            else if (!w.whole)
                exec(db, QStringLiteral("analyze %1").arg(quoted(w.table))); // small now: read whole
        }
        exec(db, QStringLiteral("analyze sqlite_schema")); // the planner reads the figures again
        tx.commit();
        tellListener(fileOf(db), FileEvent::FiguresChanged); // and so do the readers
    } catch (const DbError&) {
    }
}

namespace {

// Opens the file path under connectionName in the URI mode given ("rw", "rwc", "ro") and runs
// setUp on it; a connection that fails either is removed again. Throws DbError.
template <class SetUp>
QSqlDatabase openFile(const QString& connectionName, const QString& path, const QString& mode,
                      const QString& password, SetUp setUp)
{
    closeConnection(connectionName);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    QUrl url = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    url.setQuery(QStringLiteral("mode=") + mode);
    db.setDatabaseName(url.toString(QUrl::FullyEncoded));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    db.setPassword(password);
    if (!db.open()) {
        const QString text = errorText(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw DbError(text);
    }
    try {
        setUp(db);
    } catch (...) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw;
    }
    return db;
}

} // namespace

QSqlDatabase openSqlite(const QString& connectionName, const QString& path, bool create, const QString& password)
{
    // A URI with mode=rw keeps SQLite from creating a missing file.
    return openFile(connectionName, path, create ? QStringLiteral("rwc") : QStringLiteral("rw"), password,
                    [&path](const QSqlDatabase& db) {
                        // Reading the schema fails at once on a file that is not a database.
                        scalar(db, QStringLiteral("select count(*) from sqlite_master"));
                        scalar(db, QStringLiteral("pragma journal_mode=WAL"));
                        registerFunctions(db);
                        exec(db, QStringLiteral("pragma synchronous=FULL"));
                        sizeCaches(db, QFileInfo(path).size());
                    });
}

QString fileOf(const QSqlDatabase& db)
{
    sqlite3* h = db.isOpen() ? handleOf(db) : nullptr;
    const char* file = h ? sqlite3_db_filename(h, "main") : nullptr;
    return file ? QString::fromUtf8(file) : QString();
}

QSqlDatabase openReader(const QString& connectionName, const QString& path)
{
    QSqlDatabase opened = openFile(connectionName, path, QStringLiteral("ro"), {}, [](const QSqlDatabase& db) {
        registerFunctions(db);
        // No map of the file and a page cache of at most 2 MB: a reader keeps its connection
        // between reads (BackgroundRead), and every page a map once touched would count in the
        // process's resident memory while the map lasts (most of a large set). A read and its
        // parts alongside run on up to four readers, each mostly scanning once what it reads: a
        // larger cache takes fresh memory for every page read (costlier than reading it again
        // from the system's file cache; 8 MB made the first read of a process 30-100 ms slower on
        // a large set) and holds it while the readers wait.
        exec(db, QStringLiteral("pragma cache_size=-2048"));
        scalar(db, QStringLiteral("pragma mmap_size=0"));
        exec(db, QStringLiteral("pragma query_only=1"));
    });
    std::lock_guard lock(connectionMapsMutex());
    readerNames().insert(connectionName);
    return opened;
}

void closeConnection(const QString& connectionName)
{
    takeEntry(statementCache(), connectionName);
    dropCached(connectionName);
    bool reader;
    {
        std::lock_guard lock(connectionMapsMutex());
        reader = readerNames().remove(connectionName);
    }
    if (!QSqlDatabase::contains(connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (db.isOpen()) {
            if (!reader)
                tellListener(fileOf(db), FileEvent::Closing); // no reader outlives its set
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connectionName);
    takeEntry(txStates(), connectionName);
}

bool inTransaction(const QSqlDatabase& db)
{
    std::lock_guard lock(connectionMapsMutex());
    const auto it = txStates().find(db.connectionName());
    return it != txStates().end() && it->second.depth > 0;
}

void setFileListener(std::function<void(const QString&, FileEvent)> listener)
{
    fileListener() = std::move(listener);
}

void setAfterCommitErrorHandler(std::function<void(const QString&)> handler)
{
    afterCommitHandler() = std::move(handler);
}

void requireTransaction(const QSqlDatabase& db, const char* writer)
{
    if (!inTransaction(db))
        throw DbError(QStringLiteral("%1 必须在事务中调用").arg(QString::fromUtf8(writer)));
}

void Transaction::onCommit(std::function<void()> work)
{
    if (m_done)
        throw DbError(QStringLiteral("事务已结束"));
    txStateOf(m_db.connectionName()).afterCommit.push_back(std::move(work));
}

void onCommit(const QSqlDatabase& db, std::function<void()> work)
{
    requireTransaction(db, "onCommit");
    txStateOf(db.connectionName()).afterCommit.push_back(std::move(work));
}

void afterCommit(const QSqlDatabase& db, std::function<void()> work)
{
    if (inTransaction(db))
        onCommit(db, std::move(work));
    else
        runCommitted(work);
}

Transaction::Transaction(const QSqlDatabase& db) : m_db(db)
{
    TxState& st = txStateOf(db.connectionName());
    if (st.depth > 0) {
        m_joined = true;
        ++st.depth;
        return;
    }
    QString error;
    if (!runControl(m_db, "BEGIN IMMEDIATE", &error))
        throw DbError(error, QStringLiteral("BEGIN IMMEDIATE"));
    st.depth = 1;
    st.failed = false;
}

Transaction::~Transaction()
{
    if (!m_done)
        rollback();
}

void Transaction::commit()
{
    if (m_done)
        return;
    TxState& st = txStateOf(m_db.connectionName());
    if (m_joined) {
        m_done = true;
        --st.depth;
        return;
    }
    if (st.failed) {
        rollback();
        throw DbError(QStringLiteral("事务中的某一步已失败，全部操作已撤销"));
    }
    QString error;
    if (!runControl(m_db, "COMMIT", &error)) {
        rollback();
        throw DbError(error, QStringLiteral("COMMIT"));
    }
    m_done = true;
    st.depth = 0;
    // The books are committed: what waits for that runs now, in order. A throwing callback
    // cannot undo the commit, and the caller must not take it for a failed save: it goes to the
    // after-commit handler and the rest still run.
    std::vector<std::function<void()>> work;
    work.swap(st.afterCommit);
    for (auto& w : work)
        runCommitted(w);
}

void Transaction::rollback()
{
    if (m_done)
        return;
    m_done = true;
    TxState& st = txStateOf(m_db.connectionName());
    if (m_joined) {
        --st.depth;
        st.failed = true;
        return;
    }
    QString ignored;
    runControl(m_db, "ROLLBACK", &ignored);
    st.depth = 0;
    st.failed = false;
    st.afterCommit.clear();
}

} // namespace db
