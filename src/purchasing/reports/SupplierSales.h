#pragma once
// The supplier goods sales query: per supplier and part, the net purchases of a date range
// (kinds 2 and 3) beside the part's sales in the range (kinds 4 and 5) and its present stock.
// Sales and stock belong to the part, so a part bought from several suppliers shows them on
// each supplier's row. Every value is a bound parameter.
#include "docservices/reports/ReportSql.h"

#include <QByteArrayView>
#include <QDate>

#include <functional>

namespace purchasing {

using reports::SearchQuery;

struct SupplierSalesFilter {
    QDate from;
    QDate to;
    QString supplier; // null: any; else the stored supplier name must equal it
    QString text;     // blanks: none; else part code, name or short name contains it
};

// Columns ghsid, ghsmc, spid, spmc, dw, gg, jhsl, jhzje, xssl, xszje, xscb, xslr, kcsl, kczje;
// by supplier code, then part code.
SearchQuery supplierSales(const SupplierSalesFilter& f);

// The same rows as they are read, texts UTF-8 as stored and valid during the call only; each
// figure rounded to four decimals as the statement rounds it. The purchase lines are summed into
// their groups as they are read, each part found by code; the catalogue and the stock are read in
// code order beside the parts: the statement's sort of every line and its look-ups per group cost
// several times more on a shop's years.
// Throws db::DbError.
struct SupplierSalesLine {
    QByteArrayView ghsid, ghsmc, spid, spmc, dw, gg;
    double jhsl, jhzje, xssl, xszje, xscb, xslr, kcsl, kczje;
};
void supplierSalesRows(const QSqlDatabase& db, const SupplierSalesFilter& f,
                       const std::function<void(const SupplierSalesLine&)>& each);
// The same rows as read, each by its number: any of them, from any thread, while use runs.
class SupplierSalesRows {
public:
    virtual ~SupplierSalesRows() = default;
    virtual std::size_t size() const = 0;
    virtual SupplierSalesLine line(std::size_t i) const = 0;
};
void supplierSalesRead(const QSqlDatabase& db, const SupplierSalesFilter& f,
                       const std::function<void(const SupplierSalesRows&)>& use);

enum class MovementKinds { All, Purchases, Sales };
// The part's lines of the range: kinds 2 to 5, 2 and 3, or 4 and 5, whoever the other party.
SearchQuery supplierSalesDetail(const QDate& from, const QDate& to, const QString& part, MovementKinds kinds);

} // namespace purchasing
