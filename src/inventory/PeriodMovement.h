#pragma once
// The period movement: per part, the stock at the start of a period, its receipts and issues
// of each kind inside it and the stock at its end, worked back from the current stock. Two
// computations with their own pricing: the stock query's summary (FillStockBD) and the report
// window's; both value the opening stock alike (sales and their returns at cost). Both read the
// monthly totals (StockMonth) for whole months and StockChange by date only for the part-months
// at the period's edges and the rest of the end month, never every later movement. No widgets.
#include "platform/Money.h"

#include <QByteArrayView>
#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace inventory {

// TStockBD: start and end "yyyy-mm-dd", warehouse (empty: every warehouse), search text
// (empty: every part).
struct TStockBD {
    QString start, end, warehouse, search;
};

// One part's row. The summary's names; the report's columns are cg_sl, cg_je, ..., rksl, rkje,
// cksl, ckje for the same figures. pType is the report's 规格 (type) column. A figure summed over
// a movement beyond what Fixed4 holds (a row of an older version) is shown as it is.
struct StockBDRow {
    QString spid, spmc, dw, pType;
    money::Figure qcsl, qcje;
    money::Figure cgsl, cgje, xtsl, xtje, bysl, byje, drsl, drje, rkzsl, rkzje;
    money::Figure xssl, xsje, ctsl, ctje, bssl, bsje, dcsl, dcje, ckzsl, ckzje;
    money::Figure qmsl, qmje;
    // Set by the report's row-at-a-time read: the four texts are these views (UTF-8 as stored, a
    // NULL name or unit an empty text, valid while put runs) and the QStrings are left empty.
    bool viewsOnly = false;
    QByteArrayView spidUtf8, spmcUtf8, dwUtf8, pTypeUtf8;
};

} // namespace inventory

Q_DECLARE_TYPEINFO(inventory::StockBDRow, Q_RELOCATABLE_TYPE);

namespace inventory {

// Takes the rows one at a time, in the list's order; a row is not kept once taken (a grid packs
// each as it comes, where a list of them all would be pages of fresh memory per query).
using PutRow = std::function<void(const StockBDRow&)>;

// The stock query's summary: every part of the catalogue (the search text in code, name,
// short name, 规格 or brand), in catalogue order. Later receipts are priced at Dj,
// issues inside the period at Dj × dzl; the opening value as the report's.
QList<StockBDRow> FillStockBD(const QSqlDatabase& db, const TStockBD& p);
void FillStockBD(const QSqlDatabase& db, const TStockBD& p, const PutRow& put);

// The report window's table: the parts with a stock row (the search text in code, name or short
// name), by code. Later movements are priced at Cb, sales inside the period at Dj and at cost.
// Without a search text, put is handed the texts as views alone (StockBDRow::viewsOnly).
QList<StockBDRow> movementReport(const QSqlDatabase& db, const TStockBD& p);
void movementReport(const QSqlDatabase& db, const TStockBD& p, const PutRow& put);

} // namespace inventory
