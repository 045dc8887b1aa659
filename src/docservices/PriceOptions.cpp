/*
 * Turns a part's stored prices into named options for the price picker. Both public functions give
 * read() a list of names and a matching column list; read() fetches one PartBasic row and pairs
 * the two by position.
 */
#include "docservices/PriceOptions.h"

#include "platform/Db.h"

namespace docservices {

namespace {

// columns is pasted into the statement text, so it must stay a literal of this file; partId is
// bound. Name i labels column i, so both lists need the same length and order.
QList<PriceOption> read(const QSqlDatabase& db, const QString& partId, const QStringList& names, const QString& columns)
{
    QList<PriceOption> out;
    QSqlQuery q = db::exec(db, QStringLiteral("select %1 from PartBasic where P_ID=:v0").arg(columns), {partId});
    const bool found = q.next();
    for (int i = 0; i < names.size(); ++i)
        out << PriceOption{names.at(i), found ? money::Money::fromVariant(q.value(i)) : money::Money()};
    return out;
}

} // namespace

QList<PriceOption> purchasePriceOptions(const QSqlDatabase& db, const QString& partId, bool withLatest)
{
    QStringList names{QStringLiteral("计划进价1"), QStringLiteral("计划进价2"), QStringLiteral("计划进价3")};
    QString columns = QStringLiteral("P_PurchasePrice1,P_PurchasePrice2,P_PurchasePrice3");
    // Name and column are appended together to keep the positions aligned.
    if (withLatest) {
        names << QStringLiteral("最近进价");
        columns += QStringLiteral(",Lately_PurchasePrice");
    }
    return read(db, partId, names, columns);
}

QList<PriceOption> salePriceOptions(const QSqlDatabase& db, const QString& partId, std::optional<money::Money> lastPrice)
{
    QList<PriceOption> out = read(db, partId,
                                  {QStringLiteral("批发价格1"), QStringLiteral("批发价格2"), QStringLiteral("批发价格3"),
                                   QStringLiteral("零售价格")},
                                  QStringLiteral("P_TradePrice1,P_TradePrice2,P_TradePrice3,P_RetailPrice"));
    if (lastPrice)
        out << PriceOption{QStringLiteral("最近售价"), *lastPrice};
    return out;
}

} // namespace docservices
