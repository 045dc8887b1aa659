/*
 * Looks up the cards an entry form shows, each with one query. Supplier and customer share
 * cardRow, which picks by code or by default mark and hands back a query already standing on its
 * row; the card functions then read the columns by position, so each select list and its reads
 * must change together.
 */
#include "docservices/CounterpartCards.h"

#include "platform/Db.h"

namespace docservices {

namespace {

// The row of that code, or the first one marked as default for an empty code; the query stands on
// it, or is past the end when there is none.
QSqlQuery cardRow(const QSqlDatabase& db, const QString& select, const QString& codeColumn, const QString& code)
{
    // A null mr counts as not marked, and with several marked rows the lowest rowid wins.
    // codeColumn goes into the SQL as text, so it must stay a constant of the caller.
    QSqlQuery q = code.isEmpty() ? db::exec(db, select + QStringLiteral(" where coalesce(mr,0)<>0 order by rowid limit 1"))
                                 : db::exec(db, select + QStringLiteral(" where %1=:v0").arg(codeColumn), {code});
    // The result is not checked here; the callers ask isValid, which is false when no row was
    // found.
    q.next();
    return q;
}

} // namespace

std::optional<SupplierCard> supplierCard(const QSqlDatabase& db, const QString& code)
{
    QSqlQuery q = cardRow(db,
                          QStringLiteral("select Provide_id,Provide_Name,Provide_Linkman,Provide_Tel,Provide_Address,"
                                         "Provide_Money from ProvideBasic"),
                          QStringLiteral("Provide_id"), code);
    if (!q.isValid())
        return std::nullopt;
    return SupplierCard{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                        q.value(4).toString(), money::Money::fromVariant(q.value(5))};
}

std::optional<CustomerCard> customerCard(const QSqlDatabase& db, const QString& code)
{
    QSqlQuery q = cardRow(db,
                          QStringLiteral("select C_ID,C_Name,C_Linkman,C_Address,C_BZ,C_Tel,C_Personnel_Name,PJ_zk,C_Money "
                                         "from CustomerBasic"),
                          QStringLiteral("C_ID"), code);
    if (!q.isValid())
        return std::nullopt;
    // Column 7, the parts rate, is left empty at first and filled below when it is not null, so a
    // stored rate of 0 stays distinct from no rate.
    CustomerCard c{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                   q.value(4).toString(), q.value(5).toString(), q.value(6).toString(), std::nullopt,
                   money::Money::fromVariant(q.value(8))};
    if (!q.value(7).isNull())
        c.partsRate = money::Money::fromVariant(q.value(7));
    return c;
}

QString receiptSupplier(const QSqlDatabase& db, const QString& receiptNo)
{
    return db::scalar(db, QStringLiteral("select Provide_id from PJ_RK where id=:v0"), {receiptNo}).toString();
}

QString saleCustomer(const QSqlDatabase& db, const QString& saleNo)
{
    return db::scalar(db, QStringLiteral("select C_id from PJ_CK where id=:v0"), {saleNo}).toString();
}

// Unlike the cards above, an empty code selects no default here.
std::optional<PartCard> partCard(const QSqlDatabase& db, const QString& partId)
{
    QSqlQuery q = db::exec(db, QStringLiteral("select P_Name,P_Unit,P_Import,P_Type from PartBasic where P_ID=:v0"), {partId});
    if (!q.next())
        return std::nullopt;
    // Type is column 3 and the import mark column 2, because the struct orders them differently
    // from the select.
    return PartCard{q.value(0).toString(), q.value(1).toString(), q.value(3).toString(), q.value(2).toBool()};
}

} // namespace docservices
