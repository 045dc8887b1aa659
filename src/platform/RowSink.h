#pragma once
// Where a service puts the rows of a list it reads: the list grids (and their row models) take
// them, so a window asks a service to fill a list and never holds the statement itself.
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <utility>

namespace db {

// A result column of codes shown as the names a second statement gives them, as a left join on
// that statement's rows would show them, each code looked up while the rows are read in place of
// a search per row. Codes match as SQLite's NOCASE compares texts (ASCII letters in either case);
// a code the statement gives twice takes its first row's name; a cell that holds no text, or a
// code not found, reads NULL. Both statements read one snapshot of the set.
struct Lookup {
    QString column; // the result column of codes: it holds their names once read; empty: none
    QString sql;    // two columns: code, name
    bool operator==(const Lookup&) const = default;
};

// A list's read as a service describes it: a statement, its arguments (they bind :v0, :v1, ...;
// a missing one binds NULL, a null text '') and a lookup. Only the grid loader (grid/RowReader,
// widget-free) runs it; a window passes it on to its grid and never sees the statement.
class RowsQuery {
public:
    explicit RowsQuery(QString sql, QVariantList args = {}, Lookup lookup = {})
        : m_sql(std::move(sql)), m_args(std::move(args)), m_lookup(std::move(lookup))
    {
    }

private:
    friend struct RowsQueryText; // the grid loader's view of it
    QString m_sql;
    QVariantList m_args;
    Lookup m_lookup;
};

class RowSink {
public:
    // Replaces what the sink holds by every row of query read on db: on db itself, or on a
    // reader's connection to db's file while a read scope is open (grid/BackgroundRead.h). Throws
    // DbError; the sink then keeps what it held.
    virtual void loadRows(const QSqlDatabase& db, const RowsQuery& query) = 0;

protected:
    ~RowSink() = default;
};

} // namespace db
