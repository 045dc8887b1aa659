/*
 * Checks a discount rate and recomputes line amounts with it.
 */
#include "docservices/Discount.h"

namespace docservices {

using money::Money;
using money::Rounding;

QString discountRateRefusal(Money rate)
{
    if (rate > Money::fromInt(1))
        return QStringLiteral("折扣率不能大于1！");
    if (rate.units() <= 0)
        return QStringLiteral("折扣率必须大于0！");
    return {};
}

Money discountedAmount(money::Qty qty, Money price, Money rate)
{
    // The rounded product goes into the second step: 0.3333 × 0.05 gives 0.0167, and at rate 0.5
    // that becomes 0.0084, not 0.0083.
    return qty.mul(price, Rounding::HalfAwayFromZero).mul(rate, Rounding::HalfAwayFromZero);
}

void applyDiscount(QList<DiscountLine>& lines, Money rate)
{
    const Money r = rate.rounded(4, Rounding::HalfAwayFromZero);
    for (DiscountLine& l : lines) {
        l.rate = r;
        l.amount = discountedAmount(l.qty, l.price, r);
    }
}

} // namespace docservices
