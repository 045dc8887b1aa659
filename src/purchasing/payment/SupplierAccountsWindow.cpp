#include "purchasing/payment/SupplierAccountsWindow.h"

#include "core/DataModule.h"
#include "core/Rights.h"
#include "customers/SmsService.h"
#include "platform/Db.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"
#include "purchasing/payment/DocumentPrint.h"
#include "purchasing/payment/PaymentForms.h"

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
#include <QVBoxLayout>
#include <algorithm>

using namespace formkit;
using grid::Column;

namespace {

const QString kSection = QStringLiteral("F_FK");
const QString kAllHandlers = QStringLiteral("所有员工");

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
            moneyColumn("YF_je", "应付金额"), moneyColumn("SF_je", "实付金额"), moneyColumn("YH_je", "优惠金额"), moneyColumn("qk", "欠款金额"),
            Column(QStringLiteral("BZ"), QStringLiteral("备注")).withWidth(120)};
}

void load(grid::DataGrid* g, const payment::SearchQuery& q)
{
    g->clearFilters();
    g->setQuery(DM()->ADOConnection1(), q.sql, q.args);
    if (g->rowCount() > 0)
        g->setCurrentRow(0);
}

bool hasCurrent(const grid::DataGrid* g) { return g->rowCount() > 0 && g->currentRow() >= 0; }

} // namespace

TF_FK::TF_FK(QWidget* parent) : QWidget(parent)
{
    setObjectName(kSection);
    setWindowTitle(QStringLiteral("付款账务"));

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
    AdvEditBtn2->setToolTip(QStringLiteral("可以输入供货商编号、名称、简码查询"));
    AdvEditBtn2Button = toolButton(this, QStringLiteral("AdvEditBtn2Button"), QStringLiteral(">"));
    BitBtn1 = button(this, QStringLiteral("BitBtn1"), QStringLiteral("查询"));
    SpeedButton10 = toolButton(this, QStringLiteral("SpeedButton10"), QStringLiteral("导出"));
    SpeedButton12 = toolButton(this, QStringLiteral("SpeedButton12"), QStringLiteral("打印"));
    SpeedButton13 = toolButton(this, QStringLiteral("SpeedButton13"), kExit);
    SpeedButton3 = toolButton(this, QStringLiteral("SpeedButton3"), QStringLiteral("查看单据"));
    SpeedButton2 = toolButton(this, QStringLiteral("SpeedButton2"), QStringLiteral("付款"));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // 1 "应付款统计"
    auto* page1 = new QWidget(PageControl1);
    page1->setObjectName(QStringLiteral("TabSheet1"));
    CheckBox1 = check(page1, QStringLiteral("CheckBox1"), QStringLiteral("显示所有账务"));
    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), page1);
    DBGridEh1->setColumns({Column(QStringLiteral("Provide_id"), QStringLiteral("供货商编号")).withWidth(90).footerLabel(QStringLiteral("记录数：")),
                           Column(QStringLiteral("Provide_Name"), QStringLiteral("供货商名称")).withWidth(180).footerCount(),
                           moneyColumn("YF", "应付金额"), moneyColumn("SF", "实付金额"), moneyColumn("YH", "优惠金额"), moneyColumn("qk", "欠款金额")});
    Label5 = label(page1, QStringLiteral("Label5"), {});
    DBGridEh5 = new grid::DataGrid(QStringLiteral("DBGridEh5"), page1);
    DBGridEh5->setColumns(ledgerColumns());
    auto* v1 = new QVBoxLayout(page1);
    v1->addLayout(row({CheckBox1, label(page1, QStringLiteral("Label3"),
                                        QStringLiteral("显示所有账务是统计出供货商所有的应付、实付、优惠、欠款金额，与查询条件中的日期、经办人无关。"))},
                      {}));
    v1->addWidget(DBGridEh1, 3);
    v1->addLayout(row({label(page1, QStringLiteral("Label4"), QStringLiteral("供货商帐务明细    供货商名称：")), Label5}, {}));
    v1->addWidget(DBGridEh5, 2);
    PageControl1->addTab(page1, QStringLiteral("应付款统计"));

    // 2 "应付实付款明细账"
    auto* page2 = new QWidget(PageControl1);
    page2->setObjectName(QStringLiteral("TabSheet2"));
    DBGridEh2 = new grid::DataGrid(QStringLiteral("DBGridEh2"), page2);
    DBGridEh2->setColumns(ledgerColumns());
    Label6 = label(page2, QStringLiteral("Label6"), {});
    DBGridEh6 = new grid::DataGrid(QStringLiteral("DBGridEh6"), page2);
    DBGridEh6->setColumns({Column(QStringLiteral("id"), QStringLiteral("单据号")).withWidth(140),
                           Column(QStringLiteral("Date_Time"), QStringLiteral("日期")).withWidth(130),
                           Column(QStringLiteral("DW_Name"), QStringLiteral("供货商名称")).withWidth(150),
                           Column(QStringLiteral("W_Name"), QStringLiteral("仓库名称")).withWidth(80),
                           Column(QStringLiteral("P_ID"), QStringLiteral("配件编码")).withWidth(100),
                           Column(QStringLiteral("P_Name"), QStringLiteral("配件名称")).withWidth(150),
                           Column(QStringLiteral("P_Unit"), QStringLiteral("单位")).withWidth(50),
                           Column(QStringLiteral("dj"), QStringLiteral("进价"), 2).withWidth(70),
                           Column(QStringLiteral("sl"), QStringLiteral("进货数量"), 2).withWidth(70).footerSum(),
                           moneyColumn("zje", "总金额")});
    auto* v2 = new QVBoxLayout(page2);
    v2->addWidget(DBGridEh2, 3);
    v2->addLayout(row({label(page2, QStringLiteral("Label7"), QStringLiteral("该单据配件明细    单据号码：")), Label6}, {}));
    v2->addWidget(DBGridEh6, 2);
    PageControl1->addTab(page2, QStringLiteral("应付实付款明细账"));

    // 3 "付款单明细"
    auto* page3 = new QWidget(PageControl1);
    page3->setObjectName(QStringLiteral("TabSheet3"));
    DBGridEh4 = new grid::DataGrid(QStringLiteral("DBGridEh4"), page3);
    DBGridEh4->setColumns({Column(QStringLiteral("ID"), QStringLiteral("单据号")).withWidth(140),
                           Column(QStringLiteral("Date_Time"), QStringLiteral("日期")).withWidth(130).footerCount(),
                           Column(QStringLiteral("Provide_Name"), QStringLiteral("供货商名称")).withWidth(180),
                           Column(QStringLiteral("Personnel_Name"), QStringLiteral("经办人")).withWidth(70),
                           moneyColumn("sf", "付款金额"), moneyColumn("yh", "优惠金额"),
                           Column(QStringLiteral("Settlement"), QStringLiteral("付款方式")).withWidth(80)});
    (new QVBoxLayout(page3))->addWidget(DBGridEh4);
    PageControl1->addTab(page3, QStringLiteral("付款单明细"));

    // 4 "应付款对账"
    auto* page4 = new QWidget(PageControl1);
    page4->setObjectName(QStringLiteral("TabSheet4"));
    DBGridEh3 = new grid::DataGrid(QStringLiteral("DBGridEh3"), page4);
    DBGridEh3->setColumns({Column(QStringLiteral("id"), QStringLiteral("单据号")).withWidth(140),
                           Column(QStringLiteral("Date_Time"), QStringLiteral("日期")).withWidth(130).footerCount(),
                           Column(QStringLiteral("DW_Name"), QStringLiteral("供货商名称")).withWidth(150),
                           Column(QStringLiteral("Ztsm"), QStringLiteral("单据类型")).withWidth(70),
                           Column(QStringLiteral("P_ID"), QStringLiteral("配件编码")).withWidth(100),
                           Column(QStringLiteral("P_Name"), QStringLiteral("配件名称")).withWidth(150),
                           Column(QStringLiteral("dj"), QStringLiteral("进价"), 2).withWidth(70),
                           Column(QStringLiteral("sl"), QStringLiteral("进货数量"), 2).withWidth(70).footerSum(),
                           moneyColumn("zje", "总金额"),
                           Column(QStringLiteral("Compare_ZW"), QStringLiteral("对账标记")).withWidth(60).asCheckBox()});
    (new QVBoxLayout(page4))->addWidget(DBGridEh3);
    PageControl1->addTab(page4, QStringLiteral("应付款对账"));

    for (grid::DataGrid* g : {DBGridEh1, DBGridEh2, DBGridEh4, DBGridEh3})
        g->setFilterRowVisible(true);

    // The supplier drop-down under the box.
    Panel8 = new QFrame(this);
    Panel8->setObjectName(QStringLiteral("Panel8"));
    Panel8->setFrameShape(QFrame::Box);
    DBGridEh7 = new grid::DataGrid(QStringLiteral("DBGridEh7"), Panel8);
    DBGridEh7->setColumns({Column(QStringLiteral("Provide_id"), QStringLiteral("供货商编号")).withWidth(80),
                           Column(QStringLiteral("Provide_Name"), QStringLiteral("供货商名称")).withWidth(160),
                           Column(QStringLiteral("Provide_Linkman"), QStringLiteral("联系人")).withWidth(70),
                           Column(QStringLiteral("Provide_Tel"), QStringLiteral("联系电话")).withWidth(100),
                           Column(QStringLiteral("Provide_Address"), QStringLiteral("联系地址")).withWidth(150),
                           Column(QStringLiteral("mr"), QStringLiteral("默认供货商")).withWidth(70).asCheckBox(),
                           Column(QStringLiteral("Provide_Stop"), QStringLiteral("是否禁用")).withWidth(60).asCheckBox(),
                           Column(QStringLiteral("Provide_BZ"), QStringLiteral("备注")).withWidth(120)});
    Button1 = button(Panel8, QStringLiteral("Button1"), QStringLiteral("选中"));
    Button2 = button(Panel8, QStringLiteral("Button2"), QStringLiteral("取消"));
    auto* pv = new QVBoxLayout(Panel8);
    pv->addWidget(DBGridEh7, 1);
    pv->addLayout(buttonRow({Button1, Button2}));
    Panel8->resize(640, 260);
    Panel8->hide();

    auto* v = new QVBoxLayout(this);
    v->addLayout(row({label(this, QStringLiteral("Label1"), QStringLiteral("查询日期：")), DateTimePicker1,
                      label(this, QStringLiteral("Label2"), QStringLiteral("至")), DateTimePicker2, SpeedButton1,
                      label(this, QStringLiteral("Label8"), QStringLiteral("经办人：")), AdvComboBox4,
                      label(this, QStringLiteral("Label9"), QStringLiteral("供货商名称：")), AdvEditBtn2, AdvEditBtn2Button, BitBtn1},
                     {SpeedButton10, SpeedButton12, SpeedButton3, SpeedButton2, SpeedButton13}));
    v->addWidget(PageControl1, 1);

    // Pop-up menus.
    const auto common = [this](grid::DataGrid* g) {
        QMenu* m = g->popupMenu();
        m->addAction(QStringLiteral("导    出"), this, &TF_FK::exportPage);
        m->addAction(QStringLiteral("打    印"), this, &TF_FK::printPage);
        return m;
    };
    QMenu* m1 = common(DBGridEh1);
    m1->addAction(QStringLiteral("查看单据"))->setEnabled(false);
    m1->addAction(QStringLiteral("查看应收账明细"), this, [this] { jumpToPage(1); });
    m1->addAction(QStringLiteral("查看付款单明细"), this, [this] { jumpToPage(2); });
    m_ledgerMenu = common(DBGridEh2);
    m_ledgerMenu->addAction(QStringLiteral("查看单据"), this, &TF_FK::SpeedButton3Click);
    QAction* history = m_ledgerMenu->addAction(QStringLiteral("付款过程"), this, &TF_FK::paymentHistory);
    history->setObjectName(QStringLiteral("N_fkgc"));
    QMenu* filterMenu = m_ledgerMenu->addMenu(QStringLiteral("单据过滤"));
    filterMenu->addAction(QStringLiteral("所有单据"), this, [this] { filterLedger(0); });
    filterMenu->addAction(QStringLiteral("进货单"), this, [this] { filterLedger(1); });
    filterMenu->addAction(QStringLiteral("退货单"), this, [this] { filterLedger(2); });
    filterMenu->addAction(QStringLiteral("付款单"), this, [this] { filterLedger(3); });
    connect(m_ledgerMenu, &QMenu::aboutToShow, this, [this, history] {
        history->setEnabled(hasCurrent(DBGridEh2) && DBGridEh2->currentValue(QStringLiteral("Dj_zt")).toInt() != 3);
    });
    common(DBGridEh4)->addAction(QStringLiteral("查看单据"), this, &TF_FK::SpeedButton3Click);
    common(DBGridEh3)->addAction(QStringLiteral("查看单据"), this, &TF_FK::SpeedButton3Click);

    connect(BitBtn1, &QPushButton::clicked, this, &TF_FK::BitBtn1Click);
    connect(CheckBox1, &QCheckBox::clicked, this, &TF_FK::BitBtn1Click);
    connect(AdvComboBox4, &QComboBox::activated, this, &TF_FK::BitBtn1Click);
    enterMovesTo(AdvComboBox4, AdvEditBtn2);
    connect(SpeedButton10, &QToolButton::clicked, this, &TF_FK::exportPage);
    connect(SpeedButton12, &QToolButton::clicked, this, &TF_FK::printPage);
    connect(SpeedButton13, &QToolButton::clicked, this, &QWidget::close);
    connect(SpeedButton3, &QToolButton::clicked, this, &TF_FK::SpeedButton3Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TF_FK::SpeedButton2Click);
    connect(AdvEditBtn2Button, &QToolButton::clicked, this, [this] { listSuppliers({}); });
    connect(Button1, &QPushButton::clicked, this, &TF_FK::chooseSupplier);
    connect(Button2, &QPushButton::clicked, Panel8, &QWidget::hide);
    connect(DBGridEh7->view(), &QTableView::doubleClicked, this, &TF_FK::chooseSupplier);
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, [this] { jumpToPage(1); });
    for (grid::DataGrid* g : {DBGridEh2, DBGridEh4})
        connect(g->view(), &QTableView::doubleClicked, this, &TF_FK::SpeedButton3Click);
    connect(DBGridEh3->view(), &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() == DBGridEh3->columnIndex(QStringLiteral("Compare_ZW")))
            toggleReconciled();
    });
    connect(DBGridEh3->view(), &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.column() != DBGridEh3->columnIndex(QStringLiteral("Compare_ZW")))
            SpeedButton3Click();
    });
    connect(DBGridEh1->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TF_FK::showSupplierDetail);
    connect(DBGridEh2->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TF_FK::showDocumentDetail);
    AdvEditBtn2->installEventFilter(this);
    DBGridEh7->view()->installEventFilter(this);

    for (grid::DataGrid* g : layoutGrids())
        g->restoreLayout(kSection);
    BitBtn1Click();
}

QList<grid::DataGrid*> TF_FK::layoutGrids() const { return {DBGridEh1, DBGridEh2, DBGridEh3, DBGridEh4, DBGridEh5, DBGridEh6}; }

payment::AccountsFilter TF_FK::filter() const
{
    return {DateTimePicker1->date(), DateTimePicker2->date(), AdvEditBtn2->text().trimmed(),
            AdvComboBox4->currentText() == kAllHandlers ? QString() : AdvComboBox4->currentText(), CheckBox1->isChecked()};
}

void TF_FK::BitBtn1Click()
{
    WaitCursor wait;
    const payment::AccountsFilter f = filter();
    load(DBGridEh1, payment::supplierSummary(f));
    load(DBGridEh2, payment::documentLedger(f));
    load(DBGridEh4, payment::paymentDocuments(f));
    load(DBGridEh3, payment::reconciliationLines(f));
    showSupplierDetail();
    showDocumentDetail();
}

void TF_FK::quickPeriod(const QString& which)
{
    const auto [from, to] = customers::logRange(customers::logRangeNamed(which), QDate::currentDate());
    DateTimePicker1->setDate(from);
    DateTimePicker2->setDate(to);
    BitBtn1Click();
}

void TF_FK::filterLedger(int kind)
{
    WaitCursor wait;
    load(DBGridEh2, payment::documentLedger(filter(), kind));
    showDocumentDetail();
}

void TF_FK::showSupplierDetail()
{
    if (!hasCurrent(DBGridEh1)) {
        Label5->clear();
        const payment::SearchQuery none = payment::supplierDocuments(filter(), {});
        DBGridEh5->setQuery(DM()->ADOConnection1(), none.sql, none.args);
        return;
    }
    WaitCursor wait;
    Label5->setText(DBGridEh1->currentValue(QStringLiteral("Provide_Name")).toString());
    const payment::SearchQuery q = payment::supplierDocuments(filter(), DBGridEh1->currentValue(QStringLiteral("Provide_id")).toString());
    DBGridEh5->setQuery(DM()->ADOConnection1(), q.sql, q.args);
}

void TF_FK::showDocumentDetail()
{
    const bool lines = hasCurrent(DBGridEh2) && DBGridEh2->currentValue(QStringLiteral("Dj_zt")).toInt() != 3;
    Label6->setText(hasCurrent(DBGridEh2) ? DBGridEh2->currentValue(QStringLiteral("id")).toString() : QString());
    if (!lines) {
        const payment::SearchQuery none = payment::documentLines({});
        DBGridEh6->setQuery(DM()->ADOConnection1(), none.sql, none.args);
        return;
    }
    WaitCursor wait;
    const payment::SearchQuery q = payment::documentLines(DBGridEh2->currentValue(QStringLiteral("id")).toString());
    DBGridEh6->setQuery(DM()->ADOConnection1(), q.sql, q.args);
}

void TF_FK::jumpToPage(int page)
{
    if (!hasCurrent(DBGridEh1))
        return;
    AdvEditBtn2->setText(DBGridEh1->currentValue(QStringLiteral("Provide_Name")).toString());
    PageControl1->setCurrentIndex(page);
    BitBtn1Click();
}

grid::DataGrid* TF_FK::activeGrid() const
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

void TF_FK::SpeedButton3Click()
{
    grid::DataGrid* g = activeGrid();
    if (g == DBGridEh1 || !hasCurrent(g))
        return;
    if (g == DBGridEh3) {
        const int zt = g->currentValue(QStringLiteral("Zt")).toInt();
        payment::printDocument(zt == 2 ? 1 : zt == 3 ? 2 : 0, g->currentValue(QStringLiteral("id")).toString(), this);
        return;
    }
    const QString no = g->currentValue(g == DBGridEh4 ? QStringLiteral("ID") : QStringLiteral("id")).toString();
    payment::printDocument(g->currentValue(QStringLiteral("Dj_zt")).toInt(), no, this);
}

void TF_FK::SpeedButton2Click()
{
    if (!rights::check(rights::U_Purchase, 7, this))
        return;
    grid::DataGrid* g = activeGrid();
    if (!hasCurrent(g))
        return;
    const QString supplier = g->currentValue(g == DBGridEh3 ? QStringLiteral("DW_ID") : QStringLiteral("Provide_id")).toString();
    TF_FK_FKD dialog(this);
    dialog.setSupplier(supplier);
    if (dialog.exec() == QDialog::Accepted)
        BitBtn1Click();
}

void TF_FK::paymentHistory()
{
    if (!hasCurrent(DBGridEh2) || DBGridEh2->currentValue(QStringLiteral("Dj_zt")).toInt() == 3)
        return;
    TF_FK_Procedure dialog(this);
    dialog.setDocument(DBGridEh2->currentValue(QStringLiteral("id")).toString());
    dialog.exec();
}

void TF_FK::readReconciliation(qint64 keepId)
{
    load(DBGridEh3, payment::reconciliationLines(filter()));
    for (int r = 0; r < DBGridEh3->rowCount(); ++r)
        if (DBGridEh3->value(r, QStringLiteral("Auto_ID")).toLongLong() == keepId) {
            DBGridEh3->setCurrentRow(r);
            return;
        }
}

void TF_FK::toggleReconciled()
{
    if (!hasCurrent(DBGridEh3))
        return;
    WaitCursor wait;
    const qint64 id = DBGridEh3->currentValue(QStringLiteral("Auto_ID")).toLongLong();
    payment::setReconciled(DM()->ADOConnection1(), id, DBGridEh3->currentValue(QStringLiteral("Compare_ZW")).toInt() == 0);
    readReconciliation(id);
}

void TF_FK::exportPage() { activeGrid()->exportInteractive(); }

void TF_FK::printPage()
{
    static const QStringList titles{QStringLiteral("应付款统计"), QStringLiteral("应付款明细"), QStringLiteral("付款单明细"),
                                    QStringLiteral("应付款对账表")};
    activeGrid()->printPreview({titles.value(PageControl1->currentIndex())});
}

void TF_FK::listSuppliers(const QString& text)
{
    const payment::SearchQuery q = payment::supplierSearch(text);
    DBGridEh7->setQuery(DM()->ADOConnection1(), q.sql, q.args);
    if (DBGridEh7->rowCount() > 0)
        DBGridEh7->setCurrentRow(0);
    Panel8->move(AdvEditBtn2->mapTo(this, QPoint(0, AdvEditBtn2->height())));
    Panel8->raise();
    Panel8->show();
}

void TF_FK::supplierEnter()
{
    const QString text = AdvEditBtn2->text().trimmed();
    if (!Panel8->isVisible() && text.isEmpty()) {
        BitBtn1Click();
        return;
    }
    const payment::SearchQuery q = payment::supplierSearch(text);
    DBGridEh7->setQuery(DM()->ADOConnection1(), q.sql, q.args);
    if (DBGridEh7->rowCount() > 0)
        DBGridEh7->setCurrentRow(0);
    if (DBGridEh7->rowCount() == 1) {
        chooseSupplier();
        return;
    }
    if (Panel8->isVisible()) {
        if (DBGridEh7->rowCount() > 1)
            DBGridEh7->view()->setFocus();
        return;
    }
    listSuppliers(text);
}

void TF_FK::chooseSupplier()
{
    if (!hasCurrent(DBGridEh7))
        return;
    AdvEditBtn2->setText(DBGridEh7->currentValue(QStringLiteral("Provide_Name")).toString());
    Panel8->hide();
    BitBtn1Click();
    AdvEditBtn2->setFocus();
}

bool TF_FK::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == AdvEditBtn2) {
        if (enter) {
            supplierEnter();
            return true;
        }
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && Panel8->isVisible() && DBGridEh7->rowCount() > 0) {
            const int r = std::clamp(DBGridEh7->currentRow() + (key == Qt::Key_Up ? -1 : 1), 0, DBGridEh7->rowCount() - 1);
            DBGridEh7->setCurrentRow(r);
            return true;
        }
    } else if (watched == DBGridEh7->view() && enter) {
        chooseSupplier();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TF_FK::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TF_FK::closeEvent(QCloseEvent* event)
{
    try {
        for (grid::DataGrid* g : layoutGrids())
            g->saveLayout(kSection);
    } catch (const std::exception&) {
        // a layout that cannot be written does not keep the window open
    }
    QWidget::closeEvent(event);
}
