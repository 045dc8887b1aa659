/*
 * Builds three supplier analysis windows and turns the state of their input boxes into filter
 * values for the purchase queries. The event and price windows create their widgets first, then
 * describe them in a query frame whose page callback runs the query with whatever the boxes hold
 * at that moment. The price window reads in the background into a rows model, and its trend chart
 * is drawn from the rows in the grid without another query. The month window leaves the layout to
 * its base class and supplies only options, a filter and the rows.
 */
#include "purchasing/analysis/AnalysisForms.h"

#include "docservices/reports/ReportColumns.h"
#include "docservices/reports/ReportPages.h"
#include "core/DataModule.h"
#include "docservices/reports/FilterLists.h"
#include "docservices/reports/PartTypeFilter.h"
#include "docservices/reports/ReportGrids.h"
#include "docservices/reports/CounterpartLookup.h"
#include "platform/charts/ChartColors.h"
#include "platform/charts/TrendChart.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/BackgroundRead.h"
#include "platform/grid/DataGrid.h"
#include "platform/reportkit/DateRangeBar.h"
#include "platform/reportkit/QuickRange.h"
#include "platform/grid/DateColumns.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using grid::Column;
using namespace formkit;
using namespace purchasing;

// ---------------------------------------------------------------- 供货商事件跟踪

TF_p_ghssjgz::TF_p_ghssjgz(QWidget* parent)
    : QueryWindow(QStringLiteral("F_p_ghssjgz"), QStringLiteral("供货商事件跟踪"), parent)
{
    dates = new reportkit::DateRangeBar(this);
    suppliers = new reports::SupplierLookup(this);
    AdvComboBox1 = combo(this, QStringLiteral("AdvComboBox1"));
    // The position in this list is the kind passed to the query: 0 for no restriction, 1 receipts,
    // 2 returns, 3 payments, the same numbers supplierEvents compares with dj_zt. Reordering the
    // entries changes what is queried.
    AdvComboBox1->addItems({QStringLiteral("所有事件"), QStringLiteral("进货事件"), QStringLiteral("退货事件"),
                            QStringLiteral("付款事件")});
    BitBtn1 = button(this, QStringLiteral("BitBtn1"), QStringLiteral("查询"));
    standardTools(this, SpeedButton10, SpeedButton12, SpeedButton13);
    SpeedButton3 = tool(this, QStringLiteral("SpeedButton3"), QStringLiteral("查看单据"), Qt::Key_F4);

    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), this);
    // The field names here have to be names that the select in supplierEvents gives its columns,
    // such as YF_je, SF_je and yfk_je.
    DBGridEh1->setColumns(reports::eventColumns({.nameField = QStringLiteral("Provide_Name"),
                                                 .nameTitle = QStringLiteral("供货商名称"),
                                                 .dueField = QStringLiteral("YF_je"),
                                                 .dueTitle = QStringLiteral("应付金额"),
                                                 .paidField = QStringLiteral("SF_je"),
                                                 .paidTitle = QStringLiteral("实付金额"),
                                                 .prepaidField = QStringLiteral("yfk_je")}));
    DBGridEh1->setFilterRowVisible(true);
    QMenu* menu = DBGridEh1->popupMenu();
    menu->addSeparator();
    menu->addAction(QStringLiteral("查看单据"), this, &QueryWindow::viewDocument);
    addExportPrint(DBGridEh1, SpeedButton10, SpeedButton12);

    auto* v = new QVBoxLayout(this);
    v->addLayout(row({dates, suppliers, label(this, QStringLiteral("Label3"), QStringLiteral("事件类型：")), AdvComboBox1,
                      BitBtn1},
                     {SpeedButton10, SpeedButton12, SpeedButton3, SpeedButton13}));
    v->addWidget(DBGridEh1, 1);

    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, &TF_p_ghssjgz::viewDocument);

    // The frame is filled last because it takes the widget pointers by value, and these have no
    // valid value until the widgets above are created.
    reports::QueryFrame frame = reports::toolsFrame(BitBtn1, SpeedButton10, SpeedButton12, dates);
    frame.lookups = {suppliers};
    frame.requery = {AdvComboBox1};
    frame.viewButton = SpeedButton3;
    // The callback calls filter() each time it runs, so a requery picks up the current dates,
    // event kind and supplier rather than those at construction.
    frame.pages = {{DBGridEh1, windowTitle(),
                    [this] { reports::showRows(DBGridEh1, DM()->ADOConnection1(), supplierEvents(filter())); },
                    reports::FramePage::Refresh::WhenShown, reports::Reprint::byDocumentKind(ledger::DocSide::Supplier)}};
    frame.layouts = {DBGridEh1};
    frame.frozenColumns = 0;
    setFrame(std::move(frame));
}

SupplierEventFilter TF_p_ghssjgz::filter() const
{
    SupplierEventFilter f;
    f.from = dates->from();
    f.to = dates->to();
    // A combo box without a selection reports -1, which becomes 0 and so means no restriction by
    // kind.
    f.kind = std::max(0, AdvComboBox1->currentIndex());
    // A null string means no supplier condition; supplierEvents tests for null, so an empty but
    // non-null string would be compared with the name.
    f.supplier = suppliers->filterValue();
    return f;
}

// ---------------------------------------------------------------- 商品进价分析

TF_p_jjfx::TF_p_jjfx(QWidget* parent) : QueryWindow(QStringLiteral("F_p_jjfx"), QStringLiteral("商品进价分析"), parent)
{
    dates = new reportkit::DateRangeBar(this);
    AdvEdit1 = edit(this, QStringLiteral("AdvEdit1"));
    AdvEdit1->setToolTip(QStringLiteral("也可以输入相关信息进行查询"));
    types = new reports::PartTypeFilter(this);
    BitBtn1 = button(this, QStringLiteral("BitBtn1"), QStringLiteral("查询"));
    standardTools(this, SpeedButton10, SpeedButton12, SpeedButton13);
    SpeedButton2 = tool(this, QStringLiteral("SpeedButton2"), QStringLiteral("价格走势"));

    DBGridEh3 = new grid::DataGrid(QStringLiteral("DBGridEh3"), this);
    // The order of these ten columns is also the order in which queryLines packs its cells: seven
    // texts, then price, quantity and amount. A column added or moved here needs the same change
    // there.
    DBGridEh3->setColumns({Column(QStringLiteral("id"), QStringLiteral("单据号")).withWidth(130).footerLabel(QStringLiteral("记录数：")),
                           Column(QStringLiteral("Date_Time"), QStringLiteral("日期")).withWidth(grid::dateTimeWidth()).footerCount(),
                           Column(QStringLiteral("DW_Name"), QStringLiteral("供货商名称")).withWidth(140),
                           Column(QStringLiteral("W_Name"), QStringLiteral("仓库名称")),
                           Column(QStringLiteral("P_ID"), QStringLiteral("商品编码")),
                           Column(QStringLiteral("P_Name"), QStringLiteral("商品名称")).withWidth(120),
                           Column(QStringLiteral("P_Unit"), QStringLiteral("单位")).withWidth(50),
                           Column(QStringLiteral("Dj"), QStringLiteral("进价"), 2),
                           Column(QStringLiteral("Sl"), QStringLiteral("进货数量"), 3).footerSum(),
                           Column(QStringLiteral("zje"), QStringLiteral("总金额"), 2).footerSum()});
    // The model takes its field names from the grid's columns, so both keep the same names in the
    // same order.
    m_lines = new grid::RowsModel(this);
    QStringList fields;
    for (const Column& c : DBGridEh3->columns())
        fields << c.field;
    m_lines->setFields(fields);
    DBGridEh3->setModel(m_lines);
    DBGridEh3->setFilterRowVisible(true);
    // Without title sorting the rows stay in the order the query delivered them, which is also the
    // order of the points in priceTrend.
    DBGridEh3->setTitleSort(false);
    DBGridEh3->view()->setContextMenuPolicy(Qt::NoContextMenu);

    auto* v = new QVBoxLayout(this);
    v->addLayout(row({dates, label(this, QStringLiteral("Label3"), QStringLiteral("查询条件：")), AdvEdit1, types, BitBtn1},
                     {SpeedButton10, SpeedButton12, SpeedButton2, SpeedButton13}));
    v->addWidget(DBGridEh3, 1);

    connect(SpeedButton2, &QToolButton::clicked, this, &TF_p_jjfx::showPriceTrend);
    connect(DBGridEh3->view(), &QTableView::doubleClicked, this, &TF_p_jjfx::showPriceTrend);

    reports::QueryFrame frame = reports::toolsFrame(BitBtn1, SpeedButton10, SpeedButton12, dates);
    frame.text = AdvEdit1;
    frame.types = types;
    frame.frozenColumns = 0;
    // The page goes through queryLines instead of reports::showRows, because the rows are packed
    // into the window's own model.
    frame.pages = {{DBGridEh3, windowTitle(), [this] { queryLines(); }}};
    setFrame(std::move(frame));
}

void TF_p_jjfx::queryLines()
{
    // The filter and the column count are taken before the read starts and copied into the lambda,
    // since widgets must not be touched from another thread.
    const PriceFilter f = filter();
    const int columns = int(m_lines->fields().size());
    // Read and packed on the reader; a failed read throws before the lines shown are replaced.
    grid::PackedRows rows = grid::readAway<grid::PackedRows>(DM()->ADOConnection1(), [f, columns](const QSqlDatabase& db) {
        grid::PackedRows out(columns);
        // The texts arrive as views of the line being read, so they are packed inside the
        // callback, before the next line replaces them.
        purchasePriceRows(db, f, [&out](const PriceLine& l) {
            for (const QByteArrayView utf8 : {l.id, l.Date_Time, l.DW_Name, l.W_Name, l.P_ID, l.P_Name, l.P_Unit})
                out.textOrNull(utf8);
            // The three numbers complete the ten cells of a row; one cell too few or too many
            // would shift the values of the rows after it.
            out.real(l.Dj).real(l.Sl).real(l.zje);
        });
        return out;
    });
    // Filters typed for the previous list are cleared first so that they do not hide rows of the
    // new one. Selecting the first row afterwards gives priceTrend a part to start from.
    DBGridEh3->clearFilters();
    m_lines->setRows(std::move(rows));
    reports::selectFirstRow(DBGridEh3);
}

// The text is handed on as typed. purchasePriceRows decides through reports::filterText whether it
// counts as a condition, and that choice also selects the way the lines are read.
PriceFilter TF_p_jjfx::filter() const
{
    PriceFilter f;
    f.from = dates->from();
    f.to = dates->to();
    f.text = AdvEdit1->text();
    f.categories = types->codes();
    return f;
}

// Takes the part code of the current row and adds one point for each grid row with the same code,
// in grid order. The caller owns the chart returned.
std::unique_ptr<TF_p_jjfx_tb> TF_p_jjfx::priceTrend() const
{
    const int rows = DBGridEh3->rowCount();
    if (rows == 0)
        return nullptr;
    // Without a current row the index is negative, and the first row's part is used; the row count
    // was checked above, so row 0 exists.
    const int current = std::max(0, DBGridEh3->currentRow());
    // The const_cast is needed because a Qt parent must be non-const. Parent and unique_ptr do not
    // both delete the chart: when the pointer destroys it first, Qt removes it from its parent's
    // children.
    auto chart = std::make_unique<TF_p_jjfx_tb>(const_cast<TF_p_jjfx*>(this));
    chart->setTitle(QStringLiteral("进价走势图(商品名称：") + DBGridEh3->value(current, QStringLiteral("P_Name")).toString() +
                    QStringLiteral(")"));
    const QString part = DBGridEh3->value(current, QStringLiteral("P_ID")).toString();
    const QList<QColor> colors = charts::standardColors();
    int n = 0;
    for (int r = 0; r < rows; ++r) {
        if (DBGridEh3->value(r, QStringLiteral("P_ID")).toString() != part)
            continue;
        // The label is the day alone: "2024-03-05 14:20:00" is cut to "2024-03-05". The colour
        // counter advances only on matching rows, so matches in rows 0, 3 and 4 take colours 0, 1
        // and 2.
        chart->addPoint(DBGridEh3->value(r, QStringLiteral("Dj")).toDouble(),
                        DBGridEh3->value(r, QStringLiteral("Date_Time")).toString().left(10), charts::colorAt(colors, n++));
    }
    return chart;
}

void TF_p_jjfx::showPriceTrend()
{
    // An empty list gives a null chart and nothing opens. Otherwise exec() blocks until the chart
    // is closed, and the pointer then deletes it.
    if (std::unique_ptr<TF_p_jjfx_tb> chart = priceTrend())
        chart->exec();
}

// ---------------------------------------------------------------- 商品进货月分析

namespace {

// A free function, because the options are needed as an argument of the base constructor, before
// any member of TF_p_jhyfx exists.
reports::MonthAnalysisWindow::Options monthOptions()
{
    reports::MonthAnalysisWindow::Options o;
    o.frozenColumns = 0;
    o.name = QStringLiteral("F_p_jhyfx");
    o.title = QStringLiteral("商品进货月分析");
    o.types.box = QStringLiteral("splx");
    o.types.allText = QStringLiteral("商品类型");
    // The base class gets a factory rather than a finished widget, since the host window it
    // belongs to is still to be constructed. It has to return a SupplierLookup: the constructor
    // below casts to that type.
    o.lookup = [](QWidget* host) {
        reports::SupplierLookup::Names names;
        names.box = QStringLiteral("ghsmc");
        return new reports::SupplierLookup(host, names);
    };
    return o;
}

} // namespace

// The base class is constructed before ghsmc is initialised, so lookup() can be called here. The
// static_cast is unchecked and holds only as long as the factory in monthOptions makes a
// SupplierLookup.
TF_p_jhyfx::TF_p_jhyfx(QWidget* parent)
    : MonthAnalysisWindow(monthOptions(), parent), ghsmc(static_cast<reports::SupplierLookup*>(lookup()))
{
}

MonthlyFilter TF_p_jhyfx::filter() const
{
    MonthlyFilter f;
    // The year is read from today's date on each call, so a window left open over New Year queries
    // the new year the next time.
    f.year = reportkit::today().year();
    f.categories = splx->codes();
    f.warehouse = reports::listFilter(AdvComboBox2);
    f.supplier = ghsmc->filterValue();
    f.text = AdvEdit1->text();
    return f;
}

// The read goes from filter() through monthlyPurchases, which folds the groups into one row per
// part, to monthValues, which turns those rows into the cells the base class expects.
QList<QVariantList> TF_p_jhyfx::monthRows() const
{
    return reports::monthValues(monthlyPurchases(DM()->ADOConnection1(), filter()));
}
