/*
 * Sets up the supplier chooser on top of CounterpartPicker: the constructor hands the base class
 * its texts, key column and grid columns, and the overrides supply the search and the dialogs for
 * adding and changing a supplier.
 */
#include "docservices/SupplierPicker.h"

#include "docservices/SupplierPickerSearch.h"
#include "masterdata/SupplierForms.h"
#include "platform/grid/DataGrid.h"

#include <QLineEdit>

TF_SelectGhs::TF_SelectGhs(QWidget* parent)
    : CounterpartPicker(QStringLiteral("F_SelectGhs"), QStringLiteral("选择供货商"), QStringLiteral("供货商编号或名称："),
                        QStringLiteral("可以输入供货商编号、名称或名称简拼查询"), QStringLiteral("Provide_id"), parent)
{
    using grid::Column;
    setColumns({Column(QStringLiteral("Provide_id"), QStringLiteral("供货商编号")).withWidth(80).footerLabel(QStringLiteral("记录数：")),
                Column(QStringLiteral("Provide_Name"), QStringLiteral("供货商名称")).withWidth(180).footerCount(),
                Column(QStringLiteral("Provide_Linkman"), QStringLiteral("联系人")).withWidth(80),
                Column(QStringLiteral("Provide_Tel"), QStringLiteral("联系电话")).withWidth(110),
                Column(QStringLiteral("Provide_Address"), QStringLiteral("联系地址")).withWidth(180),
                Column(QStringLiteral("Provide_BZ"), QStringLiteral("备注")).withWidth(150)});
}

masterdata::SearchQuery TF_SelectGhs::searchQuery() const { return docservices::supplierPickerSearch(AdvEdit1->text()); }

// Success is judged by lastSaved(), not by how the dialog was closed: exec()'s result is dropped,
// and an empty code means there is no new supplier to return.
bool TF_SelectGhs::addRecord(QString& code)
{
    TF_Set_ProvideAdd editor(this);
    editor.exec();
    code = editor.lastSaved();
    return !code.isEmpty();
}

bool TF_SelectGhs::modifyRecord(const QString& code)
{
    TF_Set_ProvideAdd editor(this);
    // Must come before exec(), which blocks until the dialog is closed.
    editor.fillForModify(code);
    return editor.exec() == QDialog::Accepted;
}
