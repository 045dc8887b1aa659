/*
 * Reads and edits the list of account sets in the registry table DB, and creates and removes the
 * database files behind it. The caller passes in the registry connection, and no state is kept
 * between calls. Creating a set goes from the name check to copying the template, then to the
 * first parameters, written over a short-lived connection of its own, and last to the registry
 * row. Column zt carries the default mark; where a set is made the default, the mark is first
 * cleared on every row.
 */
#include "core/AccountSets.h"

#include "core/Schema.h"
#include "platform/DateText.h"
#include "platform/Db.h"
#include "platform/Money.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace accountsets {

namespace {
const QString kSetConnection = QStringLiteral("account-set-new");

bool hasPathParts(const QString& s)
{
    // Two dots are refused anywhere in a name, so "shop..1" fails although it holds no slash.
    return s.contains(u'/') || s.contains(u'\\') || s.contains(QStringLiteral(".."));
}
} // namespace

QList<SetRow> listSets(const QSqlDatabase& registry, Filter filter)
{
    QList<SetRow> rows;
    QSqlQuery q = db::exec(registry, filter == Filter::All ? QStringLiteral("select * from DB order by id")
                                                           : QStringLiteral("select * from DB where zt=0 order by id"));
    while (q.next()) {
        SetRow r;
        r.id = q.value(QStringLiteral("id")).toInt();
        r.name = q.value(QStringLiteral("DB_Name")).toString();
        r.path = q.value(QStringLiteral("DB_Path")).toString();
        r.rq = q.value(QStringLiteral("rq")).toString();
        r.isDefault = q.value(QStringLiteral("zt")).toInt() == 1;
        rows << r;
    }
    return rows;
}

void markFirstEntryDefault(const QSqlDatabase& registry, const QString& defaultSetPath)
{
    // Without a row of id 1 the path reads as empty, and the update below then changes nothing.
    const QString own = db::scalar(registry, QStringLiteral("select DB_Path from DB where id=1")).toString();
    if (!own.isEmpty() && QFileInfo(own).isFile())
        db::exec(registry, QStringLiteral("update DB set zt=1 where id=1"));
    else
        db::exec(registry, QStringLiteral("update DB set DB_Path=:v0,zt=1 where id=1"), {defaultSetPath});
}

QString targetPath(const NewSet& set)
{
    // cleanPath drops a trailing slash of the folder: "D:/data/" with "shop" gives
    // "D:/data/shop.db".
    return QDir::cleanPath(set.folder) + u'/' + set.dbName + QStringLiteral(".db");
}

QString checkNames(const NewSet& set)
{
    // Trimming serves the test only; the names are stored and used as typed, outer blanks
    // included.
    if (set.name.trimmed().isEmpty())
        return QStringLiteral("账套名称不能为空！");
    if (set.dbName.trimmed().isEmpty())
        return QStringLiteral("数据库名称不能为空！");
    if (hasPathParts(set.name) || hasPathParts(set.dbName))
        return QStringLiteral("账套名称和数据库名称不能包含“/”、“\\”或“..”！");
    return {};
}

QString createSet(const QSqlDatabase& registry, const QString& templatePath, const NewSet& set)
{
    const QString problem = checkNames(set);
    if (!problem.isEmpty())
        throw std::runtime_error(problem.toStdString());
    const QString target = targetPath(set);
    if (QFileInfo::exists(target))
        throw std::runtime_error(("数据库文件已经存在，请换一个数据库名称：" + target).toStdString());
    schema::copyTemplate(templatePath, target);

    bool priceOk = false;
    const money::Money price = money::Money::fromString(set.purchasePriceTs, &priceOk);
    {
        QSqlDatabase db = db::openSqlite(kSetConnection, target);
        try {
            db::exec(db, QStringLiteral("update Sys_Setup set CarID=:v0,PurchasePrice_TS=:v1,P_MinimumPrice_TS=:v2,Fkc=:v3"
                                        ",CK_TS=:v4"),
                     {set.carId, price.toDb(), int(set.minimumPriceTs), int(set.allowShortStock), int(set.askShortStock)});
        } catch (...) {
            // The handle is let go before its connection is closed by name, because Qt wants no
            // QSqlDatabase copy in use when a connection is removed. The normal path below does
            // the same.
            db = QSqlDatabase();
            db::closeConnection(kSetConnection);
            throw;
        }
        db = QSqlDatabase();
        db::closeConnection(kSetConnection);
    }

    // Clearing the old default and inserting the new row belong together; a failed insert must not
    // leave the registry without its default.
    db::Transaction tx(registry);
    if (set.isDefault)
        db::exec(registry, QStringLiteral("update DB set zt=0"));
    db::exec(registry, QStringLiteral("insert into DB(DB_Name,DB_Path,rq,zt) values(:v0,:v1,:v2,:v3)"),
             {set.name, target, datetext::todayText(), set.isDefault ? 1 : 0});
    tx.commit();
    return target;
}

bool samePath(const QString& a, const QString& b)
{
    const QFileInfo fa(a), fb(b);
    // canonicalFilePath resolves links and "..", but is empty for a file that does not exist. Then
    // the absolute paths are compared as text.
    const QString ca = fa.canonicalFilePath(), cb = fb.canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

QString deleteSet(const QSqlDatabase& registry, const QString& path, const QString& openPath)
{
    if (samePath(path, openPath))
        return QStringLiteral("该账套正在使用中，不能被删除！");
    // The row goes first: if the registry throws here, the files are still untouched.
    db::exec(registry, QStringLiteral("delete from DB where DB_Path=:v0"), {path});
    // A file that cannot be deleted is not reported; its registry row is gone all the same.
    QFile::remove(path);
    // SQLite keeps these two beside a database in WAL mode; left behind, they could meet a new set
    // of the same file name.
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    return {};
}

void updateSet(const QSqlDatabase& registry, int id, const QString& name, bool isDefault)
{
    // Saving the default set with isDefault false leaves no set marked, and the next start-up then
    // asks with the chooser.
    db::Transaction tx(registry);
    if (isDefault)
        db::exec(registry, QStringLiteral("update DB set ZT=0 "));
    db::exec(registry, QStringLiteral("update DB set DB_Name=:v0,ZT=:v1 where id=:v2"), {name, isDefault ? 1 : 0, id});
    tx.commit();
}

QString createdOn(const QSqlDatabase& registry, const QString& path)
{
    return db::scalar(registry, QStringLiteral("select rq from DB where DB_Path=:v0"), {path}).toString();
}

} // namespace accountsets
