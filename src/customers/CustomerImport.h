#pragma once
// Customers imported from the first worksheet of a workbook: the fields of the mapping and the
// row importer the shared import runner hands each sheet row to (one transaction a row).
#include "core/ledger/Context.h"
#include "masterdata/ImportRunner.h"

#include <QStringList>

namespace customers {

// The fields of the mapping grid, in its row order.
enum ImportField { FCode, FName, FType, FLinkman, FTel, FAddress, FRemark, FAmount, FSalesman };
// "客户编号", "客户名称", … as the mapping grid shows them.
const QStringList& importFieldTitles();

// One sheet row in a transaction of its own: the customer and, when the amount is given, its
// opening balance. Every text is stored as read (phone numbers and plates keep every digit and
// leading zero). A row whose amount is given but no number (or one that rounds to 0), or whose
// code, name, contact, phone or salesman holds a control character (imports::badTextRefusal),
// fails with the reason, nothing written; so does a row whose code is already on record (in
// any letter case), naming the row and that code, and a row the database refuses, with the
// database's text.
imports::RowResult importCustomerRow(const ledger::Context& ctx, const imports::Row& row);

// The operation-log line "导入客户；" + the import's totals.
void logCustomerImport(const ledger::Context& ctx, const imports::Summary& s);

} // namespace customers
