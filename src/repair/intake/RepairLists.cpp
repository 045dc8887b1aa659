/*
 * Reads and writes the two one-column lookup tables with one set of statements. lookupTexts
 * supplies the table name, width and messages for a kind, and the other functions build their SQL
 * from it. The grid and the string list both read through lookupListSql, so they show the same
 * entries.
 */
#include "repair/intake/RepairLists.h"

#include "platform/Db.h"
#include "repair/intake/RepairItems.h"

namespace repairintake {

using masterdata::Outcome;
using masterdata::Problem;
using masterdata::refuse;

const LookupTexts& lookupTexts(LookupKind kind)
{
    // Built once and kept for the life of the program, so the returned references stay valid.
    static const LookupTexts category{"wxlb", 100, QStringLiteral("维修类别"), QStringLiteral("维修类别不能为空"),
                                      QStringLiteral("该维修类别已经存在，请重新输入！")};
    static const LookupTexts fault{"gzms", 250, QStringLiteral("故障描述"), QStringLiteral("故障描述不能为空"),
                                   QStringLiteral("该故障描述已经存在，请重新输入！")};
    return kind == LookupKind::Category ? category : fault;
}

Outcome saveLookupEntry(const QSqlDatabase& db, LookupKind kind, bool adding, const QString& text, const QString& oldName,
                        QString* stored)
{
    const LookupTexts& t = lookupTexts(kind);
    const QString value = text.trimmed();
    if (value.isEmpty())
        return refuse(Problem::EmptyName, t.empty);
    if (QString p = widthProblem(value, t.width, t.field); !p.isEmpty())
        return refuse(Problem::EmptyName, p);
    // Names of tables and columns cannot be bound as SQL parameters, so they are put into the text
    // from the fixed entries above; what the user typed is always bound.
    const QLatin1String table(t.table);
    if (adding) {
        // With arg() filling each %1, this reads "select 1 from wxlb where wxlb=:v0" for a
        // category.
        if (db::scalar(db, QStringLiteral("select 1 from %1 where %1=:v0").arg(table), {value}).isValid())
            return refuse(Problem::DuplicateName, t.duplicate);
        db::exec(db, QStringLiteral("insert into %1(%1) values(:v0)").arg(table), {value});
    } else {
        // The second condition leaves out the entry being changed. Without it, saving an entry
        // unchanged would find itself and be refused as a duplicate.
        if (db::scalar(db, QStringLiteral("select 1 from %1 where %1=:v0 and %1<>:v1").arg(table), {value, oldName}).isValid())
            return refuse(Problem::DuplicateName, t.duplicate);
        db::exec(db, QStringLiteral("update %1 set %1=:v0 where %1=:v1").arg(table), {value, oldName});
    }
    // Reached only after the write, so a refusal leaves the caller's string untouched; a null
    // pointer means the caller does not want the text.
    if (stored)
        *stored = value;
    return {};
}

void deleteLookupEntry(const QSqlDatabase& db, LookupKind kind, const QString& text)
{
    // The text is compared as given, without trimming, so callers pass it as the list holds it.
    db::exec(db, QStringLiteral("delete from %1 where %1=:v0").arg(QLatin1String(lookupTexts(kind).table)), {text});
}

QString lookupListSql(LookupKind kind)
{
    return QStringLiteral("select %1 from %1").arg(QLatin1String(lookupTexts(kind).table));
}

QStringList lookupEntries(const QSqlDatabase& db, LookupKind kind)
{
    QStringList out;
    QSqlQuery q = db::exec(db, lookupListSql(kind));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

void lookupList(db::RowSink& into, const QSqlDatabase& db, LookupKind kind) { into.loadRows(db, db::RowsQuery(lookupListSql(kind))); }

} // namespace repairintake
