/*
 * Checks the administrative services against a real SQLite set: log query and purge, operators and
 * their warehouses, rights and passwords, parameters, company data, data clearing, and the
 * category trees. Tests open a testing::OpenSet, seed rows with plain SQL, call a service, then
 * read the tables back instead of relying on the return value alone. Two things recur: a service
 * that writes the database leaves loginState() untouched until a TDM method reloads it and emits a
 * signal, and a service that fails partway must leave the books as they were. Failures are forced
 * with triggers that raise an abort. The free helpers at the top supply seeded rows, images and
 * operator input to the tests.
 */
#include "core/DataModule.h"
#include "core/Login.h"
#include "core/LoginState.h"
#include "core/Rights.h"
#include "core/CategoryTree.h"
#include "core/admin/CategoryTreeEdit.h"
#include "core/admin/DataClearing.h"
#include "core/admin/LogService.h"
#include "core/admin/OperatorService.h"
#include "core/admin/SettingsService.h"
#include "platform/Db.h"
#include "platform/grid/DataGrid.h"
#include "support/Books.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QSet>
#include <QTreeWidget>
#include <QtTest>

namespace {

// A null or non-numeric scalar becomes 0 through toInt, so an expected 0 can also mean that the
// query gave no value. Tests that expect 0 therefore pair it with a count that must be positive,
// or seed the rows first.
int count(const QSqlDatabase& db, const QString& sql, const QVariantList& args = {})
{
    // The arguments bind to :v0, :v1 and so on, in list order.
    return db::scalar(db, sql, args).toInt();
}

// Reads the names from SQLite's own catalogue, so a table added to the schema later is filled and
// checked without touching the tests.
QStringList tables(const QSqlDatabase& db)
{
    QStringList out;
    // The name filter drops SQLite's internal tables such as sqlite_sequence, which must not be
    // filled by hand. Indexes and triggers are left out by the type, and the order makes runs
    // repeatable.
    QSqlQuery q = db::exec(db, QStringLiteral("select name from sqlite_master where type='table' and name not like 'sqlite_%' order by name"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// One row in every table: texts "r<n>", numbers n, dates of the given day.
void fillEveryTable(const QSqlDatabase& db, int n, const QString& day)
{
    // The column list is taken from the live schema, so each table needs at least one column
    // besides an integer key; otherwise the insert would have an empty column list. Call it with a
    // different n each time: a text key gets "r<n>", and a repeated n would collide with the
    // earlier row.
    for (const QString& t : tables(db)) {
        QStringList cols, marks;
        QVariantList args;
        QSqlQuery info = db::exec(db, QStringLiteral("select name,type,pk from pragma_table_info('%1')").arg(t));
        while (info.next()) {
            const QString name = info.value(0).toString();
            const QString type = info.value(1).toString().toUpper();
            // A single INTEGER primary key is the rowid in SQLite and is assigned by the database
            // when omitted. Leaving it out avoids clashes with rows the set already holds.
            if (type == QStringLiteral("INTEGER") && info.value(2).toInt() == 1)
                continue;
            cols << name;
            // The mark has to be made before the value is appended: with two values collected,
            // size() is 2 and the third column gets :v2, which is the index its value then takes.
            marks << QStringLiteral(":v%1").arg(args.size());
            // Date columns are recognised by name, because their declared type may be TEXT and
            // would otherwise receive "r<n>". The time of 10:00 puts the row inside the day, so a
            // range that compares only with the bare end date would miss it.
            if (name.compare(QStringLiteral("Date_Time"), Qt::CaseInsensitive) == 0 || name.compare(QStringLiteral("rq"), Qt::CaseInsensitive) == 0)
                args << day + QStringLiteral(" 10:00:00");
            else if (type == QStringLiteral("TEXT"))
                args << QStringLiteral("r%1").arg(n);
            else if (type == QStringLiteral("BLOB"))
                args << QByteArray("x");
            else
                args << n;
        }
        // Table and column names cannot be bound as parameters, so they are pasted in; the values
        // themselves are bound.
        db::exec(db, QStringLiteral("insert into %1(%2) values(%3)").arg(t, cols.join(u','), marks.join(u',')), args);
    }
}

// Encodes in memory, so the logo tests need no files on disk. The result is empty if Qt has no
// writer for the format, as the outcome of save is not reported.
QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray data;
    QBuffer b(&data);
    b.open(QIODevice::WriteOnly);
    image.save(&b, format);
    return data;
}

// Builds input that passes the password check, since confirm repeats password; a test that wants a
// mismatch overwrites confirm afterwards. An empty operatorId means a new operator, while tests
// that modify one set operatorId and oldName as well.
operators::OperatorInput newOperator(const QString& name, const QString& password, const QStringList& ticked = {})
{
    operators::OperatorInput in;
    in.name = name;
    in.password = password;
    in.confirm = password;
    in.ticked = ticked;
    // These names must stay equal to those inserted by addWarehouses. When nothing is ticked the
    // operator gets the whole listed set, which renamingHimselfRefreshesTheSession checks.
    in.listed = {QStringLiteral("总库"), QStringLiteral("一库"), QStringLiteral("二库")};
    return in;
}

// Gives WareBasic the same three warehouses that newOperator lists, so that what is saved for an
// operator also exists as master data.
void addWarehouses(const QSqlDatabase& db)
{
    db::exec(db, QStringLiteral("insert into WareBasic(id,W_Name) values('100000','总库'),('100001','一库'),('100002','二库')"));
}

} // namespace

// QtTest runs the private slots in declared order, and a slot ending in _data feeds rows to the
// slot of the same name. Tests that touch the database open their own set, so none depends on rows
// left by another. A failed QCOMPARE or QVERIFY returns from the function at once, leaving the
// later steps of that test unrun.
class TestAdminServices : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void logQueryAndPurge();
    void operatorWithTwoWarehousesAndOneRightAfterRelogin();
    void operatorSaveRefusals_data();
    void operatorSaveRefusals();
    void noFreeOperatorCode();
    void renameReachesTheListedTablesOnly();
    void renameFailingMidwayLeavesNoTrace();
    void renamingHimselfRefreshesTheSession();
    void modifyKeepsPasswordAndAdminName();
    void deleteOperator();
    void rightsStrings();
    void ownPassword();
    void parametersRefreshTheSession();
    void companyAndLogo();
    void companyFailedInsertKeepsTheRow();
    void clearingModes_data();
    void clearingModes();
    void clearingDateRange();
    void clearingRollsBackOnError();
    void failedClearingLeavesBooksSessionAndWindow();
    void treeCodesStayUnique();
    void treeDeleteAndRename();
};

void TestAdminServices::logQueryAndPurge()
{
    testing::OpenSet s;
    QSqlDatabase db = s.db();
    // The quote in o'neil would break any statement that pasted the name into its text, so this
    // one name tests both the list of choices and the filter.
    db::exec(db, QStringLiteral("insert into Users(id,U_Name,U_Pass) values('02','o''neil','')"));
    // The four times sit on the edges of the range 1 to 2 May: d is one second before it, b is its
    // last second and c is the first moment after it.
    db::exec(db, QStringLiteral("insert into UseLog(Date_Time,U_Name,Content) values"
                                "('2026-05-01 08:00:00','admin','a'),('2026-05-02 23:59:59','o''neil','b'),"
                                "('2026-05-03 00:00:00','admin','c'),('2026-04-30 23:59:59','admin','d')"));
    // The entry for everyone comes first, followed by the names from Users; admin is already in a
    // freshly opened set.
    QCOMPARE(adminlog::operatorChoices(db), (QStringList{QStringLiteral("所有操作员"), QStringLiteral("admin"), QStringLiteral("o'neil")}));
    // Runs one query and reduces it to its Content values. Sorting them makes the comparison
    // independent of the order in which the log is shown.
    const auto contents = [&](const QDate& a, const QDate& b, const std::optional<QString>& who) {
        QStringList out;
        grid::RowsModel rows;
        adminlog::queryLog(rows, db, a, b, who);
        const int content = rows.fields().indexOf(QStringLiteral("Content"));
        for (int r = 0; r < rows.rowCount(); ++r)
            out << rows.data(rows.index(r, content)).toString();
        out.sort();
        return out;
    };
    // Both days count in full: b at 23:59:59 on the second day is in, c at midnight of the third
    // is out.
    QCOMPARE(contents(QDate(2026, 5, 1), QDate(2026, 5, 2), std::nullopt), (QStringList{"a", "b"}));
    QCOMPARE(contents(QDate(2026, 5, 1), QDate(2026, 5, 3), QStringLiteral("o'neil")), (QStringList{"b"}));
    // A start after the end gives no rows; the two dates are not swapped.
    QCOMPARE(contents(QDate(2026, 5, 3), QDate(2026, 5, 1), std::nullopt), QStringList());
    // An operator of an older set named like the choice of everyone sees only his own lines.
    db::exec(db, QStringLiteral("insert into UseLog(Date_Time,U_Name,Content) values('2026-05-01 09:00:00','所有操作员','e')"));
    // "Everyone" is expressed by nullopt, not by the display text. Passing the text filters for an
    // operator of exactly that name, hence e alone and neither a nor b.
    QCOMPARE(contents(QDate(2026, 5, 1), QDate(2026, 5, 2), adminlog::kAllOperators), (QStringList{"e"}));

    // The purge writes a line about itself after emptying the log, so the table ends with one row
    // rather than none, under the name of the operator in the session.
    adminlog::purgeLog(*s.dm());
    QCOMPARE(count(db, QStringLiteral("select count(*) from UseLog")), 1);
    QCOMPARE(db::scalar(db, QStringLiteral("select Content from UseLog")).toString(), QStringLiteral("清除所有日志"));
    QCOMPARE(db::scalar(db, QStringLiteral("select U_Name from UseLog")).toString(), QStringLiteral("admin"));
    QCOMPARE(contents(QDate::currentDate(), QDate::currentDate(), std::nullopt), QStringList{QStringLiteral("清除所有日志")});
}

void TestAdminServices::operatorWithTwoWarehousesAndOneRightAfterRelogin()
{
    testing::OpenSet s;
    QSqlDatabase db = s.db();
    addWarehouses(db);
    // The blanks around the name are deliberate: the login below has to find the name without
    // them, so saving must trim it.
    const auto r = operators::saveOperator(*s.dm(), newOperator(QStringLiteral(" 张三 "), QStringLiteral("pw"), {QStringLiteral("一库"), QStringLiteral("二库")}));
    QCOMPARE(r.problem, operators::SaveProblem::None);
    // admin holds 01, so the first free code is 02.
    QCOMPARE(r.operatorId, QStringLiteral("02"));
    std::array<QString, 7> rights;
    // Builds the seven strings with every position set to '0'. Slots count from 1 while the array
    // counts from 0, hence slot - 1, and each string needs the exact length given by slotLength.
    for (int slot = 1; slot <= 7; ++slot)
        rights[size_t(slot - 1)] = QString(rights::slotLength(slot), u'0');
    // Index 4 is slot 5 and character 8 is position 9, which is the pair the loop at the end
    // expects as U_Kc and 9.
    rights[4][8] = u'1';
    operators::writeRights(db, r.operatorId, rights);
    const QString stored = db::scalar(db, QStringLiteral("select U_Pass from Users where id='02'")).toString();
    QVERIFY(login::isHashed(stored));

    // Logging in through the dialog reads everything back from the database, so the rights and
    // warehouses checked below come from what was stored, not from values left in memory.
    TF_Login dlg(*s.dm(), {});
    dlg.AdvComboBox1->setCurrentIndex(dlg.AdvComboBox1->findText(QStringLiteral("张三")));
    dlg.AdvEdit1->setText(QStringLiteral("pw"));
    // The handler is called directly instead of running the dialog modally, which would block the
    // test waiting for input.
    dlg.Button1Click();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(loginState().UserName, QStringLiteral("张三"));
    QCOMPARE(loginState().UserWarehouses, (QStringList{QStringLiteral("一库"), QStringLiteral("二库")}));
    // Walks through every position of every slot, so that a shift by one or a right spilling into
    // another slot is caught as well as a missing one.
    for (int slot = 1; slot <= 7; ++slot)
        for (int k = 1; k <= rights::slotLength(slot); ++k)
            QCOMPARE(rights::granted(slot, k), slot == rights::U_Kc && k == 9);
}

// The enum value travels as an int, because QtTest columns of a custom type would need it
// registered as a metatype.
void TestAdminServices::operatorSaveRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<int>("problem");
    QTest::addColumn<QString>("message");
    // Two blanks count as an empty name, so trimming comes before this check.
    QTest::newRow("empty name") << "  " << "" << "" << int(operators::SaveProblem::EmptyName) << "操作员名称不能为空！";
    QTest::newRow("passwords differ") << "甲" << "a" << "b" << int(operators::SaveProblem::PasswordsDiffer) << "两次输入的密码不相同，请重新输入！";
    QTest::newRow("admin") << "admin" << "" << "" << int(operators::SaveProblem::AdminName) << "admin为系统管理员，不能使用该名称！";
    // Leading blank and capitals together show that the name is compared trimmed and without
    // regard to case.
    QTest::newRow("ADMIN") << " ADMIN" << "" << "" << int(operators::SaveProblem::AdminName) << "admin为系统管理员，不能使用该名称！";
    QTest::newRow("reserved name") << "所有操作员" << "" << "" << int(operators::SaveProblem::ReservedName)
                                   << "所有操作员为系统保留名称，不能使用该名称！";
    // "Bob" meets the stored "bob", so two operators may not differ in case alone.
    QTest::newRow("duplicate") << "Bob" << "" << "" << int(operators::SaveProblem::DuplicateName) << "操作员名称已经存在，请重新输入！";
}

void TestAdminServices::operatorSaveRefusals()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, confirm);
    QFETCH(int, problem);
    QFETCH(QString, message);
    testing::OpenSet s;
    db::exec(s.db(), QStringLiteral("insert into Users(id,U_Name,U_Pass) values('02','bob','')"));
    // confirm is replaced right after, because the helper always sets it equal to password and the
    // row with differing passwords needs them apart.
    auto in = newOperator(name, password);
    in.confirm = confirm;
    const auto r = operators::saveOperator(*s.dm(), in);
    QCOMPARE(int(r.problem), problem);
    QCOMPARE(r.message, message);
    // Two rows are admin and bob: a refused save must add neither an operator nor, in the next
    // check, warehouse rows.
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from Users")), 2);
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from U_Ware")), 0);
    // Renaming another operator to an existing name or to admin is refused alike.
    if (problem == int(operators::SaveProblem::DuplicateName) || problem == int(operators::SaveProblem::AdminName)) {
        db::exec(s.db(), QStringLiteral("insert into Users(id,U_Name,U_Pass) values('03','carl','')"));
        // A filled operatorId turns the same input into a change of carl. The refusal must be the
        // same as for a new operator, and carl must still be there under his own name.
        in.operatorId = QStringLiteral("03");
        in.oldName = QStringLiteral("carl");
        QCOMPARE(int(operators::saveOperator(*s.dm(), in).problem), problem);
        QCOMPARE(count(s.db(), QStringLiteral("select count(*) from Users where U_Name='carl'")), 1);
    }
}

void TestAdminServices::noFreeOperatorCode()
{
    testing::OpenSet s;
    // Fills 02 to 99, padded to two digits; with admin at 01 all 99 codes are taken. The next save
    // must report this instead of reusing a code or widening it to three digits.
    for (int i = 2; i <= 99; ++i)
        db::exec(s.db(), QStringLiteral("insert into Users(id,U_Name) values(:v0,:v1)"), {QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("u%1").arg(i)});
    const auto r = operators::saveOperator(*s.dm(), newOperator(QStringLiteral("多余"), QString()));
    QCOMPARE(r.problem, operators::SaveProblem::NoFreeId);
    // Only the presence of a text is checked, so its wording may change freely.
    QVERIFY(!r.message.isEmpty());
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from Users")), 99);
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from U_Ware")), 0);
}

void TestAdminServices::renameReachesTheListedTablesOnly()
{
    testing::OpenSet s;
    QSqlDatabase db = s.db();
    addWarehouses(db);
    db::exec(db, QStringLiteral("insert into Users(id,U_Name,U_Pass) values('02','老王','')"));
    // The old name holds a warehouse that is not ticked below. Finding only the two ticked ones
    // afterwards shows that the saved list replaces the old rows instead of adding to them.
    db::exec(db, QStringLiteral("insert into U_Ware(U_Name,w_name) values('老王','总库')"));
    // These tables also have a U_Name column but are outside renameTables(), so they must keep the
    // old name. A table moved into the rename list has to leave this one, or the test fails.
    QStringList untouched{QStringLiteral("UseLog"), QStringLiteral("Lld"), QStringLiteral("FcWx"), QStringLiteral("T_OpenTempSP"),
                          QStringLiteral("jcxm"), QStringLiteral("jcxf"), QStringLiteral("jfjl"), QStringLiteral("SMS_Record")};
    // Every table gets one row with the old name. Users is skipped because it already has its row
    // with code 02, and a second one would spoil the counts of 1.
    for (const QString& t : operators::renameTables() + untouched)
        if (t != QStringLiteral("Users"))
            db::exec(db, QStringLiteral("insert into %1(U_Name) values('老王')").arg(t));
    auto in = newOperator(QStringLiteral("王五"), QString(), {QStringLiteral("一库"), QStringLiteral("二库")});
    in.operatorId = QStringLiteral("02");
    in.oldName = QStringLiteral("老王");
    QCOMPARE(operators::saveOperator(*s.dm(), in).problem, operators::SaveProblem::None);
    // Both counts are needed: no old name alone would also hold if the row had been deleted.
    for (const QString& t : operators::renameTables()) {
        QCOMPARE(count(db, QStringLiteral("select count(*) from %1 where U_Name='老王'").arg(t)), 0);
        QCOMPARE(count(db, QStringLiteral("select count(*) from %1 where U_Name='王五'").arg(t)), 1);
    }
    for (const QString& t : untouched)
        QCOMPARE(count(db, QStringLiteral("select count(*) from %1 where U_Name='老王'").arg(t)), 1);
    QCOMPARE(operators::operatorWarehouses(db, QStringLiteral("王五")), (QStringList{QStringLiteral("一库"), QStringLiteral("二库")}));
    QCOMPARE(operators::operatorWarehouses(db, QStringLiteral("老王")), QStringList());
}

void TestAdminServices::renameFailingMidwayLeavesNoTrace()
{
    testing::OpenSet s;
    QSqlDatabase db = s.db();
    db::exec(db, QStringLiteral("insert into Users(id,U_Name,U_Pass) values('02','老王','old')"));
    db::exec(db, QStringLiteral("insert into U_Ware(U_Name,w_name) values('老王','总库')"));
    // The rows are also needed for the failure itself: a SQLite trigger runs once for each row
    // touched, so an update that matches nothing would never reach the abort.
    for (const QString& t : operators::renameTables())
        if (t != QStringLiteral("Users"))
            db::exec(db, QStringLiteral("insert into %1(U_Name) values('老王')").arg(t));
    // raise(abort) undoes only the statement that failed. Updates already made to other tables
    // stay until the service rolls its transaction back, and that is what the checks below look
    // for.
    db::exec(db, QStringLiteral("create trigger fail_rename before update on Xj_Yh_jl begin select raise(abort,'injected'); end"));
    auto in = newOperator(QStringLiteral("王五"), QStringLiteral("new"), {QStringLiteral("一库")});
    in.operatorId = QStringLiteral("02");
    in.oldName = QStringLiteral("老王");
    // Puts the renamed operator into the session, so that any early change to the session during
    // the failing save would show.
    loginState().UserName = QStringLiteral("老王");
    loginState().UserWarehouses = {QStringLiteral("总库")};
    QVERIFY_THROWS_EXCEPTION(db::DbError, operators::saveOperator(*s.dm(), in));
    // A transaction left open would swallow the next writes on this connection, so the rollback
    // must be complete when the exception arrives.
    QVERIFY(!db::inTransaction(db));
    for (const QString& t : operators::renameTables())
        QCOMPARE(count(db, QStringLiteral("select count(*) from %1 where U_Name='老王'").arg(t)), 1);
    // The input also carried a new password and a new warehouse; both must be undone along with
    // the names.
    QCOMPARE(db::scalar(db, QStringLiteral("select U_Pass from Users where id='02'")).toString(), QStringLiteral("old"));
    QCOMPARE(operators::operatorWarehouses(db, QStringLiteral("老王")), QStringList{QStringLiteral("总库")});
    QCOMPARE(count(db, QStringLiteral("select count(*) from U_Ware")), 1);
    QCOMPARE(loginState().UserName, QStringLiteral("老王"));
    QCOMPARE(loginState().UserWarehouses, QStringList{QStringLiteral("总库")});
}

void TestAdminServices::renamingHimselfRefreshesTheSession()
{
    testing::OpenSet s;
    addWarehouses(s.db());
    db::exec(s.db(), QStringLiteral("insert into Users(id,U_Name,U_Pass) values('05','老王','')"));
    loginState().UserName = QStringLiteral("老王");
    loginState().UserId = QStringLiteral("05");
    // The empty password leaves the stored one alone, and with nothing ticked the input stands for
    // all listed warehouses.
    auto in = newOperator(QStringLiteral("王五"), QString());
    in.operatorId = QStringLiteral("05");
    in.oldName = QStringLiteral("老王");
    QCOMPARE(operators::saveOperator(*s.dm(), in).problem, operators::SaveProblem::None);
    QCOMPARE(loginState().UserName, QStringLiteral("老王")); // the service leaves the session alone
    // The spy is made after the save, so it counts only what operatorSaved emits.
    QSignalSpy session(s.dm(), &TDM::sessionChanged);
    s.dm()->operatorSaved(QStringLiteral("甲"), QStringLiteral("乙")); // someone else: nothing
    QCOMPARE(session.size(), 0);
    // The old name equals the session's name, so the session takes the new one, reloads its
    // warehouses and signals once. The user code stays 05, as a rename does not change it.
    s.dm()->operatorSaved(in.oldName, in.name);
    QCOMPARE(session.size(), 1);
    QCOMPARE(loginState().UserName, QStringLiteral("王五"));
    QCOMPARE(loginState().UserId, QStringLiteral("05"));
    QCOMPARE(loginState().UserWarehouses, in.listed); // none ticked: every warehouse
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from U_Ware where U_Name='王五'")), 3);
}

void TestAdminServices::modifyKeepsPasswordAndAdminName()
{
    testing::OpenSet s;
    db::exec(s.db(), QStringLiteral("insert into Users(id,U_Name,U_Pass) values('02','甲','keep')"));
    // An empty password on an existing operator means "leave it". The stored text "keep" must come
    // back exactly, neither emptied nor hashed. Saving under his own unchanged name must not count
    // as a duplicate either.
    auto in = newOperator(QStringLiteral("甲"), QString());
    in.operatorId = QStringLiteral("02");
    in.oldName = QStringLiteral("甲");
    QCOMPARE(operators::saveOperator(*s.dm(), in).problem, operators::SaveProblem::None);
    QCOMPARE(db::scalar(s.db(), QStringLiteral("select U_Pass from Users where id='02'")).toString(), QStringLiteral("keep"));

    // admin: the password changes, the name cannot.
    auto a = newOperator(QStringLiteral("admin"), QStringLiteral("s3"));
    // The name admin is accepted here only because the row being changed is already admin; for
    // other operators it is refused.
    a.operatorId = QStringLiteral("01");
    a.oldName = QStringLiteral("admin");
    QCOMPARE(operators::saveOperator(*s.dm(), a).problem, operators::SaveProblem::None);
    QVERIFY(login::verifyPassword(db::scalar(s.db(), QStringLiteral("select U_Pass from Users where id='01'")).toString(), QStringLiteral("s3")));
    // Renaming admin to anything else gives the same AdminName problem as taking his name, and his
    // row has to remain.
    a.name = QStringLiteral("root");
    QCOMPARE(operators::saveOperator(*s.dm(), a).problem, operators::SaveProblem::AdminName);
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from Users where U_Name='admin'")), 1);
}

void TestAdminServices::deleteOperator()
{
    testing::OpenSet s;
    QSqlDatabase db = s.db();
    db::exec(db, QStringLiteral("insert into Users(id,U_Name) values('02','甲'),('03','乙')"));
    db::exec(db, QStringLiteral("insert into U_Ware(U_Name,w_name) values('甲','总库'),('乙','总库')"));
    db::exec(db, QStringLiteral("insert into PJ_CK(U_Name) values('甲')"));
    // Logs 乙 in, so that deleting code 03 meets the check for the operator in use, while 甲 can go.
    loginState().UserName = QStringLiteral("乙");
    QCOMPARE(operators::deleteOperator(db, QStringLiteral("01"), QStringLiteral("admin")), operators::DeleteProblem::Admin);
    QCOMPARE(operators::deleteMessage(operators::DeleteProblem::Admin), QStringLiteral("admin为系统管理员不能删除！"));
    QCOMPARE(operators::deleteOperator(db, QStringLiteral("03"), QStringLiteral("乙")), operators::DeleteProblem::LoggedIn);
    QCOMPARE(operators::deleteOperator(db, QStringLiteral("02"), QStringLiteral("甲")), operators::DeleteProblem::None);
    // admin and 乙 remain.
    QCOMPARE(count(db, QStringLiteral("select count(*) from Users")), 2);
    QCOMPARE(count(db, QStringLiteral("select count(*) from U_Ware where U_Name='甲'")), 0);
    QCOMPARE(count(db, QStringLiteral("select count(*) from U_Ware where U_Name='乙'")), 1);
    QCOMPARE(count(db, QStringLiteral("select count(*) from PJ_CK where U_Name='甲'")), 1); // documents keep the name

    // A failing second statement keeps the row.
    db::exec(db, QStringLiteral("create trigger no_ware_delete before delete on U_Ware begin select raise(abort,'injected'); end"));
    // With 乙 still in the session the call would return LoggedIn before reaching the database, and
    // the trigger would not be tested. His row in U_Ware is needed too, since the trigger runs for
    // each deleted row.
    loginState().UserName = QStringLiteral("admin");
    QVERIFY_THROWS_EXCEPTION(db::DbError, operators::deleteOperator(db, QStringLiteral("03"), QStringLiteral("乙")));
    // The delete from Users must be undone when the one from U_Ware fails, or an operator's
    // warehouse rows would be left without the operator.
    QCOMPARE(count(db, QStringLiteral("select count(*) from Users where id='03'")), 1);
}

void TestAdminServices::rightsStrings()
{
    // Labels and stored rights strings are matched by position, so a label added without changing
    // slotLength, or the reverse, would leave them out of step.
    for (int slot = 1; slot <= 7; ++slot)
        QCOMPARE(operators::positionLabels(slot).size(), rights::slotLength(slot));
    QCOMPARE(operators::positionLabels(1).first(), QStringLiteral("查看配件信息"));
    QCOMPARE(operators::positionLabels(7).last(), QStringLiteral("账套管理"));
    // Positions count from 1: in "01" position 2 is the '1'. A position past the end of a short
    // string counts as not granted.
    QVERIFY(operators::positionTicked(QStringLiteral("01"), 2));
    QVERIFY(!operators::positionTicked(QStringLiteral("01"), 1));
    QVERIFY(!operators::positionTicked(QStringLiteral("01"), 3)); // missing character
    // An empty string is treated like one made of zeros; a mixed string such as "010" gives the
    // partial state.
    QCOMPARE(operators::groupCheck(QString()), operators::GroupCheck::Unticked);
    QCOMPARE(operators::groupCheck(QStringLiteral("000")), operators::GroupCheck::Unticked);
    QCOMPARE(operators::groupCheck(QStringLiteral("010")), operators::GroupCheck::Partly);
    QCOMPARE(operators::groupCheck(QStringLiteral("111")), operators::GroupCheck::Ticked);
}

void TestAdminServices::ownPassword()
{
    testing::OpenSet s;
    QSqlDatabase db = s.db();
    // The password is stored as plain text, the form a set may hold before its first change. It
    // must still be accepted as the old password.
    db::exec(db, QStringLiteral("insert into Users(id,U_Name,U_Pass) values('02','甲','plain')"));
    using P = operators::PasswordProblem;
    // The old password is right here, so the only possible complaint is about the two new ones.
    QCOMPARE(operators::changePassword(db, QStringLiteral("甲"), QStringLiteral("plain"), QStringLiteral("n1"), QStringLiteral("n2")), P::NewDiffers);
    // Passwords are compared with regard to case, unlike operator names.
    QCOMPARE(operators::changePassword(db, QStringLiteral("甲"), QStringLiteral("Plain"), QStringLiteral("n1"), QStringLiteral("n1")), P::OldWrong);
    // All three inputs are trimmed before comparing, so " n1" and "n1 " agree and the password
    // stored is n1 without blanks.
    QCOMPARE(operators::changePassword(db, QStringLiteral("甲"), QStringLiteral(" plain "), QStringLiteral(" n1"), QStringLiteral("n1 ")), P::None);
    const QString stored = db::scalar(db, QStringLiteral("select U_Pass from Users where id='02'")).toString();
    // Changing the password also replaces the plain text with a hash, and the last call shows that
    // a hashed password is accepted as the old one too.
    QVERIFY(login::isHashed(stored));
    QVERIFY(login::verifyPassword(stored, QStringLiteral("n1")));
    QCOMPARE(operators::changePassword(db, QStringLiteral("甲"), QStringLiteral("n1"), QStringLiteral("n3"), QStringLiteral("n3")), P::None);
}

void TestAdminServices::parametersRefreshTheSession()
{
    testing::OpenSet s;
    QSqlDatabase db = s.db();
    // A second row next to the one the set already has shows that saving updates every row of
    // Sys_Setup, which the count of 2 below confirms.
    db::exec(db, QStringLiteral("insert into Sys_Setup(CarID) values('second')"));
    settings::Parameters p;
    p.CarID = QStringLiteral("粤B");
    p.PurchasePrice_TS = money::Money::fromString(QStringLiteral("12.5"));
    p.Fkc = true;
    p.CK_TS = true;
    p.SPid = true;
    p.SMS_TX = false;
    p.jfje = money::Money::fromString(QStringLiteral("10.5"));
    p.jfjf = money::Money::fromInt(2);
    settings::saveParameters(db, p);
    QCOMPARE(count(db, QStringLiteral("select count(*) from Sys_Setup where CarID='粤B' and jfje=10.5 and spid=1")), 2);
    // A reference, so it shows the reloaded values later without being fetched again.
    const LoginState& ls = loginState();
    QCOMPARE(ls.SysCarID, QString()); // the service leaves the session alone
    QSignalSpy session(s.dm(), &TDM::sessionChanged);
    // Reloading is what carries the saved values into the session, and it signals once however
    // many values changed.
    s.dm()->loadParameters();
    QCOMPARE(session.size(), 1);
    QCOMPARE(ls.SysCarID, QStringLiteral("粤B"));
    QCOMPARE(ls.SysPurchasePriceTS.toString(4), QStringLiteral("12.5000"));
    QVERIFY(ls.SysFkc && ls.SysCKTS && !ls.SysSMSTX);
    // The session holds a length derived from the SPid flag, not the flag itself; with the flag on
    // it is 5.
    QCOMPARE(ls.SysSpidLen, 5);
    // The session keeps whole numbers for these two, so 10.5 arrives as 10, while reading the
    // parameters back gives 10.50. Code that needs the exact amount has to use readParameters.
    QCOMPARE(ls.SysJfje, 10);
    QCOMPARE(ls.SysJfjf, 2);
    const settings::Parameters back = settings::readParameters(db);
    QCOMPARE(back.jfje.toString(2), QStringLiteral("10.50"));
    QVERIFY(back.SPid && !back.SMS_TX);
}

void TestAdminServices::companyAndLogo()
{
    testing::OpenSet s;
    QSqlDatabase db = s.db();
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 30));
    const QByteArray jpeg = encoded(picture, "JPEG");
    QString error;
    // JPEG input comes back byte for byte; encoding it again would lose quality with each save.
    QCOMPARE(settings::logoFromFile(jpeg, &error), jpeg); // kept unchanged

    // The members are filled by position, so a new member in CompanyData that is not at the end
    // would shift the values that follow.
    settings::CompanyData c{QStringLiteral("德沃汽配"), QStringLiteral("东路1号"), QStringLiteral("510000"), QStringLiteral("传真"),
                            QStringLiteral("电话"), QStringLiteral("www"), jpeg};
    settings::saveCompany(db, c);
    QCOMPARE(count(db, QStringLiteral("select count(*) from Company")), 1);
    QCOMPARE(settings::readCompany(db).C_Image, jpeg);
    // Saving alone does not reach the session; only loadCompany does.
    QCOMPARE(loginState().CompanyName, QString());
    s.dm()->loadCompany();
    QCOMPARE(loginState().CompanyName, QStringLiteral("德沃汽配"));
    QCOMPARE(loginState().CompanyLogo.size(), QSize(40, 20));
    // The next start reads the same logo.
    loginState().CompanyLogo = QImage();
    // The decoded image was emptied just before, so its size can only come from the stored bytes.
    s.dm()->loadCompany();
    QCOMPARE(loginState().CompanyLogoStream, jpeg);
    QCOMPARE(loginState().CompanyLogo.size(), QSize(40, 20));

    // A bitmap becomes JPEG data; other files are refused.
    const QByteArray fromBmp = settings::logoFromFile(encoded(picture, "BMP"), &error);
    // These three bytes begin a JPEG stream. Decoding the data as JPEG afterwards proves more than
    // the prefix does.
    QVERIFY(fromBmp.startsWith("\xFF\xD8\xFF"));
    QImage decoded;
    QVERIFY(decoded.loadFromData(fromBmp, "JPEG"));
    // Clears any text from the calls before, so that a filled error really belongs to the refused
    // PNG.
    error.clear();
    QVERIFY(settings::logoFromFile(encoded(picture, "PNG"), &error).isEmpty());
    QVERIFY(!error.isEmpty());
    // A correct beginning is not enough: the data must decode as an image, otherwise a broken logo
    // could be stored.
    QVERIFY(settings::logoFromFile(QByteArray("\xFF\xD8\xFF garbage"), &error).isEmpty());

    // Without a picture the column is NULL and the next start has no logo.
    c.C_Image.clear();
    settings::saveCompany(db, c);
    QCOMPARE(count(db, QStringLiteral("select count(*) from Company where C_Image is null")), 1);
    // The session still holds the 40 by 20 logo from before, so this also checks that loading a
    // company without a picture clears the old one.
    s.dm()->loadCompany();
    QVERIFY(loginState().CompanyLogo.isNull());
}

void TestAdminServices::companyFailedInsertKeepsTheRow()
{
    testing::OpenSet s;
    QSqlDatabase db = s.db();
    // Saved without the trigger so that there is a row to lose; loading it puts the same name in
    // the session for the last check.
    settings::saveCompany(db, {QStringLiteral("旧名"), {}, {}, {}, {}, {}, {}});
    s.dm()->loadCompany();
    // Saving again also inserts a row, so the trigger stops it there. The old name must survive
    // whatever the save did to the old row before that.
    db::exec(db, QStringLiteral("create trigger no_company before insert on Company begin select raise(abort,'injected'); end"));
    QVERIFY_THROWS_EXCEPTION(db::DbError, settings::saveCompany(db, {QStringLiteral("新名"), {}, {}, {}, {}, {}, {}}));
    QCOMPARE(db::scalar(db, QStringLiteral("select C_Name from Company")).toString(), QStringLiteral("旧名"));
    QCOMPARE(loginState().CompanyName, QStringLiteral("旧名"));
}

void TestAdminServices::clearingModes_data()
{
    QTest::addColumn<int>("mode");
    // The numbers are cast straight to clearing::Mode and must match its values. The mode with a
    // date range needs two dates and has its own test.
    QTest::newRow("basics") << 1;
    QTest::newRow("admin") << 2;
    QTest::newRow("stock") << 3;
}

void TestAdminServices::clearingModes()
{
    QFETCH(int, mode);
    const auto m = clearing::Mode(mode);
    testing::OpenSet s;
    QSqlDatabase db = s.db();
    // Two fills with different numbers give each table at least two rows without clashing text
    // keys, so a table that loses only part of its rows can be told from one that is emptied.
    fillEveryTable(db, 2, QStringLiteral("2026-02-01"));
    fillEveryTable(db, 3, QStringLiteral("2026-02-02"));
    QSet<QString> emptied;
    // The expected result is derived from the service's own statements: only a delete without a
    // where clause empties its table. "delete from " is 12 characters long, so mid(12) leaves the
    // table name, lowered because SQLite ignores case in names.
    for (const QString& sql : clearing::statements(m))
        if (sql.startsWith(QStringLiteral("delete from ")) && !sql.contains(QStringLiteral(" where ")))
            emptied.insert(sql.mid(12).toLower());
    emptied.insert(QStringLiteral("stockmonth")); // the movements' monthly totals go with them
    // The tables no mode touches keep every row as it was; modes 1 and 3 keep the master data's
    // rows (mode 1 zeroes the balances in them). Both lists as given for data clearing
    // ("Member" has no table in this schema).
    const QStringList untouched{"Data_ver", "Sys_Setup", "hjwz", "Lld", "wx_fjz", "jcxm", "jcxf", "jcmc", "jfjl",
                                "SMS_SYS", "SMS_Record", "T_OpenTempSP", "Member"};
    const QStringList masterData{"PartBasic", "CustomerBasic", "C_CarBasic", "ProvideBasic", "PersonnelBasic",
                                 "WareBasic", "Settlement", "RepairBasic", "Part_Class", "Customer_Type", "P_Brand",
                                 "P_Type", "P_Unit", "Users", "Company", "wxlb"};
    // The anchor and the colon make the pattern match a whole table name, so a table whose name
    // merely begins the same way is not mixed in.
    const auto rowsOf = [&](const QString& t) {
        return testing::dumpTables(db).filter(QRegularExpression(QStringLiteral("^%1:").arg(t)));
    };
    QHash<QString, QStringList> kept;
    QHash<QString, int> keptCount;
    // Here full rows are recorded, not counts, because these tables must not even have a value
    // changed.
    for (const QString& t : untouched)
        if (db::tableExists(db, t))
            kept[t] = rowsOf(t);
    // KeepAdmin clears the master data too, so only the other modes have counts to keep.
    if (m != clearing::Mode::KeepAdmin)
        for (const QString& t : masterData)
            keptCount[t] = count(db, QStringLiteral("select count(*) from %1").arg(t));
    // The trees a window shows follow the signal, as the main window's do.
    QTreeWidget models, types;
    s.dm()->LoadTree(&models, categorytree::CategoryTable::Part_Class);
    s.dm()->LoadTree(&types, categorytree::CategoryTable::Customer_Type);
    // Connected before clearing, so the trees are reloaded only if the service's success leads to
    // the signal; the checks at the end rely on that.
    QObject::connect(s.dm(), &TDM::categoriesChanged, s.dm(), [&] {
        s.dm()->LoadTree(&models, categorytree::CategoryTable::Part_Class);
        s.dm()->LoadTree(&types, categorytree::CategoryTable::Customer_Type);
    });
    QSignalSpy categories(s.dm(), &TDM::categoriesChanged);
    QSignalSpy session(s.dm(), &TDM::sessionChanged);
    // A name that exists nowhere else: it can leave the session only if the warehouses are
    // reloaded.
    loginState().UserWarehouses = {QStringLiteral("旧库")};
    clearing::clearData(*s.dm(), m);
    // Only KeepAdmin changes the category tables and warehouses, so the other modes must not cause
    // a reload.
    QCOMPARE(categories.size(), m == clearing::Mode::KeepAdmin ? 1 : 0);
    QCOMPARE(session.size(), m == clearing::Mode::KeepAdmin ? 1 : 0);
    for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
        // An empty record would match an empty table, and the comparison would prove nothing.
        QVERIFY2(!it.value().isEmpty(), qPrintable(it.key()));
        QCOMPARE(rowsOf(it.key()), it.value());
    }
    for (auto it = keptCount.cbegin(); it != keptCount.cend(); ++it) {
        QVERIFY2(it.value() > 0, qPrintable(it.key()));
        QCOMPARE(count(db, QStringLiteral("select count(*) from %1").arg(it.key())), it.value());
    }

    // Goes over the whole schema, so a table neither emptied nor meant to be emptied is noticed
    // without being named here. UseLog is special: the clearing leaves its own line as the only
    // row.
    for (const QString& t : tables(db)) {
        const int rows = count(db, QStringLiteral("select count(*) from %1").arg(t));
        if (t == QStringLiteral("UseLog")) {
            QCOMPARE(rows, 1);
            QCOMPARE(db::scalar(db, QStringLiteral("select Content from UseLog")).toString(), clearing::caption(m));
        } else if (emptied.contains(t.toLower())) {
            QVERIFY2(rows == 0, qPrintable(t));
        } else {
            QVERIFY2(rows > 0, qPrintable(t));
        }
    }
    if (m == clearing::Mode::KeepBasics) {
        // The fill put values other than zero into the balances, so two matching rows show that
        // this mode reset them and kept the rows.
        QCOMPARE(count(db, QStringLiteral("select count(*) from ProvideBasic where Provide_Money=0 and Provide_Qcje=0")), 2);
        QCOMPARE(count(db, QStringLiteral("select count(*) from CustomerBasic where C_Money=0 and Customer_Qcje=0")), 2);
        QCOMPARE(count(db, QStringLiteral("select count(*) from wxlb")), 2);
    }
    if (m == clearing::Mode::KeepStock)
        QCOMPARE(count(db, QStringLiteral("select count(*) from Stock")), 2);
    if (m == clearing::Mode::KeepAdmin) {
        // group_concat joins all the values, so a plain "admin" means both the right name and a
        // single row.
        QCOMPARE(db::scalar(db, QStringLiteral("select group_concat(U_Name) from Users")).toString(), QStringLiteral("admin"));
        QCOMPARE(db::scalar(db, QStringLiteral("select group_concat(Child_Num) from Part_Class")).toString(), QStringLiteral("00000001"));
        QCOMPARE(db::scalar(db, QStringLiteral("select group_concat(Child_Num) from Customer_Type")).toString(), QStringLiteral("00000001"));
        // Only the root remains and it has no children; the widget shows this because the signal
        // reloaded it.
        QCOMPARE(models.topLevelItemCount(), 1);
        QCOMPARE(models.topLevelItem(0)->childCount(), 0);
        QCOMPARE(types.topLevelItem(0)->text(0), QStringLiteral("所有客户"));
        QCOMPARE(loginState().UserWarehouses, QStringList());
    }
}

void TestAdminServices::clearingDateRange()
{
    testing::OpenSet s;
    QSqlDatabase db = s.db();
    // The four days lie just outside and exactly on both ends of February: 31 January and 1 March
    // must stay, 1 and 28 February must go.
    fillEveryTable(db, 1, QStringLiteral("2026-01-31"));
    fillEveryTable(db, 2, QStringLiteral("2026-02-01"));
    fillEveryTable(db, 3, QStringLiteral("2026-02-28"));
    fillEveryTable(db, 4, QStringLiteral("2026-03-01"));
    // The fill wrote lines to UseLog too. Without them, the single value read below can only be
    // the clearing's own line.
    db::exec(db, QStringLiteral("delete from UseLog"));
    const QStringList all = tables(db);
    QHash<QString, int> before;
    for (const QString& t : all)
        before[t] = count(db, QStringLiteral("select count(*) from %1").arg(t));

    // Start after end: nothing goes, the line is still written.
    clearing::clearData(*s.dm(), clearing::Mode::DateRange, QDate(2026, 2, 28), QDate(2026, 2, 1));
    QCOMPARE(db::scalar(db, QStringLiteral("select Content from UseLog")).toString(),
             QStringLiteral("清除指定时间段的营业数据营业时间2026-02-28至2026-02-01"));
    // Removes the line of the first run, so that UseLog is back at its recorded count of 0 and the
    // second run's line stands alone.
    db::exec(db, QStringLiteral("delete from UseLog"));
    for (const QString& t : all)
        QCOMPARE(count(db, QStringLiteral("select count(*) from %1").arg(t)), before[t]);

    clearing::clearData(*s.dm(), clearing::Mode::DateRange, QDate(2026, 2, 1), QDate(2026, 2, 28));
    QSet<QString> ranged;
    // Each pair names a table and the column that holds its date. Of the four filled rows two must
    // be left, and none of them may be from February.
    for (const auto& [table, column] : clearing::rangeTables()) {
        ranged.insert(table.toLower());
        QCOMPARE(count(db, QStringLiteral("select count(*) from %1").arg(table)), 2);
        QCOMPARE(count(db, QStringLiteral("select count(*) from %1 where %2 like '2026-02%'").arg(table, column)), 0);
    }
    // The other tables keep their counts even though they have rows of the same days. UseLog is
    // left out since it gains a line.
    for (const QString& t : all)
        if (!ranged.contains(t.toLower()) && t != QStringLiteral("UseLog"))
            QCOMPARE(count(db, QStringLiteral("select count(*) from %1").arg(t)), before[t]);
    QCOMPARE(db::scalar(db, QStringLiteral("select Content from UseLog")).toString(),
             QStringLiteral("清除指定时间段的营业数据营业时间2026-02-01至2026-02-28"));
}

void TestAdminServices::clearingRollsBackOnError()
{
    testing::OpenSet s;
    QSqlDatabase db = s.db();
    fillEveryTable(db, 2, QStringLiteral("2026-02-01"));
    // The trigger runs only when a row is deleted, so the fill above is needed for it to fire.
    db::exec(db, QStringLiteral("create trigger no_pgd before delete on Pgd begin select raise(abort,'injected'); end"));
    const int log = count(db, QStringLiteral("select count(*) from UseLog"));
    QVERIFY_THROWS_EXCEPTION(db::DbError, clearing::clearData(*s.dm(), clearing::Mode::KeepStock));
    // CB_Change is emptied by the same mode, so its row can still be here only if the whole
    // clearing was undone. The log must not gain a line for a clearing that did not happen.
    QCOMPARE(count(db, QStringLiteral("select count(*) from CB_Change")), 1);
    QCOMPARE(count(db, QStringLiteral("select count(*) from UseLog")), log);
}

namespace {

// Flattens a tree to one line per node, parents before children, with one blank per level. A child
// of the root therefore reads " 轿车", and comparing two lists compares structure, order and text
// together.
QStringList treeText(const QTreeWidget& view)
{
    QStringList out;
    // A std::function, because the lambda has to call itself by name; it captures itself by
    // reference and must not outlive this call.
    std::function<void(QTreeWidgetItem*, int)> walk = [&](QTreeWidgetItem* item, int depth) {
        out << QString(depth, u' ') + item->text(0);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < view.topLevelItemCount(); ++i)
        walk(view.topLevelItem(i), 0);
    return out;
}

} // namespace

void TestAdminServices::failedClearingLeavesBooksSessionAndWindow()
{
    testing::OpenSet s;
    QSqlDatabase db = s.db();
    fillEveryTable(db, 2, QStringLiteral("2026-02-01"));
    // Adds a real child below the root in both tables, so that the trees have something to lose.
    db::exec(db, QStringLiteral("insert into Part_Class(Father_Num,Child_Num,NoteName) values('00000001','00000002','轿车')"));
    db::exec(db, QStringLiteral("insert into Customer_Type(Father_Num,Child_Num,NoteName) values('00000001','00000002','会员')"));
    QTreeWidget models, types;
    s.dm()->LoadTree(&models, categorytree::CategoryTable::Part_Class);
    s.dm()->LoadTree(&types, categorytree::CategoryTable::Customer_Type);
    s.dm()->LoadUserWarehouses();
    const QStringList modelsBefore = treeText(models);
    const QStringList typesBefore = treeText(types);
    const QStringList warehouses = loginState().UserWarehouses;
    // These two checks make sure the snapshots are not trivial; with empty ones the comparison
    // after the failure would pass without meaning.
    QVERIFY(modelsBefore.contains(QStringLiteral(" 轿车")));
    QVERIFY(!warehouses.isEmpty());
    const QStringList before = testing::dumpTables(db);
    // The window's trees follow the data module's signal, as the main window's do.
    QObject::connect(s.dm(), &TDM::categoriesChanged, s.dm(), [&] {
        s.dm()->LoadTree(&models, categorytree::CategoryTable::Part_Class);
        s.dm()->LoadTree(&types, categorytree::CategoryTable::Customer_Type);
    });
    QSignalSpy categories(s.dm(), &TDM::categoriesChanged);
    QSignalSpy session(s.dm(), &TDM::sessionChanged);

    // The log line is written last: failing there fails after every statement of mode 2.
    db::exec(db, QStringLiteral("create temp trigger no_log before insert on main.UseLog begin select raise(abort,'injected'); end"));
    // All other statements have succeeded by then, so this is the case in which the most has to be
    // rolled back.
    QVERIFY_THROWS_EXCEPTION(db::DbError, clearing::clearData(*s.dm(), clearing::Mode::KeepAdmin));
    // Without dropping it the second clearing further down would fail in the same way.
    db::exec(db, QStringLiteral("drop trigger temp.no_log"));
    // A signal sent before the commit would make windows reload data that is then rolled back, so
    // none may have been sent.
    QCOMPARE(categories.size(), 0);
    QCOMPARE(session.size(), 0);
    QCOMPARE(testing::dumpTables(db), before);
    QCOMPARE(loginState().UserWarehouses, warehouses);
    QCOMPARE(treeText(models), modelsBefore);
    QCOMPARE(treeText(types), typesBefore);

    // The same clearing, committed, shows at once.
    clearing::clearData(*s.dm(), clearing::Mode::KeepAdmin);
    // The spy has been counting since before the failure, so 1 means that only the committed run
    // signalled.
    QCOMPARE(categories.size(), 1);
    QCOMPARE(treeText(models), QStringList{QStringLiteral("所有车型")});
    QCOMPARE(loginState().UserWarehouses, QStringList());
}

void TestAdminServices::treeCodesStayUnique()
{
    testing::OpenSet s;
    QSqlDatabase db = s.db();
    QTreeWidget view;
    s.dm()->LoadTree(&view, categorytree::CategoryTable::Part_Class);
    QTreeWidgetItem* root = view.topLevelItem(0);
    QList<QTreeWidgetItem*> added;
    for (int i = 0; i < 3; ++i) {
        QTreeWidgetItem* node = nullptr;
        // AddChildCategory writes the row and creates the item under root, handing it back through
        // node.
        QVERIFY(categorytree::AddChildCategory(db, QStringLiteral("Part_Class"), QStringLiteral("00000001"), node, &view, root));
        QCOMPARE(node->parent(), root);
        QCOMPARE(node->text(0), QStringLiteral("新类型"));
        added << node;
    }
    // Delete the two newest nodes, then add again: no code comes back.
    QSet<QString> everCodes;
    for (auto* n : added)
        everCodes.insert(categorytree::nodeData(n).Child_Num);
    // Runs from the back, so takeAt does not shift the indexes still to come. The row goes first,
    // since its ID is read from the item that is then deleted. Removing the highest IDs is the
    // point: a code made from the current maximum plus one would return here.
    for (int i = 2; i >= 1; --i) {
        categorytree::DeleteCategoryRow(db, QStringLiteral("Part_Class"), categorytree::nodeData(added[i]).ID);
        delete added.takeAt(i);
    }
    for (int i = 0; i < 2; ++i) {
        QTreeWidgetItem* node = nullptr;
        QVERIFY(categorytree::AddChildCategory(db, QStringLiteral("Part_Class"), QStringLiteral("00000001"), node, &view, root));
        const auto rec = categorytree::nodeData(node);
        QVERIFY(!everCodes.contains(rec.Child_Num));
        everCodes.insert(rec.Child_Num);
        // The code is the row's ID padded to eight digits, so ID 7 gives 00000007. Codes therefore
        // stay unique only as long as IDs are not handed out again after a delete.
        QCOMPARE(rec.Child_Num, QStringLiteral("%1").arg(rec.ID, 8, 10, QLatin1Char('0')));
        QCOMPARE(db::scalar(db, QStringLiteral("select Child_Num from Part_Class where ID=:v0"), {rec.ID}).toString(), rec.Child_Num);
    }
    QCOMPARE(count(db, QStringLiteral("select count(*) from Part_Class")), count(db, QStringLiteral("select count(distinct Child_Num) from Part_Class")));

    // A failed add adds no node; a table other than the two is never used.
    QTreeWidgetItem* node = root;
    // node starts out pointing at root, so the null checked next shows that a refused call resets
    // it instead of leaving an old pointer that looks like a result.
    QVERIFY(!categorytree::AddChildCategory(db, QStringLiteral("Users"), QStringLiteral("00000001"), node, &view, root));
    QVERIFY(node == nullptr);
    // One node survived the deletion and two were added.
    QCOMPARE(root->childCount(), 3);
    QCOMPARE(categorytree::QueryInt(db, QStringLiteral("select max(ID) from Part_Class")), categorytree::nodeData(root->child(2)).ID);
    // max over no rows is NULL in SQL, and QueryInt turns it into 0. A statement that fails gives
    // 0 as well, so callers cannot tell the two apart.
    QCOMPARE(categorytree::QueryInt(db, QStringLiteral("select max(ID) from Part_Class where ID<0")), 0);
    QCOMPARE(categorytree::QueryInt(db, QStringLiteral("select nothing from nowhere")), 0);
    // Values travel as bound arguments, quotes and all.
    QCOMPARE(categorytree::QueryInt(db, QStringLiteral("select count(*) from Part_Class where Father_Num=:v0 and NoteName=:v1"),
                                    {QStringLiteral("00000001"), QStringLiteral("新类型")}),
             3);
    // Pasted into the statement, this text would make the condition true for every row; bound, it
    // is just a name nobody has.
    QCOMPARE(categorytree::QueryInt(db, QStringLiteral("select count(*) from Part_Class where NoteName=:v0"), {QStringLiteral("x' or '1'='1")}), 0);
    QTreeWidget only;
    // Starts from father "0", where the root hangs, and builds from rows already read, so the tree
    // can only contain what the query selected: the root and its three children.
    categorytree::LoadCategoryTree(QStringLiteral("0"), nullptr,
                                   categorytree::readRows(db, QStringLiteral("select * from Part_Class where Father_Num in ('0',:v0)"),
                                                          {QStringLiteral("00000001")}),
                                   &only);
    QCOMPARE(only.topLevelItem(0)->childCount(), 3);
    QCOMPARE(categorytree::readRows(db, QStringLiteral("select * from Part_Class where ID=:v0"), {categorytree::nodeData(root).ID}).size(), 1);
}

void TestAdminServices::treeDeleteAndRename()
{
    testing::OpenSet s;
    QSqlDatabase db = s.db();
    // Besides a chain three levels deep (A, A1, A11) there is a row whose father does not exist
    // and a pair that are each other's father; neither can be reached from the root.
    db::exec(db, QStringLiteral("insert into Customer_Type(Father_Num,Child_Num,NoteName) values"
                                "('00000001','A','甲'),('A','A1','甲一'),('A1','A11','甲一一'),('00000001','B','乙'),"
                                "('missing','X','孤儿'),('C1','C2','环'),('C2','C1','环')"));
    QTreeWidget view;
    s.dm()->LoadTree(&view, categorytree::CategoryTable::Customer_Type); // the loop C1/C2 is never reached
    QTreeWidgetItem* root = view.topLevelItem(0);
    QTreeWidgetItem* a = root->child(0);
    QCOMPARE(a->text(0), QStringLiteral("甲"));
    QVERIFY(categorytree::RenameCategory(db, a, &view, QStringLiteral("甲类"), QStringLiteral("Customer_Type")));
    QCOMPARE(db::scalar(db, QStringLiteral("select NoteName from Customer_Type where Child_Num='A'")).toString(), QStringLiteral("甲类"));
    // The table name goes into the statement as text, so a name other than the two category tables
    // must be refused.
    QVERIFY(!categorytree::RenameCategory(db, a, &view, QStringLiteral("x"), QStringLiteral("Customer_Type;drop")));

    // Removes what lies below the node, at any depth, but not the node's own row. A is therefore
    // among the five rows left; DeleteCategoryRow is the call for the row itself.
    categorytree::DeleteCategory(db, QStringLiteral("Customer_Type"), a);
    QCOMPARE(count(db, QStringLiteral("select count(*) from Customer_Type where Child_Num in ('A1','A11')")), 0);
    QCOMPARE(count(db, QStringLiteral("select count(*) from Customer_Type where Child_Num in ('A','B','X','C1','C2')")), 5);
    QCOMPARE(a->childCount(), 1); // the view is the caller's
}

// The tests create a dialog and tree widgets, so they need the application object this macro sets
// up. The class has Q_OBJECT inside a .cpp file, which is why the moc output must be included
// after it.
QTEST_MAIN(TestAdminServices)
#include "tst_admin_services.moc"
