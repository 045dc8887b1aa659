#pragma once
// The cash-flow windows: the panel TF_Money, the category list and editor, the expense and income
// lists with their entry dialogs, the cash and bank window with its deposit/withdrawal and
// transfer dialogs. Everything that touches the books is in the services beside them.
#include "cashflow/MoneyRecords.h"
#include "docservices/entry/FunctionPanel.h"
#include "docservices/reports/QueryWindow.h"

#include <QDate>
#include <QDialog>
#include <QTime>
#include <array>
#include <optional>

class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
namespace grid {
class DataGrid;
}
namespace reportkit {
class DateRangeBar;
}

namespace cashflow {

// A modal dialog holding a query window: closing the window closes the dialog and the other way
// round, so the window's layouts are kept either way.
class QueryDialog : public QDialog {
    Q_OBJECT
public:
    explicit QueryDialog(QWidget* parent = nullptr);
    void done(int r) override;

protected:
    void setBody(reports::QueryWindow* body);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    reports::QueryWindow* m_body = nullptr;
    bool m_closing = false;
};

// The amount box's key filter on an edit; Enter moves the focus to next.
void filterAmountKeys(QLineEdit* edit, QWidget* next);

} // namespace cashflow

// "钱流管理": the panel of four buttons (F_Money1).
class TF_Money : public docentry::FunctionPanel {
    Q_OBJECT
public:
    explicit TF_Money(QWidget* parent = nullptr);
};

// The category editor "费用名称设置".
class TF_Fy_Sr : public QDialog {
    Q_OBJECT
public:
    TF_Fy_Sr(const QString& kind, qint64 id, QWidget* parent = nullptr);
    QString CategoryKind;
    qint64 CategoryId;
    QLabel* Label1;
    QLineEdit* AdvEdit2; // name
    QLineEdit* AdvEdit1; // remark
    QPushButton* Button1;
    QPushButton* Button2;
    void save();
};

// The category list "费用设置" / "收入设置".
class TF_Set_Fy_Sr : public QDialog {
    Q_OBJECT
public:
    TF_Set_Fy_Sr(const QString& kind, QWidget* parent = nullptr);
    QString CategoryKind;
    QToolButton* SpeedButton5;
    QToolButton* SpeedButton7;
    QToolButton* SpeedButton8;
    QToolButton* SpeedButton13;
    grid::DataGrid* DBGridEh1;
    void reload();
    void edit(bool modify);
    void remove();
};

// The entry dialog of an expense or income record.
class TF_Money_OutAdd : public QDialog {
    Q_OBJECT
public:
    TF_Money_OutAdd(cashflow::RecordKind kind, QWidget* parent = nullptr);
    cashflow::RecordKind kind;
    QComboBox* AdvComboBox1; // category
    QToolButton* SpeedButton1;
    QLineEdit* AdvEdit1;     // amount
    QComboBox* AdvComboBox2; // handler
    QComboBox* AdvComboBox3; // payment method
    QLineEdit* AdvEdit2;     // remark
    QDateEdit* DateTimePicker1;
    QPushButton* Button1;
    QPushButton* Button2;
    // Fills the boxes from a detail row; Tag = its id.
    void load(qint64 id, const QString& category, const QString& amount, const QString& handler, const QString& settlement,
              const QString& remark, const QString& rq);
    qint64 Tag = 0;
    void save();
    void chooseCategories();
};
class TF_Money_InAdd : public TF_Money_OutAdd {
    Q_OBJECT
public:
    explicit TF_Money_InAdd(QWidget* parent = nullptr) : TF_Money_OutAdd(cashflow::RecordKind::Income, parent) {}
};

namespace cashflow {

// A list of two pages, a summary and a detail, read with the date range and a name box through
// the query frame: each page is read with the filters of its last query, also after a save
// (refresh()), never with what the boxes hold by then.
class TwoPageList : public reports::QueryWindow {
    Q_OBJECT
public:
    struct Filters {
        QDate from, to;
        QString name; // "所有", a name, or empty for a name the box lacks
    };

protected:
    using QueryWindow::QueryWindow;
    // The filters as the boxes hold them.
    virtual Filters filters() const = 0;
    // Fills page 0 (summary) or 1 (detail).
    virtual void read(int page, const Filters& f) = 0;
    // A frame page's query: reads the page with the filters of its last query.
    std::function<void()> pageQuery(int page);
    // Sets the frame, whose filters are filters().
    void setPages(reports::QueryFrame frame);
};

// The body of the expense or income list.
class RecordsWindow : public TwoPageList {
    Q_OBJECT
public:
    RecordsWindow(RecordKind kind, QWidget* parent);
    RecordKind kind;
    reportkit::DateRangeBar* dates;
    QComboBox* AdvComboBox4;
    QPushButton* BitBtn1;
    QToolButton* SpeedButton10; // add
    QToolButton* SpeedButton12; // export
    QToolButton* SpeedButton3;  // print
    QToolButton* SpeedButton2;  // exit
    QTabWidget* PageControl1;
    grid::DataGrid* DBGridEh1;
    grid::DataGrid* DBGridEh2;
    void add();
    void modify();
    void remove();
    void showDetail();
    void refresh(const QStringList& categories);

protected:
    Filters filters() const override;
    void read(int page, const Filters& f) override;
};

class AccountsWindow;

} // namespace cashflow

class TF_Money_Out : public cashflow::QueryDialog {
    Q_OBJECT
public:
    explicit TF_Money_Out(QWidget* parent = nullptr, cashflow::RecordKind kind = cashflow::RecordKind::Expense);
    cashflow::RecordsWindow* body;
};
class TF_Money_In : public TF_Money_Out {
    Q_OBJECT
public:
    explicit TF_Money_In(QWidget* parent = nullptr) : TF_Money_Out(parent, cashflow::RecordKind::Income) {}
};

// Deposit ("入款", Tag 2) or withdrawal ("出款", Tag 1); Hint holds the id being modified.
class TF_Money_Yh_Crk : public QDialog {
    Q_OBJECT
public:
    explicit TF_Money_Yh_Crk(bool deposit, QWidget* parent = nullptr);
    int Tag;
    QString Hint;
    QGroupBox* GroupBox1;
    QLabel* Label2;
    QComboBox* AdvComboBox1; // account
    QToolButton* SpeedButton1;
    QLineEdit* AdvEdit1;     // amount
    QComboBox* AdvComboBox2; // handler
    QLineEdit* AdvEdit2;     // remark
    QDateTimeEdit* DateTimePicker1;
    QPushButton* Button1;
    QPushButton* Button2;
    void save();
    void chooseAccounts();

private:
    // The picker shows the day only, which drops its time: a movement takes the time of opening.
    const QTime m_opened = QTime::currentTime();
};

class TF_Money_Yh_Zz : public QDialog {
    Q_OBJECT
public:
    explicit TF_Money_Yh_Zz(QWidget* parent = nullptr);
    QString Hint;
    QComboBox* AdvComboBox1; // out
    QComboBox* AdvComboBox3; // in
    QLineEdit* AdvEdit1;
    QComboBox* AdvComboBox2; // handler
    QLineEdit* AdvEdit2;
    QDateEdit* DateTimePicker1;
    QPushButton* Button1;
    QPushButton* Button2;
    void save();
};

namespace cashflow {

class AccountsWindow : public TwoPageList {
    Q_OBJECT
public:
    explicit AccountsWindow(QWidget* parent);
    reportkit::DateRangeBar* dates;
    QComboBox* AdvComboBox4;
    QPushButton* BitBtn1;
    QToolButton* SpeedButton12; // 入款
    QToolButton* SpeedButton10; // 出款
    QToolButton* SpeedButton3;  // 转账
    QToolButton* SpeedButton4;  // 导出
    QToolButton* SpeedButton5;  // 打印
    QToolButton* SpeedButton2;  // 退出
    QTabWidget* PageControl1;
    grid::DataGrid* DBGridEh1;
    grid::DataGrid* DBGridEh2;
    void deposit(bool in);
    void transfer();
    void modify();
    void remove();
    // The current movement's id when the operator holds the right at `position` and the
    // movement may be changed; empty after telling why not.
    QString editableMovement(int position);
    void showDetail();

protected:
    Filters filters() const override;
    void read(int page, const Filters& f) override;

private:
    void fillAccounts(const QStringList& names);
};

} // namespace cashflow

class TF_Money_Yh : public cashflow::QueryDialog {
    Q_OBJECT
public:
    explicit TF_Money_Yh(QWidget* parent = nullptr);
    cashflow::AccountsWindow* body;
};
