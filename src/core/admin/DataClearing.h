#pragma once
// Emptying the account set: business data only, everything but admin, business data but not
// stock, or the business data of a date range. One transaction per clearing.
#include <QDate>
#include <QString>
#include <QStringList>

class TDM;

namespace clearing {

enum class Mode { KeepBasics = 1, KeepAdmin = 2, KeepStock = 3, DateRange = 4 };

// The mode's caption, which is also its log line (the date range adds its days).
QString caption(Mode mode);
// The statements of modes 1 to 3, in the order they run.
QStringList statements(Mode mode);
// Mode 4: table and date column, in the order they are cleared.
QList<QPair<QString, QString>> rangeTables();

// Runs the mode and writes its log line in one transaction. After a committed mode 2 the data
// module reads the operator's warehouses again and emits categoriesChanged and sessionChanged.
// Throws db::DbError after rolling back.
void clearData(TDM& dm, Mode mode, const QDate& from = {}, const QDate& to = {});

} // namespace clearing
