/*
 * Sells count cards, books their uses and reads both back from the database. A sale writes a jcxm
 * row whose sycs holds the count left; each booking lowers sycs and records the result in jcxf, so
 * the two tables must change in one transaction. Refusals come back as an Outcome with a problem
 * and message, and a return before commit leaves the transaction uncommitted. The listing
 * functions build a SearchQuery first and pass it to masterdata::fill.
 */
#include "customers/CountCardService.h"

#include "core/ledger/Numbering.h"
#include "platform/DateText.h"
#include "platform/Db.h"
#include "platform/NumberText.h"

#include <QRegularExpression>

namespace customers {

Outcome topUpCard(const ledger::Context& ctx, const TopUp& in)
{
    const QString card = in.cardName.trimmed();
    if (card.isEmpty())
        return {Problem::EmptyCardName, QStringLiteral("请输入计次名称！"), {}};
    // What the dialog's boxes read as numbers: below the entry limit.
    const money::Money limit = money::Money::fromInt(money::kEntryLimit);
    // Both ends are excluded, so a count or amount equal to the limit, or to its negative, is
    // refused. Negative values inside the range pass.
    if (in.count >= money::kEntryLimit || in.count <= -money::kEntryLimit || in.amount >= limit || in.amount <= -limit)
        return {Problem::BadAmount, QStringLiteral("请输入正确的数字！"), {}};
    if (!db::scalar(ctx.db, QStringLiteral("select 1 from CustomerBasic where C_ID=:v0"), {in.customerId}).isValid())
        return {Problem::NotFound, QStringLiteral("请先选择客户信息！"), {}};
    db::Transaction tx(ctx.db);
    const QString number = ledger::claimStampNumber(ctx, QString());
    // The time is taken back from the claimed number instead of the clock, so both rows agree with
    // the number even if it was moved on: a number ending in 093015 gives 09:30:15.
    const QString when = datetext::toText(QDateTime::fromString(number, QStringLiteral("yyyyMMddhhmmss")));
    // The count is written twice, as cs, the count bought, and as sycs, the count left, which
    // useCards later lowers.
    db::exec(ctx.db,
             QStringLiteral("insert into jcxm(rq,C_ID,jcmc,cs,je,sycs,bz,u_name) values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7)"),
             {when, in.customerId, card, in.count, in.amount.toDb(), in.count, QStringLiteral("计次交费;") + in.remark,
              ctx.operatorName});
    // The full amount goes into YS_je, SS_je and SS, with the three columns after them at 0. The
    // sm text uses the amount as typed: "100" gives "计次交费:100元".
    db::exec(ctx.db,
             QStringLiteral("insert into PJ_CK(id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,Personnel_Name,HK_Date_Time,"
                            "YS_je,SS_je,SS,YH_je,YH,YFK_JE,bz,Dj_zt,Settlement,sm)"
                            " values(:v0,:v1,:v2,:v3,'','','','',:v4,:v5,:v6,0,0,0,:v7,1,'现金',:v8)"),
             {number, when, in.customerId, in.customerName, in.amount.toDb(), in.amount.toDb(), in.amount.toDb(), in.remark,
              QStringLiteral("计次交费:%1元").arg(in.amountText)});
    tx.commit();
    return {};
}

Outcome useCards(const ledger::Context& ctx, const QString& customerId, const QList<CardUse>& uses, const QString& remark)
{
    db::Transaction tx(ctx.db);
    // Read once, so all uses of one booking carry the same time.
    const QString when = datetext::toText(ctx.now());
    for (const CardUse& u : uses) {
        // Looked up for the messages and the jcxf row. For a card that is not this customer's it
        // is empty, and the update below then matches no row and refuses.
        const QString card = db::scalar(ctx.db, QStringLiteral("select jcmc from jcxm where id=:v0 and C_ID=:v1"),
                                        {u.cardId, customerId})
                                 .toString();
        if (u.used < 0)
            return {Problem::BadAmount, QStringLiteral("[%1]的消费次数不能小于0！").arg(card), card};
        const QString refusal = QStringLiteral("[%1]的剩余次数大于消费次数！").arg(card);
        // The test and the subtraction are one statement, so no other change can come between
        // them. With 5 left, using 3 leaves 2; using 6 changes no row and ends the booking. A card
        // listed twice is tested against what its first use left.
        QSqlQuery q = db::exec(ctx.db, QStringLiteral("update jcxm set sycs=sycs-:v0 where id=:v1 and C_ID=:v2 and sycs>=:v3"),
                               {u.used, u.cardId, customerId, u.used});
        if (q.numRowsAffected() != 1)
            return {Problem::CountExceeded, refusal, card};
        const QVariant left = db::scalar(ctx.db, QStringLiteral("select sycs from jcxm where id=:v0"), {u.cardId});
        db::exec(ctx.db,
                 QStringLiteral("insert into jcxf(rq,C_ID,jcmc,xfcs,sycs,bz,u_name) values(:v0,:v1,:v2,:v3,:v4,:v5,:v6)"),
                 {when, customerId, card, u.used, left, remark, ctx.operatorName});
    }
    tx.commit();
    return {};
}

QStringList cardNames(const QSqlDatabase& db)
{
    // All names are in one text, split at any kind of line break; blank lines are dropped, and no
    // row at all gives an empty list.
    const QString text = db::scalar(db, QStringLiteral("select jcmc from jcmc limit 1")).toString();
    QStringList out;
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts))
        out << line;
    return out;
}

void saveCardNames(const QSqlDatabase& db, const QString& text)
{
    db::Transaction tx(db);
    db::exec(db, QStringLiteral("delete from jcmc"));
    db::exec(db, QStringLiteral("insert into jcmc(jcmc) values(:v0)"), {text});
    tx.commit();
}

SearchQuery customerCardsQuery(const QString& customerId)
{
    // The second condition keeps an empty code from matching cards stored with an empty C_ID.
    return {QStringLiteral("select jcmc,rq,cs,je,sycs,bz,u_name from jcxm where c_id=:v0 and c_id<>''"), {customerId}};
}

QList<CardToUse> cardsToUse(const QSqlDatabase& db, const QString& customerId)
{
    // The values are read by position below, with id last here but first in CardToUse; a change to
    // the column order must be made in both.
    QSqlQuery q = db::exec(db, QStringLiteral("select jcmc,rq,sycs,je,bz,id from jcxm where C_ID=:v0 order by id"), {customerId});
    QList<CardToUse> out;
    while (q.next())
        out.append({q.value(5).toLongLong(), q.value(0).toString(), q.value(1).toString(), q.value(2).toInt(),
                    money::Money::fromVariant(q.value(3)), q.value(4).toString()});
    return out;
}

SearchQuery cardUsesQuery(const QDate& from, const QDate& to, const QString& text)
{
    // The first ten characters of rq are its day, compared as text, so uses at any hour of the
    // last day are included. The join leaves out uses whose customer is no longer in
    // CustomerBasic.
    SearchQuery q{QStringLiteral("select jcxf.rq,CustomerBasic.C_Name,CarNO,C_Tel,xfcs,sycs,jcxf.u_name,jcxf.bz,jcxf.C_ID,jcxf.jcmc"
                                 " from jcxf join CustomerBasic on jcxf.C_ID=CustomerBasic.C_ID"
                                 " where substr(jcxf.rq,1,10) between :v0 and :v1"),
                  {from.toString(QStringLiteral("yyyy-MM-dd")), to.toString(QStringLiteral("yyyy-MM-dd"))}};
    const QString t = text.trimmed();
    if (!t.isEmpty()) {
        q.sql += QStringLiteral(" and (jcxf.C_ID like :v2 escape '\\' or C_Name like :v3 escape '\\'"
                                " or C_Tel like :v4 escape '\\' or CarNO like :v5 escape '\\')");
        const QString p = masterdata::containsPattern(t);
        // One pattern for each of :v2 to :v5, following the two dates already in args; the number
        // and order must match the placeholders.
        q.args << p << p << p << p;
    }
    q.sql += QStringLiteral(" order by jcxf.id");
    return q;
}

void customerCards(db::RowSink& into, const QSqlDatabase& db, const QString& customerId)
{
    masterdata::fill(into, db, customerCardsQuery(customerId));
}

void cardUses(db::RowSink& into, const QSqlDatabase& db, const QDate& from, const QDate& to, const QString& text)
{
    masterdata::fill(into, db, cardUsesQuery(from, to, text));
}

} // namespace customers
