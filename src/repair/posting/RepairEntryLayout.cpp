// The repair entry body's widgets and their wiring, step by step: the customer and vehicle
// group, the labour and parts pages, the fee block, the commands beside it, then what each part
// does and the keys.
#include "repair/posting/RepairEntryForm.h"

#include "core/DataModule.h"
#include "docservices/PriceOptions.h"
#include "docservices/PricePicker.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"
#include "platform/widgets/DateTimeEdit.h"
#include "platform/widgets/FixedEdit.h"
#include "repair/intake/JobLines.h"
#include "repair/intake/LineTyping.h"
#include "repair/intake/RepairSheetParts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <functional>

namespace repair {

namespace {

// A box for a figure the form works out or looks up, such as a total, the balance or the document
// number. ClickFocus takes it out of the Tab chain, while a click still lets the user select and
// copy the text.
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
    // Edit needs a constructor that takes just the parent. FixedEdit takes its number of decimals
    // first, so those boxes are made by fixed3 or by hand.
    auto* e = new Edit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// While the line editor under a grid is open, the grid gives it its room (down to its title
// row), so that the form keeps its smallest height and a window at a small screen's height does
// not grow past the screen's bottom.
class GiveRoom : public QObject {
public:
    // The panel is the filter's parent, so the filter is deleted with it and nobody has to keep
    // the pointer. The grid is held without ownership.
    GiveRoom(QWidget* grid, QWidget* panel, int spacing) : QObject(panel), m_grid(grid), m_spacing(spacing)
    {
        // Watching the panel itself catches both ways it can go: the cancel and confirm commands,
        // and the focus watch in wireLineEditors that hides the labour editor.
        panel->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // ShowToParent comes when the panel is shown relative to its page, even if the page's tab
        // is not the current one. The room is therefore already settled when the user turns to
        // that tab.
        if (event->type() == QEvent::ShowToParent) {
            // The cast holds because the filter is installed on the panel alone. The room is the
            // editor's preferred height plus the one layout gap it adds: with a height of 40 and a
            // spacing of 4, the grid has to give up 44.
            const int room = static_cast<QWidget*>(watched)->sizeHint().height() + m_spacing;
            const int least = m_grid->minimumSizeHint().height();
            // The floor is 1 and not 0 because a minimum height of 0 means "none set" to Qt, and
            // the layout would go back to the grid's full minimumSizeHint. With a least height of
            // 150 and a room of 44 the grid may shrink to 106; with a least height of 30 it gets
            // 1.
            m_grid->setMinimumHeight(std::max(1, least - room));
        } else if (event->type() == QEvent::HideToParent) {
            m_grid->setMinimumHeight(0); // the grid's own least height again
        }
        // The base class returns false, so the panel still receives its own show and hide events.
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_grid;
    int m_spacing;
};

// A box with three decimals, used for the discount rates and the parts quantity; an amount of
// money gets a MoneyEdit instead.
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
    // The index gives the verb, the object name and the key together: i = 1 makes "修改" + what with
    // the tooltip "快捷键F9". The names must therefore come in the order add, modify, delete, and
    // callers unpack the result in that order. The tooltip just tells the key; no shortcut is
    // bound here.
    for (int i = 0; i < 3; ++i) {
        out[size_t(i)] = formkit::button(page, QString::fromLatin1(names[size_t(i)]), verbs[i] + what);
        out[size_t(i)]->setToolTip(QStringLiteral("快捷键F%1").arg(8 + i));
    }
    return out;
}

// Closer rows than the style's: the form's boxes leave its line grids the height.
void compact(QGridLayout* grid)
{
    // The two overloads keep the same idea for different layouts: this one is for the boxes' grids
    // in the group frames, the other for the vertical layout of a line page.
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
    // The row is installed as the editor's own layout, so the boxes and buttons have to be
    // children of that editor already or become so here. The captions arrive as plain char
    // literals, hence the conversion from UTF-8.
    auto* row = new QHBoxLayout(editor);
    for (const auto& [caption, box] : boxes) {
        row->addWidget(new QLabel(QString::fromUtf8(caption), editor));
        row->addWidget(box);
    }
    for (QWidget* b : buttons)
        row->addWidget(b);
    // Hidden explicitly, the editor stays hidden when its page is shown for the first time. It
    // also happens before GiveRoom starts to watch, so the grid's minimum height is left alone
    // until the editor is first opened.
    editor->setVisible(false);
    page->addWidget(editor);
    // The spacing is read from the page here, so compact() must have run on that layout before; a
    // later change of spacing would not reach the filter.
    new GiveRoom(grid, editor, page->spacing());
}

} // namespace

// All widgets are built before anything is wired, because the connections take the member pointers
// as they stand. The build steps have an order too: buildFeeBlock aligns AdvEdit4 from the
// customer group and leaves GroupBox2 unplaced, and buildCommands then puts it at the bottom and
// starts its Tab order from DateTimePicker2.
void RepairEntryForm::build()
{
    // At its designed size, centred in its tab (or the dialog around it).
    auto* root = new QVBoxLayout(repairintake::centredBody(this, QSize(1100, 720)));
    root->setContentsMargins(6, 4, 6, 4);
    root->setSpacing(4);
    buildCustomerGroup(root);
    buildPages(root);
    buildFeeBlock();
    buildCommands(root);

    wireCommands();
    wireLineEditors();
    wireCustomerGroup();
    wireFeeBlock();
    wireSettings();
    wireGrids();
    setKeys();
}

// "客户信息": the customer, the vehicle and the job's boxes, and the fault list under them.
void RepairEntryForm::buildCustomerGroup(QVBoxLayout* root)
{
    // The group starts as a child of the form and moves to the centred body when root takes it in
    // at the end. The same goes for the fault list, the tabs, the fee block and the command
    // buttons.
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
    // Besides letting a plate be typed that is not in the list, this creates the box's inner line
    // edit. setKeys installs an event filter on that line edit, and lineEdit() would be null
    // without it.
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
    // Zero decimals: the mileage is a whole number.
    AdvEdit21 = new widgets::FixedEdit(0, GroupBox1);
    AdvEdit21->setObjectName(QStringLiteral("AdvEdit21"));
    AdvEdit22 = formkit::edit(GroupBox1, QStringLiteral("AdvEdit22"));
    AdvEdit23 = formkit::edit(GroupBox1, QStringLiteral("AdvEdit23"));
    AdvEdit24 = formkit::edit(GroupBox1, QStringLiteral("AdvEdit24"));
    AdvEditBtn1 = formkit::edit(GroupBox1, QStringLiteral("AdvEditBtn1"));
    AdvEditBtn1Button = formkit::toolButton(GroupBox1, QStringLiteral("AdvEditBtn1Button"), QStringLiteral("..."));
    SpeedButton12 = formkit::toolButton(GroupBox1, QStringLiteral("SpeedButton12"), QStringLiteral("编辑故障描述"));
    // The list is not part of the group's grid. It has a row of its own in root under the group,
    // takes no height while hidden, and pushes the pages down when AdvEditBtn1Button shows it.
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
        // Each caption and box pair owns three grid columns, so col counts pairs, not grid
        // columns. For col = 2 the caption stands in column 6 and the box spans 7 and 8. The label
        // is made without a parent; the layout gives it to the group.
        head->addWidget(new QLabel(caption), row, col * 3);
        if (after) {
            auto* pair = new QHBoxLayout;
            pair->setContentsMargins(0, 0, 0, 0);
            // The gap between box and button is taken from the surrounding grid, so a pair looks
            // like two neighbouring cells.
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
    // The same place put(0, 3, ...) would use: caption in column 9, box over 10 and 11. It is
    // written out because this caption is a member whose text switches between "客户欠款：" and
    // "客户预付：", while put makes a label nobody keeps.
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
    // These three widgets take the columns of the third pair one by one: 6, 7 and 8. Nothing else
    // may be put at (4, 2).
    head->addWidget(SpeedButton12, 4, 6);
    head->addWidget(CheckBox4, 4, 7);
    head->addWidget(DateTimePicker1, 4, 8);
    put(4, 3, QStringLiteral("付款方式："), AdvComboBox4);
    put(5, 0, QStringLiteral("备注说明："), AdvEdit25);
    // Adding the box a second time moves it: Qt takes it out of the cell put gave it, and it now
    // spans columns 1 to 8, up to the start of the fourth pair. put is still needed for the
    // caption.
    head->addWidget(AdvEdit25, 5, 1, 1, 8);
    AdvEdit12->setMinimumWidth(170);
    root->addWidget(GroupBox1);
    root->addWidget(CheckListBox1);
}

// The labour page "维修项目" and the parts page "配件项目", each with its code box, line buttons,
// grid and line editor.
void RepairEntryForm::buildPages(QVBoxLayout* root)
{
    // The labour page is built first and so becomes tab 0, the parts page tab 1; swapping the two
    // calls would swap the indexes.
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    buildLabourPage();
    buildPartsPage();
    // The tabs are the one item in root with a stretch factor, so spare height goes to the line
    // grids and not to the groups above and below.
    root->addWidget(PageControl1, 1);
}

void RepairEntryForm::buildLabourPage()
{
    // The page has no parent until addTab at the end hands it to PageControl1, which owns it from
    // then on.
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
    // The model belongs to the form and not to the page. Building does not attach it to the grid,
    // so code that runs on the grid has to allow for a source model that is still null, as fieldAt
    // in wireGrids does.
    m_labourRows = new grid::RowsModel(this);
    lv->addWidget(DBGridEh1, 1);
    Panel2 = editorFrame(labourPage, "Panel2");
    // Standard hours carry two decimals, the rate beside them three.
    AdvEdit27 = new widgets::FixedEdit(2, Panel2);
    AdvEdit27->setObjectName(QStringLiteral("AdvEdit27"));
    AdvEdit28 = fixed3(Panel2, "AdvEdit28");
    AdvEdit29 = named<widgets::MoneyEdit>(Panel2, "AdvEdit29");
    AdvEdit30 = shown(Panel2, "AdvEdit30");
    SpeedButton13 = formkit::button(Panel2, QStringLiteral("SpeedButton13"), formkit::kConfirm);
    SpeedButton14 = formkit::button(Panel2, QStringLiteral("SpeedButton14"), QStringLiteral("取消"));
    // The order given here is the order on screen. The boxes were made on Panel2 above, because
    // the editor's layout can be filled only once they exist.
    layOutEditor(Panel2, lv, DBGridEh1, {{"标准工时：", AdvEdit27}, {"折扣率：", AdvEdit28}, {"每工时收费：", AdvEdit29}, {"工时费：", AdvEdit30}},
                 {SpeedButton13, SpeedButton14});
    PageControl1->addTab(labourPage, QStringLiteral("维修项目"));
}

void RepairEntryForm::buildPartsPage()
{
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
    // As with the labour rows, the form owns this model and the grid merely shows it.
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
    AdvComboBox3->setMinimumWidth(120);
}

// "费用结算": the fees, what is received, the discount, the debt, the prepayment used and the
// repayment date.
void RepairEntryForm::buildFeeBlock()
{
    // The group is only filled here. It is not added to root, because buildCommands sets it side
    // by side with the buttons.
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
        // Four pairs to a row, two grid columns to a pair. For i = 5, "优惠折扣：", 5 / 4 gives row 1
        // and (5 % 4) * 2 gives column 2, with its box in column 3. Eight entries fill rows 0 and
        // 1, which leaves row 2 for the two ticks below; a ninth entry would land on CheckBox1.
        fees->addWidget(new QLabel(feeBoxes[i].first), i / 4, (i % 4) * 2);
        fees->addWidget(feeBoxes[i].second, i / 4, (i % 4) * 2 + 1);
    }
    fees->addWidget(CheckBox1, 2, 0);
    fees->addWidget(AdvEdit11, 2, 1);
    fees->addWidget(CheckBox3, 2, 2);
    fees->addWidget(DateTimePicker2, 2, 3);
    // AdvEdit4, the balance, belongs to the customer group and is aligned here with the other
    // read-only amounts, so buildCustomerGroup has to run before this.
    for (QLineEdit* amount : {AdvEdit4, AdvEdit7, AdvEdit8, AdvEdit10, AdvEdit11})
        amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

// The save, exit, preview and open buttons and "保存后打印单据" beside the fee block.
void RepairEntryForm::buildCommands(QVBoxLayout* root)
{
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
    // Row 3 is empty and takes the spare height, which keeps the buttons together at the top when
    // the fee block beside them is taller.
    commands->setRowStretch(3, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(GroupBox2, 1);
    bottom->addLayout(commands);
    root->addLayout(bottom);
    // The chain picks up from the last box of the fee block. It comes after root has taken both
    // layouts, when the widgets already have their final parents.
    QWidget::setTabOrder(DateTimePicker2, CheckBox2);
    QWidget::setTabOrder(CheckBox2, Button1);
    QWidget::setTabOrder(Button1, Button2);
    QWidget::setTabOrder(Button2, Button3);
    QWidget::setTabOrder(Button3, Button4);
}

// Buttons to their commands.
void RepairEntryForm::wireCommands()
{
    // The lambdas drop the signal's checked flag, and save() and openSheet() are virtual, so a
    // click reaches the window's own version.
    connect(Button1, &QPushButton::clicked, this, [this] { save(); });
    // The button goes through close(), so leaving this way passes closeEvent like any other
    // closing of the window.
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
}

// The two line editors: their amounts as the figures are typed, confirm and cancel, the price
// chooser, Enter moving on, the labour editor closing when the focus leaves it.
void RepairEntryForm::wireLineEditors()
{
    const auto panelTotal = [this] {
        // The arguments are price, quantity, rate, which is not the order of the boxes on screen
        // (price, rate, quantity). The labour editor below passes price per hour, hours, rate in
        // the same way.
        AdvEdit26->setText(repairintake::lineAmountText(AdvEdit15->value(), AdvEdit17->value(), AdvEdit16->value()));
    };
    // textChanged also fires when code sets a box, so the amount follows when a price comes from
    // the chooser and not just when it is typed. MoneyEdit is cast to its base so that the three
    // boxes fit one list.
    for (widgets::FixedEdit* e : {static_cast<widgets::FixedEdit*>(AdvEdit15), AdvEdit16, AdvEdit17})
        connect(e, &QLineEdit::textChanged, this, panelTotal);
    connect(SpeedButton9, &QPushButton::clicked, this, [this] { confirmPart(); });
    // Cancelling leaves the line in m_parts untouched. The index goes back to -1, which means no
    // part is being edited.
    connect(SpeedButton10, &QPushButton::clicked, this, [this] {
        Panel3->setVisible(false);
        m_editedPart = -1;
    });
    connect(SpeedButton8, &QToolButton::clicked, this, [this] {
        // m_editedPart indexes m_parts directly, so both ends are checked before it is used: -1
        // stands for no edited line, and the upper bound catches a list that has become shorter.
        if (m_editedPart < 0 || m_editedPart >= m_parts.size())
            return;
        // Declared outside the block so that the choice outlives ModalScope, which counts m_modal
        // up just while the dialog is open and down again however the block is left.
        std::optional<Money> price;
        {
            ModalScope modal(this);
            price = TF_SelectPrice::choose(this, docservices::salePriceOptions(DM()->ADOConnection1(), m_parts[m_editedPart].line.partId));
        }
        // No value means nothing was chosen, and the price box keeps its text. A chosen price goes
        // into the box and not into the line; setting it updates the amount through panelTotal.
        if (price)
            AdvEdit15->setValue(*price);
    });
    formkit::enterMovesTo(AdvEdit15, AdvEdit16);
    formkit::enterMovesTo(AdvEdit16, AdvEdit17);
    // Without enterConfirms the Enter chain ends at the quantity, and the line is confirmed with
    // the button.
    if (m_setup.enterConfirms)
        formkit::enterClicks(AdvEdit17, SpeedButton9);
    const auto labourTotal = [this] {
        AdvEdit30->setText(repairintake::lineAmountText(AdvEdit29->value(), AdvEdit27->value(), AdvEdit28->value()));
    };
    for (widgets::FixedEdit* e : {AdvEdit27, AdvEdit28, static_cast<widgets::FixedEdit*>(AdvEdit29)}) {
        connect(e, &QLineEdit::textChanged, this, labourTotal);
        // The labour boxes get no enterMovesTo. Their keys come to the form's eventFilter instead.
        e->installEventFilter(this);
    }
    connect(SpeedButton13, &QPushButton::clicked, this, [this] { confirmLabour(); });
    connect(SpeedButton14, &QPushButton::clicked, this, [this] { closeLabourEditor(); });
    // The labour editor closes once the focus goes elsewhere in the window. The watch reads no
    // member: focus moves while the form is being destroyed.
    connect(qApp, &QApplication::focusChanged, this, [panel = QPointer<QFrame>(Panel2)](QWidget*, QWidget* now) {
        // now is null when the whole application loses the focus, and belongs to another window
        // when a dialog opens; in both cases the editor stays. It also stays while the focus moves
        // between its own boxes and buttons, so a click on "确定" is not lost. A click into the code
        // box or the grid hides it, and GiveRoom then returns the grid's height. The connection
        // ends with the form, its context object.
        if (panel && panel->isVisible() && now && now->window() == panel->window() && !panel->isAncestorOf(now))
            panel->hide();
    });
}

// The category and fault editors, the fault list, the next service date, the document date.
void RepairEntryForm::wireCustomerGroup()
{
    // textEdited fires for the user's typing but not for setText, so filling in a chosen
    // customer's name does not drop that customer again. Once the first typed letter has cleared
    // CustomerId, further letters do nothing here.
    connect(AdvEdit1, &QLineEdit::textEdited, this, [this] {
        if (!CustomerId.isEmpty())
            dropCustomer();
    });
    connect(SpeedButton11, &QToolButton::clicked, this, [this] { editCategories(); });
    connect(SpeedButton12, &QToolButton::clicked, this, [this] { editFaults(); });
    // One button for both steps: the first click opens the list, and a click while it is open
    // hands over to applyFaults.
    connect(AdvEditBtn1Button, &QToolButton::clicked, this, [this] {
        if (CheckListBox1->isVisible())
            applyFaults();
        else
            CheckListBox1->setVisible(true);
    });
    // toggled reports a tick set by code as well as a click, so the date box also follows when the
    // form is filled or cleared.
    connect(CheckBox4, &QCheckBox::toggled, DateTimePicker1, &QWidget::setEnabled);
    connect(DateTimePicker3, &QDateEdit::dateChanged, this, [this] {
        // dateChanged is emitted for dates set by code too. m_filling tells those apart, so that
        // loading a document does not run the steps meant for a date the user picked.
        if (!m_filling)
            dateChanged();
    });
}

// The repayment date, the prepayment used and the typed fees.
void RepairEntryForm::wireFeeBlock()
{
    connect(CheckBox3, &QCheckBox::toggled, DateTimePicker2, &QWidget::setEnabled);
    // clicked, unlike toggled, stays silent when code sets the tick. Showing the state of the fees
    // therefore cannot start tickDeduction again.
    connect(CheckBox1, &QCheckBox::clicked, this, [this](bool on) { tickDeduction(on); });
    connect(AdvEdit9, &widgets::FixedEdit::valueEdited, this, [this] { otherTyped(); });
    // Received and discount share one handler, as both are typed amounts; the rate has its own.
    connect(AdvEdit18, &widgets::FixedEdit::valueEdited, this, [this] { receivedTyped(); });
    connect(AdvEdit19, &widgets::FixedEdit::valueEdited, this, [this] { receivedTyped(); });
    connect(AdvEdit31, &widgets::FixedEdit::valueEdited, this, [this] { rateTyped(); });
    // A typed debt is stored as it is. No handler runs, so the other fee boxes keep their figures.
    connect(AdvEdit20, &widgets::FixedEdit::valueEdited, this, [this](Money v) { m_fees.debt = v; });
}

// What "SysSetup.ini" remembers under the window's name: the print box, handler, warehouse and
// payment method.
void RepairEntryForm::wireSettings()
{
    // No m_filling check is needed here: clicked comes from the user alone, while
    // currentTextChanged below also comes when the lists are filled.
    connect(CheckBox2, &QCheckBox::clicked, this,
            [this](bool on) { IniFile(apphome::sysSetupIni()).writeBool(section(), QStringLiteral("CheckBox2"), on); });
    for (QComboBox* box : {AdvComboBox2, AdvComboBox3, AdvComboBox4})
        connect(box, &QComboBox::currentTextChanged, this, [this, box](const QString& text) {
            // Filling a list changes its current text, and without this check that would overwrite
            // the remembered choice before it could be read back. The box's object name is the key
            // in the ini section, so renaming a widget loses what users had stored under the old
            // name.
            if (!m_filling)
                IniFile(apphome::sysSetupIni()).writeString(section(), box->objectName(), text);
        });
}

// The grids: typing over their cells, clicks and double clicks, their popup menus.
void RepairEntryForm::wireGrids()
{
    // Typing over the grids: the text as typed reaches cellTyped once the editor has closed; the
    // mechanic's and the price's "..." open their pickers.
    repairintake::typeOverLines(
        DBGridEh1, this, [this](int line, const QString& field, const QString& text) { cellTyped(false, line, field, text); },
        {QStringLiteral("Personnel_Name")}, [this](int line, const QString&) { chooseMechanic(line); });
    repairintake::typeOverLines(
        DBGridEh2, this, [this](int line, const QString& field, const QString& text) { cellTyped(true, line, field, text); },
        {QStringLiteral("dj")}, [this](int line, const QString&) {
            // The lock is read at the moment of the click and not when the grid is wired, so a
            // change of rights applied later still counts.
            if (!m_priceLockParts)
                choosePrice(line);
        });
    const auto fieldAt = [](const grid::DataGrid* g, const QModelIndex& at) {
        // The clicked column's field name is read from the source model's horizontal header, using
        // the view's column number as it is. This relies on the view and the source numbering
        // their columns alike. Without a source model the result is an empty string, which is no
        // mark.
        return g->sourceModel() ? g->sourceModel()->headerData(at.column(), Qt::Horizontal).toString() : QString();
    };
    connect(DBGridEh1->view(), &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) {
        if (m_setup.labourDoubleClickModifies)
            modifyLabour();
    });
    // A click on the "免费" mark turns it; a double-click elsewhere on the parts opens the editor
    // (adds when there is none, on the order).
    connect(DBGridEh2->view(), &QAbstractItemView::clicked, this, [this, fieldAt](const QModelIndex& at) {
        // The line comes from currentPart() and not from the index's row, which is a row of the
        // view and need not be a position in m_parts. freeChanged gets the opposite of the present
        // mark and does the change itself; the base version does nothing.
        if (fieldAt(DBGridEh2, at) == kFreeMark && at.isValid())
            if (const int line = currentPart(); line >= 0)
                freeChanged(line, !m_parts[line].free);
    });
    connect(DBGridEh2->view(), &QAbstractItemView::doubleClicked, this, [this, fieldAt](const QModelIndex& at) {
        // A double-click on the mark has already been handled as a click, so it must not open the
        // editor as well.
        if (fieldAt(DBGridEh2, at) == kFreeMark)
            return;
        if (m_parts.isEmpty() && !m_setup.settlementMenus)
            addParts();
        else
            modifyPart();
    });
    DBGridEh2->view()->installEventFilter(this);
    // The grids' popup menus, after "设置显示列": the list's commands and the whole-list discount.
    const auto menu = [this](grid::DataGrid* g, const QStringList& captions, const QList<std::function<void()>>& commands) {
        // Captions and commands are paired by position, so both lists must have the same length
        // and order. The actions are appended to the menu the grid already has.
        for (int i = 0; i < captions.size(); ++i)
            connect(g->popupMenu()->addAction(captions[i]), &QAction::triggered, this, commands[i]);
    };
    if (m_setup.settlementMenus) {
        // pageDiscount takes false for the labour lines and true for the parts.
        menu(DBGridEh1, {QStringLiteral("修改维修"), QStringLiteral("删除维修"), QStringLiteral("本单折扣")},
             {[this] { modifyLabour(); }, [this] { deleteLabour(); }, [this] { pageDiscount(false); }});
        menu(DBGridEh2, {QStringLiteral("修改配件"), QStringLiteral("本单折扣")}, {[this] { modifyPart(); }, [this] { pageDiscount(true); }});
    } else {
        menu(DBGridEh1, {QStringLiteral("添加维修"), QStringLiteral("修改维修"), QStringLiteral("删除维修"), QStringLiteral("本单折扣")},
             {[this] { addLabour(); }, [this] { modifyLabour(); }, [this] { deleteLabour(); }, [this] { pageDiscount(false); }});
        menu(DBGridEh2, {QStringLiteral("添加配件"), QStringLiteral("修改配件"), QStringLiteral("删除配件"), QStringLiteral("本单折扣")},
             {[this] { addParts(); }, [this] { modifyPart(); }, [this] { deletePart(); }, [this] { pageDiscount(true); }});
    }
}

// The keys: the boxes whose keys the form handles itself, Enter moving on, the Tab order.
void RepairEntryForm::setKeys()
{
    // These boxes do more on a key than move the focus, such as searching for the typed customer
    // or code, so they are filtered by the form and have no enterMovesTo as a source below.
    for (QWidget* w : {static_cast<QWidget*>(AdvEdit1), static_cast<QWidget*>(AdvComboBox1->lineEdit()),
                       static_cast<QWidget*>(AdvEdit13), static_cast<QWidget*>(AdvEdit14)})
        w->installEventFilter(this);
    AdvComboBox1->installEventFilter(this);

    // Enter follows its own path, not the Tab order. From the category it runs through engine and
    // frame number, both times, fuel, mileage and the sender's phone to the make, and ends at the
    // fault box. A window whose plate sends Enter straight to the make skips that whole stretch.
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
    // In the fee block Enter goes from other fee through received, rate and discount to the
    // payment method up in the customer group. The debt box is outside this path and leads to the
    // save button.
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
                                    SpeedButton12,           CheckBox4,          DateTimePicker1,    AdvComboBox4, AdvEdit25};
    // Each call places one widget right after its predecessor, so the pairs have to be run from
    // front to back. AdvEdit4 and AdvEdit12 are listed for their place in the row, but Tab passes
    // over them because they take the focus by click alone.
    for (qsizetype i = 1; i < headOrder.size(); ++i)
        QWidget::setTabOrder(headOrder[i - 1], headOrder[i]);
}

} // namespace repair
