/*
 * Builds two query windows over the part analyses and fills their grids on demand. Each
 * constructor lays out the filter inputs, sets the grid's columns, derives the row model from them
 * and gives its frame a page that runs query(). That method copies the filters into plain values,
 * has the rows read and packed on the reader, then clears the sort and hands the finished table to
 * the model. The order of the columns is the contract between the two halves, since values are
 * packed by position.
 */
#include "salesreports/PartAnalysesForms.h"

#include "docservices/reports/ReportPages.h"
#include "core/DataModule.h"
#include "docservices/reports/FilterLists.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/BackgroundRead.h"

#include <QComboBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

using grid::Column;
using namespace formkit;
using namespace salesreports;

namespace {

QRadioButton* radio(QWidget* parent, const QString& name, const QString& caption)
{
    // Both radio buttons get the window as parent, and Qt makes sibling radio buttons exclusive,
    // so no button group is needed.
    auto* r = new QRadioButton(caption, parent);
    r->setObjectName(name);
    return r;
}

// Takes the model's field names from the grid's columns, so setColumns must run first; without
// columns the model would have no fields. The number of fields later becomes the width of the
// packed rows.
grid::RowsModel* rowsOf(grid::DataGrid* g, QObject* owner)
{
    auto* m = new grid::RowsModel(owner);
    QStringList fields;
    for (const Column& c : g->columns())
        fields << c.field;
    m->setFields(fields);
    g->setModel(m);
    return m;
}

} // namespace

TF_spxsfx::TF_spxsfx(QWidget* parent) : QueryWindow(QStringLiteral("F_spxsfx"), QStringLiteral("商品销售分析"), parent)
{
    RadioButton1 = radio(this, QStringLiteral("RadioButton1"), QStringLiteral("显示最后一次进货后"));
    // One rule is checked from the start, so query() has a choice to read on the first run.
    RadioButton1->setChecked(true);
    Edit1 = edit(this, QStringLiteral("Edit1"));
    // The validator limits typing but still lets the box be emptied.
    Edit1->setValidator(new QIntValidator(0, 99999, Edit1));
    Edit1->setText(QStringLiteral("0"));
    RadioButton2 = radio(this, QStringLiteral("RadioButton2"), QStringLiteral("进货后一直未销售的商品"));
    BitBtn1 = button(this, QStringLiteral("BitBtn1"), QStringLiteral("查询"));
    enterClicks(Edit1, BitBtn1);
    standardTools(this, SpeedButton10, SpeedButton12, SpeedButton13);

    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), this);
    DBGridEh1->setColumns({Column(QStringLiteral("p_id"), QStringLiteral("商品编号")).footerLabel(QStringLiteral("记录数：")),
                           Column(QStringLiteral("p_name"), QStringLiteral("商品名称")).withWidth(120).footerCount(),
                           Column(QStringLiteral("dw"), QStringLiteral("单位")).withWidth(50),
                           Column(QStringLiteral("gg"), QStringLiteral("规格")),
                           Column(QStringLiteral("kcsl"), QStringLiteral("库存数量"), 3).footerSum(),
                           Column(QStringLiteral("jhrq"), QStringLiteral("最后进货日期")).withWidth(145),
                           Column(QStringLiteral("xsrq"), QStringLiteral("最后销售日期")).withWidth(145),
                           Column(QStringLiteral("dwname"), QStringLiteral("最后进货单位")).withWidth(140),
                           Column(QStringLiteral("bz"), QStringLiteral("备注")).withWidth(120)});
    m_rows = rowsOf(DBGridEh1, this);
    addExportPrint(DBGridEh1, SpeedButton10, SpeedButton12, QStringLiteral("导    出"), QStringLiteral("打    印"));

    auto* v = new QVBoxLayout(this);
    v->addLayout(row({RadioButton1, Edit1, label(this, QStringLiteral("Label1"), QStringLiteral("天内未销售的商品"))},
                     {SpeedButton10, SpeedButton12, SpeedButton13}));
    v->addLayout(row({RadioButton2, BitBtn1}, {}));
    v->addWidget(DBGridEh1, 1);

    reports::QueryFrame frame = reports::toolsFrame(BitBtn1, SpeedButton10, SpeedButton12);
    frame.pages = {{DBGridEh1, QStringLiteral("商品销售分析"), [this] { query(); }}};
    frame.printsEmpty = false;
    setFrame(std::move(frame));
}

void TF_spxsfx::query()
{
    // The buttons exclude each other, so testing one of them settles the rule.
    const UnsoldRule rule = RadioButton2->isChecked() ? UnsoldRule::NeverSold : UnsoldRule::NotSoldWithinDays;
    // An emptied box converts to 0. With 30 days and a last purchase on 1 March at 10:00, the
    // period ends on 31 March at 10:00, so a part next sold on 5 April is listed.
    const int days = Edit1->text().toInt();
    // Taken before the read and captured by value like the filters, so the lambda touches no
    // widget or model.
    const int columns = int(m_rows->fields().size());
    // Read and written on the reader.
    grid::PackedRows rows = grid::readAway<grid::PackedRows>(DM()->ADOConnection1(), [rule, days, columns](const QSqlDatabase& db) {
        // unsoldRead returns nothing and lends its rows only during the callback, so the packed
        // table is carried out through this optional.
        std::optional<grid::PackedRows> packed;
        unsoldRead(db, rule, days, [&](const UnsoldRows& lines) {
            // Rows are fetched by number and may be asked for from several threads, so this
            // callback writes only to the out it is given and shares no other changing state.
            packed = grid::packRows(db, columns, lines.size(), [&lines](grid::PackedRows& out, std::size_t i) {
                lines.line(i, [&out](const UnsoldLine& r) {
                    // Nine values in column order, p_id to bz; adding or moving a column means
                    // changing this chain too. The stock goes through Fixed4 so that the packed
                    // double is that of a four-decimal amount.
                    out.text(r.p_id).text(r.p_name).text(r.dw).text(r.gg).real(Fixed4::fromDouble(r.kcsl).toDouble()).text(r.jhrq)
                        .text(r.xsrq).text(r.dwname).text(r.bz);
                });
            });
        });
        // Relies on unsoldRead having called back before it returned, even for no rows. The move
        // avoids copying the table, as the dereferenced optional would not be moved by itself.
        return std::move(*packed);
    });
    DBGridEh1->clearSort(); // a new table drops the old one's sort
    // Reached only after the read has returned, so an exception thrown out of it leaves the
    // earlier rows and sort in place.
    m_rows->setRows(std::move(rows));
}

TF_s_zxsptj::TF_s_zxsptj(QWidget* parent) : QueryWindow(QStringLiteral("F_s_zxsptj"), QStringLiteral("滞销商品查询"), parent)
{
    ComboBox1 = combo(this, QStringLiteral("ComboBox1"));
    reports::fillWarehouses(ComboBox1);
    Edit1 = edit(this, QStringLiteral("Edit1"));
    BitBtn1 = button(this, QStringLiteral("BitBtn1"), QStringLiteral("查询"));
    standardTools(this, SpeedButton10, SpeedButton12, SpeedButton13);

    DBGridEh1 = new grid::DataGrid(QStringLiteral("DBGridEh1"), this);
    // The ratio arrives already multiplied by 100, so the suffix only adds the sign: 200 in and 50
    // sold give 25, shown as a percentage.
    DBGridEh1->setColumns({Column(QStringLiteral("p_id"), QStringLiteral("商品编号")),
                           Column(QStringLiteral("p_name"), QStringLiteral("商品名称")).withWidth(180),
                           Column(QStringLiteral("P_Unit"), QStringLiteral("单位")).withWidth(50),
                           Column(QStringLiteral("jhsl"), QStringLiteral("进货数量"), 3).footerSum(),
                           Column(QStringLiteral("xssl"), QStringLiteral("销售数量"), 3).footerSum(),
                           Column(QStringLiteral("kcsl"), QStringLiteral("库存数量"), 3).footerSum(),
                           Column(QStringLiteral("bl"), QStringLiteral("周转比率"), 2).withSuffix(QStringLiteral("%"))});
    m_rows = rowsOf(DBGridEh1, this);
    DBGridEh1->view()->setContextMenuPolicy(Qt::NoContextMenu); // no column chooser here

    auto* v = new QVBoxLayout(this);
    v->addLayout(row({label(this, QStringLiteral("Label1"), QStringLiteral("仓库名称：")), ComboBox1,
                      label(this, QStringLiteral("Label2"), QStringLiteral("商品编码：")), Edit1, BitBtn1},
                     {SpeedButton10, SpeedButton12, SpeedButton13}));
    v->addWidget(DBGridEh1, 1);

    reports::QueryFrame frame = reports::toolsFrame(BitBtn1, SpeedButton10, SpeedButton12);
    frame.text = Edit1;
    frame.requery = {ComboBox1};
    frame.pages = {{DBGridEh1, QStringLiteral("滞销商品查询"), [this] { query(); }}};
    frame.printsEmpty = false;
    setFrame(std::move(frame));
}

void TF_s_zxsptj::query()
{
    // Both filters are read here, ahead of the lambda, which works on its own copies.
    const auto warehouse = reports::listFilter(ComboBox1);
    const QString text = Edit1->text();
    const int columns = int(m_rows->fields().size());
    // Read and written on the reader.
    grid::PackedRows rows = grid::readAway<grid::PackedRows>(DM()->ADOConnection1(), [warehouse, text, columns](const QSqlDatabase& db) {
        grid::PackedRows out(columns);
        // Rows come one after another, so a single table is appended to and keeps the catalogue
        // order.
        slowMovingParts(db, warehouse, text, [&out](const SlowLine& r) {
            // Seven values matching the seven columns, p_id to bl. The amounts become doubles only
            // here, after the ratio has been worked out in Fixed4.
            out.text(r.p_id).text(r.p_name).text(r.P_Unit).real(r.jhsl.toDouble()).real(r.xssl.toDouble()).real(r.kcsl.toDouble()).real(r.bl.toDouble());
        });
        return out;
    });
    DBGridEh1->clearSort();
    m_rows->setRows(std::move(rows));
}
