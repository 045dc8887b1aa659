#pragma once
// One part's drill-downs and the stock spread over the warehouses: its movements in a period
// (TF_KC_MX), its stock per warehouse with its sales of today, this month and this year
// (TF_KC_FB), and the per-warehouse summary of the distribution report. No widgets.
#include "docservices/reports/ReportSql.h"
#include "platform/Money.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace inventory {

using reports::SearchQuery;

// "单据类型：" entries in list order, and the kinds each selects (empty: all).
const QStringList& movementDocTypes();
QList<int> movementKinds(int docType);

struct PartMovementFilter {
    QString partId;
    QDate from, to;    // both days included
    QString warehouse; // empty: every warehouse
    int docType = 0;   // index into movementDocTypes()
};

// Rows id, zt, ztsm, P_ID, P_Name, dj, kc_sl, Cb, Date_Time, U_Name, W_Name, DW_Name,
// Personnel_Name, Settlement, bz, dzl, zje (Dj × |Sl| × dzl), rsl, csl, in entry order;
// labour lines left out.
SearchQuery partMovements(const PartMovementFilter& f);

// Σ Part_SL of the part's stock rows (one warehouse, or all when empty).
money::Figure partStock(const QSqlDatabase& db, const QString& partId, const QString& warehouse);

// Figures as stored, and made from them: one beyond what Fixed4 holds is shown as it is.
struct PartWarehouseRow {
    QString w_name;
    money::Figure Part_SL, Part_CB, zje;
};
// Every stock row of the part, in every warehouse.
QList<PartWarehouseRow> partWarehouses(const QSqlDatabase& db, const QString& partId);

struct SalesFigures {
    money::Figure quantity, amount, profit;
};
struct PartSales {
    SalesFigures day, month, year;
};
// Sales, repair sales and sales returns (kinds 4, 6, 5, the returns negative) of the part over
// every warehouse: today, this month to today, this year to today.
PartSales partSales(const QSqlDatabase& db, const QString& partId, const QDate& today);

struct WarehouseTotal {
    QString w_name;
    money::Figure zsl, zcb, zje; // quantity, at cost, at retail price
};
// Stock per warehouse: the one named, or those of warehouses (none: no rows); warehouses
// without stock rows are absent.
QList<WarehouseTotal> warehouseTotals(const QSqlDatabase& db, const QString& warehouse, const QStringList& warehouses);

} // namespace inventory
