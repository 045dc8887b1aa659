/*
 * Takes checked snapshots of the open account set and puts a chosen backup file in its place,
 * through SQLite's C API. Both directions share one pattern: build a private staging file beside
 * the target with copyPages(), check it, then swap it in with replaceFile(), so that a failure
 * before the rename leaves the target's data as it was. A restore adds a first private copy of the
 * input and a stretch in which the connection is closed; a failed swap has to reopen it before the
 * error goes on. Failures leave as Error with text for the operator.
 */
#include "core/backup/BackupService.h"

#include "core/DataModule.h"
#include "core/LoginState.h"
#include "core/Schema.h"
#include "core/SetCheck.h"
#include "core/StagingFile.h"
#include "core/backup/Archive.h"
#include "core/backup/BackupError.h"
#include "platform/Db.h"
#include "platform/DbStatement.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <sqlite3.h>
#include <unistd.h>

namespace backup {

namespace {

using db::handleOf;

QString sqliteText(sqlite3* db) { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory"); }

QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

// An sqlite3 connection closed on scope exit.
struct Connection {
    // Usually filled even when the open fails, because SQLite hands out a handle then too, for its
    // message; the destructor must close that one as well.
    sqlite3* db = nullptr;
    ~Connection()
    {
        if (db)
            sqlite3_close(db);
    }
};

void openFile(Connection& c, const QString& path, int flags)
{
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &c.db, flags, nullptr);
    if (rc != SQLITE_OK)
        throw Error(QStringLiteral("无法打开文件：") + path + QStringLiteral("（") + sqliteText(c.db) + QStringLiteral("）"));
    sqlite3_busy_timeout(c.db, 5000);
}

// A private staging file beside target (see core/StagingFile.h).
class Staging : public staging::File {
public:
    explicit Staging(const QString& target) : staging::File(make(target)) {}

private:
    static const QString& make(const QString& target)
    {
        // Leftovers of killed runs go first; then the folder must take a new file.
        staging::removeLeftovers(target);
        return target;
    }
};

std::unique_ptr<Staging> stagingFor(const QString& target)
{
    try {
        return std::make_unique<Staging>(target);
    } catch (const std::runtime_error& e) {
        throw Error(QStringLiteral("无法写入文件：") + target + QStringLiteral("（") + QString::fromLocal8Bit(e.what()) + QStringLiteral("）"));
    }
}

// Copies every page of src into the file dest (which is empty or absent) and leaves dest as a
// self-contained file (rollback journal, no -wal).
void copyPages(sqlite3* src, const QString& dest)
{
    Connection out;
    openFile(out, dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite3_backup* b = sqlite3_backup_init(out.db, "main", src, "main");
    if (!b)
        throw Error(QStringLiteral("备份失败：") + sqliteText(out.db));
    int rc = SQLITE_OK;
    // A step of -1 copies all remaining pages in one go, so no write can slip between two steps
    // and restart the copy. A busy or locked database is retried up to 100 times with 50 ms
    // pauses, about 5 seconds of sleep.
    for (int attempt = 0; attempt < 100; ++attempt) {
        rc = sqlite3_backup_step(b, -1);
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
            break;
        sqlite3_sleep(50);
    }
    const QString stepError = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE) {
        // The source's own message says more (for example "file is not a database").
        const int srcCode = sqlite3_errcode(src);
        const QString srcText = srcCode != SQLITE_OK ? sqliteText(src) : QString();
        throw Error(srcText.isEmpty() ? stepError : srcText);
    }
    char* err = nullptr;
    // The copied header of a WAL database still asks for WAL, and a later opening would create
    // companions beside the file. Switching the mode here makes it one plain file.
    if (sqlite3_exec(out.db, "pragma journal_mode=DELETE", nullptr, nullptr, &err) != SQLITE_OK) {
        const QString text = err ? QString::fromUtf8(err) : sqliteText(out.db);
        sqlite3_free(err);
        throw Error(QStringLiteral("备份失败：") + text);
    }
    // Closed by hand so that a failing close counts as a failed copy. Clearing out.db keeps the
    // destructor from closing it twice.
    if (sqlite3_close(out.db) != SQLITE_OK)
        throw Error(QStringLiteral("备份失败：") + sqliteText(out.db));
    out.db = nullptr;
}

// Copies the file from into the open file fd (named shown in messages).
void copyInto(const QString& from, int fd, const QString& shown)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("无法打开文件：") + from + QStringLiteral("（") + in.errorString() + QStringLiteral("）"));
    for (;;) {
        // read() returns an empty array at the end and on an error alike; the in.error() test
        // after the loop tells them apart.
        const QByteArray buf = in.read(1024 * 1024);
        if (buf.isEmpty())
            break;
        const char* p = buf.constData();
        qsizetype left = buf.size();
        while (left > 0) {
            // write() may take less than asked: if it accepts 4096 of 1048576 bytes, p and left
            // move on by 4096 and the loop goes on.
            const ssize_t w = ::write(fd, p, size_t(left));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                throw Error(QStringLiteral("无法写入文件：") + shown + QStringLiteral("（") + (w < 0 ? errnoText() : QStringLiteral("disk full"))
                            + QStringLiteral("）"));
            p += w;
            left -= w;
        }
    }
    if (in.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("无法读取文件：") + from + QStringLiteral("（") + in.errorString() + QStringLiteral("）"));
}

// A rename is sure to survive a power loss only once the folder itself is synced. A folder that
// cannot be opened is skipped.
void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// rename() swaps the name atomically, so readers see the old file or the new one. Both paths must
// be on one file system, hence staging beside the target.
void replaceFile(const QString& from, const QString& to)
{
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw Error(QStringLiteral("无法写入文件：") + to + QStringLiteral("（") + errnoText() + QStringLiteral("）"));
    syncFolder(QFileInfo(to).absolutePath());
}

void removeIfPresent(const QString& path)
{
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        throw Error(QStringLiteral("无法删除文件：") + path + QStringLiteral("（") + errnoText() + QStringLiteral("）"));
}

} // namespace

// The name stops at the minute, so a second backup into the same folder within that minute
// replaces the first.
QString backupName(const QDateTime& when) { return when.toString(QStringLiteral("yyyy_M_d_H_m")) + QStringLiteral(".Dat"); }

QString backupTarget(const QString& folder, const QDateTime& when)
{
    QString dir = folder.trimmed();
    if (dir.isEmpty())
        throw Error(QStringLiteral("请选择备份的路径！"));
    // Trailing slashes go, but a lone "/" stays: "/data/bak//" gives "/data/bak/2024_3_5_9_7.Dat"
    // and "/" gives "/2024_3_5_9_7.Dat".
    while (dir.size() > 1 && dir.endsWith(u'/'))
        dir.chop(1);
    return dir == QStringLiteral("/") ? dir + backupName(when) : dir + u'/' + backupName(when);
}

void snapshot(const QSqlDatabase& db, const QString& target)
{
    sqlite3* src = db.isOpen() ? handleOf(db) : nullptr;
    if (!src)
        throw Error(QStringLiteral("数据库没有连接。"));
    // With a write transaction open on this very connection SQLite would refuse each backup step,
    // and copyPages() would use up its retries for nothing.
    if (db::inTransaction(db))
        throw Error(QStringLiteral("数据库正在保存数据，请稍后再备份。"));
    const QFileInfo fi(target);
    if (!fi.absoluteDir().exists())
        throw Error(QStringLiteral("备份路径不存在：") + fi.absolutePath());
    if (fi.isDir())
        throw Error(QStringLiteral("无法写入文件：") + target);
    const auto staging = stagingFor(target);
    // Rights and check are settled under the private name and the rename comes last, so an older
    // backup of that name outlives a copy that fails its check.
    copyPages(src, staging->path());
    schema::restrictToOwner(staging->path());
    checkAccountSet(staging->path(), Check::Quick);
    replaceFile(staging->path(), target);
    staging->release();
}

QString backupToFolder(const QSqlDatabase& db, const QString& folder, const QDateTime& when)
{
    const QString target = backupTarget(folder, when);
    snapshot(db, target);
    return target;
}

const QStringList& requiredTables()
{
    static const QStringList tables = {
        QStringLiteral("Data_ver"),  QStringLiteral("Users"),         QStringLiteral("UseLog"),   QStringLiteral("Sys_Setup"),
        QStringLiteral("Company"),   QStringLiteral("PartBasic"),     QStringLiteral("Stock"),    QStringLiteral("StockChange"),
        QStringLiteral("PJ_RK"),     QStringLiteral("PJ_CK"),         QStringLiteral("CustomerBasic"), QStringLiteral("ProvideBasic"),
        QStringLiteral("WareBasic"),
    };
    return tables;
}

namespace {

void checkFile(const QString& path, Check check, bool immutable)
{
    if (!QFileInfo(path).isFile())
        throw Error(QStringLiteral("文件不存在：") + path);
    const QString problem = setcheck::fileProblem(path, check == Check::Full ? setcheck::Depth::Full : setcheck::Depth::Quick, immutable);
    if (!problem.isEmpty())
        throw Error(QStringLiteral("所选文件不能恢复：") + problem + QStringLiteral("。"));
}

} // namespace

void checkAccountSet(const QString& path, Check check) { checkFile(path, check, false); }

void restore(TDM& dm, const QString& chosen)
{
    const QString source = chosen.trimmed();
    if (source.isEmpty())
        throw Error(QStringLiteral("请选择恢复的文件！"));
    if (!QFileInfo(source).isFile())
        throw Error(QStringLiteral("文件不存在：") + source);
    if (loginState().AccountDbPath.isEmpty())
        throw Error(QStringLiteral("没有打开的账套。"));
    const QString setPath = QFileInfo(loginState().AccountDbPath).absoluteFilePath();
    {
        // conn lives in a block of its own, here and at the checkpoint: a QSqlDatabase copy still
        // alive would keep the connection in use when closeConnection() is called.
        const QSqlDatabase conn = dm.ADOConnection1();
        if (db::inTransaction(conn))
            throw Error(QStringLiteral("数据库正在保存数据，请稍后再恢复。"));
    }

    // The chosen file is inflated (an archive) or copied with its WAL into a private file
    // beside the set, never over a file of its name and never read in place (SQLite would leave
    // companions beside it); that private file is checked completely before the set is touched.
    const auto candidate = stagingFor(setPath);
    bool withWal = false;
    if (source.endsWith(QStringLiteral(".zipx"), Qt::CaseInsensitive)) {
        DecompressTo(source, candidate->fd(), candidate->path());
    } else {
        copyInto(source, candidate->fd(), candidate->path());
        const QString wal = source + QStringLiteral("-wal");
        if (QFileInfo(wal).size() > 0) {
            // SQLite finds a WAL by its name, the database's plus "-wal", so the copy must be
            // named after the private file. O_EXCL refuses an existing file.
            const QString walCopy = candidate->path() + QStringLiteral("-wal");
            const int fd = ::open(QFile::encodeName(walCopy).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0)
                throw Error(QStringLiteral("无法写入文件：") + walCopy + QStringLiteral("（") + errnoText() + QStringLiteral("）"));
            try {
                copyInto(wal, fd, walCopy);
            } catch (...) {
                ::close(fd);
                throw;
            }
            ::close(fd);
            withWal = true;
        }
    }
    const QString checked = candidate->path();
    // An immutable opening takes no locks, makes no companions and ignores a WAL. That fits a lone
    // copy; with a copied WAL it would hide the pages held there, hence !withWal.
    checkFile(checked, Check::Full, !withWal);

    // The checked file is copied page by page into a second private file (its WAL read through
    // SQLite; the copy is self-contained), so that the set is replaced by one rename.
    const auto staging = stagingFor(setPath);
    {
        Connection in;
        if (!withWal) {
            const int rc = sqlite3_open_v2(setcheck::immutableUri(checked).constData(), &in.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
            if (rc != SQLITE_OK)
                throw Error(QStringLiteral("无法打开文件：") + checked + QStringLiteral("（") + sqliteText(in.db) + QStringLiteral("）"));
        } else {
            openFile(in, checked, SQLITE_OPEN_READONLY);
        }
        copyPages(in.db, staging->path());
    }
    schema::restrictToOwner(staging->path());
    checkFile(staging->path(), Check::Quick, false);

    {
        const QSqlDatabase conn = dm.ADOConnection1();
        if (conn.isOpen()) {
            // Everything committed goes into the set file and the WAL is emptied; a reader of
            // another process would keep it busy.
            QVariant busy;
            try {
                busy = db::scalar(conn, QStringLiteral("pragma wal_checkpoint(TRUNCATE)"));
            } catch (const db::DbError& e) {
                throw Error(e.text());
            }
            if (busy.toInt() != 0)
                throw Error(QStringLiteral("账套正在被其他程序使用，无法恢复。"));
        }
    }
    db::closeConnection(TDM::kConnection);

    const QString wal = setPath + QStringLiteral("-wal");
    const QString shm = setPath + QStringLiteral("-shm");
    // The DbError is swallowed here so that the failure which led to the reopening stays the one
    // reported.
    const auto reopen = [&] {
        try {
            dm.connectAccountSet(setPath);
        } catch (const db::DbError&) {
        }
    };
    try {
        // A WAL with content after the checkpoint and the close above holds another process's
        // writes; deleting it would lose them, so the restore is refused.
        if (QFileInfo(wal).size() > 0)
            throw Error(QStringLiteral("账套正在被其他程序使用，无法恢复。"));
        // The old companions go before the new file arrives: an old WAL beside it could be taken
        // for its own.
        removeIfPresent(wal);
        removeIfPresent(shm);
        replaceFile(staging->path(), setPath);
        staging->release();
    } catch (...) {
        reopen();
        throw;
    }
    // The new file is already in place here, so a failed opening is reported without undoing the
    // swap.
    try {
        dm.connectAccountSet(setPath);
    } catch (const db::DbError& e) {
        throw Error(e.text());
    }
}

} // namespace backup
