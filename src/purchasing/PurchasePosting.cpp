#include "purchasing/PurchasePosting.h"

#include "core/ledger/Accounts.h"
#include "core/ledger/Numbering.h"
#include "core/ledger/StockLedger.h"
#include "docservices/Drafts.h"
#include "docservices/WorkLines.h"
#include "platform/Db.h"

namespace purchasing {

namespace {

bool isReturn(const PurchaseDoc& doc) { return doc.kind == DocKind::Return; }

ledger::MoveKind moveKind(DocKind kind)
{
    return kind == DocKind::Receipt ? ledger::MoveKind::Purchase : ledger::MoveKind::PurchaseReturn;
}

QString supplierNameOnRecord(const QSqlDatabase& db, const QString& supplierId, bool* found)
{
    const QVariant name =
        db::scalarCached(db, QStringLiteral("select Provide_Name from ProvideBasic where Provide_id=:v0"), {supplierId});
    *found = name.isValid();
    return name.toString();
}

// Receipt: the lines whose price is above the part's last purchase price by more than the
// parameter (parts without a last price skipped).
QString priceAlarm(const ledger::Context& ctx, const PurchaseDoc& doc)
{
    if (ctx.params.purchasePriceTS.isZero())
        return {};
    QString list;
    for (const PurchaseLine& l : doc.lines) {
        QSqlQuery q = db::exec(ctx.db, QStringLiteral("select P_Name,Lately_PurchasePrice from PartBasic where P_ID=:v0"),
                               {l.partId});
        if (!q.next())
            continue;
        const Money last = Money::fromVariant(q.value(1));
        if (last.isZero() || l.price <= last + ctx.params.purchasePriceTS)
            continue;
        list += QStringLiteral("配件名称：") + q.value(0).toString() + QStringLiteral("  最近进价：") + plainNumber(last)
                + QStringLiteral("元  本次进价：") + plainNumber(l.price) + QStringLiteral("元\n");
    }
    if (list.isEmpty())
        return {};
    return QStringLiteral("下列配件进货价出现异常，请确认是否继续过账？\n") + list;
}

// Return: the parts whose summed quantity exceeds what the warehouse holds.
QString shortfallList(const ledger::Context& ctx, const PurchaseDoc& doc)
{
    QList<QPair<QString, Qty>> lines;
    for (const PurchaseLine& l : doc.lines)
        lines << qMakePair(l.partId, l.qty);
    QString list;
    for (const ledger::Shortfall& s : ledger::shortfalls(ctx.db, doc.warehouse, lines, ledger::ShortRule::LessThanQty))
        list += QStringLiteral("配件编码：") + s.partId + QStringLiteral("  库存数量：") + plainNumber(s.onHand)
                + QStringLiteral("  退货数量：") + plainNumber(s.qty) + u'\n';
    return list;
}

Check refuse(Problem p, const QString& text)
{
    Check c;
    c.problem = p;
    c.text = text;
    return c;
}

Check saveChecks(const QSqlDatabase& db, const PurchaseDoc& doc)
{
    const bool ret = isReturn(doc);
    if (doc.lines.isEmpty())
        return refuse(Problem::NoLines, QStringLiteral("请选择配件信息！"));
    for (const PurchaseLine& l : doc.lines)
        if (l.qty.isNegative())
            return refuse(Problem::NegativeQty, QStringLiteral("配件“%1”的数量不能为负数，请调整后再保存！").arg(l.partId));
    bool found = false;
    const QString name = doc.supplierId.isEmpty() ? QString() : supplierNameOnRecord(db, doc.supplierId, &found);
    if (!found)
        return refuse(Problem::NoSupplier, QStringLiteral("请选择供货商！"));
    if (doc.warehouse.isEmpty())
        return refuse(Problem::NoWarehouse, QStringLiteral("请选择出货仓库！"));
    if (doc.handler.isEmpty())
        return refuse(Problem::NoHandler, QStringLiteral("请选择经办人！"));
    if (doc.settlement.isEmpty())
        return refuse(Problem::NoSettlement, QStringLiteral("请选择付款方式！"));
    if (doc.paid.isNegative())
        return refuse(Problem::NegativePaid, ret ? QStringLiteral("本单实收金额不能为负数，请调整后再保存！")
                                                 : QStringLiteral("本单实付金额不能为负数，请调整后再保存！"));
    if (doc.discount.isNegative())
        return refuse(Problem::NegativeDiscount, QStringLiteral("本单优惠金额不能为负数，请调整后再保存！"));
    if (doc.debt().isNegative())
        return refuse(Problem::NegativeDebt, QStringLiteral("欠款金额不能为负数，请调整后再保存！"));
    Check c;
    c.supplierName = name;
    return c;
}

} // namespace

Money PurchaseDoc::due() const
{
    Money sum;
    for (const PurchaseLine& l : lines)
        sum += l.amount();
    return sum;
}

Qty PurchaseDoc::totalQty() const
{
    Qty sum;
    for (const PurchaseLine& l : lines)
        sum += l.qty;
    return sum;
}

QString plainNumber(Money v)
{
    QString text = v.toString(4);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

QString prefix(DocKind kind) { return kind == DocKind::Receipt ? QStringLiteral("RK") : QStringLiteral("CT"); }

Check check(const ledger::Context& ctx, const PurchaseDoc& doc, bool posting)
{
    Check c = saveChecks(ctx.db, doc);
    if (!c.ok() || !posting)
        return c;
    if (!isReturn(doc)) {
        c.question = priceAlarm(ctx, doc);
        return c;
    }
    const QString list = shortfallList(ctx, doc);
    if (list.isEmpty())
        return c;
    if (!ctx.params.fkc) {
        c.problem = Problem::Shortfall;
        c.text = QStringLiteral("下列配件库存数量小于退货数量。\n") + list;
    } else if (ctx.params.ckts) {
        c.question = QStringLiteral("下列配件库存数量小于退货数量，请确认是否继续过账？\n") + list;
    }
    return c;
}

PostResult post(const ledger::Context& ctx, const PurchaseDoc& doc)
{
    const bool ret = isReturn(doc);
    const int sign = ret ? -1 : 1;
    const auto signedMoney = [sign](Money m) { return sign < 0 ? -m : m; };

    db::Transaction tx(ctx.db);
    const Check c = saveChecks(ctx.db, doc);
    if (!c.ok())
        throw db::DbError(c.text);
    PostResult out;
    out.due = doc.due();
    out.paid = doc.paid;
    out.discount = doc.discount;
    out.debt = doc.debt();
    out.totalQty = doc.totalQty();
    const QDate date = doc.date.isValid() ? doc.date : ctx.now().date();
    out.number = ledger::claimNumber(ctx, prefix(doc.kind), moveKind(doc.kind), date, doc.number);
    out.timeStamp = date.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + ctx.now().toString(QStringLiteral("hh:mm:ss"));
    const QString& supplierName = c.supplierName;

    const QString paidText = money::moneyText(doc.paid);
    const QString sm = ret ? QStringLiteral("退货:[%1]收款于[%2]%3元").arg(doc.settlement, supplierName, paidText)
                           : QStringLiteral("进货:[%1]付款给[%2]%3元").arg(doc.settlement, supplierName, paidText);
    db::writeCached(ctx.db,
                    QStringLiteral("insert into PJ_RK(id,Date_Time,Provide_id,Provide_Name,W_Name,InvoiceNO,YF_je,SF_je,YH_je,"
                                   "Personnel_Name,bz,dj_zt,Settlement,SF,Sm,YH,YFK_JE) "
                                   "values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10,:v11,:v12,:v7,:v13,:v8,0)"),
                    {out.number, out.timeStamp, doc.supplierId, supplierName, doc.warehouse, doc.invoiceNo,
                     signedMoney(out.due).toDb(), signedMoney(doc.paid).toDb(), signedMoney(doc.discount).toDb(), doc.handler,
                     doc.remark, ret ? 2 : 1, doc.settlement, sm});
    ledger::changeSupplierBalance(ctx, doc.supplierId, signedMoney(out.debt));
    if (!doc.paid.isZero()) {
        ledger::SupplierPayment pay;
        pay.paymentId = out.number;
        pay.paidId = out.number;
        pay.kind = ret ? ledger::SupplierPaymentKind::ReturnRefund : ledger::SupplierPaymentKind::PaidAtPosting;
        pay.dateTime = out.timeStamp;
        pay.supplierId = doc.supplierId;
        pay.supplierName = supplierName;
        pay.handler = doc.handler;
        pay.settlement = doc.settlement;
        pay.amount = signedMoney(doc.paid);
        pay.discount = signedMoney(doc.discount);
        ledger::writeSupplierPayment(ctx, pay);
    }
    QList<docservices::PostedLine> posted;
    for (const PurchaseLine& l : doc.lines) {
        ledger::StockLine s;
        s.docNo = out.number;
        s.kind = moveKind(doc.kind);
        s.partId = l.partId;
        s.warehouse = doc.warehouse;
        s.price = l.price;
        s.qty = l.qty;
        s.amount = l.amount();
        s.dateTime = out.timeStamp;
        s.counterpartId = doc.supplierId;
        s.counterpartName = supplierName;
        s.remark = l.remark;
        s.settlement = doc.settlement;
        s.handler = doc.handler;
        s.invoiceNo = doc.invoiceNo;
        ledger::postStockLine(ctx, s);
        if (!ret)
            db::writeCached(ctx.db, QStringLiteral("update PartBasic set Lately_PurchasePrice=:v0 where P_ID=:v1"),
                            {l.price.toDb(), l.partId});
        posted << docservices::PostedLine{l.partId, l.qty, false};
    }
    if (!doc.draftId.isEmpty())
        out.draftUsedUp = docservices::consumeDraft(ctx.db, doc.draftId, posted);
    db::writeCached(ctx.db, QStringLiteral("delete from T_Table where id=:v0"), {doc.number});
    ledger::writeLog(ctx, QStringLiteral("操作员:") + ctx.operatorName + (ret ? QStringLiteral(";商品退货;单据号:") : QStringLiteral(";商品入库;单据号:"))
                              + out.number + QStringLiteral(";商品数:") + QString::number(doc.lines.size())
                              + (ret ? QStringLiteral("退货数量:") : QStringLiteral("入库数量:")) + plainNumber(out.totalQty)
                              + (ret ? QStringLiteral("应收金额:") : QStringLiteral("应付金额:")) + money::moneyText(out.due)
                              + (ret ? QStringLiteral("实收金额:") : QStringLiteral("实付金额:")) + paidText
                              + QStringLiteral("优惠金额:") + money::moneyText(doc.discount));
    tx.commit();
    return out;
}

QString nextNumber(const ledger::Context& ctx, DocKind kind, const QDate& date)
{
    for (int seq = ledger::nextSequence(ctx, moveKind(kind), date);; ++seq) {
        const QString number = ledger::documentNumber(prefix(kind), date, ctx.operatorCode, seq);
        if (!ledger::numberTaken(ctx.db, number))
            return number;
    }
}

QString saveDraft(const ledger::Context& ctx, const PurchaseDoc& doc)
{
    db::Transaction tx(ctx.db);
    bool found = false;
    const QString name = supplierNameOnRecord(ctx.db, doc.supplierId, &found);
    docservices::Draft d;
    d.header.id = doc.draftId;
    d.header.kind = isReturn(doc) ? docservices::DraftKind::PurchaseReturn : docservices::DraftKind::PurchaseReceipt;
    d.header.date = doc.date;
    d.header.warehouse = doc.warehouse;
    d.header.counterpartId = doc.supplierId;
    d.header.counterpartName = name;
    d.header.invoiceNo = doc.invoiceNo;
    d.header.remark = doc.remark;
    d.header.handler = doc.handler;
    for (const PurchaseLine& l : doc.lines) {
        docservices::DraftLine dl;
        dl.partId = l.partId;
        dl.qty = l.qty;
        dl.price = l.price;
        dl.remark = l.remark;
        d.lines << dl;
    }
    const QString id = docservices::saveDraft(ctx, d);
    db::exec(ctx.db, QStringLiteral("delete from T_Table where id=:v0"), {doc.number});
    tx.commit();
    return id;
}

void renumber(const QSqlDatabase& db, const QString& oldNo, const QString& newNo)
{
    db::Transaction tx(db);
    db::exec(db, QStringLiteral("update T_Table set id=:v0 where id=:v1"), {newNo, oldNo});
    tx.commit();
}

void setWorkRow(const QSqlDatabase& db, qint64 autoId, Money price, Qty qty)
{
    db::exec(db, QStringLiteral("update T_Table set DJ=:v0,SL=:v1 where Auto_ID=:v2"), {price.toDb(), qty.toDb(), autoId});
}

QList<PurchaseLine> workRowLines(const QSqlDatabase& db, const QString& number)
{
    QList<PurchaseLine> out;
    for (const docservices::WorkLine& w : docservices::workLines(db, number))
        out << PurchaseLine{w.partId, w.price, w.qty, w.remark};
    return out;
}

namespace {

int takeOver(const ledger::Context& ctx, const QString& number, const QString& sourceId, const QString& remarkSuffix)
{
    db::Transaction tx(ctx.db);
    db::exec(ctx.db, QStringLiteral("delete from T_Table where id=:v0"), {number});
    const QList<docservices::OpenLine> chosen = docservices::chosenOpenLines(ctx.db, ctx.operatorName, sourceId);
    for (const docservices::OpenLine& l : chosen) {
        docservices::WorkLine w;
        w.docNo = number;
        w.partId = l.partId;
        w.qty = l.takeQty;
        w.price = l.price;
        w.operatorName = ctx.operatorName;
        w.remark = l.remark + remarkSuffix;
        docservices::addWorkLine(ctx.db, w);
    }
    tx.commit();
    return int(chosen.size());
}

} // namespace

int takeOverDraftLines(const ledger::Context& ctx, const QString& number, const QString& draftId)
{
    return takeOver(ctx, number, draftId, {});
}

int takeOverReceiptLines(const ledger::Context& ctx, const QString& number, const QString& receiptNo)
{
    return takeOver(ctx, number, receiptNo, receiptNo + u';');
}

} // namespace purchasing
