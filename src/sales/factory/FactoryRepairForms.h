#pragma once
// "配件返厂维修" (TF_fcwx): registering parts sent back to the factory and the record list; and
// "修改信息" (TF_fcwx_xg), which edits one record and sets its state.
#include <QDialog>

class QDateEdit;
class QComboBox;
class QFrame;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
namespace grid {
class DataGrid;
class RowsModel;
}
namespace reportkit {
class DateRangeBar;
}
namespace functions {
class Registry;
}

// The customer and part boxes both windows show.
struct RepairBoxes {
    QLineEdit* AdvEdit1;  // 客户名称
    QLineEdit* AdvEdit2;  // 联系人
    QLineEdit* AdvEdit3;  // 联系电话
    QLineEdit* AdvEdit4;  // 配件编号
    QLineEdit* AdvEdit9;  // 配件名称
    QLineEdit* AdvEdit10; // 单位
    QLineEdit* AdvEdit11; // 配件规格
    QLineEdit* AdvEdit12; // 品牌
    QLineEdit* AdvEdit13; // 产地
    QDateEdit* DateTimePicker1; // 返厂日期
    QLineEdit* AdvEdit8;  // 维修时间 (days)
    QPlainTextEdit* Memo1; // 维修说明
};

class TF_fcwx : public QDialog, public RepairBoxes {
    Q_OBJECT
public:
    explicit TF_fcwx(QWidget* parent = nullptr);

    QTabWidget* PageControl1;
    QPushButton* BitBtn3;  // "查找客户"
    QToolButton* SpeedButton2; // the part code's find button
    QPushButton* BitBtn1;  // "保存(F5)"
    QPushButton* BitBtn2;  // "退出(Esc)"
    // The part chooser.
    QFrame* Panel1;
    QTabWidget* PageControl2;
    grid::DataGrid* DBGridEh1; // 该客户消费过的配件
    grid::DataGrid* DBGridEh2; // 所有配件信息
    QPushButton* BitBtn4;      // "选中"
    QPushButton* BitBtn5;      // "退出"
    // The record list.
    reportkit::DateRangeBar* dates; // DateTimePicker7, DateTimePicker8, "更多查询"
    QComboBox* AdvComboBox10;  // 客户名称
    QLineEdit* AdvEdit5;       // 配件名称
    QPushButton* BitBtn6;      // "查询"
    QToolButton* SpeedButton10; // "导出"
    QToolButton* SpeedButton12; // "打印"
    QToolButton* SpeedButton13; // "退出"
    QToolButton* SpeedButton14; // "修改"
    grid::DataGrid* DBGridEh3;

    void findCustomer();
    // Shows the chooser (first page, focus in its grid) or reruns its lists.
    void openChooser();
    void runChooser();
    // Takes the current row of the chooser's showing page.
    void takePart();
    void closeChooser();
    // "保存(F5)": false when refused or failed.
    bool save();
    void query();
    // "修改": the edit dialog on the current record.
    void modify();
    void exportRecords();
    void printRecords();

protected:
    void done(int r) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clearEntry();
    grid::RowsModel* m_records;
};

class TF_fcwx_xg : public QDialog, public RepairBoxes {
    Q_OBJECT
public:
    explicit TF_fcwx_xg(QWidget* parent = nullptr);

    qint64 RecordId = 0;
    QRadioButton* RadioButton1; // "正在维修"
    QRadioButton* RadioButton2; // "维修完成"
    QPushButton* BitBtn1;       // "保存(F5)"
    QPushButton* BitBtn2;       // "退出(Esc)"

    // Updates the record and closes with OK; a failure shows and keeps the dialog open.
    bool save();

protected:
    void showEvent(QShowEvent* event) override;
};

namespace factory {
void registerFactoryRepairs(functions::Registry& registry);
}
