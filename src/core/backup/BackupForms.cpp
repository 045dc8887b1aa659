/*
 * Dialogs for backing up the open account set, editing the timed backup's settings and restoring a
 * chosen file, with the functions that open them. They hold no backup logic: a click checks its
 * input, runs a call of the backup service inside waiting() and shows the outcome in a message
 * box. Service failures arrive as backup::Error and reach the handler given to waiting(). Settings
 * live in SysSetup.ini under backup::kSection; the exit prompt's switch is shared by two dialogs
 * and written on each click, while the timed settings wait for their save button.
 */
#include "core/backup/BackupForms.h"

#include "core/DataModule.h"
#include "core/Functions.h"
#include "core/backup/BackupError.h"
#include "core/backup/BackupService.h"
#include "core/backup/Mail.h"
#include "platform/AppHome.h"
#include "platform/Db.h"
#include "platform/FileChooser.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/forms/FormKit.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Without a data module the connection is looked up by name; the false argument keeps Qt from
// opening it, so a closed set is left for snapshot() to refuse.
QSqlDatabase setConnection() { return DM() ? DM()->ADOConnection1() : QSqlDatabase::database(TDM::kConnection, false); }

// "备份数据库失败：" with the reason.
auto backupFailed(QWidget* parent)
{
    return [parent](const QString& error) { msg::info(QStringLiteral("备份数据库失败：") + error, msg::kInfoCaption, parent); };
}

// The F_Bf CheckBox2 setting, shared by the backup dialog and the exit prompt.
void rememberExitPrompt(bool on, QWidget* parent)
{
    try {
        IniFile(apphome::sysSetupIni()).writeBool(backup::kSection, QStringLiteral("CheckBox2"), on);
    } catch (const std::exception& e) {
        msg::info(QStringLiteral("保存失败：") + QString::fromUtf8(e.what()), msg::kInfoCaption, parent);
    }
}

} // namespace

using namespace formkit;

namespace backup {

// Hands over factories, not dialogs: each lambda creates a fresh one for the parent it is given.
// The exit prompt is opened by offerBackupOnExit() instead.
void registerBackup(functions::Registry& registry)
{
    registry.registerForm(QStringLiteral("TF_Bf"), [](QWidget* parent) { return new TF_Bf(parent); });
    registry.registerForm(QStringLiteral("TF_Restore"), [](QWidget* parent) { return new TF_Restore(parent); });
}

// The dialog sits on the stack and exec() blocks until it closes, so it is gone before its parent
// could delete it as a child.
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

// A missing setting reads as false, so the prompt stays away until CheckBox2 has been ticked in
// TF_Bf. Nothing is returned: the caller cannot tell a finished backup from a dismissed prompt.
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

    AdvEdit1 = edit(this, QStringLiteral("AdvEdit1"));
    SpeedButton1 = toolButton(this, QStringLiteral("SpeedButton1"), QStringLiteral("…"));
    Button1 = button(this, QStringLiteral("Button1"), QStringLiteral("开始备份"));
    auto* nowBox = new QGroupBox(QStringLiteral("立即备份"), this);
    nowBox->setObjectName(QStringLiteral("GroupBox1"));
    Rows now(nowBox);
    now.add(QStringLiteral("请选择备份的路径："), AdvEdit1, SpeedButton1);
    now.under(buttonRow({Button1}));

    CheckBox1 = check(this, QStringLiteral("CheckBox1"), QStringLiteral("启用自动备份功能"));
    AdvEdit3 = edit(this, QStringLiteral("AdvEdit3"));
    AdvEdit3->setValidator(new QIntValidator(0, 999999, AdvEdit3));
    AdvEdit3->setMaximumWidth(80);
    AdvEdit2 = edit(this, QStringLiteral("AdvEdit2"));
    SpeedButton3 = toolButton(this, QStringLiteral("SpeedButton3"), QStringLiteral("…"));
    CheckBox3 = check(this, QStringLiteral("CheckBox3"), QStringLiteral("备份后上传备份文件至邮箱"));
    AdvEdit8 = edit(this, QStringLiteral("AdvEdit8"));
    SpeedButton4 = button(this, QStringLiteral("SpeedButton4"), kSave);
    SpeedButton2 = button(this, QStringLiteral("SpeedButton2"), QStringLiteral("保存并测试发送"));
    auto* timedBox = new QGroupBox(QStringLiteral("自动备份"), this);
    timedBox->setObjectName(QStringLiteral("GroupBox2"));
    Rows timed(timedBox);
    timed.across(CheckBox1);
    timed.across(row({new QLabel(QStringLiteral("每隔")), AdvEdit3, new QLabel(QStringLiteral("个小时备份一次"))}, {}));
    timed.add(QStringLiteral("请选择备份的路径："), AdvEdit2, SpeedButton3);
    timed.across(CheckBox3);
    timed.add(QStringLiteral("接收邮箱地址："), AdvEdit8);
    timed.under(new QLabel(QStringLiteral("多个收件人请用分号隔开。")));
    timed.across(buttonRow({SpeedButton4, SpeedButton2}));

    CheckBox2 = check(this, QStringLiteral("CheckBox2"), QStringLiteral("软件退出时提示备份"));
    Button2 = exitButton(this, QStringLiteral("Button2"));

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(nowBox);
    lay->addWidget(timedBox);
    lay->addLayout(row({CheckBox2}, {Button2}));

    // The stored values go in before the signals are connected. The boxes also use clicked, which
    // setChecked() does not emit, so filling the form cannot write the ini file back.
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
    // This box saves itself on a click; SpeedButton4Click() leaves its key alone.
    connect(CheckBox2, &QCheckBox::clicked, this, &TF_Bf::CheckBox2Click);
}

void TF_Bf::SpeedButton1Click()
{
    const QString dir = files::folder(this, QStringLiteral("选择备份的路径"), AdvEdit1->text().trimmed());
    if (!dir.isEmpty())
        AdvEdit1->setText(dir);
}

void TF_Bf::SpeedButton3Click()
{
    const QString dir = files::folder(this, QStringLiteral("选择备份的路径"));
    if (!dir.isEmpty())
        AdvEdit2->setText(dir);
}

void TF_Bf::Button1Click()
{
    if (AdvEdit1->text().trimmed().isEmpty()) {
        msg::info(QStringLiteral("请选择备份的路径！"), msg::kInfoCaption, this);
        return;
    }
    // waiting() gives false after a backup::Error, and the dialog then stays open so that another
    // folder can be tried. The text is passed untrimmed because backupTarget() trims it.
    if (!waiting<backup::Error>([this] { backup::backupToFolder(setConnection(), AdvEdit1->text()); }, backupFailed(this)))
        return;
    msg::info(QStringLiteral("备份完成！"), msg::kInfoCaption, this);
    accept();
}

// Writes the keys one after another in one try block, so an exception skips the rest. The bool
// lets SpeedButton2Click() stop when the settings were not stored.
bool TF_Bf::SpeedButton4Click()
{
    try {
        IniFile ini(apphome::sysSetupIni());
        ini.writeBool(backup::kSection, QStringLiteral("CheckBox1"), CheckBox1->isChecked());
        ini.writeString(backup::kSection, QStringLiteral("AdvEdit2"), AdvEdit2->text());
        // toInt() returns 0 for text it cannot read, so an emptied field is stored as 0 hours,
        // while "12" is stored as 12.
        ini.writeInt(backup::kSection, QStringLiteral("AdvEdit3"), AdvEdit3->text().trimmed().toInt());
        ini.writeBool(backup::kSection, QStringLiteral("CheckBox3"), CheckBox3->isChecked());
        // With the box clear the address key is not written, so recipients saved earlier stay in
        // the ini file and are not replaced by the field's text.
        if (CheckBox3->isChecked())
            ini.writeString(backup::kSection, QStringLiteral("AdvEdit8"), AdvEdit8->text());
    } catch (const std::exception& e) {
        msg::info(QStringLiteral("保存失败：") + QString::fromUtf8(e.what()), msg::kInfoCaption, this);
        return false;
    }
    msg::info(QStringLiteral("保存成功！"), msg::kInfoCaption, this);
    return true;
}

// Saves, backs up, then mails; a failed save or backup ends the chain. The settings stay stored
// even when a later step fails, because they are written first.
void TF_Bf::SpeedButton2Click()
{
    if (!SpeedButton4Click())
        return;
    if (AdvEdit2->text().trimmed().isEmpty()) {
        msg::info(QStringLiteral("请选择备份的路径！"), msg::kInfoCaption, this);
        return;
    }
    QString file;
    if (!waiting<backup::Error>([&] { file = backup::backupToFolder(setConnection(), AdvEdit2->text()); }, backupFailed(this)))
        return;
    // The report outlives this dialog: a failure found after it closed is still shown.
    const QString notStarted = mail::startMailedBackup(AdvEdit8->text(), file, qApp, [](bool ok, const QString& error) {
        // Success is silent here, and no parent is passed since the dialog may be gone by then.
        // With qApp as the context the report runs on the application's thread.
        if (!ok)
            msg::info(QStringLiteral("邮件发送失败：") + error);
    });
    if (!notStarted.isEmpty()) {
        msg::info(QStringLiteral("邮件发送失败：") + notStarted, msg::kInfoCaption, this);
        return;
    }
    msg::info(QStringLiteral("邮件已经发送，请稍后查看邮箱！"), msg::kInfoCaption, this);
}

void TF_Bf::CheckBox2Click() { rememberExitPrompt(CheckBox2->isChecked(), this); }

// ---------------------------------------------------------------------------------------------

TF_AutoBf::TF_AutoBf(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_AutoBf"));
    setWindowTitle(QStringLiteral("备份数据"));

    auto* hintBox = new QGroupBox(QStringLiteral("备份提示"), this);
    hintBox->setObjectName(QStringLiteral("GroupBox1"));
    auto* hintLay = new QVBoxLayout(hintBox);
    auto* hint = label(hintBox, QStringLiteral("Label1"), QStringLiteral("为了防止数据丢失，建议您在退出软件前备份数据。"));
    hint->setWordWrap(true);
    hintLay->addWidget(hint);

    CheckBox2 = check(this, QStringLiteral("CheckBox2"), QStringLiteral("软件退出时显示该窗口"));
    // offerBackupOnExit() opens this dialog when the stored switch is on, so the tick mirrors the
    // ini file without reading it. Clearing it is written at once by CheckBox2Click().
    CheckBox2->setChecked(true);
    SpeedButton1 = button(this, QStringLiteral("SpeedButton1"), QStringLiteral("备份"));
    SpeedButton2 = exitButton(this, QStringLiteral("SpeedButton2"), kExit);

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(hintBox);
    lay->addLayout(row({CheckBox2}, {SpeedButton1, SpeedButton2}));

    connect(CheckBox2, &QCheckBox::clicked, this, &TF_AutoBf::CheckBox2Click);
    connect(SpeedButton1, &QPushButton::clicked, this, &TF_AutoBf::SpeedButton1Click);
}

void TF_AutoBf::SpeedButton1Click()
{
    QString proposed = backup::backupName(QDateTime::currentDateTime());
    proposed.chop(4); // without ".Dat"
    const QString chosen = files::saveFile(this, QStringLiteral("备份数据"), QStringLiteral("数据备份文件 (*.Dat)"), proposed);
    if (chosen.isEmpty())
        return;
    // snapshot() is called directly because the operator picked a full name and not a folder;
    // "/data/x" is written as "/data/x.Dat". A failure keeps the prompt open for another try.
    if (!waiting<backup::Error>([&] { backup::snapshot(setConnection(), chosen + QStringLiteral(".Dat")); }, backupFailed(this)))
        return;
    msg::info(QStringLiteral("备份完成！"), msg::kInfoCaption, this);
    accept();
}

void TF_AutoBf::CheckBox2Click() { rememberExitPrompt(CheckBox2->isChecked(), this); }

// ---------------------------------------------------------------------------------------------

TF_Restore::TF_Restore(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Restore"));
    setWindowTitle(QStringLiteral("数据恢复"));

    auto* warning = label(this, QStringLiteral("Label2"), QStringLiteral("注意：恢复后当前的数据将被备份文件中的数据替换，恢复完成后请重新启动软件。"));
    warning->setWordWrap(true);
    AdvEdit1 = edit(this, QStringLiteral("AdvEdit1"));
    SpeedButton1 = toolButton(this, QStringLiteral("SpeedButton1"), QStringLiteral("…"));
    Button1 = button(this, QStringLiteral("Button1"), QStringLiteral("开始恢复"));

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(warning);
    lay->addLayout(row({new QLabel(QStringLiteral("请选择恢复的文件：")), AdvEdit1, SpeedButton1}, {}));
    lay->addLayout(buttonRow({Button1}));

    connect(SpeedButton1, &QToolButton::clicked, this, &TF_Restore::SpeedButton1Click);
    connect(Button1, &QPushButton::clicked, this, &TF_Restore::Button1Click);
}

void TF_Restore::SpeedButton1Click()
{
    // Each spelling is listed since file filters can be case-sensitive. restore() goes by the
    // ending: .zipx is unpacked, other names are copied as a database.
    const QString file = files::openFile(this, QStringLiteral("数据恢复"),
                                         QStringLiteral("数据备份文件 (*.Dat *.dat *.DAT *.zipx *.ZIPX)"));
    if (!file.isEmpty())
        AdvEdit1->setText(file);
}

void TF_Restore::Button1Click()
{
    if (AdvEdit1->text().trimmed().isEmpty()) {
        msg::info(QStringLiteral("请选择恢复的文件！"), msg::kInfoCaption, this);
        return;
    }
    // dm is tested inside the work lambda, so a missing data module takes the same route as other
    // restore failures. Once waiting() has returned true dm cannot be null, and WriteLog() below
    // relies on that.
    TDM* dm = DM();
    const bool restored = waiting<backup::Error>(
        [&] {
            if (!dm)
                throw backup::Error(QStringLiteral("数据库没有连接。"));
            backup::restore(*dm, AdvEdit1->text());
        },
        [this](const QString& error) { msg::info(QStringLiteral("恢复数据库失败：") + error, msg::kInfoCaption, this); });
    // Unlike a failed backup, a failed restore closes the dialog; the handler has already shown
    // the reason.
    if (!restored) {
        reject();
        return;
    }
    msg::info(QStringLiteral("恢复完成，请重新启动软件，以免造成数据丢失！"), msg::kInfoCaption, this);
    // The entry is logged once the set has been replaced, which a log failure cannot undo; so that
    // failure is reported and the dialog still ends as accepted.
    try {
        dm->WriteLog(QStringLiteral("恢复数据库。") + AdvEdit1->text());
    } catch (const db::DbError& e) {
        msg::info(QStringLiteral("写入操作日志失败：") + e.text(), msg::kInfoCaption, this);
    }
    accept();
}
