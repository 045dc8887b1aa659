/*
 * Builds the event log window: it creates the inputs, the tool buttons and the grid, lays them
 * out, then describes them to the query window base in one frame. The callback of the page reads
 * the inputs through filter(), turns them into SQL with customerEvents and shows the rows in the
 * grid, so each run uses what the inputs hold at that moment.
 */
#include "salesreports/CustomerEventsForm.h"

#include "docservices/reports/ReportColumns.h"
#include "docservices/reports/ReportPages.h"
#include "core/DataModule.h"
#include "docservices/reports/CounterpartLookup.h"
#include "docservices/reports/ReportGrids.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"
#include "platform/reportkit/DateRangeBar.h"

#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using grid::Column;
using namespace formkit;
using namespace salesreports;

TF_s_khsjgz::TF_s_khsjgz(QWidget* parent) : QueryWindow(QStringLiteral("F_s_khsjgz"), QStringLiteral("客户事件跟踪"), parent)
{
    dates = new reportkit::DateRangeBar(this);
    reports::LookupSide side = reports::LookupSide::customer();
    // Index 2 makes this the third column of the lookup list, so the shared side must bring at
    // least two columns.
    side.columns.insert(2, Column(QStringLiteral("lx"), QStringLiteral("类型")).withWidth(60));
    customers = new reports::CounterpartLookup(this, side, reports::CounterpartLookup::Names{});
    ComboBox1 = combo(this, QStringLiteral("ComboBox1"));
    // The order is that of EventKind, because filter() casts the index: the fourth item, index 3,
    // becomes Receipts.
    ComboBox1->addItems({QStringLiteral("所有事件"), QStringLiteral("销售事件"), QStringLiteral("退货事件"),
                         QStringLiteral("收款事件"), QStringLiteral("维修事件")});
    BitBtn1 = button(this, QStringLiteral("BitBtn1"), QStringLiteral("查询"));
    standardTools(this, SpeedButton10, SpeedButton12, SpeedButton13);
    SpeedButton3 = tool(this, QStringLiteral("SpeedButton3"), QStringLiteral("查看单据"), Qt::Key_F4);

    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), this);
    DBGridEh1->setColumns(reports::eventColumns({.dateWidth = 145,
                                                 .nameField = QStringLiteral("C_Name"),
                                                 .nameTitle = QStringLiteral("客户名称"),
                                                 .dueField = QStringLiteral("YS_je"),
                                                 .dueTitle = QStringLiteral("应收金额"),
                                                 .paidField = QStringLiteral("SS_je"),
                                                 .paidTitle = QStringLiteral("实收金额"),
                                                 .prepaidField = QStringLiteral("YFK_JE")}));
    DBGridEh1->setFilterRowVisible(true);
    addExportPrint(DBGridEh1, SpeedButton10, SpeedButton12);
    // The menu entry and the double click both lead to viewDocument of the base.
    DBGridEh1->popupMenu()->addAction(QStringLiteral("查看单据"), this, &QueryWindow::viewDocument);
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, &QueryWindow::viewDocument);

    auto* v = new QVBoxLayout(this);
    v->addLayout(row({dates, customers, label(this, QStringLiteral("Label3"), QStringLiteral("事件类型：")), ComboBox1, BitBtn1},
                     {SpeedButton10, SpeedButton12, SpeedButton3, SpeedButton13}));
    v->addWidget(DBGridEh1, 1);

    // The frame takes pointers to the widgets, so it is filled once they all exist.
    reports::QueryFrame frame = reports::toolsFrame(BitBtn1, SpeedButton10, SpeedButton12, dates);
    frame.lookups = {customers};
    frame.requery = {ComboBox1};
    frame.viewButton = SpeedButton3;
    frame.pages = {{DBGridEh1, windowTitle(),
                    [this] { reports::showRows(DBGridEh1, DM()->ADOConnection1(), customerEvents(filter())); },
                    reports::FramePage::Refresh::WhenShown, reports::Reprint::byDocumentKind(ledger::DocSide::Customer)}};
    frame.layouts = {DBGridEh1};
    // The frame is moved away here, so every entry has to be set before this call.
    setFrame(std::move(frame));
}

EventFilter TF_s_khsjgz::filter() const
{
    EventFilter f;
    f.from = dates->from();
    f.to = dates->to();
    // With nothing chosen the index is -1, which max turns into 0, All.
    f.kind = EventKind(std::max(0, ComboBox1->currentIndex()));
    // A null value here leaves the customer condition out of the query.
    f.customer = customers->filterValue();
    return f;
}
