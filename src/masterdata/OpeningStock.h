#pragma once
// Opening stock per warehouse and part: the list of parts with their stock there, the entry
// check and the save through the stock ledger. Entry freezes once the part has any other
// movement in that warehouse.
#include "core/ledger/Context.h"
#include "core/ledger/StockLedger.h"
#include "masterdata/RegisterCommon.h"
#include "platform/Money.h"

namespace masterdata {

// Parts not disabled with their stock in the warehouse (P_ID, P_Name, P_Unit, P_Type, cx,
// Part_SL, Part_CB, Part_ZJE); with a non-empty trimmed text only those whose code, name or
// short name contains it literally.
SearchQuery openingList(const QString& warehouse, const QString& text);
void openingList(db::RowSink& into, const QSqlDatabase& db, const QString& warehouse, const QString& text);

// Refuses an empty warehouse and a part that has a movement other than opening stock there.
Outcome checkOpeningEntry(const QSqlDatabase& db, const QString& warehouse, const QString& partId);

// Unit cost of an opening total: total ÷ qty to four decimals (half to even); 0 when qty is 0.
money::Money openingCost(money::Qty qty, money::Money total);

// The refusal of an opening stock whose value (quantity × cost) the books cannot hold; empty
// when it fits.
QString openingValueRefusal(money::Qty qty, money::Money cost);
// The refusal of an opening quantity or cost below zero (naming the field, as the entry's
// boxes take no sign) or of a value openingValueRefusal() refuses; empty when they may be booked.
QString openingFiguresRefusal(money::Qty qty, money::Money cost, const QString& qtyField = QStringLiteral("期初数量"),
                              const QString& costField = QStringLiteral("成本价格"));

struct OpeningEntry {
    QString warehouse;
    QString partId;
    money::Qty qty;
    money::Money cost;
    QString kindText; // empty: "期初建账"
};

// The opening movement of a part in a warehouse, numbered and stamped with the context's clock.
ledger::StockLine openingLine(const ledger::Context& ctx, const QString& partId, const QString& warehouse, money::Qty qty,
                              money::Money cost, const QString& kindText = {});

// Sets the opening stock in one transaction after checking again as checkOpeningEntry does,
// that the part is in the catalogue and that openingFiguresRefusal() takes the figures. A
// database failure throws db::DbError and changes nothing.
Outcome saveOpeningStock(const ledger::Context& ctx, const OpeningEntry& entry);

} // namespace masterdata
