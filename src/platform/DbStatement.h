#pragma once
// A statement on the connection's own sqlite3 handle, prepared once and run many times: for loops
// over thousands of rows, where binding and reading through QVariant would cost more than the
// statement. Parameters are positional (?1, ?2 ...), columns read by index from 0; a statement
// built at run time takes its values as db::exec does (:v0, :v1 ...). Any failure throws DbError
// with SQLite's text; the statement is finalized by the destructor.
#include "platform/Db.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariantList>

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
    qint64 lastInsertId() const;

private:
    [[noreturn]] void fail() const;
    void prepare(const char* sql, int bytes);
    QByteArray m_text; // the text of a statement made at run time
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    const char* m_sql;
};

} // namespace db
