#pragma once
// The stock alarm window TF_KC_BJ ("库存报警") on the query frame, its limit dialog TF_KC_BJSL
// ("修改库存上限" / "修改库存下限") and its confirmation TF_KC_BJDJ ("生成相应的单据").
#include "docservices/reports/QueryWindow.h"
#include "inventory/StockAlarm.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
namespace grid {
class DataGrid;
}

class TF_KC_BJSL : public QDialog {
    Q_OBJECT
public:
    // upper: the upper limit ("库存上限："), else the lower one.
    TF_KC_BJSL(bool upper, QWidget* parent = nullptr);

    QString PartId;
    QLabel* Label4;      // the part's name
    QLabel* Label5;      // its stock
    QLabel* Label6;      // the current limit
    QLineEdit* AdvEdit1; // the new limit, whole numbers only
    QPushButton* Button1; // "确定"
    QPushButton* Button2; // "退出"

    bool upper() const { return m_upper; }
    // Shows the part's name, stock and limit (plain decimal text) and proposes the limit.
    void showPart(const QString& name, const QString& stock, const QString& limit);

private:
    void confirm();
    bool m_upper;
};

class TF_KC_BJDJ : public QDialog {
    Q_OBJECT
public:
    explicit TF_KC_BJDJ(QWidget* parent = nullptr);
    QPushButton* Button1; // "确定"
    QPushButton* Button2; // "退出"
};

class TF_KC_BJ : public reports::QueryWindow {
    Q_OBJECT
public:
    explicit TF_KC_BJ(QWidget* parent = nullptr);

    QLineEdit* AdvEdit1;        // "配件编码或名称："
    QComboBox* AdvComboBox1;    // "报警类型："
    QPushButton* BitBtn1;       // "查询"
    QToolButton* SpeedButton10; // "导出"
    QToolButton* SpeedButton12; // "打印"
    QToolButton* SpeedButton1;  // "生成单据"
    QToolButton* SpeedButton2;  // "修改数量"
    QToolButton* SpeedButton13; // "退出"
    grid::DataGrid* DBGridEh1;

    inventory::AlarmType alarmType() const;
    // "修改数量" on the current row.
    void changeLimit();
    // "生成单据".
    void generate();
    // The rows as the list shows them, in its order.
    QList<inventory::AlarmRow> shownRows() const;

private:
    void query();
};
