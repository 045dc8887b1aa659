#pragma once
// The grid loader: the one place where the rows a grid shows are read from a statement, run here
// on an SQLite connection or executed by a service and handed over (db::RowSink). Rows come out
// packed as SQLite gives them (ColumnStore.h); large results of unchanged data are kept for reuse
// (KeptRows.h).
#include "platform/RowSink.h"

#include <QList>
#include <QStringList>
#include <QVariantList>
#include <memory>

namespace grid {

struct ColumnStore;

struct ReadRows {
    QStringList fields;
    std::shared_ptr<const ColumnStore> packed; // the rows as SQLite gave them; null when none or in values
    QList<QVariantList> values;                // the rows, where the query was not read packed
};

// Every row of an executed query; the query is finished afterwards.
ReadRows readExecuted(QSqlQuery& query);
// Every row of sql run through the SQLite handle of db (args bind :v0, :v1, ...; a missing one
// binds NULL, a null text ''), with lookup's column read as names (see db::Lookup). Values come
// out as the Qt driver gives them. Throws db::DbError.
ReadRows readStatement(const QSqlDatabase& db, const QString& sql, const QVariantList& args, const db::Lookup& lookup);

} // namespace grid
