/*
 * Shows a dialog that searches parts, asks price and quantity for the picked one, and collects the
 * chosen lines for a goods document. A search fills the active list, picking a row copies it and
 * opens the quantity panel, and confirming adds a line and redraws the selection grid. Outbound
 * lines stay in memory in ClientDataSet1; the other kinds store them in the database under DocNo,
 * with m_stagedIds linking grid rows to stored rows. The caller's fields (DocNo, WareName,
 * customer or supplier) must be set before the steps that read them. Closing goes through done(),
 * which asks before chosen lines are dropped.
 */
#include "docservices/GoodsPickers.h"

#include "core/CategoryTree.h"
#include "core/TreeList.h"
#include "core/DataModule.h"
#include "core/LoginState.h"
#include "core/Rights.h"
#include "docservices/PricePicker.h"
#include "masterdata/PartForms.h"
#include "platform/Db.h"
#include "platform/MessageBox.h"
#include "platform/NumberText.h"

#include <QScreen>
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/DateColumns.h"
#include "platform/grid/FormLines.h"
#include "platform/widgets/FixedEdit.h"

#include <QApplication>
#include <QPointer>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using docservices::PartFilter;
using docservices::SearchQuery;
using docservices::SearchRows;
using money::Fixed4;
using money::Money;

namespace {

// Serves both as the starting text of the model box and as the text takeModel() compares with a
// tree node, so it has to match the tree's root caption for that node to mean no restriction.
const QString kAllModelsText = QStringLiteral("所有车型");
// A picked line whose price × rate × quantity the books cannot hold.
const QString kAmountTooLarge = QStringLiteral("金额超出范围，请重新输入！");
// Shown by save() when no line has been chosen.
const QString kNothingPicked = QStringLiteral("还没有选择配件，请先选择配件再保存！");
constexpr int kAddPartRight = 2;

grid::Column col(const char* field, const char* title, int decimals = -1)
{
    return grid::Column(QString::fromUtf8(field), QString::fromUtf8(title), decimals);
}

// Builds the columns of one upper list. Outbound shows trade and retail prices, the other kinds
// planned purchase prices; tab1 adds the date of the last sale or delivery. The field names must
// match those of the query activeQuery() picks for the same tab, because the models are filled by
// field name.
QList<grid::Column> listColumns(GoodsPicker::Kind kind, bool tab1)
{
    // Narrow boxes for short values so that the name is readable and the stock column stays in
    // view on a 1366-pixel screen.
    QList<grid::Column> c{col("P_ID", "配件编码").withWidth(100).footerLabel(QStringLiteral("记录数：")),
                          col("P_Name", "配件名称").withWidth(180).footerCount(), col("P_Unit", "单位").withWidth(45),
                          col("P_Type", "型号").withWidth(90), col("P_Brand", "品牌").withWidth(70),
                          col("cx", "适用车型").withWidth(150)};
    if (tab1)
        c << col("rq", kind == GoodsPicker::Kind::Outbound ? "最后销售日期" : "最后供货日期").withWidth(grid::dateTimeWidth());
    c << col("P_Import", "是否进口").withWidth(60).asCheckBox();
    if (kind == GoodsPicker::Kind::Outbound) {
        c << col("P_TradePrice1", "批发价格1", 2).withWidth(70) << col("P_TradePrice2", "批发价格2", 2).withWidth(70)
          << col("P_TradePrice3", "批发价格3", 2).withWidth(70) << col("P_RetailPrice", "零售价", 2).withWidth(70);
    } else {
        c << col("P_PurchasePrice1", "计划进价1", 2).withWidth(70) << col("P_PurchasePrice2", "计划进价2", 2).withWidth(70)
          << col("P_PurchasePrice3", "计划进价3", 2).withWidth(70);
    }
    // The purchase catalogue and the customer or supplier lists go without the stock column; for
    // Purchase, stock per warehouse appears in DBGridEh7 instead.
    const bool stockList = !tab1 && kind != GoodsPicker::Kind::Purchase;
    if (stockList)
        c << col("Part_SL", "库存数量", 3).withWidth(70);
    c << col("hjwz", "货架位置").withWidth(70);
    if (kind == GoodsPicker::Kind::Purchase && !tab1)
        c << col("P_Address", "产地") << col("P_P_Number", "每包数量") << col("P_Weight", "重量")
          << col("P_HandBook", "用户手册") << col("P_BeginPage", "页次") << col("P_EndPage", "序号")
          << col("P_StockUp", "库存上限") << col("P_StockDown", "库存下限") << col("P_BZ", "备注");
    return c;
}

// The codes of item and of every node below it.
void collectCodes(const QTreeWidgetItem* item, QStringList& out)
{
    // The node's own code goes in before its children's, so a node A with children B and C yields
    // A, B, C, and a leaf yields just its own code.
    out << categorytree::nodeData(item).Child_Num;
    for (int i = 0; i < item->childCount(); ++i)
        collectCodes(item->child(i), out);
}

// Puts caption and box into one widget, so that a single setVisible() on the result shows or hides
// both; build() relies on this for the discount rate.
QWidget* labelled(QWidget* parent, QLabel* caption, QWidget* box)
{
    auto* w = new QWidget(parent);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(caption);
    h->addWidget(box);
    return w;
}

// The selection's fields, in the order of its rows.
const QStringList kSelectionFields{QStringLiteral("p_id"), QStringLiteral("p_name"), QStringLiteral("P_Unit"),
                                   QStringLiteral("P_Import"), QStringLiteral("dj"),     QStringLiteral("dzl"),
                                   QStringLiteral("sl"),       QStringLiteral("zje"),    QStringLiteral("bz")};

} // namespace

// Builds the window for one kind of document. The kind is fixed here and decides the lists, the
// prices offered and where chosen lines are kept.
GoodsPicker::GoodsPicker(Kind kind, QWidget* parent) : QDialog(parent), m_kind(kind)
{
    // Set before build(), because formName() returns this name and build() already restores grid
    // layouts under it. Each kind has its own name and thereby its own saved layouts.
    setObjectName(kind == Kind::Outbound ? QStringLiteral("F_SelectSPck")
                  : kind == Kind::Stock  ? QStringLiteral("F_SelectSP1")
                                         : QStringLiteral("F_SelectSP"));
    setWindowTitle(QStringLiteral("选择配件"));
    build();
    // The operator types the part's code or name at once.
    AdvEdit1->setFocus(Qt::OtherFocusReason);
    // Created after the widgets, since the handlers connected in build() use it only once events
    // run. Derived constructors may search straight away because it exists by the time this
    // constructor ends.
    m_runner = std::make_unique<docservices::SearchRunner>(
        DM()->ADOConnection1().databaseName(), this,
        [this](quint64 gen, const SearchRows& rows, const QString& error) { searchResult(gen, rows, error); });
}

GoodsPicker::~GoodsPicker() = default;

// The key under which grid layouts are restored and saved; changing an object name makes layouts
// stored under the old one unreachable.
QString GoodsPicker::formName() const { return objectName(); }

// Creates the widgets and connects them, with the differences between kinds decided here once. The
// order matters in places: grids need their models before their selection models are connected,
// and Panel3 must exist before the focus watch takes a pointer to it.
void GoodsPicker::build()
{
    // Wide enough for every list column where the screen allows it.
    const QScreen* scr = screen();
    // Leaves 16 pixels of the screen's width free, then keeps the result between 980 and 1180. A
    // 1366-pixel screen gives 1350 and so 1180; a 1024-pixel one gives 1008; an 800-pixel one
    // still gives 980.
    const int room = scr ? scr->availableGeometry().width() - 16 : 980;
    resize(qBound(980, room, 1180), 640);
    auto* root = new QVBoxLayout(this);

    // Tool panel.
    auto* Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    SpeedButton6 = formkit::button(Panel1, QStringLiteral("SpeedButton6"), QStringLiteral("查询"));
    SpeedButton1 = formkit::button(Panel1, QStringLiteral("SpeedButton1"), QStringLiteral("选中"));
    SpeedButton1->setToolTip(QStringLiteral("快捷键F8"));
    SpeedButton7 = formkit::button(Panel1, QStringLiteral("SpeedButton7"), formkit::kSave);
    SpeedButton7->setToolTip(QStringLiteral("快捷键F5"));
    SpeedButton3 = formkit::button(Panel1, QStringLiteral("SpeedButton3"), formkit::kExit);
    SpeedButton3->setToolTip(QStringLiteral("快捷键Esc"));
    SpeedButton2 = formkit::button(Panel1, QStringLiteral("SpeedButton2"), QStringLiteral("新增"));
    SpeedButton2->setToolTip(QStringLiteral("快捷键F9"));
    SpeedButton2->setVisible(m_kind != Kind::Stock);
    AdvEditBtn1 = formkit::edit(Panel1, QStringLiteral("AdvEditBtn1"));
    AdvEditBtn1->setReadOnly(true);
    AdvEditBtn1->setText(kAllModelsText);
    AdvEditBtn1Button = formkit::toolButton(Panel1, QStringLiteral("AdvEditBtn1Button"), QStringLiteral(">"));
    AdvEdit1 = formkit::edit(Panel1, QStringLiteral("AdvEdit1"));
    AdvEdit1->setToolTip(QStringLiteral("可以输入配件编码、名称、拼音简码查询"));
    auto* tools = new QHBoxLayout(Panel1);
    tools->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : {static_cast<QWidget*>(SpeedButton6), static_cast<QWidget*>(SpeedButton1),
                       static_cast<QWidget*>(SpeedButton7), static_cast<QWidget*>(SpeedButton3),
                       static_cast<QWidget*>(SpeedButton2)})
        tools->addWidget(w);
    tools->addWidget(formkit::label(Panel1, QStringLiteral("Label1"), QStringLiteral("适用车型：")));
    tools->addWidget(AdvEditBtn1);
    tools->addWidget(AdvEditBtn1Button);
    tools->addWidget(formkit::label(Panel1, QStringLiteral("Label4"), QStringLiteral("配件编码或名称：")));
    tools->addWidget(AdvEdit1, 1);
    root->addWidget(Panel1);

    // Upper lists.
    PageControl2 = new QTabWidget(this);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), PageControl2);
    DBGridTab1 = new grid::DataGrid(m_kind == Kind::Purchase ? QStringLiteral("DBGridEh6") : QStringLiteral("DBGridEh2"),
                                    PageControl2);
    DBGridEh1->setColumns(listColumns(m_kind, false));
    DBGridTab1->setColumns(listColumns(m_kind, true));
    m_rows0 = new grid::RowsModel(this);
    m_rows1 = new grid::RowsModel(this);
    DBGridEh1->setModel(m_rows0);
    DBGridTab1->setModel(m_rows1);
    PageControl2->addTab(DBGridEh1, m_kind == Kind::Outbound ? QStringLiteral("所有商品") : QStringLiteral("所有配件"));
    PageControl2->addTab(DBGridTab1, m_kind == Kind::Outbound ? QStringLiteral("该客户销售过的配件")
                                                              : QStringLiteral("该供货商供过货的配件"));
    // A Stock picker has no customer or supplier list. The tab is hidden rather than left out, so
    // index 1 keeps its meaning in activeList() and activeQuery().
    if (m_kind == Kind::Stock)
        PageControl2->setTabVisible(1, false);
    root->addWidget(PageControl2, 3);

    // Tree panel.
    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameShape(QFrame::StyledPanel);
    RzTreeView1 = categorytree::treeView(Panel2);
    SpeedButton4 = formkit::button(Panel2, QStringLiteral("SpeedButton4"), formkit::kConfirm);
    SpeedButton5 = formkit::button(Panel2, QStringLiteral("SpeedButton5"), QStringLiteral("取消"));
    auto* tree = new QVBoxLayout(Panel2);
    tree->addWidget(RzTreeView1);
    tree->addLayout(formkit::buttonRow({SpeedButton4, SpeedButton5}));
    Panel2->hide();
    root->addWidget(Panel2, 2);
    // The tree is filled once, here; showTree() just makes the panel visible.
    DM()->LoadTree(RzTreeView1, categorytree::CategoryTable::Part_Class);

    // Quantity panel.
    Panel3 = new QFrame(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFrameShape(QFrame::StyledPanel);
    Label2 = formkit::label(Panel3, QStringLiteral("Label2"), m_kind == Kind::Outbound ? QStringLiteral("单价：") : QStringLiteral("进价："));
    AdvEdit2 = new widgets::MoneyEdit(Panel3);
    AdvEdit2->setObjectName(QStringLiteral("AdvEdit2"));
    SpeedButton10 = formkit::toolButton(Panel3, QStringLiteral("SpeedButton10"), QStringLiteral("…"));
    SpeedButton10->setToolTip(QStringLiteral("选择其它价格"));
    Label5 = formkit::label(Panel3, QStringLiteral("Label5"), QStringLiteral("折扣率："));
    AdvEdit5 = new widgets::QtyEdit(Panel3);
    AdvEdit5->setObjectName(QStringLiteral("AdvEdit5"));
    Label3 = formkit::label(Panel3, QStringLiteral("Label3"), QStringLiteral("数量："));
    AdvEdit3 = new widgets::QtyEdit(Panel3);
    AdvEdit3->setObjectName(QStringLiteral("AdvEdit3"));
    AdvEdit4 = formkit::edit(Panel3, QStringLiteral("AdvEdit4"));
    AdvEdit4->setReadOnly(true);
    // The total is computed, so Tab and mouse clicks pass it by and the focus stays among the
    // fields that are typed.
    AdvEdit4->setFocusPolicy(Qt::NoFocus);
    SpeedButton8 = formkit::button(Panel3, QStringLiteral("SpeedButton8"), formkit::kConfirm);
    SpeedButton9 = formkit::button(Panel3, QStringLiteral("SpeedButton9"), QStringLiteral("取消"));
    auto* panel = new QHBoxLayout(Panel3);
    panel->addWidget(labelled(Panel3, Label2, AdvEdit2));
    panel->addWidget(SpeedButton10);
    auto* rate = labelled(Panel3, Label5, AdvEdit5);
    // Hides caption and box together. The rate box still exists for the other kinds, and pick()
    // fills it, but their totals and stored lines do not use it.
    rate->setVisible(m_kind == Kind::Outbound);
    panel->addWidget(rate);
    panel->addWidget(labelled(Panel3, Label3, AdvEdit3));
    panel->addWidget(labelled(Panel3, formkit::label(Panel3, QStringLiteral("Label6"), QStringLiteral("总金额：")), AdvEdit4));
    panel->addWidget(SpeedButton8);
    panel->addWidget(SpeedButton9);
    Panel3->hide();
    root->addWidget(Panel3);

    // Lower: the selection and the histories.
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    DBGridEh3 = new grid::DataGrid(QStringLiteral("DBGridEh3"), PageControl1);
    m_selection = new grid::RowsModel(this);
    // Starts with typed prices, matching AdvEdit2, which is enabled at first. reloadSelection()
    // rebuilds the columns if that changes later.
    setSelectionColumns(true);
    PageControl1->addTab(DBGridEh3, QStringLiteral("已选择的配件"));
    DBGridEh5 = new grid::DataGrid(QStringLiteral("DBGridEh5"), PageControl1);
    DBGridEh4 = new grid::DataGrid(QStringLiteral("DBGridEh4"), PageControl1);
    if (m_kind == Kind::Outbound) {
        DBGridEh5->setColumns({col("P_ID", "配件编号"), col("Date_Time", "销售日期").withWidth(grid::dateTimeWidth()), col("W_Name", "销售仓库"),
                               col("dj", "销售价格", 2), col("sl", "销售数量", 3), col("dzl", "销售折扣", 3), col("zje", "总金额", 2)});
        DBGridEh4->setColumns({col("P_ID", "配件编号"), col("P_Name", "配件名称"), col("Date_Time", "销售日期").withWidth(grid::dateTimeWidth()),
                               col("dj", "销售价格", 2), col("sl", "销售数量", 3), col("dzl", "销售折扣", 3), col("zje", "总金额", 2),
                               col("bz", "备注")});
        PageControl1->addTab(DBGridEh5, QStringLiteral("该配件销售记录"));
        PageControl1->addTab(DBGridEh4, QStringLiteral("该客户销售记录"));
    } else {
        // Purchase and Stock share the layout of the history grids; just the verb in the titles
        // differs, purchase or return, in line with the history currentPartChanged() loads for
        // each.
        const bool purchase = m_kind == Kind::Purchase;
        const char* verb = purchase ? "进货" : "退货";
        auto t = [verb](const char* what) { return QString::fromUtf8(verb) + QString::fromUtf8(what); };
        DBGridEh5->setColumns({col("P_ID", "配件编号"), grid::Column(QStringLiteral("Date_Time"), t("日期")).withWidth(grid::dateTimeWidth()),
                               grid::Column(QStringLiteral("W_Name"), t("仓库")), grid::Column(QStringLiteral("dj"), t("价格"), 2),
                               grid::Column(QStringLiteral("sl"), t("数量"), 3), col("zje", "总金额", 2)});
        DBGridEh4->setColumns({col("P_ID", "配件编号"), col("P_Name", "配件名称"), grid::Column(QStringLiteral("Date_Time"), t("日期")).withWidth(grid::dateTimeWidth()),
                               grid::Column(QStringLiteral("dj"), t("价格"), 2), grid::Column(QStringLiteral("sl"), t("数量"), 3),
                               col("zje", "总金额", 2), col("bz", "备注")});
        // The stock-by-warehouse grid is created for Purchase alone, so other code has to test
        // DBGridEh7 before using it.
        if (purchase) {
            DBGridEh7 = new grid::DataGrid(QStringLiteral("DBGridEh7"), PageControl1);
            DBGridEh7->setColumns({col("W_Name", "所在仓库"), col("Part_SL", "库存数量", 3), col("Part_CB", "成本价", 2),
                                   col("Part_ZJE", "库存总价", 2)});
            PageControl1->addTab(DBGridEh7, QStringLiteral("该配件的详细库存"));
            PageControl1->addTab(DBGridEh5, QStringLiteral("该商品进货记录"));
            PageControl1->addTab(DBGridEh4, QStringLiteral("该供货商进货记录"));
        } else {
            PageControl1->addTab(DBGridEh5, QStringLiteral("该配件退货记录"));
            PageControl1->addTab(DBGridEh4, QStringLiteral("该供货商退货记录"));
        }
    }
    root->addWidget(PageControl1, 2);

    // Runs after the columns are set, as there is nothing to restore a layout onto before.
    // DBGridEh3 does this itself whenever its columns are rebuilt, and DBGridEh7 keeps no layout.
    for (grid::DataGrid* g : {DBGridEh1, DBGridTab1, DBGridEh5, DBGridEh4})
        g->restoreLayout(formName());
    // Gives the selection grid its fields with no rows yet, so that it is ready before the first
    // line is chosen.
    grid::showLines(DBGridEh3, m_selection, kSelectionFields, {});

    // Searching.
    m_typing = new QTimer(this);
    // With a single-shot timer restarted by each edit, a search starts only after the operator has
    // paused for kTypingDelay; fast typing does not send one query per letter.
    m_typing->setSingleShot(true);
    m_typing->setInterval(kTypingDelay);
    connect(m_typing, &QTimer::timeout, this, [this] { typed(); });
    // textEdited is emitted for the operator's typing and not for setText(), so changing the box
    // from code starts no search.
    connect(AdvEdit1, &QLineEdit::textEdited, m_typing, qOverload<>(&QTimer::start));
    AdvEdit1->installEventFilter(this);
    connect(SpeedButton6, &QPushButton::clicked, this, [this] { SpeedButton6Click(); });
    // A search still running belongs to the list just left, so it is cancelled. The newly shown
    // list is not searched again; the histories are refreshed for whatever row is current in it.
    connect(PageControl2, &QTabWidget::currentChanged, this, [this] {
        m_runner->cancel();
        currentPartChanged();
    });
    for (grid::DataGrid* g : {DBGridEh1, DBGridTab1}) {
        connect(g->view(), &QTableView::doubleClicked, this, [this] { pick(); });
        g->view()->installEventFilter(this);
        // The selection model belongs to the model set on the view, so this connection must come
        // after setModel(); replacing the model later would leave it attached to the old selection
        // model.
        connect(g->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { currentPartChanged(); });
        addListMenu(g);
    }

    // Buttons and keys.
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { pick(); });
    connect(SpeedButton7, &QPushButton::clicked, this, [this] { save(); });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { exitPicker(); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { newPart(); });
    connect(AdvEditBtn1Button, &QToolButton::clicked, this, [this] { showTree(); });
    connect(SpeedButton4, &QPushButton::clicked, this, [this] { takeModel(); });
    connect(RzTreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { takeModel(); });
    connect(SpeedButton5, &QPushButton::clicked, Panel2, &QWidget::hide);
    formkit::onKey(this, QKeySequence(Qt::Key_F5), [this] { save(); });
    formkit::onKey(this, QKeySequence(Qt::Key_F8), [this] { pick(); });
    if (m_kind != Kind::Stock)
        formkit::onKey(this, QKeySequence(Qt::Key_F9), [this] { newPart(); });

    // Quantity panel.
    connect(SpeedButton8, &QPushButton::clicked, this, [this] { confirmPanel(); });
    connect(SpeedButton9, &QPushButton::clicked, this, [this] { hidePanel(); });
    connect(SpeedButton10, &QToolButton::clicked, this, [this] { otherPrice(); });
    for (widgets::FixedEdit* e : {AdvEdit2, AdvEdit3, AdvEdit5})
        connect(e, &QLineEdit::textChanged, this, [this] { recomputeTotal(); });
    // Enter leads from price to rate to quantity and then confirms for Outbound; the other kinds
    // go from price directly to quantity because their rate box is hidden.
    formkit::enterMovesTo(AdvEdit2, m_kind == Kind::Outbound ? static_cast<QWidget*>(AdvEdit5) : AdvEdit3);
    formkit::enterMovesTo(AdvEdit5, AdvEdit3);
    formkit::enterClicks(AdvEdit3, SpeedButton8);
    // Leaving the panel for another part of the window hides it (not for the price list).
    // The watch reads no member: focus moves while the window is being destroyed.
    connect(qApp, &QApplication::focusChanged, this,
            [panel = QPointer<QWidget>(Panel3), self = static_cast<QWidget*>(this)](QWidget*, QWidget* now) {
        // now is null when the focus leaves the application, so switching to another program keeps
        // the panel open. A dialog such as the price list has a different window() and keeps it
        // open too. Clicking a list or the search box of this window closes it.
        if (panel && !panel->isHidden() && now && now->window() == self && !panel->isAncestorOf(now))
            panel->hide();
    });

    // The selection grid: typed over in place; the price column's "..." and the menu offer the
    // other prices; Delete and the menu remove a line (a cell being typed over keeps its key).
    grid::typeOverLines(
        DBGridEh3, this, [this](int line, const QString& field, const QString& text) { lineTyped(line, field, text); },
        {QStringLiteral("dj")}, [this](int line, const QString&) { selectionPrice(line); });
    QMenu* menu = DBGridEh3->popupMenu();
    QAction* price = menu->addAction(QStringLiteral("选择其它价格"), this, [this] { selectionPrice(grid::currentLine(DBGridEh3)); });
    menu->addAction(QStringLiteral("删除该配件"), this, [this] { deleteSelectionLine(); });
    // Decided each time the menu opens, because setUp() or a caller may disable prices after the
    // menu has been built.
    connect(menu, &QMenu::aboutToShow, this, [this, price] { price->setEnabled(otherPrices()); });
    auto* deleteKey = new QShortcut(QKeySequence(Qt::Key_Delete), DBGridEh3);
    // Limits the key to the grid and its children, so Delete in the search box or the quantity
    // panel keeps its usual meaning.
    deleteKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(deleteKey, &QShortcut::activated, this, [this] { deleteSelectionLine(); });
}

// Defines the selection grid's columns. Quantity and remark can be typed over in either case,
// price and rate only when prices is true, and the rate is barred except for Outbound.
void GoodsPicker::setSelectionColumns(bool prices)
{
    // Remembered so that reloadSelection() rebuilds the columns only when the state of AdvEdit2
    // has changed.
    m_pricesTyped = prices;
    const auto typed = [prices](grid::Column c) { return prices ? c.asEditable() : c; };
    // The chosen lines' code and name as wide as the list's above.
    DBGridEh3->setColumns({col("p_id", "配件编号").withWidth(100).footerLabel(QStringLiteral("记录数：")),
                           col("p_name", "配件名称").withWidth(180).footerCount(), col("P_Unit", "单位").withWidth(45),
                           col("P_Import", "是否进口").withWidth(60).asCheckBox(), typed(col("dj", "单价", 2)),
                           typed(col("dzl", "折扣率", 3)).barredIf(m_kind != Kind::Outbound),
                           col("sl", "数量", 3).asEditable().footerSum(3), col("zje", "总金额", 2).footerSum(2),
                           col("bz", "备注").withWidth(160).asEditable()});
    DBGridEh3->restoreLayout(formName());
}

// Adds the right-click entries to an upper list. What they run depends on the kind, so check each
// branch before changing one.
void GoodsPicker::addListMenu(grid::DataGrid* g)
{
    QMenu* m = g->popupMenu();
    m->addAction(QStringLiteral("选    中"), this, [this] { pick(); });
    if (m_kind == Kind::Stock)
        m->addAction(QStringLiteral("新    增"), this, [this] { save(); });
    else
        m->addAction(QStringLiteral("新    增"), this, [this] { newPart(); });
    if (m_kind == Kind::Purchase)
        m->addAction(QStringLiteral("保    存"), this, [this] { save(); });
    m->addAction(QStringLiteral("退    出"), this, [this] {
        if (m_kind == Kind::Purchase)
            closeWith(QDialog::Rejected); // leaves the staged lines for the next time
        else
            exitPicker();
    });
}

// Tab index 1 is the customer or supplier list and index 0 the general one; searching, picking and
// the histories all go through this, so they work on the list in view.
grid::DataGrid* GoodsPicker::activeList() const { return PageControl2->currentIndex() == 1 ? DBGridTab1 : DBGridEh1; }

// Turns the search box, the chosen models, the tab and the kind into one query. It reads the
// caller's fields at the time of the call, so a caller changing CustomerId, SupplierId or WareName
// has to search again to see the effect.
SearchQuery GoodsPicker::activeQuery() const
{
    const PartFilter f{AdvEdit1->text(), CategoryList};
    if (PageControl2->currentIndex() == 1)
        return m_kind == Kind::Outbound ? docservices::boughtBy(CustomerId, f) : docservices::deliveredBy(SupplierId, f);
    // Stock searches by warehouse even when WareName is empty, while Outbound does so only once a
    // warehouse is set and otherwise falls back to the catalogue.
    if (m_kind == Kind::Stock || (m_kind == Kind::Outbound && !WareName.isEmpty()))
        return docservices::stockParts(WareName, f);
    return docservices::catalogueParts(f);
}

// Replaces the rows of one list with a search result and makes the first row current, so that F8
// or a space can pick it without touching the list.
void GoodsPicker::loadList(grid::DataGrid* g, const SearchRows& rows)
{
    grid::RowsModel* model = g == DBGridEh1 ? m_rows0 : m_rows1;
    // The fields come with the query and are set before the rows, whose values are held in that
    // field order.
    model->setFields(rows.fields);
    model->setRows(rows.rows);
    if (g->rowCount() > 0)
        g->setCurrentRow(0);
    // Called directly as well as through the selection signal, because an empty result makes no
    // row current and the histories must still follow.
    currentPartChanged();
}

// Searches at once in the calling thread and returns with the list already filled; the Enter key
// handling depends on that when it counts the rows right afterwards.
void GoodsPicker::SpeedButton6Click()
{
    // A pending typing pause would otherwise start a second search for the same text after this
    // one.
    m_typing->stop();
    m_runner->cancel(); // a search typed earlier must not overwrite this one
    formkit::WaitCursor wait;
    loadList(activeList(), docservices::readRows(DM()->ADOConnection1(), activeQuery()));
}

// Runs when typing has paused. The tab is noted because the answer arrives later, when another tab
// may be in view.
void GoodsPicker::typed()
{
    m_typedTab = PageControl2->currentIndex();
    m_runner->submit(activeQuery());
}

void GoodsPicker::searchResult(quint64, const SearchRows& rows, const QString& error)
{
    if (!error.isEmpty()) {
        qWarning("search failed: %s", qPrintable(error));
        return; // the next keystroke or Enter searches again
    }
    // A result for a tab that is no longer shown is dropped, since its rows and fields belong to
    // the other list.
    if (m_typedTab == PageControl2->currentIndex())
        loadList(activeList(), rows);
}

// Refreshes the lower grids for the current row of the list in view. It runs on each row change,
// so whatever is added here is paid for at every arrow key press.
void GoodsPicker::currentPartChanged()
{
    const QString part = activeList()->currentValue(QStringLiteral("P_ID")).toString();
    const QSqlDatabase db = DM()->ADOConnection1();
    docservices::partHistory(*DBGridEh5, db,
                             m_kind == Kind::Outbound ? docservices::PartHistory::Sales
                             : m_kind == Kind::Stock  ? docservices::PartHistory::Returns
                                                      : docservices::PartHistory::Purchases,
                             part);
    if (DBGridEh7)
        docservices::partStockRows(*DBGridEh7, db, part);
}

// Fills the customer or supplier history from a query the caller supplies. Unlike the part
// history, it does not follow the current row.
void GoodsPicker::showCallerHistory(const SearchQuery& h)
{
    fill(*DBGridEh4, DM()->ADOConnection1(), h);
}

void GoodsPicker::setSupplierTabVisible(bool visible) { PageControl2->setTabVisible(1, visible); }

// Lets the operator work from the search box by keyboard. Returning true consumes the key, so that
// neither the edit nor the dialog acts on it again.
bool GoodsPicker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == AdvEdit1 && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        grid::DataGrid* list = activeList();
        switch (k->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The outcome decides the next step: no rows selects the text for retyping, a single
            // row opens the quantity panel, and several rows move the focus to the list, where
            // Enter picks.
            SpeedButton6Click();
            if (list->rowCount() == 0)
                AdvEdit1->selectAll();
            else if (list->rowCount() == 1)
                pick();
            else
                list->view()->setFocus(Qt::OtherFocusReason);
            return true;
        // A space picks the current row and therefore never reaches the search text.
        case Qt::Key_Space:
            pick();
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
            // Moves the list's row while the focus stays in the box. The result is kept within the
            // rows: with 3 rows, Down on row 2 stays at 2, and Up on row 0 stays at 0.
            if (list->rowCount() > 0)
                list->setCurrentRow(qBound(0, list->currentRow() + (k->key() == Qt::Key_Up ? -1 : 1), list->rowCount() - 1));
            return true;
        default:
            break;
        }
    }
    if ((watched == DBGridEh1->view() || watched == DBGridTab1->view()) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            pick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Opens the quantity panel for the current row with proposed figures. Nothing is added to the
// selection until confirmPanel() runs.
void GoodsPicker::pick()
{
    grid::DataGrid* list = activeList();
    const int row = list->currentRow();
    if (list->rowCount() == 0 || row < 0)
        return;
    // The row is copied field by field because a later search may reload the list while the panel
    // is open; confirmPanel() and otherPrice() then still refer to the part that was picked.
    m_pickedRow.clear();
    const auto* model = list == DBGridEh1 ? m_rows0 : m_rows1;
    for (const QString& f : model->fields())
        m_pickedRow.insert(f, list->value(row, f));
    // Kept for confirmPanel(), which passes on a stock figure only for a row from the general
    // list.
    m_pickedFromTab1 = list == DBGridTab1;
    // A stored figure beyond what Fixed4 holds (a row of an older version) is not proposed.
    const auto v = [this](const char* f) {
        return money::Figure::fromVariant(m_pickedRow.value(QString::fromUtf8(f))).exact().value_or(Fixed4());
    };
    // The proposed price is the retail price for Outbound, the latest purchase price for Purchase,
    // and for Stock the first planned price, or the cost when the price box is disabled. A missing
    // or unusable figure gives 0.
    Money price;
    if (m_kind == Kind::Outbound)
        price = v("P_RetailPrice");
    else if (m_kind == Kind::Purchase)
        price = v("Lately_PurchasePrice");
    else
        price = AdvEdit2->isEnabled() ? v("P_PurchasePrice1") : v("Part_CB");
    AdvEdit2->setValue(price);
    AdvEdit5->setValue(DiscountRate);
    AdvEdit3->setValue(stocktake() ? v("Part_SL") : Fixed4::fromInt(1)); // a count starts at the exact stock
    recomputeTotal();
    Panel3->show();
    // The focus goes to the first box that can be typed in. This must follow show(), and because
    // the box lies inside Panel3 the focus watch leaves the panel open.
    if (AdvEdit2->isEnabled()) {
        AdvEdit2->setFocus(Qt::OtherFocusReason);
        AdvEdit2->selectAll();
    } else {
        AdvEdit3->setFocus(Qt::OtherFocusReason);
        AdvEdit3->selectAll();
    }
}

// Outbound multiplies price, quantity and rate, the other kinds price and quantity. 12.50 × 3 ×
// 0.9 shows 33.75 for Outbound, while 12.50 × 3 shows 37.50 elsewhere.
void GoodsPicker::recomputeTotal()
{
    // Empty while the figures typed give an amount the books cannot hold.
    AdvEdit4->setText(m_kind == Kind::Outbound ? money::productText({AdvEdit2->value(), AdvEdit3->value(), AdvEdit5->value()})
                                               : money::productText({AdvEdit2->value(), AdvEdit3->value()}));
}

// Closes the panel and returns to the search box, ready for the next part; both confirming and
// cancelling end here.
void GoodsPicker::hidePanel()
{
    Panel3->hide();
    AdvEdit1->setFocus(Qt::OtherFocusReason);
}

void GoodsPicker::otherPrice()
{
    // With the panel open the picked copy counts, not the list's current row, which may have moved
    // on since.
    const QString part = !Panel3->isHidden() ? m_pickedRow.value(QStringLiteral("P_ID")).toString()
                                             : activeList()->currentValue(QStringLiteral("P_ID")).toString();
    if (part.isEmpty())
        return;
    const QSqlDatabase db = DM()->ADOConnection1();
    const auto options = m_kind == Kind::Outbound
                             ? docservices::salePriceOptions(db, part, DM()->Get_khxsje(CustomerId, part))
                             : docservices::purchasePriceOptions(db, part, m_kind == Kind::Purchase);
    if (const auto price = TF_SelectPrice::choose(this, options)) {
        AdvEdit2->setValue(*price);
        AdvEdit3->setFocus(Qt::OtherFocusReason);
        AdvEdit3->selectAll();
    }
}

// Checks the panel's figures and adds the line. On a refusal the panel stays open with the
// quantity selected for retyping.
void GoodsPicker::confirmPanel()
{
    // Guards against a late Enter or click when the panel has already been hidden or nothing was
    // picked.
    if (Panel3->isHidden() || m_pickedRow.isEmpty())
        return;
    // A stocktake may record 0 for a part that is gone; in the other cases the quantity has to be
    // above 0.
    const docservices::QtyRule rule = stocktake() ? docservices::QtyRule::NotNegative : docservices::QtyRule::Positive;
    const money::Qty qty = AdvEdit3->value();
    if (const QString problem = docservices::quantityProblem(qty, rule); !problem.isEmpty()) {
        msg::info(problem, msg::kInfoCaption, this);
        AdvEdit3->setFocus(Qt::OtherFocusReason);
        AdvEdit3->selectAll();
        return;
    }
    const Money price = AdvEdit2->value();
    const QString part = m_pickedRow.value(QStringLiteral("P_ID")).toString();
    if (m_kind == Kind::Outbound) {
        PickedLine l;
        l.p_id = part;
        l.p_name = m_pickedRow.value(QStringLiteral("P_Name")).toString();
        l.P_Unit = m_pickedRow.value(QStringLiteral("P_Unit")).toString();
        l.P_Import = m_pickedRow.value(QStringLiteral("P_Import")).toInt() != 0;
        l.P_Type = m_pickedRow.value(QStringLiteral("P_Type")).toString();
        l.dj = price;
        l.sl = qty;
        l.dzl = AdvEdit5->value();
        // The line is built completely before it is appended, so an amount that cannot be stored
        // leaves ClientDataSet1 unchanged. A quantity of 3 at rate 0.9 and price 12.50 is kept as
        // 33.75.
        const std::optional<Money> amount = money::storableProduct({qty, l.dzl, price});
        if (!amount) {
            msg::info(kAmountTooLarge, msg::kInfoCaption, this);
            AdvEdit3->setFocus(Qt::OtherFocusReason);
            AdvEdit3->selectAll();
            return;
        }
        l.zje = *amount;
        ClientDataSet1 << l;
    } else {
        docservices::StageInput in;
        in.docNo = DocNo;
        in.partId = part;
        in.price = price;
        in.qty = qty;
        // Only a Stock row from the general list carries the stock figure; in other cases
        // partStock keeps its default.
        if (m_kind == Kind::Stock && !m_pickedFromTab1)
            in.partStock = money::Figure::fromVariant(m_pickedRow.value(QStringLiteral("Part_SL"))).exact().value_or(Fixed4());
        in.operatorName = loginState().UserName;
        docservices::stageLine(DM()->ADOConnection1(), in, rule);
    }
    reloadSelection();
    hidePanel();
}

// Rebuilds the selection grid from its source, memory for Outbound and the stored lines for the
// rest. Call it after any change to either, since the grid holds just a copy.
void GoodsPicker::reloadSelection()
{
    if (AdvEdit2->isEnabled() != m_pricesTyped)
        setSelectionColumns(AdvEdit2->isEnabled());
    QList<QVariantList> rows;
    // Refilled in step with the rows, so that entry n is the Auto_ID of grid line n; lineTyped()
    // and deleteSelectionLine() depend on this.
    m_stagedIds.clear();
    if (m_kind == Kind::Outbound) {
        // The values must follow the order of kSelectionFields. The doubles are for display; the
        // exact figures remain in ClientDataSet1.
        for (const PickedLine& l : ClientDataSet1)
            rows << QVariantList{l.p_id, l.p_name, l.P_Unit, int(l.P_Import), l.dj.toDouble(), l.dzl.toDouble(),
                                 l.sl.toDouble(), l.zje.toDouble(), l.bz};
    } else {
        const SearchRows staged = docservices::readRows(DM()->ADOConnection1(), docservices::stagedLines(DocNo));
        const auto at = [&](const QVariantList& row, const char* f) { return row.value(staged.fields.indexOf(QString::fromUtf8(f))); };
        for (const QVariantList& row : staged.rows) {
            m_stagedIds << at(row, "Auto_ID").toLongLong();
            const money::Figure price = money::Figure::fromVariant(at(row, "dj")), qty = money::Figure::fromVariant(at(row, "sl"));
            // Stored lines have no amount read here, so it is worked out from price and quantity.
            // An amount beyond what the books hold leaves the cell blank, as does the rate, which
            // these kinds do not use.
            const money::Figure amount = price * qty;
            rows << QVariantList{at(row, "P_ID"), at(row, "P_Name"), at(row, "P_Unit"), at(row, "P_Import").toInt(),
                                 at(row, "dj"), QVariant(), at(row, "sl"),
                                 money::storable(amount) ? QVariant(amount.toDouble()) : QVariant(), at(row, "bz")};
        }
    }
    grid::showLines(DBGridEh3, m_selection, kSelectionFields, rows);
}

// Takes one typed cell of the selection: checks it, stores it in memory or the database, and
// redraws. selectionPrice() uses it too, so a price from the list passes the same checks as a
// typed one.
void GoodsPicker::lineTyped(int line, const QString& field, const QString& text)
{
    const int lines = m_kind == Kind::Outbound ? int(ClientDataSet1.size()) : int(m_stagedIds.size());
    // The line number comes from the grid and is used as an index, so it must fit the list behind
    // the grid.
    if (line < 0 || line >= lines)
        return;
    const bool remark = field == QStringLiteral("bz");
    bool ok = true;
    // A remark is parsed as well, but ok is disregarded for it below, so free text raises no
    // message.
    const Fixed4 value = Fixed4::fromString(text, &ok);
    const docservices::QtyRule rule = stocktake() ? docservices::QtyRule::NotNegative : docservices::QtyRule::Positive;
    QString problem;
    if (!remark && !ok)
        problem = QStringLiteral("请输入数字！");
    else if (field == QStringLiteral("sl"))
        problem = docservices::quantityProblem(value.rounded(3), rule);
    if (m_kind == Kind::Outbound) {
        // Edits go into a copy, which replaces the line only when the new amount can be stored; a
        // refused figure leaves price, rate, quantity and amount consistent with each other.
        PickedLine edited = ClientDataSet1.at(line);
        if (problem.isEmpty()) {
            if (field == QStringLiteral("dj"))
                edited.dj = value.rounded(2);
            else if (field == QStringLiteral("dzl"))
                edited.dzl = value.rounded(3);
            else if (field == QStringLiteral("sl"))
                edited.sl = value.rounded(3);
            else if (remark)
                edited.bz = text;
            // Recomputed after any accepted edit, so zje stays the product of quantity, rate and
            // price.
            if (const std::optional<Money> amount = money::storableProduct({edited.sl, edited.dzl, edited.dj})) {
                edited.zje = *amount;
                ClientDataSet1[line] = edited;
            } else {
                problem = kAmountTooLarge;
            }
        }
    } else if (problem.isEmpty()) {
        const QSqlDatabase db = DM()->ADOConnection1();
        const qint64 id = m_stagedIds.value(line);
        if (field == QStringLiteral("dj"))
            docservices::setStagedPrice(db, id, value.rounded(2));
        else if (field == QStringLiteral("sl"))
            docservices::setStagedQty(db, id, value.rounded(3), rule);
        else if (remark)
            docservices::setStagedRemark(db, id, text);
    }
    if (!problem.isEmpty())
        msg::info(problem, msg::kInfoCaption, this);
    // Also runs after a refusal, which puts the stored value back in place of the rejected text.
    reloadSelection();
    // After a price the cursor moves on to the rate (the quantity where there is no rate).
    const QString next = field == QStringLiteral("dj") ? grid::nextTypedField(DBGridEh3, field) : QString();
    // Redrawing replaces the rows, so the cursor is set again: after a price in the next typed
    // cell, otherwise in the cell just edited.
    grid::setCurrentCell(DBGridEh3, line, next.isEmpty() ? field : next);
}

bool GoodsPicker::otherPrices() const
{
    // The quantity panel's price button is hidden where no other price is offered; the panel
    // itself is mostly hidden, so it is not asked whether it shows.
    return AdvEdit2->isEnabled() && !SpeedButton10->isHidden();
}

// Offers the other prices for a line already chosen. Nothing happens outside the rows or where
// prices may not be changed.
void GoodsPicker::selectionPrice(int line)
{
    if (line < 0 || line >= DBGridEh3->rowCount() || !otherPrices())
        return;
    const QString part = m_selection->data(m_selection->index(line, 0)).toString(); // the lines in their order
    const QSqlDatabase db = DM()->ADOConnection1();
    const auto options = m_kind == Kind::Outbound
                             ? docservices::salePriceOptions(db, part, DM()->Get_khxsje(CustomerId, part))
                             : docservices::purchasePriceOptions(db, part, m_kind == Kind::Purchase);
    if (const auto price = TF_SelectPrice::choose(this, options))
        lineTyped(line, QStringLiteral("dj"), money::moneyText(*price)); // through the edit path
}

// Removes the current line. Outbound asks first and then deletes from memory; the other kinds
// delete the stored line at once.
void GoodsPicker::deleteSelectionLine()
{
    const int line = grid::currentLine(DBGridEh3);
    if (line < 0)
        return;
    if (m_kind == Kind::Outbound) {
        if (!msg::ask(QStringLiteral("是否要删除该配件信息?"), msg::kQuestionCaption, this))
            return;
        ClientDataSet1.removeAt(line);
    } else {
        docservices::deleteStagedLine(DM()->ADOConnection1(), m_stagedIds.value(line));
    }
    reloadSelection();
}

// Finishes the selection and closes with Accepted. For Outbound the lines simply remain in
// ClientDataSet1; the other kinds are written by saveStaged().
void GoodsPicker::save()
{
    // Comes before the lines are counted or stored; a false result ends the save with the window
    // still open.
    if (!formkit::takeEdit(this))
        return;
    const bool empty = staged() ? docservices::stagedCount(DM()->ADOConnection1(), DocNo) == 0 : ClientDataSet1.isEmpty();
    if (empty) {
        msg::info(kNothingPicked, msg::kInfoCaption, this);
        PageControl1->setCurrentIndex(0);
        AdvEdit1->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (staged()) {
        try {
            docservices::saveStaged(DM()->ADOConnection1(), DocNo, m_kind == Kind::Stock);
        } catch (const db::DbError& e) {
            // The window stays open after a database error, so the operator can try again or leave
            // without the chosen lines being discarded here.
            msg::saveFailed(e.text(), this);
            return;
        }
    }
    closeWith(QDialog::Accepted);
}

// Leaves without taking the lines. With nothing chosen it closes at once; otherwise it asks, and
// agreeing discards the lines from memory or the database before closing with Rejected.
void GoodsPicker::exitPicker()
{
    const bool empty = staged() ? docservices::stagedCount(DM()->ADOConnection1(), DocNo) == 0 : ClientDataSet1.isEmpty();
    if (!empty) {
        if (!msg::ask(QStringLiteral("已经选择了配件，是否要退出?"), msg::kQuestionCaption, this))
            return;
        if (staged())
            docservices::dropStaged(DM()->ADOConnection1(), DocNo);
        else
            ClientDataSet1.clear();
    }
    closeWith(QDialog::Rejected);
}

// The way to close without being asked again: the flag tells done() that the decision has been
// made. Calling done(Rejected) directly would lead back to exitPicker().
void GoodsPicker::closeWith(int result)
{
    m_closing = true;
    done(result);
}

// QDialog's reject() ends up here too, so this is where an undecided close is caught. Accepted, or
// a close through closeWith(), ends the dialog; any other result goes to exitPicker().
void GoodsPicker::done(int r)
{
    if (m_closing || r == QDialog::Accepted) {
        // No search result should arrive for a window that is closing.
        m_runner->cancel();
        grid::DataGrid::saveLayouts(formName(), {DBGridEh1, DBGridTab1, DBGridEh3, DBGridEh5, DBGridEh4});
        // Reset so that the same dialog, if shown again, asks once more before dropping lines.
        m_closing = false;
        QDialog::done(r);
        return;
    }
    exitPicker(); // Esc and the window's close box ask as "退出" does
}

void GoodsPicker::keyPressEvent(QKeyEvent* e)
{
    // Esc closes the innermost thing first: the quantity panel, then the model tree, and with
    // neither open the picker itself.
    if (e->key() == Qt::Key_Escape) {
        if (Panel3->isVisible())
            hidePanel();
        else if (Panel2->isVisible())
            Panel2->hide();
        else
            exitPicker();
        return;
    }
    QDialog::keyPressEvent(e);
}

void GoodsPicker::closeEvent(QCloseEvent* e)
{
    if (m_closing) {
        QDialog::closeEvent(e);
        return;
    }
    // The event is refused first; if the operator agrees, exitPicker() closes the dialog itself,
    // and otherwise the window simply stays.
    e->ignore();
    exitPicker();
}

void GoodsPicker::newPart()
{
    // Stock has neither the button nor F9; this keeps the rule for any other caller.
    if (m_kind == Kind::Stock)
        return;
    if (!rights::check(rights::U_Setup, kAddPartRight, this))
        return;
    TF_PartBasic editor(this);
    // Set before exec(), as the form reads it while it runs.
    editor.Tag = 1;
    // Searching again brings the new part into the list if it matches the text and models in
    // force.
    if (editor.exec() == QDialog::Accepted)
        SpeedButton6Click();
}

void GoodsPicker::showTree()
{
    Panel2->show();
    RzTreeView1->setFocus(Qt::OtherFocusReason);
}

void GoodsPicker::takeModel()
{
    CategoryList.clear();
    if (QTreeWidgetItem* node = RzTreeView1->currentItem()) {
        AdvEditBtn1->setText(node->text(0));
        // The root node leaves CategoryList empty rather than naming each model; another node
        // restricts the search to itself and the nodes below it.
        if (node->text(0) != kAllModelsText)
            collectCodes(node, CategoryList);
        Panel2->hide();
        SpeedButton6Click();
        AdvEdit1->setFocus(Qt::OtherFocusReason);
    }
}

TF_SelectSPck::TF_SelectSPck(QWidget* parent) : GoodsPicker(Kind::Outbound, parent) {}

TF_SelectSP1::TF_SelectSP1(QWidget* parent) : GoodsPicker(Kind::Stock, parent) {}

// Prepares the Stock picker for one warehouse and document; call it before showing the window. The
// cost is shown but cannot be changed, and the history tabs are hidden.
void TF_SelectSP1::setUp(const QString& warehouse, const QString& docNo, const QString& qtyCaption, Quantity quantity)
{
    setWindowTitle(QStringLiteral("选择配件 当前仓库(") + warehouse + u')');
    DocNo = docNo;
    WareName = warehouse;
    // Decides whether the quantity is a count or a movement, which affects the rule for 0 and the
    // figure first proposed.
    m_counted = quantity == Quantity::Counted;
    Label2->setText(QStringLiteral("成本价："));
    // Must come before reloadSelection(), which reads this state to rebuild the columns without
    // typed prices; pick() then proposes the cost.
    AdvEdit2->setEnabled(false);
    Label3->setText(qtyCaption);
    // otherPrices() looks at this button, so hiding it also turns off the price choice in the
    // selection grid.
    SpeedButton10->hide();
    for (QWidget* page : {static_cast<QWidget*>(DBGridEh5), static_cast<QWidget*>(DBGridEh4)})
        if (const int at = PageControl1->indexOf(page); at >= 0)
            PageControl1->setTabVisible(at, false);
    // DocNo is set by now, so lines stored earlier under this document reappear; the search that
    // follows needs WareName in the same way.
    reloadSelection();
    SpeedButton6Click();
}

// The base constructor has finished by this point, so the widgets and the search runner the search
// needs are there.
TF_SelectSP::TF_SelectSP(QWidget* parent) : GoodsPicker(Kind::Purchase, parent)
{
    SpeedButton6Click(); // the catalogue at once, before the caller sets its fields
}
