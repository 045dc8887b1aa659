#pragma once
// Columns the sales analysis windows share.
#include "docservices/reports/ReportColumns.h"

#include <QStringList>

namespace salesreports {

// The fields of a fold row's totals as the summary and the rankings' tables hold them, after the
// row's name: sold, returned, net (quantity, amount each), cost and profit.
inline QStringList foldTotalFields()
{
    return {QStringLiteral("xssl"), QStringLiteral("xsje"), QStringLiteral("thsl"), QStringLiteral("thje"),
            QStringLiteral("zsl"),  QStringLiteral("zje"),  QStringLiteral("cb"),   QStringLiteral("lr")};
}

// A group's name (field, title; 180 wide for the customer name), its sales and returns totals,
// then 销售成本 and 销售利润, summed under the grid where sumCostProfit.
inline QList<grid::Column> salesTotalColumns(const QString& field, const QString& title, bool sumCostProfit = true)
{
    grid::Column cb(QStringLiteral("cb"), QStringLiteral("销售成本"), 2), lr(QStringLiteral("lr"), QStringLiteral("销售利润"), 2);
    if (sumCostProfit) {
        cb.footerSum();
        lr.footerSum();
    }
    return QList<grid::Column>{grid::Column(field, title).withWidth(field == QLatin1String("khmc") ? 180 : 120)}
           + reports::movementTotalColumns(QStringLiteral("xs"), QStringLiteral("销售")) + QList<grid::Column>{cb, lr};
}

} // namespace salesreports
