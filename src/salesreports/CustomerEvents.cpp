#include "salesreports/CustomerEvents.h"

namespace salesreports {

using reports::Where;

SearchQuery customerEvents(const EventFilter& f)
{
    SearchQuery q{QStringLiteral("select id,case Dj_zt when 1 then '销售出库' when 2 then '销售退货' when 3 then '客户付款' "
                                 "when 4 then '维修销售' else '' end as sjlx,Date_Time,C_id,C_Name,W_Name,InvoiceNO,YS_je,"
                                 "SS_je,YH_je,YFK_JE,round(YS_je-SS_je-YH_je-YFK_JE,4) as qk,Personnel_Name,Settlement,bz,"
                                 "Dj_zt,sm from PJ_CK"),
                  {}};
    Where w(q);
    w.dateRange(QStringLiteral("Date_Time"), f.from, f.to);
    if (f.kind != EventKind::All)
        w.equals(QStringLiteral("Dj_zt"), int(f.kind));
    if (!f.customer.isNull())
        w.equals(QStringLiteral("C_Name"), f.customer);
    q.sql += w.whereClause() + QStringLiteral(" order by Date_Time desc");
    return q;
}

} // namespace salesreports
