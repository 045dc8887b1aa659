#pragma once
// The repair order's fee block as one function of the block and the event: parts, labour and
// other fees, the total, the discount rate, received, discount, the prepayment used and the debt.
// No widgets.
#include "platform/Money.h"

namespace repair {

using money::Money;

struct FeeBlock {
    Money parts;      // 配件费用: the sum of the parts lines
    Money labour;     // 工时费用: the sum of the labour lines
    Money other;      // 其它费用
    Money total;      // 合计费用
    Money rate = Money::fromInt(1); // 优惠折扣
    Money received;   // 实收金额
    Money discount;   // 优惠金额
    Money prepayment; // the prepayment the customer holds (−C_Money), P
    bool deductEnabled = false; // the customer holds a prepayment
    bool deductTicked = false;
    Money used;       // the prepayment used
    Money debt;       // 欠款金额
    bool ticked() const { return deductEnabled && deductTicked; }
};

enum class FeeEvent {
    FeesChanged,     // parts, labour or other set: the total follows and received becomes it
    RateChanged,     // rate set: received = total × rate, discount = total − received
    ReceivedChanged, // received or discount typed
    Tick,
    Untick,
};

// The block after the event, every rule applied in the order the form applies them.
FeeBlock applyFees(FeeBlock block, FeeEvent event);

} // namespace repair
