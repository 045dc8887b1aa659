#pragma once
// What the supplier and the customer accounts windows ("付款账务" / "收款账务") share: the period,
// handler and name boxes, the four pages' reading, the counterpart drop-down, the pop-up menus,
// the reconciliation mark, export and print, and the payment or receipt dialog for the current
// row. Each window builds its own pages and gives a WindowSide.
#include "docservices/settle/Dialogs.h"

#include <QWidget>
#include <functional>

class QHBoxLayout;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;
namespace grid {
struct Column;
class DataGrid;
class ReadScope;
}
namespace reports {
class CounterpartLookup;
struct LookupSide;
}

namespace settle {

// The lists of the four pages, the details and the drop-down.
struct AccountsQueries {
    SearchQuery (*summary)(const AccountsFilter& f) = nullptr;
    SearchQuery (*documents)(const AccountsFilter& f, const QString& id) = nullptr;
    SearchQuery (*ledger)(const AccountsFilter& f, int kind) = nullptr;
    SearchQuery (*list)(const AccountsFilter& f) = nullptr;
    SearchQuery (*reconciliation)(const AccountsFilter& f) = nullptr;
    SearchQuery (*lines)(const QString& docNo) = nullptr;
    SearchQuery (*search)(const QString& text) = nullptr; // the counterpart drop-down
};

struct WindowSide {
    QString section;        // "F_FK": the form's name and its layout section
    QString verb;           // "付" / "收": 付款账务, 付款, 付款过程
    int rightSlot = 0;      // the right that opens the dialog (position 7)
    QString idField;        // the counterpart's code in the pages' rows
    QString nameField;      // its name in the summary
    QString pickNameField;  // its name in the drop-down
    QString historyName;    // the history action's name
    QStringList printTitles;   // per page
    QStringList jumpCaptions;  // the summary's menu: to page 2, to page 3
    QList<QPair<QString, int>> ledgerKinds; // "单据过滤": caption and kind, 0 every kind
    AccountsQueries queries;
    bool kindZeroRereads = false; // "所有单据" rereads every page
    bool detailWithPeriod = false; // the summary detail's caption names the period
    std::function<SettleDialog*(QWidget* parent)> newDialog;
    std::function<HistoryDialog*(QWidget* parent)> newHistory;
};

// A money column of the pages: two decimals, summed in the footer.
grid::Column moneyColumn(const char* field, const char* title);
// The document's date and time ("日期"), wide enough to show the time whole; the count in the footer.
grid::Column dateTimeColumn();
// Page 3's columns: the documents that carried money, with the counterpart's name and the
// amount settled by their fields.
QList<grid::Column> settledColumns(const QString& nameField, const QString& nameCaption, const char* settledField);
// Page 4's columns: the movement lines with the counterpart, price and quantity captions.
QList<grid::Column> reconciliationColumns(const QString& nameCaption, const QString& priceCaption, const QString& quantityCaption);

class AccountsWindow : public QWidget {
    Q_OBJECT
public:
    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QToolButton* SpeedButton1;  // "更多查询"
    QComboBox* AdvComboBox4;    // handler
    QPushButton* BitBtn1;       // "查询"
    QToolButton* SpeedButton10; // "导出"
    QToolButton* SpeedButton12; // "打印"
    QToolButton* SpeedButton13; // "退出"
    QToolButton* SpeedButton3;  // "查看单据"
    QToolButton* SpeedButton2;  // "付款" / "收款"
    QTabWidget* PageControl1;
    QCheckBox* CheckBox1 = nullptr;  // "显示所有账务"
    grid::DataGrid* DBGridEh1 = nullptr; // per counterpart
    QLabel* Label5 = nullptr;            // counterpart of the detail
    grid::DataGrid* DBGridEh5 = nullptr; // its documents
    grid::DataGrid* DBGridEh2 = nullptr; // document ledger
    QLabel* Label6 = nullptr;            // number of the detail
    grid::DataGrid* DBGridEh6 = nullptr; // its lines
    grid::DataGrid* DBGridEh4 = nullptr; // page 3
    grid::DataGrid* DBGridEh3 = nullptr; // reconciliation
    // The counterpart drop-down of the name box (the shared counterpart lookup's).
    QFrame* Panel8 = nullptr;
    grid::DataGrid* DBGridEh7 = nullptr;
    QPushButton* Button1 = nullptr; // "选中"
    QPushButton* Button2 = nullptr; // "取消"

    // Takes the filter and reads the page shown; the others are read with the same filter when
    // they are next shown.
    void BitBtn1Click();
    // Quick periods by their menu text ("今天", "昨天", "本周", "本月", "本年", "所有").
    void quickPeriod(const QString& which);
    // "单据过滤" by kind; 0 every kind.
    void filterLedger(int kind);
    // The summary's jumps to page 2 and 3 for the current counterpart.
    void jumpToPage(int page);
    void SpeedButton3Click(); // view the current document
    void SpeedButton2Click(); // the dialog for the current row's counterpart
    void showHistory();       // "付款过程" / "收款过程"
    void toggleReconciled();
    void exportPage();
    void printPage();

    virtual AccountsFilter filter() const = 0;

    // Whether a page is being read off the interface thread. Meanwhile the page's grids show that
    // they work, a query, a jump and a mark are refused, and a page shown waits for the read.
    bool reading() const { return m_scope != nullptr; }
    // Esc while reading: the read stops and the window stays as it was before the query that
    // started it (its rows, and the filter its pages read with).
    void cancelRead();

protected:
    // The common widgets; the window then builds its pages, the grids and the name box.
    AccountsWindow(WindowSide side, QWidget* parent);
    // The counterpart name box ("caption [box] [>]") on the shared lookup: side gives the
    // caption, hint and the drop-down's columns; the search and the name taken are the window's.
    // Enter in the empty box and a chosen row read the pages.
    reports::CounterpartLookup* counterpartBox(reports::LookupSide side, const QString& boxName);
    // Wires what the windows share, restores the layouts and reads the pages: the last step of
    // the window's constructor, after counterpartBox.
    void finish();
    // The handler box's text as a filter value.
    QString handler() const;
    // Page number n ("TabSheet<n>") holding only the named grid.
    grid::DataGrid* gridPage(int n, const QString& title, const QString& gridName, const QList<grid::Column>& columns);
    // Page 2 ("TabSheet2"): the document ledger DBGridEh2 over the lines of its current document
    // DBGridEh6; detailRow builds the row between them around Label6.
    void ledgerPage(const QString& title, const QList<grid::Column>& ledger, const QList<grid::Column>& lines,
                    const std::function<QHBoxLayout*(QWidget* page)>& detailRow);
    // The current document of page 2, 3 or 4 (g) by its own print.
    virtual void viewDocument(grid::DataGrid* g) = 0;

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    grid::DataGrid* activeGrid() const;
    void showCounterpartDetail();
    void showDocumentDetail();
    void loadMaster(grid::DataGrid* g, const SearchQuery& q);
    void readReconciliation(qint64 keepId = -1);
    // Keeps the filter boxes' values; every page is to be read again.
    void takeFilter();
    // Reads the page shown if it has not been read with the kept filter; before: the kept filter
    // and the pages' marks a cancel goes back to.
    void readShown();
    struct Before {
        AccountsFilter kept;
        QList<bool> stale;
    };
    void readPage(int page, const Before* before);
    // Runs read for page under a read scope (the one under way when there is one). False when
    // the read was cancelled.
    bool readScoped(int page, const std::function<void()>& read);
    void showWorking(int page, bool working);
    QList<grid::DataGrid*> layoutGrids() const;
    WindowSide m_side;
    reports::CounterpartLookup* m_lookup = nullptr;
    QLineEdit* m_nameBox = nullptr;
    AccountsFilter m_kept;                        // the filter of the last "查询"
    QList<bool> m_stale = QList<bool>(4, false);  // per page: to be read when shown
    bool m_loadingMaster = false;                 // a list is being filled: its detail waits
    grid::ReadScope* m_scope = nullptr;           // of the read under way
};

// A grid's current row exists.
bool hasCurrent(const grid::DataGrid* g);

} // namespace settle
