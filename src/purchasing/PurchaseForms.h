#pragma once
// The purchase receipt "配件入库单" (TF_P_Purchase) and the purchase return "配件退货" (TF_P_TH):
// one entry form, the return stating its differences. The lines being edited are work rows
// (T_Table) under the document number; posting goes through purchasing::post.
#include "purchasing/PurchasePosting.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
namespace grid {
class DataGrid;
}
namespace widgets {
class FixedEdit;
class MoneyEdit;
class QtyEdit;
} // namespace widgets

namespace purchasing {

// What a print of a receipt or return needs. After posting the print family reads the document
// from the books by its number; before saving it gets the header variables (plain text) and the
// lines as the form holds them.
struct PrintJob {
    DocKind kind = DocKind::Receipt;
    QString number;
    bool direct = false; // after posting: through the print dialog; else the preview
    QList<QPair<QString, QString>> variables;
    QStringList fields;  // of each line: P_ID, P_Name, dj, sl, zje, P_Unit, P_Import, bz, P_Type
    QList<QVariantList> lines;
    QString variable(const QString& name) const
    {
        for (const auto& [n, v] : variables)
            if (n == name)
                return v;
        return {};
    }
};
using PrintHook = std::function<void(QWidget* parent, const PrintJob& job)>;
// The print family installs its printer here; without one nothing is printed.
void setPrintHook(PrintHook hook);
PrintHook printHook();
// "单据设置": the template designer on "rkd" or "thd"; without one the item does nothing.
using DesignHook = std::function<void(const QString& kind, QWidget* parent)>;
void setDesignHook(DesignHook hook);

// Reopening a sheet: the sheet opener of the document services, found in the function registry
// as "TF_OpenTempSheet". It is given the properties "SheetKind" (2 receipt, 3 return) and
// "Handlers" / "Suppliers" (string lists); after OK it holds "ChosenId" (the sheet's number) and
// "ChosenPosted" (true for a posted receipt). Without it F4 does nothing.
inline constexpr const char* kSheetOpener = "TF_OpenTempSheet";

class PurchaseEntry : public QWidget {
    Q_OBJECT
public:
    ~PurchaseEntry() override;
    DocKind kind() const { return m_kind; }

    // State besides the controls.
    QString SupplierId;
    QString DraftId;

    // Supplier.
    QLineEdit* AdvEdit1;      // supplier name
    QToolButton* SpeedButton1; // "查找供货商"
    QLineEdit* AdvEdit2;      // phone
    QLineEdit* AdvEdit3;      // contact
    QLineEdit* AdvEdit16;     // address
    QLabel* AdvEdit4Label;    // "我方欠款：" / "我方预付："
    QLineEdit* AdvEdit4;      // balance
    // Document.
    QLineEdit* AdvEdit6;      // number
    QDateEdit* DateTimePicker2;
    QComboBox* AdvComboBox1;  // warehouse
    QComboBox* AdvComboBox2;  // handler
    QComboBox* AdvComboBox3;  // payment method
    QToolButton* SpeedButton11; // add an employee
    QToolButton* SpeedButton12; // add a payment method
    // Lines.
    QPushButton* SpeedButton2; // "添加配件"
    QPushButton* SpeedButton3; // "修改配件"
    QPushButton* SpeedButton4; // "删除配件"
    QPushButton* SpeedButton5; // "打印单据"
    QToolButton* SpeedButton7; // "选择其它价格" (the return: the menu button)
    grid::DataGrid* DBGridEh1;
    QMenu* PopupMenu1;
    // Line panel.
    QFrame* Panel3;
    widgets::MoneyEdit* AdvEdit13; // price
    widgets::QtyEdit* AdvEdit14;   // quantity
    QLineEdit* AdvEdit15;          // total
    QPushButton* SpeedButton8;     // "确定"
    QPushButton* SpeedButton9;     // "取消"
    QToolButton* SpeedButton10;    // other prices
    // Money.
    QLineEdit* AdvEdit8;           // due
    widgets::MoneyEdit* AdvEdit9;  // paid now
    widgets::MoneyEdit* AdvEdit10; // discount
    QLineEdit* AdvEdit11;          // debt
    QLineEdit* AdvEdit7;           // invoice number
    QLineEdit* AdvEdit12;          // remark
    QPushButton* Button1;          // "保存(F5)"
    QPushButton* Button2;          // "退出(Esc)"
    QPushButton* Button3;          // "打开(F4)"
    QCheckBox* CheckBox2;          // "保存后打印单据"

    void SelectGhs(const QString& code);
    QString GetJhid() const;
    void OpenPJ();
    void NextSheet();
    bool SaveTempRK();
    bool SaveRK();

    // Keys and commands.
    void save();          // F5
    void openSheet();     // F4
    void addLines();      // F8
    void modifyLine();    // F9
    void deleteLine();    // F10
    void confirmPanel();  // the panel's "确定"
    void hidePanel();
    void printSheet();    // "打印单据"
    void chooseSupplier(); // the supplier picker
    void panelPrice();     // the panel's other prices
    void dateChanged();

    // The document as the form holds it (lines from the work rows).
    PurchaseDoc document() const;
    int lineCount() const;
    money::Money due() const { return m_due; }

protected:
    PurchaseEntry(DocKind kind, QWidget* parent);
    void closeEvent(QCloseEvent* e) override;
    // Esc, F4, F5, F8, F9 and F10 wherever the focus is in the form (the main window hands the
    // docked form its keys before its controls see them).
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void fillLists();
    void restoreChoice(QComboBox* box);
    void recomputeDebt();
    void focusFor(Problem p);
    void print(bool direct, const QString& number);
    QString section() const;
    QString rightsCaption() const;
    void addEmployee();
    void addSettlement();

    DocKind m_kind;
    QString m_number;
    QDate m_date;
    money::Money m_due;
    bool m_filling = false;
    int m_modal = 0; // modal windows of the form running
};

} // namespace purchasing

class TF_P_Purchase : public purchasing::PurchaseEntry {
    Q_OBJECT
public:
    explicit TF_P_Purchase(QWidget* parent = nullptr);
};

class TF_P_TH : public purchasing::PurchaseEntry {
    Q_OBJECT
public:
    explicit TF_P_TH(QWidget* parent = nullptr);
};
