// The posting shell with kinds that leave steps out: transfers (two rows per line from one ledger
// call, the receiver's average), losses and overflows (stock only, cost kept), a labour-only
// repair document without a warehouse; failures injected at each step, a process killed
// mid-posting, and the books' invariants.
#include "docservices/Drafts.h"
#include "docservices/WorkLines.h"
#include "platform/Db.h"
#include "platform/DbStatement.h"
#include "posting/Shell.h"
#include "posting/StockDocuments.h"
#include "support/Books.h"
#include "support/PostingHarness.h"
#include "support/TestSupport.h"

#include <QRegularExpression>
#include <QtTest>

#include <sqlite3.h>

using money::Fixed4;
using posting::StockKind;
using testing::count;
using testing::row;
using testing::stockOf;

namespace {

// Taken from text and not from a double, so that values such as 4.6 or 0.5 enter the tests without
// a binary rounding error.
Fixed4 dec(const QString& text) { return Fixed4::fromString(text); }

// The day in every document number built here ("2026121401-...") and in the expected Date_Time
// texts. Changing it means changing those literals too.
const QDate kDay(2026, 12, 14);

// Fixes the clock at 09:15:00 of kDay for whichever connection it is given, so rows can be
// compared with a literal time however often a context is made.
ledger::Context contextFor(const QSqlDatabase& db) { return testing::fixedContext(db, QDateTime(kDay, QTime(9, 15, 0))); }

// A Stock row "on hand@cost" of part in warehouse with its opening movement; "none" leaves it out.
void seedStock(const QSqlDatabase& db, const QString& part, const QString& warehouse, const QString& stock)
{
    // Comes before the "none" return, so a warehouse without a Stock row is still on record. A
    // document naming it then passes the warehouse check and reaches the case of the absent row.
    testing::warehousesOnRecord(db, {warehouse});
    if (stock == QStringLiteral("none"))
        return;
    // "-2@4" splits at the "@" into -2 on hand at cost 4; the sign stays with the quantity, so
    // oversold stock can be seeded as well.
    const Fixed4 onHand = dec(stock.section(u'@', 0, 0));
    const Fixed4 cost = dec(stock.section(u'@', 1, 1));
    db::exec(db, QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values(:v0,:v1,:v2,:v3)"),
             {warehouse, part, onHand.toDb(), cost.toDb()});
    // Price and cost share :v1, quantity and balance share :v2: "20@8" gives Dj 8, Cb 8, Sl 20 and
    // KC_sl 20. The movement thus agrees with the Stock row from the start, as checkInvariants is
    // later expected to find no breach.
    db::exec(db, QStringLiteral("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,KC_sl,W_Name,Date_Time) "
                                "values('QC1',1,'期初建账',:v0,:v1,:v2,:v1,:v2,:v3,'2026-12-01 08:00:00')"),
             {part, cost.toDb(), onHand.toDb(), warehouse});
}

// Takes the quantity before the price, while StockDocLine holds the price first; the two are
// swapped below. The remark is read as UTF-8 because tests pass Chinese text in it.
posting::StockDocLine ln(const char* part, const char* qty, const char* price, const char* remark = "")
{
    return posting::StockDocLine{QString::fromLatin1(part), dec(QString::fromLatin1(price)), dec(QString::fromLatin1(qty)),
                                 QString::fromUtf8(remark)};
}

// Builds the number by hand from the kind's prefix, always ending in 0001. It equals what
// nextStockNumber gives on books without a document of that kind; a second document of one kind in
// the same books needs its number set by the test.
posting::StockDocument stockDoc(StockKind kind, const QList<posting::StockDocLine>& lines)
{
    posting::StockDocument d;
    d.kind = kind;
    d.number = posting::stockKindRule(kind).shell.numbering.prefix + QStringLiteral("2026121401-0001");
    d.date = kDay;
    d.warehouse = QStringLiteral("总库");
    // A transfer alone names a second warehouse; transferRefusals shows that one without a
    // receiver, or with the sender as receiver, is refused.
    if (kind == StockKind::Transfer)
        d.receiver = QStringLiteral("分库");
    d.handler = QStringLiteral("王芳");
    d.lines = lines;
    return d;
}

// Saves one work row per line under the document's number, which posting is then expected to
// clear. The "delete on T_Table" failure depends on these rows: an SQLite trigger runs per row, so
// a delete that finds nothing would never set it off.
void addWorkRows(const ledger::Context& ctx, const posting::StockDocument& d)
{
    for (const posting::StockDocLine& l : d.lines) {
        docservices::WorkLine w;
        w.docNo = d.number;
        w.partId = l.partId;
        w.qty = l.qty;
        w.price = l.price;
        w.operatorName = ctx.operatorName;
        docservices::addWorkLine(ctx.db, w);
    }
}


// A labour-only repair document: numbered "WX" over kind 6, its draft used up whole, no work
// rows, no log line, no header of its own here.
const posting::Kind kLabourKind{{QStringLiteral("WX"), ledger::MoveKind::Repair}, posting::DraftUse::Whole, false, std::nullopt};

// The fee goes in as the price and the hours as the quantity, so 0.5 hours at 50 make an amount of
// 25. The commission is a separate figure and does not enter the amount or the line total.
posting::Line labour(const char* item, const char* hours, const char* fee, const char* mechanic, const char* commission)
{
    posting::Line l;
    l.partId = QString::fromLatin1(item);
    l.kind = ledger::MoveKind::Repair;
    l.kindText = QStringLiteral("维修项目");
    l.warehouse = QStringLiteral("");
    l.price = dec(QString::fromLatin1(fee));
    l.qty = dec(QString::fromLatin1(hours));
    l.amount = l.price.mul(l.qty, money::Rounding::HalfAwayFromZero);
    l.repair.labour = true;
    l.repair.mechanic = QString::fromUtf8(mechanic);
    l.repair.commission = dec(QString::fromLatin1(commission));
    l.repair.lineTotal = l.amount;
    l.repair.carNo = QStringLiteral("京A12345");
    return l;
}

// R1 stands on the first and third lines with different hours, so a posting that merged lines by
// item would give two rows and not three. The draft id is left unset; callers that want a draft
// used up fill it in.
posting::Document labourDoc()
{
    posting::Document d;
    d.number = QStringLiteral("WX2026121401-0001");
    d.date = kDay;
    d.counterpartId = QStringLiteral("K1");
    d.counterpartName = QStringLiteral("散客");
    d.handler = QStringLiteral("王芳");
    d.settlement = QStringLiteral("现金");
    d.invoiceNo = QStringLiteral("轿车");
    d.lines = {labour("R1", "2", "50", "张师傅", "5"), labour("R2", "1", "80", "李师傅", "8"), labour("R1", "0.5", "50", "张师傅", "5")};
    return d;
}

// Saves a draft with one line, R1 at quantity 2, and returns its id. It deliberately does not
// match the three lines of labourDoc: under DraftUse::Whole the draft is marked used without its
// quantities being reckoned against the document.
QString labourDraft(const ledger::Context& ctx)
{
    docservices::Draft draft;
    draft.header.kind = docservices::DraftKind::QuickRepair;
    draft.header.date = kDay;
    draft.header.counterpartId = QStringLiteral("K1");
    draft.header.counterpartName = QStringLiteral("散客");
    docservices::DraftLine l;
    l.partId = QStringLiteral("R1");
    l.qty = dec(QStringLiteral("2"));
    l.price = dec(QStringLiteral("50"));
    l.labour = true;
    draft.lines << l;
    return docservices::saveDraft(ctx, draft);
}

// P1 20 at 8 and P2 10 at 5 in 总库; P1 10 at 5 and P2 -2 at 4 in 分库.
void seedTwoWarehouses(const QSqlDatabase& db)
{
    // The parts must be on record before a stock document is posted; an unknown one such as P9 is
    // refused in checksReadUnderTheLock.
    db::exec(db, QStringLiteral("insert into PartBasic(P_ID,P_Name) values('P1','刹车片'),('P2','机油滤清器')"));
    seedStock(db, QStringLiteral("P1"), QStringLiteral("总库"), QStringLiteral("20@8"));
    seedStock(db, QStringLiteral("P2"), QStringLiteral("总库"), QStringLiteral("10@5"));
    seedStock(db, QStringLiteral("P1"), QStringLiteral("分库"), QStringLiteral("10@5"));
    seedStock(db, QStringLiteral("P2"), QStringLiteral("分库"), QStringLiteral("-2@4"));
}

// The shell's kinds under the shared posting tests. The stock documents keep work rows and write
// no log line; the labour document touches no stock and uses its draft up whole.
QList<testing::PostingKind> kinds()
{
    // Makes the shared-test entry for one stock kind: the failures passed in come first, then
    // those common to all three kinds. Only closures are built here; no database is touched until
    // prepare runs.
    const auto stockKind = [](const QString& name, StockKind kind, const QList<testing::FailureStep>& own) {
        const auto prepare = [kind](const QSqlDatabase& db) {
            seedTwoWarehouses(db);
            // The context made here serves the work rows only. The posting makes its own from the
            // connection it is handed, which need not be the one that was seeded.
            const ledger::Context ctx = contextFor(db);
            // Two lines for a transfer (four rows), three for the others; P1 twice.
            const posting::StockDocument d = kind == StockKind::Transfer
                ? stockDoc(kind, {ln("P1", "5", "8"), ln("P2", "3", "5")})
                : stockDoc(kind, {ln("P1", "2", "8"), ln("P2", "1", "5"), ln("P1", "1", "8")});
            addWorkRows(ctx, d);
            // The movement rows a complete posting leaves: a transfer writes two per line, so 2
            // lines give 4; a loss or overflow writes one for each of its 3 lines.
            const int rows = kind == StockKind::Transfer ? 4 : 3;
            // The document is captured by value, since the closure outlives this call and the
            // local d with it.
            return testing::Scenario{d.number, rows, {}, [d](const QSqlDatabase& on) { posting::postStockDocument(contextFor(on), d); }};
        };
        QList<testing::FailureStep> steps = own;
        // The work-row failure hits a delete that each stock kind makes. The step marked false
        // names a write these kinds leave out, so a trigger on it has nothing to stop.
        steps << testing::FailureStep{QStringLiteral("work rows"), QStringLiteral("delete on T_Table")}
              << testing::FailureStep{QStringLiteral("no log line"), QStringLiteral("insert on UseLog"), false};
        return testing::PostingKind{name, prepare, steps};
    };
    QList<testing::PostingKind> out;
    // The conditions on W_Name and Zt tell the sender's half of a line from the receiver's. The P2
    // condition breaks the second line, when both rows of the P1 line are already written and have
    // to be rolled back.
    out << stockKind(QStringLiteral("transfer"), StockKind::Transfer,
                     {{QStringLiteral("sender's stock"), QStringLiteral("update on Stock when new.W_Name='总库'")},
                      {QStringLiteral("receiver's stock"), QStringLiteral("update on Stock when new.W_Name='分库'")},
                      {QStringLiteral("receiver's row"), QStringLiteral("insert on StockChange when new.Zt=8")},
                      {QStringLiteral("second line"), QStringLiteral("insert on StockChange when new.P_ID='P2'")}});
    // P1 is on the first and third lines, so a part number could not pick out the last one.
    // Counting does: three Zt=9 rows exist only once the third line's own row is in the table.
    out << stockKind(QStringLiteral("loss"), StockKind::Loss,
                     {{QStringLiteral("stock"), QStringLiteral("update on Stock")},
                      {QStringLiteral("last line"), QStringLiteral("insert on StockChange when (select count(*) from StockChange where Zt=9)=3")}});
    // Both parts already have a Stock row in 总库, so the posting changes stock by an update and the
    // trigger on updates meets it.
    out << stockKind(QStringLiteral("overflow"), StockKind::Overflow,
                     {{QStringLiteral("stock"), QStringLiteral("update on Stock")},
                      {QStringLiteral("movement"), QStringLiteral("insert on StockChange")}});
    // The movement failure comes at R2, the second of three lines, with one R1 row already
    // written. Both an insert and an update on Stock are listed with false, so neither way of
    // touching stock goes unnoticed.
    out << testing::PostingKind{
        QStringLiteral("labour"),
        [](const QSqlDatabase& db) {
            // The labour document needs no warehouse, but the seeded Stock rows give the "no stock
            // change" step something that could be changed by mistake.
            seedTwoWarehouses(db);
            posting::Document d = labourDoc();
            // Set before the closure copies d, so the posting carries the id of the draft saved in
            // these books.
            d.draftId = labourDraft(contextFor(db));
            return testing::Scenario{d.number, int(d.lines.size()), {}, [d](const QSqlDatabase& on) {
                                         posting::post(contextFor(on), kLabourKind, d, posting::Steps{});
                                     }};
        },
        {{QStringLiteral("movement"), QStringLiteral("insert on StockChange when new.P_ID='R2'")},
         {QStringLiteral("draft"), QStringLiteral("update on TempSheet")},
         {QStringLiteral("no stock"), QStringLiteral("insert on Stock"), false},
         {QStringLiteral("no stock change"), QStringLiteral("update on Stock"), false},
         {QStringLiteral("no log line"), QStringLiteral("insert on UseLog"), false}}};
    // The order and names here label the data rows of the two shared tests.
    return out;
}

} // namespace

// The tests with a body here each open their own OpenSet, so no test sees documents posted by
// another and numbering starts at 0001 in each. The last two hand kinds() to the shared harness
// instead. Qt Test runs a _data slot before the test of the same name.
class TestPostingShell : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void transferRows();
    void transferAverage_data();
    void transferAverage();
    void lossAndOverflow_data();
    void lossAndOverflow();
    void transferRefusals();
    void checksReadUnderTheLock();
    void labourOnly();
    void stockQuantityApart();
    void afterCommitOnlyOnceCommitted();
    // kinds() is called here to name the rows and again inside the test itself, so it has to give
    // the same list on each call.
    void failureAtEachStep_data() { testing::addFailureRows(kinds()); }
    void failureAtEachStep();
    void killedMidPosting_data() { testing::addKindRows(kinds()); }
    void killedMidPosting();
};

// Two lines of two parts: 分库 holds P1 10 at 5 and gets 5 from 总库 at its 8 (→ 6.0000); it holds
// P2 -2 at 4 and gets 3 at 5 (→ 4.6000, stock 1). Each line writes the sender's row, then the
// receiver's.
void TestPostingShell::transferRows()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedTwoWarehouses(db);
    const ledger::Context ctx = contextFor(db);
    // The lines' dj were taken when they were picked; the receiver's average takes dj × qty.
    const posting::StockDocument d = stockDoc(StockKind::Transfer, {ln("P1", "5", "8", "急用"), ln("P2", "3", "5")});
    // Saved before posting so that the empty T_Table checked at the end shows rows removed, not
    // rows that never existed.
    addWorkRows(ctx, d);
    // Asked before anything is posted: the number foreseen for the day must be the one stockDoc
    // wrote by hand.
    QCOMPARE(posting::nextStockNumber(ctx, StockKind::Transfer, kDay), d.number);
    const posting::Posted p = posting::postStockDocument(ctx, d);
    QCOMPARE(p.number, QStringLiteral("DB2026121401-0001"));

    // The sender only loses quantity, 20 - 5 = 15, and keeps its cost of 8. For P1 the receiver
    // averages (10 × 5 + 5 × 8) / 15 = 6. For P2 the oversold -2 weighs by its size: (2 × 4 + 3 ×
    // 5) / (2 + 3) = 4.6, while the quantity is the plain sum, -2 + 3 = 1.
    QCOMPARE(stockOf(db, QStringLiteral("P1")), QStringLiteral("15.0000@8.0000"));
    QCOMPARE(stockOf(db, QStringLiteral("P1"), QStringLiteral("分库")), QStringLiteral("15.0000@6.0000"));
    QCOMPARE(stockOf(db, QStringLiteral("P2")), QStringLiteral("7.0000@5.0000"));
    QCOMPARE(stockOf(db, QStringLiteral("P2"), QStringLiteral("分库")), QStringLiteral("1.0000@4.6000"));

    // Ordering by Auto_ID gives the rows as they were written, which is what shows the sender's
    // row coming before the receiver's.
    const QString cols = QStringLiteral("select Zt,Ztsm,P_ID,Dj,Sl,Cb,KC_sl,W_Name,DW_ID,DW_Name,Settlement,Personnel_Name,bz,"
                                        "U_Name,Date_Time,wx_zt from StockChange where id=:v0 order by Auto_ID");
    QSqlQuery q = db::exec(db, cols, {d.number});
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        // The 16 is the number of columns selected above and must change with them. Doubles are
        // printed with four decimals, while whole numbers and texts stay as they are, so Zt reads
        // "7" and Dj "8.0000".
        for (int i = 0; i < 16; ++i)
            cells << (q.value(i).typeId() == QMetaType::Double ? Fixed4::fromVariant(q.value(i)).toString(4) : q.value(i).toString());
        rows << cells.join(u'|');
    }
    // Dj is the line's price on both rows. Cb is the cost after the row in its own warehouse, so
    // it stays 8 for the sender and becomes the new average 6 for the receiver; KC_sl is likewise
    // the balance after the row. The remark goes on both.
    QCOMPARE(rows, QStringList({
        QStringLiteral("7|调拔出库|P1|8.0000|-5.0000|8.0000|15.0000|总库||||王芳|急用|admin|2026-12-14 09:15:00|0"),
        QStringLiteral("8|调拔入库|P1|8.0000|5.0000|6.0000|15.0000|分库||||王芳|急用|admin|2026-12-14 09:15:00|0"),
        QStringLiteral("7|调拔出库|P2|5.0000|-3.0000|5.0000|7.0000|总库||||王芳||admin|2026-12-14 09:15:00|0"),
        QStringLiteral("8|调拔入库|P2|5.0000|3.0000|4.6000|1.0000|分库||||王芳||admin|2026-12-14 09:15:00|0"),
    }));
    // Stock only: no header, no payment row, no log line; the work rows are gone.
    QCOMPARE(count(db, QStringLiteral("select count(*) from PJ_RK")) + count(db, QStringLiteral("select count(*) from PJ_CK")), 0);
    QCOMPARE(count(db, QStringLiteral("select count(*) from UseLog")), 0);
    QCOMPARE(count(db, QStringLiteral("select count(*) from T_Table")), 0);
    // The posted document moves the day's count on, so the next number ends in 0002.
    QCOMPARE(posting::nextStockNumber(ctx, StockKind::Transfer, kDay), QStringLiteral("DB2026121401-0002"));
    // The check returns the breaches as texts; comparing with an empty list prints them when the
    // test fails.
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

// One part between the two warehouses: sender and receiver as "on hand@cost" ("none": no Stock
// row), the lines "qty@dj;qty@dj", the sender and the receiver afterwards and the Cb of the
// receiver's rows.
void TestPostingShell::transferAverage_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("receiver");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("senderAfter");
    QTest::addColumn<QString>("receiverAfter");
    QTest::addColumn<QString>("receivedCosts");
    // (10 × 5 + 5 × 8) / 15 = 90 / 15 = 6. The sender keeps its cost of 8.
    QTest::newRow("10 at 5 + 5 at 8") << "20@8" << "10@5" << "5@8" << "15.0000@8.0000" << "15.0000@6.0000" << "6.0000";
    // A plain sum of values would give (-8 + 15) / 1 = 7. The expected 4.6 comes from weighing the
    // oversold 2 as a positive quantity: 23 / 5.
    QTest::newRow("oversold -2 at 4 + 3 at 5") << "10@5" << "-2@4" << "3@5" << "7.0000@5.0000" << "1.0000@4.6000" << "4.6000";
    // A line picked at 7 while the sender's average is now 7.5: a new receiver row takes 7.5.
    QTest::newRow("no receiver row") << "10@7.5" << "none" << "2@7" << "8.0000@7.5000" << "2.0000@7.5000" << "7.5000";
    // Picked at 8 while the sender's average is now 9: the average takes the line amount, 10 × 8.
    QTest::newRow("picked price against the average") << "10@9" << "10@5" << "10@8" << "0.0000@9.0000" << "20.0000@6.5000"
                                                       << "6.5000";
    // A sender without a row is created oversold, 0 - 2 = -2, at the line's price 3. The receiver
    // averages (4 × 6 + 2 × 3) / 6 = 5.
    QTest::newRow("no sender row") << "none" << "4@6" << "2@3" << "-2.0000@3.0000" << "6.0000@5.0000" << "5.0000";
    // The second line starts from what the first left: 15 at 6, then (15 × 6 + 5 × 8) / 20 = 6.5.
    // Averaging both lines from the opening stock would not give the 6.0000 and 6.5000 expected on
    // the two rows.
    QTest::newRow("two lines chain") << "20@8" << "10@5" << "5@8;5@8" << "10.0000@8.0000" << "20.0000@6.5000"
                                     << "6.0000;6.5000";
    // The receiver's 2.5 must not be cut to a whole number: 2.5 + 1 = 3.5, and (10 + 4) / 3.5 = 4.
    QTest::newRow("fractional stock kept") << "5@4" << "2.5@4" << "1@4" << "4.0000@4.0000" << "3.5000@4.0000" << "4.0000";
}

void TestPostingShell::transferAverage()
{
    QFETCH(QString, sender);
    QFETCH(QString, receiver);
    QFETCH(QString, lines);
    QFETCH(QString, senderAfter);
    QFETCH(QString, receiverAfter);
    QFETCH(QString, receivedCosts);
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    db::exec(db, QStringLiteral("insert into PartBasic(P_ID,P_Name) values('P1','刹车片')"));
    seedStock(db, QStringLiteral("P1"), QStringLiteral("总库"), sender);
    seedStock(db, QStringLiteral("P1"), QStringLiteral("分库"), receiver);
    // No work rows are saved here; posting goes through without any to clear.
    posting::StockDocument d = stockDoc(StockKind::Transfer, {});
    // The table writes "qty@dj", so the price is the second section and the quantity the first, in
    // the order StockDocLine wants them.
    for (const QString& l : lines.split(u';'))
        d.lines << posting::StockDocLine{QStringLiteral("P1"), dec(l.section(u'@', 1, 1)), dec(l.section(u'@', 0, 0)), {}};
    posting::postStockDocument(contextFor(db), d);
    QCOMPARE(stockOf(db, QStringLiteral("P1")), senderAfter);
    QCOMPARE(stockOf(db, QStringLiteral("P1"), QStringLiteral("分库")), receiverAfter);
    QStringList costs;
    // Needs no filter on the document: Zt 8 marks receivers' rows only, the opening movements
    // carry Zt 1, and these books hold a single transfer.
    QSqlQuery q = db::exec(db, QStringLiteral("select Cb from StockChange where Zt=8 order by Auto_ID"));
    while (q.next())
        costs << Fixed4::fromVariant(q.value(0)).toString(4);
    QCOMPARE(costs.join(u';'), receivedCosts);
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

// One line of P1 (qty 3, dj 5.5): the stock before ("none": no row), the kind, the stock after,
// and the row's Sl, Cb and KC_sl.
void TestPostingShell::lossAndOverflow_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("movement");
    // The line's price 5.5 is recorded as Dj but does not touch the cost: Cb and the stock stay at
    // 6.
    QTest::newRow("loss") << "10@6" << int(StockKind::Loss) << "7.0000@6.0000" << "9|配件报损|5.5000|-3.0000|6.0000|7.0000";
    // Losing more than is on hand is not refused; the stock goes below zero, 2 - 3 = -1.
    QTest::newRow("loss beyond stock") << "2@6" << int(StockKind::Loss) << "-1.0000@6.0000" << "9|配件报损|5.5000|-3.0000|6.0000|-1.0000";
    // Without a Stock row there is no cost to keep, so the line's price 5.5 becomes the cost of
    // the new row.
    QTest::newRow("loss without a stock row") << "none" << int(StockKind::Loss) << "-3.0000@5.5000"
                                              << "9|配件报损|5.5000|-3.0000|5.5000|-3.0000";
    // Unlike a transfer's receipt, the goods found are not averaged in: (2 × 6 + 3 × 5.5) / 5
    // would be 5.7, yet the cost stays 6.
    QTest::newRow("overflow") << "2@6" << int(StockKind::Overflow) << "5.0000@6.0000" << "10|配件报溢|5.5000|3.0000|6.0000|5.0000";
    QTest::newRow("overflow without a stock row") << "none" << int(StockKind::Overflow) << "3.0000@5.5000"
                                                  << "10|配件报溢|5.5000|3.0000|5.5000|3.0000";
}

void TestPostingShell::lossAndOverflow()
{
    QFETCH(QString, before);
    QFETCH(int, kind);
    QFETCH(QString, after);
    QFETCH(QString, movement);
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    db::exec(db, QStringLiteral("insert into PartBasic(P_ID,P_Name) values('P1','刹车片')"));
    seedStock(db, QStringLiteral("P1"), QStringLiteral("总库"), before);
    const ledger::Context ctx = contextFor(db);
    // The kind travels through the data table as an int and is cast back here.
    const posting::StockDocument d = stockDoc(StockKind(kind), {ln("P1", "3", "5.5")});
    addWorkRows(ctx, d);
    const posting::Posted p = posting::postStockDocument(ctx, d);
    QCOMPARE(p.number, d.number);
    QCOMPARE(stockOf(db, QStringLiteral("P1")), after);
    QCOMPARE(row(db, QStringLiteral("select Zt,Ztsm,Dj,Sl,Cb,KC_sl from StockChange where id=:v0"), {d.number}), movement);
    QCOMPARE(row(db, QStringLiteral("select W_Name,DW_ID,DW_Name,Settlement,Personnel_Name from StockChange where id=:v0"), {d.number}),
             QStringLiteral("总库||||王芳"));
    QCOMPARE(count(db, QStringLiteral("select count(*) from UseLog")), 0);
    QCOMPARE(count(db, QStringLiteral("select count(*) from T_Table")), 0);
    // The day's next document of the kind.
    QCOMPARE(posting::nextStockNumber(ctx, StockKind(kind), kDay), d.number.left(d.number.size() - 4) + QStringLiteral("0002"));
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

void TestPostingShell::transferRefusals()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedTwoWarehouses(db);
    // Taken after seeding; each refusal below must leave the tables exactly as in this dump.
    const QStringList before = testing::dumpTables(db);
    posting::StockDocument d = stockDoc(StockKind::Transfer, {ln("P1", "1", "8")});
    d.receiver.clear();
    QVERIFY_THROWS_EXCEPTION(db::DbError, posting::postStockDocument(contextFor(db), d));
    // The sender itself as receiver, so the goods would go nowhere.
    d.receiver = QStringLiteral("总库");
    QVERIFY_THROWS_EXCEPTION(db::DbError, posting::postStockDocument(contextFor(db), d));
    // A line quantity must be positive: a negative one would lower the receiver's stock while its
    // average counted the goods as arriving.
    for (const char* qty : {"0", "-5"}) {
        // The bad quantity is on the second line, behind a valid one, so a refusal that came too
        // late without a rollback would show up as P2 movements in the final dump.
        posting::StockDocument bad = stockDoc(StockKind::Transfer, {ln("P2", "1", "5"), ln("P1", qty, "8")});
        QVERIFY_THROWS_EXCEPTION(db::DbError, posting::postStockDocument(contextFor(db), bad));
        // The rule holds for a stock-only kind too, not just where a receiver's average is at
        // stake.
        bad.kind = StockKind::Loss;
        QVERIFY_THROWS_EXCEPTION(db::DbError, posting::postStockDocument(contextFor(db), bad));
    }
    QCOMPARE(testing::dumpTables(db), before);
}

// A stock document's checks (parts and warehouses on record) read inside the posting's
// transaction: nothing can change between what they see and what is posted.
void TestPostingShell::checksReadUnderTheLock()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedTwoWarehouses(db);
    // The three documents go into the same books one after another; their prefixes differ, so the
    // numbers do not clash.
    for (const StockKind kind : {StockKind::Transfer, StockKind::Loss, StockKind::Overflow}) {
        const posting::StockDocument d = stockDoc(kind, {ln("P1", "1", "8"), ln("P2", "2", "5")});
        QCOMPARE(testing::statementsRun(db, [&] { posting::postStockDocument(contextFor(db), d); }, true), QStringList());
    }
    posting::StockDocument unknown = stockDoc(StockKind::Transfer, {ln("P1", "1", "8"), ln("P9", "1", "5")});
    // The transfer posted in the loop already took 0001. With a number of its own, this document
    // is refused for the unknown part P9 and not for a number in use.
    unknown.number = QStringLiteral("DB2026121401-0002");
    // Taken after the three postings above, so it holds their rows and the comparison shows that
    // the refused document adds nothing to them.
    const QStringList before = testing::dumpTables(db);
    QStringList outside;
    QVERIFY_THROWS_EXCEPTION(db::DbError, outside = testing::statementsRun(db, [&] { posting::postStockDocument(contextFor(db), unknown); }, true));
    QCOMPARE(outside, QStringList());
    QCOMPARE(testing::dumpTables(db), before);
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

// Labour lines without a warehouse: one movement row each with the repair fields, no stock.
void TestPostingShell::labourOnly()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedTwoWarehouses(db);
    const ledger::Context ctx = contextFor(db);
    posting::Document d = labourDoc();
    d.draftId = labourDraft(ctx);
    // The colon in the pattern keeps the StockChange rows out: those are expected to grow, while
    // the Stock rows must stay as they are.
    const QStringList stock = testing::dumpTables(db).filter(QRegularExpression(QStringLiteral("^Stock:")));
    const posting::Posted p = posting::post(ctx, kLabourKind, d, posting::Steps{});
    QCOMPARE(p.number, d.number);
    QVERIFY(p.draftUsedUp);
    QCOMPARE(testing::dumpTables(db).filter(QRegularExpression(QStringLiteral("^Stock:"))), stock);
    // The inner select sorts by Auto_ID so the joined text follows the document's lines. SQLite
    // does the joining, so numbers appear as 50.0 and not with four decimals. The totals are 2 ×
    // 50 = 100, 1 × 80 = 80 and 0.5 × 50 = 25; cost and balance stay 0 for labour.
    QCOMPARE(row(db, QStringLiteral("select group_concat(Zt||'|'||Ztsm||'|'||P_ID||'|'||Dj||'|'||Sl||'|'||Cb||'|'||KC_sl||'|'||W_Name||'|'"
                                    "||wx_zt||'|'||Personnel_Name_wx||'|'||tc||'|'||ze||'|'||Car_NO||'|'||DW_Name||'|'||InvoiceNO, ';') "
                                    "from (select * from StockChange where id=:v0 order by Auto_ID)"),
                 {d.number}),
             QStringLiteral("6|维修项目|R1|50.0|2.0|0.0|0.0||1|张师傅|5.0|100.0|京A12345|散客|轿车;"
                            "6|维修项目|R2|80.0|1.0|0.0|0.0||1|李师傅|8.0|80.0|京A12345|散客|轿车;"
                            "6|维修项目|R1|50.0|0.5|0.0|0.0||1|张师傅|5.0|25.0|京A12345|散客|轿车"));
    // Used up whole: the draft's lines keep their quantities.
    QCOMPARE(row(db, QStringLiteral("select SaveZT,sl from TempSheet where id=:v0"), {d.draftId}), QStringLiteral("1|2.0000"));
    QCOMPARE(count(db, QStringLiteral("select count(*) from UseLog")), 0);
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

// A line whose stock moves by another quantity than the priced one (Sl): Stock and KC_sl follow
// the stock quantity, Sl the priced one, the cost stays.
void TestPostingShell::stockQuantityApart()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedTwoWarehouses(db);
    posting::Document d;
    d.number = QStringLiteral("BY2026121401-0001");
    d.date = kDay;
    posting::Line l;
    l.partId = QStringLiteral("P1");
    l.warehouse = QStringLiteral("总库");
    l.kind = ledger::MoveKind::Overflow;
    l.kindText = QStringLiteral("盘点报溢");
    l.price = dec(QStringLiteral("8"));
    l.qty = dec(QStringLiteral("1.5"));
    // Stock goes from 20 to 20 + 2 = 22, while the movement's Sl records 1.5.
    l.stockQty = dec(QStringLiteral("2"));
    d.lines << l;
    // Goes to the shell directly, with only the overflow's rule borrowed, because a line of a
    // StockDocument is built with one quantity and could not carry the two apart.
    posting::post(contextFor(db), posting::stockKindRule(StockKind::Overflow).shell, d, posting::Steps{});
    QCOMPARE(stockOf(db, QStringLiteral("P1")), QStringLiteral("22.0000@8.0000"));
    QCOMPARE(row(db, QStringLiteral("select Zt,Ztsm,Sl,Cb,KC_sl from StockChange where id=:v0"), {d.number}),
             QStringLiteral("10|盘点报溢|1.5000|8.0000|22.0000"));
}

// The kind's after-commit step runs once the transaction has committed, and never when it
// rolls back.
void TestPostingShell::afterCommitOnlyOnceCommitted()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    const ledger::Context ctx = contextFor(db);
    QStringList seen;
    posting::Steps steps;
    // Both steps write to one list, so the test sees their order as well as whether they ran.
    steps.afterLines = [&](const posting::Stamp& st) { seen << QStringLiteral("lines ") + st.number; };
    steps.afterCommit = [&](const posting::Posted& p) {
        // Asks the connection at the moment of the call: " closed" means the transaction had
        // already ended when the step ran.
        seen << QStringLiteral("committed ") + p.number + (db::inTransaction(db) ? QStringLiteral(" open") : QStringLiteral(" closed"));
    };
    // A temp trigger belongs to this connection and is not stored in the books. It aborts at the
    // first movement row, before the lines are complete, so afterLines must not run either.
    db::exec(db, QStringLiteral("create temp trigger fail after insert on main.StockChange begin select raise(abort,'injected'); end"));
    QVERIFY_THROWS_EXCEPTION(db::DbError, posting::post(ctx, kLabourKind, labourDoc(), steps));
    QCOMPARE(seen, QStringList());
    // Has to go before the second posting, which would otherwise fail in the same way. That
    // posting reuses the same number, which the rollback left free.
    db::exec(db, QStringLiteral("drop trigger temp.fail"));
    posting::post(ctx, kLabourKind, labourDoc(), steps);
    QCOMPARE(seen, QStringList({QStringLiteral("lines WX2026121401-0001"), QStringLiteral("committed WX2026121401-0001 closed")}));
}

// Runs once for each row that addFailureRows named; preparing the books, injecting the failure and
// judging the result are left to the shared harness.
void TestPostingShell::failureAtEachStep() { testing::failureAtStep(kinds()); }

// Uses the same scenarios, whose row counts and closures make no difference between a failed
// statement and a process that dies.
void TestPostingShell::killedMidPosting() { testing::killedMidPosting(kinds()); }

// The guiless main starts a QCoreApplication, so this test runs without a display. The moc file is
// included below because the Q_OBJECT class is declared in this source and not in a header.
QTEST_GUILESS_MAIN(TestPostingShell)
#include "tst_posting_shell.moc"
