#pragma once
// The whole-document discount ("本单折扣"): the rate rule and what a rate does to a line list.
#include "platform/Money.h"

#include <QList>
#include <QString>

namespace docservices {

// The refusal of a rate (0 < rate ≤ 1 holds); empty when the rate may be used.
QString discountRateRefusal(money::Money rate);

// quantity × price × rate, each step rounded half away from zero to four decimals.
money::Money discountedAmount(money::Qty qty, money::Money price, money::Money rate);

struct DiscountLine {
    money::Qty qty;
    money::Money price;
    money::Money rate = money::Money::fromInt(1); // dzl
    money::Money amount;                          // zje of a part line, ze of a labour line
};

// Every line gets the rate (rounded to four decimals) and its amount recomputed with it.
void applyDiscount(QList<DiscountLine>& lines, money::Money rate);

} // namespace docservices
