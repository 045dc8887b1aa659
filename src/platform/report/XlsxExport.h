#pragma once
// Writes report data to an .xlsx workbook: a sheet "变量" (name, value) and one sheet per dataset.
#include <QList>
#include <QString>
#include <utility>

namespace report {

class DataSet;
class Variables;

bool writeXlsx(const QString& path, const Variables& vars, const QList<std::pair<QString, const DataSet*>>& datasets,
               QString* error = nullptr);

} // namespace report
