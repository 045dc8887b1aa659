#pragma once
// Dialogs of the account sets: chooser, new-set wizard, management list and its edit dialog,
// reconnect, and the schema-upgrade dialog.
#include "core/AccountSets.h"

#include <QDialog>

class TDM;

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QToolButton;

// Chooser "选择账套". Tag 0 at start-up (cancel ends the program), 1 when switching.
class TF_Account : public QDialog {
    Q_OBJECT
public:
    explicit TF_Account(QWidget* parent = nullptr);
    void setTag(int tag) { m_tag = tag; }
    int tag() const { return m_tag; }
    void fill(const QList<accountsets::SetRow>& rows);
    QString chosenPath() const;
    QString chosenName() const;
    // Esc, or a failed deletion: the caller ends the program.
    bool mustEndProgram() const { return m_endProgram; }
    QTableWidget* grid() const { return AdvStringGrid1; }

    void confirm();   // Button1
    void addSet();    // Button3
    void deleteSet(); // Button4

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void appendRow(const QString& name, const QString& rq, const QString& path);

    QTableWidget* AdvStringGrid1;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* Button4;
    int m_tag = 0;
    bool m_endProgram = false;
};

// Wizard "新增账套". Tag 0 from the chooser, 1 from the management list.
class TF_AccountAdd : public QDialog {
    Q_OBJECT
public:
    explicit TF_AccountAdd(QWidget* parent = nullptr);
    void setTag(int tag) { m_tag = tag; }
    // The row registered by "完成".
    const accountsets::SetRow& created() const { return m_created; }

    QLineEdit *AdvEdit1, *AdvEdit2, *AdvEdit3, *AdvEdit4, *AdvEdit5;
    QCheckBox *CheckBox1, *CheckBox2, *CheckBox4, *CheckBox5, *CheckBox8;
    QStackedWidget* Notebook1;
    QPushButton *Button1, *Button3, *Button5, *Button6;

    void nextFromFirst();  // Button1
    void nextFromSecond(); // Button3
    void finish();         // Button6

private:
    QWidget* Panel7;
    QSize m_sizeWithoutHelp; // the wizard's size before its help showed
    QLabel *Label8, *Label9, *Label11;
    int m_tag = 0;
    accountsets::SetRow m_created;
};

// Management list "账套管理".
class TF_Set_Account : public QDialog {
    Q_OBJECT
public:
    explicit TF_Set_Account(QWidget* parent = nullptr);
    void reload(int selectId = -1);
    QTableWidget* grid() const { return DBGridEh3; }

    void addSet();    // SpeedButton5
    void editSet();   // SpeedButton7
    void deleteSet(); // SpeedButton8

private:
    QList<accountsets::SetRow> m_rows;
    QTableWidget* DBGridEh3;
};

// Edit dialog "修改账套信息"; Tag holds the registry id.
class TF_Set_Account_Access : public QDialog {
    Q_OBJECT
public:
    explicit TF_Set_Account_Access(QWidget* parent = nullptr);
    void load(const accountsets::SetRow& row);
    void save(); // Button1

    QLabel* Label4;
    QLineEdit* AdvEdit1;
    QLineEdit* AdvEdit2;
    QCheckBox* CheckBox8;

private:
    int m_tag = 0;
};

// Reconnect dialog "连接数据库".
class TF_LinkData : public QDialog {
    Q_OBJECT
public:
    explicit TF_LinkData(QWidget* parent = nullptr);
    void connectAgain(); // Button1
};

// Dialog "升级数据库": runs every upgrade step again.
class TF_SET_UpdateDB : public QDialog {
    Q_OBJECT
public:
    explicit TF_SET_UpdateDB(QWidget* parent = nullptr);
    void runUpgrade(); // Button1
};

namespace accountsets {

enum class SwitchFrom { StatusBar, SettingsPanel };

// The switch sequence of the status bar and the settings panel. Ends the program where the
// chooser or the connection says so.
void switchFromUi(SwitchFrom from, QWidget* parent = nullptr);

// Gives the data module's start-up road its message boxes and the chooser TF_Account.
void installStartupUi(TDM& dm);

} // namespace accountsets
