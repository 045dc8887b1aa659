#pragma once
// The stocktake window TF_KcPd ("库存盘点": the sheet being counted, and the posted lines) and the
// dialogs that start or reopen its sheet: TF_kcpd_kpdd (an empty sheet), TF_PdNew (a sheet from a
// warehouse's stock) and TF_OpenPD (reopen or delete an open sheet). The sheets and their posting
// are inventory::stocktake; the window holds only which sheet is current.
#include "docservices/reports/QueryWindow.h"
#include "inventory/Stocktake.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QToolButton;
namespace grid {
class DataGrid;
class RowsModel;
} // namespace grid
namespace reportkit {
class DateRangeBar;
}

// "生成空盘点单": the warehouse of a new empty sheet.
class TF_kcpd_kpdd : public QDialog {
    Q_OBJECT
public:
    explicit TF_kcpd_kpdd(QWidget* parent = nullptr);
    QListWidget* ListBox1; // "选择盘点的仓库名称："
    QPushButton* Button1;  // "确定"
    QPushButton* Button2;  // "取消"
    QString warehouse() const;
    void confirm();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// "新增盘点单": a sheet filled from the stock of a warehouse under the conditions, or an empty one.
class TF_PdNew : public QDialog {
    Q_OBJECT
public:
    explicit TF_PdNew(QWidget* parent = nullptr);
    QComboBox* AdvComboBox1; // "仓库名称："
    QLineEdit* AdvEdit1;     // "配件编号："
    QComboBox* AdvComboBox2; // "适用车型：" (Part_Class nodes; the code in the item's data)
    QCheckBox* CheckBox1;    // "库存数量"
    QComboBox* AdvComboBox3;
    QLineEdit* AdvEdit2;
    QCheckBox* CheckBox2;    // "库存金额"
    QComboBox* AdvComboBox4;
    QLineEdit* AdvEdit3;
    QPushButton* BitBtn3; // "空盘点单"
    QPushButton* BitBtn1; // "确定"
    QPushButton* BitBtn2; // "取消"

    void emptySheet();
    void confirm();
    // The sheet started and its range text, once accepted.
    const inventory::stocktake::Sheet& sheet() const { return m_sheet; }
    const QString& range() const { return m_range; }

private:
    bool readFilter(inventory::stocktake::StockFilter& f);
    inventory::stocktake::Sheet m_sheet;
    QString m_range;
};

// "打开盘点单": the open sheets; "选中" takes one, "删除" deletes one.
class TF_OpenPD : public QDialog {
    Q_OBJECT
public:
    explicit TF_OpenPD(QWidget* parent = nullptr);
    QComboBox* AdvComboBox1; // "盘点仓库："
    QComboBox* AdvComboBox2; // "操作员："
    QCheckBox* CheckBox1;    // "盘点时间"
    reportkit::DateRangeBar* dates;
    QPushButton* BitBtn1;     // "查询"
    grid::DataGrid* DBGridEh1;
    QPushButton* SpeedButton1; // "选中"
    QPushButton* SpeedButton2; // "删除"
    QPushButton* SpeedButton3; // "退出"

    void query();
    void choose();
    void deleteSheet();
    const inventory::stocktake::OpenSheet& chosen() const { return m_chosen; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    grid::RowsModel* m_rows;
    inventory::stocktake::OpenSheet m_chosen;
};

class TF_KcPd : public reports::QueryWindow {
    Q_OBJECT
public:
    explicit TF_KcPd(QWidget* parent = nullptr);

    QTabWidget* PageControl1;
    // "商品盘点"
    QLabel* Label2;         // the current warehouse
    QLabel* Label4;         // its date
    QLabel* Label6;         // its number
    QLineEdit* AdvEdit1;    // "盘点范围："
    QLineEdit* AdvEdit2;    // "盘点说明："
    QComboBox* AdvComboBox1; // "经办人："
    QToolButton* SpeedButton1; // "新建" with "空盘点单" and "带商品盘点单"
    QToolButton* SpeedButton2; // "打开"
    QToolButton* SpeedButton3; // "保存"
    QToolButton* SpeedButton4; // "添加配件" (F5)
    QToolButton* SpeedButton5; // "修正库存"
    QToolButton* SpeedButton6; // "作废"
    QToolButton* SpeedButton7; // "打印"
    QToolButton* SpeedButton8; // "退出"
    QToolButton* SpeedButton9; // "导入配件"
    QToolButton* SpeedButton14; // "导出"
    grid::DataGrid* DBGridEh1;
    // "历史盘点单"
    reportkit::DateRangeBar* dates;
    QComboBox* AdvComboBox2; // "仓库名称："
    QComboBox* AdvComboBox3; // "操作员："
    QPushButton* BitBtn1;    // "查询"
    QToolButton* SpeedButton10; // "导出"
    QToolButton* SpeedButton12; // "打印"
    QToolButton* SpeedButton13; // "退出"
    grid::DataGrid* DBGridEh2;

    const inventory::stocktake::Sheet& sheet() const { return m_sheet; }
    // Makes a sheet current (the dialogs' success) and shows its lines.
    void setSheet(const inventory::stocktake::Sheet& sheet);
    int lineCount() const;
    void reloadLines();

    void newEmpty();
    void newFromStock();
    void openSheet();
    void save();
    void addParts();
    void post();
    void voidSheet();
    void importCounts();
    // Leaving an edited "盘点数量" cell of the shown row.
    void countEdited(int row, const QString& text);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    bool refused(const QString& refusal);
    void clearSheet();
    // Shows line id as stored in its row (looked for at hint first), or reloads the sheet when
    // the line is not shown.
    void showLine(qint64 id, int hint);
    void queryHistory();
    ledger::Context context() const;

    grid::RowsModel* m_lines;
    QList<inventory::stocktake::Line> m_shown; // the rows of m_lines as the service gave them
    grid::RowsModel* m_history;
    inventory::stocktake::Sheet m_sheet;
};
