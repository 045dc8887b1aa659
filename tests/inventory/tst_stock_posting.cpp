// The stock documents' posting service: the save checks, the shortfall policy (refuse, ask,
// pass), the receiver's average, numbering, a failure at each step and a killed process through
// the service, and the reversal of each kind through the reversal mechanism.
#include "docservices/WorkLines.h"
#include "inventory/StockPosting.h"
#include "platform/Db.h"
#include "platform/NumberText.h"
#include "posting/Reversal.h"
#include "posting/StockDocuments.h"
#include "support/Books.h"
#include "support/PostingHarness.h"
#include "support/TestSupport.h"

#include <QtTest>

using money::Fixed4;
using posting::StockKind;
using testing::count;
using testing::row;
using testing::stockOf;

namespace {

// Without the entry limit: the services must refuse what no box lets through.
Fixed4 dec(const QString& text) { return money::readNumber(text, money::Rounding::HalfAwayFromZero, 0).value; }

// The fixed clock and the default document date share this day, so expected numbers carry
// 20261214. The opening movements are dated earlier, 2026-12-01.
const QDate kDay(2026, 12, 14);

// Rows posted under this context take their time of day from the clock set here, 09:15:00, which
// the date tests read back. With fkc off a shortfall is refused. With it on, ckts decides between
// asking and passing silently.
ledger::Context contextFor(const QSqlDatabase& db, bool fkc = false, bool ckts = false)
{
    ledger::Context ctx = testing::fixedContext(db, QDateTime(kDay, QTime(9, 15, 0)));
    ctx.params.fkc = fkc;
    ctx.params.ckts = ckts;
    return ctx;
}

// A Stock row "on hand@cost" with its opening movement; "none" leaves it out.
void seedStock(const QSqlDatabase& db, const QString& part, const QString& warehouse, const QString& stock)
{
    // Returning before both inserts keeps Stock and StockChange in step: there is neither a row
    // nor an opening movement.
    if (stock == QStringLiteral("none"))
        return;
    const Fixed4 onHand = dec(stock.section(u'@', 0, 0));
    const Fixed4 cost = dec(stock.section(u'@', 1, 1));
    // Values are bound by position, and here the warehouse comes first, unlike in the next insert.
    db::exec(db, QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values(:v0,:v1,:v2,:v3)"),
             {warehouse, part, onHand.toDb(), cost.toDb()});
    // :v1 fills both Dj and Cb, and :v2 both Sl and KC_sl: the opening movement brings in the
    // whole quantity at its cost, so it explains the Stock row in full. Without it the stock would
    // have no movement behind it.
    db::exec(db, QStringLiteral("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,KC_sl,W_Name,Date_Time) "
                                "values('QC1',1,'期初建账',:v0,:v1,:v2,:v1,:v2,:v3,'2026-12-01 08:00:00')"),
             {part, cost.toDb(), onHand.toDb(), warehouse});
}

// Puts only P1 and P2 on record. P9 must stay out, because the unknown part rows of the save
// checks rely on its absence.
void seedParts(const QSqlDatabase& db)
{
    testing::warehousesOnRecord(db, {QStringLiteral("总库"), QStringLiteral("分库")});
    db::exec(db, QStringLiteral("insert into PartBasic(P_ID,P_Name) values('P1','刹车片'),('P2','机油滤清器')"));
}

// "qty@dj;qty@dj" of P1.
QList<inventory::StockDocLine> lines(const QString& text, const QString& part = QStringLiteral("P1"))
{
    // The text gives quantity first, but the line takes price before quantity, so "2@7" becomes
    // price 7, quantity 2. Swapping the two would still compile, since both are Fixed4.
    QList<inventory::StockDocLine> out;
    for (const QString& l : text.split(u';'))
        out << inventory::StockDocLine{part, dec(l.section(u'@', 1, 1)), dec(l.section(u'@', 0, 0)), {}};
    return out;
}

// Builds a document that passes the save checks as long as its lines and date do. Tests then spoil
// or redirect single fields. The number is drawn here, so a document meant to follow another has
// to be built after that one is posted.
inventory::StockDocument doc(const ledger::Context& ctx, StockKind kind, const QList<inventory::StockDocLine>& ls,
                             const QDate& date = kDay)
{
    inventory::StockDocument d;
    d.kind = kind;
    d.date = date;
    d.number = inventory::nextNumber(ctx, kind, date);
    d.warehouse = QStringLiteral("总库");
    // Only a transfer has a second warehouse; a loss or an overflow leaves the receiver empty.
    if (kind == StockKind::Transfer)
        d.receiver = QStringLiteral("分库");
    d.handler = QStringLiteral("王芳");
    d.lines = ls;
    return d;
}

// Lays down the T_Table rows of a document, under the context's operator, so that a posting has
// work rows to clear. Without them the "work rows" failure step would have no deletion to stop.
void addWorkRows(const ledger::Context& ctx, const inventory::StockDocument& d)
{
    for (const inventory::StockDocLine& l : d.lines) {
        docservices::WorkLine w;
        w.docNo = d.number;
        w.partId = l.partId;
        w.qty = l.qty;
        w.price = l.price;
        w.remark = l.remark;
        w.operatorName = ctx.operatorName;
        docservices::addWorkLine(ctx.db, w);
    }
}

// The service's kinds under the shared posting tests: P1 twice in every document. With short
// (goods may go out short), P2 goes out beyond its stock.
QList<testing::PostingKind> kinds()
{
    // Turns one stock kind into a case for the shared harness: a closure that seeds a database and
    // describes the posting, the steps particular to the kind, and the two steps common to all of
    // them.
    const auto kindOf = [](const QString& name, StockKind kind, const QList<testing::FailureStep>& own, bool isShort = false) {
        // Captures by value, because the harness runs this after kindOf has returned.
        const auto prepare = [kind, isShort](const QSqlDatabase& db) {
            seedParts(db);
            seedStock(db, QStringLiteral("P1"), QStringLiteral("总库"), QStringLiteral("20@8"));
            seedStock(db, QStringLiteral("P2"), QStringLiteral("总库"), QStringLiteral("10@5"));
            // P1 has a row in the receiving warehouse and P2 has none, so one transfer covers both
            // updating a receiver's row and inserting a new one.
            seedStock(db, QStringLiteral("P1"), QStringLiteral("分库"), QStringLiteral("10@5"));
            const ledger::Context ctx = contextFor(db, isShort);
            // P2 goes between the two P1 lines, giving P1, P2, P1. The last line therefore meets
            // stock that the first line of the same document has already changed.
            inventory::StockDocument d = doc(ctx, kind, lines(QStringLiteral("2@8;1@8")));
            d.lines.insert(1, inventory::StockDocLine{QStringLiteral("P2"), dec(QStringLiteral("5")),
                                                      dec(isShort ? QStringLiteral("12") : QStringLiteral("1")), {}});
            // The rows are made from the finished document, after P2 is inserted, so they match
            // its three lines.
            addWorkRows(ctx, d);
            const inventory::Check c = inventory::check(ctx, d, true);
            // A transfer writes two movements a line, kind 7 out of the sender and kind 8 into the
            // receiver: 3 lines give 6 rows. The other kinds write one row a line, hence 3.
            const int rows = kind == StockKind::Transfer ? 6 : 3;
            // The posting closure keeps its own copy of the document and builds a new context on
            // whatever connection it is given, so it does not depend on the one used for seeding.
            return testing::Scenario{d.number, rows, c.text,
                                     [d, isShort](const QSqlDatabase& on) { inventory::post(contextFor(on, isShort), d); }};
        };
        QList<testing::FailureStep> steps = own;
        // Appended after the kind's own steps, so each kind is also stopped at the clearing of its
        // work rows.
        steps << testing::FailureStep{QStringLiteral("work rows"), QStringLiteral("delete on T_Table")}
              << testing::FailureStep{QStringLiteral("no log line"), QStringLiteral("insert on UseLog"), false};
        return testing::PostingKind{name, prepare, steps};
    };
    // Each condition picks one moment of the posting. The receiver's new row can only be P2's, as
    // P1 already has one there. A count of 3 is reached with the third row of that kind, the last
    // line, when everything before it has been written and has to be undone.
    return {kindOf(QStringLiteral("transfer"), StockKind::Transfer,
                   {{QStringLiteral("sender's stock"), QStringLiteral("update on Stock when new.W_Name='总库'")},
                    {QStringLiteral("receiver's new row"), QStringLiteral("insert on Stock when new.W_Name='分库'")},
                    {QStringLiteral("receiver's row"), QStringLiteral("insert on StockChange when new.Zt=8")},
                    {QStringLiteral("last line"), QStringLiteral("insert on StockChange when (select count(*) from StockChange where Zt=8)=3")}}),
            kindOf(QStringLiteral("loss"), StockKind::Loss,
                   {{QStringLiteral("stock"), QStringLiteral("update on Stock")},
                    {QStringLiteral("last line"), QStringLiteral("insert on StockChange when (select count(*) from StockChange where Zt=9)=3")}}),
            kindOf(QStringLiteral("loss short"), StockKind::Loss,
                   {{QStringLiteral("short part's stock"), QStringLiteral("update on Stock when new.P_ID='P2'")},
                    {QStringLiteral("last line"), QStringLiteral("insert on StockChange when (select count(*) from StockChange where Zt=9)=3")}},
                   true),
            kindOf(QStringLiteral("overflow"), StockKind::Overflow,
                   {{QStringLiteral("stock"), QStringLiteral("update on Stock")},
                    {QStringLiteral("movement"), QStringLiteral("insert on StockChange when new.P_ID='P2'")}})};
}

} // namespace

// Qt Test runs a slot once for each row of the _data slot with the same name. The tests written
// out here open their own database set and seed it, so none depends on another having run. The
// last two pairs pass kinds() to the harness both for the rows and for the run, so it must return
// the same list on every call.
class TestStockPosting : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void saveChecks_data();
    void saveChecks();
    void documentDates_data();
    void documentDates();
    void shortfall_data();
    void shortfall();
    void receiverAverage_data();
    void receiverAverage();
    void numbering();
    void reversal_data();
    void reversal();
    void mixedSequence();
    void failureAtEachStep_data() { testing::addFailureRows(kinds()); }
    void failureAtEachStep() { testing::failureAtStep(kinds()); }
    void killedMidPosting_data() { testing::addKindRows(kinds()); }
    void killedMidPosting() { testing::killedMidPosting(kinds()); }
};

// The save checks in the forms' order; a refused document posts nothing by itself either.
void TestStockPosting::saveChecks_data()
{
    QTest::addColumn<int>("kind");
    // A word that saveChecks() turns into a single edit of a valid document. A new word needs a
    // branch there; without one the document stays valid and the row fails.
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("problem");
    QTest::addColumn<QString>("text");
    // Enumerators travel as int, which QTest can store and print without registering the enum as a
    // metatype.
    const int t = int(StockKind::Transfer), l = int(StockKind::Loss), o = int(StockKind::Overflow);
    using P = inventory::Problem;
    QTest::newRow("no lines") << t << "lines" << int(P::NoLines) << "请选择配件信息！";
    QTest::newRow("no sender") << t << "warehouse" << int(P::NoWarehouse) << "请选择发货仓库！";
    QTest::newRow("no receiver") << t << "receiver" << int(P::NoReceiver) << "请选择收货仓库！";
    // The receiver is set to the sender's name, so both fields are filled and only the comparison
    // of the two can refuse it.
    QTest::newRow("same warehouses") << t << "same" << int(P::SameWarehouse) << "发货仓库与收货仓库不能相同！";
    QTest::newRow("no handler") << t << "handler" << int(P::NoHandler) << "请选择经办人！";
    // The message names the part, so the user can find the line.
    QTest::newRow("quantity 0") << t << "zero" << int(P::BadQty) << "配件“P1”的数量必须大于0！";
    QTest::newRow("loss: no warehouse") << l << "warehouse" << int(P::NoWarehouse) << "请选择报损仓库！";
    QTest::newRow("loss: quantity 0") << l << "zero" << int(P::BadQty) << "配件“P1”的数量必须大于0！";
    QTest::newRow("overflow: no warehouse") << o << "warehouse" << int(P::NoWarehouse) << "请选择报溢仓库！";
    QTest::newRow("overflow: no handler") << o << "handler" << int(P::NoHandler) << "请选择经办人！";
    QTest::newRow("overflow: negative") << o << "negative" << int(P::BadQty) << "配件“P1”的数量必须大于0！";
    // Figures beyond what the books hold, named before anything multiplies them out of Fixed4.
    const QString amount = QStringLiteral("配件“P1”的金额超出范围，请调整后再保存！");
    // 9,999,999,999 x 100,000 is 999,999,999,900,000, too large for Fixed4 itself. At 100 the
    // amount is 999,999,999,900, which is only too large for the books. Both must end in the same
    // message.
    QTest::newRow("overflow: 9,999,999,999 at 100,000") << o << "beyondFixed4" << int(P::OutOfRange) << amount;
    QTest::newRow("overflow: 9,999,999,999 at 100") << o << "beyondBooks" << int(P::OutOfRange) << amount;
    QTest::newRow("transfer: 9,999,999,999 at 100,000") << t << "beyondFixed4" << int(P::OutOfRange) << amount;
    QTest::newRow("loss: 9,999,999,999 at 100") << l << "beyondBooks" << int(P::OutOfRange) << amount;
    // 0.0001 x 100,000,000,000 is an amount of only 10,000,000, so a check of amounts alone would
    // let this line through. The price has to be checked for itself.
    QTest::newRow("transfer: price beyond the books") << t << "price" << int(P::OutOfRange)
                                                      << "配件“P1”的单价超出范围，请调整后再保存！";
    // Each line amounts to 60,000,000,000 and passes alone; their sum, 120,000,000,000, does not.
    // This row fails if only single lines are checked.
    QTest::newRow("loss: total beyond the books") << l << "total" << int(P::OutOfRange) << "本单合计金额超出范围，请调整后再保存！";
    // The pickers offer only parts on record.
    const QString unknown = QStringLiteral("配件“P9”不存在，请重新选择配件！");
    QTest::newRow("transfer: unknown part") << t << "unknown" << int(P::UnknownPart) << unknown;
    QTest::newRow("loss: unknown part") << l << "unknown" << int(P::UnknownPart) << unknown;
    QTest::newRow("overflow: unknown part") << o << "unknown" << int(P::UnknownPart) << unknown;
}

// Spoils one thing in a valid document, then expects three results: the check names the problem
// with its exact text, posting throws, and the tables are the same as before.
void TestStockPosting::saveChecks()
{
    QFETCH(int, kind);
    QFETCH(QString, change);
    QFETCH(int, problem);
    QFETCH(QString, text);
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedParts(db);
    // 20 on hand covers the 3 of the unspoiled document, so a shortfall cannot hide the problem
    // being tested. The oversized transfers and losses do exceed it, and still have to be reported
    // as out of range.
    seedStock(db, QStringLiteral("P1"), QStringLiteral("总库"), QStringLiteral("20@8"));
    const ledger::Context ctx = contextFor(db);
    // Most line edits touch the second line only, so a check that stopped after the first would be
    // caught. The handler edit uses two blanks: blank text counts as no handler.
    inventory::StockDocument d = doc(ctx, StockKind(kind), lines(QStringLiteral("1@8;2@8")));
    if (change == QStringLiteral("lines"))
        d.lines.clear();
    else if (change == QStringLiteral("warehouse"))
        d.warehouse.clear();
    else if (change == QStringLiteral("receiver"))
        d.receiver.clear();
    else if (change == QStringLiteral("same"))
        d.receiver = QStringLiteral("总库");
    else if (change == QStringLiteral("handler"))
        d.handler = QStringLiteral("  ");
    else if (change == QStringLiteral("zero"))
        d.lines[1].qty = Fixed4();
    else if (change == QStringLiteral("negative"))
        d.lines[1].qty = dec(QStringLiteral("-1"));
    else if (change == QStringLiteral("beyondFixed4"))
        d.lines[1] = lines(QStringLiteral("9999999999@100000")).first();
    else if (change == QStringLiteral("beyondBooks"))
        d.lines[1] = lines(QStringLiteral("9999999999@100")).first();
    else if (change == QStringLiteral("price"))
        d.lines[1] = lines(QStringLiteral("0.0001@100000000000")).first();
    else if (change == QStringLiteral("total"))
        d.lines = lines(QStringLiteral("1@60000000000;1@60000000000"));
    else if (change == QStringLiteral("unknown"))
        d.lines[1].partId = QStringLiteral("P9");
    // Taken before the check as well as the posting, so the comparison at the end also shows that
    // checking writes nothing.
    const QStringList before = testing::dumpTables(db);
    const inventory::Check c = inventory::check(ctx, d, false);
    QCOMPARE(int(c.problem), problem);
    QCOMPARE(c.text, text);
    // post() is given the document and no result of the check, so it has to find the problem
    // itself. The lower-level posting below is held only to the line problems, not to missing
    // warehouses, handler or lines.
    QVERIFY_THROWS_EXCEPTION(db::DbError, inventory::post(ctx, d));
    // A caller of the shell's stock posting is refused the lines alike.
    if (c.problem == inventory::Problem::BadQty || c.problem == inventory::Problem::OutOfRange
        || c.problem == inventory::Problem::UnknownPart)
        QVERIFY_THROWS_EXCEPTION(db::DbError, posting::postStockDocument(ctx, d));
    QCOMPARE(testing::dumpTables(db), before);
}

// A date the date boxes do not offer is refused when the number is drawn, before anything is
// written; their first and last days post.
void TestStockPosting::documentDates_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("number"); // empty: refused
    // The refused dates lie on both sides of the allowed range and are spread over the three
    // kinds. QDate has no year 0; a negative year is one before the common era.
    const int t = int(StockKind::Transfer), l = int(StockKind::Loss), o = int(StockKind::Overflow);
    QTest::newRow("overflow in year 10000") << o << QDate(10000, 1, 1) << "";
    QTest::newRow("loss in year 1") << l << QDate(1, 1, 1) << "";
    QTest::newRow("transfer in year -5") << t << QDate(-5, 1, 1) << "";
    // 14 September 1752 is the default minimum of Qt's date edits, so the day before and the day
    // itself test the edge from both sides.
    QTest::newRow("overflow the day before the first") << o << QDate(1752, 9, 13) << "";
    // The number is made of the kind's prefix, the document's own date, 01 and a four-digit
    // sequence. The clock's date, 2026-12-14, plays no part in it.
    QTest::newRow("overflow on the first day") << o << QDate(1752, 9, 14) << "BY1752091401-0001";
    QTest::newRow("transfer on the last day") << t << QDate(9999, 12, 31) << "DB9999123101-0001";
}

void TestStockPosting::documentDates()
{
    QFETCH(int, kind);
    QFETCH(QDate, date);
    QFETCH(QString, number);
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedParts(db);
    seedStock(db, QStringLiteral("P1"), QStringLiteral("总库"), QStringLiteral("20@8"));
    const ledger::Context ctx = contextFor(db);
    // Built outside the try below, so drawing a number for a date out of range must return here
    // and not throw. The refusal is expected from the check and from post().
    const inventory::StockDocument d = doc(ctx, StockKind(kind), lines(QStringLiteral("1@8")), date);
    // Refused by the check before any transaction, and by the posting called directly.
    QCOMPARE(inventory::check(ctx, d, true).text, number.isEmpty() ? QStringLiteral("单据日期超出范围，请调整后再保存！") : QString());
    if (number.isEmpty()) {
        const QStringList before = testing::dumpTables(db);
        // Caught by hand because the message is compared too, which the exception macro does not
        // do.
        try {
            inventory::post(ctx, d);
            QFAIL("posted");
        } catch (const db::DbError& e) {
            QCOMPARE(e.text(), QStringLiteral("单据日期超出范围，请调整后再保存！"));
        }
        QCOMPARE(testing::dumpTables(db), before);
        return;
    }
    QCOMPARE(inventory::post(ctx, d).number, number);
    // The day comes from the document and the time from the context's clock. min() reduces the two
    // movements of a transfer to a single value.
    QCOMPARE(row(db, QStringLiteral("select min(Date_Time) from StockChange where id=:v0"), {number}),
             date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 09:15:00"));
}

// Sender (or loss warehouse) stock of P1 ("none": no row), the lines, Fkc and CK_TS; then the
// policy, the list's text and, where it posts, the sender's stock and the KC_sl of its rows.
void TestStockPosting::shortfall_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("stock");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<bool>("fkc");
    QTest::addColumn<bool>("ckts");
    QTest::addColumn<int>("policy");
    // Compared with the question when the policy is Ask and with the check's text otherwise. The
    // two columns after it stay empty for a refused row, because the test returns before reading
    // them.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("kcsl");
    const int t = int(StockKind::Transfer), l = int(StockKind::Loss), o = int(StockKind::Overflow);
    using P = inventory::Policy;
    // Shared by the refused and the asked row: only the heading above the list differs. Each list
    // entry ends in a carriage return, and the comparison is exact, spaces included.
    const QString transferList = QStringLiteral("配件编码：P1  库存数量：2  调出数量：3\r");
    // This row and the next two use the same stock and line and change only the flags: Fkc off
    // refuses, Fkc with CK_TS asks, Fkc alone passes. Where it posts, 2 - 3 leaves -1 on hand with
    // the cost still 4.
    QTest::newRow("refused") << t << "2@4" << "3@4" << false << false << int(P::Refuse)
                             << QStringLiteral("下列配件库存数量小于调出数量。\r") + transferList << "" << "";
    QTest::newRow("asked") << t << "2@4" << "3@4" << true << true << int(P::Ask)
                           << QStringLiteral("下列配件库存数量小于调出数量，请确认是否继续过账？\r") + transferList
                           << "-1.0000@4.0000" << "-1.0000";
    QTest::newRow("passes silently") << t << "2@4" << "3@4" << true << false << int(P::Pass) << "" << "-1.0000@4.0000"
                                     << "-1.0000";
    // Two lines of one part are checked as their sum; the second row's KC_sl includes the first.
    QTest::newRow("two lines summed") << t << "4@4" << "2@4;3@4" << false << false << int(P::Refuse)
                                      << QStringLiteral("下列配件库存数量小于调出数量。\r配件编码：P1  库存数量：4  调出数量：5\r")
                                      << "" << "";
    // 5 - 2 = 3 after the first line and 3 - 3 = 0 after the second. Using up exactly what is on
    // hand is not a shortfall, even with Fkc off.
    QTest::newRow("two lines chain") << t << "5@4" << "2@4;3@4" << false << false << int(P::Pass) << "" << "0.0000@4.0000"
                                     << "3.0000;0.0000";
    // No Stock row in the sender counts as nothing on hand.
    QTest::newRow("no sender row") << t << "none" << "1@4" << false << false << int(P::Refuse)
                                   << QStringLiteral("下列配件库存数量小于调出数量。\r配件编码：P1  库存数量：0  调出数量：1\r")
                                   << "" << "";
    // The message shows quantities without trailing zeros, and the fraction counts: read as whole
    // numbers, 2.5 and 2.75 would be equal and nothing would be short.
    QTest::newRow("fractional") << t << "2.5@4" << "2.75@4" << false << false << int(P::Refuse)
                                << QStringLiteral("下列配件库存数量小于调出数量。\r配件编码：P1  库存数量：2.5  调出数量：2.75\r")
                                << "" << "";
    // A loss follows the same policy but has its own word for the outgoing quantity in the heading
    // and in the list.
    QTest::newRow("loss refused") << l << "2@4" << "3@4" << false << false << int(P::Refuse)
                                  << QStringLiteral("下列配件库存数量小于报损数量。\r配件编码：P1  库存数量：2  报损数量：3\r")
                                  << "" << "";
    QTest::newRow("loss asked") << l << "2@4" << "3@4" << true << true << int(P::Ask)
                                << QStringLiteral("下列配件库存数量小于报损数量，请确认是否继续过账？\r配件编码：P1  库存数量：2  报损数量：3\r")
                                << "-1.0000@4.0000" << "-1.0000";
    // Goods come in, so Fkc off does not matter although 3 is more than the 2 on hand: 2 + 3 = 5.
    // The cost stays at 4 although the line was picked at 6.
    QTest::newRow("overflow never checks") << o << "2@4" << "3@6" << false << true << int(P::Pass) << "" << "5.0000@4.0000"
                                           << "5.0000";
}

void TestStockPosting::shortfall()
{
    QFETCH(int, kind);
    QFETCH(QString, stock);
    QFETCH(QString, lines);
    QFETCH(bool, fkc);
    QFETCH(bool, ckts);
    QFETCH(int, policy);
    QFETCH(QString, text);
    QFETCH(QString, after);
    QFETCH(QString, kcsl);
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedParts(db);
    seedStock(db, QStringLiteral("P1"), QStringLiteral("总库"), stock);
    const ledger::Context ctx = contextFor(db, fkc, ckts);
    // The fetched column named lines hides the helper of that name, so the helper has to be called
    // with its scope.
    const inventory::StockDocument d = doc(ctx, StockKind(kind), ::lines(lines));
    addWorkRows(ctx, d);
    const inventory::Check c = inventory::check(ctx, d, true);
    QCOMPARE(int(c.policy), policy);
    QCOMPARE(c.policy == inventory::Policy::Ask ? c.question : c.text, text);
    // Ask counts as ok: putting the question is up to the caller, and post() goes ahead without
    // asking.
    QCOMPARE(c.ok(), policy != int(inventory::Policy::Refuse));
    if (!c.ok()) {
        QCOMPARE(int(c.problem), int(inventory::Problem::Shortfall));
        // A refusal the user has seen must hold in post() too, with nothing written.
        const QStringList before = testing::dumpTables(db);
        QVERIFY_THROWS_EXCEPTION(db::DbError, inventory::post(ctx, d));
        QCOMPARE(testing::dumpTables(db), before);
        return;
    }
    // Asked and answered Yes, or passed.
    inventory::post(ctx, d);
    QCOMPARE(stockOf(db, QStringLiteral("P1")), after);
    // A transfer is read by its outgoing rows, kind 7; its incoming ones are kind 8.
    const int zt = kind == int(StockKind::Transfer) ? 7 : kind == int(StockKind::Loss) ? 9 : 10;
    QStringList kc;
    // Auto_ID order is the order of writing, so the joined KC_sl values show the balance running
    // down line by line.
    QSqlQuery q = db::exec(db, QStringLiteral("select KC_sl from StockChange where Zt=:v0 order by Auto_ID"), {zt});
    while (q.next())
        kc << Fixed4::fromVariant(q.value(0)).toString(4);
    QCOMPARE(kc.join(u';'), kcsl);
    // The overflow and the loss keep the cost; the row's Cb is that cost, its Dj the picked one.
    if (kind != int(StockKind::Transfer))
        QCOMPARE(row(db, QStringLiteral("select Dj,Cb from StockChange where Zt=:v0"), {zt}),
                 kind == int(StockKind::Overflow) ? QStringLiteral("6.0000|4.0000") : QStringLiteral("4.0000|4.0000"));
    // The work rows added above must be gone once the document is posted.
    QCOMPARE(count(db, QStringLiteral("select count(*) from T_Table")), 0);
    // Compared with an empty list instead of a flag, so a failure prints what was found broken.
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

// The receiver's moving average over the line amount, through the service.
void TestStockPosting::receiverAverage_data()
{
    QTest::addColumn<QString>("receiver");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("receiverAfter");
    QTest::addColumn<QString>("movement"); // the kind-8 row: Cb, KC_sl
    // (10 x 5 + 5 x 8) / 15 = 90 / 15 = 6.
    QTest::newRow("10 at 5 + 5 at 8") << "10@5" << "5@8" << "15.0000@6.0000" << "6.0000|15.0000";
    // 4.6 is (2 x 4 + 3 x 5) / (2 + 3): stock below zero weighs in by its size, while the quantity
    // itself becomes -2 + 3 = 1. A signed average would give 7. The 5 is the line's price, not the
    // sender's cost of 8.
    QTest::newRow("-2 at 4 + 3 at 5") << "-2@4" << "3@5" << "1.0000@4.6000" << "4.6000|1.0000";
    // The sender's average is 8 while the line was picked at 7: a new receiver row and its
    // movement both take the sender's cost.
    QTest::newRow("no receiver row") << "none" << "2@7" << "2.0000@8.0000" << "8.0000|2.0000";
    // The exact stored quantity, not a whole-number read.
    QTest::newRow("2.5 at 4 + 1 at 4") << "2.5@4" << "1@4" << "3.5000@4.0000" << "4.0000|3.5000";
}

void TestStockPosting::receiverAverage()
{
    QFETCH(QString, receiver);
    QFETCH(QString, line);
    QFETCH(QString, receiverAfter);
    QFETCH(QString, movement);
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedParts(db);
    seedStock(db, QStringLiteral("P1"), QStringLiteral("总库"), QStringLiteral("20@8"));
    // "none" seeds nothing here, which leaves the transfer to create the receiver's row.
    seedStock(db, QStringLiteral("P1"), QStringLiteral("分库"), receiver);
    const ledger::Context ctx = contextFor(db);
    inventory::post(ctx, doc(ctx, StockKind::Transfer, lines(line)));
    QCOMPARE(stockOf(db, QStringLiteral("P1"), QStringLiteral("分库")), receiverAfter);
    // One line makes one kind-8 row, and its cost and balance must agree with the receiver's Stock
    // row just compared.
    QCOMPARE(row(db, QStringLiteral("select Cb,KC_sl from StockChange where Zt=8")), movement);
    // Sending goods never moves the sender's cost, even in the rows where the line was picked at
    // 5, 7 or 4.
    QCOMPARE(stockOf(db, QStringLiteral("P1")).section(u'@', 1), QStringLiteral("8.0000"));
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

// Each kind's sequence per day and operator; a document dated yesterday takes yesterday's next.
void TestStockPosting::numbering()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedParts(db);
    seedStock(db, QStringLiteral("P1"), QStringLiteral("总库"), QStringLiteral("50@8"));
    const ledger::Context ctx = contextFor(db);
    const QDate yesterday = kDay.addDays(-1);
    // The document is built in the same statement that posts it, so each number is drawn after the
    // previous posting is on record.
    QCOMPARE(inventory::post(ctx, doc(ctx, StockKind::Loss, lines(QStringLiteral("1@8")))).number,
             QStringLiteral("BS2026121401-0001"));
    QCOMPARE(inventory::post(ctx, doc(ctx, StockKind::Loss, lines(QStringLiteral("1@8")))).number,
             QStringLiteral("BS2026121401-0002"));
    QCOMPARE(inventory::post(ctx, doc(ctx, StockKind::Transfer, lines(QStringLiteral("1@8")), yesterday)).number,
             QStringLiteral("DB2026121301-0001"));
    QCOMPARE(inventory::post(ctx, doc(ctx, StockKind::Transfer, lines(QStringLiteral("1@8")), yesterday)).number,
             QStringLiteral("DB2026121301-0002"));
    QCOMPARE(row(db, QStringLiteral("select min(Date_Time) from StockChange where Zt=7")), QStringLiteral("2026-12-13 09:15:00"));
    // Two transfers are posted by now, but both are dated yesterday, so today's sequence still
    // starts at 1.
    QCOMPARE(inventory::nextNumber(ctx, StockKind::Transfer, kDay), QStringLiteral("DB2026121401-0001"));
    QCOMPARE(inventory::post(ctx, doc(ctx, StockKind::Overflow, lines(QStringLiteral("1@8")))).number,
             QStringLiteral("BY2026121401-0001"));
    // A stocktake result of the day (minutes and seconds ending) is continued after.
    db::exec(db, QStringLiteral("insert into StockChange(id,Zt,Ztsm,P_ID,Sl,KC_sl,W_Name,U_Name,Date_Time) "
                                "values('BS20261214103512',9,'盘点报损','P1',-1,46,'总库','admin','2026-12-14 10:35:12')"));
    // The movement was inserted by hand, so Stock has to follow by hand or the invariants would
    // fail. 50 less two losses and two transfers plus one overflow is 47; this makes it 46, the
    // KC_sl of the inserted row.
    db::exec(db, QStringLiteral("update Stock set Part_SL=Part_SL-1 where P_ID='P1' and W_Name='总库'"));
    // The last four digits of BS20261214103512 are 3512, above the 0002 reached by the losses, so
    // the next number is 3513.
    QCOMPARE(inventory::nextNumber(ctx, StockKind::Loss, kDay), QStringLiteral("BS2026121401-3513"));
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

// Each kind reversed through the mechanism: the shortfall where reversing takes goods out (the
// transfer by its receiver, the overflow), stock back with the cost kept, the rows archived.
void TestStockPosting::reversal_data()
{
    QTest::addColumn<int>("kind");
    // A quantity as text; "0" means that no later loss is posted.
    QTest::addColumn<QString>("taken");   // taken out of the receiving (overflow) warehouse after posting
    QTest::addColumn<bool>("fkc");
    QTest::addColumn<int>("policy");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stockAfter"); // 总库;分库 after the reversal, when it goes on
    const int t = int(StockKind::Transfer), l = int(StockKind::Loss), o = int(StockKind::Overflow);
    using P = reversal::Policy;
    // The receiver keeps the average the transfer gave it.
    QTest::newRow("transfer") << t << "0" << false << int(P::Pass) << "" << "20.0000@8.0000;10.0000@6.0000";
    // 10 + 5 - 14 leaves 1 on hand against the 5 to be taken back.
    QTest::newRow("transfer sold since, refused") << t << "14" << false << int(P::Refuse)
        << QStringLiteral("下列配件库存数量小于调入数量，不能红冲该调拔单\r配件编码：P1  库存数量：1  调入数量：5\r") << "";
    // The same stock with Fkc on: after a Yes, 1 - 5 = -4 at the unchanged cost of 6.
    QTest::newRow("transfer sold since, asked") << t << "14" << true << int(P::Ask)
        << QStringLiteral("下列配件库存数量小于调入数量，请确认是否红冲该调拔单？\r配件编码：P1  库存数量：1  调入数量：5\r")
        << "20.0000@8.0000;-4.0000@6.0000";
    // Reversing a loss brings goods back in, so there is nothing to run short of.
    QTest::newRow("loss never asks") << l << "0" << false << int(P::Pass) << "" << "20.0000@8.0000;10.0000@5.0000";
    QTest::newRow("overflow") << o << "0" << false << int(P::Pass) << "" << "20.0000@8.0000;10.0000@5.0000";
    // 20 + 5 - 23 leaves 2, short of the 5 the overflow had added.
    QTest::newRow("overflow used since, refused") << o << "23" << false << int(P::Refuse)
        << QStringLiteral("下列配件库存数量小于报溢数量，不能红冲该报溢单\r配件编码：P1  库存数量：2  报溢数量：5\r") << "";
}

void TestStockPosting::reversal()
{
    QFETCH(int, kind);
    QFETCH(QString, taken);
    QFETCH(bool, fkc);
    QFETCH(int, policy);
    QFETCH(QString, text);
    QFETCH(QString, stockAfter);
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedParts(db);
    seedStock(db, QStringLiteral("P1"), QStringLiteral("总库"), QStringLiteral("20@8"));
    seedStock(db, QStringLiteral("P1"), QStringLiteral("分库"), QStringLiteral("10@5"));
    // CK_TS is on in every row, so Fkc alone decides here whether a shortfall is refused or asked
    // about.
    const ledger::Context ctx = contextFor(db, fkc, true);
    const inventory::StockDocument d = doc(ctx, StockKind(kind), lines(QStringLiteral("2@8;3@8")));
    const QString number = inventory::post(ctx, d).number;
    if (taken != QStringLiteral("0")) {
        // A later loss from where the goods went.
        inventory::StockDocument out = doc(ctx, StockKind::Loss, lines(taken + QStringLiteral("@6")));
        // Taken from the warehouse that received the goods: the receiver of a transfer, or the
        // overflow's own warehouse.
        out.warehouse = kind == int(StockKind::Transfer) ? QStringLiteral("分库") : QStringLiteral("总库");
        inventory::post(contextFor(db, true, false), out);
    }
    // A transfer is looked up here by its receiving side, kind 8; the mixed sequence also reverses
    // one by kind 7.
    const int zt = kind == int(StockKind::Transfer) ? 8 : kind == int(StockKind::Loss) ? 9 : 10;
    const reversal::Check c = reversal::check(ctx, number, zt);
    QVERIFY(c.live);
    QCOMPARE(int(c.policy), policy);
    QCOMPARE(c.text, text);
    // reversal::post() has to refuse by itself, with its own exception type, and leave the tables
    // alone.
    if (c.policy == reversal::Policy::Refuse) {
        const QStringList before = testing::dumpTables(db);
        QVERIFY_THROWS_EXCEPTION(reversal::Refused, reversal::post(ctx, number, zt));
        QCOMPARE(testing::dumpTables(db), before);
        return;
    }
    const reversal::Reversed r = reversal::post(ctx, number, zt);
    // Asked for by kind 8 only, the reversal still takes both sides of the transfer: 2 lines x 2
    // movements = 4. Leaving the kind-7 rows behind would put the sender's stock out of step.
    QCOMPARE(r.lines, kind == int(StockKind::Transfer) ? 4 : 2);
    QCOMPARE(stockOf(db, QStringLiteral("P1")) + u';' + stockOf(db, QStringLiteral("P1"), QStringLiteral("分库")), stockAfter);
    QCOMPARE(count(db, QStringLiteral("select count(*) from StockChange where id=:v0"), {number}), 0);
    // As many rows are archived as were reversed, so none is lost on the way out of StockChange.
    QCOMPARE(count(db, QStringLiteral("select count(*) from Del_StockChange where id=:v0"), {number}), r.lines);
    QCOMPARE(count(db, QStringLiteral("select count(*) from Del_pj")), 0);
    QCOMPARE(count(db, QStringLiteral("select count(*) from UseLog")), 0);
    // Gone: a second reversal is refused.
    QCOMPARE(int(reversal::check(ctx, number, zt).policy), int(reversal::Policy::Refuse));
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

// Post, reverse, post again: the invariants hold after every step; a reversed number is not
// issued again.
void TestStockPosting::mixedSequence()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedParts(db);
    seedStock(db, QStringLiteral("P1"), QStringLiteral("总库"), QStringLiteral("20@8"));
    seedStock(db, QStringLiteral("P2"), QStringLiteral("分库"), QStringLiteral("3@2"));
    // Fkc on and CK_TS off: the loss of 30 below goes beyond the stock and passes silently.
    const ledger::Context ctx = contextFor(db, true, false);
    // QCOMPARE returns only from this lambda, so a broken invariant is recorded as a failure while
    // the sequence runs on.
    const auto check = [&] { QCOMPARE(testing::checkInvariants(db), QStringList()); };
    QList<inventory::StockDocument> docs;
    docs << doc(ctx, StockKind::Transfer, lines(QStringLiteral("4@8;1.5@8")));
    const QString first = inventory::post(ctx, docs.last()).number;
    check();
    inventory::StockDocument back = doc(ctx, StockKind::Transfer, lines(QStringLiteral("2@5"), QStringLiteral("P2")));
    // doc() sends from 总库 to 分库. P2 has stock only in 分库, so the direction is turned round.
    back.warehouse = QStringLiteral("分库");
    back.receiver = QStringLiteral("总库");
    const QString second = inventory::post(ctx, back).number;
    check();
    // P1 stands at 20 - 5.5 = 14.5 after the first transfer, so this takes it to -15.5.
    inventory::post(ctx, doc(ctx, StockKind::Loss, lines(QStringLiteral("30@8"))));
    check();
    inventory::post(ctx, doc(ctx, StockKind::Overflow, lines(QStringLiteral("7@1"), QStringLiteral("P2"))));
    check();
    // One transfer is reversed by its outgoing kind and the other by its incoming kind; either has
    // to undo the whole document.
    reversal::post(ctx, first, 7);
    check();
    reversal::post(ctx, second, 8);
    check();
    // A reversed number is never issued again.
    QCOMPARE(inventory::nextNumber(ctx, StockKind::Transfer, kDay), QStringLiteral("DB2026121401-0003"));
    QCOMPARE(inventory::post(ctx, doc(ctx, StockKind::Transfer, lines(QStringLiteral("1@8")))).number,
             QStringLiteral("DB2026121401-0003"));
    check();
    // 20 - 5.5 - 30 + 5.5 - 1 = -11, with the cost still at 8 after going below zero.
    QCOMPARE(stockOf(db, QStringLiteral("P1")), QStringLiteral("-11.0000@8.0000"));
    // 3 - 2 + 2: the reversed transfer gives the sender its goods back at the old cost. The
    // overflow of 7 went into 总库 and does not show here.
    QCOMPARE(stockOf(db, QStringLiteral("P2"), QStringLiteral("分库")), QStringLiteral("3.0000@2.0000"));
}

// Runs under QCoreApplication, so no display is needed. The moc include has to follow because the
// Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestStockPosting)
#include "tst_stock_posting.moc"
