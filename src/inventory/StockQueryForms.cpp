/*
 * Holds the windows of the stock queries and the grid helpers they share. For the large lists a
 * window copies its filters out of the widgets, has grid::readAway fetch and pack the rows, and
 * gives the result to the RowsModel behind a DataGrid. Packed rows carry values by position only,
 * so field lists, columns and pack functions must keep one order. From a list the current part
 * opens two dialogs, its movements and its stock by warehouse; the caller sets the part, fills the
 * dialog and then runs it.
 */
#include "inventory/StockQueryForms.h"

#include "core/DataModule.h"
#include "core/LoginState.h"
#include "core/Rights.h"
#include "docservices/AverageCost.h"
#include "docservices/AverageCostDialog.h"
#include "docservices/reports/FilterLists.h"
#include "docservices/reports/PartTypeFilter.h"
#include "docservices/reports/ReportGrids.h"
#include "inventory/PartMovements.h"
#include "masterdata/WarehouseService.h"
#include "platform/Db.h"
#include "platform/charts/PieChart.h"
#include "platform/MessageBox.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"
#include "platform/reportkit/DateRangeBar.h"
#include "platform/reportkit/QuickRange.h"
#include "posting/Shell.h"
#include "platform/grid/BackgroundRead.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>
#include <span>

using grid::Column;
using money::Fixed4;

namespace inventory {

namespace {

QSqlDatabase conn() { return DM()->ADOConnection1(); }

// "所有仓库" and every warehouse in table order; ids beside them when asked.
void fillAllWarehouses(QComboBox* box, QStringList* ids = nullptr)
{
    // This entry takes index 0, so the warehouse at box index 3 has its code at place 2 of ids.
    // The pivot queries subtract one for that reason.
    box->addItem(QStringLiteral("所有仓库"));
    for (const db::CodeName& w : masterdata::warehouses(conn())) {
        box->addItem(w.name);
        if (ids)
            *ids << w.code;
    }
    box->setCurrentIndex(0);
}

// Null stands for every warehouse, both for the first entry and for a box with nothing selected.
// The first entry's caption must not reach a query as if it were a warehouse name.
QString chosen(const QComboBox* box) { return box->currentIndex() <= 0 ? QString() : box->currentText(); }

// A number as plain text ("13", "2.5"); one beyond what Fixed4 holds as the whole number it is.
QString plain(const money::Figure& v) { return v.exact() ? posting::plainNumber(*v.exact()) : v.toString(0); }
QString plain(const QVariant& v) { return plain(money::Figure::fromVariant(v)); }

QVariant num(const money::Figure& v) { return v.toDouble(); }

struct PeriodField {
    // Field name used when report is false, as in the third tab of TF_KC_Stock; report below it is
    // the name used in TF_kc_jxcbdqk. The two differ for many figures, such as cgsl and cg_sl,
    // though the value is the same.
    const char* summary;
    const char* report;
    const char* group;
    const char* title;
    // Points at the member of StockBDRow that holds the figure, so one table drives the columns
    // and the packing alike.
    money::Figure StockBDRow::*value;
};

const QList<PeriodField>& periodFields()
{
    // The order here is the order of the columns and of the packed values. setPeriodColumns() and
    // packPeriodRow() both walk this list, so a figure added or moved here stays aligned in both;
    // neighbours with the same group name share a heading.
    static const QList<PeriodField> f{
        {"qcsl", "qcsl", "期初库存", "数量", &StockBDRow::qcsl},       {"qcje", "qcje", "期初库存", "总额", &StockBDRow::qcje},
        {"cgsl", "cg_sl", "本期入库", "采购数量", &StockBDRow::cgsl},   {"cgje", "cg_je", "本期入库", "采购总额", &StockBDRow::cgje},
        {"xtsl", "xt_sl", "本期入库", "销退数量", &StockBDRow::xtsl},   {"xtje", "xt_je", "本期入库", "销退总额", &StockBDRow::xtje},
        {"bysl", "by_sl", "本期入库", "报溢数量", &StockBDRow::bysl},   {"byje", "by_je", "本期入库", "报溢总额", &StockBDRow::byje},
        {"drsl", "dr_sl", "本期入库", "调入数量", &StockBDRow::drsl},   {"drje", "dr_je", "本期入库", "调入总额", &StockBDRow::drje},
        {"rkzsl", "rksl", "本期入库", "入库总数", &StockBDRow::rkzsl},  {"rkzje", "rkje", "本期入库", "入库总额", &StockBDRow::rkzje},
        {"xssl", "xs_sl", "本期出库", "销售数量", &StockBDRow::xssl},   {"xsje", "xs_je", "本期出库", "销售总额", &StockBDRow::xsje},
        {"ctsl", "ct_sl", "本期出库", "采退数量", &StockBDRow::ctsl},   {"ctje", "ct_je", "本期出库", "采退总额", &StockBDRow::ctje},
        {"bssl", "bs_sl", "本期出库", "报损数量", &StockBDRow::bssl},   {"bsje", "bs_je", "本期出库", "报损总额", &StockBDRow::bsje},
        {"dcsl", "dc_sl", "本期出库", "调出数量", &StockBDRow::dcsl},   {"dcje", "dc_je", "本期出库", "调出总额", &StockBDRow::dcje},
        {"ckzsl", "cksl", "本期出库", "出库总数", &StockBDRow::ckzsl},  {"ckzje", "ckje", "本期出库", "出库总额", &StockBDRow::ckzje},
        {"qmsl", "qmsl", "期末库存", "数量", &StockBDRow::qmsl},       {"qmje", "qmje", "期末库存", "总额", &StockBDRow::qmje},
    };
    return f;
}

} // namespace

// Lays out a movement grid and tells its model the fields. The report flag chooses the field
// names, the headings and the extra P_Type column, so the rows packed later for this model must be
// packed with the same flag.
void setPeriodColumns(grid::DataGrid* grid, grid::RowsModel* rows, bool report)
{
    const QString info = report ? QStringLiteral("配件信息") : QStringLiteral("商品信息");
    QList<Column> cols{Column(report ? QStringLiteral("P_ID") : QStringLiteral("spid"), report ? QStringLiteral("配件编码") : QStringLiteral("商品编码"))
                           .under(info).withWidth(100).footerLabel(QStringLiteral("记录数：")),
                       Column(report ? QStringLiteral("P_Name") : QStringLiteral("spmc"), report ? QStringLiteral("配件名称") : QStringLiteral("商品名称"))
                           .under(info).withWidth(140).footerCount(),
                       Column(report ? QStringLiteral("P_Unit") : QStringLiteral("dw"), QStringLiteral("单位")).under(info).withWidth(40)};
    // packPeriodRow() writes the type under the same condition. If only one of the two had it,
    // every figure after it would stand one column off.
    if (report)
        cols << Column(QStringLiteral("P_Type"), QStringLiteral("规格")).under(info).withWidth(80);
    QStringList fields;
    for (const Column& c : cols)
        fields << c.field;
    for (const PeriodField& f : periodFields()) {
        const QString field = QString::fromLatin1(report ? f.report : f.summary);
        // Amounts are money, to the cent (an opening worked back from rounded average costs
        // leaves ten-thousandths); they get room for a year's total of every part in the footer.
        const bool amount = f.value == &StockBDRow::qcje || QString::fromUtf8(f.title).endsWith(QStringLiteral("总额"));
        // Shown and summed to two places. With the rule above, cgsl gets a width of 70 and cgje,
        // whose title ends in the amount word, gets 86.
        cols << Column(field, QString::fromUtf8(f.title), 2)
                    .under(QString::fromUtf8(f.group))
                    .withWidth(amount ? 86 : 70)
                    .footerSum(2);
        fields << field;
    }
    // showPeriodRows() and readPeriodRows() take the width of their packed rows from this list, so
    // this function has to run before either of them.
    rows->setFields(fields);
    grid->setColumns(cols);
    grid->setModel(rows);
}

// A period row as the movement grids show it.
void packPeriodRow(grid::PackedRows& out, const StockBDRow& r, bool report)
{
    // A row marked viewsOnly has its texts taken from the UTF-8 members, which spares a conversion
    // per row; otherwise the QString members are used. The text count is the same on both ways:
    // three, or four for the report.
    if (r.viewsOnly) {
        out.text(r.spidUtf8).text(r.spmcUtf8).text(r.dwUtf8);
        if (report)
            out.text(r.pTypeUtf8);
    } else {
        out.text(r.spid).text(r.spmc).text(r.dw);
        if (report)
            out.text(r.pType);
    }
    // The figures follow the texts in the order of periodFields(), the order in which
    // setPeriodColumns() listed the fields.
    for (const PeriodField& f : periodFields())
        out.real((r.*(f.value)).toDouble());
}

void showPeriodRows(grid::RowsModel* rows, const QList<StockBDRow>& data, bool report)
{
    grid::PackedRows out(int(rows->fields().size()));
    for (const StockBDRow& r : data)
        packPeriodRow(out, r, report);
    rows->setRows(std::move(out));
}

// A period read on the reader, each row written as it is made.
template <class Read>
void readPeriodRows(grid::RowsModel* rows, bool report, Read read)
{
    // Counted before the read starts and captured by value, so that the code run on the reader
    // does not touch the model.
    const int columns = int(rows->fields().size());
    rows->setRows(grid::readAway<grid::PackedRows>(conn(), [columns, report, read](const QSqlDatabase& db) {
        grid::PackedRows out(columns);
        // The row callback packs at once and keeps no reference to the row, which suits rows that
        // hold only views.
        read(db, [&out, report](const StockBDRow& r) { packPeriodRow(out, r, report); });
        return out;
    }));
}

// A pivot's warehouses and its rows written as showPivot shows them.
struct PackedPivot {
    QStringList warehouses;
    grid::PackedRows rows;
};

// One pivot row written as showPivot shows it.
void packPivotRow(grid::PackedRows& out, QByteArrayView id, QByteArrayView name, QByteArrayView unit, QByteArrayView type,
                  std::span<const std::optional<PivotCell>> cells, const std::optional<money::Figure>& sl,
                  const std::optional<money::Figure>& cbzj, const std::optional<money::Figure>& xszj)
{
    // A missing total is written as null and not as 0, so that "no stock row in this warehouse"
    // still differs from a stock of zero in the grid.
    const auto opt = [&out](const std::optional<money::Figure>& v) { v ? out.real(v->toDouble()) : out.null(); };
    out.text(id).text(name).text(unit).text(type);
    // Each warehouse takes exactly five places, in the order sl, cb, cbzj, xsj, xszj that
    // showPackedPivot() uses for its columns. An empty cell therefore still writes five nulls;
    // with fewer, the warehouses after it would slide to the left.
    for (const auto& cell : cells) {
        if (cell)
            out.real(cell->sl.toDouble()).real(cell->cb.toDouble()).real(cell->cbzj.toDouble()).real(cell->xsj.toDouble()).real(cell->xszj.toDouble());
        else
            out.null().null().null().null().null();
    }
    opt(sl), opt(cbzj), opt(xszj);
}

PackedPivot packPivot(const StockPivot& pivot)
{
    // The width is four part texts, five values per warehouse and three totals: two warehouses
    // make 4 + 10 + 3 = 17. showPackedPivot() builds the same number of columns.
    PackedPivot p{pivot.warehouses, grid::PackedRows(4 + 5 * int(pivot.warehouses.size()) + 3)};
    for (const PivotRow& r : pivot.rows)
        packPivotRow(p.rows, r.P_ID.toUtf8(), r.P_Name.toUtf8(), r.P_Unit.toUtf8(), r.P_Type.toUtf8(), r.cells, r.sl, r.cbzj, r.xszj);
    return p;
}

// The pivot of one warehouse (empty: every one) and a part search, read and written on the
// reader as its rows come.
PackedPivot readPivot(const QString& warehouse, const QString& search)
{
    // The two filters are captured by value, so the reader works on its own copies while the
    // window stays in use.
    return grid::readAway<PackedPivot>(conn(), [warehouse, search](const QSqlDatabase& db) {
        std::optional<grid::PackedRows> rows; // made with the first row, whose cells give the width
        const QStringList warehouses = stockPivot(db, warehouse, search, [&rows](const PivotLine& l) {
            if (!rows)
                rows.emplace(4 + 5 * int(l.cells.size()) + 3);
            packPivotRow(*rows, l.P_ID, l.P_Name, l.P_Unit, l.P_Type, l.cells, l.sl, l.cbzj, l.xszj);
        });
        // When the search finds no part the callback has not run, and the width comes from the
        // returned warehouses. The grid then still gets its column groups, only without rows.
        if (!rows)
            rows.emplace(4 + 5 * int(warehouses.size()) + 3);
        return PackedPivot{warehouses, std::move(*rows)};
    });
}

// Rebuilds the whole grid for each pivot, because the number of column groups depends on the
// warehouses that the query returned. The pivot is taken by value so that its rows can be moved
// into the model instead of copied.
void showPackedPivot(grid::DataGrid* grid, grid::RowsModel* rows, PackedPivot pivot, const QStringList& warehouseIds)
{
    const QString info = QStringLiteral("配件信息");
    QList<Column> cols{Column(QStringLiteral("P_ID"), QStringLiteral("配件编码")).under(info).withWidth(100).footerLabel(QStringLiteral("记录数：")),
                       Column(QStringLiteral("P_Name"), QStringLiteral("配件名称")).under(info).withWidth(140).footerCount(),
                       Column(QStringLiteral("P_Unit"), QStringLiteral("单位")).under(info).withWidth(40),
                       Column(QStringLiteral("P_Type"), QStringLiteral("规格")).under(info).withWidth(80)};
    // Matches the order in which packPivotRow() writes a cell; titles next to it runs in parallel,
    // one caption per part.
    static const QStringList parts{QStringLiteral("sl"), QStringLiteral("cb"), QStringLiteral("cbzj"), QStringLiteral("xsj"), QStringLiteral("xszj")};
    static const QStringList titles{QStringLiteral("数量"), QStringLiteral("成本价"), QStringLiteral("成本总额"), QStringLiteral("销售价"),
                                    QStringLiteral("销售总额")};
    for (int w = 0; w < pivot.warehouses.size(); ++w) {
        // The id goes into the field name, so the same figure has a different field for each
        // warehouse: id 02 gives F_02_sl and F_02_cb. Where the caller has no id for a place, the
        // place number is used, which keeps the names apart.
        const QString id = warehouseIds.value(w, QString::number(w));
        for (int i = 0; i < parts.size(); ++i)
            cols << Column(QStringLiteral("F_%1_%2").arg(id, parts[i]), titles[i], 2)
                        .under(pivot.warehouses[w])
                        .withWidth(i == 2 || i == 4 ? 74 : 58); // amounts of five digits, quantities and prices of four
    }
    cols << Column(QStringLiteral("sl"), QStringLiteral("总数量"), 2).under(QStringLiteral("合计")).footerSum(2)
         << Column(QStringLiteral("cbzj"), QStringLiteral("成本总额"), 2).under(QStringLiteral("合计")).footerSum(2)
         << Column(QStringLiteral("xszj"), QStringLiteral("销售总额"), 2).under(QStringLiteral("合计")).footerSum(2);
    // Taken from the columns themselves, so fields and columns cannot drift apart. Their order has
    // to be that of the packed rows, which are matched by position.
    QStringList fields;
    for (const Column& c : cols)
        fields << c.field;
    rows->setFields(fields);
    // Moves the rows out; of the pivot only the warehouses could still be used after this line.
    rows->setRows(std::move(pivot.rows));
    grid->setColumns(cols);
    grid->setModel(rows);
}

void showPivot(grid::DataGrid* grid, grid::RowsModel* rows, const StockPivot& pivot, const QStringList& warehouseIds)
{
    // Takes the same way as a freshly read pivot. With an empty pivot it shows the part columns
    // and the totals alone, which is how the windows set up the grid before their first query.
    showPackedPivot(grid, rows, packPivot(pivot), warehouseIds);
}

} // namespace inventory

using namespace inventory;

// ---------------------------------------------------------------- TF_KC_MX

TF_KC_MX::TF_KC_MX(QWidget* parent) : QDialog(parent)
{
    using namespace formkit;
    // Also the section name under which the grid's layout is restored at the end of the
    // constructor and saved in done(). Another name would lose the layouts already kept.
    setObjectName(QStringLiteral("F_KC_MX"));
    setWindowTitle(QStringLiteral("商品明细"));
    dates = new reportkit::DateRangeBar(this);
    AdvComboBox1 = combo(this, QStringLiteral("AdvComboBox1"));
    reports::fillWarehouses(AdvComboBox1);
    AdvComboBox2 = combo(this, QStringLiteral("AdvComboBox2"));
    // query() passes on the index of the entry and not its text, so the box must hold the types in
    // exactly the order movementDocTypes() gives them.
    AdvComboBox2->addItems(movementDocTypes());
    BitBtn1 = button(this, QStringLiteral("BitBtn1"), QStringLiteral("查询"));
    Label6 = label(this, QStringLiteral("Label6"), {});
    Label8 = label(this, QStringLiteral("Label8"), {});
    SpeedButton10 = toolButton(this, QStringLiteral("SpeedButton10"), QStringLiteral("导出"));
    SpeedButton12 = toolButton(this, QStringLiteral("SpeedButton12"), QStringLiteral("打印"));
    SpeedButton11 = toolButton(this, QStringLiteral("SpeedButton11"), QStringLiteral("查看单据"));
    SpeedButton13 = toolButton(this, QStringLiteral("SpeedButton13"), QStringLiteral("退出"));
    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), this);
    DBGridEh1->setFilterRowVisible(true);
    // The hidden zt is more than an optional column: viewDocument() reads it to find out which
    // document the row belongs to.
    DBGridEh1->setColumns({Column(QStringLiteral("id"), QStringLiteral("单据号")).withWidth(150).footerLabel(QStringLiteral("记录数：")),
                           Column(QStringLiteral("Date_Time"), QStringLiteral("日期")).withWidth(140).footerCount(),
                           Column(QStringLiteral("DW_Name"), QStringLiteral("单位名称")).withWidth(120),
                           Column(QStringLiteral("W_Name"), QStringLiteral("仓库名称")),
                           Column(QStringLiteral("ztsm"), QStringLiteral("单据说明")),
                           Column(QStringLiteral("P_ID"), QStringLiteral("配件编码")).hidden(),
                           Column(QStringLiteral("P_Name"), QStringLiteral("配件名称")).withWidth(120),
                           Column(QStringLiteral("rsl"), QStringLiteral("入库数量"), 2).footerSum(2),
                           Column(QStringLiteral("csl"), QStringLiteral("出库数量"), 2).footerSum(2),
                           Column(QStringLiteral("dj"), QStringLiteral("单价"), 2),
                           Column(QStringLiteral("dzl"), QStringLiteral("折扣率"), 2),
                           Column(QStringLiteral("zje"), QStringLiteral("总金额"), 2).footerSum(2),
                           Column(QStringLiteral("kc_sl"), QStringLiteral("当前库存"), 2),
                           Column(QStringLiteral("U_Name"), QStringLiteral("操作员")).hidden(),
                           Column(QStringLiteral("Personnel_Name"), QStringLiteral("经办人")).hidden(),
                           Column(QStringLiteral("bz"), QStringLiteral("备注")).hidden(),
                           Column(QStringLiteral("zt"), QStringLiteral("类型")).hidden()});
    reportkit::ReportWindow::addExportPrint(DBGridEh1, SpeedButton10, SpeedButton12);
    DBGridEh1->popupMenu()->addAction(QStringLiteral("查看单据"), this, [this] { viewDocument(); });
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, [this] { viewDocument(); });
    // Nothing is exported from an empty list, so no file without rows is made.
    connect(SpeedButton10, &QToolButton::clicked, this, [this] {
        if (DBGridEh1->rowCount() > 0)
            reportkit::ReportWindow::exportGrid(DBGridEh1);
    });
    connect(SpeedButton12, &QToolButton::clicked, this, [this] { DBGridEh1->printPreview(printTitles()); });
    connect(SpeedButton11, &QToolButton::clicked, this, [this] { viewDocument(); });
    connect(SpeedButton13, &QToolButton::clicked, this, &QDialog::reject);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { query(); });
    // A new range queries at once, without the query button.
    connect(dates, &reportkit::DateRangeBar::rangeChosen, this, [this] { query(); });
    connect(AdvComboBox2, &QComboBox::activated, this, [this] { query(); });
    // Goes through warehouseChanged() and not straight to query(), because the stock figure above
    // the grid depends on the warehouse too. activated comes only from a choice made by the user,
    // so setWarehouse() starts no query.
    connect(AdvComboBox1, &QComboBox::activated, this, [this] { warehouseChanged(); });

    auto* v = new QVBoxLayout(this);
    v->addLayout(row({dates, label(this, QStringLiteral("Label3"), QStringLiteral("仓库名称：")), AdvComboBox1,
                      label(this, QStringLiteral("Label4"), QStringLiteral("单据类型：")), AdvComboBox2, BitBtn1},
                     {SpeedButton10, SpeedButton12, SpeedButton11, SpeedButton13}));
    v->addLayout(row({label(this, QStringLiteral("Label5"), QStringLiteral("配件名称：")), Label6,
                      label(this, QStringLiteral("Label7"), QStringLiteral("库存数量：")), Label8},
                     {}));
    v->addWidget(DBGridEh1, 1);
    resize(900, 520);
    // Comes after the columns are set, since a layout can only be applied to columns that are
    // there.
    DBGridEh1->restoreLayout(objectName());
}

// accept() and reject() both end in done(), so this one place saves the layout whichever way the
// dialog is left.
void TF_KC_MX::done(int result)
{
    try {
        DBGridEh1->saveLayout(objectName());
    } catch (const std::exception&) {
        // a layout that cannot be written does not keep the window open
    }
    QDialog::done(result);
}

QStringList TF_KC_MX::printTitles() const { return {QStringLiteral("库存明细查询"), QStringLiteral("配件编码：") + P_ID}; }

void TF_KC_MX::setWarehouse(const QString& name)
{
    // An empty name means every warehouse. findText() gives -1 for a name the box does not hold,
    // and the next line turns that into the first entry too, so the box is not left without a
    // selection.
    const int at = name.isEmpty() ? 0 : AdvComboBox1->findText(name);
    AdvComboBox1->setCurrentIndex(at < 0 ? 0 : at);
}

void TF_KC_MX::setPart(const QString& id, const QString& name, const QString& quantity)
{
    // Later queries and the print title go by this code; name and quantity are only shown. The
    // quantity comes as finished text from the caller's row. Nothing is read here, so the caller
    // has to call query() afterwards.
    P_ID = id;
    Label6->setText(name);
    Label8->setText(quantity);
}

void TF_KC_MX::query()
{
    // Everything is taken from the widgets at the moment of the call. Part, warehouse and dates
    // must therefore be set before the caller asks for the first list.
    PartMovementFilter f;
    f.partId = P_ID;
    f.from = dates->from();
    f.to = dates->to();
    f.warehouse = chosen(AdvComboBox1);
    f.docType = AdvComboBox2->currentIndex();
    reports::showRows(DBGridEh1, conn(), partMovements(f));
}

void TF_KC_MX::warehouseChanged()
{
    // The figure first shown came from the list the dialog was opened from. Once the warehouse
    // changes it no longer fits, so it is read anew for the part in the chosen warehouse, or over
    // all of them for the first entry.
    Label8->setText(plain(partStock(conn(), P_ID, chosen(AdvComboBox1))));
    query();
}

void TF_KC_MX::viewDocument()
{
    // With no current row there is neither kind nor number to go by. Further down, a kind for
    // which methodForZt() gives no method also opens nothing.
    if (!reports::hasCurrentRow(DBGridEh1))
        return;
    // By the movement's kind; kind 6 (a repair sale) reprints its repair order.
    if (const auto method = docprint::methodForZt(DBGridEh1->currentValue(QStringLiteral("zt")).toInt()))
        reports::viewDocument(*method, DBGridEh1->currentValue(QStringLiteral("id")).toString(), this);
}

// ---------------------------------------------------------------- TF_KC_FB

TF_KC_FB::TF_KC_FB(QWidget* parent) : QDialog(parent)
{
    using namespace formkit;
    setObjectName(QStringLiteral("F_KC_FB"));
    setWindowTitle(QStringLiteral("商品分布"));
    Label2 = label(this, QStringLiteral("Label2"), {});
    auto* stock = new QGroupBox(QStringLiteral("库存分布情况"), this);
    stock->setObjectName(QStringLiteral("RzGroupBox1"));
    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), stock);
    DBGridEh1->setColumns({Column(QStringLiteral("w_name"), QStringLiteral("库存名称")).withWidth(120).footerLabel(QStringLiteral("记录数：")),
                           Column(QStringLiteral("Part_SL"), QStringLiteral("库存数量"), 2).footerSum(2),
                           Column(QStringLiteral("Part_CB"), QStringLiteral("成本价"), 2),
                           Column(QStringLiteral("zje"), QStringLiteral("库存总额"), 2).footerSum(2)});
    (new QVBoxLayout(stock))->addWidget(DBGridEh1);
    auto* stats = new QGroupBox(QStringLiteral("统计信息"), this);
    stats->setObjectName(QStringLiteral("RzGroupBox2"));
    // Eleven rows: quantity, amount and profit for day, month and year make nine, and the two
    // stock totals follow. labels here and values in fill() must both keep this order and number.
    StringGrid1 = new QTableWidget(11, 2, stats);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->horizontalHeader()->setStretchLastSection(true);
    static const QStringList labels{QStringLiteral("本日销售数量："), QStringLiteral("本日销售总额："), QStringLiteral("本日销售利润："),
                                    QStringLiteral("本月销售数量："), QStringLiteral("本月销售总额："), QStringLiteral("本月销售利润："),
                                    QStringLiteral("本年销售数量："), QStringLiteral("本年销售总额："), QStringLiteral("本年销售利润："),
                                    QStringLiteral("库存总数量："),   QStringLiteral("库存总金额：")};
    const QList<QColor> colours{palette().color(QPalette::ToolTipBase), QColor(255, 239, 223),
                                palette().color(QPalette::Inactive, QPalette::WindowText), QColor(192, 220, 192)};
    for (int i = 0; i < 11; ++i) {
        for (int c = 0; c < 2; ++c) {
            auto* item = new QTableWidgetItem(c == 0 ? labels[i] : QString());
            // Integer division gives three rows to a colour: rows 0 to 2 take the first, 3 to 5
            // the second, 6 to 8 the third, and 9 and 10 the last.
            item->setBackground(colours[i / 3]);
            // The table takes ownership of the item. Every cell gets one here, and fill() relies
            // on that when it calls item() without testing for null.
            StringGrid1->setItem(i, c, item);
        }
    }
    (new QVBoxLayout(stats))->addWidget(StringGrid1);
    auto* v = new QVBoxLayout(this);
    v->addLayout(row({label(this, QStringLiteral("Label1"), QStringLiteral("商品名称：")), Label2}, {}));
    auto* h = new QHBoxLayout;
    h->addWidget(stock, 3);
    h->addWidget(stats, 2);
    v->addLayout(h, 1);
    resize(760, 400);
}

void TF_KC_FB::setPart(const QString& id, const QString& name)
{
    // Must be set before fill(), which looks up both the warehouses and the sales by this code.
    P_ID = id;
    Label2->setText(name);
}

void TF_KC_FB::fill()
{
    auto* rows = new grid::RowsModel(DBGridEh1);
    // The values in each row of data below follow this order.
    rows->setFields({QStringLiteral("w_name"), QStringLiteral("Part_SL"), QStringLiteral("Part_CB"), QStringLiteral("zje")});
    QList<QVariantList> data;
    for (const PartWarehouseRow& r : partWarehouses(conn(), P_ID))
        data << QVariantList{r.w_name, r.Part_SL.toDouble(), r.Part_CB.toDouble(), r.zje.toDouble()};
    rows->setRows(std::move(data));
    // Has to come before the statistics: the last two of them are the grid's own footer sums,
    // which exist only once the model with the rows is attached.
    DBGridEh1->setModel(rows);
    const PartSales s = partSales(conn(), P_ID, reportkit::today());
    const auto amount = [](const money::Figure& v) { return QStringLiteral("￥") + v.toString(2); };
    // A total over a figure beyond what Fixed4 holds is not shown, as the grid's footer shows none.
    const auto total = [this](const QString& field, auto shown) {
        // An empty footer text leaves the statistic empty as well. Otherwise the sum goes through
        // the formatter passed in, plain text for the quantity and an amount with two places for
        // the value.
        return DBGridEh1->footerText(field).isEmpty() ? QString() : shown(DBGridEh1->footerSum(field));
    };
    // One value per label in the same order. The loop below writes them into the second column by
    // index, so a value left out would shift the ones after it to the wrong label.
    const QStringList values{plain(s.day.quantity),   amount(s.day.amount),   amount(s.day.profit),
                             plain(s.month.quantity), amount(s.month.amount), amount(s.month.profit),
                             plain(s.year.quantity),  amount(s.year.amount),  amount(s.year.profit),
                             total(QStringLiteral("Part_SL"), [](Fixed4 v) { return plain(v); }),
                             total(QStringLiteral("zje"), amount)};
    for (int i = 0; i < values.size(); ++i)
        StringGrid1->item(i, 1)->setText(values[i]);
}

// ---------------------------------------------------------------- TF_KC_Stock

namespace {

// The stock tab's fields in the grid's rows.
const QStringList& stockFields()
{
    // The order packStockRow() writes: five texts, five figures, then hjwz. The size of this list
    // is also the width of the packed rows in queryStock(), so a new field has to be added in both
    // places.
    static const QStringList fields{QStringLiteral("P_ID"), QStringLiteral("P_Name"), QStringLiteral("P_Unit"), QStringLiteral("P_Type"),
                                    QStringLiteral("NoteName"), QStringLiteral("zsl"), QStringLiteral("cb"), QStringLiteral("zje"),
                                    QStringLiteral("P_RetailPrice"), QStringLiteral("xsze"), QStringLiteral("hjwz")};
    return fields;
}

// A stock row as the stock tab's grid shows it.
void packStockRow(grid::PackedRows& out, const StockLine& r)
{
    // hjwz is written last, after the figures, although StockLine declares it among the texts;
    // what counts here is the order of stockFields().
    out.text(r.P_ID).text(r.P_Name).text(r.P_Unit).text(r.P_Type).text(r.NoteName).real(r.zsl.toDouble()).real(r.cb.toDouble())
        .real(r.zje.toDouble()).real(r.P_RetailPrice.toDouble()).real(r.xsze.toDouble()).text(r.hjwz);
}

} // namespace

// Builds the three tabs one after another and hands them to the query frame near the end, as the
// frame's pages refer to grids made on the way. A tab's index is also the number given to
// showQueried() and warehouseOf(), so a tab that moves changes its number everywhere.
TF_KC_Stock::TF_KC_Stock(QWidget* parent) : QueryWindow(QStringLiteral("F_KC_Stock"), QStringLiteral("库存综合查询"), parent)
{
    using namespace formkit;
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    standardTools(this, SpeedButton10, SpeedButton12, SpeedButton13);
    SpeedButton1 = toolButton(this, QStringLiteral("SpeedButton1"), QStringLiteral("商品分布"));
    SpeedButton2 = toolButton(this, QStringLiteral("SpeedButton2"), QStringLiteral("查看明细"));
    SpeedButton3 = toolButton(this, QStringLiteral("SpeedButton3"), QStringLiteral("调整均价"));

    // Tab 1: stock per part.
    auto* page1 = new QWidget(PageControl1);
    page1->setObjectName(QStringLiteral("TabSheet1"));
    AdvComboBox1 = combo(page1, QStringLiteral("AdvComboBox1"));
    // The ids are collected from this box alone, but queryPivot() also uses them for AdvComboBox2.
    // That works because fillAllWarehouses() fills both boxes from the same list in the same
    // order.
    fillAllWarehouses(AdvComboBox1, &m_warehouseIds);
    reports::PartTypeFilter::Names typeNames;
    typeNames.caption = QStringLiteral("适用车型：");
    typeNames.allText = QStringLiteral("所有车型");
    types = new reports::PartTypeFilter(this, typeNames);
    AdvEdit1 = edit(page1, QStringLiteral("AdvEdit1"));
    BitBtn1 = button(page1, QStringLiteral("BitBtn1"), QStringLiteral("查询"));
    CheckBox1 = check(page1, QStringLiteral("CheckBox1"), QStringLiteral("隐藏0库存商品"));
    CheckBox2 = check(page1, QStringLiteral("CheckBox2"), QStringLiteral("显示领料未结算库存"));
    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), page1);
    // Without the right to see costs the cost columns stay hidden, whatever a layout says.
    const bool costShown = rights::granted(rights::U_Kc, 12);
    DBGridEh1->setColumns({Column(QStringLiteral("P_ID"), QStringLiteral("配件编码")).withWidth(100).footerLabel(QStringLiteral("记录数：")),
                           Column(QStringLiteral("P_Name"), QStringLiteral("配件名称")).withWidth(140).footerCount(),
                           Column(QStringLiteral("P_Unit"), QStringLiteral("单位")).withWidth(40),
                           Column(QStringLiteral("P_Type"), QStringLiteral("规格")),
                           Column(QStringLiteral("NoteName"), QStringLiteral("适用车型")).withWidth(150),
                           Column(QStringLiteral("zsl"), QStringLiteral("库存数量"), 2).footerSum(2),
                           Column(QStringLiteral("cb"), QStringLiteral("成本均价"), 4).barredIf(!costShown),
                           Column(QStringLiteral("zje"), QStringLiteral("成本总值"), 2).footerSum(2).barredIf(!costShown),
                           Column(QStringLiteral("P_RetailPrice"), QStringLiteral("销售价"), 2),
                           Column(QStringLiteral("xsze"), QStringLiteral("销售总值"), 2).footerSum(2),
                           Column(QStringLiteral("hjwz"), QStringLiteral("货架位置"))});
    // Its titles and footers show, without rows, until the first list is read.
    auto* noRows = new grid::RowsModel(DBGridEh1);
    noRows->setFields(stockFields());
    DBGridEh1->setModel(noRows);
    auto* v1 = new QVBoxLayout(page1);
    v1->addLayout(row({label(page1, QStringLiteral("Label1"), QStringLiteral("仓库名称：")), AdvComboBox1, types,
                       label(page1, QStringLiteral("Label3"), QStringLiteral("配件编码或名称：")), AdvEdit1, BitBtn1, CheckBox1,
                       CheckBox2},
                      {}));
    v1->addWidget(DBGridEh1, 1);
    PageControl1->addTab(page1, QStringLiteral("库存情况"));

    // Tab 2: the pivot.
    auto* page2 = new QWidget(PageControl1);
    page2->setObjectName(QStringLiteral("TabSheet2"));
    AdvComboBox2 = combo(page2, QStringLiteral("AdvComboBox2"));
    fillAllWarehouses(AdvComboBox2);
    AdvEdit2 = edit(page2, QStringLiteral("AdvEdit2"));
    BitBtn2 = button(page2, QStringLiteral("BitBtn2"), QStringLiteral("查询"));
    DBGridEh2 = new grid::DataGrid(QStringLiteral("DBGridEh2"), page2);
    // Made once and refilled by each pivot query, as m_movementRows is for the third tab; the
    // first tab gets a new model per query instead.
    m_pivotRows = new grid::RowsModel(this);
    // An empty pivot, so the tab has its part columns and totals before anything is read.
    showPivot(DBGridEh2, m_pivotRows, {}, {});
    // The pivot's columns are the query's: no choosing among them.
    DBGridEh2->popupMenu()->actions().constFirst()->setEnabled(false);
    auto* v2 = new QVBoxLayout(page2);
    v2->addLayout(row({label(page2, QStringLiteral("Label4"), QStringLiteral("仓库名称：")), AdvComboBox2,
                       label(page2, QStringLiteral("Label5"), QStringLiteral("配件编码或名称：")), AdvEdit2, BitBtn2},
                      {}));
    v2->addWidget(DBGridEh2, 1);
    PageControl1->addTab(page2, QStringLiteral("库存分布情况"));

    // Tab 3: the period movement.
    auto* page3 = new QWidget(PageControl1);
    page3->setObjectName(QStringLiteral("TabSheet3"));
    dates = new reportkit::DateRangeBar(page3);
    AdvComboBox3 = combo(page3, QStringLiteral("AdvComboBox3"));
    fillAllWarehouses(AdvComboBox3);
    AdvEdit3 = edit(page3, QStringLiteral("AdvEdit3"));
    BitBtn3 = button(page3, QStringLiteral("BitBtn3"), QStringLiteral("查询"));
    DBGridEh3 = new grid::DataGrid(QStringLiteral("DBGridEh3"), page3);
    m_movementRows = new grid::RowsModel(this);
    // The false chooses the summary field names spid, spmc and qmsl. showDetail() and
    // showDistribution() ask for these names on the third tab, and queryMovement() must pack with
    // the same flag.
    setPeriodColumns(DBGridEh3, m_movementRows, false);
    auto* v3 = new QVBoxLayout(page3);
    v3->addLayout(row({dates, label(page3, QStringLiteral("Label6"), QStringLiteral("仓库名称：")), AdvComboBox3,
                       label(page3, QStringLiteral("Label7"), QStringLiteral("配件编码或名称：")), AdvEdit3, BitBtn3},
                      {}));
    v3->addWidget(DBGridEh3, 1);
    PageControl1->addTab(page3, QStringLiteral("进销存变动情况"));

    // What the three grids have in common. showDetail() and showDistribution() find out themselves
    // which tab is open, so one handler without arguments serves each grid.
    for (grid::DataGrid* g : {DBGridEh1, DBGridEh2, DBGridEh3}) {
        g->setFilterRowVisible(true);
        addExportPrint(g, SpeedButton10, SpeedButton12);
        g->popupMenu()->addAction(QStringLiteral("查看明细"), this, [this] { showDetail(); });
        g->popupMenu()->addAction(QStringLiteral("商品分布"), this, [this] { showDistribution(); });
        connect(g->view(), &QTableView::doubleClicked, this, [this] { showDetail(); });
    }
    DBGridEh1->popupMenu()->addAction(QStringLiteral("复制编号"), this, [this] {
        if (reports::hasCurrentRow(DBGridEh1))
            QGuiApplication::clipboard()->setText(DBGridEh1->currentValue(QStringLiteral("P_ID")).toString());
    });
    DBGridEh1->popupMenu()->addAction(QStringLiteral("复制名称"), this, [this] {
        if (reports::hasCurrentRow(DBGridEh1))
            QGuiApplication::clipboard()->setText(DBGridEh1->currentValue(QStringLiteral("P_Name")).toString());
    });
    // Each tab's filters query that tab through the frame, which reads it off the interface thread.
    connect(BitBtn1, &QPushButton::clicked, this, [this] { showQueried(0); });
    connect(AdvEdit1, &QLineEdit::returnPressed, this, [this] { showQueried(0); });
    connect(AdvComboBox1, &QComboBox::activated, this, [this] { showQueried(0); });
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { showQueried(0); });
    connect(CheckBox2, &QCheckBox::clicked, this, [this] { showQueried(0); });
    connect(types, &reports::PartTypeFilter::chosen, this, [this] {
        // The query is started first, and then the cursor goes to the search box so that typing
        // can go on at once.
        showQueried(0);
        AdvEdit1->setFocus();
    });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { showQueried(1); });
    connect(AdvEdit2, &QLineEdit::returnPressed, this, [this] { showQueried(1); });
    connect(AdvComboBox2, &QComboBox::activated, this, [this] { showQueried(1); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { showQueried(2); });
    connect(AdvEdit3, &QLineEdit::returnPressed, this, [this] { showQueried(2); });
    connect(AdvComboBox3, &QComboBox::activated, this, [this] { showQueried(2); });
    connect(dates, &reportkit::DateRangeBar::rangeChosen, this, [this] { showQueried(2); });
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { showDistribution(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { showDetail(); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { adjustCost(); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int tab) {
        // The cost adjustment works on the first tab's grid and warehouse box, so its button is
        // off on the other two.
        SpeedButton3->setEnabled(tab == 0);
        (tab == 0 ? AdvEdit1 : tab == 1 ? AdvEdit2 : AdvEdit3)->setFocus();
    });

    auto* v = new QVBoxLayout(this);
    v->addLayout(row({}, {SpeedButton10, SpeedButton12, SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton13}));
    v->addWidget(PageControl1, 1);

    // The frame of this window is given no export or print button. Both go through functions that
    // test the right first and only then export or print.
    connect(SpeedButton10, &QToolButton::clicked, this, [this] { exportChecked(); });
    connect(SpeedButton12, &QToolButton::clicked, this, [this] { printChecked(); });

    reports::QueryFrame frame;
    frame.tabs = PageControl1;
    // The order must be that of the tabs, as showQueried(1) is meant to run the pivot. The title
    // in the middle is what printChecked() gets from activeTitle() for the open page.
    frame.pages = {{DBGridEh1, QStringLiteral("库存情况表"), [this] { queryStock(); }, reports::FramePage::Refresh::KeepUntilQuery},
                   {DBGridEh2, QStringLiteral("库存分布情况"), [this] { queryPivot(); }, reports::FramePage::Refresh::KeepUntilQuery},
                   {DBGridEh3, QStringLiteral("进销存变动情况"), [this] { queryMovement(); },
                    reports::FramePage::Refresh::KeepUntilQuery}};
    // Only the movement grid's layout is left to the frame. The stock grid's is kept per user
    // further down, and the pivot's is not kept, since its columns change with the warehouses
    // queried.
    frame.layouts = {DBGridEh3};
    // The first list is read once the window shows, off the interface thread like every query
    // of the window: it opens at once, and its tabs and controls answer while the rows come.
    frame.runWhenShown = true;
    setFrame(std::move(frame));
    // The pivot keeps the part's four columns in place, the movement page its first three.
    DBGridEh2->setFrozenColumns(4);
    DBGridEh3->setFrozenColumns(3);
    // Uses its own section, with the user's name in it, in place of the window's.
    keepLayouts({DBGridEh1}, stockLayoutSection());
}

// Window name followed by user name, so two users on one machine keep separate column layouts for
// the stock tab.
QString TF_KC_Stock::stockLayoutSection() const { return objectName() + loginState().UserName; }

void TF_KC_Stock::exportChecked()
{
    // Asked at the click and not when the window opens, so the button stays enabled and a refusal
    // comes only when an export is tried.
    if (rights::check(rights::U_Other, 4, this))
        exportActive();
}

void TF_KC_Stock::printChecked()
{
    if (!rights::check(rights::U_Other, 4, this))
        return;
    const int tab = currentPage();
    // The second title line names the warehouse from the open tab's own box. It takes the box's
    // text and not warehouseOf(), because for every warehouse that one is null while the printout
    // should show the caption.
    activeGrid()->printPreview({activeTitle(), QStringLiteral("仓库名称：") + (tab == 0 ? AdvComboBox1 : tab == 1 ? AdvComboBox2 : AdvComboBox3)->currentText()});
}

// Each tab has a box of its own, so the three can stand on different warehouses. The result is
// null when the box is on its first entry.
QString TF_KC_Stock::warehouseOf(int tab) const { return chosen(tab == 0 ? AdvComboBox1 : tab == 1 ? AdvComboBox2 : AdvComboBox3); }

void TF_KC_Stock::queryStock()
{
    formkit::WaitCursor wait;
    // Filled here from the widgets and then captured by value: the reader gets a finished copy and
    // touches no widget. An empty warehouse or an empty list of codes means no restriction.
    StockQueryFilter f;
    f.warehouse = warehouseOf(0);
    f.search = AdvEdit1->text();
    f.categoryCodes = types->codes();
    f.hideZero = CheckBox1->isChecked();
    f.lessOpenIssues = CheckBox2->isChecked();
    // The rows are written in the grid's form on the reader as they come: the interface thread only shows them.
    grid::PackedRows data = grid::readAway<grid::PackedRows>(conn(), [f, columns = int(stockFields().size())](const QSqlDatabase& db) {
        grid::PackedRows out(columns);
        // The views in r hold only during the call, so each row is packed inside it.
        stockRows(db, f, [&out](const StockLine& r) { packStockRow(out, r); });
        return out;
    });
    auto* rows = new grid::RowsModel(DBGridEh1);
    rows->setFields(stockFields());
    rows->setRows(std::move(data));
    // Must be fetched before setModel(), after which the grid no longer knows its former model.
    QAbstractItemModel* old = DBGridEh1->sourceModel();
    DBGridEh1->setModel(rows);
    // Only a model that belongs to this grid and is not the new one is deleted. deleteLater()
    // waits for the event loop, so whatever still refers to the old model in this call can finish
    // first; without the deletion each query would leave one behind until the window closes.
    if (old && old != rows && old->parent() == DBGridEh1)
        old->deleteLater();
}

void TF_KC_Stock::queryPivot()
{
    formkit::WaitCursor wait;
    try {
        const QString w = warehouseOf(1);
        QStringList ids = m_warehouseIds;
        // With one warehouse chosen the pivot has a single group, so the ids shrink to one as
        // well. The box counts from the extra first entry: index 3 belongs to the id at place 2.
        // Were the full list passed, the group would take the first warehouse's id.
        if (!w.isEmpty())
            ids = {m_warehouseIds.value(AdvComboBox2->currentIndex() - 1)};
        // readPivot() has finished before the grid is touched. If it throws, the previous pivot
        // and its columns stay on the screen and the handler below shows the message.
        showPackedPivot(DBGridEh2, m_pivotRows, readPivot(w, AdvEdit2->text()), ids);
    } catch (const db::DbError& e) {
        msg::info(QStringLiteral("查询出错：") + e.text(), msg::kInfoCaption, this);
    }
}

void TF_KC_Stock::queryMovement()
{
    formkit::WaitCursor wait;
    // The dates go in as ISO text, for example 2024-03-05. The struct is a copy of the inputs, so
    // the reader does not depend on the widgets while it works.
    const TStockBD p{dates->from().toString(Qt::ISODate), dates->to().toString(Qt::ISODate), warehouseOf(2), AdvEdit3->text()};
    // The false must match the flag given to setPeriodColumns() for this model. FillStockBD calls
    // put for each row, and put packs it at once.
    readPeriodRows(m_movementRows, false, [p](const QSqlDatabase& db, const PutRow& put) { FillStockBD(db, p, put); });
}

void TF_KC_Stock::adjustCost()
{
    if (!rights::check(rights::U_Other, 5, this))
        return;
    // A cost is adjusted for one part in one warehouse. Over every warehouse the cb in the grid is
    // an average of several stock rows, so a particular one has to be chosen first.
    if (AdvComboBox1->currentIndex() <= 0) {
        msg::info(QStringLiteral("请先选择仓库名称！"), msg::kInfoCaption, this);
        AdvComboBox1->setFocus();
        return;
    }
    if (!reports::hasCurrentRow(DBGridEh1))
        return;
    // Taken before the dialog and the refresh, because the refresh replaces the model and with it
    // the current row.
    const QString code = DBGridEh1->currentValue(QStringLiteral("P_ID")).toString();
    // Gets the part, the warehouse and the average cost now shown as its starting value. Only a
    // true result leads to a new read; otherwise the list and the current row stay as they are.
    if (docservices::adjustAverageCostWith(this, DM()->ledgerContext(), code, DBGridEh1->currentValue(QStringLiteral("P_Name")).toString(),
                                           AdvComboBox1->currentText(),
                                           Fixed4::fromVariant(DBGridEh1->currentValue(QStringLiteral("cb"))))) {
        refresh();
        // Looks the part up again by its code, as its row number may have changed with the new
        // list. If the filters no longer show the part, no row is chosen.
        for (int i = 0; i < DBGridEh1->rowCount(); ++i)
            if (DBGridEh1->value(i, QStringLiteral("P_ID")).toString() == code)
                DBGridEh1->setCurrentRow(i);
    }
}

void TF_KC_Stock::showDetail()
{
    const int tab = PageControl1->currentIndex();
    // The current row is taken from the open tab's grid, since each tab keeps its own.
    grid::DataGrid* g = tab == 0 ? DBGridEh1 : tab == 1 ? DBGridEh2 : DBGridEh3;
    if (!reports::hasCurrentRow(g))
        return;
    TF_KC_MX mx(this);
    // The movement tab names its fields spid and spmc, the other two P_ID and P_Name.
    const QString id = g->currentValue(tab == 2 ? QStringLiteral("spid") : QStringLiteral("P_ID")).toString();
    const QString name = g->currentValue(tab == 2 ? QStringLiteral("spmc") : QStringLiteral("P_Name")).toString();
    // Each tab has its own field for the quantity: the sum over the chosen warehouses, the pivot's
    // total, or the closing stock of the period. The dialog shows what the row shows.
    const QString qty = tab == 0 ? QStringLiteral("zsl") : tab == 1 ? QStringLiteral("sl") : QStringLiteral("qmsl");
    mx.setPart(id, name, plain(g->currentValue(qty)));
    // Null, for every warehouse, puts the dialog's box on its first entry.
    mx.setWarehouse(warehouseOf(tab));
    // Only the movement tab has a period to hand on; from the other two the dialog keeps the range
    // its own date bar starts with.
    if (tab == 2)
        mx.dates->setRange(dates->from(), dates->to());
    // The dialog's constructor reads nothing, so the list is asked for here, once part, warehouse
    // and range are set. It has to come before exec(), which returns only when the dialog is
    // closed.
    mx.query();
    mx.exec();
}

void TF_KC_Stock::showDistribution()
{
    const int tab = PageControl1->currentIndex();
    grid::DataGrid* g = tab == 0 ? DBGridEh1 : tab == 1 ? DBGridEh2 : DBGridEh3;
    if (!reports::hasCurrentRow(g))
        return;
    // Gets the part but no warehouse: the distribution covers each warehouse of the part, even if
    // the tab was narrowed to one.
    TF_KC_FB fb(this);
    fb.setPart(g->currentValue(tab == 2 ? QStringLiteral("spid") : QStringLiteral("P_ID")).toString(),
               g->currentValue(tab == 2 ? QStringLiteral("spmc") : QStringLiteral("P_Name")).toString());
    fb.fill();
    fb.exec();
}

// ---------------------------------------------------------------- TF_kc_jxcbdqk

TF_kc_jxcbdqk::TF_kc_jxcbdqk(QWidget* parent)
    : QueryWindow(QStringLiteral("F_kc_jxcbdqk"), QStringLiteral("进销存变动情况"), parent)
{
    using namespace formkit;
    dates = new reportkit::DateRangeBar(this);
    AdvComboBox1 = combo(this, QStringLiteral("AdvComboBox1"));
    reports::fillWarehouses(AdvComboBox1);
    AdvEdit1 = edit(this, QStringLiteral("AdvEdit1"));
    BitBtn1 = button(this, QStringLiteral("BitBtn1"), QStringLiteral("查询"));
    standardTools(this, SpeedButton10, SpeedButton12, SpeedButton13);
    SpeedButton11 = toolButton(this, QStringLiteral("SpeedButton11"), QStringLiteral("查看明细"));
    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), this);
    m_rows = new grid::RowsModel(this);
    // With true the grid uses the report's names, P_ID, P_Name and cg_sl among them, and has the
    // type column. query() packs with the same flag, and showDetail() reads the code and name by
    // these names.
    setPeriodColumns(DBGridEh1, m_rows, true);
    DBGridEh1->popupMenu()->addAction(QStringLiteral("查看明细"), this, [this] { showDetail(); });
    addExportPrint(DBGridEh1, SpeedButton10, SpeedButton12);
    connect(DBGridEh1->view(), &QTableView::doubleClicked, this, [this] { showDetail(); });
    connect(SpeedButton11, &QToolButton::clicked, this, [this] { showDetail(); });

    auto* v = new QVBoxLayout(this);
    v->addLayout(row({dates, label(this, QStringLiteral("Label3"), QStringLiteral("仓库名称：")), AdvComboBox1,
                      label(this, QStringLiteral("Label4"), QStringLiteral("商品编码或名称：")), AdvEdit1, BitBtn1},
                     {SpeedButton10, SpeedButton12, SpeedButton11, SpeedButton13}));
    v->addWidget(DBGridEh1, 1);

    // Unlike the stock window, this one leaves its filters to the frame: the date bar, the search
    // text, the warehouse box and the buttons are handed over and not connected here. Only the
    // detail view has its own connections above.
    reports::QueryFrame frame;
    frame.dates = dates;
    frame.text = AdvEdit1;
    frame.requery = {AdvComboBox1};
    frame.queryButton = BitBtn1;
    frame.exportButton = SpeedButton10;
    frame.printButton = SpeedButton12;
    // A single page without tabs; its title is the window's own, so the two cannot differ.
    frame.pages = {{DBGridEh1, windowTitle(), [this] { query(); }, reports::FramePage::Refresh::WhenShown}};
    frame.layouts = {DBGridEh1};
    setFrame(std::move(frame));
}

void TF_kc_jxcbdqk::query()
{
    formkit::WaitCursor wait;
    // Same parameters as in the stock window's movement tab, but the warehouse comes through
    // listFilter(), the partner of the fillWarehouses() that filled this box.
    const TStockBD p{dates->from().toString(Qt::ISODate), dates->to().toString(Qt::ISODate), reports::listFilter(AdvComboBox1),
                     AdvEdit1->text()};
    // movementReport supplies the rows here where the stock window uses FillStockBD; both give
    // StockBDRow, so the packing is shared.
    readPeriodRows(m_rows, true, [p](const QSqlDatabase& db, const PutRow& put) { movementReport(db, p, put); });
}

void TF_kc_jxcbdqk::showDetail()
{
    if (!reports::hasCurrentRow(DBGridEh1))
        return;
    TF_KC_MX mx(this);
    // The quantity handed over is the closing stock of the row, to go with the period passed on
    // below.
    mx.setPart(DBGridEh1->currentValue(QStringLiteral("P_ID")).toString(), DBGridEh1->currentValue(QStringLiteral("P_Name")).toString(),
               plain(DBGridEh1->currentValue(QStringLiteral("qmsl"))));
    mx.setWarehouse(reports::listFilter(AdvComboBox1));
    mx.dates->setRange(dates->from(), dates->to());
    mx.query();
    mx.exec();
}

// ---------------------------------------------------------------- TF_kc_kcfbqk

TF_kc_kcfbqk::TF_kc_kcfbqk(QWidget* parent) : QueryWindow(QStringLiteral("F_kc_kcfbqk"), QStringLiteral("库存分布情况"), parent)
{
    using namespace formkit;
    // Locals are enough, as after the constructor only the connections and the frame still need
    // these buttons.
    QToolButton *exportButton = nullptr, *printButton = nullptr, *exitButton = nullptr;
    standardTools(this, exportButton, printButton, exitButton);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    auto* page1 = new QWidget(PageControl1);
    page1->setObjectName(QStringLiteral("TabSheet1"));
    AdvComboBox1 = combo(page1, QStringLiteral("AdvComboBox1"));
    fillAllWarehouses(AdvComboBox1, &m_warehouseIds);
    BitBtn1 = button(page1, QStringLiteral("BitBtn1"), QStringLiteral("查询"));
    const auto radio = [](QWidget* p, const QString& name, const QString& text) {
        auto* r = new QRadioButton(text, p);
        r->setObjectName(name);
        return r;
    };
    // Radio buttons exclude one another among those with the same parent. The view pair and the
    // three value buttons therefore each get a widget of their own; on one parent, choosing a
    // value would switch off the chosen view.
    auto* viewGroup = new QWidget(page1);
    RadioButton1 = radio(viewGroup, QStringLiteral("RadioButton1"), QStringLiteral("表格显示"));
    RadioButton2 = radio(viewGroup, QStringLiteral("RadioButton2"), QStringLiteral("图表显示"));
    auto* vg = new QHBoxLayout(viewGroup);
    vg->setContentsMargins(0, 0, 0, 0);
    vg->addWidget(RadioButton1);
    vg->addWidget(RadioButton2);
    // Checked before the signals are connected, so setting the start state runs no handler. The
    // same goes for RadioButton3 below.
    RadioButton1->setChecked(true);
    auto* valueGroup = new QWidget(page1);
    RadioButton3 = radio(valueGroup, QStringLiteral("RadioButton3"), QStringLiteral("按库存数量显示"));
    RadioButton4 = radio(valueGroup, QStringLiteral("RadioButton4"), QStringLiteral("按成本总值显示"));
    RadioButton5 = radio(valueGroup, QStringLiteral("RadioButton5"), QStringLiteral("按销售总值显示"));
    auto* vv = new QHBoxLayout(valueGroup);
    vv->setContentsMargins(0, 0, 0, 0);
    for (QRadioButton* r : {RadioButton3, RadioButton4, RadioButton5})
        vv->addWidget(r);
    RadioButton3->setChecked(true);
    views = new QStackedWidget(page1);
    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), views);
    m_summaryRows = new grid::RowsModel(this);
    // querySummary() writes its rows in this order, and drawChart() finds its column through these
    // names.
    m_summaryRows->setFields({QStringLiteral("w_name"), QStringLiteral("zsl"), QStringLiteral("zcb"), QStringLiteral("zje")});
    DBGridEh1->setColumns({Column(QStringLiteral("w_name"), QStringLiteral("仓库名称")).withWidth(120).footerLabel(QStringLiteral("记录数：")),
                           Column(QStringLiteral("zsl"), QStringLiteral("库存数量"), 2).footerSum(2),
                           Column(QStringLiteral("zcb"), QStringLiteral("库存总成本"), 2).footerSum(2),
                           Column(QStringLiteral("zje"), QStringLiteral("库存销售总值"), 2).footerSum(2)});
    DBGridEh1->setModel(m_summaryRows);
    auto* chartPage = new QWidget(views);
    Chart1 = new charts::PieChart(QStringLiteral("Chart1"), chartPage);
    Chart1->setTitle(QStringLiteral("库存分布图表"));
    auto* cv = new QVBoxLayout(chartPage);
    cv->addWidget(valueGroup);
    cv->addWidget(Chart1, 1);
    // The order fixes the page numbers: the grid becomes 0 and the chart 1, which the handler of
    // RadioButton1 relies on.
    views->addWidget(DBGridEh1);
    views->addWidget(chartPage);
    auto* v1 = new QVBoxLayout(page1);
    v1->addLayout(row({label(page1, QStringLiteral("Label1"), QStringLiteral("仓库名称：")), AdvComboBox1, BitBtn1, viewGroup}, {}));
    v1->addWidget(views, 1);
    PageControl1->addTab(page1, QStringLiteral("库存分布情况"));

    auto* page2 = new QWidget(PageControl1);
    page2->setObjectName(QStringLiteral("TabSheet2"));
    AdvComboBox2 = combo(page2, QStringLiteral("AdvComboBox2"));
    fillAllWarehouses(AdvComboBox2);
    AdvEdit1 = edit(page2, QStringLiteral("AdvEdit1"));
    BitBtn2 = button(page2, QStringLiteral("BitBtn2"), QStringLiteral("查询"));
    DBGridEh2 = new grid::DataGrid(QStringLiteral("DBGridEh2"), page2);
    DBGridEh2->setFilterRowVisible(true);
    m_pivotRows = new grid::RowsModel(this);
    showPivot(DBGridEh2, m_pivotRows, {}, {});
    auto* v2 = new QVBoxLayout(page2);
    v2->addLayout(row({label(page2, QStringLiteral("Label2"), QStringLiteral("仓库名称：")), AdvComboBox2,
                       label(page2, QStringLiteral("Label3"), QStringLiteral("商品编码或名称：")), AdvEdit1, BitBtn2},
                      {}));
    v2->addWidget(DBGridEh2, 1);
    PageControl1->addTab(page2, QStringLiteral("库存分布明细"));

    for (grid::DataGrid* g : {DBGridEh1, DBGridEh2})
        addExportPrint(g, exportButton, printButton);
    // toggled comes both when the button is switched on and when RadioButton2 switches it off, so
    // this one connection covers both directions.
    connect(RadioButton1, &QRadioButton::toggled, this, [this] { views->setCurrentIndex(RadioButton2->isChecked() ? 1 : 0); });
    // Choosing another value only redraws from the rows already in the model; nothing is read
    // again.
    for (QRadioButton* r : {RadioButton3, RadioButton4, RadioButton5})
        connect(r, &QRadioButton::clicked, this, [this] { drawChart(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { showQueried(0); });
    connect(AdvComboBox1, &QComboBox::activated, this, [this] { showQueried(0); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { showQueried(1); });
    connect(AdvEdit1, &QLineEdit::returnPressed, this, [this] { showQueried(1); });
    connect(AdvComboBox2, &QComboBox::activated, this, [this] { showQueried(1); });

    auto* v = new QVBoxLayout(this);
    v->addLayout(row({}, {exportButton, printButton, exitButton}));
    v->addWidget(PageControl1, 1);

    reports::QueryFrame frame;
    frame.exportButton = exportButton;
    frame.printButton = printButton;
    frame.tabs = PageControl1;
    // Page 0 is the summary and page 1 the pivot, matching the tabs and the numbers passed to
    // showQueried(). The chart is no page of its own: it belongs to the first one and is drawn by
    // querySummary().
    frame.pages = {{DBGridEh1, QStringLiteral("库存分布情况"), [this] { querySummary(); }, reports::FramePage::Refresh::KeepUntilQuery},
                   {DBGridEh2, QStringLiteral("库存分布明细"), [this] { queryPivot(); }, reports::FramePage::Refresh::KeepUntilQuery}};
    frame.frozenOf = {{DBGridEh2, 4}}; // the part's four columns, as the stock query's pivot
    setFrame(std::move(frame));
}

void TF_kc_kcfbqk::querySummary()
{
    QList<QVariantList> data;
    const QString warehouse = chosen(AdvComboBox1);
    // Read from the login state here and captured by value, so the reader uses the list as it
    // stood when the query began.
    const QStringList allowed = loginState().UserWarehouses;
    const auto totals = grid::readAway<QList<WarehouseTotal>>(
        conn(), [warehouse, allowed](const QSqlDatabase& db) { return warehouseTotals(db, warehouse, allowed); });
    for (const WarehouseTotal& t : totals)
        data << QVariantList{t.w_name, num(t.zsl), num(t.zcb), num(t.zje)};
    m_summaryRows->setRows(std::move(data));
    // Redrawn even while the grid is the visible view, so switching to the chart later needs
    // neither a query nor a drawing of its own.
    drawChart();
}

void TF_kc_kcfbqk::drawChart()
{
    // Quantity is the fallback when neither of the other two buttons is checked.
    const QString field = RadioButton4->isChecked() ? QStringLiteral("zcb") : RadioButton5->isChecked() ? QStringLiteral("zje") : QStringLiteral("zsl");
    const int column = m_summaryRows->fields().indexOf(field);
    // The shares need the whole sum, so it is made in a pass of its own before the first slice.
    double total = 0;
    for (int i = 0; i < m_summaryRows->rowCount(); ++i)
        total += m_summaryRows->index(i, column).data().toDouble();
    const auto& colours = loginState().ChartColors;
    QList<charts::PieChart::Slice> slices;
    for (int i = 0; i < m_summaryRows->rowCount(); ++i) {
        const QString name = m_summaryRows->index(i, 0).data().toString();
        const double value = m_summaryRows->index(i, column).data().toDouble();
        // The label has the name, the share and the value: 30 out of a total of 120 gives 25.00%
        // and 30.00. With a total of 0 the share is set to 0, which avoids dividing by zero. The
        // nine colours repeat, so the tenth slice has the colour of the first.
        slices << charts::PieChart::Slice{
            QStringLiteral("%1 %2% %3").arg(name).arg(total == 0 ? 0.0 : value * 100 / total, 0, 'f', 2).arg(value, 0, 'f', 2),
            value, colours[size_t(i % 9)]};
    }
    Chart1->setSlices(slices);
}

void TF_kc_kcfbqk::queryPivot()
{
    // With no warehouse on record there are no column groups to build, and the empty pivot from
    // the constructor stays.
    if (m_warehouseIds.isEmpty())
        return;
    formkit::WaitCursor wait;
    try {
        const QString w = chosen(AdvComboBox2);
        // As in the stock window: the full list of ids for every warehouse, or the single one at
        // the box index less one, so that ids and column groups agree in number and order.
        QStringList ids = m_warehouseIds;
        if (!w.isEmpty())
            ids = {m_warehouseIds.value(AdvComboBox2->currentIndex() - 1)};
        // The read is complete before the grid changes, so after an error the former pivot is
        // still there beneath the message.
        showPackedPivot(DBGridEh2, m_pivotRows, readPivot(w, AdvEdit1->text()), ids);
    } catch (const db::DbError& e) {
        msg::info(QStringLiteral("查询出错：") + e.text(), msg::kInfoCaption, this);
    }
}
