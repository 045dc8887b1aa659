#pragma once
// Helpers for testing postings: a dump of every table, a posting killed in a child process
// at a chosen statement, and the books' invariants.
#include "core/ledger/Context.h"
#include "platform/Money.h"

#include <QHash>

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

// Puts the warehouses on record (WareBasic), each name once, as a set's own world needs them:
// the postings refuse a warehouse that is not on record.
void warehousesOnRecord(const QSqlDatabase& db, const QStringList& names);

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

// What rows no longer in the journals (a cleared date range) had added: to stock per
// "warehouse/part", to balances per supplier and customer id. Zero where absent.
struct Carried {
    QHash<QString, money::Fixed4> stock;
    QHash<QString, money::Fixed4> suppliers;
    QHash<QString, money::Fixed4> customers;
    void add(const Carried& other);
};

// What the movements, documents and archived documents dated from..to (both whole days) add to
// stock and balances, by the invariants' own reckoning: take it before clearing that range and
// hand the sum to checkInvariants after.
Carried carriedBy(const QSqlDatabase& db, const QDate& from, const QDate& to);

// The books' invariants; one line per breach, empty when they hold:
// - each part's stock in each warehouse equals the signed sum of its live movements (labour
//   lines skipped) plus what was carried; the KC_sl of its last movement is compared too where
//   nothing was carried and no movement of it there was reversed;
// - each supplier's and customer's balance equals what was carried plus what its live documents
//   added: a receipt, return, sale or repair order its due − paid at posting − discount at
//   posting (a prepayment deducted on a sale only moves the prepayment into the document); any
//   other document (payments, receipts, openings) its outstanding columns less what it paid on
//   other documents; plus, for each reversed document, the discounts that later payments gave it
//   (a reversal takes off only what its posting added, so money paid later stays as credit);
// - each customer's points (C_Jf) equal the net of its points rows (jfjl: added − taken off).
QStringList checkInvariants(const QSqlDatabase& db, const Carried& carried = {});

} // namespace testing
