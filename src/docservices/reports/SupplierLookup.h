#pragma once
// "供货商名称：" [box] [>]: the supplier quick lookup of the report windows. ">" lists every
// supplier in use in a drop-down panel; Enter in the box searches code, name, short name and
// telephone; one hit is taken at once. Taking a supplier puts its name in the box, hides the
// panel and sends queryRequested; so does Enter in an empty box while the panel is hidden.
// The report compares the box's text with the supplier name its rows store (filterValue()).
#include <QWidget>

class QFrame;
class QLineEdit;
class QPushButton;
class QToolButton;
namespace grid {
class DataGrid;
}

namespace reports {

class SupplierLookup : public QWidget {
    Q_OBJECT
public:
    struct Names {
        QString box = QStringLiteral("AdvEditBtn2");
        QString panel = QStringLiteral("Panel8");
        QString grid = QStringLiteral("DBGridEh6");
    };
    // The panel floats over host (the window), under the box.
    SupplierLookup(QWidget* host, const Names& names);
    explicit SupplierLookup(QWidget* host) : SupplierLookup(host, Names{}) {}

    QLineEdit* box() const { return m_box; }
    QToolButton* button() const { return m_button; }      // ">"
    QFrame* panel() const { return m_panel; }
    grid::DataGrid* list() const { return m_grid; }
    QPushButton* chooseButton() const { return m_choose; } // "选中"
    QPushButton* cancelButton() const { return m_cancel; } // "取消"

    // The box's text, null when it holds only blanks (no supplier condition).
    QString filterValue() const;

    // ">": every supplier in use, in the panel.
    void listAll();
    // Enter in the box.
    void enterInBox();
    // "选中", a double click or Enter in the list: the current supplier.
    void chooseCurrent();
    void hidePanel();

Q_SIGNALS:
    void queryRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int search(const QString& text);
    void showPanel();

    QWidget* m_host;
    QLineEdit* m_box;
    QToolButton* m_button;
    QFrame* m_panel;
    grid::DataGrid* m_grid;
    QPushButton* m_choose;
    QPushButton* m_cancel;
};

} // namespace reports
