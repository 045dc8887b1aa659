#pragma once
// Payment methods, which are also the cash and bank accounts (Settlement): adding, modifying
// with the rename that follows a new name through the documents, deleting.
#include "masterdata/RegisterCommon.h"
#include "platform/Money.h"

#include <QStringList>

namespace masterdata {

// Adds a method named name.trimmed() with its opening amount.
Outcome addSettlement(const QSqlDatabase& db, const QString& name, money::Money amount);

// Renames the method oldName and sets its opening amount, in one transaction; a new name is
// carried into every document and cash movement. The amount may change only while no business
// row names the method. A database failure throws db::DbError after rolling back.
Outcome modifySettlement(const QSqlDatabase& db, const QString& oldName, const QString& name, money::Money amount);

// Refused while any business row names the method.
Outcome deleteSettlement(const QSqlDatabase& db, const QString& name);
// The register's list: Settlement, S_Money.
void settlementList(db::RowSink& into, const QSqlDatabase& db);
// The refusal deleteSettlement would give, without deleting (asked before the question).
Outcome settlementDeletable(const QSqlDatabase& db, const QString& name);

// True while a movement, document, payment, expense or cash movement names the method: its
// opening amount is then fixed.
bool settlementInUse(const QSqlDatabase& db, const QString& name);

// The payment methods in the order they were added.
QStringList settlementNames(const QSqlDatabase& db);

} // namespace masterdata
