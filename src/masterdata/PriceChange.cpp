/*
 * Applies the price rules as one update per part and active row, computed by the database itself.
 * Column names and captions are found by the same number, 1 to 9. The updates and their log lines
 * share one transaction, committed after the last part.
 */
#include "masterdata/PriceChange.h"

#include "core/ledger/Accounts.h"
#include "platform/Db.h"

namespace masterdata {

const char* priceColumn(int k)
{
    static const char* const cols[kPriceColumns] = {
        "P_PurchasePrice1", "P_PurchasePrice2", "P_PurchasePrice3", "P_TradePrice1", "P_TradePrice2",
        "P_TradePrice3",    "P_RetailPrice",    "P_MinimumPrice",   "P_Member_Price"};
    return k >= 1 && k <= kPriceColumns ? cols[k - 1] : nullptr;
}

QString priceCaption(int k)
{
    static const QStringList captions{QStringLiteral("计划进价1"), QStringLiteral("计划进价2"), QStringLiteral("计划进价3"),
                                      QStringLiteral("批发价格1"), QStringLiteral("批发价格2"), QStringLiteral("批发价格3"),
                                      QStringLiteral("零售价格"),  QStringLiteral("最低售价"),  QStringLiteral("会员售价")};
    return k >= 1 && k <= kPriceColumns ? captions.at(k - 1) : QString();
}

int changePrices(const ledger::Context& ctx, const QStringList& partIds, const std::array<PriceRule, kPriceColumns>& rows)
{
    db::Transaction tx(ctx.db);
    int lines = 0;
    for (const QString& id : partIds) {
        for (int target = 1; target <= kPriceColumns; ++target) {
            const PriceRule& rule = rows[target - 1];
            // Source 0, or a number out of range, has no column name, which marks the row as
            // unchanged.
            if (!priceColumn(rule.source))
                continue;
            // "85" gives 0.85, so a price of 12.35 becomes 10.4975; an empty text gives 0 and sets
            // the price to 0.
            const double factor = rule.percent.trimmed().toLongLong() / 100.0;
            // Column names cannot be bound as arguments, so they are put into the text from the
            // fixed list.
            db::exec(ctx.db,
                     QStringLiteral("update PartBasic set %1=round(%2*:v0,4) where P_ID=:v1")
                         .arg(QLatin1String(priceColumn(target)), QLatin1String(priceColumn(rule.source))),
                     {factor, id});
            ledger::writeLog(ctx, QStringLiteral("批量调价：商品编码：[%1]%2=%3X%4%")
                                      .arg(id, priceCaption(target), priceCaption(rule.source), rule.percent));
            ++lines;
        }
    }
    tx.commit();
    return lines;
}

} // namespace masterdata
