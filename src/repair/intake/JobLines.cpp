/*
 * Computes line amounts and fees and words the refusal of a line whose figures have the wrong
 * sign. The functions keep no state; a refusal names the line by the id passed in.
 */
#include "repair/intake/JobLines.h"

#include "platform/NumberText.h"

namespace repairintake {

money::Money lineAmount(money::Money price, money::Qty qty, money::Money rate) { return price * qty * rate; }

std::optional<money::Money> storableLineAmount(money::Money price, money::Qty qty, money::Money rate)
{
    return money::storableProduct({price, qty, rate});
}

QString lineAmountText(money::Money price, money::Qty qty, money::Money rate)
{
    const std::optional<money::Money> a = storableLineAmount(price, qty, rate);
    return a ? money::moneyText(*a) : QString();
}

// Rounding only the sum matters: two lines of 0.0050 give 0.01, while rounding each line first
// would give 0.02.
money::Money toFee(money::Money sumOfLines) { return sumOfLines.roundHalfAwayFromZero(2); }

LineSignCheck partLineSigns(const QString& partId, money::Money price, money::Qty qty)
{
    // Quantity is tested first, so a line with both problems reports only this one. A price of
    // zero passes.
    if (qty.isNegative() || qty.isZero())
        return {LineSign::Quantity, QStringLiteral("配件“%1”的数量必须大于零，请调整后再保存！").arg(partId)};
    if (price.isNegative())
        return {LineSign::Price, QStringLiteral("配件“%1”的单价不能为负数，请调整后再保存！").arg(partId)};
    return {};
}

LineSignCheck labourLineSigns(const QString& itemId, money::Money fee, money::Qty hours)
{
    if (hours.isNegative() || hours.isZero())
        return {LineSign::Quantity, QStringLiteral("维修项目“%1”的工时必须大于零，请调整后再保存！").arg(itemId)};
    if (fee.isNegative())
        return {LineSign::Price, QStringLiteral("维修项目“%1”的收费不能为负数，请调整后再保存！").arg(itemId)};
    return {};
}

} // namespace repairintake
