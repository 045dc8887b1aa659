#pragma once
// Repair items imported from the first worksheet of a workbook: the fields of the mapping and
// the row importer the shared import runner hands each sheet row to (one transaction a row).
#include "core/ledger/Context.h"
#include "masterdata/ImportRunner.h"

#include <QStringList>

namespace repairintake {

// The fields of the mapping grid, in its row order.
enum ItemImportField { ICode, IName, IHours, IFee, IRemark };
// "维修代码", "维修名称", "标准工时", "每工时收费", "备注".
const QStringList& itemImportFieldTitles();

// One sheet row in a transaction of its own: code and name trimmed, the short name from the
// name, hours and fee from the cell's text when it reads as a number (else 0), no commission,
// the remark as read. A text wider than the register allows, an error value of the sheet
// ("#DIV/0!") or a number beyond what an entry may hold fails the row naming the field; a code
// already there fails on the table's key with the database's text.
imports::RowResult importRepairItemRow(const QSqlDatabase& db, const imports::Row& row);

// The operation-log line "导入维修项目；" + the import's totals.
void logItemImport(const ledger::Context& ctx, const imports::Summary& s);

} // namespace repairintake
