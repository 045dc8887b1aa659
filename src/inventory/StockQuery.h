#pragma once
// The comprehensive stock query without its window: stock per part (tab 1), the per-warehouse
// pivot built in memory (tab 2). The period movement of the third tab is PeriodMovement; the
// average-cost adjustment is docservices' AverageCost. No widgets.
#include "platform/Money.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <QByteArrayView>

#include <functional>
#include <optional>
#include <span>

namespace inventory {

struct StockQueryFilter {
    QString warehouse;           // empty: every warehouse
    QString search;              // trimmed; substring of code, name or short name
    QStringList categoryCodes;   // empty: every vehicle model
    bool hideZero = false;       // "隐藏0库存商品"
    bool lessOpenIssues = false; // "显示领料未结算库存"
};

// Figures as stored and summed: one beyond what Fixed4 holds (a row of an older version) is shown
// as it is.
struct StockQueryRow {
    QString P_ID, P_Name, P_Unit, P_Type, NoteName, hjwz;
    money::Figure zsl, cb, zje, P_RetailPrice, xsze;
};

} // namespace inventory

Q_DECLARE_TYPEINFO(inventory::StockQueryRow, Q_RELOCATABLE_TYPE);

namespace inventory {

// Tab 1: per part, stock over the chosen warehouse(s); parts whose category has no node keep an
// empty model.
QList<StockQueryRow> stockRows(const QSqlDatabase& db, const StockQueryFilter& f);

// The same rows in the same order, given one at a time: texts as stored (UTF-8; null for NULL and
// for no model), valid during the call only.
struct StockLine {
    QByteArrayView P_ID, P_Name, P_Unit, P_Type, NoteName, hjwz;
    money::Figure zsl, cb, zje, P_RetailPrice, xsze;
};
void stockRows(const QSqlDatabase& db, const StockQueryFilter& f, const std::function<void(const StockLine&)>& each);

struct PivotCell {
    money::Figure sl, cb, cbzj, xsj, xszj;
};
struct PivotRow {
    QString P_ID, P_Name, P_Unit, P_Type, NoteName, P_NameShort;
    money::Figure P_RetailPrice;
    QList<std::optional<PivotCell>> cells; // one per warehouse of StockPivot::warehouses
    std::optional<money::Figure> sl, cbzj, xszj; // empty: one warehouse and no stock row there
};
} // namespace inventory

Q_DECLARE_TYPEINFO(inventory::PivotCell, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(inventory::PivotRow, Q_RELOCATABLE_TYPE);

namespace inventory {

struct StockPivot {
    QStringList warehouses; // column groups in list order
    QList<PivotRow> rows;
};

// Tab 2: every part of the catalogue (search on code, name or short name), one column group
// per warehouse: the chosen one, or every WareBasic warehouse in table order when empty.
StockPivot stockPivot(const QSqlDatabase& db, const QString& warehouse, const QString& search);

// The same rows as they are read, in catalogue order: texts as stored (UTF-8), valid during the
// call only. Gives the warehouses of the column groups.
struct PivotLine {
    QByteArrayView P_ID, P_Name, P_Unit, P_Type, P_Specifications, P_NameShort;
    money::Figure P_RetailPrice;
    std::span<const std::optional<PivotCell>> cells;
    std::optional<money::Figure> sl, cbzj, xszj;
};
QStringList stockPivot(const QSqlDatabase& db, const QString& warehouse, const QString& search,
                       const std::function<void(const PivotLine&)>& each);

} // namespace inventory
