/*
 * Keeps the Settlement table and the documents that refer to a payment method by its name. Since
 * the name itself is the key, a rename must rewrite the referring columns, and a delete must first
 * prove that the business tables do not use it. Adding, modifying and deleting each run in one
 * transaction, and each refusal returns before the first write. The two column lists at the top
 * drive the rename and the usage check.
 */
#include "masterdata/SettlementService.h"

#include "platform/Db.h"
#include "platform/DbColumn.h"

namespace masterdata {

namespace {

const QString kEmptyName = QStringLiteral("付款方式不能为空！");
const QString kDuplicate = QStringLiteral("该付款方式已经存在，请重新输入！");

// Columns a rename rewrites, in order.
const QList<Use>& renamed()
{
    // Del_pj and Del_StockChange appear here but not in settlementUses: their rows follow a
    // rename, yet do not block a delete or lock the amount. A new table that stores the method
    // name belongs here, and in settlementUses too if it should count as use.
    static const QList<Use> cols{
        {"StockChange", "Settlement"}, {"Del_pj", "Settlement"}, {"Del_StockChange", "Settlement"},
        {"Fy_Sr_jl", "Settlement"},    {"GhsFk", "Settlement"},  {"KhFk", "Settlement"},
        {"PJ_CK", "Settlement"},       {"PJ_RK", "Settlement"},  {"Xj_Yh_jl", "mc"},
    };
    return cols;
}

const QList<Use>& settlementUses()
{
    static const QList<Use> uses{
        {"StockChange", "Settlement"}, {"PJ_RK", "Settlement"}, {"PJ_CK", "Settlement"}, {"GhsFk", "Settlement"},
        {"KhFk", "Settlement"},        {"Fy_Sr_jl", "Settlement"}, {"Xj_Yh_jl", "mc"},
    };
    return uses;
}

} // namespace

// firstUse gives an empty string when no listed column holds the name, so a non-empty result means
// in use.
bool settlementInUse(const QSqlDatabase& db, const QString& name) { return !firstUse(db, settlementUses(), name).isEmpty(); }

Outcome addSettlement(const QSqlDatabase& db, const QString& name, money::Money amount)
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        return refuse(Problem::EmptyName, kEmptyName);
    db::Transaction tx(db);
    // The trimmed name is compared, so " Cash " is refused when "Cash" exists.
    if (db::scalar(db, QStringLiteral("select 1 from Settlement where Settlement=:v0"), {n}).isValid())
        return refuse(Problem::DuplicateName, kDuplicate);
    db::exec(db, QStringLiteral("insert into Settlement(Settlement,S_Money) values(:v0,:v1)"), {n, amount.toDb()});
    tx.commit();
    return {};
}

Outcome modifySettlement(const QSqlDatabase& db, const QString& oldName, const QString& name, money::Money amount)
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        return refuse(Problem::EmptyName, kEmptyName);
    db::Transaction tx(db);
    // One query serves two purposes: no result means the method is gone, otherwise it gives the
    // amount for the lock test below.
    const QVariant stored = db::scalar(db, QStringLiteral("select S_Money from Settlement where Settlement=:v0"), {oldName});
    if (!stored.isValid())
        return refuse(Problem::NotFound, {});
    // The row being edited is excluded, so saving under an unchanged name is not taken for a
    // duplicate.
    if (db::scalar(db, QStringLiteral("select 1 from Settlement where Settlement=:v0 and Settlement<>:v1"), {n, oldName})
            .isValid())
        return refuse(Problem::DuplicateName, kDuplicate);
    // A method in use keeps its stored amount; the box shows it with two decimals.
    const money::Money current = money::Money::fromVariant(stored);
    // Example: 100.004 is stored and the box shows 100.00. Both round to 100.00, so the save
    // passes, and the update writes back 100.004 rather than the shortened value.
    const bool locked = settlementInUse(db, oldName);
    if (locked && amount.rounded(2) != current.rounded(2))
        return refuse(Problem::AmountLocked, QStringLiteral("该付款方式已经在使用，不能修改期初金额！"));
    db::exec(db, QStringLiteral("update Settlement set Settlement=:v0,S_Money=:v1 where Settlement=:v2"),
             {n, (locked ? current : amount).toDb(), oldName});
    // Only table and column names from the fixed list go into the SQL text; both method names are
    // bound. An unchanged name skips these updates.
    if (n != oldName)
        for (const Use& c : renamed())
            db::exec(db, QStringLiteral("update %1 set %2=:v0 where %2=:v1").arg(QLatin1String(c.table), QLatin1String(c.column)),
                     {n, oldName});
    tx.commit();
    return {};
}

Outcome settlementDeletable(const QSqlDatabase& db, const QString& name)
{
    const QString used = firstUse(db, settlementUses(), name);
    if (!used.isEmpty())
        return refuse(Problem::InUse, QStringLiteral("该付款方式已经在使用，不能删除！"), used);
    return {};
}

Outcome deleteSettlement(const QSqlDatabase& db, const QString& name)
{
    db::Transaction tx(db);
    // The check made before the user's confirmation may be outdated, so it is repeated inside the
    // deleting transaction.
    if (Outcome o = settlementDeletable(db, name); !o.ok())
        return o;
    db::exec(db, QStringLiteral("delete from Settlement where Settlement=:v0"), {name});
    tx.commit();
    return {};
}

QStringList settlementNames(const QSqlDatabase& db)
{
    return db::textColumn(db, QStringLiteral("select Settlement from Settlement order by rowid"));
}

void settlementList(db::RowSink& into, const QSqlDatabase& db)
{
    // The grid in the register finds its values by these column names.
    into.loadRows(db, db::RowsQuery(QStringLiteral("select Settlement,S_Money from Settlement")));
}

} // namespace masterdata
