#include "sales/SalePosting.h"

#include "core/ledger/Accounts.h"
#include "core/ledger/Numbering.h"
#include "core/ledger/StockLedger.h"
#include "docservices/Drafts.h"
#include "platform/Db.h"

#include <QHash>

namespace sales {

using money::Rounding;

// --- Money box

namespace {

// Rule (b): runs after every assignment to S or D.
void settle(MoneyBox& b)
{
    if (b.ticked()) {
        const Money open = b.due - b.discount - b.paid;
        b.deduction = b.prepayment <= open ? b.prepayment : open;
        b.debt = b.due - b.paid - b.discount - b.deduction;
    } else {
        b.debt = b.due - b.paid - b.discount;
    }
}

void setPaid(MoneyBox& b, Money s)
{
    b.paid = s;
    settle(b);
}

} // namespace

MoneyBox applyMoneyBox(MoneyBox b, BoxEvent event)
{
    switch (event) {
    case BoxEvent::DueChanged:
        setPaid(b, b.due);
        if (b.ticked()) {
            if (b.prepayment < b.due - b.discount - b.paid) {
                b.deduction = b.prepayment;
                setPaid(b, b.due - b.prepayment - b.discount);
            } else {
                b.deduction = b.due - b.discount - b.paid;
                setPaid(b, Money());
            }
        }
        break;
    case BoxEvent::PaidChanged:
        settle(b);
        break;
    case BoxEvent::Tick:
        b.deductTicked = true;
        if (!b.deductEnabled)
            break;
        if (b.prepayment <= b.due - b.discount - b.paid) {
            b.deduction = b.prepayment;
            setPaid(b, b.due - b.discount - b.prepayment);
        } else {
            b.deduction = b.due - b.discount - b.paid;
            setPaid(b, Money());
            b.debt = b.due - b.deduction - b.paid - b.discount;
        }
        break;
    case BoxEvent::Untick:
        b.deductTicked = false;
        b.deduction = Money();
        setPaid(b, b.due - b.discount);
        break;
    }
    return b;
}

// --- Document value

Money SaleLine::amount() const
{
    return price.mul(qty, Rounding::HalfAwayFromZero).mul(rate, Rounding::HalfAwayFromZero);
}

Money SaleDoc::due() const
{
    Money sum;
    for (const SaleLine& l : lines)
        sum += l.amount();
    return sum;
}

Qty SaleDoc::totalQty() const
{
    Qty sum;
    for (const SaleLine& l : lines)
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

std::int64_t pointsAmount(Money due, Money discount) { return (due - discount).roundHalfEven(0).truncated(); }

QString prefix(DocKind kind) { return kind == DocKind::Sale ? QStringLiteral("CK") : QStringLiteral("XT"); }

namespace {

bool isReturn(const SaleDoc& d) { return d.kind == DocKind::Return; }

ledger::MoveKind moveKind(DocKind kind) { return kind == DocKind::Sale ? ledger::MoveKind::Sale : ledger::MoveKind::SaleReturn; }

Check refuse(Problem p, const QString& text)
{
    Check c;
    c.problem = p;
    c.text = text;
    return c;
}

QString partName(const QSqlDatabase& db, const QString& partId)
{
    return db::scalarCached(db, QStringLiteral("select P_Name from PartBasic where P_ID=:v0"), {partId}).toString();
}

Check saveChecks(const QSqlDatabase& db, const SaleDoc& doc)
{
    if (doc.lines.isEmpty())
        return refuse(Problem::NoLines, QStringLiteral("请选择配件信息！"));
    for (const SaleLine& l : doc.lines) {
        if (l.qty.isNegative() || l.qty.isZero())
            return refuse(Problem::BadQty, QStringLiteral("配件“%1”的数量必须大于零，请调整后再保存！").arg(l.partId));
        if (l.price.isNegative())
            return refuse(Problem::NegativePrice, QStringLiteral("配件“%1”的单价不能为负数，请调整后再保存！").arg(l.partId));
    }
    const QVariant name = doc.customerId.isEmpty()
        ? QVariant()
        : db::scalarCached(db, QStringLiteral("select C_Name from CustomerBasic where C_ID=:v0"), {doc.customerId});
    if (!name.isValid())
        return refuse(Problem::NoCustomer, QStringLiteral("请选择客户！"));
    if (doc.warehouse.isEmpty())
        return refuse(Problem::NoWarehouse, QStringLiteral("请选择出货仓库！"));
    if (doc.handler.isEmpty())
        return refuse(Problem::NoHandler, QStringLiteral("请选择经办人！"));
    if (doc.settlement.isEmpty())
        return refuse(Problem::NoSettlement, QStringLiteral("请选择付款方式！"));
    if (!isReturn(doc) && doc.deductEnabled && !doc.debt().isZero() && !doc.deductTicked)
        return refuse(Problem::PrepaidDebt, QStringLiteral("该客户有预付款，不能有欠款！"));
    if (doc.debt().isNegative())
        return refuse(Problem::NegativeDebt, QStringLiteral("欠款金额不能为负数，请调整后再保存！"));
    Check c;
    c.customerName = name.toString();
    return c;
}

QString partLines(const QSqlDatabase& db, const QString& partId)
{
    return QStringLiteral("\r配件编号：[") + partId + QStringLiteral("]\r配件名称：[") + partName(db, partId) + u']';
}

// The sale's stock rule, each line reading the stock the lines before it left: the refusal
// (Fkc off, less on hand than the line) or the question (CK_TS on, nothing on hand).
void saleStock(const ledger::Context& ctx, const SaleDoc& doc, Check& c)
{
    QHash<QString, Qty> onHand;
    for (const SaleLine& l : doc.lines) {
        if (!onHand.contains(l.partId)) {
            const auto row = ledger::stockRow(ctx.db, doc.warehouse, l.partId);
            onHand.insert(l.partId, row ? row->onHand : Qty());
        }
        Qty& q = onHand[l.partId];
        if (!ctx.params.fkc && q < l.qty) {
            c.problem = Problem::Shortfall;
            c.text = QStringLiteral("配件库存数量小于销售数量：") + partLines(ctx.db, l.partId);
            return;
        }
        if (ctx.params.ckts && q <= Qty() && c.question.isEmpty())
            c.question = QStringLiteral("下列配件库存数量小于销售数量，请确认是否继续过账？") + partLines(ctx.db, l.partId);
        q -= l.qty;
    }
}

// A return made from a posted sale: the parts taken back beyond what the sale sold less what
// its earlier returns took back.
QString overReturn(const ledger::Context& ctx, const SaleDoc& doc)
{
    if (doc.fromSale.isEmpty())
        return {};
    QHash<QString, Qty> asked;
    QStringList order;
    for (const SaleLine& l : doc.lines) {
        if (!asked.contains(l.partId))
            order << l.partId;
        asked[l.partId] += l.qty;
    }
    QString list;
    for (const QString& part : order) {
        const Qty sold = Qty::fromVariant(db::scalar(
            ctx.db, QStringLiteral("select coalesce(sum(Sl),0) from StockChange where id=:v0 and Zt=4 and P_ID=:v1"),
            {doc.fromSale, part}));
        const Qty back = -Qty::fromVariant(db::scalar(
            ctx.db,
            QStringLiteral("select coalesce(sum(s.Sl),0) from StockChange s join PJ_CK h on h.id=s.id "
                           "where s.Zt=5 and h.Dj_zt=2 and h.bz=:v0 and s.P_ID=:v1"),
            {QStringLiteral("销售单：") + doc.fromSale, part}));
        if (asked[part] > sold - back)
            list += QStringLiteral("配件编号：") + part + QStringLiteral("  销售数量：") + plainNumber(sold)
                + QStringLiteral("  已退数量：") + plainNumber(back) + QStringLiteral("  本次退货：") + plainNumber(asked[part]) + u'\n';
    }
    if (list.isEmpty())
        return {};
    return QStringLiteral("下列配件退货数量超过销售单未退数量，请确认是否继续过账？\n") + list;
}

} // namespace

Check check(const ledger::Context& ctx, const SaleDoc& doc, bool posting)
{
    Check c = saveChecks(ctx.db, doc);
    if (!c.ok() || !posting)
        return c;
    if (isReturn(doc))
        c.question = overReturn(ctx, doc);
    else
        saleStock(ctx, doc, c);
    return c;
}

PostResult post(const ledger::Context& ctx, const SaleDoc& doc)
{
    const bool ret = isReturn(doc);
    const auto sg = [ret](Money m) { return ret ? -m : m; };

    db::Transaction tx(ctx.db);
    const Check c = saveChecks(ctx.db, doc);
    if (!c.ok())
        throw db::DbError(c.text);
    PostResult out;
    out.due = doc.due();
    out.paid = doc.paid;
    out.discount = doc.discount;
    out.deduction = ret ? Money() : doc.deductionTaken();
    out.debt = doc.debt();
    const QDate date = doc.date.isValid() ? doc.date : ctx.now().date();
    out.number = ledger::claimNumber(ctx, prefix(doc.kind), moveKind(doc.kind), date, doc.number);
    out.timeStamp = date.toString(QStringLiteral("yyyy-MM-dd")) + u' ' + ctx.now().toString(QStringLiteral("hh:mm:ss"));
    const QString name = doc.customerName.isEmpty() ? c.customerName : doc.customerName;
    const QString paidText = money::moneyText(doc.paid);
    const QString sm = ret ? QStringLiteral("退货:[%1]付款给[%2]%3元").arg(doc.settlement, name, paidText)
                           : QStringLiteral("销售:[%1]收款于[%2]%3元").arg(doc.settlement, name, paidText);
    const QString repay = !ret && doc.repayDateOn && !out.debt.isZero() && doc.repayDate.isValid()
        ? doc.repayDate.toString(QStringLiteral("yyyy-MM-dd"))
        : QString();
    db::writeCached(ctx.db,
                    QStringLiteral("insert into PJ_CK(id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,YS_je,SS_je,YH_je,Personnel_Name,"
                                   "bz,Dj_zt,Settlement,SS,sm,HK_Date_Time,YH,YFK_JE,XS_CB) "
                                   "values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10,:v11,:v12,:v7,:v13,:v14,:v8,:v15,0)"),
                    {out.number, out.timeStamp, doc.customerId, name, doc.warehouse, doc.invoiceNo, sg(out.due).toDb(),
                     sg(doc.paid).toDb(), sg(doc.discount).toDb(), doc.handler, doc.remark, ret ? 2 : 1, doc.settlement, sm,
                     repay, out.deduction.toDb()});
    // A sale raises the balance by Q and by the deduction taken; a return lowers it by Q.
    ledger::changeCustomerBalance(ctx, doc.customerId, sg(out.debt));
    ledger::changeCustomerBalance(ctx, doc.customerId, out.deduction);
    if (!doc.paid.isZero())
        db::writeCached(ctx.db,
                        QStringLiteral("insert into KhFk(Fk_ID,FkTo_ID,zt,Date_Time,Personnel_Name,Settlement,C_id,C_Name,Fk_je,Yh_je) "
                                       "values(:v0,:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8)"),
                        {out.number, ret ? 2 : 1, out.timeStamp, doc.handler, doc.settlement, doc.customerId, name,
                         sg(doc.paid).toDb(), sg(doc.discount).toDb()});
    out.points = ledger::bookPoints(ctx, doc.customerId, out.number, ret, pointsAmount(out.due, doc.discount));

    QList<docservices::PostedLine> posted;
    for (const SaleLine& l : doc.lines) {
        if (!ret && !ctx.params.fkc) {
            const auto row = ledger::stockRow(ctx.db, doc.warehouse, l.partId);
            if ((row ? row->onHand : Qty()) < l.qty)
                throw db::DbError(QStringLiteral("配件库存数量小于销售数量：") + partLines(ctx.db, l.partId));
        }
        ledger::StockLine s;
        s.docNo = out.number;
        s.kind = moveKind(doc.kind);
        s.partId = l.partId;
        s.warehouse = doc.warehouse;
        s.price = l.price;
        s.qty = l.qty;
        s.amount = l.amount();
        s.discountRate = l.rate;
        s.dateTime = out.timeStamp;
        s.counterpartId = doc.customerId;
        s.counterpartName = name;
        s.remark = l.remark;
        s.settlement = doc.settlement;
        s.handler = doc.handler;
        s.invoiceNo = doc.invoiceNo;
        const ledger::StockResult r = ledger::postStockLine(ctx, s);
        out.cost += r.cost.mul(l.qty, Rounding::HalfAwayFromZero);
        db::writeCached(ctx.db,
                        QStringLiteral("insert into khxsje(C_id,P_id,je,dzl) values(:v0,:v1,:v2,1) "
                                       "on conflict(c_id,p_id) do update set je=excluded.je"),
                        {doc.customerId, l.partId, l.price.toDb()});
        posted << docservices::PostedLine{l.partId, l.qty, false};
    }
    db::writeCached(ctx.db, QStringLiteral("update PJ_CK set XS_CB=:v0 where id=:v1"), {sg(out.cost).toDb(), out.number});
    if (!doc.draftId.isEmpty())
        out.draftUsedUp = docservices::consumeDraft(ctx.db, doc.draftId, posted);
    db::writeCached(ctx.db, QStringLiteral("delete from T_Table where id=:v0"), {out.number});
    ledger::writeLog(ctx, QStringLiteral("操作员:") + ctx.operatorName
                              + (ret ? QStringLiteral(";销售退货;单据号:") : QStringLiteral(";商品销售;单据号:")) + out.number
                              + QStringLiteral(";商品数:") + QString::number(doc.lines.size())
                              + (ret ? QStringLiteral("退货数量:") : QStringLiteral("销售数量:")) + plainNumber(doc.totalQty())
                              + (ret ? QStringLiteral("应付金额:") : QStringLiteral("应收金额:")) + money::moneyText(out.due)
                              + (ret ? QStringLiteral("实付金额:") : QStringLiteral("实收金额:")) + paidText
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

QString saveDraft(const ledger::Context& ctx, const SaleDoc& doc)
{
    db::Transaction tx(ctx.db);
    docservices::Draft d;
    d.header.id = doc.draftId;
    d.header.kind = isReturn(doc) ? docservices::DraftKind::SaleReturn : docservices::DraftKind::Sale;
    d.header.date = doc.date;
    d.header.warehouse = doc.warehouse;
    d.header.counterpartId = doc.customerId;
    d.header.counterpartName = doc.customerName;
    d.header.invoiceNo = doc.invoiceNo;
    d.header.remark = doc.remark;
    d.header.handler = doc.handler;
    for (const SaleLine& l : doc.lines) {
        docservices::DraftLine dl;
        dl.partId = l.partId;
        dl.qty = l.qty;
        dl.price = l.price;
        dl.discountRate = l.rate;
        dl.amount = l.amount();
        dl.remark = l.remark;
        d.lines << dl;
    }
    const QString id = docservices::saveDraft(ctx, d);
    tx.commit();
    return id;
}

Money lastPrice(const QSqlDatabase& db, const QString& customerId, const QString& partId)
{
    return Money::fromVariant(
        db::scalar(db, QStringLiteral("select je from khxsje where C_id=:v0 and P_id=:v1"), {customerId, partId}));
}

} // namespace sales
