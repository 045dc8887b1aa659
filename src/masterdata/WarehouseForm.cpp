#include "masterdata/WarehouseForm.h"

#include "core/DataModule.h"
#include "core/ErrorHandler.h"
#include "masterdata/RegisterForms.h"
#include "masterdata/WarehouseService.h"
#include "platform/Db.h"
#include "platform/MessageBox.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"

#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTime>
#include <QVBoxLayout>

using namespace formkit;
using namespace masterdata;

TF_Set_WareHouse::TF_Set_WareHouse(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Set_WareHouse"));
    setWindowTitle(QStringLiteral("仓库设置"));
    SpeedButton1 = button(this, QStringLiteral("SpeedButton1"), QStringLiteral("添加仓库"));
    SpeedButton2 = button(this, QStringLiteral("SpeedButton2"), QStringLiteral("修改仓库"));
    SpeedButton3 = button(this, QStringLiteral("SpeedButton3"), QStringLiteral("删除仓库"));
    SpeedButton4 = exitButton(this, QStringLiteral("SpeedButton4"), kExit);
    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), this);
    DBGridEh1->setColumns({grid::Column(QStringLiteral("W_Name"), QStringLiteral("仓库名称")).withWidth(300)});
    DBGridEh1->setFilterRowVisible(true);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Rows rows(Panel1);
    AdvEdit1 = rows.edit(QStringLiteral("AdvEdit1"), QStringLiteral("仓库名称："));
    Button1 = button(Panel1, QStringLiteral("Button1"), kSave);
    Button2 = button(Panel1, QStringLiteral("Button2"), kExit);
    rows.across(buttonRow({Button1, Button2}));
    Panel1->hide();

    auto* v = new QVBoxLayout(this);
    v->addLayout(row({SpeedButton1, SpeedButton2, SpeedButton3}, {SpeedButton4}));
    v->addWidget(DBGridEh1, 1);
    v->addWidget(Panel1);
    resize(360, 420);

    connect(SpeedButton1, &QPushButton::clicked, this, &TF_Set_WareHouse::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TF_Set_WareHouse::SpeedButton2Click);
    connect(SpeedButton3, &QPushButton::clicked, this, &TF_Set_WareHouse::SpeedButton3Click);
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, &TF_Set_WareHouse::SpeedButton2Click);
    connect(Button1, &QPushButton::clicked, this, &TF_Set_WareHouse::Button1Click);
    connect(Button2, &QPushButton::clicked, Panel1, &QWidget::hide);
    enterClicks(AdvEdit1, Button1);
    // The panel hides as soon as the focus goes to another box of this window.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (Panel1->isVisible() && now && now->window() == this && !Panel1->isAncestorOf(now))
            Panel1->hide();
    });
    list();
}

void TF_Set_WareHouse::list()
{
    WaitCursor wait;
    QSqlQuery q = db::exec(DM()->ADOConnection1(), QStringLiteral("select id,W_Name from WareBasic"));
    DBGridEh1->setQuery(q);
    if (DBGridEh1->rowCount() > 0)
        DBGridEh1->setCurrentRow(0);
}

void TF_Set_WareHouse::SpeedButton1Click()
{
    m_renaming = false;
    AdvEdit1->clear();
    Panel1->show();
    AdvEdit1->setFocus(Qt::OtherFocusReason);
}

void TF_Set_WareHouse::SpeedButton2Click()
{
    if (DBGridEh1->rowCount() == 0)
        return;
    m_renaming = true;
    m_id = DBGridEh1->currentValue(QStringLiteral("id")).toString();
    AdvEdit1->setText(DBGridEh1->currentValue(QStringLiteral("W_Name")).toString());
    Panel1->show();
    AdvEdit1->setFocus(Qt::OtherFocusReason);
}

void TF_Set_WareHouse::SpeedButton3Click()
{
    if (DBGridEh1->rowCount() == 0)
        return;
    const QString id = DBGridEh1->currentValue(QStringLiteral("id")).toString();
    const QSqlDatabase db = DM()->ADOConnection1();
    if (askAndDelete(this, [&] { return warehouseDeletable(db, id); }, QStringLiteral("是否要删除该仓库吗?"),
                     [&] { return deleteWarehouse(db, id); }))
        list();
}

void TF_Set_WareHouse::Button1Click()
{
    const QSqlDatabase db = DM()->ADOConnection1();
    Outcome out;
    if (!guardedSave(this, [&] {
            if (m_renaming)
                out = renameWarehouse(db, m_id, AdvEdit1->text());
            else
                out = addWarehouse(db, AdvEdit1->text(), QTime::currentTime());
        }))
        return;
    if (!out.ok()) {
        msg::info(out.message, msg::kInfoCaption, this);
        AdvEdit1->setFocus(Qt::OtherFocusReason);
        return;
    }
    list();
    Panel1->hide();
}

void TF_Set_WareHouse::done(int result)
{
    try {
        DM()->LoadUserWarehouses();
    } catch (const db::DbError& e) {
        showUnexpectedError(e.text());
    }
    QDialog::done(result);
}
