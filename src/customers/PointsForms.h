#pragma once
// The member points windows: the rule "积分设置", the window "积分管理" with its customer list
// and points ledger, and the two dialogs that credit and debit points by hand.
#include "customers/ChoiceListPanel.h"

#include <QDate>
#include <QDialog>
#include <QWidget>
#include <optional>

class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
namespace grid {
class DataGrid;
}
namespace reportkit {
class DateRangeBar;
}

// The points rule: AdvEdit1 yuan spent earn AdvEdit2 points.
class TF_jfsz : public QDialog {
    Q_OBJECT
public:
    explicit TF_jfsz(QWidget* parent = nullptr);

    QLineEdit* AdvEdit1;
    QLineEdit* AdvEdit2;
    QPushButton* Button1; // "保存"
    QPushButton* Button2; // "退出"

    void Button1Click();
};

// Points credited (TF_Integral_Add) or debited (TF_Integral_Dec) by hand. The opener fills
// Label2 (code), Label4 (name), Label6 (type), Label8 ("N分"), AdvEdit2 and CurrentPoints with
// the points as a whole number; Accepted means saved (also an amount of 0).
class TF_IntegralChange : public QDialog {
    Q_OBJECT
public:
    QLabel* Label2;
    QLabel* Label4;
    QLabel* Label6;
    QLabel* Label8;
    QLineEdit* AdvEdit1;        // the points to add or take off
    QLineEdit* AdvEdit2;        // "剩余积分："
    QComboBox* AdvComboBox1;    // remark
    QToolButton* SpeedButton1;  // the remark list
    QFrame* Panel1;             // the remark list's panel
    QPlainTextEdit* Memo1;
    QPushButton* Button3;       // "保存" of the remark list
    QPushButton* Button4;       // "退出" of the remark list
    QPushButton* Button1;       // "保存(F5)"
    QPushButton* Button2;       // "退出(Esc)"

    qint64 CurrentPoints = 0;
    // Fills the labels and the points from the customer's stored row.
    void setCustomer(const QString& code, const QString& name, const QString& type, qint64 points);

    void Button1Click();
    void saveRemarks();

protected:
    TF_IntegralChange(bool debit, QWidget* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showRest();
    qint64 amount() const;
    bool m_debit;
    customers::ChoiceListPanel m_remarks;
};

class TF_Integral_Add : public TF_IntegralChange {
    Q_OBJECT
public:
    explicit TF_Integral_Add(QWidget* parent = nullptr) : TF_IntegralChange(false, parent) {}
};

class TF_Integral_Dec : public TF_IntegralChange {
    Q_OBJECT
public:
    explicit TF_Integral_Dec(QWidget* parent = nullptr) : TF_IntegralChange(true, parent) {}
};

// The points window (docked): the customers with their points, and the points ledger.
class TF_jfgl : public QWidget {
    Q_OBJECT
public:
    explicit TF_jfgl(QWidget* parent = nullptr);

    QTabWidget* PageControl1;
    // "客户积分管理"
    QLineEdit* AdvEdit1;
    QPushButton* BitBtn1;        // "查询"
    QToolButton* SpeedButton10;  // "导出"
    QToolButton* SpeedButton12;  // "打印"
    QToolButton* SpeedButton13;  // "退出"
    QToolButton* SpeedButton3;   // "积分增加"
    QToolButton* SpeedButton1;   // "积分减少"
    grid::DataGrid* DBGridEh1;
    // "积分变动查询"
    reportkit::DateRangeBar* dates; // the date bar holding the next three
    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QToolButton* SpeedButton6;   // "更多查询": the quick periods
    QLineEdit* AdvEdit2;
    QPushButton* BitBtn2;        // "查询"
    QToolButton* SpeedButton2;   // "导出"
    QToolButton* SpeedButton4;   // "打印"
    QToolButton* SpeedButton5;   // "退出"
    grid::DataGrid* DBGridEh2;

    // The customers; the row of code stays current when it is listed.
    void BitBtn1Click(const QString& code = {});
    void BitBtn2Click();
    // A quick period by its menu text ("今天", "昨天", "本周", "本月", "本年", "所有"): the dates
    // and the ledger's query.
    void quickPeriod(const QString& which);
    void changePoints(bool debit);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The lists read with the filters of their last "查询".
    void listCustomers(const QString& code);
    void listLedger();

    QString m_customersSearched;
    struct LedgerQuery {
        QDate from, to;
        QString text;
    };
    std::optional<LedgerQuery> m_ledger;
};
