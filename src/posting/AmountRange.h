#pragma once
// Figures of a document that leave what the books hold, refused by name before anything
// multiplies, adds or writes them (a product beyond Fixed4 would otherwise throw
// money::OutOfRange out of a check, and a figure beyond money::kStoredLimit would be posted).
#include "platform/Money.h"
#include "platform/NumberText.h"

#include <QString>
#include <type_traits>

namespace posting {

// "<field>超出范围，请调整后再保存！"
inline QString outOfRangeText(const QString& field) { return field + QStringLiteral("超出范围，请调整后再保存！"); }

// A line's field as a refusal names it: "配件“P1”的单价", "维修项目“R1”的工时". Put into words
// only when a figure is refused (every line of every document is checked); it refers to the code
// it is given, so it is used within the expression that makes it.
struct LineField {
    const QString& code;
    QString what;
    bool item;
    QString text() const { return (item ? QStringLiteral("维修项目“%1”的") : QStringLiteral("配件“%1”的")).arg(code) + what; }
};
inline LineField partField(const QString& partId, const QString& what) { return {partId, what, false}; }
inline LineField itemField(const QString& itemId, const QString& what) { return {itemId, what, true}; }

// The figures of a document, taken in the order its form shows them; refusal() names the first
// whose magnitude is not below money::kStoredLimit. A figure may be given as a function that
// computes it: a sum or product beyond Fixed4 itself is out of range too, and nothing throws.
// Once one is refused the later figures are not computed.
class AmountRange {
public:
    template <class Figure>
    AmountRange& operator()(const QString& field, const Figure& figure)
    {
        if (m_refusal.isEmpty() && !fits(figure))
            m_refusal = outOfRangeText(field);
        return *this;
    }
    template <class Figure>
    AmountRange& operator()(const LineField& field, const Figure& figure)
    {
        if (m_refusal.isEmpty() && !fits(figure))
            m_refusal = outOfRangeText(field.text());
        return *this;
    }
    // A figure the operator types (a line's quantity): below money::kEntryLimit, as the number
    // boxes take it.
    AmountRange& entered(const QString& field, money::Fixed4 figure)
    {
        if (m_refusal.isEmpty() && !typable(figure))
            m_refusal = outOfRangeText(field);
        return *this;
    }
    AmountRange& entered(const LineField& field, money::Fixed4 figure)
    {
        if (m_refusal.isEmpty() && !typable(figure))
            m_refusal = outOfRangeText(field.text());
        return *this;
    }
    const QString& refusal() const { return m_refusal; }
    bool ok() const { return m_refusal.isEmpty(); }

private:
    static bool typable(money::Fixed4 v)
    {
        const money::Fixed4 limit = money::Fixed4::fromInt(money::kEntryLimit);
        return v < limit && v > -limit;
    }
    template <class Figure>
    static bool fits(const Figure& figure)
    {
        try {
            if constexpr (std::is_invocable_v<const Figure&>)
                return money::storable(figure());
            else
                return money::storable(figure);
        } catch (const money::OutOfRange&) {
            return false;
        }
    }

    QString m_refusal;
};

// A goods document's figures: each line's price, quantity (typed: below the entry limit) and
// amount, the total, what is paid, the discount and what is left owing; empty when all fit. Doc
// has lines (partId, price, qty, amount()), paid, discount, due() and debt().
template <class Doc>
QString amountRangeRefusal(const Doc& doc, const QString& paidField)
{
    AmountRange r;
    for (const auto& l : doc.lines) {
        r(partField(l.partId, QStringLiteral("单价")), l.price).entered(partField(l.partId, QStringLiteral("数量")), l.qty);
        r(partField(l.partId, QStringLiteral("金额")), [&] { return l.amount(); });
        if (!r.ok())
            return r.refusal();
    }
    r(QStringLiteral("本单合计金额"), [&] { return doc.due(); })(paidField, doc.paid);
    r(QStringLiteral("本单优惠金额"), doc.discount)(QStringLiteral("本单欠款金额"), [&] { return doc.debt(); });
    return r.refusal();
}

} // namespace posting
