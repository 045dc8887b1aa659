/*
 * Fits customer rows into the shared import dialog: the constructor supplies window texts and
 * field titles, rowImport the function applied to a row, and importFinished the closing totals.
 */
#include "customers/CustomerImportForm.h"

#include "core/DataModule.h"
#include "customers/CustomerImport.h"
#include "platform/forms/FormKit.h"

using namespace customers;

TF_InputCustomer::TF_InputCustomer(QWidget* parent)
    : MappedImportDialog({QStringLiteral("F_InputCustomer"), QStringLiteral("导入客户信息"),
                          QStringLiteral("您没有安装Excell,不能进行导入操作"), QStringLiteral("请选客户编号对应字段！"),
                          QStringLiteral("导入客户："), QStringLiteral("请选择文件：")},
                         importFieldTitles(), FCode, parent)
{
}

imports::RowImport TF_InputCustomer::rowImport()
{
    // The ledger context is captured when the function is made, so rows imported through it share
    // one context.
    return [ctx = DM()->ledgerContext()](const imports::Row& row) { return importCustomerRow(ctx, row); };
}

void TF_InputCustomer::importFinished(const imports::Summary& s)
{
    appendLog(QStringLiteral("导入客户完成；") + imports::totalsText(s));
    formkit::guardedSave(this, [&] { logCustomerImport(DM()->ledgerContext(), s); });
}
