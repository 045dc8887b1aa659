/*
 * Builds the SQL text and bound values for the reminder lists and executes nothing itself. The
 * debt, delivery and maintenance queries share one column list over PJ_CK and differ in date
 * column and filter, while the vehicle query joins two date columns with a union. dueCondition
 * turns the chosen period into a condition and appends its values to the query's argument list. A
 * placeholder's number is its value's position in that list, so a value must be appended before
 * its placeholder is written.
 */
#include "customers/RemindService.h"

namespace customers {

namespace {

// Zero-padded year-month-day text sorts like the dates themselves, which lets the SQL compare with
// < and >.
QString day(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// The condition on the first ten characters of column (an empty or missing date is "") and its
// arguments, numbered from first.
QString dueCondition(const QString& column, Due due, int days, const QDate& today, QVariantList& args)
{
    // Cutting to ten characters drops a time of day: "2024-03-10 14:20" counts as 2024-03-10. A
    // null becomes '', which sorts before every date and so passes the Overdue test.
    const QString d = QStringLiteral("substr(ifnull(%1,''),1,10)").arg(column);
    const auto arg = [&args](const QVariant& v) {
        args << v;
        return QStringLiteral(":v%1").arg(args.size() - 1);
    };
    switch (due) {
    case Due::Today:
        return QStringLiteral(" and %1=%2").arg(d, arg(day(today)));
    case Due::Overdue:
        return QStringLiteral(" and %1<%2").arg(d, arg(day(today)));
    case Due::All:
        return {};
    case Due::Within: {
        const QString from = arg(day(today));
        // With today 2024-03-10 and days 7 the range is 2024-03-11 to 2024-03-17. A negative count
        // is treated as 0, and then no date can match.
        const QString to = arg(day(today.addDays(std::max(days, 0))));
        return QStringLiteral(" and %1>%2 and %1<=%3").arg(d, from, to);
    }
    }
    return {};
}

// Documents in the order they were entered, whichever index finds them.
const QString kDocumentOrder = QStringLiteral(" order by rowid");

// The columns of the repayment tab, with dateColumn in place of HK_Date_Time.
QString documentColumns(const QString& dateColumn)
{
    return QStringLiteral("select id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,round(YS_je-SS_je-YH_je,4) as qk,Personnel_Name,"
                          "Settlement,bz,Dj_zt,%1,CarNO,Linkman,Tel")
        .arg(dateColumn);
}

} // namespace

RemindQuery repaymentReminders(Due due, int days, const QDate& today)
{
    RemindQuery q;
    // Rounding to four places keeps tiny floating-point remainders from looking like an open
    // balance. Orders without a date stay in and show up under Overdue.
    q.sql = documentColumns(QStringLiteral("HK_Date_Time"))
            + QStringLiteral(" from PJ_CK where Dj_zt in (1,4) and round(YS_je-SS_je-YH_je,4)<>0")
            + dueCondition(QStringLiteral("HK_Date_Time"), due, days, today, q.args) + kDocumentOrder;
    return q;
}

RemindQuery deliveryReminders(Due due, int days, const QDate& today)
{
    RemindQuery q;
    q.sql = documentColumns(QStringLiteral("JC_Date_Time"))
            + QStringLiteral(" from PJ_CK where Dj_zt=4 and ifnull(JC_Date_Time,'')<>''")
            + dueCondition(QStringLiteral("JC_Date_Time"), due, days, today, q.args) + kDocumentOrder;
    return q;
}

RemindQuery maintenanceReminders(Due due, int days, const QDate& today)
{
    RemindQuery q;
    q.sql = documentColumns(QStringLiteral("Next_by")) + QStringLiteral(",lcs from PJ_CK where Dj_zt=4 and ifnull(Next_by,'')<>''")
            + dueCondition(QStringLiteral("Next_by"), due, days, today, q.args) + kDocumentOrder;
    return q;
}

RemindQuery vehicleReminders(Due due, int days, const QDate& today)
{
    RemindQuery q;
    // Appends the kind first and the period's values after it, so the numbering runs on through
    // both halves: with Within, insurance takes :v0 to :v2 and inspection :v3 to :v5.
    const auto half = [&](const QString& column, const QString& kind) {
        q.args << kind;
        const QString kindArg = QStringLiteral(":v%1").arg(q.args.size() - 1);
        return QStringLiteral("select b.C_Name,a.C_CarNO,a.CarType,%1 as lx,a.%2 as tx,a.bz,b.C_Tel,b.C_Linkman "
                              "from C_CarBasic a inner join CustomerBasic b on a.C_ID=b.C_ID where ifnull(a.%2,'')<>''")
                   .arg(kindArg, column)
               + dueCondition(QStringLiteral("a.") + column, due, days, today, q.args);
    };
    const QString insurance = half(QStringLiteral("InsuranceDate"), QStringLiteral("保险到期"));
    const QString censor = half(QStringLiteral("CensorDate"), QStringLiteral("年审到期"));
    // A vehicle with both dates in the period gives two rows, told apart by lx.
    q.sql = insurance + QStringLiteral(" union all ") + censor;
    return q;
}

RemindQuery salesReminders(const SalesReminder& filter, const QDate& today)
{
    RemindQuery q;
    // The left join keeps customers without any document; their b columns are null, so the
    // conditions below must admit b.C_ID null explicitly.
    q.sql = QStringLiteral("select a.C_ID,a.C_Name,a.C_Linkman,a.C_Tel,a.C_Address,a.C_BZ,b.rq,b.zje from CustomerBasic a "
                           "left join (select C_ID,C_Name,max(Date_Time) as rq,round(sum(YS_JE-YH_JE),4) as zje from PJ_CK "
                           "group by C_ID,C_Name) b on a.C_ID=b.C_ID where a.C_Stop=0");
    if (filter.byIdleDays) {
        // With today 2024-03-31 and 30 idle days the limit is 2024-03-01: a last document of that
        // day is not listed, one of 2024-02-29 is.
        q.args << day(today.addDays(-std::max(filter.idleDays, 0)));
        q.sql += QStringLiteral(" and (b.C_ID is null or substr(ifnull(b.rq,''),1,10)<:v%1)").arg(q.args.size() - 1);
    }
    if (filter.byTotal) {
        q.args << filter.belowTotal.toDb();
        q.sql += QStringLiteral(" and (b.C_ID is null or b.zje<:v%1)").arg(q.args.size() - 1);
    }
    return q;
}

} // namespace customers
