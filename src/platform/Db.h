#pragma once
// Database access: positional binding, errors as exceptions, transactions that nest by joining.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <functional>
#include <stdexcept>

namespace db {

// Any failure of the database layer; text() is the driver's message.
class DbError : public std::runtime_error {
public:
    DbError(const QString& text, const QString& sql = {});
    const QString& text() const { return m_text; }
    const QString& sql() const { return m_sql; }

private:
    QString m_text;
    QString m_sql;
};

// Prepares sql, binds args to :v0, :v1, ... in order and executes it. A text argument is never
// NULL (a null QString binds as ''); pass QVariant() for NULL.
QSqlQuery exec(const QSqlDatabase& db, const QString& sql, const QVariantList& args = {});
// Same, binding by placeholder name (":P_ID" -> value).
QSqlQuery execNamed(const QSqlDatabase& db, const QString& sql, const QVariantMap& args);
// First column of the first row, or an invalid QVariant when there is no row.
QVariant scalar(const QSqlDatabase& db, const QString& sql, const QVariantList& args = {});
// Hot paths: the statement is prepared once per connection and kept until the connection is
// closed. execCached returns the kept query itself, valid until the next call with the same text
// on the connection: read what is needed and call finish() on it. writeCached runs a statement
// that returns no rows and finishes it; it gives the new row id and the rows affected.
QSqlQuery& execCached(const QSqlDatabase& db, const QString& sql, const QVariantList& args = {});
struct WriteResult {
    qint64 insertId = 0;
    int rowsAffected = 0;
};
WriteResult writeCached(const QSqlDatabase& db, const QString& sql, const QVariantList& args = {});
QVariant scalarCached(const QSqlDatabase& db, const QString& sql, const QVariantList& args = {});
// Runs several statements separated by ';' (no parameters); for DDL scripts.
void execScript(const QSqlDatabase& db, const QString& script);

bool tableExists(const QSqlDatabase& db, const QString& table);
bool columnExists(const QSqlDatabase& db, const QString& table, const QString& column);
QStringList columnNames(const QSqlDatabase& db, const QString& table);

// Opens an SQLite file under connectionName. When create is false a missing file is an error.
// Sets WAL journalling with synchronous=FULL and a busy timeout, and registers the text
// functions the program's SQL uses besides SQLite's own: val(), len(), mid().
// password is handed to the driver as the connection's password; SQLite files carry none.
QSqlDatabase openSqlite(const QString& connectionName, const QString& path, bool create = false,
                        const QString& password = {});
void closeConnection(const QString& connectionName);

// Brings the planner's statistics up to date where they are missing or stale: a table of 1,000
// rows or more is analyzed (on a bounded sample) when it has none or when it has grown more than
// twofold since, an index made since is analyzed alone; the sampled figures are then corrected
// (the table's true row count; rows per leading value counted over the whole index, the middle
// value's where the values are few). Cheap when nothing changed. Errors are ignored: statistics
// never stop the work they follow.
void keepStatistics(const QSqlDatabase& db);

// Rolls back unless commit() was called. A guard opened while the connection already has an
// open guard joins that transaction: its commit() does nothing and its rollback marks the
// outer transaction so that its commit fails.
class Transaction {
public:
    explicit Transaction(const QSqlDatabase& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();
    void rollback();
    bool joined() const { return m_joined; }
    // Runs work once the outermost transaction has committed; dropped if it rolls back.
    // A joined guard hands the work to the outer transaction.
    void onCommit(std::function<void()> work);

private:
    QSqlDatabase m_db;
    bool m_joined = false;
    bool m_done = false;
};

// True while a Transaction guard is open on the connection.
bool inTransaction(const QSqlDatabase& db);
// Throws DbError unless a Transaction guard is open: writers that must be part of a caller's
// transaction call this first instead of autocommitting.
void requireTransaction(const QSqlDatabase& db, const char* writer);
// Same as Transaction::onCommit, for code that holds only the connection.
void onCommit(const QSqlDatabase& db, std::function<void()> work);
// Work that follows the books written: at the commit while a transaction is open, else now. Either
// way an error it throws goes to the after-commit handler, not to the caller.
void afterCommit(const QSqlDatabase& db, std::function<void()> work);
// Where an error thrown by after-commit work goes (the commit itself stands and commit() does
// not throw for it). By default it is logged; the program shows it.
void setAfterCommitErrorHandler(std::function<void(const QString&)> handler);

} // namespace db
