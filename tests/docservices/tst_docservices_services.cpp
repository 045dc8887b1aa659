// The pickers' services on a real account set: the part lists and their filters, the histories,
// the staged and work lines, the price options and the search runner.
#include "core/ledger/StockLedger.h"
#include "docservices/CounterpartCards.h"
#include "docservices/PartSearch.h"
#include "docservices/PriceOptions.h"
#include "docservices/WorkLines.h"
#include "masterdata/PartService.h"
#include "platform/Db.h"
#include "support/Books.h"
#include "support/TestSupport.h"

#include <QtTest>

using namespace docservices;
using money::Fixed4;

namespace {

// Amounts are written as text so that a value such as 12.3456 reaches Fixed4 without passing
// through a binary double.
Fixed4 dec(const char* text) { return Fixed4::fromString(QString::fromLatin1(text)); }

// Builds the context that addPart and postStockLine need. The clock is pinned to one moment, so
// anything dated from it is the same on every run. The QSqlDatabase copy shares the caller's
// connection, so work done through the context and direct reads on db see the same data.
ledger::Context contextFor(const QSqlDatabase& db)
{
    ledger::Context ctx;
    ctx.db = db;
    ctx.operatorName = QStringLiteral("admin");
    ctx.operatorCode = QStringLiteral("01");
    ctx.clock = [] { return QDateTime(QDate(2026, 12, 14), QTime(9, 30, 15)); };
    return ctx;
}

// Runs the query and returns one column as strings, in the order the query gave them. A field the
// query doesn't deliver makes indexOf return -1, and value(-1) then yields an empty string per
// row, so a misspelt field shows up as a failed comparison and not as a crash.
QStringList ids(const QSqlDatabase& db, const SearchQuery& q, const char* field = "P_ID")
{
    QStringList out;
    const SearchRows rows = readRows(db, q);
    const int c = int(rows.fields.indexOf(QString::fromLatin1(field)));
    for (const QVariantList& r : rows.rows)
        out << r.value(c).toString();
    return out;
}

// Takes its list by value so the caller's stays as it is. Expected lists that are compared with it
// must be written in string order, "A_1" before "P1".
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

void addModel(const QSqlDatabase& db, const QString& father, const QString& code, const QString& name)
{
    db::exec(db, QStringLiteral("insert into Part_Class(Father_Num,Child_Num,NoteName) values(:v0,:v1,:v2)"), {father, code, name});
}

// Adds a part through the real service. The seven prices all differ, so a query or option list
// that mixes up two price columns fails a comparison; 12.3456 also fills all four decimals.
// Without a warehouse the opening stays at its defaults.
void addPart(const ledger::Context& ctx, const QString& id, const QString& name, const QString& model,
             const QString& ware = {}, const char* qty = "0", bool stopped = false)
{
    masterdata::PartInput p;
    p.id = id;
    p.name = name;
    p.model = model;
    p.unit = QStringLiteral("个");
    p.stopped = stopped;
    p.purchase1 = dec("10.5");
    p.purchase2 = dec("11");
    p.purchase3 = dec("12.3456");
    p.trade1 = dec("20");
    p.trade2 = dec("21");
    p.trade3 = dec("22");
    p.retail = dec("30");
    masterdata::PartOpening o;
    if (!ware.isEmpty()) {
        o.warehouse = ware;
        o.qty = dec(qty);
        o.cost = dec("9.5");
    }
    const masterdata::Outcome out = masterdata::addPart(ctx, p, o);
    // QVERIFY2 returns from this helper alone: a refused part is recorded as a failure, but the
    // calling test runs on with an incomplete catalogue. Look at the first failure reported, not
    // at the later ones.
    QVERIFY2(out.ok(), qPrintable(out.message));
}

// Posts one stock movement in its own transaction, in 总库 whatever the part. The time doubles as
// the sort key of the histories and as part of the document number, so two moves with the same
// time share a number.
void move(const ledger::Context& ctx, ledger::MoveKind kind, const QString& part, const QString& counterpart,
          const QString& when, const char* qty, const char* price, const char* rate = "1")
{
    db::Transaction tx(ctx.db);
    ledger::StockLine l;
    l.docNo = QStringLiteral("D") + when;
    l.kind = kind;
    l.partId = part;
    l.warehouse = QStringLiteral("总库");
    l.qty = dec(qty);
    l.price = dec(price);
    l.discountRate = dec(rate);
    l.dateTime = when;
    l.counterpartId = counterpart;
    // The name is derived from the code, C1 giving C1名. The tests of customerLines and
    // supplierLines rely on this, because they ask by name and not by code.
    l.counterpartName = counterpart + QStringLiteral("名");
    ledger::postStockLine(ctx, l);
    tx.commit();
}

// Models M1 (under the root) and M2; parts:
//   P1 刹车片  M1   总库 5      P2 刹车盘  M1  一号库 3   P3 机油滤清器 no model row, 总库 4
//   P4 刹车油  M2   总库 2, stopped              A_1 "50%折扣件" M2, 总库 -2 (a stock row written by hand)
void fillCatalogue(const QSqlDatabase& db)
{
    const ledger::Context ctx = contextFor(db);
    addModel(db, masterdata::kAllModels, QStringLiteral("M1"), QStringLiteral("捷达"));
    addModel(db, masterdata::kAllModels, QStringLiteral("M2"), QStringLiteral("桑塔纳"));
    addPart(ctx, QStringLiteral("P1"), QStringLiteral("刹车片"), QStringLiteral("M1"), QStringLiteral("总库"), "5");
    addPart(ctx, QStringLiteral("P2"), QStringLiteral("刹车盘"), QStringLiteral("M1"), QStringLiteral("一号库"), "3");
    // ZZ has no row in Part_Class. This is the part that tells queries needing a class row from
    // those that list a part without one.
    addPart(ctx, QStringLiteral("P3"), QStringLiteral("机油滤清器"), QStringLiteral("ZZ"), QStringLiteral("总库"), "4");
    // The final true marks the part as stopped. Its name also contains 刹车 and it has stock in 总库,
    // so a list that forgets the stopped check would show it.
    addPart(ctx, QStringLiteral("P4"), QStringLiteral("刹车油"), QStringLiteral("M2"), QStringLiteral("总库"), "2", true);
    // The name holds a % and the code a _, the two wildcards of SQL LIKE, so searches for either
    // character have exactly one correct hit. No warehouse is given, as the stock row follows by
    // hand.
    addPart(ctx, QStringLiteral("A_1"), QStringLiteral("50%折扣件"), QStringLiteral("M2"));
    db::exec(db, QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('总库','A_1',-2,0)"));
}

} // namespace

// Qt Test runs the private slots in the order they are declared and feeds partLists from the rows
// of partLists_data. Apart from quantityRules, each test opens its own OpenSet and fills in what
// it needs, so a new test should not count on rows left by an earlier one.
class TestDocServices : public QObject {
    Q_OBJECT
private slots:
    void partLists_data();
    void partLists();
    void listColumnsCarryStock();
    void boughtAndDelivered();
    void histories();
    void quantityRules();
    void stageEditAndSave();
    void saveFailureLeavesBothTables();
    // Inside the class this slot hides the free function of the same name, which is why the tests
    // call docservices::workLines with its namespace.
    void workLines();
    void priceOptions();
    void runnerDeliversOnlyTheNewest();
    void counterpartCards();
};

void TestDocServices::partLists_data()
{
    QTest::addColumn<QString>("ware");   // empty: the whole catalogue
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("models");
    QTest::addColumn<QStringList>("expected");
    const QString main = QStringLiteral("总库");
    // In 总库, P3 drops out for want of a class row and P4 because it is stopped, while P2 lies in
    // another warehouse. A_1 stays although its quantity is -2.
    QTest::newRow("stock: class row, not stopped, negative listed") << main << QString() << QStringList() << QStringList{"A_1", "P1"};
    QTest::newRow("stock: spaces are no filter") << main << QStringLiteral("   ") << QStringList() << QStringList{"A_1", "P1"};
    // 刹车 occurs in P1, P2 and P4; the warehouse removes P2 and the stopped mark removes P4.
    QTest::newRow("stock: name fragment") << main << QStringLiteral("刹车") << QStringList() << QStringList{"P1"};
    QTest::newRow("other warehouse") << QStringLiteral("一号库") << QStringLiteral("刹车") << QStringList() << QStringList{"P2"};
    // The catalogue keeps P3 despite its unknown model, unlike the stock list, but still leaves
    // out the stopped P4.
    QTest::newRow("catalogue: no class row listed") << QString() << QString() << QStringList() << QStringList{"A_1", "P1", "P2", "P3"};
    // jylq are the pinyin initials of 机油滤清. The fixture passes no short name to addPart, so this
    // row also depends on one being stored for the part without the caller's help.
    QTest::newRow("short name, any case") << QString() << QStringLiteral("JYlq") << QStringList() << QStringList{"P3"};
    QTest::newRow("code fragment") << QString() << QStringLiteral("p3") << QStringList() << QStringList{"P3"};
    // Taken as a wildcard, % would match all four catalogue parts; taken literally, it occurs only
    // in the name 50%折扣件.
    QTest::newRow("% is literal") << QString() << QStringLiteral("%") << QStringList() << QStringList{"A_1"};
    QTest::newRow("_ is literal") << QString() << QStringLiteral("_") << QStringList() << QStringList{"A_1"};
    // Pasted into the SQL, this text would close the string and make the condition true for every
    // part. Bound as a value it matches nothing, hence the empty list.
    QTest::newRow("quote is literal") << QString() << QStringLiteral("' or '1'='1") << QStringList() << QStringList();
    QTest::newRow("models") << QString() << QString() << QStringList{"M1"} << QStringList{"P1", "P2"};
    // The model codes widen the choice among themselves, while the text narrows it: M1 or M2, and
    // 盘 in the name, leaves P2.
    QTest::newRow("models and text") << QString() << QStringLiteral("盘") << QStringList{"M1", "M2"} << QStringList{"P2"};
    // The same check for the model list, whose codes would be easy to join into an IN clause as
    // plain text.
    QTest::newRow("model code is a value") << QString() << QString() << QStringList{"M1') or ('1'='1"} << QStringList();
    QTest::newRow("stock with models") << main << QString() << QStringList{"M2"} << QStringList{"A_1"};
}

void TestDocServices::partLists()
{
    QFETCH(QString, ware);
    QFETCH(QString, text);
    QFETCH(QStringList, models);
    QFETCH(QStringList, expected);
    testing::OpenSet set;
    fillCatalogue(set.db());
    const PartFilter f{text, models};
    const SearchQuery q = ware.isEmpty() ? catalogueParts(f) : stockParts(ware, f);
    // Sorting removes row order from the comparison, so these rows check which parts are listed
    // and say nothing about their order.
    QCOMPARE(sorted(ids(set.db(), q)), expected);
}

void TestDocServices::listColumnsCarryStock()
{
    testing::OpenSet set;
    fillCatalogue(set.db());
    // Of the 刹车 parts only P1 passes the stock list for 总库, so the columns below can be read from
    // a single row.
    const SearchRows rows = readRows(set.db(), stockParts(QStringLiteral("总库"), {QStringLiteral("刹车"), {}}));
    QCOMPARE(rows.rows.size(), 1);
    const QVariantList& r = rows.rows.first();
    const auto v = [&](const char* f) { return r.value(rows.fields.indexOf(QString::fromLatin1(f))); };
    QCOMPARE(Fixed4::fromVariant(v("Part_SL")), dec("5"));
    // The opening was 5 pieces at a cost of 9.5. The column must show 9.5, the cost of one piece,
    // and not the total of 47.5.
    QCOMPARE(Fixed4::fromVariant(v("Part_CB")), dec("9.5"));
    // P1 stores the model code M1; cx carries the name that Part_Class gives it.
    QCOMPARE(v("cx").toString(), QStringLiteral("捷达"));
    QCOMPARE(Fixed4::fromVariant(v("P_RetailPrice")), dec("30"));
    QCOMPARE(Fixed4::fromVariant(v("P_PurchasePrice1")), dec("10.5"));
}

void TestDocServices::boughtAndDelivered()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    fillCatalogue(db);
    const ledger::Context ctx = contextFor(db);
    // The moves are chosen so that each unwanted one breaks a different condition: P3 has no class
    // row, A_1 was returned by C1 but sold to C2, and the last P1 move is a purchase. What remains
    // for C1 is P1, sold twice.
    move(ctx, ledger::MoveKind::Sale, QStringLiteral("P1"), QStringLiteral("C1"), QStringLiteral("2026-12-01 10:00:00"), "1", "30");
    move(ctx, ledger::MoveKind::Sale, QStringLiteral("P1"), QStringLiteral("C1"), QStringLiteral("2026-12-03 10:00:00"), "1", "30");
    move(ctx, ledger::MoveKind::Sale, QStringLiteral("P3"), QStringLiteral("C1"), QStringLiteral("2026-12-02 10:00:00"), "1", "30");
    move(ctx, ledger::MoveKind::SaleReturn, QStringLiteral("A_1"), QStringLiteral("C1"), QStringLiteral("2026-12-02 10:00:00"), "1", "30");
    move(ctx, ledger::MoveKind::Sale, QStringLiteral("A_1"), QStringLiteral("C2"), QStringLiteral("2026-12-02 10:00:00"), "1", "30");
    move(ctx, ledger::MoveKind::Purchase, QStringLiteral("P1"), QStringLiteral("S1"), QStringLiteral("2026-12-05 10:00:00"), "1", "10");

    // Sales only, the customer's only, parts with a class row only; rq the newest.
    const SearchRows bought = readRows(db, boughtBy(QStringLiteral("C1"), {}));
    // Two sales of the same part must fold into one row, dated by the later of the two.
    QCOMPARE(bought.rows.size(), 1);
    QCOMPARE(bought.rows.first().value(bought.fields.indexOf(QStringLiteral("rq"))).toString(), QStringLiteral("2026-12-03 10:00:00"));
    // C1 did buy a part with 油 in its name, P3, but the missing class row keeps it out even when
    // the text matches.
    QCOMPARE(ids(db, boughtBy(QStringLiteral("C1"), {QStringLiteral("油"), {}})), QStringList());
    QCOMPARE(ids(db, deliveredBy(QStringLiteral("S1"), {})), QStringList{"P1"});
    // C1 has sales and a return but no purchase, so asking for it as a supplier finds nothing.
    QCOMPARE(ids(db, deliveredBy(QStringLiteral("C1"), {})), QStringList());
}

void TestDocServices::histories()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    fillCatalogue(db);
    const ledger::Context ctx = contextFor(db);
    move(ctx, ledger::MoveKind::Sale, QStringLiteral("P1"), QStringLiteral("C1"), QStringLiteral("2026-12-01 10:00:00"), "2", "30", "0.9");
    move(ctx, ledger::MoveKind::SaleReturn, QStringLiteral("P1"), QStringLiteral("C1"), QStringLiteral("2026-12-03 10:00:00"), "1", "30");
    move(ctx, ledger::MoveKind::PurchaseReturn, QStringLiteral("P1"), QStringLiteral("S1"), QStringLiteral("2026-12-02 10:00:00"), "1", "10");

    // A part's sales include the customer's return as well as the sale, which makes two rows; the
    // return to the supplier belongs to partReturns.
    const SearchRows sales = readRows(db, partSales(QStringLiteral("P1")));
    QCOMPARE(sales.rows.size(), 2);
    const int date = int(sales.fields.indexOf(QStringLiteral("Date_Time")));
    const int zje = int(sales.fields.indexOf(QStringLiteral("zje")));
    QCOMPARE(sales.rows.at(0).value(date).toString(), QStringLiteral("2026-12-03 10:00:00")); // newest first
    QCOMPARE(Fixed4::fromVariant(sales.rows.at(1).value(zje)), dec("54"));                      // 30 × 2 × 0.9
    QCOMPARE(ids(db, partReturns(QStringLiteral("P1")), "Date_Time"), QStringList{"2026-12-02 10:00:00"});
    QCOMPARE(ids(db, partStockRows(QStringLiteral("P1")), "W_Name"), QStringList{"总库"});
    // The customer is given by the name that move() builds. The expected order is newest first,
    // and it is compared unsorted on purpose.
    QCOMPARE(ids(db, customerLines(QStringLiteral("C1名"), {4, 5}, true), "Date_Time"),
             (QStringList{"2026-12-03 10:00:00", "2026-12-01 10:00:00"}));
    QCOMPARE(ids(db, supplierLines(QStringLiteral("S1名"), 3)), QStringList{"P1"});
}

void TestDocServices::quantityRules()
{
    // quantityProblem answers with a message, and an empty one means the quantity is accepted. The
    // two rules differ only at zero: Positive refuses it and NotNegative takes it.
    QVERIFY(!quantityProblem(dec("0"), QtyRule::Positive).isEmpty());
    QVERIFY(!quantityProblem(dec("-1"), QtyRule::Positive).isEmpty());
    QVERIFY(quantityProblem(dec("0.001"), QtyRule::Positive).isEmpty());
    QVERIFY(quantityProblem(dec("0"), QtyRule::NotNegative).isEmpty()); // a stocktake count of 0
    QVERIFY(!quantityProblem(dec("-0.001"), QtyRule::NotNegative).isEmpty());
}

void TestDocServices::stageEditAndSave()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    fillCatalogue(db);
    // The fields are, in order, document number, part, price, quantity, stock at the time of
    // staging and operator. The short initialisers further down depend on this order.
    StageInput in{QStringLiteral("DB01"), QStringLiteral("P1"), dec("10.5"), dec("2"), dec("5"), QStringLiteral("admin")};
    // A refused quantity must leave no staged row behind, which the count on the next line
    // confirms.
    QVERIFY(!stageLine(db, {in.docNo, in.partId, in.price, dec("0"), in.partStock, in.operatorName}, QtyRule::Positive).ok());
    QCOMPARE(stagedCount(db, in.docNo), 0);
    const StageOutcome first = stageLine(db, in, QtyRule::Positive);
    QVERIFY(first.ok());
    in.partId = QStringLiteral("P1"); // the same part twice gives two lines
    const StageOutcome second = stageLine(db, in, QtyRule::Positive);
    // A line under another document number, to show later that saving DB01 leaves it staged.
    stageLine(db, {QStringLiteral("OTHER"), QStringLiteral("P2"), dec("1"), dec("1"), {}, QStringLiteral("admin")}, QtyRule::Positive);
    // This row goes straight into T_Table, where saved lines end up. It must survive the save and
    // come first, which is why the staged lines are looked for at positions 1 and 2.
    db::exec(db, QStringLiteral("insert into T_Table(id,P_ID,SL,U_Name) values('DB01','P3',7,'admin')")); // the caller's own line

    setStagedPrice(db, second.autoId, dec("11.25"));
    // The refused -1 returns a message; the following edit to 3 returns an empty one.
    QVERIFY(!setStagedQty(db, second.autoId, dec("-1"), QtyRule::Positive).isEmpty());
    QVERIFY(setStagedQty(db, second.autoId, dec("3"), QtyRule::Positive).isEmpty());
    setStagedRemark(db, second.autoId, QStringLiteral("左前"));
    const SearchRows staged = readRows(db, stagedLines(QStringLiteral("DB01")));
    QCOMPARE(staged.rows.size(), 2);
    // The amount follows the edited values: 11.25 × 3 = 33.75, not the 10.5 × 2 that was staged.
    QCOMPARE(Fixed4::fromVariant(staged.rows.at(1).value(staged.fields.indexOf(QStringLiteral("zje")))), dec("33.75"));
    QCOMPARE(staged.rows.at(0).value(staged.fields.indexOf(QStringLiteral("P_Name"))).toString(), QStringLiteral("刹车片"));

    // The result counts the lines moved by this save, so the row already in T_Table isn't
    // included: 2 here, though the document then has 3 lines.
    QCOMPARE(saveStaged(db, QStringLiteral("DB01"), true), 2);
    QCOMPARE(stagedCount(db, QStringLiteral("DB01")), 0);
    QCOMPARE(stagedCount(db, QStringLiteral("OTHER")), 1);
    const QList<WorkLine> lines = docservices::workLines(db, QStringLiteral("DB01"));
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(1).partId, QStringLiteral("P1"));
    QCOMPARE(lines.at(1).qty, dec("2"));
    QCOMPARE(lines.at(1).partStock, dec("5"));
    // Staging takes no discount rate, yet the saved line has to carry 1, since a rate of 0 would
    // wipe out its amount.
    QCOMPARE(lines.at(1).rate, dec("1"));
    QCOMPARE(lines.at(2).price, dec("11.25"));
    QCOMPARE(lines.at(2).qty, dec("3"));
    QCOMPARE(lines.at(2).remark, QStringLiteral("左前"));
    QCOMPARE(lines.at(2).operatorName, QStringLiteral("admin"));

    // Without stock (the purchase receipt) Part_SL stays 0; dropping leaves T_Table alone.
    stageLine(db, {QStringLiteral("RK01"), QStringLiteral("P2"), dec("1"), dec("1"), dec("9"), QStringLiteral("admin")}, QtyRule::Positive);
    saveStaged(db, QStringLiteral("RK01"), false);
    // The line was staged with a stock of 9; with false as the last argument that figure isn't
    // carried over.
    QCOMPARE(docservices::workLines(db, QStringLiteral("RK01")).first().partStock, dec("0"));
    dropStaged(db, QStringLiteral("OTHER"));
    QCOMPARE(stagedCount(db, QStringLiteral("OTHER")), 0);
    QCOMPARE(docservices::workLines(db, QStringLiteral("DB01")).size(), 3);
}

void TestDocServices::saveFailureLeavesBothTables()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    fillCatalogue(db);
    // Two lines are needed so that a failure on P2 can come after P1 has been dealt with, leaving
    // something to undo.
    for (const char* p : {"P1", "P2"})
        stageLine(db, {QStringLiteral("DB01"), QString::fromLatin1(p), dec("1"), dec("1"), {}, QStringLiteral("admin")}, QtyRule::Positive);
    // The dump taken here is the yardstick: after each failed save the tables must match it
    // exactly.
    const QStringList before = testing::dumpTables(db);
    // The two triggers stop the save at different stages, once while the lines are written to
    // T_Table and once while the staged ones are removed. The second would leave the lines in both
    // tables if the steps weren't one transaction.
    for (const QString& at : {QStringLiteral("before insert on T_Table when new.P_ID='P2'"),
                              QStringLiteral("before delete on T_Table1 when old.P_ID='P2'")}) {
        // A temp trigger belongs to this connection alone, so it works because saveStaged is
        // handed the same db. raise(abort) makes the statement fail with an error.
        db::exec(db, QStringLiteral("create temp trigger fail_it %1 begin select raise(abort,'injected'); end").arg(at));
        QVERIFY_THROWS_EXCEPTION(db::DbError, saveStaged(db, QStringLiteral("DB01"), true));
        QCOMPARE(testing::dumpTables(db), before);
        // The trigger must go before the next round, which creates one of the same name, and
        // before the final save, which has to succeed.
        db::exec(db, QStringLiteral("drop trigger fail_it"));
    }
    // With the obstacle gone the same staged lines can still be saved, so a failed attempt costs
    // the user nothing.
    QCOMPARE(saveStaged(db, QStringLiteral("DB01"), true), 2);
}

void TestDocServices::workLines()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    WorkLine l;
    l.docNo = QStringLiteral("XS1");
    l.partId = QStringLiteral("P1");
    l.qty = dec("2");
    l.price = dec("12.5");
    l.rate = dec("0.9");
    l.operatorName = QStringLiteral("admin");
    // The returned key has to be kept in the line, because updateWorkLine finds its row by it.
    l.autoId = addWorkLine(db, l);
    l.qty = dec("4");
    l.remark = QStringLiteral("换");
    updateWorkLine(db, l);
    // l still carries the key of the first line here. Adding it must nevertheless make a second
    // row with a key of its own, as the count of 2 and the later delete show.
    const qint64 second = addWorkLine(db, l);
    // Renumbering takes all lines of the document along: none stay under XS1 and both appear under
    // XS2.
    renumberWorkLines(db, QStringLiteral("XS1"), QStringLiteral("XS2"));
    QCOMPARE(docservices::workLines(db, QStringLiteral("XS1")).size(), 0);
    QList<WorkLine> lines = docservices::workLines(db, QStringLiteral("XS2"));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.first().qty, dec("4"));
    QCOMPARE(lines.first().rate, dec("0.9"));
    QCOMPARE(lines.first().remark, QStringLiteral("换"));
    // Deletion goes by the line's key, so the other line stays although its contents are the same.
    deleteWorkLine(db, second);
    QCOMPARE(docservices::workLines(db, QStringLiteral("XS2")).size(), 1);
    clearWorkLines(db, QStringLiteral("XS2"));
    QCOMPARE(docservices::workLines(db, QStringLiteral("XS2")).size(), 0);
}

void TestDocServices::priceOptions()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    fillCatalogue(db);
    // The fixture doesn't set the latest purchase price, so it is written directly to give the
    // fourth option a value of its own.
    db::exec(db, QStringLiteral("update PartBasic set Lately_PurchasePrice=8.1234 where P_ID='P1'"));
    // Turns each option into name=price with four decimals, so one list comparison covers names,
    // prices and order.
    const auto text = [](const QList<PriceOption>& o) {
        QStringList out;
        for (const PriceOption& p : o)
            out << p.name + u'=' + p.price.toString(4);
        return out;
    };
    QCOMPARE(text(purchasePriceOptions(db, QStringLiteral("P1"), true)),
             (QStringList{"计划进价1=10.5000", "计划进价2=11.0000", "计划进价3=12.3456", "最近进价=8.1234"}));
    // The flag decides whether the latest purchase price is offered; without it the three planned
    // prices remain.
    QCOMPARE(text(purchasePriceOptions(db, QStringLiteral("P1"), false)).size(), 3);
    // A last sale price of 0 still counts as given and is listed. Leaving the argument out, as in
    // the next check, drops the option altogether.
    QCOMPARE(text(salePriceOptions(db, QStringLiteral("P1"), dec("0"))),
             (QStringList{"批发价格1=20.0000", "批发价格2=21.0000", "批发价格3=22.0000", "零售价格=30.0000", "最近售价=0.0000"}));
    // An unknown part gives the usual options at zero, not an empty list.
    QCOMPARE(text(salePriceOptions(db, QStringLiteral("NONE"))),
             (QStringList{"批发价格1=0.0000", "批发价格2=0.0000", "批发价格3=0.0000", "零售价格=0.0000"}));
}

void TestDocServices::runnerDeliversOnlyTheNewest()
{
    testing::OpenSet set;
    fillCatalogue(set.db());
    QObject receiver;
    QList<quint64> delivered;
    QStringList lastIds;
    // The callback writes to delivered and lastIds by reference. The runner is declared after them
    // and after receiver, so it is destroyed first; keep that order.
    SearchRunner runner(set.db().databaseName(), &receiver, [&](quint64 gen, const SearchRows& rows, const QString& error) {
        QVERIFY2(error.isEmpty(), qPrintable(error));
        delivered << gen;
        // The ids are replaced with each delivery, so in the end they belong to the last
        // generation recorded.
        lastIds.clear();
        for (const QVariantList& r : rows.rows)
            lastIds << r.value(0).toString();
    });
    // A search that would run for minutes is interrupted by the next one.
    runner.submit({QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n) select count(*) from n"), {}});
    // The wait gives the endless query time to start, so that the next submit meets a running
    // search and not just a waiting one.
    QTest::qWait(50);
    // Superseded at once by the next submit, with no event loop run in between, so its result must
    // not be delivered either.
    runner.submit(catalogueParts({QStringLiteral("刹车"), {}}));
    const quint64 last = runner.submit(catalogueParts({QStringLiteral("刹车盘"), {}}));
    // The endless search never finishes: only its interruption lets the last one arrive.
    QTRY_COMPARE_WITH_TIMEOUT(delivered.size(), 1, 120000);
    // submit returns the generation number that the callback receives, which ties the single
    // delivery to the last search.
    QCOMPARE(delivered.first(), last);
    QCOMPARE(lastIds, QStringList{"P2"});
    // A cancelled search never arrives.
    runner.submit(catalogueParts({}));
    runner.cancel();
    // qWait keeps the event loop running, so a result that slipped past cancel would be delivered
    // and raise the count.
    QTest::qWait(200);
    QCOMPARE(delivered.size(), 1);
}

// What the entry forms show of their counterpart: by code, or the first one marked as default;
// an unset parts rate stays unset (the form reads it as 1), an unknown code gives nothing.
void TestDocServices::counterpartCards()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    // Any rows the new set brings along are removed, so the default marks are exactly those
    // inserted below.
    db::exec(db, QStringLiteral("delete from ProvideBasic"));
    db::exec(db, QStringLiteral("delete from CustomerBasic"));
    // S1 comes first but isn't marked, while S2 and S3 both are. Only a lookup that respects the
    // mark and then takes the first gives S2.
    db::exec(db, QStringLiteral("insert into ProvideBasic(Provide_id,Provide_Name,Provide_Tel,Provide_Money,mr) values"
                                "('S1','甲','111',0,0),('S2','乙','222',12.5,1),('S3','丙','333',0,1)"));
    db::exec(db, QStringLiteral("insert into CustomerBasic(C_ID,C_Name,C_Tel,C_Personnel_Name,PJ_zk,C_Money,mr) values"
                                "('C1','张','131','李',0.9,-20,0),('C2','王','132','',null,5,1)"));
    db::exec(db, QStringLiteral("insert into PJ_RK(id,Provide_id) values('RK-1','S3')"));
    db::exec(db, QStringLiteral("insert into PJ_CK(id,C_id) values('CK-1','C1')"));

    // An empty code asks for the default supplier.
    const std::optional<SupplierCard> byDefault = supplierCard(db, {});
    QVERIFY(byDefault);
    QCOMPARE(byDefault->id, QStringLiteral("S2"));
    QCOMPARE(byDefault->tel, QStringLiteral("222"));
    QCOMPARE(byDefault->balance, dec("12.5"));
    // The code is found whatever its case: s1 gives the card of S1.
    QCOMPARE(supplierCard(db, QStringLiteral("s1"))->name, QStringLiteral("甲"));
    QVERIFY(!supplierCard(db, QStringLiteral("S9")));

    const std::optional<CustomerCard> c1 = customerCard(db, QStringLiteral("C1"));
    QVERIFY(c1);
    QCOMPARE(c1->salesman, QStringLiteral("李"));
    QCOMPARE(c1->partsRate, std::optional<Fixed4>(dec("0.9")));
    QCOMPARE(c1->balance, dec("-20"));
    const std::optional<CustomerCard> c2 = customerCard(db, {});
    QVERIFY(c2);
    QCOMPARE(c2->id, QStringLiteral("C2"));
    QVERIFY(!c2->partsRate);
    // With no customer marked, the default lookup must come back empty and not fall back on the
    // first row.
    db::exec(db, QStringLiteral("update CustomerBasic set mr=0"));
    QVERIFY(!customerCard(db, {}));

    QCOMPARE(receiptSupplier(db, QStringLiteral("RK-1")), QStringLiteral("S3"));
    QCOMPARE(saleCustomer(db, QStringLiteral("CK-1")), QStringLiteral("C1"));
    // An unknown document gives an empty code, which supplierCard and customerCard would read as a
    // request for the default, so callers need to check it first.
    QVERIFY(saleCustomer(db, QStringLiteral("CK-9")).isEmpty());

    fillCatalogue(db);
    const std::optional<PartCard> part = partCard(db, QStringLiteral("P1"));
    QVERIFY(part);
    QCOMPARE(part->name, QStringLiteral("刹车片"));
    QCOMPARE(part->unit, QStringLiteral("个"));
    QVERIFY(!partCard(db, QStringLiteral("P9")));
}

// Supplies main and the application object whose event loop the runner test needs. The moc include
// below is required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestDocServices)
#include "tst_docservices_services.moc"
