/*
 * Supplies the warehouse-specific parts of a PanelRegister: its texts, its one visible column, and
 * the functions that list, check and delete. When an entry is modified, fillForModify remembers
 * the id that saveEntry later renames by. Closing the dialog reloads the user's warehouses.
 */
#include "masterdata/WarehouseForm.h"

#include "core/DataModule.h"
#include "core/ErrorHandler.h"
#include "masterdata/RegisterForms.h"
#include "masterdata/WarehouseService.h"
#include "platform/Db.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"

#include <QLineEdit>
#include <QTime>

using namespace formkit;
using namespace masterdata;

namespace {

PanelTexts warehouseTexts()
{
    PanelTexts t;
    t.objectName = QStringLiteral("F_Set_WareHouse");
    t.caption = QStringLiteral("仓库设置");
    t.tools = {QStringLiteral("添加仓库"), QStringLiteral("修改仓库"), QStringLiteral("删除仓库")};
    t.nameCaption = QStringLiteral("仓库名称：");
    t.list = &warehouseList;
    t.keyField = QStringLiteral("id");
    t.deleteQuestion = QStringLiteral("是否要删除该仓库吗?");
    return t;
}

} // namespace

TF_Set_WareHouse::TF_Set_WareHouse(QWidget* parent)
    : PanelRegister(warehouseTexts(), {grid::Column(QStringLiteral("W_Name"), QStringLiteral("仓库名称")).withWidth(300)},
                    warehouseDeletable, deleteWarehouse, parent)
{
    resize(360, 420);
    start();
    enterClicks(AdvEdit1, Button1);
}

void TF_Set_WareHouse::fillForModify()
{
    // The id is kept apart from the edit box, so the rename still finds its row after the name has
    // been retyped.
    m_id = DBGridEh1->currentValue(QStringLiteral("id")).toString();
    AdvEdit1->setText(DBGridEh1->currentValue(QStringLiteral("W_Name")).toString());
}

Outcome TF_Set_WareHouse::saveEntry()
{
    const QSqlDatabase db = DM()->ADOConnection1();
    // The current time is where the search for a new warehouse's id starts.
    return modifying() ? renameWarehouse(db, m_id, AdvEdit1->text()) : addWarehouse(db, AdvEdit1->text(), QTime::currentTime());
}

void TF_Set_WareHouse::done(int result)
{
    // QDialog's accept and reject both end in done. An error in the reload is shown but does not
    // keep the dialog open.
    try {
        DM()->LoadUserWarehouses();
    } catch (const db::DbError& e) {
        showUnexpectedError(e.text());
    }
    QDialog::done(result);
}
