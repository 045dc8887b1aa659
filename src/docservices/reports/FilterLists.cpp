#include "docservices/reports/FilterLists.h"

#include "core/DataModule.h"
#include "core/LoginState.h"
#include "platform/Db.h"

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
    QSqlQuery q = db::exec(DM()->ADOConnection1(),
                           QStringLiteral("select Personnel_Name from PersonnelBasic where coalesce(Personnel_Stop,0)=0"));
    while (q.next())
        box->addItem(q.value(0).toString());
}

QString listFilter(const QComboBox* box)
{
    return box->currentIndex() > 0 ? box->currentText() : QString();
}

} // namespace reports
