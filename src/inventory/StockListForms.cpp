/*
 * Builds a query window over stock documents, showing either transfers or losses and overflows;
 * one flag picks the captions, filter boxes and reprint methods. The constructor creates the
 * widgets, lays them out and hands them to the query frame with query() as the page's refresh
 * callback. query() turns the boxes into a StockListFilter and loads the grid from the list
 * function for that flag.
 */
#include "inventory/StockListForms.h"

#include "core/DataModule.h"
#include "docservices/reports/ReportGrids.h"
#include "masterdata/EmployeeService.h"
#include "masterdata/PartService.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"
#include "platform/reportkit/DateRangeBar.h"

#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace inventory {

namespace {

using grid::Column;

// The zt column is hidden but must stay: the constructor names it as the field that decides how a
// row is reprinted.
QList<Column> columns(bool transfers)
{
    return {Column(QStringLiteral("id"), QStringLiteral("单据号")).withWidth(150).footerLabel(QStringLiteral("记录数：")),
            Column(QStringLiteral("Date_Time"), transfers ? QStringLiteral("调拔日期") : QStringLiteral("日期")).withWidth(140).footerCount(),
            Column(QStringLiteral("ztsm"), QStringLiteral("说明")),
            Column(QStringLiteral("W_Name"), QStringLiteral("仓库名称")),
            Column(QStringLiteral("Personnel_Name"), QStringLiteral("经办人")),
            Column(QStringLiteral("zsl"), transfers ? QStringLiteral("调拔数量") : QStringLiteral("数量"), 3).footerSum(3),
            Column(QStringLiteral("zje"), QStringLiteral("总金额"), 2).footerSum(2),
            Column(QStringLiteral("zt"), QStringLiteral("类型")).hidden()};
}

// The chosen name, null on item 0.
QString chosen(const QComboBox* box) { return box->currentIndex() <= 0 ? QString() : box->currentText(); }

} // namespace

StockListWindow::StockListWindow(bool transfers, QWidget* parent)
    : QueryWindow(transfers ? QStringLiteral("F_KC_ChangeCX") : QStringLiteral("F_BsByCX"),
                  transfers ? QStringLiteral("库存调拔查询") : QStringLiteral("报损报溢查询"), parent),
      m_transfers(transfers)
{
    using namespace formkit;
    dates = new reportkit::DateRangeBar(this);
    AdvComboBox1 = combo(this, QStringLiteral("AdvComboBox1"));
    AdvComboBox2 = combo(this, QStringLiteral("AdvComboBox2"));
    // The entry for everything has to be item 0, since chosen() reads index 0, or no selection, as
    // no filter.
    AdvComboBox1->addItem(QStringLiteral("所有仓库"));
    AdvComboBox2->addItem(QStringLiteral("所有员工"));
    AdvComboBox1->addItems(masterdata::warehouseNames(DM()->ADOConnection1()));
    AdvComboBox2->addItems(masterdata::activeEmployeeNames(DM()->ADOConnection1()));
    AdvComboBox1->setCurrentIndex(0);
    AdvComboBox2->setCurrentIndex(0);
    // Only the loss and overflow window has a type box, so the layout, the frame and filter() test
    // the pointer before using it.
    if (!transfers) {
        AdvComboBox3 = combo(this, QStringLiteral("AdvComboBox3"));
        // The item order is fixed by filter(), which computes the kind from the index.
        AdvComboBox3->addItems({QStringLiteral("所有"), QStringLiteral("报损单"), QStringLiteral("报溢单")});
        AdvComboBox3->setCurrentIndex(0);
    }
    BitBtn1 = button(this, QStringLiteral("BitBtn1"), QStringLiteral("查询"));
    standardTools(this, SpeedButton10, SpeedButton12, SpeedButton13);
    SpeedButton11 = toolButton(this, QStringLiteral("SpeedButton11"), QStringLiteral("查看单据"));
    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), this);
    DBGridEh1->setFilterRowVisible(true);
    DBGridEh1->setColumns(columns(transfers));
    addExportPrint(DBGridEh1, SpeedButton10, SpeedButton12);
    DBGridEh1->popupMenu()->addAction(QStringLiteral("查看单据"), this, [this] { viewDocument(); });
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, [this] { viewDocument(); });

    auto* v = new QVBoxLayout(this);
    QList<QWidget*> left{dates, label(this, QStringLiteral("Label3"), QStringLiteral("仓库名称：")), AdvComboBox1,
                         label(this, QStringLiteral("Label4"), QStringLiteral("经办人：")), AdvComboBox2};
    auto* top = row({}, {SpeedButton10, SpeedButton12, SpeedButton11, SpeedButton13});
    for (int i = 0; i < left.size(); ++i)
        top->insertWidget(i, left[i]);
    // Next free place after the five widgets on the left. The query button lands at 5, or at 7
    // when the type label and box come first.
    int at = int(left.size());
    if (AdvComboBox3) {
        top->insertWidget(at++, label(this, QStringLiteral("Label5"), QStringLiteral("类型：")));
        top->insertWidget(at++, AdvComboBox3);
    }
    top->insertWidget(at, BitBtn1);
    v->addLayout(top);
    v->addWidget(DBGridEh1, 1);

    reports::Reprint reprint;
    // The row's zt value selects the print method: 7 and 8 both give DBD in the transfer window, 9
    // gives BSD and 10 gives BYD in the other.
    reprint.kindField = QStringLiteral("zt");
    using docprint::Method;
    if (transfers)
        reprint.byKind = {{7, Method::DBD}, {8, Method::DBD}};
    else
        reprint.byKind = {{9, Method::BSD}, {10, Method::BYD}};
    reports::QueryFrame frame;
    frame.dates = dates;
    frame.requery = {AdvComboBox1, AdvComboBox2};
    if (AdvComboBox3)
        frame.requery << AdvComboBox3;
    frame.queryButton = BitBtn1;
    frame.exportButton = SpeedButton10;
    frame.printButton = SpeedButton12;
    frame.viewButton = SpeedButton11;
    frame.pages = {{DBGridEh1, windowTitle(), [this] { query(); }, reports::FramePage::Refresh::WhenShown, reprint}};
    frame.runAtOpen = true;
    frame.layouts = {DBGridEh1};
    // Comes last because the frame holds pointers to the widgets made above; after the move the
    // local frame must not be used.
    setFrame(std::move(frame));
}

StockListFilter StockListWindow::filter() const
{
    StockListFilter f;
    f.from = dates->from();
    f.to = dates->to();
    f.warehouse = chosen(AdvComboBox1);
    f.handler = chosen(AdvComboBox2);
    // Index 1 gives 9 and index 2 gives 10, the same values reprint.byKind uses for a loss and an
    // overflow. Index 0, or no type box, gives 0.
    f.kind = AdvComboBox3 && AdvComboBox3->currentIndex() > 0 ? AdvComboBox3->currentIndex() + 8 : 0;
    return f;
}

void StockListWindow::query()
{
    // Read afresh for each run, so the list follows the boxes as they are now.
    const StockListFilter f = filter();
    if (m_transfers) {
        reports::showRows(DBGridEh1, DM()->ADOConnection1(), transferList(f));
        return;
    }
    // The loss and overflow list keeps a filter typed in the grid's filter row.
    formkit::WaitCursor wait;
    lossOverflowList(*DBGridEh1, DM()->ADOConnection1(), f);
}

} // namespace inventory

// The flag is fixed here for the window's lifetime; query() later relies on m_transfers to match
// the columns built for it.
TF_KC_ChangeCX::TF_KC_ChangeCX(QWidget* parent) : StockListWindow(true, parent) {}
TF_BsByCX::TF_BsByCX(QWidget* parent) : StockListWindow(false, parent) {}
