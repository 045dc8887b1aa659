/*
 * Turns the rows of a category query into CategoryRow values for the tree loader. The table
 * overload only builds the select and hands it to the SQL overload, which looks columns up by
 * name.
 */
#include "core/CategoryTree.h"

#include "platform/Db.h"

namespace categorytree {

QString tableName(CategoryTable table)
{
    return table == CategoryTable::Customer_Type ? QStringLiteral("Customer_Type") : QStringLiteral("Part_Class");
}

QList<CategoryRow> readRows(const QSqlDatabase& db, CategoryTable table)
{
    return readRows(db, QStringLiteral("select * from ") + tableName(table));
}

QList<CategoryRow> readRows(const QSqlDatabase& db, const QString& sql, const QVariantList& args)
{
    QList<CategoryRow> rows;
    QSqlQuery q = db::exec(db, sql, args);
    while (q.next()) {
        CategoryRow r;
        r.ID = q.value(QStringLiteral("ID")).toInt();
        // Codes are trimmed because the tree loader links Father_Num to Child_Num by exact match;
        // a padded code would lose its subtree.
        r.Father_Num = q.value(QStringLiteral("Father_Num")).toString().trimmed();
        r.Child_Num = q.value(QStringLiteral("Child_Num")).toString().trimmed();
        r.NoteName = q.value(QStringLiteral("NoteName")).toString().trimmed();
        r.Folder = q.value(QStringLiteral("Folder")).toBool();
        r.FileType = q.value(QStringLiteral("FileType")).toInt();
        rows << r;
    }
    return rows;
}

} // namespace categorytree
