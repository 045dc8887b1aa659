/*
 * Runs one SQL statement directly on the SQLite connection behind a QSqlDatabase and hands out its
 * column values without QVariant. The constructor prepares the statement and binds the arguments,
 * next() steps it, and the readers take values from the row it stopped on, so next() must have
 * returned true before a reader is called. The destructor finalizes the statement.
 */
#include "inventory/RawRows.h"

#include "platform/Db.h"

#include <QSqlDriver>
#include <sqlite3.h>

#include <cstring>

namespace inventory::detail {

namespace {

sqlite3* handleOf(const QSqlDatabase& db)
{
    const QVariant h = db.isOpen() && db.driver() ? db.driver()->handle() : QVariant();
    // The type name is checked first because the cast below trusts it: the variant stores a
    // sqlite3*, so constData() points at that pointer.
    if (!h.isValid() || std::strcmp(h.typeName(), "sqlite3*") != 0)
        throw db::DbError(QStringLiteral("no SQLite connection"));
    return *static_cast<sqlite3* const*>(h.constData());
}

QString lastError(sqlite3* h) { return QString::fromUtf8(sqlite3_errmsg(h)); }

} // namespace

RawRows::RawRows(const QSqlDatabase& db, const QString& sql, const QVariantList& args) : m_sql(sql)
{
    sqlite3* h = handleOf(db);
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &m_st, nullptr) != SQLITE_OK) {
        const QString e = lastError(h);
        // A constructor that throws never reaches its destructor, so the statement is finalized
        // here and on a failed bind.
        sqlite3_finalize(m_st);
        m_st = nullptr;
        throw db::DbError(e, sql);
    }
    for (int i = 0; i < args.size(); ++i) {
        const int at = sqlite3_bind_parameter_index(m_st, QByteArray(":v" + QByteArray::number(i)).constData());
        // Index 0 means the SQL doesn't use this :vN; the argument is skipped.
        if (at == 0)
            continue;
        const QVariant& v = args[i];
        int rc = SQLITE_OK;
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Bool:
        case QMetaType::UInt:
            rc = sqlite3_bind_int64(m_st, at, v.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(m_st, at, v.toDouble());
            break;
        default:
            if (v.isNull()) {
                rc = sqlite3_bind_null(m_st, at);
            } else {
                const QByteArray b = v.toString().toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, since b is gone after this block.
                rc = sqlite3_bind_text(m_st, at, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            }
            break;
        }
        if (rc != SQLITE_OK) {
            const QString e = lastError(h);
            sqlite3_finalize(m_st);
            m_st = nullptr;
            throw db::DbError(e, sql);
        }
    }
}

RawRows::~RawRows() { sqlite3_finalize(m_st); }

bool RawRows::next()
{
    const int rc = sqlite3_step(m_st);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw db::DbError(lastError(sqlite3_db_handle(m_st)), m_sql);
}

QByteArrayView RawRows::utf8(int c) const
{
    // The text is fetched before its length, so that sqlite3_column_bytes counts the UTF-8 form.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_st, c));
    return p ? QByteArrayView(p, sqlite3_column_bytes(m_st, c)) : QByteArrayView();
}

double RawRows::real(int c) const { return sqlite3_column_double(m_st, c); }

qint64 RawRows::integer(int c) const { return sqlite3_column_int64(m_st, c); }

} // namespace inventory::detail
