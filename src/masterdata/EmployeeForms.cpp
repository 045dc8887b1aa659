/*
 * Builds the window for adding or modifying one employee and the list window that opens it. The
 * editor turns its fields into an EmployeeInput and leaves the checks and the writing to
 * saveEmployee; the list hands its texts, columns and service functions to its base class. A
 * stored record travels by position: fillForModify reads the values in the column order of
 * employeeRecord's select. Both constructors end with start().
 */
#include "masterdata/EmployeeForms.h"

#include "core/DataModule.h"
#include "masterdata/EmployeeService.h"
#include "platform/Db.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace formkit;
using namespace masterdata;

TF_Set_PersonnelAdd::TF_Set_PersonnelAdd(QWidget* parent)
    : RegisterEditor(QStringLiteral("F_Set_PersonnelAdd"), QStringLiteral("添加员工"), QStringLiteral("F_Set_Personnel"), parent)
{
    Rows rows(this, Rows::Nested);
    AdvEdit1 = rows.edit(QStringLiteral("AdvEdit1"), QStringLiteral("员工编号："));
    AdvEdit2 = rows.edit(QStringLiteral("AdvEdit2"), QStringLiteral("员工姓名："));
    AdvEdit3 = rows.edit(QStringLiteral("AdvEdit3"), QStringLiteral("所在部门："));
    CheckBox2 = check(this, QStringLiteral("CheckBox2"), QStringLiteral("该员工是否维修人员"));
    rows.under(CheckBox2);
    AdvEdit4 = rows.edit(QStringLiteral("AdvEdit4"), QStringLiteral("班    组："));
    AdvEdit5 = rows.edit(QStringLiteral("AdvEdit5"), QStringLiteral("备    注："));
    CheckBox1 = check(this, QStringLiteral("CheckBox1"), QStringLiteral("是否禁用该员工"));
    rows.under(CheckBox1);
    layOut(rows.layout());
    resize(380, 0);

    AdvEdit4->setEnabled(false);
    // Ticking the box opens the group field and puts the cursor there; unticking empties it, so a
    // group typed earlier is not saved for an employee who is no longer marked as a repairer.
    connect(CheckBox2, &QCheckBox::toggled, this, [this](bool on) {
        AdvEdit4->setEnabled(on);
        if (on)
            AdvEdit4->setFocus(Qt::OtherFocusReason);
        else
            AdvEdit4->clear();
    });
    for (QWidget* w : {static_cast<QWidget*>(AdvEdit1), static_cast<QWidget*>(AdvEdit2), static_cast<QWidget*>(AdvEdit3),
                       static_cast<QWidget*>(CheckBox2), static_cast<QWidget*>(AdvEdit4)})
        enterMovesTo(w);
    enterClicks(AdvEdit5, Button1);
    start();
}

void TF_Set_PersonnelAdd::fillForModify(const QString& code)
{
    // The indexes follow employeeRecord's select: 0 name, 1 department, 2 stopped, 3 repairer, 4
    // group, 5 remark. A column inserted there shifts the ones after it here.
    modifyFrom(code, employeeRecord(DM()->ADOConnection1(), code), QStringLiteral("修改员工"), [this](const QSqlRecord& q) {
                   AdvEdit2->setText(q.value(0).toString());
                   AdvEdit3->setText(q.value(1).toString());
                   CheckBox1->setChecked(q.value(2).toBool());
                   CheckBox2->setChecked(q.value(3).toBool());
                   // Set after CheckBox2: when that box changes to unticked, the toggled handler
                   // clears the field and would wipe a group filled in before.
                   AdvEdit4->setText(q.value(4).toString());
                   AdvEdit5->setText(q.value(5).toString());
               });
}

QString TF_Set_PersonnelAdd::nextCode() const { return nextEmployeeCode(DM()->ADOConnection1()); }

bool TF_Set_PersonnelAdd::save()
{
    // Name, department, group, remark and the two flags are filled in below; code, adding and
    // oldName have to come from entry, because saveEmployee chooses between insert and update and
    // detects a rename by them.
    auto in = entry<EmployeeInput>();
    in.name = AdvEdit2->text();
    in.section = AdvEdit3->text();
    in.group = AdvEdit4->text();
    in.remark = AdvEdit5->text();
    in.stopped = CheckBox1->isChecked();
    in.repair = CheckBox2->isChecked();
    return settle([&] { return saveEmployee(DM()->ADOConnection1(), in); },
                  {{Problem::EmptyName, AdvEdit2}, {Problem::DuplicateName, AdvEdit2}});
}

void TF_Set_PersonnelAdd::clearForNext()
{
    // Department, repairer tick and group are left standing, so the next employee starts with
    // those of the last one; the group field keeps its enabled state because CheckBox2 is
    // untouched.
    AdvEdit2->clear();
    AdvEdit5->clear();
    CheckBox1->setChecked(false);
}

// ------------------------------------------------------------------------------ list

namespace {

ListTexts employeeTexts()
{
    ListTexts t;
    t.objectName = QStringLiteral("F_Set_Personnel");
    t.caption = QStringLiteral("员工设置");
    t.searchCaption = QStringLiteral("员工编号或名称：");
    t.stoppedCaption = QStringLiteral("显示禁用员工");
    // tools and menu list the same five actions in the same order: add, modify, delete, export,
    // print.
    t.tools = {QStringLiteral("添加员工"), QStringLiteral("修改员工"), QStringLiteral("删除员工"), QStringLiteral("导出员工"),
               QStringLiteral("打印")};
    t.menu = {QStringLiteral("添加员工"), QStringLiteral("修改员工"), QStringLiteral("删除员工"), QStringLiteral("导    出"),
              QStringLiteral("打    印")};
    t.printTitle = QStringLiteral("员工信息");
    t.codeField = QStringLiteral("Personnel_id");
    t.deleteQuestion = QStringLiteral("是否要删除该员工信息吗?");
    return t;
}

QList<grid::Column> employeeColumns()
{
    using grid::Column;
    // The columns name fields of employeeSearch's select, in its order; the select's last field,
    // Personnel_NameShort, has no column. The footer's label stands under the code and its count
    // next to it, under the name.
    return {Column(QStringLiteral("Personnel_id"), QStringLiteral("员工编号")).withWidth(80).footerLabel(QStringLiteral("记录数：")),
            Column(QStringLiteral("Personnel_Name"), QStringLiteral("员工姓名")).withWidth(100).footerCount(),
            Column(QStringLiteral("Personnel_Section"), QStringLiteral("所在部门")).withWidth(100),
            Column(QStringLiteral("Personnel_Stop"), QStringLiteral("是否禁用")).withWidth(60).asCheckBox(),
            Column(QStringLiteral("Personnel_Repair"), QStringLiteral("是否维修人员")).withWidth(80).asCheckBox(),
            Column(QStringLiteral("Personnel_Group"), QStringLiteral("班组")).withWidth(80),
            Column(QStringLiteral("Personnel_BZ"), QStringLiteral("备注")).withWidth(160)};
}

} // namespace

TF_Set_Personnel::TF_Set_Personnel(QWidget* parent)
    : RegisterList(employeeTexts(), {employeeSearch, employeeDeletable, deleteEmployee}, employeeColumns(), parent)
{
    start();
}

bool TF_Set_Personnel::openEditor(int row, QString& code) { return editWith<TF_Set_PersonnelAdd>(row, code); }
