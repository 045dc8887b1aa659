#pragma once
// TF_OpenTempSheet "打开单据": reopens a draft, or takes over a posted receipt or sale, an
// estimate, an open dispatch or parts-issue sheet or a reverse-settled repair order.
// TF_OpenTempSP "选择要打开的配件信息": the lines and quantities taken over from a draft,
// receipt or sale, kept in T_OpenTempSP for the operator.
//
// A caller creates the opener, sets SheetKind, hides the tabs it does not use (PageControl1),
// calls SpeedButton6Click once, fills AdvComboBox2 with its handlers and AdvComboBox1 with the
// counterparts that are not stopped (customerSide() relabels both for customers) and runs it.
// On OK activePage() tells the tab, value() and currentRow() give the chosen row, and for drafts,
// receipts and sales docservices::chosenOpenLines(db, operator, id) the lines to take over.
#include "docservices/SheetLists.h"

#include <QDialog>
#include <QVariantMap>
#include <array>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTableWidgetItem;
class QToolButton;
namespace grid {
class DataGrid;
class RowsModel;
}

namespace docservices {

class TF_OpenTempSheet : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int SheetKind MEMBER SheetKind)
public:
    explicit TF_OpenTempSheet(QWidget* parent = nullptr);

    // TempSheet.Zt of the drafts listed: 2 purchase receipt, 3 purchase return, 4 sale, 5 sales
    // return, 6 repair documents.
    int SheetKind = 2;

    QTabWidget* PageControl1;
    grid::DataGrid* DBGridEh1; // drafts
    grid::DataGrid* DBGridEh2; // posted purchase receipts
    grid::DataGrid* DBGridEh3; // posted sales
    grid::DataGrid* DBGridEh4; // estimates
    grid::DataGrid* DBGridEh5; // open dispatch sheets
    grid::DataGrid* DBGridEh6; // open parts-issue sheets
    grid::DataGrid* DBGridEh7; // reverse-settled repair orders
    grid::DataGrid* DBGridEh8; // part lines of the current document
    grid::DataGrid* DBGridEh9; // its labour lines (drafts of repair orders, dispatch sheets, reverse-settled orders)

    QLineEdit* AdvEdit1;      // "单据号："
    QLabel* Label1;           // "供货商：" / "客户名称："
    QComboBox* AdvComboBox1;  // counterpart
    QComboBox* AdvComboBox2;  // "经办人："
    QCheckBox* CheckBox1;     // "查询时间"
    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QToolButton* SpeedButton1; // "更多查询": the date presets
    QCheckBox* CheckBox2;     // "显示已过账单据"
    QToolButton* SpeedButton6; // "查询" (F2)
    QToolButton* SpeedButton2; // "选中" (F3)
    QToolButton* SpeedButton4; // "删除" (F4)
    QToolButton* SpeedButton3; // "退出" (Esc)
    QLabel* Label2;           // the detail's title
    QLabel* Label3;           // "单据号："
    QLabel* Label4;           // the current document's number

    // Shows or hides a tab; a tab whose table the account set lacks stays hidden.
    void setTabShown(SheetTab tab, bool shown);
    bool tabShown(SheetTab tab) const;
    // The customer side: the counterpart box and the drafts' third column read "客户名称".
    void customerSide();
    // The repair windows' lists: the handlers as the window lists them (handlers), the customers
    // not stopped in code order.
    void fillRepairLists(const QComboBox* handlers);

    // "查询": refills every shown tab by the filters.
    Q_INVOKABLE void SpeedButton6Click();
    // "选中": by the active tab, see the lines to take over and close with OK.
    Q_INVOKABLE void SpeedButton2Click();
    // "删除": the current document of the active tab, after its question.
    void SpeedButton4Click();
    // A date preset of "更多查询": "今天", "昨天", "本周", "本月", "本年", "所有".
    void applyDatePreset(const QString& preset);

    // The tab that was active (the page index).
    Q_INVOKABLE int activePage() const;
    SheetTab activeTab() const { return SheetTab(activePage()); }
    grid::DataGrid* list(SheetTab tab) const { return m_lists[size_t(tab)]; }
    // The current row of the active tab: every field of its list, also those not shown.
    Q_INVOKABLE QVariantMap currentRow() const;
    QVariant value(const QString& field) const { return currentRow().value(field); }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SheetFilter filter() const;
    void fill(SheetTab tab);
    void showLines();
    bool chooseLines(const QString& id, bool partsOnly);
    std::array<grid::DataGrid*, kSheetTabCount> m_lists{};
    std::array<bool, kSheetTabCount> m_exists{};
    grid::RowsModel* m_drafts;
    bool m_shown = false;
    bool m_pricesSummed = true; // the part lines' footer sums 单价
};

class TF_OpenTempSP : public QDialog {
    Q_OBJECT
public:
    // The operator's T_OpenTempSP rows of the document id; partsOnly hides labour lines.
    TF_OpenTempSP(const QString& id, bool partsOnly, QWidget* parent = nullptr);

    enum Col { ColSelect, ColPart, ColName, ColUnit, ColType, ColPrice, ColRate, ColQty, ColAmount };

    QGroupBox* GroupBox1;
    QTableWidget* DBGridEh7;
    QLabel* Label1;           // footer: count and sums
    QCheckBox* CheckBox1;     // "全部选中"
    QPushButton* Button1;     // "确定(F5)"
    QPushButton* Button2;     // "取消(Ecs)"

    int rowCount() const;
    qint64 autoId(int row) const;
    int rowOf(qint64 autoId) const;
    // Each writes T_OpenTempSP at once and reloads, the row kept current.
    void setSelected(int row, bool selected);
    // False (nothing stored) for a text that is no quantity or a negative one.
    bool setQty(int row, const QString& text);
    void setAllSelected(bool selected);

    // Cancel also deletes the operator's rows: nothing is left chosen.
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reload(qint64 keepAutoId = -1);
    void cellChanged(QTableWidgetItem* item);
    QString m_id;
    bool m_partsOnly;
    bool m_loading = false;
};

} // namespace docservices
