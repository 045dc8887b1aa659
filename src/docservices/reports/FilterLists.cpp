/*
 * Fills the warehouse and employee lists with an "all" item at index 0 and reads the choice back,
 * with that index standing for no condition.
 */
#include "docservices/reports/FilterLists.h"

#include "core/DataModule.h"
#include "core/LoginState.h"
#include "masterdata/EmployeeService.h"

#include <QComboBox>

namespace reports {

void fillWarehouses(QComboBox* box)
{
    box->clear();
    box->addItem(QStringLiteral("所有仓库"));
    box->addItems(loginState().UserWarehouses);
}

void fillHandlers(QComboBox* box)
{
    box->clear();
    box->addItem(QStringLiteral("所有员工"));
    box->addItems(masterdata::activeEmployeeNames(DM()->ADOConnection1(), masterdata::EmployeeOrder::AsAdded));
}

QString listFilter(const QComboBox* box)
{
    // An empty list has index -1 and so gives no condition too.
    return box->currentIndex() > 0 ? box->currentText() : QString();
}

} // namespace reports
