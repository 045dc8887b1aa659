#pragma once
// The workshop's two sheets on one frame: TF_wx_pgd "派工单" hands a vehicle's labour lines to
// the mechanics, TF_wx_wxll "维修领料单" takes its parts from a warehouse. RepairSheetForm holds
// what they share: the customer side, the vehicle boxes, the date and number, handler, remark and
// total, the line grid with its code box and line panel, the keys, reopening through the sheet
// opener, printing and closing.
#include "platform/forms/UnsavedWork.h"
#include "repair/intake/RepairSheetParts.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QFrame;
class QLineEdit;
class QPushButton;
class QToolButton;
namespace docservices {
class TF_OpenTempSheet;
enum class SheetTab : int;
}
namespace grid {
class DataGrid;
class RowsModel;
}
namespace widgets {
class FixedEdit;
}

namespace repairintake {

struct LabourPanel;
struct PartPanel;

class RepairSheetForm : public QWidget, public formkit::UnsavedWork {
    Q_OBJECT
public:
    ~RepairSheetForm() override;

    CustomerSide* customer;  // AdvEdit1 … AdvEdit4, AdvComboBox1, Panel6
    QLineEdit* AdvEdit5;     // "品牌车型："
    QLineEdit* engineEdit;   // "发动机号："
    QLineEdit* frameEdit;    // "车架号："
    QLineEdit* AdvEdit11;    // the code box
    grid::DataGrid* DBGridEh1;
    QComboBox* handlerCombo; // "经办人："
    QLineEdit* AdvEdit12;    // "备注："
    QLineEdit* totalEdit;    // the sheet's total, read only
    QLineEdit* dateEdit;     // "日期："
    QLineEdit* numberEdit;   // "单号："
    QPushButton* Button1;    // "派工(F5)" / "领料(F5)"
    QPushButton* Button2;    // "退出(Esc)"
    QPushButton* Button3;    // "打开(F4)"
    QCheckBox* CheckBox2;    // "保存后打印单据"
    QToolButton* addButton;
    QToolButton* modifyButton;
    QToolButton* deleteButton;
    QToolButton* printButton;
    QFrame* linePanel;

    QString EstimateId;
    QString& CustomerId() const { return customer->CustomerId; }
    int lineCount() const;
    QString number() const;
    QDate sheetDate() const;

    // Starts a new sheet: date today, a new number, customer, vehicle and lines emptied.
    virtual void ClearSheet();
    // The plate box was left with a text (also after a customer with one plate is chosen).
    virtual void plateLookup() = 0;
    // F5.
    virtual void save() = 0;
    // F4: the sheet opener on the estimates and this kind's open sheets.
    void openSheet();
    // "打印单据": the preview of the sheet as it stands.
    virtual void printSheetPreview() = 0;
    virtual void addLines() = 0;
    virtual void modifyLine() = 0;
    void deleteLine();
    virtual void codeEntered() = 0;
    virtual void confirmPanel() = 0;

    QString unsavedQuestion() const override;

    // The texts of a kind.
    struct Names {
        QString objectName, caption, prefix, postCaption, addCaption, modifyCaption, deleteCaption, codeCaption, closeQuestion,
            deleteQuestion, totalCaption;
    };

protected:
    RepairSheetForm(const Names& names, QWidget* parent);
    // Lays the form out with the kind's own boxes: beside the vehicle and beside the code box.
    void layOut(const QList<QPair<QString, QWidget*>>& vehicleExtras, const QList<QPair<QString, QWidget*>>& lineExtras);
    // The opening steps they share (handler list, settings, date, number, grid layout).
    void open(const QString& handlerKey);

    virtual int lines() const = 0;
    virtual void removeLine(int index) = 0;
    virtual void clearLines() = 0;
    // Reopening: the chosen row of the opener's tab (Estimates or this kind's).
    virtual bool reopen(docservices::TF_OpenTempSheet& opener) = 0;
    // The opener's tab of this kind's open sheets.
    virtual docservices::SheetTab ownTab() const = 0;
    // A customer was taken by the picker, the quick search or a lookup: its rates, and (not from a
    // lookup) its plates, one plate looked up at once, otherwise the lines emptied.
    void customerTaken(const RepairCustomer& c);
    virtual void takeRates(const RepairCustomer& c) = 0;
    // Reloads the customer of code; when found, the plate as the only one shown. True when found.
    bool reopenCustomer(const QString& code, const QString& plate);
    // The vehicle boxes.
    void showVehicle(const QString& plate, const QString& model, const QString& engineNo, const QString& frameNo);
    // The end of a plate lookup that found no sheet: a registered vehicle (its owner taken), or
    // nothing; either way the lines emptied.
    void lookupVehicle(const QString& text);
    // The tool buttons by their names, with the kind's captions and the keys in their tips.
    void makeTools(const QString& addName, const QString& modifyName, const QString& deleteName, const QString& printName);
    // Today's date and a new number (a sheet started from an estimate).
    void restartNumber();
    // After a line was added by its code: the grid on the new line, the code box focused again.
    void lineAdded();
    // The customer of code, loaded when it differs from CustomerId (the plate list kept).
    void switchCustomer(const QString& code);
    // Reloads the customer of code (name, contact, phone, rate, balance), or empties CustomerId.
    void loadCustomer(const QString& code);
    // The refusal's focus and message.
    void refuse(const QString& text, QWidget* focus);
    // After a change of the lines: the grid and the total; an empty list drops the links.
    virtual void linesChanged() = 0;
    void newNumber();
    // A save's check: the refusal shown with focus, or its question asked; true when the save
    // goes on (the customer's name then shown as stored).
    bool passed(const SheetCheck& c, QWidget* focus);
    // The box of a refusal's field the two sheets share (the grid, customer, handler, plate).
    QWidget* focusOf(SheetField field) const;
    // The save (a failure shown, false), the print after it when asked for, the next sheet.
    bool saveSheet(const std::function<SheetSaved()>& save, const std::function<docprint::PrintData(const QString& number)>& print);

    void emptyLines();

    grid::RowsModel* m_rows;
    Names m_names;
    bool m_quietCustomer = false; // the customer is loaded by a lookup: plates and lines stay

    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// A sheet over its own lines of one kind.
template <class Line>
class SheetOf : public RepairSheetForm {
public:
    const QList<Line>& sheetLines() const { return m_lines; }

protected:
    using RepairSheetForm::RepairSheetForm;
    int lines() const override { return int(m_lines.size()); }
    void removeLine(int index) override { m_lines.removeAt(index); }
    void clearLines() override { m_lines.clear(); }
    // A text typed over a line's cell through the kind's rule; the refusal shown, the grid redrawn
    // on the same cell.
    template <class Rule>
    void typeIntoLine(int line, const QString& field, const QString& text, Rule rule)
    {
        if (line < 0 || line >= m_lines.size())
            return;
        if (const QString problem = rule(m_lines[line], field, text); !problem.isEmpty())
            refuse(problem, nullptr);
        linesChanged();
        setCurrentCell(DBGridEh1, line, field);
    }

    QList<Line> m_lines;
};

} // namespace repairintake

class TF_wx_pgd : public repairintake::SheetOf<repairintake::DispatchLine> {
    Q_OBJECT
public:
    explicit TF_wx_pgd(QWidget* parent = nullptr);

    QDateTimeEdit* AdvDateTimePicker1; // "预计完工："
    QLineEdit* AdvEdit18;              // "现存油量："
    QLineEdit* AdvEdit19;              // "进厂里程："
    widgets::FixedEdit* AdvEdit16;     // panel: hours
    widgets::FixedEdit* AdvEdit17;     // panel: fee per hour
    QLineEdit* AdvEdit26;              // panel: labour fee
    widgets::FixedEdit* AdvEdit27;     // panel: discount rate
    QPushButton* SpeedButton11;
    QPushButton* SpeedButton12;

    money::Money LabourRate = money::Money::fromInt(1);

    void LoadPlateLabour(const QString& plate);
    void LoadEstimateLabour(const QString& id);
    QString NextPgdNo() const;
    bool SavePgd();
    repairintake::DispatchDoc document() const;
    // The mechanic picker for a line (the mechanic column's "..." and its double click).
    void chooseMechanic(int line);
    void setMechanic(int line, const QString& name);

    void ClearSheet() override;
    void plateLookup() override;
    void save() override;
    void printSheetPreview() override;
    void addLines() override;
    void modifyLine() override;
    void codeEntered() override;
    void confirmPanel() override;

protected:
    bool reopen(docservices::TF_OpenTempSheet& opener) override;
    docservices::SheetTab ownTab() const override;
    void takeRates(const repairintake::RepairCustomer& c) override { LabourRate = c.labourRate; }
    void linesChanged() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    repairintake::LabourPanel panel();
    void panelFee();
    bool m_priceRight = true;
};

class TF_wx_wxll : public repairintake::SheetOf<repairintake::IssueLine> {
    Q_OBJECT
public:
    explicit TF_wx_wxll(QWidget* parent = nullptr);

    QComboBox* AdvComboBox2;       // "领料仓库："
    widgets::FixedEdit* AdvEdit13; // panel: price
    widgets::FixedEdit* AdvEdit14; // panel: quantity
    QLineEdit* AdvEdit15;          // panel: amount
    widgets::FixedEdit* AdvEdit16; // panel: discount rate
    QPushButton* SpeedButton8;
    QPushButton* SpeedButton9;
    QToolButton* SpeedButton10; // "选择其它价格"

    money::Money PartsRate = money::Money::fromInt(1);
    QString IssueId;

    void LoadIssueLines(const QString& id, const QString& plate);
    void LoadEstimateParts(const QString& id);
    QString NextLldNo() const;
    bool SaveLld();
    repairintake::IssueDoc document() const;
    // The line panel's "选择其它价格".
    void otherPrice();
    // The price column's "...": another stored price for the line.
    void gridPrice(int line);

    void ClearSheet() override;
    void plateLookup() override;
    void save() override;
    void printSheetPreview() override;
    void addLines() override;
    void modifyLine() override;
    void codeEntered() override;
    void confirmPanel() override;

protected:
    bool reopen(docservices::TF_OpenTempSheet& opener) override;
    docservices::SheetTab ownTab() const override;
    void takeRates(const repairintake::RepairCustomer& c) override { PartsRate = c.partsRate; }
    void linesChanged() override;

private:
    repairintake::PartPanel panel();
    void panelAmount();
};
