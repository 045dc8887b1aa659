/*
 * Creates the database files of a new home and gives access to the account-set script. New
 * databases are filled in a temporary file and renamed into place only when complete, so a failed
 * build leaves nothing under the final name. The default set is a byte copy of the template, which
 * therefore has to exist first. The script is also split once into its CREATE TABLE statements,
 * which serve the lookups by table name.
 */
#include "core/Schema.h"

#include "platform/AppHome.h"
#include "platform/DateText.h"
#include "platform/Db.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace schema::text {
extern const char* const kAccountSet;
extern const char* const kRegistry;
}

namespace schema {

namespace {

const QString kBuildConnection = QStringLiteral("schema-build");

struct TableIndex {
    QStringList order;
    QHash<QString, QString> ddl; // lower-case name -> statement
};

const TableIndex& tableIndex()
{
    static const TableIndex index = [] {
        TableIndex idx;
        // The body match is lazy but ends only at a closing parenthesis followed by STRICT and a
        // semicolon, so parentheses inside a column definition do not cut the statement short. A
        // table written without STRICT would not be indexed on its own.
        static const QRegularExpression re(
            QStringLiteral(R"(CREATE TABLE\s+(\w+)\s*\((?:.|\n)*?\)\s*(?:WITHOUT ROWID\s*,\s*)?STRICT\s*;)"),
            QRegularExpression::CaseInsensitiveOption);
        auto it = re.globalMatch(accountSetScript());
        while (it.hasNext()) {
            const auto m = it.next();
            idx.order << m.captured(1);
            // The key is lower-case because tableDdl() lowers the name it is asked for; order
            // keeps the spelling of the script.
            idx.ddl.insert(m.captured(1).toLower(), m.captured(0));
        }
        return idx;
    }();
    return index;
}

// Builds a database in a temporary file next to path, then moves it into place.
template <typename Fill>
void buildFile(const QString& path, Fill fill)
{
    if (QFileInfo::exists(path))
        throw std::runtime_error(("文件已经存在：" + path).toStdString());
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The temporary file lies in the target's own folder, so the final rename stays within one
    // file system. The process id keeps two running programs from building into the same file.
    const QString tmp = path + QStringLiteral(".building-") + QString::number(::getpid());
    // Clears a file left by an earlier build that was cut off under the same process id.
    QFile::remove(tmp);
    try {
        QSqlDatabase db = db::openSqlite(kBuildConnection, tmp, true);
        // With a rollback journal the finished database is one file, with no -wal file that the
        // rename would leave behind.
        db::exec(db, QStringLiteral("pragma journal_mode=DELETE"));
        {
            db::Transaction tx(db);
            fill(db);
            tx.commit();
        }
        // The handle is dropped before the connection is closed, since Qt expects no QSqlDatabase
        // copy to be in use when a connection is removed. In the catch block db has already gone
        // out of scope.
        db = QSqlDatabase();
        db::closeConnection(kBuildConnection);
    } catch (...) {
        db::closeConnection(kBuildConnection);
        QFile::remove(tmp);
        throw;
    }
    // Done before the rename, so the file never appears under its final name with wider
    // permissions.
    restrictToOwner(tmp);
    // QFile::rename does not overwrite, so a file that has appeared at path since the first test
    // is kept and this build fails.
    if (!QFile::rename(tmp, path)) {
        QFile::remove(tmp);
        throw std::runtime_error(("无法创建文件：" + path).toStdString());
    }
}

} // namespace

const QString& accountSetScript()
{
    static const QString script = QString::fromUtf8(text::kAccountSet);
    return script;
}

QString tableDdl(const QString& table) { return tableIndex().ddl.value(table.toLower()); }

QStringList accountSetTables() { return tableIndex().order; }

void removeFirstDayRows(const QSqlDatabase& db)
{
    // Where a row is matched by both code and name, one the user has renamed stays: warehouse
    // 000000 goes only while it is still called 总库. The class and customer-type nodes are matched
    // by number alone.
    db::execScript(db, QStringLiteral(
        "delete from Part_Class where Father_Num='00000001' and Child_Num in ('00000002','00000003','00000004','00000005');\n"
        "delete from Customer_Type where Father_Num='00000001' and Child_Num in ('00000002','00000003');\n"
        "delete from Settlement where Settlement='现金';\n"
        "delete from WareBasic where id='000000' and W_Name='总库';\n"
        "delete from U_Ware where U_Name='admin' and w_name='总库';\n"
        "delete from P_Unit where P_Unit in ('个','件','套','只','对','副','根','条','瓶','桶','盒','升','米');\n"
        "delete from PersonnelBasic where Personnel_id='00001' and Personnel_Name='店员';\n"
        "delete from CustomerBasic where C_ID='00001' and C_Name='散客';\n"));
}

void restrictToOwner(const QString& path)
{
    ::chmod(QFile::encodeName(path).constData(), S_IRUSR | S_IWUSR);
}

void createAccountSetFile(const QString& path)
{
    buildFile(path, [](QSqlDatabase& db) { db::execScript(db, accountSetScript()); });
}

void createRegistryFile(const QString& path, const QString& defaultSetPath)
{
    buildFile(path, [&](QSqlDatabase& db) {
        db::execScript(db, QString::fromUtf8(text::kRegistry));
        db::exec(db, QStringLiteral("insert into DB(id,DB_Name,DB_Path,rq,zt) values(1,:v0,:v1,:v2,1)"),
                 {QStringLiteral("默认账套"), defaultSetPath, datetext::todayText()});
    });
}

void copyTemplate(const QString& templatePath, const QString& target)
{
    QFile src(templatePath);
    if (!src.open(QIODevice::ReadOnly))
        throw std::runtime_error(("无法读取模板数据库：" + templatePath + "，" + src.errorString()).toStdString());
    const QByteArray targetName = QFile::encodeName(target);
    // O_EXCL makes the test for an existing file and the creation one step, and mode 0600 gives
    // the file to its owner from the start.
    const int fd = ::open(targetName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (errno == EEXIST)
            throw std::runtime_error(("目标文件已经存在：" + target).toStdString());
        throw std::runtime_error(("无法创建文件：" + target + "，" + QString::fromLocal8Bit(strerror(errno))).toStdString());
    }
    bool ok = true;
    while (ok) {
        // Reads 1 MiB at a time. An empty chunk means the end or a read error; src.error() tells
        // them apart after the loop.
        const QByteArray chunk = src.read(1 << 20);
        if (chunk.isEmpty())
            break;
        qsizetype off = 0;
        // write() may take only part of the chunk, so off advances by what was really written.
        while (off < chunk.size()) {
            const ssize_t n = ::write(fd, chunk.constData() + off, size_t(chunk.size() - off));
            if (n <= 0) {
                ok = false;
                break;
            }
            off += n;
        }
    }
    // The copy counts as done only when the data was read without error and flushed to disk;
    // otherwise the partial target is deleted.
    ok = ok && src.error() == QFile::NoError && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) {
        ::unlink(targetName.constData());
        throw std::runtime_error(("复制模板数据库失败：" + target).toStdString());
    }
}

void ensureHomeFiles()
{
    apphome::makePrivateFolder(apphome::path(QStringLiteral("data")));
    const QString templatePath = apphome::path(kTemplateFile);
    const QString defaultSet = apphome::path(kDefaultSetFile);
    // The order matters: the default set is copied from the template, and the registry entry names
    // the default set. Files that exist are left untouched, so a later start fills in only what is
    // absent.
    if (!QFileInfo::exists(templatePath))
        createAccountSetFile(templatePath);
    if (!QFileInfo::exists(defaultSet))
        copyTemplate(templatePath, defaultSet);
    const QString registry = apphome::path(kRegistryFile);
    if (!QFileInfo::exists(registry))
        createRegistryFile(registry, defaultSet);
}

} // namespace schema
