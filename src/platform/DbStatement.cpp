#include "platform/DbStatement.h"

#include <QSqlDriver>

#include <sqlite3.h>

#include <cstdlib>

namespace db {

sqlite3* handleOf(const QSqlDatabase& db)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

namespace {

} // namespace

Statement::Statement(const QSqlDatabase& db, const char* sql) : m_db(handleOf(db)), m_sql(sql)
{
    prepare(sql, -1);
}

Statement::Statement(const QSqlDatabase& db, const QString& sql, const QVariantList& args)
    : m_text(sql.toUtf8()), m_db(handleOf(db)), m_sql(m_text.constData())
{
    prepare(m_text.constData(), int(m_text.size()));
    for (int p = 1; p <= sqlite3_bind_parameter_count(m_stmt); ++p) {
        const char* name = sqlite3_bind_parameter_name(m_stmt, p);
        int n = p - 1;
        if (name && name[0] == ':' && (name[1] == 'v' || name[1] == 'V'))
            n = std::atoi(name + 2);
        if (n >= 0 && n < args.size())
            bind(p, args.at(n));
        else
            bindNull(p);
    }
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

double Statement::real(int col) const { return sqlite3_column_double(m_stmt, col); }

qint64 Statement::integer(int col) const { return sqlite3_column_int64(m_stmt, col); }

QString Statement::text(int col) const
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, col)) : QString();
}

QByteArray Statement::utf8(int col) const
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
    return p ? QByteArray(p, sqlite3_column_bytes(m_stmt, col)) : QByteArray();
}

QByteArrayView Statement::view(int col) const
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
    return p ? QByteArrayView(p, sqlite3_column_bytes(m_stmt, col)) : QByteArrayView();
}

bool Statement::isNull(int col) const { return sqlite3_column_type(m_stmt, col) == SQLITE_NULL; }

qint64 Statement::lastInsertId() const { return sqlite3_last_insert_rowid(m_db); }

} // namespace db
