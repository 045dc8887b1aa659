/*
 * Asks for a new average cost and stores it. adjustAverageCostWith fills the dialog through
 * setPart, runs it and, after an OK with a changed value, passes the cost to adjustAverageCost.
 * The dialog itself writes nothing; it keeps the value and the text the box started with, to tell
 * a real change and to log what was typed.
 */
#include "docservices/AverageCostDialog.h"

#include "docservices/AverageCost.h"
#include "platform/MessageBox.h"
#include "platform/NumberText.h"
#include "platform/forms/FormKit.h"
#include "platform/widgets/FixedEdit.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TF_ChangeCB::TF_ChangeCB(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_ChangeCB"));
    setWindowTitle(QStringLiteral("调整均价"));
    RzGroupBox1 = new QGroupBox(QStringLiteral("配件信息"), this);
    RzGroupBox1->setObjectName(QStringLiteral("RzGroupBox1"));
    // Makes a caption label and an empty value label side by side in the group box; setPart fills
    // the value labels later.
    const auto pair = [this](const char* captionName, const QString& caption, const char* valueName) {
        return std::pair{formkit::label(RzGroupBox1, QString::fromLatin1(captionName), caption),
                         formkit::label(RzGroupBox1, QString::fromLatin1(valueName), QString())};
    };
    const auto [l1, l2] = pair("Label1", QStringLiteral("配件编码："), "Label2");
    const auto [l3, l4] = pair("Label3", QStringLiteral("配件名称："), "Label4");
    const auto [l5, l6] = pair("Label5", QStringLiteral("所在仓库："), "Label6");
    const auto [l7, l8] = pair("Label7", QStringLiteral("成本均价："), "Label8");
    Label2 = l2;
    Label4 = l4;
    Label6 = l6;
    Label8 = l8;
    formkit::Rows info(RzGroupBox1);
    info.add(l1, Label2).add(l3, Label4).add(l5, Label6).add(l7, Label8);

    AdvEdit1 = new widgets::MoneyEdit(this);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    Button1 = formkit::button(this, QStringLiteral("Button1"), formkit::kConfirm);
    Button2 = formkit::exitButton(this, QStringLiteral("Button2"), QStringLiteral("取消"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(RzGroupBox1);
    v->addLayout(formkit::row({formkit::label(this, QStringLiteral("Label9"), QStringLiteral("输入新的成本均价：")), AdvEdit1}, {}));
    v->addLayout(formkit::buttonRow({Button1, Button2}));

    // textEdited fires for the operator's input but not for setText, so a reformatting of the box
    // leaves the typed text as it was.
    connect(AdvEdit1, &QLineEdit::textEdited, this, [this](const QString& text) { m_typed = text; });
    connect(Button1, &QPushButton::clicked, this, &TF_ChangeCB::Button1Click);
    formkit::enterClicks(AdvEdit1, Button1);
    AdvEdit1->setFocus();
}

void TF_ChangeCB::setPart(const QString& code, const QString& name, const QString& warehouse, money::Money cost)
{
    Label2->setText(code);
    Label4->setText(name);
    Label6->setText(warehouse);
    Label8->setText(money::plainText(cost) + QStringLiteral("元"));
    AdvEdit1->setValue(cost);
    // Read back from the box instead of taken from cost: if the box rounds what it is given, an
    // untouched box still does not count as changed.
    m_shown = AdvEdit1->value();
    // Setting the value in code sends no textEdited, so the starting text has to be stored by
    // hand.
    m_typed = AdvEdit1->text();
    AdvEdit1->selectAll();
}

void TF_ChangeCB::Button1Click()
{
    // The same check runs again in adjustAverageCost; here it keeps the dialog open, because
    // accept is not reached.
    if (const QString refusal = docservices::averageCostRefusal(cost()); !refusal.isEmpty()) {
        msg::info(refusal, msg::kInfoCaption, this);
        AdvEdit1->setFocus();
        AdvEdit1->selectAll();
        return;
    }
    accept();
}

money::Money TF_ChangeCB::cost() const { return AdvEdit1->value(); }

bool TF_ChangeCB::changed() const { return cost() != m_shown; }

namespace docservices {

bool adjustAverageCostWith(QWidget* parent, const ledger::Context& ctx, const QString& code, const QString& name,
                           const QString& warehouse, money::Money cost)
{
    TF_ChangeCB dialog(parent);
    dialog.setPart(code, name, warehouse, cost);
    if (dialog.exec() != QDialog::Accepted || !dialog.changed())
        return false;
    // Label8 already ends in "元" while the typed text does not, which is how the log line expects
    // them.
    const CostAdjustment a{code, warehouse, dialog.cost(), dialog.Label8->text(), dialog.typedText()};
    CostOutcome out;
    // The early return matters: a fresh CostOutcome says Stored, so after a failed save the last
    // line would otherwise report success.
    if (!formkit::guardedSave(parent, [&] { out = adjustAverageCost(ctx, a); }))
        return false;
    if (out.result == CostResult::Refused)
        msg::info(out.message, msg::kInfoCaption, parent);
    return out.result == CostResult::Stored;
}

} // namespace docservices
