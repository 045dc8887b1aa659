#pragma once
// The supplier payment document: the supplier side of the shared settlement (PJ_RK, GhsFk,
// "FK" numbers, the supplier's balance). The calls are settle's, given supplierSide().
#include "docservices/settle/Posting.h"

namespace payment {

using OpenReceipt = settle::OpenDocument;
using PaymentDoc = settle::Document;
using SupplierTotals = settle::Totals;

const settle::Side& supplierSide();

// What the shop owes the supplier (negative: paid ahead): payable − paid − discount − prepayment.
money::Money owed(const SupplierTotals& t);

} // namespace payment
