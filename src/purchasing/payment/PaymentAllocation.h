#pragma once
// The allocation of a supplier payment over the supplier's open receipts, held in memory while
// the payment is prepared (nothing is written before posting). The receipts are kept in a fixed
// order, date then number. On each receipt the discount goes first, then the cash, and no
// receipt receives more than it still owes; what is not allocated stays as a prepayment.
#include "platform/Money.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace payment {

using money::Money;

// A receipt of the supplier with an outstanding amount, as stored.
struct OpenReceipt {
    QString id;
    QString dateTime;
    Money payable;    // YF_je
    Money paid;       // SF_je
    Money discount;   // YH_je
    Money prepayment; // YFK_JE
    QString warehouse;
    QString invoiceNo;
    QString handler;
    QString settlement;
    QString remark;
};

struct AllocationRow {
    OpenReceipt receipt;
    Money tentativePaid;     // T_SF_je: paid including what this payment adds
    Money tentativeDiscount; // T_YH_je
    bool ticked = false;     // fk_zt

    // What the receipt owes before this payment (qk) and after it (T_QK_je).
    Money owed() const;
    Money owedAfter() const;
    Money cashGiven() const { return tentativePaid - receipt.paid; }
    Money discountGiven() const { return tentativeDiscount - receipt.discount; }
    bool changed() const { return !cashGiven().isZero() || !discountGiven().isZero(); }
};

// A payment-journal line of the allocation: to a receipt, or the unallocated remainder.
struct JournalLine {
    QString receiptId; // empty: the remainder
    Money cash;
    Money discount;
};

class Allocation {
public:
    // Starts afresh on these receipts (sorted by date, then number): nothing ticked, both
    // amounts 0.
    void load(QList<OpenReceipt> receipts);

    const QList<AllocationRow>& rows() const { return m_rows; }
    int indexOf(const QString& receiptId) const;

    // The payment amount or the discount as entered: that amount is allocated afresh over the
    // ticked receipts in list order; what the other amount holds stays where it is.
    void setCash(Money cash);
    void setDiscount(Money discount);
    Money cash() const { return m_cash; }
    Money discount() const { return m_discount; }

    // Ticking gives the receipt what is left (discount first); unticking returns exactly what
    // it had been given. Ticking a ticked row or unticking an unticked one changes nothing.
    void tick(int row, bool on);
    // Every listed receipt, in list order.
    void tickAll(bool on);
    // Both amounts allocated afresh over the ticked receipts in list order: what posting books.
    void reallocate();
    void setAmounts(Money cash, Money discount);

    Money cashLeft() const { return m_cashLeft; }
    Money discountLeft() const { return m_discountLeft; }
    int tickedCount() const;
    // Sum of what the ticked receipts owe before this payment.
    Money tickedTotal() const;
    QStringList tickedIds() const;

    // One line per ticked receipt that receives something, in list order, then the remainder
    // when cash or discount is left.
    QList<JournalLine> journal() const;

private:
    void give(AllocationRow& row);
    QList<AllocationRow> m_rows;
    Money m_cash, m_discount, m_cashLeft, m_discountLeft;
};

} // namespace payment
