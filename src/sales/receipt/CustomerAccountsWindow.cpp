#include "sales/receipt/CustomerAccountsWindow.h"

#include "core/CategoryTree.h"
#include "core/DataModule.h"
#include "core/Rights.h"
#include "customers/SmsService.h"
#include "platform/Db.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"
#include "sales/receipt/ReceiptForms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

using namespace formkit;
using grid::Column;

namespace {

const QString kSection = QStringLiteral("F_SK");
const QString kAllHandlers = QStringLiteral("所有员工");
const QString kAllCustomers = QStringLiteral("所有客户");

Column moneyColumn(const char* field, const char* title)
{
    return Column(QString::fromUtf8(field), QString::fromUtf8(title), 2).withWidth(80).footerSum();
}

QList<Column> ledgerColumns()
{
    return {Column(QStringLiteral("id"), QStringLiteral("单据号")).withWidth(140),
            Column(QStringLiteral("Date_Time"), QStringLiteral("日期")).withWidth(130).footerCount(),
            Column(QStringLiteral("Sm"), QStringLiteral("单据说明")).withWidth(240),
            Column(QStringLiteral("Personnel_Name"), QStringLiteral("经办人")).withWidth(70),
            moneyColumn("YS_je", "应收金额"), moneyColumn("SS_je", "实收金额"), moneyColumn("YH_je", "优惠金额"),
            moneyColumn("yfk_je", "预付款扣除"), moneyColumn("qk", "欠款金额"),
            Column(QStringLiteral("HK_Date_Time"), QStringLiteral("还款日期")).withWidth(90),
            Column(QStringLiteral("BZ"), QStringLiteral("备注")).withWidth(120)};
}

void load(grid::DataGrid* g, const receipt::SearchQuery& q)
{
    g->clearFilters();
    g->setQuery(DM()->ADOConnection1(), q.sql, q.args);
    if (g->rowCount() > 0)
        g->setCurrentRow(0);
}

bool hasCurrent(const grid::DataGrid* g) { return g->rowCount() > 0 && g->currentRow() >= 0; }

} // namespace

TF_SK::TF_SK(QWidget* parent) : QWidget(parent)
{
    setObjectName(kSection);
    setWindowTitle(QStringLiteral("收款账务"));

    DateTimePicker1 = dateEdit(this, QStringLiteral("DateTimePicker1"));
    DateTimePicker2 = dateEdit(this, QStringLiteral("DateTimePicker2"));
    SpeedButton1 = toolButton(this, QStringLiteral("SpeedButton1"), QStringLiteral("…"));
    SpeedButton1->setToolTip(QStringLiteral("更多查询"));
    SpeedButton1->setPopupMode(QToolButton::InstantPopup);
    auto* periods = new QMenu(SpeedButton1);
    for (const QString& p : {QStringLiteral("今天"), QStringLiteral("昨天"), QStringLiteral("本周"), QStringLiteral("本月"),
                             QStringLiteral("本年"), QStringLiteral("所有")})
        periods->addAction(p, this, [this, p] { quickPeriod(p); });
    SpeedButton1->setMenu(periods);
    AdvComboBox4 = combo(this, QStringLiteral("AdvComboBox4"));
    AdvComboBox4->addItem(kAllHandlers);
    {
        QSqlQuery q = db::exec(DM()->ADOConnection1(), QStringLiteral("select Personnel_Name from PersonnelBasic "
                                                                      "where coalesce(Personnel_Stop,0)=0 order by Personnel_id"));
        while (q.next())
            AdvComboBox4->addItem(q.value(0).toString());
    }
    AdvEditBtn2 = edit(this, QStringLiteral("AdvEditBtn2"));
    AdvEditBtn2->setText(kAllCustomers);
    AdvEditBtn2->setReadOnly(true);
    AdvEditBtn2Button = toolButton(this, QStringLiteral("AdvEditBtn2Button"), QStringLiteral("…"));
    AdvEditBtn1 = edit(this, QStringLiteral("AdvEditBtn1"));
    AdvEditBtn1->setToolTip(QStringLiteral("可以输入客户编号、名称、简码或车牌号查询"));
    AdvEditBtn1Button = toolButton(this, QStringLiteral("AdvEditBtn1Button"), QStringLiteral(">"));
    AdvEditBtn2->setMinimumWidth(100);
    AdvEditBtn1->setMinimumWidth(150);
    BitBtn1 = button(this, QStringLiteral("BitBtn1"), QStringLiteral("查询"));
    SpeedButton10 = toolButton(this, QStringLiteral("SpeedButton10"), QStringLiteral("导出"));
    SpeedButton12 = toolButton(this, QStringLiteral("SpeedButton12"), QStringLiteral("打印"));
    SpeedButton13 = toolButton(this, QStringLiteral("SpeedButton13"), kExit);
    SpeedButton3 = toolButton(this, QStringLiteral("SpeedButton3"), QStringLiteral("查看单据"));
    SpeedButton2 = toolButton(this, QStringLiteral("SpeedButton2"), QStringLiteral("收款"));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // 1 "应收款统计"
    auto* page1 = new QWidget(PageControl1);
    page1->setObjectName(QStringLiteral("TabSheet1"));
    CheckBox1 = check(page1, QStringLiteral("CheckBox1"), QStringLiteral("显示所有账务"));
    CheckBox2 = check(page1, QStringLiteral("CheckBox2"), QStringLiteral("显示所有欠款账务"));
    CheckBox3 = check(page1, QStringLiteral("CheckBox3"), QStringLiteral("显示所有欠款单据"));
    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), page1);
    DBGridEh1->setColumns({Column(QStringLiteral("C_id"), QStringLiteral("客户编号")).withWidth(90).footerLabel(QStringLiteral("记录数：")),
                           Column(QStringLiteral("C_Name"), QStringLiteral("客户名称")).withWidth(180).footerCount(),
                           moneyColumn("YS", "应收金额"), moneyColumn("SS", "实收金额"), moneyColumn("YH", "优惠金额"),
                           moneyColumn("yfk", "预付款扣除"), moneyColumn("qk", "欠款金额"), moneyColumn("t_yf", "客户预付"),
                           moneyColumn("je", "应收余额")});
    Label5 = label(page1, QStringLiteral("Label5"), {});
    DBGridEh5 = new grid::DataGrid(QStringLiteral("DBGridEh5"), page1);
    DBGridEh5->setColumns({Column(QStringLiteral("id"), QStringLiteral("单据号")).withWidth(140).footerLabel(QStringLiteral("记录数：")),
                           Column(QStringLiteral("Date_Time"), QStringLiteral("日期")).withWidth(130).footerCount(),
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
    v1->addWidget(DBGridEh1, 3);
    v1->addLayout(row({label(page1, QStringLiteral("Label4"), QStringLiteral("客户名称：")), Label5,
                       label(page1, QStringLiteral("Label11"), QStringLiteral("客户帐务明细"))}, {}));
    v1->addWidget(DBGridEh5, 2);
    PageControl1->addTab(page1, QStringLiteral("应收款统计"));

    // 2 "应收实收明细账"
    auto* page2 = new QWidget(PageControl1);
    page2->setObjectName(QStringLiteral("TabSheet2"));
    DBGridEh2 = new grid::DataGrid(QStringLiteral("DBGridEh2"), page2);
    DBGridEh2->setColumns(ledgerColumns());
    Label6 = label(page2, QStringLiteral("Label6"), {});
    DBGridEh6 = new grid::DataGrid(QStringLiteral("DBGridEh6"), page2);
    DBGridEh6->setColumns({Column(QStringLiteral("id"), QStringLiteral("单据号")).withWidth(140),
                           Column(QStringLiteral("Date_Time"), QStringLiteral("日期")).withWidth(130),
                           Column(QStringLiteral("DW_Name"), QStringLiteral("客户名称")).withWidth(150),
                           Column(QStringLiteral("W_Name"), QStringLiteral("仓库名称")).withWidth(80),
                           Column(QStringLiteral("P_ID"), QStringLiteral("配件编码")).withWidth(100),
                           Column(QStringLiteral("P_Name"), QStringLiteral("配件名称")).withWidth(150),
                           Column(QStringLiteral("P_Unit"), QStringLiteral("单位")).withWidth(50),
                           Column(QStringLiteral("dj"), QStringLiteral("单价"), 2).withWidth(70),
                           Column(QStringLiteral("dzl"), QStringLiteral("折扣率"), 2).withWidth(60),
                           Column(QStringLiteral("sl"), QStringLiteral("销售数量"), 2).withWidth(70).footerSum(),
                           moneyColumn("zje", "总金额"),
                           Column(QStringLiteral("Ztsm"), QStringLiteral("备注")).withWidth(80)});
    auto* v2 = new QVBoxLayout(page2);
    v2->addWidget(DBGridEh2, 3);
    v2->addLayout(row({label(page2, QStringLiteral("Label7"), QStringLiteral("单据号码：")), Label6,
                       label(page2, QStringLiteral("Label12"), QStringLiteral("该单据配件明细"))}, {}));
    v2->addWidget(DBGridEh6, 2);
    PageControl1->addTab(page2, QStringLiteral("应收实收明细账"));

    // 3 "应收单明细"
    auto* page3 = new QWidget(PageControl1);
    page3->setObjectName(QStringLiteral("TabSheet3"));
    DBGridEh4 = new grid::DataGrid(QStringLiteral("DBGridEh4"), page3);
    DBGridEh4->setColumns({Column(QStringLiteral("ID"), QStringLiteral("单据号")).withWidth(140),
                           Column(QStringLiteral("Date_Time"), QStringLiteral("日期")).withWidth(130).footerCount(),
                           Column(QStringLiteral("C_Name"), QStringLiteral("客户名称")).withWidth(180),
                           Column(QStringLiteral("Personnel_Name"), QStringLiteral("经办人")).withWidth(70),
                           moneyColumn("ss", "付款金额"), moneyColumn("yh", "优惠金额"),
                           Column(QStringLiteral("Settlement"), QStringLiteral("付款方式")).withWidth(80)});
    (new QVBoxLayout(page3))->addWidget(DBGridEh4);
    PageControl1->addTab(page3, QStringLiteral("应收单明细"));

    // 4 "应收款对账"
    auto* page4 = new QWidget(PageControl1);
    page4->setObjectName(QStringLiteral("TabSheet4"));
    DBGridEh3 = new grid::DataGrid(QStringLiteral("DBGridEh3"), page4);
    DBGridEh3->setColumns({Column(QStringLiteral("id"), QStringLiteral("单据号")).withWidth(140),
                           Column(QStringLiteral("Date_Time"), QStringLiteral("日期")).withWidth(130).footerCount(),
                           Column(QStringLiteral("DW_Name"), QStringLiteral("客户名称")).withWidth(150),
                           Column(QStringLiteral("Ztsm"), QStringLiteral("单据类型")).withWidth(70),
                           Column(QStringLiteral("P_ID"), QStringLiteral("配件编码")).withWidth(100),
                           Column(QStringLiteral("P_Name"), QStringLiteral("配件名称")).withWidth(150),
                           Column(QStringLiteral("dj"), QStringLiteral("售价"), 2).withWidth(70),
                           Column(QStringLiteral("sl"), QStringLiteral("销售数量"), 2).withWidth(70).footerSum(),
                           moneyColumn("zje", "总金额"),
                           Column(QStringLiteral("Compare_ZW"), QStringLiteral("对账标记")).withWidth(60).asCheckBox()});
    (new QVBoxLayout(page4))->addWidget(DBGridEh3);
    PageControl1->addTab(page4, QStringLiteral("应收款对账"));

    for (grid::DataGrid* g : {DBGridEh1, DBGridEh2, DBGridEh4, DBGridEh3})
        g->setFilterRowVisible(true);

    // The customer drop-down under the box.
    Panel8 = new QFrame(this);
    Panel8->setObjectName(QStringLiteral("Panel8"));
    Panel8->setFrameShape(QFrame::Box);
    DBGridEh7 = new grid::DataGrid(QStringLiteral("DBGridEh7"), Panel8);
    DBGridEh7->setColumns({Column(QStringLiteral("id"), QStringLiteral("编号")).withWidth(80),
                           Column(QStringLiteral("mc"), QStringLiteral("名称")).withWidth(160),
                           Column(QStringLiteral("dh"), QStringLiteral("联系电话")).withWidth(100),
                           Column(QStringLiteral("dz"), QStringLiteral("联系地址")).withWidth(180)});
    Button1 = button(Panel8, QStringLiteral("Button1"), QStringLiteral("选中"));
    Button2 = button(Panel8, QStringLiteral("Button2"), QStringLiteral("取消"));
    auto* pv = new QVBoxLayout(Panel8);
    pv->addWidget(DBGridEh7, 1);
    pv->addLayout(buttonRow({Button1, Button2}));
    Panel8->resize(560, 260);
    Panel8->hide();

    // The customer-type drop-down: a copy of the customer-type tree.
    Panel9 = new QFrame(this);
    Panel9->setObjectName(QStringLiteral("Panel9"));
    Panel9->setFrameShape(QFrame::Box);
    RzTreeView1 = new QTreeWidget(Panel9);
    RzTreeView1->setObjectName(QStringLiteral("RzTreeView1"));
    RzTreeView1->setHeaderHidden(true);
    DM()->LoadTree(RzTreeView1, QStringLiteral("select * from Customer_Type"));
    if (RzTreeView1->topLevelItemCount() > 0)
        RzTreeView1->topLevelItem(0)->setExpanded(true);
    Button3 = button(Panel9, QStringLiteral("Button3"), QStringLiteral("确定"));
    Button4 = button(Panel9, QStringLiteral("Button4"), QStringLiteral("取消"));
    auto* tv = new QVBoxLayout(Panel9);
    tv->addWidget(RzTreeView1, 1);
    tv->addLayout(buttonRow({Button3, Button4}));
    Panel9->resize(260, 300);
    Panel9->hide();

    auto* v = new QVBoxLayout(this);
    v->addLayout(row({label(this, QStringLiteral("Label1"), QStringLiteral("查询日期：")), DateTimePicker1,
                      label(this, QStringLiteral("Label2"), QStringLiteral("至")), DateTimePicker2, SpeedButton1,
                      label(this, QStringLiteral("Label8"), QStringLiteral("经办人：")), AdvComboBox4,
                      BitBtn1, label(this, QStringLiteral("Label13"), QStringLiteral("客户类型：")), AdvEditBtn2, AdvEditBtn2Button,
                      label(this, QStringLiteral("Label9"), QStringLiteral("客户名称：")), AdvEditBtn1, AdvEditBtn1Button},
                     {SpeedButton10, SpeedButton12, SpeedButton3, SpeedButton2, SpeedButton13}));
    v->addWidget(PageControl1, 1);

    // Pop-up menus.
    const auto common = [this](grid::DataGrid* g) {
        QMenu* m = g->popupMenu();
        m->addAction(QStringLiteral("导    出"), this, &TF_SK::exportPage);
        m->addAction(QStringLiteral("打    印"), this, &TF_SK::printPage);
        return m;
    };
    QMenu* m1 = common(DBGridEh1);
    m1->addAction(QStringLiteral("查看单据"))->setEnabled(false);
    m1->addAction(QStringLiteral("查看应收实收明细"), this, [this] { jumpToPage(1); });
    m1->addAction(QStringLiteral("查看应收单明细"), this, [this] { jumpToPage(2); });
    m_ledgerMenu = common(DBGridEh2);
    m_ledgerMenu->addAction(QStringLiteral("查看单据"), this, &TF_SK::SpeedButton3Click);
    QAction* history = m_ledgerMenu->addAction(QStringLiteral("收款过程"), this, &TF_SK::receiptHistory);
    history->setObjectName(QStringLiteral("N_skgc"));
    QMenu* filterMenu = m_ledgerMenu->addMenu(QStringLiteral("单据过滤"));
    filterMenu->addAction(QStringLiteral("所有单据"), this, [this] { filterLedger(0); });
    filterMenu->addAction(QStringLiteral("销售单"), this, [this] { filterLedger(1); });
    filterMenu->addAction(QStringLiteral("退货单"), this, [this] { filterLedger(2); });
    filterMenu->addAction(QStringLiteral("维修单"), this, [this] { filterLedger(4); });
    filterMenu->addAction(QStringLiteral("收款单"), this, [this] { filterLedger(3); });
    connect(m_ledgerMenu, &QMenu::aboutToShow, this, [this, history] {
        history->setEnabled(hasCurrent(DBGridEh2) && DBGridEh2->currentValue(QStringLiteral("Dj_zt")).toInt() != 3);
    });
    common(DBGridEh4)->addAction(QStringLiteral("查看单据"), this, &TF_SK::SpeedButton3Click);
    common(DBGridEh3)->addAction(QStringLiteral("查看单据"), this, &TF_SK::SpeedButton3Click);

    connect(BitBtn1, &QPushButton::clicked, this, &TF_SK::BitBtn1Click);
    for (QCheckBox* c : {CheckBox1, CheckBox2, CheckBox3})
        connect(c, &QCheckBox::clicked, this, &TF_SK::BitBtn1Click);
    connect(AdvComboBox4, &QComboBox::activated, this, &TF_SK::BitBtn1Click);
    enterMovesTo(AdvComboBox4, AdvEditBtn1);
    enterMovesTo(AdvEditBtn2, AdvEditBtn1);
    connect(SpeedButton10, &QToolButton::clicked, this, &TF_SK::exportPage);
    connect(SpeedButton12, &QToolButton::clicked, this, &TF_SK::printPage);
    connect(SpeedButton13, &QToolButton::clicked, this, &QWidget::close);
    connect(SpeedButton3, &QToolButton::clicked, this, &TF_SK::SpeedButton3Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TF_SK::SpeedButton2Click);
    connect(AdvEditBtn1Button, &QToolButton::clicked, this, [this] { listCustomers({}); });
    connect(Button1, &QPushButton::clicked, this, &TF_SK::chooseCustomer);
    connect(Button2, &QPushButton::clicked, Panel8, &QWidget::hide);
    connect(DBGridEh7->view(), &QTableView::doubleClicked, this, &TF_SK::chooseCustomer);
    connect(AdvEditBtn2Button, &QToolButton::clicked, this, [this] {
        Panel9->move(AdvEditBtn2->mapTo(this, QPoint(0, AdvEditBtn2->height())));
        Panel9->raise();
        Panel9->show();
        RzTreeView1->setFocus();
    });
    connect(Button3, &QPushButton::clicked, this, &TF_SK::chooseType);
    connect(Button4, &QPushButton::clicked, Panel9, &QWidget::hide);
    connect(RzTreeView1, &QTreeWidget::itemDoubleClicked, this, &TF_SK::chooseType);
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, [this] { jumpToPage(1); });
    for (grid::DataGrid* g : {DBGridEh2, DBGridEh4, DBGridEh6})
        connect(g->view(), &QTableView::doubleClicked, this, &TF_SK::SpeedButton3Click);
    connect(DBGridEh3->view(), &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == DBGridEh3->columnIndex(QStringLiteral("Compare_ZW")))
            toggleReconciled();
    });
    connect(DBGridEh3->view(), &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.column() != DBGridEh3->columnIndex(QStringLiteral("Compare_ZW")))
            SpeedButton3Click();
    });
    connect(DBGridEh1->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TF_SK::showCustomerDetail);
    connect(DBGridEh2->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TF_SK::showDocumentDetail);
    AdvEditBtn1->installEventFilter(this);
    DBGridEh7->view()->installEventFilter(this);

    for (grid::DataGrid* g : layoutGrids())
        g->restoreLayout(kSection);
    BitBtn1Click();
}

QList<grid::DataGrid*> TF_SK::layoutGrids() const { return {DBGridEh1, DBGridEh2, DBGridEh3, DBGridEh4, DBGridEh5, DBGridEh6}; }

receipt::AccountsFilter TF_SK::filter() const
{
    receipt::AccountsFilter f;
    f.from = DateTimePicker1->date();
    f.to = DateTimePicker2->date();
    f.customerName = AdvEditBtn1->text().trimmed();
    f.handler = AdvComboBox4->currentText() == kAllHandlers ? QString() : AdvComboBox4->currentText();
    f.customerTypes = m_types;
    f.allAccounts = CheckBox1->isChecked();
    f.owingCustomers = CheckBox2->isChecked();
    f.owingDocuments = CheckBox3->isChecked();
    return f;
}

void TF_SK::BitBtn1Click()
{
    WaitCursor wait;
    const receipt::AccountsFilter f = filter();
    load(DBGridEh1, receipt::customerSummary(f));
    load(DBGridEh2, receipt::documentLedger(f));
    load(DBGridEh4, receipt::documentList(f));
    load(DBGridEh3, receipt::reconciliationLines(f));
    showCustomerDetail();
    showDocumentDetail();
}

void TF_SK::quickPeriod(const QString& which)
{
    const auto [from, to] = customers::logRange(customers::logRangeNamed(which), QDate::currentDate());
    DateTimePicker1->setDate(from);
    DateTimePicker2->setDate(to);
    BitBtn1Click();
}

void TF_SK::filterLedger(int kind)
{
    if (kind == 0) {
        BitBtn1Click();
        return;
    }
    WaitCursor wait;
    load(DBGridEh2, receipt::documentLedger(filter(), kind));
    showDocumentDetail();
}

void TF_SK::showCustomerDetail()
{
    if (!hasCurrent(DBGridEh1)) {
        Label5->clear();
        const receipt::SearchQuery none = receipt::customerDocuments(filter(), {});
        DBGridEh5->setQuery(DM()->ADOConnection1(), none.sql, none.args);
        return;
    }
    WaitCursor wait;
    const receipt::AccountsFilter f = filter();
    Label5->setText(DBGridEh1->currentValue(QStringLiteral("C_Name")).toString() + QStringLiteral("  查询时间：")
                    + (f.allAccounts ? QStringLiteral("所有时间")
                                     : QLocale().toString(f.from, QLocale::ShortFormat) + QStringLiteral("至")
                                           + QLocale().toString(f.to, QLocale::ShortFormat)));
    const receipt::SearchQuery q = receipt::customerDocuments(f, DBGridEh1->currentValue(QStringLiteral("C_id")).toString());
    DBGridEh5->setQuery(DM()->ADOConnection1(), q.sql, q.args);
}

void TF_SK::showDocumentDetail()
{
    const bool lines = hasCurrent(DBGridEh2) && DBGridEh2->currentValue(QStringLiteral("Dj_zt")).toInt() != 3;
    Label6->setText(hasCurrent(DBGridEh2) ? DBGridEh2->currentValue(QStringLiteral("id")).toString() : QString());
    if (!lines) {
        const receipt::SearchQuery none = receipt::documentLines({});
        DBGridEh6->setQuery(DM()->ADOConnection1(), none.sql, none.args);
        return;
    }
    WaitCursor wait;
    const receipt::SearchQuery q = receipt::documentLines(DBGridEh2->currentValue(QStringLiteral("id")).toString());
    DBGridEh6->setQuery(DM()->ADOConnection1(), q.sql, q.args);
}

void TF_SK::jumpToPage(int page)
{
    if (!hasCurrent(DBGridEh1))
        return;
    AdvEditBtn1->setText(DBGridEh1->currentValue(QStringLiteral("C_Name")).toString());
    PageControl1->setCurrentIndex(page);
    BitBtn1Click();
}

grid::DataGrid* TF_SK::activeGrid() const
{
    switch (PageControl1->currentIndex()) {
    case 0:
        return DBGridEh1;
    case 1:
        return DBGridEh2;
    case 2:
        return DBGridEh4;
    default:
        return DBGridEh3;
    }
}

void TF_SK::SpeedButton3Click()
{
    grid::DataGrid* g = activeGrid();
    if (g == DBGridEh1 || !hasCurrent(g))
        return;
    if (PageControl1->currentIndex() == 1 && DBGridEh6->view()->hasFocus() && hasCurrent(DBGridEh6))
        g = DBGridEh6;
    // Each document goes to the print of its own kind, read from its header.
    const QString no = g->currentValue(g == DBGridEh4 ? QStringLiteral("ID") : QStringLiteral("id")).toString();
    receipt::printDocument(no, this);
}

void TF_SK::SpeedButton2Click()
{
    if (!rights::check(rights::U_Sale, 7, this))
        return;
    grid::DataGrid* g = activeGrid();
    if (!hasCurrent(g))
        return;
    const QString customer = g->currentValue(g == DBGridEh3 ? QStringLiteral("DW_ID") : QStringLiteral("C_id")).toString();
    TF_SK_SKD dialog(this);
    dialog.setCustomer(customer);
    if (dialog.exec() == QDialog::Accepted)
        BitBtn1Click();
}

void TF_SK::receiptHistory()
{
    if (!hasCurrent(DBGridEh2) || DBGridEh2->currentValue(QStringLiteral("Dj_zt")).toInt() == 3)
        return;
    TF_SK_Procedure dialog(this);
    dialog.setDocument(DBGridEh2->currentValue(QStringLiteral("id")).toString());
    dialog.exec();
}

void TF_SK::readReconciliation(qint64 keepId)
{
    load(DBGridEh3, receipt::reconciliationLines(filter()));
    for (int r = 0; r < DBGridEh3->rowCount(); ++r)
        if (DBGridEh3->value(r, QStringLiteral("Auto_ID")).toLongLong() == keepId) {
            DBGridEh3->setCurrentRow(r);
            return;
        }
}

void TF_SK::toggleReconciled()
{
    if (!hasCurrent(DBGridEh3))
        return;
    WaitCursor wait;
    const qint64 id = DBGridEh3->currentValue(QStringLiteral("Auto_ID")).toLongLong();
    receipt::setReconciled(DM()->ADOConnection1(), id, DBGridEh3->currentValue(QStringLiteral("Compare_ZW")).toInt() == 0);
    readReconciliation(id);
}

void TF_SK::exportPage() { activeGrid()->exportInteractive(); }

void TF_SK::printPage()
{
    static const QStringList titles{QStringLiteral("应收款统计"), QStringLiteral("应收应付明细"), QStringLiteral("应收单明细"),
                                    QStringLiteral("应收款对账表")};
    activeGrid()->printPreview({titles.value(PageControl1->currentIndex())});
}

void TF_SK::listCustomers(const QString& text)
{
    const receipt::SearchQuery q = receipt::customerSearch(text);
    DBGridEh7->setQuery(DM()->ADOConnection1(), q.sql, q.args);
    if (DBGridEh7->rowCount() > 0)
        DBGridEh7->setCurrentRow(0);
    Panel8->move(AdvEditBtn1->mapTo(this, QPoint(0, AdvEditBtn1->height())));
    Panel8->raise();
    Panel8->show();
}

void TF_SK::customerEnter()
{
    const QString text = AdvEditBtn1->text().trimmed();
    if (!Panel8->isVisible() && text.isEmpty()) {
        BitBtn1Click();
        return;
    }
    const receipt::SearchQuery q = receipt::customerSearch(text);
    DBGridEh7->setQuery(DM()->ADOConnection1(), q.sql, q.args);
    if (DBGridEh7->rowCount() > 0)
        DBGridEh7->setCurrentRow(0);
    if (DBGridEh7->rowCount() == 1) {
        chooseCustomer();
        return;
    }
    if (Panel8->isVisible()) {
        if (DBGridEh7->rowCount() > 1)
            DBGridEh7->view()->setFocus();
        return;
    }
    listCustomers(text);
}

void TF_SK::chooseCustomer()
{
    if (!hasCurrent(DBGridEh7))
        return;
    AdvEditBtn1->setText(DBGridEh7->currentValue(QStringLiteral("mc")).toString());
    Panel8->hide();
    BitBtn1Click();
    AdvEditBtn1->setFocus();
}

void TF_SK::chooseType()
{
    m_types.clear();
    if (QTreeWidgetItem* node = RzTreeView1->currentItem()) {
        AdvEditBtn2->setText(node->text(0));
        if (node->text(0) != kAllCustomers) {
            // The node's own code and every descendant's, bound as values.
            QList<QTreeWidgetItem*> todo{node};
            while (!todo.isEmpty()) {
                QTreeWidgetItem* n = todo.takeFirst();
                m_types << categorytree::nodeData(n).Child_Num;
                for (int i = 0; i < n->childCount(); ++i)
                    todo << n->child(i);
            }
        }
    }
    Panel9->hide();
    BitBtn1Click();
    AdvEditBtn1->setFocus();
}

bool TF_SK::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == AdvEditBtn1) {
        if (enter) {
            customerEnter();
            return true;
        }
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && Panel8->isVisible() && DBGridEh7->rowCount() > 0) {
            const int r = std::clamp(DBGridEh7->currentRow() + (key == Qt::Key_Up ? -1 : 1), 0, DBGridEh7->rowCount() - 1);
            DBGridEh7->setCurrentRow(r);
            return true;
        }
    } else if (watched == DBGridEh7->view() && enter) {
        chooseCustomer();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TF_SK::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TF_SK::closeEvent(QCloseEvent* event)
{
    try {
        for (grid::DataGrid* g : layoutGrids())
            g->saveLayout(kSection);
    } catch (const std::exception&) {
        // a layout that cannot be written does not keep the window open
    }
    QWidget::closeEvent(event);
}
