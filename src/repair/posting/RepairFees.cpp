#include "repair/posting/RepairFees.h"

namespace repair {

namespace {

// Received or discount changed: the debt, and with the box ticked the prepayment used, as much
// of the unpaid part as the prepayment covers. An unpaid part below 0 uses nothing and leaves the
// negative debt for the save check to refuse.
void settle(FeeBlock& b)
{
    const Money unpaid = b.total - b.received - b.discount;
    if (!b.ticked()) {
        b.used = Money();
        b.debt = unpaid;
        return;
    }
    if (unpaid.isNegative())
        b.used = Money();
    else
        b.used = b.prepayment <= unpaid ? b.prepayment : unpaid;
    b.debt = unpaid - b.used;
}

void setReceived(FeeBlock& b, Money received)
{
    b.received = received;
    settle(b);
}

} // namespace

FeeBlock applyFees(FeeBlock b, FeeEvent event)
{
    switch (event) {
    case FeeEvent::FeesChanged:
        b.total = b.parts + b.labour + b.other;
        setReceived(b, b.total);
        break;
    case FeeEvent::RateChanged:
        b.received = b.total.mul(b.rate, money::Rounding::HalfAwayFromZero).rounded(2);
        b.discount = b.total - b.received;
        settle(b);
        break;
    case FeeEvent::ReceivedChanged:
        settle(b);
        break;
    case FeeEvent::Tick: {
        b.deductTicked = true;
        if (!b.deductEnabled)
            break;
        const Money unpaid = b.total - b.received - b.discount;
        if (b.prepayment <= unpaid)
            setReceived(b, b.total - b.discount - b.prepayment);
        else
            setReceived(b, Money());
        break;
    }
    case FeeEvent::Untick:
        b.deductTicked = false;
        setReceived(b, b.total - b.discount);
        break;
    }
    return b;
}

} // namespace repair
