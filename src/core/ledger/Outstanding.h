#pragma once
// The outstanding amount of a document with a counterpart: due − settled − discount − prepayment
// deducted. Every window, print and posting of either side uses this one definition.
#include "platform/Money.h"

#include <QString>

namespace ledger {

inline money::Money outstanding(money::Money due, money::Money settled, money::Money discount, money::Money prepayment)
{
    return due - settled - discount - prepayment;
}

// Whose documents: supplier documents live in PJ_RK (YF_je, SF_je), customer ones in PJ_CK
// (YS_je, SS_je).
enum class DocSide { Supplier, Customer };

// The same over the header table's columns; prefix is a table alias with its dot ("r.") or empty.
inline QString outstandingSql(DocSide side, const QString& prefix = {})
{
    return side == DocSide::Supplier ? QStringLiteral("(%1YF_je-%1SF_je-%1YH_je-%1YFK_JE)").arg(prefix)
                                     : QStringLiteral("(%1YS_je-%1SS_je-%1YH_je-%1YFK_JE)").arg(prefix);
}

// Money paid later on a document that is then reversed stays with the counterpart as credit: a
// reversal takes off only what the posting added. So the cash a payment or receipt gave to a
// document since reversed (archived in Del_pj) is a prepayment held on that payment or receipt,
// as if it had been left unallocated: wherever a balance or an outstanding amount is summed from
// the headers, the paying document's settled amount (SF_je / SS_je) counts with it. The discount
// it gave went with the reversed document. The stored rows stay as they are.

// The journal of the side and its header table.
inline QString journalTable(DocSide side) { return side == DocSide::Supplier ? QStringLiteral("GhsFk") : QStringLiteral("KhFk"); }
inline QString headerTable(DocSide side) { return side == DocSide::Supplier ? QStringLiteral("PJ_RK") : QStringLiteral("PJ_CK"); }

// The header alias's journal rows (k) that pay documents since reversed (d), as the joins of a
// from clause that starts with the header; what it holds is total(k.Fk_je). fromArchive: the
// archive drives (each reversed document read once), for sums over most headers; otherwise the
// headers the caller's conditions find drive.
inline QString heldFrom(DocSide side, const QString& header, bool fromArchive)
{
    return fromArchive ? QStringLiteral("Del_pj d cross join %1 k on k.FkTo_ID=d.id cross join %2 %3 on %3.id=k.Fk_ID and k.Fk_ID<>d.id")
                             .arg(journalTable(side), headerTable(side), header)
                       : QStringLiteral("%2 %3 join %1 k on k.Fk_ID=%3.id and k.FkTo_ID<>%3.id join Del_pj d on d.id=k.FkTo_ID")
                             .arg(journalTable(side), headerTable(side), header);
}

// Per paying document of the side: id, held (the cash it gave to documents since reversed).
inline QString heldSql(DocSide side)
{
    return QStringLiteral("select p.id,total(k.Fk_je) held from %1 group by p.id").arg(heldFrom(side, QStringLiteral("p"), true));
}

// What the header alias of the outer query holds, looked up by its number: only payments and
// receipts (kind 3) pay other documents.
inline QString heldOfSql(DocSide side, const QString& header)
{
    return QStringLiteral("case when %2.Dj_zt=3 then (select total(k.Fk_je) from %1 k join Del_pj d on d.id=k.FkTo_ID "
                          "where k.Fk_ID=%2.id and k.FkTo_ID<>%2.id) end")
        .arg(journalTable(side), header);
}

// The settled amount and the outstanding amount of a header with what it holds; held is heldSql's
// column joined to the header (NULL where the header holds nothing) or heldOfSql.
inline QString settledSql(DocSide side, const QString& prefix, const QString& held)
{
    return QStringLiteral("(%1%2+ifnull(%3,0))").arg(prefix, side == DocSide::Supplier ? QStringLiteral("SF_je") : QStringLiteral("SS_je"), held);
}
inline QString outstandingSql(DocSide side, const QString& prefix, const QString& held)
{
    return side == DocSide::Supplier ? QStringLiteral("(%1YF_je-%2-%1YH_je-%1YFK_JE)").arg(prefix, settledSql(side, prefix, held))
                                     : QStringLiteral("(%1YS_je-%2-%1YH_je-%1YFK_JE)").arg(prefix, settledSql(side, prefix, held));
}

// What the counterpart :v0's payments and receipts hold, summed (a single value).
inline QString heldByCounterpartSql(DocSide side)
{
    return QStringLiteral("select total(k.Fk_je) from %1 where p.%2=:v0 and p.Dj_zt=3")
        .arg(heldFrom(side, QStringLiteral("p"), false), side == DocSide::Supplier ? QStringLiteral("Provide_id") : QStringLiteral("C_id"));
}

} // namespace ledger
