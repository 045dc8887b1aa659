#pragma once
// Reverse settlement ("反结账") of a posted repair order, on the reversal mechanism: in one
// BEGIN IMMEDIATE transaction the order's labour becomes an open dispatch again (its own dispatch
// reopened, or a new "PG" sheet), its parts open parts-issue rows of a new "LL" sheet, the stock
// comes back without touching cost, the balance loses what the posting added, its payment rows
// and points are taken back, the header and lines leave the books and a reverse-settled record
// (wx_fjz) waits for the settlement. No widgets; nothing is asked or shown here.
#include "core/ledger/Context.h"
#include "platform/Money.h"

#include <QString>
#include <cstdint>

namespace repair {

struct ReverseSettled {
    QString number;        // the order's
    QString customerId;
    QString dispatchId;    // the dispatch now holding its labour
    QString issueId;       // the parts-issue sheet now holding its parts
    bool dispatchReopened = false; // the header named a dispatch whose rows were reopened
    money::Money balanceChange;    // added to the customer's balance (negative: taken off)
    std::int64_t pointsBack = 0;
    int labourRows = 0;    // dispatch rows written or reopened
    int partRows = 0;      // parts-issue rows written
};

// Throws reversal::Refused when no repair order is posted under number (a parts-issue number of
// the query's issued-parts mode, or an order reversed meanwhile), db::DbError on any database
// error; nothing is changed then.
ReverseSettled reverseSettle(const ledger::Context& ctx, const QString& number);

// "PG" or "LL" + the day + the clock's second + "-" + the day's next free sequence: 17 characters.
QString reverseSheetNumber(const ledger::Context& ctx, const QString& prefix);

} // namespace repair
