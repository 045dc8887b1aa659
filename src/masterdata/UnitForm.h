#pragma once
// "编辑信息": the part editor's four lookup lists (units, types, brands, shelf
// places), one page each, with adding, renaming and deleting of their entries.
#include <QDialog>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
namespace grid {
class DataGrid;
}

class TF_Unit : public QDialog {
    Q_OBJECT
public:
    explicit TF_Unit(QWidget* parent = nullptr);

    QTabWidget* PageControl1;
    grid::DataGrid* DBGridEh[4]; // DBGridEh1 to DBGridEh4, one per page
    QPushButton* BitBtn1;        // "添加"
    QPushButton* BitBtn2;        // "修改"
    QPushButton* BitBtn3;        // "删除"
    QPushButton* BitBtn4;        // "退出"
    QFrame* Panel1;
    QLabel* Label1;
    QLineEdit* AdvEdit1;
    QPushButton* SpeedButton1;   // "保存"
    QPushButton* SpeedButton2;   // "取消"
    // The opener's drop-down list of each page; this dialog keeps them in step. May be null.
    QComboBox* EditorLists[4] = {};

    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void SpeedButton1Click();

private:
    void reopen(int page);
    grid::DataGrid* current() const;
    QString currentValue() const;
    bool m_adding = true;
};
