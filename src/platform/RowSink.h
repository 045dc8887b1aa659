#pragma once
// Where a service puts the rows of a list it reads: the list grids (and their row models) take
// them, so a window asks a service to fill a list and never holds the statement itself.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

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

class RowSink {
public:
    // Replaces what the sink holds by every row of sql run on db (args bind :v0, :v1, ...), with
    // lookup's column read as names. Throws DbError; the sink then keeps what it held.
    virtual void loadRows(const QSqlDatabase& db, const QString& sql, const QVariantList& args,
                          const Lookup& lookup = {})
        = 0;
    // Replaces what the sink holds by every row of an executed query and finishes the query.
    virtual void takeRows(QSqlQuery& executed) = 0;

protected:
    ~RowSink() = default;
};

} // namespace db
