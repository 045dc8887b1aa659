#pragma once
// Batch price change: each price column of the listed parts set to a percentage of one of
// their price columns, with one operation-log line per part and changed column.
#include "core/ledger/Context.h"

#include <QStringList>
#include <array>

namespace masterdata {

// Price columns 1 to 9 in the order of the dialog's rows and source lists.
inline constexpr int kPriceColumns = 9;
const char* priceColumn(int k);  // P_PurchasePrice1 ... P_Member_Price
QString priceCaption(int k);     // "计划进价1" ... "会员售价"

struct PriceRule {
    int source = 0;                          // 0: row unchanged; else 1..9
    QString percent = QStringLiteral("100"); // whole number as typed; empty counts 0
};

// For every part in order and every row 1..9 with a source, target = source × percent / 100
// (rounded to four decimals; an empty source price gives an empty target), and the log line
// "批量调价：商品编码：[code]target=sourceXpercent%". Rows run in order on the database, so a
// row reads what an earlier row wrote. One transaction: any failure throws db::DbError and
// leaves every part and the log as they were. Returns the number of log lines written.
int changePrices(const ledger::Context& ctx, const QStringList& partIds, const std::array<PriceRule, kPriceColumns>& rows);

} // namespace masterdata
