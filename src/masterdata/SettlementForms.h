#pragma once
// Payment methods (the cash and bank accounts): the list "付款方式(现金银行)设置" with its inline
// panel, and the add dialog the entry forms open beside their payment-method list.
#include "masterdata/RegisterForms.h"

#include <QDialog>

namespace widgets {
class MoneyEdit;
}
class QLineEdit;
class QPushButton;

// SpeedButton1 to 4 "添加", "修改", "删除", "退出"; AdvEdit1 "付款方式：".
class TF_Set_Settlement : public masterdata::PanelRegister {
    Q_OBJECT
public:
    explicit TF_Set_Settlement(QWidget* parent = nullptr);

    widgets::MoneyEdit* AdvEdit2; // "期初金额："

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void clearForAdd() override;
    void fillForModify() override;
    masterdata::Outcome saveEntry() override;

private:
    QString m_oldName;
};

class TF_Set_SettlementAdd : public QDialog {
    Q_OBJECT
public:
    explicit TF_Set_SettlementAdd(QWidget* parent = nullptr);

    int OpenMode = 1;         // callers set 1: add a new method
    QLineEdit* AdvEdit1;      // "付款方式:"; the caller reads the new name here on OK
    widgets::MoneyEdit* AdvEdit2; // "期初金额："
    QPushButton* Button1;     // "保存"
    QPushButton* Button2;     // "退出"

    void Button1Click();
};
