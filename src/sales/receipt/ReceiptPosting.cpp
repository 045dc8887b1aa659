/*
 * Describes a customer receipt to the shared settlement code as one table of SQL statements, texts
 * and callbacks. The statements read the customer, its totals and its open documents, and write
 * the paid documents and the receipt. The callbacks compute the balance, change it and write a
 * payment row through the ledger.
 */
#include "sales/receipt/ReceiptPosting.h"

#include "core/ledger/Accounts.h"
#include "core/ledger/Journal.h"
#include "core/ledger/Outstanding.h"
#include "platform/Db.h"

namespace receipt {

// Due 100, settled 60 and discount 10 give 30, and a prepayment of 20 does not alter that.
money::Money balance(const CustomerTotals& t) { return t.due - t.settled - t.discount; }

const settle::Side& customerSide()
{
    // Built on the first call and then shared, so the returned reference stays valid. The entries
    // are positional. The update of a paid document stores :v0 and :v1 twice, in the plain and in
    // the T_ columns, and the receipt goes in with YS_je 0, so it adds nothing to the receivable
    // total.
    static const settle::Side side{
        QStringLiteral("select C_ID,C_Name,C_Tel,C_Linkman from CustomerBasic where C_ID=:v0"),
        QStringLiteral("select total(YS_je),total(SS_je)+(%1),total(YH_je),total(YFK_JE) from PJ_CK where C_id=:v0")
            .arg(ledger::heldByCounterpartSql(ledger::DocSide::Customer)),
        QStringLiteral("select id,Date_Time,YS_je,SS_je,YH_je,YFK_JE,Dj_zt,W_Name,InvoiceNO,Personnel_Name,Settlement,bz "
                       "from PJ_CK where C_id=:v0 and Dj_zt in (1,4) and round(%1,4)>0 order by Date_Time,id")
            .arg(ledger::outstandingSql(ledger::DocSide::Customer)),
        QStringLiteral("update PJ_CK set SS_je=:v0,YH_je=:v1,T_SS_je=:v0,T_YH_je=:v1,fk_zt=1 where id=:v2 and Dj_zt in (1,4)"),
        QStringLiteral("insert into PJ_CK(id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,YS_je,SS_je,YH_je,Personnel_Name,"
                       "bz,Dj_zt,Settlement,SS,sm,YH,U_Name,YFK_JE) values(:v0,:v1,:v2,:v3,'','',0,:v4,:v5,:v6,:v7,3,"
                       ":v8,:v9,:v10,:v11,:v12,0)"),
        QStringLiteral("SK"),
        QStringLiteral("请选择客户！"),
        QStringLiteral("收款金额"),
        QStringLiteral("收款:["),
        QStringLiteral("]收款于["),
        QStringLiteral("销售收款"),
        &balance,
        &ledger::changeCustomerBalance,
        [](const ledger::Context& ctx, const settle::JournalRow& r) {
            ledger::writePaymentRow(ctx, ledger::DocSide::Customer,
                                    {r.number, r.paidId, ledger::PaymentKind::DocumentPart, r.dateTime, r.counterpartId,
                                     r.counterpartName, r.handler, r.settlement, r.cash, r.discount});
        }};
    return side;
}

} // namespace receipt
