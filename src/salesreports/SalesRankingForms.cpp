/*
 * Two query windows of the same build: filter controls on top, tabs of grids below, and a
 * QueryFrame that ties the query button to one reading function per tab. A query takes
 * filterShown() from the controls; the tab's function then reads with filter(), which returns that
 * taken filter and not the controls' present state. Ranking and summary rows are read and packed
 * on a background reader and set on the interface thread, while the line tabs go through
 * reports::showRows. Each constructor makes its controls first, then the pages, and sets the frame
 * last, since the frame points at both.
 */
#include "salesreports/SalesRankingForms.h"

#include "salesreports/SalesColumns.h"
#include "core/DataModule.h"
#include "docservices/reports/ReportPages.h"
#include "docservices/reports/SummaryTabs.h"
#include "docservices/reports/CounterpartLookup.h"
#include "docservices/reports/FilterLists.h"
#include "docservices/reports/PartTypeFilter.h"
#include "docservices/reports/ReportGrids.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"
#include "platform/reportkit/DateRangeBar.h"
#include "platform/grid/BackgroundRead.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using grid::Column;
using namespace formkit;
using namespace salesreports;

namespace {

// The lines' columns; the staff lines name the employee, the customer lines the discount rate.
QList<Column> lineColumns(bool staff)
{
    // The lead columns are shared with other reports; the insert below counts on at least three of
    // them and makes the employee the fourth column.
    QList<Column> c = reports::leadColumns({.nameTitle = QStringLiteral("客户名称"), .dateWidth = 145});
    if (staff)
        c.insert(3, Column(QStringLiteral("Personnel_Name"), QStringLiteral("员工名称")));
    c << reports::partColumns(QStringLiteral("商品")) << Column(QStringLiteral("dj"), QStringLiteral("单价"), 2);
    if (!staff)
        c << Column(QStringLiteral("dzl"), QStringLiteral("折扣率"), 2);
    c << Column(QStringLiteral("sl"), QStringLiteral("销售数量"), 3).footerSum()
      << Column(QStringLiteral("zje"), QStringLiteral("总金额"), 2).footerSum()
      << Column(QStringLiteral("lr"), QStringLiteral("利润"), 2).footerSum()
      << Column(QStringLiteral("bz"), QStringLiteral("备注")).withWidth(120);
    return c;
}

// A ranking's rows as its table holds them: the name, the totals (foldTotalFields) and, withKey,
// the key. Made on the reader: the interface thread only takes them.
grid::PackedRows rankingRows(const QList<FoldRow>& rows, bool withKey)
{
    // Nine values are the name and eight totals; the key makes ten. The models' field lists must
    // have the same length and order, as the values are written by position.
    grid::PackedRows out(withKey ? 10 : 9);
    for (const FoldRow& r : rows) {
        out.text(r.name).real(r.xssl.toDouble()).real(r.xsje.toDouble()).real(r.thsl.toDouble()).real(r.thje.toDouble());
        out.real(r.zsl.toDouble()).real(r.zje.toDouble()).real(r.cb.toDouble()).real(r.lr.toDouble());
        // The key goes last, so the first nine places are the same with and without it.
        if (withKey)
            out.text(r.key);
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------- 客户消费能力排行

TF_s_khxfnl::TF_s_khxfnl(QWidget* parent)
    : QueryWindow(QStringLiteral("F_s_khxfnl"), QStringLiteral("客户消费能力排行"), parent)
{
    dates = new reportkit::DateRangeBar(this);
    // The same control as in the staff window, but offering customer types, so its codes go to the
    // filter's types and not to part categories.
    types = new reports::PartTypeFilter(this, reports::PartTypeFilter::customerTypes());
    // Starts from the usual customer lookup and changes just the caption and the columns; the type
    // becomes the third column.
    reports::LookupSide side = reports::LookupSide::customer();
    side.caption = QStringLiteral("客户信息：");
    side.columns.insert(2, Column(QStringLiteral("lx"), QStringLiteral("类型")).withWidth(60));
    customers = new reports::CounterpartLookup(this, side, {});
    BitBtn1 = button(this, QStringLiteral("BitBtn1"), QStringLiteral("查询"));
    // Sets the three button members. It has to run before buildRanking, which hands two of them to
    // addExportPrint.
    standardTools(this, SpeedButton10, SpeedButton12, SpeedButton13);
    reports::addTableChartSwitch(this, RadioButton1, RadioButton2);

    PageControl1 = reports::pageControl(this);
    // buildRanking makes the row model, so the fields can be set only after it.
    buildRanking(byCustomer, QStringLiteral("TabSheet1"), QStringLiteral("按客户排行"), QStringLiteral("DBGridEh1"),
                 QStringLiteral("Chart1"), QStringLiteral("khmc"), QStringLiteral("客户名称"));
    // khid closes the list because rankingRows writes the key last. The type ranking below has no
    // key and keeps nine fields.
    byCustomer.rows->setFields(QStringList{QStringLiteral("khmc")} + foldTotalFields() + QStringList{QStringLiteral("khid")});
    buildRanking(byType, QStringLiteral("TabSheet2"), QStringLiteral("按客户类型排行"), QStringLiteral("DBGridEh2"),
                 QStringLiteral("Chart2"), QStringLiteral("khlx"), QStringLiteral("客户类型"));
    byType.rows->setFields(QStringList{QStringLiteral("khlx")} + foldTotalFields());
    QWidget* p3 = reports::addPage(PageControl1, QStringLiteral("TabSheet3"), QStringLiteral("客户消费明细"));
    DBGridEh3 = new grid::DataGrid(QStringLiteral("DBGridEh3"), p3);
    DBGridEh3->setColumns(lineColumns(false));
    DBGridEh3->setFilterRowVisible(true);
    addExportPrint(DBGridEh3, SpeedButton10, SpeedButton12);
    (new QVBoxLayout(p3))->addWidget(DBGridEh3);

    // The switch shows only beside the two ranking tabs.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int p) {
        // p is the tab's index: 0 and 1 are the rankings, 2 the lines. Another tab put before the
        // lines would need a new limit here.
        RadioButton1->setVisible(p < 2);
        RadioButton2->setVisible(p < 2);
    });

    auto* v = new QVBoxLayout(this);
    v->addLayout(row({dates, types, customers, BitBtn1}, {SpeedButton10, SpeedButton12, SpeedButton13}));
    v->addLayout(row({}, {RadioButton1, RadioButton2}));
    v->addWidget(PageControl1, 1);
    // After a type is taken the focus stays in its box.
    connect(types, &reports::PartTypeFilter::chosen, this, [this] { types->box()->setFocus(Qt::OtherFocusReason); });

    // The radios are tied in through frame.charts below, which pairs each ranking with its own
    // grid; the lines tab has no chart and is left out.
    reports::QueryFrame frame = reports::toolsFrame(BitBtn1, SpeedButton10, SpeedButton12, dates);
    frame.types = types;
    frame.lookups = {customers};
    frame.tabs = PageControl1;
    using Refresh = reports::FramePage::Refresh;
    // Each tab has its own read, unlike a window where one query fills several pages. The
    // functions call filter() when they run, so they see the filter of the query that started
    // them.
    frame.pages = {
        {byCustomer.grid, QStringLiteral("按客户排行"), [this] { queryRanking(byCustomer); }, Refresh::KeepUntilQuery},
        {byType.grid, QStringLiteral("按客户类型排行"), [this] { queryRanking(byType); }, Refresh::KeepUntilQuery},
        {DBGridEh3, QStringLiteral("客户消费明细"),
         [this] { reports::showRows(DBGridEh3, DM()->ADOConnection1(), customerLines(filter())); }, Refresh::KeepUntilQuery},
    };
    frame.layouts = {byCustomer.grid, byType.grid, DBGridEh3};
    frame.charts = {RadioButton1, RadioButton2, {reports::chartPage(byCustomer, byCustomer.grid), reports::chartPage(byType, byType.grid)}};
    // Gives the frame the way to read the controls; lastQuery() in filter() returns what was taken
    // through it.
    frame.takes([this] { return filterShown(); });
    setFrame(std::move(frame));
}

// Builds the parts common to both ranking tabs. PageControl1 and the tool buttons must exist
// already, and the caller still has to set the model's fields, since the two rankings differ
// there.
void TF_s_khxfnl::buildRanking(Ranking& r, const QString& sheet, const QString& title, const QString& gridName,
                               const QString& chartName, const QString& nameField, const QString& nameTitle)
{
    QWidget* p = reports::addPage(PageControl1, sheet, title);
    // The grid and the chart share one stack. It must be in r before addChartPage is called, and
    // the grid is added first, which gives it index 0.
    r.pages = new QStackedWidget(p);
    (new QVBoxLayout(p))->addWidget(r.pages);
    r.grid = new grid::DataGrid(gridName, r.pages);
    r.grid->setColumns(salesTotalColumns(nameField, nameTitle));
    r.rows = new grid::RowsModel(this);
    r.grid->setModel(r.rows);
    addExportPrint(r.grid, SpeedButton10, SpeedButton12);
    r.pages->addWidget(r.grid);
    reports::addChartPage(r, chartName, QStringLiteral("客户汇总图表"));
    // The chart takes its labels from this field, so it must be the name the caller puts first in
    // the model's fields.
    r.labelField = nameField;
}

// Follows the last query and not the controls: a box changed since then has no effect here until
// the next query.
SpendingFilter TF_s_khxfnl::filter() const { return lastQuery<SpendingFilter>(); }

// Reads the controls as they stand. Called on the interface thread when a query takes its filter,
// so the reader gets a finished copy and no widget.
SpendingFilter TF_s_khxfnl::filterShown() const
{
    SpendingFilter f;
    f.from = dates->from();
    f.to = dates->to();
    f.customer = customers->filterValue();
    f.types = types->codes();
    return f;
}

// Reads one ranking and replaces its rows. If the read throws, the old rows and their sort remain,
// as both are touched after it.
void TF_s_khxfnl::queryRanking(Ranking& r)
{
    const QSqlDatabase db = DM()->ADOConnection1();
    // Told apart by address, so r must be one of the two members itself; a reference to a copy
    // would be read as the type ranking.
    const bool customer = &r == &byCustomer;
    const auto f = filter();
    grid::PackedRows rows = grid::readAway<grid::PackedRows>(db, [f, customer](const QSqlDatabase& reader) {
        // One flag picks both the query and the key, which keeps the row width in step with the
        // model: ten values for customers, nine for types.
        return rankingRows(customer ? customerRanking(reader, f) : customerTypeRanking(reader, f), customer);
    });
    r.grid->clearSort(); // a new table drops the old one's sort
    r.rows->setRows(std::move(rows));
}

// ---------------------------------------------------------------- 员工销售能力分析

TF_s_ygxsfx::TF_s_ygxsfx(QWidget* parent)
    : QueryWindow(QStringLiteral("F_s_ygxsfx"), QStringLiteral("员工销售能力分析"), parent)
{
    // From here on the staff window, built in the same order but with plain grids and no charts.
    dates = new reportkit::DateRangeBar(this);
    types = new reports::PartTypeFilter(this);
    AdvComboBox1 = combo(this, QStringLiteral("AdvComboBox1"));
    // Filled before the frame is set, so the list has its entries by the time a query reads it.
    reports::fillHandlers(AdvComboBox1);
    BitBtn1 = button(this, QStringLiteral("BitBtn1"), QStringLiteral("查询"));
    standardTools(this, SpeedButton10, SpeedButton12, SpeedButton13);

    PageControl1 = reports::pageControl(this);
    QWidget* p1 = reports::addPage(PageControl1, QStringLiteral("TabSheet1"), QStringLiteral("员工销售汇总"));
    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), p1);
    DBGridEh1->setColumns(salesTotalColumns(QStringLiteral("ygmc"), QStringLiteral("员工名称")));
    // The name field ygmc and the eight totals make nine fields, the width rankingRows gives
    // without a key.
    m_rows = new grid::RowsModel(this);
    m_rows->setFields(QStringList{QStringLiteral("ygmc")} + foldTotalFields());
    DBGridEh1->setModel(m_rows);
    // The view shows no menu of its own; Qt leaves the right click to the parent widget.
    DBGridEh1->view()->setContextMenuPolicy(Qt::NoContextMenu);
    (new QVBoxLayout(p1))->addWidget(DBGridEh1);
    QWidget* p2 = reports::addPage(PageControl1, QStringLiteral("TabSheet2"), QStringLiteral("员工销售明细"));
    DBGridEh2 = new grid::DataGrid(QStringLiteral("DBGridEh2"), p2);
    // true adds the employee's column and drops the discount rate.
    DBGridEh2->setColumns(lineColumns(true));
    DBGridEh2->setFilterRowVisible(true);
    DBGridEh2->view()->setContextMenuPolicy(Qt::NoContextMenu);
    (new QVBoxLayout(p2))->addWidget(DBGridEh2);

    auto* v = new QVBoxLayout(this);
    v->addLayout(row({dates, types, label(this, QStringLiteral("Label3"), QStringLiteral("员工名称：")), AdvComboBox1, BitBtn1},
                     {SpeedButton10, SpeedButton12, SpeedButton13}));
    v->addWidget(PageControl1, 1);
    // After a category is taken the focus moves on to the employee list.
    connect(types, &reports::PartTypeFilter::chosen, this, [this] { AdvComboBox1->setFocus(Qt::OtherFocusReason); });

    reports::QueryFrame frame = reports::toolsFrame(BitBtn1, SpeedButton10, SpeedButton12, dates);
    frame.types = types;
    // A change in the employee list queries again without the button; the list of controls that do
    // so is this one box.
    frame.requery = {AdvComboBox1};
    frame.tabs = PageControl1;
    using Refresh = reports::FramePage::Refresh;
    // The summary and the lines are read separately, each when its own tab is queried, so the two
    // can stand on different filters.
    frame.pages = {
        {DBGridEh1, QStringLiteral("员工销售汇总"), [this] { querySummary(); }, Refresh::KeepUntilQuery},
        {DBGridEh2, QStringLiteral("员工销售明细"),
         [this] { reports::showRows(DBGridEh2, DM()->ADOConnection1(), staffLines(filter())); }, Refresh::KeepUntilQuery},
    };
    frame.takes([this] { return filterShown(); });
    setFrame(std::move(frame));
}

// The filter the last query took, as in the customer window.
StaffFilter TF_s_ygxsfx::filter() const { return lastQuery<StaffFilter>(); }

// The controls as they stand now; listFilter turns the employee box's choice into the filter's
// value.
StaffFilter TF_s_ygxsfx::filterShown() const
{
    StaffFilter f;
    f.from = dates->from();
    f.to = dates->to();
    f.categories = types->codes();
    f.employee = reports::listFilter(AdvComboBox1);
    return f;
}

// The filter is copied before the read starts, so the reader works without the window's members.
void TF_s_ygxsfx::querySummary()
{
    const StaffFilter f = filter();
    // false leaves out the key: a tenth value would not fit the nine fields of m_rows.
    grid::PackedRows rows = grid::readAway<grid::PackedRows>(
        DM()->ADOConnection1(), [f](const QSqlDatabase& db) { return rankingRows(staffSummary(db, f), false); });
    // The old sort goes after the read has succeeded and before the new rows are set, so they
    // appear in the order the summary gave them.
    DBGridEh1->clearSort();
    m_rows->setRows(std::move(rows));
}
