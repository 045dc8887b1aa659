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
    CheckBox3 = check(this, QStringLiteral("CheckBox3"), QStringLiteral("保存后继续添加"));
    Button1 = button(this, QStringLiteral("Button1"), kSaveF5);
    Button2 = exitButton(this, QStringLiteral("Button2"));
    auto* v = new QVBoxLayout(this);
    v->addLayout(rows.layout());
    v->addLayout(row({CheckBox3}, {Button1, Button2}));
    resize(380, 0);

    AdvEdit4->setEnabled(false);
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
    QSqlQuery q = db::exec(DM()->ADOConnection1(),
                           QStringLiteral("select Personnel_Name,Personnel_Section,Personnel_Stop,Personnel_Repair,Personnel_Group,"
                                          "Personnel_BZ from PersonnelBasic where Personnel_id=:v0"),
                           {code});
    if (!q.next())
        return;
    AdvEdit1->setText(code);
    AdvEdit2->setText(q.value(0).toString());
    AdvEdit3->setText(q.value(1).toString());
    CheckBox1->setChecked(q.value(2).toBool());
    CheckBox2->setChecked(q.value(3).toBool());
    AdvEdit4->setText(q.value(4).toString());
    AdvEdit5->setText(q.value(5).toString());
    OldName = q.value(0).toString();
    setModifying(QStringLiteral("修改员工"));
}

QString TF_Set_PersonnelAdd::nextCode() const { return nextEmployeeCode(DM()->ADOConnection1()); }

bool TF_Set_PersonnelAdd::save()
{
    EmployeeInput in;
    in.adding = adding();
    in.code = AdvEdit1->text();
    in.name = AdvEdit2->text();
    in.section = AdvEdit3->text();
    in.group = AdvEdit4->text();
    in.remark = AdvEdit5->text();
    in.stopped = CheckBox1->isChecked();
    in.repair = CheckBox2->isChecked();
    in.oldName = OldName;
    Outcome out;
    if (!guardedSave(this, [&] { out = saveEmployee(DM()->ADOConnection1(), in); }))
        return false;
    if (out.ok())
        return true;
    refuse(out, out.problem == Problem::EmptyName || out.problem == Problem::DuplicateName ? AdvEdit2 : AdvEdit1);
    return false;
}

void TF_Set_PersonnelAdd::clearForNext()
{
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
    t.tools = {QStringLiteral("添加员工"), QStringLiteral("修改员工"), QStringLiteral("删除员工"), QStringLiteral("导出员工"),
               QStringLiteral("打印")};
    t.menu = {QStringLiteral("添加员工"), QStringLiteral("修改员工"), QStringLiteral("删除员工"), QStringLiteral("导    出"),
              QStringLiteral("打    印")};
    t.printTitle = QStringLiteral("员工信息");
    return t;
}

QList<grid::Column> employeeColumns()
{
    using grid::Column;
    return {Column(QStringLiteral("Personnel_id"), QStringLiteral("员工编号")).withWidth(80).footerLabel(QStringLiteral("记录数：")),
            Column(QStringLiteral("Personnel_Name"), QStringLiteral("员工姓名")).withWidth(100).footerCount(),
            Column(QStringLiteral("Personnel_Section"), QStringLiteral("所在部门")).withWidth(100),
            Column(QStringLiteral("Personnel_Stop"), QStringLiteral("是否禁用")).withWidth(60).asCheckBox(),
            Column(QStringLiteral("Personnel_Repair"), QStringLiteral("是否维修人员")).withWidth(80).asCheckBox(),
            Column(QStringLiteral("Personnel_Group"), QStringLiteral("班组")).withWidth(80),
            Column(QStringLiteral("Personnel_BZ"), QStringLiteral("备注")).withWidth(160)};
}

} // namespace

TF_Set_Personnel::TF_Set_Personnel(QWidget* parent) : RegisterList(employeeTexts(), employeeColumns(), parent) { start(); }

SearchQuery TF_Set_Personnel::query(const QString& text, bool showStopped) const { return employeeSearch(text, showStopped); }

bool TF_Set_Personnel::openEditor(int row, QString& code)
{
    TF_Set_PersonnelAdd editor(this);
    if (row >= 0)
        editor.fillForModify(DBGridEh1->value(row, codeField()).toString());
    if (editor.exec() != QDialog::Accepted)
        return false;
    code = editor.AdvEdit1->text().trimmed();
    return true;
}

bool TF_Set_Personnel::removeRow(int row)
{
    const QString code = DBGridEh1->value(row, codeField()).toString();
    const QSqlDatabase db = DM()->ADOConnection1();
    return askAndDelete(this, [&] { return employeeDeletable(db, code); }, QStringLiteral("是否要删除该员工信息吗?"),
                        [&] { return deleteEmployee(db, code); });
}
