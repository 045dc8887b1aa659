/*
 * Builds the repair query window, whose five tabs each pair filter controls with a grid. A trigger
 * makes the query frame take all the controls into one Filters value; the shown page's reader then
 * passes its part to the matching query builder and fills the grid. The readers and jumps use that
 * stored value and not the controls, which may have been edited since. The first query also fills
 * the combos through readLists(). The first three tabs can open an order or reverse its
 * settlement, and the jumps preset another tab's filters before querying it.
 */
#include "repair/posting/RepairQueryForm.h"

#include "core/DataModule.h"
#include "core/Rights.h"
#include "docservices/reports/CounterpartLookup.h"
#include "docservices/reports/ReportColumns.h"
#include "docservices/reports/ReportGrids.h"
#include "docservices/reports/ReportPages.h"
#include "platform/MessageBox.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/BackgroundRead.h"
#include "platform/grid/DataGrid.h"
#include "platform/reportkit/DateRangeBar.h"
#include "posting/Reversal.h"
#include "repair/posting/ReverseSettlement.h"
#include "repair/posting/ReverseSettlementForms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using grid::Column;
using namespace formkit;
using namespace repair;

namespace {

// Shared start of the order, line and parts grids. orderColumns() and lineColumns() change a copy,
// so an edit here reaches all three unless the copy overrides that member.
const reports::LeadColumns kLead{.dateTitle = QStringLiteral("维修日期"),
                                 .nameTitle = QStringLiteral("客户名称"),
                                 .idWidth = 140,
                                 .dateWidth = 145,
                                 .nameWidth = 190, // a company's full name
                                 .warehouseShown = false};

// The column names must match the fields that repairOrders() selects. The order header keeps the
// customer in C_Name, while the line queries return DW_Name, so the name field is replaced here.
QList<Column> orderColumns()
{
    reports::LeadColumns lead = kLead;
    lead.nameField = QStringLiteral("C_Name");
    return reports::leadColumns(lead)
           + QList<Column>{Column(QStringLiteral("Personnel_Name"), QStringLiteral("经办人")),
                           Column(QStringLiteral("CarNO"), QStringLiteral("车牌号码")),
                           Column(QStringLiteral("CType"), QStringLiteral("品牌车型")),
                           Column(QStringLiteral("lcs"), QStringLiteral("里程数")),
                           Column(QStringLiteral("pj_je"), QStringLiteral("配件费用"), 2).footerSum().hidden(),
                           Column(QStringLiteral("wx_je"), QStringLiteral("维修费用"), 2).footerSum().hidden(),
                           Column(QStringLiteral("Other_je"), QStringLiteral("其它费用"), 2).footerSum().hidden()}
           + reports::receivableColumns(QStringLiteral("本单利润"))
           + QList<Column>{Column(QStringLiteral("BZ"), QStringLiteral("备注")).withWidth(120)};
}

// Columns for the part lines under tab 1, fed by repairOrderParts(). The warehouse is shown here
// because that query returns a W_Name for each line.
QList<Column> lineColumns()
{
    reports::LeadColumns lead = kLead;
    lead.dateTitle = QStringLiteral("日期");
    lead.warehouseShown = true;
    return reports::leadColumns(lead) + reports::partColumns()
           + QList<Column>{Column(QStringLiteral("dj"), QStringLiteral("单价"), 2),
                           Column(QStringLiteral("dzl"), QStringLiteral("折扣率"), 2),
                           Column(QStringLiteral("sl"), QStringLiteral("销售数量"), 2).footerSum(),
                           Column(QStringLiteral("zje"), QStringLiteral("总金额"), 2).footerSum(),
                           Column(QStringLiteral("Ztsm"), QStringLiteral("备注"))};
}

// An order's labour lines, titled and summed as the labour tab has them.
QList<Column> orderLabourColumns()
{
    // The footer caption and the record count sit in neighbouring columns so that they read as one
    // phrase; moving either column splits it.
    return {Column(QStringLiteral("P_ID"), QStringLiteral("项目编码")).withWidth(80).footerLabel(QStringLiteral("记录数：")),
            Column(QStringLiteral("R_Name"), QStringLiteral("维修项目名称")).withWidth(120).footerCount(),
            Column(QStringLiteral("dj"), QStringLiteral("每工时收费"), 2),
            Column(QStringLiteral("dzl"), QStringLiteral("折扣率"), 2),
            Column(QStringLiteral("sl"), QStringLiteral("标准工时"), 2).footerSum(),
            Column(QStringLiteral("ze"), QStringLiteral("工时费"), 2).footerSum(),
            Column(QStringLiteral("Personnel_Name_wx"), QStringLiteral("主修人"))};
}

// The fields come from repairLabourLines(), which joins the header for CarNO and CType. The column
// ze is the stored amount, so its footer adds up what was recorded and not a product of the
// columns beside it.
QList<Column> labourColumns()
{
    return {Column(QStringLiteral("id"), QStringLiteral("单据号")).withWidth(140).footerLabel(QStringLiteral("记录数：")),
            Column(QStringLiteral("Date_Time"), QStringLiteral("维修日期")).withWidth(145).footerCount(),
            Column(QStringLiteral("DW_Name"), QStringLiteral("客户名称")).withWidth(190),
            Column(QStringLiteral("P_ID"), QStringLiteral("项目编码")).hidden(),
            Column(QStringLiteral("R_Name"), QStringLiteral("维修项目名称")).withWidth(120),
            Column(QStringLiteral("dj"), QStringLiteral("每工时收费"), 2),
            Column(QStringLiteral("dzl"), QStringLiteral("折扣率"), 2),
            Column(QStringLiteral("sl"), QStringLiteral("标准工时"), 2).footerSum(),
            Column(QStringLiteral("ze"), QStringLiteral("工时费"), 2).footerSum(),
            Column(QStringLiteral("Personnel_Name_wx"), QStringLiteral("主修人")),
            Column(QStringLiteral("CarNO"), QStringLiteral("车牌号码")),
            Column(QStringLiteral("CType"), QStringLiteral("品牌车型"))};
}

// One list serves both the settled and the issued rows, since repairPartsUsed() gives its two
// selects the same field names. A column added here needs a field in both of them.
QList<Column> partsColumns()
{
    return reports::leadColumns(kLead) + reports::partColumns()
           + QList<Column>{Column(QStringLiteral("Dj"), QStringLiteral("售价"), 2),
                           Column(QStringLiteral("dzl"), QStringLiteral("折扣率"), 2),
                           Column(QStringLiteral("sl"), QStringLiteral("销售数量"), 2).footerSum(),
                           Column(QStringLiteral("zje"), QStringLiteral("总金额"), 2).footerSum(),
                           Column(QStringLiteral("cb"), QStringLiteral("成本"), 2).footerSum(),
                           Column(QStringLiteral("lr"), QStringLiteral("利润"), 2).footerSum(),
                           Column(QStringLiteral("Personnel_Name"), QStringLiteral("经办人")),
                           Column(QStringLiteral("CarNO"), QStringLiteral("车牌号码")),
                           Column(QStringLiteral("CType"), QStringLiteral("品牌车型"))};
}

// Each row is already a total for one mechanic, so the footers add up totals: rows with a cs of 3
// and 5 give 8 below.
QList<Column> mechanicColumns()
{
    return {Column(QStringLiteral("Personnel_Name_wx"), QStringLiteral("维修员工")).withWidth(120),
            Column(QStringLiteral("cs"), QStringLiteral("维修次数")).footerSum(0),
            Column(QStringLiteral("zsl"), QStringLiteral("标准工时"), 2).footerSum(),
            Column(QStringLiteral("zje"), QStringLiteral("工时费"), 2).footerSum(),
            Column(QStringLiteral("tcje"), QStringLiteral("提成金额"), 2).footerSum()};
}

// wxzt is not a stored field but the text that vehicleStates() makes from XS_ZT, so a change of
// wording belongs in that query.
QList<Column> vehicleColumns()
{
    return {Column(QStringLiteral("CarNO"), QStringLiteral("车牌号码")).footerLabel(QStringLiteral("记录数：")),
            Column(QStringLiteral("C_Name"), QStringLiteral("客户名称")).withWidth(190),
            Column(QStringLiteral("C_Linkman"), QStringLiteral("联系人")).footerCount(),
            Column(QStringLiteral("C_Tel"), QStringLiteral("联系电话")).withWidth(110),
            Column(QStringLiteral("Begin_Date_Time"), QStringLiteral("开始维修时间")).withWidth(145),
            Column(QStringLiteral("End_Date_Time"), QStringLiteral("预计交车时间")).withWidth(145),
            Column(QStringLiteral("wxzt"), QStringLiteral("维修车辆状态")),
            Column(QStringLiteral("Personnel_Name"), QStringLiteral("经办人"))};
}

using reports::addPage;

// tab counts from 1 here, unlike the page index used elsewhere. The object names follow from it:
// tab 3 gives DateTimePicker5, DateTimePicker6 and SpeedButton23, so no two bars share a name.
reportkit::DateRangeBar* rangeBar(QWidget* parent, int tab, const QString& caption = {})
{
    auto* bar = new reportkit::DateRangeBar(parent, QStringLiteral("DateTimePicker%1").arg(2 * tab - 1),
                                            QStringLiteral("DateTimePicker%1").arg(2 * tab), QStringLiteral("SpeedButton%1").arg(20 + tab));
    // The caption replaces the text of the first label found inside the bar. Without a label the
    // bar stays as it is.
    if (!caption.isEmpty())
        if (auto* l = bar->findChild<QLabel*>())
            l->setText(caption);
    // The bar starts on the current month. The constructor connects rangeChosen later, so this
    // choice runs no query.
    bar->choose(QStringLiteral("本月"));
    return bar;
}

// The first item must be the one that means no condition, because chosen() goes by position and
// not by text.
QComboBox* listBox(QWidget* parent, const QString& name, const QStringList& items)
{
    QComboBox* box = combo(parent, name);
    box->addItems(items);
    box->setCurrentIndex(0);
    return box;
}

// The combo's choice, null on its first entry (no condition).
QString chosen(const QComboBox* box) { return box->currentIndex() > 0 ? box->currentText() : QString(); }

// The numbers start above those of the window's own grids: tab 1 gives AdvEditBtn1, Panel11 and
// DBGridEh11, while DBGridEh1 to DBGridEh7 are the result and detail grids.
reports::CustomerLookup* customerBox(QWidget* host, int tab)
{
    reports::CounterpartLookup::Names names;
    names.box = QStringLiteral("AdvEditBtn%1").arg(tab);
    names.panel = QStringLiteral("Panel%1").arg(10 + tab);
    names.grid = QStringLiteral("DBGridEh%1").arg(10 + tab);
    auto* lookup = new reports::CustomerLookup(host, names);
    lookup->box()->setToolTip(QStringLiteral("可以输入客户名称、简码查询"));
    return lookup;
}

// The new action goes below the items the menu already has, so the order of the calls is the order
// on screen. It is returned for the caller to name or connect.
QAction* menuItem(grid::DataGrid* g, const QString& text) { return g->popupMenu()->addAction(text); }

// These texts fill entry 0 of the combos before any list is read. readLists() leaves them in place
// and drops the first entry of each list it appends.
const QString kAllStaff = QStringLiteral("所有员工");
const QString kAllModels = QStringLiteral("所有车型");

// The filters' lists, each under its first entry.
struct Lists {
    // Plain strings, so the read away from the interface thread can return them without touching a
    // widget. mechanics holds the repair staff alone, staff every employee in service.
    QStringList staff, mechanics, models;
};

} // namespace

// Creates the controls tab by tab, then the menus, the connections and last the frame. Starting
// values are set before the connections are made, so building the window triggers no query; a new
// control should keep to that order.
TF_wx_cx::TF_wx_cx(QWidget* parent) : QueryWindow(QStringLiteral("F_wx_cx"), QStringLiteral("维修查询"), parent)
{
    // The combos hold their first entry until the first query reads their lists (readLists).
    const QStringList staff{kAllStaff}, mechanics{kAllStaff}, models{kAllModels};
    // Sets the export, print and close buttons first, because the grids' menus and the frame below
    // take these pointers.
    standardTools(this, SpeedButton10, SpeedButton12, SpeedButton13);
    SpeedButton3 = toolButton(this, QStringLiteral("SpeedButton3"), QStringLiteral("查看单据"));
    SpeedButton4 = toolButton(this, QStringLiteral("SpeedButton4"), QStringLiteral("反结账"));
    PageControl1 = reports::pageControl(this);

    // Tab 1.
    QWidget* p1 = addPage(PageControl1, QStringLiteral("TabSheet1"), QStringLiteral("维修单查询"));
    dates1 = rangeBar(p1, 1);
    ComboBox1 = listBox(p1, QStringLiteral("ComboBox1"), staff);
    Edit1 = edit(p1, QStringLiteral("Edit1"));
    Edit2 = edit(p1, QStringLiteral("Edit2"));
    ComboBox2 = listBox(p1, QStringLiteral("ComboBox2"), models);
    customers1 = customerBox(this, 1);
    CheckBox1 = check(p1, QStringLiteral("CheckBox1"), QStringLiteral("显示所有欠款单据"));
    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), p1);
    DBGridEh1->setColumns(orderColumns());
    // Empty at first; showDetail() passes it on together with the detail grids to show which order
    // they belong to.
    Label9 = label(p1, QStringLiteral("Label9"), QString());
    DBGridEh6 = new grid::DataGrid(QStringLiteral("DBGridEh6"), p1);
    DBGridEh6->setColumns(lineColumns());
    DBGridEh7 = new grid::DataGrid(QStringLiteral("DBGridEh7"), p1);
    DBGridEh7->setColumns(orderLabourColumns());
    {
        // The order's part lines and labour lines side by side, each with its own titles and sums.
        auto* lower = new QWidget(p1);
        auto* lv = new QVBoxLayout(lower);
        lv->setContentsMargins(0, 0, 0, 0);
        lv->addLayout(row({label(lower, QStringLiteral("Label8"), QStringLiteral("单据号码：")), Label9},
                          {label(lower, QStringLiteral("Label10"), QStringLiteral("该单据维修明细"))}));
        auto* lines = new QSplitter(Qt::Horizontal, lower);
        lines->addWidget(DBGridEh6);
        lines->addWidget(DBGridEh7);
        // Spare width is shared three to two: of 500 extra pixels about 300 go to the part lines
        // and 200 to the labour lines.
        lines->setStretchFactor(0, 3);
        lines->setStretchFactor(1, 2);
        lv->addWidget(lines, 1);
        auto* split = new QSplitter(Qt::Vertical, p1);
        split->addWidget(DBGridEh1);
        split->addWidget(lower);
        split->setStretchFactor(0, 3);
        split->setStretchFactor(1, 2);
        auto* v = new QVBoxLayout(p1);
        v->addLayout(row({dates1, label(p1, QStringLiteral("Label1"), QStringLiteral("经办人：")), ComboBox1,
                          label(p1, QStringLiteral("Label2"), QStringLiteral("车牌号码：")), Edit1,
                          label(p1, QStringLiteral("Label3"), QStringLiteral("单据号码：")), Edit2},
                         {}));
        v->addLayout(row({label(p1, QStringLiteral("Label4"), QStringLiteral("品牌车型：")), ComboBox2, customers1, CheckBox1}, {}));
        v->addWidget(split, 1);
    }

    // Tab 2.
    QWidget* p2 = addPage(PageControl1, QStringLiteral("TabSheet2"), QStringLiteral("维修项目查询"));
    dates2 = rangeBar(p2, 2);
    ComboBox3 = listBox(p2, QStringLiteral("ComboBox3"), mechanics);
    Edit3 = edit(p2, QStringLiteral("Edit3"));
    Edit4 = edit(p2, QStringLiteral("Edit4"));
    ComboBox4 = listBox(p2, QStringLiteral("ComboBox4"), models);
    Edit5 = edit(p2, QStringLiteral("Edit5"));
    Edit5->setToolTip(QStringLiteral("可以输入维修项目编码、名称、名称简码查询"));
    customers2 = customerBox(this, 2);
    DBGridEh2 = new grid::DataGrid(QStringLiteral("DBGridEh2"), p2);
    DBGridEh2->setColumns(labourColumns());
    {
        auto* v = new QVBoxLayout(p2);
        v->addLayout(row({dates2, label(p2, QStringLiteral("Label11"), QStringLiteral("主修人：")), ComboBox3,
                          label(p2, QStringLiteral("Label12"), QStringLiteral("车牌号码：")), Edit3,
                          label(p2, QStringLiteral("Label13"), QStringLiteral("维修单号：")), Edit4},
                         {}));
        v->addLayout(row({label(p2, QStringLiteral("Label14"), QStringLiteral("品牌车型：")), ComboBox4,
                          label(p2, QStringLiteral("Label15"), QStringLiteral("维修项目：")), Edit5, customers2},
                         {}));
        v->addWidget(DBGridEh2, 1);
    }

    // Tab 3.
    QWidget* p3 = addPage(PageControl1, QStringLiteral("TabSheet3"), QStringLiteral("维修用料查询"));
    dates3 = rangeBar(p3, 3);
    ComboBox5 = listBox(p3, QStringLiteral("ComboBox5"), staff);
    Edit6 = edit(p3, QStringLiteral("Edit6"));
    Edit7 = edit(p3, QStringLiteral("Edit7"));
    ComboBox6 = listBox(p3, QStringLiteral("ComboBox6"), models);
    Edit8 = edit(p3, QStringLiteral("Edit8"));
    Edit8->setToolTip(QStringLiteral("可以输入配件编码、名称、名称简码查询"));
    customers3 = customerBox(this, 3);
    // Both radio buttons have p3 as parent, which makes them exclusive by Qt's default: checking
    // one unchecks the other. With another parent for one of them, both could be on at once.
    RadioButton1 = new QRadioButton(QStringLiteral("显示已结账配件"), p3);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("显示已领料未结账配件"), p3);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    DBGridEh3 = new grid::DataGrid(QStringLiteral("DBGridEh3"), p3);
    DBGridEh3->setColumns(partsColumns());
    {
        auto* v = new QVBoxLayout(p3);
        v->addLayout(row({dates3, label(p3, QStringLiteral("Label21"), QStringLiteral("经办人：")), ComboBox5,
                          label(p3, QStringLiteral("Label22"), QStringLiteral("车牌号码：")), Edit6,
                          label(p3, QStringLiteral("Label23"), QStringLiteral("维修单号：")), Edit7},
                         {}));
        v->addLayout(row({label(p3, QStringLiteral("Label24"), QStringLiteral("品牌车型：")), ComboBox6,
                          label(p3, QStringLiteral("Label25"), QStringLiteral("配件名称：")), Edit8, customers3, RadioButton1,
                          RadioButton2},
                         {}));
        v->addWidget(DBGridEh3, 1);
    }

    // Tab 4.
    QWidget* p4 = addPage(PageControl1, QStringLiteral("TabSheet4"), QStringLiteral("维修员工业绩"));
    dates4 = rangeBar(p4, 4);
    ComboBox7 = listBox(p4, QStringLiteral("ComboBox7"), mechanics);
    DBGridEh4 = new grid::DataGrid(QStringLiteral("DBGridEh4"), p4);
    DBGridEh4->setColumns(mechanicColumns());
    {
        auto* v = new QVBoxLayout(p4);
        v->addLayout(row({dates4, label(p4, QStringLiteral("Label31"), QStringLiteral("维修员工：")), ComboBox7}, {}));
        v->addWidget(DBGridEh4, 1);
    }

    // Tab 5.
    QWidget* p5 = addPage(PageControl1, QStringLiteral("TabSheet5"), QStringLiteral("维修车辆状态"));
    dates5 = rangeBar(p5, 5, QStringLiteral("进厂时间："));
    // The entries must keep the order of VehicleState, because vehicleFilter() casts the index:
    // the third entry has index 2, which is InRepair.
    ComboBox8 = listBox(p5, QStringLiteral("ComboBox8"),
                        {QStringLiteral("所有车辆"), QStringLiteral("待修车辆"), QStringLiteral("正在维修"), QStringLiteral("维修完成")});
    Edit9 = edit(p5, QStringLiteral("Edit9"));
    DBGridEh5 = new grid::DataGrid(QStringLiteral("DBGridEh5"), p5);
    DBGridEh5->setColumns(vehicleColumns());
    {
        auto* v = new QVBoxLayout(p5);
        v->addLayout(row({dates5, label(p5, QStringLiteral("Label41"), QStringLiteral("维修状态：")), ComboBox8,
                          label(p5, QStringLiteral("Label42"), QStringLiteral("车牌号码：")), Edit9},
                         {}));
        v->addWidget(DBGridEh5, 1);
    }

    // Pop-up menus: "设置显示列" is the grid's own first item.
    const QString exportText = QStringLiteral("导    出"), printText = QStringLiteral("打    印");
    // The five result grids get export and print items. The two detail grids under tab 1 are left
    // out here and from the filter rows below.
    for (grid::DataGrid* g : {DBGridEh1, DBGridEh2, DBGridEh3, DBGridEh4, DBGridEh5})
        addExportPrint(g, SpeedButton10, SpeedButton12, exportText, printText);
    for (grid::DataGrid* g : {DBGridEh1, DBGridEh2, DBGridEh3, DBGridEh4, DBGridEh5})
        g->setFilterRowVisible(true);
    // These three grids hold rows that lead to an order through their id. The object names set
    // here are how updateTools() finds the two actions again, so both places must use the same
    // names.
    for (grid::DataGrid* g : {DBGridEh1, DBGridEh2, DBGridEh3}) {
        menuItem(g, QStringLiteral("查看单据"))->setObjectName(QStringLiteral("ViewItem"));
        menuItem(g, QStringLiteral("反 结 账"))->setObjectName(QStringLiteral("ReverseItem"));
        // A double click reaches the view whatever the state of the button, so the state is tested
        // here. Otherwise an issued part, whose id is that of a parts-issue sheet, would be opened
        // as an order.
        connect(g->view(), &QTableView::doubleClicked, this, [this] {
            if (SpeedButton3->isEnabled())
                viewDocument();
        });
        // The menu actions go through the buttons' click(), which does nothing on a disabled
        // button. Menu and button thus obey the same state and run the same code.
        for (QAction* a : g->popupMenu()->actions()) {
            if (a->objectName() == QStringLiteral("ViewItem"))
                connect(a, &QAction::triggered, SpeedButton3, &QToolButton::click);
            else if (a->objectName() == QStringLiteral("ReverseItem"))
                connect(a, &QAction::triggered, SpeedButton4, &QToolButton::click);
        }
    }
    // Each grid gets jumps to the other views of its row: orders lead to labour and parts, labour
    // to parts, parts to labour, and a mechanic's total to the labour lines behind it.
    connect(menuItem(DBGridEh1, QStringLiteral("查看该单的维修项目")), &QAction::triggered, this, [this] { jumpToLabour(DBGridEh1); });
    connect(menuItem(DBGridEh1, QStringLiteral("查看该单的用料")), &QAction::triggered, this, [this] { jumpToParts(DBGridEh1); });
    connect(menuItem(DBGridEh2, QStringLiteral("查看该单的用料")), &QAction::triggered, this, [this] { jumpToParts(DBGridEh2); });
    connect(menuItem(DBGridEh3, QStringLiteral("查看该单的维修项目")), &QAction::triggered, this, [this] { jumpToLabour(DBGridEh3); });
    connect(menuItem(DBGridEh4, QStringLiteral("查看该员工的维修项目")), &QAction::triggered, this, &TF_wx_cx::jumpToMechanic);
    connect(DBGridEh4->view(), &QTableView::doubleClicked, this, &TF_wx_cx::jumpToMechanic);

    auto* v = new QVBoxLayout(this);
    v->addLayout(row({}, {SpeedButton10, SpeedButton12, SpeedButton3, SpeedButton4, SpeedButton13}));
    v->addWidget(PageControl1, 1);

    // Triggers: every one runs the shown tab's query (the tab it belongs to).
    for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9})
        connect(e, &QLineEdit::returnPressed, this, &QueryWindow::runQuery);
    // All the bars share one slot. That works because a bar can be used only on the shown tab, and
    // runQuery() reads the shown tab.
    for (reportkit::DateRangeBar* d : {dates1, dates2, dates3, dates4, dates5})
        connect(d, &reportkit::DateRangeBar::rangeChosen, this, &QueryWindow::runQuery);
    connect(CheckBox1, &QCheckBox::toggled, this, &QueryWindow::runQuery);
    // One switch between the radio buttons makes both emit toggled, one with true and one with
    // false. Acting on true alone gives one query for each switch.
    connect(RadioButton1, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            runQuery();
    });
    // updateTools() runs for on and off alike, since leaving the issued mode must enable the order
    // buttons again just as entering it disables them.
    connect(RadioButton2, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            runQuery();
        updateTools();
    });
    enterMovesTo(ComboBox1, customers1->box());
    enterMovesTo(ComboBox2, customers1->box());
    enterMovesTo(ComboBox3, customers2->box());
    enterMovesTo(ComboBox4, customers2->box());
    connect(SpeedButton4, &QToolButton::clicked, this, &TF_wx_cx::reverseSettle);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TF_wx_cx::updateTools);
    // The connection is to the selection model the view has now. Setting another model on the view
    // would bring a new selection model, and the detail grids would no longer follow the current
    // row.
    connect(DBGridEh1->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TF_wx_cx::showDetail);

    using reports::FramePage;
    const auto keep = FramePage::Refresh::KeepUntilQuery;
    // Handed to the pages whose rows carry an order's id, that is the first three; the mechanic
    // and vehicle pages get none.
    reports::Reprint orders;
    orders.byPrefix = {docprint::Method::WXD};
    reports::QueryFrame frame;
    frame.lookups = {customers1, customers2, customers3};
    // A change of choice in these combos asks for a new query. Code that sets one without wanting
    // that must block its signals, as jumpToMechanic() does.
    frame.requery = {ComboBox1, ComboBox2, ComboBox3, ComboBox4, ComboBox5, ComboBox6, ComboBox7, ComboBox8};
    frame.exportButton = SpeedButton10;
    frame.printButton = SpeedButton12;
    frame.viewButton = SpeedButton3;
    frame.tabs = PageControl1;
    // The pages must stand in the order of the tabs, because tabGrid(), updateTools() and
    // shownRange() take currentPage() as the tab's index from 0. Each reader calls readLists()
    // first, so whichever tab is queried first fills the combos.
    frame.pages = {
        {DBGridEh1, QStringLiteral("维修单查询"),
         [this] {
             readLists();
             // The row made current while the rows are taken shows nothing (its fields may not
             // be known yet): the current order's lines are read once, for the rows as they end.
             {
                 // The flag gets its old value back at the closing brace, also when showRows()
                 // throws. That must happen before the showDetail() call below, which would
                 // otherwise return at once and leave the lines of the previous order.
                 const QScopedValueRollback<bool> quiet(m_loadingOrders, true);
                 reports::showRows(DBGridEh1, DM()->ADOConnection1(), repairOrders(lastQuery<Filters>().orders));
                 if (DBGridEh1->rowCount() > 0)
                     DBGridEh1->setCurrentRow(0);
             }
             showDetail();
         },
         keep, orders},
        {DBGridEh2, QStringLiteral("维修项目查询"),
         [this] {
             readLists();
             reports::showRows(DBGridEh2, DM()->ADOConnection1(), repairLabourLines(lastQuery<Filters>().labour));
         }, keep, orders},
        {DBGridEh3, QStringLiteral("维修用料查询"),
         [this] {
             readLists();
             reports::showRows(DBGridEh3, DM()->ADOConnection1(), repairPartsUsed(lastQuery<Filters>().parts));
         }, keep, orders},
        {DBGridEh4, QStringLiteral("维修员工业绩"),
         [this] {
             readLists();
             reports::showRows(DBGridEh4, DM()->ADOConnection1(), mechanicPerformance(lastQuery<Filters>().mechanics));
         }, keep},
        {DBGridEh5, QStringLiteral("维修车辆状态"),
         [this] {
             readLists();
             reports::showRows(DBGridEh5, DM()->ADOConnection1(), vehicleStates(lastQuery<Filters>().vehicles));
         }, keep},
    };
    // Takes the filters of all five tabs together, whichever is shown. The values are placed by
    // position, so they must follow the order of the members of Filters.
    frame.takes([this] { return Filters{orderFilter(), labourFilter(), partsFilter(), mechanicFilter(), vehicleFilter()}; });
    // Tab 1 is read once the window shows, off the interface thread: it opens at once.
    frame.runWhenShown = true;
    // Unlike the lists above this one includes the two detail grids, so all seven are named.
    frame.layouts = {DBGridEh1, DBGridEh2, DBGridEh3, DBGridEh4, DBGridEh5, DBGridEh6, DBGridEh7};
    // The frame is moved away here, so everything must be set in it before this line.
    // updateTools() then gives the buttons their first state, as no tab change has happened yet.
    setFrame(std::move(frame));
    updateTools();
}

// Copies the controls as they stand; trimming is left to repairOrders(). The dates are filled even
// with allDebts set, and the query then ignores them.
OrderQueryFilter TF_wx_cx::orderFilter() const
{
    OrderQueryFilter f;
    f.from = dates1->from();
    f.to = dates1->to();
    f.customer = customers1->box()->text();
    f.plate = Edit1->text();
    f.number = Edit2->text();
    f.handler = chosen(ComboBox1);
    f.model = chosen(ComboBox2);
    f.allDebts = CheckBox1->isChecked();
    return f;
}

// The combos give null on their first entry, which adds no condition. ComboBox3 supplies the
// mechanic on the line and not the order's handler.
LabourQueryFilter TF_wx_cx::labourFilter() const
{
    LabourQueryFilter f;
    f.from = dates2->from();
    f.to = dates2->to();
    f.mechanic = chosen(ComboBox3);
    f.model = chosen(ComboBox4);
    f.customer = customers2->box()->text();
    f.plate = Edit3->text();
    f.number = Edit4->text();
    f.item = Edit5->text();
    return f;
}

// issued decides which table repairPartsUsed() reads; the other filters mean the same in both
// modes.
PartsQueryFilter TF_wx_cx::partsFilter() const
{
    PartsQueryFilter f;
    f.from = dates3->from();
    f.to = dates3->to();
    f.handler = chosen(ComboBox5);
    f.model = chosen(ComboBox6);
    f.customer = customers3->box()->text();
    f.plate = Edit6->text();
    f.number = Edit7->text();
    f.part = Edit8->text();
    f.issued = RadioButton2->isChecked();
    return f;
}

MechanicQueryFilter TF_wx_cx::mechanicFilter() const
{
    MechanicQueryFilter f;
    f.from = dates4->from();
    f.to = dates4->to();
    f.mechanic = chosen(ComboBox7);
    return f;
}

VehicleQueryFilter TF_wx_cx::vehicleFilter() const
{
    VehicleQueryFilter f;
    f.from = dates5->from();
    f.to = dates5->to();
    f.plate = Edit9->text();
    // A combo without a current entry has index -1, which max() turns into 0, the state All. The
    // cast depends on combo and enum having the same order.
    f.state = VehicleState(std::max(0, ComboBox8->currentIndex()));
    return f;
}

// tab counts from 0, as currentPage() does. Any index outside 0 to 3 gives the vehicle grid, so a
// caller that needs an order must check the tab first, as reverseSettle() does.
grid::DataGrid* TF_wx_cx::tabGrid(int tab) const
{
    switch (tab) {
    case 0: return DBGridEh1;
    case 1: return DBGridEh2;
    case 2: return DBGridEh3;
    case 3: return DBGridEh4;
    default: return DBGridEh5;
    }
}

// Sets the view and reverse buttons by the shown tab: on for tabs 0 and 1, on for tab 2 while it
// lists settled parts, off for tabs 3 and 4. It must run after every change of tab or of the parts
// mode.
void TF_wx_cx::updateTools()
{
    const int tab = currentPage();
    // The issued-parts mode lists parts-issue sheets: no order to view or reverse.
    const bool orders = tab < 2 || (tab == 2 && !RadioButton2->isChecked());
    SpeedButton3->setEnabled(orders);
    SpeedButton4->setEnabled(orders);
    // A menu belongs to its own grid, so its actions do not depend on the shown tab. Only those of
    // the parts grid change, with RadioButton2.
    for (grid::DataGrid* g : {DBGridEh1, DBGridEh2, DBGridEh3})
        for (QAction* a : g->popupMenu()->actions())
            if (a->objectName() == QStringLiteral("ViewItem") || a->objectName() == QStringLiteral("ReverseItem"))
                a->setEnabled(g != DBGridEh3 || !RadioButton2->isChecked());
}

// Fills both detail grids for the current order, with one read for the part lines and one for the
// labour lines. It runs on each change of the current row and once after tab 1 has been read.
void TF_wx_cx::showDetail()
{
    if (m_loadingOrders)
        return;
    const QString id = DBGridEh1->currentValue(QStringLiteral("id")).toString();
    // The lambdas hold id by reference, and id ends with this method, so they may be called during
    // showCurrentDetail() but not kept for later.
    reports::showCurrentDetail(DBGridEh1, QStringLiteral("id"), Label9, DBGridEh6, DM()->ADOConnection1(),
                               [&id] { return repairOrderParts(id); });
    reports::showCurrentDetail(DBGridEh1, QStringLiteral("id"), Label9, DBGridEh7, DM()->ADOConnection1(),
                               [&id] { return repairOrderLabour(id); });
}

// Fills the combos once in the window's life, at the first query. Later calls return at once, so
// an employee or model added meanwhile appears when the window is opened again.
void TF_wx_cx::readLists()
{
    if (m_listsRead)
        return;
    // The models are every header's distinct CType: a scan of the headers, read off the
    // interface thread under the page's read (first: a read that outlasts the reader's short
    // wait lets the interface thread go on, where the page's short reads hold it in turn).
    const Lists lists = grid::readAway<Lists>(DM()->ADOConnection1(), [](const QSqlDatabase& db) {
        // Uses the connection passed in and not that of DM(), because Qt allows a database
        // connection to be used only in the thread it belongs to. The three lists go in by
        // position: staff, mechanics, models.
        return Lists{employeeList(db, false), employeeList(db, true), modelList(db)};
    });
    // Set only after the read has succeeded: if it throws, the flag stays false and the next query
    // tries again. Set before the combos are filled, it also keeps the entries from being added
    // twice.
    m_listsRead = true;
    // Appended under the first entry, which stays chosen: no choice changes, no query runs.
    for (QComboBox* box : {ComboBox1, ComboBox5})
        box->addItems(lists.staff.mid(1));
    // mid(1) drops the list's own first entry, which the combo already shows: a list of the all
    // entry, A and B adds A and B.
    for (QComboBox* box : {ComboBox3, ComboBox7})
        box->addItems(lists.mechanics.mid(1));
    for (QComboBox* box : {ComboBox2, ComboBox4, ComboBox6})
        box->addItems(lists.models.mid(1));
}

// Reverses the settlement of the current row's order: state of the button, right, current row,
// confirmation in the dialog, then the ledger. Each step that fails ends the method before
// anything is written.
void TF_wx_cx::reverseSettle()
{
    const int tab = currentPage();
    if (!SpeedButton4->isEnabled() || tab > 2)
        return;
    if (!rights::check(rights::U_Wx, 13, this))
        return;
    grid::DataGrid* g = tabGrid(tab);
    if (!reports::hasCurrentRow(g))
        return;
    // The number is taken once, before the dialog opens, so the order the user confirms is the one
    // that is reversed.
    const QString id = g->currentValue(QStringLiteral("id")).toString();
    TF_wx_fjz dialog(this);
    // The customer's field differs by grid: the orders of tab 0 have C_Name, the labour and part
    // lines DW_Name.
    dialog.fill(id, g->currentValue(QStringLiteral("Date_Time")).toString(),
                g->currentValue(tab == 0 ? QStringLiteral("C_Name") : QStringLiteral("DW_Name")).toString());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The wait cursor lives inside the try block, so it is gone before either handler shows its
    // message. The notification follows the reversal and is skipped when that throws.
    try {
        WaitCursor wait;
        repair::reverseSettle(DM()->ledgerContext(), id);
        DM()->notifyDocumentReversed(id);
    } catch (const reversal::Refused& refused) {
        msg::info(refused.text(), msg::kInfoCaption, this);
        return;
    } catch (const std::exception& e) {
        msg::show({msg::kSaveFailedCaption, errorText(e), QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok}, this);
        return;
    }
    // Reached only after a successful reversal, since both handlers return. The grid would
    // otherwise go on listing the order as it was.
    refresh();
}

// Gives the dates of the shown tab's last query and not those in its date bar, so that a jump
// covers the period of the rows the user sees, even if the bar was changed afterwards.
std::pair<QDate, QDate> TF_wx_cx::shownRange() const
{
    const Filters f = lastQuery<Filters>();
    switch (currentPage()) {
    case 1:
        return {f.labour.from, f.labour.to};
    case 2:
        return {f.parts.from, f.parts.to};
    case 3:
        return {f.mechanics.from, f.mechanics.to};
    case 4:
        return {f.vehicles.from, f.vehicles.to};
    default:
        return {f.orders.from, f.orders.to};
    }
}

// Shows the labour lines of the row's order on tab 2. Setting the text of Edit4 runs no query,
// because only Enter in the box does; showQueried() at the end does the reading.
void TF_wx_cx::jumpToLabour(grid::DataGrid* from)
{
    if (!reports::hasCurrentRow(from))
        return;
    Edit4->setText(from->currentValue(QStringLiteral("id")).toString());
    // Must come before showQueried(), because shownRange() goes by the current page and has to see
    // the tab the jump starts from.
    const auto [first, last] = shownRange();
    dates2->setRange(first, last);
    showQueried(1);
}

// The counterpart of jumpToLabour() for tab 3: the number goes to Edit7 and the period to dates3,
// and page index 2 is then shown and queried.
void TF_wx_cx::jumpToParts(grid::DataGrid* from)
{
    if (!reports::hasCurrentRow(from))
        return;
    Edit7->setText(from->currentValue(QStringLiteral("id")).toString());
    const auto [first, last] = shownRange();
    dates3->setRange(first, last);
    showQueried(2);
}

// Carries the mechanic and the period from tab 4 to tab 2. No order number is set, since a row
// here stands for many orders.
void TF_wx_cx::jumpToMechanic()
{
    if (!reports::hasCurrentRow(DBGridEh4))
        return;
    const auto [first, last] = shownRange();
    dates2->setRange(first, last);
    const QSignalBlocker quiet(ComboBox3); // one query, by the jump
    // findText() gives -1 for a name the combo lacks, for instance an employee no longer in
    // service. max() turns that into entry 0, which stands for all mechanics.
    const int at = ComboBox3->findText(DBGridEh4->currentValue(QStringLiteral("Personnel_Name_wx")).toString());
    ComboBox3->setCurrentIndex(std::max(0, at));
    showQueried(1);
}

void TF_wx_cx::showEvent(QShowEvent* event)
{
    QueryWindow::showEvent(event);
    // The delay of 0 puts the focus off until control returns to the event loop, after the show
    // event has been handled. Edit1 as context object cancels the call if the box is destroyed
    // first, and the test leaves the focus alone when another tab is in front.
    QTimer::singleShot(0, Edit1, [this] {
        if (PageControl1->currentIndex() == 0)
            Edit1->setFocus();
    });
}
