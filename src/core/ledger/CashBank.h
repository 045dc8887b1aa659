#pragma once
// Cash and bank account movements (Xj_Yh_jl): deposits, withdrawals and the two rows of a
// transfer, found again by their movement id (T_ID). Every writer requires an open transaction.
#include "core/ledger/Context.h"
#include "platform/Money.h"

namespace ledger {

struct AccountMovement {
    QString account;     // mc: the payment method that is the account
    money::Money amount; // je: positive into the account, negative out of it
    QString dateTime;    // rq
    QString handler;     // Personnel_Name
    QString remark;      // bz
    QString description; // sm
    QString id;          // T_ID: "CR" or "ZZ" and a time stamp
};

// Writes the row with the context's operator as U_Name.
void writeAccountMovement(const Context& ctx, const AccountMovement& row);
// Rewrites the rows of movement id (account, amount, time, handler, remark, description); the id
// and the operator who saved them stay. Returns the rows changed.
int updateAccountMovement(const Context& ctx, const QString& id, const AccountMovement& row);
// Deletes every row of movement id (both rows of a transfer). Returns the rows deleted.
int removeAccountMovement(const Context& ctx, const QString& id);

} // namespace ledger
