#pragma once
// The reverse settlement's two small windows: the confirmation "维修单反结账" with the order's
// number, date and customer, and the five-page guide "反结账流程".
#include <QDialog>

class QLabel;
class QPushButton;
class QStackedWidget;

class TF_wx_fjz : public QDialog {
    Q_OBJECT
public:
    explicit TF_wx_fjz(QWidget* parent = nullptr);
    // The caller fills the three values before showing it.
    void fill(const QString& number, const QString& date, const QString& customer);

    QLabel* Label4; // 单据号码
    QLabel* Label5; // 单据日期
    QLabel* Label6; // 客户名称
    QPushButton* Button1; // "查看反结账流程"
    QPushButton* Button2; // "反结账": accepted
    QPushButton* Button3; // "退出": rejected
};

class TF_fjzlc : public QDialog {
    Q_OBJECT
public:
    explicit TF_fjzlc(QWidget* parent = nullptr);
    int page() const;
    // The page's own buttons: "下一步" or "完成", "退出", "上一步" (none on the first page).
    QPushButton* forward(int page) const;
    QPushButton* back(int page) const;
    QPushButton* quit(int page) const;

    QStackedWidget* Notebook1;
};
