#pragma once
// The customer receipt document: the customer side of the shared settlement (PJ_CK, KhFk, "SK"
// numbers, the customer's balance, sales and repair orders open). The calls are settle's, given
// customerSide().
#include "docservices/settle/Posting.h"

namespace receipt {

using ReceiptDoc = settle::Document;
using CustomerTotals = settle::Totals;

const settle::Side& customerSide();

// What the customer owes (negative: prepaid): receivable − received − discount; a prepayment
// deducted on a document stays in it.
money::Money balance(const CustomerTotals& t);

} // namespace receipt
