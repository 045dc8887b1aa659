#pragma once
// The outstanding amount of a customer-side document (PJ_CK): receivable − received − discount −
// prepayment deducted. Every window, print and posting uses this one definition.
#include "platform/Money.h"

#include <QString>

namespace ledger {

inline money::Money customerOutstanding(money::Money receivable, money::Money received, money::Money discount,
                                        money::Money prepayment)
{
    return receivable - received - discount - prepayment;
}

// The same over PJ_CK's columns; prefix is a table alias with its dot ("c.") or empty.
inline QString customerOutstandingSql(const QString& prefix = {})
{
    return QStringLiteral("(%1YS_je-%1SS_je-%1YH_je-%1YFK_JE)").arg(prefix);
}

} // namespace ledger
