#include "purchasing/reports/PurchaseSummary.h"

#include "platform/Db.h"
#include "platform/DbStatement.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace purchasing {

using reports::Where;

namespace {

// The positions of the groups by code, then kind; equal ones keep their order. Positions are
// sorted, not the groups: tens of thousands of rows of texts would be moved at every pass.
template <class G>
std::vector<int> byCodeThenKind(const QList<G>& groups)
{
    std::vector<int> order(std::size_t(groups.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&groups](int i, int j) {
        const G& a = groups[i];
        const G& b = groups[j];
        const int c = a.code.compare(b.code, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.zt < b.zt;
    });
    return order;
}

template <class R>
QList<R> byAmountDescending(QList<R>& rows)
{
    std::vector<int> order(std::size_t(rows.size()));
    std::iota(order.begin(), order.end(), 0);
    const QList<R>& in = rows;
    std::stable_sort(order.begin(), order.end(), [&in](int i, int j) { return in[i].zje > in[j].zje; });
    QList<R> sorted;
    sorted.reserve(rows.size());
    for (int i : order)
        sorted.append(std::move(rows[i]));
    return sorted;
}

// The lines' from clause: each line joined to its part only when the part's fields are
// filtered on (a line whose part is gone drops out when its group takes the part's columns).
QString linesFrom(const PurchaseQueryFilter& f)
{
    return reports::filterText(f.text).isNull() && f.categories.isEmpty() ? QStringLiteral(" from StockChange")
                                                                          : purchaseLinesFrom(false);
}

} // namespace

SearchQuery summaryPartGroups(const PurchaseQueryFilter& f)
{
    // The lines are totalled per part code and kind first (a short sort key, no name or
    // category fetched per line); each total then takes its part's columns and category.
    SearchQuery q{QStringLiteral("select g.P_ID,PartBasic.P_Name,PartBasic.P_Unit,PartBasic.P_Type,"
                                 "coalesce(Part_Class.NoteName,'') as NoteName,g.Zt,g.sl,g.dj from ("
                                 "select StockChange.P_ID as P_ID,StockChange.Zt as Zt,"
                                 "round(sum(case when StockChange.Zt=2 then StockChange.Sl else abs(StockChange.Sl) end),4) as sl,"
                                 "case when round(sum(abs(StockChange.Sl)),4)=0 then 0 else "
                                 "round(sum(StockChange.Dj*abs(StockChange.Sl))/sum(abs(StockChange.Sl)),4) end as dj")
                      + linesFrom(f),
                  {}};
    Where w(q);
    addFilterConditions(w, f, FilterOn::LinesPart);
    q.sql += w.whereClause()
             + QStringLiteral(" group by StockChange.P_ID,StockChange.Zt) g join PartBasic on PartBasic.P_ID=g.P_ID"
                              " left join Part_Class on Part_Class.Child_Num=PartBasic.P_Specifications");
    return q;
}

SearchQuery summaryTypeGroups(const PurchaseQueryFilter& f)
{
    SearchQuery q{QStringLiteral("select coalesce(Part_Class.Child_Num,'') as Child_Num,coalesce(Part_Class.NoteName,'') as NoteName,"
                                 "StockChange.Zt,round(sum(abs(StockChange.Sl)),4) as sl,"
                                 "round(sum(abs(StockChange.Sl)*StockChange.Dj),4) as je")
                      + purchaseLinesFrom(true),
                  {}};
    Where w(q);
    addFilterConditions(w, f, FilterOn::LinesPart);
    q.sql += w.whereClause() + QStringLiteral(" group by Part_Class.NoteName,StockChange.Zt,Part_Class.Child_Num");
    return q;
}

SearchQuery summarySupplierGroups(const PurchaseQueryFilter& f)
{
    SearchQuery q{QStringLiteral("select StockChange.DW_ID,StockChange.DW_Name,StockChange.Zt,"
                                 "round(sum(abs(StockChange.Sl)),4) as sl,"
                                 "round(sum(abs(StockChange.Sl)*StockChange.Dj),4) as je")
                      + purchaseLinesFrom(false),
                  {}};
    Where w(q);
    addFilterConditions(w, f, FilterOn::LinesPart);
    q.sql += w.whereClause() + QStringLiteral(" group by StockChange.DW_ID,StockChange.DW_Name,StockChange.Zt");
    return q;
}

SearchQuery summaryDetail(const PurchaseQueryFilter& f, SummaryKey by, const QString& key)
{
    SearchQuery q{QStringLiteral("select StockChange.id,StockChange.Date_Time,StockChange.DW_Name,StockChange.W_Name,"
                                 "StockChange.P_ID,PartBasic.P_Name,PartBasic.P_Unit,StockChange.Dj,StockChange.Sl,"
                                 "round(StockChange.Dj*StockChange.Sl,4) as zje,StockChange.Auto_ID,StockChange.Zt,"
                                 "StockChange.Ztsm,StockChange.U_Name,StockChange.Personnel_Name,StockChange.Compare_ZW")
                      + purchaseLinesFrom(false),
                  {}};
    Where w(q);
    switch (by) {
    case SummaryKey::Part:
        w.equals(QStringLiteral("StockChange.P_ID"), key);
        break;
    case SummaryKey::Type:
        if (key.isEmpty())
            w.add(QStringLiteral("not exists (select 1 from Part_Class where Part_Class.Child_Num=PartBasic.P_Specifications)"));
        else
            w.equals(QStringLiteral("PartBasic.P_Specifications"), key);
        break;
    case SummaryKey::Supplier:
        w.equals(QStringLiteral("StockChange.DW_ID"), key);
        break;
    }
    addFilterConditions(w, f, FilterOn::LinesKeyed);
    q.sql += w.whereClause();
    return q;
}

QList<PartSummaryRow> foldParts(QList<PartGroup> groups)
{
    const std::vector<int> order = byCodeThenKind(groups);
    QList<PartSummaryRow> rows;
    rows.reserve(groups.size());
    // Codes equal ignoring case are neighbours in that order: a group adds to the last row or
    // starts one.
    const PartGroup* last = nullptr;
    for (int i : order) {
        const PartGroup& g = groups[i];
        if (!last || last->code.compare(g.code, Qt::CaseInsensitive) != 0) {
            last = &g;
            PartSummaryRow r{g.code, g.name, g.unit, g.spec, g.type, {}, {}, {}, g.price, {}};
            if (g.zt == 2) {
                r.jhsl = r.zsl = g.qty;
            } else {
                r.thsl = g.qty;
                r.zsl = -g.qty;
            }
            r.zje = r.dj * r.zsl;
            rows.append(std::move(r));
            continue;
        }
        PartSummaryRow& r = rows.back();
        if (g.zt == 2) {
            r.jhsl += g.qty;
            r.zsl += g.qty;
            r.zje += g.price * g.qty;
        } else {
            r.thsl += g.qty;
            r.zsl -= g.qty;
            r.zje -= g.price * g.qty;
        }
    }
    return byAmountDescending(rows);
}

QList<TotalRow> foldTotals(QList<TotalGroup> groups)
{
    const std::vector<int> order = byCodeThenKind(groups);
    QList<TotalRow> rows;
    const TotalGroup* last = nullptr; // codes equal ignoring case are neighbours in that order
    for (int i : order) {
        const TotalGroup& g = groups[i];
        if (!last || last->code.compare(g.code, Qt::CaseInsensitive) != 0) {
            last = &g;
            rows.append(TotalRow{g.code, g.name, {}, {}, {}, {}, {}, {}});
        }
        TotalRow& r = rows.back();
        if (g.zt == 2) {
            r.jhsl += g.qty;
            r.jhje += g.amount;
        } else {
            r.thsl += g.qty;
            r.thje += g.amount;
        }
        r.zsl = r.jhsl - r.thsl;
        r.zje = r.jhje - r.thje;
    }
    return byAmountDescending(rows);
}

QList<PartSummaryRow> purchaseSummaryByPart(const QSqlDatabase& db, const PurchaseQueryFilter& f)
{
    const SearchQuery q = summaryPartGroups(f);
    db::Statement r(db, q.sql, q.args);
    QList<PartGroup> groups;
    while (r.next())
        groups << PartGroup{r.text(0), r.text(1), r.text(2), r.text(3), r.text(4), int(r.integer(5)),
                            Fixed4::fromVariant(r.value(6)), Fixed4::fromVariant(r.value(7))};
    return foldParts(std::move(groups));
}

namespace {
QList<TotalRow> totals(const QSqlDatabase& db, const SearchQuery& q)
{
    db::Statement r(db, q.sql, q.args);
    QList<TotalGroup> groups;
    while (r.next())
        groups << TotalGroup{r.text(0), r.text(1), int(r.integer(2)), Fixed4::fromVariant(r.value(3)),
                             Fixed4::fromVariant(r.value(4))};
    return foldTotals(std::move(groups));
}
} // namespace

QList<TotalRow> purchaseSummaryByType(const QSqlDatabase& db, const PurchaseQueryFilter& f)
{
    return totals(db, summaryTypeGroups(f));
}

QList<TotalRow> purchaseSummaryBySupplier(const QSqlDatabase& db, const PurchaseQueryFilter& f)
{
    return totals(db, summarySupplierGroups(f));
}

} // namespace purchasing
