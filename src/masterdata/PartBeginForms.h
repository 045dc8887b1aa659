#pragma once
// Opening stock: the list "配件期初建账" of parts with their stock in one warehouse, and the
// entry dialog "期初库存录入" for the current part.
#include <QDialog>

#include "platform/Money.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;
namespace grid {
class DataGrid;
}

class TF_PartBeginAdd : public QDialog {
    Q_OBJECT
public:
    explicit TF_PartBeginAdd(QWidget* parent = nullptr);

    QLineEdit* AdvEdit1; // quantity, whole
    QLineEdit* AdvEdit2; // unit cost
    QLineEdit* AdvEdit3; // total
    QPushButton* Button1; // "保存"
    QPushButton* Button2; // "退出(Esc)"
    QString Warehouse;
    QString PartId;

    // Leaving the cost: total = quantity × cost. Leaving the total: cost = total ÷ quantity.
    void costLeft();
    void totalLeft();
    void Button1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    money::Money m_cost; // the cost as computed, to the cent
};

class TF_PartBegin : public QDialog {
    Q_OBJECT
public:
    explicit TF_PartBegin(QWidget* parent = nullptr);

    QComboBox* AdvComboBox1; // warehouse
    QLineEdit* AdvEdit1;     // search text
    QPushButton* BitBtn1;    // "查询"
    grid::DataGrid* DBGridEh1;
    QToolButton* SpeedButton1; // "期初建账"
    QToolButton* SpeedButton2; // "导出"
    QToolButton* SpeedButton3; // "打印"
    QToolButton* SpeedButton4; // "导入"
    QToolButton* SpeedButton5; // "退出"

    // Runs the list, positioned on code when listed.
    void list(const QString& code = {});
    // The entry dialog for the current part.
    void entry();
    // The Excel import of opening stock into the list's warehouse; the list is run again after.
    void importStock();

protected:
    void done(int result) override;
};
