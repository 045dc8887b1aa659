#include "platform/DbStatement.h"

#include <QSqlDriver>

#include <sqlite3.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace db {

sqlite3* handleOf(const QSqlDatabase& db)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

namespace {

// The statements kept per connection name, with the handle they were prepared on.
struct Kept {
    sqlite3* handle = nullptr;
    std::unordered_map<QString, std::unique_ptr<Statement>> statements;
    // The same statements found by the address of a literal's text (static data, never freed or
    // changed), so that the posting paths' long texts are not hashed at every run.
    std::unordered_map<const QChar*, Statement*> byLiteral;
};

// The text's address when it is a literal's static data (QStringLiteral), else null.
const QChar* literalText(const QString& sql)
{
    return sql.data_ptr().isMutable() ? nullptr : sql.constData();
}

std::unordered_map<QString, Kept>& keptStatements()
{
    static std::unordered_map<QString, Kept> kept;
    return kept;
}

// Connections live on more than one thread (the part search has its own): the map is guarded;
// a connection's entry and its statements are used by that connection's thread alone, and
// element references survive the map's rehashing.
std::mutex& keptMutex()
{
    static std::mutex m;
    return m;
}

} // namespace

Statement& cached(const QSqlDatabase& db, const QString& sql)
{
    Kept* keptEntry;
    {
        std::lock_guard lock(keptMutex());
        keptEntry = &keptStatements()[db.connectionName()];
    }
    Kept& kept = *keptEntry;
    sqlite3* const handle = handleOf(db);
    if (kept.handle != handle) {
        // The name now stands for another connection: what was prepared on the old one goes.
        kept.byLiteral.clear();
        kept.statements.clear();
        kept.handle = handle;
    }
    const QChar* literal = literalText(sql);
    if (literal) {
        if (const auto hit = kept.byLiteral.find(literal); hit != kept.byLiteral.end()) {
            hit->second->reset();
            return *hit->second;
        }
    }
    auto it = kept.statements.find(sql);
    if (it == kept.statements.end())
        it = kept.statements.emplace(sql, std::make_unique<Statement>(db, sql)).first;
    Statement& st = *it->second;
    if (literal)
        kept.byLiteral.emplace(literal, &st);
    st.reset();
    return st;
}

void dropCached(const QString& connectionName)
{
    std::unique_ptr<Kept> gone;
    {
        std::lock_guard lock(keptMutex());
        auto it = keptStatements().find(connectionName);
        if (it == keptStatements().end())
            return;
        gone = std::make_unique<Kept>(std::move(it->second));
        keptStatements().erase(it);
    }
    // The statements are finalized outside the lock.
}

Statement::Statement(const QSqlDatabase& db, const char* sql) : m_db(handleOf(db)), m_sql(sql)
{
    prepare(sql, -1);
}

Statement::Statement(const QSqlDatabase& db, const QString& sql, const QVariantList& args)
    : m_text(sql.toUtf8()), m_db(handleOf(db)), m_sql(m_text.constData())
{
    prepare(m_text.constData(), int(m_text.size()));
    mapArgs();
    bindArgs(args);
}

void Statement::mapArgs()
{
    const int count = sqlite3_bind_parameter_count(m_stmt);
    m_arg.resize(count);
    for (int p = 1; p <= count; ++p) {
        const char* name = sqlite3_bind_parameter_name(m_stmt, p);
        int n = p - 1;
        if (name && name[0] == ':' && (name[1] == 'v' || name[1] == 'V'))
            n = std::atoi(name + 2);
        m_arg[p - 1] = n;
    }
}

Statement& Statement::bindArgs(const QVariantList& args)
{
    if (m_arg.empty() && sqlite3_bind_parameter_count(m_stmt) > 0)
        mapArgs();
    for (int p = 1; p <= int(m_arg.size()); ++p) {
        const int n = m_arg[p - 1];
        if (n >= 0 && n < args.size())
            bind(p, args.at(n));
        else
            bindNull(p);
    }
    return *this;
}

void Statement::prepare(const char* sql, int bytes)
{
    if (!m_db)
        throw DbError(QStringLiteral("数据库连接未打开"), QString::fromUtf8(sql));
    if (sqlite3_prepare_v3(m_db, sql, bytes, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        fail();
    }
}

Statement::~Statement() { sqlite3_finalize(m_stmt); }

void Statement::fail() const
{
    throw DbError(QString::fromUtf8(sqlite3_errmsg(m_db)), QString::fromUtf8(m_sql));
}

Statement& Statement::bind(int i, const QString& text) { return bind(i, text.toUtf8()); }

Statement& Statement::bind(int i, const QByteArray& utf8)
{
    if (sqlite3_bind_text(m_stmt, i, utf8.constData() ? utf8.constData() : "", int(utf8.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        fail();
    return *this;
}

Statement& Statement::bind(int i, double v)
{
    if (sqlite3_bind_double(m_stmt, i, v) != SQLITE_OK)
        fail();
    return *this;
}

Statement& Statement::bind(int i, qint64 v)
{
    if (sqlite3_bind_int64(m_stmt, i, v) != SQLITE_OK)
        fail();
    return *this;
}

Statement& Statement::bindNull(int i)
{
    if (sqlite3_bind_null(m_stmt, i) != SQLITE_OK)
        fail();
    return *this;
}

Statement& Statement::bind(int i, const QVariant& v)
{
    if (v.isNull())
        return bindNull(i);
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        return bind(i, qint64(v.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        return bind(i, v.toDouble());
    case QMetaType::QByteArray:
        return bind(i, v.toByteArray());
    default:
        return bind(i, v.toString());
    }
}

bool Statement::next()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    const DbError e(QString::fromUtf8(sqlite3_errmsg(m_db)), QString::fromUtf8(m_sql));
    sqlite3_reset(m_stmt);
    throw e;
}

int Statement::run()
{
    while (next()) {
    }
    const int changed = sqlite3_changes(m_db);
    sqlite3_reset(m_stmt);
    return changed;
}

void Statement::reset() { sqlite3_reset(m_stmt); }

// The cells are read through the row's values: the column calls take the connection's lock and
// check for a failed allocation on every call, which costs as much as a cell on a long read. A
// statement is used on the thread that owns its connection alone.
namespace {
sqlite3_value* cellOf(sqlite3_stmt* st, int col) { return sqlite3_column_value(st, col); }
} // namespace

double Statement::real(int col) const { return sqlite3_value_double(cellOf(m_stmt, col)); }

qint64 Statement::integer(int col) const { return sqlite3_value_int64(cellOf(m_stmt, col)); }

QString Statement::text(int col) const
{
    sqlite3_value* v = cellOf(m_stmt, col);
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

QByteArray Statement::utf8(int col) const
{
    sqlite3_value* v = cellOf(m_stmt, col);
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? QByteArray(p, sqlite3_value_bytes(v)) : QByteArray();
}

QByteArrayView Statement::view(int col) const
{
    sqlite3_value* v = cellOf(m_stmt, col);
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? QByteArrayView(p, sqlite3_value_bytes(v)) : QByteArrayView();
}

bool Statement::isNull(int col) const { return sqlite3_value_type(cellOf(m_stmt, col)) == SQLITE_NULL; }

QVariant Statement::value(int col) const
{
    switch (sqlite3_column_type(m_stmt, col)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(m_stmt, col)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, col));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(m_stmt, col)),
                                   sqlite3_column_bytes(m_stmt, col)));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    default:
        return QVariant(text(col));
    }
}

int Statement::changes() const { return sqlite3_changes(m_db); }

qint64 Statement::lastInsertId() const { return sqlite3_last_insert_rowid(m_db); }

money::Fixed4 sqlRounded4(double v)
{
    const double scaled = v * double(money::Fixed4::kScale);
    if (std::fabs(scaled) < 1e10) {
        const double fraction = std::fabs(scaled - std::trunc(scaled));
        if (std::fabs(fraction - 0.5) > 0.01)
            return money::Fixed4::fromUnits(std::llround(scaled));
    }
    char* text = sqlite3_mprintf("%.*f", 4, v);
    const double r = text ? std::strtod(text, nullptr) : v;
    sqlite3_free(text);
    return money::Fixed4::fromDouble(r);
}

double sqlRound4(double v)
{
    const double r = sqlRounded4(v).toDouble();
    return r == 0 && v < 0 ? -0.0 : r;
}

} // namespace db
