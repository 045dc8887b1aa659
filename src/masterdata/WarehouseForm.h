#pragma once
// "仓库设置": the warehouses, added, renamed and deleted through a small inline panel.
#include <QDialog>

class QFrame;
class QLineEdit;
class QPushButton;
namespace grid {
class DataGrid;
}

class TF_Set_WareHouse : public QDialog {
    Q_OBJECT
public:
    explicit TF_Set_WareHouse(QWidget* parent = nullptr);

    grid::DataGrid* DBGridEh1;
    QPushButton* SpeedButton1; // "添加仓库"
    QPushButton* SpeedButton2; // "修改仓库"
    QPushButton* SpeedButton3; // "删除仓库"
    QPushButton* SpeedButton4; // "退出"
    QFrame* Panel1;            // the inline panel
    QLineEdit* AdvEdit1;       // "仓库名称："; Enter saves
    QPushButton* Button1;      // "保存"
    QPushButton* Button2;      // "退出": hides the panel

    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void Button1Click();
    bool renaming() const { return m_renaming; }

    // Reloads the operator's warehouses before the window goes.
    void done(int result) override;

private:
    void list();
    bool m_renaming = false;
    QString m_id; // rename: the warehouse being renamed
};
