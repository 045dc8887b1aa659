/*
 * Reads and rewrites the two kinds of row that share table Often, told apart by zt (1 for
 * shortcuts, 2 for recent operations), so that work on one kind leaves the other alone.
 */
#include "core/OftenRows.h"

#include "platform/Db.h"

namespace often {

QList<OftenRow> recent(const QSqlDatabase& db)
{
    QList<OftenRow> out;
    // No id is selected, because DISTINCT would then keep repeats of the same operation apart;
    // these rows carry an empty id.
    QSqlQuery q = db::exec(db, QStringLiteral("select DISTINCT Form,Sender,zt,Caption from Often where zt=2 limit 21"));
    while (q.next())
        out.append({QString(), q.value(0).toString(), q.value(1).toString(), q.value(3).toString()});
    return out;
}

void clearRecent(const QSqlDatabase& db) { db::exec(db, QStringLiteral("delete from Often where zt=2")); }

QList<OftenRow> shortcuts(const QSqlDatabase& db)
{
    QList<OftenRow> out;
    QSqlQuery q = db::exec(db, QStringLiteral("select id,Form,Sender,Caption from Often where zt=1 order by id"));
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    return out;
}

void saveShortcuts(const QSqlDatabase& db, const QList<OftenRow>& rows)
{
    db::Transaction tx(db);
    db::exec(db, QStringLiteral("delete from Often where zt=1"));
    // r.id is not written: the rows go in by list order, and shortcuts() reads them back by id.
    for (const OftenRow& r : rows)
        db::exec(db, QStringLiteral("insert into Often(Form,Sender,zt,Caption) values(:v0,:v1,:v2,:v3)"),
                 {r.form, r.sender, 1, r.caption});
    tx.commit();
}

} // namespace often
