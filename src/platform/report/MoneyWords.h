#pragma once
// An amount in Chinese capital money words, as printed on vouchers and repair orders.
#include "platform/Money.h"

#include <QString>

namespace report {

// The amount is rounded to two decimals first. 1234.56 → "壹仟贰佰叁拾肆元伍角陆分",
// 12.05 → "壹拾贰元零伍分", 100 → "壹佰元整", -5.5 → "负伍元伍角", 0 → "零元整",
// 0.50 → "伍角", 0.05 → "伍分".
QString DXRmb(money::Fixed4 amount);

} // namespace report
