#include "sales/receipt/ReceiptPosting.h"

#include "core/ledger/Accounts.h"
#include "core/ledger/CustomerDocs.h"
#include "core/ledger/Numbering.h"
#include "platform/Db.h"

namespace receipt {

using money::moneyText;

std::optional<Customer> findCustomer(const QSqlDatabase& db, const QString& customerId)
{
    if (customerId.isEmpty())
        return std::nullopt;
    QSqlQuery& q = db::execCached(db, QStringLiteral("select C_ID,C_Name,C_Tel,C_Linkman from CustomerBasic where C_ID=:v0"),
                                  {customerId});
    std::optional<Customer> c;
    if (q.next())
        c = Customer{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
    q.finish();
    return c;
}

CustomerTotals customerTotals(const QSqlDatabase& db, const QString& customerId)
{
    QSqlQuery q = db::exec(db, QStringLiteral("select total(YS_je),total(SS_je),total(YH_je),total(YFK_JE) from PJ_CK "
                                              "where C_id=:v0"),
                           {customerId});
    CustomerTotals t;
    if (q.next())
        t = {Money::fromVariant(q.value(0)), Money::fromVariant(q.value(1)), Money::fromVariant(q.value(2)),
             Money::fromVariant(q.value(3))};
    return t;
}

QList<OpenDocument> openDocuments(const QSqlDatabase& db, const QString& customerId)
{
    QSqlQuery& q = db::execCached(
        db,
        QStringLiteral("select id,Date_Time,YS_je,SS_je,YH_je,YFK_JE,Dj_zt,W_Name,InvoiceNO,Personnel_Name,Settlement,bz "
                       "from PJ_CK where C_id=:v0 and Dj_zt in (1,4) and round(%1,4)>0 order by Date_Time,id")
            .arg(ledger::customerOutstandingSql()),
        {customerId});
    QList<OpenDocument> out;
    while (q.next())
        out << OpenDocument{q.value(0).toString(),          q.value(1).toString(),          Money::fromVariant(q.value(2)),
                            Money::fromVariant(q.value(3)), Money::fromVariant(q.value(4)), Money::fromVariant(q.value(5)),
                            q.value(6).toInt(),             q.value(7).toString(),          q.value(8).toString(),
                            q.value(9).toString(),          q.value(10).toString(),         q.value(11).toString()};
    q.finish();
    return out;
}

Problem check(const QSqlDatabase& db, const ReceiptDoc& doc)
{
    if (doc.customerId.isEmpty() || !findCustomer(db, doc.customerId))
        return {Field::Customer, QStringLiteral("请选择客户！")};
    if (doc.settlement.trimmed().isEmpty())
        return {Field::Settlement, QStringLiteral("请选择付款方式！")};
    if (doc.handler.trimmed().isEmpty())
        return {Field::Handler, QStringLiteral("请选择经办人！")};
    if (doc.amount.isNegative())
        return {Field::Amount, QStringLiteral("收款金额不能小于0！")};
    if (doc.discount.isNegative())
        return {Field::Discount, QStringLiteral("优惠金额不能小于0！")};
    if (doc.amount.isZero() && doc.discount.isZero())
        return {Field::Amount, QStringLiteral("付款金额与优惠金额不能同时为零！")};
    return {};
}

Posted post(const ledger::Context& ctx, const ReceiptDoc& doc)
{
    const QSqlDatabase& db = ctx.db;
    db::Transaction tx(db);
    if (const Problem p = check(db, doc); !p.ok())
        throw Refused(p.message);

    Posted out;
    out.customerName = findCustomer(db, doc.customerId)->name;
    out.number = ledger::claimStampNumber(ctx, QStringLiteral("SK"));
    out.dateTime = doc.date.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + ctx.now().toString(QStringLiteral("hh:mm:ss"));

    // The allocation as it stands in the books now, over the ticked documents in list order.
    Allocation& a = out.allocation;
    a.load(openDocuments(db, doc.customerId));
    for (const QString& id : doc.ticked) {
        const int row = a.indexOf(id);
        if (row < 0)
            throw Refused(QStringLiteral("单据%1已没有欠款，请重新选择单据！").arg(id));
        a.tick(row, true);
    }
    a.setAmounts(doc.amount, doc.discount);

    const auto journalRow = [&](const QString& to, Money cash, Money discount) {
        db::writeCached(db,
                        QStringLiteral("insert into KhFk(Fk_ID,Date_Time,Fk_je,Settlement,FkTo_ID,zt,C_id,C_Name,Yh_je,"
                                       "Personnel_Name) values(:v0,:v1,:v2,:v3,:v4,3,:v5,:v6,:v7,:v8)"),
                        {out.number, out.dateTime, cash.toDb(), doc.settlement, to, doc.customerId, out.customerName,
                         discount.toDb(), doc.handler});
    };

    QString allocatedTo;
    for (const AllocationRow& r : a.rows()) {
        if (!r.ticked)
            continue;
        if (r.changed())
            journalRow(r.doc.id, r.cashGiven(), r.discountGiven());
        allocatedTo += r.doc.id + u';';
    }
    for (const AllocationRow& r : a.rows())
        if (r.ticked)
            db::writeCached(db,
                            QStringLiteral("update PJ_CK set SS_je=:v0,YH_je=:v1,T_SS_je=:v0,T_YH_je=:v1,fk_zt=1 "
                                           "where id=:v2 and Dj_zt in (1,4)"),
                            {r.tentativeReceived.toDb(), r.tentativeDiscount.toDb(), r.doc.id});

    const QString sm = QStringLiteral("收款:[") + doc.settlement + QStringLiteral("]收款于[") + out.customerName
                       + QStringLiteral("]") + moneyText(doc.amount) + QStringLiteral("元.分配给：") + allocatedTo;
    db::writeCached(db,
                    QStringLiteral("insert into PJ_CK(id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,YS_je,SS_je,YH_je,Personnel_Name,"
                                   "bz,Dj_zt,Settlement,SS,sm,YH,U_Name,YFK_JE) values(:v0,:v1,:v2,:v3,'','',0,:v4,:v5,:v6,:v7,3,"
                                   ":v8,:v9,:v10,:v11,:v12,0)"),
                    {out.number, out.dateTime, doc.customerId, out.customerName, a.cashLeft().toDb(), a.discountLeft().toDb(),
                     doc.handler, doc.remark, doc.settlement, doc.amount.toDb(), sm, doc.discount.toDb(), ctx.operatorName});

    ledger::changeCustomerBalance(ctx, doc.customerId, -(doc.amount + doc.discount));

    if (!a.cashLeft().isZero() || !a.discountLeft().isZero())
        journalRow(out.number, a.cashLeft(), a.discountLeft());

    ledger::writeLog(ctx, QStringLiteral("操作员:") + ctx.operatorName + QStringLiteral(";销售收款") + QStringLiteral("收款金额:")
                              + moneyText(doc.amount) + QStringLiteral("优惠金额:") + moneyText(doc.discount));
    tx.commit();
    return out;
}

} // namespace receipt
