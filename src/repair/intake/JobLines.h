#pragma once
// What a repair job's lines must be wherever they are kept (the dispatch and parts-issue sheets,
// the estimate, the repair order and the settlement), so that what a sheet keeps open can be
// settled: the signs as the settlement words them, and figures the books can hold. No widgets.
#include "platform/Money.h"
#include "posting/AmountRange.h"

#include <QString>

namespace repairintake {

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

// A line's figures into range, in the order the grids show them: a parts line's price, quantity,
// rate and amount; a labour line's fee, hours, rate and amount. The amount may be given as a
// function computing it.
template <class Amount>
void partFigures(posting::AmountRange& r, const QString& partId, money::Money price, money::Qty qty, money::Money rate,
                 const Amount& amount)
{
    using posting::partField;
    r(partField(partId, QStringLiteral("单价")), price)(partField(partId, QStringLiteral("数量")), qty);
    r(partField(partId, QStringLiteral("折扣率")), rate)(partField(partId, QStringLiteral("金额")), amount);
}

template <class Amount>
void labourFigures(posting::AmountRange& r, const QString& itemId, money::Money fee, money::Qty hours, money::Money rate,
                   const Amount& amount)
{
    using posting::itemField;
    r(itemField(itemId, QStringLiteral("收费")), fee)(itemField(itemId, QStringLiteral("工时")), hours);
    r(itemField(itemId, QStringLiteral("折扣率")), rate)(itemField(itemId, QStringLiteral("金额")), amount);
}

} // namespace repairintake
