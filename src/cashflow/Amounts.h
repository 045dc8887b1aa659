#pragma once
// Amounts in the cash-flow queries and on screen: summed exactly, in units of 1/10000, and
// rounded to the cent only where they are shown, printed or exported.
#include "platform/Money.h"

#include <QString>

namespace cashflow {

// A money column or expression as exact integer units (stored REALs carry four decimals).
inline QString units(const QString& expr) { return QStringLiteral("cast(round((%1)*10000) as integer)").arg(expr); }

// An amount as shown: "0.00", half away from zero. The one rounding of the statement and the
// business report; every sum and subtotal is taken before it.
inline QString amountText(money::Money v) { return money::moneyText(v); }

} // namespace cashflow
