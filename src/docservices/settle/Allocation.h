#pragma once
// The allocation of a payment or receipt over the counterpart's open documents, held in memory
// while it is prepared (nothing is written before posting). The documents are kept in a fixed
// order, date then number. On each document the discount goes first, then the cash, and no
// document receives more than it still owes; what is not allocated stays as a prepayment.
#include "platform/Money.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace settle {

using money::Money;

// A document of the counterpart with an outstanding amount, as stored.
struct OpenDocument {
    QString id;
    QString dateTime;
    Money due;        // YF_je / YS_je
    Money settled;    // SF_je / SS_je
    Money discount;   // YH_je
    Money prepayment; // YFK_JE
    int kind = 1;     // dj_zt / Dj_zt
    QString warehouse;
    QString invoiceNo;
    QString handler;
    QString settlement;
    QString remark;
};

// due − settled − discount − prepayment deducted, the one definition on both sides.
Money outstanding(const OpenDocument& d);

struct AllocationRow {
    OpenDocument doc;
    Money tentativeSettled;  // T_SF_je / T_SS_je: settled including what this document adds
    Money tentativeDiscount; // T_YH_je
    bool ticked = false;     // fk_zt

    // What the document owes before this payment (qk) and after it (T_QK_je).
    Money owed() const;
    Money owedAfter() const;
    Money cashGiven() const { return tentativeSettled - doc.settled; }
    Money discountGiven() const { return tentativeDiscount - doc.discount; }
    bool changed() const { return !cashGiven().isZero() || !discountGiven().isZero(); }
};

// A journal line of the allocation: to a document, or the unallocated remainder.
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

    // The cash or the discount as entered: that amount is allocated afresh over the ticked
    // documents in list order; what the other amount holds stays where it is.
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
    // Sum of what the ticked documents owe before this allocation.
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

} // namespace settle
