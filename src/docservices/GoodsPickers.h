#pragma once
// The goods pickers: TF_SelectSPck (outbound documents; the picked lines stay in the picker),
// TF_SelectSP1 (stock documents) and TF_SelectSP (purchase receipt), which stage their lines in
// T_Table1 and move them to T_Table on save. The caller creates one, sets its fields, runs
// SpeedButton6Click where it must, shows it modally and reads the result.
#include "docservices/PartSearch.h"
#include "docservices/WorkLines.h"

#include <QDialog>
#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolButton;
class QTreeWidget;

namespace grid {
class DataGrid;
class RowsModel;
} // namespace grid
namespace widgets {
class FixedEdit;
}

// A line picked in TF_SelectSPck.
struct PickedLine {
    QString p_id;
    QString p_name;
    money::Money dj;
    money::Money dzl;
    money::Qty sl;
    money::Money zje; // dj × sl × dzl
    QString bz;
    QString P_Unit;
    bool P_Import = false;
    QString P_Type;
};

class GoodsPicker : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Outbound, Stock, Purchase };
    ~GoodsPicker() override;

    Kind kind() const { return m_kind; }

    // Public fields, set by the caller before it shows the picker.
    QString WareName;   // Outbound, Stock: the warehouse whose stock is listed
    QString CustomerId; // Outbound
    money::Money DiscountRate = money::Money::fromInt(1); // Outbound: proposed for every line
    QString DocNo;      // Stock, Purchase: the document whose lines are staged
    QString SupplierId; // Stock, Purchase
    QStringList CategoryList; // the model filter, set by the tree panel: Part_Class codes

    // Tool panel.
    QPushButton* SpeedButton6; // "查询"
    QPushButton* SpeedButton1; // "选中"
    QPushButton* SpeedButton7; // "保存"
    QPushButton* SpeedButton3; // "退出"
    QPushButton* SpeedButton2; // "新增" (not in TF_SelectSP1)
    QLineEdit* AdvEditBtn1;    // the model box, "所有车型"
    QToolButton* AdvEditBtn1Button; // ">"
    QLineEdit* AdvEdit1;       // search box
    // Lists.
    QTabWidget* PageControl2;
    grid::DataGrid* DBGridEh1;   // tab 0
    grid::DataGrid* DBGridTab1;  // tab 1 (DBGridEh2, or DBGridEh6 in TF_SelectSP)
    QTabWidget* PageControl1;
    grid::DataGrid* DBGridEh3;   // the selection, with its count and the sums of quantity and amount
    grid::DataGrid* DBGridEh5;   // the part's history
    grid::DataGrid* DBGridEh4;   // the caller's history
    grid::DataGrid* DBGridEh7 = nullptr; // TF_SelectSP: the part's stock per warehouse
    // Tree panel.
    QFrame* Panel2;
    QTreeWidget* RzTreeView1;
    QPushButton* SpeedButton4; // "确定"
    QPushButton* SpeedButton5; // "取消"
    // Quantity panel.
    QFrame* Panel3;
    QLabel* Label2;             // price caption
    widgets::FixedEdit* AdvEdit2; // price, 2 decimals
    QLabel* Label3;             // quantity caption
    widgets::FixedEdit* AdvEdit3; // quantity, 3 decimals
    QLineEdit* AdvEdit4;        // total, read only
    QLabel* Label5;
    widgets::FixedEdit* AdvEdit5; // discount rate, 3 decimals (Outbound)
    QPushButton* SpeedButton8;  // "确定"
    QPushButton* SpeedButton9;  // "取消"
    QToolButton* SpeedButton10; // other prices

    // Search of the active list (also Enter in the search box).
    void SpeedButton6Click();
    // The pick of the current row of the active list: opens the quantity panel.
    void pick();
    // Confirms the quantity panel.
    void confirmPanel();
    void hidePanel();
    // The other-price list for the panel.
    void otherPrice();
    // "保存" / "退出".
    void save();
    void exitPicker();
    // "新增": the part editor, then the list again.
    void newPart();
    // Tree panel: shows it / takes the selected node as the model filter.
    void showTree();
    void takeModel();

    // Fills the caller's history tab (DM.ADOQuery3 of the system).
    void showCallerHistory(const docservices::SearchQuery& q);
    // Shows or hides upper tab 1 (TF_SelectSP1 hides it until the caller shows it).
    void setSupplierTabVisible(bool visible);
    // Reloads the selection grid (staged lines, or the picked lines).
    void reloadSelection();
    // The active list's grid.
    grid::DataGrid* activeList() const;
    // The query the active list shows for the current search and model boxes.
    docservices::SearchQuery activeQuery() const;
    // Milliseconds the search waits after a keystroke before it runs.
    static constexpr int kTypingDelay = 200;

    // The rows the selection grid shows in TF_SelectSPck.
    QList<PickedLine> ClientDataSet1;

protected:
    GoodsPicker(Kind kind, QWidget* parent);
    bool m_counted = false; // the quantity is a stocktake's count
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void done(int r) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void loadList(grid::DataGrid* grid, const docservices::SearchRows& rows);
    void typed();
    void searchResult(quint64 generation, const docservices::SearchRows& rows, const QString& error);
    void currentPartChanged();
    void recomputeTotal();
    // The selection's columns: the price and the rate typed over only while prices may be changed.
    void setSelectionColumns(bool prices);
    // A cell of the selection typed over (line: the line's index in the selection).
    void lineTyped(int line, const QString& field, const QString& text);
    // The other prices of a line of the selection, offered while prices may be changed.
    bool otherPrices() const;
    void selectionPrice(int line);
    void deleteSelectionLine();
    void addListMenu(grid::DataGrid* grid);
    bool stocktake() const { return m_counted; }
    bool staged() const { return m_kind != Kind::Outbound; }
    QString formName() const;
    void closeWith(int result);

    Kind m_kind;
    grid::RowsModel* m_rows0;
    grid::RowsModel* m_rows1;
    std::unique_ptr<docservices::SearchRunner> m_runner;
    QTimer* m_typing;
    QVariantMap m_pickedRow; // the list row the quantity panel was opened for
    bool m_pickedFromTab1 = false;
    int m_typedTab = 0; // the list tab a typed search was made for
    bool m_closing = false;
    grid::RowsModel* m_selection;
    bool m_pricesTyped = false; // the selection's price columns are typed over
    QList<qint64> m_stagedIds; // Auto_ID per selection line (staged kinds)
};

class TF_SelectSPck : public GoodsPicker {
    Q_OBJECT
public:
    explicit TF_SelectSPck(QWidget* parent = nullptr);
};

class TF_SelectSP1 : public GoodsPicker {
    Q_OBJECT
public:
    // What the quantity picked is: moved by a stock document (above 0, starting at 1), or counted
    // by a stocktake (starting at the part's stock, 0 taken).
    enum class Quantity { Moved, Counted };
    explicit TF_SelectSP1(QWidget* parent = nullptr);
    // The set-up of the stock documents and the stocktake: the title "选择配件 当前仓库(" +
    // warehouse + ")", the document number and the warehouse whose stock is listed, the price
    // "成本价：" fixed at the warehouse's average cost, the quantity captioned qtyCaption, no other
    // prices and no return histories; then the selection is shown and the list searched once.
    void setUp(const QString& warehouse, const QString& docNo, const QString& qtyCaption, Quantity quantity);
};

class TF_SelectSP : public GoodsPicker {
    Q_OBJECT
public:
    explicit TF_SelectSP(QWidget* parent = nullptr);
};
