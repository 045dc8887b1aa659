#pragma once
// The prices a document line may take from a part's stored prices, in the price picker's order.
#include "platform/Money.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace docservices {

struct PriceOption {
    QString name;       // "计划进价1", "批发价格1", ...
    money::Money price; // as stored, four decimals
};

// "计划进价1" to "计划进价3", and "最近进价" when withLatest. Zeros for an unknown part.
QList<PriceOption> purchasePriceOptions(const QSqlDatabase& db, const QString& partId, bool withLatest);
// "批发价格1" to "批发价格3", "零售价格", and "最近售价" (the customer's last price) when given.
QList<PriceOption> salePriceOptions(const QSqlDatabase& db, const QString& partId,
                                    std::optional<money::Money> lastPrice = std::nullopt);

} // namespace docservices
