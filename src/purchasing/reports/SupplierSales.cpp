#include "purchasing/reports/SupplierSales.h"

namespace purchasing {

using reports::Where;

namespace {

// The purchase lines' conditions (the part's table named PartBasic when the text looks at it).
void purchaseConditions(Where& w, const SupplierSalesFilter& f)
{
    w.dateRange(QStringLiteral("StockChange.Date_Time"), f.from, f.to).add(QStringLiteral("StockChange.Zt in (2,3)"));
    if (!f.supplier.isNull())
        w.equals(QStringLiteral("StockChange.DW_Name"), f.supplier);
    w.contains({QStringLiteral("StockChange.P_ID"), QStringLiteral("PartBasic.P_Name"), QStringLiteral("PartBasic.P_NameShort")},
               f.text);
}

} // namespace

SearchQuery supplierSales(const SupplierSalesFilter& f)
{
    // The purchase lines grouped per supplier and part in b, in the order shown: b is the outer
    // loop (a cross join keeps it there) and the rest is looked up per group, so the narrow
    // group sort is the only one (an order by here would sort the wide rows again). The part's
    // sales of the range and its stock are summed per part in one pass over both (x). Only parts
    // bought in the range appear: sales and stock need no supplier condition. A supplier or text
    // narrows x to the parts bought (read part by part); without either, nearly every part is,
    // and one pass is cheaper.
    const bool narrowed = !f.supplier.isNull() || !reports::filterText(f.text).isNull();
    SearchQuery q{QString(), {}};
    Where p(q);
    purchaseConditions(p, f);
    const QString bought = reports::filterText(f.text).isNull()
        ? QStringLiteral(" from StockChange")
        : QStringLiteral(" from StockChange join PartBasic on PartBasic.P_ID=StockChange.P_ID");
    const QString purchases = p.whereClause();
    Where s(q);
    s.dateRange(QStringLiteral("Date_Time"), f.from, f.to).add(QStringLiteral("Zt in (4,5)"));
    const QString sales = s.whereClause() + (narrowed ? QStringLiteral(" and P_ID in (select spid from b)") : QString());
    const QString stock = narrowed ? QStringLiteral(" where P_ID in (select spid from b)") : QString();
    q.sql = QStringLiteral("with b as (select StockChange.DW_ID as ghsid,StockChange.DW_Name as ghsmc,StockChange.P_ID as spid,"
                           "round(sum(StockChange.Sl),4) as jhsl,round(sum(StockChange.Sl*StockChange.Dj),4) as jhzje")
            + bought + purchases
            + QStringLiteral(" group by StockChange.DW_ID,StockChange.P_ID,StockChange.DW_Name"
                             " order by StockChange.DW_ID,StockChange.P_ID,StockChange.DW_Name),"
                             " x as (select P_ID,round(sum(xssl),4) as xssl,round(sum(xszje),4) as xszje,round(sum(xscb),4) as xscb,"
                             "round(sum(xszje)-sum(xscb),4) as xslr,round(sum(kcsl),4) as kcsl,round(sum(kczje),4) as kczje from"
                             " (select P_ID,Sl as xssl,Sl*Dj as xszje,Sl*Cb as xscb,null as kcsl,null as kczje from StockChange")
            + sales + QStringLiteral(" union all select P_ID,null,null,null,Part_SL,Part_SL*Part_CB from Stock") + stock
            + QStringLiteral(") group by P_ID)"
                             " select b.ghsid,b.ghsmc,b.spid,p.P_Name as spmc,p.P_Unit as dw,p.P_Type as gg,b.jhsl,b.jhzje,"
                             "coalesce(x.xssl,0) as xssl,coalesce(x.xszje,0) as xszje,coalesce(x.xscb,0) as xscb,"
                             "coalesce(x.xslr,0) as xslr,coalesce(x.kcsl,0) as kcsl,coalesce(x.kczje,0) as kczje"
                             " from b cross join PartBasic p on p.P_ID=b.spid left join x on x.P_ID=b.spid");
    return q;
}

SearchQuery supplierSalesDetail(const QDate& from, const QDate& to, const QString& part, MovementKinds kinds)
{
    SearchQuery q{QStringLiteral("select StockChange.id,StockChange.Date_Time,StockChange.W_Name,StockChange.P_ID,"
                                 "PartBasic.P_Name,PartBasic.P_Unit,StockChange.Dj,StockChange.Sl,"
                                 "round(StockChange.Dj*StockChange.Sl,4) as zje"
                                 " from StockChange join PartBasic on PartBasic.P_ID=StockChange.P_ID"),
                  {}};
    Where w(q);
    w.equals(QStringLiteral("StockChange.P_ID"), part).dateRange(QStringLiteral("StockChange.Date_Time"), from, to);
    switch (kinds) {
    case MovementKinds::All:
        w.add(QStringLiteral("StockChange.Zt in (2,3,4,5)"));
        break;
    case MovementKinds::Purchases:
        w.add(QStringLiteral("StockChange.Zt in (2,3)"));
        break;
    case MovementKinds::Sales:
        w.add(QStringLiteral("StockChange.Zt in (4,5)"));
        break;
    }
    q.sql += w.whereClause();
    return q;
}

} // namespace purchasing
