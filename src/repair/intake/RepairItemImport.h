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
// name, hours and fee from their cells (an empty cell 0), no commission, the remark as read.
// The row fails naming the field on a code or name holding a control character, a text wider
// than the register allows, an hours or fee cell that is not empty and no number (a word, an
// error value of the sheet, a number beyond what an entry may hold or one that rounds to 0) and figures the register refuses (checkItemFigures); a code already
// on record (in any letter case) fails naming the row and that code.
imports::RowResult importRepairItemRow(const QSqlDatabase& db, const imports::Row& row);

// The operation-log line "导入维修项目；" + the import's totals.
void logItemImport(const ledger::Context& ctx, const imports::Summary& s);

} // namespace repairintake
