// Every posting and draft service refuses what its form refuses, whoever calls it: a table of
// services and bad inputs (a sign the form refuses, a figure its boxes cannot take, a date its
// date box does not offer, a code or warehouse not on record). Each row is refused by the
// service's check, before any transaction, and again when the service is called directly, with
// the same words, and the account set is left exactly as it was.
#include "cashflow/CashAccounts.h"
#include "cashflow/MoneyRecords.h"
#include "customers/CountCardService.h"
#include "docservices/settle/Posting.h"
#include "inventory/StockPosting.h"
#include "inventory/Stocktake.h"
#include "platform/DateText.h"
#include "platform/Db.h"
#include "platform/NumberText.h"
#include "posting/Reversal.h"
#include "purchasing/PurchasePosting.h"
#include "purchasing/payment/PaymentPosting.h"
#include "repair/posting/RepairOrderSources.h"
#include "repair/posting/RepairPosting.h"
#include "repair/posting/ReverseSettlement.h"
#include "repair/posting/SettlementPosting.h"
#include "sales/SalePosting.h"
#include "sales/receipt/ReceiptPosting.h"
#include "support/Books.h"
#include "support/TestSupport.h"

#include <QtTest>

using money::Fixed4;
namespace st = inventory::stocktake;

namespace {

// Meant for the plain ASCII numbers written in this table. Only the value is taken from what the
// reader returns, so a literal here has to be a well-formed number.
Fixed4 dec(const char* text) { return money::readNumber(QString::fromLatin1(text), money::Rounding::HalfAwayFromZero, 0).value; }

// The documents are dated on this day and the context's clock stands at 10:00 on it, while the
// seeded opening stock is from 2026-12-01, so an unspoilt document is neither ahead of the clock
// nor before its stock.
const QDate kDay(2026, 12, 14);
// QDate holds a five-digit year as a valid date, so the rows using it exercise the range limit and
// not the handling of an invalid date.
const QDate kPastLast(10000, 1, 1); // a day after the last one the date boxes offer
const Fixed4 kUntypable = Fixed4::fromInt(money::kEntryLimit); // the least figure no number box takes

// K1 owes nothing, K2 holds a prepayment of 30; supplier S1; P1 10 at 5 in 总库; the warehouses
// 总库 and 分库 on record; R1 a repair item; the plate 浙A12345 on record.
void seed(const QSqlDatabase& db)
{
    // The stock row and its opening movement have to agree: 10 pieces at cost 5 in 总库 in both. A
    // prepayment is a negative C_Money, hence -30 for K2. The table counts on P9, K9 and the
    // warehouse 无此库 being absent, so adding any of them here would turn a refusal row into a
    // document that fits.
    db::execScript(db, QStringLiteral(
        "insert into CustomerBasic(C_ID,C_Name,C_Money,C_Jf,mr) values('K1','散客',0,0,1),('K2','李记汽修',-30,0,0);\n"
        "insert into ProvideBasic(Provide_id,Provide_Name) values('S1','宏达配件');\n"
        "insert into PartBasic(P_ID,P_Name) values('P1','刹车片');\n"
        "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('总库','P1',10,5);\n"
        "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,KC_sl,W_Name,Date_Time) values"
        "('QC1',1,'期初建账','P1',5,10,5,10,'总库','2026-12-01 08:00:00');\n"
        "insert into RepairBasic(R_ID,R_Name,R_FetchMoney) values('R1','更换刹车片',30);\n"
        "insert into C_CarBasic(C_ID,C_CarNO) values('K1','浙A12345');\n"
        "insert into WareBasic(id,W_Name) values('000000','总库'),('000001','分库')"));
}

// What a service said of one input: its check (before any transaction) and the posting or save
// called directly (its refusal, thrown or returned; empty when it went through).
struct Said {
    // Both texts are compared with the same expected words, so a service whose check and posting
    // differ by a single character fails its row.
    QString checked;
    // An empty text here means that the call was accepted, which a refusal row reports as a
    // mismatch with its expected words.
    QString posted;
};

// Brings two styles of service to one text. A call that returns nothing reports a refusal by
// throwing, and a call that returns text hands its refusal back. An exception of a type not caught
// below leaves this function, so an unexpected failure is not mistaken for a refusal.
template <class Post>
QString refusalOf(Post post)
{
    try {
        // The choice has to be made at compile time: returning the result of a void call from a
        // function that yields QString would not compile.
        if constexpr (std::is_void_v<decltype(post())>) {
            post();
            return {};
        } else {
            return post();
        }
    } catch (const db::DbError& e) {
        return e.text();
    } catch (const settle::Refused& e) {
        // This type gives its words through what(), and fromStdString reads them as UTF-8, which
        // keeps the Chinese text intact for the comparison.
        return QString::fromStdString(e.what());
    } catch (const reversal::Refused& e) {
        return e.text();
    }
}

// --- the documents, each fit to post until a row spoils it

purchasing::PurchaseDoc purchaseDoc()
{
    // The paid amount matches the single line, 5 × 2 = 10, so the receipt is settled in full. The
    // kind is left at its default, and the row for a return sets it.
    purchasing::PurchaseDoc d;
    d.number = QStringLiteral("RK2026121401-0001");
    d.date = kDay;
    d.supplierId = QStringLiteral("S1");
    d.warehouse = QStringLiteral("总库");
    d.handler = QStringLiteral("王芳");
    d.settlement = QStringLiteral("现金");
    d.lines = {purchasing::PurchaseLine{QStringLiteral("P1"), dec("5"), dec("2"), {}}};
    d.paid = dec("10");
    return d;
}

// Two pieces at 65 come to 130, the sum paid, so nothing is left owing. The same figures serve for
// a return, where paid is the money handed back, and the 2 pieces are within the 10 in stock.
sales::SaleDoc saleDoc(sales::DocKind kind = sales::DocKind::Sale)
{
    sales::SaleDoc d;
    d.kind = kind;
    d.number = QStringLiteral("CK2026121401-0001");
    d.date = kDay;
    d.customerId = QStringLiteral("K1");
    d.warehouse = QStringLiteral("总库");
    d.handler = QStringLiteral("王芳");
    d.settlement = QStringLiteral("现金");
    sales::SaleLine l;
    l.partId = QStringLiteral("P1");
    l.qty = dec("2");
    l.price = dec("65");
    d.lines = {l};
    d.paid = dec("130");
    return d;
}

// 130 due: a part line of 2 × 50 and an hour of labour at 30, paid in full.
repair::RepairOrder repairOrder(const char* customer = "K1")
{
    repair::RepairOrder o;
    o.number = QStringLiteral("WX2026121401-0001");
    o.date = kDay;
    o.customerId = QString::fromLatin1(customer);
    o.carNo = QStringLiteral("浙A12345");
    o.category = QStringLiteral("保养");
    o.arrived = QDateTime(kDay, QTime(9, 0));
    o.due = QDateTime(kDay, QTime(17, 30));
    o.handler = QStringLiteral("张明");
    o.warehouse = QStringLiteral("总库");
    o.settlement = QStringLiteral("现金");
    repair::PartLine p;
    p.partId = QStringLiteral("P1");
    p.qty = dec("2");
    p.price = dec("50");
    // Line amounts are set by hand here, 2 × 50 = 100 and 1 × 30 = 30. A change to a quantity,
    // price or hours above needs the amount changed with it.
    p.amount = dec("100");
    repair::LabourLine l;
    l.itemId = QStringLiteral("R1");
    l.hours = dec("1");
    l.price = dec("30");
    l.amount = dec("30");
    o.parts = {p};
    o.labour = {l};
    // Has to come after the lines are in place, because the total is worked out from the order as
    // it stands: 100 + 30 = 130.
    o.received = o.total();
    return o;
}

posting::StockDocument stockDoc(posting::StockKind kind)
{
    posting::StockDocument d;
    d.kind = kind;
    d.number = QStringLiteral("DB2026121401-0001");
    d.date = kDay;
    d.warehouse = QStringLiteral("总库");
    // Only a transfer has a second warehouse. It is 分库, different from the sending one and on
    // record in the seed, so a loss or an overflow carries no receiver at all.
    if (kind == posting::StockKind::Transfer) {
        d.receiver = QStringLiteral("分库");
    }
    d.handler = QStringLiteral("王芳");
    d.lines = {posting::StockDocLine{QStringLiteral("P1"), dec("5"), dec("2"), {}}};
    return d;
}

// The counterpart's code has to suit the side the document is later settled on: K1 with the
// customer side, S1 with the supplier side. The discount is left at its default until a row spoils
// it.
settle::Document settleDoc(const char* counterpart)
{
    settle::Document d;
    d.counterpartId = QString::fromLatin1(counterpart);
    d.date = kDay;
    d.amount = dec("100");
    d.settlement = QStringLiteral("现金");
    d.handler = QStringLiteral("王芳");
    return d;
}

// The warehouse name is read as UTF-8 because it is Chinese. The helpers that read Latin-1 take
// plain codes such as K1 or P9 and would garble a name like this one.
st::Sheet sheet(const QDate& date = kDay, const char* warehouse = "总库")
{
    return st::Sheet{QString::fromUtf8(warehouse), date, QStringLiteral("PD20261214100000")};
}

// --- each service asked and called

Said purchase(const ledger::Context& ctx, const purchasing::PurchaseDoc& d)
{
    // Members of a braced list are evaluated from left to right, so the check has its answer
    // before the posting is tried and cannot be swayed by anything the posting writes. The other
    // pairs below rely on the same order. The last argument is true for a posting and false for a
    // draft.
    return {purchasing::check(ctx, d, true).text, refusalOf([&] { purchasing::post(ctx, d); })};
}

Said purchaseDraft(const ledger::Context& ctx, const purchasing::PurchaseDoc& d)
{
    // Asked with false, so the words come from the rules for a draft. A row built on this shows
    // that saving a draft refuses the input too, not just posting it.
    return {purchasing::check(ctx, d, false).text, refusalOf([&] { purchasing::saveDraft(ctx, d); })};
}

Said sale(const ledger::Context& ctx, const sales::SaleDoc& d)
{
    return {sales::check(ctx, d, true).text, refusalOf([&] { sales::post(ctx, d); })};
}

Said saleDraft(const ledger::Context& ctx, const sales::SaleDoc& d)
{
    return {sales::check(ctx, d, false).text, refusalOf([&] { sales::saveDraft(ctx, d); })};
}

Said repairPost(const ledger::Context& ctx, const repair::RepairOrder& o)
{
    return {repair::check(ctx, o, true).text, refusalOf([&] { repair::post(ctx, o); })};
}

Said repairDraft(const ledger::Context& ctx, const repair::RepairOrder& o)
{
    // Saving the draft takes the customer's name as a separate argument. 散客 is the seeded name of
    // K1, the customer the draft rows use.
    return {repair::check(ctx, o, false).text, refusalOf([&] { repair::saveOrderDraft(ctx, o, QStringLiteral("散客")); })};
}

Said settlement(const ledger::Context& ctx, const repair::RepairOrder& o)
{
    return {repair::checkSettlement(ctx, o).text, refusalOf([&] { repair::postSettlement(ctx, o); })};
}

Said stockDocument(const ledger::Context& ctx, const posting::StockDocument& d)
{
    // The service the forms call, then the shell's own entry, which every caller may reach.
    const QString posted = refusalOf([&] { inventory::post(ctx, d); });
    // Runs after the service's own posting on the same set. Had that one gone through, this call
    // would start from the changed stock.
    const QString shell = refusalOf([&] { posting::postStockDocument(ctx, d); });
    // When both entries say the same, that text stands alone. When they differ, both are joined
    // and can no longer equal the expected words: a first call that went through and a second that
    // refused with X give " / X", which shows in the failure which entry let the input pass.
    return {inventory::check(ctx, d, true).text, posted == shell ? posted : posted + QStringLiteral(" / ") + shell};
}

Said settled(const ledger::Context& ctx, const settle::Side& side, const settle::Document& d)
{
    // The side decides whether this is a receipt from a customer or a payment to a supplier; the
    // document type and the two calls are the same for both.
    return {settle::check(ctx.db, side, d).message, refusalOf([&] { settle::post(ctx, side, d); })};
}

Said stocktakeAdd(const ledger::Context& ctx, const st::Sheet& s, const st::Counted& line)
{
    // Adding has no separate check: its refusal comes before anything is written.
    const QString refusal = st::addLines(ctx, s, {line});
    // One call fills both texts, since a second call would only repeat the same refusal. That
    // nothing was written is shown by the comparison of the tables in refused().
    return {refusal, refusal};
}

st::Counted counted(const char* part = "P1", const char* cost = "5")
{
    // The defaults make a line that the sheet accepts, as the last step of fitDocumentsPass shows.
    // A row changes just the part or the cost.
    return st::Counted{QString::fromLatin1(part), dec("10"), dec(cost), dec("8")};
}

cashflow::RecordInput record(const QDate& day)
{
    cashflow::RecordInput in;
    in.category = QStringLiteral("房租");
    in.amountText = QStringLiteral("100");
    in.handler = QStringLiteral("王芳");
    in.settlement = QStringLiteral("现金");
    in.day = day;
    return in;
}

// One row of the table. The input is built inside run, at the moment of the call, so a row cannot
// hand a spoilt document on to another.
struct Case {
    QString name;
    std::function<Said(const ledger::Context&)> run;
    QString expected;
};

// Called once to name the rows and again in each run of refused(), which picks its row by
// position. The list therefore has to come out the same, in the same order, on every call, and
// must not depend on the account set or the clock.
QList<Case> cases()
{
    using posting::StockKind;
    const QString pastLast = QStringLiteral("单据日期超出范围，请调整后再保存！");
    const QString noP9 = QStringLiteral("配件“P9”不存在，请重新选择配件！");
    const QString noStore = QStringLiteral("仓库“无此库”不存在，请重新选择仓库！");
    const QString untypableQty = QStringLiteral("配件“P1”的数量超出范围，请调整后再保存！");
    const QString negativePrice = QStringLiteral("配件“P1”的单价不能为负数，请调整后再保存！");
    QList<Case> out;
    // Holds the list by reference, so it is usable only while this function runs. The lambdas
    // passed to it take their context as auto&, which becomes a const ledger::Context& when they
    // are stored as the declared function type.
    const auto add = [&out](const char* name, std::function<Said(const ledger::Context&)> run, const QString& expected) {
        out << Case{QString::fromUtf8(name), std::move(run), expected};
    };

    // Purchase receipts and returns, and their drafts.
    add("purchase: date past the last", [](auto& c) { auto d = purchaseDoc(); d.date = kPastLast; return purchase(c, d); }, pastLast);
    add("purchase: part not on record", [](auto& c) { auto d = purchaseDoc(); d.lines[0].partId = QStringLiteral("P9"); return purchase(c, d); }, noP9);
    add("purchase: warehouse not on record", [](auto& c) { auto d = purchaseDoc(); d.warehouse = QStringLiteral("无此库"); return purchase(c, d); }, noStore);
    add("purchase: quantity no box takes", [](auto& c) { auto d = purchaseDoc(); d.lines[0].qty = kUntypable; return purchase(c, d); }, untypableQty);
    add("purchase return: date past the last", [](auto& c) { auto d = purchaseDoc(); d.kind = purchasing::DocKind::Return; d.date = kPastLast; return purchase(c, d); }, pastLast);
    add("purchase draft: paid below 0", [](auto& c) { auto d = purchaseDoc(); d.paid = dec("-10"); return purchaseDraft(c, d); },
        QStringLiteral("本单实付金额不能为负数，请调整后再保存！"));
    add("purchase draft: date past the last", [](auto& c) { auto d = purchaseDoc(); d.date = kPastLast; return purchaseDraft(c, d); }, pastLast);

    // Sales and sales returns, and their drafts.
    add("sale: received below 0", [](auto& c) { auto d = saleDoc(); d.paid = dec("-100"); return sale(c, d); },
        QStringLiteral("本单实收金额不能为负数，请调整后再保存！"));
    // With a discount of -10 the sum due becomes 130 + 10 = 140, and paid is raised to match. The
    // document still balances, which leaves the sign of the discount as the thing to refuse.
    add("sale: discount below 0", [](auto& c) { auto d = saleDoc(); d.discount = dec("-10"); d.paid = dec("140"); return sale(c, d); },
        QStringLiteral("本单优惠金额不能为负数，请调整后再保存！"));
    add("sale: date past the last", [](auto& c) { auto d = saleDoc(); d.date = kPastLast; return sale(c, d); }, pastLast);
    // Paying 100 of 130 leaves 30 owing, so a repayment date has a purpose on this document and
    // its range is what gets refused.
    add("sale: repayment date past the last", [](auto& c) {
        auto d = saleDoc();
        d.paid = dec("100");
        d.repayDateOn = true;
        d.repayDate = kPastLast;
        return sale(c, d);
    }, QStringLiteral("还款日期超出范围，请调整后再保存！"));
    add("sale: part not on record", [](auto& c) { auto d = saleDoc(); d.lines[0].partId = QStringLiteral("P9"); return sale(c, d); }, noP9);
    add("sale: warehouse not on record", [](auto& c) { auto d = saleDoc(); d.warehouse = QStringLiteral("无此库"); return sale(c, d); }, noStore);
    // A return pays money out, so the words speak of 实付, as on a purchase, where a sale speaks of
    // 实收.
    add("sales return: paid back below 0", [](auto& c) { auto d = saleDoc(sales::DocKind::Return); d.paid = dec("-100"); return sale(c, d); },
        QStringLiteral("本单实付金额不能为负数，请调整后再保存！"));
    // Paid is cleared to zero because the line now comes to 2 × -5 = -10, and the 130 of the fit
    // document would no longer belong to it.
    add("sale draft: price below 0", [](auto& c) { auto d = saleDoc(); d.lines[0].price = dec("-5"); d.paid = {}; return saleDraft(c, d); },
        negativePrice);
    add("sales return draft: date past the last", [](auto& c) { auto d = saleDoc(sales::DocKind::Return); d.date = kPastLast; return saleDraft(c, d); }, pastLast);

    // Receipts from customers and payments to suppliers.
    add("receipt: date past the last", [](auto& c) { auto d = settleDoc("K1"); d.date = kPastLast; return settled(c, receipt::customerSide(), d); },
        QStringLiteral("收款日期超出范围，请调整后再保存！"));
    add("receipt: amount no box takes", [](auto& c) { auto d = settleDoc("K1"); d.amount = kUntypable; return settled(c, receipt::customerSide(), d); },
        QStringLiteral("收款金额超出范围，请调整后再保存！"));
    add("payment: date past the last", [](auto& c) { auto d = settleDoc("S1"); d.date = kPastLast; return settled(c, payment::supplierSide(), d); },
        QStringLiteral("付款日期超出范围，请调整后再保存！"));
    add("payment: discount no box takes", [](auto& c) { auto d = settleDoc("S1"); d.discount = kUntypable; return settled(c, payment::supplierSide(), d); },
        QStringLiteral("优惠金额超出范围，请调整后再保存！"));

    // The quick repair order, its draft, the settlement and the reverse settlement.
    add("repair order: received below 0", [](auto& c) { auto o = repairOrder(); o.received = dec("-100"); return repairPost(c, o); },
        QStringLiteral("实收金额不能为负数，请调整后再保存！"));
    // As with the sale, 130 + 10 = 140 is received so that the order balances and the negative
    // discount stands alone.
    add("repair order: discount below 0", [](auto& c) { auto o = repairOrder(); o.discount = dec("-10"); o.received = dec("140"); return repairPost(c, o); },
        QStringLiteral("优惠金额不能为负数，请调整后再保存！"));
    // The 130 taken from the prepayment covers the whole order and received is cleared, so the
    // sums agree. K2 holds just 30, and the order asks for 100 more than that.
    add("repair order: prepayment used beyond the one held", [](auto& c) {
        auto o = repairOrder("K2");
        o.deductEnabled = o.deductTicked = true;
        o.used = dec("130");
        o.received = {};
        return repairPost(c, o);
    }, QStringLiteral("扣除预付款超出客户预付款，请调整后再保存！"));
    add("repair order: date past the last", [](auto& c) { auto o = repairOrder(); o.date = kPastLast; return repairPost(c, o); }, pastLast);
    add("repair order: arrival past the last", [](auto& c) { auto o = repairOrder(); o.arrived = QDateTime(kPastLast, QTime(9, 0)); return repairPost(c, o); },
        QStringLiteral("进厂时间超出范围，请调整后再保存！"));
    add("repair order: next service past the last", [](auto& c) {
        auto o = repairOrder();
        o.nextServiceOn = true;
        o.nextService = kPastLast;
        return repairPost(c, o);
    }, QStringLiteral("下次保养超出范围，请调整后再保存！"));
    add("repair order: part not on record", [](auto& c) { auto o = repairOrder(); o.parts[0].partId = QStringLiteral("P9"); return repairPost(c, o); }, noP9);
    add("repair order: warehouse not on record", [](auto& c) { auto o = repairOrder(); o.warehouse = QStringLiteral("无此库"); return repairPost(c, o); }, noStore);
    // The amount of the labour line stays at 30 while its hours are spoilt, so the refusal has to
    // come from the hours themselves. The words name the item, R1.
    add("repair order: hours no box takes", [](auto& c) { auto o = repairOrder(); o.labour[0].hours = kUntypable; return repairPost(c, o); },
        QStringLiteral("维修项目“R1”的工时超出范围，请调整后再保存！"));
    add("repair draft: received below 0", [](auto& c) { auto o = repairOrder(); o.received = dec("-100"); return repairDraft(c, o); },
        QStringLiteral("实收金额不能为负数，请调整后再保存！"));
    add("repair draft: date past the last", [](auto& c) { auto o = repairOrder(); o.date = kPastLast; return repairDraft(c, o); }, pastLast);
    add("settlement: received below 0", [](auto& c) { auto o = repairOrder(); o.received = dec("-100"); return settlement(c, o); },
        QStringLiteral("实收金额不能为负数，请调整后再保存！"));
    add("settlement: date past the last", [](auto& c) { auto o = repairOrder(); o.date = kPastLast; return settlement(c, o); }, pastLast);
    // The seed holds no repair order and this row posts none, so the number cannot be found. The
    // check is the general one for reversals, which takes the kind of movement as an int, while
    // the call is the repair service's own.
    add("reverse settlement: no such order", [](auto& c) {
        const QString number = QStringLiteral("WX2026121401-0009");
        return Said{reversal::check(c, number, int(ledger::MoveKind::Repair)).text,
                    refusalOf([&] { repair::reverseSettle(c, number); })};
    }, QStringLiteral("单据WX2026121401-0009已不存在或已被红冲，请重新查询！"));

    // Transfers, losses and overflows, through the service and the shell alike.
    for (const StockKind k : {StockKind::Transfer, StockKind::Loss, StockKind::Overflow}) {
        const QString kind = k == StockKind::Transfer ? QStringLiteral("transfer") : k == StockKind::Loss ? QStringLiteral("loss") : QStringLiteral("overflow");
        // The kind is captured by value because run is called long after this loop has ended; a
        // reference to the loop variable would dangle by then.
        out << Case{kind + QStringLiteral(": price below 0"), [k](auto& c) { auto d = stockDoc(k); d.lines[0].price = dec("-5"); return stockDocument(c, d); },
                    negativePrice};
        out << Case{kind + QStringLiteral(": quantity no box takes"), [k](auto& c) { auto d = stockDoc(k); d.lines[0].qty = kUntypable; return stockDocument(c, d); },
                    untypableQty};
        out << Case{kind + QStringLiteral(": date past the last"), [k](auto& c) { auto d = stockDoc(k); d.date = kPastLast; return stockDocument(c, d); },
                    pastLast};
        out << Case{kind + QStringLiteral(": warehouse not on record"), [k](auto& c) { auto d = stockDoc(k); d.warehouse = QStringLiteral("无此库"); return stockDocument(c, d); },
                    noStore};
    }
    // The receiving warehouse is refused with the same words as the sending one, so only the row's
    // name tells the two apart.
    add("transfer: receiver not on record", [](auto& c) { auto d = stockDoc(StockKind::Transfer); d.receiver = QStringLiteral("无此库"); return stockDocument(c, d); },
        noStore);

    // The stocktake: adding lines and posting the sheet.
    add("stocktake add: date past the last", [](auto& c) { return stocktakeAdd(c, sheet(kPastLast), counted()); },
        QStringLiteral("盘点日期超出范围，请调整后再保存！"));
    add("stocktake add: part not on record", [](auto& c) { return stocktakeAdd(c, sheet(), counted("P9")); }, noP9);
    add("stocktake add: cost below 0", [](auto& c) { return stocktakeAdd(c, sheet(), counted("P1", "-5")); }, negativePrice);
    add("stocktake add: warehouse not on record", [](auto& c) { return stocktakeAdd(c, sheet(kDay, "无此库"), counted()); }, noStore);
    // Unlike adding lines, posting a sheet has a check of its own, so the two texts come from
    // separate calls. No line is added first: the date has to be refused before the content of the
    // sheet matters.
    add("stocktake post: date past the last", [](auto& c) {
        const st::Sheet s = sheet(kPastLast);
        return Said{st::check(c, s, QStringLiteral("王芳")).refusal,
                    refusalOf([&] { st::post(c, s, QStringLiteral("王芳"), {}, {}); })};
    }, QStringLiteral("盘点日期超出范围，请调整后再保存！"));

    // Expenses and other income, deposits, withdrawals and transfers of the accounts.
    for (const cashflow::RecordKind k : {cashflow::RecordKind::Expense, cashflow::RecordKind::Income}) {
        out << Case{(k == cashflow::RecordKind::Expense ? QStringLiteral("expense") : QStringLiteral("income")) + QStringLiteral(": day past the last"),
                    [k](auto& c) {
                        const cashflow::RecordInput in = record(kPastLast);
                        // The cash services return their outcome with its text instead of
                        // throwing, so they are read directly, without refusalOf.
                        return Said{cashflow::checkRecord(k, in).text, cashflow::saveRecord(c, k, in).text};
                    },
                    QStringLiteral("日期超出范围，请调整后再保存！")};
    }
    add("deposit: day past the last", [](auto& c) {
        cashflow::MovementInput in;
        in.account = QStringLiteral("现金");
        in.amountText = QStringLiteral("100");
        in.handler = QStringLiteral("王芳");
        in.day = kPastLast;
        return Said{cashflow::checkMovement(in).text, cashflow::saveMovement(c, in).text};
    }, QStringLiteral("日期超出范围，请调整后再保存！"));
    add("account transfer: day past the last", [](auto& c) {
        cashflow::TransferInput in;
        in.outAccount = QStringLiteral("现金");
        in.inAccount = QStringLiteral("银行");
        in.amountText = QStringLiteral("100");
        in.handler = QStringLiteral("王芳");
        in.day = kPastLast;
        return Said{cashflow::checkTransfer(in).text, cashflow::saveTransfer(c, in).text};
    }, QStringLiteral("日期超出范围，请调整后再保存！"));

    // The count card's top-up (it books a document of money received).
    const auto topUp = [](const char* customer, Fixed4 amount) {
        // The typed text is derived from the amount, to two decimals, so the two fields agree
        // whichever amount a row passes in.
        customers::TopUp t;
        t.customerId = QString::fromLatin1(customer);
        t.customerName = QStringLiteral("散客");
        t.cardName = QStringLiteral("洗车");
        t.count = 10;
        t.amount = amount;
        t.amountText = amount.toString(2);
        return t;
    };
    // The helper is captured by copy, since it is local to cases() and gone by the time the row
    // runs.
    add("count card: amount no box takes", [topUp](auto& c) {
        const QString refusal = customers::topUpCard(c, topUp("K1", kUntypable)).message;
        return Said{refusal, refusal};
    }, QStringLiteral("请输入正确的数字！"));
    // K9 is not in the seed although the name given with it is that of K1, so the refusal has to
    // rest on the code and not on the name.
    add("count card: customer not on record", [topUp](auto& c) {
        const QString refusal = customers::topUpCard(c, topUp("K9", dec("100"))).message;
        return Said{refusal, refusal};
    }, QStringLiteral("请先选择客户信息！"));
    return out;
}

} // namespace

// Qt Test finds the private slots by itself and runs them in the order declared. A slot ending in
// _data is not a test of its own: it supplies the rows for the slot whose name it extends.
class TestServiceRefusals : public QObject {
    Q_OBJECT
private slots:
    void refused_data();
    void refused();
    void fitDocumentsPass();
};

void TestServiceRefusals::refused_data()
{
    // The row travels as a plain index, because a column's type has to be known to Qt's meta-type
    // system and Case, with its stored function, is not registered there.
    QTest::addColumn<int>("row");
    const QList<Case> all = cases();
    for (int i = 0; i < all.size(); ++i)
        QTest::newRow(qPrintable(all[i].name)) << i;
}

// The check refuses with the form's words, the service called directly refuses alike, and
// nothing is written: no row, no stray line, no number used.
void TestServiceRefusals::refused()
{
    QFETCH(int, row);
    // A new set is opened and seeded for each row, so no row depends on what an earlier one left
    // behind, and a single row can be run by its name.
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    const ledger::Context ctx = testing::fixedContext(db, QDateTime(kDay, QTime(10, 0, 0)));
    // Taken after the seeding and just before the run, so any difference found afterwards comes
    // from the service calls.
    const QStringList before = testing::dumpTables(db);
    const Case c = cases().at(row);
    const Said said = c.run(ctx);
    // QCOMPARE leaves the function at the first mismatch: wrong words from the check are reported
    // before the posting's words or the tables are looked at.
    QCOMPARE(said.checked, c.expected);
    QCOMPARE(said.posted, c.expected);
    QCOMPARE(testing::dumpTables(db), before);
}

// The documents the rows spoil go through as they are: each refusal is the row's own input.
void TestServiceRefusals::fitDocumentsPass()
{
    // One set serves the whole test, because the steps up to the last are checks that leave it as
    // seeded.
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    const ledger::Context ctx = testing::fixedContext(db, QDateTime(kDay, QTime(10, 0, 0)));
    QCOMPARE(purchasing::check(ctx, purchaseDoc(), true).text, QString());
    QCOMPARE(sales::check(ctx, saleDoc(), true).text, QString());
    QCOMPARE(sales::check(ctx, saleDoc(sales::DocKind::Return), true).text, QString());
    QCOMPARE(repair::check(ctx, repairOrder(), true).text, QString());
    QCOMPARE(repair::checkSettlement(ctx, repairOrder()).text, QString());
    for (const posting::StockKind k : {posting::StockKind::Transfer, posting::StockKind::Loss, posting::StockKind::Overflow})
        QCOMPARE(inventory::check(ctx, stockDoc(k), true).text, QString());
    QCOMPARE(settle::check(db, receipt::customerSide(), settleDoc("K1")).message, QString());
    QCOMPARE(settle::check(db, payment::supplierSide(), settleDoc("S1")).message, QString());
    QCOMPARE(cashflow::checkRecord(cashflow::RecordKind::Expense, record(kDay)).text, QString());
    // The last day the date boxes offer is taken.
    auto last = saleDoc();
    // The other side of the limit from kPastLast. The date is asked of the program itself, so a
    // shift of the limit to an earlier day would still pass here, and a shift to a later one would
    // show in the refusal rows.
    last.date = datetext::lastDocumentDate();
    QCOMPARE(sales::check(ctx, last, true).text, QString());
    // Kept last because it really writes a line into the set; a check placed after it would no
    // longer see the seeded state alone.
    QCOMPARE(st::addLines(ctx, sheet(), {counted()}), QString());
}

// Supplies main() with the application object and runs the class. The .moc file has to be included
// below because a class with Q_OBJECT defined in a source file needs its meta-object code compiled
// in that same file.
QTEST_MAIN(TestServiceRefusals)
#include "tst_service_refusals.moc"
