// The Excel imports without widgets: the column map and the runner on sheets held in memory,
// the parts import from an .xlsx and an .xls workbook, and the opening-stock import row by row,
// with injected failures, a killed import and the stock invariants.
#include "core/ledger/StockLedger.h"
#include "masterdata/ImportRunner.h"
#include "masterdata/PartImport.h"
#include "masterdata/PartService.h"
#include "platform/Db.h"
#include "platform/excel/ExcelReader.h"
#include "StockFixtures.h"
#include "support/Books.h"
#include "support/TestSupport.h"

#include <QtTest>
#include <stdexcept>

using namespace masterdata;
using money::Fixed4;

using testing::failOn;
using testing::purchase;

namespace {

// A sheet in memory: row 1 is rows[0].
imports::Cells sheet(const QList<QStringList>& rows)
{
    // Rows and columns count from 1, and a cell outside the data reads as empty, which is how a
    // sheet comes to an end for the runner. The rows are captured by value, so the reader may
    // outlive the list it was made from.
    return [rows](int r, int c) { return r >= 1 && r <= rows.size() && c >= 1 && c <= rows[r - 1].size() ? rows[r - 1][c - 1] : QString(); };
}

ledger::Context contextFor(const QSqlDatabase& db)
{
    // A fixed clock and user make the booked rows predictable: 2026-12-14 09:30:15 gives the
    // movement id 20261214093015 and the Date_Time text that the tests compare.
    return testing::fixedContext(db, QDateTime(QDate(2026, 12, 14), QTime(9, 30, 15)), QStringLiteral("张三"));
}

QString fixed(const QVariant& v) { return Fixed4::fromVariant(v).toString(4); }

// "code|name|short|unit|type|model|brand|import|purchase1|retail|remark"
QString partRow(const QSqlDatabase& db, const QString& id)
{
    // A missing part gives an empty string, so comparing with QString() means "not in the
    // catalogue". The two prices go through fixed() and always show four decimals, whatever form
    // the database returns.
    QSqlQuery q = db::exec(db, QStringLiteral("select P_ID,P_Name,P_NameShort,P_Unit,P_Type,P_Specifications,P_Brand,P_Import,"
                                              "P_PurchasePrice1,P_RetailPrice,P_BZ from PartBasic where P_ID=:v0"),
                           {id});
    if (!q.next())
        return {};
    QStringList out;
    for (int i = 0; i < 8; ++i)
        out << q.value(i).toString();
    out << fixed(q.value(8)) << fixed(q.value(9)) << q.value(10).toString();
    return out.join(u'|');
}

// "qty@cost/begin" of the Stock row, and the kind-1 movements "Sl Dj Cb KC_sl Ztsm id user".
QString stockOf(const QSqlDatabase& db, const QString& id, const QString& ware)
{
    // Both queries are read to their end, so a duplicate Stock row or a second opening movement
    // would show up as an extra piece of the text. The Stock row comes first: section(';', 0, 0)
    // picks it when only the stock matters. P_ID is read back from the rows to show the letter
    // case in which it was stored.
    QSqlQuery q = db::exec(db, QStringLiteral("select Part_SL,Part_CB,Begin_SL,P_ID from Stock where P_ID=:v0 and W_Name=:v1"), {id, ware});
    QStringList out;
    while (q.next())
        out << QStringLiteral("%1@%2/%3 %4").arg(fixed(q.value(0)), fixed(q.value(1)), fixed(q.value(2)), q.value(3).toString());
    QSqlQuery m = db::exec(db, QStringLiteral("select Sl,Dj,Cb,KC_sl,Ztsm,id,U_Name,Date_Time,P_ID from StockChange "
                                              "where P_ID=:v0 and W_Name=:v1 and Zt=1"),
                           {id, ware});
    while (m.next())
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                   .arg(fixed(m.value(0)), fixed(m.value(1)), fixed(m.value(2)), fixed(m.value(3)), m.value(4).toString(),
                        m.value(5).toString(), m.value(6).toString(), m.value(7).toString(), m.value(8).toString());
    return out.join(u';');
}

void addPartRow(const QSqlDatabase& db, const QString& id)
{
    // The part gets the root class 00000001 and no prices or stock, so whatever else a test finds
    // on it was written by the import.
    db::exec(db, QStringLiteral("insert into PartBasic(P_ID,P_Name,P_Specifications) values(:v0,'旧配件','00000001')"), {id});
}

QStringList lines(const imports::Summary& s)
{
    // One text for each log entry: sheet row, name, ok or fail, reason. A success has an empty
    // reason, so its text ends in a space, as in "2 甲 ok ".
    QStringList out;
    for (const imports::LogEntry& e : s.log)
        out << QStringLiteral("%1 %2 %3 %4").arg(e.row).arg(e.name, e.ok ? QStringLiteral("ok") : QStringLiteral("fail"), e.reason);
    return out;
}

} // namespace

// Qt Test runs the slots in the order of their declaration, and the slot ending in _data supplies
// the rows for the one it is named after. Tests that need a database open an account set of their
// own, so none depends on what another has booked.
class TestImports : public QObject {
    Q_OBJECT
private slots:
    void titlesAndMapping();
    void runnerRowsProgressCancelAndErrors();
    void runnerStopsAtLastRow();
    void partsFromWorkbook_data();
    void partsFromWorkbook();
    void partRowFailureLeavesNothing();
    void partRowKilledMidway();
    void openingStockRows();
    void openingStockRowFailureInjected();
    void numberTextsOfCells();
};

void TestImports::titlesAndMapping()
{
    QStringList wide;
    for (int c = 1; c <= 60; ++c)
        wide << QStringLiteral("T%1").arg(c);
    // 60 titles are cut to 50 by default and to 30 when the caller gives that limit. In the next
    // case the first empty title ends the list, so "数量" in column 4 is not seen although it holds
    // text.
    QCOMPARE(imports::readTitles(sheet({wide})).size(), 50);
    QCOMPARE(imports::readTitles(sheet({wide}), 30).size(), 30);
    QCOMPARE(imports::readTitles(sheet({{"编码", "名称", "", "数量"}})), (QStringList{"编码", "名称"}));

    // Fields are numbered from 0 and columns from 1; column 0 means that the field is unmapped.
    imports::ColumnMap map({"配件编码", "配件名称", "品牌", "备注"});
    map.setTitles({"备注", "配件名称", "品牌 ", "配件编码", "配件编码"});
    QCOMPARE(map.column(0), 4); // the leftmost of two equal titles
    QCOMPARE(map.column(1), 2);
    QCOMPARE(map.column(2), 0); // a title with an extra space does not match
    QCOMPARE(map.column(3), 1);
    QCOMPARE(map.mappedTitle(1), QStringLiteral("配件名称"));

    // By hand a field can take any existing column, even one whose title did not match. The title
    // is given back as it stands in the sheet, with its space.
    map.map(2, 3);
    QCOMPARE(map.mappedTitle(2), QStringLiteral("品牌 "));
    // There are five titles, so column 6 clears the mapping to column 3 instead of keeping it.
    map.map(2, 6); // no such title
    QVERIFY(!map.isMapped(2));
    map.map(3, 0);
    QVERIFY(!map.isMapped(3));
    map.map(9, 1); // no such field: ignored
    QCOMPARE(map.column(9), 0);

    // A new workbook maps afresh: what matched before and is gone now is unmapped.
    map.map(2, 3);
    // Field 2 was mapped by hand just before, and it is cleared too: setTitles() starts from
    // nothing and does not keep the operator's choices.
    map.setTitles({"配件名称"});
    QCOMPARE(map.column(0), 0);
    QCOMPARE(map.column(1), 1);
    QCOMPARE(map.column(2), 0);
}

void TestImports::runnerRowsProgressCancelAndErrors()
{
    // The data is rows 2 to 5. The key of row 6 is only spaces, which counts as empty once trimmed
    // and ends the data, so row 7 is not reached although it is filled.
    const imports::Cells cells = sheet({{"编码", "名称"}, {"A1", "甲"}, {" A2 ", "乙"}, {"A3", "丙"}, {"A4", "丁"}, {"  ", "空"}, {"A6", "后"}});
    imports::ColumnMap map({"编码", "名称"});
    map.setTitles(imports::readTitles(cells));
    QCOMPARE(imports::dataRows(cells, map, 0), 4);

    // Each row once, with its trimmed key and untrimmed cells; a throwing row is logged and the import goes on.
    QStringList seen;
    QList<QPair<int, int>> progress;
    // Each row takes a different way out: row 2 succeeds, row 3 throws a database error, row 4
    // returns a reason and row 5 throws a plain exception. The runner has to turn the last three
    // into log entries of the same form.
    const auto import = [&](const imports::Row& row) -> imports::RowResult {
        seen << row.text(0) + u'/' + row.text(1);
        if (row.number() == 3)
            throw db::DbError(QStringLiteral("UNIQUE constraint failed"));
        if (row.number() == 4)
            return {row.text(1), QStringLiteral("坏了")};
        if (row.number() == 5)
            throw std::runtime_error("oops");
        return {row.text(1), {}};
    };
    // Progress is reported before each row and once more at the end, so four rows give five calls,
    // from 0 of 4 to 4 of 4. Returning true lets the run go on.
    imports::Summary s = imports::runImport(cells, map, 0, import, [&](int done, int total) {
        progress << qMakePair(done, total);
        return true;
    });
    QCOMPARE(seen, (QStringList{"A1/甲", " A2 /乙", "A3/丙", "A4/丁"}));
    QCOMPARE(progress, (QList<QPair<int, int>>{{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    // A row that throws has returned no name, so it is logged under its key, trimmed to "A2". The
    // rows that return a result are logged under the name they return, such as 丙.
    QCOMPARE(lines(s), (QStringList{"2 甲 ok ", "3 A2 fail UNIQUE constraint failed", "4 丙 fail 坏了", "5 A4 fail oops"}));
    QCOMPARE(s.total, 4);
    QCOMPARE(s.imported, 1);
    QCOMPARE(s.failed, 3);
    QVERIFY(!s.cancelled);

    // Cancelled before the third row: two rows done, the rest untouched.
    seen.clear();
    // The callback agrees at 0 and 1 rows done and refuses at 2, so the third row is not started.
    // The two finished rows keep their log entries.
    s = imports::runImport(cells, map, 0, import, [](int done, int) { return done < 2; });
    QVERIFY(s.cancelled);
    QCOMPARE(seen.size(), 2);
    QCOMPARE(s.log.size(), 2);

    // Without the key column nothing is read.
    map.map(0, 0);
    seen.clear();
    s = imports::runImport(cells, map, 0, import);
    QCOMPARE(s.total, 0);
    QVERIFY(seen.isEmpty());
}

void TestImports::runnerStopsAtLastRow()
{
    // A sheet that has no end, since each cell holds text. Only the runner's own limit can stop
    // the run, as no empty key ever turns up.
    const imports::Cells everywhere = [](int r, int c) { return r == 1 ? QStringLiteral("编码") : QStringLiteral("%1-%2").arg(r).arg(c); };
    imports::ColumnMap map({"编码"});
    map.setTitles({"编码"});
    int last = 0;
    const imports::Summary s = imports::runImport(everywhere, map, 0, [&](const imports::Row& row) {
        last = row.number();
        return imports::RowResult{};
    });
    // Row 1 holds the titles, so the last row read is kLastRow while the count of data rows is one
    // less.
    QCOMPARE(s.total, imports::kLastRow - 1);
    QCOMPARE(last, imports::kLastRow);
    // The rows after it, to the sheet's last, are told.
    QCOMPARE(s.unread, 1048576 - imports::kLastRow);
}

void TestImports::partsFromWorkbook_data()
{
    // The same test runs on both formats with one set of expected results, so the two readers have
    // to deliver the same cells.
    QTest::addColumn<QString>("file");
    QTest::newRow("xlsx") << QFINDTESTDATA("data/parts.xlsx");
    QTest::newRow("xls") << QFINDTESTDATA("data/parts.xls");
}

void TestImports::partsFromWorkbook()
{
    QFETCH(QString, file);
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    // Gives the model name a class to be found under: A001 comes out with model 00000002, while
    // A004, whose model is not known, falls back to 00000001.
    db::exec(db, QStringLiteral("insert into Part_Class(Father_Num,Child_Num,NoteName) values('00000001','00000002','奥迪A6')"));
    addPartRow(db, QStringLiteral("A002"));
    const ledger::Context ctx = contextFor(db);

    excel::Workbook book;
    QVERIFY2(book.open(file), qPrintable(book.errorText()));
    // The reader holds a reference to the workbook, so book must stay open and in scope for as
    // long as cells is used.
    const imports::Cells cells = [&book](int r, int c) { return book.cell(r, c); };
    imports::ColumnMap map(partImportFields());
    map.setTitles(imports::readTitles(cells));
    // Matching titles map themselves; "品牌 " has an extra space; fields without a title stay unmapped.
    QCOMPARE(map.column(PI_Code), 1);
    QCOMPARE(map.column(PI_Model), 4);
    QCOMPARE(map.column(PI_Brand), 0);
    QCOMPARE(map.column(PI_Import), 6);
    QCOMPARE(map.column(PI_Qty), 9);
    QCOMPARE(map.column(PI_Cost), 10);
    QCOMPARE(map.column(PI_Remark), 11);
    QVERIFY(!map.isMapped(PI_Type));
    QVERIFY(!map.isMapped(PI_Trade1));

    const imports::Summary s = imports::runImport(cells, map, PI_Code, [&](const imports::Row& row) {
        return importPartRow(ctx, row, QStringLiteral("一号库"));
    });
    // Stops at the first empty code (row 7), although row 8 holds data.
    QCOMPARE(lines(s), (QStringList{"2 刹车片 ok ", "3 机油滤芯 fail 第3行的配件编码“A002”已经存在", "4 火花塞 fail 是否进口的内容无效：是",
                                    "5 雨刮片 ok ", "6 空气滤芯 fail 库存数量不是数字：十个"}));
    QCOMPARE(partRow(db, "A001"), QStringLiteral("A001|刹车片|SCP|个||00000002||0|80.0000|120.5000|前轮"));
    // The refused duplicate leaves the existing part as it was; the import adds parts and does not
    // update them.
    QCOMPARE(partRow(db, "A002"), QStringLiteral("A002|旧配件||||00000001||0|0.0000|0.0000|"));
    QCOMPARE(partRow(db, "A003"), QString());
    // An empty price is 0; an unknown model goes under the root; "TRUE" is true.
    QCOMPARE(partRow(db, "A004"), QStringLiteral("A004|雨刮片|YGP|副||00000001||1|0.0000|0.0000|"));
    QCOMPARE(partRow(db, "A005"), QString());
    QCOMPARE(partRow(db, "A006"), QString());
    // The columns that the workbook does not fill get 0 or an empty text. Only hjwz stays NULL,
    // and it needs ifnull because in SQL joining a NULL makes the whole text NULL.
    QCOMPARE(db::scalar(db, QStringLiteral("select P_HandBook||'/'||P_BeginPage||'/'||P_EndPage||'/'||P_StopUse||'/'||P_Weight||'/'"
                                           "||P_P_Number||'/'||P_StockUp||'/'||P_StockDown||'/'||ifnull(hjwz,'null') "
                                           "from PartBasic where P_ID='A001'"))
                 .toString(),
             QStringLiteral("/0/0/0/0.0/0.0/0.0/0.0/null"));

    // Opening stock: 10 at 8.25; a quantity of 0 with an empty cost writes 0 at 0; a quantity
    // in words refuses its part.
    QCOMPARE(stockOf(db, "A001", "一号库"),
             QStringLiteral("10.0000@8.2500/10.0000 A001;10.0000 8.2500 8.2500 10.0000 期初建账 20261214093015 张三 2026-12-14 09:30:15 A001"));
    QCOMPARE(stockOf(db, "A004", "一号库"),
             QStringLiteral("0.0000@0.0000/0.0000 A004;0.0000 0.0000 0.0000 0.0000 期初建账 20261214093015 张三 2026-12-14 09:30:15 A004"));
    QCOMPARE(stockOf(db, "A005", "一号库"), QString());
    // One row each for A001 and A004. The refused parts left no stock behind, in this warehouse or
    // another.
    QCOMPARE(db::scalar(db, QStringLiteral("select count(*) from Stock")).toInt(), 2);
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

void TestImports::partRowFailureLeavesNothing()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    const ledger::Context ctx = contextFor(db);
    const imports::Cells cells = sheet({{"配件编码", "配件名称", "库存数量", "成本均价"}, {"B1", "甲", "3", "2"}, {"B2", "乙", "4", "1"}});
    imports::ColumnMap map(partImportFields());
    map.setTitles(imports::readTitles(cells));
    // The movement is the write that fails, at a point where the part and its stock may already be
    // written. The condition limits the failure to B1, so B2 shows that the next row still works
    // on the same connection.
    failOn(db, "insert", "StockChange", "new.P_ID='B1'");
    const imports::Summary s = imports::runImport(cells, map, PI_Code, [&](const imports::Row& row) {
        return importPartRow(ctx, row, QStringLiteral("一号库"));
    });
    QCOMPARE(lines(s), (QStringList{"2 甲 fail injected", "3 乙 ok "}));
    // The part is gone together with its stock: a row is one transaction and is undone as a whole,
    // while B2 in the row after it is kept.
    QCOMPARE(partRow(db, "B1"), QString());
    QCOMPARE(stockOf(db, "B1", "一号库"), QString());
    QCOMPARE(stockOf(db, "B2", "一号库").section(u';', 0, 0), QStringLiteral("4.0000@1.0000/4.0000 B2"));
    QCOMPARE(testing::checkInvariants(db), QStringList());

    // A quantity without a warehouse fails the row before anything is written.
    db::exec(db, QStringLiteral("drop trigger fail_it"));
    // B2 is in the catalogue by now, yet its reason is the missing warehouse and not the duplicate
    // code, so the warehouse is checked first.
    const imports::Summary noWare = imports::runImport(cells, map, PI_Code, [&](const imports::Row& row) {
        return importPartRow(ctx, row, QString());
    });
    QCOMPARE(lines(noWare), (QStringList{"2 甲 fail 导入的配件有库存数量，请选择存放仓库！", "3 乙 fail 导入的配件有库存数量，请选择存放仓库！"}));
    QCOMPARE(partRow(db, "B1"), QString());
}

// Runs the import of one row in a child process on the same database, once for each of the three
// tables the row writes to, and expects the child to end killed. The database then has to look as
// if the row had never been started.
void TestImports::partRowKilledMidway()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    const imports::Cells cells = sheet({{"配件编码", "配件名称", "库存数量", "成本均价"}, {"C1", "甲", "3", "2"}});
    imports::ColumnMap map(partImportFields());
    map.setTitles(imports::readTitles(cells));
    // Taken once for the three rounds: each has to leave the tables unchanged, so the next starts
    // from the same state.
    const QStringList before = testing::dumpTables(db);
    for (const char* table : {"PartBasic", "Stock", "StockChange"}) {
        const auto end = testing::postInChild(db.databaseName(), {QString::fromLatin1(table)}, [&](const QSqlDatabase& child) {
            // The context is built on the child's own connection, not on the parent's. Row 2 of
            // the sheet is handed over directly, without the runner, which would catch an
            // exception and log it.
            const imports::RowResult r = importPartRow(contextFor(child), imports::Row(cells, map, 2), QStringLiteral("一号库"));
            // An ordinary refusal becomes an exception, so that it cannot pass unnoticed for an
            // import that did its work.
            if (!r.failure.isEmpty())
                throw std::runtime_error(r.failure.toStdString());
        });
        QCOMPARE(end, testing::ChildEnd::Killed);
        QCOMPARE(testing::dumpTables(db), before);
    }
}

void TestImports::openingStockRows()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    const ledger::Context ctx = contextFor(db);
    for (const char* id : {"P-1", "P-2", "P-3", "P-4", "P-5"})
        addPartRow(db, QString::fromLatin1(id));
    // P-3 has a movement in the warehouse of the import, which rules out opening stock for it
    // there.
    purchase(ctx, QStringLiteral("P-3"), QStringLiteral("一号库"));
    purchase(ctx, QStringLiteral("P-5"), QStringLiteral("二号库")); // business elsewhere does not freeze this warehouse

    // The rows cover, in order: a code with spaces and in the wrong case, empty figures, a part
    // already in business, an unknown code, a quantity in words, a cost in words, and the same
    // part again with good figures.
    const imports::Cells cells = sheet({{"编码", "数量", "成本"},
                                        {" p-1 ", "3", "2.5"},
                                        {"P-2", "", ""},
                                        {"P-3", "1", "1"},
                                        {"X-9", "1", "1"},
                                        {"P-4", "五", "1"},
                                        {"P-5", "2.5", "abc"},
                                        {"P-5", "7", "1.25"}});
    imports::ColumnMap map(openingImportFields());
    map.setTitles(imports::readTitles(cells));
    // The columns are set by hand, so the test does not depend on whether these short titles match
    // the names of the fields.
    map.map(QI_Code, 1);
    map.map(QI_Qty, 2);
    map.map(QI_Cost, 3);
    const auto run = [&] {
        return imports::runImport(cells, map, QI_Code, [&](const imports::Row& row) { return importOpeningRow(ctx, row, QStringLiteral("一号库")); });
    };
    imports::Summary s = run();
    // " p-1 " is logged as P-1. P-5 fails in row 7 because of its cost and succeeds in row 8, so a
    // refused row leaves nothing that would block a later one for the same part.
    QCOMPARE(lines(s), (QStringList{"2 P-1 ok ", "3 P-2 ok ", "4 P-3 fail 该配件已经发生过业务，不能期初建账！", "5 X-9 fail 配件编码不存在！",
                                    "6 P-4 fail 期初数量不是数字：五", "7 P-5 fail 期初成本不是数字：abc", "8 P-5 ok "}));
    // The catalogue's letter case; empty cells count 0.
    QCOMPARE(stockOf(db, "P-1", "一号库"),
             QStringLiteral("3.0000@2.5000/3.0000 P-1;3.0000 2.5000 2.5000 3.0000 期初建账(导入) 20261214093015 张三 2026-12-14 09:30:15 P-1"));
    QCOMPARE(stockOf(db, "P-2", "一号库").section(u';', 0, 0), QStringLiteral("0.0000@0.0000/0.0000 P-2"));
    // The refused row did not touch the stock from the purchase: still 2 at 10, with an opening
    // quantity of 0.
    QCOMPARE(stockOf(db, "P-3", "一号库").section(u';', 0, 0), QStringLiteral("2.0000@10.0000/0.0000 P-3"));
    QCOMPARE(stockOf(db, "P-4", "一号库"), QString());
    QCOMPARE(stockOf(db, "P-5", "一号库").section(u';', 0, 0), QStringLiteral("7.0000@1.2500/7.0000 P-5"));
    QCOMPARE(db::scalar(db, QStringLiteral("select count(*) from StockChange where P_ID='X-9'")).toInt(), 0);

    // A second run with other figures replaces them: one Stock row and one opening movement each.
    const imports::Cells again = sheet({{"编码", "数量"}, {"P-1", "4"}, {"P-5", "1"}});
    map.setTitles(imports::readTitles(again));
    map.map(QI_Code, 1);
    map.map(QI_Qty, 2);
    s = imports::runImport(again, map, QI_Code, [&](const imports::Row& row) { return importOpeningRow(ctx, row, QStringLiteral("一号库")); });
    QCOMPARE(s.imported, 2);
    QCOMPARE(stockOf(db, "P-1", "一号库"),
             QStringLiteral("4.0000@0.0000/4.0000 P-1;4.0000 0.0000 0.0000 4.0000 期初建账(导入) 20261214093015 张三 2026-12-14 09:30:15 P-1"));
    // The counts show that P-5 was replaced and not added to: the 7 of the first run are gone
    // along with their movement.
    QCOMPARE(db::scalar(db, QStringLiteral("select count(*) from Stock where P_ID='P-5' and W_Name='一号库'")).toInt(), 1);
    QCOMPARE(db::scalar(db, QStringLiteral("select count(*) from StockChange where P_ID='P-5' and W_Name='一号库' and Zt=1")).toInt(), 1);
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

void TestImports::numberTextsOfCells()
{
    // The typed or imported number texts as quantity cells of the opening-stock import: the
    // stock each books, or its row's reason.
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    const ledger::Context ctx = contextFor(db);
    // A comma counts only as a thousands separator, so "1,500.00" is 1500 but "1,5" is no number.
    // "1.5e-4" is 0.00015 and rounds to 0.0002 at four decimals. Full-width digits are read like
    // plain ones. A number too large for the field gets its own reason, different from a text that
    // is no number.
    const QList<QStringList> cases{{"1,5", "fail 期初数量不是数字：1,5"},
                                   {"1,500.00", "1500.0000"},
                                   {"1.5e-4", "0.0002"},
                                   {"１２", "12.0000"},
                                   {"1e300", "fail 期初数量超出范围：1e300"},
                                   {"99999999999.9999", "fail 期初数量超出范围：99999999999.9999"},
                                   {"--1", "fail 期初数量不是数字：--1"},
                                   {"", "0.0000"}};
    QList<QStringList> rows{{"编码", "数量"}};
    // Each case gets a part of its own, N-0 to N-7, so that one quantity cannot replace another
    // and log entry i belongs to case i.
    for (int i = 0; i < cases.size(); ++i) {
        addPartRow(db, QStringLiteral("N-%1").arg(i));
        rows << QStringList{QStringLiteral("N-%1").arg(i), cases[i][0]};
    }
    imports::ColumnMap map(openingImportFields());
    map.setTitles(imports::readTitles(sheet(rows)));
    map.map(QI_Code, 1);
    map.map(QI_Qty, 2);
    const imports::Summary s = imports::runImport(sheet(rows), map, QI_Code, [&](const imports::Row& row) {
        return importOpeningRow(ctx, row, QStringLiteral("一号库"));
    });
    // Checked before the log is read by index: a run that stopped early would not have an entry
    // for each case.
    QCOMPARE(s.total, int(cases.size()));
    for (int i = 0; i < cases.size(); ++i) {
        const imports::LogEntry& e = s.log.at(i);
        // On success the logged name is the part's code. Looking the stock up by the code alone is
        // enough, as each part has stock in one warehouse only.
        const QString got = e.ok ? fixed(db::scalar(db, QStringLiteral("select Part_SL from Stock where P_ID=:v0"), {e.name}))
                                 : QStringLiteral("fail ") + e.reason;
        QVERIFY2(got == cases[i][1], qPrintable(cases[i][0] + QStringLiteral(" gave ") + got));
    }

    // The parts import refuses a quantity or price out of range or in words with the row's
    // reason, instead of adding the part without its opening stock or at a price of 0.
    const imports::Cells parts = sheet({{"配件编码", "配件名称", "零售价格", "库存数量"},
                                        {"Q1", "甲", "", "1e300"},
                                        {"Q2", "乙", "１,０００", "99999999999.9999"},
                                        {"Q3", "丙", "1e11", "2"},
                                        {"Q4", "丁", "1,5", "十"}});
    imports::ColumnMap partMap(partImportFields());
    partMap.setTitles(imports::readTitles(parts));
    const imports::Summary p = imports::runImport(parts, partMap, PI_Code, [&](const imports::Row& row) {
        return importPartRow(ctx, row, QStringLiteral("一号库"));
    });
    QCOMPARE(lines(p), (QStringList{"2 甲 fail 库存数量超出范围：1e300", "3 乙 fail 库存数量超出范围：99999999999.9999",
                                    "4 丙 fail 零售价格超出范围：1e11", "5 丁 fail 零售价格不是数字：1,5"}));
    // No part was added, not even Q3, whose quantity was good.
    QCOMPARE(db::scalar(db, QStringLiteral("select count(*) from PartBasic where P_ID like 'Q%'")).toInt(), 0);
    QCOMPARE(stockOf(db, "Q4", "一号库"), QString());
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

void TestImports::openingStockRowFailureInjected()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    const ledger::Context ctx = contextFor(db);
    addPartRow(db, QStringLiteral("Q1"));
    addPartRow(db, QStringLiteral("Q2"));
    // Fails the opening movement of Q1 alone; Q2 in the next row has to go through as usual.
    failOn(db, "insert", "StockChange", "new.P_ID='Q1'");
    const imports::Cells cells = sheet({{"编码", "数量"}, {"Q1", "3"}, {"Q2", "4"}});
    imports::ColumnMap map(openingImportFields());
    map.setTitles(imports::readTitles(cells));
    map.map(QI_Code, 1);
    map.map(QI_Qty, 2);
    const imports::Summary s =
        imports::runImport(cells, map, QI_Code, [&](const imports::Row& row) { return importOpeningRow(ctx, row, QStringLiteral("一号库")); });
    QCOMPARE(lines(s), (QStringList{"2 Q1 fail injected", "3 Q2 ok "}));
    // The Stock row written before the failing movement went with it.
    QCOMPARE(stockOf(db, "Q1", "一号库"), QString());
    QCOMPARE(testing::checkInvariants(db), QStringList());
}

QTEST_MAIN(TestImports)
#include "tst_imports.moc"
