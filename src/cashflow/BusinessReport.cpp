/*
 * Builds SQL over StockChange and PJ_CK and turns the results into report rows, period sums and
 * print variables. The grid query and the exact rows share one statement builder and differ only
 * in the outer select list, so a changed filter reaches both. Amounts travel as whole units of
 * 1/10000 until they are divided for display or made into Money. The period sums are read by
 * position and reportVariables names those positions, so the two orders must change together.
 */
#include "cashflow/BusinessReport.h"

#include "cashflow/Amounts.h"
#include "platform/DateText.h"
#include "platform/Db.h"

namespace cashflow {

namespace {

// Decides both whether the SQL contains :v2 and whether an argument is supplied for it; if the two
// used different tests, placeholders and arguments would no longer match.
bool allWarehouses(const QString& w) { return w.isEmpty() || w == QStringLiteral("所有仓库"); }

// Per period, in exact units: rk, ck, xs, cb, qk, lr, yh, bs, by. :v0 and :v1 bound the dates,
// :v2 is the warehouse when one is chosen.
QString reportSql(const ReportFilter& f, const QString& amounts)
{
    // Stamps are cut to the length of the period text: 7 characters leave yyyy-MM, 10 leave
    // yyyy-MM-dd.
    const int n = f.monthly ? 7 : 10;
    const QString ware = allWarehouses(f.warehouse) ? QString() : QStringLiteral(" and W_Name=:v2");
    // The first select of the union gives the columns their names; by_ has its underscore because
    // by is an SQL keyword. The zeros hold the places that the document half fills. Zt=9 enters
    // twice: in ck with abs(Sl), and in bs with the sign of Sl kept.
    const QString moves =
        QStringLiteral("select substr(Date_Time,1,%1) as rq,"
                       "sum(case when Zt in (1,2,3,8,10) then %2 else 0 end) as rk,"
                       "sum(case when Zt in (4,6,7,9) then %3 when Zt=5 then %2 else 0 end) as ck,"
                       "0 as xs,0 as cb,0 as qk,0 as lr,0 as yh,"
                       "sum(case when Zt=9 then %2 else 0 end) as bs,"
                       "sum(case when Zt=10 then %2 else 0 end) as by_ "
                       "from StockChange where Date_Time>=:v0 and Date_Time<:v1 and wx_zt<>1%4 group by 1")
            .arg(n)
            .arg(units(QStringLiteral("Dj*Sl")), units(QStringLiteral("Dj*dzl*abs(Sl)")), ware);
    // Matched to the first half by position only. With YS_je 100, YH_je 10, SS_je 50, YFK_JE 20
    // and XS_CB 60 a document adds xs 90, cb 60, qk 20, lr 30 and yh 10.
    const QString docs =
        QStringLiteral("select substr(Date_Time,1,%1),0,0,sum(%2),sum(%3),sum(%4),sum(%5),sum(%6),0,0 "
                       "from PJ_CK where Date_Time>=:v0 and Date_Time<:v1 and Dj_zt<>3%7 group by 1")
            .arg(n)
            .arg(units(QStringLiteral("YS_je-YH_je")), units(QStringLiteral("XS_CB")),
                 units(QStringLiteral("YS_je-SS_je-YH_je-YFK_JE")), units(QStringLiteral("YS_je-YH_je-XS_CB")),
                 units(QStringLiteral("YH_je")), ware);
    // The union can hold two rows for one period, one from each half; grouping again by rq folds
    // them into one.
    return QStringLiteral("select rq,%1 from (%2 union all %3) group by rq order by rq").arg(amounts, moves, docs);
}

QVariantList reportArgs(const ReportFilter& f)
{
    // Formatting drops the day for a monthly report, so the whole from month counts whichever day
    // was picked. Dates compare as text: yyyy-MM sorts before the longer stamps that begin with
    // it, and rangeEnd gives the exclusive upper bound.
    const QString fmt = f.monthly ? QStringLiteral("yyyy-MM") : QStringLiteral("yyyy-MM-dd");
    QVariantList args{f.from.toString(fmt), datetext::rangeEnd(f.to.toString(fmt))};
    if (!allWarehouses(f.warehouse))
        args << f.warehouse;
    return args;
}

} // namespace

// lr_je adds bs and by_ to the profit inside SQL, as businessReport does in C++; change one alone
// and the grid and the exact rows disagree.
masterdata::SearchQuery businessReportQuery(const ReportFilter& filter)
{
    // Exact figures; the grid shows them to the cent.
    const QString amounts = QStringLiteral("sum(rk)/10000.0 as rk_je,sum(ck)/10000.0 as ck_je,sum(xs)/10000.0 as xs_je,"
                                           "sum(cb)/10000.0 as xs_cb,sum(qk)/10000.0 as qk_je,(sum(lr)+sum(bs)+sum(by_))/10000.0 as lr_je,"
                                           "sum(yh)/10000.0 as yh_je,sum(bs)/10000.0 as bs_je,sum(by_)/10000.0 as by_je");
    return {reportSql(filter, amounts), reportArgs(filter)};
}

QList<ReportRow> businessReport(const QSqlDatabase& db, const ReportFilter& filter)
{
    QSqlQuery q = db::exec(db,
                           reportSql(filter, QStringLiteral("sum(rk),sum(ck),sum(xs),sum(cb),sum(qk),sum(lr),sum(yh),sum(bs),sum(by_)")),
                           reportArgs(filter));
    QList<ReportRow> rows;
    const auto m = [&q](int i) { return money::Money::fromUnits(q.value(i).toLongLong()); };
    while (q.next()) {
        // The braces fill ReportRow in member order, so the select list, these indexes and the
        // struct have to agree.
        ReportRow r{q.value(0).toString(), m(1), m(2), m(3), m(4), m(5), m(6), m(7), m(8), m(9)};
        // bs is signed, so a negative one lowers the profit: lr 100 with bs -8 and by 3 ends as
        // 95.
        r.lr += r.bs + r.by;
        rows.append(r);
    }
    return rows;
}

// Scalar subselects give one row even for a period without records, because coalesce turns the
// null sum of no rows into 0. Zt=6 is split by wx_zt: rows with 1 go to index 10, rows with
// another value to index 7.
ReportSums reportSums(const QSqlDatabase& db, const QString& period, const QString& warehouse)
{
    const bool one = !allWarehouses(warehouse);
    const QString ware = one ? QStringLiteral(" and W_Name=:v2") : QString();
    const QString range = QStringLiteral(" and Date_Time>=:v0 and Date_Time<:v1");
    const auto moves = [&](const QString& amount, const QString& where) {
        return QStringLiteral("(select coalesce(sum(%1),0) from StockChange where %2%3%4)").arg(units(amount), where, range, ware);
    };
    const auto cost = [&](const QString& kinds) {
        return QStringLiteral("(select coalesce(sum(%1),0) from PJ_CK where Dj_zt in (%2)%3%4)")
            .arg(units(QStringLiteral("XS_CB")), kinds, range, ware);
    };
    const QString plain = QStringLiteral("Dj*Sl");
    const QString rated = QStringLiteral("Dj*Sl*dzl");
    const QString absolute = QStringLiteral("Dj*abs(Sl)");
    const QString sql = QStringLiteral("select ")
                        + QStringList{moves(plain, QStringLiteral("Zt=1")),
                                      moves(plain, QStringLiteral("Zt=2")),
                                      moves(plain, QStringLiteral("Zt=3")),
                                      moves(plain, QStringLiteral("Zt=8")),
                                      moves(plain, QStringLiteral("Zt=10")),
                                      moves(rated, QStringLiteral("Zt=4")),
                                      moves(rated, QStringLiteral("Zt=5")),
                                      moves(rated, QStringLiteral("Zt=6 and wx_zt<>1")),
                                      moves(absolute, QStringLiteral("Zt=7")),
                                      moves(absolute, QStringLiteral("Zt=9")),
                                      moves(plain, QStringLiteral("Zt=6 and wx_zt=1")),
                                      cost(QStringLiteral("1,4")),
                                      cost(QStringLiteral("2"))}
                              .join(u',');
    QVariantList args{period, datetext::rangeEnd(period)};
    if (one)
        args << warehouse;
    QSqlQuery q = db::exec(db, sql, args);
    ReportSums s{};
    if (q.next())
        for (int i = 0; i < kReportSums; ++i)
            s[size_t(i)] = money::Money::fromUnits(q.value(i).toLongLong());
    return s;
}

// s[6] goes out under two names, and s[5] + s[7] form 配件销售金额: 300 and 120 give 420. The monthly
// flag changes names as well: the prefix 当月 or 当日, and 期初建账 or 期初建帐, which differ in their last
// character.
QList<QPair<QString, QString>> reportVariables(const ReportRow& row, const ReportSums& s, bool monthly, const QString& warehouseText)
{
    const QString when = monthly ? QStringLiteral("当月") : QStringLiteral("当日");
    const auto t = [](money::Money v) { return amountText(v); };
    return {
        {QStringLiteral("仓库名称"), warehouseText.isEmpty() ? QStringLiteral("所有仓库") : warehouseText},
        {QStringLiteral("入库总额"), t(row.rk)},
        {QStringLiteral("出库总额"), t(row.ck)},
        {QStringLiteral("营业总额"), t(row.xs)},
        {QStringLiteral("销售成本"), t(row.cb)},
        {QStringLiteral("优惠金额"), t(row.yh)},
        {QStringLiteral("欠款金额"), t(row.qk)},
        {when + QStringLiteral("报损"), t(row.bs.abs())},
        {when + QStringLiteral("报溢"), t(row.by)},
        {when + QStringLiteral("毛利"), t(row.lr)},
        {QStringLiteral("统计日期"), row.period},
        {monthly ? QStringLiteral("期初建账") : QStringLiteral("期初建帐"), t(s[0])},
        {QStringLiteral("进货入库"), t(s[1])},
        {QStringLiteral("采购退货"), t(s[2])},
        {QStringLiteral("调拔入库"), t(s[3])},
        {QStringLiteral("报溢入库"), t(s[4])},
        {QStringLiteral("销售出库"), t(s[5])},
        {QStringLiteral("销售退货"), t(s[6])},
        {QStringLiteral("配件退货金额"), t(s[6])},
        {QStringLiteral("维修出库"), t(s[7])},
        {QStringLiteral("配件销售金额"), t(s[5] + s[7])},
        {QStringLiteral("调拔出库"), t(s[8])},
        {QStringLiteral("报损出库"), t(s[9])},
        {QStringLiteral("维修项目金额"), t(s[10])},
        {QStringLiteral("配件销售成本"), t(s[11])},
        {QStringLiteral("配件退货成本"), t(s[12])},
    };
}

} // namespace cashflow
