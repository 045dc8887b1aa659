/*
 * Provides the supplier editor and the supplier list window on top of the shared register base
 * classes. The editor turns its boxes into a SupplierInput and passes it to saveSupplier; for a
 * modification it is filled from supplierRecord. The list supplies texts, columns and the
 * service's search and delete functions, and opens the editor for a row. Amount text is parsed in
 * the editor, while the rules on codes, names and the default supplier are applied by the service.
 */
#include "masterdata/SupplierForms.h"

#include "core/DataModule.h"
#include "masterdata/SupplierService.h"
#include "platform/Db.h"
#include "platform/MessageBox.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"

#include <QCheckBox>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace formkit;
using namespace masterdata;

// The base class gets this editor's own name, its title and the name of the list window. The rows
// are added in the order they appear on screen.
TF_Set_ProvideAdd::TF_Set_ProvideAdd(QWidget* parent)
    : RegisterEditor(QStringLiteral("F_Set_ProvideAdd"), QStringLiteral("添加供货商"), QStringLiteral("F_Set_Provide"), parent)
{
    Rows rows(this, Rows::Nested);
    AdvEdit1 = rows.edit(QStringLiteral("AdvEdit1"), QStringLiteral("供货商编号："));
    AdvEdit2 = rows.edit(QStringLiteral("AdvEdit2"), QStringLiteral("供货商名称："));
    AdvEdit3 = rows.edit(QStringLiteral("AdvEdit3"), QStringLiteral("联系人："));
    AdvEdit4 = rows.edit(QStringLiteral("AdvEdit4"), QStringLiteral("联系电话："));
    AdvEdit5 = rows.edit(QStringLiteral("AdvEdit5"), QStringLiteral("联系地址："));
    AdvEdit6 = rows.edit(QStringLiteral("AdvEdit6"), QStringLiteral("期初金额："));
    AdvEdit7 = rows.edit(QStringLiteral("AdvEdit7"), QStringLiteral("备    注："));
    CheckBox1 = check(this, QStringLiteral("CheckBox1"), QStringLiteral("禁用该供货商"));
    CheckBox2 = check(this, QStringLiteral("CheckBox2"), QStringLiteral("默认供货商"));
    rows.under(row({CheckBox1, CheckBox2}, {}));
    layOut(rows.layout());
    // Height 0 is below what the layout needs, so the layout's minimum height decides and only the
    // width is chosen here.
    resize(420, 0);

    AdvEdit6->setText(QStringLiteral("0"));
    amountKeys(AdvEdit6);
    // AdvEdit7 is left out because Enter in the last box presses save instead of moving on.
    for (QLineEdit* e : {AdvEdit1, AdvEdit2, AdvEdit3, AdvEdit4, AdvEdit5, AdvEdit6})
        enterMovesTo(e);
    enterClicks(AdvEdit7, Button1);
    start();
}

void TF_Set_ProvideAdd::fillForModify(const QString& code)
{
    // The indexes follow the column order of the select in supplierRecord, so the two must change
    // together. Remark is column 4 and the opening amount column 5, which is the reverse of their
    // boxes AdvEdit7 and AdvEdit6.
    modifyFrom(code, supplierRecord(DM()->ADOConnection1(), code), QStringLiteral("修改供货商"), [this, &code](const QSqlRecord& q) {
                   AdvEdit2->setText(q.value(0).toString());
                   AdvEdit3->setText(q.value(1).toString());
                   AdvEdit4->setText(q.value(2).toString());
                   AdvEdit5->setText(q.value(3).toString());
                   AdvEdit7->setText(q.value(4).toString());
                   AdvEdit6->setText(money::Money::fromVariant(q.value(5)).toString(2));
                   // Disabled once the balance differs from the opening amount. saveSupplier tests
                   // this again, so the box state is only a guide for the user.
                   AdvEdit6->setEnabled(supplierOpeningEditable(DM()->ADOConnection1(), code));
                   CheckBox1->setChecked(q.value(6).toBool());
                   CheckBox2->setChecked(q.value(7).toBool());
               });
}

QString TF_Set_ProvideAdd::nextCode() const { return nextSupplierCode(DM()->ADOConnection1()); }

// Returns false when the amount cannot be parsed, before the service is called; otherwise the
// result of settle decides.
bool TF_Set_ProvideAdd::save()
{
    // A blank amount counts as zero, and the box is changed so the user sees what is saved.
    if (AdvEdit6->text().trimmed().isEmpty())
        AdvEdit6->setText(QStringLiteral("0"));
    // The code, the adding flag and the old name are not set below, so they have to come from
    // entry().
    auto in = entry<SupplierInput>();
    in.name = AdvEdit2->text();
    in.linkman = AdvEdit3->text();
    in.tel = AdvEdit4->text();
    in.address = AdvEdit5->text();
    in.remark = AdvEdit7->text();
    bool ok = false;
    // The ok flag tells a failed parse from a real zero, which the returned amount alone could
    // not.
    in.opening = money::Money::fromString(AdvEdit6->text().trimmed(), &ok);
    if (!ok) {
        msg::info(QStringLiteral("期初金额输入错误，请重新输入！"), msg::kInfoCaption, this);
        AdvEdit6->setFocus(Qt::OtherFocusReason);
        return false;
    }
    in.stopped = CheckBox1->isChecked();
    in.isDefault = CheckBox2->isChecked();
    // Links each refusal to the control that caused it: an empty name to AdvEdit2, a second
    // default supplier to CheckBox2. The lambda captures by reference, which holds because in
    // outlives the call.
    return settle([&] { return saveSupplier(DM()->ADOConnection1(), in, QDateTime::currentDateTime()); },
                  {{Problem::EmptyName, AdvEdit2}, {Problem::SecondDefault, CheckBox2}});
}

// AdvEdit1 is not touched here, since the code is not among the fields this method resets. The
// amount returns to "0", the same start value the constructor gives it.
void TF_Set_ProvideAdd::clearForNext()
{
    for (QLineEdit* e : {AdvEdit2, AdvEdit3, AdvEdit4, AdvEdit5, AdvEdit7})
        e->clear();
    CheckBox1->setChecked(false);
    CheckBox2->setChecked(false);
    AdvEdit6->setText(QStringLiteral("0"));
}

// ------------------------------------------------------------------------------ list

namespace {

ListTexts supplierTexts()
{
    ListTexts t;
    t.objectName = QStringLiteral("F_Set_Provide");
    t.caption = QStringLiteral("供货商设置");
    t.searchCaption = QStringLiteral("供货商编号或名称：");
    t.stoppedCaption = QStringLiteral("显示禁用供货商");
    t.tools = {QStringLiteral("添加"), QStringLiteral("修改"), QStringLiteral("删除"), QStringLiteral("导出"), QStringLiteral("打印")};
    t.menu = {QStringLiteral("添加供货商"), QStringLiteral("修改供货商"), QStringLiteral("删除供货商"), QStringLiteral("导    出"),
              QStringLiteral("打    印")};
    t.printTitle = QStringLiteral("供货商信息");
    t.functionKeys = true;
    // Names the key column; it must stay among the columns that supplierSearch selects.
    t.codeField = QStringLiteral("Provide_id");
    t.deleteQuestion = QStringLiteral("是否要删除该供货商信息吗?");
    return t;
}

QList<grid::Column> supplierColumns()
{
    using grid::Column;
    // The field names must match the select in supplierSearch. The footer shows its label under
    // the code and the count under the name, so the two read as one. The search also returns the
    // short name, balance and opening amount, which have no column here.
    return {Column(QStringLiteral("Provide_id"), QStringLiteral("供货商编号")).withWidth(80).footerLabel(QStringLiteral("记录数：")),
            Column(QStringLiteral("Provide_Name"), QStringLiteral("供货商名称")).withWidth(180).footerCount(),
            Column(QStringLiteral("Provide_Linkman"), QStringLiteral("联系人")).withWidth(80),
            Column(QStringLiteral("Provide_Tel"), QStringLiteral("联系电话")).withWidth(110),
            Column(QStringLiteral("Provide_Address"), QStringLiteral("联系地址")).withWidth(180),
            Column(QStringLiteral("mr"), QStringLiteral("默认供货商")).withWidth(70).asCheckBox(),
            Column(QStringLiteral("Provide_Stop"), QStringLiteral("是否禁用")).withWidth(60).asCheckBox(),
            Column(QStringLiteral("Provide_BZ"), QStringLiteral("备注")).withWidth(160)};
}

} // namespace

// The service functions are handed over as search, delete check and delete, in that order; the
// check is the one that runs without deleting.
TF_Set_Provide::TF_Set_Provide(QWidget* parent)
    : RegisterList(supplierTexts(), {supplierSearch, supplierDeletable, deleteSupplier}, supplierColumns(), parent)
{
    start();
}

// The shared helper does the work; the template argument picks the supplier editor for both the
// row and the code.
bool TF_Set_Provide::openEditor(int row, QString& code) { return editWith<TF_Set_ProvideAdd>(row, code); }
