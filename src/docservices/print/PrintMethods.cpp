#include "docservices/print/PrintMethods.h"

#include <stdexcept>

namespace docprint {

const QList<MethodInfo>& methods()
{
    static const QList<MethodInfo> table{
        {Method::RK, QStringLiteral("PrintRK"), QStringLiteral("rkd"), QStringLiteral("RK"), {1, 2}},
        {Method::TH, QStringLiteral("PrintTH"), QStringLiteral("thd"), QStringLiteral("CT"), {3}},
        {Method::XS, QStringLiteral("PrintXS"), QStringLiteral("xsd"), QStringLiteral("CK"), {4}},
        {Method::XSTH, QStringLiteral("PrintXSTH"), QStringLiteral("xsthd"), QStringLiteral("XT"), {5}},
        {Method::WXD, QStringLiteral("PrintWXD"), QStringLiteral("wxd"), QStringLiteral("WX"), {6}},
        {Method::GJD, QStringLiteral("PrintGJD"), QStringLiteral("gjd"), QStringLiteral("GJ"), {}},
        {Method::DBD, QStringLiteral("PrintDBD"), QStringLiteral("dbd"), QStringLiteral("DB"), {7, 8}},
        {Method::BSD, QStringLiteral("PrintBSD"), QStringLiteral("bsd"), QStringLiteral("BS"), {9}},
        {Method::BYD, QStringLiteral("PrintBYD"), QStringLiteral("byd"), QStringLiteral("BY"), {10}},
        {Method::SKD, QStringLiteral("PrintSKD"), QStringLiteral("skd"), QStringLiteral("SK"), {}},
        {Method::FKD, QStringLiteral("PrintFKD"), QStringLiteral("fkd"), QStringLiteral("FK"), {}},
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

std::optional<Method> methodForNumber(const QString& id)
{
    for (const MethodInfo& m : methods())
        if (id.startsWith(m.prefix))
            return m.method;
    return std::nullopt;
}

} // namespace docprint
