/*
 * Asks for one discount rate and closes with OK once discountRateRefusal() has nothing against it.
 * The dialog changes no document itself; the caller reads rate() afterwards and applies it.
 */
#include "docservices/DiscountDialog.h"

#include "docservices/Discount.h"
#include "platform/MessageBox.h"
#include "platform/forms/FormKit.h"
#include "platform/widgets/FixedEdit.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TF_bdzk::TF_bdzk(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_bdzk"));
    setWindowTitle(QStringLiteral("设置本单折扣"));
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    Label1 = formkit::label(GroupBox1, QStringLiteral("Label1"), QStringLiteral("本单中所有的商品都按该折扣销售。"));
    AdvEdit1 = new widgets::FixedEdit(3, GroupBox1);
    AdvEdit1->setObjectName(QStringLiteral("AdvEdit1"));
    // The rate starts at 1, which is valid and leaves prices undiscounted, so confirming at once
    // is accepted.
    AdvEdit1->setValue(money::Money::fromInt(1));
    formkit::Rows rows(GroupBox1);
    rows.across(Label1).add(QStringLiteral("本单折扣："), AdvEdit1);

    Button1 = formkit::button(this, QStringLiteral("Button1"), formkit::kSaveF5);
    Button2 = formkit::exitButton(this, QStringLiteral("Button2"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(GroupBox1);
    v->addLayout(formkit::buttonRow({Button1, Button2}));

    connect(Button1, &QPushButton::clicked, this, &TF_bdzk::Button1Click);
    formkit::onKey(this, QKeySequence(Qt::Key_F5), Button1);
    formkit::enterClicks(AdvEdit1, Button1);
    // Focus and selection together let the user type over the initial rate straight away.
    AdvEdit1->setFocus();
    AdvEdit1->selectAll();
}

void TF_bdzk::Button1Click()
{
    // A refused rate returns before accept(), so the dialog stays open with the text selected for
    // retyping; 0 and 1.001 are both refused, 1.000 passes.
    if (const QString refusal = docservices::discountRateRefusal(rate()); !refusal.isEmpty()) {
        msg::info(refusal, msg::kInfoCaption, this);
        AdvEdit1->setFocus();
        AdvEdit1->selectAll();
        return;
    }
    accept();
}

money::Money TF_bdzk::rate() const { return AdvEdit1->value(); }
