#pragma once
// The posting shell every document kind runs through: one BEGIN IMMEDIATE transaction (Frame)
// holding what the kind reads under the lock, the check again, the number, the kind's header and
// payment rows, per line the kind's steps around the stock rows booked through the ledger, the
// kind's closing step, the reopened draft used up, the work rows deleted and the log line. A kind describes itself with a Kind
// value (numbering, draft rule, work rows, words) and brings its own rows as Steps; every step
// but the stock lines may be left out. No widgets.
#include "core/ledger/Context.h"
#include "core/ledger/StockLedger.h"
#include "platform/Money.h"
#include "posting/Frame.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace posting {

using money::Money;
using money::Qty;

// The sums over a kind's lines: the amounts (the amount due) and the quantities.
template <class Lines>
Money sumOfAmounts(const Lines& lines)
{
    Money sum;
    for (const auto& l : lines) {
        if constexpr (requires { l.amount(); })
            sum += l.amount();
        else
            sum += l.amount;
    }
    return sum;
}

template <class Lines>
Qty sumOfQty(const Lines& lines)
{
    Qty sum;
    for (const auto& l : lines)
        sum += l.qty;
    return sum;
}

// What a repair line carries beside a goods line.
struct RepairFields {
    bool labour = false; // wx_zt 1: a repair item; touches no stock and may have no warehouse
    QString mechanic;    // Personnel_Name_wx
    Money commission;    // tc
    Money lineTotal;     // ze
    QString carNo;       // Car_NO
};

struct Line {
    QString partId;
    QString warehouse; // where its stock moves (a transfer: the sender)
    QString receiver;  // a transfer line's receiving warehouse: its kind-7 and kind-8 rows in one call
    ledger::MoveKind kind = ledger::MoveKind::Purchase;
    QString kindText;  // Ztsm; empty: the kind's usual text
    Money price;       // dj
    Qty qty;           // sl, as entered (positive)
    Money rate = Money::fromInt(1); // dzl
    Money amount;      // zje
    QString remark;
    std::optional<Qty> stockQty; // the quantity that moves stock when it is not qty
    // A counted line (a stocktake's): the stock becomes this and its difference from the stock
    // as it stands is the line's movement at price, a loss under the number or an overflow under
    // the overflow number; none when nothing differs. kind, qty and amount are not read.
    std::optional<Qty> counted;
    RepairFields repair;
};

// A document as the shell reads it.
struct Document {
    QString number;          // the number shown; the work rows are kept under it
    QDate date;              // invalid: the clock's day
    QString counterpartId;   // supplier or customer
    QString counterpartName; // written into the rows; empty: the name the check step found
    QString warehouse;       // the header's
    QString handler;
    QString settlement;
    QString invoiceNo;
    QString remark;
    Money paid;
    Money discount;
    Money debt;              // what is left owing
    QString draftId;         // the draft it was reopened from
    QList<Line> lines;

    Money due() const { return sumOfAmounts(lines); }
    Qty totalQty() const { return sumOfQty(lines); }
};

// The kind's words. The header's note: noteHead + ":[" + payment method + "]" + noteWay + "[" +
// counterpart + "]" + paid + "元". The log line: "操作员:" + operator + ";" + action + ";单据号:" +
// number + ";商品数:" + lines + qty + total quantity + due + R + paid + S + "优惠金额:" + D.
struct Words {
    QString noteHead; // "进货"
    QString noteWay;  // "付款给"
    QString action;   // "商品入库"
    QString qty;      // "入库数量:"
    QString due;      // "应付金额:"
    QString paid;     // "实付金额:"
};

// How a posting uses up the draft it was reopened from.
enum class DraftUse {
    None,   // the kind has no drafts
    ByLine, // each part's posted quantity is taken off the draft's lines
    Whole,  // the draft is used up at once, its lines as they were
};

// What a kind is, apart from its own rows.
struct Kind {
    Numbering numbering;
    DraftUse draft = DraftUse::ByLine;
    bool workRows = true;       // the work rows under the number shown are deleted
    std::optional<Words> words; // the header's note and the log line; none: no log line
    // A counting kind's second number, drawn after the first: its counted lines' overflows.
    std::optional<Numbering> overflowNumbering = std::nullopt;
};

// What the shell hands the kind's steps once the number is drawn.
struct Stamp {
    QString number;          // the number stored (the one shown unless it was taken meanwhile)
    QString overflowNumber;  // a counting kind's second number
    QString timeStamp;       // Date_Time of every row
    QString counterpartName; // as written into every row
    QString note;            // the header's note of what was paid (Sm); empty without words
};

// The kind's save checks run again inside the transaction.
struct Checked {
    QString refusal;         // empty: none
    QString counterpartName; // on record
};

// What every posting reports; the kinds' results add their own.
struct Posted {
    QString number;    // the number stored (the one shown unless it was taken meanwhile)
    QString overflowNumber; // a counting kind's second number
    QString timeStamp; // Date_Time of every row
    Money due;
    Money paid;
    Money discount;
    Money debt;
    bool draftUsedUp = false;
};

// The kind's own part of the posting; each may be left empty.
struct Steps {
    // Run first: the document completed with what must be read under the transaction's lock (a
    // stocktake's counts and day).
    std::function<void(Document&)> read;
    std::function<Checked()> check;
    std::function<void(const Stamp&)> header;  // the header row, balances, points
    std::function<void(const Stamp&)> payment; // the payment journal's row
    std::function<void(const Stamp&, const Line&)> beforeLine;
    // r: the line's row (a transfer line: the sender's).
    std::function<void(const Stamp&, const Line&, const ledger::StockResult& r)> afterLine;
    std::function<void(const Stamp&)> afterLines;
    std::function<void(const Posted&)> afterCommit; // only once committed
};

// Posts doc in one BEGIN IMMEDIATE transaction: the kind's read step, the check again (a refusal
// throws), the number (and a counting kind's overflow number) drawn and checked, the header and payment steps, per line the step before it, its rows through
// the ledger (a transfer line: both) and the step after it, the closing step, the draft used up
// by the kind's rule, the work rows under the number shown deleted and the log line when the
// kind has them. Throws db::DbError (rolled back) on a refusal or any database error.
Posted post(const ledger::Context& ctx, const Kind& kind, const Document& doc, const Steps& steps);

// A quantity or amount in its shortest decimal form ("3", "2.5").
QString plainNumber(Money v);

} // namespace posting
