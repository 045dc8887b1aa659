/*
 * Shows a document's payment figures and asks whether to save it as a draft or post it. The
 * constructor builds the widgets, restores the last choice from the settings file and only then
 * connects the radio buttons, so restoring writes nothing back. After that each switch of the
 * choice goes through remember() to the file. Callers fill the amount boxes, may force one choice
 * with onlyDraft() or onlyPost(), and read draft() once the dialog is accepted.
 */
#include "docservices/SavePrompt.h"

#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "platform/forms/FormKit.h"
#include "platform/widgets/FixedEdit.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// One flag holds the choice: true for a draft, false for posting. The reading in the constructor
// and the writing in remember() must use the same section and key.
const QString kSection = QStringLiteral("F_Hint");
const QString kKey = QStringLiteral("RadioButton1");

// The boxes only display figures set by code: they refuse typing, and without focus the Tab key
// passes them by.
widgets::MoneyEdit* amountBox(QWidget* parent, const QString& name)
{
    auto* box = new widgets::MoneyEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

} // namespace

TF_Hint::TF_Hint(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Hint"));
    setWindowTitle(QStringLiteral("保存单据提示"));

    RzGroupBox1 = new QGroupBox(QStringLiteral("付款提示"), this);
    RzGroupBox1->setObjectName(QStringLiteral("RzGroupBox1"));
    formkit::Rows amounts(RzGroupBox1);
    AdvEdit1 = amountBox(RzGroupBox1, QStringLiteral("AdvEdit1"));
    AdvEdit2 = amountBox(RzGroupBox1, QStringLiteral("AdvEdit2"));
    AdvEdit3 = amountBox(RzGroupBox1, QStringLiteral("AdvEdit3"));
    AdvEdit4 = amountBox(RzGroupBox1, QStringLiteral("AdvEdit4"));
    AdvEdit5 = amountBox(RzGroupBox1, QStringLiteral("AdvEdit5"));
    AdvEdit1Label = formkit::label(RzGroupBox1, QStringLiteral("AdvEdit1Label"), QStringLiteral("本单应付金额："));
    AdvEdit2Label = formkit::label(RzGroupBox1, QStringLiteral("AdvEdit2Label"), QStringLiteral("本单实付金额："));
    AdvEdit3Label = formkit::label(RzGroupBox1, QStringLiteral("AdvEdit3Label"), QStringLiteral("本单优惠金额："));
    AdvEdit4Label = formkit::label(RzGroupBox1, QStringLiteral("AdvEdit4Label"), QStringLiteral("本单欠款金额："));
    AdvEdit5Label = formkit::label(RzGroupBox1, QStringLiteral("AdvEdit5Label"), QStringLiteral("预付金额扣除："));
    amounts.add(AdvEdit1Label, AdvEdit1).add(AdvEdit2Label, AdvEdit2).add(AdvEdit3Label, AdvEdit3);
    amounts.add(AdvEdit4Label, AdvEdit4).add(AdvEdit5Label, AdvEdit5);

    RzGroupBox2 = new QGroupBox(QStringLiteral("保存方式提示"), this);
    RzGroupBox2->setObjectName(QStringLiteral("RzGroupBox2"));
    // Both radio buttons have RzGroupBox2 as parent, which makes Qt treat them as exclusive:
    // checking one unchecks the other. onlyDraft(), onlyPost() and draft() rely on this.
    RadioButton1 = new QRadioButton(QStringLiteral("临时保存"), RzGroupBox2);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton2 = new QRadioButton(QStringLiteral("直接保存"), RzGroupBox2);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    Label1 = formkit::label(RzGroupBox2, QStringLiteral("Label1"),
                            QStringLiteral("临时保存该单据，并不影响库存和财务信息。可以\n用单据录入窗口中的“打开”按钮打开该单据，以\n"
                                           "便对该单据进行修改。"));
    Label2 = formkit::label(RzGroupBox2, QStringLiteral("Label2"),
                            QStringLiteral("直接保存该单据，并影响库存和财务信息，保存后\n的单据将不能被修改。"));
    auto* choices = new QVBoxLayout(RzGroupBox2);
    choices->addWidget(RadioButton1);
    choices->addWidget(Label1);
    choices->addWidget(RadioButton2);
    choices->addWidget(Label2);

    Button1 = formkit::button(this, QStringLiteral("Button1"), formkit::kConfirmF5);
    Button2 = formkit::exitButton(this, QStringLiteral("Button2"), QStringLiteral("取消(Esc)"));
    auto* v = new QVBoxLayout(this);
    v->addWidget(RzGroupBox1);
    v->addWidget(RzGroupBox2);
    v->addLayout(formkit::buttonRow({Button1, Button2}));

    // A missing or unreadable file reads as "直接保存".
    bool lastDraft = false;
    try {
        lastDraft = IniFile(apphome::sysSetupIni()).readBool(kSection, kKey, false);
    } catch (const std::exception&) {
    }
    (lastDraft ? RadioButton1 : RadioButton2)->setChecked(true);
    // Every change of the choice, the operator's or a caller's, is remembered.
    connect(RadioButton1, &QRadioButton::toggled, this, [this](bool on) {
        // A switch fires toggled on both buttons, with false on the one left. Acting on true alone
        // writes the file once per switch.
        if (on)
            remember(true);
    });
    connect(RadioButton2, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            remember(false);
    });
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    formkit::onKey(this, QKeySequence(Qt::Key_F5), Button1);
}

void TF_Hint::onlyDraft()
{
    // Enabling first undoes an earlier onlyPost(). If posting was checked, the next line also
    // fires toggled, so the forced choice is stored as the last one.
    RadioButton1->setEnabled(true);
    RadioButton1->setChecked(true);
    RadioButton2->setEnabled(false);
}

void TF_Hint::onlyPost()
{
    RadioButton2->setEnabled(true);
    RadioButton2->setChecked(true);
    RadioButton1->setEnabled(false);
}

// One button is checked from the constructor on, so false means posting. The answer counts only
// after the dialog was accepted; a cancelled one still reports its current choice.
bool TF_Hint::draft() const { return RadioButton1->isChecked(); }

// Runs at the moment of switching, not on confirming, so a choice made before cancelling is kept
// too.
void TF_Hint::remember(bool draft)
{
    try {
        IniFile(apphome::sysSetupIni()).writeBool(kSection, kKey, draft);
    } catch (const std::exception&) {
        // The choice is only a convenience; an unwritable settings file keeps the prompt usable.
    }
}
