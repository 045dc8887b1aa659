/*
 * Builds the condition part of a report query while collecting its values. Each condition appends
 * its text to the parts and its values to the caller's argument list, so placeholders and values
 * stay in the same order. The parts are joined at the end behind "where" or "and", depending on
 * whether the base query already has a condition. The lookups use the second form: their list ends
 * in a condition, to which search adds the typed text and then the order.
 */
#include "docservices/reports/ReportSql.h"

#include "platform/DateText.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace reports {

// The placeholder's number is the value's position in the caller's list: with two values already
// there, this one becomes :v2. The query's own parameters must therefore be in the list before the
// first condition is added.
QString Where::next(const QVariant& value)
{
    m_args << value;
    return QStringLiteral(":v%1").arg(m_args.size() - 1);
}

Where& Where::dateRange(const QString& column, const QDate& from, const QDate& to)
{
    // Two statements rather than two arguments of one call, whose evaluation order is not fixed:
    // the first day must take the lower number. The upper bound is compared with <, so it has to
    // lie past the last moment of the last day.
    const QString a = next(datetext::toText(from));
    const QString b = next(datetext::rangeEnd(datetext::toText(to)));
    m_parts << QStringLiteral("%1>=%2 and %1<%3").arg(column, a, b);
    return *this;
}

Where& Where::equals(const QString& column, const QVariant& value)
{
    m_parts << QStringLiteral("%1=%2").arg(column, next(value));
    return *this;
}

Where& Where::contains(const QStringList& columns, const QString& text)
{
    if (text.trimmed().isEmpty() || columns.isEmpty())
        return *this;
    // One parameter per column: the same placeholder twice is not bound alike by every driver.
    const QString pattern = masterdata::containsPattern(text);
    QStringList any;
    for (const QString& c : columns)
        any << QStringLiteral("%1 like %2 escape '\\'").arg(c, next(pattern));
    // The parentheses are needed because "and" binds tighter than "or"; without them one matching
    // column would bypass the other conditions.
    m_parts << u'(' + any.join(QStringLiteral(" or ")) + u')';
    return *this;
}

Where& Where::in(const QString& column, const QStringList& values)
{
    // An empty list means no restriction, not an empty result.
    if (values.isEmpty())
        return *this;
    const QString json = QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(values)).toJson(QJsonDocument::Compact));
    m_parts << QStringLiteral("%1 in (select value from json_each(%2))").arg(column, next(json));
    return *this;
}

Where& Where::add(const QString& condition)
{
    m_parts << condition;
    return *this;
}

QString Where::text() const
{
    return m_parts.join(QStringLiteral(" and "));
}

QString Where::whereClause() const
{
    return m_parts.isEmpty() ? QString() : QStringLiteral(" where ") + text();
}

QString Where::andClause() const
{
    return m_parts.isEmpty() ? QString() : QStringLiteral(" and ") + text();
}

QString filterText(const QString& boxText)
{
    // Only the test is trimmed; the text itself is returned with its outer blanks.
    return boxText.trimmed().isEmpty() ? QString() : boxText;
}

SearchQuery LookupQuery::search(const QString& text) const
{
    SearchQuery q{list, {}};
    Where w(q);
    w.contains(searchColumns, text.trimmed());
    // For suppliers, "ab" adds one group of four "like" tests with :v0 to :v3, all bound to the
    // same pattern; blank text adds nothing and the list stays whole.
    q.sql += w.andClause() + order;
    return q;
}

LookupQuery supplierLookup()
{
    return {QStringLiteral("select * from ProvideBasic where coalesce(Provide_Stop,0)=0"),
            {QStringLiteral("Provide_id"), QStringLiteral("Provide_Name"), QStringLiteral("Provide_NameShort"),
             QStringLiteral("Provide_Tel")},
            {}};
}

LookupQuery customerLookup(bool byPlate)
{
    // coalesce makes a customer with a null C_Stop count as in use.
    return {QStringLiteral("select C_ID as id,C_Name as mc,'客户' as lx,C_Tel as dh,C_Address as dz "
                           "from CustomerBasic where coalesce(C_Stop,0)=0"),
            {QStringLiteral("C_ID"), QStringLiteral("C_Name"), QStringLiteral("C_NameShort"),
             byPlate ? QStringLiteral("CarNO") : QStringLiteral("C_Tel")},
            QStringLiteral(" order by C_ID")};
}

void lookupRows(db::RowSink& into, const QSqlDatabase& db, const LookupQuery& lookup, const QString& text)
{
    fill(into, db, lookup.search(text));
}

} // namespace reports
