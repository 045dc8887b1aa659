#pragma once
// Customers imported from the first worksheet of a workbook, row by row: each row its own
// transaction, a failing row logged with its reason and the import going on with the next.
#include "core/ledger/Context.h"

#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>

namespace customers {

// The fields of the mapping grid, in its row order.
enum ImportField { FCode, FName, FType, FLinkman, FTel, FAddress, FRemark, FAmount, FSalesman, kImportFields };
// "客户编号", "客户名称", … as the mapping grid shows them.
const QStringList& importFieldTitles();

// For each field the sheet column it is read from (1-based); 0: not mapped.
using ColumnMap = std::array<int, kImportFields>;

// A cell of the sheet (rows and columns from 1): a text, or a number when the reader hands one.
using CellReader = std::function<QVariant(int row, int column)>;

// The titles of row 1 from column 1 rightwards, at most 50, up to the first empty cell.
QStringList sheetTitles(const CellReader& cell);
// Each field whose title is among titles, mapped to that column.
ColumnMap mapByTitles(const QStringList& titles);

// The stored text of a cell. Numbers keep every digit (no exponent, no ".0"), texts keep their
// leading zeros: phone numbers and plates are texts.
QString importCellText(const QVariant& cell);

// One sheet row: the texts of the fields as read (not trimmed), "" for a field not mapped.
struct CustomerRow {
    int number = 0; // the sheet row
    std::array<QString, kImportFields> fields;
    const QString& operator[](ImportField f) const { return fields[f]; }
};
CustomerRow customerRow(const ColumnMap& map, const CellReader& cell, int row);

struct ImportRowResult {
    bool ok = false;
    QString name;   // as read
    QString reason; // why the row failed
};

// One sheet row as its own transaction: the customer and, when the amount is given, its opening
// balance. A row whose amount is given but no number fails with the reason, nothing written;
// so does a row the database refuses (a code already there), with the database's text.
ImportRowResult importCustomerRow(const ledger::Context& ctx, const CustomerRow& row);

struct ImportSummary {
    int imported = 0;
    int failed = 0;
    QStringList log; // the lines shown under "导入信息"
};

// From row 2 down to the first empty code (at most row 65535); the operation log gets the
// totals. progress (may be empty) is told each row before it is read.
ImportSummary importCustomers(const ledger::Context& ctx, const ColumnMap& map, const CellReader& cell,
                              const std::function<void(int row)>& progress = {});

} // namespace customers
