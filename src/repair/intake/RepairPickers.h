#pragma once
// The modal pickers of the repair forms: TF_SelectItems "选择维修项目" collects labour lines
// (the lines live in a LabourLines model; the caller sets DiscountRate and, for an operator who
// may not change labour prices, the price lock, runs SpeedButton6Click and shows it), and
// TF_SelectYG "选择员工" chooses one employee (Tag 1: repair staff only).
#include "repair/intake/LabourLines.h"

#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
namespace grid {
class DataGrid;
class RowsModel;
}
namespace widgets {
class FixedEdit;
}

class TF_SelectItems : public QDialog {
    Q_OBJECT
public:
    explicit TF_SelectItems(QWidget* parent = nullptr);
    ~TF_SelectItems() override;

    // Proposed for every picked line; callers pass the customer's labour rate.
    money::Money DiscountRate = money::Money::fromInt(1);
    // The price lock: fee and rate can be changed neither in the panel nor in the chosen lines.
    void setPriceLock(bool locked);
    bool priceLocked() const { return m_locked; }

    QLineEdit* AdvEdit1;        // search text
    QPushButton* SpeedButton6;  // "查询"
    QPushButton* SpeedButton1;  // "选中"
    QPushButton* SpeedButton2;  // "新增"
    QPushButton* SpeedButton7;  // "保存"
    QPushButton* SpeedButton3;  // "退出"
    grid::DataGrid* DBGridEh1;  // the items
    QTabWidget* PageControl1;
    grid::DataGrid* DBGridEh2;  // the chosen lines (typed over; the column chooser, title sort, find)
    // The line panel.
    QFrame* Panel1;
    widgets::FixedEdit* AdvEdit2; // hours, 2 decimals
    widgets::FixedEdit* AdvEdit3; // fee per hour, 2 decimals
    widgets::FixedEdit* AdvEdit4; // discount rate, 3 decimals
    QLineEdit* AdvEdit5;          // amount, read only
    QPushButton* SpeedButton4;    // "确定"
    QPushButton* SpeedButton5;    // "取消"

    // The chosen lines (the caller's result after Accepted): in picking order, or in the order the
    // chosen-lines grid was sorted into when saved.
    const repairintake::LabourLines& ClientDataSet1() const { return m_lines; }

    void SpeedButton6Click(); // search
    void pick();              // "选中": the panel for the current item
    void confirmPanel();      // "确定"
    void hidePanel();
    void save();              // "保存"
    void newItem();           // "新增"
    void deleteLine();        // "删除该项目"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int r) override;

private:
    void recompute();
    void holdRate();
    void reloadLines();
    void lineTyped(int line, const QString& field, const QString& text);
    repairintake::LabourLines m_lines;
    grid::RowsModel* m_lineRows;
    QVariantMap m_item; // the list row the panel was opened for
    bool m_locked = false;
};

class TF_SelectYG : public QDialog {
    Q_OBJECT
public:
    explicit TF_SelectYG(QWidget* parent = nullptr);

    int Tag = 0; // 1: repair staff only

    QLineEdit* AdvEdit1;
    QPushButton* SpeedButton6; // "查询"
    QPushButton* SpeedButton1; // "选中"
    QPushButton* SpeedButton2; // "新增"
    QPushButton* SpeedButton4; // "修改"
    QPushButton* SpeedButton3; // "退出"
    grid::DataGrid* DBGridEh1;

    // The chosen employee's column (Personnel_Name, Personnel_id, …).
    QVariant value(const QString& field) const;

    void SpeedButton6Click(); // search; keepCode stays current when listed
    void choose();            // "选中"
    void addEmployee();       // "新增"
    void modifyEmployee();    // "修改"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void search(const QString& keepCode);
};
