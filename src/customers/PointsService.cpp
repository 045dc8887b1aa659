/*
 * Books hand-made point changes, keeps the earning rule and the remark lists in Sys_Setup, and
 * builds the queries behind the points window. Credits and debits both pass through changeByHand,
 * which checks the balance and books the change in one transaction. The remark functions share one
 * column chooser and one line splitter, so reading and saving give the same list for the same
 * text.
 */
#include "customers/PointsService.h"

#include "core/ledger/Accounts.h"
#include "masterdata/RegisterCommon.h"
#include "platform/Db.h"

namespace customers {

using money::Money;

namespace {

// Refusals return before the commit and before anything is booked. The amount comes in unsigned;
// debit alone decides the sign, so a negative number is rejected for both directions.
Outcome changeByHand(const ledger::Context& ctx, const QString& customerId, qint64 points, bool debit, const QString& remark)
{
    if (points < 0)
        return {Problem::BadAmount, QStringLiteral("积分数量不正确，请重新输入！"), {}};
    // Opened before the balance is read, so that the check and the booking belong to the same
    // transaction.
    db::Transaction tx(ctx.db);
    const QVariant balance = db::scalar(ctx.db, QStringLiteral("select C_jf from CustomerBasic where C_ID=:v0"), {customerId});
    if (!balance.isValid())
        return {Problem::NotFound, QStringLiteral("该客户不存在！"), {}};
    const Money n = Money::fromInt(points);
    // A debit equal to the balance passes: with 100 points, 100 may be taken off and leaves 0,
    // while 101 is refused.
    if (debit && n > Money::fromVariant(balance))
        return {Problem::NotEnoughPoints, QStringLiteral("客户积分小于要减少的积分，请重新输入！"), {}};
    ledger::changePoints(ctx, customerId, debit ? -n : n, remark);
    tx.commit();
    return {};
}

// A column name cannot be bound as a parameter, so it goes into the SQL text; it can only be one
// of these two literals.
QString remarkColumn(bool debit) { return debit ? QStringLiteral("jfbz_dec") : QStringLiteral("jfbz_add"); }

QStringList lines(const QString& text)
{
    // "a\r\n\r\n b" gives "a" and " b": blank lines drop out, while a line's own spaces stay.
    QStringList out;
    for (const QString& line : text.split(u'\n')) {
        QString l = line;
        if (l.endsWith(u'\r'))
            l.chop(1);
        if (!l.trimmed().isEmpty())
            out << l;
    }
    return out;
}

} // namespace

Outcome creditPoints(const ledger::Context& ctx, const QString& customerId, qint64 points, const QString& remark)
{
    return changeByHand(ctx, customerId, points, false, remark);
}

Outcome debitPoints(const ledger::Context& ctx, const QString& customerId, qint64 points, const QString& remark)
{
    return changeByHand(ctx, customerId, points, true, remark);
}

PointsRule pointsRule(const QSqlDatabase& db)
{
    QSqlQuery q = db::exec(db, QStringLiteral("select jfje,jfjf from Sys_Setup"));
    // Without a row in Sys_Setup the caller gets a default-constructed rule.
    PointsRule r;
    if (q.next()) {
        r.jfje = Money::fromVariant(q.value(0));
        r.jfjf = Money::fromVariant(q.value(1));
    }
    return r;
}

void savePointsRule(const QSqlDatabase& db, const PointsRule& rule)
{
    db::exec(db, QStringLiteral("update Sys_Setup set jfje=:v0,jfjf=:v1"), {rule.jfje.toDb(), rule.jfjf.toDb()});
}

QStringList pointsRemarks(const QSqlDatabase& db, bool debit)
{
    return lines(db::scalar(db, QStringLiteral("select %1 from Sys_Setup").arg(remarkColumn(debit))).toString());
}

QStringList savePointsRemarks(const QSqlDatabase& db, bool debit, const QString& text)
{
    const QString kept = text.trimmed();
    db::exec(db, QStringLiteral("update Sys_Setup set %1=:v0").arg(remarkColumn(debit)), {kept});
    return lines(kept);
}

SearchQuery pointsCustomers(const QString& text) { return customerSearch(text, false); }

SearchQuery pointsLedger(const QDate& from, const QDate& to, const QString& text)
{
    SearchQuery q;
    q.sql = QStringLiteral("select jfjl.C_ID,C_Name,rq,dqjf,jf_zj,jf_js,jfjl.bz,jfjl.u_name,C_Type,C_Linkman,C_Tel,C_Address,CarNO"
                           " from jfjl join CustomerBasic on jfjl.C_ID=CustomerBasic.C_ID"
                           " where rq>=:v0 and rq<:v1");
    // The upper bound relies on rq comparing as text: '~' sorts after a space, digits and letters,
    // so "2024-03-31 18:05:00" is below "2024-03-31~" and the whole last day is included.
    q.args = {from.toString(QStringLiteral("yyyy-MM-dd")), to.toString(QStringLiteral("yyyy-MM-dd")) + u'~'};
    const QString t = text.trimmed();
    if (!t.isEmpty()) {
        q.sql += QStringLiteral(" and (jfjl.C_ID like :v2 escape '\\' or C_Name like :v3 escape '\\'"
                                " or C_NameShort like :v4 escape '\\' or CarNO like :v5 escape '\\')");
        // Each of :v2 to :v5 takes its own argument, hence the pattern is appended four times,
        // after the two dates.
        const QString p = masterdata::containsPattern(t);
        q.args << p << p << p << p;
    }
    return q;
}

void pointsCustomers(db::RowSink& into, const QSqlDatabase& db, const QString& text)
{
    masterdata::fill(into, db, pointsCustomers(text));
}

void pointsLedger(db::RowSink& into, const QSqlDatabase& db, const QDate& from, const QDate& to, const QString& text)
{
    masterdata::fill(into, db, pointsLedger(from, to, text));
}

} // namespace customers
