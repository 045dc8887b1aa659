#pragma once
// Cash and bank accounts (the payment methods): each account's amount over a range of days and
// its statement, and the deposits, withdrawals and transfers of Xj_Yh_jl with their ids, saves
// and delete. No widgets.
#include "cashflow/Outcome.h"
#include "core/ledger/Context.h"
#include "masterdata/RegisterCommon.h"
#include "platform/Money.h"

#include <QDate>
#include <QTime>
#include <optional>

namespace cashflow {

// Every Settlement name in the table's order.
QStringList accountNames(const QSqlDatabase& db);

// Per account name over the days from..to (both included): − paid on supplier documents,
// + received on customer documents, + the opening balance whatever the range, + movements,
// − expenses, + other income. account null or "所有": every name (an empty, not null, text
// is the empty name). Columns Settlement, je.
masterdata::SearchQuery accountSummaryQuery(const QDate& from, const QDate& to, const QString& account);
// The statement: the opening line of each account, then movements, supplier documents, customer
// documents, expenses and income of the range. Columns Settlement, rq, zje, Personnel_Name, sm,
// bz, T_ID.
masterdata::SearchQuery accountStatementQuery(const QDate& from, const QDate& to, const QString& account);

struct AccountAmount {
    QString account;
    money::Money amount;
};
// The summary's figures, exact to four decimals, by name.
QList<AccountAmount> accountAmounts(const QSqlDatabase& db, const QDate& from, const QDate& to, const QString& account = {});

// A deposit ("入款") or withdrawal ("出款").
struct MovementInput {
    QString id;          // T_ID of the movement modified; empty adds one
    bool deposit = true;
    QString account;
    QString amountText;
    QString handler;
    QString remark;
    QDate day;
    QTime time;          // the time the dialog opened; invalid: the clock's
};

struct TransferInput {
    QString id; // T_ID of the transfer modified; empty adds one
    QString outAccount;
    QString inAccount;
    QString amountText;
    QString handler;
    QString remark;
    QDate day; // with the clock's time of day
};

struct SavedMovement : Outcome {
    QString id; // the T_ID written
};

// The dialogs' refusals in their order, then a day the date box does not offer, without the
// database.
Outcome checkMovement(const MovementInput& in);
Outcome checkTransfer(const TransferInput& in);

// One transaction each. A new id is "CR" or "ZZ" and the clock's yyyyMMddhhmmss, a second later
// while taken. Modifying a deposit or withdrawal keeps its id and operator; modifying a transfer
// deletes the old pair and writes a new one under a new id. No log line.
SavedMovement saveMovement(const ledger::Context& ctx, const MovementInput& in);
SavedMovement saveTransfer(const ledger::Context& ctx, const TransferInput& in);

// The refusal of modifying or deleting a statement line that is no movement (empty T_ID).
Outcome movementEditable(const QString& id);

struct Movement {
    QString id;
    bool transfer = false;
    bool deposit = false; // "CR" with je ≥ 0
    QString account;      // "CR": the row's account
    QString outAccount;   // "ZZ": the row with je < 0
    QString inAccount;    // "ZZ": a row with je ≥ 0
    money::Money amount;  // absolute
    QString handler;
    QString remark;
    QString dateTime;
};
// The movement as its dialog opens it; none when no row carries the id or it is neither kind.
std::optional<Movement> readMovement(const QSqlDatabase& db, const QString& id);

// Deletes every row of the id (both rows of a transfer) and writes
// "删除出入款:[账户名称<account>];[金额<je>元]" for the row of account, in one transaction.
Outcome deleteMovement(const ledger::Context& ctx, const QString& id, const QString& account);

} // namespace cashflow
