#include "purchasing/payment/PaymentPosting.h"

#include "core/ledger/Accounts.h"
#include "core/ledger/Numbering.h"
#include "core/ledger/SupplierDocs.h"
#include "platform/Db.h"

namespace payment {

using money::moneyText;

std::optional<Supplier> findSupplier(const QSqlDatabase& db, const QString& supplierId)
{
    if (supplierId.isEmpty())
        return std::nullopt;
    QSqlQuery& q = db::execCached(db, QStringLiteral("select Provide_id,Provide_Name,Provide_Tel,Provide_Linkman from ProvideBasic "
                                                     "where Provide_id=:v0"),
                                  {supplierId});
    std::optional<Supplier> s;
    if (q.next())
        s = Supplier{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
    q.finish();
    return s;
}

Money SupplierTotals::owed() const { return ledger::supplierOutstanding(payable, paid, discount, prepayment); }

SupplierTotals supplierTotals(const QSqlDatabase& db, const QString& supplierId)
{
    QSqlQuery q = db::exec(db, QStringLiteral("select total(YF_je),total(SF_je),total(YH_je),total(YFK_JE) from PJ_RK "
                                              "where Provide_id=:v0"),
                           {supplierId});
    SupplierTotals t;
    if (q.next())
        t = {Money::fromVariant(q.value(0)), Money::fromVariant(q.value(1)), Money::fromVariant(q.value(2)),
             Money::fromVariant(q.value(3))};
    return t;
}

QList<OpenReceipt> openReceipts(const QSqlDatabase& db, const QString& supplierId)
{
    QSqlQuery& q = db::execCached(
        db,
        QStringLiteral("select id,Date_Time,YF_je,SF_je,YH_je,YFK_JE,W_Name,InvoiceNO,Personnel_Name,Settlement,bz from PJ_RK "
                       "where Provide_id=:v0 and dj_zt=1 and round(%1,4)>0 order by Date_Time,id")
            .arg(ledger::supplierOutstandingSql()),
        {supplierId});
    QList<OpenReceipt> out;
    while (q.next())
        out << OpenReceipt{q.value(0).toString(),          q.value(1).toString(),         Money::fromVariant(q.value(2)),
                           Money::fromVariant(q.value(3)), Money::fromVariant(q.value(4)), Money::fromVariant(q.value(5)),
                           q.value(6).toString(),          q.value(7).toString(),         q.value(8).toString(),
                           q.value(9).toString(),          q.value(10).toString()};
    q.finish();
    return out;
}

Problem check(const QSqlDatabase& db, const PaymentDoc& doc)
{
    if (doc.supplierId.isEmpty() || !findSupplier(db, doc.supplierId))
        return {Field::Supplier, QStringLiteral("请选择供货商！")};
    if (doc.settlement.trimmed().isEmpty())
        return {Field::Settlement, QStringLiteral("请选择付款方式！")};
    if (doc.handler.trimmed().isEmpty())
        return {Field::Handler, QStringLiteral("请选择经办人！")};
    if (doc.amount.isNegative())
        return {Field::Amount, QStringLiteral("付款金额不能小于0！")};
    if (doc.discount.isNegative())
        return {Field::Discount, QStringLiteral("优惠金额不能小于0！")};
    if (doc.amount.isZero() && doc.discount.isZero())
        return {Field::Amount, QStringLiteral("付款金额与优惠金额不能同时为零！")};
    return {};
}

Posted post(const ledger::Context& ctx, const PaymentDoc& doc)
{
    const QSqlDatabase& db = ctx.db;
    db::Transaction tx(db);
    if (const Problem p = check(db, doc); !p.ok())
        throw Refused(p.message);

    Posted out;
    out.supplierName = findSupplier(db, doc.supplierId)->name;
    out.number = ledger::claimStampNumber(ctx, QStringLiteral("FK"));
    out.dateTime = doc.date.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + ctx.now().toString(QStringLiteral("hh:mm:ss"));

    // The allocation as it stands in the books now, over the ticked receipts in list order.
    Allocation& a = out.allocation;
    a.load(openReceipts(db, doc.supplierId));
    for (const QString& id : doc.ticked) {
        const int row = a.indexOf(id);
        if (row < 0)
            throw Refused(QStringLiteral("单据%1已没有欠款，请重新选择单据！").arg(id));
        a.tick(row, true);
    }
    a.setAmounts(doc.amount, doc.discount);

    const auto journalRow = [&](const QString& to, Money cash, Money discount) {
        ledger::writeSupplierPayment(ctx, {out.number, to, ledger::SupplierPaymentKind::PaymentPart, out.dateTime,
                                           doc.supplierId, out.supplierName, doc.handler, doc.settlement, cash,
                                           discount});
    };

    QString allocatedTo;
    for (const AllocationRow& r : a.rows()) {
        if (!r.ticked)
            continue;
        if (r.changed())
            journalRow(r.receipt.id, r.cashGiven(), r.discountGiven());
        allocatedTo += r.receipt.id + u';';
    }
    for (const AllocationRow& r : a.rows())
        if (r.ticked)
            db::writeCached(db,
                     QStringLiteral("update PJ_RK set SF_je=:v0,YH_je=:v1,T_SF_je=:v0,T_YH_je=:v1,FK_ZT=1 "
                                    "where id=:v2 and dj_zt=1"),
                     {r.tentativePaid.toDb(), r.tentativeDiscount.toDb(), r.receipt.id});

    const QString sm = QStringLiteral("付款:[") + doc.settlement + QStringLiteral("]付款给[") + out.supplierName
                       + QStringLiteral("]") + moneyText(doc.amount) + QStringLiteral("元.分配给：") + allocatedTo;
    db::writeCached(db,
                    QStringLiteral("insert into PJ_RK(id,Date_Time,Provide_id,Provide_Name,W_Name,InvoiceNO,YF_je,SF_je,YH_je,"
                                   "Personnel_Name,bz,dj_zt,Settlement,SF,Sm,YH,U_Name,YFK_JE) values(:v0,:v1,:v2,:v3,'','',0,:v4,:v5,"
                                   ":v6,:v7,3,:v8,:v9,:v10,:v11,:v12,0)"),
                    {out.number, out.dateTime, doc.supplierId, out.supplierName, a.cashLeft().toDb(), a.discountLeft().toDb(),
                     doc.handler, doc.remark, doc.settlement, doc.amount.toDb(), sm, doc.discount.toDb(), ctx.operatorName});

    ledger::changeSupplierBalance(ctx, doc.supplierId, -(doc.amount + doc.discount));

    if (!a.cashLeft().isZero() || !a.discountLeft().isZero())
        journalRow(out.number, a.cashLeft(), a.discountLeft());

    ledger::writeLog(ctx, QStringLiteral("操作员:") + ctx.operatorName + QStringLiteral(";采购付款") + QStringLiteral("付款金额:")
                              + moneyText(doc.amount) + QStringLiteral("优惠金额:") + moneyText(doc.discount));
    tx.commit();
    return out;
}

} // namespace payment
