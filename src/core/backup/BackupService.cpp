#include "core/backup/BackupService.h"

#include "core/DataModule.h"
#include "core/LoginState.h"
#include "core/Schema.h"
#include "core/backup/Archive.h"
#include "core/backup/BackupError.h"
#include "platform/Db.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace backup {

namespace {

sqlite3* handleOf(const QSqlDatabase& db)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

QString sqliteText(sqlite3* db) { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory"); }

QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

// An sqlite3 connection closed on scope exit.
struct Connection {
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

// A file beside target, removed again unless release() was called.
class Staging {
public:
    explicit Staging(const QString& target)
    {
        const QFileInfo fi(target);
        QTemporaryFile tmp(fi.absolutePath() + QStringLiteral("/.") + fi.fileName() + QStringLiteral(".XXXXXX"));
        tmp.setAutoRemove(false);
        if (!tmp.open())
            throw Error(QStringLiteral("无法写入文件：") + target + QStringLiteral("（") + tmp.errorString() + QStringLiteral("）"));
        m_path = tmp.fileName();
    }
    ~Staging()
    {
        if (!m_released) {
            QFile::remove(m_path);
            QFile::remove(m_path + QStringLiteral("-journal"));
        }
    }
    const QString& path() const { return m_path; }
    void release() { m_released = true; }

private:
    QString m_path;
    bool m_released = false;
};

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
    if (sqlite3_exec(out.db, "pragma journal_mode=DELETE", nullptr, nullptr, &err) != SQLITE_OK) {
        const QString text = err ? QString::fromUtf8(err) : sqliteText(out.db);
        sqlite3_free(err);
        throw Error(QStringLiteral("备份失败：") + text);
    }
    if (sqlite3_close(out.db) != SQLITE_OK)
        throw Error(QStringLiteral("备份失败：") + sqliteText(out.db));
    out.db = nullptr;
}

void syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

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

QString backupName(const QDateTime& when) { return when.toString(QStringLiteral("yyyy_M_d_H_m")) + QStringLiteral(".Dat"); }

QString backupTarget(const QString& folder, const QDateTime& when)
{
    QString dir = folder.trimmed();
    if (dir.isEmpty())
        throw Error(QStringLiteral("请选择备份的路径！"));
    while (dir.size() > 1 && dir.endsWith(u'/'))
        dir.chop(1);
    return dir == QStringLiteral("/") ? dir + backupName(when) : dir + u'/' + backupName(when);
}

void snapshot(const QSqlDatabase& db, const QString& target)
{
    sqlite3* src = db.isOpen() ? handleOf(db) : nullptr;
    if (!src)
        throw Error(QStringLiteral("数据库没有连接。"));
    if (db::inTransaction(db))
        throw Error(QStringLiteral("数据库正在保存数据，请稍后再备份。"));
    const QFileInfo fi(target);
    if (!fi.absoluteDir().exists())
        throw Error(QStringLiteral("备份路径不存在：") + fi.absolutePath());
    if (fi.isDir())
        throw Error(QStringLiteral("无法写入文件：") + target);
    Staging staging(target);
    copyPages(src, staging.path());
    schema::restrictToOwner(staging.path());
    checkAccountSet(staging.path(), Check::Quick);
    replaceFile(staging.path(), target);
    staging.release();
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

void checkAccountSet(const QString& path, Check check)
{
    const QFileInfo fi(path);
    if (!fi.isFile())
        throw Error(QStringLiteral("文件不存在：") + path);
    Connection c;
    openFile(c, path, SQLITE_OPEN_READONLY);
    const auto notASet = [&](const QString& why) {
        return Error(QStringLiteral("所选文件不是有效的账套数据库（") + why + QStringLiteral("）。"));
    };

    sqlite3_stmt* st = nullptr;
    const char* sql = check == Check::Full ? "pragma integrity_check" : "pragma quick_check";
    if (sqlite3_prepare_v2(c.db, sql, -1, &st, nullptr) != SQLITE_OK)
        throw notASet(sqliteText(c.db));
    QStringList problems;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW && problems.size() < 5)
        problems << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw notASet(sqliteText(c.db));
    if (problems != QStringList{QStringLiteral("ok")})
        throw Error(QStringLiteral("所选文件已损坏，完整性检查未通过：") + problems.join(QStringLiteral("；")));

    QStringList missing;
    if (sqlite3_prepare_v2(c.db, "select count(*) from sqlite_master where type='table' and name=?1 collate nocase", -1, &st, nullptr) != SQLITE_OK)
        throw notASet(sqliteText(c.db));
    for (const QString& table : requiredTables()) {
        const QByteArray name = table.toUtf8();
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) != SQLITE_ROW || sqlite3_column_int(st, 0) == 0)
            missing << table;
    }
    sqlite3_finalize(st);
    if (!missing.isEmpty())
        throw notASet(QStringLiteral("缺少数据表 ") + missing.join(QStringLiteral("、")));
}

void restore(TDM& dm, const QString& chosen)
{
    QString source = chosen.trimmed();
    if (source.isEmpty())
        throw Error(QStringLiteral("请选择恢复的文件！"));
    if (!QFileInfo(source).isFile())
        throw Error(QStringLiteral("文件不存在：") + source);
    if (source.endsWith(QStringLiteral(".zipx"), Qt::CaseInsensitive))
        source = DecompressFile(source);
    checkAccountSet(source, Check::Full);

    const QString setPath = QFileInfo(loginState().AccountDbPath).absoluteFilePath();
    if (loginState().AccountDbPath.isEmpty())
        throw Error(QStringLiteral("没有打开的账套。"));
    {
        const QSqlDatabase conn = dm.ADOConnection1();
        if (db::inTransaction(conn))
            throw Error(QStringLiteral("数据库正在保存数据，请稍后再恢复。"));
    }

    // The checked file is copied page by page beside the set first (its own -wal, if any, is
    // read through SQLite), so that the set is replaced by one rename.
    Staging staging(setPath);
    {
        Connection in;
        openFile(in, source, SQLITE_OPEN_READONLY);
        copyPages(in.db, staging.path());
    }
    schema::restrictToOwner(staging.path());
    checkAccountSet(staging.path(), Check::Quick);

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
    const auto reopen = [&] {
        try {
            dm.connectAccountSet(setPath);
        } catch (const db::DbError&) {
        }
    };
    try {
        if (QFileInfo(wal).size() > 0)
            throw Error(QStringLiteral("账套正在被其他程序使用，无法恢复。"));
        removeIfPresent(wal);
        removeIfPresent(shm);
        replaceFile(staging.path(), setPath);
        staging.release();
    } catch (...) {
        reopen();
        throw;
    }
    try {
        dm.connectAccountSet(setPath);
    } catch (const db::DbError& e) {
        throw Error(e.text());
    }
}

} // namespace backup
