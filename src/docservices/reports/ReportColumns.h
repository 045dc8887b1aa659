#pragma once
// The column lists the report windows share, built once: a window names its titles and widths
// and adds its own columns.
#include "platform/grid/DataGrid.h"

#include <QList>
#include <QString>

namespace reports {

// 单据号, the date, the counterpart and 仓库名称 at the head of a documents or lines grid.
struct LeadColumns {
    QString dateTitle = QStringLiteral("日期");
    QString nameTitle{};                         // "供货商名称", "客户名称"
    QString nameField = QStringLiteral("DW_Name");
    int idWidth = 130;
    int dateWidth = 130;
    int nameWidth = 140;
    bool idLabel = true;                         // "记录数：" under the number
    bool dateCount = true;                       // the row count under the date
    bool warehouseShown = true;
};
QList<grid::Column> leadColumns(const LeadColumns& c);

// P_ID, P_Name and P_Unit titled "<word>编码", "<word>名称", "单位".
QList<grid::Column> partColumns(const QString& word = QStringLiteral("配件"));

// A per-part grid's head: 配件编码 ("记录数："), 配件名称 (the count), 单位, 规格, 适用车型.
QList<grid::Column> partHeadColumns(int nameWidth = 120, int typeWidth = 100);

// A summary per part: 商品编码 ("记录数："), 商品名称 (the count), 单位, 规格, 商品类型, then the
// forward quantity (forward + "sl", "<word>数量"), 退货数量, 总数量, 平均单价 and 总金额.
QList<grid::Column> partTotalColumns(const QString& forward, const QString& word);

// The forward and return totals of a group: forward + "sl" "<word>数量", forward + "je"
// "<word>总额", 退货数量, 退货总额, 数量合计, 金额合计.
QList<grid::Column> movementTotalColumns(const QString& forward, const QString& word);

// What a customer document's header shows of its money: 应收, 实收, 优惠, 预付款扣除, 欠款,
// 销售成本, the profit (profitTitle), 付款方式 and 发票号.
QList<grid::Column> receivableColumns(const QString& profitTitle);

// An events grid: 单据号, 事件类型, 发生日期, the counterpart, 经办人, the due, paid and discount
// amounts, 预付款扣除, 欠款金额, 付款方式 and 备注.
struct EventColumns {
    int dateWidth = 130;
    QString nameField{}, nameTitle{}; // "Provide_Name", "供货商名称"
    QString dueField{}, dueTitle{};   // "YF_je", "应付金额"
    QString paidField{}, paidTitle{}; // "SF_je", "实付金额"
    QString prepaidField{};           // "yfk_je"
};
QList<grid::Column> eventColumns(const EventColumns& c);

} // namespace reports
