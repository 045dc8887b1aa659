#include "purchasing/reports/SupplierSales.h"

namespace purchasing {

using reports::Where;

SearchQuery supplierSales(const SupplierSalesFilter& f)
{
    // Purchases grouped per supplier and part; the sales and stock of those parts joined in.
    // Only parts bought in the range appear, so the sales and stock need no supplier condition
    // of their own.
    SearchQuery q{QString(), {}};
    Where p(q);
    p.dateRange(QStringLiteral("StockChange.Date_Time"), f.from, f.to).add(QStringLiteral("StockChange.Zt in (2,3)"));
    if (!f.supplier.isNull())
        p.equals(QStringLiteral("StockChange.DW_Name"), f.supplier);
    p.contains({QStringLiteral("StockChange.P_ID"), QStringLiteral("PartBasic.P_Name"), QStringLiteral("PartBasic.P_NameShort")},
               f.text);
    const QString purchases = p.whereClause();
    Where s(q);
    s.dateRange(QStringLiteral("Date_Time"), f.from, f.to).add(QStringLiteral("Zt in (4,5)"));
    const QString sales = s.whereClause();
    q.sql = QStringLiteral(
                "with b as (select StockChange.DW_ID as ghsid,StockChange.DW_Name as ghsmc,StockChange.P_ID as spid,"
                "PartBasic.P_Name as spmc,PartBasic.P_Unit as dw,PartBasic.P_Type as gg,"
                "round(sum(StockChange.Sl),4) as jhsl,round(sum(StockChange.Sl*StockChange.Dj),4) as jhzje"
                " from StockChange join PartBasic on PartBasic.P_ID=StockChange.P_ID")
            + purchases
            + QStringLiteral(
                " group by StockChange.DW_ID,StockChange.DW_Name,StockChange.P_ID,PartBasic.P_Name,PartBasic.P_Unit,"
                "PartBasic.P_Type),"
                " s as (select P_ID,round(sum(Sl),4) as xssl,round(sum(Sl*Dj),4) as xszje,round(sum(Sl*Cb),4) as xscb,"
                "round(sum(Sl*Dj)-sum(Sl*Cb),4) as xslr from StockChange")
            + sales
            + QStringLiteral(
                " and P_ID in (select spid from b) group by P_ID),"
                " k as (select P_ID,round(sum(Part_SL),4) as kcsl,round(sum(Part_SL*Part_CB),4) as kczje from Stock"
                " where P_ID in (select spid from b) group by P_ID)"
                " select b.ghsid,b.ghsmc,b.spid,b.spmc,b.dw,b.gg,b.jhsl,b.jhzje,coalesce(s.xssl,0) as xssl,"
                "coalesce(s.xszje,0) as xszje,coalesce(s.xscb,0) as xscb,coalesce(s.xslr,0) as xslr,"
                "coalesce(k.kcsl,0) as kcsl,coalesce(k.kczje,0) as kczje"
                " from b left join s on s.P_ID=b.spid left join k on k.P_ID=b.spid order by b.ghsid,b.spid");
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
