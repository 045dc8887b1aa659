#pragma once
// The customer windows: the editor "添加客户" with its vehicles and opening balance, and the
// docked list "客户信息" with the customer-type tree and the count-card items.
#include "customers/ChoiceListPanel.h"
#include "masterdata/RegisterForms.h"
#include "platform/RowSink.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QLineEdit;
class QRadioButton;
class QTableWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
namespace grid {
class DataGrid;
struct Column;
}

namespace customers {
// The columns of the customer list, titles and footers included.
QList<grid::Column> customerColumns();

// What a repair form knows of a customer that is not on record: the boxes as typed there.
struct TypedRepairCustomer {
    QString name, linkman, tel;
    QString plate, model, engineNo, frameNo, mileage;
};
// A customer the editor saved, as it holds it when it closes: the code (trimmed), name, contact
// and phone.
struct SavedCustomer {
    QString id, name, linkman, tel;
};
}

// The customer editor. Openers follow one protocol: create it; pick the kind with
// RadioButton1Click or RadioButton2Click; hand it a copy of the customer-type tree; to modify,
// fillForModify (which disables AdvEdit1); to add with known data, fill AdvEdit2-4 and the
// vehicle row 1 through setVehicleCell (a repair form: addTyped); exec(); on Accepted read
// AdvEdit1-4.
class TF_Set_CustomerAdd : public masterdata::RegisterEditor {
    Q_OBJECT
public:
    explicit TF_Set_CustomerAdd(QWidget* parent = nullptr);

    // AdvEdit1 (code), CheckBox3, Button1 and Button2 come from the base.
    QLineEdit* AdvEdit2;  // name
    QLineEdit* AdvEdit3;  // contact
    QLineEdit* AdvEdit4;  // phone
    QLineEdit* AdvEdit5;  // address
    QLineEdit* AdvEdit6;  // opening amount
    QLineEdit* AdvEdit7;  // remark
    QLineEdit* AdvEdit8;  // birthday month
    QLineEdit* AdvEdit9;  // birthday day
    QLineEdit* AdvEdit10; // parts discount
    QLineEdit* AdvEdit11; // labour discount
    QLineEdit* AdvEdit12; // starting points
    QLineEdit* AdvEditBtn1; // type name
    QToolButton* AdvEditBtn1Button; // ">": the type panel
    QCheckBox* CheckBox1; // stopped
    QCheckBox* CheckBox2; // default customer
    QRadioButton* RadioButton1; // "配件销售客户"
    QRadioButton* RadioButton2; // "维修客户"
    QComboBox* AdvComboBox1;    // salesman
    QToolButton* SpeedButton4;  // a new employee
    QToolButton* SpeedButton1;  // the points rule
    QGroupBox* GroupBox1;       // "客户车辆信息"
    QTableWidget* AdvStringGrid1; // vehicles; grid row r holds vehicle row r+1
    QFrame* Panel1;             // the type panel
    QTreeWidget* RzTreeView1;
    QToolButton* SpeedButton2;  // "确定"
    QToolButton* SpeedButton3;  // "取消"

    QString CustomerTypeCode; // Child_Num of the chosen type
    QString OldCustomerName;  // modify: the name when modify began

    void RadioButton1Click();
    void RadioButton2Click();
    // A copy of a customer-type tree (the list's own or the main window's).
    void copyTree(const QTreeWidget* from);
    // Vehicle row (from 1) and column (0 plate … 10 other), the grid growing to hold it.
    void setVehicleCell(int row, int column, const QString& text);
    QString vehicleCell(int row, int column) const;
    int vehicleRows() const;
    // Modify mode for the stored customer of code.
    void fillForModify(const QString& code);
    // Adds the customer a repair form names: a repair customer under the main window's customer
    // types, with the form's name, contact and phone and its vehicle as row 1. The dialog closes
    // on its save (never "保存后继续添加"), so Accepted means that customer was saved and
    // AdvEdit1-4 still hold it.
    void addTyped(const customers::TypedRepairCustomer& typed);
    // After Accepted: the customer saved.
    customers::SavedCustomer saved() const;

    void openTypePanel();
    void takeType();

protected:
    bool save() override;
    QString nextCode() const override;
    void clearForNext() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setKind(bool parts);
    void setVehicleRowCount(int rows);
    void vehicleKey(int key, bool* handled);
    QString m_defaultPlate;
};

// The count-card top-up "计次交费". The opener sets Label2 (code), Label4 (name) and Label6 (type);
// Accepted means a card was sold.
class TF_jcjf : public QDialog {
    Q_OBJECT
public:
    explicit TF_jcjf(QWidget* parent = nullptr);

    QLabel* Label2;
    QLabel* Label4;
    QLabel* Label6;
    QComboBox* AdvComboBox1; // card name
    QToolButton* SpeedButton4; // the list of card names
    QLineEdit* AdvEdit2;     // count
    QLineEdit* AdvEdit3;     // amount
    QLineEdit* AdvEdit4;     // remark
    QFrame* Panel1;
    QPlainTextEdit* Memo1;
    QPushButton* Button3;    // "保存" of the name list
    QPushButton* Button4;    // "取消" of the name list
    QPushButton* Button1;    // "保存"
    QPushButton* Button2;    // "退出"

    void Button1Click();
    void saveNames();

private:
    customers::ChoiceListPanel m_names;
};

// The customer list.
class TF_Set_Customer : public QWidget {
    Q_OBJECT
public:
    explicit TF_Set_Customer(QWidget* parent = nullptr);

    QLineEdit* AdvEdit1;  // search text
    QPushButton* BitBtn1; // "查询"
    QCheckBox* CheckBox1; // "显示禁用客户"
    grid::DataGrid* DBGridEh1; // customers
    grid::DataGrid* DBGridEh2; // count-card items of the current customer
    QTreeWidget* RzTreeView1;  // customer types
    QToolButton* SpeedButton1; // add a child type
    QToolButton* SpeedButton2; // rename a type
    QToolButton* SpeedButton3; // delete a type
    QToolButton* SpeedButton4; // "计次交费"
    QToolButton* SpeedButton5; // "添加"
    QToolButton* SpeedButton6; // "预付款"
    QToolButton* SpeedButton7; // "修改"
    QToolButton* SpeedButton8; // "删除"
    QToolButton* SpeedButton11; // "导入"
    QToolButton* SpeedButton10; // "导出"
    QToolButton* SpeedButton12; // "打印"
    QToolButton* SpeedButton13; // "退出"

    // Runs the search and keeps the current row on code when it is listed.
    void search(const QString& code = {});
    // The customers of the type node (and its descendants).
    void filterByType(QTreeWidgetItem* node);
    void add();
    void modify();
    void remove();
    void prepayment();
    void addType();
    void renameType();
    void deleteType();
    void loadCards();
    int rowOf(const QString& code) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Lists the customers load puts into the grid and stands on code (else the first row); the
    // filter row is cleared unless keepFilters.
    void openList(const std::function<void(db::RowSink&, const QSqlDatabase&)>& load, const QString& code,
                  bool keepFilters = false);
    // Lists again what the list shows (the search or the type chosen, its filter row kept) and
    // stands on code.
    void reopen(const QString& code);
    void loadTree();
    QString currentCode() const;
    std::function<void(db::RowSink&, const QSqlDatabase&)> m_lastLoad; // what the list shows
};

