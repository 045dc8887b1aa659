#pragma once
// What the goods entry forms (purchase receipt and return, sale and sales return) share: the
// counterpart and document boxes, the line buttons and grid with its menu, the line panel, the
// money boxes, the keys and the modal guard, the save flow with the save prompt, renumbering on
// a date change, the number shown redrawn to the one the posting stores, reopening a sheet through the sheet opener, printing and the template designer,
// adding a handler or a payment method, and closing. The save itself is the save flow
// (SaveFlow.h), which this body drives. A form states where it differs through the setup it is
// built with and the hooks below; where its lines live is its own business.
#include "docservices/PriceOptions.h"
#include "docservices/print/PrintData.h"
#include "docservices/entry/SaveFlow.h"
#include "platform/Money.h"
#include "platform/forms/UnsavedWork.h"
#include "platform/grid/DataGrid.h"
#include "platform/widgets/FixedEdit.h"

#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLineEdit>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

class QCheckBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
namespace docservices {
class CounterpartPicker;
}

namespace docentry {

// What a print of an entry form's document needs: the header variables (plain text) and the
// lines as the form holds them, the same before saving and after posting (then under the number
// posted, through the print dialog).
struct PrintJob {
    QString kind; // the template: "rkd", "thd", "xsd", "xsthd"
    QString number;
    bool direct = false; // after posting: through the print dialog; else the preview
    QList<QPair<QString, QString>> variables;
    QStringList fields;
    QList<QVariantList> lines;
    QString variable(const QString& name) const
    {
        for (const auto& [n, v] : variables)
            if (n == name)
                return v;
        return {};
    }
};
// The job as its template is filled: the variables and the lines as the first line dataset.
docprint::PrintData printData(const PrintJob& job);
using PrintHook = std::function<void(QWidget* parent, const PrintJob& job)>;
// Where the forms print: the print family (the preview, or the print dialog when direct) unless
// a test puts a hook of its own in place; an empty hook is the print family again.
void setPrintHook(PrintHook hook);
PrintHook printHook();
// "单据设置": the template designer on a template kind, unless replaced (empty: the designer).
using DesignHook = std::function<void(const QString& kind, QWidget* parent)>;
void setDesignHook(DesignHook hook);
DesignHook designHook();

// How one entry form differs in its build.
struct Setup {
    QString objectName;          // the docked tab, the ini sections
    QString title;
    QString counterpartCaption;  // "供货商名称：" / "客户名称："
    QString counterpartHint;     // the name box's hint
    QString pickerHint;          // the picker button's hint
    QString addressName;         // the address box's component name
    QString owingCaption;        // the balance box: "我方欠款：" / "客户欠款："
    QString prepaidCaption;      // "我方预付：" / "客户预付："
    QString employeeButton;      // component names of the add buttons and the menu button
    QString settlementButton;
    QString menuButton;
    QString priceCaption;        // the line panel's price
    bool withRate = false;       // the line panel's discount rate (AdvEdit20)
    QStringList moneyCaptions;   // due, paid, discount, debt
    QString openHint;            // "打开(F4)"
    QString closeQuestion;       // asked when closing with lines
    QString rememberKey;         // the counterpart remembered at a confirmed save: "GHS" / "KH"
    QString templateKind;        // "rkd", "thd", "xsd", "xsthd"
    QList<grid::Column> columns;
    QStringList printFields;     // the print's line fields ...
    QStringList printSources;    // ... read from these grid fields
    bool gridMenu = true;        // the grid's own context menu (else only through the menu button)
    int sheetKind = 0;           // the sheet opener's kind (TempSheet.Zt)
    bool customerSide = false;   // the opener lists the customers not stopped, else the suppliers
};

// Whom the form's documents are with. The side sets the counterpart's captions and queries,
// the component names that differ by side, the counterpart remembered at a save, and the
// lines' columns and print fields (the customer side's lines carry a discount rate).
enum class Side { Supplier, Customer };
Setup sideSetup(Side side);

// A service's check as a verdict: the refusal's focus looked up by its problem.
template <class CheckT, class ProblemT>
Verdict verdict(const CheckT& c, const QString& counterpartName, std::initializer_list<std::pair<ProblemT, Field>> where);

class EntryForm : public QWidget, protected SaveBody, public formkit::UnsavedWork {
    Q_OBJECT
public:
    ~EntryForm() override;

    // The form's close question while it has lines.
    QString unsavedQuestion() const override;

    QString DraftId;

    // Counterpart.
    QLineEdit* AdvEdit1;       // name
    QToolButton* SpeedButton1; // the picker
    QLineEdit* AdvEdit2;       // phone
    QLineEdit* AdvEdit3;       // contact
    QLineEdit* AddressEdit;    // address (AdvEdit16 / AdvEdit17)
    QLabel* AdvEdit4Label;     // the balance's caption
    QLineEdit* AdvEdit4;       // balance
    // Document.
    QLineEdit* AdvEdit6;       // number
    QDateEdit* DateTimePicker2;
    QComboBox* AdvComboBox1;   // warehouse
    QComboBox* AdvComboBox2;   // handler
    QComboBox* AdvComboBox3;   // payment method
    QToolButton* EmployeeButton;   // add an employee
    QToolButton* SettlementButton; // add a payment method
    // Lines.
    QPushButton* SpeedButton2; // "添加配件"
    QPushButton* SpeedButton3; // "修改配件"
    QPushButton* SpeedButton4; // "删除配件"
    QPushButton* SpeedButton5; // "打印单据"
    QToolButton* MenuButton;   // "选择其它价格": pops up the grid's menu
    grid::DataGrid* DBGridEh1;
    QMenu* PopupMenu1;
    // Line panel.
    QFrame* Panel3;
    widgets::MoneyEdit* AdvEdit13;  // price
    widgets::FixedEdit* AdvEdit14;  // quantity
    widgets::FixedEdit* AdvEdit20 = nullptr; // rate, when the form has one
    QLineEdit* AdvEdit15;           // total
    QLineEdit* AdvEdit21;           // the line's remark
    QPushButton* SpeedButton8;      // "确定"
    QPushButton* SpeedButton9;      // "取消"
    QToolButton* SpeedButton10;     // other prices
    // Money.
    QLineEdit* AdvEdit8;            // due
    widgets::MoneyEdit* AdvEdit9;   // paid now
    widgets::MoneyEdit* AdvEdit10;  // discount
    QLineEdit* AdvEdit11;           // debt
    QLineEdit* AdvEdit7;            // invoice number
    QLineEdit* AdvEdit12;           // remark
    QPushButton* Button1;           // "保存(F5)"
    QPushButton* Button2;           // "退出(Esc)"
    QPushButton* Button3;           // "打开(F4)"
    QCheckBox* CheckBox2;           // "保存后打印单据"

    // Keys and commands.
    void save();          // F5
    void openSheet();     // F4
    virtual void addLines() = 0;    // F8
    void modifyLine();    // F9
    void deleteLine();    // F10
    void confirmPanel();  // the panel's "确定"
    void hidePanel();
    void printSheet();    // "打印单据"
    void design();        // "单据设置"
    void chooseCounterpart(); // the counterpart picker
    void panelPrice();    // the panel's other prices
    void gridPrice();     // the grid menu's other prices for the current line
    void dateChanged();

    int lineCount() const;
    QString number() const { return m_number; }
    const Setup& setup() const { return m_setup; }

protected:
    EntryForm(Setup setup, QWidget* parent);

    // Counts a modal window of the form while it runs: a key that reaches the form meanwhile
    // (the main window hands the docked form its keys) must not start another save or picker.
    struct ModalScope {
        int& depth;
        explicit ModalScope(EntryForm* f) : depth(f->m_modal) { ++depth; }
        ~ModalScope() { --depth; }
    };

    // Layouts a form adds its own boxes to.
    QGroupBox* headBox() const { return m_head; }
    QGridLayout* headGrid() const { return m_headGrid; }
    QHBoxLayout* lineButtons() const { return m_lineButtons; }
    QGridLayout* moneyGrid() const { return m_moneyGrid; }
    QHBoxLayout* buttonRow() const { return m_buttons; }

    // The opening: remembered options, lists, date and number, rights, the grid layout; then
    // refreshLines(). The form calls it once its own boxes are built.
    void openForm(bool priceRight, bool dateRight);
    // The date picker set without renumbering, and the number drawn for it.
    void setDateQuietly(const QDate& date);
    void renumber();
    // The number shown is the one the posting would store now, the lines following it
    // (docentry::redrawTakenNumber): run when the form is shown again, before a save and before
    // the print before saving.
    void redrawTakenNumber();
    bool filling() const { return m_filling; }
    void setFilling(bool on) { m_filling = on; }
    // Selects text in a list; no selection when it is missing.
    static void selectText(QComboBox* box, const QString& text);
    // The balance box: caption and amount from a stored balance.
    void showBalance(money::Money balance);
    // The counterpart's boxes emptied, the name box too unless keepName.
    void clearCounterpart(bool keepName = false);
    // The header boxes into a posting service's document value.
    template <class Doc>
    void fillHeader(Doc& d) const;
    // A draft's header taken over: its counterpart, number, warehouse, handler, invoice number
    // and, with withRemark, its remark.
    void takeDraftHeader(const QString& draftId, bool withRemark);
    // The grid row kept current across a reload.
    void keepRow(const std::function<void()>& reload);
    QString section() const { return m_setup.objectName; }
    QWidget* focusAfterPick() const;
    // The Tab chain, with the boxes a form adds to the head after the payment method's list.
    void chainTabs(const QList<QWidget*>& headExtras);

    // --- hooks
    virtual QString nextNumber(const QDate& date) const = 0;
    // The number the form's posting stores for a document of date shown under shown (its
    // service's numberToPost; throws db::DbError for a date the posting refuses).
    virtual QString numberToPost(const QDate& date, const QString& shown) const = 0;
    // Reloads the grid from where the lines live and recomputes the money.
    virtual void refreshLines() = 0;
    virtual void storeLine(int row, money::Money price, money::Qty qty, money::Money rate, const QString& remark) = 0;
    virtual void removeLine(int row) = 0;
    // The lines follow a new number (throws db::DbError); lines kept in memory need nothing.
    virtual void moveLines(const QString& from, const QString& to);
    // Closing with lines confirmed.
    virtual void discardLines();
    // S or D typed.
    virtual void moneyTyped() = 0;
    virtual QString counterpartId() const = 0;
    // Loads a counterpart by its code; an empty code loads the default one.
    virtual void loadCounterpart(const QString& code) = 0;
    // The operator typed over the counterpart's name: the form holds none (its code and what
    // came with its record go; the name box keeps what was typed). The code a form posts always
    // belongs to the name it shows.
    virtual void dropCounterpart() = 0;
    // The counterpart picker, searched, and the field of its row that holds the code.
    virtual std::unique_ptr<docservices::CounterpartPicker> counterpartPicker() = 0;
    virtual QString pickerKey() const = 0;
    // What nextSheet() does besides the shared part (the default counterpart, the form's boxes).
    virtual void resetSheet() = 0;
    // The print's header variables besides those every entry form prints: the counterpart's
    // and the warehouse's, the amounts that are named by the kind.
    virtual QList<QPair<QString, QString>> printVariables(const QString& number) const = 0;
    virtual QList<docservices::PriceOption> priceOptions(const QString& partId) const = 0;
    // The chosen sheet taken over (throws db::DbError); the focus goes to the paid amount after.
    virtual void takeOverSheet(const QString& id, bool posted) = 0;

    // The draft save and the posting with their refusals and "保存失败"; true when committed.
    bool draftSave() { return saveflow::saveDraft(*this); }
    bool postSave() { return saveflow::post(*this); }

    // The save flow's steps this body takes; the form gives sheet() (its document, built once
    // per save), mayPost() and postedKind().
    QWidget* saveWidget() override { return this; }
    void beforeSave() override;
    void refuse(const Verdict& v) override;
    void confirmed(const Verdict& v) override;
    QStringList promptCaptions() const override { return m_setup.moneyCaptions; }
    void promptAnswered() override;
    int runModal(QDialog& dialog) override;
    bool printAfterPost() const override;
    void printPosted(const QString& number) override { print(true, number); }
    // The next document: today, a new number, invoice and remark and draft link cleared, no
    // discount; then resetSheet() and refreshLines().
    void nextSheet() override;

    void closeEvent(QCloseEvent* e) override;
    // Shown again (its tab chosen), the form shows the number it would post.
    void showEvent(QShowEvent* e) override;
    // Esc, F4, F5, F8, F9 and F10 wherever the focus is in the form (the main window hands the
    // docked form its keys before its controls see them).
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* fieldWidget(Field f) const;
    void build();
    void fillLists();
    void restoreChoice(QComboBox* box);
    void print(bool direct, const QString& number);
    // The lines and the number shown take fresh (throws db::DbError; then nothing changed).
    void takeNumber(const QString& fresh);
    void addEmployee();
    void addSettlement();

    Setup m_setup;
    QGroupBox* m_head = nullptr;
    QGridLayout* m_headGrid = nullptr;
    QHBoxLayout* m_lineButtons = nullptr;
    QGridLayout* m_moneyGrid = nullptr;
    QHBoxLayout* m_buttons = nullptr;
    QString m_number;
    QDate m_date;
    bool m_filling = false;
    int m_modal = 0; // modal windows of the form running
};

template <class Doc>
void EntryForm::fillHeader(Doc& d) const
{
    d.number = m_number;
    d.date = DateTimePicker2->date();
    d.warehouse = AdvComboBox1->currentText();
    d.handler = AdvComboBox2->currentText();
    d.settlement = AdvComboBox3->currentText();
    d.invoiceNo = AdvEdit7->text();
    d.remark = AdvEdit12->text();
    d.paid = AdvEdit9->value();
    d.discount = AdvEdit10->value();
    d.draftId = DraftId;
}

template <class CheckT, class ProblemT>
Verdict verdict(const CheckT& c, const QString& counterpartName, std::initializer_list<std::pair<ProblemT, Field>> where)
{
    Verdict v{c.ok() ? QString() : c.text, Field::None, counterpartName, c.question, {}};
    if constexpr (requires { c.questions; })
        v.questions = c.questions;
    for (const auto& [problem, field] : where)
        if (problem == c.problem)
            v.focus = field;
    return v;
}

} // namespace docentry
