/*
 * Builds a query window with two stacked grids: supplier and part totals above, the movements of
 * one part below. The query button's frame calls back into the window, which takes the filter from
 * the widgets, reads and packs the rows through the reader, and only then replaces the model's
 * rows. Clicking a result row or a radio button loads the lower grid for the current part. The
 * filter of the last completed query is kept and shared between the two paths, so the movements
 * cover the dates of the rows on screen.
 */
#include "purchasing/reports/SupplierSalesForm.h"

#include "docservices/reports/ReportPages.h"
#include "core/DataModule.h"
#include "docservices/reports/ReportGrids.h"
#include "docservices/reports/CounterpartLookup.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/BackgroundRead.h"
#include "platform/grid/DataGrid.h"
#include "platform/reportkit/DateRangeBar.h"
#include "platform/grid/DateColumns.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

using grid::Column;
using namespace formkit;
using namespace purchasing;

namespace {

// Column keys must match names given to m_rows in the constructor. Of its fields only ghsid has no
// column here; it is packed with each row but not displayed.
QList<Column> resultColumns()
{
    const QString part = QStringLiteral("商品信息"), bought = QStringLiteral("进货信息"), sold = QStringLiteral("销售信息"),
                  stock = QStringLiteral("库存结余");
    return {Column(QStringLiteral("ghsmc"), QStringLiteral("供货商名称")).withWidth(160).under(part),
            Column(QStringLiteral("spid"), QStringLiteral("商品编码")).footerLabel(QStringLiteral("记录数：")).under(part),
            Column(QStringLiteral("spmc"), QStringLiteral("商品名称")).withWidth(120).footerCount().under(part),
            Column(QStringLiteral("dw"), QStringLiteral("单位")).withWidth(50).under(part),
            Column(QStringLiteral("gg"), QStringLiteral("规格")).under(part),
            Column(QStringLiteral("jhsl"), QStringLiteral("进货数量"), 3).footerSum().under(bought),
            Column(QStringLiteral("jhzje"), QStringLiteral("进货总额"), 2).footerSum().under(bought),
            Column(QStringLiteral("xssl"), QStringLiteral("销售数量"), 3).footerSum().under(sold),
            Column(QStringLiteral("xszje"), QStringLiteral("销售总额"), 2).footerSum().under(sold),
            Column(QStringLiteral("xscb"), QStringLiteral("销售成本"), 2).footerSum().under(sold),
            Column(QStringLiteral("xslr"), QStringLiteral("销售利润"), 2).footerSum().under(sold),
            Column(QStringLiteral("kcsl"), QStringLiteral("库存数量"), 3).footerSum().under(stock),
            Column(QStringLiteral("kczje"), QStringLiteral("库存总值"), 2).footerSum().under(stock)};
}

// Quantity and amount are summed in the footer; the unit price is not, since a total of prices
// would mean nothing.
QList<Column> detailColumns()
{
    return {Column(QStringLiteral("id"), QStringLiteral("单据号")).withWidth(130).footerLabel(QStringLiteral("记录数：")),
            Column(QStringLiteral("Date_Time"), QStringLiteral("日期")).withWidth(grid::dateTimeWidth()).footerCount(),
            Column(QStringLiteral("W_Name"), QStringLiteral("仓库名称")),
            Column(QStringLiteral("P_ID"), QStringLiteral("商品编码")),
            Column(QStringLiteral("P_Name"), QStringLiteral("商品名称")).withWidth(120),
            Column(QStringLiteral("P_Unit"), QStringLiteral("单位")).withWidth(50),
            Column(QStringLiteral("Dj"), QStringLiteral("单价"), 2),
            Column(QStringLiteral("Sl"), QStringLiteral("数量"), 3).footerSum(),
            Column(QStringLiteral("zje"), QStringLiteral("总金额"), 2).footerSum()};
}

} // namespace

TF_p_ghsspxs::TF_p_ghsspxs(QWidget* parent)
    : QueryWindow(QStringLiteral("F_p_ghsspxs"), QStringLiteral("供货商商品销售查询"), parent)
{
    dates = new reportkit::DateRangeBar(this);
    AdvEdit1 = edit(this, QStringLiteral("AdvEdit1"));
    AdvEdit1->setToolTip(QStringLiteral("也可以输入相关信息进行查询"));
    suppliers = new reports::SupplierLookup(this);
    BitBtn1 = button(this, QStringLiteral("BitBtn1"), QStringLiteral("查询"));
    standardTools(this, SpeedButton10, SpeedButton12, SpeedButton13);

    DBGridEh2 = new grid::DataGrid(QStringLiteral("DBGridEh2"), this);
    DBGridEh2->setColumns(resultColumns());
    m_rows = new grid::RowsModel(this);
    // The order is a contract with queryResult, which packs values by position: six texts, then
    // eight numbers. A field added, removed or moved here needs the same change there, or figures
    // land under the wrong name.
    m_rows->setFields({QStringLiteral("ghsid"), QStringLiteral("ghsmc"), QStringLiteral("spid"), QStringLiteral("spmc"),
                       QStringLiteral("dw"), QStringLiteral("gg"), QStringLiteral("jhsl"), QStringLiteral("jhzje"),
                       QStringLiteral("xssl"), QStringLiteral("xszje"), QStringLiteral("xscb"), QStringLiteral("xslr"),
                       QStringLiteral("kcsl"), QStringLiteral("kczje")});
    DBGridEh2->setModel(m_rows);
    addExportPrint(DBGridEh2, SpeedButton10, SpeedButton12);
    DBGridEh5 = new grid::DataGrid(QStringLiteral("DBGridEh5"), this);
    DBGridEh5->setColumns(detailColumns());
    DBGridEh5->view()->setContextMenuPolicy(Qt::NoContextMenu);
    Label9 = label(this, QStringLiteral("Label9"), QString());
    RadioButton1 = new QRadioButton(QStringLiteral("所有记录"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    // Set before the signals are connected, so one kind is always chosen by the time showDetail
    // can run.
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("进货记录"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton3 = new QRadioButton(QStringLiteral("销售记录"), this);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));

    auto* lower = new QWidget(this);
    auto* lv = new QVBoxLayout(lower);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->addLayout(row({label(lower, QStringLiteral("Label8"), QStringLiteral("商品编号：")), Label9, RadioButton1,
                       RadioButton2, RadioButton3},
                      {label(lower, QStringLiteral("Label10"), QStringLiteral("该商品变动明细"))}));
    lv->addWidget(DBGridEh5, 1);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(DBGridEh2);
    split->addWidget(lower);
    // Spare height is shared about 3 to 2: of 500 extra pixels the results get some 300, the
    // detail 200.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto* v = new QVBoxLayout(this);
    v->addLayout(row({dates, suppliers, label(this, QStringLiteral("Label3"), QStringLiteral("查询条件：")), AdvEdit1, BitBtn1},
                     {SpeedButton10, SpeedButton12, SpeedButton13}));
    v->addWidget(split, 1);

    connect(DBGridEh2->view(), &QTableView::clicked, this, &TF_p_ghsspxs::showDetail);
    // clicked rather than toggled: switching buttons toggles two of them, one off and one on, and
    // would load the detail twice.
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3})
        connect(r, &QRadioButton::clicked, this, &TF_p_ghsspxs::showDetail);

    reports::QueryFrame frame = reports::toolsFrame(BitBtn1, SpeedButton10, SpeedButton12, dates);
    frame.text = AdvEdit1;
    frame.lookups = {suppliers};
    frame.pages = {{DBGridEh2, windowTitle(), [this] { queryResult(); }}};
    frame.layouts = {DBGridEh2};
    frame.frozenColumns = 0;
    setFrame(std::move(frame));
}

SupplierSalesFilter TF_p_ghsspxs::filter() const
{
    return {dates->from(), dates->to(), suppliers->filterValue(), AdvEdit1->text()};
}

void TF_p_ghsspxs::queryResult()
{
    // Taken once, before the read. The lambda gets its own copy, so it touches no widget while
    // reading, and the same values go into m_last afterwards.
    const SupplierSalesFilter f = filter();
    // 14 at present, the hidden ghsid included, which equals the 6 texts and 8 numbers packed per
    // row.
    const int columns = int(m_rows->fields().size());
    // Read and packed on the reader; a failed read throws before the rows shown are replaced.
    grid::PackedRows rows = grid::readAway<grid::PackedRows>(DM()->ADOConnection1(), [f, columns](const QSqlDatabase& db) {
        // The lines and their texts are valid only while the callback runs, so they are packed
        // inside it and carried out through this variable.
        std::optional<grid::PackedRows> packed;
        supplierSalesRead(db, f, [&](const SupplierSalesRows& lines) {
            // Lines may be fetched by number from several threads, so this lambda should write to
            // nothing but its own out.
            packed = grid::packRows(db, columns, lines.size(), [&lines](grid::PackedRows& out, std::size_t i) {
                const SupplierSalesLine r = lines.line(i);
                for (const QByteArrayView utf8 : {r.ghsid, r.ghsmc, r.spid, r.spmc, r.dw, r.gg})
                    out.textOrNull(utf8);
                out.real(r.jhsl).real(r.jhzje).real(r.xssl).real(r.xszje).real(r.xscb).real(r.xslr).real(r.kcsl).real(r.kczje);
            });
        });
        // Relies on supplierSalesRead having run its callback, for an empty result too; without
        // that there would be no value to take.
        return std::move(*packed);
    });
    // Filters set on the previous rows would otherwise go on hiding some of the new ones.
    DBGridEh2->clearFilters();
    m_rows->setRows(std::move(rows));
    reports::selectFirstRow(DBGridEh2);
    // Comes last, so a read that throws leaves the old rows together with the old dates.
    m_last = f;
}

void TF_p_ghsspxs::showDetail()
{
    // The dates come from m_last, not the date bar: after a query for January, moving the bar to
    // February still shows January's movements until the next query. The supplier is not passed
    // on, so a part bought from two suppliers gives the same detail from either row, with the
    // purchase lines of both.
    reports::showCurrentDetail(DBGridEh2, QStringLiteral("spid"), Label9, DBGridEh5, DM()->ADOConnection1(), [this] {
        const MovementKinds kinds = RadioButton2->isChecked()   ? MovementKinds::Purchases
                                    : RadioButton3->isChecked() ? MovementKinds::Sales
                                                                : MovementKinds::All;
        return supplierSalesDetail(m_last.from, m_last.to, DBGridEh2->currentValue(QStringLiteral("spid")).toString(),
                                   kinds);
    });
}
