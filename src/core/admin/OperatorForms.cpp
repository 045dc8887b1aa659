/*
 * Runs the operator dialogs: the list, the form for adding or editing, the rights tree and the
 * password change. TF_Set_Use opens the form and the rights tree and fills their public fields
 * before exec; OperatorId tells them which operator is meant and is left unset when adding. The
 * dialogs collect input and leave the storing to the operators functions. They accept only after
 * the write has succeeded, and the list then reloads and selects the operator again by id. For
 * admin, deleting, renaming and setting rights are blocked here.
 */
#include "core/admin/OperatorForms.h"

#include "core/DataModule.h"
#include "core/ErrorHandler.h"
#include "core/LoginState.h"
#include "core/admin/OperatorService.h"
#include "platform/Db.h"
#include "platform/MessageBox.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kGroupRole = Qt::UserRole + 7;

} // namespace

using namespace formkit;

// ------------------------------------------------------------------------------ TF_Set_Use

TF_Set_Use::TF_Set_Use(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Set_Use"));
    setWindowTitle(QStringLiteral("操作员设置"));
    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), this);
    DBGridEh1->setColumns({grid::Column(QStringLiteral("U_Name"), QStringLiteral("操作员名称")).withWidth(200)});
    SpeedButton5 = button(this, QStringLiteral("SpeedButton5"), QStringLiteral("添加"));
    SpeedButton7 = button(this, QStringLiteral("SpeedButton7"), QStringLiteral("修改"));
    SpeedButton8 = button(this, QStringLiteral("SpeedButton8"), QStringLiteral("删除"));
    SpeedButton13 = button(this, QStringLiteral("SpeedButton13"), QStringLiteral("授权"));
    SpeedButton1 = exitButton(this, QStringLiteral("SpeedButton1"), kExit);
    auto* v = new QVBoxLayout(this);
    v->addLayout(row({SpeedButton5, SpeedButton7, SpeedButton8, SpeedButton13, SpeedButton1}, {}));
    v->addWidget(DBGridEh1, 1);
    resize(420, 360);

    connect(SpeedButton5, &QPushButton::clicked, this, &TF_Set_Use::SpeedButton5Click);
    connect(SpeedButton7, &QPushButton::clicked, this, &TF_Set_Use::SpeedButton7Click);
    connect(SpeedButton8, &QPushButton::clicked, this, &TF_Set_Use::SpeedButton8Click);
    connect(SpeedButton13, &QPushButton::clicked, this, &TF_Set_Use::SpeedButton13Click);
    // A double click edits too; the handler takes its row from currentRow, not from the clicked
    // index.
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, &TF_Set_Use::SpeedButton7Click);
    reopen();
}

// Loads the list again and chooses the current row. The first row is the fallback, kept when id is
// empty or not in the list. Ids are compared as text: with rows 1, 4, 9 and id "4", the loop moves
// the selection from row 0 to row 1.
void TF_Set_Use::reopen(const QString& id)
{
    operators::operatorList(*DBGridEh1, DM()->ADOConnection1());
    if (DBGridEh1->rowCount() > 0)
        DBGridEh1->setCurrentRow(0);
    for (int r = 0; !id.isEmpty() && r < DBGridEh1->rowCount(); ++r)
        if (DBGridEh1->value(r, QStringLiteral("id")).toString() == id)
            DBGridEh1->setCurrentRow(r);
}

void TF_Set_Use::SpeedButton5Click()
{
    TF_Set_UseAdd dlg(this);
    dlg.setWindowTitle(QStringLiteral("添加操作员"));
    if (dlg.exec() == QDialog::Accepted)
        reopen(dlg.OperatorId);
}

// Opens the selected operator for editing. The stored name goes along in OldName, since the field
// may come back changed. For admin the name field is disabled, while password and warehouses can
// still be edited.
void TF_Set_Use::SpeedButton7Click()
{
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0)
        return;
    const QString id = DBGridEh1->currentValue(QStringLiteral("id")).toString();
    const QString name = DBGridEh1->currentValue(QStringLiteral("U_Name")).toString();
    TF_Set_UseAdd dlg(this);
    dlg.setWindowTitle(QStringLiteral("修改操作员"));
    dlg.AdvEdit1->setText(name);
    dlg.OperatorId = id;
    dlg.OldName = name;
    dlg.AdvEdit1->setEnabled(name != operators::kAdmin);
    dlg.tickWarehouses(operators::operatorWarehouses(DM()->ADOConnection1(), name));
    if (dlg.exec() == QDialog::Accepted)
        reopen(id);
}

// Two refusals are decided before the question: admin by exact name, and the logged-in operator
// without regard to case. deleteOperator can return a refusal of its own, which leaves the list as
// it is. A database error is shown and the list is then read again, as after a success.
void TF_Set_Use::SpeedButton8Click()
{
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0)
        return;
    const QString id = DBGridEh1->currentValue(QStringLiteral("id")).toString();
    const QString name = DBGridEh1->currentValue(QStringLiteral("U_Name")).toString();
    if (name == operators::kAdmin) {
        msg::info(operators::deleteMessage(operators::DeleteProblem::Admin), msg::kInfoCaption, this);
        return;
    }
    if (name.compare(loginState().UserName, Qt::CaseInsensitive) == 0) {
        msg::info(operators::deleteMessage(operators::DeleteProblem::LoggedIn), msg::kInfoCaption, this);
        return;
    }
    if (!msg::ask(QStringLiteral("是否要删除该操作员?"), msg::kQuestionCaption, this))
        return;
    try {
        const auto problem = operators::deleteOperator(DM()->ADOConnection1(), id, name);
        if (problem != operators::DeleteProblem::None) {
            msg::info(operators::deleteMessage(problem), msg::kInfoCaption, this);
            return;
        }
    } catch (const db::DbError& e) {
        showUnexpectedError(e.text());
    }
    reopen();
}

void TF_Set_Use::SpeedButton13Click()
{
    if (DBGridEh1->rowCount() == 0 || DBGridEh1->currentRow() < 0)
        return;
    const QString id = DBGridEh1->currentValue(QStringLiteral("id")).toString();
    const QString name = DBGridEh1->currentValue(QStringLiteral("U_Name")).toString();
    if (name == operators::kAdmin) {
        msg::info(QStringLiteral("admin为系统管理员，不能授权！"), msg::kInfoCaption, this);
        return;
    }
    TF_Set_Use_qx dlg(this);
    dlg.RzGroupBox1->setTitle(QStringLiteral("[") + name + QStringLiteral("]的权限"));
    // Has to be set before fillCopyMenu, which passes it on to get the operators other than this
    // one.
    dlg.OperatorId = id;
    dlg.fillTree(operators::readRights(DM()->ADOConnection1(), id));
    dlg.fillCopyMenu();
    if (dlg.exec() == QDialog::Accepted)
        reopen(id);
}

// ------------------------------------------------------------------------------ TF_Set_UseAdd

TF_Set_UseAdd::TF_Set_UseAdd(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Set_UseAdd"));
    setWindowTitle(QStringLiteral("添加操作员"));
    Rows rows(this, Rows::Nested);
    AdvEdit1 = rows.edit(QStringLiteral("AdvEdit1"), QStringLiteral("操作员姓名："));
    AdvEdit2 = rows.passwordEdit(QStringLiteral("AdvEdit2"), QStringLiteral("操作员密码："));
    AdvEdit3 = rows.passwordEdit(QStringLiteral("AdvEdit3"), QStringLiteral("确认密码："));
    CheckListBox1 = new QListWidget(this);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    Button1 = button(this, QStringLiteral("Button1"), kSaveF5);
    Button2 = exitButton(this, QStringLiteral("Button2"));
    auto* v = new QVBoxLayout(this);
    v->addLayout(rows.layout());
    v->addWidget(new QLabel(QStringLiteral("选择该操作员可操作的仓库"), this));
    v->addWidget(CheckListBox1, 1);
    v->addLayout(buttonRow({Button1, Button2}));

    // A warehouse is known here by its name alone: the item text is what tickWarehouses compares
    // and what Button1Click sends. New operators start with none ticked.
    for (const QString& w : operators::warehouseNames(DM()->ADOConnection1())) {
        auto* item = new QListWidgetItem(w, CheckListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    onKey(this, QKeySequence(Qt::Key_F5), Button1);
    enterMovesTo(AdvEdit3, Button1);
    connect(Button1, &QPushButton::clicked, this, &TF_Set_UseAdd::Button1Click);
}

// An empty list ticks everything, so an operator for whom operatorWarehouses returns nothing opens
// with all boxes ticked, and saving unchanged sends them all. With warehouses A, B and C, the
// names {B} tick only B.
void TF_Set_UseAdd::tickWarehouses(const QStringList& names)
{
    for (int i = 0; i < CheckListBox1->count(); ++i) {
        QListWidgetItem* item = CheckListBox1->item(i);
        item->setCheckState(names.isEmpty() || names.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
    }
}

// Saves in two stages: saveOperator takes the input, then operatorSaved tells the data module. A
// refusal or an error in the first stage keeps the dialog open for correction. An error in the
// second is only shown and the dialog still closes, because the operator is already saved.
void TF_Set_UseAdd::Button1Click()
{
    operators::OperatorInput in;
    in.operatorId = OperatorId;
    in.oldName = OldName;
    in.name = AdvEdit1->text();
    in.password = AdvEdit2->text();
    in.confirm = AdvEdit3->text();
    for (int i = 0; i < CheckListBox1->count(); ++i) {
        // listed holds every name shown and ticked the checked ones, so an unticked warehouse can
        // be told from one the dialog did not show.
        in.listed << CheckListBox1->item(i)->text();
        if (CheckListBox1->item(i)->checkState() == Qt::Checked)
            in.ticked << CheckListBox1->item(i)->text();
    }
    operators::SaveResult r;
    if (!guardedSave(this, [&] { r = operators::saveOperator(*DM(), in); }))
        return;
    using P = operators::SaveProblem;
    if (r.problem != P::None) {
        msg::info(r.message, msg::kInfoCaption, this);
        // The focus goes to the password when the two entries differ and otherwise to the name;
        // NoFreeId is tied to no field, so the focus stays where it is.
        if (r.problem == P::PasswordsDiffer)
            AdvEdit2->setFocus();
        else if (r.problem != P::NoFreeId)
            AdvEdit1->setFocus();
        return;
    }
    // Set before accept, since TF_Set_Use::SpeedButton5Click reads it to select the new row.
    OperatorId = r.operatorId;
    try {
        DM()->operatorSaved(OldName, in.name.trimmed());
    } catch (const db::DbError& e) {
        showUnexpectedError(e.text());
    }
    accept();
}

// ------------------------------------------------------------------------------ TF_Set_Use_qx

TF_Set_Use_qx::TF_Set_Use_qx(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Set_Use_qx"));
    setWindowTitle(QStringLiteral("操作员授权"));
    RzGroupBox1 = new QGroupBox(this);
    RzGroupBox1->setObjectName(QStringLiteral("RzGroupBox1"));
    RzCheckTree1 = new QTreeWidget(RzGroupBox1);
    RzCheckTree1->setObjectName(QStringLiteral("RzCheckTree1"));
    RzCheckTree1->setHeaderHidden(true);
    auto* gl = new QVBoxLayout(RzGroupBox1);
    gl->addWidget(RzCheckTree1);
    Button1 = button(this, QStringLiteral("Button1"), kConfirmF5);
    Button2 = exitButton(this, QStringLiteral("Button2"));
    RzMenuButton1 = toolButton(this, QStringLiteral("RzMenuButton1"), QStringLiteral("复制权限"));
    RzMenuButton1->setToolTip(QStringLiteral("复制其它操作员的权限"));
    RzMenuButton1->setPopupMode(QToolButton::InstantPopup);
    PopupMenu1 = new QMenu(RzMenuButton1);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    RzMenuButton1->setMenu(PopupMenu1);
    auto* v = new QVBoxLayout(this);
    v->addWidget(RzGroupBox1, 1);
    v->addLayout(row({RzMenuButton1}, {Button1, Button2}));
    resize(420, 560);

    // Seven groups, one child per position; a ticked group ticks its children.
    for (int slot = 1; slot <= 7; ++slot) {
        auto* group = new QTreeWidgetItem(RzCheckTree1, {operators::groupLabel(slot)});
        group->setData(0, kGroupRole, true);
        // With ItemIsAutoTristate the group's box follows its children, partly ticked when they
        // differ, so the code sets check states on the children only.
        group->setFlags(group->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        for (const QString& label : operators::positionLabels(slot)) {
            auto* child = new QTreeWidgetItem(group, {label});
            child->setFlags(child->flags() | Qt::ItemIsUserCheckable);
            // An item shows a check box only once it has a check state.
            child->setCheckState(0, Qt::Unchecked);
        }
    }
    onKey(this, QKeySequence(Qt::Key_F5), Button1);
    connect(Button1, &QPushButton::clicked, this, &TF_Set_Use_qx::Button1Click);
}

// String g belongs to group g, which the constructor made for slot g + 1, and child k is position
// k + 1, since positions count from 1: the third box of the second group asks for position 3 of
// rights[1]. Each child is set either way, so no tick of an earlier fill remains.
void TF_Set_Use_qx::fillTree(const std::array<QString, 7>& rights)
{
    for (int g = 0; g < RzCheckTree1->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = RzCheckTree1->topLevelItem(g);
        const QString& r = rights[size_t(g)];
        for (int k = 0; k < group->childCount(); ++k)
            group->child(k)->setCheckState(0, operators::positionTicked(r, k + 1) ? Qt::Checked : Qt::Unchecked);
    }
}

// The reverse of fillTree: one character per child in tree order, so a group of four with the
// first and third ticked gives "1010". The order of positionLabels is therefore part of the stored
// format; inserting or moving a label shifts what the later characters mean. The bound of 7 keeps
// the index inside the array.
std::array<QString, 7> TF_Set_Use_qx::treeRights() const
{
    std::array<QString, 7> rights;
    for (int g = 0; g < RzCheckTree1->topLevelItemCount() && g < 7; ++g) {
        const QTreeWidgetItem* group = RzCheckTree1->topLevelItem(g);
        for (int k = 0; k < group->childCount(); ++k)
            rights[size_t(g)] += group->child(k)->checkState(0) == Qt::Checked ? u'1' : u'0';
    }
    return rights;
}

// Copying only changes the ticks in the tree; nothing is written until Button1Click. Clearing
// first keeps a second call from doubling the entries.
void TF_Set_Use_qx::fillCopyMenu()
{
    PopupMenu1->clear();
    for (const auto& [name, id] : operators::otherOperators(DM()->ADOConnection1(), OperatorId)) {
        QAction* a = PopupMenu1->addAction(QStringLiteral("操作员：[") + name + u']');
        a->setData(id);
        // id is captured by value because the loop is long over when an entry is chosen; the
        // rights are read at that moment, not when the menu is filled.
        connect(a, &QAction::triggered, this, [this, id] { fillTree(operators::readRights(DM()->ADOConnection1(), id)); });
    }
}

// Writes all seven strings, whether or not they changed. On a database error the dialog stays open
// with its ticks.
void TF_Set_Use_qx::Button1Click()
{
    try {
        operators::writeRights(DM()->ADOConnection1(), OperatorId, treeRights());
    } catch (const db::DbError& e) {
        showUnexpectedError(e.text());
        return;
    }
    accept();
}

// ------------------------------------------------------------------------------ TF_ChangePassword

TF_ChangePassword::TF_ChangePassword(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_ChangePassword"));
    setWindowTitle(QStringLiteral("修改当前操作员密码"));
    Rows rows(this, Rows::Nested);
    AdvEdit1 = rows.edit(QStringLiteral("AdvEdit1"), QStringLiteral("当前操作员："));
    // Shows the name put in after construction and cannot be typed over, so the dialog offers no
    // choice of another operator.
    AdvEdit1->setEnabled(false);
    AdvEdit2 = rows.passwordEdit(QStringLiteral("AdvEdit2"), QStringLiteral("旧密码："));
    AdvEdit3 = rows.passwordEdit(QStringLiteral("AdvEdit3"), QStringLiteral("新密码："));
    AdvEdit4 = rows.passwordEdit(QStringLiteral("AdvEdit4"), QStringLiteral("确认密码："));
    Button1 = button(this, QStringLiteral("Button1"), kSave);
    Button2 = exitButton(this, QStringLiteral("Button2"));
    auto* v = new QVBoxLayout(this);
    v->addLayout(rows.layout());
    v->addLayout(buttonRow({Button1, Button2}));
    enterMovesTo(AdvEdit4, Button1);
    connect(Button1, &QPushButton::clicked, this, &TF_ChangePassword::Button1Click);
}

// Hands the four texts to changePassword, which judges them; the operator is whoever AdvEdit1
// names. A refusal puts the focus on the field to retype and leaves the dialog open. Exceptions
// are caught as std::exception, wider than the DbError caught elsewhere here, and also leave it
// open.
void TF_ChangePassword::Button1Click()
{
    operators::PasswordProblem p;
    try {
        p = operators::changePassword(DM()->ADOConnection1(), AdvEdit1->text(), AdvEdit2->text(), AdvEdit3->text(),
                                      AdvEdit4->text());
    } catch (const std::exception& e) {
        showUnexpectedError(errorText(e));
        return;
    }
    switch (p) {
    case operators::PasswordProblem::NewDiffers:
        msg::info(QStringLiteral("新密码与确认密码不相同，请重新输入！"), msg::kInfoCaption, this);
        AdvEdit3->setFocus();
        return;
    case operators::PasswordProblem::OldWrong:
        msg::info(QStringLiteral("旧密码不正确，请重新输入！"), msg::kInfoCaption, this);
        AdvEdit2->setFocus();
        return;
    case operators::PasswordProblem::None:
        break;
    }
    msg::info(QStringLiteral("密码修改完成！"), msg::kInfoCaption, this);
    accept();
}
