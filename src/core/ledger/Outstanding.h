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

// The journal rows (k) by which payments and receipts paid documents since reversed (d), as a
// from clause read from the archive up (each reversed document once, its shares from the index
// that holds them); each row carries its paying document's number (Fk_ID), counterpart (id and
// name), date and handler, and what it holds is total(k.Fk_je). The paying document is a payment
// or receipt (kind 3): what it owes itself is never above 0, so what it holds only adds to what
// is paid ahead.
inline QString heldFrom(DocSide side)
{
    return QStringLiteral("Del_pj d cross join %1 k on k.FkTo_ID=d.id and k.Fk_ID<>k.FkTo_ID").arg(journalTable(side));
}

// Per paying document of the side: id, held (the cash it gave to documents since reversed).
inline QString heldSql(DocSide side)
{
    return QStringLiteral("select k.Fk_ID id,total(k.Fk_je) held from %1 group by k.Fk_ID").arg(heldFrom(side));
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

// What the counterpart :v0's payments and receipts hold, summed (a single value), read from its
// own headers up.
inline QString heldByCounterpartSql(DocSide side)
{
    return QStringLiteral("select total(k.Fk_je) from %1 p join %2 k on k.Fk_ID=p.id and k.FkTo_ID<>p.id join Del_pj d "
                          "on d.id=k.FkTo_ID where p.%3=:v0 and p.Dj_zt=3")
        .arg(headerTable(side), journalTable(side), side == DocSide::Supplier ? QStringLiteral("Provide_id") : QStringLiteral("C_id"));
}

} // namespace ledger
