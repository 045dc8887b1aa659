/*
 * Describes the supplier side of the shared settlement: its SQL, captions and the ledger calls
 * that change the balance and write the journal. The shared code works through this description,
 * so the order of columns, bound values and fields is part of the contract.
 */
#include "purchasing/payment/PaymentPosting.h"

#include "core/ledger/Journal.h"
#include "core/ledger/Accounts.h"
#include "core/ledger/Outstanding.h"

namespace payment {

money::Money owed(const SupplierTotals& t) { return ledger::outstanding(t.due, t.settled, t.discount, t.prepayment); }

// Built once and kept for the life of the program, since the payment dialog holds its address.
const settle::Side& supplierSide()
{
    // The open receipts are filtered on the debt rounded to four decimals, so a floating-point
    // remnant such as 0.00001 does not list a settled receipt. The update binds each amount once
    // for both the stored and the T_ column, which keeps the two equal. A payment's own header has
    // YF_je 0 and dj_zt 3, so it is not picked up as an open receipt.
    static const settle::Side side{
        QStringLiteral("select Provide_id,Provide_Name,Provide_Tel,Provide_Linkman from ProvideBasic where Provide_id=:v0"),
        QStringLiteral("select total(YF_je),total(SF_je)+(%1),total(YH_je),total(YFK_JE) from PJ_RK where Provide_id=:v0")
            .arg(ledger::heldByCounterpartSql(ledger::DocSide::Supplier)),
        QStringLiteral("select id,Date_Time,YF_je,SF_je,YH_je,YFK_JE,dj_zt,W_Name,InvoiceNO,Personnel_Name,Settlement,bz from PJ_RK "
                       "where Provide_id=:v0 and dj_zt=1 and round(%1,4)>0 order by Date_Time,id")
            .arg(ledger::outstandingSql(ledger::DocSide::Supplier)),
        QStringLiteral("update PJ_RK set SF_je=:v0,YH_je=:v1,T_SF_je=:v0,T_YH_je=:v1,FK_ZT=1 where id=:v2 and dj_zt=1"),
        QStringLiteral("insert into PJ_RK(id,Date_Time,Provide_id,Provide_Name,W_Name,InvoiceNO,YF_je,SF_je,YH_je,"
                       "Personnel_Name,bz,dj_zt,Settlement,SF,Sm,YH,U_Name,YFK_JE) values(:v0,:v1,:v2,:v3,'','',0,:v4,:v5,"
                       ":v6,:v7,3,:v8,:v9,:v10,:v11,:v12,0)"),
        QStringLiteral("FK"),
        QStringLiteral("请选择供货商！"),
        QStringLiteral("付款金额"),
        QStringLiteral("付款:["),
        QStringLiteral("]付款给["),
        QStringLiteral("采购付款"),
        &owed,
        &ledger::changeSupplierBalance,
        [](const ledger::Context& ctx, const settle::JournalRow& r) {
            // Adapts the shared journal row to the ledger's, fixing the side and the DocumentPart
            // kind; the fields are matched by position.
            ledger::writePaymentRow(ctx, ledger::DocSide::Supplier,
                                    {r.number, r.paidId, ledger::PaymentKind::DocumentPart, r.dateTime, r.counterpartId,
                                     r.counterpartName, r.handler, r.settlement, r.cash, r.discount});
        }};
    return side;
}

} // namespace payment
