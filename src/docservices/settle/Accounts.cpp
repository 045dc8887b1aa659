#include "docservices/settle/Accounts.h"

#include "platform/DateText.h"
#include "platform/Db.h"

namespace settle {

void dates(reports::Where& w, const AccountsFilter& f, const QString& column) { w.dateRange(column, f.from, f.to); }

void counterpart(reports::Where& w, const AccountsFilter& f, const QString& column)
{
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

void setReconciled(const QSqlDatabase& db, qint64 movementId, bool on)
{
    db::exec(db, QStringLiteral("update StockChange set Compare_ZW=:v0 where Auto_ID=:v1"), {on ? 1 : 0, movementId});
}

} // namespace settle
