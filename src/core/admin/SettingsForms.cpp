/*
 * Runs two settings dialogs, one for the program's parameters and one for the company's own data
 * with its logo. Each constructor builds the widgets, fills them from the database and then
 * connects the signals. Changes stay in the widgets, and the logo in m_jpeg, until Button1 gathers
 * them into a struct, saves it and has DM() load the values again. The save has to come before
 * that load, or DM() would pick up the old values. A db::DbError during either step is shown and
 * leaves the dialog open with its input.
 */
#include "core/admin/SettingsForms.h"

#include "core/DataModule.h"
#include "core/ErrorHandler.h"
#include "core/admin/SettingsService.h"
#include "platform/Db.h"
#include "platform/FileChooser.h"
#include "platform/MessageBox.h"
#include "platform/forms/FormKit.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QDoubleSpinBox* amount(const QString& name, int decimals, QWidget* parent)
{
    auto* e = new QDoubleSpinBox(parent);
    e->setObjectName(name);
    e->setDecimals(decimals);
    // The range keeps out negative input, so the save handler needs no check of its own.
    e->setRange(0, 99999999);
    e->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return e;
}

money::Money moneyOf(const QDoubleSpinBox* e)
{
    // Money is built from the box's text, not from the double, so a value without an exact binary
    // form, such as 0.1, arrives as the rounded decimal the user sees.
    return money::Money::fromString(e->textFromValue(e->value()));
}

} // namespace

using namespace formkit;

// ------------------------------------------------------------------------------ TF_Set_Parameter

TF_Set_Parameter::TF_Set_Parameter(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Set_Parameter"));
    setWindowTitle(QStringLiteral("参数设置"));
    AdvEdit1 = edit(this, QStringLiteral("AdvEdit1"));
    CheckBox1 = check(this, QStringLiteral("CheckBox1"), QStringLiteral("进货时本次进价与最近进价相差"));
    AdvEdit2 = amount(QStringLiteral("AdvEdit2"), 2, this);
    CheckBox2 = check(this, QStringLiteral("CheckBox2"), QStringLiteral("销售时销售价小于最低售价时弹出提示"));
    CheckBox4 = check(this, QStringLiteral("CheckBox4"), QStringLiteral("库存为零时允许出库"));
    CheckBox5 = check(this, QStringLiteral("CheckBox5"), QStringLiteral("出库时出库数量大于库存量时弹出提示"));
    CheckBox3 = check(this, QStringLiteral("CheckBox3"), QStringLiteral("添加商品时自动编号"));
    CheckBox22 = check(this, QStringLiteral("CheckBox22"), QStringLiteral("发送短信时显示提示窗口"));
    AdvEdit3 = amount(QStringLiteral("AdvEdit3"), 2, this);
    // With 0 decimals, points can only be whole numbers.
    AdvEdit4 = amount(QStringLiteral("AdvEdit4"), 0, this);
    Button1 = button(this, QStringLiteral("Button1"), kSaveF5);
    Button2 = exitButton(this, QStringLiteral("Button2"));

    auto* v = new QVBoxLayout(this);
    auto* car = new QHBoxLayout;
    car->addWidget(new QLabel(QStringLiteral("车牌号码默认："), this));
    car->addWidget(AdvEdit1);
    v->addLayout(car);
    v->addLayout(row({CheckBox1, AdvEdit2, new QLabel(QStringLiteral("元时弹出提示"), this)}, {}));
    for (QCheckBox* c : {CheckBox2, CheckBox4, CheckBox5, CheckBox3, CheckBox22})
        v->addWidget(c);
    // The two boxes form one rule: with 100 in AdvEdit3 and 1 in AdvEdit4, spending 100 yuan earns
    // 1 point.
    v->addLayout(row({new QLabel(QStringLiteral("客户消费 "), this), AdvEdit3, new QLabel(QStringLiteral("元积 "), this), AdvEdit4,
                      new QLabel(QStringLiteral("分"), this)},
                     {}));
    v->addLayout(buttonRow({Button1, Button2}));

    const settings::Parameters p = settings::readParameters(DM()->ADOConnection1());
    AdvEdit1->setText(p.CarID);
    AdvEdit2->setValue(p.PurchasePrice_TS.toDouble());
    // The tick is not stored; it is derived from the amount, where zero means the warning is off.
    // An amount of 5 ticks the box, while 0.00004 rounds to 0.0000 and leaves it unticked.
    CheckBox1->setChecked(!p.PurchasePrice_TS.rounded(4).isZero());
    AdvEdit2->setEnabled(CheckBox1->isChecked());
    CheckBox2->setChecked(p.P_MinimumPrice_TS);
    CheckBox4->setChecked(p.Fkc);
    CheckBox5->setChecked(p.CK_TS);
    CheckBox3->setChecked(p.SPid);
    CheckBox22->setChecked(p.SMS_TX);
    AdvEdit3->setValue(p.jfje.toDouble());
    AdvEdit4->setValue(p.jfjf.toDouble());

    onKey(this, QKeySequence(Qt::Key_F5), Button1);
    // clicked answers the user's action and not setChecked(), so filling the form cannot set off
    // the handler and its focus change.
    connect(CheckBox1, &QCheckBox::clicked, this, &TF_Set_Parameter::CheckBox1Click);
    connect(Button1, &QPushButton::clicked, this, &TF_Set_Parameter::Button1Click);
}

void TF_Set_Parameter::CheckBox1Click()
{
    AdvEdit2->setEnabled(CheckBox1->isChecked());
    // Zero is the stored form of "off". Without this reset, the old amount would be saved and the
    // box would be ticked again at the next opening.
    if (!CheckBox1->isChecked())
        AdvEdit2->setValue(0);
    if (AdvEdit2->isEnabled())
        AdvEdit2->setFocus();
}

void TF_Set_Parameter::Button1Click()
{
    settings::Parameters p;
    p.CarID = AdvEdit1->text();
    // CheckBox1 itself is not saved. If it is ticked with an amount of 0, it comes back unticked.
    p.PurchasePrice_TS = moneyOf(AdvEdit2);
    p.P_MinimumPrice_TS = CheckBox2->isChecked();
    p.Fkc = CheckBox4->isChecked();
    p.CK_TS = CheckBox5->isChecked();
    p.SPid = CheckBox3->isChecked();
    p.SMS_TX = CheckBox22->isChecked();
    p.jfje = moneyOf(AdvEdit3);
    p.jfjf = moneyOf(AdvEdit4);
    try {
        settings::saveParameters(DM()->ADOConnection1(), p);
        // The load shares the try block: if it raises a db::DbError, the user sees the error and
        // no success message, although saveParameters() has already returned.
        DM()->loadParameters();
    } catch (const db::DbError& e) {
        showUnexpectedError(e.text());
        return;
    }
    msg::info(QStringLiteral("保存成功！"), msg::kInfoCaption, this);
}

// ------------------------------------------------------------------------------ TF_Company

TF_Company::TF_Company(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Company"));
    setWindowTitle(QStringLiteral("本单位基本信息"));
    Rows rows(this, Rows::Nested);
    AdvEdit1 = rows.edit(QStringLiteral("AdvEdit1"), QStringLiteral("单位名称："));
    AdvEdit2 = rows.edit(QStringLiteral("AdvEdit2"), QStringLiteral("单位地址："));
    AdvEdit3 = rows.edit(QStringLiteral("AdvEdit3"), QStringLiteral("邮政编码："));
    AdvEdit4 = rows.edit(QStringLiteral("AdvEdit4"), QStringLiteral("联系电话："));
    AdvEdit5 = rows.edit(QStringLiteral("AdvEdit5"), QStringLiteral("传真号码："));
    AdvEdit6 = rows.edit(QStringLiteral("AdvEdit6"), QStringLiteral("网    址："));
    auto* group = new QGroupBox(QStringLiteral("企业标识(鼠标右键操作)"), this);
    Image1 = new QLabel(group);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setMinimumSize(200, 120);
    // With this policy, Qt builds the right-click menu from the label's own actions, so N1 and N2
    // must be added to Image1 and not to the dialog.
    Image1->setContextMenuPolicy(Qt::ActionsContextMenu);
    N1 = new QAction(QStringLiteral("打开图片"), Image1);
    N1->setObjectName(QStringLiteral("N1"));
    N2 = new QAction(QStringLiteral("删除图片"), Image1);
    N2->setObjectName(QStringLiteral("N2"));
    Image1->addAction(N1);
    Image1->addAction(N2);
    // QLabel has no double-click signal, so the dialog watches the label's events in
    // eventFilter().
    Image1->installEventFilter(this);
    auto* gl = new QVBoxLayout(group);
    gl->addWidget(Image1);
    Button1 = button(this, QStringLiteral("Button1"), kSaveF5);
    Button2 = exitButton(this, QStringLiteral("Button2"));

    auto* v = new QVBoxLayout(this);
    v->addLayout(rows.layout());
    v->addWidget(group, 1);
    v->addLayout(buttonRow({Button1, Button2}));

    const settings::CompanyData c = settings::readCompany(DM()->ADOConnection1());
    AdvEdit1->setText(c.C_Name);
    AdvEdit2->setText(c.C_Address);
    AdvEdit3->setText(c.C_PostalCode);
    AdvEdit4->setText(c.C_Tel);
    AdvEdit5->setText(c.C_Fax);
    AdvEdit6->setText(c.C_Net);
    // m_jpeg keeps the full JPEG bytes and is what gets saved. The label holds just a scaled copy,
    // so saving again does not shrink the logo.
    m_jpeg = c.C_Image;
    showImage();

    onKey(this, QKeySequence(Qt::Key_F5), Button1);
    enterMovesTo(AdvEdit6, Button1);
    connect(N1, &QAction::triggered, this, &TF_Company::N1Click);
    connect(N2, &QAction::triggered, this, &TF_Company::N2Click);
    connect(Button1, &QPushButton::clicked, this, &TF_Company::Button1Click);
}

bool TF_Company::eventFilter(QObject* watched, QEvent* event)
{
    // A double click does the same as the menu's N1. Returning true ends the event here; other
    // events go on to QDialog.
    if (watched == Image1 && event->type() == QEvent::MouseButtonDblClick) {
        N1Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TF_Company::showImage()
{
    QImage image;
    // Bytes that do not decode as JPEG leave the label blank, but m_jpeg is not touched.
    if (m_jpeg.isEmpty() || !image.loadFromData(m_jpeg, "JPEG")) {
        Image1->clear();
        return;
    }
    // The scaling keeps the proportions: in a label of 200 by 120, a picture of 400 by 400 becomes
    // 120 by 120.
    Image1->setPixmap(QPixmap::fromImage(image).scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

bool TF_Company::loadPicture(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        showUnexpectedError(f.errorString());
        return false;
    }
    QString error;
    // An empty result is the sign of failure, with the reason in error. m_jpeg is replaced only
    // after this check, so an unusable file leaves the current logo in place.
    const QByteArray jpeg = settings::logoFromFile(f.readAll(), &error);
    if (jpeg.isEmpty()) {
        showUnexpectedError(error);
        return false;
    }
    m_jpeg = jpeg;
    showImage();
    return true;
}

void TF_Company::N1Click()
{
    // An empty path means no file was chosen, and the logo stays as it is.
    const QString path = files::openFile(this, QStringLiteral("打开图片"), QStringLiteral("图片文件 (*.jpg *.jpeg *.bmp)"));
    if (!path.isEmpty())
        loadPicture(path);
}

void TF_Company::N2Click()
{
    // This clears the logo in memory; the stored one remains until Button1 saves, so leaving the
    // dialog without saving keeps it.
    m_jpeg.clear();
    showImage();
}

void TF_Company::Button1Click()
{
    // The values fill CompanyData by position, so their order must follow its fields and not the
    // form; AdvEdit5 stands before AdvEdit4 here.
    const settings::CompanyData c{AdvEdit1->text(), AdvEdit2->text(), AdvEdit3->text(), AdvEdit5->text(),
                                  AdvEdit4->text(), AdvEdit6->text(), m_jpeg};
    try {
        settings::saveCompany(DM()->ADOConnection1(), c);
        DM()->loadCompany();
    } catch (const db::DbError& e) {
        showUnexpectedError(e.text());
        return;
    }
    msg::info(QStringLiteral("保存成功！"), msg::kInfoCaption, this);
    // Unlike the parameter dialog, this one closes after a successful save.
    accept();
}
