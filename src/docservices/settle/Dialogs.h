#pragma once
// The payment or receipt dialog ("付款单" / "收款单"): one document spread over the documents
// the operator ticks; the history dialog ("付款过程" / "收款过程"): what one document received.
// A DialogSide describes the counterpart kind; the supplier and customer classes only give it.
#include "docservices/settle/Accounts.h"
#include "docservices/settle/Posting.h"

#include <QDialog>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
namespace grid {
class DataGrid;
class RowsModel;
}
namespace widgets {
class MoneyEdit;
}

namespace settle {

struct DialogSide {
    const Side* side = nullptr;
    QString section;      // "F_FK_FKD": the form's name and its ini section
    QString verb;         // "付" / "收": 付款单, 应付金额, 付款日期 …
    QString party;        // "供货商" / "客户"
    QString openCaption;  // the group of open documents
    QString oweCaption;   // "我方欠款："
    QString aheadCaption; // "我方预付："
    QString dueField;     // "YF_je"
    QString settledField; // "T_SF_je"
    bool showPrepayment = false; // the column "预付款扣除"
    // The picker; nothing when it returns without a choice.
    std::function<std::optional<QString>(QWidget* parent)> pick;
    std::function<void(QWidget* parent)> design;
    // The print after posting, straight to the printer's dialog.
    std::function<void(const QString& number, QWidget* parent)> print;
};

// The counterpart picker of the kind (a CounterpartPicker) on its list of all: the chosen id,
// nothing when it returns without a choice.
template <class Picker>
std::optional<QString> pick(QWidget* parent, const QString& idField)
{
    Picker picker(parent);
    picker.SpeedButton6Click();
    if (picker.exec() != QDialog::Accepted)
        return std::nullopt;
    return picker.value(idField).toString();
}

class SettleDialog : public QDialog {
    Q_OBJECT
public:
    SettleDialog(DialogSide side, QWidget* parent);

    QLineEdit* AdvEdit1;       // counterpart name
    QToolButton* SpeedButton1; // "查找…"
    QLineEdit* AdvEdit2;       // phone
    QLineEdit* AdvEdit3;       // contact
    QLineEdit* AdvEdit4;       // due
    QLineEdit* AdvEdit5;       // settled
    QLineEdit* AdvEdit6;       // discount
    QLabel* Label7;            // owes or paid ahead
    QLineEdit* AdvEdit7;
    QLineEdit* AdvEdit13;      // prepayment deducted
    grid::DataGrid* DBGridEh2; // open documents
    QCheckBox* CheckBox3;      // "选择全部欠款单据"
    QLabel* Label2;            // "共选择了N个单据"
    QLabel* Label4;            // "0.00元"
    QDateEdit* DateTimePicker1;
    widgets::MoneyEdit* AdvEdit8; // amount
    QComboBox* AdvComboBox3;      // payment method
    QComboBox* AdvComboBox2;      // handler
    widgets::MoneyEdit* AdvEdit9; // discount
    QLineEdit* AdvEdit10;         // "附加内容："
    QPushButton* Button1;         // "设计付款单"
    QPushButton* Button2;         // "保存(F5)"
    QPushButton* Button3;         // "取消(Esc)"
    QCheckBox* CheckBox1;         // "保存后打印付款单"

    // The counterpart as the callers preset it: its data, totals and open documents.
    void setCounterpart(const QString& id);
    const QString& counterpartId() const { return m_counterpartId; }
    // The picker; nothing changes when it returns without a choice.
    void SpeedButton1Click();
    // Ticks or unticks the listed document.
    void SelectDocument(const QString& documentId, bool on);
    void CheckBox3Click();
    // Checks, the confirmation, the posting; closes with OK when it committed.
    void Button2Click();

    const Allocation& allocation() const { return m_allocation; }
    // The number of the document posted last.
    const QString& postedNumber() const { return m_posted; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showAllocation();
    void toggleCurrent();
    DialogSide m_side;
    Allocation m_allocation;
    grid::RowsModel* m_rows;
    QString m_counterpartId;
    QString m_posted;
};

struct HistorySide {
    QString section;      // "F_FK_Procedure"
    QString verb;         // "付" / "收"
    QString party;        // "供货商" / "客户"
    QString discountField; // the journal's discount column as the history names it
    ledger::DocSide docSide; // whose documents the history reads
    SearchQuery (*history)(const QString& docNo) = nullptr;
    // Opens the paying document of the current row with its print.
    std::function<void(grid::DataGrid* rows, QWidget* parent)> open;
};

class HistoryDialog : public QDialog {
    Q_OBJECT
public:
    HistoryDialog(HistorySide side, QWidget* parent);

    QLabel* Label2;  // counterpart
    QLabel* Label4;  // date
    QLabel* Label6;  // number
    QLabel* Label8;  // remark
    QLabel* Label10; // due
    QLabel* Label12; // settled
    QLabel* Label14; // discount
    QLabel* Label16; // outstanding
    grid::DataGrid* DBGridEh2;
    QPushButton* Button1; // "查看单据"
    QPushButton* Button2; // "退出(Esc)"

    // The document's values from its header row and the payments it received.
    void setDocument(const QString& docNo);
    // Prints the paying document of the current row.
    void Button1Click();

private:
    HistorySide m_side;
};

} // namespace settle
