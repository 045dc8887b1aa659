#pragma once
// The stock query windows: TF_KC_Stock ("库存综合查询", three tabs: stock per part with the
// average-cost adjustment, the per-warehouse pivot, the period movement summary), the movement
// report TF_kc_jxcbdqk ("进销存变动情况"), the stock distribution report TF_kc_kcfbqk
// ("库存分布情况", a table or a pie, and the pivot), and the two modal drill-downs of one part:
// TF_KC_MX ("商品明细", its movements) and TF_KC_FB ("商品分布", its stock and sales).
#include "docservices/reports/QueryWindow.h"
#include "inventory/PeriodMovement.h"
#include "inventory/StockQuery.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableWidget;
class QTabWidget;
class QToolButton;
namespace charts {
class PieChart;
}
namespace grid {
class DataGrid;
class RowsModel;
}
namespace reportkit {
class DateRangeBar;
}
namespace reports {
class PartTypeFilter;
}

namespace inventory {

// The pivot on a grid: the part's four columns, five per warehouse, then the totals.
void showPivot(grid::DataGrid* grid, grid::RowsModel* rows, const StockPivot& pivot, const QStringList& warehouseIds);
// The period movement on a grid, with the summary's or the report's fields and captions.
void setPeriodColumns(grid::DataGrid* grid, grid::RowsModel* rows, bool report);
void showPeriodRows(grid::RowsModel* rows, const QList<StockBDRow>& data, bool report);

} // namespace inventory

class TF_KC_MX : public QDialog {
    Q_OBJECT
public:
    explicit TF_KC_MX(QWidget* parent = nullptr);
    QString P_ID; // the part, set before the first query
    reportkit::DateRangeBar* dates;
    QComboBox* AdvComboBox1; // "仓库名称："
    QComboBox* AdvComboBox2; // "单据类型："
    QPushButton* BitBtn1;    // "查询"
    QLabel* Label6;          // part name
    QLabel* Label8;          // quantity text
    QToolButton* SpeedButton10;
    QToolButton* SpeedButton12;
    QToolButton* SpeedButton11; // "查看单据"
    QToolButton* SpeedButton13;
    grid::DataGrid* DBGridEh1;

    // Selects the warehouse by name ("所有仓库" or unknown: the first entry).
    void setWarehouse(const QString& name);
    void setPart(const QString& id, const QString& name, const QString& quantity);
    void query();
    void viewDocument();
    // The print's two title lines: "库存明细查询" and "配件编码：" + the part.
    QStringList printTitles() const;

protected:
    // Closing keeps the grid's layout in "Grid.ini" under the form's name.
    void done(int result) override;

private:
    void warehouseChanged();
};

class TF_KC_FB : public QDialog {
    Q_OBJECT
public:
    explicit TF_KC_FB(QWidget* parent = nullptr);
    QString P_ID;
    QLabel* Label2; // part name
    grid::DataGrid* DBGridEh1;
    QTableWidget* StringGrid1; // "统计信息", 11 rows
    void setPart(const QString& id, const QString& name);
    void fill();
};

class TF_KC_Stock : public reports::QueryWindow {
    Q_OBJECT
public:
    explicit TF_KC_Stock(QWidget* parent = nullptr);
    QTabWidget* PageControl1;
    // Tab 1
    QComboBox* AdvComboBox1;
    reports::PartTypeFilter* types;
    QLineEdit* AdvEdit1;
    QPushButton* BitBtn1;
    QCheckBox* CheckBox1; // "隐藏0库存商品"
    QCheckBox* CheckBox2; // "显示领料未结算库存"
    grid::DataGrid* DBGridEh1;
    // Tab 2
    QComboBox* AdvComboBox2;
    QLineEdit* AdvEdit2;
    QPushButton* BitBtn2;
    grid::DataGrid* DBGridEh2;
    // Tab 3
    reportkit::DateRangeBar* dates;
    QComboBox* AdvComboBox3;
    QLineEdit* AdvEdit3;
    QPushButton* BitBtn3;
    grid::DataGrid* DBGridEh3;
    // Tools
    QToolButton* SpeedButton10; // "导出"
    QToolButton* SpeedButton12; // "打印"
    QToolButton* SpeedButton1;  // "商品分布"
    QToolButton* SpeedButton2;  // "查看明细"
    QToolButton* SpeedButton3;  // "调整均价"
    QToolButton* SpeedButton13; // "退出"

    void queryStock();
    void queryPivot();
    void queryMovement();
    void adjustCost();
    void showDetail();
    void showDistribution();
    // "导出" and "打印" of the shown tab, each after the right U_Other 4.
    void exportChecked();
    void printChecked();
    // The first grid's "Grid.ini" section: the window's name followed by the operator's.
    QString stockLayoutSection() const;

private:
    QString warehouseOf(int tab) const;
    grid::RowsModel* m_pivotRows;
    grid::RowsModel* m_movementRows;
    QStringList m_warehouseIds;
};

class TF_kc_jxcbdqk : public reports::QueryWindow {
    Q_OBJECT
public:
    explicit TF_kc_jxcbdqk(QWidget* parent = nullptr);
    reportkit::DateRangeBar* dates;
    QComboBox* AdvComboBox1;
    QLineEdit* AdvEdit1;
    QPushButton* BitBtn1;
    QToolButton* SpeedButton10;
    QToolButton* SpeedButton12;
    QToolButton* SpeedButton11; // "查看明细"
    QToolButton* SpeedButton13;
    grid::DataGrid* DBGridEh1;
    void query();
    void showDetail();

private:
    grid::RowsModel* m_rows;
};

class TF_kc_kcfbqk : public reports::QueryWindow {
    Q_OBJECT
public:
    explicit TF_kc_kcfbqk(QWidget* parent = nullptr);
    QTabWidget* PageControl1;
    QComboBox* AdvComboBox1; // tab 1 warehouse
    QPushButton* BitBtn1;
    QRadioButton* RadioButton1; // "表格显示"
    QRadioButton* RadioButton2; // "图表显示"
    QRadioButton* RadioButton3; // "按库存数量显示"
    QRadioButton* RadioButton4; // "按成本总值显示"
    QRadioButton* RadioButton5; // "按销售总值显示"
    QStackedWidget* views;
    grid::DataGrid* DBGridEh1;
    charts::PieChart* Chart1;
    QComboBox* AdvComboBox2; // tab 2 warehouse
    QLineEdit* AdvEdit1;
    QPushButton* BitBtn2;
    grid::DataGrid* DBGridEh2;
    void querySummary();
    void queryPivot();
    void drawChart();

private:
    grid::RowsModel* m_summaryRows;
    grid::RowsModel* m_pivotRows;
    QStringList m_warehouseIds;
};
