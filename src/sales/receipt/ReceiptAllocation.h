#pragma once
// The allocation of a customer receipt over the customer's open sales and repair orders, held
// in memory while the receipt is prepared (nothing is written before posting). The documents
// are kept in a fixed order, date then number. On each document the discount goes first, then
// the cash, and no document receives more than it still owes; what is not allocated stays as
// the customer's prepayment.
#include "platform/Money.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace receipt {

using money::Money;

// A sale (kind 1) or repair order (kind 4) of the customer with an outstanding amount, as stored.
struct OpenDocument {
    QString id;
    QString dateTime;
    Money receivable; // YS_je
    Money received;   // SS_je
    Money discount;   // YH_je
    Money prepayment; // YFK_JE
    int kind = 1;     // Dj_zt
    QString warehouse;
    QString invoiceNo;
    QString handler;
    QString settlement;
    QString remark;
};

struct AllocationRow {
    OpenDocument doc;
    Money tentativeReceived; // T_SS_je: received including what this receipt adds
    Money tentativeDiscount; // T_YH_je
    bool ticked = false;     // fk_zt

    // What the document owes before this receipt (qk) and after it (T_QK_je).
    Money owed() const;
    Money owedAfter() const;
    Money cashGiven() const { return tentativeReceived - doc.received; }
    Money discountGiven() const { return tentativeDiscount - doc.discount; }
    bool changed() const { return !cashGiven().isZero() || !discountGiven().isZero(); }
};

// A payment-journal line of the allocation: to a document, or the unallocated remainder.
struct JournalLine {
    QString documentId; // empty: the remainder
    Money cash;
    Money discount;
};

class Allocation {
public:
    // Starts afresh on these documents (sorted by date, then number): nothing ticked, both
    // amounts 0.
    void load(QList<OpenDocument> documents);

    const QList<AllocationRow>& rows() const { return m_rows; }
    int indexOf(const QString& documentId) const;

    // The amount received or the discount as entered: that amount is allocated afresh over the
    // ticked documents in list order; what the other amount holds stays where it is.
    void setCash(Money cash);
    void setDiscount(Money discount);
    Money cash() const { return m_cash; }
    Money discount() const { return m_discount; }

    // Ticking gives the document what is left (discount first); unticking returns exactly what
    // it had been given. Ticking a ticked row or unticking an unticked one changes nothing.
    void tick(int row, bool on);
    // Every listed document, in list order.
    void tickAll(bool on);
    // Both amounts allocated afresh over the ticked documents in list order: what posting books.
    void reallocate();
    void setAmounts(Money cash, Money discount);

    Money cashLeft() const { return m_cashLeft; }
    Money discountLeft() const { return m_discountLeft; }
    int tickedCount() const;
    // Sum of what the ticked documents owe before this receipt.
    Money tickedTotal() const;
    QStringList tickedIds() const;

    // One line per ticked document that receives something, in list order, then the remainder
    // when cash or discount is left.
    QList<JournalLine> journal() const;

private:
    void give(AllocationRow& row);
    void resetCash();
    void resetDiscount();
    void giveTicked();
    QList<AllocationRow> m_rows;
    Money m_cash, m_discount, m_cashLeft, m_discountLeft;
};

} // namespace receipt
