/*
 * Lets the user find a customer by text or by a node of the type tree, and add or modify customers
 * without leaving the picker. The constructor sets the grid's columns and puts the tree beside it;
 * after that, a text search runs searchQuery() and a click on a node runs filterByType(), both
 * filling the same grid. CustomerFilter is read anew at each search and each add, so a caller has
 * to set it before the first search.
 */
#include "docservices/CustomerPicker.h"

#include "core/CategoryTree.h"
#include "core/DataModule.h"
#include "core/TreeList.h"
#include "customers/CustomerForms.h"
#include "docservices/CustomerPickerSearch.h"
#include "platform/grid/DataGrid.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Any value but 2 means no restriction, so the field's initial 0 lists all kinds.
docservices::CustomerFilter filterOf(int customerFilter)
{
    return customerFilter == 2 ? docservices::CustomerFilter::Repair : docservices::CustomerFilter::All;
}

} // namespace

TF_SelectKh::TF_SelectKh(QWidget* parent)
    : CounterpartPicker(QStringLiteral("F_SelectKh"), QStringLiteral("选择客户"), QStringLiteral("客户编号或名称："),
                        QStringLiteral("可以输入客户编号、名称或名称简拼查询"), QStringLiteral("C_ID"), parent)
{
    using grid::Column;
    setColumns({Column(QStringLiteral("C_ID"), QStringLiteral("客户编号")).withWidth(70).footerLabel(QStringLiteral("记录数：")),
                Column(QStringLiteral("C_Name"), QStringLiteral("客户名称")).withWidth(150).footerCount(),
                Column(QStringLiteral("NoteName"), QStringLiteral("客户类型")).withWidth(80),
                Column(QStringLiteral("C_Linkman"), QStringLiteral("联系人")).withWidth(70),
                Column(QStringLiteral("c_jf"), QStringLiteral("客户积分"), 2).withWidth(70).footerSum(2),
                Column(QStringLiteral("PJ_zk"), QStringLiteral("配件折扣"), 3).withWidth(60),
                Column(QStringLiteral("WX_zk"), QStringLiteral("维修折扣"), 3).withWidth(60),
                Column(QStringLiteral("yfk"), QStringLiteral("客户预付款"), 2).withWidth(80).footerSum(2),
                Column(QStringLiteral("C_Tel"), QStringLiteral("联系电话")).withWidth(100),
                Column(QStringLiteral("C_Address"), QStringLiteral("联系地址")).withWidth(150),
                Column(QStringLiteral("C_Personnel_Name"), QStringLiteral("业务员")).withWidth(70),
                Column(QStringLiteral("C_BZ"), QStringLiteral("备注")).withWidth(150)});

    // The tree beside the grid.
    auto* v = static_cast<QVBoxLayout*>(layout());
    v->removeWidget(DBGridEh1);
    // The grid leaves the dialog's layout first, since the splitter takes over its place there as
    // a single widget. A click on a node reaches filterByType() through the lambda.
    const categorytree::TreeList split = categorytree::treeBesideList(
        this, DBGridEh1, {{}, {170, 730}, categorytree::ChooseBy::Click}, [this](QTreeWidgetItem* node) { filterByType(node); });
    RzTreeView1 = split.tree;
    DM()->LoadTree(RzTreeView1, categorytree::CategoryTable::Customer_Type);
    v->addWidget(split.splitter, 1);
}

void TF_SelectKh::addPlateColumn()
{
    QList<grid::Column> columns = DBGridEh1->columns();
    if (DBGridEh1->columnIndex(QStringLiteral("CarNO")) >= 0)
        return;
    // Index 4 makes the plate the fifth column; with fewer than four columns it goes to the end.
    // The check above makes a second call harmless, as the column is then already there.
    columns.insert(std::min<qsizetype>(4, columns.size()),
                   grid::Column(QStringLiteral("CarNO"), QStringLiteral("车牌号码")).withWidth(105));
    DBGridEh1->setColumns(columns);
}

masterdata::SearchQuery TF_SelectKh::searchQuery() const
{
    return docservices::customerPickerSearch(AdvEdit1->text(), filterOf(CustomerFilter));
}

void TF_SelectKh::filterByType(QTreeWidgetItem* node)
{
    if (!node)
        return;
    // openList() keeps this statement as the last one, so a later reopen() repeats the type's list
    // and not the text search.
    openList(docservices::customerPickerTypeFilter(categorytree::nodeData(node).Child_Num));
}

bool TF_SelectKh::addRecord(QString& code)
{
    TF_Set_CustomerAdd editor(this);
    editor.copyTree(RzTreeView1);
    // A customer added from a repair form is a repair customer, from any other a parts customer.
    if (CustomerFilter == 2) {
        // setChecked() does not emit clicked(), so the button's handler is called by hand to bring
        // the editor in line with the choice. Disabling the other button then fixes the kind.
        editor.RadioButton2->setChecked(true);
        editor.RadioButton2Click();
        editor.RadioButton1->setEnabled(false);
    } else {
        editor.RadioButton1->setChecked(true);
        editor.RadioButton1Click();
        editor.RadioButton2->setEnabled(false);
    }
    editor.exec();
    // The outcome of exec() is ignored: what counts is whether the editor reports a saved code,
    // which the caller also gets through code.
    code = editor.lastSaved();
    return !code.isEmpty();
}

bool TF_SelectKh::modifyRecord(const QString& code)
{
    TF_Set_CustomerAdd editor(this);
    editor.copyTree(RzTreeView1);
    editor.fillForModify(code);
    return editor.exec() == QDialog::Accepted;
}
