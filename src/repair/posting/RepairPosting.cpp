/*
 * Checks a repair order and posts it to the books, for the quick order and for other kinds
 * described by a Variant. check reports a refusal or questions without writing; post repeats the
 * refusing checks inside its frame, since the books may have changed after the form asked. The
 * order then becomes one posting::Document, parts first and labour after. The posting shell calls
 * back through Steps for the header, the payment, the cost and the closing of the sources. Those
 * callbacks share one result, so the cost that afterLine gathers is there for afterLines to store.
 * Nothing is kept until the frame commits.
 */
#include "repair/posting/RepairPosting.h"

#include "core/ledger/Accounts.h"
#include "core/ledger/InputRefusals.h"
#include "core/ledger/Journal.h"
#include "core/ledger/Numbering.h"
#include "core/ledger/StockLedger.h"
#include "platform/Db.h"
#include "posting/AmountRange.h"
#include "posting/GoodsPosting.h"
#include "posting/Frame.h"
#include "repair/intake/JobLines.h"

#include <QRegularExpression>

namespace repair {

using ledger::MoveKind;
using money::Rounding;

// Summed from the lines at each call and not stored, so total() and debt() follow a changed line
// at once.
Money RepairOrder::partsFee() const { return repairintake::feeOf(parts, [](const PartLine& l) { return l.amount; }); }

Money RepairOrder::labourFee() const { return repairintake::feeOf(labour, [](const LabourLine& l) { return l.amount; }); }

Money itemCommission(const QSqlDatabase& db, const QString& itemId)
{
    return Money::fromVariant(
        db::scalarCached(db, QStringLiteral("select coalesce(R_FetchMoney,0) from RepairBasic where R_ID=:v0"), {itemId}));
}

namespace {

// Built on first use and shared by post, nextNumber and numberToPost, so the number a form shows
// and the one stored follow the same prefix and sequence.
const posting::Kind& shellKind()
{
    // No log line and no work rows; a reopened draft is used up whole.
    static const posting::Kind kind{{QStringLiteral("WX"), MoveKind::Repair}, posting::DraftUse::Whole, false, std::nullopt};
    return kind;
}

Check refused(Problem p, const QString& text)
{
    Check c;
    c.problem = p;
    c.text = text;
    return c;
}

// Without an AM/PM mark in the format, Qt's hh runs from 00 to 23, so three in the afternoon is
// stored as 15. An unset time is stored as an empty text.
QString dateTimeText(const QDateTime& t) { return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString(); }

// The figures the form shows, in its order: the lines', then the fee block's; empty when all
// fit what the books hold.
QString rangeRefusal(const RepairOrder& o)
{
    posting::AmountRange r;
    for (const PartLine& l : o.parts)
        repairintake::partFigures(r, l.partId, l.price, l.qty, l.rate, l.amount);
    for (const LabourLine& l : o.labour) {
        // The commission is tested only when the line carries one; one looked up from the item is
        // not known here yet.
        repairintake::labourFigures(r, l.itemId, l.price, l.hours, l.rate, l.amount);
        if (l.commission)
            r(posting::itemField(l.itemId, QStringLiteral("提成金额")), *l.commission);
    }
    // The sums go in as functions, so they are worked out when AmountRange calls them and not
    // while the arguments are being built.
    r(QStringLiteral("其它费用"), o.other)(QStringLiteral("配件费用"), [&] { return o.partsFee(); });
    r(QStringLiteral("工时费用"), [&] { return o.labourFee(); })(QStringLiteral("合计费用"), [&] { return o.total(); });
    r(QStringLiteral("实收金额"), o.received)(QStringLiteral("优惠金额"), o.discount);
    r(QStringLiteral("扣除预付款"), o.used)(QStringLiteral("欠款金额"), [&] { return o.debt(); });
    return r.refusal();
}

// posting: only a posting refuses a walk-in that owes. askVehicle: whether the plate is on record
// (the form offers to register it; the posting does not ask).
Check saveChecks(const QSqlDatabase& db, const RepairOrder& o, const Variant& v, bool posting, bool askVehicle)
{
    // The first check that fails is the one reported, so the order of these blocks decides which
    // message the user sees.
    if (o.parts.isEmpty() && o.labour.isEmpty())
        return refused(Problem::NoLines, QStringLiteral("请选择待换配件或维修项目！"));
    // The customer is the row CustomerId names, else a walk-in under the name typed.
    const QVariant name = o.customerId.trimmed().isEmpty()
        ? QVariant()
        : db::scalarCached(db, QStringLiteral("select C_Name from CustomerBasic where C_ID=:v0"), {o.customerId});
    // An id without a row and a row whose C_Name is null both count as not on record; such an
    // order passes only as a walk-in with a typed name.
    const bool onRecord = name.isValid() && !name.isNull();
    if (!onRecord && o.name.trimmed().isEmpty())
        return refused(Problem::NoCustomer, QStringLiteral("请选择客户！"));
    if (onRecord && v.nameAsShown)
        if (const QString other = ledger::customerNameRefusal(o.name, name.toString()); !other.isEmpty())
            return refused(Problem::NameMismatch, other);
    // Labour takes nothing from stock, so without parts a warehouse is needed only where the
    // variant writes it on labour rows.
    if ((v.warehouseAlways || !o.parts.isEmpty()) && o.warehouse.trimmed().isEmpty())
        return refused(Problem::NoWarehouse, QStringLiteral("请选择出货仓库！"));
    if (o.handler.trimmed().isEmpty())
        return refused(Problem::NoHandler, QStringLiteral("请选择经办人！"));
    if (o.settlement.trimmed().isEmpty())
        return refused(Problem::NoSettlement, QStringLiteral("请选择付款方式！"));
    if (o.category.trimmed().isEmpty())
        return refused(Problem::NoCategory, QStringLiteral("请选择维修类别！"));
    if (o.carNo.trimmed().isEmpty())
        return refused(Problem::NoCarNo, QStringLiteral("请选择车牌号码！"));
    // Brings the intake rules' answer to this enum. Labour hours with a wrong sign are reported as
    // BadQty, like a part's quantity.
    const auto signs = [](const repairintake::LineSignCheck& l) {
        return refused(l.problem == repairintake::LineSign::Quantity ? Problem::BadQty : Problem::NegativePrice, l.text);
    };
    for (const PartLine& l : o.parts)
        if (const auto c = repairintake::partLineSigns(l.partId, l.price, l.qty); !c.ok())
            return signs(c);
    for (const LabourLine& l : o.labour)
        if (const auto c = repairintake::labourLineSigns(l.itemId, l.price, l.hours); !c.ok())
            return signs(c);
    // Stands before the debt is worked out below, so that arithmetic runs only on figures that
    // fit.
    if (const QString tooLarge = rangeRefusal(o); !tooLarge.isEmpty())
        return refused(Problem::OutOfRange, tooLarge);
    for (const PartLine& l : o.parts)
        if (const QString unknown = ledger::unknownPartRefusal(db, l.partId); !unknown.isEmpty())
            return refused(Problem::UnknownPart, unknown);
    // A warehouse that was not required is still looked up when one is given.
    if (!o.warehouse.trimmed().isEmpty())
        if (const QString unknown = ledger::unknownWarehouseRefusal(db, o.warehouse); !unknown.isEmpty())
            return refused(Problem::UnknownWarehouse, unknown);
    if (o.received.isNegative())
        return refused(Problem::NegativePaid, QStringLiteral("实收金额不能为负数，请调整后再保存！"));
    if (o.discount.isNegative())
        return refused(Problem::NegativeDiscount, QStringLiteral("优惠金额不能为负数，请调整后再保存！"));
    // usedTaken() is 0 unless the deduction is both enabled and ticked, so a figure left in an
    // unticked box is ignored here.
    if (o.usedTaken().isNegative())
        return refused(Problem::BadDeduction, QStringLiteral("扣除预付款不能为负数，请调整后再保存！"));
    if (onRecord && !o.usedTaken().isZero()) {
        // The prepayment the customer holds now (a prepayment is a negative balance).
        const Money held = -Money::fromVariant(
            db::scalarCached(db, QStringLiteral("select coalesce(C_Money,0) from CustomerBasic where C_ID=:v0"), {o.customerId}));
        // A C_Money of -300 means 300 held: using 300 passes and 300.01 is refused. A customer who
        // owes 50 holds -50, so no positive deduction passes.
        if (o.usedTaken() > held)
            return refused(Problem::BadDeduction, QStringLiteral("扣除预付款超出客户预付款，请调整后再保存！"));
    }
    const Money debt = o.debt();
    // A customer with a prepayment may owe only once the deduction is ticked. With a total of 500
    // and 200 received, the 300 left is refused while unticked; ticked with 100 used, the
    // remaining 200 passes.
    if (o.deductEnabled && !debt.isZero() && !o.deductTicked)
        return refused(Problem::PrepaidDebt, QStringLiteral("该客户有预付款，不能有欠款！"));
    // Negative when more is covered than charged: a total of 500 with 450 received and 80 discount
    // gives -30.
    if (debt.isNegative())
        return refused(Problem::NegativeDebt, QStringLiteral("欠款金额不能为负数，请调整后再保存！"));
    // What the date boxes cannot hold, in the form's order.
    const QString dates[] = {ledger::dateRefusal(o.arrived, QStringLiteral("进厂时间")),
                             ledger::dateRefusal(o.due, QStringLiteral("预交车时")), ledger::dateRefusal(o.date),
                             o.nextServiceOn ? ledger::dateRefusal(o.nextService, QStringLiteral("下次保养")) : QString(),
                             o.repayDateOn && !debt.isZero() ? ledger::dateRefusal(o.repayDate, QStringLiteral("还款日期")) : QString()};
    // An empty text means that the date is fine or does not count, as with a repayment date when
    // nothing is owed. The first refusal in the array's order is shown.
    for (const QString& date : dates)
        if (!date.isEmpty())
            return refused(Problem::BadDate, date);
    // A debt is never booked to nobody; a draft books nothing.
    if (posting && !onRecord && (!debt.isZero() || !o.usedTaken().isZero()))
        return refused(Problem::WalkInDebt, QStringLiteral("该客户未登记，不能欠款或扣除预付款，请选择客户！"));
    Check c;
    // An unknown plate is information for the form and no refusal. post does not ask, and
    // vehicleKnown then keeps its default of true.
    if (askVehicle)
        c.vehicleKnown = db::scalarCached(db, QStringLiteral("select exists(select 1 from C_CarBasic where C_CarNO=:v0)"),
                                          {o.carNo.trimmed()})
                             .toInt()
                         != 0;
    c.customerOnRecord = onRecord;
    c.customerName = onRecord ? name.toString() : v.nameAsShown ? o.name.trimmed() : QString();
    return c;
}

// Each parts line against what the lines before it left: the refusal (Fkc off, less on hand than
// the line) or, with CK_TS on, one question per line that finds nothing on hand.
ledger::ShortVerdict stockRule(const ledger::Context& ctx, const RepairOrder& o, bool asks)
{
    // Only parts are judged, one entry per line and in the order's sequence, without merging equal
    // parts. With 5 on hand, two lines of 3 leave 2 for the second, which is short.
    QList<ledger::StockOut> out;
    out.reserve(o.parts.size());
    for (const PartLine& l : o.parts)
        out << ledger::StockOut{o.warehouse, l.partId, l.qty};
    return ledger::judgeShortfalls(ctx.db, ctx.params, out, posting::lineShortTest(asks),
                                   posting::saleShortWords(ctx.db));
}

// The sequence's tail as a number; beyond 9999 the day's numbers are used up.
void requireSequence(const QString& number)
{
    // Takes the digits after the last hyphen: a tail of 9999 passes and 10000 throws. A number
    // without such a tail passes unchecked.
    static const QRegularExpression tail(QStringLiteral("-(\\d+)$"));
    const QRegularExpressionMatch m = tail.match(number);
    if (m.hasMatch() && m.captured(1).toLongLong() > 9999)
        throw db::DbError(QStringLiteral("今日维修单号已用完，请明日再保存！"));
}

posting::Document documentOf(const ledger::Context& ctx, const RepairOrder& o, const QString& customerName, const Variant& v)
{
    posting::Document d = posting::documentOf(o, o.parts, MoveKind::Repair, o.customerId);
    d.counterpartName = customerName;
    d.invoiceNo = o.carType;
    d.paid = o.received;
    // Has to run before labour is appended: the lines are still parts only, and a later run would
    // overwrite the labour rows' kindText.
    for (posting::Line& line : d.lines) {
        line.kindText = QStringLiteral("维修销售");
        line.repair.carNo = o.carNo;
    }
    for (const LabourLine& l : o.labour) {
        posting::Line line;
        // A labour line carries its repair item's code in partId. The flag set in RepairFields
        // below is what tells it from a part when afterLine adds up the cost.
        line.partId = l.itemId;
        if (v.warehouseAlways)
            line.warehouse = o.warehouse;
        line.kind = MoveKind::Repair;
        line.kindText = QStringLiteral("维修项目");
        line.price = l.price;
        line.qty = l.hours;
        line.rate = l.rate;
        line.amount = l.amount;
        line.remark = l.remark;
        // A variant that carries commissions books 0 for a line without one and looks nothing up.
        // Otherwise the line's own commission is ignored and the item's current R_FetchMoney is
        // booked.
        const Money commission = v.carriedCommission ? l.commission.value_or(Money()) : itemCommission(ctx.db, l.itemId);
        line.repair = posting::RepairFields{true, l.mechanic, commission, l.amount, o.carNo};
        d.lines << line;
    }
    return d;
}

} // namespace

const Variant& orderVariant()
{
    // Each source is touched only when the order names it. The reverse entry is deleted, while the
    // others are marked on every row under their id. On Pgd and Lld wx_zt is set to 1 to close the
    // sheet; on Quotations and TempSheet the same column name tells labour from parts.
    static const Variant v{.closeSources = [](const ledger::Context& ctx, const RepairOrder& o, const posting::Stamp&) {
        if (!o.estimateId.isEmpty())
            db::writeCached(ctx.db, QStringLiteral("update Quotations set XS_ZT=3 where id=:v0"), {o.estimateId});
        if (!o.reverseEntryId.isEmpty())
            db::writeCached(ctx.db, QStringLiteral("delete from wx_fjz where id=:v0"), {o.reverseEntryId});
        if (!o.dispatchSheetId.isEmpty())
            db::writeCached(ctx.db, QStringLiteral("update Pgd set wx_zt=1 where id=:v0"), {o.dispatchSheetId});
        if (!o.issueSheetId.isEmpty())
            db::writeCached(ctx.db, QStringLiteral("update Lld set wx_zt=1 where id=:v0"), {o.issueSheetId});
    }};
    return v;
}

Check check(const ledger::Context& ctx, const RepairOrder& order, bool asPosting) { return check(ctx, order, asPosting, orderVariant()); }

Check check(const ledger::Context& ctx, const RepairOrder& order, bool asPosting, const Variant& v)
{
    Check c = saveChecks(ctx.db, order, v, asPosting, true);
    if (c.ok() && asPosting) {
        // Reached only when the other checks passed, so a shortfall never hides an earlier
        // refusal.
        ledger::ShortVerdict s = stockRule(ctx, order, v.askShortfalls);
        if (s.policy == ledger::ShortPolicy::Refuse) {
            c.problem = Problem::Shortfall;
            c.text = std::move(s.text);
        } else if (s.policy == ledger::ShortPolicy::Ask) {
            // Questions leave the problem at None, so ok() stays true and the caller has to look
            // at them as well.
            c.questions = std::move(s.questions);
        }
    }
    return c;
}

PostResult post(const ledger::Context& ctx, const RepairOrder& o) { return post(ctx, o, orderVariant()); }

PostResult post(const ledger::Context& ctx, const RepairOrder& order, const Variant& v)
{
    // The commissions are read inside the transaction the shell joins.
    posting::Frame frame(ctx);
    const Check first = saveChecks(ctx.db, order, v, true, false);
    if (!first.ok())
        throw db::DbError(first.text);
    // Under the lock: no part below what is on hand unless goods may go out short.
    if (!ctx.params.fkc)
        if (const ledger::ShortVerdict s = stockRule(ctx, order, false); s.policy == ledger::ShortPolicy::Refuse)
            throw db::DbError(s.text);
    RepairOrder o = order;
    // An id that names nobody has to go before the document is built; otherwise it would reach the
    // header, the balance and the points.
    if (!first.customerOnRecord)
        o.customerId.clear(); // a walk-in: posted without a customer
    const posting::Document d = documentOf(ctx, o, first.customerName, v);
    PostResult out;
    out.used = o.usedTaken();
    // The callbacks capture by reference, so o, d and out have to outlive the posting::post call
    // below.
    posting::Steps steps;
    steps.header = [&](const posting::Stamp& st) {
        // The number is known only from the stamp. Testing it first throws before the header row
        // is written.
        requireSequence(st.number);
        // A repayment date is stored only while something is owed, even if its box was left on.
        const QString repay =
            o.repayDateOn && !d.debt.isZero() && o.repayDate.isValid() ? o.repayDate.toString(QStringLiteral("yyyy-MM-dd")) : QString();
        const QString next = o.nextServiceOn && o.nextService.isValid() ? o.nextService.toString(QStringLiteral("yyyy-MM-dd")) : QString();
        const QString note = QStringLiteral("维修销售:[") + o.settlement + QStringLiteral("]收款于[") + st.counterpartName + u']'
                             + money::moneyText(o.received) + QStringLiteral("元");
        // Values are bound by position and three are used twice: :v6 (received) fills SS_je and
        // SS, :v7 (discount) YH_je and YH, :v18 (due) JC_Date_Time and End_Date_Time. A value
        // added in the middle shifts all later numbers. XS_CB starts at 0 because the cost is
        // known only after the parts have gone out.
        db::writeCached(
            ctx.db,
            QStringLiteral("insert into PJ_CK(id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,YS_je,SS_je,YH_je,Personnel_Name,bz,Dj_zt,"
                           "Settlement,SS,sm,HK_Date_Time,YH,CarNO,Other_je,Linkman,Tel,CType,JC_Date_Time,pj_je,wx_je,YFK_JE,wxlb,"
                           "Begin_Date_Time,End_Date_Time,yl,lcs,sxr_Tel,gzms,fdjh,cjh,Next_by,XS_CB) "
                           "values(:v0,:v1,:v2,:v3,:v4,'',:v5,:v6,:v7,:v8,:v9,4,:v10,:v6,:v11,:v12,:v7,:v13,:v14,:v15,:v16,:v17,"
                           ":v18,:v19,:v20,:v21,:v22,:v23,:v18,:v24,:v25,:v26,:v27,:v28,:v29,:v30,0)"),
            {st.number, st.timeStamp, o.customerId, st.counterpartName, o.warehouse, o.total().toDb(), o.received.toDb(),
             o.discount.toDb(), o.handler, o.remark, o.settlement, note, repay, o.carNo, o.other.toDb(), o.linkman, o.tel,
             o.carType, dateTimeText(o.due), o.partsFee().toDb(), o.labourFee().toDb(), out.used.toDb(), o.category,
             dateTimeText(o.arrived), o.fuel, o.mileage, o.senderTel, o.fault, o.engineNo, o.frameNo, next});
        // The balance grows by the debt and by the prepayment used (a prepayment is a negative balance).
        ledger::changeCustomerBalance(ctx, o.customerId, d.debt);
        // Example: a balance of -100, a debt of 200 and 100 of prepayment used give -100 + 200 +
        // 100 = 200, which is what the customer now owes.
        ledger::changeCustomerBalance(ctx, o.customerId, out.used);
        // Points follow the total less the discount, whether paid or owed, as a whole number with
        // halves going to the even side: 500.50 counts as 500 and 501.50 as 502.
        if (!o.customerId.isEmpty())
            out.points = ledger::bookPoints(ctx, o.customerId, st.number, false,
                                            (o.total() - o.discount).roundHalfEven(0).truncated());
    };
    steps.payment = [&](const posting::Stamp& st) {
        // With nothing received there is no payment row, and the discount then stands in the
        // header alone.
        if (!o.received.isZero())
            ledger::writePaymentRow(ctx, ledger::DocSide::Customer,
                                    {st.number, st.number, ledger::PaymentKind::PaidAtPosting, st.timeStamp, o.customerId,
                                     st.counterpartName, o.handler, o.settlement, o.received, o.discount});
    };
    steps.afterLine = [&](const posting::Stamp&, const posting::Line& l, const ledger::StockResult& r) {
        // Labour moves no stock and adds no cost. The stock's cost is per unit, so 2.5 units at 30
        // add 75.
        if (!l.repair.labour)
            out.cost += r.cost.mul(l.qty, Rounding::HalfAwayFromZero);
    };
    // Runs once the lines are through, so the cost is complete and replaces the header's 0.
    steps.afterLines = [&](const posting::Stamp& st) {
        if (v.emptyDispatchId)
            db::writeCached(ctx.db, QStringLiteral("update PJ_CK set XS_CB=:v0,pgd_id='' where id=:v1"), {out.cost.toDb(), st.number});
        else
            db::writeCached(ctx.db, QStringLiteral("update PJ_CK set XS_CB=:v0 where id=:v1"), {out.cost.toDb(), st.number});
        // A variant may have no sources to close, and calling an empty std::function would throw.
        if (v.closeSources)
            v.closeSources(ctx, o, st);
    };
    // Assigns only the Posted base of out, so the used, cost and points already set on it during
    // the call are kept.
    static_cast<posting::Posted&>(out) = posting::post(ctx, shellKind(), d, steps);
    // Has to be the last step: a throw anywhere before it leaves the whole posting uncommitted.
    frame.commit();
    return out;
}

QString nextNumber(const ledger::Context& ctx, const QDate& date)
{
    // The sequence can be dereferenced because shellKind always sets it to MoveKind::Repair.
    return ledger::nextFreeNumber(ctx, shellKind().numbering.prefix, *shellKind().numbering.sequence, date);
}

QString numberToPost(const ledger::Context& ctx, const QDate& date, const QString& shown)
{
    return posting::numberToPost(ctx, shellKind().numbering, date, shown);
}

} // namespace repair
