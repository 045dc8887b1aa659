/*
 * Builds two windows over the payment-method service: a register with a grid and an inline entry
 * panel, and a small dialog that only adds. In the register, clearForAdd or fillForModify prepares
 * the boxes and saveEntry sends them to addSettlement or modifySettlement. The name read from the
 * grid is kept in m_oldName, because the name box may be edited before saving. Name and amount
 * checks are left to the service, whose outcome decides whether the dialog closes.
 */
#include "masterdata/SettlementForms.h"

#include "core/DataModule.h"
#include "masterdata/RegisterForms.h"
#include "masterdata/SettlementService.h"
#include "platform/Db.h"
#include "platform/MessageBox.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"
#include "platform/widgets/FixedEdit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace formkit;
using namespace masterdata;

namespace {

// Both windows take their amount box from here, so it carries the same object name in each.
widgets::MoneyEdit* amountBox(QWidget* parent)
{
    auto* box = new widgets::MoneyEdit(parent);
    box->setObjectName(QStringLiteral("AdvEdit2"));
    return box;
}

money::Money amountOf(const widgets::MoneyEdit* box) { return box->value(); }


PanelTexts settlementTexts()
{
    PanelTexts t;
    t.objectName = QStringLiteral("F_Set_Settlement");
    t.caption = QStringLiteral("付款方式(现金银行)设置");
    t.tools = {QStringLiteral("添加"), QStringLiteral("修改"), QStringLiteral("删除")};
    t.nameCaption = QStringLiteral("付款方式：");
    t.list = &settlementList;
    // Must match a column that settlementList selects, and it is the field fillForModify reads the
    // old name from.
    t.keyField = QStringLiteral("Settlement");
    t.deleteQuestion = QStringLiteral("是否要删除该付款方式吗?");
    return t;
}

} // namespace

TF_Set_Settlement::TF_Set_Settlement(QWidget* parent)
    : PanelRegister(settlementTexts(),
                    {grid::Column(QStringLiteral("Settlement"), QStringLiteral("付款方式")).withWidth(160),
                     grid::Column(QStringLiteral("S_Money"), QStringLiteral("期初金额"), 2).withWidth(100)},
                    settlementDeletable, deleteSettlement, parent)
{
    // Panel1 comes from the base class, so it exists by now. clearForAdd and fillForModify use
    // AdvEdit2 without a null check, so it has to be created before either can run.
    AdvEdit2 = amountBox(Panel1);
    panelRows().add(QStringLiteral("期初金额："), AdvEdit2);
    resize(380, 420);
    start();
    // Enter in the name goes to the amount while it may change, else saves.
    AdvEdit1->installEventFilter(this);
    enterClicks(AdvEdit2, Button1);
}

bool TF_Set_Settlement::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == AdvEdit1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // A disabled box cannot take the focus, so with a locked amount Enter would otherwise
            // lead nowhere.
            if (AdvEdit2->isEnabled())
                AdvEdit2->setFocus(Qt::TabFocusReason);
            else
                Button1->click();
            // Returning true consumes the key press, so neither the line edit nor the base class
            // handles the same Enter again.
            return true;
        }
    }
    return PanelRegister::eventFilter(watched, event);
}

// The box is enabled again here because an earlier fillForModify may have left it locked for a
// method in use.
void TF_Set_Settlement::clearForAdd()
{
    AdvEdit2->setValue({});
    AdvEdit2->setEnabled(true);
}

void TF_Set_Settlement::fillForModify()
{
    m_oldName = DBGridEh1->currentValue(QStringLiteral("Settlement")).toString();
    try {
        // If the usage query fails, the amount is locked rather than left open, and the form still
        // fills so the name can be changed. modifySettlement repeats the check when saving.
        AdvEdit2->setEnabled(!settlementInUse(DM()->ADOConnection1(), m_oldName));
    } catch (const db::DbError&) {
        AdvEdit2->setEnabled(false);
    }
    AdvEdit1->setText(m_oldName);
    AdvEdit2->setValue(money::Money::fromVariant(DBGridEh1->currentValue(QStringLiteral("S_Money"))));
}

// The mode picks the service call. Only a modification needs m_oldName, which finds the row even
// after the name box was changed.
Outcome TF_Set_Settlement::saveEntry()
{
    const QSqlDatabase db = DM()->ADOConnection1();
    return modifying() ? modifySettlement(db, m_oldName, AdvEdit1->text(), amountOf(AdvEdit2))
                       : addSettlement(db, AdvEdit1->text(), amountOf(AdvEdit2));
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
    // Enter walks from the name to the amount and then presses save, so the dialog can be filled
    // without the mouse.
    enterMovesTo(AdvEdit1, AdvEdit2);
    enterClicks(AdvEdit2, Button1);
    connect(Button1, &QPushButton::clicked, this, &TF_Set_SettlementAdd::Button1Click);
}

void TF_Set_SettlementAdd::Button1Click()
{
    // The dialog closes as accepted only when settleSave reports success. After a refusal it stays
    // open with the typed values.
    if (settleSave(this, [this] { return addSettlement(DM()->ADOConnection1(), AdvEdit1->text(), amountOf(AdvEdit2)); },
                   AdvEdit1))
        accept();
}
