/*
 * Declares the dialog, whose radio buttons pick the clearing mode and whose two date fields bound
 * the date range mode.
 */
#pragma once
// "系统初始化": empties the account set in one of four ways.
#include <QDialog>

class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;

class TF_Set_Initialization : public QDialog {
    Q_OBJECT
public:
    explicit TF_Set_Initialization(QWidget* parent = nullptr);

    QLabel* Label3;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QRadioButton* RadioButton3;
    QRadioButton* RadioButton4;
    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QPushButton* Button1;
    QPushButton* Button2;

    void Button1Click();

private:
    // Enables the date fields for RadioButton4 alone.
    void modeClicked();
};
