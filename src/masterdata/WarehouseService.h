#pragma once
// Warehouses (WareBasic): adding (granted to every operator at once), renaming through every
// table that keeps the name, deleting. Ids are the creation time "hhmmss", kept unique.
#include "masterdata/RegisterCommon.h"
#include "platform/DbColumn.h"

#include <QTime>

namespace masterdata {

struct WarehouseOutcome : Outcome {
    QString id; // the new warehouse's id
};

// Adds a warehouse named name.trimmed() with the first free id from now on, and a U_Ware row
// for every operator, in one transaction. A database failure throws db::DbError.
WarehouseOutcome addWarehouse(const QSqlDatabase& db, const QString& name, const QTime& now);

// Renames the warehouse with id and replaces its old name everywhere it is kept, in one
// transaction; runs also when the name did not change.
Outcome renameWarehouse(const QSqlDatabase& db, const QString& id, const QString& name);

// Refused while a stock row, movement, document or workshop row names it; otherwise the
// warehouse and its U_Ware rows go in one transaction.
Outcome deleteWarehouse(const QSqlDatabase& db, const QString& id);
// The register's list: id, W_Name.
void warehouseList(db::RowSink& into, const QSqlDatabase& db);
// Every warehouse in table order: id and W_Name.
QList<db::CodeName> warehouses(const QSqlDatabase& db);
// The refusal deleteWarehouse would give, without deleting (asked before the question).
Outcome warehouseDeletable(const QSqlDatabase& db, const QString& id);

// now as "hhmmss", or the next later second of the day (wrapping at midnight) that no
// warehouse uses; empty when all 86,400 are taken.
QString freeWarehouseId(const QSqlDatabase& db, const QTime& now);

} // namespace masterdata
