#pragma once
// The reversal archive: a reversed document's header moves from PJ_RK or PJ_CK to Del_pj, its
// movement rows from StockChange to Del_StockChange, each kind with the columns it keeps. The
// live rows are deleted in the same call. Every writer requires an open transaction.
#include "core/ledger/Context.h"
#include "core/ledger/StockLedger.h"

#include <QList>
#include <QPair>
#include <QStringList>

namespace ledger {

// How a header is copied: the live table and the pairs (Del_pj column, live column).
struct HeaderArchive {
    QString table;
    QList<QPair<QString, QString>> columns;
};

// A supplier document (PJ_RK): payable, paid and discount to YS_je, SS_je, YH_je, the supplier to
// dw_id and dw_Name, SF to SS.
const HeaderArchive& supplierHeaderArchive();
// A sale or sales return (PJ_CK): the customer to dw_id and dw_Name.
const HeaderArchive& customerHeaderArchive();
// A repair order (PJ_CK): the customer columns and the vehicle and fee columns.
const HeaderArchive& repairHeaderArchive();

// The sixteen movement columns every kind keeps; a kind names its extra ones.
const QStringList& sharedLineColumns();

// Copies the header row id to Del_pj and deletes it. Returns false (nothing written) when the
// table holds no such row.
bool archiveHeader(const Context& ctx, const HeaderArchive& header, const QString& id);

// Copies the movement rows of document id with one of the kinds to Del_StockChange (the shared
// columns and extraColumns), in their order, and deletes them. Returns the rows moved.
int archiveLines(const Context& ctx, const QString& id, const QList<MoveKind>& kinds, const QStringList& extraColumns);

// The kinds as an SQL list of their numbers ("2,3"), for "Zt in (…)".
QString kindList(const QList<MoveKind>& kinds);

} // namespace ledger
