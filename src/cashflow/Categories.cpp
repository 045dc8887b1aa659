/*
 * Reads and edits expense and income categories through SQL. Journal rows in Fy_Sr_jl hold a
 * category's name rather than its id, so a rename must rewrite those rows and a delete must first
 * look for them by name. The category table stores the kind as a word, the journal as 0 or 1, and
 * journalKind turns the one into the other. Saving and deleting each run in a transaction that a
 * refusal leaves uncommitted.
 */
#include "cashflow/Categories.h"

#include "platform/Db.h"

namespace cashflow {

// A word other than kIncomeWord, an empty one included, counts as expense.
int journalKind(const QString& kindWord) { return kindWord == kIncomeWord ? 1 : 0; }

QList<Category> categories(const QSqlDatabase& db, const QString& kindWord)
{
    QList<Category> list;
    QSqlQuery q = db::exec(db, QStringLiteral("select id,mc,bz from Fy_Sr where zt=:v0 order by id"), {kindWord});
    while (q.next())
        list.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString()});
    return list;
}

QStringList categoryNames(const QSqlDatabase& db, const QString& kindWord)
{
    QStringList names;
    for (const Category& c : categories(db, kindWord))
        names << c.name;
    return names;
}

Outcome saveCategory(const QSqlDatabase& db, const QString& kindWord, qint64 id, const QString& name, const QString& remark)
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        return refuse(Field::Name, kindWord + QStringLiteral("名称不能为空！"));
    const QString taken = kindWord + QStringLiteral("名称已经存在，请重新输入！");
    db::Transaction tx(db);
    if (id != 0) {
        // The old name is read before the update overwrites it, as the journal rows can be found
        // only by it: renaming 水费 to 水电费 turns this kind's rows with mc 水费 into 水电费.
        const QVariant old = db::scalar(db, QStringLiteral("select mc from Fy_Sr where id=:v0"), {id});
        if (!old.isValid())
            return refuse(Field::Record, kindWord + QStringLiteral("名称已经不存在！"));
        if (db::scalar(db, QStringLiteral("select count(*) from Fy_Sr where mc=:v0 and id<>:v1"), {n, id}).toInt() > 0)
            return refuse(Field::Name, taken);
        db::exec(db, QStringLiteral("update Fy_Sr set mc=:v0,bz=:v1 where id=:v2"), {n, remark, id});
        db::exec(db, QStringLiteral("update Fy_Sr_jl set mc=:v0 where mc=:v1 and zt=:v2"),
                 {n, old.toString(), journalKind(kindWord)});
    } else {
        if (db::scalar(db, QStringLiteral("select count(*) from Fy_Sr where mc=:v0 and zt=:v1"), {n, kindWord}).toInt() > 0)
            return refuse(Field::Name, taken);
        db::exec(db, QStringLiteral("insert into Fy_Sr(mc,zt,bz) values(:v0,:v1,:v2)"), {n, kindWord, remark});
    }
    tx.commit();
    return {};
}

Outcome categoryDeletable(const QSqlDatabase& db, const QString& kindWord, qint64 id)
{
    const QVariant name = db::scalar(db, QStringLiteral("select mc from Fy_Sr where id=:v0"), {id});
    // A row already gone is no refusal, so deleteCategory then deletes nothing and still reports
    // success.
    if (!name.isValid())
        return {};
    if (db::scalar(db, QStringLiteral("select count(*) from Fy_Sr_jl where mc=:v0 and zt=:v1"),
                   {name.toString(), journalKind(kindWord)})
            .toInt()
        > 0)
        return refuse(Field::Record, kindWord + QStringLiteral("已经在使用，不能删除！"));
    return {};
}

Outcome deleteCategory(const QSqlDatabase& db, const QString& kindWord, qint64 id)
{
    // The transaction opens before the check, so the check and the delete belong to one unit.
    db::Transaction tx(db);
    const Outcome o = categoryDeletable(db, kindWord, id);
    if (!o.ok())
        return o;
    db::exec(db, QStringLiteral("delete from Fy_Sr where id=:v0"), {id});
    tx.commit();
    return {};
}

void categoryList(db::RowSink& into, const QSqlDatabase& db, const QString& kindWord)
{
    into.loadRows(db, db::RowsQuery(QStringLiteral("select id,mc,zt,bz from Fy_Sr where zt=:v0 order by id"), {kindWord}));
}

} // namespace cashflow
