/*
 * Works out the money of a sale or sales return, checks the document, and writes it as a draft or
 * as a posting. The form passes its box through applyMoneyBox; check() then gives a refusal or
 * questions, and post() runs its tests again before writing. Both kinds share one path, in which
 * shellKind() supplies numbering and wording. Amounts stay unsigned in the document, and post()
 * turns them negative for a return as it writes them. The steps in post() share one PostResult, so
 * their order matters.
 */
#include "sales/SalePosting.h"

#include "core/ledger/Accounts.h"
#include "core/ledger/InputRefusals.h"
#include "core/ledger/Journal.h"
#include "core/ledger/Numbering.h"
#include "core/ledger/StockLedger.h"
#include "docservices/Drafts.h"
#include "platform/Db.h"
#include "posting/AmountRange.h"
#include "posting/GoodsPosting.h"

#include <QHash>

namespace sales {

using money::Rounding;

// --- Money box

namespace {

// Rule (b): runs after every assignment to S or D.
void settle(MoneyBox& b)
{
    // Ticked, the deduction is the smaller of the prepayment and what is still open. Due 100,
    // discount 10 and paid 60 leave 30 open: a prepayment of 50 gives deduction 30 and debt 0, one
    // of 20 gives deduction 20 and debt 10.
    if (b.ticked()) {
        const Money open = b.due - b.discount - b.paid;
        b.deduction = b.prepayment <= open ? b.prepayment : open;
        b.debt = b.due - b.paid - b.discount - b.deduction;
    } else {
        // The deduction is neither read nor cleared here, so whoever unticks must zero it.
        b.debt = b.due - b.paid - b.discount;
    }
}

// applyMoneyBox changes the paid figure through here, so that debt and deduction are never left at
// values belonging to the old one.
void setPaid(MoneyBox& b, Money s)
{
    b.paid = s;
    settle(b);
}

} // namespace

// Works on a copy and returns it; the caller must store the result. The event carries no figure,
// so a newly typed amount has to be in the box before the call.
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
        // The flag is set before any amount moves because settle() reads the tick state. With
        // deductEnabled off, the tick is recorded and the amounts stay as they are.
        b.deductTicked = true;
        if (!b.deductEnabled)
            break;
        // The test uses the paid figure as it stood before the tick. Due 100, discount 10, paid 0
        // and prepayment 30: 30 fits into 90, so the deduction is 30 and paid becomes 60, leaving
        // no debt.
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
        // Flag and deduction are cleared before setPaid(), since settle() looks at the first and
        // leaves the second alone. Due 100 with discount 10 then gives paid 90.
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
    // Rounds twice, first price times quantity, then that result times the rate. Merging the
    // factors into one product could change the last digit and so the document total.
    return price.mul(qty, Rounding::HalfAwayFromZero).mul(rate, Rounding::HalfAwayFromZero);
}

Money SaleDoc::due() const { return posting::sumOfAmounts(lines); }

Qty SaleDoc::totalQty() const { return posting::sumOfQty(lines); }

QString plainNumber(Money v) { return posting::plainNumber(v); }

// Points are counted on whole units, with halves going to the even neighbour: due 110.50 less
// discount 8 is 102.50 and gives 102, while 103.50 gives 104.
std::int64_t pointsAmount(Money due, Money discount) { return (due - discount).roundHalfEven(0).truncated(); }

namespace {

// The sale and the return as the shell reads them: their numbers, drafts used up line by line,
// their work rows and their words.
const posting::Kind& shellKind(DocKind kind)
{
    // Built once and returned by reference, so callers may keep the reference. The prefix and move
    // kind set here drive numbering as well as posting.
    static const posting::Kind sale{
        {QStringLiteral("CK"), ledger::MoveKind::Sale}, posting::DraftUse::ByLine, true,
        posting::Words{QStringLiteral("销售"), QStringLiteral("收款于"), QStringLiteral("商品销售"), QStringLiteral("销售数量:"),
                       QStringLiteral("应收金额:"), QStringLiteral("实收金额:")}};
    static const posting::Kind ret{
        {QStringLiteral("XT"), ledger::MoveKind::SaleReturn}, posting::DraftUse::ByLine, true,
        posting::Words{QStringLiteral("退货"), QStringLiteral("付款给"), QStringLiteral("销售退货"), QStringLiteral("退货数量:"),
                       QStringLiteral("应付金额:"), QStringLiteral("实付金额:")}};
    return kind == DocKind::Sale ? sale : ret;
}

} // namespace

QString prefix(DocKind kind) { return shellKind(kind).numbering.prefix; }

namespace {

bool isReturn(const SaleDoc& d) { return d.kind == DocKind::Return; }

// The dereference relies on both entries of shellKind() naming a move kind; a new entry must do so
// too.
ledger::MoveKind moveKind(DocKind kind) { return *shellKind(kind).numbering.sequence; }

posting::Document documentOf(const SaleDoc& doc)
{
    posting::Document d = posting::documentOf(doc, moveKind(doc.kind), doc.customerId);
    d.counterpartName = doc.customerName;
    return d;
}

using Refusal = posting::Refusal<Problem>;

// A figure beyond what the books hold, named; empty when all fit.
QString rangeRefusal(const SaleDoc& doc)
{
    return posting::amountRangeRefusal(doc, isReturn(doc) ? QStringLiteral("本单实付金额") : QStringLiteral("本单实收金额"));
}

Check saveChecks(const QSqlDatabase& db, const SaleDoc& doc)
{
    // Runs before the other rules because they compute with the same amounts, the debt among them.
    if (const QString tooLarge = rangeRefusal(doc); !tooLarge.isEmpty()) {
        Check c;
        c.problem = Problem::OutOfRange;
        c.text = tooLarge;
        return c;
    }
    posting::SaveRules<Problem> rules;
    rules.counterpartSql = QStringLiteral("select C_Name from CustomerBasic where C_ID=:v0");
    rules.noCounterpart = Problem::NoCustomer;
    rules.noCounterpartText = QStringLiteral("请选择客户！");
    rules.line = [](const posting::Line& l) {
        // Zero is refused along with negative quantities, whereas a price of zero passes.
        if (l.qty.isNegative() || l.qty.isZero())
            return Refusal{Problem::BadQty, QStringLiteral("配件“%1”的数量必须大于零，请调整后再保存！").arg(l.partId)};
        if (l.price.isNegative())
            return Refusal{Problem::NegativePrice, QStringLiteral("配件“%1”的单价不能为负数，请调整后再保存！").arg(l.partId)};
        return Refusal{};
    };
    rules.money = [&doc] {
        if (doc.paid.isNegative())
            return Refusal{Problem::NegativePaid, isReturn(doc) ? QStringLiteral("本单实付金额不能为负数，请调整后再保存！")
                                                                : QStringLiteral("本单实收金额不能为负数，请调整后再保存！")};
        if (doc.discount.isNegative())
            return Refusal{Problem::NegativeDiscount, QStringLiteral("本单优惠金额不能为负数，请调整后再保存！")};
        // Sales only: while a prepayment can be deducted, a debt is refused until the deduction is
        // ticked. Due 100 with 80 paid is stopped; paying in full or ticking the box gets past
        // this rule.
        if (!isReturn(doc) && doc.deductEnabled && !doc.debt().isZero() && !doc.deductTicked)
            return Refusal{Problem::PrepaidDebt, QStringLiteral("该客户有预付款，不能有欠款！")};
        return Refusal{};
    };
    rules.debt = doc.debt();
    Check c = posting::saveChecks(db, documentOf(doc), rules, &Check::customerName);
    // The repayment date counts only when a sale leaves a debt, the same condition under which
    // post() stores it. A bad date on a settled sale is therefore no obstacle.
    if (c.ok() && !isReturn(doc) && doc.repayDateOn && !doc.debt().isZero()) {
        if (QString date = ledger::dateRefusal(doc.repayDate, QStringLiteral("还款日期")); !date.isEmpty()) {
            c.problem = Problem::BadDate;
            c.text = std::move(date);
        }
    }
    return c;
}

// The sale's stock rule; CK_TS asks about each line that finds nothing on hand, in line order.
ledger::ShortVerdict saleShortfalls(const ledger::Context& ctx, const SaleDoc& doc)
{
    // One entry per line, unmerged, so a part on two lines is handed over twice and the questions
    // can follow line order.
    QList<ledger::StockOut> out;
    out.reserve(doc.lines.size());
    for (const SaleLine& l : doc.lines)
        out << ledger::StockOut{doc.warehouse, l.partId, l.qty};
    return ledger::judgeShortfalls(ctx.db, ctx.params, out, posting::lineShortTest(),
                                   posting::saleShortWords(ctx.db));
}

// A return made from a posted sale: the parts taken back beyond what the sale sold less what
// its earlier returns took back.
QString overReturn(const ledger::Context& ctx, const SaleDoc& doc)
{
    // A return not made from a sale has nothing to be measured against and raises no question.
    if (doc.fromSale.isEmpty())
        return {};
    QHash<QString, Qty> asked;
    QStringList order;
    for (const SaleLine& l : doc.lines) {
        // QHash keeps no order, so the list remembers where each part first appears. Quantities of
        // repeated parts are added up: lines of 3 and 4 are judged as 7.
        if (!asked.contains(l.partId))
            order << l.partId;
        asked[l.partId] += l.qty;
    }
    QString list;
    for (const QString& part : order) {
        const Qty sold = Qty::fromVariant(db::scalar(
            ctx.db, QStringLiteral("select coalesce(sum(Sl),0) from StockChange where id=:v0 and Zt=4 and P_ID=:v1"),
            {doc.fromSale, part}));
        // Earlier returns are found by their remark, which must equal the prefix plus the sale
        // number exactly; a return with another remark is not counted. Their stock rows hold
        // negative quantities, hence the minus sign.
        const Qty back = -Qty::fromVariant(db::scalar(
            ctx.db,
            QStringLiteral("select coalesce(sum(s.Sl),0) from StockChange s join PJ_CK h on h.id=s.id "
                           "where s.Zt=5 and h.Dj_zt=2 and h.bz=:v0 and s.P_ID=:v1"),
            {QStringLiteral("销售单：") + doc.fromSale, part}));
        // Sold 10 and already returned 4 leave 6: asking for 7 lists the part, asking for 6 does
        // not.
        if (asked[part] > sold - back)
            list += QStringLiteral("配件编号：") + part + QStringLiteral("  销售数量：") + plainNumber(sold)
                + QStringLiteral("  已退数量：") + plainNumber(back) + QStringLiteral("  本次退货：") + plainNumber(asked[part]) + u'\n';
    }
    if (list.isEmpty())
        return {};
    return QStringLiteral("下列配件退货数量超过销售单未退数量，请确认是否继续过账？\n") + list;
}

} // namespace

Check check(const ledger::Context& ctx, const SaleDoc& doc, bool asPosting)
{
    return posting::checkBeforePosting(saveChecks(ctx.db, doc), asPosting, [&](Check& c) {
        // The name test comes first and ends the step, so nobody is asked about stock or
        // quantities on a document that is refused anyway.
        if (QString other = ledger::customerNameRefusal(doc.customerName, c.customerName); !other.isEmpty()) {
            c.problem = Problem::NameMismatch;
            c.text = std::move(other);
            return;
        }
        if (isReturn(doc)) {
            // Taking back too much is only a question, so the user may still go on.
            c.question = overReturn(ctx, doc);
            return;
        }
        const ledger::ShortVerdict v = saleShortfalls(ctx, doc);
        if (v.policy == ledger::ShortPolicy::Refuse) {
            c.problem = Problem::Shortfall;
            c.text = v.text;
        } else if (v.policy == ledger::ShortPolicy::Ask) {
            // The first question goes into its own field and the rest into the list: of three, two
            // end up in questions. An Ask verdict must therefore bring at least one.
            c.question = v.questions.first();
            c.questions = v.questions.mid(1);
        }
    });
}

PostResult post(const ledger::Context& ctx, const SaleDoc& doc)
{
    // The figures first: the document's amounts are computed before the checks run again.
    if (const QString tooLarge = rangeRefusal(doc); !tooLarge.isEmpty())
        throw db::DbError(tooLarge);
    const bool ret = isReturn(doc);
    // Turns document amounts into book amounts: 100 stays 100 for a sale and becomes -100 for a
    // return.
    const auto sg = [ret](Money m) { return ret ? -m : m; };
    PostResult out;
    out.deduction = doc.deductionTaken();
    const posting::Document d = documentOf(doc);
    posting::Steps steps;
    // Checked again under the lock: a sale may not take a part below what is on hand unless goods
    // may go out short.
    steps.check = [&, saved = posting::checkStep<Check>([&] { return saveChecks(ctx.db, doc); }, &Check::customerName)] {
        posting::Checked c = saved();
        // Posted under the name shown, which the customer of its code must bear (the form puts
        // the name on record back before its prompt).
        if (c.refusal.isEmpty())
            c.refusal = ledger::customerNameRefusal(doc.customerName, c.counterpartName);
        // Only a Refuse verdict counts here. Questions belong to check(), before posting, and an
        // Ask verdict passes without a word.
        if (c.refusal.isEmpty() && !ret && !ctx.params.fkc)
            if (const ledger::ShortVerdict v = saleShortfalls(ctx, doc); v.policy == ledger::ShortPolicy::Refuse)
                c.refusal = v.text;
        return c;
    };
    steps.header = [&](const posting::Stamp& st) {
        const QString repay = !ret && doc.repayDateOn && !d.debt.isZero() && doc.repayDate.isValid()
            ? doc.repayDate.toString(QStringLiteral("yyyy-MM-dd"))
            : QString();
        // :v7 and :v8 each fill two columns, so paid and discount are stored twice and stay equal.
        // Dj_zt is 2 for a return, the value overReturn() looks for. The cost goes in as 0 because
        // the lines have not been costed yet.
        db::writeCached(ctx.db,
                        QStringLiteral("insert into PJ_CK(id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,YS_je,SS_je,YH_je,Personnel_Name,"
                                       "bz,Dj_zt,Settlement,SS,sm,HK_Date_Time,YH,YFK_JE,XS_CB) "
                                       "values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10,:v11,:v12,:v7,:v13,:v14,:v8,:v15,0)"),
                        {st.number, st.timeStamp, doc.customerId, st.counterpartName, doc.warehouse, doc.invoiceNo, sg(d.due()).toDb(),
                         sg(doc.paid).toDb(), sg(doc.discount).toDb(), doc.handler, doc.remark, ret ? 2 : 1, doc.settlement, st.note,
                         repay, out.deduction.toDb()});
        // A sale raises the balance by Q and by the deduction taken; a return lowers it by Q.
        ledger::changeCustomerBalance(ctx, doc.customerId, sg(d.debt));
        // Added on top of the debt above: a sale with debt 20 and deduction 30 raises the balance
        // by 50.
        ledger::changeCustomerBalance(ctx, doc.customerId, out.deduction);
        out.points = ledger::bookPoints(ctx, doc.customerId, st.number, ret, pointsAmount(d.due(), doc.discount));
    };
    steps.payment = [&](const posting::Stamp& st) {
        // With nothing paid there is no payment row, and the discount then stands in the PJ_CK
        // header alone.
        if (!doc.paid.isZero())
            ledger::writePaymentRow(ctx, ledger::DocSide::Customer,
                                    {st.number, st.number, ret ? ledger::PaymentKind::ReturnRefund : ledger::PaymentKind::PaidAtPosting,
                                     st.timeStamp, doc.customerId, st.counterpartName, doc.handler, doc.settlement, sg(doc.paid),
                                     sg(doc.discount)});
    };
    steps.afterLine = [&](const posting::Stamp&, const posting::Line& l, const ledger::StockResult& r) {
        // Unit cost times quantity is rounded line by line before it is added, so the document
        // cost equals the sum of the rounded line costs.
        out.cost += r.cost.mul(l.qty, Rounding::HalfAwayFromZero);
        // The customer's last price; left alone (its page not written) when it is the same.
        db::writeCached(ctx.db,
                        QStringLiteral("insert into khxsje(C_id,P_id,je,dzl) values(:v0,:v1,:v2,1) "
                                       "on conflict(c_id,p_id) do update set je=excluded.je where je is not excluded.je"),
                        {doc.customerId, l.partId, l.price.toDb()});
    };
    steps.afterLines = [&](const posting::Stamp& st) {
        // Replaces the 0 written by the header step. It has to run after the last line, when the
        // sum is complete, and is negative for a return.
        db::writeCached(ctx.db, QStringLiteral("update PJ_CK set XS_CB=:v0 where id=:v1"), {sg(out.cost).toDb(), st.number});
    };
    // The steps run inside this call and fill out through references. Assigning to the base part
    // alone keeps the points, cost and deduction already gathered there.
    static_cast<posting::Posted&>(out) = posting::post(ctx, shellKind(doc.kind), d, steps);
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

QString saveDraft(const ledger::Context& ctx, const SaleDoc& doc)
{
    // A draft must meet the same rules as a posting's first stage, but the name comparison, stock
    // and over-return tests are left to check() and post(). A refusal is thrown with its text.
    if (const Check c = saveChecks(ctx.db, doc); !c.ok())
        throw db::DbError(c.text);
    return docservices::saveDraft(ctx, documentOf(doc), isReturn(doc) ? docservices::DraftKind::SaleReturn : docservices::DraftKind::Sale,
                              true);
}

// Reads the price that post() stores for this customer and part after each line, from returns as
// well as sales.
Money lastPrice(const QSqlDatabase& db, const QString& customerId, const QString& partId)
{
    return Money::fromVariant(
        db::scalar(db, QStringLiteral("select je from khxsje where C_id=:v0 and P_id=:v1"), {customerId, partId}));
}

} // namespace sales
