/*
 * Checks, saves and deletes rows of the expense and income journal Fy_Sr_jl, and builds the
 * queries that list them. Both sides share one code path: RecordKind picks the wording through
 * recordTexts and goes into the SQL as zt, so a row is found for change only when its id and kind
 * both match. saveRecord runs checkRecord before it opens a transaction, so refused input changes
 * nothing. The two list queries differ in head and tail and get their filters from recordQuery.
 */
#include "cashflow/MoneyRecords.h"

#include "cashflow/AmountEntry.h"
#include "cashflow/Amounts.h"
#include "core/ledger/Accounts.h"
#include "core/ledger/InputRefusals.h"
#include "docservices/reports/ReportSql.h"
#include "platform/DateText.h"
#include "platform/Db.h"
#include "posting/Shell.h"

namespace cashflow {

namespace {

// The tail is appended straight after the where clause, so it must begin with a space, as both
// callers' tails do.
masterdata::SearchQuery recordQuery(const QString& head, const QString& tail, RecordKind kind, const QDate& from,
                                    const QDate& to, const QString& category)
{
    masterdata::SearchQuery q;
    reports::Where w(q);
    w.dateRange(QStringLiteral("rq"), from, to).equals(QStringLiteral("zt"), int(kind));
    if (!category.isEmpty() && category != QStringLiteral("所有"))
        w.equals(QStringLiteral("mc"), category);
    q.sql = head + w.whereClause() + tail;
    return q;
}

} // namespace

const RecordTexts& recordTexts(RecordKind kind)
{
    // The texts are static, so the returned reference stays valid while the program runs;
    // deleteRecord holds on to one.
    static const RecordTexts expense{QStringLiteral("费用"),         QStringLiteral("费用名称"),
                                     QStringLiteral("付款金额"),     QStringLiteral("付款方式"),
                                     QStringLiteral("修改费用支出"), QStringLiteral("删除费用支出"),
                                     QStringLiteral("是否要删除该费用支出记录?")};
    static const RecordTexts income{QStringLiteral("收入"),         QStringLiteral("收入名称"),
                                    QStringLiteral("收款金额"),     QStringLiteral("收款方式"),
                                    QStringLiteral("修改其它收入"), QStringLiteral("删除其它收入"),
                                    QStringLiteral("是否要删除该其它收入记录?")};
    return kind == RecordKind::Income ? income : expense;
}

RecordCheck checkRecord(RecordKind kind, const RecordInput& in)
{
    const RecordTexts& t = recordTexts(kind);
    RecordCheck c;
    const AmountReading a = readRecordAmount(in.amountText, t.amountTitle);
    if (!a.ok()) {
        c.field = Field::Amount;
        c.text = a.problem;
        return c;
    }
    // Set before the other checks, so a record refused for its category or date still carries the
    // amount read.
    c.value = a.value;
    // The chain stops at the first refusal, so one field and one message come back even when
    // several boxes are empty.
    if (in.category.isEmpty()) {
        c.field = Field::Category;
        c.text = t.nameTitle + QStringLiteral("不能为空，请选择！");
    } else if (in.handler.isEmpty()) {
        c.field = Field::Handler;
        c.text = QStringLiteral("经办人不能为空，请选择！");
    } else if (in.settlement.isEmpty()) {
        c.field = Field::Settlement;
        c.text = t.settlementTitle + QStringLiteral("不能为空，请选择！");
    } else if (QString date = ledger::dateRefusal(in.day, QStringLiteral("日期")); !date.isEmpty()) {
        c.field = Field::Date;
        c.text = std::move(date);
    }
    return c;
}

Outcome saveRecord(const ledger::Context& ctx, RecordKind kind, const RecordInput& in)
{
    const RecordCheck c = checkRecord(kind, in);
    // Returning c as an Outcome keeps its field and text and drops the amount.
    if (!c.ok())
        return c;
    // The clock is read once, so date and time agree where both come from it. A valid in.day
    // replaces the date: day 2024-03-05 saved at 14:30 is stored with that day and 14:30.
    const QDateTime now = ctx.now();
    const QString rq = datetext::toText(QDateTime(in.day.isValid() ? in.day : now.date(), now.time()));
    db::Transaction tx(ctx.db);
    if (in.id != 0) {
        const int n = db::exec(ctx.db,
                               QStringLiteral("update Fy_Sr_jl set mc=:v0,je=:v1,rq=:v2,Personnel_Name=:v3,Settlement=:v4,bz=:v5 "
                                              "where id=:v6 and zt=:v7"),
                               {in.category, c.value.toDb(), rq, in.handler, in.settlement, in.remark, in.id, int(kind)})
                          .numRowsAffected();
        // No row touched means the id is gone or belongs to the other kind; the return comes
        // before the log line and the commit.
        if (n == 0)
            return refuse(Field::Record, QStringLiteral("该记录已经不存在！"));
        ledger::writeLog(ctx, recordTexts(kind).modifyLog);
    } else {
        db::exec(ctx.db,
                 QStringLiteral("insert into Fy_Sr_jl(mc,je,rq,Personnel_Name,Settlement,bz,zt,U_Name) "
                                "values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7)"),
                 {in.category, c.value.toDb(), rq, in.handler, in.settlement, in.remark, int(kind), ctx.operatorName});
    }
    tx.commit();
    return {};
}

Outcome deleteRecord(const ledger::Context& ctx, RecordKind kind, qint64 id)
{
    const RecordTexts& t = recordTexts(kind);
    db::Transaction tx(ctx.db);
    QSqlQuery q = db::exec(ctx.db, QStringLiteral("select mc,je from Fy_Sr_jl where id=:v0 and zt=:v1"), {id, int(kind)});
    if (!q.next())
        return refuse(Field::Record, QStringLiteral("该记录已经不存在！"));
    // Name and amount are copied out while the query stands on its row: the log line needs them
    // after the delete, and finish() ends access to them.
    const QString name = q.value(0).toString();
    const money::Money je = money::Money::fromVariant(q.value(1));
    q.finish();
    db::exec(ctx.db, QStringLiteral("delete from Fy_Sr_jl where id=:v0"), {id});
    ledger::writeLog(ctx, t.deleteLog + QStringLiteral(":[") + t.nameTitle + name + QStringLiteral("];[") + t.amountTitle
                              + posting::plainNumber(je) + QStringLiteral("元]"));
    tx.commit();
    return {};
}

masterdata::SearchQuery recordSummaryQuery(RecordKind kind, const QDate& from, const QDate& to, const QString& category)
{
    // The sum over units() is divided by 10000.0, so a sum of 127500 is listed as 12.75; the
    // decimal divisor keeps the fraction.
    return recordQuery(QStringLiteral("select mc,sum(%1)/10000.0 as zje from Fy_Sr_jl").arg(units(QStringLiteral("je"))),
                       QStringLiteral(" group by mc"), kind, from, to, category);
}

masterdata::SearchQuery recordDetailQuery(RecordKind kind, const QDate& from, const QDate& to, const QString& category)
{
    return recordQuery(QStringLiteral("select id,mc,rq,je,Personnel_Name,Settlement,bz,zt,U_Name from Fy_Sr_jl"),
                       QStringLiteral(" order by rq desc"), kind, from, to, category);
}

} // namespace cashflow
