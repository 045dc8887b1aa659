/*
 * Connects the shared import dialog to the repair item importer. The constructor hands over the
 * texts and field titles, rowImport supplies the function that stores one row, and importFinished
 * reports the totals.
 */
#include "repair/intake/RepairItemImportForm.h"

#include "core/DataModule.h"
#include "platform/forms/FormKit.h"
#include "repair/intake/RepairItemImport.h"

using namespace repairintake;

TF_InputItems::TF_InputItems(QWidget* parent)
    : MappedImportDialog({QStringLiteral("F_InputItems"), QStringLiteral("导入维修项目"),
                          QStringLiteral("您没有安装Excell,不能进行导入操作"), QStringLiteral("请选维修代码对应字段！"),
                          QStringLiteral("导入维修项目："), QStringLiteral("请选择文件：")},
                         itemImportFieldTitles(), ICode, parent)
{
}

imports::RowImport TF_InputItems::rowImport()
{
    // The connection is fetched once, when the function is made, and used for each row it handles.
    return [db = DM()->ADOConnection1()](const imports::Row& row) { return importRepairItemRow(db, row); };
}

void TF_InputItems::importFinished(const imports::Summary& s)
{
    // The dialog's log gets its line before the database write, so the totals are shown even if
    // that write fails.
    appendLog(QStringLiteral("导入维修项目完成；") + imports::totalsText(s));
    formkit::guardedSave(this, [&] { logItemImport(DM()->ledgerContext(), s); });
}
