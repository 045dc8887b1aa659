#pragma once
// Suppliers (ProvideBasic): adding and modifying with the opening balance and the rename that
// follows a new name through the supplier-side documents, deleting, searching, the next code.
#include "masterdata/RegisterCommon.h"
#include "platform/Money.h"

#include <QDateTime>
#include <QSqlQuery>

namespace masterdata {

struct SupplierInput {
    bool adding = true;  // the code field is enabled
    QString code;        // trimmed before use
    QString name;        // trimmed before use
    QString linkman;
    QString tel;
    QString address;
    QString remark;
    money::Money opening; // opening amount; ignored on modify unless supplierOpeningEditable()
    bool stopped = false;
    bool isDefault = false;
    QString oldName;     // modify: the name as stored before editing
};

// Checks, then writes the supplier, its opening balance and, on a rename, the name in every
// supplier-side table, in one transaction. Refusals come back as the outcome; a database
// failure throws db::DbError after rolling back.
Outcome saveSupplier(const QSqlDatabase& db, const SupplierInput& input, const QDateTime& now);

// Refused while a purchase movement, a supplier document or a payment names the code; the
// supplier's own opening row does not count and is deleted with it, in one transaction.
Outcome deleteSupplier(const QSqlDatabase& db, const QString& code);
// The refusal deleteSupplier would give, without deleting (asked before the question).
Outcome supplierDeletable(const QSqlDatabase& db, const QString& code);

// The opening amount may change while the balance still equals it (no posting since).
bool supplierOpeningEditable(const QSqlDatabase& db, const QString& code);

// Sets the supplier's balance and opening amount to amount and brings its opening document
// (PJ_RK "FK" row, "期初建账") in line: inserted when missing and amount is not 0. Must run
// inside the caller's transaction.
void setSupplierOpening(const QSqlDatabase& db, const QString& code, const QString& name, money::Money amount,
                        const QDateTime& now);

QString nextSupplierCode(const QSqlDatabase& db);

// The list's columns (code first, then the grid's order): suppliers with a code; without showStopped only active ones; a non-empty text must occur in the
// code, name, short name or telephone (ASCII case ignored).
SearchQuery supplierSearch(const QString& text, bool showStopped);

// The editor's record of the supplier; none when it is gone: name, linkman, telephone, address, remark, opening amount, stopped, default.
std::optional<QSqlRecord> supplierRecord(const QSqlDatabase& db, const QString& code);

} // namespace masterdata
