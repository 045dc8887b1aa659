#include "core/backup/BackupForms.h"

#include "core/DataModule.h"
#include "core/Functions.h"
#include "core/backup/BackupError.h"
#include "core/backup/BackupService.h"
#include "core/backup/Mail.h"
#include "platform/AppHome.h"
#include "platform/Db.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

QSqlDatabase setConnection() { return DM() ? DM()->ADOConnection1() : QSqlDatabase::database(TDM::kConnection, false); }

template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Enter in an edit box clicks nothing (a restore must not start by a stray Enter).
void noDefaultButton(QDialog* d)
{
    for (QPushButton* b : d->findChildren<QPushButton*>())
        b->setAutoDefault(false);
}

QToolButton* folderButton(const char* name)
{
    auto* b = named(new QToolButton, name);
    b->setText(QStringLiteral("…"));
    return b;
}

} // namespace

namespace backup {

void registerBackup(functions::Registry& registry)
{
    registry.registerForm(QStringLiteral("TF_Bf"), [](QWidget* parent) { return new TF_Bf(parent); });
    registry.registerForm(QStringLiteral("TF_Restore"), [](QWidget* parent) { return new TF_Restore(parent); });
}

void showBackupDialog(QWidget* parent)
{
    TF_Bf f(parent);
    f.exec();
}

void showRestoreDialog(QWidget* parent)
{
    TF_Restore f(parent);
    f.exec();
}

void offerBackupOnExit(QWidget* parent)
{
    if (!IniFile(apphome::sysSetupIni()).readBool(kSection, QStringLiteral("CheckBox2"), false))
        return;
    TF_AutoBf f(parent);
    f.exec();
}

} // namespace backup

// ---------------------------------------------------------------------------------------------

TF_Bf::TF_Bf(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Bf"));
    setWindowTitle(QStringLiteral("数据备份"));

    AdvEdit1 = named(new QLineEdit, "AdvEdit1");
    SpeedButton1 = folderButton("SpeedButton1");
    Button1 = named(new QPushButton(QStringLiteral("开始备份")), "Button1");
    auto* nowBox = named(new QGroupBox(QStringLiteral("立即备份")), "GroupBox1");
    auto* nowLay = new QGridLayout(nowBox);
    nowLay->addWidget(new QLabel(QStringLiteral("请选择备份的路径：")), 0, 0);
    nowLay->addWidget(AdvEdit1, 0, 1);
    nowLay->addWidget(SpeedButton1, 0, 2);
    nowLay->addWidget(Button1, 1, 1, 1, 2, Qt::AlignRight);

    CheckBox1 = named(new QCheckBox(QStringLiteral("启用自动备份功能")), "CheckBox1");
    AdvEdit3 = named(new QLineEdit, "AdvEdit3");
    AdvEdit3->setValidator(new QIntValidator(0, 999999, AdvEdit3));
    AdvEdit3->setMaximumWidth(80);
    AdvEdit2 = named(new QLineEdit, "AdvEdit2");
    SpeedButton3 = folderButton("SpeedButton3");
    CheckBox3 = named(new QCheckBox(QStringLiteral("备份后上传备份文件至邮箱")), "CheckBox3");
    AdvEdit8 = named(new QLineEdit, "AdvEdit8");
    SpeedButton4 = named(new QPushButton(QStringLiteral("保存")), "SpeedButton4");
    SpeedButton2 = named(new QPushButton(QStringLiteral("保存并测试发送")), "SpeedButton2");
    auto* timedBox = named(new QGroupBox(QStringLiteral("自动备份")), "GroupBox2");
    auto* timedLay = new QGridLayout(timedBox);
    timedLay->addWidget(CheckBox1, 0, 0, 1, 3);
    auto* hours = new QHBoxLayout;
    hours->addWidget(new QLabel(QStringLiteral("每隔")));
    hours->addWidget(AdvEdit3);
    hours->addWidget(new QLabel(QStringLiteral("个小时备份一次")));
    hours->addStretch();
    timedLay->addLayout(hours, 1, 0, 1, 3);
    timedLay->addWidget(new QLabel(QStringLiteral("请选择备份的路径：")), 2, 0);
    timedLay->addWidget(AdvEdit2, 2, 1);
    timedLay->addWidget(SpeedButton3, 2, 2);
    timedLay->addWidget(CheckBox3, 3, 0, 1, 3);
    timedLay->addWidget(new QLabel(QStringLiteral("接收邮箱地址：")), 4, 0);
    timedLay->addWidget(AdvEdit8, 4, 1, 1, 2);
    timedLay->addWidget(new QLabel(QStringLiteral("多个收件人请用分号隔开。")), 5, 1, 1, 2);
    auto* saveRow = new QHBoxLayout;
    saveRow->addStretch();
    saveRow->addWidget(SpeedButton4);
    saveRow->addWidget(SpeedButton2);
    timedLay->addLayout(saveRow, 6, 0, 1, 3);

    CheckBox2 = named(new QCheckBox(QStringLiteral("软件退出时提示备份")), "CheckBox2");
    Button2 = named(new QPushButton(QStringLiteral("退出(Esc)")), "Button2");
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(CheckBox2);
    bottom->addStretch();
    bottom->addWidget(Button2);

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(nowBox);
    lay->addWidget(timedBox);
    lay->addLayout(bottom);

    noDefaultButton(this);

    chooseFolder = [this](const QString& start) {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("选择备份的路径"), start);
    };

    const IniFile ini(apphome::sysSetupIni());
    CheckBox1->setChecked(ini.readBool(backup::kSection, QStringLiteral("CheckBox1"), false));
    CheckBox2->setChecked(ini.readBool(backup::kSection, QStringLiteral("CheckBox2"), false));
    AdvEdit2->setText(ini.readString(backup::kSection, QStringLiteral("AdvEdit2")));
    AdvEdit3->setText(QString::number(ini.readInt(backup::kSection, QStringLiteral("AdvEdit3"), 0)));

    connect(SpeedButton1, &QToolButton::clicked, this, &TF_Bf::SpeedButton1Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TF_Bf::SpeedButton3Click);
    connect(Button1, &QPushButton::clicked, this, &TF_Bf::Button1Click);
    connect(SpeedButton4, &QPushButton::clicked, this, [this] { SpeedButton4Click(); });
    connect(SpeedButton2, &QPushButton::clicked, this, &TF_Bf::SpeedButton2Click);
    connect(CheckBox2, &QCheckBox::clicked, this, &TF_Bf::CheckBox2Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_Bf::SpeedButton1Click()
{
    const QString dir = chooseFolder(AdvEdit1->text().trimmed());
    if (!dir.isEmpty())
        AdvEdit1->setText(dir);
}

void TF_Bf::SpeedButton3Click()
{
    const QString dir = chooseFolder(QString());
    if (!dir.isEmpty())
        AdvEdit2->setText(dir);
}

void TF_Bf::Button1Click()
{
    if (AdvEdit1->text().trimmed().isEmpty()) {
        msg::info(QStringLiteral("请选择备份的路径！"), msg::kInfoCaption, this);
        return;
    }
    try {
        WaitCursor wait;
        backup::backupToFolder(setConnection(), AdvEdit1->text());
    } catch (const backup::Error& e) {
        msg::info(QStringLiteral("备份数据库失败：") + e.text(), msg::kInfoCaption, this);
        return;
    }
    msg::info(QStringLiteral("备份完成！"), msg::kInfoCaption, this);
    accept();
}

bool TF_Bf::SpeedButton4Click()
{
    try {
        IniFile ini(apphome::sysSetupIni());
        ini.writeBool(backup::kSection, QStringLiteral("CheckBox1"), CheckBox1->isChecked());
        ini.writeString(backup::kSection, QStringLiteral("AdvEdit2"), AdvEdit2->text());
        ini.writeInt(backup::kSection, QStringLiteral("AdvEdit3"), AdvEdit3->text().trimmed().toInt());
        ini.writeBool(backup::kSection, QStringLiteral("CheckBox3"), CheckBox3->isChecked());
        if (CheckBox3->isChecked())
            ini.writeString(backup::kSection, QStringLiteral("AdvEdit8"), AdvEdit8->text());
    } catch (const std::exception& e) {
        msg::info(QStringLiteral("保存失败：") + QString::fromUtf8(e.what()), msg::kInfoCaption, this);
        return false;
    }
    msg::info(QStringLiteral("保存成功！"), msg::kInfoCaption, this);
    return true;
}

void TF_Bf::SpeedButton2Click()
{
    if (!SpeedButton4Click())
        return;
    if (AdvEdit2->text().trimmed().isEmpty()) {
        msg::info(QStringLiteral("请选择备份的路径！"), msg::kInfoCaption, this);
        return;
    }
    QString file;
    try {
        WaitCursor wait;
        file = backup::backupToFolder(setConnection(), AdvEdit2->text());
    } catch (const backup::Error& e) {
        msg::info(QStringLiteral("备份数据库失败：") + e.text(), msg::kInfoCaption, this);
        return;
    }
    // The report outlives this dialog: a failure found after it closed is still shown.
    const QString notStarted = mail::startMailedBackup(AdvEdit8->text(), file, qApp, [](bool ok, const QString& error) {
        if (!ok)
            msg::info(QStringLiteral("邮件发送失败：") + error);
    });
    if (!notStarted.isEmpty()) {
        msg::info(QStringLiteral("邮件发送失败：") + notStarted, msg::kInfoCaption, this);
        return;
    }
    msg::info(QStringLiteral("邮件已经发送，请稍后查看邮箱！"), msg::kInfoCaption, this);
}

void TF_Bf::CheckBox2Click()
{
    try {
        IniFile(apphome::sysSetupIni()).writeBool(backup::kSection, QStringLiteral("CheckBox2"), CheckBox2->isChecked());
    } catch (const std::exception& e) {
        msg::info(QStringLiteral("保存失败：") + QString::fromUtf8(e.what()), msg::kInfoCaption, this);
    }
}

// ---------------------------------------------------------------------------------------------

TF_AutoBf::TF_AutoBf(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_AutoBf"));
    setWindowTitle(QStringLiteral("备份数据"));

    auto* hintBox = named(new QGroupBox(QStringLiteral("备份提示")), "GroupBox1");
    auto* hintLay = new QVBoxLayout(hintBox);
    auto* hint = named(new QLabel(QStringLiteral("为了防止数据丢失，建议您在退出软件前备份数据。")), "Label1");
    hint->setWordWrap(true);
    hintLay->addWidget(hint);

    CheckBox2 = named(new QCheckBox(QStringLiteral("软件退出时显示该窗口")), "CheckBox2");
    CheckBox2->setChecked(true);
    SpeedButton1 = named(new QPushButton(QStringLiteral("备份")), "SpeedButton1");
    SpeedButton2 = named(new QPushButton(QStringLiteral("退出")), "SpeedButton2");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckBox2);
    buttons->addStretch();
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton2);

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(hintBox);
    lay->addLayout(buttons);

    noDefaultButton(this);

    chooseSaveName = [this](const QString& proposed) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("备份数据"), proposed, QStringLiteral("数据备份文件 (*.Dat)"));
    };

    connect(CheckBox2, &QCheckBox::clicked, this, &TF_AutoBf::CheckBox2Click);
    connect(SpeedButton1, &QPushButton::clicked, this, &TF_AutoBf::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &QDialog::reject);
}

void TF_AutoBf::SpeedButton1Click()
{
    QString proposed = backup::backupName(QDateTime::currentDateTime());
    proposed.chop(4); // without ".Dat"
    const QString chosen = chooseSaveName(proposed);
    if (chosen.isEmpty())
        return;
    try {
        WaitCursor wait;
        backup::snapshot(setConnection(), chosen + QStringLiteral(".Dat"));
    } catch (const backup::Error& e) {
        msg::info(QStringLiteral("备份数据库失败：") + e.text(), msg::kInfoCaption, this);
        return;
    }
    msg::info(QStringLiteral("备份完成！"), msg::kInfoCaption, this);
    accept();
}

void TF_AutoBf::CheckBox2Click()
{
    try {
        IniFile(apphome::sysSetupIni()).writeBool(backup::kSection, QStringLiteral("CheckBox2"), CheckBox2->isChecked());
    } catch (const std::exception& e) {
        msg::info(QStringLiteral("保存失败：") + QString::fromUtf8(e.what()), msg::kInfoCaption, this);
    }
}

// ---------------------------------------------------------------------------------------------

TF_Restore::TF_Restore(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Restore"));
    setWindowTitle(QStringLiteral("数据恢复"));

    auto* warning = named(new QLabel(QStringLiteral("注意：恢复后当前的数据将被备份文件中的数据替换，恢复完成后请重新启动软件。")), "Label2");
    warning->setWordWrap(true);
    AdvEdit1 = named(new QLineEdit, "AdvEdit1");
    SpeedButton1 = folderButton("SpeedButton1");
    Button1 = named(new QPushButton(QStringLiteral("开始恢复")), "Button1");

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("请选择恢复的文件：")));
    row->addWidget(AdvEdit1);
    row->addWidget(SpeedButton1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(warning);
    lay->addLayout(row);
    lay->addLayout(buttons);

    noDefaultButton(this);

    chooseFile = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("数据恢复"), QString(),
                                            QStringLiteral("数据备份文件 (*.Dat *.dat *.DAT *.zipx *.ZIPX)"));
    };

    connect(SpeedButton1, &QToolButton::clicked, this, &TF_Restore::SpeedButton1Click);
    connect(Button1, &QPushButton::clicked, this, &TF_Restore::Button1Click);
}

void TF_Restore::SpeedButton1Click()
{
    const QString file = chooseFile();
    if (!file.isEmpty())
        AdvEdit1->setText(file);
}

void TF_Restore::Button1Click()
{
    if (AdvEdit1->text().trimmed().isEmpty()) {
        msg::info(QStringLiteral("请选择恢复的文件！"), msg::kInfoCaption, this);
        return;
    }
    TDM* dm = DM();
    try {
        if (!dm)
            throw backup::Error(QStringLiteral("数据库没有连接。"));
        WaitCursor wait;
        backup::restore(*dm, AdvEdit1->text());
    } catch (const backup::Error& e) {
        msg::info(QStringLiteral("恢复数据库失败：") + e.text(), msg::kInfoCaption, this);
        reject();
        return;
    }
    msg::info(QStringLiteral("恢复完成，请重新启动软件，以免造成数据丢失！"), msg::kInfoCaption, this);
    try {
        dm->WriteLog(QStringLiteral("恢复数据库。") + AdvEdit1->text());
    } catch (const db::DbError& e) {
        msg::info(QStringLiteral("写入操作日志失败：") + e.text(), msg::kInfoCaption, this);
    }
    accept();
}
