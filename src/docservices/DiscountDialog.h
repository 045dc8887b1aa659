#pragma once
// The whole-document discount "设置本单折扣": one rate, 0 < rate ≤ 1, that the caller applies to
// every line of one line list (docservices::applyDiscount).
#include "platform/Money.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;
namespace widgets {
class FixedEdit;
}

class TF_bdzk : public QDialog {
    Q_OBJECT
public:
    explicit TF_bdzk(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    QLabel* Label1;
    widgets::FixedEdit* AdvEdit1; // the rate, "1.000"
    QPushButton* Button1;         // "保存(F5)"
    QPushButton* Button2;         // "退出(Esc)"

    // Closes with OK when the rate is acceptable; otherwise says why and keeps the focus on
    // the rate. Enter in the rate, F5 and the button all come here.
    void Button1Click();
    // After OK: the rate.
    money::Money rate() const;
};
