#pragma once
// The outstanding amount of a supplier-side document (PJ_RK): payable − paid − discount −
// prepayment deducted. Every window, print and posting uses this one definition.
#include "platform/Money.h"

#include <QString>

namespace ledger {

inline money::Money supplierOutstanding(money::Money payable, money::Money paid, money::Money discount,
                                        money::Money prepayment)
{
    return payable - paid - discount - prepayment;
}

// The same over PJ_RK's columns; prefix is a table alias with its dot ("r.") or empty.
inline QString supplierOutstandingSql(const QString& prefix = {})
{
    return QStringLiteral("(%1YF_je-%1SF_je-%1YH_je-%1YFK_JE)").arg(prefix);
}

} // namespace ledger
