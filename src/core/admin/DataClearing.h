#pragma once
// Emptying the account set: business data only, everything but admin, business data but not
// stock, or the business data of a date range. One transaction per clearing.
#include <QDate>
#include <QString>
#include <QStringList>

class QTreeWidget;
class TDM;

namespace clearing {

enum class Mode { KeepBasics = 1, KeepAdmin = 2, KeepStock = 3, DateRange = 4 };

// The mode's caption, which is also its log line (the date range adds its days).
QString caption(Mode mode);
// The statements of modes 1 to 3, in the order they run.
QStringList statements(Mode mode);
// Mode 4: table and date column, in the order they are cleared.
QList<QPair<QString, QString>> rangeTables();

struct Trees {
    QTreeWidget* partClass = nullptr;    // reloaded after mode 2
    QTreeWidget* customerType = nullptr;
};

// Runs the mode and writes its log line in one transaction; once mode 2 has committed it
// reloads the trees and the operator's warehouses. Throws db::DbError after rolling back.
void clearData(TDM& dm, Mode mode, const QDate& from = {}, const QDate& to = {}, const Trees& trees = {});

} // namespace clearing
