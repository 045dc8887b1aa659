/*
 * Builds the customer accounts window on a shared base, settle::AccountsWindow, and supplies what
 * is specific to customers. windowSide() hands the base the statement builders, captions and
 * dialogs; the constructor then creates the pages and the query bar, whose widgets are partly
 * inherited members. filter() turns the state of the controls, plus the type codes kept in
 * m_types, into the AccountsFilter that the statement builders take. chooseType() is where m_types
 * changes, and it queries again afterwards. viewDocument() picks the grid whose current row names
 * the document to print.
 */
#include "sales/receipt/CustomerAccountsWindow.h"

#include "core/CategoryTree.h"
#include "core/TreeList.h"
#include "core/DataModule.h"
#include "core/RightSlots.h"
#include "docservices/reports/CounterpartLookup.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"
#include "sales/receipt/ReceiptForms.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace formkit;
using grid::Column;
using settle::moneyColumn;

namespace {

// Serves both as the initial text of the type box and as the caption chooseType() compares with
// the chosen node. A node with this caption lifts the type filter, so the text must stay equal to
// the one in the tree.
const QString kAllCustomers = QStringLiteral("所有客户");

// Field names follow the aliases of documentLedger(). Its qk keeps its sign, so there is no
// separate column for money paid ahead: a document overpaid by 20 shows -20 here, while the detail
// grid on the first page shows 0 owed and 20 prepaid.
QList<Column> ledgerColumns()
{
    return {Column(QStringLiteral("id"), QStringLiteral("单据号")).withWidth(140).footerLabel(QStringLiteral("记录数：")),
            settle::dateTimeColumn(),
            Column(QStringLiteral("Sm"), QStringLiteral("单据说明")).withWidth(240),
            Column(QStringLiteral("Personnel_Name"), QStringLiteral("经办人")).withWidth(70),
            moneyColumn("YS_je", "应收金额"), moneyColumn("SS_je", "实收金额"), moneyColumn("YH_je", "优惠金额"),
            moneyColumn("yfk_je", "预付款扣除"), moneyColumn("qk", "欠款金额"),
            Column(QStringLiteral("HK_Date_Time"), QStringLiteral("还款日期")).withWidth(90),
            Column(QStringLiteral("BZ"), QStringLiteral("备注")).withWidth(120)};
}

// "所有单据" rereads every page; the summary detail names the period.
settle::WindowSide windowSide()
{
    // The values are matched by position, so their order must follow the members of WindowSide.
    // Each document caption carries its own Dj_zt because the display order differs from the
    // numbering: repair order 4 comes before receipt 3. The default kind of documentLedger() is
    // lost through a pointer, so the caller has to pass one.
    return {QStringLiteral("F_SK"), QStringLiteral("收"), rights::U_Sale, QStringLiteral("C_id"), QStringLiteral("C_Name"), QStringLiteral("mc"),
            QStringLiteral("N_skgc"),
            QStringList{QStringLiteral("应收款统计"), QStringLiteral("应收应付明细"), QStringLiteral("应收单明细"), QStringLiteral("应收款对账表")},
            QStringList{QStringLiteral("查看应收实收明细"), QStringLiteral("查看应收单明细")},
            {{QStringLiteral("所有单据"), 0}, {QStringLiteral("销售单"), 1}, {QStringLiteral("退货单"), 2}, {QStringLiteral("维修单"), 4},
             {QStringLiteral("收款单"), 3}},
            {&receipt::customerSummary, &receipt::customerDocuments, &receipt::documentLedger, &receipt::documentList,
             &receipt::reconciliationLines, &receipt::documentLines, &receipt::customerSearch},
            true, true, [](QWidget* parent) { return new TF_SK_SKD(parent); }, [](QWidget* parent) { return new TF_SK_Procedure(parent); }};
}

} // namespace

TF_SK::TF_SK(QWidget* parent) : settle::AccountsWindow(windowSide(), parent)
{

    AdvEditBtn2 = edit(this, QStringLiteral("AdvEditBtn2"));
    AdvEditBtn2->setText(kAllCustomers);
    // Read-only, so the text changes through chooseType() and not by typing, which would leave it
    // out of step with m_types. At the start m_types is empty, which matches the caption for all
    // customers.
    AdvEditBtn2->setReadOnly(true);
    AdvEditBtn2Button = toolButton(this, QStringLiteral("AdvEditBtn2Button"), QStringLiteral("…"));
    // The customer box and its drop-down.
    reports::LookupSide customers = reports::LookupSide::customer(reports::LookupSide::CustomerSearch::Plate);
    customers.hint = QStringLiteral("可以输入客户编号、名称、简码或车牌号查询");
    customers.columns = {Column(QStringLiteral("id"), QStringLiteral("编号")).withWidth(80),
                         Column(QStringLiteral("mc"), QStringLiteral("名称")).withWidth(160),
                         Column(QStringLiteral("dh"), QStringLiteral("联系电话")).withWidth(100),
                         Column(QStringLiteral("dz"), QStringLiteral("联系地址")).withWidth(180)};
    reports::CounterpartLookup* customerBox = counterpartBox(customers, QStringLiteral("AdvEditBtn1"));
    AdvEditBtn1 = customerBox->box();
    AdvEditBtn1Button = customerBox->button();
    AdvEditBtn2->setMinimumWidth(100);
    AdvEditBtn1->setMinimumWidth(150);
    // 1 "应收款统计"
    auto* page1 = new QWidget(PageControl1);
    page1->setObjectName(QStringLiteral("TabSheet1"));
    CheckBox1 = check(page1, QStringLiteral("CheckBox1"), QStringLiteral("显示所有账务"));
    // Keeps customers whose balance je, rounded to four places, is above zero. It does not lift
    // the date range; CheckBox1 does that.
    CheckBox2 = check(page1, QStringLiteral("CheckBox2"), QStringLiteral("显示所有欠款账务"));
    // Affects the ledger of all kinds, where it replaces the date range with the condition that
    // something is owed. documentLedger() ignores it for a single kind from 1 to 4, which stays
    // bound to the dates.
    CheckBox3 = check(page1, QStringLiteral("CheckBox3"), QStringLiteral("显示所有欠款单据"));
    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), page1);
    // The last column can be checked against the others: je = qk - t_yf + yfk. With documents
    // owing 100 and -30, 10 taken from prepayments and 5 held by receipts, qk is 100, t_yf is 30 +
    // 5 = 35 and je is 100 - 35 + 10 = 75.
    DBGridEh1->setColumns({Column(QStringLiteral("C_id"), QStringLiteral("客户编号")).withWidth(90).footerLabel(QStringLiteral("记录数：")),
                           Column(QStringLiteral("C_Name"), QStringLiteral("客户名称")).withWidth(180).footerCount(),
                           moneyColumn("YS", "应收金额"), moneyColumn("SS", "实收金额"), moneyColumn("YH", "优惠金额"),
                           moneyColumn("yfk", "预付款扣除"), moneyColumn("qk", "欠款金额"), moneyColumn("t_yf", "客户预付"),
                           moneyColumn("je", "应收余额")});
    Label5 = label(page1, QStringLiteral("Label5"), {});
    DBGridEh5 = new grid::DataGrid(QStringLiteral("DBGridEh5"), page1);
    // customerDocuments() splits the signed amount by its sign, so at most one of qk and yf is
    // non-zero in a row: 50 gives 50 and 0, -20 gives 0 and 20.
    DBGridEh5->setColumns({Column(QStringLiteral("id"), QStringLiteral("单据号")).withWidth(140).footerLabel(QStringLiteral("记录数：")),
                           settle::dateTimeColumn(),
                           Column(QStringLiteral("Sm"), QStringLiteral("单据说明")).withWidth(240),
                           Column(QStringLiteral("Personnel_Name"), QStringLiteral("经办人")).withWidth(70),
                           moneyColumn("YS_je", "应收金额"), moneyColumn("SS_je", "实收金额"), moneyColumn("YH_je", "优惠金额"),
                           moneyColumn("yfk_je", "预付款扣除"), moneyColumn("qk", "欠款金额"), moneyColumn("yf", "客户预付"),
                           Column(QStringLiteral("HK_Date_Time"), QStringLiteral("还款日期")).withWidth(90),
                           Column(QStringLiteral("BZ"), QStringLiteral("备注")).withWidth(120)});
    auto* v1 = new QVBoxLayout(page1);
    v1->addLayout(row({CheckBox1, CheckBox2, label(page1, QStringLiteral("Label3"),
                                                   QStringLiteral("显示所有账务是统计出客户所有的应收、实收、优惠、欠款金额，与查询条件中的日期无关。"
                                                                  "应收余额=欠款金额-客户预付+预付款扣除。"))},
                      {}));
    v1->addLayout(row({CheckBox3, label(page1, QStringLiteral("Label10"),
                                        QStringLiteral("显示所有欠款单据是统计出所有的有欠款的单据，与查询条件中的日期无关。"))},
                      {}));
    // The two grids share the spare height 3 to 2; the rows of check boxes and labels have no
    // stretch.
    v1->addWidget(DBGridEh1, 3);
    v1->addLayout(row({label(page1, QStringLiteral("Label4"), QStringLiteral("客户名称：")), Label5,
                       label(page1, QStringLiteral("Label11"), QStringLiteral("客户帐务明细"))}, {}));
    v1->addWidget(DBGridEh5, 2);
    // Has to be added before the ledger page, because viewDocument() recognises that page by tab
    // index 1.
    PageControl1->addTab(page1, QStringLiteral("应收款统计"));

    // 2 "应收实收明细账"
    ledgerPage(QStringLiteral("应收实收明细账"), ledgerColumns(),
               {Column(QStringLiteral("id"), QStringLiteral("单据号")).withWidth(140).footerLabel(QStringLiteral("记录数：")),
                settle::dateTimeColumn(),
                Column(QStringLiteral("DW_Name"), QStringLiteral("客户名称")).withWidth(150),
                Column(QStringLiteral("W_Name"), QStringLiteral("仓库名称")).withWidth(80),
                Column(QStringLiteral("P_ID"), QStringLiteral("配件编码")).withWidth(100),
                Column(QStringLiteral("P_Name"), QStringLiteral("配件名称")).withWidth(150),
                Column(QStringLiteral("P_Unit"), QStringLiteral("单位")).withWidth(50),
                Column(QStringLiteral("dj"), QStringLiteral("单价"), 2).withWidth(70),
                Column(QStringLiteral("dzl"), QStringLiteral("折扣率"), 2).withWidth(60),
                Column(QStringLiteral("sl"), QStringLiteral("销售数量"), 2).withWidth(70).footerSum(),
                moneyColumn("zje", "总金额"),
                Column(QStringLiteral("Ztsm"), QStringLiteral("备注")).withWidth(80)},
               [this](QWidget* page2) {
                   // Runs as a callback because its labels need the page as parent, which the
                   // constructor does not have itself. Label6 is read through this when the
                   // callback runs, so it must exist by then.
                   return row({label(page2, QStringLiteral("Label7"), QStringLiteral("单据号码：")), Label6,
                               label(page2, QStringLiteral("Label12"), QStringLiteral("该单据配件明细"))},
                              {});
               });

    // "ss" is the settled amount as documentList() names it; the ledger calls it SS_je.
    DBGridEh4 = gridPage(3, QStringLiteral("应收单明细"), QStringLiteral("DBGridEh4"),
                         settle::settledColumns(QStringLiteral("C_Name"), QStringLiteral("客户名称"), "ss"));
    DBGridEh3 = gridPage(4, QStringLiteral("应收款对账"), QStringLiteral("DBGridEh3"),
                         settle::reconciliationColumns(QStringLiteral("客户名称"), QStringLiteral("售价"), QStringLiteral("销售数量")));

    // The customer-type drop-down: a copy of the customer-type tree.
    Panel9 = new QFrame(this);
    Panel9->setObjectName(QStringLiteral("Panel9"));
    Panel9->setFrameShape(QFrame::Box);
    RzTreeView1 = categorytree::treeView(Panel9);
    DM()->LoadTree(RzTreeView1, categorytree::CategoryTable::Customer_Type);
    // An empty type table leaves no top-level item, and topLevelItem(0) would then be null.
    if (RzTreeView1->topLevelItemCount() > 0)
        RzTreeView1->topLevelItem(0)->setExpanded(true);
    Button3 = button(Panel9, QStringLiteral("Button3"), QStringLiteral("确定"));
    Button4 = button(Panel9, QStringLiteral("Button4"), QStringLiteral("取消"));
    auto* tv = new QVBoxLayout(Panel9);
    tv->addWidget(RzTreeView1, 1);
    tv->addLayout(buttonRow({Button3, Button4}));
    Panel9->resize(260, 300);
    // Without this the panel would appear together with the window, as child widgets do by
    // default.
    Panel9->hide();

    auto* v = new QVBoxLayout(this);
    v->addLayout(row({label(this, QStringLiteral("Label1"), QStringLiteral("查询日期：")), DateTimePicker1,
                      label(this, QStringLiteral("Label2"), QStringLiteral("至")), DateTimePicker2, SpeedButton1,
                      label(this, QStringLiteral("Label8"), QStringLiteral("经办人：")), AdvComboBox4,
                      BitBtn1, label(this, QStringLiteral("Label13"), QStringLiteral("客户类型：")), AdvEditBtn2, AdvEditBtn2Button,
                      customerBox},
                     {SpeedButton10, SpeedButton12, SpeedButton3, SpeedButton2, SpeedButton13}));
    v->addWidget(PageControl1, 1);

    // clicked fires on user action and not on setChecked(), so code can change these boxes without
    // starting a query.
    for (QCheckBox* c : {CheckBox2, CheckBox3})
        connect(c, &QCheckBox::clicked, this, &TF_SK::BitBtn1Click);
    enterMovesTo(AdvEditBtn2, AdvEditBtn1);
    connect(AdvEditBtn2Button, &QToolButton::clicked, this, [this] {
        // The panel is positioned in window coordinates, so the box's lower left corner is mapped
        // to the window first: a box 24 high at (300, 8) puts the panel at (300, 32). raise() then
        // brings it above the tab pages, which would otherwise cover it.
        Panel9->move(AdvEditBtn2->mapTo(this, QPoint(0, AdvEditBtn2->height())));
        Panel9->raise();
        Panel9->show();
        RzTreeView1->setFocus();
    });
    connect(Button3, &QPushButton::clicked, this, &TF_SK::chooseType);
    // Cancelling just hides the panel; m_types and the box text keep the previous choice, though
    // the tree's selection may have moved.
    connect(Button4, &QPushButton::clicked, Panel9, &QWidget::hide);
    connect(RzTreeView1, &QTreeWidget::itemDoubleClicked, this, &TF_SK::chooseType);
    connect(DBGridEh6->view(), &QTableView::doubleClicked, this, &TF_SK::SpeedButton3Click);
    // Kept last, so that the pages, controls and connections made above exist when the base
    // completes its setup.
    finish();
}

// Copies every control whether or not it applies; the statement builders decide what counts. With
// CheckBox1 ticked, for example, the dates are still filled in, but customerSummary() leaves them
// out. The controls are created in the constructor, so this must not be called before they exist.
receipt::AccountsFilter TF_SK::filter() const
{
    receipt::AccountsFilter f;
    f.from = DateTimePicker1->date();
    f.to = DateTimePicker2->date();
    // A name of blanks becomes empty, which means no restriction by name.
    f.counterpartName = AdvEditBtn1->text().trimmed();
    f.handler = handler();
    f.counterpartTypes = m_types;
    f.allAccounts = CheckBox1->isChecked();
    f.owingCounterparts = CheckBox2->isChecked();
    f.owingDocuments = CheckBox3->isChecked();
    return f;
}

void TF_SK::viewDocument(grid::DataGrid* g)
{
    // On the ledger page the line grid takes over when it has the focus and a current row; with no
    // row there, the grid passed in is used.
    if (PageControl1->currentIndex() == 1 && DBGridEh6->view()->hasFocus() && settle::hasCurrent(DBGridEh6))
        g = DBGridEh6;
    // Each document goes to the print of its own kind, read from its header.
    const QString no = g->currentValue(g == DBGridEh4 ? QStringLiteral("ID") : QStringLiteral("id")).toString();
    receipt::printDocument(no, this);
}

void TF_SK::chooseType()
{
    // Codes are appended below, so an earlier choice must go first. Left empty, the list means
    // every type.
    m_types.clear();
    if (QTreeWidgetItem* node = RzTreeView1->currentItem()) {
        AdvEditBtn2->setText(node->text(0));
        if (node->text(0) != kAllCustomers) {
            // The node's own code and every descendant's, bound as values.
            QList<QTreeWidgetItem*> todo{node};
            // Walks the subtree level by level. For A with children B and C, and D under B, the
            // queue runs A, then B C, then C D, then D, giving the codes of A, B, C, D. Each node
            // has one parent, so none is queued twice.
            while (!todo.isEmpty()) {
                QTreeWidgetItem* n = todo.takeFirst();
                m_types << categorytree::nodeData(n).Child_Num;
                for (int i = 0; i < n->childCount(); ++i)
                    todo << n->child(i);
            }
        }
    }
    Panel9->hide();
    // Must follow the rebuilding of m_types, since filter() copies that list.
    BitBtn1Click();
    AdvEditBtn1->setFocus();
}
