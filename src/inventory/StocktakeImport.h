#pragma once
// Stocktake counts imported from the first worksheet of a workbook: the fields of the mapping and
// the row importer the shared import runner hands each sheet row to (one transaction a row).
#include "inventory/Stocktake.h"
#include "masterdata/ImportRunner.h"

#include <QHash>

namespace inventory::stocktake {

// The fields of the mapping grid, in its row order.
enum CountImportField { CCode, CCount };
// "配件编码", "盘点数量".
const QStringList& countImportFieldTitles();

// The sheet a count import writes to, read once as the import starts: whether it takes lines
// (addRefusal), and its open lines by part (partKey), which the lines the import adds join.
struct ImportTarget {
    Sheet sheet;
    QString refusal;
    QHash<QByteArray, QList<qint64>> openLines;
};
ImportTarget importTarget(const QSqlDatabase& db, const Sheet& sheet);

// One sheet row onto the sheet, in a transaction of its own, counted as the cell says ("0" when
// empty). A part the sheet holds already takes the count: its first line the count, its further
// lines 0 (a later row of the same code sets it again). Another part becomes a line of the part
// whose Stock row in the sheet's warehouse has the trimmed code, at its stock and cost. A code
// holding a control character, a count that is not a number, rounds to 0 or is negative, or whose figures leave the range (lineCountRefusal,
// stockCountRefusal), a code without a Stock row in the warehouse and a sheet that takes no lines
// (kPostedAdd) fail the row with the reason; nothing is written then.
imports::RowResult importCountRow(const ledger::Context& ctx, ImportTarget& target, const imports::Row& row);

// "导入配件完成；导入成功N个，导入失败M个".
QString countImportTotals(const imports::Summary& s);

} // namespace inventory::stocktake
