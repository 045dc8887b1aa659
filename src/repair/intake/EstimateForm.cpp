/*
 * Runs the repair estimate window: a customer and vehicle header, labour lines, part lines and a
 * fee summary. The lists m_labour and m_parts hold the estimate. Pickers, code fields, entry
 * panels and grid cells change the lists, then showLabour or showParts redraws the grid and
 * recomputes the fees through totals(). PartsRate and LabourRate come from the chosen customer and
 * are handed to the pickers and code lookups. Saving reads the widgets and lists into one
 * document, checks it, may ask about the plate, stores it, prints if wished and clears the form
 * for the next estimate.
 */
#include "repair/intake/EstimateForm.h"

#include "core/DataModule.h"
#include "core/LoginState.h"
#include "core/Rights.h"
#include "customers/CustomerForms.h"
#include "docservices/GoodsPickers.h"
#include "docservices/PartSearch.h"
#include "docservices/PriceOptions.h"
#include "docservices/PricePicker.h"
#include "masterdata/EmployeeService.h"
#include "platform/AppHome.h"
#include "platform/Db.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/NumberText.h"
#include "platform/forms/FormKit.h"
#include "platform/forms/KeyTable.h"
#include "platform/grid/DataGrid.h"
#include "platform/widgets/FixedEdit.h"
#include "repair/intake/JobLines.h"
#include "repair/intake/LinePanels.h"
#include "repair/intake/LineTyping.h"
#include "repair/intake/RepairListForms.h"
#include "repair/intake/RepairLists.h"
#include "repair/intake/RepairPickers.h"
#include "platform/widgets/DateTimeEdit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace repairintake;
using money::Money;
using money::Qty;

namespace {

// One name for the window object, the section in the settings file and the stored grid layouts.
// Changing it would cut the form off from the settings saved so far.
const QString kSection = QStringLiteral("F_wx_Quotations");

QSqlDatabase conn() { return DM()->ADOConnection1(); }

// The order must match the value lists built in showParts, since showLines receives names and
// values separately. Here the rate dzl stands before the quantity sl, while EstimatePartLine is
// filled with sl before dzl.
const QStringList kPartFields{QStringLiteral("p_id"), QStringLiteral("p_name"), QStringLiteral("P_Unit"), QStringLiteral("dj"),
                              QStringLiteral("dzl"),  QStringLiteral("sl"),     QStringLiteral("zje"),    QStringLiteral("bz")};
// Same pairing with the rows of showLabour: seven names for seven values, in this order.
const QStringList kLabourFields{QStringLiteral("p_id"), QStringLiteral("r_name"), QStringLiteral("dj"), QStringLiteral("dzl"),
                                QStringLiteral("sl"),   QStringLiteral("ze"),     QStringLiteral("bz")};

QDateTimeEdit* dateTimeEdit(QWidget* parent, const QString& name)
{
    auto* e = new widgets::DateTimeEdit(QDateTime::currentDateTime(), parent);
    e->setObjectName(name);
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    e->setCalendarPopup(true);
    return e;
}

// For amounts the form computes itself, hence right aligned and closed to typing.
QLineEdit* readOnly(QWidget* parent, const QString& name)
{
    QLineEdit* e = formkit::edit(parent, name);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return e;
}

widgets::FixedEdit* fixed(QWidget* parent, const QString& name, int decimals)
{
    auto* e = new widgets::FixedEdit(decimals, parent);
    e->setObjectName(name);
    return e;
}

// The main Return key and the keypad Enter have different key codes, so both are accepted. The
// type is tested first because the cast is valid for key events alone.
bool enter(QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return false;
    const int k = static_cast<QKeyEvent*>(e)->key();
    return k == Qt::Key_Return || k == Qt::Key_Enter;
}

} // namespace

// The order matters: build() creates the widgets, then lists and remembered settings are filled
// in, and the handlers that write settings or fetch numbers are connected last.
TF_wx_Quotations::TF_wx_Quotations(QWidget* parent) : QWidget(parent)
{
    setObjectName(kSection);
    setWindowTitle(QStringLiteral("估价单"));
    build();

    // Opening.
    const QSqlDatabase db = conn();
    AdvComboBox2->addItems(masterdata::activeEmployeeNames(db));
    fillCategories(AdvComboBox3, lookupEntries(db, LookupKind::Category), true);
    for (const QString& fault : lookupEntries(db, LookupKind::Fault)) {
        auto* item = new QListWidgetItem(fault, CheckListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // A list item shows its check box once it has a check state, so the state is set even
        // though it is unchecked. confirmFaults later collects the checked ones.
        item->setCheckState(Qt::Unchecked);
    }
    noCategory(AdvComboBox3);
    const IniFile ini(apphome::sysSetupIni());
    // Ticked when the settings file has no entry yet.
    CheckBox2->setChecked(ini.readBool(kSection, QStringLiteral("CheckBox2"), true));
    // Must follow the filling of the combo with employee names, as the remembered name is chosen
    // from that list.
    selectListed(AdvComboBox2, ini.readString(kSection, QStringLiteral("AdvComboBox2")));
    // The sheet date comes from the ledger context's clock, while arrival and promised time below
    // use this computer's clock.
    DateTimePicker2->setDate(DM()->ledgerContext().now().date());
    // The number is proposed for the date in DateTimePicker2, so the date has to be set before.
    // The dateChanged handler is not connected yet, which is why the call is made here.
    AdvEdit12->setText(NextEstimateNumber());
    PageControl1->setCurrentIndex(0);
    DBGridEh1->restoreLayout(kSection);
    DBGridEh2->restoreLayout(kSection);
    AdvDateTimePicker1->setDateTime(QDateTime::currentDateTime());
    AdvDateTimePicker2->setDateTime(QDateTime::currentDateTime());
    // Without this right the user cannot change the date, but code still can: NewEstimate sets it
    // to the current day either way.
    DateTimePicker2->setEnabled(rights::granted(rights::U_Wx, 14));

    // clicked comes from the user and not from setChecked, so restoring the value above writes
    // nothing back. The choice is stored at once rather than on closing.
    connect(CheckBox2, &QCheckBox::clicked, this,
            [](bool on) { IniFile(apphome::sysSetupIni()).writeBool(kSection, QStringLiteral("CheckBox2"), on); });
    // activated is emitted for a choice made by the user. A handler selected by code, as
    // customerTaken does from the customer's salesman, therefore does not replace the remembered
    // one.
    connect(AdvComboBox2, &QComboBox::activated, this, [this] {
        IniFile(apphome::sysSetupIni()).writeString(kSection, QStringLiteral("AdvComboBox2"), AdvComboBox2->currentText());
    });
    // Another date can mean another number, so a new one is proposed. An exception must not leave
    // a slot through Qt's event loop; when the proposal fails, the number shown before stays.
    connect(DateTimePicker2, &QDateEdit::dateChanged, this, [this] {
        try {
            AdvEdit12->setText(NextEstimateNumber());
        } catch (const std::exception&) {
        }
    });
}

TF_wx_Quotations::~TF_wx_Quotations() = default;

// Bundles this form's labour panel widgets for the shared panel code. It is made anew on each call
// and keeps nothing between calls; the order of the members is fixed by LabourPanel.
LabourPanel TF_wx_Quotations::labourPanel() { return {Panel1, AdvEdit16, AdvEdit17, AdvEdit26, AdvEdit27, SpeedButton11, SpeedButton12}; }

// The counterpart for the part panel, with one button more, SpeedButton10, which leads to
// otherPrice.
PartPanel TF_wx_Quotations::partPanel() { return {Panel3, AdvEdit13, AdvEdit14, AdvEdit15, AdvEdit23, SpeedButton8, SpeedButton9, SpeedButton10}; }

// Creates the widgets before it lays them out and connects them. The later sections use pointers
// set by the earlier ones, so a block cannot be moved up without checking what it reads.
void TF_wx_Quotations::build()
{
    customer = new CustomerSide(this);
    connect(customer, &CustomerSide::customerTaken, this, &TF_wx_Quotations::customerTaken);
    // A typed customer has no discount rates of its own.
    connect(customer, &CustomerSide::customerDropped, this, [this] { PartsRate = LabourRate = Money::fromInt(1); });
    connect(customer, &CustomerSide::plateLeft, this, &TF_wx_Quotations::plateExit);

    AdvEdit5 = formkit::edit(this, QStringLiteral("AdvEdit5"));
    AdvComboBox3 = formkit::combo(this, QStringLiteral("AdvComboBox3"));
    SpeedButton13 = formkit::toolButton(this, QStringLiteral("SpeedButton13"), QStringLiteral("..."));
    SpeedButton13->setToolTip(QStringLiteral("编辑维修类别"));
    AdvDateTimePicker1 = dateTimeEdit(this, QStringLiteral("AdvDateTimePicker1"));
    AdvDateTimePicker2 = dateTimeEdit(this, QStringLiteral("AdvDateTimePicker2"));
    AdvEdit18 = formkit::edit(this, QStringLiteral("AdvEdit18"));
    AdvEdit19 = formkit::edit(this, QStringLiteral("AdvEdit19"));
    // The upper bound fits a 32-bit int, which is what document() converts the text to. A box left
    // empty is read there as 0.
    AdvEdit19->setValidator(new QIntValidator(0, 2000000000, AdvEdit19));
    AdvEdit19->setText(QStringLiteral("0"));
    AdvEdit20 = formkit::edit(this, QStringLiteral("AdvEdit20"));
    AdvEdit21 = formkit::edit(this, QStringLiteral("AdvEdit21"));
    AdvEdit22 = formkit::edit(this, QStringLiteral("AdvEdit22"));
    AdvEditBtn1 = formkit::edit(this, QStringLiteral("AdvEditBtn1"));
    AdvEditBtn1Button = formkit::toolButton(this, QStringLiteral("AdvEditBtn1Button"), QStringLiteral("▼"));
    SpeedButton15 = formkit::toolButton(this, QStringLiteral("SpeedButton15"), QStringLiteral("..."));
    SpeedButton15->setToolTip(QStringLiteral("编辑故障描述"));

    auto* info = new QGroupBox(QStringLiteral("客户信息"), this);
    auto* g = new QGridLayout(info);
    // One caption and box pair takes three grid columns: the caption the first, the box the other
    // two. For cell(2, 1) the caption lies in column 3 and the box spans columns 4 and 5. A button
    // given as the last argument shares the box's span.
    const auto cell = [&](int r, int c, const QString& caption, QWidget* box, QWidget* after = nullptr) {
        g->addWidget(new QLabel(caption, info), r, c * 3);
        if (after) {
            auto* h = new QHBoxLayout;
            h->addWidget(box, 1);
            h->addWidget(after);
            g->addLayout(h, r, c * 3 + 1, 1, 2);
        } else {
            g->addWidget(box, r, c * 3 + 1, 1, 2);
        }
    };
    cell(0, 0, QStringLiteral("客户名称："), customer->AdvEdit1, customer->SpeedButton1);
    cell(0, 1, QStringLiteral("联系人："), customer->AdvEdit2);
    cell(0, 2, QStringLiteral("联系电话："), customer->AdvEdit3);
    // Placed by hand in the fourth pair of row 0, columns 9 to 11, because the caption is a label
    // owned by the customer side.
    g->addWidget(customer->balanceLabel, 0, 9);
    g->addWidget(customer->AdvEdit4, 0, 10, 1, 2);
    cell(1, 0, QStringLiteral("车牌号码："), customer->AdvComboBox1);
    cell(1, 1, QStringLiteral("品牌车型："), AdvEdit5);
    cell(1, 2, QStringLiteral("维修类别："), AdvComboBox3, SpeedButton13);
    cell(1, 3, QStringLiteral("发动机号："), AdvEdit20);
    cell(2, 0, QStringLiteral("进厂时间："), AdvDateTimePicker1);
    cell(2, 1, QStringLiteral("预交车时："), AdvDateTimePicker2);
    cell(2, 2, QStringLiteral("现存油量："), AdvEdit18);
    cell(2, 3, QStringLiteral("车架号："), AdvEdit21);
    cell(3, 0, QStringLiteral("进厂里程："), AdvEdit19);
    cell(3, 1, QStringLiteral("送修人电话："), AdvEdit22);
    auto* faultRow = new QHBoxLayout;
    faultRow->addWidget(AdvEditBtn1, 1);
    faultRow->addWidget(AdvEditBtn1Button);
    faultRow->addWidget(SpeedButton15);
    // The fault row starts at the third pair, column 6, and its box with two buttons spans columns
    // 7 to 11, up to the right edge of the fourth pair.
    g->addWidget(new QLabel(QStringLiteral("故障描述："), info), 3, 6);
    g->addLayout(faultRow, 3, 7, 1, 5);

    DateTimePicker2 = formkit::dateEdit(this, QStringLiteral("DateTimePicker2"));
    AdvEdit12 = formkit::edit(this, QStringLiteral("AdvEdit12"));
    // The number is a proposal for display. document() does not carry it, and the number printed
    // after saving is the one saveEstimate returns.
    AdvEdit12->setReadOnly(true);
    AdvEdit7 = readOnly(this, QStringLiteral("AdvEdit7"));
    AdvEdit8 = readOnly(this, QStringLiteral("AdvEdit8"));
    AdvEdit9 = fixed(this, QStringLiteral("AdvEdit9"), 2);
    // Starts at zero so that totals() has a value to add from the first call on.
    AdvEdit9->setValue(Money());
    AdvEdit10 = readOnly(this, QStringLiteral("AdvEdit10"));
    AdvEdit6 = formkit::edit(this, QStringLiteral("AdvEdit6"));
    AdvComboBox2 = formkit::combo(this, QStringLiteral("AdvComboBox2"));
    auto* costs = new QGroupBox(QStringLiteral("费用估算"), this);
    auto* cg = new QGridLayout(costs);
    // Two grid columns for one pair here: ccell(1, 3) puts the caption in column 6 and the box in
    // column 7.
    const auto ccell = [&](int r, int c, const QString& caption, QWidget* box) {
        cg->addWidget(new QLabel(caption, costs), r, c * 2);
        cg->addWidget(box, r, c * 2 + 1);
    };
    ccell(0, 0, QStringLiteral("单据日期："), DateTimePicker2);
    ccell(0, 1, QStringLiteral("单据号码："), AdvEdit12);
    ccell(0, 2, QStringLiteral("配件估价："), AdvEdit7);
    ccell(0, 3, QStringLiteral("工时估价："), AdvEdit8);
    ccell(1, 0, QStringLiteral("其它费用："), AdvEdit9);
    ccell(1, 1, QStringLiteral("合计费用："), AdvEdit10);
    ccell(1, 2, QStringLiteral("备注说明："), AdvEdit6);
    ccell(1, 3, QStringLiteral("经办人："), AdvComboBox2);

    Button1 = formkit::button(this, QStringLiteral("Button1"), formkit::kSaveF5);
    Button2 = formkit::button(this, QStringLiteral("Button2"), formkit::kExitEsc);
    Button3 = formkit::button(this, QStringLiteral("Button3"), QStringLiteral("打印估价单"));
    CheckBox2 = formkit::check(this, QStringLiteral("CheckBox2"), QStringLiteral("保存后打印单据"));

    // The two tabs.
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* labourPage = new QWidget(PageControl1);
    SpeedButton5 = formkit::toolButton(labourPage, QStringLiteral("SpeedButton5"), QStringLiteral("添加维修"));
    SpeedButton6 = formkit::toolButton(labourPage, QStringLiteral("SpeedButton6"), QStringLiteral("修改维修"));
    SpeedButton7 = formkit::toolButton(labourPage, QStringLiteral("SpeedButton7"), QStringLiteral("删除维修"));
    AdvEdit24 = formkit::edit(labourPage, QStringLiteral("AdvEdit24"));
    AdvEdit24->setToolTip(QStringLiteral("可以录入维修代码并回车"));
    DBGridEh2 = new grid::DataGrid(QStringLiteral("DBGridEh2"), labourPage);
    // The field names must be those in kLabourFields. Charge, rate, hours and remark can be typed
    // in the grid; the fee ze cannot, because it is computed from them. The footer counts the
    // lines and sums hours and fee.
    DBGridEh2->setColumns({grid::Column(QStringLiteral("p_id"), QStringLiteral("维修项目代码")).footerLabel(QStringLiteral("记录数：")),
                           grid::Column(QStringLiteral("r_name"), QStringLiteral("维修项目名称")).withWidth(160).footerCount(),
                           grid::Column(QStringLiteral("dj"), QStringLiteral("每工时收费"), 2).asEditable(),
                           grid::Column(QStringLiteral("dzl"), QStringLiteral("折扣率"), 3).asEditable(),
                           grid::Column(QStringLiteral("sl"), QStringLiteral("标准工时"), 2).asEditable().footerSum(),
                           grid::Column(QStringLiteral("ze"), QStringLiteral("工时费"), 2).footerSum(),
                           grid::Column(QStringLiteral("bz"), QStringLiteral("备注")).withWidth(160).asEditable()});
    m_labourRows = new grid::RowsModel(this);
    auto* lv = new QVBoxLayout(labourPage);
    lv->addLayout(formkit::row({SpeedButton5, SpeedButton6, SpeedButton7, new QLabel(QStringLiteral("维修代码(F2)："), labourPage), AdvEdit24},
                               {}));
    lv->addWidget(DBGridEh2);
    PageControl1->addTab(labourPage, QStringLiteral("维修项目"));

    auto* partsPage = new QWidget(PageControl1);
    SpeedButton2 = formkit::toolButton(partsPage, QStringLiteral("SpeedButton2"), QStringLiteral("添加配件"));
    SpeedButton3 = formkit::toolButton(partsPage, QStringLiteral("SpeedButton3"), QStringLiteral("修改配件"));
    SpeedButton4 = formkit::toolButton(partsPage, QStringLiteral("SpeedButton4"), QStringLiteral("删除配件"));
    AdvEdit25 = formkit::edit(partsPage, QStringLiteral("AdvEdit25"));
    AdvEdit25->setToolTip(QStringLiteral("可以录入配件编码并回车"));
    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), partsPage);
    DBGridEh1->setColumns(partColumns(false));
    m_partRows = new grid::RowsModel(this);
    auto* pv = new QVBoxLayout(partsPage);
    pv->addLayout(formkit::row({SpeedButton2, SpeedButton3, SpeedButton4, new QLabel(QStringLiteral("配件编码(F2)："), partsPage), AdvEdit25},
                               {}));
    pv->addWidget(DBGridEh1);
    PageControl1->addTab(partsPage, QStringLiteral("待换配件"));
    // Both lists are still empty. The calls need the grids, the row models and the amount boxes
    // made above, since each ends in totals().
    showLabour();
    showParts();

    // The entry panel is a child of its tab page and lies outside the page's layout, so it floats
    // over the grid and disappears with the tab. Its boxes are used for the Enter chains and
    // signals further down, which therefore have to come later.
    labourPanel().build(labourPage, QStringLiteral("Panel1"), true);
    Panel1->setGeometry(334, 31, 260, 170);
    partPanel().build(partsPage, QStringLiteral("Panel3"), QStringLiteral("单价："), QStringLiteral("AdvEdit23"), true);
    Panel3->setGeometry(334, 31, 260, 170);

    // Fault list.
    Panel5 = new QFrame(this);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Panel5->setFrameShape(QFrame::Box);
    // The panel floats over other widgets; without its own background they would show through.
    Panel5->setAutoFillBackground(true);
    CheckListBox1 = new QListWidget(Panel5);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    SpeedButton17 = formkit::button(Panel5, QStringLiteral("SpeedButton17"), formkit::kConfirm);
    SpeedButton18 = formkit::button(Panel5, QStringLiteral("SpeedButton18"), QStringLiteral("取消"));
    auto* fv = new QVBoxLayout(Panel5);
    fv->addWidget(CheckListBox1);
    fv->addLayout(formkit::buttonRow({SpeedButton17, SpeedButton18}));
    Panel5->setGeometry(590, 155, 260, 220);
    Panel5->hide();

    // At its designed size, centred in its tab; the floating lists go with it.
    QWidget* body = centredBody(this, QSize(1000, 660));
    Panel5->setParent(body);
    customer->Panel6->setParent(body);
    auto* v = new QVBoxLayout(body);
    v->addWidget(info);
    v->addWidget(costs);
    v->addLayout(formkit::row({CheckBox2}, {Button3, Button1, Button2}));
    v->addWidget(PageControl1, 1);
    // Adding the group boxes and tabs to the body's layout makes them children of the body after
    // Panel6, which stacks them above it. Raising the panel brings it back to the front.
    customer->Panel6->raise();

    // Enter moves the focus through the header.
    formkit::enterMovesTo(customer->AdvEdit2, customer->AdvEdit3);
    formkit::enterMovesTo(customer->AdvEdit3, customer->AdvComboBox1);
    formkit::enterMovesTo(AdvComboBox3, AdvEdit20);
    formkit::enterMovesTo(AdvEdit20, AdvEdit21);
    formkit::enterMovesTo(AdvEdit21, AdvDateTimePicker1);
    formkit::enterMovesTo(AdvDateTimePicker1, AdvDateTimePicker2);
    formkit::enterMovesTo(AdvDateTimePicker2, AdvEdit18);
    formkit::enterMovesTo(AdvEdit18, AdvEdit19);
    formkit::enterMovesTo(AdvEdit19, AdvEdit22);
    formkit::enterMovesTo(AdvEdit22, AdvEdit5);
    formkit::enterMovesTo(AdvEdit5, AdvEditBtn1);
    formkit::enterMovesTo(AdvEdit6, AdvEditBtn1);
    formkit::enterMovesTo(AdvEdit12, customer->AdvEdit3);
    // In both entry panels Enter walks through the three boxes and, on the last one, presses the
    // confirm button.
    formkit::enterMovesTo(AdvEdit13, AdvEdit23);
    formkit::enterMovesTo(AdvEdit23, AdvEdit14);
    formkit::enterClicks(AdvEdit14, SpeedButton8);
    formkit::enterMovesTo(AdvEdit16, AdvEdit27);
    formkit::enterMovesTo(AdvEdit27, AdvEdit17);
    formkit::enterClicks(AdvEdit17, SpeedButton11);
    customer->plateEnterMovesTo(AdvComboBox3);
    // The form watches three kinds of target: the code fields for Enter, the viewports for double
    // clicks, because a view receives its mouse events there, and the views themselves for F2,
    // because they hold the keyboard focus.
    AdvEdit24->installEventFilter(this);
    AdvEdit25->installEventFilter(this);
    DBGridEh1->view()->viewport()->installEventFilter(this);
    DBGridEh2->view()->viewport()->installEventFilter(this);
    DBGridEh1->view()->installEventFilter(this);
    DBGridEh2->view()->installEventFilter(this);
    // Text typed over a cell arrives with its line number and field name. The handler changes the
    // list and redraws the grid, so the grid never becomes the source of the data.
    typeOverLines(DBGridEh2, this, [this](int line, const QString& field, const QString& text) { labourTyped(line, field, text); });
    // The part grid also names dj as a field with a choice of prices, which gridPrice offers.
    typeOverLines(
        DBGridEh1, this, [this](int line, const QString& field, const QString& text) { partTyped(line, field, text); },
        {QStringLiteral("dj")}, [this](int line, const QString&) { gridPrice(line); });

    connect(Button1, &QPushButton::clicked, this, &TF_wx_Quotations::save);
    connect(Button2, &QPushButton::clicked, this, &QWidget::close);
    connect(Button3, &QPushButton::clicked, this, &TF_wx_Quotations::printEstimate);
    connect(SpeedButton5, &QToolButton::clicked, this, &TF_wx_Quotations::addLabour);
    connect(SpeedButton6, &QToolButton::clicked, this, &TF_wx_Quotations::modifyLabour);
    connect(SpeedButton7, &QToolButton::clicked, this, &TF_wx_Quotations::deleteLabour);
    connect(SpeedButton11, &QPushButton::clicked, this, &TF_wx_Quotations::confirmLabour);
    // Cancelling needs no undo: the panel's values reach the line in confirmLabour and nowhere
    // earlier.
    connect(SpeedButton12, &QPushButton::clicked, Panel1, &QWidget::hide);
    connect(SpeedButton2, &QToolButton::clicked, this, &TF_wx_Quotations::addParts);
    connect(SpeedButton3, &QToolButton::clicked, this, &TF_wx_Quotations::modifyPart);
    connect(SpeedButton4, &QToolButton::clicked, this, &TF_wx_Quotations::deletePart);
    connect(SpeedButton8, &QPushButton::clicked, this, &TF_wx_Quotations::confirmPart);
    connect(SpeedButton9, &QPushButton::clicked, Panel3, &QWidget::hide);
    connect(SpeedButton10, &QToolButton::clicked, this, &TF_wx_Quotations::otherPrice);
    connect(AdvEditBtn1Button, &QToolButton::clicked, this, &TF_wx_Quotations::toggleFaults);
    connect(SpeedButton17, &QPushButton::clicked, this, &TF_wx_Quotations::confirmFaults);
    connect(SpeedButton18, &QPushButton::clicked, Panel5, &QWidget::hide);
    connect(SpeedButton13, &QToolButton::clicked, this, &TF_wx_Quotations::addCategory);
    connect(SpeedButton15, &QToolButton::clicked, this, &TF_wx_Quotations::addFault);
    DBGridEh2->popupMenu()->addAction(QStringLiteral("添加维修"), this, &TF_wx_Quotations::addLabour);
    DBGridEh2->popupMenu()->addAction(QStringLiteral("修改维修"), this, &TF_wx_Quotations::modifyLabour);
    DBGridEh2->popupMenu()->addAction(QStringLiteral("删除维修"), this, &TF_wx_Quotations::deleteLabour);
    DBGridEh1->popupMenu()->addAction(QStringLiteral("添加配件"), this, &TF_wx_Quotations::addParts);
    DBGridEh1->popupMenu()->addAction(QStringLiteral("修改配件"), this, &TF_wx_Quotations::modifyPart);
    DBGridEh1->popupMenu()->addAction(QStringLiteral("删除配件"), this, &TF_wx_Quotations::deletePart);
    // A change in one of the three boxes recomputes the amount shown in the panel, without
    // touching the line in the list.
    for (widgets::FixedEdit* e : {AdvEdit16, AdvEdit17, AdvEdit27})
        connect(e, &QLineEdit::textChanged, this, &TF_wx_Quotations::labourPanelFee);
    for (widgets::FixedEdit* e : {AdvEdit13, AdvEdit14, AdvEdit23})
        connect(e, &QLineEdit::textChanged, this, &TF_wx_Quotations::partPanelTotal);
    // The other costs are typed directly by the user, so the grand total has to follow each
    // change.
    connect(AdvEdit9, &QLineEdit::textChanged, this, &TF_wx_Quotations::totals);
    totals();
}

// ---- Numbers and the next estimate -------------------------------------------------------------

QString TF_wx_Quotations::NextEstimateNumber() const
{
    // Reads the date box, so callers set the date first. An exception passes through to the
    // caller; the date handler is the one that catches it.
    return proposeSheetNumber(DM()->ledgerContext(), kEstimatePrefix, DateTimePicker2->date());
}

// Prepares the form for the next estimate after a successful save. The handler and the print tick
// are left as they are, so a series of estimates keeps them.
void TF_wx_Quotations::NewEstimate()
{
    {
        // Blocked so that the date handler does not fetch a number as well. The explicit call
        // below is needed in any case: when the date stays the same no signal would come, yet the
        // number just used has to be replaced.
        const QSignalBlocker block(DateTimePicker2);
        DateTimePicker2->setDate(DM()->ledgerContext().now().date());
    }
    AdvEdit12->setText(NextEstimateNumber());
    customer->clear();
    noCategory(AdvComboBox3);
    for (QLineEdit* e : {AdvEdit5, AdvEdit6, AdvEdit20, AdvEdit21, AdvEdit22, AdvEdit18, AdvEditBtn1})
        e->clear();
    AdvEdit19->setText(QStringLiteral("0"));
    AdvEdit9->setValue(Money());
    AdvDateTimePicker1->setDateTime(QDateTime::currentDateTime());
    AdvDateTimePicker2->setDateTime(QDateTime::currentDateTime());
    // Both lists are emptied before the first redraw, because each redraw adds up the fees of
    // both.
    m_parts.clear();
    m_labour.clear();
    showParts();
    showLabour();
}

// ---- Customer and vehicle ----------------------------------------------------------------------

void TF_wx_Quotations::customerTaken(const RepairCustomer& c)
{
    // The rates apply to lines added from now on. Lines already in the lists keep the rate they
    // were added with.
    PartsRate = c.partsRate;
    LabourRate = c.labourRate;
    // A customer without a salesman leaves the chosen handler in place.
    if (!c.salesman.isEmpty())
        selectListed(AdvComboBox2, c.salesman);
    // Set when plateExit brought the customer in. The plate and its vehicle are already in the
    // form then, so the plate list is not reloaded and the focus stays where the user is.
    if (!m_fromPlate) {
        const QStringList plates = customerPlates(conn(), c.id);
        customer->fillPlates(plates);
        // With exactly one plate there is nothing to choose, so its vehicle is filled in directly.
        // With none, or with two or more, the user picks or types one in the plate box, which gets
        // the focus.
        if (plates.size() == 1) {
            customer->AdvComboBox1->setCurrentIndex(0);
            if (const auto v = vehicleByPlate(conn(), plates.first()))
                FillVehicle(*v);
        }
        customer->AdvComboBox1->setFocus(Qt::OtherFocusReason);
    }
}

// Copies what belongs to the vehicle and resets what belongs to a visit: category, times, fuel,
// mileage and faults. Values already typed into those boxes are lost, so it must run when the
// vehicle is chosen and not afterwards.
void TF_wx_Quotations::FillVehicle(const Vehicle& v)
{
    noCategory(AdvComboBox3);
    AdvEdit5->setText(v.model);
    AdvDateTimePicker1->setDateTime(QDateTime::currentDateTime());
    AdvDateTimePicker2->setDateTime(QDateTime::currentDateTime());
    AdvEdit18->clear();
    AdvEdit19->setText(QStringLiteral("0"));
    AdvEdit20->setText(v.engineNo);
    AdvEdit21->setText(v.frameNo);
    // The sender's phone starts as the customer's phone now in the form. When the vehicle belongs
    // to another customer, plateExit replaces it once that customer is known.
    AdvEdit22->setText(customer->AdvEdit3->text());
    AdvEditBtn1->clear();
    // The ticks are cleared together with the fault text; otherwise the next confirmFaults would
    // bring back the faults of the previous vehicle.
    for (int i = 0; i < CheckListBox1->count(); ++i)
        CheckListBox1->item(i)->setCheckState(Qt::Unchecked);
}

void TF_wx_Quotations::plateExit()
{
    // Looks the vehicle up by the end of its plate, so a part of the plate can be enough. Without
    // a match the typed plate stays, and save() can ask about it later.
    const auto v = vehicleByPlateEnd(conn(), customer->plate());
    if (!v)
        return;
    customer->setPlate(v->plate);
    FillVehicle(*v);
    // The customer is loaded when the owner differs from the one in the form. Ids that differ in
    // letter case alone count as the same owner, and the customer's boxes are left alone.
    if (v->owner.compare(customer->CustomerId, Qt::CaseInsensitive) != 0) {
        if (const auto c = repairCustomer(conn(), v->owner)) {
            // The flag holds for the take() call alone: customerTaken then accepts rates and
            // salesman but does not touch the plate and vehicle just filled in.
            m_fromPlate = true;
            customer->take(*c);
            m_fromPlate = false;
            // FillVehicle ran while the previous customer's phone was still in the form, so the
            // new owner's phone is written here.
            AdvEdit22->setText(c->tel);
        }
    }
}

// ---- Lines -------------------------------------------------------------------------------------

void TF_wx_Quotations::showParts()
{
    // Rebuilds the rows from m_parts, one row for one list entry in the same order. currentLine
    // and the typing handlers rely on that when they use a row number as a list index. The doubles
    // serve the display; the fees are added up from the list itself.
    QList<QVariantList> rows;
    for (const EstimatePartLine& l : m_parts)
        rows << QVariantList{l.p_id, l.p_name, l.unit, l.dj.toDouble(), l.dzl.toDouble(), l.sl.toDouble(), l.zje.toDouble(), l.bz};
    showLines(DBGridEh1, m_partRows, kPartFields, rows);
    totals();
}

void TF_wx_Quotations::showLabour()
{
    // Works like showParts, with the values in the order of kLabourFields.
    QList<QVariantList> rows;
    for (const LabourLine& l : m_labour)
        rows << QVariantList{l.p_id, l.r_name, l.dj.toDouble(), l.dzl.toDouble(), l.sl.toDouble(), l.ze.toDouble(), l.bz};
    showLines(DBGridEh2, m_labourRows, kLabourFields, rows);
    totals();
}

void TF_wx_Quotations::totals()
{
    // AdvEdit10 is created after the other three amount boxes, so once it exists they exist too.
    // Before that there is nothing to write to.
    if (!AdvEdit10)
        return;
    const Money parts = estimatePartsFee(m_parts);
    const Money labour = estimateLabourFee(m_labour);
    AdvEdit7->setText(money::moneyText(parts));
    AdvEdit8->setText(money::moneyText(labour));
    // Parts of 120.00, labour of 80.00 and other costs of 15.50 give 215.50.
    AdvEdit10->setText(money::moneyText(parts + labour + AdvEdit9->value()));
}

void TF_wx_Quotations::addLabour()
{
    // An open panel is closed first: confirmLabour writes to the line that is current at that
    // moment, which may be another one after lines have been added.
    Panel1->hide();
    TF_SelectItems picker(this);
    // The customer's rate has to be in the picker before its lines are chosen.
    picker.DiscountRate = LabourRate;
    picker.SpeedButton6Click();
    if (picker.exec() != QDialog::Accepted)
        return;
    // Picked lines are appended as they come. An item that is already in the list gets a second
    // line rather than more hours on the first.
    for (const LabourLine& l : picker.ClientDataSet1().lines())
        m_labour << l;
    showLabour();
}

void TF_wx_Quotations::labourByCode()
{
    // The namespace is spelled out because this method has the same name and would hide the
    // function it needs.
    const auto l = repairintake::labourByCode(conn(), AdvEdit24->text(), LabourRate);
    if (!l) {
        msg::info(QStringLiteral("没有找到维修项目信息，请重新输入！"), msg::kInfoCaption, this);
        AdvEdit24->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_labour << *l;
    showLabour();
    // After the redraw, since the new line has no row in the grid before it.
    showAddedLine(DBGridEh2, AdvEdit24);
}

void TF_wx_Quotations::modifyLabour()
{
    const int i = currentLine(DBGridEh2);
    if (i < 0)
        return;
    const LabourLine& l = m_labour.at(i);
    // The labour panel takes the hours first, then the charge and the rate. The part panel takes
    // the price before the quantity, so the two calls must not be copied from one another.
    labourPanel().open(l.sl, l.dj, l.dzl);
    // Called explicitly because textChanged is not emitted when a box receives the text it already
    // has, as when the same line is opened twice.
    labourPanelFee();
}

void TF_wx_Quotations::labourPanelFee()
{
    labourPanel().showAmount();
}

// Looks up the current line afresh instead of remembering the one modifyLabour opened. Without a
// current line the panel just closes.
void TF_wx_Quotations::confirmLabour()
{
    const int i = currentLine(DBGridEh2);
    if (i < 0) {
        Panel1->hide();
        return;
    }
    LabourLine& l = m_labour[i];
    TypedNumbers n{l.dj, l.sl, l.dzl};
    // take() works on a copy that starts with the line's own numbers. When it refuses, the line is
    // unchanged and the panel stays open for correction.
    if (!labourPanel().take(n, RateRule::HeldToOne, this))
        return;
    l.sl = n.qty;
    l.dj = n.price;
    l.dzl = n.rate;
    l.ze = toFee(lineAmount(n.price, n.qty, n.rate)); // the panel's line to the cent, as shown
    Panel1->hide();
    showLabour();
}

void TF_wx_Quotations::labourTyped(int line, const QString& field, const QString& text)
{
    // The number comes from the grid and is checked against the list before it is used as an
    // index.
    if (line < 0 || line >= m_labour.size())
        return;
    const QString problem = typeIntoEstimateLabour(m_labour[line], field, text);
    if (!problem.isEmpty())
        msg::info(problem, msg::kInfoCaption, this);
    // Redrawn after a refusal too, so that the cell shows what the list holds and not the refused
    // text.
    showLabour();
    // The charge leads to the rate, the rate to the hours, the hours to the fee.
    static const QHash<QString, QString> next{{QStringLiteral("dj"), QStringLiteral("dzl")},
                                              {QStringLiteral("dzl"), QStringLiteral("sl")},
                                              {QStringLiteral("sl"), QStringLiteral("ze")}};
    // Set after the redraw. Typing dj moves on to dzl; a field missing from the table, such as bz,
    // keeps the cell where it is, and so does a refused entry.
    setCurrentCell(DBGridEh2, line, problem.isEmpty() ? next.value(field, field) : field);
}

void TF_wx_Quotations::deleteLabour()
{
    const int i = currentLine(DBGridEh2);
    // The question is asked when there is a line to delete; without one the test before it ends
    // the method.
    if (i < 0 || !msg::ask(QStringLiteral("是否要删除该维修项目?"), msg::kQuestionCaption, this))
        return;
    m_labour.removeAt(i);
    showLabour();
}

void TF_wx_Quotations::addParts()
{
    Panel3->hide();
    TF_SelectSPck picker(this);
    QString caption = QStringLiteral("选择配件");
    if (!customer->AdvEdit1->text().isEmpty())
        caption += QStringLiteral(" 客户：") + customer->AdvEdit1->text();
    picker.setWindowTitle(caption);
    picker.WareName = QString();
    picker.CustomerId = customer->CustomerId;
    picker.DiscountRate = PartsRate;
    // The picker's column is hidden if it exists; a negative index means that it has no such
    // column.
    if (const int c = picker.DBGridEh1->columnIndex(QStringLiteral("Part_SL")); c >= 0)
        picker.DBGridEh1->setColumnVisible(c, false);
    picker.SpeedButton6Click();
    picker.showCallerHistory(docservices::customerLines(customer->AdvEdit1->text(), {4, 5}, true));
    if (picker.exec() != QDialog::Accepted)
        return;
    // The line takes price, quantity, rate and amount in this order, which differs from the column
    // order of the grid. A part chosen twice gives two lines.
    for (const PickedLine& p : picker.ClientDataSet1)
        m_parts << EstimatePartLine{p.p_id, p.p_name, p.P_Unit, p.dj, p.sl, p.dzl, p.zje, p.bz, p.P_Import};
    showParts();
    // With the parts chosen, the other costs are the next amount to type.
    AdvEdit9->setFocus(Qt::OtherFocusReason);
}

void TF_wx_Quotations::partByCode()
{
    // Enter in an empty code field does nothing, so no message appears for it.
    if (AdvEdit25->text().trimmed().isEmpty())
        return;
    const auto p = repairintake::partByCode(conn(), AdvEdit25->text(), PartsRate);
    if (!p) {
        msg::info(QStringLiteral("没有找到配件信息，请重新输入！"), msg::kInfoCaption, this);
        AdvEdit25->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The lookup supplies price, quantity and rate but no amount, so the amount is worked out
    // here. The remark starts empty.
    m_parts << EstimatePartLine{p->p_id, p->p_name, p->unit, p->dj, p->sl, p->dzl, lineAmount(p->dj, p->sl, p->dzl), QString(),
                                  p->imported};
    showParts();
    showAddedLine(DBGridEh1, AdvEdit25);
}

void TF_wx_Quotations::modifyPart()
{
    const int i = currentLine(DBGridEh1);
    if (i < 0)
        return;
    const EstimatePartLine& l = m_parts.at(i);
    // Price, quantity, rate: the order of the part panel, unlike the labour panel.
    partPanel().open(l.dj, l.sl, l.dzl);
    partPanelTotal();
}

void TF_wx_Quotations::partPanelTotal()
{
    partPanel().showAmount();
}

void TF_wx_Quotations::confirmPart()
{
    // Follows confirmLabour: the line is found again, its numbers are copied, and the list changes
    // after take() has accepted them.
    const int i = currentLine(DBGridEh1);
    if (i < 0) {
        Panel3->hide();
        return;
    }
    EstimatePartLine& l = m_parts[i];
    TypedNumbers n{l.dj, l.sl, l.dzl};
    if (!partPanel().take(n, this))
        return;
    l.dj = n.price;
    l.sl = n.qty;
    l.dzl = n.rate;
    l.zje = toFee(lineAmount(n.price, n.qty, n.rate)); // the panel's line to the cent, as shown
    Panel3->hide();
    showParts();
}

void TF_wx_Quotations::otherPrice()
{
    // The chosen price goes into the open panel, not into the line. The line changes when the
    // panel is confirmed.
    if (const int i = currentLine(DBGridEh1); i >= 0)
        partPanel().chooseOtherPrice(this, m_parts.at(i).p_id);
}

void TF_wx_Quotations::partTyped(int line, const QString& field, const QString& text)
{
    if (line < 0 || line >= m_parts.size())
        return;
    // An empty answer means that the text was accepted; otherwise it is the message for the user.
    const QString problem = typeIntoEstimatePart(m_parts[line], field, text);
    if (!problem.isEmpty())
        msg::info(problem, msg::kInfoCaption, this);
    showParts();
    // The price leads to the rate.
    setCurrentCell(DBGridEh1, line, problem.isEmpty() && field == QStringLiteral("dj") ? QStringLiteral("dzl") : field);
}

void TF_wx_Quotations::gridPrice(int line)
{
    if (line < 0 || line >= m_parts.size())
        return;
    // No value means that the user chose no price, and the line stays as it is.
    const auto price = chooseSalePrice(this, m_parts.at(line).p_id);
    if (!price)
        return;
    // The chosen price takes the same path as typed text, with four decimals, so it meets the same
    // checks as a price typed into the cell.
    if (const QString problem = typeIntoEstimatePart(m_parts[line], QStringLiteral("dj"), price->toString(4)); !problem.isEmpty())
        msg::info(problem, msg::kInfoCaption, this);
    showParts();
    setCurrentCell(DBGridEh1, line, QStringLiteral("dj"));
}

void TF_wx_Quotations::deletePart()
{
    const int i = currentLine(DBGridEh1);
    if (i < 0 || !msg::ask(QStringLiteral("是否要删除该配件信息?"), msg::kQuestionCaption, this))
        return;
    m_parts.removeAt(i);
    showParts();
}

// ---- Category and faults -----------------------------------------------------------------------

void TF_wx_Quotations::toggleFaults()
{
    // The same button opens and closes the list. It is raised when shown because it floats over
    // other widgets.
    Panel5->setVisible(!Panel5->isVisible());
    if (Panel5->isVisible())
        Panel5->raise();
}

void TF_wx_Quotations::confirmFaults()
{
    QStringList marked;
    for (int i = 0; i < CheckListBox1->count(); ++i)
        if (CheckListBox1->item(i)->checkState() == Qt::Checked)
            marked << CheckListBox1->item(i)->text();
    // Replaces the whole text of the box, including anything typed by hand. Ticking the entries A
    // and B gives "A;B", in list order; with nothing ticked the box becomes empty.
    AdvEditBtn1->setText(marked.join(u';'));
    Panel5->hide();
}

void TF_wx_Quotations::addCategory()
{
    TF_wx_wxlb_add editor(this);
    editor.Tag = 0;
    // What counts is whether something was saved, not how the editor was closed: a category saved
    // before the editor is cancelled is still added. The new entry is selected at once.
    if (editor.exec() != QDialog::Accepted && editor.saved().isEmpty())
        return;
    if (editor.saved().isEmpty())
        return;
    AdvComboBox3->addItem(editor.saved().trimmed());
    AdvComboBox3->setCurrentIndex(AdvComboBox3->count() - 1);
}

void TF_wx_Quotations::addFault()
{
    TF_wx_gzms_add editor(this);
    editor.Tag = 0;
    editor.exec();
    // The editor's result is ignored here as well. A new fault joins the list unticked, so the
    // fault text of this estimate does not change.
    if (editor.saved().isEmpty())
        return;
    auto* item = new QListWidgetItem(editor.saved().trimmed(), CheckListBox1);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
}

// ---- Saving and printing -----------------------------------------------------------------------

EstimateDoc TF_wx_Quotations::document() const
{
    // Takes a copy of the form's present state. The sheet number is not part of it, so callers
    // that print pass the number separately.
    EstimateDoc d;
    d.date = DateTimePicker2->date();
    d.customerId = customer->CustomerId;
    d.customerName = customer->AdvEdit1->text();
    d.linkman = customer->AdvEdit2->text();
    d.tel = customer->AdvEdit3->text();
    d.plate = customer->plate();
    d.model = AdvEdit5->text();
    d.handler = AdvComboBox2->currentText();
    d.category = AdvComboBox3->currentText();
    d.remark = AdvEdit6->text();
    d.faults = AdvEditBtn1->text();
    d.fuel = AdvEdit18->text();
    d.senderTel = AdvEdit22->text();
    d.engineNo = AdvEdit20->text();
    d.frameNo = AdvEdit21->text();
    d.mileage = AdvEdit19->text().toInt();
    d.arrival = AdvDateTimePicker1->dateTime();
    d.promised = AdvDateTimePicker2->dateTime();
    d.other = AdvEdit9->value();
    d.parts = m_parts;
    d.labour = m_labour;
    return d;
}

void TF_wx_Quotations::save()
{
    // A cell still being edited has to reach the lists before document() copies them.
    if (!formkit::takeEdit(this))
        return;
    const SheetCheck c = checkEstimate(conn(), document());
    if (!c.ok()) {
        msg::info(c.refusal, msg::kInfoCaption, this);
        // The first refusal (no lines) moves no focus.
        QWidget* const focus[] = {nullptr, nullptr, customer->AdvEdit1, AdvComboBox2, AdvComboBox3, customer->AdvComboBox1, nullptr};
        if (QWidget* box = focus[int(c.field)])
            box->setFocus(Qt::OtherFocusReason);
        return;
    }
    // A question, unlike a refusal, can be answered so that saving goes on.
    if (!c.question.isEmpty()) {
        const PlateAnswer a = askUnregisteredPlate(
            this, c.question,
            {customer->AdvEdit1->text(), customer->AdvEdit2->text(), customer->AdvEdit3->text(), customer->plate(), AdvEdit5->text(),
             AdvEdit20->text(), AdvEdit21->text(), AdvEdit19->text()},
            [](QDialog& d) { return d.exec(); });
        if (a.stop)
            return;
        // The customer just registered is taken into the form before SaveEstimate gathers the
        // document again, so the estimate is stored with that customer.
        if (a.saved)
            customer->takeSaved(*a.saved);
    }
    SaveEstimate();
}

bool TF_wx_Quotations::SaveEstimate()
{
    // Gathered once, so the stored and the printed estimate have the same content.
    const EstimateDoc doc = document();
    SheetSaved saved;
    const bool ok = formkit::waiting([&] { saved = saveEstimate(DM()->ledgerContext(), doc); },
                                     [this](const QString& text) { msg::saveFailed(text, this); });
    // After a failure the form is not cleared and the user can try again.
    if (!ok)
        return false;
    // Printed before NewEstimate, which clears the amounts read here. The number is the one given
    // by the save, which may differ from the proposal in AdvEdit12.
    if (CheckBox2->isChecked())
        printSheet(this, estimateFormPrint({doc, saved.number, AdvEdit9->text(), AdvEdit10->text()}), false);
    NewEstimate();
    return true;
}

void TF_wx_Quotations::printEstimate()
{
    if (!formkit::takeEdit(this))
        return;
    // Prints without storing anything, so it uses the proposed number and leaves the form as it
    // is.
    printSheet(this, estimateFormPrint({document(), AdvEdit12->text(), AdvEdit9->text(), AdvEdit10->text()}), true);
}

// ---- Keys and closing --------------------------------------------------------------------------

bool TF_wx_Quotations::eventFilter(QObject* watched, QEvent* event)
{
    // F2 goes to the code field even from a grid whose cells are typed over.
    if ((watched == DBGridEh1->view() || watched == DBGridEh2->view()) && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2 && static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        // The form's own key handler knows which code field belongs to the open tab. Returning
        // true keeps the key from the grid.
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    // Enter is used up here, so the lookup runs once and the key goes no further.
    if (watched == AdvEdit24 && enter(event)) {
        labourByCode();
        return true;
    }
    if (watched == AdvEdit25 && enter(event)) {
        partByCode();
        return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == DBGridEh1->view()->viewport()) {
            // A double click adds parts to an empty list and edits the current line otherwise. The
            // event stops here, so the view does not act on it as well.
            m_parts.isEmpty() ? addParts() : modifyPart();
            return true;
        }
        if (watched == DBGridEh2->view()->viewport()) {
            m_labour.isEmpty() ? addLabour() : modifyLabour();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TF_wx_Quotations::keyPressEvent(QKeyEvent* e)
{
    // Escape closes one thing at a time: first an open entry panel, and the window when neither
    // panel is visible. close() goes through closeEvent, which may still ask.
    const auto escape = [this] {
        if (Panel1->isVisible())
            Panel1->hide();
        else if (Panel3->isVisible())
            Panel3->hide();
        else
            close();
    };
    const bool known = formkit::runKey(
        e, {{Qt::Key_Escape, escape},
            {Qt::Key_F5, [this] { save(); }},
            {Qt::Key_F2, [this] { (PageControl1->currentIndex() == 0 ? AdvEdit24 : AdvEdit25)->setFocus(Qt::ShortcutFocusReason); }}});
    // Keys the table does not know go to the base class, so that parent widgets can still handle
    // them.
    if (!known)
        QWidget::keyPressEvent(e);
}

QString TF_wx_Quotations::unsavedQuestion() const
{
    // Empty text means that there is nothing to ask. closeEvent tests the same condition before it
    // uses the text, so both have to be changed together.
    return m_parts.isEmpty() ? QString() : QStringLiteral("是否确认要退出估价单?");
}

void TF_wx_Quotations::closeEvent(QCloseEvent* e)
{
    if (!m_parts.isEmpty() && !msg::ask(unsavedQuestion(), msg::kQuestionCaption, this)) {
        e->ignore();
        return;
    }
    // The layouts are stored once closing is certain, under the section the constructor restores
    // them from.
    grid::DataGrid::saveLayouts(kSection, {DBGridEh1, DBGridEh2});
    e->accept();
}
