#pragma once
// The sales ranking: part lines (wx_zt 0) of sales (Zt 4), sales returns (Zt 5, stored
// negative) and repair sales (Zt 6) of a date range, net of returns, totalled per part (with the
// gross margin), per customer and per employee, one grouped read per page.
// Parts of no known category are kept under an empty category. No widgets.
#include "docservices/reports/ReportSql.h"
#include "platform/Money.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>

namespace salesreports {

using money::Fixed4;
using reports::SearchQuery;

// "所有单据", "销售单据", "退货单据", "维修销售".
enum class RankKind { All, Sales, Returns, Repair };

struct RankingFilter {
    QDate from;
    QDate to;
    RankKind kind = RankKind::All;
    QString customer;       // null: any; else DW_Name must equal it
    QString text;           // blanks: none; else contained in the part's code, name or short name
    QStringList categories; // empty: any
    QString warehouse;      // null: any
    QString handler;        // null: any
};

// The three pages' statements: per part (P_ID, P_Name, P_Unit, P_Type, category name; its values
// partArgs), per customer (code and name) and per employee (sharing their conditions and values,
// args), each followed by Σ sl, Σ dj × sl × dzl and Σ sl × cb.
struct RankingQueries {
    QString parts, customers, handlers;
    QVariantList args, partArgs;
};
RankingQueries rankingQueries(const RankingFilter& f);

// One row of a page: xssl, xsje, xscb, lr = xsje − xscb.
struct RankTotals {
    Fixed4 xssl, xsje, xscb, lr;
    bool operator==(const RankTotals&) const = default;
};
struct PartRank {
    QString P_ID, P_Name, P_Unit, P_Type, NoteName;
    RankTotals t;
    Fixed4 ll; // lr ÷ xsje × 100; 0 when xsje is 0
};
struct CustomerRank {
    QString DW_ID, DW_Name;
    RankTotals t;
};
struct HandlerRank {
    QString Personnel_Name;
    RankTotals t;
};
struct Ranking {
    QList<PartRank> parts;
    QList<CustomerRank> customers;
    QList<HandlerRank> handlers;
};

// The three pages, each in the database's order. Throws db::DbError.
Ranking salesRanking(const QSqlDatabase& db, const RankingFilter& f);

} // namespace salesreports
