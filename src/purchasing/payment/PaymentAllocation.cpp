/*
 * Spreads one payment's cash and discount over the ticked receipts by moving tentative figures
 * beside the stored ones, which stay unchanged. load sets up the rows, ticks and entered amounts
 * drive give, and journal turns the result into lines. Throughout, what the rows were given plus
 * what is left equals the entered cash, and likewise for the discount.
 */
#include "purchasing/payment/PaymentAllocation.h"

#include "core/ledger/SupplierDocs.h"

#include <algorithm>

namespace payment {

Money AllocationRow::owed() const
{
    return ledger::supplierOutstanding(receipt.payable, receipt.paid, receipt.discount, receipt.prepayment);
}

Money AllocationRow::owedAfter() const
{
    return ledger::supplierOutstanding(receipt.payable, tentativePaid, tentativeDiscount, receipt.prepayment);
}

void Allocation::load(QList<OpenReceipt> receipts)
{
    std::stable_sort(receipts.begin(), receipts.end(), [](const OpenReceipt& a, const OpenReceipt& b) {
        return a.dateTime != b.dateTime ? a.dateTime < b.dateTime : a.id < b.id;
    });
    m_rows.clear();
    for (OpenReceipt& r : receipts) {
        AllocationRow row;
        // Copied before the receipt is moved into the row. Starting at the stored figures makes
        // cashGiven and discountGiven zero.
        row.tentativePaid = r.paid;
        row.tentativeDiscount = r.discount;
        row.receipt = std::move(r);
        m_rows << row;
    }
    m_cash = m_discount = m_cashLeft = m_discountLeft = Money();
}

int Allocation::indexOf(const QString& receiptId) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).receipt.id.compare(receiptId, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void Allocation::give(AllocationRow& row)
{
    // Only positive amounts are handed out; a negative entry is refused when posting.
    const Money zero;
    const Money discountLeft = std::max(m_discountLeft, zero);
    const Money cashLeft = std::max(m_cashLeft, zero);
    // Measured on the tentative figures, so a row that already holds part of this payment gets no
    // more than its remaining debt.
    const Money owed = row.owedAfter();
    if (owed <= zero || (discountLeft.isZero() && cashLeft.isZero()))
        return;
    // With 10 discount and 50 cash left, a receipt owing 100 takes 10 and 50; one owing 5 takes 5
    // discount and no cash, leaving 5 and 50.
    Money discount = discountLeft;
    Money cash;
    if (owed >= discountLeft)
        cash = std::min(cashLeft, owed - discountLeft);
    else
        discount = owed;
    row.tentativeDiscount += discount;
    row.tentativePaid += cash;
    m_discountLeft -= discount;
    m_cashLeft -= cash;
}

void Allocation::setCash(Money cash)
{
    m_cash = m_cashLeft = cash;
    for (AllocationRow& row : m_rows)
        row.tentativePaid = row.receipt.paid;
    for (AllocationRow& row : m_rows)
        if (row.ticked)
            give(row);
}

void Allocation::setDiscount(Money discount)
{
    m_discount = m_discountLeft = discount;
    for (AllocationRow& row : m_rows)
        row.tentativeDiscount = row.receipt.discount;
    for (AllocationRow& row : m_rows)
        if (row.ticked)
            give(row);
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
    // The amounts given are differences from the stored figures, so they must go back to the pools
    // before the tentative figures are reset; afterwards both would be zero.
    m_discountLeft += row.discountGiven();
    m_cashLeft += row.cashGiven();
    row.tentativeDiscount = row.receipt.discount;
    row.tentativePaid = row.receipt.paid;
}

void Allocation::tickAll(bool on)
{
    for (int i = 0; i < m_rows.size(); ++i)
        tick(i, on);
}

// Clears both amounts from the rows first, so the discount comes ahead of the cash again. Say a
// receipt owing 100 holds 100 cash and a discount of 10 is then entered: setDiscount finds nothing
// owed and leaves the 10 over, while this gives 10 discount and 90 cash and leaves 10 cash.
void Allocation::reallocate()
{
    m_cashLeft = m_cash;
    m_discountLeft = m_discount;
    for (AllocationRow& row : m_rows) {
        row.tentativePaid = row.receipt.paid;
        row.tentativeDiscount = row.receipt.discount;
    }
    for (AllocationRow& row : m_rows)
        if (row.ticked)
            give(row);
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
            ids << r.receipt.id;
    return ids;
}

QList<JournalLine> Allocation::journal() const
{
    QList<JournalLine> lines;
    for (const AllocationRow& r : m_rows)
        if (r.ticked && r.changed())
            lines << JournalLine{r.receipt.id, r.cashGiven(), r.discountGiven()};
    // The remainder keeps the journal's sums equal to the entered amounts. A negative entry is
    // never handed out, so it ends up here too.
    if (!m_cashLeft.isZero() || !m_discountLeft.isZero())
        lines << JournalLine{{}, m_cashLeft, m_discountLeft};
    return lines;
}

} // namespace payment
