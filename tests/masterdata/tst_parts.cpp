// Parts catalogue services on a real account set: codes, the model subtree, literal searches,
// deletion, lookup lists, batch prices and opening stock through the ledger.
#include "masterdata/LookupLists.h"
#include "masterdata/OpeningStock.h"
#include "masterdata/PartService.h"
#include "masterdata/PriceChange.h"
#include "core/ledger/StockLedger.h"
#include "platform/Db.h"
#include "platform/grid/DataGrid.h"
#include "StockFixtures.h"
#include "support/Books.h"
#include "support/TestSupport.h"

#include <QtTest>

using namespace masterdata;
using money::Fixed4;

using testing::failOn;
using testing::purchase;

namespace {

// Amounts are given as text, so a value such as 12.6 reaches Fixed4 without passing through a
// double. Latin-1 is enough because the callers pass only digits, a point and a sign.
Fixed4 dec(const char* text) { return Fixed4::fromString(QString::fromLatin1(text)); }

// Pins the clock to 2026-12-14 09:30:15. addWithOpeningStock compares a movement id and timestamp
// built from exactly this moment, so changing it breaks that expectation.
ledger::Context contextFor(const QSqlDatabase& db)
{
    return testing::fixedContext(db, QDateTime(QDate(2026, 12, 14), QTime(9, 30, 15)));
}

// A null scalar converts to 0, so use this for count(*) queries, where 0 has one meaning.
int count(const QSqlDatabase& db, const QString& sql, const QVariantList& args = {}) { return db::scalar(db, sql, args).toInt(); }

// Reads only the first column and keeps the query's own row order; a null arrives as an empty
// string.
QStringList column(const QSqlDatabase& db, const QString& sql, const QVariantList& args = {})
{
    QStringList out;
    QSqlQuery q = db::exec(db, sql, args);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Runs a built query with its own arguments and relies on the part code being its first column.
// Sorting makes the comparisons independent of the order the list is shown in.
QStringList ids(const QSqlDatabase& db, const SearchQuery& q)
{
    QStringList out = column(db, q.sql, q.args);
    out.sort();
    return out;
}

// The smallest input these tests expect addPart to accept: code, name, model and unit. Prices and
// brand keep their defaults, and a test sets just the fields it is about.
PartInput part(const QString& id, const QString& model = kAllModels, const QString& name = QStringLiteral("刹车片"))
{
    PartInput p;
    p.id = id;
    p.name = name;
    p.model = model;
    p.unit = QStringLiteral("个");
    return p;
}

// Writes one edge of the model tree straight into the table: code becomes a child of father. A
// father must use the same code in its own row for the subtree to connect.
void addModel(const QSqlDatabase& db, const QString& father, const QString& code, const QString& name)
{
    db::exec(db, QStringLiteral("insert into Part_Class(Father_Num,Child_Num,NoteName) values(:v0,:v1,:v2)"), {father, code, name});
}

// For setup steps that must succeed. By default a failing QVERIFY2 returns from this helper only,
// so the calling test is marked failed but still runs on.
void add(const ledger::Context& ctx, const PartInput& p, const PartOpening& o = {})
{
    const Outcome out = addPart(ctx, p, o);
    QVERIFY2(out.ok(), qPrintable(out.message));
}

QString stockRow(const QSqlDatabase& db, const QString& part, const QString& ware)
{
    QSqlQuery q = db::exec(db, QStringLiteral("select Part_SL,Part_CB,Begin_SL from Stock where P_ID=:v0 and W_Name=:v1"), {part, ware});
    if (!q.next())
        return {};
    return QStringLiteral("%1@%2/%3").arg(Fixed4::fromVariant(q.value(0)).toString(4), Fixed4::fromVariant(q.value(1)).toString(4),
                                          Fixed4::fromVariant(q.value(2)).toString(4));
}

// Lists the opening movements (Zt=1) of a part in one warehouse as price, quantity, cost, KC_sl
// and note. Rows are joined with a semicolon, so a second opening movement changes the string and
// fails the comparison.
QString openingRows(const QSqlDatabase& db, const QString& part, const QString& ware)
{
    QStringList out;
    QSqlQuery q = db::exec(db, QStringLiteral("select Dj,Sl,Cb,KC_sl,Ztsm from StockChange where P_ID=:v0 and W_Name=:v1 and Zt=1"), {part, ware});
    while (q.next())
        out << QStringLiteral("%1 %2 %3 %4 %5").arg(Fixed4::fromVariant(q.value(0)).toString(4), Fixed4::fromVariant(q.value(1)).toString(4),
                                                    Fixed4::fromVariant(q.value(2)).toString(4), Fixed4::fromVariant(q.value(3)).toString(4),
                                                    q.value(4).toString());
    return out.join(u';');
}

} // namespace

// Qt Test runs the private slots as tests, in the order declared. Each test opens its own account
// set and adds the parts it needs, so none depends on rows left by another.
class TestParts : public QObject {
    Q_OBJECT
private slots:
    void proposedCode_data();
    void proposedCode();
    void addRefusesAndRollsBack();
    void addWithOpeningStock();
    void modelSubtreeAndSearch();
    void deleteOnlyWithoutBusiness();
    void lookupLists();
    void batchPrices();
    void batchPriceFailureOnLastPart();
    void openingStock();
    void openingStockFrozenAndRepaired();
    void openingStockKilledMidway();
};

// Qt Test pairs this slot with proposedCode by its name and runs that test once for each row
// below.
void TestParts::proposedCode_data()
{
    // Column names and types must match the QFETCH calls in proposedCode; a mismatch shows up only
    // at run time.
    QTest::addColumn<int>("spid");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("proposed");
    QTest::newRow("empty") << 1 << QStringList() << QStringLiteral("00001");
    // The highest number is 12, so the next is 13, padded to five digits. A12 starts with a letter
    // and adds nothing.
    QTest::newRow("letters ignored, leading digits count") << 1 << QStringList{"00012", "A12", "12A"} << QStringLiteral("00013");
    QTest::newRow("only letters") << 1 << QStringList{"A12", "XY"} << QStringLiteral("00001");
    // Five digits is a minimum width, not a limit: 123456 + 1 keeps all six.
    QTest::newRow("six digits in full") << 1 << QStringList{"123456"} << QStringLiteral("123457");
    // With SPid at 0 nothing is proposed, even though 00012 would otherwise lead to 00013. QString
    // comparison treats null and empty alike, so either one passes.
    QTest::newRow("parameter off") << 0 << QStringList{"00012"} << QString();
}

void TestParts::proposedCode()
{
    QFETCH(int, spid);
    QFETCH(QStringList, codes);
    QFETCH(QString, proposed);
    testing::OpenSet s;
    // The setting is written to the database before the call, since proposePartCode is given only
    // the connection.
    db::exec(s.db(), QStringLiteral("update Sys_Setup set SPid=:v0"), {spid});
    for (const QString& c : codes)
        db::exec(s.db(), QStringLiteral("insert into PartBasic(P_ID,P_Name) values(:v0,'x')"), {c});
    QCOMPARE(proposePartCode(s.db()), proposed);
}

void TestParts::addRefusesAndRollsBack()
{
    testing::OpenSet s;
    const auto ctx = contextFor(s.db());
    add(ctx, part(QStringLiteral("ab12")));

    // Differs from the stored ab12 only in case and surrounding blanks, and must still count as
    // the same code.
    PartInput twin = part(QStringLiteral(" AB12 "));
    // A unit no other part here uses, so finding it in the list later can only come from this
    // refused attempt.
    twin.unit = QStringLiteral("套");
    Outcome o = addPart(ctx, twin);
    QCOMPARE(o.problem, Problem::DuplicateCode);
    QCOMPARE(o.message, QStringLiteral("该配件编码已经存在，请重新输入！"));
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from PartBasic")), 1);
    QVERIFY(lookupValues(s.db(), LookupList::Unit).contains(QStringLiteral("套"))); // offered before the check

    // A value of blanks alone counts as empty. X1 can be used again in the following lines because
    // none of these refusals stores a part.
    QCOMPARE(addPart(ctx, part(QStringLiteral(" "))).problem, Problem::EmptyCode);
    QCOMPARE(addPart(ctx, part(QStringLiteral("X1"), kAllModels, QStringLiteral(" "))).problem, Problem::EmptyName);
    QCOMPARE(addPart(ctx, part(QStringLiteral("X1"), QString())).problem, Problem::EmptyModel);
    // A quantity of 2 needs a warehouse to be booked into. With quantity 0 the missing warehouse
    // is accepted, as addWithOpeningStock shows for P0.
    QCOMPARE(addPart(ctx, part(QStringLiteral("X1")), {dec("2"), dec("5"), QString()}).problem, Problem::NoWarehouse);

    // A failure while booking the opening stock takes the part back out too.
    failOn(s.db(), QStringLiteral("insert"), QStringLiteral("StockChange"), QStringLiteral("1"));
    // A database failure comes out as an exception, while a broken business rule comes back as an
    // Outcome. Callers have to deal with both.
    QVERIFY_THROWS_EXCEPTION(db::DbError, addPart(ctx, part(QStringLiteral("X1")), {dec("2"), dec("5"), QStringLiteral("总库")}));
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from PartBasic where P_ID='X1'")), 0);
    // The whole table can be counted because ab12 was added without opening stock.
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from Stock")), 0);

    // Changing recomputes the short name; the code stays.
    PartInput changed = part(QStringLiteral("AB12"), kAllModels, QStringLiteral("机油滤清器"));
    changed.retail = dec("12.5");
    QVERIFY(modifyPart(ctx, changed).ok());
    // Reading by the lower-case code finds the part that was changed as AB12, so lookup ignores
    // case just as the duplicate check does.
    const PartInput back = readPart(s.db(), QStringLiteral("ab12"));
    QCOMPARE(back.name, QStringLiteral("机油滤清器"));
    QCOMPARE(back.retail, dec("12.5"));
    // One pinyin initial for each of the five characters of the new name. No condition is needed,
    // as ab12 is the only part left in the table.
    QCOMPARE(db::scalar(s.db(), QStringLiteral("select P_NameShort from PartBasic")).toString(), QStringLiteral("JYLQQ"));
}

void TestParts::addWithOpeningStock()
{
    testing::OpenSet s;
    const auto ctx = contextFor(s.db());
    add(ctx, part(QStringLiteral("P0")), {Fixed4(), dec("9"), QString()}); // quantity 0: no stock rows
    add(ctx, part(QStringLiteral("P1")), {dec("4"), dec("2.5"), QStringLiteral("总库")});
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from Stock where P_ID='P0'")), 0);
    QCOMPARE(stockRow(s.db(), QStringLiteral("P1"), QStringLiteral("总库")), QStringLiteral("4.0000@2.5000/4.0000"));
    // A single movement: price and cost are both 2.5, the quantity and the balance after it are
    // both 4, and the note is the default one.
    QCOMPARE(openingRows(s.db(), QStringLiteral("P1"), QStringLiteral("总库")), QStringLiteral("2.5000 4.0000 2.5000 4.0000 期初建账"));
    // The id is the context's clock written as digits, and date and user come from the same
    // context. P0 booked nothing, so this table holds one row.
    QCOMPARE(db::scalar(s.db(), QStringLiteral("select id||' '||Date_Time||' '||U_Name from StockChange")).toString(),
             QStringLiteral("20261214093015 2026-12-14 09:30:15 admin"));
    // An empty list means the set's consistency checks found nothing to report.
    QCOMPARE(testing::checkInvariants(s.db()), QStringList());
}

void TestParts::modelSubtreeAndSearch()
{
    testing::OpenSet s;
    const auto ctx = contextFor(s.db());
    // The tree is a chain of 00000002, 00000003 and 00000004, with 00000005 as a separate branch
    // beside it. Parts A, B and C sit one on each level of the chain and D on the other branch.
    addModel(s.db(), kAllModels, QStringLiteral("00000002"), QStringLiteral("大众"));
    addModel(s.db(), QStringLiteral("00000002"), QStringLiteral("00000003"), QStringLiteral("捷达"));
    addModel(s.db(), QStringLiteral("00000003"), QStringLiteral("00000004"), QStringLiteral("捷达2010"));
    addModel(s.db(), kAllModels, QStringLiteral("00000005"), QStringLiteral("丰田"));
    add(ctx, part(QStringLiteral("A"), QStringLiteral("00000002"), QStringLiteral("100%纯铜")));
    add(ctx, part(QStringLiteral("B"), QStringLiteral("00000003"), QStringLiteral("1000纯铜")));
    add(ctx, part(QStringLiteral("C"), QStringLiteral("00000004"), QStringLiteral("a_b")));
    add(ctx, part(QStringLiteral("D"), QStringLiteral("00000005"), QStringLiteral("axb")));
    PartInput stopped = part(QStringLiteral("E"), QStringLiteral("00000004"));
    stopped.stopped = true;
    add(ctx, stopped);
    // Inserted directly so that the stop flag is null. The lists below show F only when stopped
    // parts are included, so a null flag is not taken as "in use".
    db::exec(s.db(), QStringLiteral("insert into PartBasic(P_ID,P_Name,P_Specifications,P_StopUse) values('F','x','00000003',null)"));

    // A model's list covers the model itself and all levels under it: A on the node, B one level
    // down, C two down. E is stopped and D belongs to the other branch.
    QCOMPARE(ids(s.db(), modelParts(QStringLiteral("00000002"), false)), (QStringList{"A", "B", "C"}));
    QCOMPARE(ids(s.db(), modelParts(QStringLiteral("00000003"), true)), (QStringList{"B", "C", "E", "F"}));
    // A model without children still lists its own parts.
    QCOMPARE(ids(s.db(), modelParts(QStringLiteral("00000004"), false)), QStringList{"C"});
    QCOMPARE(ids(s.db(), modelParts(kAllModels, false)), (QStringList{"A", "B", "C", "D"}));
    // The list shows each part's model by name, as the catalogue's grid reads it.
    grid::RowsModel shown;
    fill(shown, s.db(), modelParts(QStringLiteral("00000003"), true));
    QStringList models;
    // Column 0 is the code, while the model name is found through its field name cx, so its
    // position in the query may change.
    for (int r = 0; r < shown.rowCount(); ++r)
        models << shown.index(r, 0).data().toString() + u' '
                      + shown.index(r, shown.fields().indexOf(QStringLiteral("cx"))).data().toString();
    models.sort();
    QCOMPARE(models, (QStringList{"B 捷达", "C 捷达2010", "E 捷达2010", "F 捷达"}));

    // Typed % and _ match themselves; the name's short form is searched too.
    QCOMPARE(ids(s.db(), searchParts(QStringLiteral("0%"), false)), QStringList{"A"});
    // As a wildcard, the underscore would also match the x in D's name axb.
    QCOMPARE(ids(s.db(), searchParts(QStringLiteral("a_"), false)), QStringList{"C"});
    // CT is the short form of 纯铜, which both A and B carry in their names.
    QCOMPARE(ids(s.db(), searchParts(QStringLiteral("CT"), false)), (QStringList{"A", "B"}));
    // Empty search text sets no limit: all six parts come back, the stopped E and the null-flagged
    // F included.
    QCOMPARE(ids(s.db(), searchParts(QString(), true)).size(), 6);
    // Quotes and semicolons are ordinary search text too: the query runs without an error and
    // finds no part.
    QCOMPARE(ids(s.db(), searchParts(QStringLiteral("'; drop table PartBasic; --"), true)), QStringList());
}

void TestParts::deleteOnlyWithoutBusiness()
{
    testing::OpenSet s;
    const auto ctx = contextFor(s.db());
    add(ctx, part(QStringLiteral("P1")), {dec("3"), dec("2"), QStringLiteral("总库")});
    // Gives P1 opening stock in a second warehouse. Opening movements alone do not count as
    // business, so P1 stays deletable with two of them.
    QVERIFY(saveOpeningStock(ctx, {QStringLiteral("分库"), QStringLiteral("P1"), dec("1"), dec("2"), {}}).ok());
    add(ctx, part(QStringLiteral("P2")), {dec("3"), dec("2"), QStringLiteral("总库")});
    // A purchase in another warehouse than the opening stock is enough to block deletion, because
    // the check looks at the part as a whole.
    purchase(ctx, QStringLiteral("P2"), QStringLiteral("分库"));

    const Outcome refused = deletePart(s.db(), QStringLiteral("P2"));
    QCOMPARE(refused.problem, Problem::InUse);
    QCOMPARE(refused.message, QStringLiteral("该配件已经发生过业务，不能删除！"));
    // The opening movement and the purchase are both still there after the refusal.
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from StockChange where P_ID='P2'")), 2);

    // One transaction: a failure on the last statement keeps the part whole.
    failOn(s.db(), QStringLiteral("delete"), QStringLiteral("Stock"), QStringLiteral("1"));
    QVERIFY_THROWS_EXCEPTION(db::DbError, deletePart(s.db(), QStringLiteral("P1")));
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from PartBasic where P_ID='P1'")), 1);
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from StockChange where P_ID='P1'")), 2);
    // The trigger stays in the database until dropped, and would make the next, real deletion fail
    // as well.
    db::exec(s.db(), QStringLiteral("drop trigger fail_it"));

    QVERIFY(deletePart(s.db(), QStringLiteral("P1")).ok());
    for (const char* t : {"PartBasic", "StockChange", "Stock"})
        QCOMPARE(count(s.db(), QStringLiteral("select count(*) from %1 where P_ID='P1'").arg(QLatin1String(t))), 0);
    QCOMPARE(testing::checkInvariants(s.db()), QStringList());
}

void TestParts::lookupLists()
{
    testing::OpenSet s;
    const auto db = s.db();
    // A new set may already hold units, so the expected list is built from what is there plus the
    // new value at the end.
    const QStringList before = lookupValues(db, LookupList::Unit);
    // The value is stored with its blanks as typed, not trimmed, and the second identical one is
    // refused.
    QVERIFY(addLookupValue(db, LookupList::Unit, QStringLiteral(" 盒 ")));
    QVERIFY(!addLookupValue(db, LookupList::Unit, QStringLiteral(" 盒 ")));
    QCOMPARE(lookupValues(db, LookupList::Unit), before + QStringList{" 盒 "});

    QVERIFY(addLookupValue(db, LookupList::Brand, QStringLiteral("博世")));
    QVERIFY(addLookupValue(db, LookupList::Brand, QStringLiteral("马勒")));
    // Renaming onto an existing value would leave two equal brands, so it returns false and both
    // entries stay as they were.
    QVERIFY(!renameLookupValue(db, LookupList::Brand, QStringLiteral("博世"), QStringLiteral("马勒")));
    QCOMPARE(lookupValues(db, LookupList::Brand), (QStringList{"博世", "马勒"}));

    // Parts keep their text through a rename and a delete.
    add(contextFor(db), [] { PartInput p = part(QStringLiteral("P1")); p.brand = QStringLiteral("博世"); return p; }());
    QVERIFY(renameLookupValue(db, LookupList::Brand, QStringLiteral("博世"), QStringLiteral("BOSCH")));
    deleteLookupValue(db, LookupList::Brand, QStringLiteral("马勒"));
    QCOMPARE(lookupValues(db, LookupList::Brand), QStringList{"BOSCH"});
    QCOMPARE(readPart(db, QStringLiteral("P1")).brand, QStringLiteral("博世"));

    // Shelf places have no key: the same place may be listed twice.
    QVERIFY(addLookupValue(db, LookupList::Shelf, QStringLiteral("A-01")));
    QVERIFY(addLookupValue(db, LookupList::Shelf, QStringLiteral("A-01")));
    QCOMPARE(lookupValues(db, LookupList::Shelf).count(QStringLiteral("A-01")), 2);
}

void TestParts::batchPrices()
{
    testing::OpenSet s;
    const auto ctx = contextFor(s.db());
    for (const QString& id : {QStringLiteral("00012"), QStringLiteral("00013")}) {
        PartInput p = part(id);
        p.purchase1 = dec("10.5");
        p.retail = dec("20");
        add(ctx, p);
    }
    // A part whose source price is null rather than 0, which an insert with an explicit null
    // guarantees.
    db::exec(s.db(), QStringLiteral("insert into PartBasic(P_ID,P_Name,P_PurchasePrice1) values('N','x',null)"));
    // Marks where the log stands now, so that only entries written by changePrices are compared
    // below.
    const int logBefore = count(s.db(), QStringLiteral("select count(*) from UseLog"));

    // Value-initialised rules have source 0, which leaves their price column alone. The array
    // index is the row number less one.
    std::array<PriceRule, kPriceColumns> rows{};
    rows[6] = {1, QStringLiteral("120")};  // retail = purchase 1 × 120%
    // The result counts the parts handled, N among them, although its price cannot be worked out.
    QCOMPARE(changePrices(ctx, {QStringLiteral("00012"), QStringLiteral("00013"), QStringLiteral("N")}, rows), 3);
    // 10.5 × 120% = 12.6; the earlier retail price of 20 plays no part.
    QCOMPARE(readPart(s.db(), QStringLiteral("00012")).retail, dec("12.6"));
    // A null source gives a null result. Turning it into 0 would make an unknown price look like a
    // real one.
    QVERIFY(db::scalar(s.db(), QStringLiteral("select P_RetailPrice from PartBasic where P_ID='N'")).isNull());
    QCOMPARE(column(s.db(), QStringLiteral("select Content from UseLog order by rowid")).mid(logBefore),
             (QStringList{"批量调价：商品编码：[00012]零售价格=计划进价1X120%", "批量调价：商品编码：[00013]零售价格=计划进价1X120%",
                          "批量调价：商品编码：[N]零售价格=计划进价1X120%"}));

    // Rows run in order: row 1 reads retail, row 7 then reads the new purchase price 1.
    rows = {};
    // Starts from the retail price of 12.6 left by the first run: 12.6 × 80% = 10.08 becomes
    // purchase price 1. Row 7 then gives 10.08 × 125% = 12.6. Had it read the old purchase price
    // of 10.5, retail would be 13.125.
    rows[0] = {7, QStringLiteral("80")};
    rows[6] = {1, QStringLiteral("125")};
    rows[7] = {2, QString()}; // empty box: 0
    changePrices(ctx, {QStringLiteral("00013")}, rows);
    const PartInput p = readPart(s.db(), QStringLiteral("00013"));
    QCOMPARE(p.purchase1, dec("10.08"));
    QCOMPARE(p.retail, dec("12.6"));
    QCOMPARE(p.minimum, Fixed4());

    QCOMPARE(changePrices(ctx, {QStringLiteral("00013")}, {}), 0); // no source: nothing
}

void TestParts::batchPriceFailureOnLastPart()
{
    testing::OpenSet s;
    const auto ctx = contextFor(s.db());
    QStringList list;
    for (int i = 1; i <= 3; ++i) {
        PartInput p = part(QStringLiteral("P%1").arg(i));
        p.purchase1 = dec("10");
        add(ctx, p);
        list << p.id;
    }
    const QStringList before = testing::dumpTables(s.db());
    // The condition lets the updates of P1 and P2 through and fails on P3, so there are finished
    // changes to take back.
    failOn(s.db(), QStringLiteral("update"), QStringLiteral("PartBasic"), QStringLiteral("old.P_ID='P3'"));
    std::array<PriceRule, kPriceColumns> rows{};
    rows[6] = {1, QStringLiteral("120")};
    QVERIFY_THROWS_EXCEPTION(db::DbError, changePrices(ctx, list, rows));
    // Comparing the full dump shows that the prices of P1 and P2 went back as well: a batch
    // applies to all its parts or to none.
    QCOMPARE(testing::dumpTables(s.db()), before);
}

void TestParts::openingStock()
{
    testing::OpenSet s;
    const auto ctx = contextFor(s.db());
    add(ctx, part(QStringLiteral("P1")));
    // Arguments are quantity and total amount. 100 / 3 is kept as 33.33, and 200 / 3 rounds up to
    // 66.67, so the cost is rounded to cents and not cut off.
    QCOMPARE(openingCost(dec("3"), dec("100")), dec("33.33"));
    QCOMPARE(openingCost(dec("3"), dec("200")), dec("66.67"));
    // Quantity 0 returns cost 0 instead of dividing by it.
    QCOMPARE(openingCost(Fixed4(), dec("100")), Fixed4());

    const QString ware = QStringLiteral("总库");
    QVERIFY(saveOpeningStock(ctx, {ware, QStringLiteral("P1"), dec("3"), openingCost(dec("3"), dec("100")), {}}).ok());
    QCOMPARE(stockRow(s.db(), QStringLiteral("P1"), ware), QStringLiteral("3.0000@33.3300/3.0000"));
    {
        // The moving average starts from the stored cent value: (3×33.33 + 3×40) / 6.
        add(ctx, part(QStringLiteral("P9")));
        // The cost is rounded again on saving, so a caller passing four decimals still ends up
        // with 33.33 in stock.
        QVERIFY(saveOpeningStock(ctx, {ware, QStringLiteral("P9"), dec("3"), dec("33.3333"), {}}).ok());
        QCOMPARE(stockRow(s.db(), QStringLiteral("P9"), ware), QStringLiteral("3.0000@33.3300/3.0000"));
        // The test opens and commits the transaction around postStockLine itself, whereas
        // saveOpeningStock is called without one.
        db::Transaction tx(ctx.db);
        ledger::StockLine l;
        l.docNo = QStringLiteral("RK1");
        l.kind = ledger::MoveKind::Purchase;
        l.partId = QStringLiteral("P9");
        l.warehouse = ware;
        l.qty = dec("3");
        l.price = dec("40");
        ledger::postStockLine(ctx, l);
        tx.commit();
        // (99.99 + 120) / 6 = 36.665. Starting from the unrounded 33.3333 would give 36.6667
        // instead. The opening quantity stays 3, since a purchase does not alter it.
        QCOMPARE(stockRow(s.db(), QStringLiteral("P9"), ware), QStringLiteral("6.0000@36.6650/3.0000"));
    }
    // A second save corrects the same rows, KC_sl included.
    QVERIFY(saveOpeningStock(ctx, {ware, QStringLiteral("P1"), dec("5"), dec("4"), {}}).ok());
    // Saving again updates the existing row, and the new quantity of 5 replaces the 3 instead of
    // adding to it.
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from Stock where P_ID='P1'")), 1);
    QCOMPARE(openingRows(s.db(), QStringLiteral("P1"), ware), QStringLiteral("4.0000 5.0000 4.0000 5.0000 期初建账"));
    QCOMPARE(stockRow(s.db(), QStringLiteral("P1"), ware), QStringLiteral("5.0000@4.0000/5.0000"));

    // The filter text is trimmed and matched without regard to case, so " p1 " finds P1.
    const SearchQuery list = openingList(ware, QStringLiteral(" p1 "));
    QSqlQuery q = db::exec(s.db(), list.sql, list.args);
    QVERIFY(q.next());
    // The stock amount is quantity times cost: 5 × 4 = 20.
    QCOMPARE(Fixed4::fromVariant(q.value(QStringLiteral("Part_ZJE"))), dec("20"));
    // The list for a warehouse also offers parts that have no stock there yet, with a null
    // quantity, so opening stock can be entered for them.
    const SearchQuery other = openingList(QStringLiteral("分库"), QString());
    q = db::exec(s.db(), other.sql, other.args);
    QVERIFY(q.next());
    QVERIFY(q.value(QStringLiteral("Part_SL")).isNull());

    QCOMPARE(saveOpeningStock(ctx, {ware, QStringLiteral("NOPE"), dec("1"), dec("1"), {}}).problem, Problem::NotFound);
    QCOMPARE(checkOpeningEntry(s.db(), QString(), QStringLiteral("P1")).message, QStringLiteral("请先选择期初建账的仓库！"));
    // What the entry's boxes do not take is refused here too, the rows kept as they were.
    const QStringList before = testing::dumpTables(s.db());
    // Each case breaks one rule: a negative quantity, a negative cost, and two values that each
    // parse but whose product, about 10 to the power of 20, is out of range. The messages repeat
    // the offending number as typed.
    const struct {
        const char* qty;
        const char* cost;
        QString refusal;
    } refused[] = {{"-3", "4", QStringLiteral("期初数量不能为负数：-3")},
                   {"3", "-0.01", QStringLiteral("成本价格不能为负数：-0.01")},
                   {"9999999999", "9999999999", QStringLiteral("期初库存金额超出范围，请调整后再保存！")}};
    for (const auto& r : refused) {
        const Outcome o = saveOpeningStock(ctx, {ware, QStringLiteral("P1"), dec(r.qty), dec(r.cost), {}});
        QCOMPARE(o.problem, Problem::BadNumber);
        QCOMPARE(o.message, r.refusal);
    }
    QCOMPARE(testing::dumpTables(s.db()), before);
    QCOMPARE(testing::checkInvariants(s.db()), QStringList());
}

void TestParts::openingStockFrozenAndRepaired()
{
    testing::OpenSet s;
    const auto ctx = contextFor(s.db());
    add(ctx, part(QStringLiteral("P1")), {dec("3"), dec("2"), QStringLiteral("总库")});
    // An ordinary movement in the same warehouse fixes the opening figures there; the next save
    // must change nothing.
    purchase(ctx, QStringLiteral("P1"), QStringLiteral("总库"));
    const QStringList before = testing::dumpTables(s.db());
    const Outcome o = saveOpeningStock(ctx, {QStringLiteral("总库"), QStringLiteral("P1"), dec("9"), dec("9"), {}});
    QCOMPARE(o.problem, Problem::AmountLocked);
    QCOMPARE(o.message, QStringLiteral("该配件已经发生过业务，不能期初建账！"));
    QCOMPARE(testing::dumpTables(s.db()), before);
    // Each warehouse on its own movements.
    QVERIFY(checkOpeningEntry(s.db(), QStringLiteral("分库"), QStringLiteral("P1")).ok());

    // A stock row whose opening movement is gone gets one.
    db::exec(s.db(), QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('分库','P1',7,3)"));
    // The stray row of 7 at 3 is overwritten by the entered 2 at 1.5, and the missing opening
    // movement is created. A note that is given is stored as it stands, while an empty one becomes
    // the default text.
    QVERIFY(saveOpeningStock(ctx, {QStringLiteral("分库"), QStringLiteral("P1"), dec("2"), dec("1.5"), QStringLiteral("期初建账(导入)")}).ok());
    QCOMPARE(stockRow(s.db(), QStringLiteral("P1"), QStringLiteral("分库")), QStringLiteral("2.0000@1.5000/2.0000"));
    QCOMPARE(openingRows(s.db(), QStringLiteral("P1"), QStringLiteral("分库")), QStringLiteral("1.5000 2.0000 1.5000 2.0000 期初建账(导入)"));
    QCOMPARE(testing::checkInvariants(s.db()), QStringList());
}

void TestParts::openingStockKilledMidway()
{
    testing::OpenSet s;
    const auto ctx = contextFor(s.db());
    add(ctx, part(QStringLiteral("P1")));
    // The child process opens the same database by this path, so its writes can be checked from
    // here through the parent's own connection.
    const QString path = s.db().databaseName();
    const QStringList before = testing::dumpTables(s.db());
    // The context is built from the connection handed in, not from ctx, because the save runs in
    // the child. A refusal is thrown as an error so that it cannot pass for a finished save.
    const auto save = [](const QSqlDatabase& db) {
        ledger::Context c = contextFor(db);
        if (!saveOpeningStock(c, {QStringLiteral("总库"), QStringLiteral("P1"), dec("3"), dec("2"), {}}).ok())
            throw db::DbError(QStringLiteral("refused"));
    };
    // The child is to die at the first insert into StockChange, in the middle of the save.
    QCOMPARE(testing::postInChild(path, {QStringLiteral("StockChange"), QStringLiteral("INSERT"), 1}, save), testing::ChildEnd::Killed);
    // Nothing of the interrupted save may remain visible, neither a stock row nor a movement.
    QCOMPARE(testing::dumpTables(s.db()), before);
    // With no kill point the same save runs to its end, which also shows that the killed attempt
    // left the database usable.
    QCOMPARE(testing::postInChild(path, {}, save), testing::ChildEnd::Finished);
    QCOMPARE(stockRow(s.db(), QStringLiteral("P1"), QStringLiteral("总库")), QStringLiteral("3.0000@2.0000/3.0000"));
}

// Supplies main() for this test program. The moc include after it is needed because a Q_OBJECT
// class is defined in a source file and not in a header.
QTEST_MAIN(TestParts)
#include "tst_parts.moc"
