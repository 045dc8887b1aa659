// The start-up road: single copy, second-copy probe, registry and connection failures.
#include "core/AccountSetForms.h"
#include "core/AccountSets.h"
#include "core/DataModule.h"
#include "core/LoginState.h"
#include "core/Schema.h"
#include "platform/AppHome.h"
#include "platform/Db.h"
#include "platform/ProgramExit.h"
#include "platform/SingleInstance.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QTableWidget>
#include <QTabWidget>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QtTest>

namespace {

// The path comes from the environment, not from the build. When the variable is unset the result
// is empty, and initTestCase fails before any test runs.
QString binary() { return qEnvironmentVariable("DREVOLA_BIN"); }

// Starts the program with its own home, lock folder and guard port; boxes are printed to stderr.
std::unique_ptr<QProcess> startProgram(const QString& home, const QString& runDir, quint16 guardPort)
{
    // A QProcess that is destroyed while its program still runs kills it, so a test that fails
    // half-way leaves no copy behind holding the lock.
    auto p = std::make_unique<QProcess>();
    // Starting from the system environment keeps things like library paths; each insert below
    // replaces an inherited value of the same name.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DREVOLA_HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runDir);
    env.insert(QStringLiteral("DREVOLA_GUARD_PORT"), QString::number(guardPort));
    env.insert(QStringLiteral("DREVOLA_MESSAGES"), QStringLiteral("stderr"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p->setProcessEnvironment(env);
    // start() returns at once, so a caller has to wait for the program to be started or finished
    // before it relies on it.
    p->start(binary(), {});
    return p;
}

// Polls every 50 ms, with the event loop running in between. A file that is already there is found
// on the first pass, before any waiting.
bool waitForFile(const QString& path, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (QFileInfo::exists(path))
            return true;
        QTest::qWait(50);
    }
    return false;
}

// Runs DataModuleCreate with the window side's messages and chooser; true when it ended the
// program.
bool createEnds(TDM& dm)
{
    // Has to come before DataModuleCreate, which may need the chooser while it runs;
    // noDefaultMarkAsksAndMarksEntryOne shows that a module without it ends start-up.
    accountsets::installStartupUi(dm);
    try {
        dm.DataModuleCreate();
    } catch (const program::Ended& e) {
        // An end with a non-zero code gives false, the same as a start-up that went on. Tests that
        // expect start-up to go on therefore also check the chosen set or its connection.
        return e.code == 0;
    }
    return false;
}

} // namespace

// Most tests run DataModuleCreate inside the test process, each on a fresh TestHome, and answer
// windows through onNextModal. The lock, the guard port's answer and a crash need a real process,
// so those tests launch the program with startProgram and judge it by its exit code, stderr and
// the files it makes.
class TestStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void defaultSetOpensWithoutDialog();
    void noDefaultMarkAsksAndMarksEntryOne();
    void missingAccountFileEndsTheProgram();
    void unreadableRegistryEndsTheProgram();
    void unusableSetOffersTheChooser_data();
    void unusableSetOffersTheChooser();
    void damagedSetNeverAbortsTheProgram();
    void dockedTabsCloseToThePreviousTab();
    void secondCopyIsRefusedUntilTheFirstDies();
    void answerOnTheGuardPortEndsStartUp();
};

void TestStartup::initTestCase()
{
    QVERIFY2(QFileInfo(binary()).isExecutable(), qPrintable(binary()));
}

void TestStartup::defaultSetOpensWithoutDialog()
{
    testing::TestHome home;
    testing::MessageRecorder messages;
    testing::CatchProgramEnd catcher;
    // Staging files left by a killed restore go at the next start: of the set opened, and of
    // another registered set in a folder of its own (with a companion whose file is gone).
    schema::ensureHomeFiles();
    QString other;
    {
        // The inner block ends the setup module before the module under test is made.
        TDM setup;
        setup.openRegistry();
        accountsets::NewSet spec;
        spec.name = QStringLiteral("二号");
        spec.dbName = QStringLiteral("second");
        spec.folder = home.path(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(spec.folder));
        other = accountsets::createSet(setup.ADObasicDB(), home.path(schema::kTemplateFile), spec);
    }
    const QString otherDir = QFileInfo(other).absolutePath();
    const QString otherName = QFileInfo(other).fileName();
    // A staging name is a dot, the set's file name, a dot and six characters, as in
    // .test.db.Ab12Cd; a companion adds its suffix, here -journal.
    const QStringList leftovers = {
        home.path(QStringLiteral("data/.test.db.Ab12Cd")),
        otherDir + QStringLiteral("/.%1.Qw34Er").arg(otherName),
        otherDir + QStringLiteral("/.%1.Zx56Cv-journal").arg(otherName),
    };
    for (const QString& leftover : leftovers) {
        // f is closed at the end of each pass, so the bytes are on file before start-up looks for
        // leftovers.
        QFile f(leftover);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(100, 'x'));
    }
    TDM dm;
    QElapsedTimer t;
    t.start();
    QVERIFY(!createEnds(dm));
    for (const QString& leftover : leftovers)
        QVERIFY2(!QFileInfo::exists(leftover), qPrintable(leftover));
    // The clean-up must take the staging files but leave the registered set that lies beside them.
    QVERIFY(QFileInfo::exists(other));
    // The test home holds the guard port with a socket that never answers: the probe waits about
    // a second, then start-up goes on.
    QVERIFY2(t.elapsed() >= 950, qPrintable(QString::number(t.elapsed())));
    QVERIFY(messages.shown().isEmpty());
    // Both sides are made canonical so that links or differently written temporary paths do not
    // count as a difference.
    QCOMPARE(QFileInfo(loginState().AccountDbPath).canonicalFilePath(),
             QFileInfo(home.path(schema::kDefaultSetFile)).canonicalFilePath());
    QVERIFY(dm.ADOConnection1().isOpen());
    QCOMPARE(db::scalar(dm.ADOConnection1(), QStringLiteral("select count(*) from Users")).toInt(), 1);
}

// Two sets are registered and no row is marked as default, so start-up has to ask. The test then
// checks which set was opened and which row got the mark.
void TestStartup::noDefaultMarkAsksAndMarksEntryOne()
{
    testing::TestHome home;
    testing::MessageRecorder messages;
    testing::CatchProgramEnd catcher;
    schema::ensureHomeFiles();
    QString second;
    {
        TDM setup;
        setup.openRegistry();
        accountsets::NewSet spec;
        spec.name = QStringLiteral("二号");
        spec.dbName = QStringLiteral("second");
        spec.folder = home.path(QStringLiteral("data"));
        second = accountsets::createSet(setup.ADObasicDB(), home.path(schema::kTemplateFile), spec);
        db::exec(setup.ADObasicDB(), QStringLiteral("update DB set zt=0"));
    }
    QStringList offered;
    // Must be armed before createEnds, because the chooser blocks inside DataModuleCreate. A
    // window of another kind is closed so that start-up cannot hang; offered then stays empty and
    // the size check fails.
    testing::onNextModal([&](QWidget* w) {
        auto* chooser = qobject_cast<TF_Account*>(w);
        if (!chooser) {
            w->close();
            return;
        }
        // The names are copied out here since the chooser is not available once start-up has
        // returned.
        for (int r = 0; r < chooser->grid()->rowCount(); ++r)
            offered << chooser->grid()->item(r, 0)->text();
        // Rows count from 0, so row 1 is the second set.
        chooser->grid()->setCurrentCell(1, 0);
        chooser->confirm();
    });
    TDM dm;
    QVERIFY(!createEnds(dm));
    QCOMPARE(offered.size(), 2);
    QCOMPARE(loginState().AccountDbPath, second);
    QCOMPARE(loginState().AccountName, QStringLiteral("二号"));
    // The mark lands on id 1 although the operator took the second set: the choice for this run
    // and the default mark are separate.
    QCOMPARE(db::scalar(dm.ADObasicDB(), QStringLiteral("select id from DB where zt=1")).toInt(), 1);

    // Cancelling the chooser at start-up ends the program.
    db::exec(dm.ADObasicDB(), QStringLiteral("update DB set zt=0"));
    // The first start-up marked id 1 again, so without the update just above a default would be
    // found and no chooser would open.
    testing::onNextModal([](QWidget* w) { w->close(); });
    TDM again;
    QVERIFY(createEnds(again));

    // A data module without the window side opens no window: no set is chosen, start-up ends.
    db::exec(dm.ADObasicDB(), QStringLiteral("update DB set zt=0"));
    // DataModuleCreate is called directly here, since createEnds would install the window side.
    TDM bare;
    bool ended = false;
    try {
        bare.DataModuleCreate();
    } catch (const program::Ended&) {
        ended = true;
    }
    QVERIFY(ended);
    QVERIFY(QApplication::topLevelWidgets().isEmpty() || !QApplication::activeModalWidget());
}

void TestStartup::missingAccountFileEndsTheProgram()
{
    testing::TestHome home;
    testing::MessageRecorder messages;
    testing::CatchProgramEnd catcher;
    schema::ensureHomeFiles();
    {
        TDM setup;
        setup.openRegistry();
        // Each row gets the missing path while the marks stay as they were, so start-up still has
        // a default to try.
        db::exec(setup.ADObasicDB(), QStringLiteral("update DB set DB_Path=:v0"), {home.path(QStringLiteral("data/gone.db"))});
    }
    // The message, then the chooser; cancelling it ends the program.
    testing::onNextModal([](QWidget* w) { w->close(); });
    TDM dm;
    QVERIFY(createEnds(dm));
    QCOMPARE(messages.shown().size(), 1);
    QVERIFY2(messages.last().startsWith(QStringLiteral("打开数据库错误：")), qPrintable(messages.last()));
    // Longer than the fixed prefix means that a reason follows it.
    QVERIFY(messages.last().size() > QStringLiteral("打开数据库错误：").size());
    QCOMPARE(messages.shown().last().caption, QStringLiteral("系统信息"));
    // SQLite by default creates a missing file when it opens one, so this guards against start-up
    // leaving an empty set behind.
    QVERIFY(!QFileInfo::exists(home.path(QStringLiteral("data/gone.db"))));
}

void TestStartup::unreadableRegistryEndsTheProgram()
{
    testing::TestHome home;
    testing::MessageRecorder messages;
    testing::CatchProgramEnd catcher;
    schema::ensureHomeFiles();
    // The other home files were made just before and stay good, so the registry is the one thing
    // start-up can fail on.
    QFile::remove(home.path(schema::kRegistryFile));
    QFile f(home.path(schema::kRegistryFile));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // An SQLite file starts with a fixed header; this filling lacks it, so the file cannot be read
    // as a database.
    f.write(QByteArray(8192, '\x5a'));
    f.close();
    TDM dm;
    // No answer for a window is armed: without a registry there is no list of sets to choose from,
    // and the program is expected to end after the message.
    QVERIFY(createEnds(dm));
    QVERIFY2(messages.last().startsWith(QStringLiteral("打开系统错误：")), qPrintable(messages.last()));
}

// kind selects the damage done to the default set and reason is a piece of text the message must
// contain. For example, "newer version" adds version 99 to Data_ver, and the message has to
// mention 99.
void TestStartup::unusableSetOffersTheChooser_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("empty file") << "empty file" << "Data_ver";
    QTest::newRow("no Users") << "no Users" << "Users";
    QTest::newRow("one column per table") << "one column per table" << "U_Name";
    QTest::newRow("newer version") << "newer version" << "99";
    QTest::newRow("not a database") << "not a database" << "";
}

// Damages the default set and leaves a second one whole. Start-up must report the first, offer the
// chooser and go on with the second.
void TestStartup::unusableSetOffersTheChooser()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    testing::TestHome home;
    testing::MessageRecorder messages;
    testing::CatchProgramEnd catcher;
    schema::ensureHomeFiles();
    const QString setPath = home.path(schema::kDefaultSetFile);
    QString second;
    {
        TDM setup;
        setup.openRegistry();
        accountsets::NewSet spec;
        spec.name = QStringLiteral("二号");
        spec.dbName = QStringLiteral("second");
        spec.folder = home.path(QStringLiteral("data"));
        second = accountsets::createSet(setup.ADObasicDB(), home.path(schema::kTemplateFile), spec);
        // Clears the mark on the new set alone, so start-up goes first to the set at setPath, the
        // one damaged below.
        db::exec(setup.ADObasicDB(), QStringLiteral("update DB set zt=0 where DB_Path=:v0"), {second});
    }
    // The inner block drops the QSqlDatabase handle before closeConnection; Qt wants no handle
    // left on a connection that is being removed.
    const auto onSet = [&](const QStringList& statements) {
        {
            QSqlDatabase db = db::openSqlite(QStringLiteral("prep"), setPath);
            for (const QString& st : statements)
                db::exec(db, st);
        }
        db::closeConnection(QStringLiteral("prep"));
    };
    const auto overwrite = [&](const QByteArray& bytes) {
        QFile f(setPath);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    if (kind == QLatin1String("empty file")) {
        // SQLite opens a file of zero bytes as a database without tables, so this fails on the
        // missing Data_ver and not on the opening.
        overwrite({});
    } else if (kind == QLatin1String("no Users")) {
        onSet({QStringLiteral("drop table Users")});
    } else if (kind == QLatin1String("newer version")) {
        onSet({QStringLiteral("insert into Data_ver(D_VER) values(99)")});
    } else if (kind == QLatin1String("not a database")) {
        overwrite(QByteArray(8192, '\x5a'));
    } else {
        QFile::remove(setPath);
        QStringList ddl;
        // The tables exist by name but have the single column x, so looking for tables is not
        // enough to find this damage; the columns must be checked too.
        for (const char* t : {"Users", "UseLog", "Sys_Setup", "Company", "PartBasic", "Stock", "StockChange", "PJ_RK", "PJ_CK",
                              "CustomerBasic", "ProvideBasic", "WareBasic"})
            ddl << QStringLiteral("create table %1(x)").arg(QLatin1String(t));
        // The current version number lets the set pass the version check, which leaves the missing
        // columns as the reason.
        ddl << QStringLiteral("create table Data_ver(D_VER)") << QStringLiteral("insert into Data_ver values(%1)").arg(schema::kCurrentVersion);
        {
            QSqlDatabase db = db::openSqlite(QStringLiteral("prep"), setPath, true);
            for (const QString& st : ddl)
                db::exec(db, st);
        }
        db::closeConnection(QStringLiteral("prep"));
    }

    // The chooser comes after the message; the operator takes the second set.
    bool chosen = false;
    testing::onNextModal([&](QWidget* w) {
        auto* chooser = qobject_cast<TF_Account*>(w);
        QVERIFY(chooser);
        // The row is found by the path in column 2, so the test does not depend on the order of
        // the list. item() gives null for an empty cell, hence the first half of the condition.
        for (int r = 0; r < chooser->grid()->rowCount(); ++r)
            if (chooser->grid()->item(r, 2) && chooser->grid()->item(r, 2)->text() == second)
                chooser->grid()->setCurrentCell(r, 0);
        chosen = true;
        chooser->confirm();
    });
    TDM dm;
    const bool ended = createEnds(dm);
    // Checked before the result of createEnds, because a failure here prints the messages and so
    // tells more.
    QVERIFY2(messages.shown().size() == 1, qPrintable(messages.texts().join(u'|')));
    QVERIFY(chosen);
    QVERIFY(!ended);
    QVERIFY2(messages.last().startsWith(QStringLiteral("打开数据库错误：")), qPrintable(messages.last()));
    QVERIFY2(messages.last().contains(reason), qPrintable(messages.last()));
    QCOMPARE(loginState().AccountDbPath, second);
    QCOMPARE(db::scalar(dm.ADOConnection1(), QStringLiteral("select count(*) from Users")).toInt(), 1);
}

// Here the set is cut to zero bytes and the real program is started on it, so an exception that
// escapes would show as an abort of the process.
void TestStartup::damagedSetNeverAbortsTheProgram()
{
    // The program itself on a set of one-column tables: the message, the chooser, no abort.
    QTemporaryDir home;
    QTemporaryDir run;
    {
        testing::TestHome h;
        // The child needs a home that outlasts h, so the variable is pointed at the outer folder;
        // the reset after it makes ensureHomeFiles work there.
        qputenv("DREVOLA_HOME", home.path().toUtf8());
        apphome::reset();
        schema::ensureHomeFiles();
    }
    apphome::reset();
    QFile set(home.filePath(schema::kDefaultSetFile));
    QVERIFY(set.open(QIODevice::WriteOnly | QIODevice::Truncate));
    set.close();
    QUdpSocket silent; // the guard port of this run: nothing answers on it
    // Port 0 lets the system pick a free port, and localPort() then hands its number to the
    // program. The socket stays bound until the test returns.
    QVERIFY(silent.bind(QHostAddress::LocalHost, 0));
    auto p = startProgram(home.path(), run.path(), silent.localPort());
    QVERIFY(p->waitForStarted());
    QByteArray err;
    QElapsedTimer t;
    t.start();
    // Stops when the text is seen, the program ends or 20 seconds pass. Output can arrive in
    // pieces, so it is gathered in err and the whole is searched each time.
    while (t.elapsed() < 20000 && !err.contains("打开数据库错误") && p->state() == QProcess::Running) {
        p->waitForReadyRead(200);
        err += p->readAllStandardError();
    }
    err += p->readAllStandardError();
    QVERIFY2(err.contains("打开数据库错误"), err.constData());
    // The GNU C++ runtime prints these words when an exception is not caught.
    QVERIFY2(!err.contains("terminate called"), err.constData());
    // Gives a crash just after the message time to show in the process state.
    QTest::qWait(300);
    QCOMPARE(p->state(), QProcess::Running); // waiting in the chooser
    p->kill();
    p->waitForFinished();
}

void TestStartup::dockedTabsCloseToThePreviousTab()
{
    testing::OpenSet s;
    QTabWidget pages;
    pages.addTab(new QWidget, QStringLiteral("功能导航窗口"));
    s.dm()->setPageControl(&pages);
    // A QPointer turns null when its widget is destroyed, which is how the test sees that a closed
    // tab was really deleted.
    QPointer<QWidget> a = new QWidget;
    a->setObjectName(QStringLiteral("F_A"));
    QPointer<QWidget> b = new QWidget;
    b->setObjectName(QStringLiteral("F_B"));
    for (QWidget* w : {a.data(), b.data()}) {
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->installEventFilter(s.dm());
        // After the loop the home tab is at 0, F_A at 1 and F_B at 2, with F_B current.
        pages.setCurrentIndex(pages.addTab(w, w->objectName()));
    }
    QVERIFY(s.dm()->FindForm(QStringLiteral("F_B")));
    // The lookup by object name minds upper and lower case.
    QVERIFY(!s.dm()->FindForm(QStringLiteral("f_b")));
    s.dm()->TabClose(0); // the home tab stays
    QCOMPARE(pages.count(), 3);
    // Without an index the current tab is closed: F_B at 2 goes, and F_A at 1 becomes current.
    s.dm()->TabClose();
    QCOMPARE(pages.count(), 2);
    QCOMPARE(pages.currentIndex(), 1);
    // WA_DeleteOnClose deletes later, from the event loop, so the check is repeated while events
    // run.
    QTRY_VERIFY(b.isNull());
    QVERIFY(!s.dm()->FindForm(QStringLiteral("F_B")));
    s.dm()->TabClose();
    QCOMPARE(pages.currentIndex(), 0);
    QTRY_VERIFY(a.isNull());
}

// The three copies have homes of their own but share the lock folder and the guard port, so a
// refusal cannot come from their data files.
void TestStartup::secondCopyIsRefusedUntilTheFirstDies()
{
    QTemporaryDir homeA, homeB, homeC, run;
    const quint16 port = testing::freeUdpPort();
    auto first = startProgram(homeA.path(), run.path(), port);
    QVERIFY(first->waitForStarted());
    // Past the lock and the probe: the registry is open.
    QVERIFY2(waitForFile(homeA.path() + QStringLiteral("/data/basicDB.db-wal"), 15000), first->readAllStandardError().constData());

    auto second = startProgram(homeB.path(), run.path(), port);
    QVERIFY(second->waitForFinished(10000));
    QCOMPARE(second->exitCode(), 0);
    // A box on stderr reads as its caption in brackets, then its text.
    QVERIFY(QString::fromUtf8(second->readAllStandardError()).contains(QStringLiteral("[提示信息] 程序已经运行！")));
    // The refused copy must stop before it makes any data in its home.
    QVERIFY(!QFileInfo::exists(homeB.path() + QStringLiteral("/data")));

    // However the first copy ends, its lock goes with it.
    first->kill();
    // kill() gives the first copy no chance to clean up, so the lock must not depend on that. The
    // third copy starts once the process is really gone.
    QVERIFY(first->waitForFinished(5000));
    auto third = startProgram(homeC.path(), run.path(), port);
    QVERIFY(waitForFile(homeC.path() + QStringLiteral("/data/basicDB.db-wal"), 15000));
    QVERIFY(!QString::fromUtf8(third->readAllStandardError()).contains(QStringLiteral("程序已经运行")));
    third->kill();
    third->waitForFinished(5000);
}

void TestStartup::answerOnTheGuardPortEndsStartUp()
{
    // Something else answers on the guard port: the program ends at the probe, before any set is
    // opened.
    QUdpSocket impostor;
    QVERIFY(impostor.bind(QHostAddress::LocalHost, 0));
    // The answer is sent from this process's event loop, so the loop has to run while the program
    // probes.
    connect(&impostor, &QUdpSocket::readyRead, &impostor, [&] {
        // Reads the queue empty, since readyRead is not repeated for datagrams left waiting.
        while (impostor.hasPendingDatagrams()) {
            const QNetworkDatagram d = impostor.receiveDatagram();
            impostor.writeDatagram(QByteArray("hello"), d.senderAddress(), quint16(d.senderPort()));
        }
    });
    QTemporaryDir home, run;
    auto p = startProgram(home.path(), run.path(), impostor.localPort());
    QVERIFY(p->waitForStarted());
    // waitForFinished would block the event loop and the impostor could not answer; this macro
    // handles events while it waits.
    QTRY_VERIFY_WITH_TIMEOUT(p->state() == QProcess::NotRunning, 15000);
    QCOMPARE(p->exitCode(), 0);
    const QString err = QString::fromUtf8(p->readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("[系统信息] 系统中出现非法的连接程序，将退出系统！")), qPrintable(err));
    QVERIFY(!QFileInfo::exists(home.path() + QStringLiteral("/data")));
}

// The tests create widgets, so the main function made here must set up a QApplication. The moc
// file is included below because the Q_OBJECT class is defined in this source file, not in a
// header.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
