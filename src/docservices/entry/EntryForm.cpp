/*
 * Builds and runs a document entry window: the head, the line grid with its floating line panel,
 * the money row and the buttons, shaped by a Setup. After construction openForm fills the lists,
 * restores the stored choices and draws a number for the date. Changes to a line go through
 * storeLine or removeLine and are followed by refreshLines. The document number m_number ties the
 * lines to the sheet, so a new number goes through takeNumber, which moves existing lines first.
 * While m_filling is set, the date and list handlers ignore changes made by code.
 */
#include "docservices/entry/EntryForm.h"

#include "core/DataModule.h"
#include "core/LoginState.h"
#include "docservices/CounterpartPicker.h"
#include "docservices/Drafts.h"
#include "docservices/PricePicker.h"
#include "docservices/SheetLists.h"
#include "docservices/SheetOpener.h"
#include "docservices/designer/ReportForm.h"
#include "docservices/entry/FieldBoxes.h"
#include "docservices/entry/LineTools.h"
#include "docservices/print/DocumentPrint.h"
#include "masterdata/EmployeeForms.h"
#include "masterdata/EmployeeService.h"
#include "masterdata/SettlementForms.h"
#include "masterdata/SettlementService.h"
#include "platform/AppHome.h"
#include "platform/Db.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/NumberText.h"
#include "platform/forms/FormKit.h"
#include "platform/forms/KeyTable.h"
#include "platform/widgets/FixedEdit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace docentry {

namespace {

using money::Money;

QSqlDatabase conn() { return DM()->ADOConnection1(); }

// A static inside the function exists from its first use, whatever the order of static
// initialisation elsewhere. An empty hook means that printHook gives its default.
PrintHook& printSlot()
{
    static PrintHook hook;
    return hook;
}

DesignHook& designSlot()
{
    static DesignHook hook;
    return hook;
}

// With click focus the box is left out of the Tab order, while its text can still be selected and
// copied with the mouse.
QLineEdit* readOnly(QLineEdit* e)
{
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::ClickFocus);
    return e;
}

template <class W>
W* named(W* w, const QString& name)
{
    w->setObjectName(name);
    return w;
}

} // namespace

// Turns a job into the data of the print engine. The data set takes its columns from job.fields,
// so each row of job.lines must hold its values in that same order.
docprint::PrintData printData(const PrintJob& job)
{
    docprint::PrintData data;
    data.kind = job.kind;
    for (const auto& [name, value] : job.variables)
        data.variables.set(name, value);
    report::DataSet lines(job.fields);
    for (const QVariantList& row : job.lines)
        lines.appendRow(row);
    data.lines1 = std::move(lines);
    return data;
}

// Setting an empty hook brings the default output back.
void setPrintHook(PrintHook hook) { printSlot() = std::move(hook); }

// Without an installed hook, a direct job goes to the print dialog and any other job to the
// preview.
PrintHook printHook()
{
    if (printSlot())
        return printSlot();
    return [](QWidget* parent, const PrintJob& job) {
        docprint::output(printData(job), job.direct ? docprint::Output::PrintDialog : docprint::Output::Preview, parent);
    };
}

void setDesignHook(DesignHook hook) { designSlot() = std::move(hook); }

// The default uses TF_Report only as the parent of the designer window and does not show it. The
// local object lives long enough because designKind returns only when the designer is closed. A
// kind the designer does not know throws std::invalid_argument out of the hook.
DesignHook designHook()
{
    if (designSlot())
        return designSlot();
    return [](const QString& kind, QWidget* parent) {
        TF_Report designer(parent);
        designer.designKind(kind);
    };
}

// Sets what follows from the side alone. The object name, title, template kind, sheet kind, money
// captions and close question, which the form also reads, are left for the caller to fill in.
Setup sideSetup(Side side)
{
    const bool customer = side == Side::Customer;
    Setup s;
    s.counterpartCaption = customer ? QStringLiteral("客户名称：") : QStringLiteral("供货商名称：");
    s.counterpartHint = customer ? QStringLiteral("可以输入客户编号、名称或名称简拼查询") : QStringLiteral("可以输入供货商编号、名称或名称简拼查询");
    s.pickerHint = customer ? QStringLiteral("查找客户") : QStringLiteral("查找供货商");
    s.addressName = customer ? QStringLiteral("AdvEdit17") : QStringLiteral("AdvEdit16");
    s.owingCaption = customer ? QStringLiteral("客户欠款：") : QStringLiteral("我方欠款：");
    s.prepaidCaption = customer ? QStringLiteral("客户预付：") : QStringLiteral("我方预付：");
    s.employeeButton = customer ? QStringLiteral("SpeedButton12") : QStringLiteral("SpeedButton11");
    s.settlementButton = customer ? QStringLiteral("SpeedButton13") : QStringLiteral("SpeedButton12");
    s.menuButton = customer ? QStringLiteral("SpeedButton14") : QStringLiteral("SpeedButton7");
    // The rate brings the dzl column, the AdvEdit20 box and a third factor in the panel's total. A
    // form without it counts with a rate of 1.
    s.withRate = customer;
    s.rememberKey = customer ? QStringLiteral("KH") : QStringLiteral("GHS");
    s.customerSide = customer;
    // The line set of the customer side names its part fields in lower case.
    const QString idField = customer ? QStringLiteral("p_id") : QStringLiteral("P_ID");
    const QString nameField = customer ? QStringLiteral("p_name") : QStringLiteral("P_Name");
    grid::Column id(idField, QStringLiteral("配件编码"));
    id.footerLabel(QStringLiteral("记录数："));
    grid::Column name(nameField, QStringLiteral("配件名称"));
    name.withWidth(160).footerCount();
    // Quantity and total are prepared here but appended later, because on the customer side the
    // rate column has to stand between the unit price and them.
    grid::Column qty(QStringLiteral("sl"), QStringLiteral("数量"), 3);
    qty.footerSum(3);
    grid::Column total(QStringLiteral("zje"), QStringLiteral("总金额"), 2);
    total.footerSum(2);
    s.columns = {id, name, grid::Column(QStringLiteral("P_Type"), QStringLiteral("规格")),
                 grid::Column(QStringLiteral("P_Unit"), QStringLiteral("单位")),
                 grid::Column(QStringLiteral("dj"), QStringLiteral("单价"), 2)};
    if (customer)
        s.columns << grid::Column(QStringLiteral("dzl"), QStringLiteral("折扣率"), 3);
    s.columns << qty << total << grid::Column(QStringLiteral("bz"), QStringLiteral("备注")).withWidth(160);
    s.printFields = {QStringLiteral("P_ID"), QStringLiteral("P_Name"), QStringLiteral("dj"), QStringLiteral("sl"), QStringLiteral("zje"),
                     QStringLiteral("P_Unit"), QStringLiteral("P_Import"), QStringLiteral("bz"), QStringLiteral("P_Type")};
    // printFields holds the names a template sees and printSources the grid fields they are read
    // from, paired by position. On the customer side P_ID is thus read from p_id. Whatever is
    // appended to one list must be appended to the other, and entry 0 must stay the part's id,
    // since panelPrice and gridPrice take the part from it.
    s.printSources = s.printFields;
    s.printSources[0] = idField;
    s.printSources[1] = nameField;
    if (customer) {
        s.printFields << QStringLiteral("dzl");
        s.printSources << QStringLiteral("dzl");
    }
    return s;
}

// Creates the widgets only. The form has no list entries, date rights or document number of its
// own until openForm has run.
EntryForm::EntryForm(Setup setup, QWidget* parent) : QWidget(parent), m_setup(std::move(setup))
{
    setObjectName(m_setup.objectName);
    setWindowTitle(m_setup.title);
    build();
}

EntryForm::~EntryForm() = default;

// Reads the setup once, so names, captions, columns and the choice of a rate box must be final
// before this runs; later changes to them would not reach the widgets.
void EntryForm::build()
{
    const Setup& s = m_setup;
    auto* root = new QVBoxLayout(this);

    // Counterpart and document.
    m_head = new QGroupBox(this);
    auto* h = m_headGrid = new QGridLayout(m_head);
    QGroupBox* head = m_head;
    AdvEdit1 = named(new QLineEdit(head), QStringLiteral("AdvEdit1"));
    AdvEdit1->setToolTip(s.counterpartHint);
    AdvEdit1->installEventFilter(this);
    // textEdited fires for the user's typing but not for setText, so showing a chosen name keeps
    // the counterpart. The first typed change drops it, because its id would no longer belong to
    // the text in the box.
    connect(AdvEdit1, &QLineEdit::textEdited, this, [this] {
        if (!counterpartId().isEmpty())
            dropCounterpart();
    });
    SpeedButton1 = formkit::toolButton(head, QStringLiteral("SpeedButton1"), QStringLiteral("…"));
    SpeedButton1->setToolTip(s.pickerHint);
    // Without a focus policy the button leaves the focus where it is when clicked, and Tab passes
    // it by.
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    AdvEdit2 = readOnly(named(new QLineEdit(head), QStringLiteral("AdvEdit2")));
    AdvEdit3 = readOnly(named(new QLineEdit(head), QStringLiteral("AdvEdit3")));
    AddressEdit = readOnly(named(new QLineEdit(head), s.addressName));
    AdvEdit4Label = formkit::label(head, QStringLiteral("AdvEdit4Label"), s.owingCaption);
    AdvEdit4 = readOnly(named(new QLineEdit(head), QStringLiteral("AdvEdit4")));
    AdvEdit6 = readOnly(named(new QLineEdit(head), QStringLiteral("AdvEdit6")));
    DateTimePicker2 = formkit::dateEdit(head, QStringLiteral("DateTimePicker2"));
    AdvComboBox1 = formkit::combo(head, QStringLiteral("AdvComboBox1"));
    AdvComboBox2 = formkit::combo(head, QStringLiteral("AdvComboBox2"));
    AdvComboBox3 = formkit::combo(head, QStringLiteral("AdvComboBox3"));
    EmployeeButton = formkit::toolButton(head, s.employeeButton, QStringLiteral("+"));
    SettlementButton = formkit::toolButton(head, s.settlementButton, QStringLiteral("+"));
    EmployeeButton->setFocusPolicy(Qt::NoFocus);
    SettlementButton->setFocusPolicy(Qt::NoFocus);
    auto* counterpartRow = new QHBoxLayout;
    counterpartRow->addWidget(AdvEdit1, 1);
    counterpartRow->addWidget(SpeedButton1);
    const auto cap = [head](const char* text) { return new QLabel(QString::fromUtf8(text), head); };
    h->addWidget(new QLabel(s.counterpartCaption, head), 0, 0);
    h->addLayout(counterpartRow, 0, 1);
    h->addWidget(cap("联系电话："), 0, 2);
    h->addWidget(AdvEdit2, 0, 3);
    h->addWidget(cap("联系人："), 0, 4);
    h->addWidget(AdvEdit3, 0, 5);
    h->addWidget(AdvEdit4Label, 0, 6);
    h->addWidget(AdvEdit4, 0, 7);
    h->addWidget(cap("联系地址："), 1, 0);
    h->addWidget(AddressEdit, 1, 1, 1, 3);
    h->addWidget(cap("单号："), 1, 4);
    h->addWidget(AdvEdit6, 1, 5);
    h->addWidget(cap("日期："), 1, 6);
    h->addWidget(DateTimePicker2, 1, 7);
    h->addWidget(cap("仓库："), 2, 0);
    h->addWidget(AdvComboBox1, 2, 1);
    auto* handlerRow = new QHBoxLayout;
    handlerRow->addWidget(AdvComboBox2, 1);
    handlerRow->addWidget(EmployeeButton);
    auto* settlementRow = new QHBoxLayout;
    settlementRow->addWidget(AdvComboBox3, 1);
    settlementRow->addWidget(SettlementButton);
    h->addWidget(cap("经办人："), 2, 2);
    h->addLayout(handlerRow, 2, 3);
    h->addWidget(cap("付款方式："), 2, 4);
    h->addLayout(settlementRow, 2, 5);
    root->addWidget(head);

    // Lines.
    auto* lineBox = new QGroupBox(this);
    lineBox->setObjectName(QStringLiteral("LineBox"));
    auto* lb = new QVBoxLayout(lineBox);
    makeLineButtons(lineBox, SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5);
    MenuButton = formkit::toolButton(lineBox, s.menuButton, QStringLiteral("▼"));
    MenuButton->setToolTip(QStringLiteral("选择其它价格"));
    m_lineButtons = formkit::row({SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5, MenuButton}, {});
    for (QWidget* b : std::initializer_list<QWidget*>{SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5, MenuButton})
        b->setFocusPolicy(Qt::NoFocus);
    lb->addLayout(m_lineButtons);
    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), lineBox);
    DBGridEh1->setColumns(s.columns);
    DBGridEh1->view()->installEventFilter(this);
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, [this] {
        if (lineCount() == 0)
            addLines();
        else
            modifyLine();
    });
    lb->addWidget(DBGridEh1, 1);

    // The menu: the grid's own, also popped up by the menu button.
    PopupMenu1 = DBGridEh1->popupMenu();
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // The form's own entries go in before the first action of the grid's menu, so the grid's
    // entries end up last. On an empty menu value(0) gives null, which insertSeparator takes as
    // the end of the menu.
    QAction* first = PopupMenu1->actions().value(0);
    insertItems(PopupMenu1, first, this,
                {{QStringLiteral("添加配件"), [this] { addLines(); }},
                 {QStringLiteral("修改配件"), [this] { modifyLine(); }},
                 {QStringLiteral("删除配件"), [this] { deleteLine(); }},
                 {QStringLiteral("选择其它价格"), [this] { gridPrice(); }}});
    PopupMenu1->insertSeparator(first);
    insertItems(PopupMenu1, first, this,
                {{QStringLiteral("保    存"), [this] { save(); }},
                 {QStringLiteral("打    开"), [this] { openSheet(); }},
                 {QStringLiteral("打印单据"), [this] { printSheet(); }},
                 {QStringLiteral("单据设置"), [this] { design(); }},
                 {QStringLiteral("导出Excel"), [this] {
                      if (lineCount() > 0)
                          DBGridEh1->exportInteractive();
                  }}});
    PopupMenu1->insertSeparator(first);
    // This turns off only the view's own right-click menu; the same menu still opens from
    // MenuButton.
    if (!s.gridMenu)
        DBGridEh1->view()->setContextMenuPolicy(Qt::NoContextMenu);
    connect(MenuButton, &QToolButton::clicked, this,
            [this] { PopupMenu1->popup(MenuButton->mapToGlobal(QPoint(0, MenuButton->height()))); });

    // Line panel.
    Panel3 = named(new QFrame(lineBox), QStringLiteral("Panel3"));
    Panel3->setFrameShape(QFrame::StyledPanel);
    // The panel lies over the grid, so without a filled background the lines would show through
    // it.
    Panel3->setAutoFillBackground(true);
    auto* p = new QGridLayout(Panel3);
    AdvEdit13 = named(new widgets::MoneyEdit(Panel3), QStringLiteral("AdvEdit13"));
    AdvEdit14 = named(new widgets::QtyEdit(Panel3), QStringLiteral("AdvEdit14"));
    AdvEdit15 = readOnly(named(new QLineEdit(Panel3), QStringLiteral("AdvEdit15")));
    AdvEdit21 = named(new QLineEdit(Panel3), QStringLiteral("AdvEdit21"));
    AdvEdit21->setMaxLength(200);
    SpeedButton8 = formkit::button(Panel3, QStringLiteral("SpeedButton8"), formkit::kConfirm);
    SpeedButton9 = formkit::button(Panel3, QStringLiteral("SpeedButton9"), QStringLiteral("取消"));
    SpeedButton10 = formkit::toolButton(Panel3, QStringLiteral("SpeedButton10"), QStringLiteral("…"));
    SpeedButton10->setToolTip(QStringLiteral("选择其它价格"));
    // r moves on with the last widget of each row: price is row 0, quantity row 1, and the rate,
    // if there is one, row 2. Without a rate the total, remark and buttons move up by one row.
    int r = 0;
    p->addWidget(new QLabel(s.priceCaption, Panel3), r, 0);
    p->addWidget(AdvEdit13, r, 1);
    p->addWidget(SpeedButton10, r++, 2);
    p->addWidget(new QLabel(QStringLiteral("数量："), Panel3), r, 0);
    p->addWidget(AdvEdit14, r++, 1);
    if (s.withRate) {
        // The box exists only in a form with a rate, so every use of AdvEdit20 needs a null check,
        // with 1 standing in for the missing value.
        AdvEdit20 = named(new widgets::FixedEdit(3, Panel3), QStringLiteral("AdvEdit20"));
        AdvEdit20->setValue(Money::fromInt(1));
        p->addWidget(new QLabel(QStringLiteral("折扣率："), Panel3), r, 0);
        p->addWidget(AdvEdit20, r++, 1);
    }
    p->addWidget(new QLabel(QStringLiteral("总金额："), Panel3), r, 0);
    p->addWidget(AdvEdit15, r++, 1);
    p->addWidget(new QLabel(QStringLiteral("备注："), Panel3), r, 0);
    p->addWidget(AdvEdit21, r++, 1, 1, 2);
    p->addLayout(formkit::buttonRow({SpeedButton8, SpeedButton9}), r, 0, 1, 3);
    Panel3->adjustSize();
    // The panel belongs to no layout: it takes the size of its contents and a fixed place in the
    // line box, and modifyLine raises it above the grid.
    Panel3->move(370, 86);
    Panel3->hide();
    // Shows price times quantity times rate while the user types: 12.50, 4 and 0.9 come to 45. The
    // result is for display only, since confirmPanel stores the factors and not this text.
    const auto panelTotal = [this] {
        const Money rate = AdvEdit20 ? AdvEdit20->value() : Money::fromInt(1);
        AdvEdit15->setText(money::productText({AdvEdit13->value(), AdvEdit14->value(), rate}));
    };
    connect(AdvEdit13, &QLineEdit::textChanged, this, panelTotal);
    connect(AdvEdit14, &QLineEdit::textChanged, this, panelTotal);
    // Enter goes from price to quantity and from there straight to the confirm button, so a usual
    // line needs only two figures. Rate and remark lie off that path and are reached by Tab or the
    // mouse.
    formkit::enterMovesTo(AdvEdit13, AdvEdit14);
    if (AdvEdit20) {
        connect(AdvEdit20, &QLineEdit::textChanged, this, panelTotal);
        formkit::enterMovesTo(AdvEdit20, AdvEdit14);
    }
    formkit::enterClicks(AdvEdit14, SpeedButton8);
    formkit::enterClicks(AdvEdit21, SpeedButton8);
    // Tab goes down the panel: price, quantity, rate, remark.
    setTabOrder(AdvEdit13, AdvEdit14);
    // Without a rate box the remark follows the quantity directly.
    setTabOrder(AdvEdit14, AdvEdit20 ? static_cast<QWidget*>(AdvEdit20) : AdvEdit21);
    if (AdvEdit20)
        setTabOrder(AdvEdit20, AdvEdit21);
    setTabOrder(AdvEdit21, SpeedButton8);
    connect(SpeedButton8, &QPushButton::clicked, this, [this] { confirmPanel(); });
    connect(SpeedButton9, &QPushButton::clicked, this, [this] { hidePanel(); });
    connect(SpeedButton10, &QToolButton::clicked, this, [this] { panelPrice(); });
    root->addWidget(lineBox, 1);

    // Money, invoice and remark.
    auto* money = new QGroupBox(this);
    auto* m = m_moneyGrid = new QGridLayout(money);
    AdvEdit8 = readOnly(named(new QLineEdit(money), QStringLiteral("AdvEdit8")));
    AdvEdit9 = named(new widgets::MoneyEdit(money), QStringLiteral("AdvEdit9"));
    AdvEdit10 = named(new widgets::MoneyEdit(money), QStringLiteral("AdvEdit10"));
    AdvEdit11 = readOnly(named(new QLineEdit(money), QStringLiteral("AdvEdit11")));
    AdvEdit7 = named(new QLineEdit(money), QStringLiteral("AdvEdit7"));
    AdvEdit12 = named(new QLineEdit(money), QStringLiteral("AdvEdit12"));
    QLineEdit* const boxes[] = {AdvEdit8, AdvEdit9, AdvEdit10, AdvEdit11};
    // Caption i goes to column 2i and its box to the column after it, so the third pair sits in
    // columns 4 and 5. The captions are read with value(), which gives an empty text when the
    // setup holds fewer than four.
    for (int i = 0; i < 4; ++i) {
        m->addWidget(new QLabel(s.moneyCaptions.value(i), money), 0, 2 * i);
        m->addWidget(boxes[i], 0, 2 * i + 1);
    }
    m->addWidget(new QLabel(QStringLiteral("发票号："), money), 1, 0);
    m->addWidget(AdvEdit7, 1, 1);
    m->addWidget(new QLabel(QStringLiteral("备注："), money), 1, 2);
    m->addWidget(AdvEdit12, 1, 3, 1, 5);
    root->addWidget(money);
    // textChanged also fires when code changes the text, so moneyTyped runs as well when nextSheet
    // sets a typed discount back to zero.
    connect(AdvEdit9, &QLineEdit::textChanged, this, [this] { moneyTyped(); });
    connect(AdvEdit10, &QLineEdit::textChanged, this, [this] { moneyTyped(); });

    // Buttons.
    Button1 = formkit::button(this, QStringLiteral("Button1"), formkit::kSaveF5);
    Button2 = formkit::button(this, QStringLiteral("Button2"), formkit::kExitEsc);
    Button3 = formkit::button(this, QStringLiteral("Button3"), QStringLiteral("打开(F4)"));
    Button3->setToolTip(s.openHint);
    CheckBox2 = formkit::check(this, QStringLiteral("CheckBox2"), QStringLiteral("保存后打印单据"));
    CheckBox2->setFocusPolicy(Qt::NoFocus);
    m_buttons = formkit::row({CheckBox2}, {Button1, Button2, Button3});
    root->addLayout(m_buttons);
    connect(Button1, &QPushButton::clicked, this, [this] { save(); });
    connect(Button2, &QPushButton::clicked, this, [this] { close(); });
    connect(Button3, &QPushButton::clicked, this, [this] { openSheet(); });
    // clicked comes only from the user, unlike toggled, so the setChecked in openForm does not
    // write the setting back.
    connect(CheckBox2, &QCheckBox::clicked, this,
            [this](bool on) { IniFile(apphome::sysSetupIni()).writeBool(section(), QStringLiteral("CheckBox2"), on); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { chooseCounterpart(); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { addLines(); });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { modifyLine(); });
    connect(SpeedButton4, &QPushButton::clicked, this, [this] { deleteLine(); });
    connect(SpeedButton5, &QPushButton::clicked, this, [this] { printSheet(); });
    connect(EmployeeButton, &QToolButton::clicked, this, [this] { addEmployee(); });
    connect(SettlementButton, &QToolButton::clicked, this, [this] { addSettlement(); });
    // dateChanged also fires when code sets the date. The flag lets setDateQuietly do so without
    // the change being handled as the user's.
    connect(DateTimePicker2, &QDateEdit::dateChanged, this, [this] {
        if (!m_filling)
            dateChanged();
    });
    for (QComboBox* box : {AdvComboBox1, AdvComboBox2, AdvComboBox3})
        connect(box, &QComboBox::currentTextChanged, this, [this, box](const QString& text) {
            // A choice is stored at once under the box's object name, the same key restoreChoice
            // reads. Without the flag, fillLists would overwrite the stored choices with the empty
            // text of the cleared boxes.
            if (!m_filling)
                IniFile(apphome::sysSetupIni()).writeString(section(), box->objectName(), text);
        });

    // Enter follows another order than Tab: warehouse, invoice number, paid, discount, handler,
    // settlement, remark. It ends on the save button, where one more Enter clicks it.
    formkit::enterMovesTo(AdvComboBox1, AdvEdit7);
    formkit::enterMovesTo(AdvEdit7, AdvEdit9);
    formkit::enterMovesTo(AdvEdit9, AdvEdit10);
    formkit::enterMovesTo(AdvEdit10, AdvComboBox2);
    formkit::enterMovesTo(AdvComboBox2, AdvComboBox3);
    formkit::enterMovesTo(AdvComboBox3, AdvEdit12);
    formkit::enterMovesTo(AdvEdit12, Button1);
    formkit::enterClicks(Button1, Button1);
    // Sets the order for the plain form. A form with more widgets in its head can call chainTabs
    // again and pass them.
    chainTabs({});
}

void EntryForm::chainTabs(const QList<QWidget*>& headExtras)
{
    // Tab goes down the form as it is laid out (Enter keeps its own chain): the counterpart, the
    // date and lists and what the form adds to them, the lines, the money, the remark, the buttons.
    QList<QWidget*> chain{AdvEdit1, DateTimePicker2, AdvComboBox1, AdvComboBox2, AdvComboBox3};
    chain << headExtras;
    chain << QList<QWidget*>{DBGridEh1->view(), AdvEdit9, AdvEdit10, AdvEdit7, AdvEdit12, Button1, Button2, Button3};
    // Each call puts the second widget right after the first, so the pairs have to be linked from
    // front to back: a to b, then b to c.
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain.at(i - 1), chain.at(i));
}

// Readies the form for a new sheet and applies the user's rights. The price right is kept nowhere
// else: panelPrice, gridPrice and focusAfterPick read it back from AdvEdit13 being enabled, so
// that box must not be enabled or disabled for another reason.
void EntryForm::openForm(bool priceRight, bool dateRight)
{
    const IniFile ini(apphome::sysSetupIni());
    CheckBox2->setChecked(ini.readBool(section(), QStringLiteral("CheckBox2"), true));
    // The lists have to be filled before restoreChoice, which looks the stored text up among their
    // entries.
    fillLists();
    AdvEdit2->clear();
    AdvEdit3->clear();
    resetSheet();
    // A stored name that has left its list gives an empty box. With the flag set, that empty text
    // does not replace the stored name. It has to be set again here because fillLists clears it at
    // its end.
    m_filling = true;
    for (QComboBox* box : {AdvComboBox1, AdvComboBox2, AdvComboBox3})
        restoreChoice(box);
    m_filling = false;
    AdvEdit7->clear();
    // This also draws the number for today and sets m_date, so both are in place before
    // refreshLines runs.
    setDateQuietly(QDate::currentDate());
    AdvEdit13->setEnabled(priceRight);
    if (AdvEdit20)
        AdvEdit20->setEnabled(priceRight);
    SpeedButton10->setEnabled(priceRight);
    DateTimePicker2->setEnabled(dateRight);
    // Reads the layout from the section where closeEvent saves it.
    DBGridEh1->restoreLayout(section());
    refreshLines();
}

void EntryForm::fillLists()
{
    // The flag is a plain bool and not a counter, so a caller that had set it finds it cleared
    // after this method.
    m_filling = true;
    AdvComboBox1->clear();
    AdvComboBox1->addItems(loginState().UserWarehouses);
    AdvComboBox2->clear();
    AdvComboBox2->addItems(masterdata::activeEmployeeNames(conn()));
    AdvComboBox3->clear();
    AdvComboBox3->addItems(masterdata::settlementNames(conn()));
    // Adding entries to an empty combo box selects the first one. Going back to -1 makes an unset
    // choice visible instead of offering a name nobody picked.
    for (QComboBox* box : {AdvComboBox1, AdvComboBox2, AdvComboBox3})
        box->setCurrentIndex(-1);
    m_filling = false;
}

// Nothing stored and a name no longer in the list both end at index -1, with no choice shown.
void EntryForm::restoreChoice(QComboBox* box)
{
    const QString stored = IniFile(apphome::sysSetupIni()).readString(section(), box->objectName());
    box->setCurrentIndex(stored.isEmpty() ? -1 : box->findText(stored));
}

// A text that is not in the list clears the box and does not leave the former choice standing.
void EntryForm::selectText(QComboBox* box, const QString& text) { box->setCurrentIndex(text.isEmpty() ? -1 : box->findText(text)); }

// The sign is told by the caption and not by the figure: a balance of -200 shows as 200 under the
// prepaid caption, and zero shows under the owing caption.
void EntryForm::showBalance(Money balance)
{
    AdvEdit4Label->setText(balance.isNegative() ? m_setup.prepaidCaption : m_setup.owingCaption);
    AdvEdit4->setText(money::moneyText(balance.abs()));
}

// keepName leaves AdvEdit1 alone, so the name can stay while the details and the balance that
// belonged to it go.
void EntryForm::clearCounterpart(bool keepName)
{
    for (QLineEdit* e : {AdvEdit2, AdvEdit3, AddressEdit})
        e->clear();
    if (!keepName)
        AdvEdit1->clear();
    showBalance(Money());
}

// Sets a date without running dateChanged. The number is drawn anew but no lines are moved, so it
// suits the start of a sheet and not a sheet with lines. m_date keeps the last accepted date,
// which dateChanged needs when a change fails.
void EntryForm::setDateQuietly(const QDate& date)
{
    m_filling = true;
    DateTimePicker2->setDate(date);
    m_filling = false;
    m_date = DateTimePicker2->date();
    renumber();
}

// Replaces the number without touching lines kept under the old one; takeNumber is the way to
// change it when there are lines.
void EntryForm::renumber()
{
    m_number = nextNumber(DateTimePicker2->date());
    AdvEdit6->setText(m_number);
}

// Called when the form is shown, before printing and before saving. The shared helper gets the
// current number, a function that asks numberToPost for the chosen date, and takeNumber as the way
// to put a new number in place.
void EntryForm::redrawTakenNumber()
{
    docentry::redrawTakenNumber(
        m_number, [this](const QString& shown) { return numberToPost(DateTimePicker2->date(), shown); },
        [this](const QString& now) { takeNumber(now); });
}

// The lines are moved while m_number still holds the old number, as moveLines needs both. If the
// move throws, the number and its box are unchanged, which dateChanged relies on when it refuses a
// date.
void EntryForm::takeNumber(const QString& fresh)
{
    if (lineCount() > 0)
        moveLines(m_number, fresh);
    m_number = fresh;
    AdvEdit6->setText(m_number);
    refreshLines();
}

// Goes back to the same row position, not to the same line. After row 1 is deleted, the line that
// followed it becomes current. When the last of five rows is deleted, position 4 is out of range
// and the grid's own choice stays.
void EntryForm::keepRow(const std::function<void()>& reload)
{
    const int keep = DBGridEh1->currentRow();
    reload();
    if (keep >= 0 && keep < DBGridEh1->rowCount())
        DBGridEh1->setCurrentRow(keep);
}

int EntryForm::lineCount() const { return DBGridEh1->rowCount(); }

// The date comes first, because it draws the new number before refreshLines runs. Warehouse,
// handler and settlement are not cleared here.
void EntryForm::nextSheet()
{
    setDateQuietly(QDate::currentDate());
    AdvEdit7->clear();
    AdvEdit12->clear();
    // Without this the next sheet would still carry the id of the draft taken over before.
    DraftId.clear();
    AdvEdit10->setValue(Money());
    resetSheet();
    refreshLines();
}

// Does nothing unless a form replaces it. A form that keeps its lines under the document number
// has to move them here, since takeNumber switches to the new number right afterwards.
void EntryForm::moveLines(const QString&, const QString&) {}

// Does nothing by default. closeEvent calls it once the user has agreed to close with lines still
// entered.
void EntryForm::discardLines() {}

// Names the widget for each field a refusal can point at, so that refuse can put the focus there.
QWidget* EntryForm::fieldWidget(Field f) const
{
    return boxOf(f, {{Field::Lines, DBGridEh1->view()},
                     {Field::Counterpart, AdvEdit1},
                     {Field::Warehouse, AdvComboBox1},
                     {Field::Handler, AdvComboBox2},
                     {Field::Settlement, AdvComboBox3},
                     {Field::Paid, AdvEdit9},
                     {Field::Discount, AdvEdit10}});
}

// The focus is set after the message, so the box to correct has it once the message is closed. A
// verdict without a matching widget only shows its text.
void EntryForm::refuse(const Verdict& v)
{
    msg::info(v.refusal, msg::kInfoCaption, this);
    if (QWidget* w = fieldWidget(v.focus))
        w->setFocus(Qt::OtherFocusReason);
}

// The order of the saving steps is held in saveflow::save, which works on this form through its
// members.
void EntryForm::save() { saveflow::save(*this); }

// Values in the open panel that were not confirmed are dropped, as hidePanel stores nothing. The
// number is checked here so that a changed one is in place before the sheet is written.
void EntryForm::beforeSave()
{
    hidePanel();
    redrawTakenNumber();
}

// setText does not fire textEdited, so putting the name in the box does not drop the counterpart.
void EntryForm::confirmed(const Verdict& v) { AdvEdit1->setText(v.counterpartName); }

// Stores the counterpart's id, not its name, under the key of the side: KH for customers, GHS for
// suppliers.
void EntryForm::promptAnswered()
{
    IniFile(apphome::sysSetupIni()).writeString(section(), m_setup.rememberKey, counterpartId());
}

// The scope object lives until exec has returned, so the form counts as modal for the whole run of
// the dialog.
int EntryForm::runModal(QDialog& dialog)
{
    ModalScope modal(this);
    return dialog.exec();
}

bool EntryForm::printAfterPost() const { return CheckBox2->isChecked(); }

// Takes the head, money and lines as they stand in the widgets and gives them to the hook. The
// number is a parameter, so the caller decides which one appears on paper, whatever m_number
// holds.
void EntryForm::print(bool direct, const QString& number)
{
    const PrintHook hook = printHook();
    PrintJob job;
    job.kind = m_setup.templateKind;
    job.number = number;
    job.direct = direct;
    // These names are the keys of the variables given to a template, so a renamed one would no
    // longer reach a template that uses the old name.
    const auto var = [&job](const char* name, const QString& value) { job.variables.append({QString::fromUtf8(name), value}); };
    var("联系人", AdvEdit3->text());
    var("联系电话", AdvEdit2->text());
    var("日期", DateTimePicker2->date().toString(QStringLiteral("yyyy-MM-dd")));
    var("单号", number);
    var("经办人", AdvComboBox2->currentText());
    var("结算方式", AdvComboBox3->currentText());
    var("优惠金额", money::moneyText(AdvEdit10->value()));
    var("欠款金额", AdvEdit11->text());
    var("备注", AdvEdit12->text());
    var("发票号", AdvEdit7->text());
    job.variables += printVariables(number);
    job.fields = m_setup.printFields;
    for (int r = 0; r < DBGridEh1->rowCount(); ++r) {
        QVariantList row;
        // Values are read in the order of printSources, which makes value i of the row belong to
        // entry i of printFields.
        for (const QString& f : m_setup.printSources)
            row << DBGridEh1->value(r, f);
        job.lines << row;
    }
    hook(this, job);
}

// Stops when takeEdit returns false or when there are no lines. m_number is read only after
// redrawTakenNumber, so the print carries the number in force after the check. The job is not
// direct, so the default hook opens the preview.
void EntryForm::printSheet()
{
    if (!formkit::takeEdit(this))
        return;
    if (lineCount() == 0)
        return;
    redrawTakenNumber();
    print(false, m_number);
}

void EntryForm::design()
{
    designHook()(m_setup.templateKind, this);
}

// Without the price right AdvEdit13 is disabled and cannot take the focus, so the quantity gets
// it.
QWidget* EntryForm::focusAfterPick() const { return AdvEdit13->isEnabled() ? static_cast<QWidget*>(AdvEdit13) : AdvEdit14; }

// Copies the current line into the panel, or the first line when none is current. The line itself
// stays as it is until confirmPanel.
void EntryForm::modifyLine()
{
    if (lineCount() == 0)
        return;
    if (DBGridEh1->currentRow() < 0)
        DBGridEh1->setCurrentRow(0);
    AdvEdit13->setValue(Money::fromVariant(DBGridEh1->currentValue(QStringLiteral("dj"))));
    AdvEdit14->setValue(Money::fromVariant(DBGridEh1->currentValue(QStringLiteral("sl"))));
    if (AdvEdit20)
        AdvEdit20->setValue(Money::fromVariant(DBGridEh1->currentValue(QStringLiteral("dzl"))));
    AdvEdit21->setText(DBGridEh1->currentValue(QStringLiteral("bz")).toString());
    Panel3->show();
    Panel3->raise();
    // The cast holds because both AdvEdit13 and AdvEdit14 are line edits. focusAfterPick must not
    // return any other kind of widget.
    auto* first = static_cast<QLineEdit*>(focusAfterPick());
    first->setFocus(Qt::OtherFocusReason);
    first->selectAll();
}

// Stores the panel's values in the current line. A hidden panel is ignored, since its boxes may
// still hold the values of an earlier line.
void EntryForm::confirmPanel()
{
    if (!Panel3->isVisible() || lineCount() == 0)
        return;
    // Falls back to the first row as modifyLine does, so the line shown in the panel and the line
    // written agree.
    const int row = DBGridEh1->currentRow() < 0 ? 0 : DBGridEh1->currentRow();
    storeLine(row, AdvEdit13->value(), AdvEdit14->value(), AdvEdit20 ? AdvEdit20->value() : Money::fromInt(1), AdvEdit21->text());
    Panel3->hide();
    keepRow([this] { refreshLines(); });
    DBGridEh1->setFocus(Qt::OtherFocusReason);
}

void EntryForm::hidePanel() { Panel3->hide(); }

// Puts the chosen price into the panel only; the line keeps its old price until the panel is
// confirmed. A disabled price box means the user may not change prices, so nothing is offered.
void EntryForm::panelPrice()
{
    if (lineCount() == 0 || !AdvEdit13->isEnabled())
        return;
    const QString part = DBGridEh1->currentValue(m_setup.printSources.value(0)).toString();
    ModalScope modal(this);
    const std::optional<Money> price = TF_SelectPrice::choose(this, priceOptions(part));
    if (!price)
        return;
    AdvEdit13->setValue(*price);
    AdvEdit14->setFocus(Qt::OtherFocusReason);
    AdvEdit14->selectAll();
}

// Changes the price of a line without the panel. storeLine takes the whole line, so quantity, rate
// and remark are read from the grid and handed back unchanged.
void EntryForm::gridPrice()
{
    // The row is fixed before the dialog opens, so the chosen price goes to the line it was asked
    // for.
    const int row = DBGridEh1->currentRow();
    if (row < 0 || lineCount() == 0 || !AdvEdit13->isEnabled())
        return;
    const QString part = DBGridEh1->value(row, m_setup.printSources.value(0)).toString();
    std::optional<Money> price;
    {
        // The inner block ends the modal scope as soon as the choice is made, before the line is
        // stored and the grid refreshed.
        ModalScope modal(this);
        price = TF_SelectPrice::choose(this, priceOptions(part));
    }
    if (!price)
        return;
    // A form without a rate has no dzl column to read, so 1 is passed.
    const QVariant rate = AdvEdit20 ? DBGridEh1->value(row, QStringLiteral("dzl")) : QVariant(1);
    storeLine(row, *price, money::Qty::fromVariant(DBGridEh1->value(row, QStringLiteral("sl"))), Money::fromVariant(rate),
              DBGridEh1->value(row, QStringLiteral("bz")).toString());
    refreshLines();
    DBGridEh1->setCurrentRow(row);
}

void EntryForm::deleteLine()
{
    // Closing the panel first keeps it from staying open over a deleted line, where a confirm
    // would write its values into the line that took its place.
    hidePanel();
    if (lineCount() == 0 || DBGridEh1->currentRow() < 0)
        return;
    if (!msg::ask(QStringLiteral("是否要删除该配件信息?"), msg::kQuestionCaption, this))
        return;
    removeLine(DBGridEh1->currentRow());
    keepRow([this] { refreshLines(); });
}

// Handles a date picked by the user. When the date gives the same number there is nothing to move
// and only m_date changes; otherwise takeNumber carries the lines over to the new number.
void EntryForm::dateChanged()
{
    try {
        if (const QString fresh = nextNumber(DateTimePicker2->date()); fresh != m_number)
            takeNumber(fresh);
    } catch (const db::DbError& e) {
        // The lines stay under the old number: so do the number and the date.
        refuseDateChange(DateTimePicker2, m_date, m_filling, e.text(), this);
        return;
    }
    // The date counts as accepted only here. A failed change has returned above, with m_date still
    // holding the date to go back to.
    m_date = DateTimePicker2->date();
}

// Lets the user pick a stored sheet and takes its contents over. The line panel is closed first,
// because the lines it refers to are about to change.
void EntryForm::openSheet()
{
    using docservices::SheetTab;
    hidePanel();
    docservices::TF_OpenTempSheet dialog(this);
    const int kind = m_setup.sheetKind;
    dialog.SheetKind = kind;
    // Drafts; a return also offers the posted receipts (3) or sales (5) it may take over.
    for (int t = 1; t < docservices::kSheetTabCount; ++t)
        dialog.setTabShown(SheetTab(t), (kind == 3 && SheetTab(t) == SheetTab::Receipts) || (kind == 5 && SheetTab(t) == SheetTab::Sales));
    // Kind 3 therefore stays on the supplier side with the receipts tab, while kind 5 gets the
    // customer side with the sales tab.
    if (kind >= 4)
        dialog.customerSide();
    dialog.SpeedButton6Click();
    // The handlers are copied from this form's own list, so the dialog offers the same names
    // without another query, including one just added by addEmployee.
    for (int i = 0; i < AdvComboBox2->count(); ++i)
        dialog.AdvComboBox2->addItem(AdvComboBox2->itemText(i));
    dialog.AdvComboBox1->addItems(docservices::activeCounterpartNames(conn(), m_setup.customerSide));
    {
        ModalScope modal(this);
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    const QString id = dialog.value(QStringLiteral("id")).toString();
    // Any tab other than the drafts counts as posted, and takeOverSheet is told which of the two
    // it gets.
    const bool posted = dialog.activeTab() != SheetTab::Drafts;
    // An accepted dialog without an id leaves the form as it was.
    if (id.isEmpty())
        return;
    // The range check and the takeover share one handler: a database error in either shows its
    // text and returns before the lines are refreshed.
    try {
        // Lines the form could not hold (a figure beyond what the books hold) are not taken.
        if (const QString tooLarge = docservices::chosenRangeRefusal(conn(), DM()->ledgerContext().operatorName, id);
            !tooLarge.isEmpty()) {
            msg::info(tooLarge, QStringLiteral("打开单据失败"), this);
            return;
        }
        takeOverSheet(id, posted);
    } catch (const db::DbError& e) {
        msg::info(e.text(), QStringLiteral("打开单据失败"), this);
        return;
    }
    refreshLines();
    AdvEdit9->setFocus(Qt::OtherFocusReason);
}

void EntryForm::chooseCounterpart()
{
    // The picker is held outside the modal scope because the chosen id is read from it after it
    // has closed. Cancelling leaves the present counterpart alone.
    const std::unique_ptr<docservices::CounterpartPicker> picker = counterpartPicker();
    picker->SpeedButton6Click();
    {
        ModalScope modal(this);
        if (picker->exec() != QDialog::Accepted)
            return;
    }
    loadCounterpart(picker->value(pickerKey()).toString());
    AdvComboBox1->setFocus(Qt::OtherFocusReason);
}

// Fills the head from a stored draft; a draft that is not found changes nothing. A warehouse or
// handler that is empty or no longer listed keeps the present choice, where selectText would clear
// it. Without withRemark the remark box is left alone.
void EntryForm::takeDraftHeader(const QString& draftId, bool withRemark)
{
    const std::optional<docservices::DraftHeader> header = docservices::loadDraftHeader(conn(), draftId);
    if (!header)
        return;
    const docservices::DraftHeader& h = *header;
    loadCounterpart(h.counterpartId);
    DraftId = h.id;
    if (!h.warehouse.isEmpty() && AdvComboBox1->findText(h.warehouse) >= 0)
        AdvComboBox1->setCurrentIndex(AdvComboBox1->findText(h.warehouse));
    if (!h.handler.isEmpty() && AdvComboBox2->findText(h.handler) >= 0)
        AdvComboBox2->setCurrentIndex(AdvComboBox2->findText(h.handler));
    AdvEdit7->setText(h.invoiceNo);
    if (withRemark)
        AdvEdit12->setText(h.remark);
}

// The new name is appended and selected. Refilling with fillLists would also clear the choices in
// the other two boxes.
void EntryForm::addEmployee()
{
    TF_Set_PersonnelAdd dlg(this);
    dlg.CheckBox3->hide();
    ModalScope modal(this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    AdvComboBox2->addItem(dlg.AdvEdit2->text());
    AdvComboBox2->setCurrentIndex(AdvComboBox2->count() - 1);
}

void EntryForm::addSettlement()
{
    TF_Set_SettlementAdd dlg(this);
    dlg.OpenMode = 1;
    ModalScope modal(this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    AdvComboBox3->addItem(dlg.AdvEdit1->text());
    // Choosing the last position instead of searching by text picks the new entry even when the
    // same name is already in the list.
    AdvComboBox3->setCurrentIndex(AdvComboBox3->count() - 1);
}

void EntryForm::keyPressEvent(QKeyEvent* e)
{
    if (m_modal > 0) {
        // Keys that reach the form while a dialog is running are swallowed, so F4 cannot open a
        // second one on top of it.
        e->accept();
        return;
    }
    // F4 is tried first and lineKey only if that did not match. A key neither of them knows goes
    // to QWidget, which lets it travel on to the parent.
    const bool known = formkit::runKey(e, {{Qt::Key_F4, [this] { openSheet(); }}}) || lineKey(this, e);
    if (!known)
        QWidget::keyPressEvent(e);
}

// Return, keypad Enter, Space or a double click in the counterpart box opens the picker. Returning
// true consumes the event, so the space is not typed into the box. Events that do not match go on
// to the base class.
bool EntryForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == AdvEdit1) {
        if (event->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(event)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space) {
                chooseCounterpart();
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            chooseCounterpart();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Gives an empty text when there are no lines, so there is nothing to ask about. closeEvent
// applies the same condition with the same question.
QString EntryForm::unsavedQuestion() const { return lineCount() > 0 ? m_setup.closeQuestion : QString(); }

// The number may have been used elsewhere while the form was hidden, so it is checked whenever the
// form appears.
void EntryForm::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    redrawTakenNumber();
}

// A refused question ends here with the event ignored, and the form, its lines and the stored
// layout stay as they are. Only a close that goes ahead discards the lines and saves the grid
// layout that openForm restores.
void EntryForm::closeEvent(QCloseEvent* e)
{
    if (lineCount() > 0) {
        if (!msg::ask(m_setup.closeQuestion, msg::kQuestionCaption, this)) {
            e->ignore();
            return;
        }
        discardLines();
    }
    DBGridEh1->saveLayout(section());
    e->accept();
}

} // namespace docentry
