#pragma once
// The conditions of a report query. Every value travels as a bound parameter (:v0, :v1, ...
// after the query's own); a list of codes is one parameter holding a JSON array.
#include "masterdata/RegisterCommon.h"

#include <QDate>
#include <QStringList>

namespace reports {

using masterdata::SearchQuery;

class Where {
public:
    // Conditions are collected here and their values appended to q.args.
    explicit Where(SearchQuery& q) : m_args(q.args) {}
    // Values appended to args alone (a query whose text is put together elsewhere).
    explicit Where(QVariantList& args) : m_args(args) {}

    // A date-time text column ("yyyy-MM-dd hh:mm:ss") from the first day to the last, both
    // included, as a range on the full text so that an index on the column serves it.
    Where& dateRange(const QString& column, const QDate& from, const QDate& to);
    Where& equals(const QString& column, const QVariant& value);
    // When text holds more than blanks: one of the columns contains it as typed (% and _ taken
    // literally).
    Where& contains(const QStringList& columns, const QString& text);
    // When values is not empty: the column is one of them.
    Where& in(const QString& column, const QStringList& values);
    // A fixed condition of our own, without values.
    Where& add(const QString& condition);

    bool isEmpty() const { return m_parts.isEmpty(); }
    // The conditions joined by "and", without a leading keyword; empty when none.
    QString text() const;
    // " where ..." or "", and " and ..." or "".
    QString whereClause() const;
    QString andClause() const;

private:
    QString next(const QVariant& value);
    QVariantList& m_args;
    QStringList m_parts;
};

// The box's text as a filter value: null when it holds only blanks.
QString filterText(const QString& boxText);

// What a quick lookup reads: list (every row in use, ending in its condition), the columns typed
// text is looked for in, and order (" order by ..." or empty).
struct LookupQuery {
    QString list;
    QStringList searchColumns;
    QString order;
    // The list narrowed to the rows where one of the columns contains the trimmed text (blank:
    // every row), then ordered.
    SearchQuery search(const QString& text) const;
};

// Suppliers not stopped, every column, by code, name, short name or telephone; no order.
LookupQuery supplierLookup();
// Customers not stopped as id, mc, lx ('客户'), dh, dz, by code, name, short name and the
// telephone or, byPlate, the plate; in code order.
LookupQuery customerLookup(bool byPlate);

// A quick lookup's search run into its grid.
void lookupRows(db::RowSink& into, const QSqlDatabase& db, const LookupQuery& lookup, const QString& text);

} // namespace reports
