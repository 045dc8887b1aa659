#pragma once
// Stock documents on the posting shell: the transfer (kinds 7 and 8, "DB"), the loss (kind 9,
// "BS") and the overflow (kind 10, "BY"). They carry no header, money, draft or log line: per
// line the stock rows, then the work rows under the number shown. Each kind is one row of a
// table. The save checks and the shortfall question belong to their forms' services. No widgets.
#include "core/ledger/Context.h"
#include "platform/Money.h"
#include "posting/Shell.h"

#include <QDate>
#include <QList>
#include <QString>

namespace posting {

enum class StockKind { Transfer, Loss, Overflow };

struct StockKindRule {
    StockKind kind;
    Kind shell;            // numbering ("DB", "BS", "BY" over their movement kind), no draft, no words
    ledger::MoveKind move; // of its lines (a transfer: the sender's row)
};

const StockKindRule& stockKindRule(StockKind kind);

struct StockDocLine {
    QString partId;
    Money price; // dj: the warehouse's (the sender's) average when it was picked
    Qty qty;     // as entered
    QString remark;

    Money amount() const { return price.mul(qty, money::Rounding::HalfAwayFromZero); } // zje
};

struct StockDocument {
    StockKind kind = StockKind::Transfer;
    QString number;    // the number shown; the work rows are kept under it
    QDate date;        // invalid: the clock's day
    QString warehouse; // the sender of a transfer
    QString receiver;  // a transfer's receiving warehouse
    QString handler;
    QList<StockDocLine> lines;
};

// What is wrong with a document's lines, whatever its kind: a quantity not above 0, a negative
// price, a figure beyond what the books hold (a line's price, quantity as the boxes take it, or
// amount, the total), a part the catalogue does not hold (the pickers offer none). Reads only.
enum class LineProblem { None, BadQty, NegativePrice, OutOfRange, UnknownPart, UnknownWarehouse, BadDate };
struct LineCheck {
    LineProblem problem = LineProblem::None;
    QString text;
    bool ok() const { return problem == LineProblem::None; }
};
LineCheck checkStockLines(const QSqlDatabase& db, const StockDocument& doc);
// What is wrong with its header beyond what the form asks: a warehouse (or a transfer's receiver)
// not on record (UnknownWarehouse), a date the date box does not offer (BadDate). Reads only.
LineCheck checkStockHeader(const QSqlDatabase& db, const StockDocument& doc);

// Whether postStockDocument runs checkStockLines and checkStockHeader itself (Run), or its caller
// ran both already inside the transaction the posting joins (AlreadyRun).
enum class StockChecks { Run, AlreadyRun };

// Posts the document in one BEGIN IMMEDIATE transaction through the shell. Throws db::DbError
// (nothing written) for a transfer without a receiver or to its own sender, for lines
// checkStockLines refuses, for what checkStockHeader refuses, or on any database error.
Posted postStockDocument(const ledger::Context& ctx, const StockDocument& doc, StockChecks checks = StockChecks::Run);

// The number the next document of the kind gets for date ("DB…-0001").
QString nextStockNumber(const ledger::Context& ctx, StockKind kind, const QDate& date);

} // namespace posting
