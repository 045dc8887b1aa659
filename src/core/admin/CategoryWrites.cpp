/*
 * Runs the SQL that adds, renames and deletes category rows. Table names are substituted into the
 * text, so each writer passes its name through checkedTable first. The DbError it throws becomes
 * an empty or false result when adding or renaming, while DeleteCategoryRow lets it reach the
 * caller.
 */
#include "core/admin/CategoryWrites.h"

#include "platform/Db.h"

namespace categorytree {

bool isCategoryTable(const QString& table)
{
    return table == QStringLiteral("Part_Class") || table == QStringLiteral("Customer_Type");
}

namespace {

QString checkedTable(const QString& table)
{
    if (!isCategoryTable(table))
        throw db::DbError(QStringLiteral("不是类别表：") + table);
    return table;
}

} // namespace

// A caller cannot tell a failed query from a real zero.
int QueryInt(const QSqlDatabase& db, const QString& sql, const QVariantList& args)
{
    try {
        return db::scalar(db, sql, args).toInt();
    } catch (const db::DbError&) {
        return 0;
    }
}

std::optional<TTree_NodeDate> addCategoryRow(const QSqlDatabase& db, const QString& table, const QString& parentCode)
{
    const QString name = QStringLiteral("新类型");
    try {
        const QString t = checkedTable(table);
        db::Transaction tx(db);
        // The code is made from the id, which exists only after the insert, so the row goes in
        // with an empty code and gets the real one before the commit.
        QSqlQuery q = db::exec(db,
                               QStringLiteral("insert into %1(Father_Num,Child_Num,NoteName,Folder,FileType)\n"
                                              "values(:v0,:v1,:v2,:v3,:v4)").arg(t),
                               {parentCode, QString(), name, 0, 0});
        const qint64 id = q.lastInsertId().toLongLong();
        if (id <= 0)
            return std::nullopt;
        // Eight is a minimum width: id 42 gives 00000042, and a nine-digit id keeps all its
        // digits.
        const QString code = QStringLiteral("%1").arg(id, 8, 10, QLatin1Char('0'));
        db::exec(db, QStringLiteral("update %1 set Child_Num=:v0 where ID=:v1").arg(t), {code, id});
        tx.commit();
        return TTree_NodeDate{int(id), code, name, false, 0};
    } catch (const db::DbError&) {
        return std::nullopt;
    }
}

void DeleteCategoryRow(const QSqlDatabase& db, const QString& table, int id)
{
    db::exec(db, QStringLiteral("Delete from %1 where ID=:v0").arg(checkedTable(table)), {id});
}

// The number of changed rows is not looked at, so true does not prove that a row with this id
// exists.
bool renameCategoryRow(const QSqlDatabase& db, const QString& table, int id, const QString& newName)
{
    try {
        db::exec(db, QStringLiteral("update %1 set NoteName=:v0 where id=:v1").arg(checkedTable(table)), {newName, id});
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

} // namespace categorytree
