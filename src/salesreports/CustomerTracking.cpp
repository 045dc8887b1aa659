#include "salesreports/CustomerTracking.h"

#include "platform/Db.h"

#include <QHash>

namespace salesreports {

namespace {

struct Money {
    Fixed4 billed, owing;
};

} // namespace

QList<TrackedCustomer> loadCustomerTracking(const QSqlDatabase& db)
{
    QHash<QString, QString> lastSale; // customer code, case folded -> stamp
    {
        QSqlQuery r = db::exec(db, QStringLiteral("select DW_ID,max(Date_Time) from StockChange "
                                                  "where Zt=4 and id like 'CK%' group by DW_ID"));
        while (r.next())
            lastSale.insert(r.value(0).toString().toCaseFolded(), r.value(1).toString());
    }
    QHash<QString, Money> money;
    {
        QSqlQuery r = db::exec(db, QStringLiteral("select C_id,round(sum(YS_je),4),round(sum(YS_je-SS_je-YH_je-YFK_JE),4) "
                                                  "from PJ_CK where coalesce(bz,'')<>:v0 group by C_id"),
                               {QStringLiteral("POS销售")});
        while (r.next())
            money.insert(r.value(0).toString().toCaseFolded(),
                         Money{Fixed4::fromVariant(r.value(1)), Fixed4::fromVariant(r.value(2))});
    }
    QList<TrackedCustomer> rows;
    QSqlQuery r = db::exec(db, QStringLiteral("select CustomerBasic.C_ID,C_Name,Customer_Type.NoteName,C_Linkman,C_Tel,"
                                              "C_Personnel_Name,C_Address from CustomerBasic "
                                              "left join Customer_Type on Customer_Type.Child_Num=CustomerBasic.C_Type"));
    while (r.next()) {
        TrackedCustomer c;
        c.c_id = r.value(0).toString();
        c.c_name = r.value(1).toString();
        c.khlx = r.value(2).toString();
        c.lxr = r.value(3).toString();
        c.lxdh = r.value(4).toString();
        c.ywy = r.value(5).toString();
        c.lxdz = r.value(6).toString();
        const QString key = c.c_id.toCaseFolded();
        c.xsrq = lastSale.value(key);
        const Money m = money.value(key);
        c.xsje = m.billed;
        c.qkje = m.owing;
        rows << c;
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
    return false;
}

bool passes(const TrackedCustomer& row, const TrackingCondition& c, const QDate& today)
{
    switch (c.kind) {
    case TrackingCondition::NotSinceDays: {
        // A stamp is longer than the day, so a sale on the day itself compares after it.
        const QString day = today.addDays(-c.days).toString(QStringLiteral("yyyy-MM-dd"));
        return row.xsrq.isEmpty() || row.xsrq <= day;
    }
    case TrackingCondition::NeverBought:
        return row.xsrq.isEmpty();
    case TrackingCondition::Billed:
        return compares(row.xsje, c.op, c.amount);
    case TrackingCondition::Owing:
        return compares(row.qkje, c.op, c.amount);
    case TrackingCondition::NoDebt:
        return row.qkje <= Fixed4();
    }
    return false;
}

} // namespace salesreports
