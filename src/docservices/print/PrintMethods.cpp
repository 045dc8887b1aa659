/*
 * Answers lookups about print methods from one fixed table. info() indexes straight into it by
 * enum value and throws on a mismatch, while the three methodFor functions scan it for the first
 * matching row and give an empty optional when none fits.
 */
#include "docservices/print/PrintMethods.h"

#include <stdexcept>

namespace docprint {

const QList<MethodInfo>& methods()
{
    using ledger::DocSide;
    // A row's position must equal its enum value, because info() uses the value as an index; a new
    // method goes in at the same place in both. Rows that leave out the last two values get
    // DocSide::Supplier and 0.
    static const QList<MethodInfo> table{
        {Method::RK, QStringLiteral("PrintRK"), QStringLiteral("rkd"), QStringLiteral("RK"), {1, 2}, DocSide::Supplier, 1},
        {Method::TH, QStringLiteral("PrintTH"), QStringLiteral("thd"), QStringLiteral("CT"), {3}, DocSide::Supplier, 2},
        {Method::XS, QStringLiteral("PrintXS"), QStringLiteral("xsd"), QStringLiteral("CK"), {4}, DocSide::Customer, 1},
        {Method::XSTH, QStringLiteral("PrintXSTH"), QStringLiteral("xsthd"), QStringLiteral("XT"), {5}, DocSide::Customer, 2},
        {Method::WXD, QStringLiteral("PrintWXD"), QStringLiteral("wxd"), QStringLiteral("WX"), {6}, DocSide::Customer, 4},
        {Method::GJD, QStringLiteral("PrintGJD"), QStringLiteral("gjd"), QStringLiteral("GJ"), {}},
        {Method::DBD, QStringLiteral("PrintDBD"), QStringLiteral("dbd"), QStringLiteral("DB"), {7, 8}},
        {Method::BSD, QStringLiteral("PrintBSD"), QStringLiteral("bsd"), QStringLiteral("BS"), {9}},
        {Method::BYD, QStringLiteral("PrintBYD"), QStringLiteral("byd"), QStringLiteral("BY"), {10}},
        {Method::SKD, QStringLiteral("PrintSKD"), QStringLiteral("skd"), QStringLiteral("SK"), {}, DocSide::Customer, 3},
        {Method::FKD, QStringLiteral("PrintFKD"), QStringLiteral("fkd"), QStringLiteral("FK"), {}, DocSide::Supplier, 3},
    };
    return table;
}

const MethodInfo& info(Method method)
{
    const QList<MethodInfo>& table = methods();
    const auto at = qsizetype(method);
    if (at < 0 || at >= table.size() || table[at].method != method)
        throw std::invalid_argument("unknown print method " + std::to_string(int(method)));
    return table[at];
}

std::optional<Method> methodForZt(int zt)
{
    for (const MethodInfo& m : methods())
        if (m.kinds.contains(zt))
            return m.method;
    return std::nullopt;
}

std::optional<Method> methodForDocKind(ledger::DocSide side, int kind)
{
    // Rows without a document kind also carry the default side Supplier, so without the zero test
    // (Supplier, 0) would find GJD. The side matters as well: kind 2 is TH for Supplier but XSTH
    // for Customer.
    for (const MethodInfo& m : methods())
        if (m.docKind != 0 && m.docKind == kind && m.side == side)
            return m.method;
    return std::nullopt;
}

std::optional<Method> methodForNumber(const QString& id)
{
    // The match is case-sensitive, and an empty id starts with none of the prefixes.
    for (const MethodInfo& m : methods())
        if (id.startsWith(m.prefix))
            return m.method;
    return std::nullopt;
}

} // namespace docprint
