#pragma once
// The business statement TF_Money_Jyqk with its detail TF_Money_Mx, and the daily and monthly
// business report TF_yybb. They only read; the sums are the services'.
#include "cashflow/BusinessReport.h"
#include "cashflow/BusinessStatement.h"
#include "cashflow/CashFlowForms.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;
class QTreeWidget;

namespace cashflow {

// The detail window's body: the records behind a line in a month.
class StatementDetail : public reports::QueryWindow {
    Q_OBJECT
public:
    StatementDetail(int line, const QString& month, QWidget* parent);
    QLabel* Label2; // the month
    QLabel* Label4; // the line's name
    QToolButton* SpeedButton10; // 导出
    QToolButton* SpeedButton12; // 打印
    QToolButton* SpeedButton13; // 退出
    QToolButton* SpeedButton3;  // 查看单据
    grid::DataGrid* DBGridEh1;
};

} // namespace cashflow

class TF_Money_Mx : public cashflow::QueryDialog {
    Q_OBJECT
public:
    TF_Money_Mx(int line, const QString& month, QWidget* parent = nullptr);
    cashflow::StatementDetail* body;
};

class TF_Money_Jyqk : public QDialog {
    Q_OBJECT
public:
    explicit TF_Money_Jyqk(QWidget* parent = nullptr);
    QDateEdit* DateTimePicker1; // "查询月份："
    QPushButton* BitBtn1;       // "查询"
    QToolButton* SpeedButton1;  // 导出
    QToolButton* SpeedButton2;  // 打印
    QToolButton* SpeedButton3;  // 退出
    QToolButton* SpeedButton4;  // 查看明细
    QTreeWidget* RzTreeView1;

    QString month() const;
    void query();
    void exportText();
    void print();
    void showDetail();

private:
    cashflow::StatementFigures m_allTime{};
    cashflow::StatementFigures m_month{};
};

class TF_yybb : public reports::QueryWindow {
    Q_OBJECT
public:
    explicit TF_yybb(QWidget* parent = nullptr);
    QTabWidget* PageControl1;
    reportkit::DateRangeBar* dayDates;   // DateTimePicker1, DateTimePicker2
    QComboBox* AdvComboBox1;             // daily warehouse
    QPushButton* BitBtn1;
    reportkit::DateRangeBar* monthDates; // DateTimePicker3, DateTimePicker4
    QComboBox* AdvComboBox2;             // monthly warehouse
    QPushButton* BitBtn2;
    QToolButton* SpeedButton10; // 导出
    QToolButton* SpeedButton12; // 打印
    QToolButton* SpeedButton13; // 退出
    QToolButton* SpeedButton3;  // 查看明细
    grid::DataGrid* DBGridEh1;  // daily
    grid::DataGrid* DBGridEh2;  // monthly
    bool monthly() const;
    QComboBox* warehouseBox() const;
    void exportChecked();
    void printChecked();
    void showSummary();

private:
    // What "查询" takes: both tabs' pickers and warehouse as they stand; each tab reads its own
    // of its last query.
    struct Filters {
        cashflow::ReportFilter day, month;
    };
    Filters filtersShown() const;
    cashflow::ReportFilter kept(bool month) const;
};
