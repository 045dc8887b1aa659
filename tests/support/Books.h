#pragma once
// Helpers for testing postings: a dump of every table, a posting killed in a child process
// at a chosen statement, and the books' invariants.
#include "core/ledger/Context.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QStringList>
#include <functional>

namespace testing {

// A posting context on db: the operator op (code "01") and the clock fixed at now.
inline ledger::Context fixedContext(const QSqlDatabase& db, const QDateTime& now,
                                    const QString& op = QStringLiteral("admin"))
{
    ledger::Context ctx;
    ctx.db = db;
    ctx.operatorName = op;
    ctx.operatorCode = QStringLiteral("01");
    ctx.clock = [now] { return now; };
    return ctx;
}

// Every row of every table (sqlite_sequence included), as text, in a stable order.
QStringList dumpTables(const QSqlDatabase& db);

// Where the child dies: at the n-th statement of that kind on that table (a temporary trigger
// calls a function that sends the process SIGKILL).
struct CrashPoint {
    QString table;                      // e.g. "StockChange"
    QString event = QStringLiteral("INSERT"); // INSERT, UPDATE or DELETE
    int occurrence = 1;
};

enum class ChildEnd { Killed, Finished, Failed };

// Forks; the child opens its own connection to the account-set file at path, runs posting in
// one transaction and commits (with ownTransactions, posting runs as it is and commits its own).
// The parent waits and reports how the child ended: Killed when the crash point fired, Finished
// when it committed, Failed on an exception. The parent's own connection must hold no
// transaction.
ChildEnd postInChild(const QString& path, const CrashPoint& at, const std::function<void(const QSqlDatabase&)>& posting,
                     bool ownTransactions = false);

// The books' invariants; one line per breach, empty when they hold:
// - each part's stock in each warehouse equals the signed sum of its movements (labour lines
//   skipped) and the KC_sl of its last movement;
// - each supplier's balance equals the sum of the outstanding amounts of its documents (its
//   opening is one of them): payable − paid − discount − prepayment; each customer's the sum of
//   receivable − received − discount (a prepayment deducted on a sale stays in the balance's
//   reckoning: it only moves the prepayment into the document).
QStringList checkInvariants(const QSqlDatabase& db);

} // namespace testing
