#include "core/admin/OperatorForms.h"

#include "core/DataModule.h"
#include "core/ErrorHandler.h"
#include "core/LoginState.h"
#include "core/admin/OperatorService.h"
#include "platform/Db.h"
#include "platform/MessageBox.h"
#include "platform/grid/DataGrid.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QPushButton* button(const QString& name, const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QLineEdit* edit(const QString& name, QWidget* parent, bool password = false)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    if (password)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

void onF5(QDialog* dialog, QPushButton* target)
{
    auto* s = new QShortcut(QKeySequence(Qt::Key_F5), dialog);
    QObject::connect(s, &QShortcut::activated, target, &QPushButton::click);
}

constexpr int kGroupRole = Qt::UserRole + 7;

} // namespace

// ------------------------------------------------------------------------------ TF_Set_Use

TF_Set_Use::TF_Set_Use(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Set_Use"));
    setWindowTitle(QStringLiteral("操作员设置"));
    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), this);
    DBGridEh1->setColumns({grid::Column(QStringLiteral("U_Name"), QStringLiteral("操作员名称")).withWidth(200)});
    SpeedButton5 = button(QStringLiteral("SpeedButton5"), QStringLiteral("添加"), this);
    SpeedButton7 = button(QStringLiteral("SpeedButton7"), QStringLiteral("修改"), this);
    SpeedButton8 = button(QStringLiteral("SpeedButton8"), QStringLiteral("删除"), this);
    SpeedButton13 = button(QStringLiteral("SpeedButton13"), QStringLiteral("授权"), this);
    SpeedButton1 = button(QStringLiteral("SpeedButton1"), QStringLiteral("退出"), this);
    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {SpeedButton5, SpeedButton7, SpeedButton8, SpeedButton13, SpeedButton1})
        bar->addWidget(b);
    bar->addStretch();
    auto* v = new QVBoxLayout(this);
    v->addLayout(bar);
    v->addWidget(DBGridEh1, 1);
    resize(420, 360);

    connect(SpeedButton5, &QPushButton::clicked, this, &TF_Set_Use::SpeedButton5Click);
    connect(SpeedButton7, &QPushButton::clicked, this, &TF_Set_Use::SpeedButton7Click);
    connect(SpeedButton8, &QPushButton::clicked, this, &TF_Set_Use::SpeedButton8Click);
    connect(SpeedButton13, &QPushButton::clicked, this, &TF_Set_Use::SpeedButton13Click);
    connect(SpeedButton1, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, &TF_Set_Use::SpeedButton7Click);
    reopen();
}

void TF_Set_Use::reopen(const QString& id)
{
    QSqlQuery q = db::exec(DM()->ADOConnection1(), QStringLiteral("select id,U_Name from Users order by rowid"));
    DBGridEh1->setQuery(q);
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
    AdvEdit1 = edit(QStringLiteral("AdvEdit1"), this);
    AdvEdit2 = edit(QStringLiteral("AdvEdit2"), this, true);
    AdvEdit3 = edit(QStringLiteral("AdvEdit3"), this, true);
    CheckListBox1 = new QListWidget(this);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    Button1 = button(QStringLiteral("Button1"), QStringLiteral("保存(F5)"), this);
    Button2 = button(QStringLiteral("Button2"), QStringLiteral("退出(Esc)"), this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("操作员姓名："), AdvEdit1);
    form->addRow(QStringLiteral("操作员密码："), AdvEdit2);
    form->addRow(QStringLiteral("确认密码："), AdvEdit3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addWidget(new QLabel(QStringLiteral("选择该操作员可操作的仓库"), this));
    v->addWidget(CheckListBox1, 1);
    v->addLayout(buttons);

    for (const QString& w : operators::warehouseNames(DM()->ADOConnection1())) {
        auto* item = new QListWidgetItem(w, CheckListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    onF5(this, Button1);
    connect(Button1, &QPushButton::clicked, this, &TF_Set_UseAdd::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    AdvEdit3->installEventFilter(this);
}

bool TF_Set_UseAdd::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == AdvEdit3 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Button1->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TF_Set_UseAdd::tickWarehouses(const QStringList& names)
{
    for (int i = 0; i < CheckListBox1->count(); ++i) {
        QListWidgetItem* item = CheckListBox1->item(i);
        item->setCheckState(names.isEmpty() || names.contains(item->text()) ? Qt::Checked : Qt::Unchecked);
    }
}

void TF_Set_UseAdd::Button1Click()
{
    operators::OperatorInput in;
    in.operatorId = OperatorId;
    in.oldName = OldName;
    in.name = AdvEdit1->text();
    in.password = AdvEdit2->text();
    in.confirm = AdvEdit3->text();
    for (int i = 0; i < CheckListBox1->count(); ++i) {
        in.listed << CheckListBox1->item(i)->text();
        if (CheckListBox1->item(i)->checkState() == Qt::Checked)
            in.ticked << CheckListBox1->item(i)->text();
    }
    operators::SaveResult r;
    try {
        r = operators::saveOperator(*DM(), in);
    } catch (const std::exception& e) {
        const auto* d = dynamic_cast<const db::DbError*>(&e);
        msg::saveFailed(d ? d->text() : QString::fromUtf8(e.what()), this);
        return;
    }
    using P = operators::SaveProblem;
    if (r.problem != P::None) {
        msg::info(r.message, msg::kInfoCaption, this);
        if (r.problem == P::PasswordsDiffer)
            AdvEdit2->setFocus();
        else if (r.problem != P::NoFreeId)
            AdvEdit1->setFocus();
        return;
    }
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
    Button1 = button(QStringLiteral("Button1"), QStringLiteral("确定(F5)"), this);
    Button2 = button(QStringLiteral("Button2"), QStringLiteral("退出(Esc)"), this);
    RzMenuButton1 = new QToolButton(this);
    RzMenuButton1->setObjectName(QStringLiteral("RzMenuButton1"));
    RzMenuButton1->setText(QStringLiteral("复制权限"));
    RzMenuButton1->setToolTip(QStringLiteral("复制其它操作员的权限"));
    RzMenuButton1->setPopupMode(QToolButton::InstantPopup);
    PopupMenu1 = new QMenu(RzMenuButton1);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    RzMenuButton1->setMenu(PopupMenu1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(RzMenuButton1);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* v = new QVBoxLayout(this);
    v->addWidget(RzGroupBox1, 1);
    v->addLayout(buttons);
    resize(420, 560);

    // Seven groups, one child per position; a ticked group ticks its children.
    for (int slot = 1; slot <= 7; ++slot) {
        auto* group = new QTreeWidgetItem(RzCheckTree1, {operators::groupLabel(slot)});
        group->setData(0, kGroupRole, true);
        group->setFlags(group->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        for (const QString& label : operators::positionLabels(slot)) {
            auto* child = new QTreeWidgetItem(group, {label});
            child->setFlags(child->flags() | Qt::ItemIsUserCheckable);
            child->setCheckState(0, Qt::Unchecked);
        }
    }
    onF5(this, Button1);
    connect(Button1, &QPushButton::clicked, this, &TF_Set_Use_qx::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_Set_Use_qx::fillTree(const std::array<QString, 7>& rights)
{
    for (int g = 0; g < RzCheckTree1->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = RzCheckTree1->topLevelItem(g);
        const QString& r = rights[size_t(g)];
        for (int k = 0; k < group->childCount(); ++k)
            group->child(k)->setCheckState(0, operators::positionTicked(r, k + 1) ? Qt::Checked : Qt::Unchecked);
    }
}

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

void TF_Set_Use_qx::fillCopyMenu()
{
    PopupMenu1->clear();
    QSqlQuery q = db::exec(DM()->ADOConnection1(), QStringLiteral("select U_Name,id from Users where id<>:v0"), {OperatorId});
    while (q.next()) {
        const QString id = q.value(1).toString();
        QAction* a = PopupMenu1->addAction(QStringLiteral("操作员：[") + q.value(0).toString() + u']');
        a->setData(id);
        connect(a, &QAction::triggered, this, [this, id] { fillTree(operators::readRights(DM()->ADOConnection1(), id)); });
    }
}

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
    AdvEdit1 = edit(QStringLiteral("AdvEdit1"), this);
    AdvEdit1->setEnabled(false);
    AdvEdit2 = edit(QStringLiteral("AdvEdit2"), this, true);
    AdvEdit3 = edit(QStringLiteral("AdvEdit3"), this, true);
    AdvEdit4 = edit(QStringLiteral("AdvEdit4"), this, true);
    Button1 = button(QStringLiteral("Button1"), QStringLiteral("保存"), this);
    Button2 = button(QStringLiteral("Button2"), QStringLiteral("退出(Esc)"), this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("当前操作员："), AdvEdit1);
    form->addRow(QStringLiteral("旧密码："), AdvEdit2);
    form->addRow(QStringLiteral("新密码："), AdvEdit3);
    form->addRow(QStringLiteral("确认密码："), AdvEdit4);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(buttons);
    connect(AdvEdit4, &QLineEdit::returnPressed, Button1, qOverload<>(&QWidget::setFocus));
    connect(Button1, &QPushButton::clicked, this, &TF_ChangePassword::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_ChangePassword::Button1Click()
{
    operators::PasswordProblem p;
    try {
        p = operators::changePassword(DM()->ADOConnection1(), AdvEdit1->text(), AdvEdit2->text(), AdvEdit3->text(),
                                      AdvEdit4->text());
    } catch (const std::exception& e) {
        const auto* d = dynamic_cast<const db::DbError*>(&e);
        showUnexpectedError(d ? d->text() : QString::fromUtf8(e.what()));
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
