#pragma once
// The payment journals a document writes (GhsFk for suppliers, KhFk for customers) and the
// points it booked: the journal row writer of either side, the removal of
// the rows a document wrote itself, and its points taken back. Every writer requires an open
// transaction.
#include "core/ledger/Context.h"
#include "core/ledger/Outstanding.h"
#include "platform/Money.h"

#include <cstdint>

namespace ledger {

// A row of a payment journal: GhsFk on the supplier side, KhFk on the customer side.
enum class PaymentKind : int {
    PaidAtPosting = 1, // paid or received when the document was posted
    ReturnRefund = 2,  // paid back at a return
    DocumentPart = 3,  // part of a payment or receipt document
};
struct PaymentRow {
    QString paymentId; // Fk_ID: the paying document
    QString paidId;    // FkTo_ID: the document paid
    PaymentKind kind = PaymentKind::PaidAtPosting;
    QString dateTime;
    QString counterpartId;
    QString counterpartName;
    QString handler;
    QString settlement;
    money::Money amount;   // Fk_je
    money::Money discount; // Yh_je
};
// Writes the journal row of that side. Throws db::DbError outside a transaction.
void writePaymentRow(const Context& ctx, DocSide side, const PaymentRow& row);

// Deletes the journal rows the document wrote itself (Fk_ID = docNo) on that side; rows that a
// later payment or receipt wrote for it (its own number as Fk_ID) stay. Returns the rows
// deleted. Throws db::DbError outside a transaction.
int removeOwnJournalRows(const Context& ctx, DocSide side, const QString& docNo);

// Takes back the points the document booked for the customer (the net of its jfjl rows): one
// points row the other way, naming the document. Nothing when it booked none. Returns the points
// taken back (negative: given back, for a sales return). Throws db::DbError outside a transaction.
std::int64_t takeBackPoints(const Context& ctx, const QString& customerId, const QString& docNo);

} // namespace ledger
