/*
 * Checks the backup service and its two forms on a real open account set: how backups are named,
 * taken and replaced, and how a restore puts one back or refuses it. Rows in the UseLog table act
 * as markers. One written before a backup must be in it, and one written after must not come back
 * with a restore. The backups are opened through a second connection, so the program's own
 * connection stays as it was. Texts shown to the operator are collected by the test set and
 * compared.
 */
#include "core/DataModule.h"
#include "core/LoginState.h"
#include "core/backup/Archive.h"
#include "core/backup/BackupError.h"
#include "core/backup/BackupForms.h"
#include "core/backup/BackupService.h"
#include "platform/Db.h"
#include "support/TestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Adds one marker row and commits it. A backup taken afterwards has to contain it.
void addLogLine(const QSqlDatabase& db, const QString& text)
{
    db::Transaction tx(db);
    db::exec(db, QStringLiteral("insert into UseLog(Date_Time,U_Name,Content) values(:v0,:v1,:v2)"),
             {QStringLiteral("2024-03-05 09:07:00"), QStringLiteral("admin"), text});
    tx.commit();
}

// Compares the whole text, so a marker is counted only where it matches exactly.
int logLines(const QSqlDatabase& db, const QString& text)
{
    return db::scalar(db, QStringLiteral("select count(*) from UseLog where Content=:v0"), {text}).toInt();
}

// Counts the lines in another file through a connection of its own.
int logLinesIn(const QString& file, const QString& text)
{
    int n = -1;
    {
        // The handle lives in an inner scope because Qt wants no copy of a QSqlDatabase left when
        // its connection is removed by name.
        QSqlDatabase other = db::openSqlite(QStringLiteral("other"), file);
        n = logLines(other, text);
    }
    db::closeConnection(QStringLiteral("other"));
    return n;
}

// Hidden files are listed too, since staging files start with a dot and would otherwise go
// unnoticed.
QStringList filesIn(const QString& dir) { return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

void writeFile(const QString& path, const QByteArray& data)
{
    // QVERIFY leaves with a plain return, so this helper has to be void. The file is closed on
    // leaving, so its bytes are written by the time the caller goes on.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

} // namespace

class TestBackupService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void names();
    void backupNowWhileOpenAfterCommit();
    void sameMinuteReplacesAndFailuresAreReported();
    void restoreFromUpperCaseArchive();
    void restoreRefusesWhatIsNotASet_data();
    void restoreRefusesWhatIsNotASet();
};

void TestBackupService::names()
{
    // Numbers are not padded and the seconds are dropped: 09:07:59 gives 9_7, the same name as
    // 09:07:00. Two backups within one minute therefore share a file.
    QCOMPARE(backup::backupName(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 59))), QStringLiteral("2024_3_5_9_7.Dat"));
    QCOMPARE(backup::backupName(QDateTime(QDate(2024, 12, 31), QTime(23, 59))), QStringLiteral("2024_12_31_23_59.Dat"));
    QCOMPARE(backup::backupName(QDateTime(QDate(2025, 1, 1), QTime(0, 0))), QStringLiteral("2025_1_1_0_0.Dat"));
    const QDateTime t(QDate(2024, 3, 5), QTime(9, 7));
    // Blanks around the folder are trimmed and a final slash is not doubled, so both spellings
    // give the same path.
    QCOMPARE(backup::backupTarget(QStringLiteral("  /srv/bak/ "), t), QStringLiteral("/srv/bak/2024_3_5_9_7.Dat"));
    QCOMPARE(backup::backupTarget(QStringLiteral("/srv/bak"), t), QStringLiteral("/srv/bak/2024_3_5_9_7.Dat"));
    // A folder of blanks alone is empty after trimming and must throw, or the backup would land in
    // a path nobody chose.
    QVERIFY_THROWS_EXCEPTION(backup::Error, backup::backupTarget(QStringLiteral("   "), t));
}

// Takes a backup through the form while the set is open and its newest row is not yet in the main
// file.
void TestBackupService::backupNowWhileOpenAfterCommit()
{
    testing::OpenSet s;
    addLogLine(s.db(), QStringLiteral("committed just now"));
    // The row is committed but still only in the WAL: a plain copy of the file would miss it.
    QVERIFY(QFileInfo(loginState().AccountDbPath + QStringLiteral("-wal")).size() > 0);

    QTemporaryDir out;
    TF_Bf f;
    // The blanks show that the form accepts a path as typed or pasted.
    f.AdvEdit1->setText(QStringLiteral("  ") + out.path() + QStringLiteral(" "));
    // The clock may pass into the next minute during the click. With before at 9:07:59 and after
    // at 9:08:00 either name is right, so both are allowed below.
    const QDateTime before = QDateTime::currentDateTime();
    f.Button1->click();
    const QDateTime after = QDateTime::currentDateTime();
    QCOMPARE(s.messages.texts(), QStringList{QStringLiteral("备份完成！")});
    QCOMPARE(f.result(), int(QDialog::Accepted));

    const QStringList files = filesIn(out.path());
    QCOMPARE(files.size(), 1); // no staging file left behind
    QVERIFY2(files.first() == backup::backupName(before) || files.first() == backup::backupName(after), qPrintable(files.first()));
    const QString file = out.filePath(files.first());
    // Masks out the read bits for the group and for others; none may be set, because the backup
    // holds the whole account data.
    QCOMPARE(QFile::permissions(file) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    // Throws when the file is not a complete account set, and an exception that leaves the test
    // function fails the test.
    backup::checkAccountSet(file);
    QCOMPARE(logLinesIn(file, QStringLiteral("committed just now")), 1);
    // The program's connection goes on as before.
    addLogLine(s.db(), QStringLiteral("after the backup"));
    QCOMPARE(logLines(s.db(), QStringLiteral("after the backup")), 1);
}

void TestBackupService::sameMinuteReplacesAndFailuresAreReported()
{
    testing::OpenSet s;
    QTemporaryDir out;
    const QDateTime when(QDate(2024, 3, 5), QTime(9, 7, 1));
    addLogLine(s.db(), QStringLiteral("first"));
    backup::backupToFolder(s.db(), out.path(), when);
    addLogLine(s.db(), QStringLiteral("second"));
    // 9:07:01 plus 50 seconds is 9:07:51, still the same minute and so the same name. The second
    // backup has to replace the first, not fail or add a file.
    const QString file = backup::backupToFolder(s.db(), out.path(), when.addSecs(50));
    QCOMPARE(filesIn(out.path()), QStringList{QStringLiteral("2024_3_5_9_7.Dat")});
    QCOMPARE(logLinesIn(file, QStringLiteral("second")), 1);

    {
        // A backup is refused while a transaction is open on the connection. The scope ends the
        // transaction without a commit, so the form below starts from a clean connection.
        db::Transaction tx(s.db());
        QVERIFY_THROWS_EXCEPTION(backup::Error, backup::backupToFolder(s.db(), out.path(), when.addSecs(120)));
    }

    TF_Bf f;
    f.Button1->click();
    QCOMPARE(s.messages.last(), QStringLiteral("请选择备份的路径！"));
    f.AdvEdit1->setText(out.filePath(QStringLiteral("no such folder")));
    f.Button1->click();
    QVERIFY2(s.messages.last().startsWith(QStringLiteral("备份数据库失败：")), qPrintable(s.messages.last()));
    // Rejected is also what a dialog holds before it is closed, so this says that no failed
    // attempt was accepted.
    QCOMPARE(f.result(), int(QDialog::Rejected));
    // Two minutes later would have been 2024_3_5_9_9.Dat. Neither that name nor a staging file may
    // be left by the refused attempts.
    QCOMPARE(filesIn(out.path()), QStringList{QStringLiteral("2024_3_5_9_7.Dat")});
}

// Goes the full way round: back up, compress, rename, choose the file in the form, restore, then
// work on.
void TestBackupService::restoreFromUpperCaseArchive()
{
    testing::OpenSet s;
    QTemporaryDir out;
    addLogLine(s.db(), QStringLiteral("in the backup"));
    const QString file = backup::backupToFolder(s.db(), out.path());
    addLogLine(s.db(), QStringLiteral("after the backup"));

    const QString archive = CompressFile(file);
    QVERIFY(archive.endsWith(QStringLiteral(".zipx")));
    // The extension must be recognised in capitals as well, as files from other systems may carry
    // it.
    const QString upper = out.filePath(QStringLiteral("X.DAT.ZIPX"));
    QVERIFY(QFile::rename(archive, upper));
    // With the plain backup gone, the restored rows can only come from the archive.
    QVERIFY(QFile::remove(file));

    TF_Restore r;
    // Queues the answer of the next file dialog, so it has to be set before the button is clicked.
    s.files.answerNext(upper);
    r.SpeedButton1->click();
    QCOMPARE(r.AdvEdit1->text(), upper);
    r.Button1->click();
    QCOMPARE(s.messages.texts(), QStringList{QStringLiteral("恢复完成，请重新启动软件，以免造成数据丢失！")});
    QCOMPARE(r.result(), int(QDialog::Accepted));
    // The archive was inflated into a private file of the data folder, not beside itself.
    QVERIFY(!QFileInfo::exists(out.filePath(QStringLiteral("X.DAT"))));

    // The reopened connection sees the backup's data and takes writes.
    QVERIFY(s.db().isOpen());
    QCOMPARE(logLines(s.db(), QStringLiteral("in the backup")), 1);
    // This row was written after the backup. Finding it would mean that the old data is still
    // being read.
    QCOMPARE(logLines(s.db(), QStringLiteral("after the backup")), 0);
    // The restore logs itself with the chosen path, and the line must be in the restored set:
    // written before the swap, it would have gone with the old data.
    QCOMPARE(logLines(s.db(), QStringLiteral("恢复数据库。") + upper), 1);
    addLogLine(s.db(), QStringLiteral("after the restore"));
    QCOMPARE(logLines(s.db(), QStringLiteral("after the restore")), 1);
    QCOMPARE(QFile::permissions(loginState().AccountDbPath) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    const QString dataDir = QFileInfo(loginState().AccountDbPath).absolutePath();
    for (const QString& name : filesIn(dataDir))
        QVERIFY2(!name.startsWith(u'.'), qPrintable(name)); // no staging file left
}

void TestBackupService::restoreRefusesWhatIsNotASet_data()
{
    QTest::addColumn<QString>("kind");
    // The kind is both the row's name and its data. "missing file" has no branch in the test,
    // because there the chosen path is simply never created.
    for (const char* k : {"text file", "empty file", "other database", "damaged set", "damaged archive", "missing file"})
        QTest::newRow(k) << QString::fromLatin1(k);
}

void TestBackupService::restoreRefusesWhatIsNotASet()
{
    QFETCH(QString, kind);
    testing::OpenSet s;
    QTemporaryDir out;
    QString chosen = out.filePath(QStringLiteral("chosen.Dat"));
    if (kind == QLatin1String("text file")) {
        writeFile(chosen, "这不是数据库\nnot a database\n");
    } else if (kind == QLatin1String("empty file")) {
        // SQLite opens a file of zero length as an empty database, so opening it without an error
        // proves nothing.
        writeFile(chosen, {});
    } else if (kind == QLatin1String("other database")) {
        {
            // The last argument lets the connection create the file. The result is a sound
            // database that lacks the tables of an account set.
            QSqlDatabase other = db::openSqlite(QStringLiteral("other"), chosen, true);
            db::exec(other, QStringLiteral("create table t(x)"));
        }
        db::closeConnection(QStringLiteral("other"));
    } else if (kind == QLatin1String("damaged set")) {
        const QString good = backup::backupToFolder(s.db(), out.path());
        QFile f(good);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Starts at page 1 to keep the first page with the file header, so the file still looks
        // like SQLite. In a file of 12288 bytes the starts of the pages at 4096 and 8192 are
        // overwritten.
        for (qint64 page = 1; page * 4096 < f.size(); ++page) {
            f.seek(page * 4096);
            f.write(QByteArray(12, '\x5A'));
        }
        f.close();
        QVERIFY(QFile::rename(good, chosen));
    } else if (kind == QLatin1String("damaged archive")) {
        const QString good = backup::backupToFolder(s.db(), out.path());
        const QString archive = CompressFile(good);
        QFile f(archive);
        // The start stays intact and only the last 10 bytes are missing, so the damage shows no
        // earlier than the reading of the data.
        QVERIFY(f.resize(f.size() - 10));
        QVERIFY(QFile::remove(good));
        chosen = archive;
    }

    // A temporary table lives only as long as the connection: it shows that the connection was
    // never closed.
    db::exec(s.db(), QStringLiteral("create temp table probe(x)"));
    // Written after the damaged copies were made, so it exists in the open set alone and would be
    // lost by any replacement.
    addLogLine(s.db(), QStringLiteral("before the restore"));
    TF_Restore r;
    r.AdvEdit1->setText(chosen);
    r.Button1->click();
    QCOMPARE(s.messages.texts().size(), 1);
    QVERIFY2(s.messages.last().startsWith(QStringLiteral("恢复数据库失败：")), qPrintable(s.messages.last()));
    // Longer than the bare prefix, so the operator is also given a reason.
    QVERIFY(s.messages.last().size() > QStringLiteral("恢复数据库失败：").size());
    QCOMPARE(db::scalar(s.db(), QStringLiteral("select count(*) from temp.sqlite_master where name='probe'")).toInt(), 1);
    QCOMPARE(logLines(s.db(), QStringLiteral("before the restore")), 1);
    // A refused restore leaves no line in the log that speaks of one.
    QCOMPARE(db::scalar(s.db(), QStringLiteral("select count(*) from UseLog where Content like '恢复数据库%'")).toInt(), 0);
}

QTEST_MAIN(TestBackupService)
#include "tst_backup_service.moc"
