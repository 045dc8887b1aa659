#pragma once
// The backup dialog TF_Bf, the exit prompt TF_AutoBf, the restore dialog TF_Restore, and the
// calls the main window makes to open them.
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace functions {
class Registry;
}

namespace backup {

// SysSetup.ini section of the backup settings.
inline const QString kSection = QStringLiteral("F_Bf");

// Registers the modal forms "TF_Bf" and "TF_Restore" (the registry tests their rights).
void registerBackup(functions::Registry& registry);

// Main menu "数据备份" (MenuItem12) and the settings panel's buttons, after the caller granted
// U_Setup 17: shows TF_Bf modally.
void showBackupDialog(QWidget* parent = nullptr);
// Main menu "数据恢复" (N57) and the settings panel's buttons, after the caller granted
// U_Setup 18: shows TF_Restore modally.
void showRestoreDialog(QWidget* parent = nullptr);
// The main window's close, after "是否要退出该系统?" was answered Yes: shows TF_AutoBf modally
// when F_Bf CheckBox2 is set; otherwise does nothing.
void offerBackupOnExit(QWidget* parent = nullptr);

} // namespace backup

// "数据备份": a backup now, the timed backup's settings, its mailing and the exit prompt.
class TF_Bf : public QDialog {
    Q_OBJECT
public:
    explicit TF_Bf(QWidget* parent = nullptr);

    void SpeedButton1Click(); // folder of a backup now
    void SpeedButton3Click(); // folder of the timed backup
    void Button1Click();      // "开始备份"
    bool SpeedButton4Click(); // "保存"; false when the settings could not be written
    void SpeedButton2Click(); // "保存并测试发送"
    void CheckBox2Click();

    QLineEdit* AdvEdit1; // folder of a backup now (not stored)
    QLineEdit* AdvEdit2; // folder of the timed backup
    QLineEdit* AdvEdit3; // hours between timed backups
    QLineEdit* AdvEdit8; // recipients
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QCheckBox* CheckBox3;
    QToolButton* SpeedButton1;
    QToolButton* SpeedButton3;
    QPushButton* SpeedButton4;
    QPushButton* SpeedButton2;
    QPushButton* Button1;
    QPushButton* Button2;
};

// "备份数据", offered when the program closes.
class TF_AutoBf : public QDialog {
    Q_OBJECT
public:
    explicit TF_AutoBf(QWidget* parent = nullptr);

    void SpeedButton1Click(); // "备份"
    void CheckBox2Click();

    QCheckBox* CheckBox2;
    QPushButton* SpeedButton1;
    QPushButton* SpeedButton2;
};

// "数据恢复".
class TF_Restore : public QDialog {
    Q_OBJECT
public:
    explicit TF_Restore(QWidget* parent = nullptr);

    void SpeedButton1Click();
    void Button1Click(); // "开始恢复"

    QLineEdit* AdvEdit1;
    QToolButton* SpeedButton1;
    QPushButton* Button1;
};
