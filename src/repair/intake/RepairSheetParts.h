#pragma once
// What the estimate, dispatch and parts-issue windows share: the customer side (name box with its
// quick search and candidates list, the customer picker, contact, phone, balance and the plate
// box) and the grids over the form's own lines; with the quick repair order, the answer to a
// plate not on record.
#include "customers/CustomerForms.h"
#include "platform/grid/FormLines.h"
#include "repair/intake/RepairSheetData.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QVariantList>
#include <functional>

class QComboBox;
class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;
namespace grid {
class DataGrid;
class RowsModel;
}

namespace repairintake {

class CustomerSide : public QObject {
    Q_OBJECT
public:
    // The widgets are children of form; the caller lays them out.
    explicit CustomerSide(QWidget* form);

    QLineEdit* AdvEdit1;      // "客户名称："
    QToolButton* SpeedButton1; // "查找客户"
    QLineEdit* AdvEdit2;      // "联系人："
    QLineEdit* AdvEdit3;      // "联系电话："
    QLabel* balanceLabel;     // "客户欠款：" / "客户预付："
    QLineEdit* AdvEdit4;      // balance, read only
    QComboBox* AdvComboBox1;  // "车牌号码："
    QFrame* Panel6;           // the candidates of a quick search
    grid::DataGrid* DBGridEh3;
    QPushButton* Button5;     // "选中"
    QPushButton* Button6;     // "取消"

    QString CustomerId;

    // Enter in the name box: none found says so, one is taken, several open the candidates.
    void quickSearch();
    // The customer picker (repair customers, plate column), its search on text.
    void pick(const QString& text);
    // "选中" on the candidates.
    void takeCandidate();
    // Fills the name, contact, phone and balance and sets CustomerId; then customerTaken.
    void take(const RepairCustomer& c);
    // The customer as the customer editor saved it: its code, name, contact and phone.
    void takeSaved(const customers::SavedCustomer& c);
    void setBalance(Money balance);
    // Empties the customer and the plate box and its list.
    void clear();
    // The plate box's text.
    QString plate() const;
    void setPlate(const QString& plate);
    // The customer's plates into the list, the box emptied.
    void fillPlates(const QStringList& plates);
    // Enter in the plate box moves the focus to next; leaving the box so runs the plate lookup
    // as any exit does (plateLeft).
    void plateEnterMovesTo(QWidget* next) { m_plateNext = next; }
    QWidget* form() const { return m_form; }

Q_SIGNALS:
    void customerTaken(const repairintake::RepairCustomer& customer);
    // The operator typed over the name of the customer taken: its code and balance are gone and
    // the form holds a customer typed by hand (the form drops the rest it took with it).
    void customerDropped();
    // The focus left the plate box with a text in it that the operator typed or chose since the
    // box was last left or filled by the window.
    void plateLeft();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // False while the form is being destroyed (from QWidget's destructor on, where the focus
    // leaves the plate box as the window goes): what is left of it is no longer the class it was
    // built as, and no handler of it may run.
    bool formWhole() const;

    QWidget* m_form;
    const QMetaObject* m_formClass; // the form's class when this side was made
    QPointer<QWidget> m_plateNext;
    bool m_plateEdited = false;
};

// The grids over the form's own lines (platform/grid/FormLines.h).
using grid::currentLine;
using grid::LineEllipsis;
using grid::LineTyped;
using grid::nextTypedField;
using grid::setCurrentCell;
using grid::showLines;
using grid::typeOverLines;

// Prints a sheet of the form (preview or print dialog); errors of the report engine are ignored.
// Tests put a printer of their own in place (nullptr restores the report engine).
using SheetPrinter = std::function<void(QWidget* parent, const docprint::PrintData& data, bool preview)>;
void setSheetPrinter(SheetPrinter printer);
void printSheet(QWidget* parent, const docprint::PrintData& data, bool preview);

// The window's content on a body of at most its designed size, centred in whatever holds the
// window (its docked tab, a dialog); smaller than that it fills it. Returns the body to lay out on.
QWidget* centredBody(QWidget* form, const QSize& designed);

// Selects text in the combo when listed; otherwise no selection.
void selectListed(QComboBox* combo, const QString& text);

// A repair form's plate not on record before its save (the estimate and the quick repair order
// alike): question asked ("系统提示", default No); No goes on with the customer as typed; Yes opens
// the customer editor as a repair customer filled from typed (addTyped), run by run (the form's
// modal counting). Cancelled, nothing is saved (stop); saved, the form takes that customer back.
struct PlateAnswer {
    bool stop = false;
    std::optional<customers::SavedCustomer> saved;
};
PlateAnswer askUnregisteredPlate(QWidget* form, const QString& question, const customers::TypedRepairCustomer& typed,
                                 const std::function<int(QDialog&)>& run);

} // namespace repairintake
