// Posting of purchase receipts and returns on a real account set: the moving average, the rows
// written, drafts posted in part, the checks and questions, failures injected at each step, a
// process killed mid-posting, and the books' invariants.
#include "docservices/Drafts.h"
#include "docservices/WorkLines.h"
#include "platform/Db.h"
#include "purchasing/PurchasePosting.h"
#include "support/Books.h"
#include "support/PostingHarness.h"
#include "support/TestSupport.h"

#include <QtTest>

using namespace purchasing;
using money::Fixed4;
using testing::count;
using testing::row;
using testing::stockOf;

namespace {

// Fixed4 is built from text, so expected amounts such as 11.6667 reach the comparisons without
// passing through a double.
Fixed4 dec(const char* text) { return Fixed4::fromString(QString::fromLatin1(text)); }
Fixed4 dec(const QString& text) { return Fixed4::fromString(text); }

// The document date of receipt() and the day of the fixed clock. It is also spelled out in
// expected numbers (RK20261214…), draft ids and stamps, so changing it means changing those
// strings too.
const QDate kDay(2026, 12, 14);

// The operator code becomes part of each document number, after the date: code 01 on kDay gives
// RK2026121401-0001. Pass another name and code to post as a second operator with a number series
// of its own.
ledger::Context contextFor(const QSqlDatabase& db, const QString& op = QStringLiteral("admin"),
                           const QString& code = QStringLiteral("01"))
{
    ledger::Context ctx;
    ctx.db = db;
    ctx.operatorName = op;
    ctx.operatorCode = code;
    // A fixed clock lets the tests compare Date_Time exactly. The date alone comes from the
    // document, but the 09:30:15 in the expected stamps can only come from here.
    ctx.clock = [] { return QDateTime(kDay, QTime(9, 30, 15)); };
    return ctx;
}

// A supplier, three parts and 10 of P3 at 11.5 in the main warehouse (an opening).
void seed(const QSqlDatabase& db)
{
    testing::warehousesOnRecord(db, {QStringLiteral("总库"), QStringLiteral("分库")});
    db::exec(db, QStringLiteral("insert into ProvideBasic(Provide_id,Provide_Name,Provide_Money) values('G1','华通配件',0)"));
    db::exec(db, QStringLiteral("insert into ProvideBasic(Provide_id,Provide_Name,Provide_Money) values('G2','远达汽配',0)"));
    // The last prices matter to later tests: P1's 20 is what the price alarm measures against, and
    // P2's 0 stands for a part with no last price.
    db::exec(db, QStringLiteral("insert into PartBasic(P_ID,P_Name,Lately_PurchasePrice) values('P1','刹车片',20),"
                                "('P2','机油滤清器',0),('P3','火花塞',11.5)"));
    // Only P3 gets a Stock row, so a posting of P1 or P2 has to create one. The row and the
    // opening movement after it agree on 10 at 11.5; a test that changes one and then checks the
    // invariants changes the other as well.
    db::exec(db, QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('总库','P3',10,11.5)"));
    db::exec(db, QStringLiteral("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,KC_sl,W_Name,Date_Time) "
                                "values('QC1',1,'期初建账','P3',11.5,10,11.5,10,'总库','2026-12-01 08:00:00')"));
}

// The supplier's name is left out on purpose of the fields set here, as posting and drafts are
// expected to take it from ProvideBasic. The number is the same on every call, so a test that
// posts several documents sets d.number or relies on post() moving on to the next free one.
PurchaseDoc receipt(const QList<PurchaseLine>& lines, const char* paid = "0", const char* discount = "0")
{
    PurchaseDoc d;
    d.kind = DocKind::Receipt;
    d.number = QStringLiteral("RK2026121401-0001");
    d.date = kDay;
    d.supplierId = QStringLiteral("G1");
    d.warehouse = QStringLiteral("总库");
    d.handler = QStringLiteral("张伟");
    d.settlement = QStringLiteral("现金");
    d.invoiceNo = QStringLiteral("FP-7");
    d.remark = QStringLiteral("月初补货");
    d.paid = dec(paid);
    d.discount = dec(discount);
    d.lines = lines;
    return d;
}

// Quantities and amounts stay positive in a return document. The minus signs appear only in what
// posting writes, as returnRows() shows.
PurchaseDoc returnDoc(const QList<PurchaseLine>& lines, const char* paid = "0", const char* discount = "0")
{
    PurchaseDoc d = receipt(lines, paid, discount);
    d.kind = DocKind::Return;
    d.number = QStringLiteral("CT2026121401-0001");
    return d;
}

// Takes quantity before price, while PurchaseLine is filled with price before quantity, so keep
// the swap below. The remark is read as UTF-8 because tests pass Chinese text; the other arguments
// are plain ASCII.
PurchaseLine ln(const char* part, const char* qty, const char* price, const char* remark = "")
{
    return PurchaseLine{QString::fromLatin1(part), dec(price), dec(qty), QString::fromUtf8(remark)};
}

// The value goes through Fixed4 so that the text has four decimals whatever form the database
// returns the number in: 65 reads as 65.0000.
QString balanceOf(const QSqlDatabase& db, const char* supplier = "G1")
{
    return Fixed4::fromVariant(db::scalar(db, QStringLiteral("select Provide_Money from ProvideBasic where Provide_id=:v0"),
                                          {QString::fromLatin1(supplier)}))
        .toString(4);
}

// Puts the document's lines into the work table under doc.number, so the number must be final
// before the call. post() takes its lines from doc.lines; these rows are there so that a test can
// see them cleared.
void addWorkRows(const ledger::Context& ctx, const PurchaseDoc& doc)
{
    for (const PurchaseLine& l : doc.lines) {
        docservices::WorkLine w;
        w.docNo = doc.number;
        w.partId = l.partId;
        w.qty = l.qty;
        w.price = l.price;
        w.operatorName = ctx.operatorName;
        w.remark = l.remark;
        docservices::addWorkLine(ctx.db, w);
    }
}

// A draft of the receipt's lines, reopened with quantities to take per part, posted.
QString draftOf(const ledger::Context& ctx, const QList<PurchaseLine>& lines)
{
    // The receipt's number is replaced by one that no posting uses, so the draft has nothing to do
    // with the work rows of the document posted later. The id returned is the draft's own,
    // starting with T-.
    PurchaseDoc d = receipt(lines);
    d.number = QStringLiteral("RK-work");
    return saveDraft(ctx, d);
}

// The receipt and the return under the shared posting tests: four lines, P1 twice, reopened from
// a draft, with their work rows.
QList<testing::PostingKind> kinds()
{
    // Builds the same document for both kinds: 40 + 24 + 12 + 21 = 97 due, 20 paid and 5 off, so
    // 72 is left for the balance. The draft is saved first because its id goes into the document,
    // and the work rows come last because they copy its lines.
    const auto prepare = [](const QSqlDatabase& db, bool ret) {
        seed(db);
        const ledger::Context ctx = contextFor(db);
        PurchaseDoc d = ret ? returnDoc({}, "20", "5") : receipt({}, "20", "5");
        d.draftId = draftOf(ctx, {ln("P1", "10", "20")});
        d.lines = {ln("P1", "2", "20"), ln("P2", "3", "8"), ln("P3", "1", "12"), ln("P1", "1", "21")};
        addWorkRows(ctx, d);
        // The posting builds its context from the connection it is handed instead of keeping ctx,
        // so it does not depend on the connection used for the preparation.
        return testing::Scenario{d.number, int(d.lines.size()), {}, [d](const QSqlDatabase& on) { post(contextFor(on), d); }};
    };
    // Each step names a write at which a failure is injected, so the scenario has to reach every
    // one of them: a payment for GhsFk, a debt for the balance, a draft, work rows, and prices
    // that differ from the last ones. StockChange holds one opening row, so the third line brings
    // the count to 4. The last price step is for receipts only, since a return leaves PartBasic
    // alone.
    const auto steps = [](bool ret) {
        return QList<testing::FailureStep>{
            {QStringLiteral("header"), QStringLiteral("insert on PJ_RK")},
            {QStringLiteral("balance"), QStringLiteral("update on ProvideBasic")},
            {QStringLiteral("payment row"), QStringLiteral("insert on GhsFk")},
            {QStringLiteral("third line"), QStringLiteral("insert on StockChange when (select count(*) from StockChange)=4")},
            {QStringLiteral("last price"), QStringLiteral("update on PartBasic"), !ret},
            {QStringLiteral("draft"), QStringLiteral("update on TempSheet")},
            {QStringLiteral("work rows"), QStringLiteral("delete on T_Table")},
            {QStringLiteral("log line"), QStringLiteral("insert on UseLog")}};
    };
    return testing::kindAndReturn(QStringLiteral("receipt"), prepare, steps);
}

} // namespace

// Each test opens an account set of its own, seeds it, and compares the rows it finds with literal
// text, so the tests do not depend on their order. Slots ending in _data supply the rows that
// QtTest feeds to the slot of the same name.
class TestPurchasePosting : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void movingAverage_data();
    void movingAverage();
    void receiptRows();
    void numbersPerOperatorAndDay();
    void saveChecks_data();
    void saveChecks();
    void priceAlarm_data();
    void priceAlarm();
    void draftPostedInPart();
    void draftSaveKeepsTheNameOnRecord();
    void renumberMovesTheWorkRows();
    void returnFromAPostedReceipt();
    void returnRows();
    void shortfall_data();
    void shortfall();
    void returnCreatesAMissingStockRow();
    void failureAtEachStep_data();
    void failureAtEachStep();
    void killedAtTheThirdLine_data();
    void killedAtTheThirdLine();
    void invariantsAcrossASequence();
};

// The columns and rows come from the shared posting tests; movingAverage() fetches them by name,
// so the names on both sides must match.
void TestPurchasePosting::movingAverage_data() { testing::addMovingAverageRows(); }

void TestPurchasePosting::movingAverage()
{
    QFETCH(QString, onHand);
    QFETCH(QString, average);
    QFETCH(QString, qty);
    QFETCH(QString, price);
    QFETCH(QString, cost);
    QFETCH(QString, stock);
    testing::OpenSet s;
    seed(s.db());
    // With "none" P2 keeps no Stock row, and the receipt has to create it. Otherwise the row
    // starts at the given quantity and average.
    if (onHand != QStringLiteral("none"))
        db::exec(s.db(), QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('总库','P2',:v0,:v1)"),
                 {dec(onHand).toDb(), dec(average).toDb()});
    const PostResult r = post(contextFor(s.db()), receipt({ln("P2", qPrintable(qty), qPrintable(price))}));
    QCOMPARE(stockOf(s.db(), QStringLiteral("P2")), stock + u'@' + cost);
    // The movement must record the same average and quantity on hand as the Stock row after the
    // posting. KC_sl is the stock after the line, Sl the quantity of the line itself.
    QCOMPARE(row(s.db(), QStringLiteral("select Cb,KC_sl,Sl from StockChange where id=:v0"), {r.number}),
             cost + u'|' + stock + u'|' + dec(qty).toString(4));
}

void TestPurchasePosting::receiptRows()
{
    testing::OpenSet s;
    seed(s.db());
    const ledger::Context ctx = contextFor(s.db());
    // Two lines of P3 chain: 10 at 11.5, then 5 at 12 → 11.6667, then 5 at 13 → 12.0000.
    PurchaseDoc d = receipt({ln("P3", "5", "12", "一"), ln("P3", "5", "13", "二"), ln("P1", "2.5", "18.4")}, "100", "6");
    // The work rows are added only so that the count of 0 in T_Table further down proves that
    // posting removed them.
    addWorkRows(ctx, d);
    const PostResult r = post(ctx, d);
    QCOMPARE(r.number, QStringLiteral("RK2026121401-0001"));
    // 5 × 12 + 5 × 13 + 2.5 × 18.4 = 60 + 65 + 46 = 171 due; less 100 paid and 6 discount leaves a
    // debt of 65, which is also the supplier's new balance because it started at 0.
    QCOMPARE(r.due, dec("171"));
    QCOMPARE(r.debt, dec("65"));
    const QString stamp = QStringLiteral("2026-12-14 09:30:15");
    // The supplier's name comes from the record of G1, as the document carries only the id. SF and
    // YH repeat the paid and discount amounts, and U_Name is empty here although the stock
    // movements carry the operator.
    QCOMPARE(row(s.db(), QStringLiteral("select id,Date_Time,Provide_id,Provide_Name,W_Name,InvoiceNO,YF_je,SF_je,YH_je,"
                                        "Personnel_Name,bz,dj_zt,Settlement,SF,Sm,YH,YFK_JE,U_Name,FK_ZT from PJ_RK")),
             QStringLiteral("RK2026121401-0001|%1|G1|华通配件|总库|FP-7|171.0000|100.0000|6.0000|张伟|月初补货|1|现金|"
                            "100.0000|进货:[现金]付款给[华通配件]100.00元|6.0000|0.0000||0").arg(stamp));
    QCOMPARE(balanceOf(s.db()), QStringLiteral("65.0000"));
    // The payment row refers to the receipt in both Fk_ID and FkTo_ID, as the money was paid with
    // the document itself.
    QCOMPARE(row(s.db(), QStringLiteral("select Fk_ID,FkTo_ID,zt,Date_Time,Provide_id,Provide_Name,Personnel_Name,Settlement,"
                                        "Fk_je,Yh_je from GhsFk")),
             QStringLiteral("RK2026121401-0001|RK2026121401-0001|1|%1|G1|华通配件|张伟|现金|100.0000|6.0000").arg(stamp));
    // The inner query sorts by Auto_ID so that the lines are joined in the order written. Joining
    // inside SQLite gives 12.0 rather than 12.0000. The second line starts from the first one's
    // result: 175 / 15 = 11.6667, then (15 × 11.6667 + 65) / 20 = 12.0000. The empty remark of P1
    // must be an empty string, as a null would drop the whole line from the result.
    QCOMPARE(row(s.db(), QStringLiteral("select group_concat(Zt||','||Ztsm||','||P_ID||','||Dj||','||Sl||','||Cb||','||KC_sl||','||bz,';') "
                                        "from (select * from StockChange where id='RK2026121401-0001' order by Auto_ID)")),
             QStringLiteral("2,配件进货,P3,12.0,5.0,11.6667,15.0,一;2,配件进货,P3,13.0,5.0,12.0,20.0,二;"
                            "2,配件进货,P1,18.4,2.5,18.4,2.5,"));
    QCOMPARE(row(s.db(), QStringLiteral("select DW_ID,DW_Name,Settlement,Personnel_Name,InvoiceNO,U_Name,W_Name,Date_Time,dzl,wx_zt "
                                        "from StockChange where id='RK2026121401-0001' and P_ID='P1'")),
             QStringLiteral("G1|华通配件|现金|张伟|FP-7|admin|总库|%1|1.0000|0").arg(stamp));
    QCOMPARE(stockOf(s.db(), QStringLiteral("P3")), QStringLiteral("20.0000@12.0000"));
    // The last line of a part decides its price, so P3 ends at 13 and not 12. P2 was not bought
    // and keeps 0.
    QCOMPARE(row(s.db(), QStringLiteral("select group_concat(Lately_PurchasePrice,',') from (select * from PartBasic order by P_ID)")),
             QStringLiteral("18.4,0.0,13.0"));
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from T_Table")), 0);
    // The newest log line comes first. The 3 counts lines, not parts, as P3 is there twice; 12.5
    // is the sum of the quantities, and the amounts have two decimals.
    QCOMPARE(row(s.db(), QStringLiteral("select Content from UseLog order by rowid desc")),
             QStringLiteral("操作员:admin;商品入库;单据号:RK2026121401-0001;商品数:3入库数量:12.5应付金额:171.00实付金额:100.00"
                            "优惠金额:6.00"));
    QCOMPARE(testing::checkInvariants(s.db()), QStringList());

    // Nothing paid, nothing owed: no GhsFk row and the balance untouched.
    PurchaseDoc paidNothing = receipt({ln("P2", "1", "10")}, "0", "10");
    paidNothing.number = nextNumber(ctx, DocKind::Receipt, kDay);
    post(ctx, paidNothing);
    // The one row is still that of the first receipt. A discount of 10 on 10 due settles the
    // document without adding a payment row.
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from GhsFk")), 1);
    QCOMPARE(balanceOf(s.db()), QStringLiteral("65.0000"));
    QCOMPARE(row(s.db(), QStringLiteral("select YF_je,SF_je,YH_je from PJ_RK where id='RK2026121401-0002'")),
             QStringLiteral("10.0000|0.0000|10.0000"));
    // A part bought again at its last price leaves its row unwritten; a new price is written.
    db::exec(s.db(), QStringLiteral("create temp table priced(p text)"));
    // The trigger notes every update of PartBasic, even one that writes the same value, which
    // comparing prices could not show. Being temporary, it goes away with the connection.
    db::exec(s.db(), QStringLiteral("create temp trigger priced_on after update on PartBasic begin "
                                    "insert into priced values(new.P_ID); end"));
    // P2 was bought at 10 just before, so 7.5 is new, while 13 and 18.4 repeat the last prices.
    // The document carries the used number 0001 again and is posted under the next free one.
    post(ctx, receipt({ln("P3", "1", "13"), ln("P1", "1", "18.4"), ln("P2", "1", "7.5")}));
    QCOMPARE(row(s.db(), QStringLiteral("select group_concat(p,',') from priced")), QStringLiteral("P2"));
    QCOMPARE(row(s.db(), QStringLiteral("select group_concat(Lately_PurchasePrice,',') from (select * from PartBasic order by P_ID)")),
             QStringLiteral("18.4,7.5,13.0"));
}

void TestPurchasePosting::numbersPerOperatorAndDay()
{
    testing::OpenSet s;
    seed(s.db());
    const ledger::Context admin = contextFor(s.db());
    const ledger::Context other = contextFor(s.db(), QStringLiteral("李娜"), QStringLiteral("02"));
    // A number is the prefix of the kind, the date, the operator code and a counter of four
    // digits. The checks below show that the counter runs separately for each day, operator and
    // kind.
    QCOMPARE(nextNumber(admin, DocKind::Receipt, kDay), QStringLiteral("RK2026121401-0001"));
    post(admin, receipt({ln("P1", "1", "20")}));
    QCOMPARE(nextNumber(admin, DocKind::Receipt, kDay), QStringLiteral("RK2026121401-0002"));
    QCOMPARE(nextNumber(admin, DocKind::Receipt, kDay.addDays(1)), QStringLiteral("RK2026121501-0001"));
    QCOMPARE(nextNumber(other, DocKind::Receipt, kDay), QStringLiteral("RK2026121402-0001"));
    QCOMPARE(nextNumber(admin, DocKind::Return, kDay), QStringLiteral("CT2026121401-0001"));
    // A number taken meanwhile (another window posted it) moves on instead of failing.
    const PostResult again = post(admin, receipt({ln("P1", "1", "20")}));
    // The document still asked for 0001. Callers must therefore use the number in the result, not
    // the one they passed in.
    QCOMPARE(again.number, QStringLiteral("RK2026121401-0002"));
    // A draft save reserves nothing.
    saveDraft(admin, receipt({ln("P1", "1", "20")}));
    // 0002 was the last number posted, so 0003 is next even though a draft was saved in between.
    QCOMPARE(nextNumber(admin, DocKind::Receipt, kDay), QStringLiteral("RK2026121401-0003"));
}

void TestPurchasePosting::saveChecks_data()
{
    // This call comes first because it also declares the columns, which QtTest needs before any
    // row is added.
    testing::addSharedRefusalRows(Problem::NoSupplier, QStringLiteral("请选择供货商！"));
    QTest::newRow("negative quantity") << "qty" << int(Problem::NegativeQty) << "配件“P1”的数量不能为负数，请调整后再保存！";
    QTest::newRow("negative paid") << "paid" << int(Problem::NegativePaid) << "本单实付金额不能为负数，请调整后再保存！";
    QTest::newRow("negative discount") << "discount" << int(Problem::NegativeDiscount) << "本单优惠金额不能为负数，请调整后再保存！";
    // The base document is 2 × 20 + 1 × 10 = 50 due, so paying 50.01 leaves a debt of -0.01.
    QTest::newRow("paid above due") << "debt" << int(Problem::NegativeDebt) << "欠款金额不能为负数，请调整后再保存！";
    // The discount may use up the whole 50: a debt of exactly 0 is accepted.
    QTest::newRow("discount equal to due") << "discountAll" << int(Problem::None) << "";
    QTest::newRow("a line of 0") << "zero" << int(Problem::None) << "";
    QTest::newRow("price × quantity beyond Fixed4") << "product" << int(Problem::OutOfRange) << "配件“P2”的金额超出范围，请调整后再保存！";
    // Such a discount would also make the debt negative, yet the range problem is the one
    // expected, so the range has to be checked before the debt.
    QTest::newRow("discount beyond the books") << "hugeDiscount" << int(Problem::OutOfRange) << "本单优惠金额超出范围，请调整后再保存！";
}

void TestPurchasePosting::saveChecks()
{
    QFETCH(QString, change);
    testing::OpenSet s;
    seed(s.db());
    PurchaseDoc d = receipt({ln("P1", "2", "20"), ln("P2", "1", "10")}, "20", "0");
    // The shared changes are tried first; those they do not know return false and are made below.
    // G9 is a supplier that seed() does not put on record.
    if (!testing::applySharedChange(d, &PurchaseDoc::supplierId, QStringLiteral("G9"), change)) {
        if (change == QStringLiteral("qty"))
            d.lines[0].qty = dec("-1");
        else if (change == QStringLiteral("paid"))
            d.paid = dec("-1");
        else if (change == QStringLiteral("discount"))
            d.discount = dec("-1");
        else if (change == QStringLiteral("debt"))
            d.paid = dec("50.01");
        else if (change == QStringLiteral("discountAll"))
            d.paid = Fixed4(), d.discount = dec("50");
        else if (change == QStringLiteral("zero"))
            d.lines[1].qty = Fixed4();
        else if (change == QStringLiteral("product"))
            d.lines[1].qty = dec("9999999999"), d.lines[1].price = dec("9999999999");
        else if (change == QStringLiteral("hugeDiscount"))
            d.discount = Fixed4::fromInt(200000000000);
    }
    const ledger::Context ctx = contextFor(s.db());
    // The same document goes through check() as a posting and through post(), so the two cannot
    // drift apart in what they refuse. The last lambda can hold only for an accepted document, as
    // it expects one header in PJ_RK.
    testing::expectVerdict(s.db(), [&] { return check(ctx, d, true); }, [&] { post(ctx, d); }, [&](const Check& c) {
        QCOMPARE(c.supplierName, QStringLiteral("华通配件"));
        QCOMPARE(count(s.db(), QStringLiteral("select count(*) from PJ_RK")), 1);
    });
}

void TestPurchasePosting::priceAlarm_data()
{
    QTest::addColumn<QString>("threshold");
    QTest::addColumn<QString>("price"); // of P1, last price 20
    QTest::addColumn<QString>("question");
    const QString head = QStringLiteral("下列配件进货价出现异常，请确认是否继续过账？\n");
    // The threshold is an amount, not a percentage, and must be exceeded: 25 is exactly 5 above
    // the last price of 20 and asks nothing, while 25.01 is 5.01 above and asks.
    QTest::newRow("25 within 5") << "5" << "25" << "";
    QTest::newRow("25.01 above") << "5" << "25.01" << head + "配件名称：刹车片  最近进价：20元  本次进价：25.01元\n";
    // A threshold of 0 turns the alarm off instead of asking about every rise.
    QTest::newRow("switched off") << "0" << "99" << "";
}

void TestPurchasePosting::priceAlarm()
{
    QFETCH(QString, threshold);
    QFETCH(QString, price);
    QFETCH(QString, question);
    testing::OpenSet s;
    seed(s.db());
    ledger::Context ctx = contextFor(s.db());
    ctx.params.purchasePriceTS = dec(threshold);
    // P2 has no last price: never in the alarm.
    const PurchaseDoc d = receipt({ln("P1", "1", qPrintable(price)), ln("P2", "1", "500")});
    const QStringList before = testing::dumpTables(s.db());
    // A question is not a refusal: ok() holds while the text waits in c.question for the caller to
    // put to the user. The last argument is true for a posting and false for a draft.
    const Check c = check(ctx, d, true);
    QVERIFY(c.ok());
    QCOMPARE(c.question, question);
    QCOMPARE(check(ctx, d, false).question, QString()); // a draft asks nothing
    QCOMPARE(testing::dumpTables(s.db()), before);       // asking writes nothing
}

void TestPurchasePosting::draftPostedInPart()
{
    testing::OpenSet s;
    seed(s.db());
    const ledger::Context ctx = contextFor(s.db());
    const QString draft = draftOf(ctx, {ln("P1", "10", "20"), ln("P2", "5", "8")});
    QVERIFY(draft.startsWith(QStringLiteral("T-20261214")));

    // Reopened taking the 10 of P1 only, and posted.
    docservices::openDraftLines(s.db(), ctx.operatorName, draft);
    // Lines of a reopened draft start out selected, so leaving P2 out means clearing its mark.
    for (const docservices::OpenLine& l : docservices::openLines(s.db(), ctx.operatorName, draft))
        if (l.partId == QStringLiteral("P2"))
            docservices::setOpenLineSelected(s.db(), ctx.operatorName, l.autoId, false);
    PurchaseDoc d = receipt({});
    // The number has to be set before the lines are taken over, because the work rows are stored
    // and read back under it.
    d.number = nextNumber(ctx, DocKind::Receipt, kDay);
    // The result is the number of lines taken over, here only P1's.
    QCOMPARE(takeOverDraftLines(ctx, d.number, draft), 1);
    d.lines = workRowLines(s.db(), d.number);
    d.draftId = draft;
    const PostResult first = post(ctx, d);
    QCOMPARE(first.number, QStringLiteral("RK2026121401-0001"));
    QVERIFY(!first.draftUsedUp);
    // SaveZT stays 0 on both rows, also on P1's with nothing left: it tells whether the whole
    // draft is used up, not the single line.
    QCOMPARE(row(s.db(), QStringLiteral("select group_concat(P_ID||':'||sl||':'||SaveZT,',') from TempSheet where id=:v0"), {draft}),
             QStringLiteral("P1:0.0:0,P2:5.0:0"));
    QCOMPARE(nextNumber(ctx, DocKind::Receipt, kDay), QStringLiteral("RK2026121401-0002"));

    // The 5 of P2 later: used up. 12 of a draft line of 10 leaves 0, never -2.
    d.number = nextNumber(ctx, DocKind::Receipt, kDay);
    // These lines have no work rows; the draft is reduced by part through d.draftId. P1's draft
    // line is already at 0 and has to stay there.
    d.lines = {ln("P2", "5", "8"), ln("P1", "12", "20")};
    QVERIFY(post(ctx, d).draftUsedUp);
    QCOMPARE(row(s.db(), QStringLiteral("select group_concat(P_ID||':'||sl||':'||SaveZT,',') from TempSheet where id=:v0"), {draft}),
             QStringLiteral("P1:0.0:1,P2:0.0:1"));

    // What is left adds up to 0.5: the draft stays open.
    const QString half = draftOf(ctx, {ln("P1", "3", "20"), ln("P2", "0.5", "8")});
    d.number = nextNumber(ctx, DocKind::Receipt, kDay);
    d.lines = {ln("P1", "3", "20")};
    d.draftId = half;
    QVERIFY(!post(ctx, d).draftUsedUp);
    // Both rows count as open, P1's with 0 left and P2's with 0.5. A remainder below 1 must not be
    // taken for nothing.
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from TempSheet where id=:v0 and SaveZT=0"), {half}), 2);
    QCOMPARE(testing::checkInvariants(s.db()), QStringList());
}

void TestPurchasePosting::draftSaveKeepsTheNameOnRecord()
{
    testing::OpenSet s;
    seed(s.db());
    const ledger::Context ctx = contextFor(s.db());
    PurchaseDoc d = receipt({ln("P1", "2", "20", "备")});
    addWorkRows(ctx, d);
    const QString id = saveDraft(ctx, d);
    // The draft stores the supplier's name from the record, since the document holds only the id,
    // and the plain date without a time. Zt is 2 for a receipt.
    QCOMPARE(row(s.db(), QStringLiteral("select Zt,Provide_id,Provide_Name,W_Name,Date_Time,InvoiceNO,SaveZT,Personnel_Name,dj_bz,"
                                        "dzl,P_ID,sl,dj,bz from TempSheet where id=:v0"),
                 {id}),
             QStringLiteral("2|G1|华通配件|总库|2026-12-14|FP-7|0|张伟|月初补货|1.0000|P1|2.0000|20.0000|备"));
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from T_Table")), 0);
    // Saved again under its own number: its rows are replaced.
    d.draftId = id;
    // Different parts and another kind make the replacement visible: P1 must be gone, and Zt must
    // turn from 2 to 3.
    d.lines = {ln("P2", "1", "8"), ln("P3", "1", "9")};
    d.kind = DocKind::Return;
    QCOMPARE(saveDraft(ctx, d), id);
    QCOMPARE(row(s.db(), QStringLiteral("select group_concat(Zt||P_ID,',') from TempSheet where id=:v0"), {id}),
             QStringLiteral("3P2,3P3"));
}

void TestPurchasePosting::renumberMovesTheWorkRows()
{
    testing::OpenSet s;
    seed(s.db());
    const ledger::Context ctx = contextFor(s.db());
    PurchaseDoc d = receipt({ln("P1", "2", "20"), ln("P2", "1", "8")});
    addWorkRows(ctx, d);
    renumber(s.db(), d.number, QStringLiteral("RK2026121501-0001"));
    QCOMPARE(workRowLines(s.db(), QStringLiteral("RK2026121501-0001")).size(), 2);
    // A failure leaves every row under the old number.
    db::exec(s.db(), QStringLiteral("create temp trigger fail_renumber after update on main.T_Table "
                                    "when new.P_ID='P2' begin select raise(abort,'injected'); end"));
    // The trigger aborts on P2's row, when P1's may already have been changed. Finding both under
    // the old number afterwards shows that the renumbering is all or nothing.
    QVERIFY_THROWS_EXCEPTION(db::DbError,
                             renumber(s.db(), QStringLiteral("RK2026121501-0001"), QStringLiteral("X")));
    QCOMPARE(workRowLines(s.db(), QStringLiteral("RK2026121501-0001")).size(), 2);
}

void TestPurchasePosting::returnFromAPostedReceipt()
{
    testing::OpenSet s;
    seed(s.db());
    const ledger::Context ctx = contextFor(s.db());
    const PostResult r = post(ctx, receipt({ln("P1", "4", "20", "A货"), ln("P2", "6", "8")}));
    // The opener offers the receipt's lines; 1 of P1 is taken back, P2 is left out.
    docservices::openPostedLines(s.db(), ctx.operatorName, r.number);
    for (const docservices::OpenLine& l : docservices::openLines(s.db(), ctx.operatorName, r.number)) {
        // Lowers the quantity from the 4 received to 1. The price is left alone and must arrive in
        // the return as the 20 of the receipt.
        if (l.partId == QStringLiteral("P1"))
            docservices::setOpenLineQty(s.db(), ctx.operatorName, l.autoId, dec("1"));
        else
            docservices::setOpenLineSelected(s.db(), ctx.operatorName, l.autoId, false);
    }
    const QString number = nextNumber(ctx, DocKind::Return, kDay);
    QCOMPARE(takeOverReceiptLines(ctx, number, r.number), 1);
    const QList<PurchaseLine> lines = workRowLines(s.db(), number);
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0].partId, QStringLiteral("P1"));
    QCOMPARE(lines[0].qty, dec("1"));
    QCOMPARE(lines[0].price, dec("20"));
    // The receipt's number and a semicolon are added to the line's own remark, so the return shows
    // which receipt it came from.
    QCOMPARE(lines[0].remark, QStringLiteral("A货") + r.number + u';');
}

void TestPurchasePosting::returnRows()
{
    testing::OpenSet s;
    seed(s.db());
    const ledger::Context ctx = contextFor(s.db());
    // Due 100 (2 of P3 at 50): received 60, discount 10; the supplier's balance goes 30 lower.
    db::exec(s.db(), QStringLiteral("update ProvideBasic set Provide_Money=0 where Provide_id='G1'"));
    const PurchaseDoc d = returnDoc({ln("P3", "2", "50", "坏件")}, "60", "10");
    const PostResult r = post(ctx, d);
    QCOMPARE(r.number, QStringLiteral("CT2026121401-0001"));
    // Amounts are stored negative for a return, while the text in Sm names the 60.00 without a
    // sign. The header's dj_zt is 2 for a return, whereas the stock movement below uses Zt 3; the
    // two codes are not the same scale.
    QCOMPARE(row(s.db(), QStringLiteral("select YF_je,SF_je,YH_je,dj_zt,SF,YH,YFK_JE,Sm from PJ_RK")),
             QStringLiteral("-100.0000|-60.0000|-10.0000|2|-60.0000|-10.0000|0.0000|退货:[现金]收款于[华通配件]60.00元"));
    QCOMPARE(balanceOf(s.db()), QStringLiteral("-30.0000"));
    QCOMPARE(row(s.db(), QStringLiteral("select Fk_ID,FkTo_ID,zt,Fk_je,Yh_je from GhsFk")),
             QStringLiteral("CT2026121401-0001|CT2026121401-0001|2|-60.0000|-10.0000"));
    // 10 on hand at 11.5: 8 left, the average unchanged, the part's last price unchanged.
    QCOMPARE(stockOf(s.db(), QStringLiteral("P3")), QStringLiteral("8.0000@11.5000"));
    // Dj keeps the price of the return, 50, but the goods leave at the average of 11.5 in Cb. That
    // is why the average on hand does not move.
    QCOMPARE(row(s.db(), QStringLiteral("select Zt,Ztsm,Sl,Cb,KC_sl,Dj,bz from StockChange where id=:v0"), {r.number}),
             QStringLiteral("3|配件退货|-2.0000|11.5000|8.0000|50.0000|坏件"));
    QCOMPARE(row(s.db(), QStringLiteral("select Lately_PurchasePrice from PartBasic where P_ID='P3'")), QStringLiteral("11.5000"));
    QCOMPARE(row(s.db(), QStringLiteral("select Content from UseLog order by rowid desc")),
             QStringLiteral("操作员:admin;商品退货;单据号:CT2026121401-0001;商品数:1退货数量:2应收金额:100.00实收金额:60.00优惠金额:10.00"));
    QCOMPARE(testing::checkInvariants(s.db()), QStringList());
}

void TestPurchasePosting::shortfall_data()
{
    // fkc allows a return beyond the stock, and ckts asks before it. Without fkc the return is
    // refused whatever ckts says.
    QTest::addColumn<bool>("fkc");
    QTest::addColumn<bool>("ckts");
    QTest::addColumn<QString>("lines"); // part:qty,...; P3 has 10, P1 no Stock row
    QTest::addColumn<QString>("onHandP3");
    QTest::addColumn<int>("problem");
    QTest::addColumn<QString>("list"); // the listed lines; empty: none
    const QString p3 = QStringLiteral("配件编码：P3  库存数量：3  退货数量：5\n");
    QTest::newRow("short, out not allowed") << false << true << "P3:5" << "3" << int(Problem::Shortfall) << p3;
    QTest::newRow("short, out not allowed, no question") << false << false << "P3:5" << "3" << int(Problem::Shortfall) << p3;
    QTest::newRow("short, allowed, ask") << true << true << "P3:5" << "3" << int(Problem::None) << p3;
    QTest::newRow("short, allowed, no question") << true << false << "P3:5" << "3" << int(Problem::None) << "";
    // Each line of 2 would fit into the 3 on hand; only the sum of 4 does not. The part is listed
    // once, with that sum.
    QTest::newRow("two lines summed") << false << true << "P3:2,P3:2" << "3" << int(Problem::Shortfall)
                                      << "配件编码：P3  库存数量：3  退货数量：4\n";
    QTest::newRow("exactly on hand") << false << true << "P3:3" << "3" << int(Problem::None) << "";
    // P3 is covered with 1 of 10 and must not appear in the list, which names only the parts that
    // fall short.
    QTest::newRow("no stock row counts 0") << false << true << "P1:2,P3:1" << "10" << int(Problem::Shortfall)
                                           << "配件编码：P1  库存数量：0  退货数量：2\n";
    QTest::newRow("no stock row, ask") << true << true << "P1:0.5" << "10" << int(Problem::None)
                                       << "配件编码：P1  库存数量：0  退货数量：0.5\n";
}

void TestPurchasePosting::shortfall()
{
    QFETCH(bool, fkc);
    QFETCH(bool, ckts);
    QFETCH(QString, lines);
    QFETCH(QString, onHandP3);
    QFETCH(int, problem);
    QFETCH(QString, list);
    testing::OpenSet s;
    seed(s.db());
    // Only the Stock row is changed, not the opening movement. That is enough here, because this
    // test calls check() and posts nothing.
    db::exec(s.db(), QStringLiteral("update Stock set Part_SL=:v0 where P_ID='P3'"), {dec(onHandP3).toDb()});
    ledger::Context ctx = contextFor(s.db());
    ctx.params.fkc = fkc;
    ctx.params.ckts = ckts;
    PurchaseDoc d = returnDoc({});
    for (const QString& l : lines.split(u','))
        d.lines << PurchaseLine{l.section(u':', 0, 0), dec("10"), dec(l.section(u':', 1, 1)), {}};
    const Check c = check(ctx, d, true);
    QCOMPARE(int(c.problem), problem);
    // The list goes either into the refusal text or into the question, never into both, and each
    // has a heading of its own.
    if (problem == int(Problem::Shortfall)) {
        QCOMPARE(c.text, QStringLiteral("下列配件库存数量小于退货数量。\n") + list);
        QCOMPARE(c.question, QString());
    } else if (!list.isEmpty()) {
        QCOMPARE(c.question, QStringLiteral("下列配件库存数量小于退货数量，请确认是否继续过账？\n") + list);
    } else {
        QCOMPARE(c.question, QString());
    }
    QVERIFY(check(ctx, d, false).ok()); // a draft of it is never refused
}

void TestPurchasePosting::returnCreatesAMissingStockRow()
{
    testing::OpenSet s;
    seed(s.db());
    const ledger::Context ctx = contextFor(s.db());
    // Yes to the question: 3 on hand, 5 back: -2 on hand and KC_sl -2.
    db::exec(s.db(), QStringLiteral("update Stock set Part_SL=3 where P_ID='P3'"));
    // The opening movement is lowered along with the Stock row, so that the books agree before the
    // return and the invariants can be checked after it.
    db::exec(s.db(), QStringLiteral("update StockChange set Sl=3,KC_sl=3 where P_ID='P3'"));
    post(ctx, returnDoc({ln("P3", "5", "11"), ln("P1", "2", "17.5")}));
    QCOMPARE(stockOf(s.db(), QStringLiteral("P3")), QStringLiteral("-2.0000@11.5000"));
    // P1 has no average to leave at, so the new row takes the return price of 17.5. P3 keeps its
    // 11.5 although it goes back at 11.
    QCOMPARE(stockOf(s.db(), QStringLiteral("P1")), QStringLiteral("-2.0000@17.5000"));
    QCOMPARE(row(s.db(), QStringLiteral("select group_concat(P_ID||':'||Sl||':'||Cb||':'||KC_sl,',') from StockChange where Zt=3")),
             QStringLiteral("P3:-5.0:11.5:-2.0,P1:-2.0:17.5:-2.0"));
    QCOMPARE(testing::checkInvariants(s.db()), QStringList());
}

// Both slots build kinds() afresh, so it has to give the same kinds and steps every time for the
// rows to match what the test looks up.
void TestPurchasePosting::failureAtEachStep_data() { testing::addFailureRows(kinds()); }
void TestPurchasePosting::failureAtEachStep() { testing::failureAtStep(kinds()); }
void TestPurchasePosting::killedAtTheThirdLine_data() { testing::addKindRows(kinds()); }
void TestPurchasePosting::killedAtTheThirdLine() { testing::killedMidPosting(kinds()); }

void TestPurchasePosting::invariantsAcrossASequence()
{
    testing::OpenSet s;
    seed(s.db());
    const ledger::Context ctx = contextFor(s.db());
    const QString draft = draftOf(ctx, {ln("P1", "6", "20"), ln("P2", "4", "8")});
    // Takes the document by value and returns the changed copy, so each entry of the sequence can
    // name its supplier in place.
    const auto from = [](PurchaseDoc d, const char* supplier) {
        d.supplierId = QString::fromLatin1(supplier);
        return d;
    };
    // 6 × 20 = 120 is paid in full, so this receipt moves stock and the draft but not the balance
    // of G1.
    PurchaseDoc fromDraft = receipt({ln("P1", "6", "20")}, "120");
    fromDraft.draftId = draft;
    testing::postInTurn(s.db(),
                        QList<PurchaseDoc>{from(receipt({ln("P1", "5", "20"), ln("P2", "10", "8.25")}, "0"), "G1"), // on credit
                                           from(receipt({ln("P1", "3", "21"), ln("P1", "2", "19.5")}, "50", "2"), "G2"), // partly paid
                                           from(returnDoc({ln("P1", "4", "20")}, "30", "5"), "G1"),
                                           from(returnDoc({ln("P2", "12", "8")}, "0"), "G2"), // beyond stock
                                           from(fromDraft, "G1"),
                                           from(receipt({ln("P3", "0.5", "12.3333")}, "6.1667"), "G2")},
                        [&](PurchaseDoc d) {
                            // The documents are built with the same fixed number per kind, so each
                            // one gets the next free number just before it is posted, when the
                            // earlier ones are already in the books.
                            d.number = nextNumber(ctx, d.kind, kDay);
                            post(ctx, d);
                        });
    // G1 owes nothing at first: 5 × 20 + 10 × 8.25 = 182.5 on credit, then a return of 80 less 30
    // received and 5 discount takes off 45.
    QCOMPARE(balanceOf(s.db(), "G1"), QStringLiteral("137.5000")); // 182.5 owed, 45 back
    // G2: 63 + 39 = 102 less 50 and 2 gives 50, and the return of 12 × 8 takes off 96. The last
    // receipt adds 0, as 0.5 × 12.3333 = 6.16665 rounds to the 6.1667 paid.
    QCOMPARE(balanceOf(s.db(), "G2"), QStringLiteral("-46.0000")); // 50 owed, 96 back
}

// The main function without a GUI lets the test run where there is no display. The moc file is
// included after it because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestPurchasePosting)
#include "tst_purchase_posting.moc"
