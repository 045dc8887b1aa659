// Restores of hostile or damaged files never touch the open set, and leave no files behind.
#include "core/DataModule.h"
#include "core/Schema.h"
#include "core/LoginState.h"
#include "core/backup/Archive.h"
#include "core/backup/BackupError.h"
#include "core/backup/BackupService.h"
#include "platform/Db.h"
#include "support/TestSupport.h"

#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Gives an empty array for a file that cannot be opened, so two missing files compare as equal.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

QStringList filesIn(const QString& dir) { return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

void addLogLine(const QSqlDatabase& db, const QString& text)
{
    // Runs outside an explicit transaction, so SQLite commits the row at once.
    db::exec(db, QStringLiteral("insert into UseLog(Date_Time,U_Name,Content) values('2024-03-05 09:07:00','admin',:v0)"), {text});
}

int logLines(const QSqlDatabase& db, const QString& text)
{
    return db::scalar(db, QStringLiteral("select count(*) from UseLog where Content=:v0"), {text}).toInt();
}

// Runs statements on another file through a connection of its own.
void onFile(const QString& path, const QStringList& statements, bool create = false)
{
    {
        // The handle must be gone before the connection is closed by name. When the last
        // connection closes, SQLite moves the WAL into the file, so the changes are then in the
        // file itself.
        QSqlDatabase other = db::openSqlite(QStringLiteral("other"), path, create);
        for (const QString& s : statements)
            db::exec(other, s);
    }
    db::closeConnection(QStringLiteral("other"));
}

// Taken from the login state on each call, so a test set has to be open first.
QString dataDir() { return QFileInfo(loginState().AccountDbPath).absolutePath(); }

} // namespace

class TestRestoreHostile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void refusedRestoreLeavesEverythingAsItWas_data();
    void refusedRestoreLeavesEverythingAsItWas();
    void archiveNamedAfterTheSetRestoresThroughStaging();
    void chosenSetWithRowsInItsWal();
    void leftoversOfKilledRunsAreRemoved();
    void fullDiskIsReportedAsSuch();
};

void TestRestoreHostile::refusedRestoreLeavesEverythingAsItWas_data()
{
    QTest::addColumn<QString>("kind");
    for (const char* k : {"junk archive named after the set", "junk archive beside a good backup", "one column per table", "empty file",
                          "set without Users", "newer version", "current version lacking a column", "archive of a set without Users"})
        QTest::newRow(k) << QString::fromLatin1(k);
}

// Prepares one bad choice per row, records both folders, tries the restore and compares everything
// with the record.
void TestRestoreHostile::refusedRestoreLeavesEverythingAsItWas()
{
    QFETCH(QString, kind);
    testing::OpenSet s;
    QTemporaryDir out;
    addLogLine(s.db(), QStringLiteral("live row"));
    const QString setPath = loginState().AccountDbPath;

    QString chosen = out.filePath(QStringLiteral("chosen.Dat"));
    QString keep; // a file beside the chosen one that must stay as it is
    // Makes a good backup of the open set and moves it to the wanted name. The rename fails if the
    // target exists, so each name is used once.
    const auto backupCopy = [&](const QString& to) {
        const QString file = backup::backupToFolder(s.db(), out.path());
        QVERIFY(QFile::rename(file, to));
    };
    if (kind == QLatin1String("junk archive named after the set")) {
        // Without .zipx this is the path of the open set itself. Inflating the archive beside
        // itself would overwrite the live data, so it has to go elsewhere.
        chosen = setPath + QStringLiteral(".zipx");
        // The length is given because the text contains zero bytes, at which a plain C string
        // would end: 4 bytes and the 10 letters of the word make 14.
        writeFile(chosen, QByteArray("\x10\x00\x00\x00junk-bytes", 14));
    } else if (kind == QLatin1String("junk archive beside a good backup")) {
        // The same trap outside the data folder: X.Dat.zipx without its extension is the good
        // backup X.Dat, which must keep its bytes.
        keep = out.filePath(QStringLiteral("X.Dat"));
        backupCopy(keep);
        chosen = keep + QStringLiteral(".zipx");
        writeFile(chosen, QByteArray(4096, '\x7f'));
    } else if (kind == QLatin1String("one column per table")) {
        // The table names and the version are right but the columns are not, so a check that looks
        // at names alone would let this file through.
        QStringList ddl;
        for (const char* t : {"Users", "UseLog", "Sys_Setup", "Company", "PartBasic", "Stock", "StockChange", "PJ_RK", "PJ_CK",
                              "CustomerBasic", "ProvideBasic", "WareBasic"})
            ddl << QStringLiteral("create table %1(x)").arg(QLatin1String(t));
        ddl << QStringLiteral("create table Data_ver(D_VER)") << QStringLiteral("insert into Data_ver values(%1)").arg(schema::kCurrentVersion);
        onFile(chosen, ddl, true);
    } else if (kind == QLatin1String("empty file")) {
        writeFile(chosen, {});
    } else if (kind == QLatin1String("set without Users")) {
        backupCopy(chosen);
        onFile(chosen, {QStringLiteral("drop table Users")});
    } else if (kind == QLatin1String("newer version")) {
        backupCopy(chosen);
        // The row is added to those already there, so the highest version in the file becomes 99,
        // above the one this program knows.
        onFile(chosen, {QStringLiteral("insert into Data_ver(D_VER) values(99)")});
    } else if (kind == QLatin1String("current version lacking a column")) {
        backupCopy(chosen);
        // The version is current, so no upgrade would add the column later. The refusal must name
        // it, which is checked below.
        onFile(chosen, {QStringLiteral("alter table C_CarBasic drop column c_lcs")});
    } else if (kind == QLatin1String("archive of a set without Users")) {
        backupCopy(chosen);
        onFile(chosen, {QStringLiteral("drop table Users")});
        // The archive itself is sound and only its content is wrong, so the checks have to run on
        // the inflated file as well.
        const QString archive = CompressFile(chosen);
        QVERIFY(archive.endsWith(QStringLiteral(".zipx")));
        QVERIFY(QFile::remove(chosen));
        chosen = archive;
    }
    // Moves committed rows from the WAL into the main file and empties the WAL. Otherwise the
    // bytes recorded next would lack the live row, and a later checkpoint could change the file
    // without any restore.
    db::scalar(s.db(), QStringLiteral("pragma wal_checkpoint(TRUNCATE)"));
    const QByteArray setBefore = bytesOf(setPath);
    const QByteArray keepBefore = keep.isEmpty() ? QByteArray() : bytesOf(keep);
    // Listed after the bad file was made, so that file belongs to the expected state.
    const QStringList dataFiles = filesIn(dataDir());
    const QStringList outFiles = filesIn(out.path());

    QString error;
    try {
        backup::restore(*s.dm(), chosen);
    } catch (const backup::Error& e) {
        // Only the service's own error counts as a refusal; another exception leaves the test
        // function and fails it.
        error = e.text();
    }
    QVERIFY2(!error.isEmpty(), "the restore was not refused");
    if (kind == QLatin1String("newer version"))
        QVERIFY2(error.contains(QStringLiteral("99")), qPrintable(error));
    if (kind == QLatin1String("current version lacking a column"))
        QVERIFY2(error.contains(QStringLiteral("c_lcs")), qPrintable(error));

    // Compared byte for byte: a restore that swapped the file and then put the data back in
    // another layout would fail here.
    QCOMPARE(bytesOf(setPath), setBefore);
    QCOMPARE(filesIn(dataDir()), dataFiles);
    QCOMPARE(filesIn(out.path()), outFiles);
    if (!keep.isEmpty())
        QCOMPARE(bytesOf(keep), keepBefore);
    QVERIFY(s.db().isOpen());
    QCOMPARE(logLines(s.db(), QStringLiteral("live row")), 1);
    // SQLite answers with the single word ok when it finds no damage.
    QCOMPARE(db::scalar(s.db(), QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
}

void TestRestoreHostile::archiveNamedAfterTheSetRestoresThroughStaging()
{
    // A valid archive of another set, chosen from the data folder under the set's own name: it
    // is restored, and the set's old WAL (with committed rows) never lies over the new file.
    testing::OpenSet s;
    QTemporaryDir out;
    addLogLine(s.db(), QStringLiteral("in the other set"));
    const QString other = backup::backupToFolder(s.db(), out.path());
    // Written after the backup, so this row separates the live set from the one being restored.
    addLogLine(s.db(), QStringLiteral("only in the live set"));
    // The trap needs committed rows in the WAL. If they were already in the main file, the test
    // would pass without proving anything.
    QVERIFY(QFileInfo(loginState().AccountDbPath + QStringLiteral("-wal")).size() > 0);
    const QString archive = CompressFile(other);
    const QString chosen = loginState().AccountDbPath + QStringLiteral(".zipx");
    QVERIFY(QFile::rename(archive, chosen));
    // Taken with the archive in place, so it counts as one of the files that were there before.
    const QStringList before = filesIn(dataDir());

    backup::restore(*s.dm(), chosen);
    // Pages of an old WAL laid over the new file would show up here as damage, or below as the row
    // of the live set.
    QCOMPARE(db::scalar(s.db(), QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
    QCOMPARE(logLines(s.db(), QStringLiteral("in the other set")), 1);
    QCOMPARE(logLines(s.db(), QStringLiteral("only in the live set")), 0);
    addLogLine(s.db(), QStringLiteral("after"));
    QCOMPARE(logLines(s.db(), QStringLiteral("after")), 1);
    for (const QString& name : filesIn(dataDir()))
        QVERIFY2(!name.startsWith(u'.'), qPrintable(name));
    QCOMPARE(filesIn(dataDir()).contains(QFileInfo(chosen).fileName()), true); // the archive itself stays
    QVERIFY(before.size() >= filesIn(dataDir()).size() - 2); // at most the set's -wal and -shm more
}

// The chosen file is in use elsewhere and its newest row is not yet in the main file, so copying
// that file alone would lose the row.
void TestRestoreHostile::chosenSetWithRowsInItsWal()
{
    testing::OpenSet s;
    QTemporaryDir out;
    const QString chosen = backup::backupToFolder(s.db(), out.path());
    // A connection left open keeps its committed rows in the chosen file's WAL.
    QSqlDatabase held = db::openSqlite(QStringLiteral("held"), chosen);
    addLogLine(held, QStringLiteral("only in the wal"));
    // Makes sure that the row really is in the WAL, as a checkpoint would have moved it into the
    // file.
    QVERIFY(QFileInfo(chosen + QStringLiteral("-wal")).size() > 0);

    backup::restore(*s.dm(), chosen);
    QCOMPARE(logLines(s.db(), QStringLiteral("only in the wal")), 1);
    // Drops the last copy of the handle so that the connection can be closed by name. It had to
    // stay open during the restore, because closing it would have emptied the WAL.
    held = QSqlDatabase();
    db::closeConnection(QStringLiteral("held"));
}

void TestRestoreHostile::leftoversOfKilledRunsAreRemoved()
{
    testing::OpenSet s;
    QTemporaryDir out;
    const QString data = dataDir();
    const QString setName = QFileInfo(loginState().AccountDbPath).fileName();
    // A staging name is a dot, the set's name, a dot and six characters, with -journal or -wal
    // added for SQLite's side files. Two of these have no staging file beside them, so side files
    // must be found on their own.
    const QStringList dead = {
        QStringLiteral(".%1.Ab12Cd").arg(setName),         QStringLiteral(".%1.Ab12Cd-journal").arg(setName),
        QStringLiteral(".%1.Zz99Yy-journal").arg(setName), QStringLiteral(".%1.Qq77Ww-wal").arg(setName),
    };
    for (const QString& n : dead)
        writeFile(QDir(data).filePath(n), QByteArray(100, 'x'));
    // A staging file that a running process holds, and files of the user that look alike.
    const QString held = QDir(data).filePath(QStringLiteral(".%1.Hh11Hh").arg(setName));
    writeFile(held, "in use");
    // A flock lock belongs to the open file, not to the process. A second open of the same file
    // meets the lock even within this process, so the test can play the other program. LOCK_NB
    // reports a failure instead of waiting.
    const int fd = ::open(QFile::encodeName(held).constData(), O_RDONLY);
    QVERIFY(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0);
    // The first ends in six characters but does not start with the set's name; the second has the
    // name but eight characters after it. Both parts must fit before a file is removed.
    const QStringList foreign = {QStringLiteral(".bashrc.backup"), QStringLiteral(".%1.toolong7").arg(setName)};
    for (const QString& n : foreign)
        writeFile(QDir(data).filePath(n), "mine");

    QString error;
    try {
        backup::restore(*s.dm(), QDir(data).filePath(QStringLiteral("missing.zipx")) + QStringLiteral("x"));
    } catch (const backup::Error& e) {
        error = e.text();
    }
    QVERIFY(!error.isEmpty());
    // A refused choice (before any staging) leaves them; a restore that gets as far as staging
    // removes them.
    writeFile(out.filePath(QStringLiteral("junk.zipx")), QByteArray(64, 'j'));
    // The content is junk, so the restore fails, but only after the cleaning that comes with
    // staging.
    QVERIFY_THROWS_EXCEPTION(backup::Error, backup::restore(*s.dm(), out.filePath(QStringLiteral("junk.zipx"))));
    const QStringList left = filesIn(data);
    for (const QString& n : dead)
        QVERIFY2(!left.contains(n), qPrintable(n));
    // The lock is the only thing that tells this file from the dead ones, since its name fits the
    // pattern.
    QVERIFY(left.contains(QFileInfo(held).fileName()));
    for (const QString& n : foreign)
        QVERIFY2(left.contains(n), qPrintable(n));
    ::close(fd);

    // A backup clears the leftovers of killed backups in its folder.
    const QString stale = out.filePath(QStringLiteral(".2024_3_5_9_7.Dat.Qw12Er"));
    writeFile(stale, QByteArray(100, 'x'));
    backup::backupToFolder(s.db(), out.path());
    QVERIFY(!QFileInfo::exists(stale));
}

// Inflates a good archive into a device that takes no data, so the write is the only step that can
// fail.
void TestRestoreHostile::fullDiskIsReportedAsSuch()
{
    testing::OpenSet s;
    QTemporaryDir out;
    const QString archive = CompressFile(backup::backupToFolder(s.db(), out.path()));
    // On Linux, writes to /dev/full fail with ENOSPC, which gives a full disk without filling one.
    // Where the device is missing the test is skipped.
    const int fd = ::open("/dev/full", O_WRONLY);
    if (fd < 0)
        QSKIP("no /dev/full");
    QString error;
    try {
        // Writes to a descriptor opened by the caller, who also closes it after success or
        // failure.
        DecompressTo(archive, fd, QStringLiteral("staging"));
    } catch (const backup::Error& e) {
        error = e.text();
    }
    ::close(fd);
    // The system's own text for ENOSPC must be in the message, so that the operator frees space
    // instead of suspecting the archive.
    QVERIFY2(error.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(error));
}

QTEST_MAIN(TestRestoreHostile)
#include "tst_restore_hostile.moc"
