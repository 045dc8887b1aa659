#pragma once
// The row importers of the Excel imports of parts and of opening stock: one sheet row, one
// transaction, the result and its reason for the import log.
#include "core/ledger/Context.h"
#include "masterdata/ImportRunner.h"

namespace masterdata {

// The fields of the parts import, in the order of its mapping grid.
enum PartImportField {
    PI_Code,
    PI_Name,
    PI_Unit,
    PI_Model,
    PI_Type,
    PI_Brand,
    PI_Import,
    PI_Purchase1,
    PI_Purchase2,
    PI_Purchase3,
    PI_Trade1,
    PI_Trade2,
    PI_Trade3,
    PI_Retail,
    PI_Minimum,
    PI_Address,
    PI_Remark,
    PI_Qty,
    PI_Cost,
};
// The field titles ("配件编码", "配件名称", …, "成本均价").
const QStringList& partImportFields();

// Adds the part of one row, with its opening stock in warehouse when the quantity field is
// mapped and its cell is a number (0 too), in a transaction of its own. Empty price and cost
// cells count 0, an empty quantity books no stock. The row fails on an import flag that is
// neither a number nor True/False, a price, cost or quantity cell that is not empty and no
// number (a word, an error value of the sheet, a number out of range or one that rounds to 0),
// an opening stock the opening-stock entry refuses (a quantity or cost below zero), a code or
// name holding a control character (imports::badTextRefusal), and a code already in the
// catalogue (in any letter case). The log names the row by its name cell.
imports::RowResult importPartRow(const ledger::Context& ctx, const imports::Row& row, const QString& warehouse);

// The fields of the opening-stock import.
enum OpeningImportField { QI_Code, QI_Qty, QI_Cost };
const QStringList& openingImportFields();

// Sets the opening stock of one row's part in warehouse (movement text "期初建账(导入)") in a
// transaction of its own, the code taken in the catalogue's letter case. An empty quantity or
// cost cell counts 0. The row fails on a quantity or cost that is not a number, rounds to 0
// (the cost, kept to the cent, at two places) or is below zero, a code holding a control
// character, a code not in the catalogue, or a part with other movements in the warehouse. The
// log names it by its code.
imports::RowResult importOpeningRow(const ledger::Context& ctx, const imports::Row& row, const QString& warehouse);

} // namespace masterdata
