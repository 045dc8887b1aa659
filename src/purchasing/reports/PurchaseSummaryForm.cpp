/*
 * Builds the three-tab summary window and moves data from the date-range filter to the grids and
 * charts. A query folds its rows on a reader connection into two results: packed cells for the
 * summary grid and compact bar data for the chart. Both replace the tab's old contents only once
 * the read has succeeded, together with the filter that produced them. Clicking a summary row
 * later builds the detail query from that stored filter, so the lines belong to the summary on
 * screen even if the inputs have changed since. Per-tab state lives in arrays indexed 0 part, 1
 * type, 2 supplier.
 */
#include "purchasing/reports/PurchaseSummaryForm.h"

#include "core/DataModule.h"
#include "docservices/reports/ReportPages.h"
#include "docservices/reports/ReportColumns.h"
#include "docservices/reports/ReportGrids.h"
#include "platform/charts/BarChart.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/BackgroundRead.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using grid::Column;
using namespace formkit;
using namespace purchasing;

namespace {

// Indexed in tab order (part, type, supplier); the constructor uses each title for both the tab
// and its frame page.
const QString kTitles[] = {QStringLiteral("按商品汇总"), QStringLiteral("按商品类型汇总"), QStringLiteral("按供货商汇总")};

QList<Column> totalColumns(const QString& field, const QString& title)
{
    // Only the text column depends on the tab: 180 wide for supplier names, 120 for part types.
    return QList<Column>{Column(field, title).withWidth(field == QLatin1String("ghsmc") ? 180 : 120)}
           + reports::movementTotalColumns(QStringLiteral("jh"), QStringLiteral("进货"));
}

QList<Column> detailColumns()
{
    // One layout serves all three tabs. The unit price has no footer sum, since adding prices
    // means nothing; quantity and amount are totalled.
    return reports::leadColumns({.nameTitle = QStringLiteral("供货商名称")}) + reports::partColumns(QStringLiteral("商品"))
           + QList<Column>{Column(QStringLiteral("Dj"), QStringLiteral("进价"), 2),
                           Column(QStringLiteral("Sl"), QStringLiteral("进货数量"), 3).footerSum(),
                           Column(QStringLiteral("zje"), QStringLiteral("总金额"), 2).footerSum()};
}

// Cells go in by position: name, six figures, code, eight in all. This must stay the order given
// to setFields for the type and supplier tabs, or figures land under the wrong headings.
void putTotals(grid::PackedRows& out, const TotalRow& r)
{
    out.text(r.name).real(r.jhsl.toDouble()).real(r.jhje.toDouble()).real(r.thsl.toDouble()).real(r.thje.toDouble());
    out.real(r.zsl.toDouble()).real(r.zje.toDouble()).text(r.code);
}

} // namespace

TF_P_cghz::TF_P_cghz(QWidget* parent)
    : PurchaseFilterWindow(QStringLiteral("F_P_cghz"), QStringLiteral("采购汇总报表"), parent,
                           QStringLiteral("也可以输入相关信息进行查询"), QStringLiteral("查询条件："), {})
{
    reports::addTableChartSwitch(this, RadioButton1, RadioButton2);

    PageControl1 = reports::pageControl(this);
    byPart.keyField = byPart.captionField = QStringLiteral("spid");
    byPart.labelField = QStringLiteral("spmc");
    byPart.key = SummaryKey::Part;
    reports::buildSummaryTab(byPart, PageControl1,
                             {QStringLiteral("TabSheet1"), kTitles[0], QStringLiteral("DBGridEh2"), QStringLiteral("DBGridEh5"),
                              QStringLiteral("Chart1"), QStringLiteral("商品汇总图表"), QStringLiteral("商品编号：")});
    byPart.summary->setColumns(reports::partTotalColumns(QStringLiteral("jh"), QStringLiteral("进货")));
    // The same ten fields, in the same order, as queryTab writes them for a part row.
    byPart.rows->setFields({QStringLiteral("spid"), QStringLiteral("spmc"), QStringLiteral("dw"), QStringLiteral("gg"),
                            QStringLiteral("splx"), QStringLiteral("jhsl"), QStringLiteral("thsl"), QStringLiteral("zsl"),
                            QStringLiteral("dj"), QStringLiteral("zje")});
    const QStringList totalFields{QStringLiteral("jhsl"), QStringLiteral("jhje"), QStringLiteral("thsl"),
                                  QStringLiteral("thje"), QStringLiteral("zsl"),  QStringLiteral("zje")};
    byType.keyField = QStringLiteral("lxid");
    byType.labelField = byType.captionField = QStringLiteral("splx");
    byType.key = SummaryKey::Type;
    reports::buildSummaryTab(byType, PageControl1,
                             {QStringLiteral("TabSheet2"), kTitles[1], QStringLiteral("DBGridEh7"), QStringLiteral("DBGridEh1"),
                              QStringLiteral("Chart2"), QStringLiteral("商品类型图表"), QStringLiteral("商品类型：")});
    byType.summary->setColumns(totalColumns(QStringLiteral("splx"), QStringLiteral("商品类型")));
    // lxid comes last and has no grid column of its own; it is carried so that showDetail can read
    // the category code of the current row.
    byType.rows->setFields(QStringList{QStringLiteral("splx")} + totalFields + QStringList{QStringLiteral("lxid")});
    bySupplier.keyField = QStringLiteral("ghsid");
    bySupplier.labelField = bySupplier.captionField = QStringLiteral("ghsmc");
    bySupplier.key = SummaryKey::Supplier;
    reports::buildSummaryTab(bySupplier, PageControl1,
                             {QStringLiteral("TabSheet3"), kTitles[2], QStringLiteral("DBGridEh3"), QStringLiteral("DBGridEh4"),
                              QStringLiteral("Chart3"), QStringLiteral("供货商汇总图表"), QStringLiteral("供货商名称：")});
    bySupplier.summary->setColumns(totalColumns(QStringLiteral("ghsmc"), QStringLiteral("供货商名称")));
    bySupplier.rows->setFields(QStringList{QStringLiteral("ghsmc")} + totalFields + QStringList{QStringLiteral("ghsid")});
    for (Tab* t : {&byPart, &byType, &bySupplier})
        t->detail->setColumns(detailColumns());

    layOutFilters({SpeedButton10, SpeedButton12, SpeedButton13}, {RadioButton1, RadioButton2})->addWidget(PageControl1, 1);
    // The callbacks receive the base type; the downcast holds because the tabs handed over here
    // are all Tab objects.
    reports::wireSummaryTabs(
        this, {&byPart, &byType, &bySupplier}, SpeedButton10, SpeedButton12, RadioButton1, RadioButton2,
        [this](reports::SummaryTab* t) { showDetail(static_cast<Tab&>(*t)); },
        [this](reports::SummaryTab* t) { rebuildChart(static_cast<Tab&>(*t)); });

    reports::QueryFrame frame = filterFrame();
    frame.tabs = PageControl1;
    int i = 0;
    // The loop must follow the order of kTitles, as i pairs each tab with its title. The page's
    // query captures the pointer t by value, so it outlives the loop.
    for (Tab* t : {&byPart, &byType, &bySupplier})
        frame.pages << reports::FramePage{t->summary, kTitles[i++], [this, t] { queryTab(*t); },
                                          reports::FramePage::Refresh::KeepUntilQuery};
    frame.layouts = {byPart.summary, byType.summary, bySupplier.summary};
    setFrame(std::move(frame));
}

void TF_P_cghz::queryTab(Tab& tab)
{
    // Taken once: the same copy runs the query and is stored afterwards for the detail.
    const PurchaseQueryFilter f = filter();
    // The packed rows need as many columns as setFields named: 10 for parts, 8 for the other two
    // tabs.
    const int columns = int(tab.rows->fields().size());
    const int which = &tab == &byPart ? 0 : &tab == &byType ? 1 : 2;
    // Read and written on the reader. A failed query throws before anything is replaced: the tab
    // keeps its summary.
    struct Shown {
        grid::PackedRows out;
        ChartRows chartRows;
    };
    // Everything is captured by value, so the work on the reader touches neither the form nor its
    // widgets.
    Shown shown = grid::readAway<Shown>(DM()->ADOConnection1(), [f, columns, which](const QSqlDatabase& db) {
        Shown s{grid::PackedRows(columns), {}};
        grid::PackedRows& out = s.out;
        ChartRows& chart = s.chartRows;
        if (which == 0) {
            purchaseSummaryPartRows(db, f, [&](const PartSummaryLine& r) {
                out.text(r.spid).text(r.spmc).text(r.dw).text(r.gg).text(r.splx).real(r.jhsl.toDouble());
                out.real(r.thsl.toDouble()).real(r.zsl.toDouble()).real(r.dj.toDouble()).real(r.zje.toDouble());
                // The row's texts are valid only during this call; add copies the label bytes into
                // the chart's own buffer.
                chart.add(r.spmc, r.zje.toDouble(), r.zsl.toDouble());
            });
        } else {
            const QList<TotalRow> rows = which == 1 ? purchaseSummaryByType(db, f) : purchaseSummaryBySupplier(db, f);
            chart.rows.reserve(rows.size());
            for (const TotalRow& r : rows) {
                putTotals(out, r);
                chart.add(r.name.toUtf8(), r.zje.toDouble(), r.zsl.toDouble());
            }
        }
        return s;
    });
    const int index = tabIndex(tab);
    // Reached only after a successful read, so a failed query leaves the old filter beside the old
    // summary it belongs to.
    m_lastFilter[index] = f;
    // Must precede rebuildChart, whose bars are made from this member.
    m_chartRows[index] = std::move(shown.chartRows);
    tab.summary->clearSort(); // a new table drops the old one's sort
    tab.rows->setRows(std::move(shown.out));
    rebuildChart(tab);
}

void TF_P_cghz::rebuildChart(Tab& tab)
{
    const bool quantity = tab.byQuantity->isChecked();
    tab.chart->setMarkDecimals(quantity ? 3 : 2); // as the grid shows them
    // Made when the chart is shown or read: a chart behind the table costs nothing per query.
    tab.chart->setBars([this, index = tabIndex(tab), quantity] {
        const ChartRows& rows = m_chartRows[index];
        QList<charts::BarChart::Bar> bars;
        bars.reserve(rows.rows.size());
        // Labels are slices of one UTF-8 buffer, kept as offsets so that they survive its growth.
        // Labels of 6 and 9 bytes, for example, give at 0, size 6 and at 6, size 9.
        for (const ChartRow& r : rows.rows)
            bars << charts::BarChart::Bar{QString::fromUtf8(rows.labels.constData() + r.at, r.size),
                                          quantity ? r.quantity : r.amount};
        return bars;
    });
}

void TF_P_cghz::showDetail(Tab& tab)
{
    const int index = tabIndex(tab);
    reports::showCurrentDetail(tab.summary, tab.captionField, tab.caption, tab.detail, DM()->ADOConnection1(), [&] {
        // Uses the filter of the tab's last query rather than the current inputs, with the row's
        // code as key even where the caption shows a name.
        return summaryDetail(m_lastFilter[index], tab.key, tab.summary->currentValue(tab.keyField).toString());
    });
}

int TF_P_cghz::tabIndex(const Tab& tab) const
{
    // Compares addresses, so the argument must be one of the three members itself; a copy of any
    // tab would count as the supplier tab. queryTab's which uses the same numbering.
    return &tab == &byPart ? 0 : &tab == &byType ? 1 : 2;
}

