#pragma once
// The repair-finished message a repair posting sends after its commit: the review dialog
// "发送短信" and the step that fills the template, shows the dialog (unless switched off), sends
// and logs.
#include "customers/SmsService.h"

#include <QDateTime>
#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The caller fills GroupBox1, Label1-Label4, Label6 (the number) and Memo1, runs it, and on
// Accepted reads Memo1 and Label6.
class TF_Send_SMS : public QDialog {
    Q_OBJECT
public:
    explicit TF_Send_SMS(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;       // "联系电话："
    QLabel* Label6;       // the number; a click edits it
    QLineEdit* AdvEdit1;  // the number being edited
    QPlainTextEdit* Memo1;
    QLabel* Label8;       // characters left
    QCheckBox* CheckBox1; // "不再显示该窗口"
    QPushButton* Button1; // "发送(F5)"
    QPushButton* Button2; // "取消(Esc)"

    void Label6Click();
    void Button1Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

namespace customers {

// The event step after a committed repair posting: runs when the repair-finished switch is on,
// the phone is not empty and a gateway account is set; never fails the posting. Gateway
// failures reach only the log row.
void sendRepairSms(const EventSms& values, QWidget* parent = nullptr, const QDateTime& now = QDateTime::currentDateTime());

} // namespace customers
