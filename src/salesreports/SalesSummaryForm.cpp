/*
 * Sets up the four summary tabs and fills them from the database. The constructor gives each tab
 * its key, label and caption fields, its columns and its row fields, then hands all four to the
 * shared wiring and the query frame. A query runs queryTab, which packs rows on the reader and
 * then swaps them into the tab's grid; a detail request runs showDetail, which looks up the lines
 * by the current row's key. Both go through filter(). Packed values carry no names, so the field
 * lists set in the constructor and the writing order in queryTab have to change together.
 */
#include "salesreports/SalesSummaryForm.h"

#include "salesreports/SalesColumns.h"
#include "core/DataModule.h"
#include "docservices/reports/ReportPages.h"
#include "docservices/reports/CounterpartLookup.h"
#include "docservices/reports/FilterLists.h"
#include "docservices/reports/PartTypeFilter.h"
#include "docservices/reports/ReportGrids.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"
#include "platform/reportkit/DateRangeBar.h"
#include "platform/grid/BackgroundRead.h"

#include <QComboBox>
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
using namespace salesreports;

namespace {

// In the order of the tabs: the constructor takes the titles by index when it builds the tabs and
// by a running counter when it fills the frame's pages.
const QString kTitles[] = {QStringLiteral("按商品汇总"), QStringLiteral("按商品类型汇总"), QStringLiteral("按客户汇总"),
                           QStringLiteral("按员工汇总")};

QList<Column> partColumns()
{
    return reports::partTotalColumns(QStringLiteral("xs"), QStringLiteral("销售"))
           + QList<Column>{Column(QStringLiteral("cb"), QStringLiteral("销售成本"), 2).footerSum(),
                           Column(QStringLiteral("lr"), QStringLiteral("销售利润"), 2).footerSum()};
}

// The tabs share these columns and differ only in the heading of dj, which the caller passes in.
QList<Column> detailColumns(const QString& priceTitle)
{
    return reports::leadColumns({.nameTitle = QStringLiteral("客户/会员"), .dateWidth = 145})
           + reports::partColumns(QStringLiteral("商品"))
           + QList<Column>{Column(QStringLiteral("dj"), priceTitle, 2),
                           Column(QStringLiteral("sl"), QStringLiteral("销售数量"), 3).footerSum(),
                           Column(QStringLiteral("zje"), QStringLiteral("总金额"), 2).footerSum()};
}

// Appends eight numbers without names, so their order has to be that of foldTotalFields(), which
// the three folded tabs place right after the name.
void putTotals(grid::PackedRows& out, const FoldRow& r)
{
    out.real(r.xssl.toDouble()).real(r.xsje.toDouble()).real(r.thsl.toDouble()).real(r.thje.toDouble());
    out.real(r.zsl.toDouble()).real(r.zje.toDouble()).real(r.cb.toDouble()).real(r.lr.toDouble());
}

reports::LookupSide customerSide()
{
    reports::LookupSide s = reports::LookupSide::customer();
    s.caption = QStringLiteral("客户/会员：");
    s.hint = QStringLiteral("可以输入客户或会员编号、名称、简码查询");
    // Position 2 makes lx the third column; the list must already hold at least two, since QList
    // cannot insert past its end.
    s.columns.insert(2, Column(QStringLiteral("lx"), QStringLiteral("类型")).withWidth(60));
    return s;
}

} // namespace

// Each tab's page and field names are set before buildSummaryTab gets the tab, and its summary,
// detail and rows are used only after that call.
TF_s_xshz::TF_s_xshz(QWidget* parent)
    : FilterWindow(QStringLiteral("F_s_xshz"), QStringLiteral("销售汇总报表"), parent,
                   {.hint = QStringLiteral("也可以输入其它的相关信息进行查询"),
                    .textLabel = QStringLiteral("单据号/商品："),
                    .kinds = {QStringLiteral("所有单据"), QStringLiteral("销售单据"), QStringLiteral("退货单据"),
                              QStringLiteral("维修单据")},
                    .side = customerSide()})
{
    // A second name for the base window's lookup, not another widget.
    customers = counterparts;
    types->box()->setText(QStringLiteral("商品类型"));
    reports::addTableChartSwitch(this, RadioButton1, RadioButton2);

    PageControl1 = reports::pageControl(this);

    byPart.page = SummaryPage::Part;
    byPart.keyField = byPart.captionField = QStringLiteral("spid");
    byPart.labelField = QStringLiteral("spmc");
    reports::buildSummaryTab(byPart, PageControl1,
                             {QStringLiteral("TabSheet1"), kTitles[0], QStringLiteral("DBGridEh2"), QStringLiteral("DBGridEh5"),
                              QStringLiteral("Chart1"), QStringLiteral("商品汇总图表"), QStringLiteral("商品编号：")});
    byPart.summary->setColumns(partColumns());
    byPart.detail->setColumns(detailColumns(QStringLiteral("售价")));
    // Twelve fields in the order queryTab writes a part row: five texts, then seven numbers. The
    // part tab has no separate sale and return amounts, so foldTotalFields() does not fit here.
    byPart.rows->setFields({QStringLiteral("spid"), QStringLiteral("spmc"), QStringLiteral("dw"), QStringLiteral("gg"),
                            QStringLiteral("splx"), QStringLiteral("xssl"), QStringLiteral("thsl"), QStringLiteral("zsl"),
                            QStringLiteral("dj"), QStringLiteral("zje"), QStringLiteral("cb"), QStringLiteral("lr")});

    byType.page = SummaryPage::Category;
    byType.keyField = QStringLiteral("lxid");
    byType.labelField = byType.captionField = QStringLiteral("splx");
    reports::buildSummaryTab(byType, PageControl1,
                             {QStringLiteral("TabSheet2"), kTitles[1], QStringLiteral("DBGridEh7"), QStringLiteral("DBGridEh1"),
                              QStringLiteral("Chart2"), QStringLiteral("商品汇总图表"), QStringLiteral("商品类型：")});
    byType.summary->setColumns(salesTotalColumns(QStringLiteral("splx"), QStringLiteral("商品类型"), false));
    byType.detail->setColumns(detailColumns(QStringLiteral("销售单价")));
    // Name first, totals next, key last, as queryTab writes them. lxid has no column of its own in
    // the list above but must be in the rows, because showDetail reads it as the key.
    byType.rows->setFields(QStringList{QStringLiteral("splx")} + foldTotalFields() + QStringList{QStringLiteral("lxid")});

    byCustomer.page = SummaryPage::Customer;
    byCustomer.keyField = QStringLiteral("khid");
    byCustomer.labelField = byCustomer.captionField = QStringLiteral("khmc");
    reports::buildSummaryTab(byCustomer, PageControl1,
                             {QStringLiteral("TabSheet3"), kTitles[2], QStringLiteral("DBGridEh3"), QStringLiteral("DBGridEh4"),
                              QStringLiteral("Chart3"), QStringLiteral("客户汇总图表"), QStringLiteral("客户名称：")});
    byCustomer.summary->setColumns(salesTotalColumns(QStringLiteral("khmc"), QStringLiteral("客户名称/会员")));
    byCustomer.detail->setColumns(detailColumns(QStringLiteral("售价")));
    byCustomer.rows->setFields(QStringList{QStringLiteral("khmc")} + foldTotalFields() + QStringList{QStringLiteral("khid")});

    byEmployee.page = SummaryPage::Employee;
    byEmployee.keyField = byEmployee.labelField = byEmployee.captionField = QStringLiteral("ygmc");
    reports::buildSummaryTab(byEmployee, PageControl1,
                             {QStringLiteral("TabSheet4"), kTitles[3], QStringLiteral("DBGridEh8"), QStringLiteral("DBGridEh9"),
                              QStringLiteral("Chart4"), QStringLiteral("员工汇总图表"), QStringLiteral("员工名称：")});
    byEmployee.summary->setColumns(salesTotalColumns(QStringLiteral("ygmc"), QStringLiteral("员工名称")));
    byEmployee.detail->setColumns(detailColumns(QStringLiteral("售价")));
    // No key field at the end: the name is itself the key here, and queryTab leaves r.key out for
    // this page.
    byEmployee.rows->setFields(QStringList{QStringLiteral("ygmc")} + foldTotalFields());

    const QList<Tab*> tabs{&byPart, &byType, &byCustomer, &byEmployee};
    // The cast down to Tab holds because the list passed here consists of this window's own Tab
    // members.
    reports::wireSummaryTabs(this, {&byPart, &byType, &byCustomer, &byEmployee}, SpeedButton10, SpeedButton12, RadioButton1,
                             RadioButton2, [this](reports::SummaryTab* t) { showDetail(static_cast<Tab&>(*t)); });

    layOutFilters({SpeedButton10, SpeedButton12, SpeedButton13}, {RadioButton1, RadioButton2})->addWidget(PageControl1, 1);

    reports::QueryFrame frame = filterFrame();
    frame.tabs = PageControl1;
    frame.charts = {RadioButton1, RadioButton2, {}};
    int i = 0;
    // Runs in the order of kTitles. The query closure copies the pointer t, as the loop variable
    // is gone by the time a query starts; the tab it points to is a member and lives as long as
    // the window.
    for (Tab* t : tabs) {
        frame.pages << reports::FramePage{t->summary, kTitles[i++], [this, t] { queryTab(*t); },
                                          reports::FramePage::Refresh::KeepUntilQuery};
        frame.charts.pages << reports::chartPage(*t, t->summary);
    }
    frame.layouts = {byPart.summary, byType.summary, byCustomer.summary};
    setFrame(std::move(frame));
}

// The member pointer names the field of SummaryFilter that belongs to the counterpart side, so the
// shared helper needs no knowledge of this filter type.
SummaryFilter TF_s_xshz::filter() const { return reports::filterAs(movementFilter(), &SummaryFilter::customer); }

void TF_s_xshz::queryTab(Tab& tab)
{
    const SummaryFilter f = filter();
    // A failed query throws before anything is replaced: the tab keeps its summary.
    const SummaryPage page = tab.page;
    // Counted here, so that the reader's closure holds only copies (filter, page, column count)
    // and touches no widget or model of the tab.
    const int columns = int(tab.rows->fields().size());
    // Read and written on the reader.
    grid::PackedRows out = grid::readAway<grid::PackedRows>(DM()->ADOConnection1(), [f, page, columns](const QSqlDatabase& db) {
        grid::PackedRows out(columns);
        // The part page has a query of its own that hands over row after row; the other three
        // pages share salesSummary and differ by the page passed to it.
        if (page == SummaryPage::Part) {
            partSummary(db, f, [&out](const PartSummaryRow& r) {
                out.text(r.code).text(r.name).text(r.unit).text(r.type).text(r.note);
                out.real(r.xssl.toDouble()).real(r.thsl.toDouble()).real(r.zsl.toDouble()).real(r.price.toDouble());
                out.real(r.zje.toDouble()).real(r.cb.toDouble()).real(r.lr.toDouble());
            });
            return out;
        }
        for (const FoldRow& r : salesSummary(db, f, page)) {
            putTotals(out.text(r.name), r);
            // Keeps the width equal to the tab's field list: name, eight totals and key make ten
            // values, for employees nine without the key.
            if (page != SummaryPage::Employee)
                out.text(r.key);
        }
        return out;
    });
    tab.summary->clearSort(); // a new table drops the old one's sort
    tab.rows->setRows(std::move(out));
    // Caption and detail lines belong to a row of the summary just replaced, so both are emptied
    // until a row is shown again.
    tab.caption->clear();
    // The cast gives null when the detail grid has no model yet or one of another type; then there
    // is nothing to clear.
    if (auto* lines = qobject_cast<grid::RowsModel*>(tab.detail->sourceModel()))
        lines->clear();
}

void TF_s_xshz::showDetail(Tab& tab)
{
    reports::showCurrentDetail(tab.summary, tab.captionField, tab.caption, tab.detail, DM()->ADOConnection1(), [&] {
        // Looks up by keyField, not by the caption shown: on the customer tab the caption is khmc
        // but the key is khid, so two customers of one name keep separate details.
        return summaryDetail(filter(), tab.page, tab.summary->currentValue(tab.keyField).toString());
    });
}
