#pragma once
// A statement on the connection's own sqlite3 handle, prepared once and run many times: for loops
// over thousands of rows, where binding and reading through QVariant would cost more than the
// statement. Parameters are positional (?1, ?2 ...), columns read by index from 0; a statement
// built at run time takes its values as db::exec does (:v0, :v1 ...). Any failure throws DbError
// with SQLite's text; the statement is finalized by the destructor.
//
// db::cached hands out the connection's own copy of a statement, prepared on its first use and
// kept until db::closeConnection: the posting paths run the same few statements for every line.
#include "platform/Db.h"
#include "platform/Money.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariantList>

#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

// The SQLite handle under an open Qt connection; null when the connection is not SQLite.
sqlite3* handleOf(const QSqlDatabase& db);

class Statement {
public:
    // sql must outlive the statement (a literal).
    Statement(const QSqlDatabase& db, const char* sql);
    // A statement text made at run time, kept here; args bind :v0, :v1 ... by their number (a
    // parameter of another name takes the value at its position), a missing value binds NULL.
    Statement(const QSqlDatabase& db, const QString& sql, const QVariantList& args = {});
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // A text never binds as NULL: a null QString binds ''.
    Statement& bind(int i, const QString& text);
    Statement& bind(int i, const QByteArray& utf8);
    Statement& bind(int i, double v);
    Statement& bind(int i, qint64 v);
    Statement& bindNull(int i);
    // Integers and booleans as integers, doubles as reals, a null value as NULL, the rest as text.
    Statement& bind(int i, const QVariant& v);
    // Binds every parameter as db::exec does: :vN takes args[N] (a parameter of another name the
    // value at its position), a missing value NULL.
    Statement& bindArgs(const QVariantList& args);

    // Steps once: true with a row to read, false when done (call reset() before binding again).
    bool next();
    // Runs a statement to its end and resets it; returns the rows it changed.
    int run();
    void reset();

    double real(int col) const;
    qint64 integer(int col) const;
    QString text(int col) const;
    // The column's UTF-8 bytes, valid until the next step or reset.
    QByteArray utf8(int col) const;
    // The same bytes without a copy, valid until the next step or reset; NULL gives a null view.
    QByteArrayView view(int col) const;
    bool isNull(int col) const;
    // The column as Qt's SQLite driver gives it: qlonglong, double, QString or QByteArray; NULL
    // is a null QString (valid, so that a row with a NULL tells apart from no row).
    QVariant value(int col) const;
    // Rows changed by the last run() or step of this connection.
    int changes() const;
    qint64 lastInsertId() const;

private:
    [[noreturn]] void fail() const;
    void prepare(const char* sql, int bytes);
    void mapArgs();
    std::vector<int> m_arg; // per parameter, the index of its value in a bindArgs list
    QByteArray m_text; // the text of a statement made at run time
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    const char* m_sql;
};

// The connection's kept statement for sql, reset and ready to bind; prepared on first use. It
// lives until closeConnection(db.connectionName()) and must not be held past it. A statement that
// failed is reset by its next use.
Statement& cached(const QSqlDatabase& db, const QString& sql);
// Finalizes the statements kept for a connection; closeConnection calls it before closing.
void dropCached(const QString& connectionName);

// round(v,4) as the database gives it, as Fixed4: away from half a unit the scaled value rounds
// as the database's text of it does; near half a unit (or at ten million or more) the database's
// own text of the value decides, as its round() reads it back. For sums made in C++ that must
// equal a statement's round(sum(...),4).
money::Fixed4 sqlRounded4(double v);
// round(v,4) as the database gives it, as the very double, for |v| < 100,000 (beyond, leave it to
// the statement): sqlRounded4's value, a negative one that rounds to nothing being -0.
double sqlRound4(double v);

} // namespace db
