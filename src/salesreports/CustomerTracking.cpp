/*
 * Loads the tracked customers by merging grouped reads in memory, then tests single rows. Last
 * sale stamps, header sums and the cash held by receipts are first gathered in two hashes under a
 * folded customer code. The customer table is read last and picks up its values by that code, so
 * sums of a code that is not in the table are dropped. passes() picks the test by the kind of
 * condition and leaves comparisons with an entered amount to compares().
 */
#include "salesreports/CustomerTracking.h"

#include "core/ledger/Outstanding.h"
#include "platform/Db.h"
#include "platform/DbStatement.h"
#include "salesreports/StoredTotals.h"

#include <QHash>

namespace salesreports {

namespace {

struct Money {
    Fixed4 billed, owing;
};

} // namespace

QList<TrackedCustomer> loadCustomerTracking(const QSqlDatabase& db)
{
    // Customer codes compare as the database does: ASCII letters ignoring case.
    QByteArray key;
    QHash<QByteArray, QString> lastSale; // customer code -> stamp
    {
        db::Statement r(db, "select DW_ID,max(Date_Time) from StockChange where Zt=4 and id like 'CK%' group by DW_ID");
        while (r.next())
            slot(lastSale, codeKey(key, r.view(0))) = r.text(1);
    }
    QHash<QByteArray, Money> money;
    {
        // coalesce keeps the headers without a remark: NULL<>?1 would be NULL and drop them.
        db::Statement r(db, "select C_id,round(sum(YS_je),4),round(sum(YS_je-SS_je-YH_je-YFK_JE),4) "
                            "from PJ_CK where coalesce(bz,'')<>?1 group by C_id");
        r.bind(1, QStringLiteral("POS销售"));
        while (r.next()) {
            // Adding, not assigning, sums up any groups that fold to the same key: 10 and 5 give
            // 15.
            Money& m = slot(money, codeKey(key, r.view(0)));
            m.billed += Fixed4::fromDouble(r.real(1));
            m.owing += Fixed4::fromDouble(r.real(2));
        }
    }
    {
        // What receipts hold of the cash they gave to documents since reversed is paid ahead:
        // the debt of the receipt's customer goes down by it (few rows: read from the reversed
        // documents up).
        db::Statement r(db, QStringLiteral("select c.C_id,round(total(k.Fk_je),4) from %1 cross join PJ_CK c on c.id=k.Fk_ID "
                                           "where coalesce(c.bz,'')<>?1 group by c.C_id")
                                .arg(ledger::heldFrom(ledger::DocSide::Customer)));
        r.bind(1, QStringLiteral("POS销售"));
        while (r.next())
            slot(money, codeKey(key, r.view(0))).owing -= Fixed4::fromDouble(r.real(1));
    }
    QList<TrackedCustomer> rows;
    // Only sets room aside; a different number of rows read below does no harm.
    rows.reserve(db::scalar(db, QStringLiteral("select count(*) from CustomerBasic")).toLongLong());
    db::Statement r(db, "select CustomerBasic.C_ID,C_Name,Customer_Type.NoteName,C_Linkman,C_Tel,C_Personnel_Name,C_Address "
                        "from CustomerBasic left join Customer_Type on Customer_Type.Child_Num=CustomerBasic.C_Type");
    while (r.next()) {
        TrackedCustomer c;
        c.c_id = r.text(0);
        c.c_name = r.text(1);
        c.khlx = r.text(2);
        c.lxr = r.text(3);
        c.lxdh = r.text(4);
        c.ywy = r.text(5);
        c.lxdz = r.text(6);
        // key is a shared buffer, so it is filled for this row before both lookups.
        codeKey(key, r.view(0));
        c.xsrq = lastSale.value(key);
        // A customer without documents gets a default pair here, so both amounts are zero.
        const Money m = money.value(key);
        c.xsje = m.billed;
        c.qkje = m.owing;
        rows.append(std::move(c));
    }
    return rows;
}

bool compares(const Fixed4& value, Compare op, const Fixed4& amount)
{
    switch (op) {
    case Compare::Equal:
        return value == amount;
    case Compare::Greater:
        return value > amount;
    case Compare::Less:
        return value < amount;
    case Compare::NotEqual:
        return value != amount;
    }
    // Reached only with a value outside the enumerators, which then matches nothing.
    return false;
}

bool passes(const TrackedCustomer& row, const TrackingCondition& c, const QDate& today)
{
    switch (c.kind) {
    case TrackingCondition::NotSinceDays: {
        // A stamp is longer than the day, so a sale on the day itself compares after it.
        const QString day = today.addDays(-c.days).toString(QStringLiteral("yyyy-MM-dd"));
        // Counting 3 days back from the 10th gives the 7th: a stamp of the 6th passes, one from
        // 09:00 on the 7th does not. A customer without any sale passes too.
        return row.xsrq.isEmpty() || row.xsrq <= day;
    }
    case TrackingCondition::NeverBought:
        return row.xsrq.isEmpty();
    case TrackingCondition::Billed:
        return compares(row.xsje, c.op, c.amount);
    case TrackingCondition::Owing:
        return compares(row.qkje, c.op, c.amount);
    case TrackingCondition::NoDebt:
        // A credit counts as no debt: -20 passes just as 0 does.
        return row.qkje <= Fixed4();
    }
    return false;
}

} // namespace salesreports
