#pragma once
// The grid loader: the one place where the rows a grid shows are read from a statement, the one
// a service describes (db::RowsQuery), run here on an SQLite connection. Rows come out packed as
// SQLite gives them (ColumnStore.h); large results of unchanged data are kept for reuse
// (KeptRows.h).
#include "platform/Money.h"
#include "platform/RowSink.h"

#include <QList>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace grid {

struct ColumnStore;

// The sum of a column's values as amounts, each as Fixed4::fromVariant reads what the grid's model
// gives for it; none when a value or the sum leaves what Fixed4 holds.
std::optional<money::Fixed4> sumOf(const ColumnStore& rows, int column);

struct ReadRows {
    QStringList fields;
    std::shared_ptr<const ColumnStore> packed; // the rows as SQLite gave them; null when none
    std::vector<std::pair<int, std::optional<money::Fixed4>>> sums; // by column: worked out beside the reading
};

// Sums the packed columns of the fields named (letters' case ignored) where the rows were read: a
// grid's footer shows them without going over its rows again.
void addSums(ReadRows& read, const QStringList& fields);

// Every row of query's statement run through the SQLite handle of db, with its lookup's column
// read as names (see db::Lookup). Values come out as the Qt driver gives them. Throws db::DbError.
ReadRows readStatement(const QSqlDatabase& db, const db::RowsQuery& query);

} // namespace grid
