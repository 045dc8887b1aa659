#include "docservices/settle/Accounts.h"

#include "platform/DateText.h"
#include "platform/Db.h"

namespace settle {

Where& Where::add(const QString& condition, const QVariantList& values)
{
    QString c = condition;
    for (int i = int(values.size()) - 1; i >= 0; --i)
        c.replace(QStringLiteral("?%1").arg(i), QStringLiteral(":v%1").arg(m_args.size() + i));
    m_args << values;
    m_text += QStringLiteral(" and ") + c;
    return *this;
}

Where& Where::dates(const AccountsFilter& f, const QString& column)
{
    return add(QStringLiteral("%1>=?0 and %1<?1").arg(column), {datetext::toText(f.from), datetext::rangeEnd(datetext::toText(f.to))});
}

Where& Where::counterpart(const AccountsFilter& f, const QString& column)
{
    return f.counterpartName.trimmed().isEmpty() ? *this : add(column + QStringLiteral("=?0"), {f.counterpartName.trimmed()});
}

Where& Where::handler(const AccountsFilter& f, const QString& column)
{
    return f.handler.isEmpty() ? *this : add(column + QStringLiteral("=?0"), {f.handler});
}

Where& Where::types(const AccountsFilter& f, const QString& column)
{
    if (f.counterpartTypes.isEmpty())
        return *this;
    QStringList marks;
    QVariantList values;
    for (int i = 0; i < f.counterpartTypes.size(); ++i) {
        marks << QStringLiteral("?%1").arg(i);
        values << f.counterpartTypes.at(i);
    }
    return add(column + QStringLiteral(" in (") + marks.join(u',') + u')', values);
}

Where& Where::period(const AccountsFilter& f, const QString& prefix, const QString& nameColumn)
{
    return dates(f, prefix + QStringLiteral("Date_Time")).counterpart(f, prefix + nameColumn).handler(f, prefix + QStringLiteral("Personnel_Name"));
}

void setReconciled(const QSqlDatabase& db, qint64 movementId, bool on)
{
    db::exec(db, QStringLiteral("update StockChange set Compare_ZW=:v0 where Auto_ID=:v1"), {on ? 1 : 0, movementId});
}

} // namespace settle
