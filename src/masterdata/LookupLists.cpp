/*
 * Reads and edits four one-column lists through statements built on one name. lookupTable() turns
 * the list into that name, and since each table's single column is called the same, the name is
 * put in for both. Identifiers cannot be bound as parameters, so they go into the SQL text, while
 * the operator's values are bound. Adding and renaming turn a database error into false; deleting
 * lets it through to the caller.
 */
#include "masterdata/LookupLists.h"

#include "platform/Db.h"

namespace masterdata {

const char* lookupTable(LookupList list)
{
    switch (list) {
    case LookupList::Unit:
        return "P_Unit";
    case LookupList::Type:
        return "P_Type";
    case LookupList::Brand:
        return "P_Brand";
    case LookupList::Shelf:
        return "hjwz";
    }
    return "P_Unit";
}

void lookupRows(db::RowSink& into, const QSqlDatabase& db, LookupList list)
{
    into.loadRows(db, db::RowsQuery(QStringLiteral("select %1 from %1").arg(QLatin1String(lookupTable(list)))));
}

QStringList lookupValues(const QSqlDatabase& db, LookupList list)
{
    QStringList out;
    QSqlQuery q = db::exec(db, QStringLiteral("select * from %1 order by rowid").arg(QLatin1String(lookupTable(list))));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

bool addLookupValue(const QSqlDatabase& db, LookupList list, const QString& text)
{
    const QLatin1String t(lookupTable(list));
    try {
        db::exec(db, QStringLiteral("insert into %1(%1) values(:v0)").arg(t), {text});
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

bool renameLookupValue(const QSqlDatabase& db, LookupList list, const QString& oldValue, const QString& newValue)
{
    const QLatin1String t(lookupTable(list));
    try {
        // Each %1 takes the same name, so the shelf list runs "update hjwz set hjwz=:v0 where
        // hjwz=:v1".
        db::exec(db, QStringLiteral("update %1 set %1=:v0 where %1=:v1").arg(t), {newValue, oldValue});
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

void deleteLookupValue(const QSqlDatabase& db, LookupList list, const QString& value)
{
    const QLatin1String t(lookupTable(list));
    db::exec(db, QStringLiteral("delete from %1 where %1=:v0").arg(t), {value});
}

} // namespace masterdata
