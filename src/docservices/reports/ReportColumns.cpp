/*
 * Builds lists of columns for report grids, so that field names, titles, widths and footers are
 * written once. Each function returns a fresh list of grid::Column values and keeps no state; what
 * differs between reports comes in as arguments. In several lists a footer label under one column
 * and a count under a later one read together as "记录数：" and its number.
 */
#include "docservices/reports/ReportColumns.h"
#include "platform/grid/DateColumns.h"

using grid::Column;

namespace reports {

// The order is fixed: id, date, name, warehouse. The label and the count are separate flags on
// neighbouring columns, so a caller who wants "记录数：" with its number sets both idLabel and
// dateCount.
QList<Column> leadColumns(const LeadColumns& c)
{
    Column id(QStringLiteral("id"), QStringLiteral("单据号")), date(QStringLiteral("Date_Time"), c.dateTitle),
        warehouse(QStringLiteral("W_Name"), QStringLiteral("仓库名称"));
    id.withWidth(c.idWidth);
    if (c.idLabel)
        id.footerLabel(QStringLiteral("记录数："));
    date.withWidth(grid::dateTimeWidth(c.dateWidth));
    if (c.dateCount)
        date.footerCount();
    // Hidden, not left out: the list has four columns either way, so columns added after it do not
    // shift.
    if (!c.warehouseShown)
        warehouse.hidden();
    return {id, date, Column(c.nameField, c.nameTitle).withWidth(c.nameWidth), warehouse};
}

// word goes before two of the titles: "配件" gives "配件编码" and "配件名称", while the field names stay the
// same.
QList<Column> partColumns(const QString& word)
{
    return {Column(QStringLiteral("P_ID"), word + QStringLiteral("编码")),
            Column(QStringLiteral("P_Name"), word + QStringLiteral("名称")).withWidth(120),
            Column(QStringLiteral("P_Unit"), QStringLiteral("单位")).withWidth(50)};
}

QList<Column> partHeadColumns(int nameWidth, int typeWidth)
{
    return {Column(QStringLiteral("P_ID"), QStringLiteral("配件编码")).footerLabel(QStringLiteral("记录数：")),
            Column(QStringLiteral("P_Name"), QStringLiteral("配件名称")).withWidth(nameWidth).footerCount(),
            Column(QStringLiteral("P_Unit"), QStringLiteral("单位")).withWidth(50),
            Column(QStringLiteral("P_Type"), QStringLiteral("规格")),
            Column(QStringLiteral("NoteName"), QStringLiteral("适用车型")).withWidth(typeWidth)};
}

// forward and word make one column: "xs" with "销售" gives the field "xssl" under "销售数量". The
// average price has no footer sum, since adding averages gives no meaningful figure.
QList<Column> partTotalColumns(const QString& forward, const QString& word)
{
    return {Column(QStringLiteral("spid"), QStringLiteral("商品编码")).footerLabel(QStringLiteral("记录数：")),
            Column(QStringLiteral("spmc"), QStringLiteral("商品名称")).withWidth(120).footerCount(),
            Column(QStringLiteral("dw"), QStringLiteral("单位")).withWidth(50),
            Column(QStringLiteral("gg"), QStringLiteral("规格")),
            Column(QStringLiteral("splx"), QStringLiteral("商品类型")).withWidth(100),
            Column(forward + QStringLiteral("sl"), word + QStringLiteral("数量"), 3).footerSum(),
            Column(QStringLiteral("thsl"), QStringLiteral("退货数量"), 3).footerSum(),
            Column(QStringLiteral("zsl"), QStringLiteral("总数量"), 3).footerSum(),
            Column(QStringLiteral("dj"), QStringLiteral("平均单价"), 2),
            Column(QStringLiteral("zje"), QStringLiteral("总金额"), 2).footerSum()};
}

// Here forward names two fields, "xs" giving "xssl" and "xsje". These columns carry sums but no
// record count, so a count has to come from the columns put beside them.
QList<Column> movementTotalColumns(const QString& forward, const QString& word)
{
    return {Column(forward + QStringLiteral("sl"), word + QStringLiteral("数量"), 3).footerSum(),
            Column(forward + QStringLiteral("je"), word + QStringLiteral("总额"), 2).footerSum(),
            Column(QStringLiteral("thsl"), QStringLiteral("退货数量"), 3).footerSum(),
            Column(QStringLiteral("thje"), QStringLiteral("退货总额"), 2).footerSum(),
            Column(QStringLiteral("zsl"), QStringLiteral("数量合计"), 3).footerSum(),
            Column(QStringLiteral("zje"), QStringLiteral("金额合计"), 2).footerSum()};
}

// Only the profit column's title varies; its field stays "lr". The payment method and invoice
// number get no footer sum.
QList<Column> receivableColumns(const QString& profitTitle)
{
    return {Column(QStringLiteral("YS_je"), QStringLiteral("应收金额"), 2).footerSum(),
            Column(QStringLiteral("SS_je"), QStringLiteral("实收金额"), 2).footerSum(),
            Column(QStringLiteral("YH_je"), QStringLiteral("优惠金额"), 2).footerSum(),
            Column(QStringLiteral("yfk_je"), QStringLiteral("预付款扣除"), 2).footerSum(),
            Column(QStringLiteral("qk"), QStringLiteral("欠款金额"), 2).footerSum(),
            Column(QStringLiteral("XS_CB"), QStringLiteral("销售成本"), 2).footerSum(),
            Column(QStringLiteral("lr"), profitTitle, 2).footerSum(),
            Column(QStringLiteral("Settlement"), QStringLiteral("付款方式")),
            Column(QStringLiteral("InvoiceNO"), QStringLiteral("发票号"))};
}

// The caller names the name, due, paid and prepaid fields; the discount and debt fields are fixed,
// so the rows must carry them as "YH_je" and "qk".
QList<Column> eventColumns(const EventColumns& c)
{
    return {Column(QStringLiteral("id"), QStringLiteral("单据号")).withWidth(130).footerLabel(QStringLiteral("记录数：")),
            Column(QStringLiteral("sjlx"), QStringLiteral("事件类型")),
            Column(QStringLiteral("Date_Time"), QStringLiteral("发生日期")).withWidth(grid::dateTimeWidth(c.dateWidth)).footerCount(),
            Column(c.nameField, c.nameTitle).withWidth(140),
            Column(QStringLiteral("Personnel_Name"), QStringLiteral("经办人")),
            Column(c.dueField, c.dueTitle, 2).footerSum(),
            Column(c.paidField, c.paidTitle, 2).footerSum(),
            Column(QStringLiteral("YH_je"), QStringLiteral("优惠金额"), 2).footerSum(),
            Column(c.prepaidField, QStringLiteral("预付款扣除"), 2).footerSum(),
            Column(QStringLiteral("qk"), QStringLiteral("欠款金额"), 2).footerSum(),
            Column(QStringLiteral("Settlement"), QStringLiteral("付款方式")),
            Column(QStringLiteral("sm"), QStringLiteral("备注")).withWidth(160)};
}

} // namespace reports
