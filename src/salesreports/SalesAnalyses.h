#pragma once
// The sales analyses: the sales summary per part, category, customer and employee, the
// customer spending ranking, the staff sales analysis, the daily and monthly sales reports and
// this year's sales of each part month by month. They read the part lines (wx_zt 0) of sales
// (Zt 4), sales returns (Zt 5, stored negative) and repair orders (Zt 6); amounts are list price
// × quantity (the discount rate is not applied). Every value is a bound parameter; date filters
// are ranges on the full date text. No widgets.
#include "docservices/reports/ReportSql.h"
#include "purchasing/analysis/AnalysisQueries.h"
#include "salesreports/SalesFold.h"

#include <QDate>
#include <QSqlDatabase>
#include <functional>
#include <optional>

namespace salesreports {

using reports::SearchQuery;

// ---------------------------------------------------------------- sales summary

// "所有单据", "销售单据", "退货单据", "维修单据".
enum class SummaryKind { All, Sales, Returns, Repairs };
enum class SummaryPage { Part, Category, Customer, Employee };

struct SummaryFilter {
    QDate from;
    QDate to;
    SummaryKind kind = SummaryKind::All;
    QString customer;       // null: any; else DW_Name must equal it
    QString text;           // blanks: none; else in the part code, name or short name
    QStringList categories; // empty: any; else P_Specifications is one of them
    QString warehouse;      // null: any
    QString handler;        // null: any
};

// The page's groups, one per key and kind, in the fold's column order (key, name, Zt, sl, je,
// cb, price, then the part's unit, 规格 and category name on the part page). The part
// page orders each part's groups by kind, so that its sales come first. Parts of no known
// category are kept under the key ''.
SearchQuery summaryGroups(const SummaryFilter& f, SummaryPage page);
// The page queried and folded. Throws db::DbError.
QList<FoldRow> salesSummary(const QSqlDatabase& db, const SummaryFilter& f, SummaryPage page);
// A row of the part page as salesSummary gives it, its texts as read (UTF-8).
struct PartSummaryRow {
    QByteArrayView code, name, unit, type, note;
    Fixed4 price, xssl, xsje, thsl, thje, zsl, zje, cb, lr;
};
// The part page's rows handed to put in salesSummary's order, without a list of them. Throws
// db::DbError.
void partSummary(const QSqlDatabase& db, const SummaryFilter& f, const std::function<void(const PartSummaryRow&)>& put);
// The lines behind a summary row: the part code, the category code (that category's own parts;
// '' for parts of no known category), the customer code, or the employee name (the text
// "无经办人" for lines without one). The text and category filters do not apply; the customer
// filter applies on the part and category pages, the employee filter on all but its own.
SearchQuery summaryDetail(const SummaryFilter& f, SummaryPage page, const QString& key);

// ---------------------------------------------------------------- customer spending ranking

struct SpendingFilter {
    QDate from;
    QDate to;
    QString customer;  // null: any; else DW_Name must equal it
    QStringList types; // empty: any; else the customer's C_Type is one of them
};
// Per customer code (lines of customers on file); per customer type name (customers of an
// existing type node; two nodes of one name share a row).
SearchQuery customerRankingGroups(const SpendingFilter& f);
SearchQuery customerTypeGroups(const SpendingFilter& f);
// Lines with zje = dj × sl and lr = (dj − cb) × sl, newest first.
SearchQuery customerLines(const SpendingFilter& f);
QList<FoldRow> customerRanking(const QSqlDatabase& db, const SpendingFilter& f);
QList<FoldRow> customerTypeRanking(const QSqlDatabase& db, const SpendingFilter& f);

// ---------------------------------------------------------------- staff sales analysis

struct StaffFilter {
    QDate from;
    QDate to;
    QStringList categories; // empty: any; else P_Specifications is one of them
    QString employee;       // null: any; else Personnel_Name must equal it
};
// Per handler named on the lines ('' for none), whether in service or not.
SearchQuery staffGroups(const StaffFilter& f);
SearchQuery staffLines(const StaffFilter& f);
QList<FoldRow> staffSummary(const QSqlDatabase& db, const StaffFilter& f);

// ---------------------------------------------------------------- daily and monthly reports

struct PeriodFilter {
    QDate from;
    QDate to;
    bool monthly = false;
    QString operatorName; // null: any; else the lines written by that operator, and the documents they belong to
    // An open start ("所有"): the periods begin at the first one with a document the report
    // counts (the end's when there is none), not at the range's start.
    bool openStart = false;
};
struct PeriodRow {
    QString rq; // "yyyy-MM-dd", or "yyyy-MM" in the monthly report
    Fixed4 xssl, xsje, xscb, xslr;
    Fixed4 ysje, ssje, yhje, qkje;
    bool operator==(const PeriodRow&) const = default;
};
// "开始日期不能大于截止日期！" when the range ends before it starts, else nothing.
std::optional<QString> periodProblem(const PeriodFilter& f);
// Every period of the range, oldest first (the months of the two dates in the monthly report).
QStringList periodKeys(const PeriodFilter& f);
// Part lines sold per kind and day of the range: Zt, day, sl, je, cb (unrounded sums).
SearchQuery periodSales(const PeriodFilter& f);
// Money of the sales, returns and repair orders per kind and day: Dj_zt, day, ysje, ssje, yhje
// (unrounded sums).
SearchQuery periodMoney(const PeriodFilter& f);
// The first day of the range with a part line or a customer document the report counts;
// invalid when there is none.
QDate firstPeriodDay(const QSqlDatabase& db, const PeriodFilter& f);
// One row per period of the range (from the first document's on an open start), also periods
// without documents; empty when the range is refused. Throws db::DbError.
QList<PeriodRow> salesPeriods(const QSqlDatabase& db, const PeriodFilter& f);
// The part lines of one period ("yyyy-MM-dd" or "yyyy-MM").
SearchQuery periodLines(const PeriodFilter& f, const QString& period);

// ---------------------------------------------------------------- monthly analysis by part

struct MonthlySalesFilter {
    int year = 0;
    QStringList categories; // empty: any
    QString warehouse;      // null: any
    QString customer;       // null: any; else DW_Name must equal it
    QString text;           // blanks: none; else in the part code, name or short name
};
// Groups per part and month (mon = "yyyy-MM"): sl = Σ Sl, je = Σ Sl × Dj.
SearchQuery monthlySalesGroups(const MonthlySalesFilter& f);
// The groups folded, counted from the part lines. Throws db::DbError.
QList<purchasing::MonthlyRow> monthlySales(const QSqlDatabase& db, const MonthlySalesFilter& f);
// The same table as one statement over the monthly totals (spid, spmc, dw, gg, zsl, zje, sl1, je1
// ... sl12, je12; each month rounded, the year the sum of its months), for a grid to load; none
// when the totals cannot give it exactly: a customer chosen (the totals keep no counterpart), or
// sales-kind rows of the year the totals count differently. Throws db::DbError.
std::optional<SearchQuery> monthlySalesTable(const QSqlDatabase& db, const MonthlySalesFilter& f);
// Its customer lookup: customers not stopped with C_ID, C_Name, C_Linkman, C_Tel, C_Address, mr,
// C_Stop, C_BZ, searched and ordered as the customer lookup by telephone.
reports::LookupQuery monthCustomerLookup();

} // namespace salesreports
