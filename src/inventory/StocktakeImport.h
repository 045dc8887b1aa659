#pragma once
// Stocktake counts imported from the first worksheet of a workbook: the fields of the mapping and
// the row importer the shared import runner hands each sheet row to (one transaction a row).
#include "inventory/Stocktake.h"
#include "masterdata/ImportRunner.h"

namespace inventory::stocktake {

// The fields of the mapping grid, in its row order.
enum CountImportField { CCode, CCount };
// "配件编码", "盘点数量".
const QStringList& countImportFieldTitles();

// One sheet row as a line of the sheet, in a transaction of its own: the part whose Stock row in
// the sheet's warehouse has the trimmed code, at its stock and cost, counted as the cell says
// ("0" when empty). A count that is not a number or is negative, and a code without a Stock row
// in the warehouse, fail the row with the reason; nothing is written then.
imports::RowResult importCountRow(const ledger::Context& ctx, const Sheet& sheet, const imports::Row& row);

// "导入配件完成；导入成功N个，导入失败M个".
QString countImportTotals(const imports::Summary& s);

} // namespace inventory::stocktake
