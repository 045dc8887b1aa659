#pragma once
// "商品销售分析" (parts bought and then not sold) and "滞销商品查询" (net in against net sold and
// stock, with the turnover ratio): one grid each over all history, keeping no layout.
#include "docservices/reports/QueryWindow.h"
#include "salesreports/PartAnalyses.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
namespace grid {
class DataGrid;
class RowsModel;
}

class TF_spxsfx : public reports::QueryWindow {
    Q_OBJECT
public:
    explicit TF_spxsfx(QWidget* parent = nullptr);

    QRadioButton* RadioButton1; // "显示最后一次进货后" N "天内未销售的商品"
    QLineEdit* Edit1;           // N, digits
    QRadioButton* RadioButton2; // "进货后一直未销售的商品"
    QPushButton* BitBtn1;       // "查询"
    QToolButton* SpeedButton10; // "导出"
    QToolButton* SpeedButton12; // "打印"
    QToolButton* SpeedButton13; // "退出"
    grid::DataGrid* DBGridEh1;

private:
    void query();
    grid::RowsModel* m_rows;
};

class TF_s_zxsptj : public reports::QueryWindow {
    Q_OBJECT
public:
    explicit TF_s_zxsptj(QWidget* parent = nullptr);

    QComboBox* ComboBox1;       // "仓库名称："
    QLineEdit* Edit1;           // "商品编码："
    QPushButton* BitBtn1;       // "查询"
    QToolButton* SpeedButton10; // "导出"
    QToolButton* SpeedButton12; // "打印"
    QToolButton* SpeedButton13; // "退出"
    grid::DataGrid* DBGridEh1;

private:
    void query();
    grid::RowsModel* m_rows;
};
