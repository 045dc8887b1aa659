/*
 * Offers the four clearing modes as radio buttons and hands the chosen one to clearing::clearData.
 * The date fields matter for the date range alone, so modeClicked keeps them disabled under the
 * other modes. Confirming runs the clearing through formkit::guardedSave, and the dialog is
 * accepted only when that succeeds, after a request to restart the program.
 */
#include "core/admin/ClearingForm.h"

#include "core/DataModule.h"
#include "core/MainWindow.h"
#include "core/admin/DataClearing.h"
#include "platform/Db.h"
#include "platform/MessageBox.h"
#include "platform/forms/FormKit.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TF_Set_Initialization::TF_Set_Initialization(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Set_Initialization"));
    setWindowTitle(QStringLiteral("系统初始化"));
    Label3 = new QLabel(QStringLiteral("初始化数据库之前请先备份数据库"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    const auto radio = [this](const char* name, clearing::Mode mode) {
        auto* r = new QRadioButton(clearing::caption(mode), this);
        r->setObjectName(QString::fromLatin1(name));
        return r;
    };
    RadioButton1 = radio("RadioButton1", clearing::Mode::KeepBasics);
    RadioButton2 = radio("RadioButton2", clearing::Mode::KeepAdmin);
    RadioButton3 = radio("RadioButton3", clearing::Mode::KeepStock);
    RadioButton4 = radio("RadioButton4", clearing::Mode::DateRange);
    auto* group = new QButtonGroup(this);
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3, RadioButton4}) {
        group->addButton(r);
        connect(r, &QRadioButton::clicked, this, &TF_Set_Initialization::modeClicked);
    }
    // setChecked does not emit clicked, so this does not reach modeClicked, which would touch date
    // fields that do not exist yet; the call at the end of the constructor sets their first state.
    RadioButton1->setChecked(true);
    DateTimePicker1 = formkit::dateEdit(this, QStringLiteral("DateTimePicker1"));
    DateTimePicker2 = formkit::dateEdit(this, QStringLiteral("DateTimePicker2"));
    Button1 = formkit::button(this, QStringLiteral("Button1"), formkit::kConfirm);
    Button2 = formkit::exitButton(this, QStringLiteral("Button2"), formkit::kExit);

    auto* v = new QVBoxLayout(this);
    v->addWidget(Label3);
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3, RadioButton4})
        v->addWidget(r);
    v->addLayout(formkit::row({new QLabel(QStringLiteral("营业时间"), this), DateTimePicker1,
                               new QLabel(QStringLiteral("至"), this), DateTimePicker2}, {}));
    v->addLayout(formkit::buttonRow({Button1, Button2}));
    modeClicked();

    connect(Button1, &QPushButton::clicked, this, &TF_Set_Initialization::Button1Click);
}

// A click on any of the four buttons lands here, so leaving the date range disables the fields
// again.
void TF_Set_Initialization::modeClicked()
{
    DateTimePicker1->setEnabled(RadioButton4->isChecked());
    DateTimePicker2->setEnabled(RadioButton4->isChecked());
}

void TF_Set_Initialization::Button1Click()
{
    // KeepBasics stands for RadioButton1, which therefore needs no branch below.
    clearing::Mode mode = clearing::Mode::KeepBasics;
    if (RadioButton2->isChecked())
        mode = clearing::Mode::KeepAdmin;
    else if (RadioButton3->isChecked())
        mode = clearing::Mode::KeepStock;
    else if (RadioButton4->isChecked())
        mode = clearing::Mode::DateRange;
    clearing::Trees trees;
    if (TForm1* main = Form1()) {
        trees.partClass = main->RzTreeView1();
        trees.customerType = main->RzTreeView2();
    }
    // Both dates are passed whatever the mode; clearData reads them for the date range only. A
    // false result leaves the dialog open.
    if (!formkit::guardedSave(this, [&] { clearing::clearData(*DM(), mode, DateTimePicker1->date(), DateTimePicker2->date(), trees); }))
        return;
    msg::info(QStringLiteral("初始化数据库完成，请重新启动软件，以免数据出错！"), msg::kInfoCaption, this);
    accept();
}
