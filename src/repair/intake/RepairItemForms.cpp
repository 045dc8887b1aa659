/*
 * Provides the editor for one repair item and the list of all of them. The list takes the base
 * register's tools, cuts their base connections and routes them through methods that check a right
 * before calling the base action. Adding and modifying open the editor through openEditor. The
 * editor reads the item by code, shows hours times fee while the user types, and hands its boxes
 * to saveRepairItem, whose refusals are matched to the boxes they concern. Both classes work on
 * the data module's shared connection.
 */
#include "repair/intake/RepairItemForms.h"

#include "core/DataModule.h"
#include "core/Rights.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"
#include "platform/widgets/FixedEdit.h"
#include "repair/intake/RepairItemImportForm.h"
#include "repair/intake/RepairItems.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace formkit;
using namespace repairintake;
using money::Fixed4;

TF_SetItemsAdd::TF_SetItemsAdd(QWidget* parent)
    : RegisterEditor(QStringLiteral("F_SetItemsAdd"), QStringLiteral("添加维修项目"), QStringLiteral("F_SetItems"), parent)
{
    Rows rows(this, Rows::Nested);
    AdvEdit1 = rows.edit(QStringLiteral("AdvEdit1"), QStringLiteral("维修代码："));
    AdvEdit2 = rows.edit(QStringLiteral("AdvEdit2"), QStringLiteral("维修名称："));
    AdvEdit3 = rows.edit(QStringLiteral("AdvEdit3"), QStringLiteral("标准工时："));
    // Whole hours up to kMaxHours, as the service takes them.
    AdvEdit3->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), AdvEdit3));
    // Set before the signals are connected, so it does not trigger showTotal; the call near the
    // end of the constructor fills the total for the first time.
    AdvEdit3->setText(QStringLiteral("1"));
    AdvEdit4 = new widgets::MoneyEdit(this);
    AdvEdit4->setObjectName(QStringLiteral("AdvEdit4"));
    AdvEdit4->setValue({});
    rows.add(QStringLiteral("每工时收费："), AdvEdit4);
    AdvEdit5 = new widgets::MoneyEdit(this);
    AdvEdit5->setObjectName(QStringLiteral("AdvEdit5"));
    AdvEdit5->setValue({});
    rows.add(QStringLiteral("提成金额："), AdvEdit5);
    AdvEdit6 = rows.edit(QStringLiteral("AdvEdit6"), QStringLiteral("备    注："));
    AdvEdit7 = rows.edit(QStringLiteral("AdvEdit7"), QStringLiteral("维修总费用："));
    // The total is derived and not saved, so it can be neither typed into nor reached by focus.
    AdvEdit7->setReadOnly(true);
    AdvEdit7->setFocusPolicy(Qt::NoFocus);
    layOut(rows.layout());
    resize(380, 0);

    connect(AdvEdit3, &QLineEdit::textChanged, this, &TF_SetItemsAdd::showTotal);
    connect(AdvEdit4, &QLineEdit::textChanged, this, &TF_SetItemsAdd::showTotal);
    // The casts give the list one element type, as it mixes QLineEdit and MoneyEdit pointers.
    for (QWidget* w : {static_cast<QWidget*>(AdvEdit1), static_cast<QWidget*>(AdvEdit2), static_cast<QWidget*>(AdvEdit3),
                       static_cast<QWidget*>(AdvEdit4), static_cast<QWidget*>(AdvEdit5)})
        enterMovesTo(w);
    enterMovesTo(AdvEdit6, Button1);
    showTotal();
    start();
}

void TF_SetItemsAdd::showTotal()
{
    // Runs on each change of hours or fee, so half-typed input must not fail. Empty hours read as
    // 0, 2 hours at 35.50 show 71.00, and a product out of range blanks the total instead of
    // letting the exception escape into Qt's event handling.
    try {
        AdvEdit7->setText(money::moneyText(standardAmount(Fixed4::fromInt(AdvEdit3->text().toLongLong()), AdvEdit4->value())));
    } catch (const money::OutOfRange&) {
        AdvEdit7->clear();
    }
}

void TF_SetItemsAdd::fillForModify(const QString& code)
{
    // The fields are read by position: name, hours, fee, commission, remark. The query behind
    // repairItemRecord has to keep that order.
    modifyFrom(code, repairItemRecord(DM()->ADOConnection1(), code), QStringLiteral("修改维修项目"), [this](const QSqlRecord& q) {
                   AdvEdit2->setText(q.value(0).toString());
                   // The box takes whole hours, so a stored 1.50 appears as 1.
                   AdvEdit3->setText(QString::number(Fixed4::fromVariant(q.value(1)).truncated()));
                   AdvEdit4->setValue(Fixed4::fromVariant(q.value(2)));
                   AdvEdit5->setValue(Fixed4::fromVariant(q.value(3)));
                   AdvEdit6->setText(q.value(4).toString());
               });
}

QString TF_SetItemsAdd::nextCode() const { return proposeItemCode(DM()->ADOConnection1()); }

bool TF_SetItemsAdd::save()
{
    RepairItemInput in;
    in.adding = adding();
    in.code = AdvEdit1->text();
    in.name = AdvEdit2->text();
    // An empty hours box is passed on as 0, and saveRepairItem decides whether that is acceptable.
    in.hours = Fixed4::fromInt(AdvEdit3->text().toLongLong());
    in.fee = AdvEdit4->value();
    in.commission = AdvEdit5->value();
    in.remark = AdvEdit6->text();
    // The pairs link a refusal to the box it is about. A new ItemProblem that concerns a box needs
    // its own pair here.
    return settle([&] { return saveRepairItem(DM()->ADOConnection1(), in); },
                  {{ItemProblem::EmptyName, AdvEdit2},
                   {ItemProblem::NameTooLong, AdvEdit2},
                   {ItemProblem::RemarkTooLong, AdvEdit6},
                   {ItemProblem::BadHours, AdvEdit3},
                   {ItemProblem::BadNumber, AdvEdit4},
                   {ItemProblem::NegativeFee, AdvEdit4},
                   {ItemProblem::NegativeCommission, AdvEdit5}});
}

// The fee is left alone, so it carries over to the next item. Resetting changed hours fires
// textChanged, which brings the total up to date with that fee.
void TF_SetItemsAdd::clearForNext()
{
    AdvEdit3->setText(QStringLiteral("1"));
    AdvEdit5->setValue({});
    AdvEdit6->clear();
}

// ------------------------------------------------------------------------------ list

namespace {

masterdata::ListTexts itemTexts()
{
    masterdata::ListTexts t;
    t.objectName = QStringLiteral("F_SetItems");
    t.caption = QStringLiteral("维修项目");
    t.searchCaption = QStringLiteral("请输入维修代码或名称：");
    // The order matters: the captions belong to SpeedButton1 to SpeedButton5, which the list's
    // constructor connects to add, modify, delete, export and print.
    t.tools = {QStringLiteral("添加项目"), QStringLiteral("修改项目"), QStringLiteral("删除项目"), QStringLiteral("导出项目"),
               QStringLiteral("打印")};
    t.printTitle = QStringLiteral("维修项目表");
    t.codeField = QStringLiteral("R_ID");
    t.deleteQuestion = QStringLiteral("是否要删除该维修项目吗?");
    return t;
}

QList<grid::Column> itemColumns()
{
    using grid::Column;
    return {Column(QStringLiteral("R_ID"), QStringLiteral("维修项目代码")).withWidth(90).footerLabel(QStringLiteral("记录数：")),
            Column(QStringLiteral("R_Name"), QStringLiteral("维修项目名称")).withWidth(180).footerCount(),
            Column(QStringLiteral("R_NameShort"), QStringLiteral("维修简拼")).withWidth(90),
            Column(QStringLiteral("Man_Haur"), QStringLiteral("标准工时"), 2).withWidth(70),
            Column(QStringLiteral("R_Expense"), QStringLiteral("每工时收费"), 2).withWidth(80),
            Column(QStringLiteral("R_FetchMoney"), QStringLiteral("提成金额"), 2).withWidth(80),
            Column(QStringLiteral("R_BZ"), QStringLiteral("备注")).withWidth(180)};
}

// position is the number of a single right within U_Setup, and parent is the window the check is
// made for.
bool allowed(int position, QWidget* parent) { return rights::check(rights::U_Setup, position, parent); }

} // namespace

TF_SetItems::TF_SetItems(QWidget* parent)
    : RegisterList(itemTexts(), {repairItemSearch, repairItemDeletable, deleteRepairItem}, itemColumns(), parent)
{
    CheckBox1->hide(); // items are never stopped
    // The tools take this window's names and go through their rights.
    const std::pair<QToolButton*, const char*> names[] = {{SpeedButton1, "SpeedButton5"},  {SpeedButton2, "SpeedButton7"},
                                                          {SpeedButton3, "SpeedButton8"},  {SpeedButton4, "SpeedButton10"},
                                                          {SpeedButton5, "SpeedButton12"}, {SpeedButton6, "SpeedButton13"}};
    // Only the object names change; the C++ members keep the base's names. The add tool is
    // therefore SpeedButton1 in code but "SpeedButton5" when looked up by object name.
    for (const auto& [tool, name] : names)
        tool->setObjectName(QString::fromLatin1(name));
    // Drops what the base connected to these clicks, which would otherwise run beside the methods
    // below without their right check. It has to come before the new connections, or it would
    // remove those too. SpeedButton6, the exit tool, keeps its connection.
    for (QToolButton* tool : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5})
        disconnect(tool, &QToolButton::clicked, this, nullptr);
    // The same applies to the double click, which is led to modifyItem below so that it asks for
    // the modify right.
    disconnect(DBGridEh1->view(), &QTableView::doubleClicked, this, nullptr);
    SpeedButton11 = toolButton(this, QStringLiteral("SpeedButton11"), QStringLiteral("导入项目"));
    // Places the import tool directly after print. The casts expect a vertical layout with the
    // tool row as its first item; with other layout types the tool is not inserted.
    if (auto* v = qobject_cast<QVBoxLayout*>(layout()))
        if (auto* tools = qobject_cast<QHBoxLayout*>(v->itemAt(0)->layout()))
            tools->insertWidget(tools->indexOf(SpeedButton5) + 1, SpeedButton11);

    connect(SpeedButton1, &QToolButton::clicked, this, &TF_SetItems::addItem);
    connect(SpeedButton2, &QToolButton::clicked, this, &TF_SetItems::modifyItem);
    connect(SpeedButton3, &QToolButton::clicked, this, &TF_SetItems::deleteItem);
    connect(SpeedButton4, &QToolButton::clicked, this, &TF_SetItems::exportItems);
    connect(SpeedButton5, &QToolButton::clicked, this, &TF_SetItems::printItems);
    connect(SpeedButton11, &QToolButton::clicked, this, &TF_SetItems::importItems);
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, &TF_SetItems::modifyItem);
    // The menu entries call the same methods as the tools, so both ways ask for the same rights.
    QMenu* menu = DBGridEh1->popupMenu();
    menu->addAction(QStringLiteral("添加维修项目"), this, &TF_SetItems::addItem);
    menu->addAction(QStringLiteral("修改维修项目"), this, &TF_SetItems::modifyItem);
    menu->addAction(QStringLiteral("删除维修项目"), this, &TF_SetItems::deleteItem);
    menu->addAction(QStringLiteral("导    出"), this, &TF_SetItems::exportItems);
    menu->addAction(QStringLiteral("打    印"), this, &TF_SetItems::printItems);
    start();
}

void TF_SetItems::addItem()
{
    if (allowed(8, this))
        add();
}

void TF_SetItems::modifyItem()
{
    if (allowed(9, this))
        modify();
}

void TF_SetItems::deleteItem()
{
    if (allowed(10, this))
        remove();
}

void TF_SetItems::exportItems()
{
    // The right is checked first, so a user without it is refused even on an empty list; with the
    // right, an empty list simply exports nothing.
    if (allowed(11, this) && DBGridEh1->rowCount() > 0)
        exportGrid();
}

void TF_SetItems::printItems()
{
    // Shares position 11 with export, so granting one grants the other.
    if (allowed(11, this))
        print();
}

void TF_SetItems::importItems()
{
    // Importing creates items, so it asks for the same right as adding one.
    if (!allowed(8, this))
        return;
    // The dialog lives on the stack: exec blocks until it closes, and it is destroyed on return.
    TF_InputItems dialog(this);
    dialog.exec();
}

// Checks no right itself; addItem and modifyItem do so before they call the base.
bool TF_SetItems::openEditor(int row, QString& code) { return editWith<TF_SetItemsAdd>(row, code); }
