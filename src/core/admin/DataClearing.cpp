/*
 * Empties an account set with plain SQL deletes. Three modes run a fixed list from statements(),
 * while the date range mode deletes from the tables of rangeTables() between two bounds. The log
 * line is written after the deletes and before the commit, so the clearing and its log entry stand
 * or fall together. KeepAdmin also announces the changed categories and session.
 */
#include "core/admin/DataClearing.h"

#include "core/DataModule.h"
#include "core/ledger/MovementTotals.h"
#include "platform/DateText.h"
#include "platform/Db.h"

namespace clearing {

namespace {

// The names are joined into the SQL as they are, so only literals belong here; {"Stock"} gives the
// single statement "delete from Stock".
QStringList deletes(std::initializer_list<const char*> tables)
{
    QStringList out;
    for (const char* t : tables)
        out << QStringLiteral("delete from ") + QString::fromLatin1(t);
    return out;
}

} // namespace

QString caption(Mode mode)
{
    switch (mode) {
    case Mode::KeepBasics:
        return QStringLiteral("清除所有信息，只保留基本信息");
    case Mode::KeepAdmin:
        return QStringLiteral("清除所有信息，只保留admin用户");
    case Mode::KeepStock:
        return QStringLiteral("清除所有营业数据，保留库存数据");
    case Mode::DateRange:
        return QStringLiteral("清除指定时间段的营业数据");
    }
    return {};
}

QStringList statements(Mode mode)
{
    switch (mode) {
    case Mode::KeepBasics:
        // ProvideBasic and CustomerBasic keep their rows in this mode, so two columns of each are
        // set to zero instead.
        return deletes({"CB_Change", "Del_pj", "Del_StockChange", "Fy_Sr_jl", "GhsFk", "KhFk", "PJ_CK", "PJ_RK",
                        "Quotations", "Stock", "StockChange", "StockPD", "T_Table", "T_Table1", "TempSheet",
                        "UseLog", "Xj_Yh_jl", "Often", "FcWx", "pgd", "gzms"})
               << QStringLiteral("update ProvideBasic set Provide_Money=0,Provide_Qcje=0")
               << QStringLiteral("update CustomerBasic set C_Money=0,Customer_Qcje=0")
               << deletes({"khxsje", "khxsthje"});
    case Mode::KeepAdmin:
        // Customer_Type and Part_Class keep the row with code 00000001, and Users keeps admin; the
        // other tables named here are emptied.
        return deletes({"U_Ware", "C_CarBasic", "CB_Change", "Company"})
               << QStringLiteral("delete from Customer_Type where Child_Num<>'00000001'")
               << deletes({"CustomerBasic", "Del_pj", "Del_StockChange", "Fy_Sr", "Fy_Sr_jl", "GhsFk", "KhFk",
                           "P_Brand", "P_Type", "P_Unit"})
               << QStringLiteral("delete from Part_Class where Child_Num<>'00000001'")
               << deletes({"PartBasic", "PersonnelBasic", "PJ_CK", "PJ_RK", "ProvideBasic", "Quotations",
                           "RepairBasic", "Settlement", "Stock", "StockChange", "StockPD", "T_Table", "T_Table1",
                           "TempSheet", "UseLog"})
               << QStringLiteral("delete from Users where u_name<>'admin'")
               << deletes({"WareBasic", "Xj_Yh_jl", "Often", "FcWx", "pgd", "wxlb", "gzms", "U_Ware", "khxsje",
                           "khxsthje"});
    case Mode::KeepStock:
        // Compared with KeepBasics, this leaves Stock and gzms alone and does not zero the columns
        // of ProvideBasic and CustomerBasic.
        return deletes({"CB_Change", "Del_pj", "Del_StockChange", "Fy_Sr_jl", "GhsFk", "KhFk", "PJ_CK", "PJ_RK",
                        "Quotations", "StockChange", "StockPD", "T_Table", "T_Table1", "TempSheet", "UseLog",
                        "Xj_Yh_jl", "Often", "FcWx", "pgd", "khxsje", "khxsthje"});
    case Mode::DateRange:
        // The date range has no fixed list; clearData builds its statements from rangeTables.
        break;
    }
    return {};
}

QList<QPair<QString, QString>> rangeTables()
{
    // Fy_Sr_jl and Xj_Yh_jl are dated by rq, the others by Date_Time. UseLog is not among them, so
    // a range clearing keeps the existing log lines.
    const QString d = QStringLiteral("Date_Time");
    const QString rq = QStringLiteral("rq");
    return {{QStringLiteral("CB_Change"), d},   {QStringLiteral("Del_pj"), d},     {QStringLiteral("Del_StockChange"), d},
            {QStringLiteral("Fy_Sr_jl"), rq},   {QStringLiteral("GhsFk"), d},      {QStringLiteral("KhFk"), d},
            {QStringLiteral("PJ_CK"), d},       {QStringLiteral("PJ_RK"), d},      {QStringLiteral("Quotations"), d},
            {QStringLiteral("StockChange"), d}, {QStringLiteral("StockPD"), d},    {QStringLiteral("TempSheet"), d},
            {QStringLiteral("Xj_Yh_jl"), rq},   {QStringLiteral("FcWx"), d},       {QStringLiteral("pgd"), d}};
}

void clearData(TDM& dm, Mode mode, const QDate& from, const QDate& to)
{
    const QSqlDatabase db = dm.ADOConnection1();
    db::Transaction tx(db);
    QString logLine = caption(mode);
    if (mode == Mode::DateRange) {
        const QString a = datetext::toText(from);
        const QString b = datetext::toText(to);
        // The whole day of the end date is included.
        ledger::removeMovementTotals(db, QStringLiteral("Date_Time>=:v0 and Date_Time<:v1"), {a, datetext::rangeEnd(b)});
        // Same half-open bounds as the totals call above, which has to see the same range and runs
        // while the StockChange rows are still there.
        for (const auto& [table, column] : rangeTables())
            db::exec(db, QStringLiteral("delete from %1 where %2>=:v0 and %2<:v1").arg(table, column),
                     {a, datetext::rangeEnd(b)});
        logLine += QStringLiteral("营业时间") + a + QStringLiteral("至") + b;
    } else {
        for (const QString& sql : statements(mode))
            db::exec(db, sql);
        // Every mode empties StockChange, and its totals with it.
        db::exec(db, QStringLiteral("delete from StockMonth"));
    }
    if (mode == Mode::KeepAdmin) {
        // Only a committed clearing shows: a rolled-back one leaves trees and warehouses as they were.
        dm.notifyCategoriesChanged();
        // dm is captured by reference, so it must still exist when the commit happens.
        db::onCommit(db, [&dm] {
            dm.LoadUserWarehouses();
            dm.notifySessionChanged();
        });
    }
    // Must come after the deletes: the modes with a fixed list empty UseLog and would take this
    // line with them.
    dm.WriteLog(logLine);
    tx.commit();
}

} // namespace clearing
