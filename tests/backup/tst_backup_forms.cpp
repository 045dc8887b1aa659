/*
 * Runs the timed backup, the settings dialog, the exit prompt and the restore dialog against a
 * test home and, where data is needed, an open account set. Tests store settings in the backup
 * section of the ini file, then build the object, which reads them, and look at the results: files
 * in a temporary folder, lines in UseLog, signals, and the messages and file questions that the
 * OpenSet records instead of showing. The setting keys bear the names of the dialog's controls, so
 * a renamed control and its key must stay in step.
 */
#include "core/Functions.h"
#include "core/backup/BackupForms.h"
#include "core/backup/BackupService.h"
#include "core/backup/TimedBackup.h"
#include "platform/AppHome.h"
#include "platform/Db.h"
#include "platform/IniFile.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

// The path is asked for at each call, so a test must build its TestHome or OpenSet before using
// this.
IniFile settings() { return IniFile(apphome::sysSetupIni()); }

// Sorted by name and with hidden files, so a comparison with a list is stable and also notices
// leftover temporary files.
QStringList filesIn(const QString& dir) { return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

// Counts exact matches of the whole text; it is bound as a parameter and needs no quoting.
int logLines(const QSqlDatabase& db, const QString& text)
{
    return db::scalar(db, QStringLiteral("select count(*) from UseLog where Content=:v0"), {text}).toInt();
}

} // namespace

// Each private slot is a test, apart from the _data one, which supplies rows. The tests share
// nothing but helpers: each builds its own home or account set.
class TestBackupForms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void timerFollowsTheSettings_data();
    void timerFollowsTheSettings();
    void timerRunsTheBackup();
    void timedBackupFailureIsLogged();
    void settingsAreSavedAsTheDialogSays();
    void exitPromptBacksUp();
    void exitPromptIsOfferedOnlyWhenSet();
    void registeredForms();
    void enterStartsNoRestore();
};

// An expected interval of 0 stands for "the timer does not run". Switched off, zero, empty and
// negative hours must all end there.
void TestBackupForms::timerFollowsTheSettings_data()
{
    QTest::addColumn<QString>("on");
    QTest::addColumn<QString>("hours");
    QTest::addColumn<qint64>("interval");
    QTest::newRow("off") << "0" << "2" << qint64(0);
    QTest::newRow("on, 0 hours") << "1" << "0" << qint64(0);
    QTest::newRow("on, no hours") << "1" << "" << qint64(0);
    QTest::newRow("on, negative") << "1" << "-3" << qint64(0);
    // The cast comes before the multiplication, so the product is formed in 64 bits: 2 hours are
    // 7200000 ms, while the largest row needs about 7.7e15.
    QTest::newRow("on, 2 hours") << "1" << "2" << qint64(2) * 3600000;
    QTest::newRow("on, 1000 hours") << "1" << "1000" << qint64(1000) * 3600000; // beyond an int of ms
    QTest::newRow("on, largest int") << "1" << "2147483647" << qint64(2147483647) * 3600000;
}

void TestBackupForms::timerFollowsTheSettings()
{
    QFETCH(QString, on);
    QFETCH(QString, hours);
    QFETCH(qint64, interval);
    testing::TestHome home;
    settings().writeString(backup::kSection, QStringLiteral("CheckBox1"), on);
    settings().writeString(backup::kSection, QStringLiteral("AdvEdit3"), hours);
    TimedBackup timed;
    timed.start();
    QCOMPARE(timed.intervalMs(), interval);
    QCOMPARE(timed.isActive(), interval > 0);
    if (interval > 0) {
        // QTimer holds its interval as an int of milliseconds, so a long wait must be made of
        // steps. intervalMs() reports the whole wait, the timer only the current step: 1000 hours
        // are 3600000000 ms, beyond the int limit of 2147483647.
        QVERIFY(timed.timer()->interval() > 0);
        QVERIFY(timed.timer()->interval() <= TimedBackup::kMaxStepMs);
        QCOMPARE(timed.timer()->objectName(), QStringLiteral("Timer1"));
    }
}

void TestBackupForms::timerRunsTheBackup()
{
    testing::OpenSet s;
    QTemporaryDir out;
    settings().writeString(backup::kSection, QStringLiteral("AdvEdit2"), out.path());
    TimedBackup timed;
    QSignalSpy done(&timed, &TimedBackup::backupFinished);
    // Sets the interval in milliseconds directly, past the setting in hours, so the test need not
    // wait for an hour. The spy is connected before, so that it sees the first signal.
    timed.startInterval(50);
    QVERIFY(done.wait(5000));
    QCOMPARE(done.first().at(0).toBool(), true);
    QVERIFY(timed.isActive()); // it repeats
    // Stopped before the folder is listed, so that no further tick can add to it during the
    // checks.
    timed.stop();
    const QStringList files = filesIn(out.path());
    QCOMPARE(files.size(), 1);
    backup::checkAccountSet(out.filePath(files.first()));
    QVERIFY(s.messages.texts().isEmpty());
}

void TestBackupForms::timedBackupFailureIsLogged()
{
    testing::OpenSet s;
    QTemporaryDir out;
    // This folder is never created, so the backup has nowhere to go. Mailing is switched on with a
    // recipient so that the missing mail below is due to the failed backup and not to the
    // settings.
    settings().writeString(backup::kSection, QStringLiteral("AdvEdit2"), out.filePath(QStringLiteral("missing")));
    settings().writeBool(backup::kSection, QStringLiteral("CheckBox3"), true);
    settings().writeString(backup::kSection, QStringLiteral("AdvEdit8"), QStringLiteral("boss@shop.example"));
    TimedBackup timed;
    QSignalSpy done(&timed, &TimedBackup::backupFinished);
    QSignalSpy mailed(&timed, &TimedBackup::mailFinished);
    // Calling the timer's handler directly runs the backup at once, so the signal can be counted
    // on the next line without waiting.
    timed.Timer1Timer();
    QCOMPARE(done.size(), 1);
    QCOMPARE(done.first().at(0).toBool(), false);
    QCOMPARE(logLines(s.db(), QStringLiteral("自动备份数据库失败")), 1);
    // Keeps the event loop running for a moment, so that a mail started by mistake has a chance to
    // report itself.
    QTest::qWait(50);
    QCOMPARE(mailed.size(), 0); // no mail without a backup
    QVERIFY(s.messages.texts().isEmpty());

    // Inside a transaction (a question in the middle of a posting) the backup waits.
    settings().writeString(backup::kSection, QStringLiteral("AdvEdit2"), out.path());
    settings().writeBool(backup::kSection, QStringLiteral("CheckBox3"), false);
    {
        // The folder is valid now, so only the open transaction can hold the backup back. The
        // counts stay at 1: the skipped tick neither reports an end nor logs a failure.
        db::Transaction tx(s.db());
        timed.Timer1Timer();
        QCOMPARE(done.size(), 1);
        tx.rollback();
    }
    QCOMPARE(logLines(s.db(), QStringLiteral("自动备份数据库失败")), 1);
}

void TestBackupForms::settingsAreSavedAsTheDialogSays()
{
    testing::OpenSet s;
    IniFile ini = settings();
    ini.writeBool(backup::kSection, QStringLiteral("CheckBox1"), true);
    ini.writeBool(backup::kSection, QStringLiteral("CheckBox2"), true);
    ini.writeBool(backup::kSection, QStringLiteral("CheckBox3"), true);
    ini.writeString(backup::kSection, QStringLiteral("AdvEdit2"), QStringLiteral("/srv/bak"));
    ini.writeInt(backup::kSection, QStringLiteral("AdvEdit3"), 6);
    ini.writeString(backup::kSection, QStringLiteral("AdvEdit8"), QStringLiteral("boss@shop.example"));

    // Built only after the settings are stored, because the dialog takes them over when it is
    // constructed.
    TF_Bf f;
    QCOMPARE(f.objectName(), QStringLiteral("F_Bf"));
    QCOMPARE(f.windowTitle(), QStringLiteral("数据备份"));
    QVERIFY(f.CheckBox1->isChecked());
    QVERIFY(f.CheckBox2->isChecked());
    QCOMPARE(f.AdvEdit2->text(), QStringLiteral("/srv/bak"));
    QCOMPARE(f.AdvEdit3->text(), QStringLiteral("6"));
    QVERIFY(!f.CheckBox3->isChecked()); // the mail box and the recipients start empty
    QCOMPARE(f.AdvEdit8->text(), QString());
    QCOMPARE(f.AdvEdit1->text(), QString());

    // Saving with the mail box unticked switches mailing off and keeps the stored recipients.
    f.AdvEdit3->setText(QStringLiteral("12"));
    f.AdvEdit8->setText(QStringLiteral("other@shop.example"));
    // The mail box is still unticked here, so the new hours are stored but the recipients typed
    // above are not. The second click, with the box ticked, stores them.
    f.SpeedButton4->click();
    QCOMPARE(s.messages.last(), QStringLiteral("保存成功！"));
    QCOMPARE(settings().readInt(backup::kSection, QStringLiteral("AdvEdit3")), 12);
    QCOMPARE(settings().readBool(backup::kSection, QStringLiteral("CheckBox3")), false);
    QCOMPARE(settings().readString(backup::kSection, QStringLiteral("AdvEdit8")), QStringLiteral("boss@shop.example"));
    f.CheckBox3->setChecked(true);
    f.SpeedButton4->click();
    QCOMPARE(settings().readString(backup::kSection, QStringLiteral("AdvEdit8")), QStringLiteral("other@shop.example"));

    // The exit-prompt box is written by its click alone.
    f.CheckBox2->click();
    // The default passed is true, so the false can only come from a value that the click stored;
    // the save button was not used.
    QCOMPARE(settings().readBool(backup::kSection, QStringLiteral("CheckBox2"), true), false);

    // The folder buttons: the first starts in the folder entered.
    s.files.answerNext(QStringLiteral("/chosen"));
    s.files.answerNext(QStringLiteral("/chosen"));
    f.AdvEdit1->setText(QStringLiteral(" /before "));
    f.SpeedButton1->click();
    f.SpeedButton3->click();
    QCOMPARE(s.files.asked().size(), 2);
    for (const files::Request& r : s.files.asked()) {
        QCOMPARE(r.kind, files::Kind::Folder);
        QCOMPARE(r.caption, QStringLiteral("选择备份的路径"));
    }
    // The entered folder is passed on without its surrounding blanks. The second button starts
    // without a folder even though AdvEdit2 holds one.
    QCOMPARE(s.files.asked()[0].start, QStringLiteral("/before"));
    QCOMPARE(s.files.asked()[1].start, QString());
    QCOMPARE(f.AdvEdit1->text(), QStringLiteral("/chosen"));
    QCOMPARE(f.AdvEdit2->text(), QStringLiteral("/chosen"));
}

void TestBackupForms::exitPromptBacksUp()
{
    testing::OpenSet s;
    settings().writeBool(backup::kSection, QStringLiteral("CheckBox2"), true);
    QTemporaryDir out;
    TF_AutoBf f;
    QCOMPARE(f.objectName(), QStringLiteral("F_AutoBf"));
    QVERIFY(f.CheckBox2->isChecked());

    f.SpeedButton1->click(); // cancelled: nothing
    QCOMPARE(s.files.asked().size(), 1);
    QCOMPARE(s.files.asked()[0].kind, files::Kind::Save);
    const QString proposed = s.files.asked()[0].start;
    // Year, month, day, hour and minute without leading zeros, for example 2024_3_5_9_7.
    QVERIFY(QRegularExpression(QStringLiteral(R"(^\d{4}_\d{1,2}_\d{1,2}_\d{1,2}_\d{1,2}$)")).match(proposed).hasMatch());
    QVERIFY(s.messages.texts().isEmpty());

    s.files.answerNext(out.filePath(QStringLiteral("a.Dat")));
    f.SpeedButton1->click();
    QCOMPARE(s.messages.texts(), QStringList{QStringLiteral("备份完成！")});
    QCOMPARE(f.result(), int(QDialog::Accepted));
    // The ending is added to the chosen name even when it already has one, so a.Dat is saved as
    // a.Dat.Dat.
    QCOMPARE(filesIn(out.path()), QStringList{QStringLiteral("a.Dat.Dat")});
    backup::checkAccountSet(out.filePath(QStringLiteral("a.Dat.Dat")));

    f.CheckBox2->click();
    QCOMPARE(settings().readBool(backup::kSection, QStringLiteral("CheckBox2"), true), false);
}

void TestBackupForms::exitPromptIsOfferedOnlyWhenSet()
{
    testing::OpenSet s;
    QString seen;
    // Notes which dialog came up and closes it; without the close, the modal call would not return
    // and the test would hang.
    const auto record = [&](QWidget* w) {
        seen = w->objectName();
        w->close();
    };
    {
        // Nothing has been stored for CheckBox2 yet, so no dialog may appear. The watch would
        // record and close one that does, and its scope ends before the second half.
        testing::ModalWatch watch(record);
        backup::offerBackupOnExit();
    }
    QCOMPARE(seen, QString());

    settings().writeBool(backup::kSection, QStringLiteral("CheckBox2"), true);
    // Armed before the call, which does not return until the dialog has been closed.
    testing::onNextModal(record);
    backup::offerBackupOnExit();
    QCOMPARE(seen, QStringLiteral("F_AutoBf"));
}

void TestBackupForms::registeredForms()
{
    testing::OpenSet s;
    backup::registerBackup(functions::Registry::instance());
    // Pairs the class name under which a form is registered with the object name it must carry.
    for (const auto& [cls, object] : {std::pair{"TF_Bf", "F_Bf"}, std::pair{"TF_Restore", "F_Restore"}}) {
        const auto factory = functions::Registry::instance().form(QString::fromLatin1(cls));
        QVERIFY(factory);
        // Created without a parent, so the unique_ptr is the only owner and deletes the form at
        // the end of each round.
        std::unique_ptr<QWidget> w(factory(nullptr));
        QVERIFY(qobject_cast<QDialog*>(w.get()));
        QCOMPARE(w->objectName(), QString::fromLatin1(object));
    }
}

void TestBackupForms::enterStartsNoRestore()
{
    testing::OpenSet s;
    QTemporaryDir out;
    // A real backup file is entered, so a restore started by mistake would have something to work
    // on and would show up in the messages.
    const QString file = backup::backupToFolder(s.db(), out.path());
    TF_Restore r;
    r.AdvEdit1->setText(file);
    r.show();
    QVERIFY(QTest::qWaitForWindowExposed(&r));
    r.AdvEdit1->setFocus();
    // In a QDialog, Return normally presses the default button, which here must not start a
    // restore. The dialog has to stay open as well, while Escape still closes it.
    QTest::keyClick(r.AdvEdit1, Qt::Key_Return);
    QVERIFY(s.messages.texts().isEmpty());
    QVERIFY(r.isVisible());
    QTest::keyClick(&r, Qt::Key_Escape);
    QVERIFY(!r.isVisible());
}

// These tests build widgets and therefore need the full QApplication that this macro creates.
QTEST_MAIN(TestBackupForms)
#include "tst_backup_forms.moc"
