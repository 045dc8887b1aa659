#pragma once
// The one body of the two repair entry windows, the quick repair order TF_wx_wxd and the
// settlement TF_wx_fyjs: the customer and vehicle group, the fee block, the pages of labour
// lines ("维修项目") and parts lines ("配件项目") held in memory, the line commands and pickers,
// the U_Wx locks (3 parts prices, 4 labour prices, 14 the date), the remembered settings in
// "SysSetup.ini" under the window's name, the keys, the save flow's body (with the print and the
// repair-finished SMS after a commit) and closing. It runs docked in a tab or inside a modal
// dialog (execModal).
//
// A window states what differs through EntrySetup and the hooks: its number (nextNumber), what
// leaving the plate does (plateLeft), its sheet for the save flow (sheet(), postedKind()), the
// open command and the preview, and what its reset clears besides the shared part.
//
// The settlement stands on it as follows: EntrySetup{"F_wx_fyjs", "费用结算单", the settlement's
// close question, "结账(F5)", "每工时收费", its columns (the "免费" mark among the parts), a parts
// quantity never typed, no Enter that confirms an editor, a double-click that opens the labour
// editor, typed numbers that leave the cursor, the menus without adding, the plate's Enter to
// 品牌车型, the "wxjsd" print}; freeChanged sets the line's price and amount; plateLeft() runs its
// estimate, vehicle, reverse-settled record and open-lines steps (setParts/setLabour with each
// line's Lld or Pgd row in OrderPart::sourceRow / OrderLabour::sourceRow); its sheet hands the
// settlement service the lines with those rows and the rows it was loaded with, and prompt()
// returns Prompt::PostOnly: the save prompt without the draft. Its resetSheet() is
// ResetSettlement on top of clearSheet().
#include "customers/SmsService.h"
#include "docservices/entry/SaveFlow.h"
#include "docservices/SheetOpener.h"
#include "docservices/print/PrintData.h"
#include "platform/Money.h"
#include "platform/forms/UnsavedWork.h"
#include "repair/posting/RepairFees.h"
#include "repair/posting/RepairOrderSources.h"

#include <QDate>
#include <functional>
#include <memory>
#include <optional>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QToolButton;
class QVBoxLayout;
namespace grid {
class DataGrid;
class RowsModel;
}
namespace widgets {
class FixedEdit;
class MoneyEdit;
}

namespace repair {

// One save of a repair entry window: the order as it stands, the window's check, posting and
// draft steps; a refusal points the form at the field its problem names.
class OrderSheet : public docentry::Sheet {
public:
    struct Steps {
        std::function<Check(const RepairOrder&, bool posting)> check;
        std::function<PostResult(const RepairOrder&)> post;
        // Empty: the document is never kept as a draft.
        std::function<void(const RepairOrder&, const QString& customerName)> saveDraft;
    };
    // posted runs after the posting (it keeps the repair-finished SMS).
    OrderSheet(RepairOrder order, QString shownName, Steps steps, std::function<void()> posted);
    docentry::Verdict check(bool posting) const override;
    void confirmed(const docentry::Verdict& v) override { m_name = v.counterpartName; }
    docentry::Amounts amounts() const override;
    void saveDraft() const override;
    QString post() const override;

private:
    RepairOrder m_order;
    QString m_name;
    Steps m_steps;
    std::function<void()> m_posted;
};

struct EntrySetup {
    QString objectName;     // the docked tab and the ini sections
    QString title;
    QString closeQuestion;  // asked when closing with parts lines
    QString saveCaption;    // "保存(F5)" / "结账(F5)"
    QString labourFeeTitle; // "每工时费用" / "每工时收费"
    // The grids' columns by field, in the window's order: labour p_id, r_name, dj, sl, dzl, ze,
    // Personnel_Name, bz; parts p_id, p_name, P_Unit, p_type, dj, sl, zje, bz and, where listed,
    // the "免费" mark Compare_ZW.
    QStringList labourColumns;
    QStringList partColumns;
    bool partsQtyTyped = true; // the parts grid's 数量 is typed over (the settlement's is not)
    bool enterConfirms = true; // Enter on a line editor's last field confirms it
    bool labourDoubleClickModifies = false; // a double-click on the labour grid opens its editor
    bool gridEditMovesOn = true; // a typed number moves the labour grid's cursor to the next column
    bool settlementMenus = false; // the popup menus without "添加" (and the parts' "删除")
    bool plateEnterToCategory = true; // Enter in the plate moves to 维修类别, else to 品牌车型
    QString printKind = QStringLiteral("wxd"); // the template a posted document prints on
};

class RepairEntryForm : public QWidget, protected docentry::SaveBody, public formkit::UnsavedWork {
    Q_OBJECT
public:
    ~RepairEntryForm() override;

    // Runs the form inside a modal dialog (the estimate windows' way); the dialog ends when the
    // form closes. The form belongs to the dialog afterwards and is deleted with it.
    static int execModal(RepairEntryForm* form, QWidget* parent);

    QString unsavedQuestion() const override;

    // Hidden state.
    QString CustomerId;
    QString CustomerAddress;
    money::Money PartsDiscountRate = money::Money::fromInt(1);
    money::Money LabourDiscountRate = money::Money::fromInt(1);
    QString EstimateId, DispatchSheetId, IssueSheetId, ReverseEntryId, DraftId;

    // Customer group "客户信息".
    QGroupBox* GroupBox1;
    QLineEdit* AdvEdit1;          // customer name
    QToolButton* SpeedButton1;    // "查找客户"
    QLineEdit* AdvEdit2;          // contact
    QLineEdit* AdvEdit3;          // phone
    QLabel* AdvEdit4Label;        // "客户欠款：" / "客户预付："
    QLineEdit* AdvEdit4;          // balance
    QComboBox* AdvComboBox1;      // plate (editable)
    QLineEdit* AdvEdit5;          // make and model
    QComboBox* AdvComboBox5;      // repair category
    QToolButton* SpeedButton11;   // "...", hint "编辑维修类别"
    QDateTimeEdit* AdvDateTimePicker1; // arrival
    QDateTimeEdit* AdvDateTimePicker2; // due
    QLineEdit* AdvEdit6;          // fuel
    widgets::FixedEdit* AdvEdit21; // mileage, whole number
    QLineEdit* AdvEdit22;         // engine number
    QLineEdit* AdvEdit23;         // frame number
    QLineEdit* AdvEdit24;         // sender's phone
    QLineEdit* AdvEditBtn1;       // faults
    QToolButton* AdvEditBtn1Button; // shows the fault list
    QToolButton* SpeedButton12;   // "编辑故障描述"
    QListWidget* CheckListBox1;   // the fault texts (ticks)
    QCheckBox* CheckBox4;         // "下次保养"
    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker3;   // document date
    QLineEdit* AdvEdit12;         // number
    QComboBox* AdvComboBox2;      // handler
    QComboBox* AdvComboBox4;      // payment method
    QLineEdit* AdvEdit25;         // remark
    // Fee block "费用结算".
    QGroupBox* GroupBox2;
    QLineEdit* AdvEdit7;          // parts fee
    QLineEdit* AdvEdit8;          // labour fee
    widgets::MoneyEdit* AdvEdit9; // other fee
    QLineEdit* AdvEdit10;         // total
    widgets::MoneyEdit* AdvEdit18; // received
    widgets::FixedEdit* AdvEdit31; // discount rate "1.000"
    widgets::MoneyEdit* AdvEdit19; // discount
    widgets::MoneyEdit* AdvEdit20; // debt
    QCheckBox* CheckBox1;         // "扣除预付款"
    QLineEdit* AdvEdit11;         // the prepayment used
    QCheckBox* CheckBox3;         // "还款日期"
    QDateEdit* DateTimePicker2;
    // Pages.
    QTabWidget* PageControl1;
    QLabel* Label13;              // "维修代码(F2)："
    QLineEdit* AdvEdit13;
    QPushButton* SpeedButton2;    // "添加维修"
    QPushButton* SpeedButton3;    // "修改维修"
    QPushButton* SpeedButton4;    // "删除维修"
    grid::DataGrid* DBGridEh1;    // labour
    // The labour editor over the labour page.
    QFrame* Panel2;
    widgets::FixedEdit* AdvEdit27;  // 标准工时, 2 decimals
    widgets::FixedEdit* AdvEdit28;  // 折扣率, 3 decimals
    widgets::MoneyEdit* AdvEdit29;  // 每工时收费
    QLineEdit* AdvEdit30;           // 工时费
    QPushButton* SpeedButton13;     // "确定"
    QPushButton* SpeedButton14;     // "取消"
    QComboBox* AdvComboBox3;      // warehouse
    QLabel* Label14;              // "配件编码(F2)："
    QLineEdit* AdvEdit14;
    QPushButton* SpeedButton5;    // "添加配件"
    QPushButton* SpeedButton6;    // "修改配件"
    QPushButton* SpeedButton7;    // "删除配件"
    grid::DataGrid* DBGridEh2;    // parts
    // The parts editor over the parts page.
    QFrame* Panel3;
    widgets::MoneyEdit* AdvEdit15;  // 售价
    widgets::FixedEdit* AdvEdit16;  // 折扣率, 3 decimals
    widgets::FixedEdit* AdvEdit17;  // 数量, 3 decimals
    QLineEdit* AdvEdit26;           // 总金额
    QToolButton* SpeedButton8;      // "选择其它价格"
    QPushButton* SpeedButton9;      // "确定"
    QPushButton* SpeedButton10;     // "取消"
    // Buttons.
    QPushButton* Button1;         // save
    QPushButton* Button2;         // "退出(Esc)"
    QPushButton* Button3;         // "预览报表"
    QPushButton* Button4;         // "打开(F4)"
    QCheckBox* CheckBox2;         // "保存后打印单据"

    // Commands.
    virtual void save();          // F5
    virtual void openSheet() = 0; // F4
    void preview();               // the preview of previewData(); a failing report changes nothing
    // The preview's data: the report variables and both line sets as the form holds them.
    virtual docprint::PrintData previewData() const = 0;
    void chooseCustomer();        // the customer picker
    void customerEntered();       // Enter in the name: the search, its list
    void labourCodeEntered();
    void partCodeEntered();
    void addLabour();
    void modifyLabour();          // the labour editor for the current line
    void confirmLabour();         // the editor's "确定"
    void deleteLabour();
    void addParts();
    void modifyPart();           // the parts editor for the current line
    void confirmPart();          // the editor's "确定"
    void deletePart();
    void pageDiscount(bool parts); // "本单折扣"
    void chooseMechanic(int line);
    void choosePrice(int line);
    void editCategories();
    void editFaults();

    // Lines.
    const QList<OrderPart>& parts() const { return m_parts; }
    const QList<OrderLabour>& labour() const { return m_labour; }
    void setParts(const QList<OrderPart>& parts);
    void setLabour(const QList<OrderLabour>& labour);
    void appendParts(const QList<OrderPart>& parts);
    void appendLabour(const QList<OrderLabour>& labour);
    // A cell of a line typed over (by its field): the line takes it through the one typing path
    // (repairintake::typeNumber) and its amount follows; a refusal is shown and keeps the line.
    void cellTyped(bool partsGrid, int line, const QString& field, const QString& text);
    // The line shown current in a grid; -1 when none.
    int currentLabour() const;
    int currentPart() const;
    void setCurrentLabour(int line, const QString& field = QString());
    void setCurrentPart(int line, const QString& field = QString());

    // Fee block.
    const FeeBlock& fees() const { return m_fees; }
    void otherTyped();
    void receivedTyped();
    void rateTyped();
    void tickDeduction(bool on);

    // Customer.
    void takeCustomer(const RepairCustomer& c, bool withPlates);
    // A name typed over the customer taken makes the order a typed customer's: the code, the
    // address, both discount rates and the balance (with the prepayment box) go; the code a form
    // posts always belongs to the name it shows.
    void dropCustomer();
    void showBalance(money::Money balance);
    // The order as the form holds it.
    RepairOrder order() const;
    // What the print after a posting sends to the report engine: the print before saving
    // (previewData) under the posted number, "客户欠款" the balance after the order.
    docprint::PrintData postedPrintData(const QString& number) const;
    QString number() const { return AdvEdit12->text(); }

protected:
    // The print variables both documents share (customer, vehicle, fees).
    void setPrintHeader(docprint::PrintData& d) const;
    // The customer's balance before posting (the balance box, its negative under "客户预付："),
    // and after it: that + 欠款金额 + the prepayment used.
    money::Money balanceBefore() const;
    money::Money balanceAfter() const;
    RepairEntryForm(EntrySetup setup, QWidget* parent);

    // Lists, remembered settings, rates, dates, number, rights.
    void openForm();
    const EntrySetup& setup() const { return m_setup; }
    QString section() const { return m_setup.objectName; }
    void setDateQuietly(const QDate& date);
    // The date picker set without renumbering: the number shown stays.
    void setDateKeepingNumber(const QDate& date);
    static void selectText(QComboBox* box, const QString& text);
    void untickFaults();
    // The plate box's text is the one the lookup last ran for (filled by the window itself).
    void plateShown();
    // The open command's dialog over the repair sheets with only the given tabs shown: the chosen
    // tab and id, or none when cancelled.
    std::optional<std::pair<docservices::SheetTab, QString>> chooseSheet(std::initializer_list<docservices::SheetTab> shown);
    // The print variable of the customer's debt ("客户欠款：…") or prepayment ("客户预付：…").
    static void setDebtVariable(docprint::PrintData& d, money::Money debt);
    // The vehicle group from a registered vehicle, arriving and due now (the plate box as it is).
    void fillVehicle(const Vehicle& v);
    // The customer and vehicle group and the other fee from a reverse-settled record, rates at 1.
    void fillReverseEntry(const ReverseEntry& e);
    // The shared part of the reset after a posting or a draft: what both windows clear.
    void clearSheet();
    bool filling() const { return m_filling; }

    // The number shown is the one the posting would store now: unchanged while no document
    // carries it, the posting's next free number of the day once one does (posted, reversed or
    // reverse-settled since it was drawn; docentry::redrawTakenNumber). Run when the window is
    // shown again, before a save and before the preview.
    void redrawTakenNumber();

    // Hooks.
    virtual QString nextNumber(const QDate& date) const = 0;
    // The number shown was redrawn from old (the settlement moves its work rows).
    virtual void numberRedrawn(const QString& /*old*/) {}
    virtual void plateLeft() = 0;
    virtual void dateChanged();
    virtual void freeChanged(int /*line*/, bool) {}

    // SaveBody.
    QWidget* saveWidget() override { return this; }
    void beforeSave() override { redrawTakenNumber(); }
    void refuse(const docentry::Verdict& v) override;
    QStringList promptCaptions() const override;
    int runModal(QDialog& dialog) override;
    bool printAfterPost() const override;

    // After a commit: the posted document printed (the save flow asks when), then nextSheet()
    // sends the repair-finished SMS a posting kept and runs resetSheet().
    void printPosted(const QString& number) override;
    void nextSheet() override;
    virtual void resetSheet() = 0;
    // For the sheet of a save: run after its posting, it keeps the repair-finished SMS (to
    // finishedSmsPhone(), as the form stands now) for nextSheet(); nothing when that is empty.
    std::function<void()> keepFinishedSms() const;
    // The number the repair-finished SMS goes to: the order's 联系电话.
    virtual QString finishedSmsPhone() const;

    struct ModalScope {
        int& depth;
        explicit ModalScope(RepairEntryForm* f) : depth(f->m_modal) { ++depth; }
        ~ModalScope() { --depth; }
    };

    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The widgets and their wiring (RepairEntryLayout.cpp), in the order build runs them.
    void build();
    void buildCustomerGroup(QVBoxLayout* root);
    void buildPages(QVBoxLayout* root);
    void buildLabourPage();
    void buildPartsPage();
    void buildFeeBlock();
    void buildCommands(QVBoxLayout* root);
    void wireCommands();
    void wireLineEditors();
    void wireCustomerGroup();
    void wireFeeBlock();
    void wireSettings();
    void wireGrids();
    void setKeys();
    static const QString kFreeMark; // the parts' "免费" mark (Compare_ZW)

    void fillLists();
    void applyRights();
    void setGridColumns();
    void panelRefused(const QString& refusal, QWidget* box);
    void refreshLabour();
    void refreshParts();
    void sumFees();
    void linesChanged();
    void apply(FeeEvent event);
    void showFees();
    void applyFaults();

    EntrySetup m_setup;
    QList<OrderPart> m_parts;
    QList<OrderLabour> m_labour;
    grid::RowsModel* m_labourRows = nullptr;
    grid::RowsModel* m_partRows = nullptr;
    FeeBlock m_fees;
    bool m_filling = false;
    bool m_priceLockParts = false;
    bool m_priceLockLabour = false;
    int m_modal = 0;
    QString m_lastPlate;
    int m_editedPart = -1;
    int m_editedLabour = -1;
    std::shared_ptr<std::optional<customers::EventSms>> m_postedSms;
    void closeLabourEditor();
    void labourEditorEnter(QWidget* from);
};

} // namespace repair
