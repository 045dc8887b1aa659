#include "masterdata/SettlementForms.h"

#include "core/DataModule.h"
#include "masterdata/RegisterForms.h"
#include "masterdata/SettlementService.h"
#include "platform/Db.h"
#include "platform/MessageBox.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace formkit;
using namespace masterdata;

namespace {

QDoubleSpinBox* amountBox(QWidget* parent)
{
    auto* box = new QDoubleSpinBox(parent);
    box->setObjectName(QStringLiteral("AdvEdit2"));
    box->setDecimals(2);
    box->setRange(-1e12, 1e12);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return box;
}

money::Money amountOf(const QDoubleSpinBox* box) { return money::Money::fromDouble(box->value()); }

// Shows a refusal and puts the focus on the name.
bool saved(QWidget* window, const Outcome& out, QLineEdit* name)
{
    if (out.ok())
        return true;
    msg::info(out.message, msg::kInfoCaption, window);
    name->setFocus(Qt::OtherFocusReason);
    return false;
}

} // namespace

TF_Set_Settlement::TF_Set_Settlement(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Set_Settlement"));
    setWindowTitle(QStringLiteral("付款方式(现金银行)设置"));
    SpeedButton1 = button(this, QStringLiteral("SpeedButton1"), QStringLiteral("添加"));
    SpeedButton2 = button(this, QStringLiteral("SpeedButton2"), QStringLiteral("修改"));
    SpeedButton3 = button(this, QStringLiteral("SpeedButton3"), QStringLiteral("删除"));
    SpeedButton4 = exitButton(this, QStringLiteral("SpeedButton4"), kExit);
    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), this);
    DBGridEh1->setColumns({grid::Column(QStringLiteral("Settlement"), QStringLiteral("付款方式")).withWidth(160),
                           grid::Column(QStringLiteral("S_Money"), QStringLiteral("期初金额"), 2).withWidth(100)});
    DBGridEh1->setFilterRowVisible(true);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Rows rows(Panel1);
    AdvEdit1 = rows.edit(QStringLiteral("AdvEdit1"), QStringLiteral("付款方式："));
    AdvEdit2 = amountBox(Panel1);
    rows.add(QStringLiteral("期初金额："), AdvEdit2);
    Button1 = button(Panel1, QStringLiteral("Button1"), kSave);
    Button2 = button(Panel1, QStringLiteral("Button2"), kExit);
    rows.across(buttonRow({Button1, Button2}));
    Panel1->hide();

    auto* v = new QVBoxLayout(this);
    v->addLayout(row({SpeedButton1, SpeedButton2, SpeedButton3}, {SpeedButton4}));
    v->addWidget(DBGridEh1, 1);
    v->addWidget(Panel1);
    resize(380, 420);

    connect(SpeedButton1, &QPushButton::clicked, this, &TF_Set_Settlement::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TF_Set_Settlement::SpeedButton2Click);
    connect(SpeedButton3, &QPushButton::clicked, this, &TF_Set_Settlement::SpeedButton3Click);
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, &TF_Set_Settlement::SpeedButton2Click);
    connect(Button1, &QPushButton::clicked, this, &TF_Set_Settlement::Button1Click);
    connect(Button2, &QPushButton::clicked, Panel1, &QWidget::hide);
    // Enter in the name goes to the amount while it may change, else saves.
    AdvEdit1->installEventFilter(this);
    enterClicks(AdvEdit2, Button1);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (Panel1->isVisible() && now && now->window() == this && !Panel1->isAncestorOf(now))
            Panel1->hide();
    });
    list();
}

bool TF_Set_Settlement::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == AdvEdit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (AdvEdit2->isEnabled())
                AdvEdit2->setFocus(Qt::TabFocusReason);
            else
                Button1->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TF_Set_Settlement::list()
{
    WaitCursor wait;
    QSqlQuery q = db::exec(DM()->ADOConnection1(), QStringLiteral("select Settlement,S_Money from Settlement"));
    DBGridEh1->setQuery(q);
    if (DBGridEh1->rowCount() > 0)
        DBGridEh1->setCurrentRow(0);
}

void TF_Set_Settlement::SpeedButton1Click()
{
    m_modifying = false;
    AdvEdit1->clear();
    AdvEdit2->setValue(0);
    AdvEdit2->setEnabled(true);
    Panel1->show();
    AdvEdit1->setFocus(Qt::OtherFocusReason);
}

void TF_Set_Settlement::SpeedButton2Click()
{
    if (DBGridEh1->rowCount() == 0)
        return;
    m_modifying = true;
    m_oldName = DBGridEh1->currentValue(QStringLiteral("Settlement")).toString();
    try {
        AdvEdit2->setEnabled(!settlementInUse(DM()->ADOConnection1(), m_oldName));
    } catch (const db::DbError&) {
        AdvEdit2->setEnabled(false);
    }
    AdvEdit1->setText(m_oldName);
    AdvEdit2->setValue(money::Money::fromVariant(DBGridEh1->currentValue(QStringLiteral("S_Money"))).toDouble());
    Panel1->show();
    AdvEdit1->setFocus(Qt::OtherFocusReason);
}

void TF_Set_Settlement::SpeedButton3Click()
{
    if (DBGridEh1->rowCount() == 0)
        return;
    const QString name = DBGridEh1->currentValue(QStringLiteral("Settlement")).toString();
    const QSqlDatabase db = DM()->ADOConnection1();
    if (askAndDelete(this, [&] { return settlementDeletable(db, name); }, QStringLiteral("是否要删除该付款方式吗?"),
                     [&] { return deleteSettlement(db, name); }))
        list();
}

void TF_Set_Settlement::Button1Click()
{
    const QSqlDatabase db = DM()->ADOConnection1();
    Outcome out;
    if (!guardedSave(this, [&] {
            out = m_modifying ? modifySettlement(db, m_oldName, AdvEdit1->text(), amountOf(AdvEdit2))
                              : addSettlement(db, AdvEdit1->text(), amountOf(AdvEdit2));
        }))
        return;
    if (!saved(this, out, AdvEdit1))
        return;
    list();
    Panel1->hide();
}

// ------------------------------------------------------------------------------ add dialog

TF_Set_SettlementAdd::TF_Set_SettlementAdd(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Set_SettlementAdd"));
    setWindowTitle(QStringLiteral("付款方式"));
    Rows rows(this, Rows::Nested);
    AdvEdit1 = rows.edit(QStringLiteral("AdvEdit1"), QStringLiteral("付款方式："));
    AdvEdit2 = amountBox(this);
    rows.add(QStringLiteral("期初金额："), AdvEdit2);
    Button1 = button(this, QStringLiteral("Button1"), kSave);
    Button2 = exitButton(this, QStringLiteral("Button2"), kExit);
    auto* v = new QVBoxLayout(this);
    v->addLayout(rows.layout());
    v->addLayout(buttonRow({Button1, Button2}));
    enterMovesTo(AdvEdit1, AdvEdit2);
    enterClicks(AdvEdit2, Button1);
    connect(Button1, &QPushButton::clicked, this, &TF_Set_SettlementAdd::Button1Click);
}

void TF_Set_SettlementAdd::Button1Click()
{
    Outcome out;
    if (!guardedSave(this, [&] { out = addSettlement(DM()->ADOConnection1(), AdvEdit1->text(), amountOf(AdvEdit2)); }))
        return;
    if (saved(this, out, AdvEdit1))
        accept();
}
