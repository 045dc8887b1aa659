#include "repair/posting/RepairEntryForm.h"

#include "core/DataModule.h"
#include "core/LoginState.h"
#include "core/RightSlots.h"
#include "customers/EventSmsForms.h"
#include "docservices/CustomerPicker.h"
#include "docservices/DiscountDialog.h"
#include "docservices/GoodsPickers.h"
#include "docservices/PartSearch.h"
#include "docservices/PriceOptions.h"
#include "docservices/PricePicker.h"
#include "docservices/print/DocumentPrint.h"
#include "masterdata/EmployeeService.h"
#include "masterdata/SettlementService.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/NumberText.h"
#include "platform/forms/FormKit.h"
#include "platform/forms/KeyTable.h"
#include "platform/grid/DataGrid.h"
#include "platform/report/MoneyWords.h"
#include "platform/widgets/FixedEdit.h"
#include "repair/intake/JobLines.h"
#include "repair/intake/LineTyping.h"
#include "repair/intake/RepairListForms.h"
#include "repair/intake/RepairLists.h"
#include "repair/intake/RepairPickers.h"
#include "repair/intake/RepairSheetParts.h"
#include "platform/widgets/DateTimeEdit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <functional>

namespace repair {

namespace {

using money::Rounding;

QSqlDatabase conn() { return DM()->ADOConnection1(); }

using repairintake::lineAmount;

QLineEdit* shown(QWidget* parent, const char* name)
{
    auto* e = formkit::edit(parent, QString::fromLatin1(name));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::ClickFocus);
    return e;
}

template <class Edit>
Edit* named(QWidget* parent, const char* name)
{
    auto* e = new Edit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QTableWidgetItem* cell(const QString& text) // the customer list's cells
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

const QStringList kLabourFields{QStringLiteral("p_id"), QStringLiteral("r_name"), QStringLiteral("dj"), QStringLiteral("sl"),
                                QStringLiteral("dzl"),  QStringLiteral("ze"),     QStringLiteral("Personnel_Name"), QStringLiteral("bz")};
const QStringList kPartFields{QStringLiteral("p_id"), QStringLiteral("p_name"), QStringLiteral("P_Unit"), QStringLiteral("p_type"),
                              QStringLiteral("dj"),   QStringLiteral("sl"),     QStringLiteral("zje"),    QStringLiteral("bz"),
                              QStringLiteral("Compare_ZW")};
const QString kFree = QStringLiteral("Compare_ZW");

// Ends the dialog around a form once the form has closed (a close it refused leaves it shown).
class ClosedWatch : public QObject {
public:
    explicit ClosedWatch(QDialog* dialog) : m_dialog(dialog) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && m_dialog->isVisible())
            QMetaObject::invokeMethod(m_dialog, &QDialog::accept, Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }

private:
    QDialog* m_dialog;
};

// While the line editor under a grid is open, the grid gives it its room (down to its title
// row), so that the form keeps its smallest height and a window at a small screen's height does
// not grow past the screen's bottom.
class GiveRoom : public QObject {
public:
    GiveRoom(QWidget* grid, QWidget* panel, int spacing) : QObject(panel), m_grid(grid), m_spacing(spacing)
    {
        panel->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ShowToParent) {
            const int room = static_cast<QWidget*>(watched)->sizeHint().height() + m_spacing;
            const int least = m_grid->minimumSizeHint().height();
            m_grid->setMinimumHeight(std::max(1, least - room));
        } else if (event->type() == QEvent::HideToParent) {
            m_grid->setMinimumHeight(0); // the grid's own least height again
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_grid;
    int m_spacing;
};

widgets::FixedEdit* fixed3(QWidget* parent, const char* name)
{
    auto* e = new widgets::FixedEdit(3, parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// A line page's add, modify and delete buttons ("添加维修", F8 to F10).
std::array<QPushButton*, 3> lineButtons(QWidget* page, const std::array<const char*, 3>& names, const QString& what)
{
    const QString verbs[] = {QStringLiteral("添加"), QStringLiteral("修改"), QStringLiteral("删除")};
    std::array<QPushButton*, 3> out{};
    for (int i = 0; i < 3; ++i) {
        out[size_t(i)] = formkit::button(page, QString::fromLatin1(names[size_t(i)]), verbs[i] + what);
        out[size_t(i)]->setToolTip(QStringLiteral("快捷键F%1").arg(8 + i));
    }
    return out;
}

// Closer rows than the style's: the form's boxes leave its line grids the height.
void compact(QGridLayout* grid)
{
    grid->setContentsMargins(6, 2, 6, 4);
    grid->setVerticalSpacing(3);
}

void compact(QBoxLayout* page)
{
    page->setContentsMargins(4, 4, 4, 4);
    page->setSpacing(4);
}

// A line editor's frame for a page; its boxes are made on it, then layOutEditor places it.
QFrame* editorFrame(QWidget* page, const char* name)
{
    auto* f = new QFrame(page);
    f->setObjectName(QString::fromLatin1(name));
    f->setFrameShape(QFrame::StyledPanel);
    return f;
}

// Each box after its caption, then the buttons; the editor hidden under its grid, which gives it
// room while it shows.
void layOutEditor(QFrame* editor, QVBoxLayout* page, QWidget* grid, std::initializer_list<std::pair<const char*, QWidget*>> boxes,
                  std::initializer_list<QWidget*> buttons)
{
    auto* row = new QHBoxLayout(editor);
    for (const auto& [caption, box] : boxes) {
        row->addWidget(new QLabel(QString::fromUtf8(caption), editor));
        row->addWidget(box);
    }
    for (QWidget* b : buttons)
        row->addWidget(b);
    editor->setVisible(false);
    page->addWidget(editor);
    new GiveRoom(grid, editor, page->spacing());
}

} // namespace

RepairEntryForm::RepairEntryForm(EntrySetup setup, QWidget* parent)
    : QWidget(parent), m_setup(std::move(setup)), m_postedSms(std::make_shared<std::optional<customers::EventSms>>())
{
    setObjectName(m_setup.objectName);
    setWindowTitle(m_setup.title);
    setAttribute(Qt::WA_DeleteOnClose, false);
    build();
}

RepairEntryForm::~RepairEntryForm() = default;

int RepairEntryForm::execModal(RepairEntryForm* form, QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setObjectName(form->objectName() + QStringLiteral("_dialog"));
    dialog.setWindowTitle(form->windowTitle());
    auto* layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    form->setParent(&dialog);
    layout->addWidget(form);
    dialog.resize(form->sizeHint().expandedTo(QSize(1000, 680)));
    ClosedWatch watch(&dialog);
    form->installEventFilter(&watch);
    const int r = dialog.exec();
    form->removeEventFilter(&watch);
    return r;
}

void RepairEntryForm::build()
{
    // At its designed size, centred in its tab (or the dialog around it).
    auto* root = new QVBoxLayout(repairintake::centredBody(this, QSize(1100, 720)));
    root->setContentsMargins(6, 4, 6, 4);
    root->setSpacing(4);

    // --- customer and vehicle
    GroupBox1 = new QGroupBox(QStringLiteral("客户信息"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* head = new QGridLayout(GroupBox1);
    compact(head);
    AdvEdit1 = formkit::edit(GroupBox1, QStringLiteral("AdvEdit1"));
    AdvEdit1->setToolTip(QStringLiteral("可以输入客户编号、名称、名称简拼、车牌号码查询"));
    SpeedButton1 = formkit::toolButton(GroupBox1, QStringLiteral("SpeedButton1"), QStringLiteral("查找客户"));
    AdvEdit2 = formkit::edit(GroupBox1, QStringLiteral("AdvEdit2"));
    AdvEdit3 = formkit::edit(GroupBox1, QStringLiteral("AdvEdit3"));
    AdvEdit4Label = formkit::label(GroupBox1, QStringLiteral("AdvEdit4Label"), QStringLiteral("客户欠款："));
    AdvEdit4 = shown(GroupBox1, "AdvEdit4");
    AdvComboBox1 = named<QComboBox>(GroupBox1, "AdvComboBox1");
    AdvComboBox1->setEditable(true);
    AdvComboBox1->setToolTip(QStringLiteral("双击查找车牌号码"));
    AdvEdit5 = formkit::edit(GroupBox1, QStringLiteral("AdvEdit5"));
    AdvComboBox5 = formkit::combo(GroupBox1, QStringLiteral("AdvComboBox5"));
    SpeedButton11 = formkit::toolButton(GroupBox1, QStringLiteral("SpeedButton11"), QStringLiteral("..."));
    SpeedButton11->setToolTip(QStringLiteral("编辑维修类别"));
    AdvDateTimePicker1 = named<widgets::DateTimeEdit>(GroupBox1, "AdvDateTimePicker1");
    AdvDateTimePicker2 = named<widgets::DateTimeEdit>(GroupBox1, "AdvDateTimePicker2");
    for (QDateTimeEdit* e : {AdvDateTimePicker1, AdvDateTimePicker2}) {
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        e->setCalendarPopup(true);
    }
    AdvEdit6 = formkit::edit(GroupBox1, QStringLiteral("AdvEdit6"));
    AdvEdit21 = new widgets::FixedEdit(0, GroupBox1);
    AdvEdit21->setObjectName(QStringLiteral("AdvEdit21"));
    AdvEdit22 = formkit::edit(GroupBox1, QStringLiteral("AdvEdit22"));
    AdvEdit23 = formkit::edit(GroupBox1, QStringLiteral("AdvEdit23"));
    AdvEdit24 = formkit::edit(GroupBox1, QStringLiteral("AdvEdit24"));
    AdvEditBtn1 = formkit::edit(GroupBox1, QStringLiteral("AdvEditBtn1"));
    AdvEditBtn1Button = formkit::toolButton(GroupBox1, QStringLiteral("AdvEditBtn1Button"), QStringLiteral("..."));
    auto* faultButton = formkit::toolButton(GroupBox1, QStringLiteral("SpeedButton12"), QStringLiteral("编辑故障描述"));
    CheckListBox1 = new QListWidget(this);
    CheckListBox1->setObjectName(QStringLiteral("CheckListBox1"));
    CheckListBox1->setVisible(false);
    CheckBox4 = formkit::check(GroupBox1, QStringLiteral("CheckBox4"), QStringLiteral("下次保养"));
    DateTimePicker1 = formkit::dateEdit(GroupBox1, QStringLiteral("DateTimePicker1"));
    DateTimePicker3 = formkit::dateEdit(GroupBox1, QStringLiteral("DateTimePicker3"));
    AdvEdit12 = shown(GroupBox1, "AdvEdit12");
    AdvComboBox2 = formkit::combo(GroupBox1, QStringLiteral("AdvComboBox2"));
    AdvComboBox4 = formkit::combo(GroupBox1, QStringLiteral("AdvComboBox4"));
    AdvEdit25 = formkit::edit(GroupBox1, QStringLiteral("AdvEdit25"));

    // A box takes its caption's two columns, with the button after it inside them: the column a
    // button would stand in alone is as wide as the widest box below it.
    auto put = [head](int row, int col, const QString& caption, QWidget* box, QWidget* after = nullptr) {
        head->addWidget(new QLabel(caption), row, col * 3);
        if (after) {
            auto* pair = new QHBoxLayout;
            pair->setContentsMargins(0, 0, 0, 0);
            pair->setSpacing(head->horizontalSpacing());
            pair->addWidget(box, 1);
            pair->addWidget(after);
            head->addLayout(pair, row, col * 3 + 1, 1, 2);
        } else {
            head->addWidget(box, row, col * 3 + 1, 1, 2);
        }
    };
    put(0, 0, QStringLiteral("客户名称："), AdvEdit1, SpeedButton1);
    put(0, 1, QStringLiteral("联系人："), AdvEdit2);
    put(0, 2, QStringLiteral("联系电话："), AdvEdit3);
    head->addWidget(AdvEdit4Label, 0, 9);
    head->addWidget(AdvEdit4, 0, 10, 1, 2);
    put(1, 0, QStringLiteral("车牌号码："), AdvComboBox1);
    put(1, 1, QStringLiteral("品牌车型："), AdvEdit5);
    put(1, 2, QStringLiteral("维修类别："), AdvComboBox5, SpeedButton11);
    put(1, 3, QStringLiteral("单据日期："), DateTimePicker3);
    put(2, 0, QStringLiteral("进厂时间："), AdvDateTimePicker1);
    put(2, 1, QStringLiteral("预交车时："), AdvDateTimePicker2);
    put(2, 2, QStringLiteral("现存油量："), AdvEdit6);
    put(2, 3, QStringLiteral("单据号码："), AdvEdit12);
    put(3, 0, QStringLiteral("进厂里程："), AdvEdit21);
    put(3, 1, QStringLiteral("发动机号："), AdvEdit22);
    put(3, 2, QStringLiteral("车架号："), AdvEdit23);
    put(3, 3, QStringLiteral("经办人："), AdvComboBox2);
    put(4, 0, QStringLiteral("送修人电话："), AdvEdit24);
    put(4, 1, QStringLiteral("故障描述："), AdvEditBtn1, AdvEditBtn1Button);
    head->addWidget(faultButton, 4, 6);
    head->addWidget(CheckBox4, 4, 7);
    head->addWidget(DateTimePicker1, 4, 8);
    put(4, 3, QStringLiteral("付款方式："), AdvComboBox4);
    put(5, 0, QStringLiteral("备注说明："), AdvEdit25);
    head->addWidget(AdvEdit25, 5, 1, 1, 8);
    root->addWidget(GroupBox1);
    root->addWidget(CheckListBox1);

    // --- pages
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* labourPage = new QWidget;
    labourPage->setObjectName(QStringLiteral("TabSheet1"));
    auto* lv = new QVBoxLayout(labourPage);
    compact(lv);
    AdvEdit13 = formkit::edit(labourPage, QStringLiteral("AdvEdit13"));
    AdvEdit13->setToolTip(QStringLiteral("可以录入维修代码并回车"));
    const auto labourButtons = lineButtons(labourPage, {"SpeedButton2", "SpeedButton3", "SpeedButton4"}, QStringLiteral("维修"));
    SpeedButton2 = labourButtons[0];
    SpeedButton3 = labourButtons[1];
    SpeedButton4 = labourButtons[2];
    Label13 = formkit::label(labourPage, QStringLiteral("Label13"), QStringLiteral("维修代码(F2)："));
    lv->addLayout(formkit::row({Label13, AdvEdit13, SpeedButton2, SpeedButton3, SpeedButton4}, {}));
    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), labourPage);
    m_labourRows = new grid::RowsModel(this);
    lv->addWidget(DBGridEh1, 1);
    Panel2 = editorFrame(labourPage, "Panel2");
    AdvEdit27 = new widgets::FixedEdit(2, Panel2);
    AdvEdit27->setObjectName(QStringLiteral("AdvEdit27"));
    AdvEdit28 = fixed3(Panel2, "AdvEdit28");
    AdvEdit29 = named<widgets::MoneyEdit>(Panel2, "AdvEdit29");
    AdvEdit30 = shown(Panel2, "AdvEdit30");
    SpeedButton13 = formkit::button(Panel2, QStringLiteral("SpeedButton13"), formkit::kConfirm);
    SpeedButton14 = formkit::button(Panel2, QStringLiteral("SpeedButton14"), QStringLiteral("取消"));
    layOutEditor(Panel2, lv, DBGridEh1, {{"标准工时：", AdvEdit27}, {"折扣率：", AdvEdit28}, {"每工时收费：", AdvEdit29}, {"工时费：", AdvEdit30}},
                 {SpeedButton13, SpeedButton14});
    PageControl1->addTab(labourPage, QStringLiteral("维修项目"));

    auto* partsPage = new QWidget;
    partsPage->setObjectName(QStringLiteral("TabSheet2"));
    auto* pv = new QVBoxLayout(partsPage);
    compact(pv);
    AdvComboBox3 = formkit::combo(partsPage, QStringLiteral("AdvComboBox3"));
    AdvEdit14 = formkit::edit(partsPage, QStringLiteral("AdvEdit14"));
    AdvEdit14->setToolTip(QStringLiteral("可以录入配件编码并回车"));
    const auto partButtons = lineButtons(partsPage, {"SpeedButton5", "SpeedButton6", "SpeedButton7"}, QStringLiteral("配件"));
    SpeedButton5 = partButtons[0];
    SpeedButton6 = partButtons[1];
    SpeedButton7 = partButtons[2];
    Label14 = formkit::label(partsPage, QStringLiteral("Label14"), QStringLiteral("配件编码(F2)："));
    pv->addLayout(formkit::row({new QLabel(QStringLiteral("出货仓库：")), AdvComboBox3, Label14, AdvEdit14, SpeedButton5, SpeedButton6, SpeedButton7},
                               {}));
    DBGridEh2 = new grid::DataGrid(QStringLiteral("DBGridEh2"), partsPage);
    m_partRows = new grid::RowsModel(this);
    pv->addWidget(DBGridEh2, 1);
    Panel3 = editorFrame(partsPage, "Panel3");
    AdvEdit15 = named<widgets::MoneyEdit>(Panel3, "AdvEdit15");
    AdvEdit16 = fixed3(Panel3, "AdvEdit16");
    AdvEdit17 = fixed3(Panel3, "AdvEdit17");
    AdvEdit26 = shown(Panel3, "AdvEdit26");
    SpeedButton8 = formkit::toolButton(Panel3, QStringLiteral("SpeedButton8"), QStringLiteral("选择其它价格"));
    SpeedButton9 = formkit::button(Panel3, QStringLiteral("SpeedButton9"), formkit::kConfirm);
    SpeedButton10 = formkit::button(Panel3, QStringLiteral("SpeedButton10"), QStringLiteral("取消"));
    layOutEditor(Panel3, pv, DBGridEh2, {{"售价：", AdvEdit15}, {"折扣率：", AdvEdit16}, {"数量：", AdvEdit17}, {"总金额：", AdvEdit26}},
                 {SpeedButton8, SpeedButton9, SpeedButton10});
    PageControl1->addTab(partsPage, QStringLiteral("配件项目"));
    root->addWidget(PageControl1, 1);

    // --- fees
    GroupBox2 = new QGroupBox(QStringLiteral("费用结算"), this);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    auto* fees = new QGridLayout(GroupBox2);
    compact(fees);
    AdvEdit7 = shown(GroupBox2, "AdvEdit7");
    AdvEdit8 = shown(GroupBox2, "AdvEdit8");
    AdvEdit9 = named<widgets::MoneyEdit>(GroupBox2, "AdvEdit9");
    AdvEdit10 = shown(GroupBox2, "AdvEdit10");
    AdvEdit18 = named<widgets::MoneyEdit>(GroupBox2, "AdvEdit18");
    AdvEdit31 = fixed3(GroupBox2, "AdvEdit31");
    AdvEdit19 = named<widgets::MoneyEdit>(GroupBox2, "AdvEdit19");
    AdvEdit20 = named<widgets::MoneyEdit>(GroupBox2, "AdvEdit20");
    CheckBox1 = formkit::check(GroupBox2, QStringLiteral("CheckBox1"), QStringLiteral("扣除预付款："));
    AdvEdit11 = shown(GroupBox2, "AdvEdit11");
    CheckBox3 = formkit::check(GroupBox2, QStringLiteral("CheckBox3"), QStringLiteral("还款日期"));
    DateTimePicker2 = formkit::dateEdit(GroupBox2, QStringLiteral("DateTimePicker2"));
    const QList<QPair<QString, QWidget*>> feeBoxes{
        {QStringLiteral("配件费用："), AdvEdit7}, {QStringLiteral("工时费用："), AdvEdit8}, {QStringLiteral("其它费用："), AdvEdit9},
        {QStringLiteral("合计费用："), AdvEdit10}, {QStringLiteral("实收金额："), AdvEdit18}, {QStringLiteral("优惠折扣："), AdvEdit31},
        {QStringLiteral("优惠金额："), AdvEdit19}, {QStringLiteral("欠款金额："), AdvEdit20}};
    for (int i = 0; i < feeBoxes.size(); ++i) {
        fees->addWidget(new QLabel(feeBoxes[i].first), i / 4, (i % 4) * 2);
        fees->addWidget(feeBoxes[i].second, i / 4, (i % 4) * 2 + 1);
    }
    fees->addWidget(CheckBox1, 2, 0);
    fees->addWidget(AdvEdit11, 2, 1);
    fees->addWidget(CheckBox3, 2, 2);
    fees->addWidget(DateTimePicker2, 2, 3);
    for (QLineEdit* amount : {AdvEdit4, AdvEdit7, AdvEdit8, AdvEdit10, AdvEdit11})
        amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AdvEdit12->setMinimumWidth(170);
    AdvComboBox3->setMinimumWidth(120);

    Button1 = formkit::button(this, QStringLiteral("Button1"), m_setup.saveCaption);
    Button2 = formkit::button(this, QStringLiteral("Button2"), formkit::kExitEsc);
    Button3 = formkit::button(this, QStringLiteral("Button3"), QStringLiteral("预览报表"));
    Button4 = formkit::button(this, QStringLiteral("Button4"), QStringLiteral("打开(F4)"));
    Button4->setToolTip(QStringLiteral("打开临时保存的单据、估价单"));
    CheckBox2 = formkit::check(this, QStringLiteral("CheckBox2"), QStringLiteral("保存后打印单据"));
    // The buttons stand beside the fee block, not in a row of their own: the lines keep the height.
    auto* commands = new QGridLayout;
    commands->addWidget(CheckBox2, 0, 0, 1, 2);
    commands->addWidget(Button1, 1, 0);
    commands->addWidget(Button2, 1, 1);
    commands->addWidget(Button3, 2, 0);
    commands->addWidget(Button4, 2, 1);
    commands->setRowStretch(3, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(GroupBox2, 1);
    bottom->addLayout(commands);
    root->addLayout(bottom);
    QWidget::setTabOrder(DateTimePicker2, CheckBox2);
    QWidget::setTabOrder(CheckBox2, Button1);
    QWidget::setTabOrder(Button1, Button2);
    QWidget::setTabOrder(Button2, Button3);
    QWidget::setTabOrder(Button3, Button4);

    // --- wiring
    connect(Button1, &QPushButton::clicked, this, [this] { save(); });
    connect(Button2, &QPushButton::clicked, this, [this] { close(); });
    connect(Button3, &QPushButton::clicked, this, [this] { preview(); });
    connect(Button4, &QPushButton::clicked, this, [this] { openSheet(); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { chooseCustomer(); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { addLabour(); });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { modifyLabour(); });
    connect(SpeedButton4, &QPushButton::clicked, this, [this] { deleteLabour(); });
    connect(SpeedButton5, &QPushButton::clicked, this, [this] { addParts(); });
    connect(SpeedButton6, &QPushButton::clicked, this, [this] { modifyPart(); });
    connect(SpeedButton7, &QPushButton::clicked, this, [this] { deletePart(); });
    const auto panelTotal = [this] {
        AdvEdit26->setText(repairintake::lineAmountText(AdvEdit15->value(), AdvEdit17->value(), AdvEdit16->value()));
    };
    for (widgets::FixedEdit* e : {static_cast<widgets::FixedEdit*>(AdvEdit15), AdvEdit16, AdvEdit17})
        connect(e, &QLineEdit::textChanged, this, panelTotal);
    connect(SpeedButton9, &QPushButton::clicked, this, [this] { confirmPart(); });
    connect(SpeedButton10, &QPushButton::clicked, this, [this] {
        Panel3->setVisible(false);
        m_editedPart = -1;
    });
    connect(SpeedButton8, &QToolButton::clicked, this, [this] {
        if (m_editedPart < 0 || m_editedPart >= m_parts.size())
            return;
        std::optional<Money> price;
        {
            ModalScope modal(this);
            price = TF_SelectPrice::choose(this, docservices::salePriceOptions(conn(), m_parts[m_editedPart].line.partId));
        }
        if (price)
            AdvEdit15->setValue(*price);
    });
    formkit::enterMovesTo(AdvEdit15, AdvEdit16);
    formkit::enterMovesTo(AdvEdit16, AdvEdit17);
    if (m_setup.enterConfirms)
        formkit::enterClicks(AdvEdit17, SpeedButton9);
    const auto labourTotal = [this] {
        AdvEdit30->setText(repairintake::lineAmountText(AdvEdit29->value(), AdvEdit27->value(), AdvEdit28->value()));
    };
    for (widgets::FixedEdit* e : {AdvEdit27, AdvEdit28, static_cast<widgets::FixedEdit*>(AdvEdit29)}) {
        connect(e, &QLineEdit::textChanged, this, labourTotal);
        e->installEventFilter(this);
    }
    connect(SpeedButton13, &QPushButton::clicked, this, [this] { confirmLabour(); });
    connect(SpeedButton14, &QPushButton::clicked, this, [this] { closeLabourEditor(); });
    // The labour editor closes once the focus goes elsewhere in the window. The watch reads no
    // member: focus moves while the form is being destroyed.
    connect(qApp, &QApplication::focusChanged, this, [panel = QPointer<QFrame>(Panel2)](QWidget*, QWidget* now) {
        if (panel && panel->isVisible() && now && now->window() == panel->window() && !panel->isAncestorOf(now))
            panel->hide();
    });
    connect(SpeedButton11, &QToolButton::clicked, this, [this] { editCategories(); });
    connect(faultButton, &QToolButton::clicked, this, [this] { editFaults(); });
    connect(AdvEditBtn1Button, &QToolButton::clicked, this, [this] {
        if (CheckListBox1->isVisible())
            applyFaults();
        else
            CheckListBox1->setVisible(true);
    });
    connect(CheckBox4, &QCheckBox::toggled, DateTimePicker1, &QWidget::setEnabled);
    connect(CheckBox3, &QCheckBox::toggled, DateTimePicker2, &QWidget::setEnabled);
    connect(CheckBox1, &QCheckBox::clicked, this, [this](bool on) { tickDeduction(on); });
    connect(CheckBox2, &QCheckBox::clicked, this,
            [this](bool on) { IniFile(apphome::sysSetupIni()).writeBool(section(), QStringLiteral("CheckBox2"), on); });
    for (QComboBox* box : {AdvComboBox2, AdvComboBox3, AdvComboBox4})
        connect(box, &QComboBox::currentTextChanged, this, [this, box](const QString& text) {
            if (!m_filling)
                IniFile(apphome::sysSetupIni()).writeString(section(), box->objectName(), text);
        });
    connect(DateTimePicker3, &QDateEdit::dateChanged, this, [this] {
        if (!m_filling)
            dateChanged();
    });
    connect(AdvEdit9, &widgets::FixedEdit::valueEdited, this, [this] { otherTyped(); });
    connect(AdvEdit18, &widgets::FixedEdit::valueEdited, this, [this] { receivedTyped(); });
    connect(AdvEdit19, &widgets::FixedEdit::valueEdited, this, [this] { receivedTyped(); });
    connect(AdvEdit31, &widgets::FixedEdit::valueEdited, this, [this] { rateTyped(); });
    connect(AdvEdit20, &widgets::FixedEdit::valueEdited, this, [this](Money v) { m_fees.debt = v; });
    // Typing over the grids: the text as typed reaches cellTyped once the editor has closed; the
    // mechanic's and the price's "..." open their pickers.
    repairintake::typeOverLines(
        DBGridEh1, this, [this](int line, const QString& field, const QString& text) { cellTyped(false, line, field, text); },
        {QStringLiteral("Personnel_Name")}, [this](int line, const QString&) { chooseMechanic(line); });
    repairintake::typeOverLines(
        DBGridEh2, this, [this](int line, const QString& field, const QString& text) { cellTyped(true, line, field, text); },
        {QStringLiteral("dj")}, [this](int line, const QString&) {
            if (!m_priceLockParts)
                choosePrice(line);
        });
    const auto fieldAt = [](const grid::DataGrid* g, const QModelIndex& at) {
        return g->sourceModel() ? g->sourceModel()->headerData(at.column(), Qt::Horizontal).toString() : QString();
    };
    connect(DBGridEh1->view(), &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) {
        if (m_setup.labourDoubleClickModifies)
            modifyLabour();
    });
    // A click on the "免费" mark turns it; a double-click elsewhere on the parts opens the editor
    // (adds when there is none, on the order).
    connect(DBGridEh2->view(), &QAbstractItemView::clicked, this, [this, fieldAt](const QModelIndex& at) {
        if (fieldAt(DBGridEh2, at) == kFree && at.isValid())
            if (const int line = currentPart(); line >= 0)
                freeChanged(line, !m_parts[line].free);
    });
    connect(DBGridEh2->view(), &QAbstractItemView::doubleClicked, this, [this, fieldAt](const QModelIndex& at) {
        if (fieldAt(DBGridEh2, at) == kFree)
            return;
        if (m_parts.isEmpty() && !m_setup.settlementMenus)
            addParts();
        else
            modifyPart();
    });
    DBGridEh2->view()->installEventFilter(this);
    // The grids' popup menus, after "设置显示列": the list's commands and the whole-list discount.
    const auto menu = [this](grid::DataGrid* g, const QStringList& captions, const QList<std::function<void()>>& commands) {
        for (int i = 0; i < captions.size(); ++i)
            connect(g->popupMenu()->addAction(captions[i]), &QAction::triggered, this, commands[i]);
    };
    if (m_setup.settlementMenus) {
        menu(DBGridEh1, {QStringLiteral("修改维修"), QStringLiteral("删除维修"), QStringLiteral("本单折扣")},
             {[this] { modifyLabour(); }, [this] { deleteLabour(); }, [this] { pageDiscount(false); }});
        menu(DBGridEh2, {QStringLiteral("修改配件"), QStringLiteral("本单折扣")}, {[this] { modifyPart(); }, [this] { pageDiscount(true); }});
    } else {
        menu(DBGridEh1, {QStringLiteral("添加维修"), QStringLiteral("修改维修"), QStringLiteral("删除维修"), QStringLiteral("本单折扣")},
             {[this] { addLabour(); }, [this] { modifyLabour(); }, [this] { deleteLabour(); }, [this] { pageDiscount(false); }});
        menu(DBGridEh2, {QStringLiteral("添加配件"), QStringLiteral("修改配件"), QStringLiteral("删除配件"), QStringLiteral("本单折扣")},
             {[this] { addParts(); }, [this] { modifyPart(); }, [this] { deletePart(); }, [this] { pageDiscount(true); }});
    }
    for (QWidget* w : {static_cast<QWidget*>(AdvEdit1), static_cast<QWidget*>(AdvComboBox1->lineEdit()),
                       static_cast<QWidget*>(AdvEdit13), static_cast<QWidget*>(AdvEdit14)})
        w->installEventFilter(this);
    AdvComboBox1->installEventFilter(this);

    formkit::enterMovesTo(AdvEdit2, AdvEdit3);
    formkit::enterMovesTo(AdvEdit3, AdvComboBox1);
    formkit::enterMovesTo(AdvComboBox5, AdvEdit22);
    formkit::enterMovesTo(AdvEdit22, AdvEdit23);
    formkit::enterMovesTo(AdvEdit23, AdvDateTimePicker1);
    formkit::enterMovesTo(AdvDateTimePicker1, AdvDateTimePicker2);
    formkit::enterMovesTo(AdvDateTimePicker2, AdvEdit6);
    formkit::enterMovesTo(AdvEdit6, AdvEdit21);
    formkit::enterMovesTo(AdvEdit21, AdvEdit24);
    formkit::enterMovesTo(AdvEdit24, AdvEdit5);
    formkit::enterMovesTo(AdvEdit5, AdvEditBtn1);
    formkit::enterMovesTo(AdvEdit25, AdvEditBtn1);
    formkit::enterMovesTo(AdvEdit9, AdvEdit18);
    formkit::enterMovesTo(AdvEdit18, AdvEdit31);
    formkit::enterMovesTo(AdvEdit31, AdvEdit19);
    formkit::enterMovesTo(AdvEdit19, AdvComboBox4);
    formkit::enterMovesTo(AdvEdit20, Button1);

    // Tab goes along the customer group's rows as they are laid out.
    const QList<QWidget*> headOrder{AdvEdit1,  SpeedButton1, AdvEdit2,           AdvEdit3,           AdvEdit4,    AdvComboBox1,
                                    AdvEdit5,  AdvComboBox5, SpeedButton11,      DateTimePicker3,    AdvDateTimePicker1,
                                    AdvDateTimePicker2,      AdvEdit6,           AdvEdit12,          AdvEdit21,   AdvEdit22,
                                    AdvEdit23, AdvComboBox2, AdvEdit24,          AdvEditBtn1,        AdvEditBtn1Button,
                                    faultButton,             CheckBox4,          DateTimePicker1,    AdvComboBox4, AdvEdit25};
    for (qsizetype i = 1; i < headOrder.size(); ++i)
        QWidget::setTabOrder(headOrder[i - 1], headOrder[i]);
}

void RepairEntryForm::fillLists()
{
    m_filling = true;
    const QSqlDatabase db = conn();
    AdvComboBox3->clear();
    AdvComboBox3->addItems(loginState().UserWarehouses);
    AdvComboBox2->clear();
    AdvComboBox2->addItems(masterdata::activeEmployeeNames(db));
    AdvComboBox4->clear();
    AdvComboBox4->addItems(masterdata::settlementNames(db));
    repairintake::fillCategories(AdvComboBox5, repairintake::lookupEntries(db, repairintake::LookupKind::Category), false);
    CheckListBox1->clear();
    for (const QString& t : repairintake::lookupEntries(db, repairintake::LookupKind::Fault)) {
        auto* item = new QListWidgetItem(t, CheckListBox1);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    for (QComboBox* box : {AdvComboBox2, AdvComboBox3, AdvComboBox4})
        box->setCurrentIndex(-1);
    m_filling = false;
}

void RepairEntryForm::openForm()
{
    fillLists();
    const IniFile ini(apphome::sysSetupIni());
    CheckBox2->setChecked(ini.readBool(section(), QStringLiteral("CheckBox2"), true));
    m_filling = true;
    for (QComboBox* box : {AdvComboBox2, AdvComboBox3, AdvComboBox4}) {
        const QString stored = ini.readString(section(), box->objectName());
        box->setCurrentIndex(stored.isEmpty() ? -1 : box->findText(stored));
    }
    m_filling = false;
    AdvEdit31->setValue(Money::fromInt(1));
    m_fees.rate = Money::fromInt(1);
    clearSheet();
    PageControl1->setCurrentIndex(0);
    applyRights();
}

void RepairEntryForm::applyRights()
{
    m_priceLockParts = !rights::granted(rights::U_Wx, 3);
    m_priceLockLabour = !rights::granted(rights::U_Wx, 4);
    DateTimePicker3->setEnabled(rights::granted(rights::U_Wx, 14));
    setGridColumns();
    DBGridEh1->restoreLayout(section());
    DBGridEh2->restoreLayout(section());
    refreshLabour();
    refreshParts();
}

// Both grids' columns in the window's order; the price locks make their columns read-only
// wherever a restored layout puts them.
void RepairEntryForm::setGridColumns()
{
    using grid::Column;
    const auto typed = [](Column c, bool on) { return on ? c.asEditable() : c; };
    const QHash<QString, Column> labour{
        {QStringLiteral("p_id"), Column(QStringLiteral("p_id"), QStringLiteral("维修项目代码")).withWidth(90).footerLabel(QStringLiteral("记录数："))},
        {QStringLiteral("r_name"), Column(QStringLiteral("r_name"), QStringLiteral("维修项目名称")).withWidth(150).footerCount()},
        {QStringLiteral("dj"), typed(Column(QStringLiteral("dj"), m_setup.labourFeeTitle, 2), !m_priceLockLabour)},
        {QStringLiteral("sl"), Column(QStringLiteral("sl"), QStringLiteral("标准工时"), 2).asEditable().footerSum(2)},
        {QStringLiteral("dzl"), typed(Column(QStringLiteral("dzl"), QStringLiteral("折扣率"), 3), !m_priceLockLabour)},
        {QStringLiteral("ze"), Column(QStringLiteral("ze"), QStringLiteral("工时费"), 2).footerSum(2)},
        {QStringLiteral("Personnel_Name"), Column(QStringLiteral("Personnel_Name"), QStringLiteral("主修人")).asEditable()},
        {QStringLiteral("bz"), Column(QStringLiteral("bz"), QStringLiteral("备注")).withWidth(150).asEditable()}};
    const QHash<QString, Column> parts{
        {QStringLiteral("p_id"), Column(QStringLiteral("p_id"), QStringLiteral("配件编码")).withWidth(90).footerLabel(QStringLiteral("记录数："))},
        {QStringLiteral("p_name"), Column(QStringLiteral("p_name"), QStringLiteral("配件名称")).withWidth(150).footerCount()},
        {QStringLiteral("P_Unit"), Column(QStringLiteral("P_Unit"), QStringLiteral("单位")).withWidth(50)},
        {QStringLiteral("p_type"), typed(Column(QStringLiteral("p_type"), QStringLiteral("规格")), !m_priceLockParts)},
        {QStringLiteral("dj"), typed(Column(QStringLiteral("dj"), QStringLiteral("单价"), 2), !m_priceLockParts)},
        {QStringLiteral("sl"), typed(Column(QStringLiteral("sl"), QStringLiteral("数量"), 3), m_setup.partsQtyTyped).footerSum(3)},
        {QStringLiteral("zje"), Column(QStringLiteral("zje"), QStringLiteral("总金额"), 2).footerSum(2)},
        {kFree, Column(kFree, QStringLiteral("免费")).withWidth(40).asCheckBox()},
        {QStringLiteral("bz"), Column(QStringLiteral("bz"), QStringLiteral("备注")).withWidth(150).asEditable()}};
    QList<Column> labourColumns, partColumns;
    for (const QString& f : m_setup.labourColumns)
        labourColumns << labour.value(f);
    for (const QString& f : m_setup.partColumns)
        partColumns << parts.value(f);
    DBGridEh1->setColumns(labourColumns);
    DBGridEh2->setColumns(partColumns);
    // A double-click opens the line's editor where the window says so, not the cell's.
    if (m_setup.labourDoubleClickModifies)
        DBGridEh1->view()->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    DBGridEh2->view()->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
}

void RepairEntryForm::setDateQuietly(const QDate& date)
{
    m_filling = true;
    DateTimePicker3->setDate(date);
    m_filling = false;
    AdvEdit12->setText(nextNumber(date));
}

void RepairEntryForm::dateChanged() { AdvEdit12->setText(nextNumber(DateTimePicker3->date())); }

void RepairEntryForm::selectText(QComboBox* box, const QString& text)
{
    box->setCurrentIndex(text.isEmpty() ? -1 : box->findText(text));
}

void RepairEntryForm::untickFaults()
{
    for (int i = 0; i < CheckListBox1->count(); ++i)
        CheckListBox1->item(i)->setCheckState(Qt::Unchecked);
}

void RepairEntryForm::plateShown() { m_lastPlate = AdvComboBox1->currentText(); }

void RepairEntryForm::applyFaults()
{
    QStringList ticked;
    for (int i = 0; i < CheckListBox1->count(); ++i)
        if (CheckListBox1->item(i)->checkState() == Qt::Checked)
            ticked << CheckListBox1->item(i)->text();
    AdvEditBtn1->setText(ticked.join(u';'));
    CheckListBox1->setVisible(false);
}

std::optional<std::pair<docservices::SheetTab, QString>> RepairEntryForm::chooseSheet(std::initializer_list<docservices::SheetTab> shown)
{
    using docservices::SheetTab;
    docservices::TF_OpenTempSheet dialog(this);
    dialog.SheetKind = 6;
    for (SheetTab t : {SheetTab::Drafts, SheetTab::Receipts, SheetTab::Sales, SheetTab::Estimates, SheetTab::Dispatch, SheetTab::Issue,
                       SheetTab::ReverseSettled})
        dialog.setTabShown(t, std::find(shown.begin(), shown.end(), t) != shown.end());
    dialog.customerSide();
    dialog.SpeedButton6Click();
    dialog.fillRepairLists(AdvComboBox2);
    if (runModal(dialog) != QDialog::Accepted)
        return std::nullopt;
    return std::pair{dialog.activeTab(), dialog.value(QStringLiteral("id")).toString()};
}

void RepairEntryForm::setDebtVariable(docprint::PrintData& d, Money debt)
{
    d.variables.set(QStringLiteral("客户欠款"), debt > Money() ? QStringLiteral("客户欠款：") + money::moneyText(debt)
                                                              : QStringLiteral("客户预付：") + money::moneyText(-debt));
}

void RepairEntryForm::preview()
{
    if (!formkit::takeEdit(this))
        return;
    try {
        ModalScope modal(this);
        docprint::output(previewData(), docprint::Output::Preview, this);
    } catch (...) {
        // A failing report leaves the form as it is.
    }
}

void RepairEntryForm::fillVehicle(const Vehicle& v)
{
    AdvEdit5->setText(v.model);
    AdvDateTimePicker1->setDateTime(QDateTime::currentDateTime());
    AdvDateTimePicker2->setDateTime(QDateTime::currentDateTime());
    AdvEdit6->clear();
    AdvEdit21->setValue(Money());
    AdvEdit22->setText(v.engineNo);
    AdvEdit23->setText(v.frameNo);
    AdvEdit24->setText(AdvEdit3->text());
    AdvEditBtn1->clear();
}

void RepairEntryForm::fillReverseEntry(const ReverseEntry& e)
{
    CustomerId = e.customerId;
    AdvEdit1->setText(e.name);
    AdvEdit2->setText(e.linkman);
    AdvEdit3->setText(e.tel);
    AdvEdit4->setText(money::moneyText(Money()));
    AdvComboBox1->clear();
    AdvComboBox1->setEditText(e.carNo);
    selectText(AdvComboBox5, e.category);
    AdvEdit5->setText(e.carType);
    PartsDiscountRate = Money::fromInt(1);
    LabourDiscountRate = Money::fromInt(1);
    AdvEdit6->clear();
    AdvEdit21->setValue(Money());
    AdvEdit22->setText(e.engineNo);
    AdvEdit23->setText(e.frameNo);
    AdvEdit24->clear();
    AdvEditBtn1->setText(e.fault);
    AdvEdit9->setValue(e.other);
    otherTyped();
}

void RepairEntryForm::clearSheet()
{
    const QDate today = QDate::currentDate();
    const QDateTime now = QDateTime::currentDateTime();
    CustomerId.clear();
    CustomerAddress.clear();
    EstimateId.clear();
    DispatchSheetId.clear();
    IssueSheetId.clear();
    ReverseEntryId.clear();
    DraftId.clear();
    for (QLineEdit* e : {AdvEdit1, AdvEdit2, AdvEdit3, AdvEdit5, AdvEdit6, AdvEdit22, AdvEdit23, AdvEdit24, AdvEditBtn1, AdvEdit25,
                         AdvEdit13, AdvEdit14})
        e->clear();
    AdvEdit4->setText(money::moneyText(Money()));
    AdvComboBox1->clear();
    AdvComboBox1->setEditText(QString());
    m_lastPlate.clear();
    repairintake::noCategory(AdvComboBox5);
    untickFaults();
    AdvDateTimePicker1->setDateTime(now);
    AdvDateTimePicker2->setDateTime(now);
    AdvEdit21->setValue(Money());
    CheckBox3->setChecked(false);
    CheckBox4->setChecked(false);
    DateTimePicker2->setDate(today.addMonths(1));
    DateTimePicker1->setDate(today.addDays(180));
    DateTimePicker2->setEnabled(false);
    DateTimePicker1->setEnabled(false);
    m_parts.clear();
    m_labour.clear();
    closeLabourEditor();
    Panel3->setVisible(false);
    m_editedPart = -1;
    m_fees = FeeBlock{};
    m_fees.rate = AdvEdit31->value();
    CheckBox1->setChecked(false);
    CheckBox1->setEnabled(false);
    AdvEdit11->setEnabled(false);
    setDateQuietly(today);
    refreshLabour();
    refreshParts();
    apply(FeeEvent::FeesChanged);
}

// ---- customer

void RepairEntryForm::showBalance(Money balance)
{
    const bool prepaid = balance.isNegative();
    AdvEdit4Label->setText(prepaid ? QStringLiteral("客户预付：") : QStringLiteral("客户欠款："));
    AdvEdit4->setText(money::moneyText(balance.abs()));
    m_fees.prepayment = prepaid ? -balance : Money();
    m_fees.deductEnabled = prepaid;
    m_fees.deductTicked = false;
    m_fees.used = Money();
    CheckBox1->setChecked(false);
    CheckBox1->setEnabled(prepaid);
    AdvEdit11->setEnabled(prepaid);
    showFees();
}

void RepairEntryForm::takeCustomer(const RepairCustomer& c, bool withPlates)
{
    AdvEdit1->setText(c.name);
    CustomerId = c.id;
    AdvEdit2->setText(c.linkman);
    AdvEdit3->setText(c.tel);
    CustomerAddress = c.address;
    PartsDiscountRate = c.partsRate;
    LabourDiscountRate = c.labourRate;
    if (!c.salesman.isEmpty())
        selectText(AdvComboBox2, c.salesman);
    showBalance(c.balance);
    if (!withPlates)
        return;
    const QStringList plates = repairintake::customerPlates(conn(), c.id);
    AdvComboBox1->clear();
    AdvComboBox1->addItems(plates);
    if (plates.size() == 1) {
        AdvComboBox1->setCurrentIndex(0);
        plateLeft();
    } else {
        AdvComboBox1->setCurrentIndex(-1);
        AdvComboBox1->setEditText(QString());
    }
    m_lastPlate = AdvComboBox1->currentText();
    AdvComboBox1->setFocus(Qt::OtherFocusReason);
}

void RepairEntryForm::chooseCustomer()
{
    TF_SelectKh picker(this);
    picker.CustomerFilter = 2;
    picker.addPlateColumn();
    picker.SpeedButton6Click();
    if (runModal(picker) != QDialog::Accepted)
        return;
    if (const auto c = repairintake::repairCustomer(conn(), picker.value(QStringLiteral("C_ID")).toString()))
        takeCustomer(*c, true);
}

void RepairEntryForm::customerEntered()
{
    const QList<RepairCustomer> found = repairintake::findRepairCustomers(conn(), AdvEdit1->text());
    if (found.isEmpty()) {
        msg::info(QStringLiteral("没有找到相关的客户信息！"), msg::kInfoCaption, this);
        return;
    }
    if (found.size() == 1) {
        takeCustomer(found.first(), true);
        return;
    }
    // The inline list of the matches.
    QDialog list(this);
    list.setObjectName(QStringLiteral("Panel_KH"));
    list.setWindowTitle(QStringLiteral("选择客户"));
    auto* v = new QVBoxLayout(&list);
    auto* grid = formkit::listGrid(&list, QStringLiteral("DBGridEh3"),
                                   {QStringLiteral("客户编号"), QStringLiteral("客户名称"), QStringLiteral("客户类型"), QStringLiteral("联系人"),
                                    QStringLiteral("配件折扣"), QStringLiteral("维修折扣"), QStringLiteral("联系电话"), QStringLiteral("联系地址"),
                                    QStringLiteral("业务员"), QStringLiteral("备注")});
    grid->setRowCount(int(found.size()));
    for (int r = 0; r < found.size(); ++r) {
        const RepairCustomer& c = found[r];
        const QStringList texts{c.id,      c.name,   c.typeName, c.linkman,  c.partsRate.toString(3), c.labourRate.toString(3),
                                c.tel,     c.address, c.salesman, c.remark};
        for (int col = 0; col < texts.size(); ++col)
            grid->setItem(r, col, cell(texts[col]));
    }
    grid->setCurrentCell(0, 0);
    // Every title shows, the list as wide as its columns within the form.
    formkit::fitListToTitles(grid, std::max(window()->width() - 40, 400));
    grid->setMinimumHeight(260);
    v->addWidget(grid);
    v->addWidget(formkit::label(&list, QStringLiteral("Label_KH"), QStringLiteral("记录数：%1").arg(found.size())));
    auto* take = formkit::button(&list, QStringLiteral("SpeedButton8"), QStringLiteral("选中"));
    auto* cancel = formkit::button(&list, QStringLiteral("SpeedButton9"), QStringLiteral("取消"));
    v->addLayout(formkit::buttonRow({take, cancel}));
    connect(take, &QPushButton::clicked, &list, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, &list, &QDialog::reject);
    connect(grid, &QTableWidget::cellDoubleClicked, &list, &QDialog::accept);
    formkit::enterClicks(grid, take);
    if (runModal(list) != QDialog::Accepted || grid->currentRow() < 0)
        return;
    takeCustomer(found[grid->currentRow()], true);
}

// ---- lines

void RepairEntryForm::refreshLabour()
{
    QList<QVariantList> rows;
    rows.reserve(m_labour.size());
    for (const OrderLabour& l : m_labour)
        rows << QVariantList{l.line.itemId,         l.name,          l.line.price.toDouble(), l.line.hours.toDouble(), l.line.rate.toDouble(),
                             l.line.amount.toDouble(), l.line.mechanic, l.line.remark};
    repairintake::showLines(DBGridEh1, m_labourRows, kLabourFields, rows);
}

void RepairEntryForm::refreshParts()
{
    QList<QVariantList> rows;
    rows.reserve(m_parts.size());
    for (const OrderPart& p : m_parts)
        rows << QVariantList{p.line.partId,        p.name,          p.unit,        p.type, p.line.price.toDouble(), p.line.qty.toDouble(),
                             p.line.amount.toDouble(), p.line.remark, p.free};
    repairintake::showLines(DBGridEh2, m_partRows, kPartFields, rows);
}

int RepairEntryForm::currentLabour() const { return repairintake::currentLine(DBGridEh1); }

int RepairEntryForm::currentPart() const { return repairintake::currentLine(DBGridEh2); }

void RepairEntryForm::setCurrentLabour(int line, const QString& field) { repairintake::setCurrentCell(DBGridEh1, line, field); }

void RepairEntryForm::setCurrentPart(int line, const QString& field) { repairintake::setCurrentCell(DBGridEh2, line, field); }

// The fee block's parts and labour fees from the lines, as the posting computes them.
void RepairEntryForm::sumFees()
{
    m_fees.parts = repairintake::feeOf(m_parts, [](const OrderPart& p) { return p.line.amount; });
    m_fees.labour = repairintake::feeOf(m_labour, [](const OrderLabour& l) { return l.line.amount; });
}

void RepairEntryForm::linesChanged()
{
    sumFees();
    refreshLabour();
    refreshParts();
    apply(FeeEvent::FeesChanged);
}

void RepairEntryForm::setParts(const QList<OrderPart>& parts)
{
    Panel3->setVisible(false);
    m_editedPart = -1;
    m_parts = parts;
    linesChanged();
}

void RepairEntryForm::setLabour(const QList<OrderLabour>& labour)
{
    closeLabourEditor();
    m_labour = labour;
    linesChanged();
}

// An added line becomes the current one, so that modify and delete act on it.
void RepairEntryForm::appendParts(const QList<OrderPart>& parts)
{
    m_parts += parts;
    linesChanged();
    if (!parts.isEmpty())
        setCurrentPart(int(m_parts.size()) - 1, QStringLiteral("p_name"));
}

void RepairEntryForm::appendLabour(const QList<OrderLabour>& labour)
{
    m_labour += labour;
    linesChanged();
    if (!labour.isEmpty())
        setCurrentLabour(int(m_labour.size()) - 1, QStringLiteral("r_name"));
}

void RepairEntryForm::cellTyped(bool partsGrid, int line, const QString& field, const QString& text)
{
    using repairintake::TypedNumbers;
    QString problem;
    bool number = false;
    if (partsGrid) {
        if (line < 0 || line >= m_parts.size())
            return;
        PartLine& l = m_parts[line].line;
        if (field == QStringLiteral("p_type")) {
            m_parts[line].type = text; // the 规格 text only
        } else if (field == QStringLiteral("bz")) {
            l.remark = text;
        } else {
            number = true;
            TypedNumbers n{l.price, l.qty, l.rate};
            problem = repairintake::typeNumber(n, field, text, false, repairintake::RateRule::AboveZero);
            if (problem.isEmpty()) {
                l.price = n.price;
                l.qty = n.qty;
                l.rate = n.rate;
                l.amount = lineAmount(l.price, l.qty, l.rate);
            }
        }
    } else {
        if (line < 0 || line >= m_labour.size())
            return;
        LabourLine& l = m_labour[line].line;
        if (field == QStringLiteral("Personnel_Name")) {
            l.mechanic = text;
        } else if (field == QStringLiteral("bz")) {
            l.remark = text;
        } else {
            number = true;
            TypedNumbers n{l.price, l.hours, l.rate};
            problem = repairintake::typeNumber(n, field, text, true, repairintake::RateRule::AboveZero);
            if (problem.isEmpty()) {
                l.price = n.price;
                l.hours = n.qty;
                l.rate = n.rate;
                l.amount = lineAmount(l.price, l.hours, l.rate);
            }
        }
    }
    if (!problem.isEmpty())
        msg::info(problem, msg::kInfoCaption, this);
    linesChanged();
    // The order's labour grid moves on from a typed number; otherwise the cursor stays.
    const bool movesOn = number && problem.isEmpty() && !partsGrid && m_setup.gridEditMovesOn;
    const QString next = movesOn ? repairintake::nextTypedField(DBGridEh1, field) : field;
    if (partsGrid)
        setCurrentPart(line, next);
    else
        setCurrentLabour(line, next.isEmpty() ? field : next);
}

void RepairEntryForm::labourCodeEntered()
{
    const QString code = AdvEdit13->text().trimmed();
    const auto l = labourByCode(conn(), code, LabourDiscountRate);
    if (!l) {
        msg::info(QStringLiteral("没有找到维修项目信息，请重新输入！"), msg::kInfoCaption, this);
        return;
    }
    appendLabour({*l});
    AdvEdit13->setFocus(Qt::OtherFocusReason);
}

void RepairEntryForm::partCodeEntered()
{
    const QString code = AdvEdit14->text().trimmed();
    if (code.isEmpty())
        return;
    const auto p = partByCode(conn(), code, PartsDiscountRate);
    if (!p) {
        msg::info(QStringLiteral("没有找到配件信息，请重新输入！"), msg::kInfoCaption, this);
        return;
    }
    appendParts({*p});
    AdvEdit14->setFocus(Qt::OtherFocusReason);
}

void RepairEntryForm::addLabour()
{
    TF_SelectItems picker(this);
    picker.DiscountRate = LabourDiscountRate;
    picker.setPriceLock(m_priceLockLabour);
    picker.SpeedButton6Click();
    if (runModal(picker) != QDialog::Accepted)
        return;
    QList<OrderLabour> picked;
    for (const repairintake::LabourLine& p : picker.ClientDataSet1().lines()) {
        OrderLabour l;
        l.line.itemId = p.p_id;
        l.name = p.r_name;
        l.line.price = p.dj;
        l.line.hours = p.sl;
        l.line.rate = p.dzl;
        l.line.amount = p.ze;
        l.line.remark = p.bz;
        picked << l;
    }
    appendLabour(picked);
}

void RepairEntryForm::modifyLabour()
{
    const int r = currentLabour();
    if (r < 0 || r >= m_labour.size())
        return;
    PageControl1->setCurrentIndex(0);
    m_editedLabour = r;
    const LabourLine& l = m_labour[r].line;
    AdvEdit27->setValue(l.hours);
    AdvEdit28->setValue(l.rate);
    AdvEdit29->setValue(l.price);
    AdvEdit28->setEnabled(!m_priceLockLabour);
    AdvEdit29->setEnabled(!m_priceLockLabour);
    Panel2->setVisible(true);
    AdvEdit27->setFocus(Qt::OtherFocusReason);
    AdvEdit27->selectAll();
}

void RepairEntryForm::confirmLabour()
{
    if (Panel2->isHidden() || m_editedLabour < 0 || m_editedLabour >= m_labour.size()) {
        closeLabourEditor();
        return;
    }
    LabourLine& l = m_labour[m_editedLabour].line;
    repairintake::TypedNumbers n{l.price, l.hours, l.rate};
    const repairintake::PanelTyping t =
        repairintake::typePanel(n, AdvEdit29->text(), AdvEdit27->text(), AdvEdit28->text(), true, repairintake::RateRule::AboveZero);
    if (!t.ok()) {
        panelRefused(t.refusal, t.field == QStringLiteral("dj") ? AdvEdit29 : t.field == QStringLiteral("dzl") ? AdvEdit28 : AdvEdit27);
        return;
    }
    l.hours = n.qty;
    l.rate = n.rate;
    l.price = n.price;
    l.amount = lineAmount(l.price, l.hours, l.rate);
    const int line = m_editedLabour;
    closeLabourEditor();
    linesChanged();
    setCurrentLabour(line);
    DBGridEh1->view()->setFocus(Qt::OtherFocusReason);
}

// A line editor's box refused: the message, then the box it names, still open.
void RepairEntryForm::panelRefused(const QString& refusal, QWidget* box)
{
    {
        ModalScope modal(this);
        msg::info(refusal, msg::kInfoCaption, this);
    }
    box->setFocus(Qt::OtherFocusReason);
    if (auto* e = qobject_cast<QLineEdit*>(box))
        e->selectAll();
}

void RepairEntryForm::closeLabourEditor()
{
    Panel2->setVisible(false);
    m_editedLabour = -1;
}

// Enter in the labour editor: 标准工时 → 折扣率 (when it may be changed) → 每工时收费; the order's
// editor then confirms (also straight from 标准工时 when the rate is locked), the settlement's never.
void RepairEntryForm::labourEditorEnter(QWidget* from)
{
    QWidget* next = nullptr;
    if (from == AdvEdit27)
        next = AdvEdit28->isEnabled() ? static_cast<QWidget*>(AdvEdit28) : nullptr;
    else if (from == AdvEdit28)
        next = AdvEdit29->isEnabled() ? AdvEdit29 : nullptr;
    if (next) {
        next->setFocus(Qt::TabFocusReason);
        return;
    }
    if (m_setup.enterConfirms)
        confirmLabour();
}

void RepairEntryForm::deleteLabour()
{
    const int r = currentLabour();
    if (r < 0 || r >= m_labour.size())
        return;
    if (!msg::ask(QStringLiteral("是否要删除该维修项目?"), msg::kQuestionCaption, this))
        return;
    closeLabourEditor();
    m_labour.removeAt(r);
    linesChanged();
}

void RepairEntryForm::addParts()
{
    TF_SelectSPck picker(this);
    QString caption = QStringLiteral("选择配件 当前仓库(") + AdvComboBox3->currentText() + u')';
    if (!AdvEdit1->text().isEmpty())
        caption += QStringLiteral(" 客户：") + AdvEdit1->text();
    picker.setWindowTitle(caption);
    picker.DocNo = number();
    picker.WareName = AdvComboBox3->currentText();
    picker.CustomerId = CustomerId;
    picker.DiscountRate = PartsDiscountRate;
    picker.AdvEdit2->setEnabled(!m_priceLockParts);
    picker.AdvEdit5->setEnabled(!m_priceLockParts);
    picker.SpeedButton6Click();
    picker.showCallerHistory(docservices::customerLines(AdvEdit1->text(), {4, 5}, true));
    picker.AdvEdit1->setFocus(Qt::OtherFocusReason); // the keys start in the search box
    if (runModal(picker) != QDialog::Accepted)
        return;
    QList<OrderPart> picked;
    for (const PickedLine& p : picker.ClientDataSet1) {
        OrderPart o;
        o.line.partId = p.p_id;
        o.name = p.p_name;
        o.unit = p.P_Unit;
        o.imported = p.P_Import;
        o.type = p.P_Type;
        o.line.price = p.dj;
        o.line.qty = p.sl;
        o.line.rate = p.dzl;
        o.line.amount = p.zje;
        o.line.remark = p.bz;
        picked << o;
    }
    appendParts(picked);
}

void RepairEntryForm::modifyPart()
{
    const int r = currentPart();
    if (r < 0 || r >= m_parts.size())
        return;
    PageControl1->setCurrentIndex(1);
    m_editedPart = r;
    const PartLine& l = m_parts[r].line;
    AdvEdit15->setValue(l.price);
    AdvEdit16->setValue(l.rate);
    AdvEdit17->setValue(l.qty);
    AdvEdit15->setEnabled(!m_priceLockParts);
    AdvEdit16->setEnabled(!m_priceLockParts);
    SpeedButton8->setEnabled(!m_priceLockParts);
    Panel3->setVisible(true);
    (m_priceLockParts ? AdvEdit17 : static_cast<QWidget*>(AdvEdit15))->setFocus(Qt::OtherFocusReason);
}

void RepairEntryForm::confirmPart()
{
    if (m_editedPart < 0 || m_editedPart >= m_parts.size()) {
        Panel3->setVisible(false);
        return;
    }
    PartLine& l = m_parts[m_editedPart].line;
    repairintake::TypedNumbers n{l.price, l.qty, l.rate};
    const repairintake::PanelTyping t =
        repairintake::typePanel(n, AdvEdit15->text(), AdvEdit17->text(), AdvEdit16->text(), false, repairintake::RateRule::AboveZero);
    if (!t.ok()) {
        panelRefused(t.refusal, t.field == QStringLiteral("dj") ? AdvEdit15 : t.field == QStringLiteral("dzl") ? AdvEdit16 : AdvEdit17);
        return;
    }
    l.price = n.price;
    l.rate = n.rate;
    l.qty = n.qty;
    l.amount = lineAmount(l.price, l.qty, l.rate);
    const int line = m_editedPart;
    Panel3->setVisible(false);
    m_editedPart = -1;
    linesChanged();
    setCurrentPart(line);
}

void RepairEntryForm::deletePart()
{
    const int r = currentPart();
    if (r < 0 || r >= m_parts.size())
        return;
    if (!msg::ask(QStringLiteral("是否要删除该配件信息?"), msg::kQuestionCaption, this))
        return;
    Panel3->setVisible(false);
    m_editedPart = -1;
    m_parts.removeAt(r);
    linesChanged();
}

void RepairEntryForm::pageDiscount(bool partsList)
{
    if (partsList ? m_parts.isEmpty() : m_labour.isEmpty())
        return;
    TF_bdzk dialog(this);
    if (runModal(dialog) != QDialog::Accepted)
        return;
    const Money rate = dialog.rate();
    if (partsList)
        for (OrderPart& p : m_parts) {
            p.line.rate = rate;
            p.line.amount = lineAmount(p.line.price, p.line.qty, rate);
        }
    else
        for (OrderLabour& l : m_labour) {
            l.line.rate = rate;
            l.line.amount = lineAmount(l.line.price, l.line.hours, rate);
        }
    linesChanged();
}

void RepairEntryForm::chooseMechanic(int line)
{
    if (line < 0 || line >= m_labour.size())
        return;
    TF_SelectYG picker(this);
    picker.Tag = 1;
    picker.SpeedButton6Click();
    if (runModal(picker) != QDialog::Accepted)
        return;
    m_labour[line].line.mechanic = picker.value(QStringLiteral("Personnel_Name")).toString();
    refreshLabour();
}

void RepairEntryForm::choosePrice(int line)
{
    if (line < 0 || line >= m_parts.size())
        return;
    OrderPart& p = m_parts[line];
    std::optional<Money> price;
    {
        ModalScope modal(this);
        price = TF_SelectPrice::choose(this, docservices::salePriceOptions(conn(), p.line.partId));
    }
    p.line.price = price.value_or(Money());
    p.line.amount = lineAmount(p.line.price, p.line.qty, p.line.rate);
    linesChanged();
}

void RepairEntryForm::editCategories()
{
    TF_wx_wxlb_add editor(this);
    editor.Tag = 0;
    if (runModal(editor) != QDialog::Accepted)
        return;
    const QString text = editor.AdvEdit1->text().trimmed();
    AdvComboBox5->addItem(text);
    AdvComboBox5->setCurrentIndex(AdvComboBox5->count() - 1);
}

void RepairEntryForm::editFaults()
{
    TF_wx_gzms_add editor(this);
    editor.Tag = 0;
    if (runModal(editor) != QDialog::Accepted)
        return;
    auto* item = new QListWidgetItem(editor.AdvEdit1->text().trimmed(), CheckListBox1);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
}

// ---- fees

void RepairEntryForm::apply(FeeEvent event)
{
    m_fees = applyFees(m_fees, event);
    showFees();
}

void RepairEntryForm::showFees()
{
    AdvEdit7->setText(money::moneyText(m_fees.parts));
    AdvEdit8->setText(money::moneyText(m_fees.labour));
    AdvEdit9->setValue(m_fees.other);
    AdvEdit10->setText(money::moneyText(m_fees.total));
    AdvEdit18->setValue(m_fees.received);
    AdvEdit19->setValue(m_fees.discount);
    AdvEdit20->setValue(m_fees.debt);
    AdvEdit11->setText(money::moneyText(m_fees.used));
}

void RepairEntryForm::otherTyped()
{
    m_fees.other = AdvEdit9->value();
    apply(FeeEvent::FeesChanged);
}

void RepairEntryForm::receivedTyped()
{
    m_fees.received = AdvEdit18->value();
    m_fees.discount = AdvEdit19->value();
    apply(FeeEvent::ReceivedChanged);
}

void RepairEntryForm::rateTyped()
{
    m_fees.rate = AdvEdit31->value();
    apply(FeeEvent::RateChanged);
}

void RepairEntryForm::tickDeduction(bool on)
{
    if (!CheckBox1->isEnabled())
        return;
    CheckBox1->setChecked(on);
    m_fees.received = AdvEdit18->value();
    m_fees.discount = AdvEdit19->value();
    m_fees.deductTicked = on;
    apply(on ? FeeEvent::Tick : FeeEvent::Untick);
    AdvEdit18->setFocus(Qt::OtherFocusReason);
}

// ---- the order

RepairOrder RepairEntryForm::order() const
{
    RepairOrder o;
    o.number = number();
    o.date = DateTimePicker3->date();
    o.customerId = CustomerId;
    o.name = AdvEdit1->text();
    o.linkman = AdvEdit2->text();
    o.tel = AdvEdit3->text();
    o.carNo = AdvComboBox1->currentText().trimmed();
    o.carType = AdvEdit5->text();
    o.category = AdvComboBox5->currentText();
    o.arrived = AdvDateTimePicker1->dateTime();
    o.due = AdvDateTimePicker2->dateTime();
    o.fuel = AdvEdit6->text();
    o.mileage = int(AdvEdit21->value().truncated());
    o.engineNo = AdvEdit22->text();
    o.frameNo = AdvEdit23->text();
    o.senderTel = AdvEdit24->text();
    o.fault = AdvEditBtn1->text();
    o.handler = AdvComboBox2->currentText();
    o.warehouse = AdvComboBox3->currentText();
    o.settlement = AdvComboBox4->currentText();
    o.remark = AdvEdit25->text();
    o.other = m_fees.other;
    o.received = m_fees.received;
    o.discount = m_fees.discount;
    o.deductEnabled = m_fees.deductEnabled;
    o.deductTicked = m_fees.deductTicked;
    o.used = m_fees.used;
    o.repayDateOn = CheckBox3->isChecked();
    o.repayDate = DateTimePicker2->date();
    o.nextServiceOn = CheckBox4->isChecked();
    o.nextService = DateTimePicker1->date();
    o.estimateId = EstimateId;
    o.dispatchSheetId = DispatchSheetId;
    o.issueSheetId = IssueSheetId;
    o.reverseEntryId = ReverseEntryId;
    o.draftId = DraftId;
    for (const OrderPart& p : m_parts)
        o.parts << p.line;
    for (const OrderLabour& l : m_labour)
        o.labour << l.line;
    return o;
}

// ---- save flow

void RepairEntryForm::save() { docentry::saveflow::save(*this); }

void RepairEntryForm::refuse(const docentry::Verdict& v)
{
    msg::info(v.refusal, msg::kInfoCaption, this);
    using F = docentry::Field;
    switch (v.focus) {
    case F::Lines: DBGridEh1->setFocus(Qt::OtherFocusReason); break;
    case F::Counterpart: AdvEdit1->setFocus(Qt::OtherFocusReason); break;
    case F::Warehouse:
        PageControl1->setCurrentIndex(1);
        AdvComboBox3->setFocus(Qt::OtherFocusReason);
        break;
    case F::Paid: AdvEdit18->setFocus(Qt::OtherFocusReason); break;
    case F::Discount: AdvEdit19->setFocus(Qt::OtherFocusReason); break;
    default: break;
    }
}

QStringList RepairEntryForm::promptCaptions() const
{
    return {QStringLiteral("应收金额："), QStringLiteral("实收金额："), QStringLiteral("优惠金额："), QStringLiteral("欠款金额：")};
}

int RepairEntryForm::runModal(QDialog& dialog)
{
    ModalScope modal(this);
    return dialog.exec();
}

bool RepairEntryForm::printAfterPost() const { return CheckBox2->isChecked(); }

docprint::PrintData RepairEntryForm::postedPrintData(const QString& number) const
{
    docprint::PrintData d = docprint::build(docprint::Method::WXD, conn(), number, loginState().CompanyName);
    d.kind = m_setup.printKind;
    return d;
}

void RepairEntryForm::printPosted(const QString& number)
{
    ModalScope modal(this);
    docprint::output(postedPrintData(number), docprint::Output::PrintDialog, this);
}

OrderSheet::OrderSheet(RepairOrder order, QString shownName, Steps steps, std::function<void()> posted)
    : m_order(std::move(order)), m_name(std::move(shownName)), m_steps(std::move(steps)), m_posted(std::move(posted))
{
}

docentry::Verdict OrderSheet::check(bool posting) const
{
    using F = docentry::Field;
    const Check c = m_steps.check(m_order, posting);
    docentry::Verdict v;
    v.counterpartName = c.customerName;
    if (!c.ok()) {
        v.refusal = c.text;
        switch (c.problem) {
        case Problem::NoLines:
        case Problem::BadQty:
        case Problem::NegativePrice:
        case Problem::UnknownPart:
        case Problem::Shortfall: v.focus = F::Lines; break;
        case Problem::NoCustomer: v.focus = F::Counterpart; break;
        case Problem::NoWarehouse:
        case Problem::UnknownWarehouse: v.focus = F::Warehouse; break;
        case Problem::NegativeDiscount: v.focus = F::Discount; break;
        case Problem::NegativePaid:
        case Problem::BadDeduction:
        case Problem::PrepaidDebt:
        case Problem::NegativeDebt: v.focus = F::Paid; break;
        default: break;
        }
        return v;
    }
    if (!c.questions.isEmpty()) {
        v.question = c.questions.first();
        v.questions = c.questions.mid(1);
    }
    return v;
}

docentry::Amounts OrderSheet::amounts() const
{
    return {m_order.total(), m_order.received, m_order.discount, m_order.debt(), m_order.usedTaken()};
}

void OrderSheet::saveDraft() const
{
    if (m_steps.saveDraft)
        m_steps.saveDraft(m_order, m_name);
}

QString OrderSheet::post() const
{
    const PostResult r = m_steps.post(m_order);
    m_posted();
    return r.number;
}

std::function<void()> RepairEntryForm::keepFinishedSms() const
{
    customers::EventSms sms;
    sms.customerCode = CustomerId;
    sms.customerName = AdvEdit1->text().trimmed();
    sms.phone = finishedSmsPhone().trimmed();
    sms.plate = AdvComboBox1->currentText().trimmed();
    sms.receivable = m_fees.total;
    sms.received = m_fees.received;
    sms.discount = m_fees.discount;
    sms.debt = m_fees.debt;
    return [sms, kept = m_postedSms] {
        if (!sms.phone.isEmpty())
            *kept = sms;
    };
}

QString RepairEntryForm::finishedSmsPhone() const { return AdvEdit3->text(); }

void RepairEntryForm::nextSheet()
{
    if (m_postedSms->has_value()) {
        const customers::EventSms sms = **m_postedSms;
        m_postedSms->reset();
        try {
            customers::sendRepairSms(sms, this);
        } catch (...) {
            // The posting stands whatever the message does.
        }
    }
    resetSheet();
}

// ---- keys and closing

void RepairEntryForm::keyPressEvent(QKeyEvent* e)
{
    if (m_modal > 0) {
        e->accept();
        return;
    }
    const auto escape = [this] {
        if (Panel2->isVisible()) {
            closeLabourEditor();
        } else if (Panel3->isVisible()) {
            Panel3->setVisible(false);
            m_editedPart = -1;
        } else {
            close();
        }
    };
    const bool known = formkit::runKey(e, {{Qt::Key_Escape, escape},
                                           {Qt::Key_F4, [this] { openSheet(); }},
                                           {Qt::Key_F5, [this] { save(); }},
                                           {Qt::Key_F2, [this] {
                                                (PageControl1->currentIndex() == 0 ? AdvEdit13 : AdvEdit14)->setFocus(Qt::ShortcutFocusReason);
                                            }}});
    if (!known)
        QWidget::keyPressEvent(e);
}

// A window that opens (docked or modal) takes the keys in 客户名称, not in whatever had them before.
void RepairEntryForm::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!isAncestorOf(QApplication::focusWidget()))
        AdvEdit1->setFocus(Qt::OtherFocusReason);
}

bool RepairEntryForm::eventFilter(QObject* watched, QEvent* event)
{
    const bool key = event->type() == QEvent::KeyPress;
    const int k = key ? static_cast<QKeyEvent*>(event)->key() : 0;
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
    if (watched == AdvEdit1) {
        if (key && enter) {
            customerEntered();
            return true;
        }
        if ((key && k == Qt::Key_Space) || event->type() == QEvent::MouseButtonDblClick) {
            chooseCustomer();
            return true;
        }
    } else if (watched == AdvComboBox1 || watched == AdvComboBox1->lineEdit()) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            chooseCustomer();
            return true;
        }
        if (key && enter) {
            (m_setup.plateEnterToCategory ? static_cast<QWidget*>(AdvComboBox5) : AdvEdit5)->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (event->type() == QEvent::FocusOut) {
            const QString plate = AdvComboBox1->currentText();
            if (plate != m_lastPlate && !plate.trimmed().isEmpty() && m_modal == 0) {
                m_lastPlate = plate;
                plateLeft();
                m_lastPlate = AdvComboBox1->currentText();
            }
        }
    } else if ((watched == AdvEdit27 || watched == AdvEdit28 || watched == AdvEdit29) && key && enter) {
        labourEditorEnter(static_cast<QWidget*>(watched));
        return true;
    } else if (watched == AdvEdit13 && key && enter) {
        labourCodeEntered();
        return true;
    } else if (watched == AdvEdit14 && key && enter) {
        partCodeEntered();
        return true;
    } else if (watched == DBGridEh2->view() && key && k == Qt::Key_Space) {
        // Space turns the "免费" mark of the current line.
        const QModelIndex at = DBGridEh2->view()->currentIndex();
        const int line = currentPart();
        if (line >= 0 && DBGridEh2->sourceModel() && DBGridEh2->sourceModel()->headerData(at.column(), Qt::Horizontal).toString() == kFree) {
            freeChanged(line, !m_parts[line].free);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QString RepairEntryForm::unsavedQuestion() const { return m_parts.isEmpty() ? QString() : m_setup.closeQuestion; }

void RepairEntryForm::closeEvent(QCloseEvent* e)
{
    if (!m_parts.isEmpty() && !msg::ask(m_setup.closeQuestion, msg::kQuestionCaption, this)) {
        e->ignore();
        return;
    }
    try {
        DBGridEh1->saveLayout(section());
        DBGridEh2->saveLayout(section());
    } catch (const std::exception&) {
        // A layout that cannot be written does not keep the form open.
    }
    e->accept();
}

Money RepairEntryForm::setPrintHeader(docprint::PrintData& d) const
{
    const FeeBlock& f = fees();
    const QString dateTimeFormat = QLocale().dateTimeFormat(QLocale::ShortFormat);
    auto set = [&d](const char* name, const QString& value) { d.variables.set(QString::fromUtf8(name), value); };
    set("客户", AdvEdit1->text());
    set("联系人", AdvEdit2->text());
    set("联系电话", AdvEdit3->text());
    set("日期", DateTimePicker3->date().toString(QStringLiteral("yyyy-MM-dd")));
    set("单号", number());
    set("车牌号码", AdvComboBox1->currentText());
    set("品牌车型", AdvEdit5->text());
    set("联系地址", CustomerAddress);
    set("经办人", AdvComboBox2->currentText());
    set("其它费用", AdvEdit9->text());
    set("费用大写", report::DXRmb(f.total));
    set("费用小写", AdvEdit10->text());
    set("实收大写", report::DXRmb(f.received));
    set("实收小写", AdvEdit18->text());
    set("优惠金额", AdvEdit19->text());
    set("欠款金额", AdvEdit20->text());
    set("结算方式", AdvComboBox4->currentText());
    set("备注", AdvEdit25->text());
    set("故障描述", AdvEditBtn1->text());
    set("维修类别", AdvComboBox5->currentText());
    set("进厂时间", QLocale().toString(AdvDateTimePicker1->dateTime(), dateTimeFormat));
    set("预交车时", QLocale().toString(AdvDateTimePicker2->dateTime(), dateTimeFormat));
    set("现存油量", AdvEdit6->text());
    set("进厂里程", AdvEdit21->text());
    set("发动机号", AdvEdit22->text());
    set("车架号", AdvEdit23->text());
    set("送修人电话", AdvEdit24->text());
    const Money used = f.ticked() ? f.used : Money();
    set("预付款扣除", used.isZero() ? QString() : QStringLiteral("预付款扣除：") + money::moneyText(used));
    set("下次保养", CheckBox4->isChecked() ? QLocale().toString(DateTimePicker1->date(), QLocale::ShortFormat) : QString());
    Money before = Money::fromString(AdvEdit4->text());
    if (AdvEdit4Label->text() == QStringLiteral("客户预付："))
        before = -before;
    return before;
}

} // namespace repair
