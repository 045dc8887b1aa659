#pragma once
// The operation log: the lines of a date range, the operators to filter by, and the purge.
#include <QDate>
#include <QSqlQuery>
#include <QStringList>

#include <optional>

#include "platform/RowSink.h"

class TDM;

namespace adminlog {

inline const QString kAllOperators = QStringLiteral("所有操作员");

// "所有操作员" followed by every operator name, in the order of the table.
QStringList operatorChoices(const QSqlDatabase& db);
// The lines whose day lies from..to (both included), of every operator (nullopt) or of one.
// The choice of everyone is told by position, never by comparing a name with "所有操作员".
void queryLog(db::RowSink& into, const QSqlDatabase& db, const QDate& from, const QDate& to, const std::optional<QString>& operatorName);
// Empties the log and writes "清除所有日志" as its first line, in one transaction.
void purgeLog(TDM& dm);

} // namespace adminlog
