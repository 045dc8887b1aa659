#pragma once
// Where a service puts the rows of a list it reads: the list grids (and their row models) take
// them, so a window asks a service to fill a list and never holds the statement itself.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

namespace db {

class RowSink {
public:
    // Replaces what the sink holds by every row of sql run on db (args bind :v0, :v1, ...).
    // Throws DbError; the sink then keeps what it held.
    virtual void loadRows(const QSqlDatabase& db, const QString& sql, const QVariantList& args) = 0;
    // Replaces what the sink holds by every row of an executed query and finishes the query.
    virtual void takeRows(QSqlQuery& executed) = 0;

protected:
    ~RowSink() = default;
};

} // namespace db
