#pragma once
// The operation log: the lines of a date range, the operators to filter by, and the purge.
#include <QDate>
#include <QSqlQuery>
#include <QStringList>

class TDM;

namespace adminlog {

inline const QString kAllOperators = QStringLiteral("所有操作员");

// "所有操作员" followed by every operator name, in the order of the table.
QStringList operatorChoices(const QSqlDatabase& db);
// The lines whose day lies from..to (both included), of one operator unless it is
// "所有操作员" or empty.
QSqlQuery queryLog(const QSqlDatabase& db, const QDate& from, const QDate& to, const QString& operatorName);
// Empties the log and writes "清除所有日志" as its first line, in one transaction.
void purgeLog(TDM& dm);

} // namespace adminlog
