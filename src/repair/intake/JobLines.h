#pragma once
// What a repair job's lines must be wherever they are kept (the dispatch and parts-issue sheets,
// the estimate, the repair order and the settlement), so that what a sheet keeps open can be
// settled: the signs as the settlement words them, and figures the books can hold. No widgets.
#include "platform/Money.h"
#include "posting/AmountRange.h"

#include <QString>
#include <optional>

namespace repairintake {

// A line's amount on every repair document (the estimate, the dispatch and parts-issue sheets,
// the repair order, the settlement): price × quantity (or fee × hours) × discount rate, each
// step to four decimals. Throws money::OutOfRange beyond what Fixed4 holds.
money::Money lineAmount(money::Money price, money::Qty qty, money::Money rate);
// The same while its factors are typed: none when the books could not hold it.
std::optional<money::Money> storableLineAmount(money::Money price, money::Qty qty, money::Money rate);
// The amount box of a line panel: that amount as "0.00", empty when the books could not hold it.
QString lineAmountText(money::Money price, money::Qty qty, money::Money rate);
// A fee as the repair documents show, store and post it (配件费用, 工时费用, an estimate's
// 配件估价 and 工时估价, a dispatch sheet's 工时费合计): the lines' amounts summed at four
// decimals, then rounded once to the cent, half away from zero.
money::Money toFee(money::Money sumOfLines);
template <class Lines, class Amount>
money::Money feeOf(const Lines& lines, const Amount& amountOf)
{
    money::Money sum;
    for (const auto& l : lines)
        sum += amountOf(l);
    return toFee(sum);
}

enum class LineSign { None, Quantity, Price };
struct LineSignCheck {
    LineSign problem = LineSign::None;
    QString text;
    bool ok() const { return problem == LineSign::None; }
};

// A parts line: a quantity not above 0, a negative price.
LineSignCheck partLineSigns(const QString& partId, money::Money price, money::Qty qty);
// A labour line: hours not above 0, a negative fee per hour.
LineSignCheck labourLineSigns(const QString& itemId, money::Money fee, money::Qty hours);

// A line's figures into range, in the order the grids show them: a parts line's price, quantity
// (typed: below the entry limit), rate and amount; a labour line's fee, hours (typed), rate and
// amount. The amount may be given as a function computing it.
template <class Amount>
void partFigures(posting::AmountRange& r, const QString& partId, money::Money price, money::Qty qty, money::Money rate,
                 const Amount& amount)
{
    using posting::partField;
    r(partField(partId, QStringLiteral("单价")), price).entered(partField(partId, QStringLiteral("数量")), qty);
    r(partField(partId, QStringLiteral("折扣率")), rate)(partField(partId, QStringLiteral("金额")), amount);
}

template <class Amount>
void labourFigures(posting::AmountRange& r, const QString& itemId, money::Money fee, money::Qty hours, money::Money rate,
                   const Amount& amount)
{
    using posting::itemField;
    r(itemField(itemId, QStringLiteral("收费")), fee).entered(itemField(itemId, QStringLiteral("工时")), hours);
    r(itemField(itemId, QStringLiteral("折扣率")), rate)(itemField(itemId, QStringLiteral("金额")), amount);
}

} // namespace repairintake
