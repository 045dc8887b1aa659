#include "repair/intake/JobLines.h"

namespace repairintake {

LineSignCheck partLineSigns(const QString& partId, money::Money price, money::Qty qty)
{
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
