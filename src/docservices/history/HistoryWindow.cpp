/*
 * Lists posted goods documents on one tab and reversed ones on another, and takes a posted
 * document through confirmation, check and reversal. A query takes the filter from the controls
 * once; the page readers, the printed title and a refresh then work from that kept filter, so a
 * control changed afterwards does not affect the rows shown. The first page goes through a packed
 * model with a fixed field order, the second is filled straight from its query. Viewing and
 * reversing read the selected row by field name, and page index 0 stands for the posted documents
 * throughout.
 */
#include "docservices/history/HistoryWindow.h"

#include "core/DataModule.h"
#include "core/Functions.h"
#include "core/Rights.h"
#include "docservices/print/DocumentPrint.h"
#include "docservices/reports/CounterpartLookup.h"
#include "docservices/reports/FilterLists.h"
#include "docservices/reports/ReportGrids.h"
#include "masterdata/SettlementService.h"
#include "platform/MessageBox.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/BackgroundRead.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/DateColumns.h"
#include "platform/reportkit/DateRangeBar.h"
#include "posting/Reversal.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using grid::Column;
using namespace formkit;

// ------------------------------------------------------------------------------ TFzhcx_hcdj

TFzhcx_hcdj::TFzhcx_hcdj(QWidget* parent) : QDialog(parent)
{
    // The dialog only collects the decision and changes no data: its caller acts on the result of
    // exec().
    setObjectName(QStringLiteral("Fzhcx_hcdj"));
    setWindowTitle(QStringLiteral("红冲单据"));
    setModal(true);

    auto* info = new QGroupBox(QStringLiteral("单据信息"), this);
    info->setObjectName(QStringLiteral("GroupBox1"));
    // The four value labels start empty, so fill() has to run before the dialog is shown.
    Label2 = label(info, QStringLiteral("Label2"), QString());
    Label4 = label(info, QStringLiteral("Label4"), QString());
    Label6 = label(info, QStringLiteral("Label6"), QString());
    Label8 = label(info, QStringLiteral("Label8"), QString());
    Rows rows(info);
    rows.add(label(info, QStringLiteral("Label1"), QStringLiteral("单据号码：")), Label2)
        .add(label(info, QStringLiteral("Label3"), QStringLiteral("开单日期：")), Label4)
        .add(label(info, QStringLiteral("Label5"), QStringLiteral("单位名称：")), Label6)
        .add(label(info, QStringLiteral("Label7"), QStringLiteral("单据类型：")), Label8);

    auto* warn = new QGroupBox(QStringLiteral("确定要红冲该单据"), this);
    warn->setObjectName(QStringLiteral("GroupBox2"));
    auto* text = label(warn, QStringLiteral("Label9"),
                       QStringLiteral("    被红冲的单据在任何查询中不再显示，要查询被红冲\n\n"
                                      "    的单据可以到“经营历程”中的“红冲单据查询”中查询。\n\n"
                                      "    确认要红冲该单据吗？"));
    (new QVBoxLayout(warn))->addWidget(text);

    Button1 = button(this, QStringLiteral("Button1"), QStringLiteral("确定"));
    Button2 = button(this, QStringLiteral("Button2"), QStringLiteral("取消"));
    // accept() and reject() end exec() with the result that reverseSelected tests; closing with
    // Esc counts as a rejection too.
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto* v = new QVBoxLayout(this);
    v->addWidget(info);
    v->addWidget(warn);
    v->addLayout(buttonRow({Button1, Button2}));
}

// Takes finished display texts from the selected row, so what the user confirms is what the list
// showed and nothing is read from the database here.
void TFzhcx_hcdj::fill(const QString& id, const QString& dateTime, const QString& counterpart, const QString& type)
{
    Label2->setText(id);
    Label4->setText(dateTime);
    Label6->setText(counterpart);
    Label8->setText(type);
}

// ------------------------------------------------------------------------------ TFzhcx

namespace {

// One name for the model's last field and for the footers' grouping field. If the two differed,
// the footers could not tell receivables from payables.
const QString kSumKind = QStringLiteral("sumkind");

// Both pages share this layout; the reversed one adds the movement text and has slightly different
// widths and one other caption. The names must match the fields of the queries. zt, U_Name, yfk_je
// and sumkind are in the rows but get no column: viewing and reversing depend on zt although the
// user does not see it.
QList<Column> documentColumns(bool reversed)
{
    // The number and the date-time wide enough to read whole in our font.
    QList<Column> c{Column(QStringLiteral("id"), QStringLiteral("单据号")).withWidth(150).footerLabel(QStringLiteral("记录数：")),
                    Column(QStringLiteral("Date_Time"), QStringLiteral("日期")).withWidth(grid::dateTimeWidth()).footerCount(),
                    Column(QStringLiteral("DW_Name"), QStringLiteral("往来单位")).withWidth(190)}; // a company's full name
    // Only the archive query delivers ztsm, so the column must not be added for the first page,
    // whose model has no such field.
    if (reversed)
        c << Column(QStringLiteral("ztsm"), QStringLiteral("单据说明")).withWidth(70);
    // As an example of the footers below, two receivable rows of 100 and 50 give 150 under ys;
    // once a payable row is among the rows shown, no sum appears.
    c << Column(QStringLiteral("W_Name"), QStringLiteral("仓库名称")).withWidth(58)
      << Column(QStringLiteral("Personnel_Name"), QStringLiteral("经办人")).withWidth(58)
      // Receivables, payables and goods values are summed apart: a footer shows a sum while the
      // rows shown carry one kind of amount (each transfer once).
      << Column(QStringLiteral("ys"), QStringLiteral("应收/应付"), 2).withWidth(reversed ? 66 : 65).footerSumAlike(kSumKind)
      << Column(QStringLiteral("ss"), QStringLiteral("实收/实付"), 2).withWidth(reversed ? 66 : 67).footerSumAlike(kSumKind)
      << Column(QStringLiteral("yh_je"), QStringLiteral("优惠金额"), 2).withWidth(reversed ? 62 : 66).footerSumAlike(kSumKind)
      << Column(QStringLiteral("qkje"), QStringLiteral("欠款金额"), 2).withWidth(reversed ? 67 : 69).footerSumAlike(kSumKind)
      << Column(QStringLiteral("Settlement"), reversed ? QStringLiteral("付款方式") : QStringLiteral("结算方式")).withWidth(67)
      << Column(QStringLiteral("BZ"), QStringLiteral("备注")).withWidth(165);
    return c;
}

// Appends to the grid's existing pop-up menu, so items appear in the order of the calls, after the
// grid's own. The menu owns the action; the returned pointer is for connecting or disabling it.
QAction* menuItem(grid::DataGrid* g, const QString& name, const QString& text)
{
    QAction* a = g->popupMenu()->addAction(text);
    a->setObjectName(name);
    return a;
}

// Describes the counterpart picker: its query, its columns and the field that supplies the name.
// The column names are those of history::counterparts, which lists suppliers before customers.
reports::LookupSide counterpartSide()
{
    reports::LookupSide s;
    s.caption = QStringLiteral("往来单位：");
    s.hint = QStringLiteral("可以输入供货商、客户名称、简码查询");
    s.query = history::counterpartLookup();
    // The name is taken rather than the code because Filter::counterpart is compared with the
    // whole stored name.
    s.nameField = QStringLiteral("mc");
    s.columns = {Column(QStringLiteral("id"), QStringLiteral("编号")).withWidth(77).footerLabel(QStringLiteral("记录数：")),
                 Column(QStringLiteral("mc"), QStringLiteral("名称")).withWidth(128).footerCount(),
                 Column(QStringLiteral("lx"), QStringLiteral("类型")).withWidth(66),
                 Column(QStringLiteral("dh"), QStringLiteral("联系电话")).withWidth(77),
                 Column(QStringLiteral("dz"), QStringLiteral("联系地址")).withWidth(111)};
    return s;
}

} // namespace

// Builds the controls first, then the connections and the layout, and hands the frame over last,
// because the frame and the lambdas refer to controls that must exist by then.
TFzhcx::TFzhcx(QWidget* parent) : QueryWindow(QStringLiteral("Fzhcx"), QStringLiteral("经营历程"), parent)
{
    auto tools = standardTools(this, QStringLiteral("SpeedButton10"), QStringLiteral("SpeedButton12"),
                               QStringLiteral("SpeedButton2"));
    SpeedButton10 = tools.exportButton;
    SpeedButton12 = tools.printButton;
    SpeedButton2 = tools.exitButton;
    SpeedButton13 = tool(this, QStringLiteral("SpeedButton13"), QStringLiteral("红冲单据"));
    SpeedButton3 = tool(this, QStringLiteral("SpeedButton3"), QStringLiteral("查看单据"));

    dates = new reportkit::DateRangeBar(this);
    AdvEdit1 = edit(this, QStringLiteral("AdvEdit1"));
    AdvEdit1->setToolTip(QStringLiteral("也可以输入单号、发票号、备注查询"));
    AdvComboBox1 = combo(this, QStringLiteral("AdvComboBox1"));
    // The items keep the order of typeNames(), since the chosen index itself becomes Filter::type.
    // Sorting or inserting items here alone would select the wrong kinds.
    AdvComboBox1->addItems(history::typeNames());
    AdvComboBox2 = combo(this, QStringLiteral("AdvComboBox2"));
    reports::fillWarehouses(AdvComboBox2);
    AdvComboBox4 = combo(this, QStringLiteral("AdvComboBox4"));
    reports::fillHandlers(AdvComboBox4);
    AdvComboBox5 = combo(this, QStringLiteral("AdvComboBox5"));
    // The first entry stands for no condition; the real payment methods follow as read from the
    // database when the window is built.
    AdvComboBox5->addItem(QStringLiteral("所有付款"));
    AdvComboBox5->addItems(masterdata::settlementNames(DM()->ADOConnection1()));
    counterparts = new reports::CounterpartLookup(this, counterpartSide(), {});
    BitBtn1 = button(this, QStringLiteral("BitBtn1"), QStringLiteral("查询"));

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), PageControl1);
    DBGridEh1->setColumns(documentColumns(false));
    m_documents = new grid::RowsModel(this);
    // This order is a contract with queryDocuments, which appends values by position: a field
    // added, removed or moved here needs the same change there. The field count also sets the
    // width of the packed rows.
    m_documents->setFields({QStringLiteral("id"), QStringLiteral("zt"), QStringLiteral("Date_Time"), QStringLiteral("U_Name"),
                            QStringLiteral("W_Name"), QStringLiteral("DW_Name"), QStringLiteral("Personnel_Name"),
                            QStringLiteral("Settlement"), QStringLiteral("BZ"), QStringLiteral("ys"), QStringLiteral("ss"),
                            QStringLiteral("yh_je"), QStringLiteral("yfk_je"), QStringLiteral("qkje"), kSumKind});
    DBGridEh1->setModel(m_documents);
    DBGridEh2 = new grid::DataGrid(QStringLiteral("DBGridEh2"), PageControl1);
    DBGridEh2->setColumns(documentColumns(true));
    DBGridEh2->view()->setStyleSheet(QStringLiteral("QTableView { color: red; }"));
    for (grid::DataGrid* g : {DBGridEh1, DBGridEh2})
        g->setFilterRowVisible(true);
    // The order of the tabs fixes the page numbers: 0 for posted and 1 for reversed documents, as
    // tested in printShown, viewSelected and reverseSelected and followed by the frame's page
    // list.
    PageControl1->addTab(DBGridEh1, QStringLiteral("所有单据查询"));
    PageControl1->addTab(DBGridEh2, QStringLiteral("红冲单据查询"));

    // Pop-up menus; "设置显示列" is the grid's own first item.
    connect(menuItem(DBGridEh1, QStringLiteral("N9"), QStringLiteral("导    出")), &QAction::triggered, this,
            &QueryWindow::exportActive);
    connect(menuItem(DBGridEh1, QStringLiteral("N10"), QStringLiteral("打    印")), &QAction::triggered, this,
            &TFzhcx::printShown);
    connect(menuItem(DBGridEh1, QStringLiteral("N11"), QStringLiteral("查看单据")), &QAction::triggered, this,
            &TFzhcx::viewSelected);
    N6 = menuItem(DBGridEh1, QStringLiteral("N6"), QStringLiteral("红冲单据"));
    connect(N6, &QAction::triggered, this, &TFzhcx::reverseSelected);
    connect(menuItem(DBGridEh2, QStringLiteral("MenuItem3"), QStringLiteral("导    出")), &QAction::triggered, this,
            &QueryWindow::exportActive);
    connect(menuItem(DBGridEh2, QStringLiteral("MenuItem4"), QStringLiteral("打    印")), &QAction::triggered, this,
            &TFzhcx::printShown);
    connect(menuItem(DBGridEh2, QStringLiteral("MenuItem5"), QStringLiteral("查看单据")), &QAction::triggered, this,
            &TFzhcx::viewSelected);
    MenuItem7 = menuItem(DBGridEh2, QStringLiteral("MenuItem7"), QStringLiteral("红冲单据"));
    // A reversed document cannot be reversed again, so the item stays visible but disabled and is
    // connected to nothing.
    MenuItem7->setEnabled(false);

    connect(SpeedButton10, &QToolButton::clicked, this, &QueryWindow::exportActive);
    connect(SpeedButton12, &QToolButton::clicked, this, &TFzhcx::printShown);
    connect(SpeedButton3, &QToolButton::clicked, this, &TFzhcx::viewSelected);
    connect(SpeedButton13, &QToolButton::clicked, this, &TFzhcx::reverseSelected);
    // The signal carries the clicked index, which the slot does not take: viewSelected works from
    // the grid's current row.
    for (grid::DataGrid* g : {DBGridEh1, DBGridEh2})
        connect(g->view(), &QTableView::doubleClicked, this, &TFzhcx::viewSelected);
    // Connected after the tabs were added, so it acts on later switches only; until then the
    // button keeps its initial enabled state, which suits page 0.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int page) { SpeedButton13->setEnabled(page == 0); });

    auto* v = new QVBoxLayout(this);
    v->addLayout(row({SpeedButton10, SpeedButton12, SpeedButton13, SpeedButton3, SpeedButton2}, {}));
    v->addLayout(row({dates, label(this, QStringLiteral("Label3"), QStringLiteral("单据号码：")), AdvEdit1,
                      label(this, QStringLiteral("Label4"), QStringLiteral("单据类型：")), AdvComboBox1,
                      label(this, QStringLiteral("Label5"), QStringLiteral("仓库名称：")), AdvComboBox2},
                     {}));
    v->addLayout(row({label(this, QStringLiteral("Label6"), QStringLiteral("经办人：")), AdvComboBox4,
                      label(this, QStringLiteral("Label7"), QStringLiteral("付款方式：")), AdvComboBox5, counterparts,
                      BitBtn1},
                     {}));
    v->addWidget(PageControl1, 1);

    using reports::FramePage;
    reports::QueryFrame f;
    f.dates = dates;
    f.text = AdvEdit1;
    f.lookups = {counterparts};
    f.queryButton = BitBtn1;
    f.tabs = PageControl1;
    // One entry per tab, in tab order, with its grid, its title and its reader. Both readers use
    // filter(), not the controls, so a page read later still answers the query that was asked.
    f.pages = {
        {DBGridEh1, QStringLiteral("经营历程查询"),
         [this] { queryDocuments(); }},
        {DBGridEh2, QStringLiteral("红冲单据查询"),
         [this] { reports::showRows(DBGridEh2, DM()->ADOConnection1(), history::reversedDocuments(filter())); }},
    };
    f.layouts = {DBGridEh1};
    // Supplies the filter to keep when a query starts; filter() hands back this same value.
    f.takes([this] { return filterShown(); });
    setFrame(std::move(f));
}

// The type asked for must be the one the function given to takes() returns, so the two change
// together.
history::Filter TFzhcx::filter() const { return lastQuery<history::Filter>(); }

// Reads widgets, so it belongs on the window's own thread; the reader thread is given a finished
// copy instead.
history::Filter TFzhcx::filterShown() const
{
    history::Filter f;
    f.from = dates->from();
    f.to = dates->to();
    f.counterpart = counterparts->filterValue();
    f.number = reports::filterText(AdvEdit1->text());
    f.warehouse = reports::listFilter(AdvComboBox2);
    f.handler = reports::listFilter(AdvComboBox4);
    f.settlement = reports::listFilter(AdvComboBox5);
    // A combo box without a selection reports -1, which becomes 0, the entry without a condition
    // on the type.
    f.type = std::max(0, AdvComboBox1->currentIndex());
    return f;
}

// Fills the first page in two steps: the rows are read and packed into a separate object, and only
// a complete result is moved into the model.
void TFzhcx::queryDocuments()
{
    formkit::WaitCursor wait;
    // Copied into the reading function together with the column count, so that it needs neither
    // the window nor its model while it reads on the connection passed to it.
    const history::Filter f = filter();
    const int columns = int(m_documents->fields().size());
    // Read and packed on the reader; a failed read throws before the rows shown are replaced.
    grid::PackedRows rows = grid::readAway<grid::PackedRows>(DM()->ADOConnection1(), [f, columns](const QSqlDatabase& db) {
        grid::PackedRows out(columns);
        // The views in r are valid only during this call, so each row is packed at once. The
        // values go in exactly the order given to setFields: number, kind, seven texts, five
        // amounts, kind of amount.
        history::documentRows(db, f, [&out](const history::DocumentRow& r) {
            const auto amount = [&out](const std::optional<double>& v) { v ? out.real(*v) : out.null(); };
            out.textOrNull(r.id);
            out.integer(r.zt);
            for (const QByteArrayView v : {r.dateTime, r.user, r.warehouse, r.counterpart, r.handler, r.settlement, r.remark})
                out.textOrNull(v);
            int i = 0;
            for (const std::optional<double>& v : {r.ys, r.ss, r.yhJe, r.yfkJe, r.qkje}) {
                // Keeps integers and reals apart as the query delivered them. With integers = 16,
                // only bit 4 is set, so qkje is stored as an integer and the four amounts before
                // it as reals; an amount not set is stored as NULL whatever its bit.
                if (v && r.integers & (1u << i))
                    out.integer(qint64(*v));
                else
                    amount(v);
                ++i;
            }
            out.textOrNull(r.sumKind);
        });
        return out;
    });
    // Conditions typed into the filter row for the old rows would otherwise hide rows of the new
    // list.
    DBGridEh1->clearFilters();
    m_documents->setRows(std::move(rows));
    reports::selectFirstRow(DBGridEh1);
}

// Prints the page in front. The type in the title comes from the filter of the last query, so it
// describes the printed rows even if the combo box has since been changed.
void TFzhcx::printShown()
{
    grid::DataGrid* g = activeGrid();
    if (!g)
        return;
    if (currentPage() == 0)
        g->printPreview({QStringLiteral("经营历程查询"), QStringLiteral("单据类型：") + history::typeNames().value(filter().type)});
    else
        g->printPreview({QStringLiteral("红冲单据查询")});
}

// Opens a preview for the current row and does nothing without a row or for a kind that has no
// print method.
void TFzhcx::viewSelected()
{
    grid::DataGrid* g = activeGrid();
    if (!g || !reports::hasCurrentRow(g))
        return;
    const std::optional<docprint::Method> method = docprint::methodForZt(g->currentValue(QStringLiteral("zt")).toInt());
    if (!method)
        return;
    const QString id = g->currentValue(QStringLiteral("id")).toString();
    // A reversed document is found in the archive only, so the second page has to take the reprint
    // path.
    if (currentPage() == 0)
        docprint::print(*method, id, docprint::Output::Preview, this);
    else
        docprint::reprint(*method, id, docprint::Output::Preview, this);
}

// Each test ends the action before anything is changed: the page, the user's right, a current row,
// then the confirmation.
void TFzhcx::reverseSelected()
{
    if (currentPage() != 0)
        return;
    if (!rights::check(rights::U_Other, 2, this))
        return;
    if (!reports::hasCurrentRow(DBGridEh1))
        return;
    // Number and kind are copied before the dialog opens, so the document reversed is the one
    // confirmed there, whatever row is current afterwards.
    const QString id = DBGridEh1->currentValue(QStringLiteral("id")).toString();
    const int zt = DBGridEh1->currentValue(QStringLiteral("zt")).toInt();
    TFzhcx_hcdj dialog(this);
    dialog.fill(id, DBGridEh1->currentValue(QStringLiteral("Date_Time")).toString(),
                DBGridEh1->currentValue(QStringLiteral("DW_Name")).toString(), history::typeOfKind(zt));
    if (dialog.exec() != QDialog::Accepted)
        return;
    reverse(id, zt);
    // Runs after a refusal or a failure as well, because reverse() reports those itself and
    // returns normally; the lists then show the stored state again.
    refresh();
}

// Checks first, asks if the check calls for it, then posts. The outcome is shown to the user here
// and not returned.
void TFzhcx::reverse(const QString& id, int zt)
{
    if (!reversal::kindOf(zt))
        return; // any other kind does nothing
    const ledger::Context ctx = DM()->ledgerContext();
    try {
        // Asked before the transaction opens; the reversal reads the document afresh inside it.
        const reversal::Check c = reversal::check(ctx, id, zt);
        if (c.policy == reversal::Policy::Refuse) {
            msg::info(c.text, msg::kInfoCaption, this);
            return;
        }
        if (c.policy == reversal::Policy::Ask && !msg::ask(c.text, msg::kQuestionCaption, this))
            return;
        // Set only after the question has been answered. On an exception it is destroyed before
        // the handlers run, so their messages appear with the normal cursor.
        WaitCursor wait;
        reversal::post(ctx, id, zt);
        // Reached only when post() returned without throwing, so listeners do not hear of a
        // refused reversal.
        DM()->notifyDocumentReversed(id);
    } catch (const reversal::Refused& refused) {
        msg::info(refused.text(), msg::kInfoCaption, this);
    } catch (const std::exception& e) {
        msg::show({msg::kSaveFailedCaption, errorText(e), QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok}, this);
    }
}

namespace history {

// Registers a factory, not a window: each call builds a new TFzhcx under the parent it is given.
void registerHistory(functions::Registry& r)
{
    r.registerForm(QStringLiteral("TFzhcx"), [](QWidget* p) { return new TFzhcx(p); });
}

} // namespace history
