/*
 * Builds the SQL pieces the accounts lists share: conditions added to a report query's builder
 * where the filter sets them, the select behind the reconciliation lists, and the update that
 * stores a movement's mark.
 */
#include "docservices/settle/Accounts.h"

#include "platform/DateText.h"
#include "platform/Db.h"

namespace settle {

void dates(reports::Where& w, const AccountsFilter& f, const QString& column) { w.dateRange(column, f.from, f.to); }

void counterpart(reports::Where& w, const AccountsFilter& f, const QString& column)
{
    // Trimmed for the test and the comparison alike: a box of blanks sets no condition.
    if (!f.counterpartName.trimmed().isEmpty())
        w.equals(column, f.counterpartName.trimmed());
}

void handler(reports::Where& w, const AccountsFilter& f, const QString& column)
{
    if (!f.handler.isEmpty())
        w.equals(column, f.handler);
}

void types(reports::Where& w, const AccountsFilter& f, const QString& column) { w.in(column, f.counterpartTypes); }

void period(reports::Where& w, const AccountsFilter& f, const QString& prefix, const QString& nameColumn)
{
    dates(w, f, prefix + QStringLiteral("Date_Time"));
    counterpart(w, f, prefix + nameColumn);
    handler(w, f, prefix + QStringLiteral("Personnel_Name"));
}

QString reconciliationPartsSql(const QString& kinds)
{
    // kinds goes into the text as it stands, so it must be a non-empty comma list: "2,3" ends the
    // select with "s.Zt in (2,3)".
    return QStringLiteral("select s.Auto_ID,s.id,s.Date_Time,s.DW_Name,s.Ztsm,s.P_ID,p.P_Name,s.Dj dj,s.Sl sl,round(s.Dj*s.Sl,4) zje,"
                          "s.Compare_ZW,s.Zt,s.DW_ID from StockChange s join PartBasic p on p.P_ID=s.P_ID where s.Zt in (%1)")
        .arg(kinds);
}

void setReconciled(const QSqlDatabase& db, qint64 movementId, bool on)
{
    db::exec(db, QStringLiteral("update StockChange set Compare_ZW=:v0 where Auto_ID=:v1"), {on ? 1 : 0, movementId});
}

} // namespace settle
