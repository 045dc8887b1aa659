#pragma once
// The outstanding amount of a document with a counterpart: due − settled − discount − prepayment
// deducted. Every window, print and posting of either side uses this one definition.
#include "platform/Money.h"

#include <QString>

namespace ledger {

inline money::Money outstanding(money::Money due, money::Money settled, money::Money discount, money::Money prepayment)
{
    return due - settled - discount - prepayment;
}

// Whose documents: supplier documents live in PJ_RK (YF_je, SF_je), customer ones in PJ_CK
// (YS_je, SS_je).
enum class DocSide { Supplier, Customer };

// The same over the header table's columns; prefix is a table alias with its dot ("r.") or empty.
inline QString outstandingSql(DocSide side, const QString& prefix = {})
{
    return side == DocSide::Supplier ? QStringLiteral("(%1YF_je-%1SF_je-%1YH_je-%1YFK_JE)").arg(prefix)
                                     : QStringLiteral("(%1YS_je-%1SS_je-%1YH_je-%1YFK_JE)").arg(prefix);
}

} // namespace ledger
