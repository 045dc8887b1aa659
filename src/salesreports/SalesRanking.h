#pragma once
// The sales ranking: part lines (wx_zt 0) of sales (Zt 4), sales returns (Zt 5, stored
// negative) and repair sales (Zt 6) of a date range, net of returns, totalled per part (with the
// gross margin), per customer and per employee from one read of the lines.
// Parts of no known category are kept under an empty category. No widgets.
#include "docservices/reports/ReportSql.h"
#include "platform/Money.h"
#include "salesreports/LineSums.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>

#include <functional>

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

// The three pages' read: the range's part lines of parts that pass the part conditions (the
// part's row in the catalogue, P_ID, DW_ID, DW_Name, Personnel_Name, sl, dj × sl × dzl,
// sl × cb; its values args), read once for every page. Without part conditions over the index
// of part lines, the lines are read alone (the first column NULL) and each code's row in the
// catalogue is found once (byCode).
struct RankingQueries {
    QString lines;
    QVariantList args;
    bool byCode = false;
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

// The three pages: the lines totalled per part code, per customer code and name and per employee
// (keys ignoring case, a missing one empty, each shown as its first line has it), a page counting
// only lines of a part that passes; parts in code order, customers and employees in key order.
// Throws db::DbError.
Ranking salesRanking(const QSqlDatabase& db, const RankingFilter& f);

// The same rows handed over page by page in that order, their texts as read (UTF-8), without a
// list of them. Throws db::DbError.
struct RankingRows {
    std::function<void(QByteArrayView P_ID, const CatalogueRow& part, const RankTotals& t, Fixed4 ll)> part;
    std::function<void(QByteArrayView DW_ID, QByteArrayView DW_Name, const RankTotals& t)> customer;
    std::function<void(QByteArrayView Personnel_Name, const RankTotals& t)> handler;
};
void salesRanking(const QSqlDatabase& db, const RankingFilter& f, const RankingRows& put);

} // namespace salesreports
