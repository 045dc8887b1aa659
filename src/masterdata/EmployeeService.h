#pragma once
// Employees (PersonnelBasic): adding and modifying with the rename that follows a new name
// through every business row, deleting, searching, the next code. Names are unique: business
// rows know an employee by name alone.
#include "masterdata/RegisterCommon.h"

#include <QSqlQuery>
#include <QStringList>

namespace masterdata {

struct EmployeeInput {
    bool adding = true; // the code field is enabled
    QString code;       // trimmed before use
    QString name;       // trimmed before use
    QString section;
    QString group;
    QString remark;
    bool stopped = false;
    bool repair = false;
    QString oldName;    // modify: the name as stored before editing
};

// Checks, then writes the employee and, on a rename, the name in the tables the rename reaches,
// in one transaction. A database failure throws db::DbError after rolling back.
Outcome saveEmployee(const QSqlDatabase& db, const EmployeeInput& input);

// Refused while any business row names the employee.
Outcome deleteEmployee(const QSqlDatabase& db, const QString& code);
// The refusal deleteEmployee would give, without deleting (asked before the question).
Outcome employeeDeletable(const QSqlDatabase& db, const QString& code);

QString nextEmployeeCode(const QSqlDatabase& db);

// The names of the active employees (the handler and salesman lists), by code or in the order
// they were added.
enum class EmployeeOrder { ByCode, AsAdded };
QStringList activeEmployeeNames(const QSqlDatabase& db, EmployeeOrder order = EmployeeOrder::ByCode);

// The list's columns (code first, then the grid's order): employees with a code; without showStopped only active ones; a non-empty text must occur in the
// code, name or short name.
SearchQuery employeeSearch(const QString& text, bool showStopped);

// The editor's record of the employee; none when it is gone: name, section, stopped, repairer, group, remark.
std::optional<QSqlRecord> employeeRecord(const QSqlDatabase& db, const QString& code);

} // namespace masterdata
