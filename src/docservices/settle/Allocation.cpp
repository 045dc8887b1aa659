/*
 * Spreads one cash amount and one discount over a list of open documents, in memory. load() fills
 * the rows, ticks decide which rows take part, and give() moves money from the two pools of what
 * is left into a row. Entering an amount refills its pool and runs give() over the ticked rows
 * again. Throughout, each entered amount equals its pool plus what the rows received, so journal()
 * accounts for all of it.
 */
#include "docservices/settle/Allocation.h"

#include "core/ledger/Outstanding.h"

#include <algorithm>

namespace settle {

Money outstanding(const OpenDocument& d) { return ledger::outstanding(d.due, d.settled, d.discount, d.prepayment); }

Money AllocationRow::owed() const { return outstanding(doc); }

Money AllocationRow::owedAfter() const { return ledger::outstanding(doc.due, tentativeSettled, tentativeDiscount, doc.prepayment); }

void Allocation::load(QList<OpenDocument> documents)
{
    std::stable_sort(documents.begin(), documents.end(), [](const OpenDocument& a, const OpenDocument& b) {
        return a.dateTime != b.dateTime ? a.dateTime < b.dateTime : a.id < b.id;
    });
    m_rows.clear();
    // The tentative figures start at the stored ones, so a fresh row counts as having been given
    // nothing; they are read before d is moved from.
    for (OpenDocument& d : documents) {
        AllocationRow row;
        row.tentativeSettled = d.settled;
        row.tentativeDiscount = d.discount;
        row.doc = std::move(d);
        m_rows << row;
    }
    m_cash = m_discount = m_cashLeft = m_discountLeft = Money();
}

int Allocation::indexOf(const QString& documentId) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).doc.id.compare(documentId, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void Allocation::give(AllocationRow& row)
{
    // Only positive amounts are handed out; a negative entry is refused when posting.
    const Money zero;
    const Money discountLeft = std::max(m_discountLeft, zero);
    const Money cashLeft = std::max(m_cashLeft, zero);
    const Money owed = row.owedAfter();
    if (owed <= zero || (discountLeft.isZero() && cashLeft.isZero()))
        return;
    // Owed 100, discount 10 and cash 70 left: the row gets 10 and 70 and still owes 20. Owed 6
    // with the same pools: it gets 6 of discount and no cash.
    Money discount = discountLeft;
    Money cash;
    if (owed >= discountLeft)
        cash = std::min(cashLeft, owed - discountLeft);
    else
        discount = owed;
    row.tentativeDiscount += discount;
    row.tentativeSettled += cash;
    m_discountLeft -= discount;
    m_cashLeft -= cash;
}

void Allocation::resetCash()
{
    m_cashLeft = m_cash;
    for (AllocationRow& row : m_rows)
        row.tentativeSettled = row.doc.settled;
}

void Allocation::resetDiscount()
{
    m_discountLeft = m_discount;
    for (AllocationRow& row : m_rows)
        row.tentativeDiscount = row.doc.discount;
}

void Allocation::giveTicked()
{
    for (AllocationRow& row : m_rows)
        if (row.ticked)
            give(row);
}

void Allocation::setCash(Money cash)
{
    m_cash = cash;
    resetCash();
    giveTicked();
}

void Allocation::setDiscount(Money discount)
{
    m_discount = discount;
    resetDiscount();
    giveTicked();
}

void Allocation::tick(int index, bool on)
{
    if (index < 0 || index >= m_rows.size())
        return;
    AllocationRow& row = m_rows[index];
    if (row.ticked == on)
        return;
    row.ticked = on;
    if (on) {
        give(row);
        return;
    }
    // The pools are credited first, because the amounts given are computed from the tentative
    // figures that the next lines reset.
    m_discountLeft += row.discountGiven();
    m_cashLeft += row.cashGiven();
    row.tentativeDiscount = row.doc.discount;
    row.tentativeSettled = row.doc.settled;
}

void Allocation::tickAll(bool on)
{
    for (int i = 0; i < m_rows.size(); ++i)
        tick(i, on);
}

// Resetting both amounts makes the result independent of entry order. For one ticked document
// owing 100, entering cash 100 and then discount 10 leaves the discount unused; here the discount
// goes first, then 90 of the cash, and 10 stays left.
void Allocation::reallocate()
{
    resetCash();
    resetDiscount();
    giveTicked();
}

void Allocation::setAmounts(Money cash, Money discount)
{
    m_cash = cash;
    m_discount = discount;
    reallocate();
}

int Allocation::tickedCount() const
{
    return int(std::count_if(m_rows.cbegin(), m_rows.cend(), [](const AllocationRow& r) { return r.ticked; }));
}

Money Allocation::tickedTotal() const
{
    Money total;
    for (const AllocationRow& r : m_rows)
        if (r.ticked)
            total += r.owed();
    return total;
}

QStringList Allocation::tickedIds() const
{
    QStringList ids;
    for (const AllocationRow& r : m_rows)
        if (r.ticked)
            ids << r.doc.id;
    return ids;
}

QList<JournalLine> Allocation::journal() const
{
    QList<JournalLine> lines;
    for (const AllocationRow& r : m_rows)
        if (r.ticked && r.changed())
            lines << JournalLine{r.doc.id, r.cashGiven(), r.discountGiven()};
    // Cash 100 on one ticked document owing 80 gives a line of 80 and this one of 20.
    if (!m_cashLeft.isZero() || !m_discountLeft.isZero())
        lines << JournalLine{{}, m_cashLeft, m_discountLeft};
    return lines;
}

} // namespace settle
