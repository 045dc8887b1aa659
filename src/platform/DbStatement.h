#pragma once
// A statement on the connection's own sqlite3 handle, prepared once and run many times: for loops
// over thousands of rows, where binding and reading through QVariant would cost more than the
// statement. Parameters are positional (?1, ?2 ...), columns read by index from 0. Any failure
// throws DbError with SQLite's text; the statement is finalized by the destructor.
#include "platform/Db.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

class Statement {
public:
    Statement(const QSqlDatabase& db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // A text never binds as NULL: a null QString binds ''.
    Statement& bind(int i, const QString& text);
    Statement& bind(int i, const QByteArray& utf8);
    Statement& bind(int i, double v);
    Statement& bind(int i, qint64 v);
    Statement& bindNull(int i);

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
    // The same bytes without a copy, valid until the next step or reset.
    QByteArrayView view(int col) const;
    bool isNull(int col) const;
    qint64 lastInsertId() const;

private:
    [[noreturn]] void fail() const;
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    const char* m_sql;
};

} // namespace db
