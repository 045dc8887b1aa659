#pragma once
// Payment methods (the cash and bank accounts): the list "付款方式(现金银行)设置" with its inline
// panel, and the add dialog the entry forms open beside their payment-method list.
#include <QDialog>

class QDoubleSpinBox;
class QFrame;
class QLineEdit;
class QPushButton;
namespace grid {
class DataGrid;
}

class TF_Set_Settlement : public QDialog {
    Q_OBJECT
public:
    explicit TF_Set_Settlement(QWidget* parent = nullptr);

    grid::DataGrid* DBGridEh1;
    QPushButton* SpeedButton1; // "添加"
    QPushButton* SpeedButton2; // "修改"
    QPushButton* SpeedButton3; // "删除"
    QPushButton* SpeedButton4; // "退出"
    QFrame* Panel1;
    QLineEdit* AdvEdit1;      // "付款方式："
    QDoubleSpinBox* AdvEdit2; // "期初金额："
    QPushButton* Button1;     // "保存"
    QPushButton* Button2;     // "退出": hides the panel

    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void Button1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void list();
    bool m_modifying = false;
    QString m_oldName;
};

class TF_Set_SettlementAdd : public QDialog {
    Q_OBJECT
public:
    explicit TF_Set_SettlementAdd(QWidget* parent = nullptr);

    int OpenMode = 1;         // callers set 1: add a new method
    QLineEdit* AdvEdit1;      // "付款方式:"; the caller reads the new name here on OK
    QDoubleSpinBox* AdvEdit2; // "期初金额："
    QPushButton* Button1;     // "保存"
    QPushButton* Button2;     // "退出"

    void Button1Click();
};
