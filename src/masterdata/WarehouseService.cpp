/*
 * Keeps the warehouses in WareBasic and the copies of their names in other tables. Those tables
 * refer to a warehouse by name, not by id, so a rename has to rewrite each of them and a delete
 * has to search them first. Changes run inside a db::Transaction: leaving early by a refusal or an
 * exception rolls it back. If it had joined an outer transaction, that outer one can then no
 * longer commit.
 */
#include "masterdata/WarehouseService.h"

#include "platform/Db.h"

#include <QSet>

namespace masterdata {

namespace {

const QString kEmptyName = QStringLiteral("仓库名称不能为空！");
const QString kDuplicate = QStringLiteral("该仓库名称已经存在，请重新输入！");

// Columns that keep a warehouse's name, in the order a rename rewrites them.
const QList<Use>& renamed()
{
    // A table that newly stores a warehouse name needs an entry here, or its rows keep the old
    // name after a rename.
    static const QList<Use> cols{
        {"StockChange", "W_Name"}, {"StockMonth", "W_Name"}, {"Stock", "W_Name"}, {"CB_Change", "W_Name"},     {"Del_pj", "W_Name"},
        {"Del_StockChange", "W_Name"}, {"PJ_CK", "W_Name"}, {"PJ_RK", "W_Name"},   {"StockPD", "W_Name"},
        {"TempSheet", "W_Name"},   {"U_Ware", "w_name"},  {"Lld", "W_Name"},       {"wx_fjz", "W_Name"},
        {"T_OpenTempSP", "W_Name"},
    };
    return cols;
}

// Live rows that keep stock or business in a warehouse.
const QList<Use>& warehouseUses()
{
    // U_Ware is absent on purpose of the check: addWarehouse gives each user a row there, so
    // counting it would make an unused warehouse look used.
    static const QList<Use> uses{
        {"Stock", "W_Name"}, {"StockChange", "W_Name"}, {"PJ_RK", "W_Name"}, {"PJ_CK", "W_Name"},
        {"CB_Change", "W_Name"}, {"StockPD", "W_Name"}, {"Lld", "W_Name"},  {"wx_fjz", "W_Name"},
    };
    return uses;
}

} // namespace

QString freeWarehouseId(const QSqlDatabase& db, const QTime& now)
{
    QSet<QString> taken;
    QSqlQuery q = db::exec(db, QStringLiteral("select id from WareBasic"));
    while (q.next())
        taken.insert(q.value(0).toString());
    // Seconds since midnight: 10:15:30 gives 36930. An invalid time counts as midnight.
    const int start = QTime(0, 0).secsTo(now.isValid() ? now : QTime(0, 0));
    for (int i = 0; i < 86400; ++i) {
        // Wraps past midnight: with start 86399 and "235959" taken, i = 1 gives 86400 % 86400 = 0,
        // so "000000" is tried next. The loop meets each second of the day once.
        const QString id = QTime(0, 0).addSecs((start + i) % 86400).toString(QStringLiteral("hhmmss"));
        if (!taken.contains(id))
            return id;
    }
    return {};
}

WarehouseOutcome addWarehouse(const QSqlDatabase& db, const QString& name, const QTime& now)
{
    WarehouseOutcome out;
    const QString n = name.trimmed();
    if (n.isEmpty()) {
        // Assigns only the Outcome part of the result; id stays empty on a refusal.
        static_cast<Outcome&>(out) = refuse(Problem::EmptyName, kEmptyName);
        return out;
    }
    // Begun before the checks: BEGIN IMMEDIATE takes SQLite's write lock, so no other connection
    // can add the same name or id between check and insert.
    db::Transaction tx(db);
    if (db::scalar(db, QStringLiteral("select 1 from WareBasic where W_Name=:v0 limit 1"), {n}).isValid()) {
        static_cast<Outcome&>(out) = refuse(Problem::DuplicateName, kDuplicate);
        return out;
    }
    const QString id = freeWarehouseId(db, now);
    if (id.isEmpty())
        throw db::DbError(QStringLiteral("仓库编号已用完"));
    db::exec(db, QStringLiteral("insert into WareBasic(id,W_Name) values(:v0,:v1)"), {id, n});
    db::exec(db, QStringLiteral("insert into U_Ware(U_Name,w_name) select U_Name,:v0 from Users"), {n});
    tx.commit();
    out.id = id;
    return out;
}

Outcome renameWarehouse(const QSqlDatabase& db, const QString& id, const QString& name)
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        return refuse(Problem::EmptyName, kEmptyName);
    db::Transaction tx(db);
    // The old name is needed to find the copies, so it is read before WareBasic is updated. An
    // invalid value means that no row has this id.
    const QVariant old = db::scalar(db, QStringLiteral("select W_Name from WareBasic where id=:v0"), {id});
    if (!old.isValid())
        return refuse(Problem::NotFound, {});
    // The row's own id is excluded, so saving an unchanged name is not refused as a duplicate.
    if (db::scalar(db, QStringLiteral("select 1 from WareBasic where W_Name=:v0 and id<>:v1 limit 1"), {n, id}).isValid())
        return refuse(Problem::DuplicateName, kDuplicate);
    db::exec(db, QStringLiteral("update WareBasic set W_Name=:v0 where id=:v1"), {n, id});
    for (const Use& c : renamed())
        db::exec(db, QStringLiteral("update %1 set %2=:v0 where %2=:v1").arg(QLatin1String(c.table), QLatin1String(c.column)),
                 {n, old});
    tx.commit();
    return {};
}

Outcome warehouseDeletable(const QSqlDatabase& db, const QString& id)
{
    const QVariant name = db::scalar(db, QStringLiteral("select W_Name from WareBasic where id=:v0"), {id});
    if (!name.isValid())
        return refuse(Problem::NotFound, {});
    const QString used = firstUse(db, warehouseUses(), name);
    if (!used.isEmpty())
        return refuse(Problem::InUse, QStringLiteral("该仓库已经在使用，不能删除！"), used);
    return {};
}

Outcome deleteWarehouse(const QSqlDatabase& db, const QString& id)
{
    db::Transaction tx(db);
    // Checked again inside the transaction, since the warehouse may have come into use after the
    // user was asked.
    if (Outcome o = warehouseDeletable(db, id); !o.ok())
        return o;
    // Must come before the delete: U_Ware is cleared by name, and the name is gone once the
    // WareBasic row is.
    const QVariant name = db::scalar(db, QStringLiteral("select W_Name from WareBasic where id=:v0"), {id});
    db::exec(db, QStringLiteral("delete from WareBasic where id=:v0"), {id});
    db::exec(db, QStringLiteral("delete from U_Ware where w_name=:v0"), {name});
    tx.commit();
    return {};
}

void warehouseList(db::RowSink& into, const QSqlDatabase& db)
{
    into.loadRows(db, db::RowsQuery(QStringLiteral("select id,W_Name from WareBasic")));
}

QList<db::CodeName> warehouses(const QSqlDatabase& db)
{
    // Sorting by id would not give the order of creation, because ids are times of day: "090000"
    // made today sorts before "150000" made yesterday.
    return db::codeNames(db, QStringLiteral("select id,W_Name from WareBasic order by rowid"));
}

} // namespace masterdata
