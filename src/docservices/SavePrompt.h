#pragma once
// The save prompt "保存单据提示": the money summary of the document and the choice between a
// draft ("临时保存") and posting ("直接保存"). It remembers the last choice in "SysSetup.ini"
// (section F_Hint, key RadioButton1) and stores nothing else; the caller saves.
#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
namespace widgets {
class MoneyEdit;
}

class TF_Hint : public QDialog {
    Q_OBJECT
public:
    explicit TF_Hint(QWidget* parent = nullptr);

    QGroupBox* RzGroupBox1;  // "付款提示"
    widgets::MoneyEdit* AdvEdit1; // amount due
    widgets::MoneyEdit* AdvEdit2; // paid now
    widgets::MoneyEdit* AdvEdit3; // discount
    widgets::MoneyEdit* AdvEdit4; // debt left
    widgets::MoneyEdit* AdvEdit5; // prepayment deducted
    QLabel* AdvEdit1Label;   // the captions before the boxes; the caller may set them
    QLabel* AdvEdit2Label;
    QLabel* AdvEdit3Label;
    QLabel* AdvEdit4Label;
    QLabel* AdvEdit5Label;
    QGroupBox* RzGroupBox2;  // "保存方式提示"
    QRadioButton* RadioButton1; // "临时保存"
    QRadioButton* RadioButton2; // "直接保存"
    QLabel* Label1;
    QLabel* Label2;
    QPushButton* Button1;    // "确定(F5)"
    QPushButton* Button2;    // "取消(Esc)"

    // Only drafts: "临时保存" checked, "直接保存" disabled.
    void onlyDraft();
    // Only posting: "直接保存" checked, "临时保存" disabled.
    void onlyPost();
    // After OK: true for a draft, false for posting.
    bool draft() const;

private:
    void remember(bool draft);
};
