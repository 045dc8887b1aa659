/*
 * Reads and empties UseLog for the log dialog; the date bounds are half open, so entries at any
 * hour of the last day count.
 */
#include "core/admin/LogService.h"

#include "core/DataModule.h"
#include "platform/DateText.h"
#include "platform/Db.h"

namespace adminlog {

QStringList operatorChoices(const QSqlDatabase& db)
{
    QStringList names{kAllOperators};
    QSqlQuery q = db::exec(db, QStringLiteral("select U_name from users order by rowid"));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

void queryLog(db::RowSink& into, const QSqlDatabase& db, const QDate& from, const QDate& to, const std::optional<QString>& operatorName)
{
    QString sql = QStringLiteral("select * from UseLog where Date_Time>=:v0 and Date_Time<:v1");
    QVariantList args{datetext::toText(from), datetext::rangeEnd(datetext::toText(to))};
    if (operatorName) {
        sql += QStringLiteral(" and U_Name=:v2");
        // Added together with :v2, so placeholders and values stay equal in number.
        args << *operatorName;
    }
    into.loadRows(db, db::RowsQuery(sql, args));
}

void purgeLog(TDM& dm)
{
    db::Transaction tx(dm.ADOConnection1());
    // Deleting comes first; in the other order the new line would be removed as well.
    db::exec(dm.ADOConnection1(), QStringLiteral("delete from UseLog"));
    dm.WriteLog(QStringLiteral("清除所有日志"));
    tx.commit();
}

} // namespace adminlog
