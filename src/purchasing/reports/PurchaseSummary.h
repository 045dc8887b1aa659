#pragma once
// The purchase summary report: receipts (Zt 2) and returns (Zt 3, stored negative) of a date
// range totalled per part, per vehicle-model category and per supplier, with the movement lines
// behind a summary row. The filter is the purchase query's; every value is a bound parameter.
#include "purchasing/reports/PurchaseQueries.h"

#include <QByteArrayView>

#include <functional>

namespace purchasing {

// Per part, one group per part and kind. qty: received quantity (sum Sl) for receipts, returned
// quantity (sum |Sl|) for returns; price: sum(Dj × |Sl|) / sum(|Sl|), 0 when that sum is 0.
// Parts of no known category are kept with an empty NoteName.
SearchQuery summaryPartGroups(const PurchaseQueryFilter& f);
// Per category and kind: Child_Num ('' for parts of no known category), NoteName, sl = sum |Sl|,
// je = sum |Sl| × Dj.
SearchQuery summaryTypeGroups(const PurchaseQueryFilter& f);
// Per supplier code, name and kind, as per category.
SearchQuery summarySupplierGroups(const PurchaseQueryFilter& f);

enum class SummaryKey { Part, Type, Supplier };
// The lines behind one summary row: the part code, the category code ('' = parts of no known
// category; the category's own parts, not its descendants) or the supplier code. The text and
// the category list do not apply.
SearchQuery summaryDetail(const PurchaseQueryFilter& f, SummaryKey by, const QString& key);

struct PartGroup {
    QString code, name, unit, spec, type;
    int zt = 0;
    Fixed4 qty;
    Fixed4 price;
};
struct PartSummaryRow {
    QString spid, spmc, dw, gg, splx;
    Fixed4 jhsl, thsl, zsl, dj, zje;
    bool operator==(const PartSummaryRow&) const = default;
};
} // namespace purchasing
// Moved as bytes when a list grows.
Q_DECLARE_TYPEINFO(purchasing::PartGroup, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(purchasing::PartSummaryRow, Q_RELOCATABLE_TYPE);
namespace purchasing {

// One row per part code. The groups are taken by code, then kind, so that a part's receipt
// group comes first: dj is the average receipt price when there were receipts, else the
// average return price; zje = receipts' amount − returns' amount. Sorted by zje descending.
QList<PartSummaryRow> foldParts(QList<PartGroup> groups);

struct TotalGroup {
    QString code, name;
    int zt = 0;
    Fixed4 qty;
    Fixed4 amount;
};
struct TotalRow {
    QString code, name; // lxid/splx or ghsid/ghsmc
    Fixed4 jhsl, jhje, thsl, thje, zsl, zje;
    bool operator==(const TotalRow&) const = default;
};
} // namespace purchasing
Q_DECLARE_TYPEINFO(purchasing::TotalGroup, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(purchasing::TotalRow, Q_RELOCATABLE_TYPE);
namespace purchasing {

// One row per code, the name of its first group; zsl = jhsl − thsl, zje = jhje − thje. Groups
// taken by code, then kind; rows sorted by zje descending.
QList<TotalRow> foldTotals(QList<TotalGroup> groups);

// The part summary's rows in the order shown, as foldParts makes them from summaryPartGroups;
// texts UTF-8 as stored and valid during the call only. Without a text or category filter the
// groups are read without their parts, and the catalogue (or, for a few groups, each part) and
// the categories are read apart and met here: a part and category look-up per group costs more
// than the groups. Throws db::DbError.
struct PartSummaryLine {
    QByteArrayView spid, spmc, dw, gg, splx;
    Fixed4 jhsl, thsl, zsl, dj, zje;
};
void purchaseSummaryPartRows(const QSqlDatabase& db, const PurchaseQueryFilter& f,
                             const std::function<void(const PartSummaryLine&)>& each);

// The three summaries, queried and folded. Throw db::DbError.
QList<PartSummaryRow> purchaseSummaryByPart(const QSqlDatabase& db, const PurchaseQueryFilter& f);
QList<TotalRow> purchaseSummaryByType(const QSqlDatabase& db, const PurchaseQueryFilter& f);
QList<TotalRow> purchaseSummaryBySupplier(const QSqlDatabase& db, const PurchaseQueryFilter& f);

} // namespace purchasing
