/*
 * Builds a window with three ranking grids, each over its own row model, and fills them together
 * from one read. The path of a query is filter(), then fill(), which has salesRanking hand over
 * the rows on a background reader, packs them in the field order the constructor gave the models,
 * and sets them on the interface thread. fill() also keeps the filter in m_shown, so
 * detailWindow() can open the detail query on the dates behind the rows, whatever the date boxes
 * hold by then. The button, the grids' menus and a double click lead to showDetail().
 */
#include "salesreports/SalesRankingForm.h"

#include "core/DataModule.h"
#include "docservices/reports/ReportPages.h"
#include "docservices/reports/CounterpartLookup.h"
#include "docservices/reports/FilterLists.h"
#include "docservices/reports/PartTypeFilter.h"
#include "docservices/reports/ReportGrids.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"
#include "platform/reportkit/DateRangeBar.h"
#include "salesreports/SalesQueryForm.h"
#include "platform/grid/BackgroundRead.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using grid::Column;
using namespace formkit;
using namespace salesreports;

namespace {

// The four totals that the three pages share, each summed in the footer. The margin ll is left to
// the part page and has no footer sum, as percentages of different amounts do not add up.
QList<Column> totalColumns()
{
    return {Column(QStringLiteral("xssl"), QStringLiteral("销售数量"), 3).footerSum(),
            Column(QStringLiteral("xsje"), QStringLiteral("销售总额"), 2).footerSum(),
            Column(QStringLiteral("xscb"), QStringLiteral("销售成本"), 2).footerSum(),
            Column(QStringLiteral("lr"), QStringLiteral("利润"), 2).footerSum()};
}

// The ranking's totals: sold quantity, amount, cost and profit.
const QStringList kRankFields{QStringLiteral("xssl"), QStringLiteral("xsje"), QStringLiteral("xscb"), QStringLiteral("lr")};

// The tab page is made first because it is the parent of the grid and carries its layout, so Qt's
// ownership frees the grid with the page. The model comes from the caller, which keeps it to set
// rows later.
grid::DataGrid* pageGrid(QTabWidget* tabs, const QString& page, const QString& caption, const QString& name,
                         const QList<Column>& columns, grid::RowsModel* rows)
{
    auto* w = new QWidget(tabs);
    w->setObjectName(page);
    tabs->addTab(w, caption);
    auto* g = new grid::DataGrid(name, w);
    g->setColumns(columns);
    g->setModel(rows);
    g->setFilterRowVisible(true);
    (new QVBoxLayout(w))->addWidget(g);
    return g;
}

// A row holds the page's own fields first and the four totals last. fill() writes by position, so
// a field added here needs a value at the same place there, and a wider PackedRows.
grid::RowsModel* rowsModel(QObject* owner, QStringList fields)
{
    auto* m = new grid::RowsModel(owner);
    m->setFields(fields + kRankFields);
    return m;
}

} // namespace

namespace {

// The lookup searches the plate and lists code, name and type.
reports::LookupSide rankingSide()
{
    reports::LookupSide side = reports::LookupSide::customer(reports::LookupSide::CustomerSearch::Plate);
    side.columns = {Column(QStringLiteral("id"), QStringLiteral("编号")).footerLabel(QStringLiteral("记录数：")),
                    Column(QStringLiteral("mc"), QStringLiteral("名称")).withWidth(160).footerCount(),
                    Column(QStringLiteral("lx"), QStringLiteral("类型")).withWidth(60)};
    return side;
}

} // namespace

TF_S_XSPH::TF_S_XSPH(QWidget* parent)
    : FilterWindow(QStringLiteral("F_S_XSPH"), QStringLiteral("销售排行"), parent,
                   {.textLabel = QStringLiteral("配件编码："),
                    .kinds = {QStringLiteral("所有单据"), QStringLiteral("销售单据"), QStringLiteral("退货单据"),
                              QStringLiteral("维修销售")},
                    .types = {.caption = QStringLiteral("适用车型："), .allText = QStringLiteral("所有车型")},
                    .side = rankingSide()})
{
    // A second name for the lookup the base window made, not another control.
    customers = counterparts;
    SpeedButton3 = tool(this, QStringLiteral("SpeedButton3"), QStringLiteral("查看明细"));

    PageControl1 = reports::pageControl(this);
    // ll is the sixth field, ahead of the totals, though the grid shows it as the last column.
    // Columns and fields meet by name, so the two orders may differ.
    m_parts = rowsModel(this, {QStringLiteral("P_ID"), QStringLiteral("P_Name"), QStringLiteral("P_Unit"),
                               QStringLiteral("P_Type"), QStringLiteral("NoteName"), QStringLiteral("ll")});
    m_customers = rowsModel(this, {QStringLiteral("DW_ID"), QStringLiteral("DW_Name")});
    m_handlers = rowsModel(this, {QStringLiteral("Personnel_Name")});
    DBGridEh1 = pageGrid(PageControl1, QStringLiteral("TabSheet1"), QStringLiteral("配件销售排行"), QStringLiteral("DBGridEh1"),
                         QList<Column>{Column(QStringLiteral("P_ID"), QStringLiteral("配件编码")).footerLabel(QStringLiteral("记录数：")),
                                       Column(QStringLiteral("P_Name"), QStringLiteral("配件名称")).withWidth(160).footerCount(),
                                       Column(QStringLiteral("P_Unit"), QStringLiteral("单位")).withWidth(50),
                                       Column(QStringLiteral("P_Type"), QStringLiteral("规格")),
                                       Column(QStringLiteral("NoteName"), QStringLiteral("适用车型")).withWidth(140)}
                             + totalColumns() + QList<Column>{Column(QStringLiteral("ll"), QStringLiteral("毛利率(%)"), 2)},
                         m_parts);
    DBGridEh2 = pageGrid(PageControl1, QStringLiteral("TabSheet2"), QStringLiteral("客户销售排行"), QStringLiteral("DBGridEh2"),
                         QList<Column>{Column(QStringLiteral("DW_ID"), QStringLiteral("客户编号")).footerLabel(QStringLiteral("记录数：")),
                                       Column(QStringLiteral("DW_Name"), QStringLiteral("客户名称")).withWidth(140).footerCount()}
                             + totalColumns(),
                         m_customers);
    DBGridEh3 = pageGrid(PageControl1, QStringLiteral("TabSheet3"), QStringLiteral("员工销售排行"), QStringLiteral("DBGridEh3"),
                         QList<Column>{Column(QStringLiteral("Personnel_Name"), QStringLiteral("员工姓名"))} + totalColumns(),
                         m_handlers);

    // The three grids share one export and one print button. showDetail() can serve any of them
    // without being told the sender, since it asks for the active grid.
    for (grid::DataGrid* g : {DBGridEh1, DBGridEh2, DBGridEh3}) {
        addExportPrint(g, SpeedButton10, SpeedButton12, QStringLiteral("导    出"), QStringLiteral("打    印"));
        g->popupMenu()->addAction(QStringLiteral("查看明细"), this, &TF_S_XSPH::showDetail);
        connect(g->view(), &QTableView::doubleClicked, this, &TF_S_XSPH::showDetail);
    }
    connect(SpeedButton3, &QToolButton::clicked, this, &TF_S_XSPH::showDetail);

    layOutFilters({SpeedButton10, SpeedButton12, SpeedButton3, SpeedButton13}, {})->addWidget(PageControl1, 1);

    // One query fills the three pages; a page shows what the last query left.
    using reports::FramePage;
    // Taken from the base window and then changed. The pages hold pointers to the grids, so this
    // has to come after they are built.
    reports::QueryFrame frame = filterFrame();
    frame.requery.clear(); // the lists wait for "查询"
    frame.tabs = PageControl1;
    frame.pages = {{DBGridEh1, QStringLiteral("配件销售排行"), [this] { fill(); }, FramePage::Refresh::KeepUntilQuery},
                   {DBGridEh2, QStringLiteral("客户销售排行"), [this] { fill(); }, FramePage::Refresh::KeepUntilQuery},
                   {DBGridEh3, QStringLiteral("员工销售排行"), [this] { fill(); }, FramePage::Refresh::KeepUntilQuery}};
    frame.runAtOpen = true;
    frame.layouts = {DBGridEh1, DBGridEh2, DBGridEh3};
    setFrame(std::move(frame));
}

// The base window's filter is recast as a RankingFilter; the member pointer names the field that
// receives the counterpart, here the customer.
RankingFilter TF_S_XSPH::filter() const { return reports::filterAs(movementFilter(), &RankingFilter::customer); }

// An exception leaving the read skips everything after it, so the old rows, the grids' filters and
// m_shown stay as they were and still belong together.
void TF_S_XSPH::fill()
{
    const RankingFilter f = filter();
    // The three pages' rows are written on the reader too.
    struct Pages {
        // The numbers are values per row and must match the models' fields: 6 + 4 totals for
        // parts, 2 + 4 for customers, 1 + 4 for employees.
        grid::PackedRows parts{10}, customers{6}, handlers{5};
    };
    // The work runs on the reader, so it uses the handle it is given, a copy of the filter and
    // local rows, and touches no widget or member of the window.
    Pages pages = grid::readAway<Pages>(DM()->ADOConnection1(), [f](const QSqlDatabase& db) {
        Pages out;
        // Appends the totals in the order of kRankFields. It must come last for each row, after
        // the page's own fields.
        const auto put = [](grid::PackedRows& rows, const RankTotals& t) {
            rows.real(t.xssl.toDouble()).real(t.xsje.toDouble()).real(t.xscb.toDouble()).real(t.lr.toDouble());
        };
        salesRanking(db, f,
                     {[&](QByteArrayView code, const CatalogueRow& p, const RankTotals& t, Fixed4 ll) {
                          // The margin goes before the totals to match the field list. With xssl
                          // 4, xsje 200 and xscb 150, lr is 50 and ll is 50 ÷ 200 × 100 = 25, so
                          // the row ends 25, 4, 200, 150, 50.
                          out.parts.text(code).text(p.name).text(p.unit).text(p.type).text(p.note).real(ll.toDouble());
                          put(out.parts, t);
                      },
                      [&](QByteArrayView id, QByteArrayView name, const RankTotals& t) {
                          put(out.customers.text(id).text(name), t);
                      },
                      [&](QByteArrayView name, const RankTotals& t) { put(out.handlers.text(name), t); }});
        return out;
    });
    // What was typed into the filter rows belonged to the old rows; left in place it could hide
    // part of the new ones.
    for (grid::DataGrid* g : {DBGridEh1, DBGridEh2, DBGridEh3})
        g->clearFilters();
    m_parts->setRows(std::move(pages.parts));
    m_customers->setRows(std::move(pages.customers));
    m_handlers->setRows(std::move(pages.handlers));
    // Set together with the rows, for detailWindow() to read the dates from.
    m_shown = f;
}

// The caller owns the window. Null means that the active grid has no current row, which
// showDetail() takes as nothing to do.
std::unique_ptr<TF_S_XS_TH> TF_S_XSPH::detailWindow()
{
    grid::DataGrid* g = activeGrid();
    if (!reports::hasCurrentRow(g))
        return nullptr;
    auto w = std::make_unique<TF_S_XS_TH>(); // queries today once, as it does when opened
    if (g == DBGridEh1) {
        // The text box gets the part's name, not its code.
        w->AdvEdit1->setText(g->currentValue(QStringLiteral("P_Name")).toString());
    } else if (g == DBGridEh2) {
        w->customers->box()->setText(g->currentValue(QStringLiteral("DW_Name")).toString());
    } else {
        // A stopped employee is not in the list; the name is taken all the same.
        const QString name = g->currentValue(QStringLiteral("Personnel_Name")).toString();
        // Compares the whole text and its case, so a name that differs in case alone counts as
        // another employee.
        int at = w->AdvComboBox4->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        // findText gives -1 for no match, and a match at the head entry, 0, is treated the same
        // way. With five entries (0 to 4) the name is added as the sixth and at becomes 5.
        if (at <= 0) {
            w->AdvComboBox4->addItem(name);
            at = w->AdvComboBox4->count() - 1;
        }
        w->AdvComboBox4->setCurrentIndex(at);
    }
    // The rows' query, whatever the boxes hold now; one query fills the three pages, so a page
    // not queried itself shows the rows of another's.
    w->dates->setRange(m_shown.from, m_shown.to);
    // Comes last because it queries with the boxes as preset above. 2 is the journal page.
    w->showQueried(2);
    return w;
}

void TF_S_XSPH::showDetail()
{
    // Declared outside the inner block so that the window outlives the wait cursor, which covers
    // the building and its queries and is gone before the modal window opens.
    std::unique_ptr<TF_S_XS_TH> w;
    {
        formkit::WaitCursor wait;
        w = detailWindow();
    }
    if (w) {
        // As large as this window: on its own the query's top rows squeeze its boxes.
        w->resize(size());
        w->execModal(this);
    }
}
