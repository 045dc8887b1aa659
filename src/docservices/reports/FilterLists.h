#pragma once
// The filter lists of the report windows: "仓库名称：" ("所有仓库" and the operator's
// warehouses) and "经办人：" ("所有员工" and the employees in service). The first item means
// no condition.
class QComboBox;
class QString;

namespace reports {

void fillWarehouses(QComboBox* box);
void fillHandlers(QComboBox* box);
// The chosen name, null on the first item (no condition).
QString listFilter(const QComboBox* box);

} // namespace reports
