// Stocktake sheets and their posting: the sheet actions and their refusals (a posted sheet closed
// to every path, the entries' ranges), the sheet from stock, counts imported over held parts, the
// differences shown against what is posted, the posting measured from the stock read inside it
// (cases), numbering, the login's clean-up, a failure at each step, a killed process and the
// invariants over a sequence.
#include "core/SessionRows.h"
#include "docservices/history/HistoryQueries.h"
#include "inventory/StockLists.h"
#include "posting/Reversal.h"
#include "inventory/StockPosting.h"
#include "inventory/Stocktake.h"
#include "inventory/StocktakeImport.h"
#include "platform/Db.h"
#include "platform/NumberText.h"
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

// Also beyond what an operator may type, for the refusals of the limit.
Fixed4 dec(const QString& text) { return money::readNumber(text, money::Rounding::HalfAwayFromZero, 0).value; }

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
    testing::warehousesOnRecord(db, {QStringLiteral("总库"), QStringLiteral("分库")});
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

// Counts imported onto the sheet from rows "code=count" (count "" for an empty cell), as the
// import window runs them; the log as "code:ok" or "code:reason".
QStringList importRows(const QSqlDatabase& db, const st::Sheet& sheet, const QStringList& rows)
{
    const QStringList titles = st::countImportFieldTitles();
    const imports::Cells cells = [&](int r, int c) -> QString {
        if (r == 1)
            return c <= titles.size() ? titles[c - 1] : QString();
        return r - 2 < rows.size() && c <= 2 ? rows[r - 2].section(u'=', c - 1, c - 1) : QString();
    };
    imports::ColumnMap map(titles);
    map.setTitles(imports::readTitles(cells));
    const ledger::Context ctx = contextFor(db);
    st::ImportTarget target = st::importTarget(db, sheet);
    const imports::Summary done =
        imports::runImport(cells, map, st::CCode, [&](const imports::Row& r) { return st::importCountRow(ctx, target, r); });
    QStringList out;
    for (const imports::LogEntry& e : done.log)
        out << e.name + u':' + (e.ok ? QStringLiteral("ok") : e.reason);
    return out;
}

// The sheet's lines as "part book@cost count yk_sl yk_je" in order.
QStringList shown(const QSqlDatabase& db, const st::Sheet& sheet)
{
    QStringList out;
    for (const st::Line& l : st::lines(db, sheet))
        out << QStringLiteral("%1 %2@%3 %4 %5 %6").arg(l.partId, l.book.toString(2), l.cost.toString(2), l.count.toString(2),
                                                       l.difference.toString(2), l.differenceAmount.toString(2));
    return out;
}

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
    void postedSheetClosed();
    void postedSheetWithStrayLine();
    void entryRefusals_data();
    void entryRefusals();
    void importSetsHeldParts();
    void differencesAddUpToPosting();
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
        QCOMPARE(l.difference, Fixed4());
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
    QCOMPARE(st::setCount(db, ls[1].id, dec("2.5")), QString());
    ls = st::lines(db, a);
    QCOMPARE(ls[1].count, dec("2.5"));
    // The part's second line adds its count to the first's: 5 + 2.5 against 5 at 8.
    QCOMPARE(ls[0].difference, Fixed4());
    QCOMPARE(ls[1].difference, dec("2.5"));
    QCOMPARE(ls[1].differenceAmount, dec("20"));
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

// A posted sheet takes nothing more by any path: no line added (picked, imported), no count
// changed, no save, no reopening, no second posting; each says the sheet is posted and writes
// nothing. A deleted sheet refuses a posting for want of lines.
void TestStocktake::postedSheetClosed()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedParts(db);
    seedStock(db, QStringLiteral("P1"), QStringLiteral("5@8"));
    seedStock(db, QStringLiteral("P2"), QStringLiteral("10@5"));
    const st::Sheet sheet = sheetWith(db, {counted("P1", "5", "8", "3")});
    const st::Line posted = st::lines(db, sheet).first();
    QCOMPARE(st::isPosted(db, sheet.number), false);
    QCOMPARE(st::openRefusal(db, sheet.number), QString());
    st::post(contextFor(db), sheet, kHandler, {}, {});
    QVERIFY(st::isPosted(db, sheet.number));
    // A picked line waiting in the work rows stays there.
    db::exec(db, QStringLiteral("insert into T_Table(id,P_ID,SL,DJ,U_Name,bz,Part_SL) values(:v0,'P2',4,5,'admin','',10)"),
             {sheet.number});
    const QStringList before = testing::dumpTables(db);
    const ledger::Context ctx = contextFor(db, QTime(9, 20, 0));
    QCOMPARE(st::addLines(ctx, sheet, {counted("P2", "10", "5", "4")}), st::kPostedAdd);
    QCOMPARE(st::addPicked(ctx, sheet), st::kPostedAdd);
    QCOMPARE(importRows(db, sheet, {QStringLiteral("P2=4"), QStringLiteral("P1=9")}),
             QStringList({QStringLiteral("P2:") + st::kPostedAdd, QStringLiteral("P1:") + st::kPostedAdd}));
    QCOMPARE(st::setCount(db, posted.id, dec("4")), st::kPostedCount);
    QCOMPARE(st::save(ctx, sheet, kHandler, {}, {}), st::kPostedSave);
    QCOMPARE(st::openRefusal(db, sheet.number), st::kPostedOpen);
    QCOMPARE(st::check(ctx, sheet, kHandler).refusal, st::kPostedAgain);
    QCOMPARE(st::check(ctx, sheet, QString()).refusal, st::kPostedAgain); // before the handler
    try {
        st::post(ctx, sheet, kHandler, {}, {});
        QFAIL("posted twice");
    } catch (const db::DbError& e) {
        QCOMPARE(e.text(), st::kPostedAgain);
    }
    QCOMPARE(testing::dumpTables(db), before);
    QCOMPARE(stockOf(db, QStringLiteral("P1")), QStringLiteral("3.0000@8.0000"));

    const st::Sheet gone = sheetWith(db, {counted("P2", "10", "5", "4")});
    st::deleteSheet(db, gone.number);
    QCOMPARE(st::check(ctx, gone, kHandler).refusal, st::kNoLines);
    QVERIFY_THROWS_EXCEPTION(db::DbError, st::post(ctx, gone, kHandler, {}, {}));
}

// A posted sheet that took an open line before this was refused (as an import into it did): the
// stray line is not posted again nor can the sheet be reopened; the open dialog lists it and
// deleting it there removes the stray line only.
void TestStocktake::postedSheetWithStrayLine()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedParts(db);
    seedStock(db, QStringLiteral("P1"), QStringLiteral("5@8"));
    const st::Sheet sheet = sheetWith(db, {counted("P1", "5", "8", "3")});
    st::post(contextFor(db), sheet, kHandler, {}, {});
    db::exec(db, QStringLiteral("insert into StockPD(W_Name,P_ID,Part_SL,Part_CB,PD_SL,PDZT,Date_Time,pd_id,Personnel_Name) "
                                "values(:v0,'P1',3,8,1,0,'2026-12-14',:v1,'')"),
             {kStore, sheet.number});
    const QStringList before = testing::dumpTables(db);
    const ledger::Context ctx = contextFor(db, QTime(9, 20, 0));
    QCOMPARE(st::check(ctx, sheet, kHandler).refusal, st::kPostedAgain);
    QVERIFY_THROWS_EXCEPTION(db::DbError, st::post(ctx, sheet, kHandler, {}, {}));
    QCOMPARE(testing::dumpTables(db), before);
    QCOMPARE(st::openSheets(db).size(), 1);
    QCOMPARE(st::openRefusal(db, sheet.number), st::kPostedOpen);
    st::deleteSheet(db, sheet.number);
    QCOMPARE(st::openSheets(db).size(), 0);
    QCOMPARE(st::history(db, kDay, kDay).size(), 1);
    QCOMPARE(stockOf(db, QStringLiteral("P1")), QStringLiteral("3.0000@8.0000"));
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

// What the count cell and the sheet-from-stock dialog refuse, the service refuses with their
// messages, writing nothing; the largest value below the limit is taken.
void TestStocktake::entryRefusals_data()
{
    QTest::addColumn<QString>("entry"); // setCount, addLines, qty filter, cost filter
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("refusal");
    const QString tooMany = QStringLiteral("盘点数量超出范围：");
    for (const char* entry : {"setCount", "addLines"}) {
        const QString e = QString::fromLatin1(entry);
        QTest::addRow("%s negative", entry) << e << "-5" << "数量不能小于0！";
        QTest::addRow("%s a ten-thousandth below 0", entry) << e << "-0.0001" << "数量不能小于0！";
        QTest::addRow("%s 9e14", entry) << e << "900000000000000" << tooMany + "900000000000000";
        QTest::addRow("%s at the limit", entry) << e << "10000000000" << tooMany + "10000000000";
        QTest::addRow("%s below the limit", entry) << e << "9999999999.9999" << "";
        QTest::addRow("%s zero", entry) << e << "0" << "";
    }
    QTest::newRow("qty filter at the limit") << "qty filter" << "10000000000" << "库存数量超出范围：10000000000";
    QTest::newRow("qty filter below minus the limit") << "qty filter" << "-10000000000.5" << "库存数量超出范围：-10000000000.5";
    QTest::newRow("qty filter negative") << "qty filter" << "-3" << "";
    QTest::newRow("cost filter at the limit") << "cost filter" << "10000000000" << "库存金额超出范围：10000000000";
    QTest::newRow("no warehouse") << "no warehouse" << "0" << "请先选择盘点仓库！";
}

void TestStocktake::entryRefusals()
{
    QFETCH(QString, entry);
    QFETCH(QString, value);
    QFETCH(QString, refusal);
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedParts(db);
    seedStock(db, QStringLiteral("P1"), QStringLiteral("5@8"));
    const st::Sheet sheet = sheetWith(db, {counted("P1", "5", "8", "5")});
    const qint64 line = st::lines(db, sheet).first().id;
    const ledger::Context ctx = contextFor(db);
    const QStringList before = testing::dumpTables(db);
    QString got;
    if (entry == QStringLiteral("setCount")) {
        got = st::setCount(db, line, dec(value));
    } else if (entry == QStringLiteral("addLines")) {
        got = st::addLines(ctx, sheet, {counted("P1", "5", "8", "2"), counted("P1", "5", "8", value)});
    } else {
        st::StockFilter f;
        f.warehouse = entry == QStringLiteral("no warehouse") ? QString() : kStore;
        if (entry == QStringLiteral("qty filter"))
            f.qty = std::make_pair(st::Compare::Greater, dec(value));
        if (entry == QStringLiteral("cost filter"))
            f.cost = std::make_pair(st::Compare::Less, dec(value));
        got = st::filterRefusal(f);
        if (!refusal.isEmpty()) {
            try {
                st::startFromStock(ctx, f);
                QFAIL("a refused filter started a sheet");
            } catch (const db::DbError& e) {
                QCOMPARE(e.text(), refusal);
            }
        }
    }
    QCOMPARE(got, refusal);
    if (!refusal.isEmpty())
        QCOMPARE(testing::dumpTables(db), before);
    else if (entry == QStringLiteral("setCount"))
        QCOMPARE(st::lines(db, sheet).first().count, dec(value));
    else if (entry == QStringLiteral("addLines"))
        QCOMPARE(st::lines(db, sheet).size(), 3);
}

// Counts imported for parts the sheet holds set them (a part on two lines: its first line the
// count, the other 0; a code twice in the file: the later row's count), without further lines;
// a part not yet held gets its line at its stock; a posted line of another sheet is not touched.
void TestStocktake::importSetsHeldParts()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedParts(db);
    seedStock(db, QStringLiteral("P1"), QStringLiteral("5@8"));
    seedStock(db, QStringLiteral("P2"), QStringLiteral("10@5"));
    seedStock(db, QStringLiteral("P3"), QStringLiteral("4@2"));
    const st::Sheet sheet = sheetWith(db, {counted("P1", "5", "8", "1"), counted("P2", "10", "5", "9"), counted("P1", "5", "8", "2")});
    QCOMPARE(importRows(db, sheet, {QStringLiteral("p1=3"), QStringLiteral("P3=4"), QStringLiteral("P2="),
                                    QStringLiteral("P3=1.5"), QStringLiteral("P9=1")}),
             QStringList({QStringLiteral("p1:ok"), QStringLiteral("P3:ok"), QStringLiteral("P2:ok"), QStringLiteral("P3:ok"),
                          QStringLiteral("P9:仓库“总库”中没有该配件的库存")}));
    QCOMPARE(shown(db, sheet), QStringList({QStringLiteral("P1 5.00@8.00 3.00 -2.00 -16.00"),
                                            QStringLiteral("P2 10.00@5.00 0.00 -10.00 -50.00"),
                                            QStringLiteral("P1 5.00@8.00 0.00 0.00 0.00"),
                                            QStringLiteral("P3 4.00@2.00 1.50 -2.50 -5.00")}));
    // A second import of the same file sets the same counts again.
    st::setCount(db, st::lines(db, sheet).first().id, dec("7"));
    importRows(db, sheet, {QStringLiteral("P1=3"), QStringLiteral("P3=1.5")});
    QCOMPARE(shown(db, sheet).size(), 4);
    QCOMPARE(shown(db, sheet).first(), QStringLiteral("P1 5.00@8.00 3.00 -2.00 -16.00"));
}

// The differences the sheet shows add up, over the sheet, to the movements its posting writes
// when the stock has not moved: a part picked twice (the later line at another cost), one
// counted in an import over its line, one added by the import, one on a single line. The
// posted history shows the same figures.
void TestStocktake::differencesAddUpToPosting()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedParts(db);
    seedStock(db, QStringLiteral("P1"), QStringLiteral("5@8"));
    seedStock(db, QStringLiteral("P2"), QStringLiteral("10@5"));
    seedStock(db, QStringLiteral("P3"), QStringLiteral("4@2.5"));
    seedStock(db, QStringLiteral("P4"), QStringLiteral("6@3"));
    const st::Sheet sheet = sheetWith(db, {counted("P1", "5", "8", "3"), counted("P2", "10", "5", "10"),
                                           counted("P1", "5", "6.5", "4"), counted("P4", "6", "3", "5.5")});
    importRows(db, sheet, {QStringLiteral("P2=12"), QStringLiteral("P3=1")});
    // P1: 3 + 4 against 5 at 8 is +2 (16.00); P2: 12 against 10 at 5 is +2 (10.00); P4: -0.5 at 3
    // (-1.50); P3: 1 against 4 at 2.5 is -3 (-7.50). In all +0.5 and 17.00.
    const QList<st::Line> ls = st::lines(db, sheet);
    QCOMPARE(shown(db, sheet), QStringList({QStringLiteral("P1 5.00@8.00 3.00 -2.00 -16.00"),
                                            QStringLiteral("P2 10.00@5.00 12.00 2.00 10.00"),
                                            QStringLiteral("P1 5.00@6.50 4.00 4.00 32.00"),
                                            QStringLiteral("P4 6.00@3.00 5.50 -0.50 -1.50"),
                                            QStringLiteral("P3 4.00@2.50 1.00 -3.00 -7.50")}));
    // A count set again moves its own line's figures only, at the part's first cost.
    QCOMPARE(st::setCount(db, ls[2].id, dec("4.5")), QString());
    const std::optional<st::Line> again = st::recounted(db, ls[2]);
    QVERIFY(again);
    QCOMPARE(again->difference, dec("4.5"));
    QCOMPARE(again->differenceAmount, dec("36"));
    QCOMPARE(shown(db, sheet).at(2), QStringLiteral("P1 5.00@6.50 4.50 4.50 36.00"));
    money::Figure qty, amount;
    for (const st::Line& l : st::lines(db, sheet)) {
        qty += l.difference;
        amount += l.differenceAmount;
    }
    QCOMPARE(qty.toString(4) + u'/' + amount.toString(4), QStringLiteral("1.0000/21.0000"));
    st::post(contextFor(db), sheet, kHandler, {}, {});
    QCOMPARE(row(db, QStringLiteral("select printf('%.4f/%.4f',sum(Sl),sum(Sl*Dj)) from StockChange where Zt in (9,10)")),
             QStringLiteral("1.0000/21.0000"));
    money::Figure postedQty, postedAmount;
    for (const st::Line& l : st::history(db, kDay, kDay)) {
        postedQty += l.difference;
        postedAmount += l.differenceAmount;
    }
    QCOMPARE(postedQty.toString(4) + u'/' + postedAmount.toString(4), QStringLiteral("1.0000/21.0000"));
    QCOMPARE(testing::checkInvariants(db), QStringList());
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
