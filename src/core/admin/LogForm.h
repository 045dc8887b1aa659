#pragma once
// "查看日志": the operation log of a date range, optionally of one operator, and its purge.
#include <QDialog>

class QComboBox;
class QDateEdit;
class QPushButton;
namespace grid {
class DataGrid;
}

class TF_Log : public QDialog {
    Q_OBJECT
public:
    explicit TF_Log(QWidget* parent = nullptr);

    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QComboBox* ComboBox1;
    QPushButton* BitBtn1;
    grid::DataGrid* DBGridEh1;
    QPushButton* SpeedButton8;
    QPushButton* SpeedButton13;

    void BitBtn1Click();
    void SpeedButton8Click();
};
