/*
 * Small SQL helpers shared by the register services: they read one record, propose a next code,
 * build a literal search pattern and find where a value is still referenced. Values are bound as
 * arguments, while table and column names are spliced into the statement text.
 */
#include "masterdata/RegisterCommon.h"

#include "platform/Db.h"

namespace masterdata {

std::optional<QSqlRecord> recordOf(const QSqlDatabase& db, const QString& sql, const QVariantList& args)
{
    QSqlQuery q = db::exec(db, sql, args);
    if (!q.next())
        return std::nullopt;
    return q.record();
}

QString nextCode(const QSqlDatabase& db, const char* table, const char* column)
{
    const QVariant max = db::scalar(db, QStringLiteral("select max(val(%1)) from %2").arg(QLatin1String(column), QLatin1String(table)));
    // No maximum converts to 0, so the first code is 00001. A maximum of 41 gives 00042, and 99999
    // gives 100000, because 5 is only the minimum width.
    const qint64 next = qint64(max.toDouble()) + 1;
    return QStringLiteral("%1").arg(next, 5, 10, QLatin1Char('0'));
}

QString containsPattern(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size() + 2);
    for (const QChar c : text) {
        // The text 5%_a comes out as %5\%\_a%.
        if (c == u'%' || c == u'_' || c == u'\\')
            escaped += u'\\';
        escaped += c;
    }
    return u'%' + escaped + u'%';
}

QString firstUse(const QSqlDatabase& db, const QList<Use>& uses, const QVariant& value)
{
    for (const Use& u : uses) {
        QString sql = QStringLiteral("select 1 from %1 where %2=:v0").arg(QLatin1String(u.table), QLatin1String(u.column));
        // The parentheses keep an "or" inside extra from widening the match.
        if (u.extra)
            sql += QStringLiteral(" and (%1)").arg(QString::fromUtf8(u.extra));
        if (db::scalar(db, sql + QStringLiteral(" limit 1"), {value}).isValid())
            return QStringLiteral("%1.%2").arg(QLatin1String(u.table), QLatin1String(u.column));
    }
    return {};
}

bool categoryInUse(const QSqlDatabase& db, CategoryUse use, const QString& code)
{
    const Use where = use == CategoryUse::PartModel ? Use{"PartBasic", "P_Specifications"} : Use{"CustomerBasic", "C_Type"};
    return !firstUse(db, {where}, code).isEmpty();
}

} // namespace masterdata
