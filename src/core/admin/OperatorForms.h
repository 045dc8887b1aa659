#pragma once
// "操作员设置" with its add/modify dialog, the rights dialog and the own-password dialog.
#include <QDialog>
#include <array>

class QGroupBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QToolButton;
class QTreeWidget;
namespace grid {
class DataGrid;
}

// The operator list.
class TF_Set_Use : public QDialog {
    Q_OBJECT
public:
    explicit TF_Set_Use(QWidget* parent = nullptr);

    grid::DataGrid* DBGridEh1;
    QPushButton* SpeedButton5;  // 添加
    QPushButton* SpeedButton7;  // 修改
    QPushButton* SpeedButton8;  // 删除
    QPushButton* SpeedButton13; // 授权
    QPushButton* SpeedButton1;  // 退出

    // Reloads the list; the cursor goes to the row of id when given.
    void reopen(const QString& id = {});
    void SpeedButton5Click();
    void SpeedButton7Click();
    void SpeedButton8Click();
    void SpeedButton13Click();
};

// "添加操作员" / "修改操作员".
class TF_Set_UseAdd : public QDialog {
    Q_OBJECT
public:
    explicit TF_Set_UseAdd(QWidget* parent = nullptr);

    QString OperatorId; // empty: a new operator
    QString OldName;

    QLineEdit* AdvEdit1;
    QLineEdit* AdvEdit2;
    QLineEdit* AdvEdit3;
    QListWidget* CheckListBox1;
    QPushButton* Button1;
    QPushButton* Button2;

    // Ticks each listed warehouse found in names; every one when names is empty.
    void tickWarehouses(const QStringList& names);
    void Button1Click();
};

// "操作员授权".
class TF_Set_Use_qx : public QDialog {
    Q_OBJECT
public:
    explicit TF_Set_Use_qx(QWidget* parent = nullptr);

    QString OperatorId;

    QGroupBox* RzGroupBox1;
    QTreeWidget* RzCheckTree1;
    QPushButton* Button1;
    QPushButton* Button2;
    QToolButton* RzMenuButton1;
    QMenu* PopupMenu1;

    void fillTree(const std::array<QString, 7>& rights);
    std::array<QString, 7> treeRights() const;
    // One item per other operator; choosing one fills the tree from his rights.
    void fillCopyMenu();
    void Button1Click();
};

// "修改当前操作员密码".
class TF_ChangePassword : public QDialog {
    Q_OBJECT
public:
    explicit TF_ChangePassword(QWidget* parent = nullptr);

    QLineEdit* AdvEdit1;
    QLineEdit* AdvEdit2;
    QLineEdit* AdvEdit3;
    QLineEdit* AdvEdit4;
    QPushButton* Button1;
    QPushButton* Button2;

    void Button1Click();
};
