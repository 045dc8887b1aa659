/*
 * Builds, without running it, the query of the customer event log: the select with its ledger
 * amounts, then the conditions taken from the filter, then the order.
 */
#include "salesreports/CustomerEvents.h"

#include "core/ledger/Outstanding.h"

namespace salesreports {

using reports::Where;

SearchQuery customerEvents(const EventFilter& f)
{
    // A receipt's received and owed amounts with the cash it holds from documents since reversed.
    const QString held = ledger::heldOfSql(ledger::DocSide::Customer, QStringLiteral("c"));
    SearchQuery q{QStringLiteral("select id,case Dj_zt when 1 then '销售出库' when 2 then '销售退货' when 3 then '客户付款' "
                                 "when 4 then '维修销售' else '' end as sjlx,Date_Time,C_id,C_Name,W_Name,InvoiceNO,YS_je,"
                                 "round(%1,4) SS_je,YH_je,YFK_JE,round(%2,4) as qk,Personnel_Name,Settlement,bz,Dj_zt,sm from PJ_CK c")
                      .arg(ledger::settledSql(ledger::DocSide::Customer, QStringLiteral("c."), held),
                           ledger::outstandingSql(ledger::DocSide::Customer, QStringLiteral("c."), held)),
                  {}};
    Where w(q);
    w.dateRange(QStringLiteral("Date_Time"), f.from, f.to);
    // The numbers of EventKind are the stored Dj_zt values: Repairs is 4 and selects the repair
    // orders.
    if (f.kind != EventKind::All)
        w.equals(QStringLiteral("Dj_zt"), int(f.kind));
    // An empty string that is not null still adds the condition.
    if (!f.customer.isNull())
        w.equals(QStringLiteral("C_Name"), f.customer);
    q.sql += w.whereClause() + QStringLiteral(" order by Date_Time desc");
    return q;
}

} // namespace salesreports
