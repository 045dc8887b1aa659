#pragma once
// The queries of the transfer list ("库存调拔查询") and the loss and overflow list ("报损报溢查询"):
// one row per document, movement kind, time stamp, warehouse and handler, over a range of days,
// every value bound. Only StockChange is read. No widgets.
#include "docservices/reports/ReportSql.h"

#include <QDate>
#include <QString>

namespace inventory {

using reports::SearchQuery;

struct StockListFilter {
    QDate from, to;
    QString warehouse; // null: every warehouse
    QString handler;   // null: every handler
    int kind = 0;      // loss/overflow list: 9 or 10; 0 both
};

// Rows id, zt, ztsm, zsl (sum of |Sl|), zje (sum of |Sl| × Dj), Date_Time, W_Name, Personnel_Name
// of the kinds 7 and 8: each transfer gives a sending and a receiving row.
SearchQuery transferList(const StockListFilter& f);
// The same over the kinds 9 and 10 (stocktake results included).
SearchQuery lossOverflowList(const StockListFilter& f);
void lossOverflowList(db::RowSink& into, const QSqlDatabase& db, const StockListFilter& f);

} // namespace inventory
