// Stocktake sheets and their posting: the sheet actions and their refusals, the sheet from
// stock, the posting measured from the stock read inside it (cases), numbering, the login's
// clean-up, a failure at each step, a killed process and the invariants over a sequence.
#include "core/SessionRows.h"
#include "docservices/history/HistoryQueries.h"
#include "inventory/StockLists.h"
#include "posting/Reversal.h"
#include "inventory/StockPosting.h"
#include "inventory/Stocktake.h"
#include "platform/Db.h"
#include "support/Books.h"
#include "support/PostingHarness.h"
#include "support/TestSupport.h"

#include <QSqlRecord>
#include <QtTest>

namespace st = inventory::stocktake;
using money::Fixed4;
using testing::count;
using testing::row;
using testing::stockOf;

namespace {

Fixed4 dec(const QString& text) { return Fixed4::fromString(text); }

const QDate kDay(2026, 12, 14);
const QString kStore = QStringLiteral("总库");

ledger::Context contextFor(const QSqlDatabase& db, const QTime& at = QTime(9, 15, 0), const QDate& day = kDay)
{
    return testing::fixedContext(db, QDateTime(day, at));
}

// A Stock row "on hand@cost" with its opening movement.
void seedStock(const QSqlDatabase& db, const QString& part, const QString& stock, const QString& warehouse = kStore)
{
    const Fixed4 onHand = dec(stock.section(u'@', 0, 0));
    const Fixed4 cost = dec(stock.section(u'@', 1, 1));
    db::exec(db, QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values(:v0,:v1,:v2,:v3)"),
             {warehouse, part, onHand.toDb(), cost.toDb()});
    db::exec(db, QStringLiteral("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,KC_sl,W_Name,Date_Time) "
                                "values('QC1',1,'期初建账',:v0,:v1,:v2,:v1,:v2,:v3,'2026-12-01 08:00:00')"),
             {part, cost.toDb(), onHand.toDb(), warehouse});
}

void seedParts(const QSqlDatabase& db)
{
    db::exec(db, QStringLiteral("insert into PartBasic(P_ID,P_Name,P_Unit,P_Type,P_Specifications) values"
                                "('P1','刹车片','套','A1','00000002'),('P2','机油滤清器','个','B2','00000003'),"
                                "('P3','火花塞','个','C3','00000002'),('P4','雨刮','副','D4','00000002'),('P5','灯泡','个','E5','')"));
}

st::Counted counted(const QString& part, const QString& book, const QString& cost, const QString& count)
{
    return st::Counted{part, dec(book), dec(cost), dec(count)};
}

// A sheet started at 09:00 of day with the lines given.
st::Sheet sheetWith(const QSqlDatabase& db, const QList<st::Counted>& ls, const QDate& day = kDay)
{
    const st::Sheet s = st::startEmpty(contextFor(db, QTime(9, 0, 0), day), kStore);
    [&] { QCOMPARE(st::addLines(contextFor(db), s, ls), QString()); }();
    return s;
}

const QString kHandler = QStringLiteral("王芳");

// The stocktake under the shared posting tests: three parts short (one counted on two lines), one
// over, one counted without a Stock row.
QList<testing::PostingKind> kinds()
{
    const auto prepare = [](const QSqlDatabase& db) {
        seedParts(db);
        seedStock(db, QStringLiteral("P1"), QStringLiteral("5@8"));
        seedStock(db, QStringLiteral("P2"), QStringLiteral("10@5"));
        seedStock(db, QStringLiteral("P3"), QStringLiteral("4@2"));
        seedStock(db, QStringLiteral("P4"), QStringLiteral("6@3"));
        const st::Sheet s = sheetWith(db, {counted("P1", "5", "8", "1"), counted("P2", "10", "5", "2"),
                                           counted("P1", "5", "8", "1"), counted("P3", "4", "2", "0"),
                                           counted("P4", "6", "3", "9"), counted("P5", "0", "7", "2")});
        const ledger::Context ctx = contextFor(db);
        const st::PostCheck c = st::check(ctx, s, kHandler);
        return testing::Scenario{QStringLiteral("BS20261214091500"), 3, c.refusal, [s](const QSqlDatabase& on) {
                                     st::post(contextFor(on), s, kHandler, QStringLiteral("全部"), QStringLiteral("年终"));
                                 }};
    };
    return {testing::PostingKind{
        QStringLiteral("stocktake"), prepare,
        {{QStringLiteral("stock"), QStringLiteral("update on Stock")},
         {QStringLiteral("new stock row"), QStringLiteral("insert on Stock")},
         {QStringLiteral("loss row"), QStringLiteral("insert on StockChange when new.Zt=9 and new.P_ID='P3'")},
         {QStringLiteral("overflow row"), QStringLiteral("insert on StockChange when new.Zt=10")},
         {QStringLiteral("last line marked"), QStringLiteral("update on StockPD when new.id=(select max(id) from StockPD)")},
         {QStringLiteral("no log line"), QStringLiteral("insert on UseLog"), false}}}};
}

} // namespace

class TestStocktake : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void posting_data();
    void posting();
    void refusals();
    void sharedIdsAndDate();
    void codesCompareAsStored();
    void stampsMoveOn();
    void lossNumberingContinues();
    void sheetFromStock();
    void sheetActions();
    void postedSheetSurvivesLogin();
    void postedTwiceRefused();
    void sequence();
    void resultsListedAndReversed();
    void failureAtEachStep_data() { testing::addFailureRows(kinds()); }
    void failureAtEachStep() { testing::failureAtStep(kinds()); }
    void killedMidPosting_data() { testing::addKindRows(kinds()); }
    void killedMidPosting() { testing::killedMidPosting(kinds()); }
};

// One part: the sheet's book figure, the stock at posting ("none": no row), the counts of its
// lines ("-": an empty count), the stock after, the movement written and whether the
// confirmation names the part.
void TestStocktake::posting_data()
{
    QTest::addColumn<QString>("book");
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("counts");
    QTest::addColumn<QString>("stock");
    QTest::addColumn<QString>("movement"); // Zt|Ztsm|Sl|Dj|Cb|KC_sl
    QTest::addColumn<bool>("named");
    QTest::newRow("count equals book") << "5" << "5@8" << "5" << "5.0000@8.0000" << "none" << false;
    QTest::newRow("loss") << "5" << "5@8" << "3" << "3.0000@8.0000" << "9|盘点报损|-2.0000|6.5000|6.5000|3.0000" << false;
    QTest::newRow("overflow") << "5" << "5@8" << "7" << "7.0000@8.0000" << "10|盘点报溢|2.0000|6.5000|6.5000|7.0000" << false;
    QTest::newRow("fraction kept") << "4" << "4@8" << "2.5" << "2.5000@8.0000" << "9|盘点报损|-1.5000|6.5000|6.5000|2.5000" << false;
    QTest::newRow("one sold since") << "5" << "4@8" << "3" << "3.0000@8.0000" << "9|盘点报损|-1.0000|6.5000|6.5000|3.0000" << true;
    QTest::newRow("sold since, count = stock now") << "5" << "4@8" << "4" << "4.0000@8.0000" << "none" << true;
    QTest::newRow("empty count") << "4" << "4@8" << "-" << "0.0000@8.0000" << "9|盘点报损|-4.0000|6.5000|6.5000|0.0000" << false;
    QTest::newRow("two lines add up") << "4" << "4@8" << "2;3" << "5.0000@8.0000" << "10|盘点报溢|1.0000|6.5000|6.5000|5.0000" << false;
    QTest::newRow("no stock row") << "0" << "none" << "2" << "2.0000@6.5000" << "10|盘点报溢|2.0000|6.5000|6.5000|2.0000" << false;
    QTest::newRow("no stock row, counted 0") << "0" << "none" << "0" << "0.0000@6.5000" << "none" << false;
}

void TestStocktake::posting()
{
    QFETCH(QString, book);
    QFETCH(QString, now);
    QFETCH(QString, counts);
    QFETCH(QString, stock);
    QFETCH(QString, movement);
    QFETCH(bool, named);
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedParts(db);
    if (now != QStringLiteral("none"))
        seedStock(db, QStringLiteral("P1"), now);
    // The line's cost (6.5) differs from the average so Dj and Cb show which one they keep.
    QList<st::Counted> ls;
    for (const QString& c : counts.split(u';'))
        ls << counted("P1", book, "6.5", c == QStringLiteral("-") ? QStringLiteral("0") : c);
    const st::Sheet sheet = sheetWith(db, ls);
    if (counts == QStringLiteral("-"))
        db::exec(db, QStringLiteral("update StockPD set PD_SL=null"));
    const ledger::Context ctx = contextFor(db);
    const st::PostCheck c = st::check(ctx, sheet, kHandler);
    QVERIFY(c.ok());
    QCOMPARE(c.moved.size(), named ? 1 : 0);
    QCOMPARE(c.question.contains(QStringLiteral("配件编码：P1")), named);
    st::post(ctx, sheet, kHandler, QStringLiteral("全部"), QStringLiteral("年终"));
    QCOMPARE(stockOf(db, QStringLiteral("P1")), stock);
    QCOMPARE(row(db, QStringLiteral("select Zt,Ztsm,Sl,Dj,Cb,KC_sl from StockChange where Zt in (9,10)")), movement);
    QCOMPARE(count(db, QStringLiteral("select count(*) from StockChange where Zt in (9,10)")), movement == QStringLiteral("none") ? 0 : 1);
    QCOMPARE(count(db, QStringLiteral("select count(*) from StockPD where PDZT=1 and U_Name='admin' and Personnel_Name=:v0 "
                                      "and PD_FW='全部' and PD_BZ='年终'"), {kHandler}),
             int(ls.size()));
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

// Every action on no sheet refuses with the sheet's refusal and writes nothing; then the handler
// and the lines in that order.
void TestStocktake::refusals()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedParts(db);
    const ledger::Context ctx = contextFor(db);
    const QStringList before = testing::dumpTables(db);
    const st::Sheet none;
    QCOMPARE(st::addLines(ctx, none, {counted("P1", "1", "1", "1")}), st::kNoWarehouse);
    QCOMPARE(st::save(ctx, none, kHandler, {}, {}), st::kNoWarehouse);
    QCOMPARE(st::check(ctx, none, kHandler).refusal, st::kNoWarehouse);
    QVERIFY_THROWS_EXCEPTION(db::DbError, st::post(ctx, none, kHandler, {}, {}));
    const st::Sheet noNumber{kStore, kDay, {}};
    QCOMPARE(st::addLines(ctx, noNumber, {counted("P1", "1", "1", "1")}), st::kNoNumber);
    QCOMPARE(st::check(ctx, noNumber, kHandler).refusal, st::kNoNumber);
    const st::Sheet empty = st::startEmpty(ctx, kStore);
    QCOMPARE(st::check(ctx, empty, QStringLiteral(" ")).refusal, st::kNoHandler);
    QCOMPARE(st::save(ctx, empty, QString(), {}, {}), st::kNoHandler);
    QCOMPARE(st::check(ctx, empty, kHandler).refusal, st::kNoLines);
    QCOMPARE(st::save(ctx, empty, kHandler, {}, {}), st::kNoLines);
    QVERIFY_THROWS_EXCEPTION(db::DbError, st::post(ctx, empty, kHandler, {}, {}));
    QCOMPARE(testing::dumpTables(db), before);
}

// Loss rows share one id, overflow rows another; a sheet started yesterday posts with its own
// date and the time of posting; handler and remark go onto the rows.
void TestStocktake::sharedIdsAndDate()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedParts(db);
    for (const char* p : {"P1", "P2", "P3", "P4"})
        seedStock(db, QString::fromLatin1(p), QStringLiteral("5@2"));
    const st::Sheet sheet = sheetWith(db, {counted("P1", "5", "2", "1"), counted("P2", "5", "2", "9"),
                                           counted("P3", "5", "2", "2"), counted("P4", "5", "2", "6")},
                                      kDay.addDays(-1));
    const st::Posted p = st::post(contextFor(db, QTime(10, 35, 12)), sheet, kHandler, {}, QStringLiteral("年终"));
    QCOMPARE(p.lossNumber, QStringLiteral("BS20261214103512"));
    QCOMPARE(p.overflowNumber, QStringLiteral("BY20261214103512"));
    QCOMPARE(p.movements, 4);
    QCOMPARE(count(db, QStringLiteral("select count(*) from StockChange where Zt=9 and id=:v0"), {p.lossNumber}), 2);
    QCOMPARE(count(db, QStringLiteral("select count(*) from StockChange where Zt=10 and id=:v0"), {p.overflowNumber}), 2);
    QCOMPARE(count(db, QStringLiteral("select count(*) from StockChange where Zt in (9,10) and Date_Time='2026-12-13 10:35:12' "
                                      "and Personnel_Name=:v0 and bz='年终' and U_Name='admin' and W_Name=:v1"),
                   {kHandler, kStore}),
             4);
}

// Lines whose codes differ only in ASCII case are one part, as the stock rows are; codes
// differing in other letters ("Ä1", "ä1") are two parts with stock rows of their own.
void TestStocktake::codesCompareAsStored()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedParts(db);
    db::exec(db, QStringLiteral("insert into PartBasic(P_ID,P_Name) values('Ä1','滤芯甲'),('ä1','滤芯乙')"));
    for (const char* p : {"P1", "Ä1", "ä1"})
        seedStock(db, QString::fromUtf8(p), QStringLiteral("5@2"));
    const st::Sheet sheet = sheetWith(db, {counted("p1", "5", "2", "2"), counted("P1", "5", "2", "3"),
                                           counted("Ä1", "5", "2", "1"), counted("ä1", "5", "2", "4")});
    QCOMPARE(st::check(contextFor(db), sheet, kHandler).moved, QStringList());
    QCOMPARE(st::post(contextFor(db), sheet, kHandler, {}, {}).movements, 2);
    QCOMPARE(stockOf(db, QStringLiteral("P1")), QStringLiteral("5.0000@2.0000"));
    QCOMPARE(stockOf(db, QStringLiteral("Ä1")), QStringLiteral("1.0000@2.0000"));
    QCOMPARE(stockOf(db, QStringLiteral("ä1")), QStringLiteral("4.0000@2.0000"));
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

// Two stocktakes (and two sheets) in one second never share a number.
void TestStocktake::stampsMoveOn()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedParts(db);
    seedStock(db, QStringLiteral("P1"), QStringLiteral("5@2"));
    const st::Sheet a = sheetWith(db, {counted("P1", "5", "2", "4")});
    const st::Sheet b = sheetWith(db, {counted("P1", "4", "2", "3")});
    QCOMPARE(a.number, QStringLiteral("PD20261214090000"));
    QCOMPARE(b.number, QStringLiteral("PD20261214090001"));
    QCOMPARE(st::post(contextFor(db), a, kHandler, {}, {}).lossNumber, QStringLiteral("BS20261214091500"));
    QCOMPARE(st::post(contextFor(db), b, kHandler, {}, {}).lossNumber, QStringLiteral("BS20261214091501"));
    QCOMPARE(stockOf(db, QStringLiteral("P1")), QStringLiteral("3.0000@2.0000"));
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

// The next loss document of the day continues after the stocktake's minutes and seconds.
void TestStocktake::lossNumberingContinues()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedParts(db);
    seedStock(db, QStringLiteral("P1"), QStringLiteral("5@2"));
    st::post(contextFor(db, QTime(10, 35, 12)), sheetWith(db, {counted("P1", "5", "2", "4")}), kHandler, {}, {});
    QCOMPARE(inventory::nextNumber(contextFor(db), posting::StockKind::Loss, kDay), QStringLiteral("BS2026121401-3513"));
}

// A sheet from stock: the conditions bound, only positive stock with ">" "0.00", every line
// counted at its book figure; the model takes that node only.
void TestStocktake::sheetFromStock()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedParts(db);
    seedStock(db, QStringLiteral("P1"), QStringLiteral("5@8"));
    seedStock(db, QStringLiteral("P2"), QStringLiteral("0@5"));
    seedStock(db, QStringLiteral("P3"), QStringLiteral("2.5@20"));
    seedStock(db, QStringLiteral("P4"), QStringLiteral("-1@3"));
    seedStock(db, QStringLiteral("P1"), QStringLiteral("9@9"), QStringLiteral("分库"));
    const ledger::Context ctx = contextFor(db);
    st::StockFilter f;
    f.warehouse = kStore;
    f.modelCode = QStringLiteral("00000001");
    f.modelName = QStringLiteral("所有车型");
    f.qty = std::make_pair(st::Compare::Greater, Fixed4());
    QCOMPARE(st::rangeText(f), QStringLiteral("适用车型：所有车型库存数量>0.00"));
    const st::Sheet sheet = st::startFromStock(ctx, f);
    QStringList got;
    for (const st::Line& l : st::lines(db, sheet)) {
        QCOMPARE(l.difference(), Fixed4());
        QCOMPARE(l.date, QStringLiteral("2026-12-14"));
        got << l.partId + u'/' + l.name + u'/' + l.unit + u'/' + l.type + u'/' + l.book.toString(1) + u'@' + l.cost.toString(0);
    }
    QCOMPARE(got, (QStringList{"P1/刹车片/套/A1/5.0@8", "P3/火花塞/个/C3/2.5@20"}));

    // Each condition on its own; a quote in the search is text, not SQL.
    const auto partsOf = [&](const st::StockFilter& g) {
        QStringList out;
        for (const st::Line& l : st::lines(db, st::startFromStock(ctx, g)))
            out << l.partId;
        return out.join(u',');
    };
    st::StockFilter g;
    g.warehouse = kStore;
    g.cost = std::make_pair(st::Compare::GreaterEqual, dec("8"));
    QCOMPARE(partsOf(g), QStringLiteral("P1,P3"));
    g.cost.reset();
    g.modelCode = QStringLiteral("00000002");
    QCOMPARE(partsOf(g), QStringLiteral("P1,P3,P4"));
    g.search = QStringLiteral("滤清");
    g.modelCode.clear();
    QCOMPARE(partsOf(g), QStringLiteral("P2"));
    g.search = QStringLiteral("' or 1=1 --");
    QCOMPARE(partsOf(g), QString());
}

// Lines added (a part twice is two lines), a count edited, the sheet saved, listed, reopened,
// voided and deleted.
void TestStocktake::sheetActions()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedParts(db);
    const ledger::Context ctx = contextFor(db);
    const st::Sheet a = sheetWith(db, {counted("P1", "5", "8", "5"), counted("P1", "5", "8", "1")});
    QList<st::Line> ls = st::lines(db, a);
    QCOMPARE(ls.size(), 2);
    st::setCount(db, ls[1].id, dec("2.5"));
    ls = st::lines(db, a);
    QCOMPARE(ls[1].count, dec("2.5"));
    QCOMPARE(ls[1].difference(), dec("-2.5"));
    QCOMPARE(ls[1].differenceAmount(), dec("-20"));
    QCOMPARE(ls[0].name, QStringLiteral("刹车片"));
    QCOMPARE(ls[0].handler, QString());
    QCOMPARE(st::save(ctx, a, kHandler, QStringLiteral("所有类型"), QStringLiteral("月末")), QString());
    const st::Sheet b = sheetWith(db, {counted("P2", "1", "5", "1")});
    const QList<st::OpenSheet> open = st::openSheets(db);
    QCOMPARE(open.size(), 2);
    QCOMPARE(open[0].number, a.number);
    QCOMPARE(open[0].handler, kHandler);
    QCOMPARE(open[0].operatorName, QStringLiteral("admin"));
    QCOMPARE(st::openSheets(db, kStore, QStringLiteral("admin")).size(), 1);
    QCOMPARE(st::openSheets(db, QStringLiteral("分库")).size(), 0);
    QCOMPARE(st::openSheets(db, {}, {}, kDay.addDays(1), kDay.addDays(2)).size(), 0);
    st::voidSheet(db, b.number);
    QCOMPARE(count(db, QStringLiteral("select count(*) from StockPD where pd_id=:v0"), {b.number}), 0);
    st::deleteSheet(db, a.number);
    QCOMPARE(count(db, QStringLiteral("select count(*) from StockPD")), 0);
}

// The login's clean-up keeps a posted sheet (it has the operator and, unlike before, the handler
// too; a posted line is never taken) and a saved one, and deletes an open line left without a
// handler by that operator only.
void TestStocktake::postedSheetSurvivesLogin()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedParts(db);
    seedStock(db, QStringLiteral("P1"), QStringLiteral("5@8"));
    const st::Sheet posted = sheetWith(db, {counted("P1", "5", "8", "3")});
    st::post(contextFor(db), posted, kHandler, {}, {});
    // A posted line whose handler was cleared by hand is still kept.
    db::exec(db, QStringLiteral("insert into StockPD(pd_id,W_Name,P_ID,PDZT,U_Name,Personnel_Name,Date_Time) "
                                "values('PD20261201080000',:v0,'P2',1,'admin','','2026-12-01'),"
                                "('PD20261201090000',:v0,'P2',0,'admin','','2026-12-01'),"
                                "('PD20261201100000',:v0,'P2',0,'别人','','2026-12-01')"),
             {kStore});
    login::clearSessionRows(db, QStringLiteral("admin"));
    QCOMPARE(st::history(db, kDay, kDay).size(), 1);
    QCOMPARE(st::history(db, QDate(2026, 12, 1), kDay, kStore, QStringLiteral("admin")).size(), 2);
    QCOMPARE(st::history(db, QDate(2026, 12, 1), kDay, QStringLiteral("分库")).size(), 0);
    QCOMPARE(count(db, QStringLiteral("select count(*) from StockPD where pd_id='PD20261201090000'")), 0);
    QCOMPARE(count(db, QStringLiteral("select count(*) from StockPD where pd_id='PD20261201100000'")), 1);
}

// A sheet already posted (or deleted) refuses a second posting and writes nothing.
void TestStocktake::postedTwiceRefused()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedParts(db);
    seedStock(db, QStringLiteral("P1"), QStringLiteral("5@8"));
    const st::Sheet sheet = sheetWith(db, {counted("P1", "5", "8", "3")});
    st::post(contextFor(db), sheet, kHandler, {}, {});
    const QStringList before = testing::dumpTables(db);
    QCOMPARE(st::check(contextFor(db), sheet, kHandler).refusal, st::kNoLines);
    QVERIFY_THROWS_EXCEPTION(db::DbError, st::post(contextFor(db), sheet, kHandler, {}, {}));
    QCOMPARE(testing::dumpTables(db), before);
}

// Stocktakes between loss, overflow and transfer documents: stock equals its movements after each.
void TestStocktake::sequence()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedParts(db);
    seedStock(db, QStringLiteral("P1"), QStringLiteral("20@8"));
    seedStock(db, QStringLiteral("P2"), QStringLiteral("10@5"));
    seedStock(db, QStringLiteral("P1"), QStringLiteral("3@6"), QStringLiteral("分库"));
    int minute = 0;
    const auto stockDoc = [&](posting::StockKind kind, const QString& qty) {
        const ledger::Context ctx = contextFor(db, QTime(11, minute++, 0));
        inventory::StockDocument d;
        d.kind = kind;
        d.date = kDay;
        d.number = inventory::nextNumber(ctx, kind, kDay);
        d.warehouse = kStore;
        if (kind == posting::StockKind::Transfer)
            d.receiver = QStringLiteral("分库");
        d.handler = kHandler;
        d.lines = {inventory::StockDocLine{QStringLiteral("P1"), dec("8"), dec(qty), {}}};
        inventory::post(ctx, d);
    };
    // Each step: a stock document, or a stocktake of P1 and P2 ("count P1;count P2", book taken
    // when the sheet is made, posted after a further document).
    const QList<std::function<void()>> steps{
        [&] { stockDoc(posting::StockKind::Loss, "2"); },
        [&] {
            const st::Sheet sh = sheetWith(db, {counted("P1", "18", "8", "17.5"), counted("P2", "10", "5", "12")});
            stockDoc(posting::StockKind::Transfer, "4");
            st::post(contextFor(db, QTime(11, minute++, 0)), sh, kHandler, {}, {});
        },
        [&] { stockDoc(posting::StockKind::Overflow, "1.25"); },
        [&] { st::post(contextFor(db, QTime(11, minute++, 0)), sheetWith(db, {counted("P1", "18.75", "8", "0")}), kHandler, {}, {}); },
        [&] { stockDoc(posting::StockKind::Overflow, "3"); },
    };
    for (const auto& step : steps) {
        step();
        QCOMPARE(testing::checkInvariants(db), QStringList());
    }
    QCOMPARE(stockOf(db, QStringLiteral("P1")), QStringLiteral("3.0000@8.0000"));
    QCOMPARE(stockOf(db, QStringLiteral("P2")), QStringLiteral("12.0000@5.0000"));
}

// A posted stocktake's results are loss and overflow documents: the loss and overflow list and the
// business history show them, and each reverses as a loss or an overflow, the stock going back
// by its movements.
void TestStocktake::resultsListedAndReversed()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedParts(db);
    seedStock(db, QStringLiteral("P1"), QStringLiteral("5@8"));
    seedStock(db, QStringLiteral("P2"), QStringLiteral("10@5"));
    seedStock(db, QStringLiteral("P3"), QStringLiteral("4@2"));
    const st::Sheet sheet = sheetWith(db, {counted("P1", "5", "8", "3"), counted("P2", "10", "5", "9.5"), counted("P3", "4", "2", "6")});
    const st::Posted p = st::post(contextFor(db), sheet, kHandler, {}, QStringLiteral("年终"));
    QCOMPARE(p.lossNumber, QStringLiteral("BS20261214091500"));
    QCOMPARE(p.overflowNumber, QStringLiteral("BY20261214091500"));

    const auto listed = [&db](const reports::SearchQuery& q, const QString& columns) {
        const QString order = columns.contains(u',') ? QStringLiteral(") order by 1,2") : QStringLiteral(") order by 1");
        QSqlQuery r = db::exec(db, QStringLiteral("select ") + columns + QStringLiteral(" from (") + q.sql + order, q.args);
        QStringList out;
        while (r.next()) {
            QStringList cells;
            for (int i = 0; i < r.record().count(); ++i)
                cells << (r.value(i).typeId() == QMetaType::Double ? Fixed4::fromVariant(r.value(i)).toString(2) : r.value(i).toString());
            out << cells.join(u'|');
        }
        return out;
    };
    // The loss and overflow list: one row per result, its quantity and value at the lines' cost.
    QCOMPARE(listed(inventory::lossOverflowList({kDay, kDay, {}, {}, 0}), QStringLiteral("id,zt,ztsm,zsl,zje,Personnel_Name")),
             QStringList({QStringLiteral("BS20261214091500|9|盘点报损|2.50|18.50|王芳"),
                          QStringLiteral("BY20261214091500|10|盘点报溢|2.00|4.00|王芳")}));
    QCOMPARE(listed(inventory::lossOverflowList({kDay, kDay, {}, kHandler, 9}), QStringLiteral("id")),
             QStringList({QStringLiteral("BS20261214091500")}));
    // The business history: the same two documents, with the remark, under the loss and overflow types.
    history::Filter f;
    f.from = f.to = kDay;
    QCOMPARE(listed(history::allDocuments(f), QStringLiteral("id,zt,W_Name,BZ,ys")),
             QStringList({QStringLiteral("BS20261214091500|9|总库|年终|18.50"), QStringLiteral("BY20261214091500|10|总库|年终|4.00")}));
    QCOMPARE(history::typeOfKind(9), QStringLiteral("报损单"));

    // Reversing the loss puts the shortfall back; reversing the overflow takes the surplus out.
    const ledger::Context ctx = contextFor(db, QTime(10, 0, 0));
    QCOMPARE(reversal::check(ctx, p.lossNumber, 9).policy, reversal::Policy::Pass);
    QCOMPARE(reversal::post(ctx, p.lossNumber, 9).lines, 2);
    QCOMPARE(stockOf(db, QStringLiteral("P1")), QStringLiteral("5.0000@8.0000"));
    QCOMPARE(stockOf(db, QStringLiteral("P2")), QStringLiteral("10.0000@5.0000"));
    QCOMPARE(testing::checkInvariants(db), QStringList());
    QCOMPARE(reversal::post(ctx, p.overflowNumber, 10).lines, 1);
    QCOMPARE(stockOf(db, QStringLiteral("P3")), QStringLiteral("4.0000@2.0000"));
    QCOMPARE(testing::checkInvariants(db), QStringList());
    QCOMPARE(listed(history::allDocuments(f), QStringLiteral("id")), QStringList());
    QCOMPARE(listed(history::reversedDocuments(f), QStringLiteral("id,zt,ztsm")),
             QStringList({QStringLiteral("BS20261214091500|9|盘点报损"), QStringLiteral("BY20261214091500|10|盘点报溢")}));
    // The sheet's lines stay posted: the history of stocktakes still lists them.
    QCOMPARE(st::history(db, kDay, kDay).size(), 3);
}

QTEST_GUILESS_MAIN(TestStocktake)
#include "tst_stocktake.moc"
