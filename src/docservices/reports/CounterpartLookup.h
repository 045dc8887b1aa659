#pragma once
// "供货商名称：" / "客户名称：" [box] [>]: the counterpart quick lookup of the report windows,
// one mechanism with a supplier and a customer side. ">" lists every counterpart in use in a
// drop-down panel; Enter in the box searches the side's columns (code, name, short name and
// telephone or plate); one hit is taken at once. Taking a row puts its name in the box, hides
// the panel and sends queryRequested; so does Enter in an empty box while the panel is hidden.
// The report compares the box's whole text with the name its rows store (filterValue()).
#include "docservices/reports/ReportSql.h"
#include "platform/grid/DataGrid.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class QFrame;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace reports {

// What a side of the lookup reads and shows.
struct LookupSide {
    QString caption;             // "供货商名称："
    QString hint;                // the box's tool tip
    LookupQuery query;           // what the list and the search read
    QString nameField;           // the field whose value goes into the box
    QList<grid::Column> columns; // the panel's grid
    // A window's own search statement for the trimmed text (blank: every row), used in place of
    // query when set.
    SearchQuery (*search)(const QString& text) = nullptr;

    static LookupSide supplier();
    // Customers not stopped; the search looks at the telephone, or at the plate (CarNO) where
    // a window searches that.
    enum class CustomerSearch { Telephone, Plate };
    static LookupSide customer(CustomerSearch by = CustomerSearch::Telephone);
};

class CounterpartLookup : public QWidget {
    Q_OBJECT
public:
    struct Names {
        QString box = QStringLiteral("AdvEditBtn2");
        QString panel = QStringLiteral("Panel8");
        QString grid = QStringLiteral("DBGridEh6");
        QString choose{}; // empty: panel + "Choose"
        QString cancel{}; // empty: panel + "Cancel"
    };
    // The panel floats over host (the window), under the box.
    CounterpartLookup(QWidget* host, LookupSide side, const Names& names);

    const LookupSide& side() const { return m_side; }
    QLineEdit* box() const { return m_box; }
    QToolButton* button() const { return m_button; }      // ">"
    QFrame* panel() const { return m_panel; }
    grid::DataGrid* list() const { return m_grid; }
    QPushButton* chooseButton() const { return m_choose; } // "选中"
    QPushButton* cancelButton() const { return m_cancel; } // "取消"

    // The box's text, null when it holds only blanks (no condition).
    QString filterValue() const;

    // ">": every counterpart in use, in the panel.
    void listAll();
    // Enter in the box.
    void enterInBox();
    // "选中", a double click or Enter in the list: the current row.
    void chooseCurrent();
    void hidePanel();

Q_SIGNALS:
    void queryRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int search(const QString& text);
    void showPanel();

    LookupSide m_side;
    QWidget* m_host;
    QLineEdit* m_box;
    QToolButton* m_button;
    QFrame* m_panel;
    grid::DataGrid* m_grid;
    QPushButton* m_choose;
    QPushButton* m_cancel;
};

// The two sides under their own names.
class SupplierLookup : public CounterpartLookup {
    Q_OBJECT
public:
    SupplierLookup(QWidget* host, const Names& names) : CounterpartLookup(host, LookupSide::supplier(), names) {}
    explicit SupplierLookup(QWidget* host) : SupplierLookup(host, Names{}) {}
};

class CustomerLookup : public CounterpartLookup {
    Q_OBJECT
public:
    CustomerLookup(QWidget* host, const Names& names,
                   LookupSide::CustomerSearch by = LookupSide::CustomerSearch::Telephone)
        : CounterpartLookup(host, LookupSide::customer(by), names)
    {
    }
    explicit CustomerLookup(QWidget* host) : CustomerLookup(host, Names{}) {}
};

} // namespace reports
