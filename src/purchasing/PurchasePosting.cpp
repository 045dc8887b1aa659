/*
 * Checks, posts and drafts purchase receipts and returns, and keeps their work rows. check gives
 * the form a refusal or a question; post repeats the save checks under the shell's transaction and
 * adds the header row, the supplier's balance, the payment row and, for a receipt, the last
 * purchase price. Both kinds share this code: a return's money is negated when written, and its
 * numbering and words come from shellKind. Work rows are the lines' store while editing, and
 * taking over a draft or receipt refills them.
 */
#include "purchasing/PurchasePosting.h"

#include "core/ledger/Journal.h"
#include "core/ledger/Accounts.h"
#include "core/ledger/Numbering.h"
#include "core/ledger/Shortfalls.h"
#include "core/ledger/StockLedger.h"
#include "docservices/Drafts.h"
#include "docservices/WorkLines.h"
#include "platform/Db.h"
#include "posting/AmountRange.h"
#include "posting/GoodsPosting.h"

namespace purchasing {

namespace {

bool isReturn(const PurchaseDoc& doc) { return doc.kind == DocKind::Return; }

// The receipt and the return as the shell reads them: their numbers, drafts used up line by
// line, their work rows and their words.
const posting::Kind& shellKind(DocKind kind)
{
    static const posting::Kind receipt{
        {QStringLiteral("RK"), ledger::MoveKind::Purchase}, posting::DraftUse::ByLine, true,
        posting::Words{QStringLiteral("进货"), QStringLiteral("付款给"), QStringLiteral("商品入库"), QStringLiteral("入库数量:"),
                       QStringLiteral("应付金额:"), QStringLiteral("实付金额:")}};
    static const posting::Kind ret{
        {QStringLiteral("CT"), ledger::MoveKind::PurchaseReturn}, posting::DraftUse::ByLine, true,
        posting::Words{QStringLiteral("退货"), QStringLiteral("收款于"), QStringLiteral("商品退货"), QStringLiteral("退货数量:"),
                       QStringLiteral("应收金额:"), QStringLiteral("实收金额:")}};
    return kind == DocKind::Receipt ? receipt : ret;
}

// The sequence is dereferenced unchecked, so each kind in shellKind must name its movement kind.
// The same value numbers the documents and marks their stock lines.
ledger::MoveKind moveKind(DocKind kind) { return *shellKind(kind).numbering.sequence; }

// Receipt: the lines whose price is above the part's last purchase price by more than the
// parameter (parts without a last price skipped).
QString priceAlarm(const ledger::Context& ctx, const PurchaseDoc& doc)
{
    // A parameter of zero switches the price question off.
    if (ctx.params.purchasePriceTS.isZero())
        return {};
    QString list;
    for (const PurchaseLine& l : doc.lines) {
        QSqlQuery q = db::exec(ctx.db, QStringLiteral("select P_Name,Lately_PurchasePrice from PartBasic where P_ID=:v0"),
                               {l.partId});
        if (!q.next())
            continue;
        const Money last = Money::fromVariant(q.value(1));
        // The limit itself still passes: with a last price of 10 and a parameter of 2, a price of
        // 12 is accepted and 12.5 is listed. A drop in price is never listed.
        if (last.isZero() || l.price <= last + ctx.params.purchasePriceTS)
            continue;
        list += QStringLiteral("配件名称：") + q.value(0).toString() + QStringLiteral("  最近进价：") + plainNumber(last)
                + QStringLiteral("元  本次进价：") + plainNumber(l.price) + QStringLiteral("元\n");
    }
    if (list.isEmpty())
        return {};
    return QStringLiteral("下列配件进货价出现异常，请确认是否继续过账？\n") + list;
}

// Return: the parts whose summed quantity exceeds what the warehouse holds, under the shortfall policy.
ledger::ShortVerdict returnShortfalls(const ledger::Context& ctx, const PurchaseDoc& doc)
{
    QList<ledger::StockOut> lines;
    // Lines go in one by one and are judged per part: two lines of 3 and 4 of the same part ask
    // for 7, which is short when the warehouse holds 5.
    for (const PurchaseLine& l : doc.lines)
        lines << ledger::StockOut{doc.warehouse, l.partId, l.qty};
    return ledger::judgeShortfalls(ctx.db, ctx.params, lines, {},
                                   ledger::ShortWords::list(QStringLiteral("下列配件库存数量小于退货数量。"),
                                                            QStringLiteral("下列配件库存数量小于退货数量，请确认是否继续过账？"),
                                                            QStringLiteral("  退货数量："), u'\n'));
}

posting::Document documentOf(const PurchaseDoc& doc)
{
    return posting::documentOf(doc, moveKind(doc.kind), doc.supplierId);
}

using Refusal = posting::Refusal<Problem>;

// Shared by the save checks and saveDraft, so both take the supplier's name from the same record.
const QString kSupplierName = QStringLiteral("select Provide_Name from ProvideBasic where Provide_id=:v0");

// A figure beyond what the books hold, named; empty when all fit.
QString rangeRefusal(const PurchaseDoc& doc)
{
    return posting::amountRangeRefusal(doc, isReturn(doc) ? QStringLiteral("本单实收金额") : QStringLiteral("本单实付金额"));
}

Check saveChecks(const QSqlDatabase& db, const PurchaseDoc& doc)
{
    const bool ret = isReturn(doc);
    // Comes first, because the steps below already compute with the document's figures, the debt
    // among them.
    if (const QString tooLarge = rangeRefusal(doc); !tooLarge.isEmpty()) {
        Check c;
        c.problem = Problem::OutOfRange;
        c.text = tooLarge;
        return c;
    }
    posting::SaveRules<Problem> rules;
    rules.counterpartSql = kSupplierName;
    rules.noCounterpart = Problem::NoSupplier;
    rules.noCounterpartText = QStringLiteral("请选择供货商！");
    // Only a quantity below zero is refused by this rule; zero passes it, unlike in the stock
    // documents, where a quantity must be above zero.
    rules.line = [](const posting::Line& l) {
        return l.qty.isNegative()
            ? Refusal{Problem::NegativeQty, QStringLiteral("配件“%1”的数量不能为负数，请调整后再保存！").arg(l.partId)}
            : Refusal{};
    };
    // Holds doc by reference, which is fine as the rules are used up before this function returns.
    // Paid is looked at before the discount, so with both negative the user is told of the paid
    // amount.
    rules.money = [&doc, ret] {
        if (doc.paid.isNegative())
            return Refusal{Problem::NegativePaid, ret ? QStringLiteral("本单实收金额不能为负数，请调整后再保存！")
                                                      : QStringLiteral("本单实付金额不能为负数，请调整后再保存！")};
        if (doc.discount.isNegative())
            return Refusal{Problem::NegativeDiscount, QStringLiteral("本单优惠金额不能为负数，请调整后再保存！")};
        return Refusal{};
    };
    rules.debt = doc.debt();
    return posting::saveChecks(db, documentOf(doc), rules, &Check::supplierName);
}

} // namespace

Money PurchaseDoc::due() const { return posting::sumOfAmounts(lines); }

Qty PurchaseDoc::totalQty() const { return posting::sumOfQty(lines); }

QString plainNumber(Money v) { return posting::plainNumber(v); }

QString prefix(DocKind kind) { return shellKind(kind).numbering.prefix; }

Check check(const ledger::Context& ctx, const PurchaseDoc& doc, bool asPosting)
{
    return posting::checkBeforePosting(saveChecks(ctx.db, doc), asPosting, [&](Check& c) {
        // A receipt can only raise a question here, which the user may answer with yes. A return's
        // shortage becomes a refusal or a question by the shortfall policy; under any other policy
        // the check is left as it was.
        if (!isReturn(doc)) {
            c.question = priceAlarm(ctx, doc);
            return;
        }
        ledger::ShortVerdict v = returnShortfalls(ctx, doc);
        if (v.policy == ledger::ShortPolicy::Refuse) {
            c.problem = Problem::Shortfall;
            c.text = std::move(v.text);
        } else if (v.policy == ledger::ShortPolicy::Ask) {
            c.question = std::move(v.text);
        }
    });
}

PostResult post(const ledger::Context& ctx, const PurchaseDoc& doc)
{
    // The figures first: the document's amounts are computed before the checks run again.
    if (const QString tooLarge = rangeRefusal(doc); !tooLarge.isEmpty())
        throw db::DbError(tooLarge);
    const bool ret = isReturn(doc);
    // A return is written with the opposite sign: 100 due, 80 paid and a debt of 20 are stored as
    // -100 and -80 and move the supplier's balance by -20. The document itself keeps positive
    // figures, so the sign is applied only where a row or balance is written.
    const auto signedMoney = [ret](Money m) { return ret ? -m : m; };
    const posting::Document d = documentOf(doc);
    posting::Steps steps;
    // The steps hold doc, d and ctx by reference, so they must not outlive this call;
    // posting::post below runs them before it returns.
    steps.check = posting::checkStep<Check>([&] { return saveChecks(ctx.db, doc); }, &Check::supplierName);
    steps.header = [&](const posting::Stamp& st) {
        // Placeholders :v7 and :v8 each fill two columns, so 14 values and a fixed 0 make up the
        // 17 columns. The values are bound by position in the list, and adding one in the middle
        // shifts those after it.
        db::writeCached(ctx.db,
                        QStringLiteral("insert into PJ_RK(id,Date_Time,Provide_id,Provide_Name,W_Name,InvoiceNO,YF_je,SF_je,YH_je,"
                                       "Personnel_Name,bz,dj_zt,Settlement,SF,Sm,YH,YFK_JE) "
                                       "values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10,:v11,:v12,:v7,:v13,:v8,0)"),
                        {st.number, st.timeStamp, doc.supplierId, st.counterpartName, doc.warehouse, doc.invoiceNo,
                         signedMoney(d.due()).toDb(), signedMoney(doc.paid).toDb(), signedMoney(doc.discount).toDb(), doc.handler,
                         doc.remark, ret ? 2 : 1, doc.settlement, st.note});
        // Just the unpaid part reaches the balance: a receipt paid in full with no discount
        // changes it by zero.
        ledger::changeSupplierBalance(ctx, doc.supplierId, signedMoney(d.debt));
    };
    steps.payment = [&](const posting::Stamp& st) {
        // With nothing paid there is no payment row, even if a discount was given; the discount
        // then stands in the header row alone.
        if (doc.paid.isZero())
            return;
        ledger::writePaymentRow(ctx, ledger::DocSide::Supplier,
                                {st.number, st.number, ret ? ledger::PaymentKind::ReturnRefund : ledger::PaymentKind::PaidAtPosting,
                                 st.timeStamp, doc.supplierId, st.counterpartName, doc.handler, doc.settlement,
                                 signedMoney(doc.paid), signedMoney(doc.discount)});
    };
    // A receipt's price becomes the part's last purchase price; a part bought at its last price
    // again is left alone (its page is not written).
    if (!ret)
        steps.afterLine = [&ctx](const posting::Stamp&, const posting::Line& l, const ledger::StockResult&) {
            // "is not" also treats NULL as different, so a part that never had a price gets its
            // first one; "<>" would skip it. When a part stands on two lines, the later line's
            // price remains.
            db::writeCached(ctx.db,
                            QStringLiteral("update PartBasic set Lately_PurchasePrice=:v0 where P_ID=:v1 "
                                           "and Lately_PurchasePrice is not :v0"),
                            {l.price.toDb(), l.partId});
        };
    PostResult out;
    // The shell fills the common part of the result through the base class; the total quantity is
    // this kind's own and is added after it.
    static_cast<posting::Posted&>(out) = posting::post(ctx, shellKind(doc.kind), d, steps);
    out.totalQty = doc.totalQty();
    return out;
}

QString nextNumber(const ledger::Context& ctx, DocKind kind, const QDate& date)
{
    return ledger::nextFreeNumber(ctx, prefix(kind), moveKind(kind), date);
}

QString numberToPost(const ledger::Context& ctx, DocKind kind, const QDate& date, const QString& shown)
{
    return posting::numberToPost(ctx, shellKind(kind).numbering, date, shown);
}

QString saveDraft(const ledger::Context& ctx, const PurchaseDoc& doc)
{
    // The save checks run before the transaction is opened, so a refused draft writes nothing. The
    // price question and the shortfall check are left to check and do not hold up a draft.
    if (const Check c = saveChecks(ctx.db, doc); !c.ok())
        throw db::DbError(c.text);
    db::Transaction tx(ctx.db);
    posting::Document d = documentOf(doc);
    // A draft does not go through posting::post, where the check step finds the supplier's name,
    // so the name is looked up here.
    d.counterpartName = db::scalarCached(ctx.db, kSupplierName, {doc.supplierId}).toString();
    const QString id = docservices::saveDraft(ctx, d,
                                          isReturn(doc) ? docservices::DraftKind::PurchaseReturn
                                                        : docservices::DraftKind::PurchaseReceipt,
                                          false);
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
    // The row is found by its Auto_ID and not by document and part, so two lines of the same part
    // can be changed separately.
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

// Replaces the lines under number with those the operator chose from the source and returns how
// many there were. The delete must come before the inserts, which use the same number. When
// nothing was chosen the result is 0 and the former lines are gone all the same.
int takeOver(const ledger::Context& ctx, const QString& number, const QString& sourceId, const QString& remarkSuffix)
{
    db::Transaction tx(ctx.db);
    db::exec(ctx.db, QStringLiteral("delete from T_Table where id=:v0"), {number});
    const QList<docservices::OpenLine> chosen = docservices::chosenOpenLines(ctx.db, ctx.operatorName, sourceId);
    for (const docservices::OpenLine& l : chosen) {
        docservices::WorkLine w;
        w.docNo = number;
        w.partId = l.partId;
        // The quantity is what the operator chose to take, which may differ from the quantity on
        // the source line.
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
    // Each line's remark gets the receipt's number, so it shows where the goods came from: "abc"
    // taken from receipt RK1 becomes "abcRK1;". Lines from a draft keep their remark unchanged.
    return takeOver(ctx, number, receiptNo, receiptNo + u';');
}

} // namespace purchasing
