/*
 * Builds the profit statement for a month, the list of entries behind one of its lines, and the
 * daily and monthly business report. The statement dialog fills a tree from statementLines(),
 * keeps its all-time and monthly figures in arrays indexed by line, and uses them again for export
 * and print. Double-clicking a line opens TF_Money_Mx, which wraps a StatementDetail window for
 * that line and month. TF_yybb holds a day tab and a month tab; its queries and its row summary
 * take their filters from the last query through kept(). The database connection comes from
 * books() throughout.
 */
#include "cashflow/ReportForms.h"

#include "cashflow/BusinessReport.h"
#include "core/DataModule.h"
#include "core/RightSlots.h"
#include "core/Rights.h"
#include "docservices/reports/FilterLists.h"
#include "docservices/reports/ReportGrids.h"
#include "platform/FileChooser.h"
#include "platform/MessageBox.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"
#include "platform/report/GridPrint.h"
#include "platform/report/Report.h"
#include "platform/reportkit/DateRangeBar.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace formkit;
using grid::Column;
using namespace cashflow;

namespace {

QSqlDatabase books() { return DM()->ADOConnection1(); }

// Serves both tabs: monthly changes just the headings of rq and lr_je, while the field names stay
// the same, so showSummary can read either grid. The last three columns are hidden but must stay,
// since showSummary fetches their values by name.
QList<Column> reportColumns(bool monthly)
{
    return {Column(QStringLiteral("rq"), monthly ? QStringLiteral("月份") : QStringLiteral("日期")).withWidth(100),
            Column(QStringLiteral("rk_je"), QStringLiteral("入库金额"), 2).withWidth(100).footerSum(),
            Column(QStringLiteral("ck_je"), QStringLiteral("出库金额"), 2).withWidth(100).footerSum(),
            Column(QStringLiteral("xs_je"), QStringLiteral("营业金额"), 2).withWidth(100).footerSum(),
            Column(QStringLiteral("xs_cb"), QStringLiteral("销售成本"), 2).withWidth(100).footerSum(),
            Column(QStringLiteral("qk_je"), QStringLiteral("销售欠款"), 2).withWidth(100).footerSum(),
            Column(QStringLiteral("lr_je"), monthly ? QStringLiteral("当月利润") : QStringLiteral("当日利润"), 2).withWidth(100).footerSum(),
            Column(QStringLiteral("yh_je"), QStringLiteral("优惠金额"), 2).hidden(),
            Column(QStringLiteral("bs_je"), QStringLiteral("报损金额"), 2).hidden(),
            Column(QStringLiteral("by_je"), QStringLiteral("报溢金额"), 2).hidden()};
}

} // namespace

// --- the statement's detail

namespace cashflow {

StatementDetail::StatementDetail(int line, const QString& month, QWidget* parent)
    : QueryWindow(QStringLiteral("F_Money_Mx"), QStringLiteral("经营情况明细"), parent)
{
    // A line outside 0 to kStatementLines - 1 gives an empty heading instead of reading past the
    // list.
    const QString name = line >= 0 && line < kStatementLines ? statementLines()[size_t(line)].name : QString();
    Label2 = label(this, QStringLiteral("Label2"), month);
    Label4 = label(this, QStringLiteral("Label4"), name);
    standardTools(this, SpeedButton10, SpeedButton12, SpeedButton13);
    SpeedButton3 = tool(this, QStringLiteral("SpeedButton3"), QStringLiteral("查看单据"));
    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), this);
    DBGridEh1->setFilterRowVisible(true);
    DBGridEh1->setColumns({Column(QStringLiteral("id"), QStringLiteral("单据号")).withWidth(150).footerLabel(QStringLiteral("记录数：")),
                           Column(QStringLiteral("Date_Time"), QStringLiteral("日期")).withWidth(140).footerCount(),
                           Column(QStringLiteral("Sm"), QStringLiteral("科目名称")).withWidth(110),
                           Column(QStringLiteral("Personnel_Name"), QStringLiteral("经办人")).withWidth(80),
                           Column(QStringLiteral("je"), QStringLiteral("发生金额"), 2).withWidth(100).footerSum(),
                           Column(QStringLiteral("BZ"), QStringLiteral("备注")).withWidth(160)});
    addExportPrint(DBGridEh1, SpeedButton10, SpeedButton12, QStringLiteral("导    出"), QStringLiteral("打    印"));
    QAction* view = DBGridEh1->popupMenu()->addAction(QStringLiteral("查看单据"));
    connect(view, &QAction::triggered, this, [this] { viewDocument(); });
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, [this](const QModelIndex&) { viewDocument(); });

    auto* v = new QVBoxLayout(this);
    v->addLayout(row({SpeedButton10, SpeedButton12, SpeedButton3, SpeedButton13}, {}));
    v->addLayout(row({label(this, QStringLiteral("Label1"), QStringLiteral("查询日期：")), Label2,
                      label(this, QStringLiteral("Label3"), QStringLiteral("科目名称：")), Label4},
                     {}));
    v->addWidget(DBGridEh1, 1);

    // The query is built once from the fixed line and month and copied into the page's lambda,
    // which outlives this constructor. When the optional is empty the lambda does nothing and the
    // grid gets no rows.
    const std::optional<masterdata::SearchQuery> q = statementDetailQuery(line, month);
    reports::QueryFrame f;
    f.exportButton = SpeedButton10;
    f.viewButton = SpeedButton3;
    f.pages = {{DBGridEh1, QStringLiteral("经营情况明细"),
                [this, q] {
                    if (q)
                        reports::showRows(DBGridEh1, books(), *q);
                },
                reports::FramePage::Refresh::WhenShown, reports::Reprint::byNumberPrefix()}};
    // The window has no query button or date box of its own, so the rows must be read at opening.
    f.runAtOpen = true;
    f.layouts = {DBGridEh1};
    setFrame(std::move(f));
    // The print carries the month and the line's name under the caption.
    connect(SpeedButton12, &QToolButton::clicked, this, [this] {
        DBGridEh1->printPreview({windowTitle(), QStringLiteral("查询日期：") + Label2->text() + QStringLiteral("   科目名称：") + Label4->text()});
    });
}

} // namespace cashflow

TF_Money_Mx::TF_Money_Mx(int line, const QString& month, QWidget* parent) : QueryDialog(parent)
{
    setObjectName(QStringLiteral("F_Money_Mx"));
    body = new StatementDetail(line, month, this);
    setBody(body);
}

// --- the statement

TF_Money_Jyqk::TF_Money_Jyqk(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Money_Jyqk"));
    setWindowTitle(QStringLiteral("经营情况表(利润表)"));
    DateTimePicker1 = dateEdit(this, QStringLiteral("DateTimePicker1"));
    // Only the display drops the day; the box still holds a full date, which month() cuts down.
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM"));
    BitBtn1 = button(this, QStringLiteral("BitBtn1"), QStringLiteral("查询"));
    SpeedButton1 = toolButton(this, QStringLiteral("SpeedButton1"), QStringLiteral("导出"));
    SpeedButton2 = toolButton(this, QStringLiteral("SpeedButton2"), QStringLiteral("打印"));
    SpeedButton4 = toolButton(this, QStringLiteral("SpeedButton4"), QStringLiteral("查看明细"));
    SpeedButton3 = toolButton(this, QStringLiteral("SpeedButton3"), QStringLiteral("退出"));
    RzTreeView1 = new QTreeWidget(this);
    RzTreeView1->setObjectName(QStringLiteral("RzTreeView1"));
    RzTreeView1->setHeaderLabels({QStringLiteral("科目名称"), QStringLiteral("累计发生金额"), QStringLiteral("当月发生金额")});
    RzTreeView1->setColumnWidth(0, 220);
    RzTreeView1->setColumnWidth(1, 160);
    // parents[n] is the latest item at level n, and a line hangs under the latest one a level
    // above it. With levels 0, 1, 2, 1 the third line goes under the second and the fourth under
    // the first. statementLines() must therefore list a parent before its children and use levels
    // 0 to 2 only, or the array is overrun or a child is built without its parent.
    QTreeWidgetItem* parents[3] = {nullptr, nullptr, nullptr};
    for (const StatementLine& l : statementLines()) {
        auto* item = l.level == 0 ? new QTreeWidgetItem(RzTreeView1) : new QTreeWidgetItem(parents[l.level - 1]);
        item->setText(0, l.name);
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        parents[l.level] = item;
    }
    RzTreeView1->expandAll();
    auto* v = new QVBoxLayout(this);
    v->addLayout(row({SpeedButton1, SpeedButton2, SpeedButton4, SpeedButton3}, {}));
    v->addLayout(row({label(this, QStringLiteral("Label1"), QStringLiteral("查询月份：")), DateTimePicker1, BitBtn1}, {}));
    v->addWidget(RzTreeView1, 1);
    resize(620, 520);

    connect(BitBtn1, &QPushButton::clicked, this, &TF_Money_Jyqk::query);
    connect(SpeedButton1, &QToolButton::clicked, this, &TF_Money_Jyqk::exportText);
    connect(SpeedButton2, &QToolButton::clicked, this, &TF_Money_Jyqk::print);
    connect(SpeedButton4, &QToolButton::clicked, this, &TF_Money_Jyqk::showDetail);
    connect(SpeedButton3, &QToolButton::clicked, this, &QDialog::reject);
    connect(RzTreeView1, &QTreeWidget::itemDoubleClicked, this, [this] { showDetail(); });

    // The all-time column is computed once, here.
    {
        WaitCursor wait;
        m_allTime = statementFigures(books());
    }
    // The iterator walks the tree depth first, parent before children, which is the order in which
    // the lines were added, so item i is line i. Sorting the tree or adding other items would put
    // amounts on the wrong lines.
    QTreeWidgetItemIterator it(RzTreeView1);
    for (int i = 0; *it && i < kStatementLines; ++it, ++i)
        (*it)->setText(1, statementAmountText(m_allTime[size_t(i)]));
    // Fills the month column for the month the box opens with, so m_month is set before export or
    // print can use it.
    query();
}

// Gives the text by which the figures and the detail are asked for: a box on 2024-03-15 gives
// 2024-03.
QString TF_Money_Jyqk::month() const { return DateTimePicker1->date().toString(QStringLiteral("yyyy-MM")); }

// Replaces m_month and rewrites column 2 alone; the all-time column 1 stays as the constructor
// filled it.
void TF_Money_Jyqk::query()
{
    {
        WaitCursor wait;
        m_month = statementFigures(books(), month());
    }
    QTreeWidgetItemIterator it(RzTreeView1);
    for (int i = 0; *it && i < kStatementLines; ++it, ++i)
        (*it)->setText(2, statementAmountText(m_month[size_t(i)]));
}

void TF_Money_Jyqk::exportText()
{
    const QString chosen = files::saveFile(this, QStringLiteral("导出"), QStringLiteral("文本文件 (*.txt)"));
    // An empty name means no file was chosen, so nothing is written or reported.
    if (chosen.isEmpty())
        return;
    QString error;
    // Writes the stored arrays rather than the tree's text, without asking the database again. The
    // file name is what statementExportName makes of the chosen one.
    if (!writeStatementText(statementExportName(chosen), m_allTime, m_month, &error)) {
        msg::info(QStringLiteral("导出失败：") + error, msg::kInfoCaption, this);
        return;
    }
    msg::info(QStringLiteral("导出完成！"), msg::kInfoCaption, this);
}

void TF_Money_Jyqk::print()
{
    report::GridPrintJob job;
    job.titleLines = {windowTitle(), QStringLiteral("查询月份：") + month()};
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    job.columns = {{QStringLiteral("科目名称"), 70.0, Qt::AlignLeft | Qt::AlignVCenter, {}},
                   {QStringLiteral("累计发生金额"), 50.0, right, {}},
                   {QStringLiteral("当月发生金额"), 50.0, right, {}}};
    // The rows follow line order and show the tree by indenting the name four spaces a level, so a
    // level 2 line starts after eight.
    for (int i = 0; i < kStatementLines; ++i) {
        const StatementLine& l = statementLines()[size_t(i)];
        job.rows << QStringList{QString(l.level * 4, u' ') + l.name, statementAmountText(m_allTime[size_t(i)]),
                                statementAmountText(m_month[size_t(i)])};
    }
    report::previewGrid(job, this);
}

void TF_Money_Jyqk::showDetail()
{
    QTreeWidgetItem* current = RzTreeView1->currentItem();
    if (!current)
        return;
    // The line number is the count of items before the current one in the iterator's walk: the
    // third item gives 2. Collapsed children are counted too, so folding the tree does not shift
    // the number.
    int line = 0;
    for (QTreeWidgetItemIterator it(RzTreeView1); *it && *it != current; ++it)
        ++line;
    // The last statement line opens no detail, so the number passed on is at most kStatementLines
    // - 2.
    if (line >= kStatementLines - 1)
        return;
    TF_Money_Mx detail(line, month(), this);
    detail.exec();
}

// --- the business report

TF_yybb::TF_yybb(QWidget* parent) : QueryWindow(QStringLiteral("F_yybb"), QStringLiteral("营业报表"), parent)
{
    standardTools(this, SpeedButton10, SpeedButton12, SpeedButton13);
    SpeedButton3 = tool(this, QStringLiteral("SpeedButton3"), QStringLiteral("查看明细"));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    auto* dayPage = new QWidget(PageControl1);
    dayPage->setObjectName(QStringLiteral("TabSheet1"));
    dayDates = new reportkit::DateRangeBar(dayPage, QStringLiteral("DateTimePicker1"), QStringLiteral("DateTimePicker2"),
                                           QStringLiteral("SpeedButton1"), datetext::QuickMenu::DaysWithinYear);
    AdvComboBox1 = combo(dayPage, QStringLiteral("AdvComboBox1"));
    BitBtn1 = button(dayPage, QStringLiteral("BitBtn1"), QStringLiteral("查询"));
    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), dayPage);
    DBGridEh1->setColumns(reportColumns(false));
    auto* dv = new QVBoxLayout(dayPage);
    dv->addLayout(row({dayDates, label(dayPage, QStringLiteral("Label3"), QStringLiteral("仓库名称：")), AdvComboBox1, BitBtn1}, {}));
    dv->addWidget(DBGridEh1, 1);
    PageControl1->addTab(dayPage, QStringLiteral("营业日报表"));

    auto* monthPage = new QWidget(PageControl1);
    monthPage->setObjectName(QStringLiteral("TabSheet2"));
    monthDates = new reportkit::DateRangeBar(monthPage, QStringLiteral("DateTimePicker3"), QStringLiteral("DateTimePicker4"),
                                             QStringLiteral("SpeedButton2"), datetext::QuickMenu::Months);
    // The boxes show months but still hold whole dates, and filtersShown passes on the bar's
    // from() and to() as they are.
    monthDates->fromBox()->setDisplayFormat(QStringLiteral("yyyy-MM"));
    monthDates->toBox()->setDisplayFormat(QStringLiteral("yyyy-MM"));
    AdvComboBox2 = combo(monthPage, QStringLiteral("AdvComboBox2"));
    BitBtn2 = button(monthPage, QStringLiteral("BitBtn2"), QStringLiteral("查询"));
    DBGridEh2 = new grid::DataGrid(QStringLiteral("DBGridEh2"), monthPage);
    DBGridEh2->setColumns(reportColumns(true));
    auto* mv = new QVBoxLayout(monthPage);
    mv->addLayout(row({label(monthPage, QStringLiteral("Label4"), QStringLiteral("查询月份：")), monthDates,
                       label(monthPage, QStringLiteral("Label5"), QStringLiteral("仓库名称：")), AdvComboBox2, BitBtn2},
                      {}));
    mv->addWidget(DBGridEh2, 1);
    PageControl1->addTab(monthPage, QStringLiteral("营业月报表"));

    // The lists are filled before the combo signals are connected further down; otherwise filling
    // them could start queries before the frame is set.
    reports::fillWarehouses(AdvComboBox1);
    reports::fillWarehouses(AdvComboBox2);
    auto* note = label(this, QStringLiteral("Label6"),
                       QStringLiteral("说明：本报只统计营业数据和营业产生的利润。不包括商品调价差异、退货差价、\n"
                                      "其它收入、费用支出这些数据。如果需要更精确的数据，请到“钱流管理”-->\n"
                                      "“经营情况表”中查询。"));
    auto* v = new QVBoxLayout(this);
    v->addLayout(row({SpeedButton10, SpeedButton12, SpeedButton3, SpeedButton13, note}, {}));
    v->addWidget(PageControl1, 1);

    // Both grids get the same handlers, which look up the active tab or grid when they run, so one
    // set of methods serves both tabs.
    for (grid::DataGrid* g : {DBGridEh1, DBGridEh2}) {
        g->setFilterRowVisible(true);
        connect(g->popupMenu()->addAction(QStringLiteral("导    出")), &QAction::triggered, this, &TF_yybb::exportChecked);
        connect(g->popupMenu()->addAction(QStringLiteral("打    印")), &QAction::triggered, this, &TF_yybb::printChecked);
        connect(g->popupMenu()->addAction(QStringLiteral("查看明细")), &QAction::triggered, this, &TF_yybb::showSummary);
        connect(g->view(), &QTableView::doubleClicked, this, [this](const QModelIndex&) { showSummary(); });
    }
    connect(SpeedButton10, &QToolButton::clicked, this, &TF_yybb::exportChecked);
    connect(SpeedButton12, &QToolButton::clicked, this, &TF_yybb::printChecked);
    connect(SpeedButton3, &QToolButton::clicked, this, &TF_yybb::showSummary);
    // Each tab's own pickers, warehouse and button query that tab.
    for (QPushButton* b : {BitBtn1, BitBtn2})
        connect(b, &QPushButton::clicked, this, [this] { runQuery(); });
    for (reportkit::DateRangeBar* d : {dayDates, monthDates})
        connect(d, &reportkit::DateRangeBar::rangeChosen, this, [this] { runQuery(); });
    for (QComboBox* c : {AdvComboBox1, AdvComboBox2})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { runQuery(); });

    // Captures this alone, as copies of it live on in the frame's pages after the constructor
    // ends. It takes its filters from kept(), not from the boxes.
    const auto query = [this](bool month) {
        WaitCursor wait;
        reports::showRows(month ? DBGridEh2 : DBGridEh1, books(), businessReportQuery(kept(month)));
    };
    reports::QueryFrame f;
    // One snapshot holds the filters of both tabs; kept() reads it back as the same Filters type,
    // so the two must change together.
    f.takes([this] { return filtersShown(); });
    f.tabs = PageControl1;
    // Each tab keeps its rows until its own query: another tab's takes no effect on it.
    f.pages = {{DBGridEh1, QStringLiteral("营业日报表"), [query] { query(false); }, reports::FramePage::Refresh::KeepUntilQuery},
               {DBGridEh2, QStringLiteral("营业月报表"), [query] { query(true); }, reports::FramePage::Refresh::KeepUntilQuery}};
    f.runAtOpen = true;
    f.layouts = {DBGridEh1, DBGridEh2};
    setFrame(std::move(f));
}

// Reads both tabs in one pass, whichever is on show, so the result can serve a query of either
// page; monthly marks each half for businessReportQuery.
TF_yybb::Filters TF_yybb::filtersShown() const
{
    Filters both;
    for (const bool month : {false, true}) {
        ReportFilter& f = month ? both.month : both.day;
        f.monthly = month;
        reportkit::DateRangeBar* d = month ? monthDates : dayDates;
        f.from = d->from();
        f.to = d->to();
        f.warehouse = reports::listFilter(month ? AdvComboBox2 : AdvComboBox1);
    }
    return both;
}

// Picks one tab's half of the last query's filters, so what the boxes have come to hold since then
// has no effect here.
ReportFilter TF_yybb::kept(bool month) const
{
    const Filters both = lastQuery<Filters>();
    return month ? both.month : both.day;
}

// Index 1 is the month tab because the constructor adds it second; changing the tab order would
// break this test and the choices of warehouse box, title and report kind that rest on it.
bool TF_yybb::monthly() const { return PageControl1->currentIndex() == 1; }

QComboBox* TF_yybb::warehouseBox() const { return monthly() ? AdvComboBox2 : AdvComboBox1; }

// The button and the grids' menu entries both come here, so the right is checked either way;
// printChecked asks for the same one.
void TF_yybb::exportChecked()
{
    if (rights::check(rights::U_Other, 7, this))
        exportActive();
}

void TF_yybb::printChecked()
{
    if (!rights::check(rights::U_Other, 7, this))
        return;
    activeGrid()->printPreview({monthly() ? QStringLiteral("营业月报表") : QStringLiteral("营业日报表"),
                                QStringLiteral("仓库名称：") + warehouseBox()->currentText()});
}

void TF_yybb::showSummary()
{
    grid::DataGrid* g = activeGrid();
    if (!reports::hasCurrentRow(g))
        return;
    const auto m = [g](const char* f) { return money::Money::fromVariant(g->currentValue(QString::fromLatin1(f))); };
    // The values are given by position, so their order must follow the fields of ReportRow;
    // swapping two of the nine amounts would still compile and put them under the wrong names.
    ReportRow r{g->currentValue(QStringLiteral("rq")).toString(), m("rk_je"), m("ck_je"), m("xs_je"), m("xs_cb"), m("qk_je"),
                m("lr_je"), m("yh_je"), m("bs_je"), m("by_je")};
    // Taking the warehouse of the last query makes the sums cover the same warehouse as the row on
    // show.
    const QString warehouse = kept(monthly()).warehouse;
    report::Report rep;
    // The kind is chosen before the report is loaded, the variables are set on the loaded report,
    // and the preview comes last, when they are all in place.
    rep.loadKind(monthly() ? QStringLiteral("mybb") : QStringLiteral("mrbb"));
    TDM::LoadReport(rep);
    for (const auto& [name, value] : reportVariables(r, reportSums(books(), r.period, warehouse), monthly(), warehouseBox()->currentText()))
        rep.setVariable(name, value);
    rep.preview(this);
}
