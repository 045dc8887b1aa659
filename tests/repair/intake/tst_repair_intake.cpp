// The repair intake services on a real account set: repair items (next code, keys without
// letter case and blanks, widths, usage before deleting), the category and fault lists, the
// labour lines of the item picker, the mechanic search, and the repair item import from an
// .xlsx and an .xls workbook with hostile rows and an injected failure.
#include "core/DataModule.h"
#include "masterdata/EmployeeService.h"
#include "masterdata/ImportRunner.h"
#include "platform/Db.h"
#include "platform/NumberText.h"
#include "platform/excel/ExcelReader.h"
#include "repair/intake/LabourLines.h"
#include "repair/intake/RepairItemImport.h"
#include "repair/intake/RepairItems.h"
#include "repair/intake/RepairLists.h"
#include "support/Books.h"
#include "support/TestSupport.h"

#include <QtTest>

using namespace repairintake;
using money::Fixed4;

namespace {

// Going through text keeps decimals such as 0.9 or 12.5 from being written as floating point
// literals anywhere in the tests.
Fixed4 num(const char* text) { return Fixed4::fromString(QString::fromUtf8(text)); }

// A query without a row gives an invalid variant, and toInt() turns that into 0, so use this only
// where "no row" and 0 may mean the same.
int count(const QSqlDatabase& db, const QString& sql, const QVariantList& args = {}) { return db::scalar(db, sql, args).toInt(); }

// Leaves commission, remark and the adding flag at the defaults of RepairItemInput. The default
// flag means a new item, so saving a code that exists is refused unless the caller sets adding to
// false.
RepairItemInput item(const QString& code, const QString& name, const char* hours = "1", const char* fee = "0")
{
    RepairItemInput in;
    in.code = code;
    in.name = name;
    in.hours = num(hours);
    in.fee = num(fee);
    return in;
}

// The update has no where clause, so it switches every row of Sys_Setup; the flag is bound as 1 or
// 0.
void numbering(const QSqlDatabase& db, bool on) { db::exec(db, QStringLiteral("update Sys_Setup set SPid=:v0"), {int(on)}); }

// "code|name|short|hours|fee|commission|remark" of the item.
QString itemRow(const QSqlDatabase& db, const QString& code)
{
    // The code is compared with a plain "=", so callers pass it in its stored form. That is what
    // makes a lookup of "00007" prove that " 00007 " was trimmed on saving. Amounts go through
    // Fixed4 to two decimals, so the expected text does not depend on how the column hands back
    // its numbers.
    QSqlQuery q = db::exec(db, QStringLiteral("select R_ID,R_Name,R_NameShort,Man_Haur,R_Expense,R_FetchMoney,R_BZ from RepairBasic "
                                              "where R_ID=:v0"),
                           {code});
    if (!q.next())
        return {};
    return QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                       Fixed4::fromVariant(q.value(3)).toString(2), Fixed4::fromVariant(q.value(4)).toString(2),
                       Fixed4::fromVariant(q.value(5)).toString(2), q.value(6).toString()}
        .join(u'|');
}

} // namespace

// Qt Test runs the private slots in the order of declaration and feeds a slot from its namesake
// ending in _data. Every test that touches the database opens its own OpenSet, so none relies on
// rows left by another.
class TestRepairIntake : public QObject {
    Q_OBJECT
private slots:
    void nextCode_data();
    void nextCode();
    void itemsSavedWithKeysAndWidths();
    void deletionFollowsMovementsOnly();
    void searchByCodeNameAndShortName();
    void lookupLists();
    void labourLines();
    void mechanicSearch();
    void importFromWorkbook_data();
    void importFromWorkbook();
    void importRowFailureInjected();
};

void TestRepairIntake::nextCode_data()
{
    // The column names and types here must match the QFETCH calls in nextCode(), otherwise the
    // fetch fails at run time.
    QTest::addColumn<bool>("on");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << true << QStringList{} << QStringLiteral("00001");
    // A12 is passed over and the number 7 gives 8, padded with zeros to five digits.
    QTest::newRow("digits and a letter code") << true << QStringList{"00007", "A12"} << QStringLiteral("00008");
    QTest::newRow("digits then letters") << true << QStringList{"00041", "12B"} << QStringLiteral("00042");
    // Five digits are a minimum width, not a limit: 99999 + 1 is proposed with six digits rather
    // than cut or wrapped.
    QTest::newRow("beyond five digits") << true << QStringList{"99999"} << QStringLiteral("100000");
    // With numbering off the proposal is empty even though 00007 would lead to 00008. QCOMPARE
    // treats a null and an empty QString as equal.
    QTest::newRow("numbering off") << false << QStringList{"00007"} << QString();
}

void TestRepairIntake::nextCode()
{
    QFETCH(bool, on);
    QFETCH(QStringList, codes);
    QFETCH(QString, expected);
    // Opened anew for each data row; the "empty" row counts on there being no items yet.
    testing::OpenSet s;
    numbering(s.db(), on);
    for (const QString& c : codes)
        QVERIFY(saveRepairItem(s.db(), item(c, QStringLiteral("项目"))).ok());
    QCOMPARE(proposeItemCode(s.db()), expected);
}

void TestRepairIntake::itemsSavedWithKeysAndWidths()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    // Code, name and remark all carry outer blanks. The row read back shows that code and name are
    // trimmed while the remark keeps its blanks, and that the short name GHJY comes from the
    // pinyin initials of 更换机油.
    RepairItemInput in = item(QStringLiteral(" 00007 "), QStringLiteral(" 更换机油 "), "3", "40");
    in.commission = num("12.5");
    in.remark = QStringLiteral(" 常规 ");
    QVERIFY(saveRepairItem(db, in).ok());
    QCOMPARE(itemRow(db, QStringLiteral("00007")), QStringLiteral("00007|更换机油|GHJY|3.00|40.00|12.50| 常规 "));
    // Hours times the fee per hour: 3 * 40 = 120.00.
    QCOMPARE(standardAmount(num("3"), num("40")).toString(2), QStringLiteral("120.00"));
    QVERIFY(saveRepairItem(db, item(QStringLiteral("A12"), QStringLiteral("四轮定位"))).ok());

    // Problem and message are both compared, so a right refusal with the wrong text, or the
    // reverse, still fails.
    struct Case {
        RepairItemInput input;
        ItemProblem problem;
        QString message;
    };
    const QString dup = QStringLiteral("该维修代码已经存在，请重新输入！");
    const QString hours = QStringLiteral("标准工时必须是0到999999999之间的整数，请重新输入！");
    // Takes its input by value, so the item passed in stays an add. With adding false the existing
    // code 00007 is no duplicate, and the refusal has to come from the amounts instead.
    const auto modified = [](RepairItemInput in) {
        in.adding = false;
        return in;
    };
    // Duplicates are tried as the same text, with outer blanks and a tab, and in the other letter
    // case. The lengths lie one past the limit (51 for 50, 101 for 100), and so does 1000000000
    // hours. The entries wrapped in modified() show that changing an item passes the same amount
    // checks as adding one.
    const QList<Case> refused{
        {item(QStringLiteral("00007"), QStringLiteral("另一个")), ItemProblem::DuplicateCode, dup},
        {item(QStringLiteral("  00007\t"), QStringLiteral("另一个")), ItemProblem::DuplicateCode, dup},
        {item(QStringLiteral("a12"), QStringLiteral("另一个")), ItemProblem::DuplicateCode, dup},
        {item(QStringLiteral("  "), QStringLiteral("名称")), ItemProblem::EmptyCode, QStringLiteral("维修代码不能为空，请重新输入！")},
        {item(QStringLiteral("B1"), QStringLiteral("  ")), ItemProblem::EmptyName, QStringLiteral("维修名称不能为空，请重新输入！")},
        {item(QString(51, u'C'), QStringLiteral("名称")), ItemProblem::CodeTooLong, QStringLiteral("维修代码不能超过50个字符，请重新输入！")},
        {item(QStringLiteral("B2"), QString(101, u'修')), ItemProblem::NameTooLong, QStringLiteral("维修名称不能超过100个字符，请重新输入！")},
        // The hours box takes whole numbers of up to nine digits.
        {item(QStringLiteral("B6"), QStringLiteral("名称"), "-5"), ItemProblem::BadHours, hours},
        {item(QStringLiteral("B6"), QStringLiteral("名称"), "1.5"), ItemProblem::BadHours, hours},
        {item(QStringLiteral("B6"), QStringLiteral("名称"), "1000000000"), ItemProblem::BadHours, hours},
        {modified(item(QStringLiteral("00007"), QStringLiteral("更换机油"), "-5")), ItemProblem::BadHours, hours},
        // Fee and commission are not below zero.
        {item(QStringLiteral("B9"), QStringLiteral("名称"), "1", "-80"), ItemProblem::NegativeFee,
         QStringLiteral("每工时收费不能为负数，请重新输入！")},
        {modified(item(QStringLiteral("00007"), QStringLiteral("更换机油"), "3", "-0.01")), ItemProblem::NegativeFee,
         QStringLiteral("每工时收费不能为负数，请重新输入！")},
        {[&] {
             // item() has no parameter for the commission, so this entry is built by a lambda that
             // is called on the spot.
             RepairItemInput in = item(QStringLiteral("B9"), QStringLiteral("名称"));
             in.commission = num("-1");
             return in;
         }(),
         ItemProblem::NegativeCommission, QStringLiteral("提成金额不能为负数，请重新输入！")},
    };
    for (const Case& c : refused) {
        const ItemOutcome o = saveRepairItem(db, c.input);
        QCOMPARE(o.problem, c.problem);
        QCOMPARE(o.message, c.message);
    }
    RepairItemInput huge = item(QStringLiteral("B3"), QStringLiteral("名称"));
    // The fee equals kEntryLimit itself and is still refused, so the limit is the first value out
    // of range.
    huge.fee = Fixed4::fromInt(money::kEntryLimit);
    QCOMPARE(saveRepairItem(db, huge).message, QStringLiteral("标准工时、每工时收费或提成金额超出范围，请重新输入！"));
    RepairItemInput longRemark = item(QStringLiteral("B4"), QStringLiteral("名称"));
    longRemark.remark = QString(201, u'x');
    QCOMPARE(saveRepairItem(db, longRemark).problem, ItemProblem::RemarkTooLong);
    // 200 Chinese characters fit where 201 Latin letters did not, so the width counts characters
    // and not encoded bytes.
    longRemark.remark = QString(200, u'注'); // exactly the width
    QVERIFY(saveRepairItem(db, longRemark).ok());
    // 00007, A12 and B4 are the three rows; none of the refused inputs may have stored anything.
    QCOMPARE(count(db, QStringLiteral("select count(*) from RepairBasic")), 3);
    // The refused changes to 00007 and the refused duplicates must leave this row exactly as it
    // was first saved.
    QCOMPARE(itemRow(db, QStringLiteral("00007")), QStringLiteral("00007|更换机油|GHJY|3.00|40.00|12.50| 常规 "));
    // The two ends of the range for hours, 999999999 and 0, are both accepted.
    QVERIFY(saveRepairItem(db, item(QStringLiteral("B7"), QStringLiteral("名称"), "999999999")).ok());
    QVERIFY(saveRepairItem(db, item(QStringLiteral("B8"), QStringLiteral("名称"), "0")).ok());

    // Modifying rewrites everything but the code, the short name from the new name.
    RepairItemInput change = item(QStringLiteral("00007"), QStringLiteral("机油保养"), "2", "55.5");
    // The input replaces the row as a whole and is not merged with it. Commission and remark are
    // not set here, so the stored 12.50 becomes 0.00 and the old remark is emptied.
    change.adding = false;
    QVERIFY(saveRepairItem(db, change).ok());
    QCOMPARE(itemRow(db, QStringLiteral("00007")), QStringLiteral("00007|机油保养|JYBY|2.00|55.50|0.00|"));
}

void TestRepairIntake::deletionFollowsMovementsOnly()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    for (const char* code : {"L1", "P1", "E1"})
        QVERIFY(saveRepairItem(db, item(QString::fromLatin1(code), QStringLiteral("项目"))).ok());
    // L1 on a posted labour line, P1 the code of a part with movements, E1 only in an
    // estimate, a dispatch sheet and a draft.
    db::exec(db, QStringLiteral("insert into StockChange(id,P_ID,Zt,wx_zt,Sl) values('WX1','l1',6,1,1)"));
    // This movement has wx_zt 0, unlike the labour line above, and still blocks the item: the code
    // alone decides.
    db::exec(db, QStringLiteral("insert into StockChange(id,P_ID,Zt,wx_zt,Sl) values('RK1','P1',2,0,5)"));
    db::exec(db, QStringLiteral("insert into Quotations(id,P_ID) values('GJ1','E1')"));
    db::exec(db, QStringLiteral("insert into Pgd(id,P_ID) values('PG1','E1')"));
    db::exec(db, QStringLiteral("insert into TempSheet(id,P_ID,wx_zt) values('T-1','E1',1)"));
    for (const char* code : {"L1", "P1"}) {
        const masterdata::Outcome o = deleteRepairItem(db, QString::fromLatin1(code));
        QCOMPARE(o.problem, masterdata::Problem::InUse);
        QCOMPARE(o.message, QStringLiteral("该维修项目已经发生过业务，不能删除！"));
    }
    // Asking first must not change anything; the deletion after it still has to find the item and
    // succeed.
    QVERIFY(repairItemDeletable(db, QStringLiteral("E1")).ok());
    QVERIFY(deleteRepairItem(db, QStringLiteral("E1")).ok());
    QCOMPARE(count(db, QStringLiteral("select count(*) from RepairBasic")), 2);
    // The estimate keeps its line with code E1 after the item itself is gone.
    QCOMPARE(count(db, QStringLiteral("select count(*) from Quotations where P_ID='E1'")), 1);
}

void TestRepairIntake::searchByCodeNameAndShortName()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    QVERIFY(saveRepairItem(db, item(QStringLiteral("00001"), QStringLiteral("更换机油"))).ok());
    QVERIFY(saveRepairItem(db, item(QStringLiteral("A_1"), QStringLiteral("四轮定位"))).ok());
    QVERIFY(saveRepairItem(db, item(QStringLiteral("A21"), QStringLiteral("100%检测"))).ok());
    // Runs the search the way a caller does: the service returns SQL without an order and its
    // bound arguments, and the order by is appended here so that the results can be compared as a
    // list.
    const auto codes = [&](const QString& text) {
        const masterdata::SearchQuery q = itemPickerSearch(text);
        QSqlQuery r = db::exec(db, q.sql + QStringLiteral(" order by R_ID"), q.args);
        QStringList out;
        while (r.next())
            out << r.value(0).toString();
        return out;
    };
    // An empty text finds every item. A21 comes before A_1 because "2" sorts ahead of "_" by
    // character code.
    QCOMPARE(codes({}), (QStringList{"00001", "A21", "A_1"}));
    // Lower case input matches the stored short name GHJY.
    QCOMPARE(codes(QStringLiteral("ghjy")), QStringList{"00001"});
    QCOMPARE(codes(QStringLiteral("定位")), QStringList{"A_1"});
    QCOMPARE(codes(QStringLiteral("A_")), QStringList{"A_1"}); // "_" taken literally
    // As a wildcard "%" would return all three items; taken as text it matches only the name
    // 100%检测.
    QCOMPARE(codes(QStringLiteral("%")), QStringList{"A21"});
    // The quote is part of the text searched for. If it ended the string in the statement, "or
    // 1=1" would return every item.
    QCOMPARE(codes(QStringLiteral("' or 1=1 --")), QStringList{});
}

void TestRepairIntake::lookupLists()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    QString stored;
    // The fifth argument is the old text, empty when adding; the last one receives the text as
    // stored, here without its outer blanks.
    QVERIFY(saveLookupEntry(db, LookupKind::Category, true, QStringLiteral(" 小修 "), {}, &stored).ok());
    QCOMPARE(stored, QStringLiteral("小修"));
    QCOMPARE(lookupEntries(db, LookupKind::Category), QStringList{"小修"});
    QCOMPARE(saveLookupEntry(db, LookupKind::Category, true, QStringLiteral("小修"), {}).message,
             QStringLiteral("该维修类别已经存在，请重新输入！"));
    QCOMPARE(saveLookupEntry(db, LookupKind::Category, true, QStringLiteral("   "), {}).message, QStringLiteral("维修类别不能为空"));
    QCOMPARE(saveLookupEntry(db, LookupKind::Category, true, QString(101, u'类'), {}).message,
             QStringLiteral("维修类别不能超过100个字符，请重新输入！"));
    // The two lists have different widths: 250 characters for a fault, 100 for a category.
    QVERIFY(saveLookupEntry(db, LookupKind::Fault, true, QString(250, u'障'), {}).ok());
    QCOMPARE(saveLookupEntry(db, LookupKind::Fault, true, QString(251, u'障'), {}).message,
             QStringLiteral("故障描述不能超过250个字符，请重新输入！"));

    // Changing: unchanged succeeds, onto another entry is refused, a rename leaves documents alone.
    QVERIFY(saveLookupEntry(db, LookupKind::Category, true, QStringLiteral("大修"), {}).ok());
    // Saving an entry under its own text must not count as a duplicate of itself.
    QVERIFY(saveLookupEntry(db, LookupKind::Category, false, QStringLiteral("小修"), QStringLiteral("小修")).ok());
    // The text is trimmed before the comparison, so " 大修" collides with 大修.
    QCOMPARE(saveLookupEntry(db, LookupKind::Category, false, QStringLiteral(" 大修"), QStringLiteral("小修")).problem,
             masterdata::Problem::DuplicateName);
    db::exec(db, QStringLiteral("insert into Quotations(id,wxlb) values('GJ1','小修')"));
    QVERIFY(saveLookupEntry(db, LookupKind::Category, false, QStringLiteral("快修"), QStringLiteral("小修")).ok());
    // The renamed entry is still listed ahead of 大修, which was added after it.
    QCOMPARE(lookupEntries(db, LookupKind::Category), (QStringList{"快修", "大修"}));
    QCOMPARE(db::scalar(db, QStringLiteral("select wxlb from Quotations")).toString(), QStringLiteral("小修"));

    // Deleting: a used text goes; an entry that is not there deletes nothing.
    deleteLookupEntry(db, LookupKind::Category, QStringLiteral("快修"));
    // An empty text matches no entry, so 大修 must survive this call.
    deleteLookupEntry(db, LookupKind::Category, QString());
    QCOMPARE(lookupEntries(db, LookupKind::Category), QStringList{"大修"});
}

void TestRepairIntake::labourLines()
{
    // The rate as a line holds it.
    struct RateCase {
        const char* rate;
        const char* held; // nullptr: refused
    };
    // A rate above 1 is not refused but held as 1, so 1.2 becomes 1.0000; zero and anything below
    // is refused with a message.
    for (const RateCase& c : {RateCase{"0.9", "0.9000"}, RateCase{"1", "1.0000"}, RateCase{"1.2", "1.0000"}, RateCase{"0", nullptr},
                              RateCase{"-0.5", nullptr}}) {
        const RateReading r = labourRate(num(c.rate));
        QCOMPARE(r.ok(), c.held != nullptr);
        if (c.held)
            QCOMPARE(r.rate.toString(4), QString::fromLatin1(c.held));
        else
            QCOMPARE(r.problem, QStringLiteral("折扣率必须大于0，请重新输入！"));
    }

    LabourLines lines;
    // add() takes the fee before the hours and returns an empty string on success, otherwise the
    // message. The amount is 40 * 3 * 0.9 = 108.00.
    QVERIFY(lines.add(QStringLiteral("00001"), QStringLiteral("更换机油"), num("40"), num("3"), num("0.9")).isEmpty());
    // The same code may be chosen twice and makes a line of its own; its rate of 1.2 is held as 1,
    // which gives 40 * 1 * 1 = 40.00.
    QVERIFY(lines.add(QStringLiteral("00001"), QStringLiteral("更换机油"), num("40"), num("1"), num("1.2")).isEmpty());
    QCOMPARE(lines.add(QStringLiteral("00002"), QStringLiteral("x"), num("40"), num("1"), num("0")),
             QStringLiteral("折扣率必须大于0，请重新输入！"));
    // The line with rate 0 was refused and must not have been appended.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.lines().at(0).ze.toString(2), QStringLiteral("108.00"));
    QCOMPARE(lines.lines().at(1).dzl.toString(3), QStringLiteral("1.000"));
    QCOMPARE(lines.lines().at(1).ze.toString(2), QStringLiteral("40.00"));

    // Edits of the chosen-lines grid: each keeps the amount in step, a refused one changes nothing.
    QVERIFY(lines.edit(1, LabourLines::Rate, QStringLiteral("1.2")).isEmpty());
    QCOMPARE(lines.lines().at(1).dzl.toString(3), QStringLiteral("1.000"));
    // Hours on a line may be fractions, although the hours of a repair item must be whole: 40 *
    // 2.5 * 1 = 100.00.
    QVERIFY(lines.edit(1, LabourLines::Hours, QStringLiteral("2.5")).isEmpty());
    QCOMPARE(lines.lines().at(1).ze.toString(2), QStringLiteral("100.00"));
    QCOMPARE(lines.edit(1, LabourLines::Rate, QStringLiteral("0")), QStringLiteral("折扣率必须大于0，请重新输入！"));
    QCOMPARE(lines.edit(1, LabourLines::Fee, QStringLiteral("四十")), QStringLiteral("每工时收费不是数字：四十"));
    QVERIFY(lines.edit(1, LabourLines::Remark, QStringLiteral("客户自带机油")).isEmpty());
    // Checked after the refused rate and the refused fee, so both must still show the values from
    // before.
    QCOMPARE(lines.lines().at(1).dzl.toString(3), QStringLiteral("1.000"));
    QCOMPARE(lines.lines().at(1).dj.toString(2), QStringLiteral("40.00"));
    QCOMPARE(lines.lines().at(1).bz, QStringLiteral("客户自带机油"));
    // 3 + 2.5 hours make 5.50, and 108.00 + 100.00 make 208.00.
    QCOMPARE(lines.totalHours().toString(2), QStringLiteral("5.50"));
    QCOMPARE(lines.totalAmount().toString(2), QStringLiteral("208.00"));
    // Removing shifts the later lines down, so the line edited above is now at index 0, and the
    // total follows at once.
    lines.remove(0);
    QCOMPARE(lines.totalAmount().toString(2), QStringLiteral("100.00"));
}

void TestRepairIntake::mechanicSearch()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    struct Person {
        const char* code;
        const char* name;
        bool repair;
        bool stopped;
    };
    // 02 does no repair work and 03 does but has stopped, so each of the two filters has a person
    // to leave out.
    for (const Person& p : {Person{"01", "张师傅", true, false}, Person{"02", "李销售", false, false}, Person{"03", "王师傅", true, true},
                            Person{"04", "赵学徒", true, false}}) {
        masterdata::EmployeeInput e;
        e.code = QString::fromLatin1(p.code);
        e.name = QString::fromUtf8(p.name);
        e.repair = p.repair;
        e.stopped = p.stopped;
        QVERIFY(masterdata::saveEmployee(db, e).ok());
    }
    const auto names = [&](const QString& text, bool repairOnly) {
        // The namespace is needed: inside this class the plain name finds the test slot of the
        // same name, not the service.
        const masterdata::SearchQuery q = repairintake::mechanicSearch(text, repairOnly);
        QSqlQuery r = db::exec(db, q.sql + QStringLiteral(" order by Personnel_id"), q.args);
        QStringList out;
        while (r.next())
            out << r.value(1).toString();
        return out;
    };
    QCOMPARE(names({}, true), (QStringList{"张师傅", "赵学徒"}));
    // Dropping the repair filter brings in 02, but 03 stays out because stopped employees are left
    // out either way.
    QCOMPARE(names({}, false), (QStringList{"张师傅", "李销售", "赵学徒"}));
    // The text is trimmed and matched against the initials without letter case: zsf finds 张师傅.
    QCOMPARE(names(QStringLiteral(" zsf "), true), QStringList{"张师傅"});
    // 王师傅 contains the text too and is missing only because he has stopped.
    QCOMPARE(names(QStringLiteral("师傅"), false), QStringList{"张师傅"});
}

void TestRepairIntake::importFromWorkbook_data()
{
    // Both formats run against one set of expectations, so the two workbooks must be kept alike in
    // content, row by row.
    QTest::addColumn<QString>("file");
    QTest::newRow("xlsx") << QFINDTESTDATA("data/items.xlsx");
    QTest::newRow("xls") << QFINDTESTDATA("data/items.xls");
}

void TestRepairIntake::importFromWorkbook()
{
    QFETCH(QString, file);
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    excel::Workbook book;
    QVERIFY2(book.open(file), qPrintable(book.errorText()));
    // Captures the workbook by reference, so book has to outlive every import that reads through
    // cells.
    const imports::Cells cells = [&book](int r, int c) { return book.cell(r, c); };
    imports::ColumnMap map(itemImportFieldTitles());
    map.setTitles(imports::readTitles(cells));
    // Every field's title is in the sheet; the extra column stays unused.
    for (int f = ICode; f <= IRemark; ++f)
        QCOMPARE(map.column(f), f + 1);

    // ICode names the field whose blank cell ends the data. The callback is run for one row at a
    // time, and its result becomes that row's log entry.
    const imports::Summary s1 = imports::runImport(cells, map, ICode, [&](const imports::Row& row) { return importRepairItemRow(db, row); });
    QStringList log;
    // Names are cut to six characters to keep the over-long one comparable. The two-argument arg()
    // fills both places in one pass, so a "%3" inside a name would not be expanded.
    for (const imports::LogEntry& e : s1.log)
        log << QStringLiteral("%1 %2 %3").arg(e.row).arg(e.name.left(6), e.ok ? QStringLiteral("ok") : e.reason);
    QCOMPARE(s1.total, 8); // the blank code ends the data although a row follows
    QCOMPARE(s1.imported, 3);
    QCOMPARE(s1.failed, 5);
    QCOMPARE(log.at(0), QStringLiteral("2 更换机油 ok"));
    QCOMPARE(log.at(1), QStringLiteral("3 四轮定位 ok"));
    QCOMPARE(log.at(2), QStringLiteral("4 刹车检修 标准工时不是数字：abc"));
    // Row 3 has already stored A12 when row 5 is reached, so the first of two equal codes wins and
    // the later one fails.
    QCOMPARE(log.at(3), QStringLiteral("5 重复的代码 第5行的维修代码“A12”已经存在"));
    QCOMPARE(log.at(4), QStringLiteral("6 清洗节气门 ok"));
    QCOMPARE(log.at(5), QStringLiteral("7 代码太长 维修代码不能超过50个字符，请重新输入！"));
    QVERIFY2(log.at(6).startsWith(QStringLiteral("8 收费太大 每工时收费超出范围")), qPrintable(log.at(6)));
    QCOMPARE(log.at(7), QStringLiteral("9 名称名称名称 维修名称不能超过100个字符，请重新输入！"));

    QCOMPARE(itemRow(db, QStringLiteral("00001")), QStringLiteral("00001|更换机油|GHJY|1.00|40.00|0.00|常规保养"));
    QCOMPARE(itemRow(db, QStringLiteral("A12")), QStringLiteral("A12|四轮定位|SLDW|2.00|80.50|0.00|"));
    // The remark holds a quote and a delete statement and must arrive as plain text; the count of
    // 3 below shows that nothing in it was executed.
    QCOMPARE(itemRow(db, QStringLiteral("C9")),
             QStringLiteral("C9|清洗节气门|QXJQM|2.00|30.25|0.00|x'); delete from RepairBasic;--"));
    QCOMPARE(count(db, QStringLiteral("select count(*) from RepairBasic")), 3);

    // The operation log gets both counts.
    logItemImport(testing::fixedContext(db, QDateTime(QDate(2026, 12, 15), QTime(9, 0))), s1);
    // The highest rowid is the latest log entry, which leaves aside whatever was logged before.
    QCOMPARE(db::scalar(db, QStringLiteral("select Content from UseLog order by rowid desc limit 1")).toString(),
             QStringLiteral("导入维修项目；导入成功3个，导入失败5个"));

    // The name left unmapped: empty names and short names; a second run fails every code already there.
    map.map(IName, 0);
    // Without clearing the table, the codes from the first run would fail as duplicates.
    db::exec(db, QStringLiteral("delete from RepairBasic"));
    const imports::Summary s2 = imports::runImport(cells, map, ICode, [&](const imports::Row& row) { return importRepairItemRow(db, row); });
    // Rows 2, 3 and 6 as before, plus row 9, whose only obstacle was its name.
    QCOMPARE(s2.imported, 4); // the over-long name is no longer read
    QCOMPARE(itemRow(db, QStringLiteral("A12")), QStringLiteral("A12|||2.00|80.50|0.00|"));
    const imports::Summary s3 = imports::runImport(cells, map, ICode, [&](const imports::Row& row) { return importRepairItemRow(db, row); });
    // The four rows stored by the second run now fail as existing codes, and the other four fail
    // as they did before, which makes 8.
    QCOMPARE(s3.imported, 0);
    QCOMPARE(s3.failed, 8);
}

void TestRepairIntake::importRowFailureInjected()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    // The first list is the title row, so K1 to K3 are sheet rows 2 to 4. Only code and name have
    // a title; the remaining fields stay unmapped.
    const QList<QStringList> rows{{"维修代码", "维修名称"}, {"K1", "甲"}, {"K2", "乙"}, {"K3", "丙"}};
    const imports::Cells cells = [rows](int r, int c) {
        // Rows and columns count from 1, and a cell outside the table reads as empty. The blank
        // code behind K3 is what ends the import.
        return r >= 1 && r <= rows.size() && c >= 1 && c <= rows[r - 1].size() ? rows[r - 1][c - 1] : QString();
    };
    imports::ColumnMap map(itemImportFieldTitles());
    map.setTitles(imports::readTitles(cells));
    // The trigger makes the database itself refuse the insert of K2, a failure no check of the
    // input could foresee. Being temporary, it exists only on this connection.
    db::exec(db, QStringLiteral("create temp trigger fail_it before insert on RepairBasic when new.R_ID='K2' "
                                "begin select raise(abort,'injected'); end"));
    const imports::Summary sum = imports::runImport(cells, map, ICode, [&](const imports::Row& row) { return importRepairItemRow(db, row); });
    // K1 and K3 are imported: a row that fails in the database does not stop the rows after it or
    // undo those before it.
    QCOMPARE(sum.imported, 2);
    QCOMPARE(sum.failed, 1);
    // Index 1 is the second data row, K2. The database's own error text has to reach the log as
    // the reason.
    QVERIFY(sum.log.at(1).reason.contains(QStringLiteral("injected")));
    QCOMPARE(count(db, QStringLiteral("select count(*) from RepairBasic")), 2);
    // scalar() gives an invalid variant when there is no row, so this confirms that K2 left
    // nothing behind.
    QVERIFY(!db::scalar(db, QStringLiteral("select 1 from RepairBasic where R_ID='K2'")).isValid());
    // No transaction is left open behind the failed row.
    QVERIFY(saveRepairItem(db, item(QStringLiteral("K9"), QStringLiteral("丁"))).ok());
}

// The Q_OBJECT class is declared in a .cpp, so the generated .moc has to be included at the end,
// after the class, for its meta-object code to be built.
QTEST_MAIN(TestRepairIntake)
#include "tst_repair_intake.moc"
