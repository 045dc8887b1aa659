#pragma once
// The list windows of the posted stock documents on the query frame: the transfer list
// TF_KC_ChangeCX ("库存调拔查询") and the loss and overflow list TF_BsByCX ("报损报溢查询"),
// each row reprinting its document.
#include "docservices/reports/QueryWindow.h"
#include "inventory/StockLists.h"

class QComboBox;
class QPushButton;
class QToolButton;
namespace grid {
class DataGrid;
}

namespace inventory {

class StockListWindow : public reports::QueryWindow {
    Q_OBJECT
public:
    reportkit::DateRangeBar* dates;
    QComboBox* AdvComboBox1;         // "仓库名称："
    QComboBox* AdvComboBox2;         // "经办人："
    QComboBox* AdvComboBox3 = nullptr; // "类型：" (loss/overflow list)
    QPushButton* BitBtn1;            // "查询"
    QToolButton* SpeedButton10;      // "导出"
    QToolButton* SpeedButton12;      // "打印"
    QToolButton* SpeedButton11;      // "查看单据"
    QToolButton* SpeedButton13;      // "退出"
    grid::DataGrid* DBGridEh1;

    StockListFilter filter() const;

protected:
    StockListWindow(bool transfers, QWidget* parent);

private:
    void query();
    bool m_transfers;
};

} // namespace inventory

class TF_KC_ChangeCX : public inventory::StockListWindow {
    Q_OBJECT
public:
    explicit TF_KC_ChangeCX(QWidget* parent = nullptr);
};

class TF_BsByCX : public inventory::StockListWindow {
    Q_OBJECT
public:
    explicit TF_BsByCX(QWidget* parent = nullptr);
};
