// Shared methods of the data module, rights and category trees.
#include "core/CategoryTree.h"
#include "core/DataModule.h"
#include "core/LoginState.h"
#include "core/Functions.h"
#include "core/Panels.h"
#include "core/Rights.h"
#include "platform/grid/DataGrid.h"
#include "platform/Db.h"
#include "support/TestSupport.h"

#include <QStandardItemModel>
#include <QTreeWidget>
#include <QtTest>

#include <sqlite3.h>

#include <cstdlib>

namespace {

// While it lives, the default file layer of SQLite counts the disk syncs of every file opened
// through it (the set and its log), passing everything on to the layer it replaced.
class SyncCounter {
public:
    // Must run before the database is opened, since a connection keeps the file layer it was
    // opened with. The state is static, so one counter at a time may live.
    SyncCounter()
    {
        s_real = sqlite3_vfs_find(nullptr);
        // The whole structure is copied, so callbacks not replaced below, such as deleting a file,
        // remain those of the real layer together with its private data.
        s_vfs = *s_real;
        s_vfs.zName = "sync-counter";
        // SQLite allocates this many bytes for a file and hands them to open, which treats them as
        // a File.
        s_vfs.szOsFile = int(sizeof(File));
        s_vfs.xOpen = &open;
        s_vfs.pNext = nullptr;
        // The 1 makes it the default, so connections that name no layer pass through it. SQLite
        // keeps the pointer, which is why s_vfs is static.
        sqlite3_vfs_register(&s_vfs, 1);
    }
    // Files opened through the counter have to be closed by now. Registering the real layer with 1
    // makes it the default again.
    ~SyncCounter()
    {
        sqlite3_vfs_unregister(&s_vfs);
        sqlite3_vfs_register(s_real, 1);
    }
    // A running total that is not reset between counters; compare two readings rather than expect
    // a fixed number.
    static int syncs() { return s_syncs; }

private:
    // What SQLite sees as its file. The base has to stay the first member, because SQLite passes a
    // sqlite3_file pointer that is cast back to File. The layer's own file lies in separate
    // memory, and the method table is held per file, since a layer may give different files
    // different tables.
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
        sqlite3_io_methods methods;
    };
    static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
    {
        auto* f = reinterpret_cast<File*>(file);
        // SQLite calls xClose whenever this pointer is set, even after a failed open. Null until
        // the end means that a failed open is not followed by a close on memory already freed.
        f->base.pMethods = nullptr;
        // Sized by the real layer, not by File, and zeroed so that the methods read as null if
        // xOpen sets none.
        f->real = static_cast<sqlite3_file*>(std::calloc(1, std::size_t(s_real->szOsFile)));
        const int rc = s_real->xOpen(s_real, name, f->real, flags, outFlags);
        // Without a method table there is nothing to forward to, so the buffer is released here;
        // after success xClose releases it.
        if (rc != SQLITE_OK || !f->real->pMethods) {
            std::free(f->real);
            return rc;
        }
        f->methods = *f->real->pMethods; // every call passed on as it is but these two
        // Lambdas without captures convert to the plain C pointers SQLite wants; whatever they
        // need they find through x. The real file is closed first and its buffer freed afterwards,
        // while the File itself is SQLite's memory.
        f->methods.xClose = [](sqlite3_file* x) {
            sqlite3_file* r = real(x);
            const int rc = r->pMethods->xClose(r);
            std::free(r);
            return rc;
        };
        f->methods.xSync = [](sqlite3_file* x, int flags) {
            // Counted before it is passed on, so a sync that fails counts as well.
            ++s_syncs;
            return real(x)->pMethods->xSync(real(x), flags);
        };
        // The rest take the layer's own file.
        f->methods.xRead = [](sqlite3_file* x, void* b, int n, sqlite3_int64 o) { return real(x)->pMethods->xRead(real(x), b, n, o); };
        // These forwarders are not optional: a pointer merely copied from the real table would
        // receive the File and read its members as the layer's own structure.
        f->methods.xWrite = [](sqlite3_file* x, const void* b, int n, sqlite3_int64 o) {
            return real(x)->pMethods->xWrite(real(x), b, n, o);
        };
        f->methods.xTruncate = [](sqlite3_file* x, sqlite3_int64 n) { return real(x)->pMethods->xTruncate(real(x), n); };
        f->methods.xFileSize = [](sqlite3_file* x, sqlite3_int64* n) { return real(x)->pMethods->xFileSize(real(x), n); };
        f->methods.xLock = [](sqlite3_file* x, int l) { return real(x)->pMethods->xLock(real(x), l); };
        f->methods.xUnlock = [](sqlite3_file* x, int l) { return real(x)->pMethods->xUnlock(real(x), l); };
        f->methods.xCheckReservedLock = [](sqlite3_file* x, int* r) { return real(x)->pMethods->xCheckReservedLock(real(x), r); };
        f->methods.xFileControl = [](sqlite3_file* x, int op, void* a) { return real(x)->pMethods->xFileControl(real(x), op, a); };
        f->methods.xSectorSize = [](sqlite3_file* x) { return real(x)->pMethods->xSectorSize(real(x)); };
        f->methods.xDeviceCharacteristics = [](sqlite3_file* x) { return real(x)->pMethods->xDeviceCharacteristics(real(x)); };
        // The shared memory calls, used by the write-ahead log, belong to version 2 of the table
        // and the fetch calls to version 3. In an older table those members may not be read, so
        // they are replaced only when the version promises them.
        if (f->methods.iVersion >= 2) {
            f->methods.xShmMap = [](sqlite3_file* x, int p, int s, int e, void volatile** m) {
                return real(x)->pMethods->xShmMap(real(x), p, s, e, m);
            };
            f->methods.xShmLock = [](sqlite3_file* x, int o, int n, int fl) { return real(x)->pMethods->xShmLock(real(x), o, n, fl); };
            f->methods.xShmBarrier = [](sqlite3_file* x) { real(x)->pMethods->xShmBarrier(real(x)); };
            f->methods.xShmUnmap = [](sqlite3_file* x, int d) { return real(x)->pMethods->xShmUnmap(real(x), d); };
        }
        if (f->methods.iVersion >= 3) {
            f->methods.xFetch = [](sqlite3_file* x, sqlite3_int64 o, int n, void** p) { return real(x)->pMethods->xFetch(real(x), o, n, p); };
            f->methods.xUnfetch = [](sqlite3_file* x, sqlite3_int64 o, void* p) { return real(x)->pMethods->xUnfetch(real(x), o, p); };
        }
        // Set last, when the table is complete; from here on SQLite uses the file and will close
        // it.
        f->base.pMethods = &f->methods;
        return SQLITE_OK;
    }

    // Static because the callbacks are plain functions without an object; open reads s_real on
    // each call.
    static inline sqlite3_vfs* s_real = nullptr;
    static inline sqlite3_vfs s_vfs{};
    static inline int s_syncs = 0;
};

} // namespace

// loginState() is shared by the whole process and outlasts a single test, so a test that depends
// on a rule, a right or an operator should set it itself.
class TestShared : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pointsFollowTheRule();
    void pointsOffWhenTheRuleIsZero();
    void operatorIdsNeverRepeatACode_data();
    void operatorIdsNeverRepeatACode();
    void warehousesOfTheOperator();
    void treesLoadDepthFirstAndListDescendants();
    void treeLoadSurvivesALoop();
    void rightsCheck_data();
    void rightsCheck();
    void smallHelpers();
    void parametersAndCompany();
    void columnChooserNeedsItsRight();
    void signalsFollowTheCommitOnly();
    void recentOperationWaitsOnNoDiskSync();
};

void TestShared::pointsFollowTheRule()
{
    testing::OpenSet s;
    db::exec(s.db(), QStringLiteral("insert into CustomerBasic(C_ID,C_Name,C_Jf) values('00001','张三',10)"));
    // One step per full 100 of the amount, 2 points a step: 250 has two full steps and earns 4, so
    // 10 becomes 14; 99 has none and writes no row.
    loginState().SysJfje = 100;
    loginState().SysJfjf = 2;
    db::Transaction tx(s.db());
    s.dm()->UpdateKhjf(QStringLiteral("00001"), QStringLiteral("XS1"), false, 250); // 2 x 2
    s.dm()->UpdateKhjf(QStringLiteral("00001"), QStringLiteral("XS2"), false, 99);  // nothing
    // The true marks a return, which takes the same 4 points off again: 14 becomes 10.
    s.dm()->UpdateKhjf(QStringLiteral("00001"), QStringLiteral("XT1"), true, 250);
    tx.commit();
    // Only the length of the time is read, so the result does not depend on the clock; 16
    // characters fit a time to the minute.
    QSqlQuery q = db::exec(s.db(), QStringLiteral("select bz,jf_zj,jf_js,dqjf,u_name,length(rq) from jfjl order by id"));
    QStringList rows;
    while (q.next())
        rows << QStringLiteral("%1:%2/%3=%4 %5 %6").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                                    q.value(3).toString(), q.value(4).toString(), q.value(5).toString());
    // Document, points added, points taken, new balance, operator and length of the time. XS2 is
    // absent because it earned nothing.
    QCOMPARE(rows, QStringList({QStringLiteral("XS1:4/0=14 admin 16"), QStringLiteral("XT1:0/4=10 admin 16")}));
    QCOMPARE(s.dm()->GetCustomerPoints(QStringLiteral("00001")), 10);
    // An unknown customer has 0 points and is no error.
    QCOMPARE(s.dm()->GetCustomerPoints(QStringLiteral("nobody")), 0);
}

void TestShared::pointsOffWhenTheRuleIsZero()
{
    testing::OpenSet s;
    db::exec(s.db(), QStringLiteral("insert into CustomerBasic(C_ID,C_Name) values('00001','张三')"));
    // With 0 as the amount of a step there is nothing to divide by; the rule counts as off
    // although points per step are set.
    loginState().SysJfje = 0;
    loginState().SysJfjf = 5;
    // A shared writer never commits on its own: outside a transaction it refuses.
    QVERIFY_THROWS_EXCEPTION(db::DbError, s.dm()->UpdateKhjf(QStringLiteral("00001"), QStringLiteral("XS1"), false, 1000));
    // The refusal above came even with the rule off, so the transaction is checked before the
    // rule. Inside one, the same call passes and writes nothing.
    db::Transaction tx(s.db());
    s.dm()->UpdateKhjf(QStringLiteral("00001"), QStringLiteral("XS1"), false, 1000);
    tx.commit();
    QCOMPARE(db::scalar(s.db(), QStringLiteral("select count(*) from jfjl")).toInt(), 0);
}

void TestShared::operatorIdsNeverRepeatACode_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("next");
    QTest::newRow("after the largest") << QStringList{"01", "07"} << "08";
    QTest::newRow("only admin") << QStringList{"01"} << "02";
    // 101 is not two characters long and does not count as the largest, so the numbering begins at
    // 02.
    QTest::newRow("no two-character ids") << QStringList{"101"} << "02";
    // The largest two-character id is 02, but 03 is taken by the last two characters of 103, so
    // the next is 04.
    QTest::newRow("skips a code a long id holds") << QStringList{"01", "02", "103"} << "04";
    // Nothing with two digits follows 99, so the search starts again at 02, which is free here.
    QTest::newRow("after 99 the first free") << QStringList{"01", "05", "99"} << "02";
}

void TestShared::operatorIdsNeverRepeatACode()
{
    QFETCH(QStringList, ids);
    QFETCH(QString, next);
    testing::OpenSet s;
    db::exec(s.db(), QStringLiteral("delete from Users where U_Name<>'admin'"));
    // The administrator is parked under x so that a row of the test data can take 01. He is
    // deleted after the inserts, which leaves just the ids of the row.
    db::exec(s.db(), QStringLiteral("update Users set id='x' where U_Name='admin'"));
    for (const QString& id : ids)
        db::exec(s.db(), QStringLiteral("insert into Users(id,U_Name) values(:v0,:v1)"), {id, QStringLiteral("op") + id});
    db::exec(s.db(), QStringLiteral("delete from Users where id='x'"));
    QCOMPARE(s.dm()->GetUsesId(), next);
}

void TestShared::warehousesOfTheOperator()
{
    testing::OpenSet s;
    db::exec(s.db(), QStringLiteral("insert into WareBasic(id,W_Name) values('080000','总库'),('080001','二库'),('080002','三库')"));
    loginState().UserName = QStringLiteral("李四");
    s.dm()->LoadUserWarehouses();
    // An operator without any row in U_Ware gets the full list of warehouses.
    QCOMPARE(loginState().UserWarehouses, QStringList({QStringLiteral("总库"), QStringLiteral("二库"), QStringLiteral("三库")}));
    db::exec(s.db(), QStringLiteral("insert into U_Ware(U_Name,w_name) values('李四','三库'),('李四','总库'),('王五','二库')"));
    s.dm()->LoadUserWarehouses();
    // Once he has rows of his own, only those count, in the order of U_Ware and not of WareBasic.
    // The warehouse of the other operator stays out.
    QCOMPARE(loginState().UserWarehouses, QStringList({QStringLiteral("三库"), QStringLiteral("总库")}));
}

void TestShared::treesLoadDepthFirstAndListDescendants()
{
    testing::OpenSet s;
    // Root 00000001 with children A (child A1) and B; a row whose parent is missing is not shown.
    db::exec(s.db(), QStringLiteral("insert into Part_Class(Father_Num,Child_Num,NoteName) values "
                                    "('00000001','00000002','A'),('00000001','00000004','B'),('00000002','00000003','A1'),"
                                    "('00000099','00000005','orphan')"));
    QTreeWidget view;
    s.dm()->LoadTree(&view, categorytree::CategoryTable::Part_Class);
    // The orphan must not turn up as a second top-level item either.
    QCOMPARE(view.topLevelItemCount(), 1);
    QTreeWidgetItem* root = view.topLevelItem(0);
    QVERIFY(root->isExpanded());
    QCOMPARE(root->text(0), QStringLiteral("所有车型"));
    // The descendants without the node itself, each quoted and led by a comma, so the text can be
    // appended to a first code in an SQL list. Depth first puts A1 before B; breadth first would
    // give 2, 4, 3.
    QCOMPARE(categorytree::GetString(root), QStringLiteral(",'00000002','00000003','00000004'"));
    // A leaf has no descendants and gives an empty text, as does a null item.
    QCOMPARE(categorytree::GetString(root->child(1)), QString());
    QCOMPARE(categorytree::GetString(nullptr), QString());
    QCOMPARE(categorytree::nodeData(root->child(0)->child(0)).NoteName, QStringLiteral("A1"));
}

void TestShared::treeLoadSurvivesALoop()
{
    testing::OpenSet s;
    // Code 00000002 appears below its own child 00000003, so a load that simply followed the
    // children would not end.
    db::exec(s.db(), QStringLiteral("insert into Customer_Type(Father_Num,Child_Num,NoteName) values "
                                    "('00000001','00000002','X'),('00000002','00000003','Y'),('00000003','00000002','X again')"));
    QTreeWidget view;
    s.dm()->LoadTree(&view, categorytree::CategoryTable::Customer_Type);
    QCOMPARE(view.topLevelItemCount(), 1);
    // The test asks that the load ends with X as the root's single child; what stands below Y is
    // left open.
    QVERIFY(view.topLevelItem(0)->childCount() == 1);
}

void TestShared::rightsCheck_data()
{
    QTest::addColumn<QString>("rights");
    QTest::addColumn<int>("position");
    QTest::addColumn<bool>("granted");
    // Positions count from 1: the ninth character is 1 and the tenth 0.
    QTest::newRow("granted") << "1111111110" << 9 << true;
    QTest::newRow("refused by 0") << "1111111110" << 10 << false;
    // Position 23 lies past the end of 22 characters and is refused, so a string stored before a
    // right was added does not grant it.
    QTest::newRow("shorter string") << QString(22, u'1') << 23 << false;
    QTest::newRow("empty string") << QString() << 1 << false;
    // The string is not trimmed; otherwise the 1 would move to position 1 and grant it.
    QTest::newRow("space refuses") << " 1" << 1 << false;
}

void TestShared::rightsCheck()
{
    QFETCH(QString, rights);
    QFETCH(int, position);
    QFETCH(bool, granted);
    testing::TestHome home;
    loginState().UserRights.fill(QString());
    // The areas are numbered from 1 and the array from 0. The other areas stay empty, which is why
    // U_Sale is refused below.
    loginState().UserRights[rights::U_Other - 1] = rights;
    QCOMPARE(rights::granted(rights::U_Other, position), granted);
    QVERIFY(!rights::granted(rights::U_Sale, 1));
    // A default Right asks for nothing and is granted even with these rights.
    QVERIFY(rights::granted(rights::Right{}));
}

void TestShared::smallHelpers()
{
    // Positions count from 1, with 0 for not found: the dashes stand at 5 and 8, and the last one
    // wins. An empty search text gives the length of the string, 3 for abc.
    QCOMPARE(TDM::LastPos(QStringLiteral("-"), QStringLiteral("2024-05-06")), 8);
    QCOMPARE(TDM::LastPos(QStringLiteral("x"), QStringLiteral("2024")), 0);
    QCOMPARE(TDM::LastPos(QString(), QStringLiteral("abc")), 3);
    QCOMPARE(TDM::LastPos(QStringLiteral("a"), QString()), 0);
    // A date without a time means midnight; text that is no date throws instead of giving an
    // invalid value.
    QCOMPARE(TDM::ChangeDateTime(QStringLiteral("2024-05-06")), QDateTime(QDate(2024, 5, 6), QTime(0, 0)));
    QCOMPARE(TDM::ChangeDateTime(QStringLiteral("2024-05-06 13:04:05")), QDateTime(QDate(2024, 5, 6), QTime(13, 4, 5)));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, TDM::ChangeDateTime(QStringLiteral("06/05/2024x")));
    QCOMPARE(TDM::GetId().size(), 6);
    QCOMPARE(TDM::DXRmb(QStringLiteral("1234.56")), QStringLiteral("壹仟贰佰叁拾肆元伍角陆分"));
    // Blank text counts as zero, while below a number with a stray letter throws. For 0.50 both
    // the yuan and the fen are left out.
    QCOMPARE(TDM::DXRmb(QStringLiteral(" ")), QStringLiteral("零元整"));
    QCOMPARE(TDM::DXRmb(QStringLiteral("0.50")), QStringLiteral("伍角"));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, TDM::DXRmb(QStringLiteral("12a")));
    testing::OpenSet s;
    // Filled beforehand to show that the call overwrites it. A number of spaces counts as empty.
    QString message = QStringLiteral("before");
    QVERIFY(!s.dm()->SMS_Send(QStringLiteral("   "), QStringLiteral("hi"), message));
    QCOMPARE(message, QStringLiteral("发送手机号为空"));
    QVERIFY(!s.dm()->SMS_Send(QStringLiteral("13800000000"), QStringLiteral("hi"), message));
    // Only the presence of a reason is checked, not its wording.
    QVERIFY(!message.isEmpty());
    db::exec(s.db(), QStringLiteral("insert into khxsje(C_id,P_id,je,dzl) values('00001','P1',12.5,0.9)"));
    // The part is found as p1 although stored as P1; a pair without a row gives zero rather than
    // an error.
    QCOMPARE(s.dm()->Get_khxsje(QStringLiteral("00001"), QStringLiteral("p1")).toString(2), QStringLiteral("12.50"));
    QVERIFY(s.dm()->Get_khxsje(QStringLiteral("00001"), QStringLiteral("P2")).isZero());
}

void TestShared::parametersAndCompany()
{
    testing::OpenSet s;
    // Values chosen to show the conversion: jfje 10.9 loads as 10, so it is cut and not rounded,
    // and SPid 1 is a choice that loads as a length of 5.
    db::exec(s.db(), QStringLiteral("update Sys_Setup set CarID='京',PurchasePrice_TS=5.5,Fkc=0,CK_TS=1,SPid=1,jfje=10.9,jfjf=2"));
    QImage logo(8, 8, QImage::Format_RGB32);
    // A new QImage has undefined pixels until it is filled. JPEG is lossy, so only the size is
    // compared later.
    logo.fill(Qt::red);
    QByteArray jpeg;
    QBuffer buf(&jpeg);
    logo.save(&buf, "JPEG");
    db::exec(s.db(), QStringLiteral("update Company set C_Name='汽配行',C_Image=:v0"), {jpeg});
    s.dm()->loadParameters();
    s.dm()->loadCompany();
    // A reference, so it shows what the load calls have just written.
    const LoginState& ls = loginState();
    QCOMPARE(ls.SysCarID, QStringLiteral("京"));
    QCOMPARE(ls.SysPurchasePriceTS.toString(2), QStringLiteral("5.50"));
    QVERIFY(!ls.SysFkc);
    QVERIFY(ls.SysCKTS);
    QCOMPARE(ls.SysSpidLen, 5);
    QCOMPARE(ls.SysJfje, 10);
    QCOMPARE(ls.SysJfjf, 2);
    QCOMPARE(ls.CompanyName, QStringLiteral("汽配行"));
    QCOMPARE(ls.CompanyLogo.size(), QSize(8, 8));

    // A logo that is no JPEG gives no logo; an empty parameter table gives empty parameters.
    db::exec(s.db(), QStringLiteral("update Company set C_Image=:v0"), {QByteArray("not a picture")});
    // The earlier logo must be cleared: keeping it after a failed decoding would show an outdated
    // picture.
    s.dm()->loadCompany();
    QVERIFY(loginState().CompanyLogo.isNull());
    db::exec(s.db(), QStringLiteral("delete from Sys_Setup"));
    s.dm()->loadParameters();
    // Previously 10 and 5. An empty table has to reset them, or the rules of an earlier set would
    // remain in force.
    QCOMPARE(loginState().SysJfje, 0);
    QCOMPARE(loginState().SysSpidLen, 0);
}

void TestShared::columnChooserNeedsItsRight()
{
    testing::OpenSet s;
    // Fills the process-wide registry; another test in this program must not do it again, since a
    // second registration throws.
    registerCore(functions::Registry::instance());
    QStandardItemModel model(1, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("编码"), QStringLiteral("名称")});
    grid::DataGrid grid(QStringLiteral("DBGridEh1"));
    grid.setModel(&model);
    loginState().UserRights.fill(QString());
    // Positions 1 to 8 are granted, the ninth is 0 and later ones lie past the end.
    loginState().UserRights[rights::U_Other - 1] = QStringLiteral("111111110");
    QString shown;
    {
        // Has to stand before the call, because a modal window holds SeTtitle until it is closed.
        // The callback notes which window came and closes it.
        testing::ModalWatch watch([&](QWidget* w) {
            shown = w->objectName();
            w->close();
        });
        QVERIFY(!grid.SeTtitle());
    }
    // The window shown is the refusal and not the column chooser, and the call above reported
    // false.
    QCOMPARE(shown, QStringLiteral("F_Popedom"));
}

void TestShared::signalsFollowTheCommitOnly()
{
    testing::OpenSet s;
    QSignalSpy session(s.dm(), &TDM::sessionChanged);
    QSignalSpy categories(s.dm(), &TDM::categoriesChanged);
    QSignalSpy posted(s.dm(), &TDM::documentPosted);
    {
        db::Transaction tx(s.db());
        db::exec(s.db(), QStringLiteral("insert into Part_Class(Father_Num,Child_Num,NoteName) values('00000001','A','甲')"));
        // Announced inside a transaction, both messages are held back, because the rows they speak
        // of could still vanish.
        s.dm()->notifyCategoriesChanged();
        s.dm()->notifyDocumentPosted(QStringLiteral("PJ_RK"), QStringLiteral("RK0001"));
        QCOMPARE(categories.size(), 0);
        QCOMPARE(posted.size(), 0);
        // rolled back: nothing is announced
    }
    QCOMPARE(categories.size(), 0);
    QCOMPARE(posted.size(), 0);
    {
        db::Transaction outer(s.db());
        {
            db::Transaction inner(s.db());
            s.dm()->notifyDocumentPosted(QStringLiteral("PJ_RK"), QStringLiteral("RK0002"));
            inner.commit();
        }
        QCOMPARE(posted.size(), 0); // the joined commit is not the commit
        outer.commit();
    }
    // One message and not two: RK0001 was dropped with its rolled back transaction and does not
    // slip out with this commit.
    QCOMPARE(posted.size(), 1);
    // The outer parentheses keep the comma within the braces from splitting the macro's arguments.
    QCOMPARE(posted.first(), (QVariantList{QStringLiteral("PJ_RK"), QStringLiteral("RK0002")}));
    s.dm()->notifySessionChanged(); // no transaction: at once
    QCOMPARE(session.size(), 1);
}

// Opening a window records it in the recent operations while the operator waits: that commit
// syncs nothing; the connection's postings commit durably as before, the line with them.
void TestShared::recentOperationWaitsOnNoDiskSync()
{
    // Declared before the set, so that the set's files are opened through it and closed before it
    // goes.
    SyncCounter counter;
    testing::OpenSet s;
    // Opening the set may have synced already, so only the difference from here on counts.
    const int before = SyncCounter::syncs();
    s.dm()->AddRecentOperation(QStringLiteral("Menu"), QStringLiteral("p_jjfx"), QStringLiteral("商品进价分析"));
    QCOMPARE(SyncCounter::syncs(), before);
    // The line can be read at once: going without the sync gives up durability at a power failure,
    // not visibility.
    QCOMPARE(db::scalar(s.db(), QStringLiteral("select Caption from Often where zt=2 and Sender='p_jjfx'")).toString(),
             QStringLiteral("商品进价分析"));
    // The connection commits durably again.
    db::exec(s.db(), QStringLiteral("insert into Often(Form,Sender,zt,Caption) values('Menu','N61',1,'查看日志')"));
    // An ordinary write syncs again, so whatever spared the sync did not stay on for the
    // connection.
    QVERIFY(SyncCounter::syncs() > before);

    // Inside a transaction the line is part of it, committed as the transaction commits.
    const int inside = SyncCounter::syncs();
    db::Transaction tx(s.db());
    s.dm()->AddRecentOperation(QStringLiteral("Menu"), QStringLiteral("s_xshz"), QStringLiteral("销售汇总报表"));
    tx.commit();
    // Here the sync is wanted: the line shares the commit of the surrounding transaction and is as
    // durable as the rest of it.
    QVERIFY(SyncCounter::syncs() > inside);
    QCOMPARE(db::scalar(s.db(), QStringLiteral("select count(*) from Often where zt=2 and Sender in ('p_jjfx','s_xshz')")).toInt(), 2);
}

// Makes a QApplication, which the trees, the grid and the modal window in these tests require.
QTEST_MAIN(TestShared)
#include "tst_shared.moc"
