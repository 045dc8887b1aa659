#pragma once
// Figures of a goods document that leave what the books hold, refused by name before anything
// multiplies or adds them (a product beyond Fixed4 would otherwise throw money::OutOfRange out
// of a check).
#include "platform/Money.h"
#include "platform/NumberText.h"

#include <QString>

namespace posting {

// The refusal naming the first field whose figure is not below money::kStoredLimit (a line's
// price, quantity or amount, the total, what is paid, the discount, what is left owing); empty
// when all fit. Doc has lines (partId, price, qty, amount()), paid, discount, due() and debt().
template <class Doc>
QString amountRangeRefusal(const Doc& doc, const QString& paidField)
{
    const auto refusal = [](const QString& field) { return field + QStringLiteral("超出范围，请调整后再保存！"); };
    const auto fits = [](const auto& figure) {
        try {
            return money::storable(figure());
        } catch (const money::OutOfRange&) {
            return false;
        }
    };
    for (const auto& l : doc.lines) {
        const QString part = QStringLiteral("配件“%1”的").arg(l.partId);
        if (!fits([&] { return l.price; }))
            return refusal(part + QStringLiteral("单价"));
        if (!fits([&] { return l.qty; }))
            return refusal(part + QStringLiteral("数量"));
        if (!fits([&] { return l.amount(); }))
            return refusal(part + QStringLiteral("金额"));
    }
    if (!fits([&] { return doc.due(); }))
        return refusal(QStringLiteral("本单合计金额"));
    if (!fits([&] { return doc.paid; }))
        return refusal(paidField);
    if (!fits([&] { return doc.discount; }))
        return refusal(QStringLiteral("本单优惠金额"));
    if (!fits([&] { return doc.debt(); }))
        return refusal(QStringLiteral("本单欠款金额"));
    return {};
}

} // namespace posting
