/*
 * Adds up what passed through the payment accounts, lists the records behind it, and saves, reads
 * and deletes the deposits, withdrawals and transfers in Xj_Yh_jl. The summary and the statement
 * read the same sources with the same signs, so a source added to one belongs in the other. A
 * movement's direction is the sign of its je, and its kind is the prefix of its T_ID: CR for a
 * single row, ZZ for the pair of a transfer. Saves check the input first, then write inside one
 * transaction; a delete logs inside its own.
 */
#include "cashflow/CashAccounts.h"

#include "cashflow/AmountEntry.h"
#include "cashflow/Amounts.h"
#include "core/ledger/Accounts.h"
#include "core/ledger/CashBank.h"
#include "core/ledger/InputRefusals.h"
#include "platform/DateText.h"
#include "platform/Db.h"
#include "posting/Shell.h"

namespace cashflow {

namespace {

const QString kNotMovement = QStringLiteral("只能修改出款、入款、转账的记录，其它记录不能修改！");
const QString kGone = QStringLiteral("该出入款记录已经不存在！");

// Tests isNull and not isEmpty: with isEmpty, a request for the account whose name is empty would
// return the figures of every account. The SQL text and rangeArgs both rely on this answer, which
// keeps :v2 and its argument together.
bool allAccounts(const QString& account) { return account.isNull() || account == QStringLiteral("所有"); }

// The six parts as (name, units) rows; :v0 and :v1 the range, :v2 the account when one is chosen.
QString summaryParts(bool one)
{
    const QString range = QStringLiteral(" %1>=:v0 and %1<:v1");
    // The account column is renamed to Settlement because Xj_Yh_jl calls it mc; the filter has to
    // use the real column name. The amount expression carries the sign, minus for money that
    // leaves the account.
    const auto part = [&](const QString& name, const QString& amount, const QString& table, const QString& date,
                          const QString& extra = {}) {
        QString sql = QStringLiteral("select %1 as Settlement,%2 as u from %3 where").arg(name, units(amount), table)
                      + range.arg(date) + extra;
        if (one)
            sql += QStringLiteral(" and %1=:v2").arg(name);
        return sql;
    };
    // The opening balance has no date condition, so an account listed in Settlement appears in the
    // summary even when nothing happened in the range.
    QString opening = QStringLiteral("select Settlement,%1 as u from Settlement").arg(units(QStringLiteral("S_Money")));
    if (one)
        opening += QStringLiteral(" where Settlement=:v2");
    // union all is essential: these rows hold only a name and an amount, so a plain union would
    // merge two receipts of 50 on one account into one. Opening 100, paid 30, received 80, deposit
    // 50, expense 20 and other income 5 sum to 185.
    return QStringList{part(QStringLiteral("Settlement"), QStringLiteral("-SF"), QStringLiteral("PJ_RK"), QStringLiteral("Date_Time")),
                       part(QStringLiteral("Settlement"), QStringLiteral("SS"), QStringLiteral("PJ_CK"), QStringLiteral("Date_Time")),
                       opening,
                       part(QStringLiteral("mc"), QStringLiteral("je"), QStringLiteral("Xj_Yh_jl"), QStringLiteral("rq")),
                       part(QStringLiteral("Settlement"), QStringLiteral("-je"), QStringLiteral("Fy_Sr_jl"), QStringLiteral("rq"),
                            QStringLiteral(" and zt=0")),
                       part(QStringLiteral("Settlement"), QStringLiteral("je"), QStringLiteral("Fy_Sr_jl"), QStringLiteral("rq"),
                            QStringLiteral(" and zt=1"))}
        .join(QStringLiteral(" union all "));
}

QVariantList rangeArgs(const QDate& from, const QDate& to, const QString& account)
{
    // The last day is included in full because rangeEnd turns it into the exclusive bound that the
    // SQL compares with <.
    QVariantList args{datetext::toText(from), datetext::rangeEnd(datetext::toText(to))};
    if (!allAccounts(account))
        args << account;
    return args;
}

QString newId(const ledger::Context& ctx, const QString& prefix)
{
    QDateTime at = ctx.now();
    // T_ID must be unique per movement, as updates and deletes go by it alone. If the stamp ending
    // in 1500 is taken, the one ending in 1501 is tried, so the id can run ahead of the clock.
    for (;;) {
        const QString id = prefix + datetext::timeStamp(at);
        if (!db::scalar(ctx.db, QStringLiteral("select 1 from Xj_Yh_jl where T_ID=:v0 limit 1"), {id}).isValid())
            return id;
        at = at.addSecs(1);
    }
}

} // namespace

QStringList accountNames(const QSqlDatabase& db)
{
    QStringList names;
    QSqlQuery q = db::exec(db, QStringLiteral("select Settlement from Settlement order by rowid"));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

masterdata::SearchQuery accountSummaryQuery(const QDate& from, const QDate& to, const QString& account)
{
    // Shares summaryParts with accountAmounts; here the units are divided into a decimal for
    // display, there they are read as whole numbers into Money.
    return {QStringLiteral("select Settlement,sum(u)/10000.0 as je from (%1) group by Settlement").arg(summaryParts(!allAccounts(account))),
            rangeArgs(from, to, account)};
}

QList<AccountAmount> accountAmounts(const QSqlDatabase& db, const QDate& from, const QDate& to, const QString& account)
{
    QList<AccountAmount> list;
    QSqlQuery q = db::exec(db, QStringLiteral("select Settlement,sum(u) from (%1) group by Settlement").arg(summaryParts(!allAccounts(account))),
                           rangeArgs(from, to, account));
    while (q.next())
        list.append({q.value(0).toString(), money::Money::fromUnits(q.value(1).toLongLong())});
    return list;
}

masterdata::SearchQuery accountStatementQuery(const QDate& from, const QDate& to, const QString& account)
{
    const bool one = !allAccounts(account);
    const auto acc = [one](const QString& name) { return one ? QStringLiteral(" and %1=:v2").arg(name) : QString(); };
    // The first select names the columns for the whole union, so the others must keep its order.
    // Only rows of Xj_Yh_jl bring a T_ID; the rest carry empty text, which movementEditable takes
    // as the mark of a line that cannot be changed here.
    const QString sql =
        QStringLiteral("select Settlement,'' as rq,S_Money as zje,'' as Personnel_Name,'期初建账' as sm,'' as bz,'' as T_ID "
                       "from Settlement")
        + (one ? QStringLiteral(" where Settlement=:v2") : QString())
        + QStringLiteral(" union all select mc,rq,je,Personnel_Name,sm,bz,T_ID from Xj_Yh_jl where rq>=:v0 and rq<:v1")
        + acc(QStringLiteral("mc"))
        + QStringLiteral(" union all select Settlement,Date_Time,-SF,Personnel_Name,Sm,bz,'' from PJ_RK "
                         "where Date_Time>=:v0 and Date_Time<:v1")
        + acc(QStringLiteral("Settlement"))
        + QStringLiteral(" union all select Settlement,Date_Time,SS,Personnel_Name,sm,bz,'' from PJ_CK "
                         "where Date_Time>=:v0 and Date_Time<:v1")
        + acc(QStringLiteral("Settlement"))
        + QStringLiteral(" union all select Settlement,rq,-je,Personnel_Name,'费用支出',bz,'' from Fy_Sr_jl "
                         "where zt=0 and rq>=:v0 and rq<:v1")
        + acc(QStringLiteral("Settlement"))
        + QStringLiteral(" union all select Settlement,rq,je,Personnel_Name,'其它收入',bz,'' from Fy_Sr_jl "
                         "where zt=1 and rq>=:v0 and rq<:v1")
        + acc(QStringLiteral("Settlement"));
    return {sql, rangeArgs(from, to, account)};
}

Outcome checkMovement(const MovementInput& in)
{
    if (in.account.isEmpty())
        return refuse(Field::Settlement, QStringLiteral("账户名称不能为空，请选择！"));
    if (in.handler.isEmpty())
        return refuse(Field::Handler, QStringLiteral("经办人不能为空，请选择！"));
    // The label only words the refusal, so the message names a deposit or a withdrawal. The first
    // failed check returns, which makes the order of the checks the order in which the user meets
    // them.
    const AmountReading a = readMovementAmount(in.amountText, in.deposit ? QStringLiteral("入款金额") : QStringLiteral("出款金额"));
    if (!a.ok())
        return refuse(Field::Amount, a.problem);
    if (QString date = ledger::dateRefusal(in.day, QStringLiteral("日期")); !date.isEmpty())
        return refuse(Field::Date, date);
    return {};
}

Outcome checkTransfer(const TransferInput& in)
{
    if (in.outAccount.isEmpty())
        return refuse(Field::OutAccount, QStringLiteral("出款账户不能为空，请选择！"));
    if (in.inAccount.isEmpty())
        return refuse(Field::InAccount, QStringLiteral("入款账户不能为空，请选择！"));
    // Case is ignored, so Cash and cash count as the same account and the transfer is refused.
    if (in.outAccount.compare(in.inAccount, Qt::CaseInsensitive) == 0)
        return refuse(Field::OutAccount, QStringLiteral("出款账户与入款账户不能相同，请选择！"));
    if (in.handler.isEmpty())
        return refuse(Field::Handler, QStringLiteral("经办人不能为空，请选择！"));
    const AmountReading a = readMovementAmount(in.amountText, QStringLiteral("出款金额"));
    if (!a.ok())
        return refuse(Field::Amount, a.problem);
    if (QString date = ledger::dateRefusal(in.day, QStringLiteral("日期")); !date.isEmpty())
        return refuse(Field::Date, date);
    return {};
}

SavedMovement saveMovement(const ledger::Context& ctx, const MovementInput& in)
{
    SavedMovement out;
    // Assigns only the Outcome part of the result; id stays empty until a record is written.
    static_cast<Outcome&>(out) = checkMovement(in);
    if (!out.ok())
        return out;
    // The text was accepted by checkMovement just above, so this second reading needs no label and
    // its value can be used directly.
    const money::Money amount = readMovementAmount(in.amountText, {}).value;
    const QDateTime now = ctx.now();
    ledger::AccountMovement row;
    row.account = in.account;
    // The sign is what readMovement later takes the direction from: a withdrawal of 80 is stored
    // as -80 and read back as amount 80 with deposit false.
    row.amount = in.deposit ? amount : -amount;
    // An invalid day or time falls back to the clock separately, and both use the single now read
    // above, so they cannot straddle midnight.
    row.dateTime = datetext::toText(QDateTime(in.day.isValid() ? in.day : now.date(), in.time.isValid() ? in.time : now.time()));
    row.handler = in.handler;
    row.remark = in.remark;
    row.description = in.account + (in.deposit ? QStringLiteral("入款") : QStringLiteral("出款"));
    db::Transaction tx(ctx.db);
    if (!in.id.isEmpty()) {
        // No updated row means the movement was deleted in the meantime; the function returns
        // before commit and does not add it anew.
        if (ledger::updateAccountMovement(ctx, in.id, row) == 0)
            return {{Field::Record, kGone}, {}};
        out.id = in.id;
    } else {
        row.id = out.id = newId(ctx, QStringLiteral("CR"));
        ledger::writeAccountMovement(ctx, row);
    }
    tx.commit();
    return out;
}

SavedMovement saveTransfer(const ledger::Context& ctx, const TransferInput& in)
{
    SavedMovement out;
    static_cast<Outcome&>(out) = checkTransfer(in);
    if (!out.ok())
        return out;
    const money::Money amount = readMovementAmount(in.amountText, {}).value;
    const QDateTime now = ctx.now();
    db::Transaction tx(ctx.db);
    // The old pair is removed in the same transaction that writes the new one, so the transfer is
    // neither lost nor doubled. If nothing was removed the record is already gone and no new pair
    // may be written.
    if (!in.id.isEmpty() && ledger::removeAccountMovement(ctx, in.id) == 0)
        return {{Field::Record, kGone}, {}};
    ledger::AccountMovement row;
    row.id = out.id = newId(ctx, QStringLiteral("ZZ"));
    row.dateTime = datetext::toText(QDateTime(in.day.isValid() ? in.day : now.date(), now.time()));
    row.handler = in.handler;
    row.remark = in.remark;
    // One row object serves both writes: id, time, handler and remark stay the same, while
    // account, sign and description change. A transfer of 200 becomes -200 on outAccount and 200
    // on inAccount, which sum to zero.
    row.account = in.outAccount;
    row.amount = -amount;
    row.description = QStringLiteral("转账出款");
    ledger::writeAccountMovement(ctx, row);
    row.account = in.inAccount;
    row.amount = amount;
    row.description = QStringLiteral("转账入款");
    ledger::writeAccountMovement(ctx, row);
    tx.commit();
    return out;
}

Outcome movementEditable(const QString& id)
{
    if (id.isEmpty())
        return refuse(Field::Record, kNotMovement);
    return {};
}

std::optional<Movement> readMovement(const QSqlDatabase& db, const QString& id)
{
    if (id.isEmpty())
        return std::nullopt;
    QSqlQuery q = db::exec(db, QStringLiteral("select mc,je,Personnel_Name,bz,rq from Xj_Yh_jl where T_ID=:v0 order by rowid"), {id});
    Movement m;
    m.id = id;
    m.transfer = id.startsWith(QStringLiteral("ZZ"));
    // An id with neither prefix gives no movement even if rows carry it, because the prefix
    // decides how the rows are interpreted.
    if (!m.transfer && !id.startsWith(QStringLiteral("CR")))
        return std::nullopt;
    bool any = false;
    while (q.next()) {
        const money::Money je = money::Money::fromVariant(q.value(1));
        // The sign assigns the two accounts, so the order of the rows does not matter here: -200
        // on A and 200 on B give outAccount A and inAccount B. Amount, handler, remark and time
        // come from the first row only.
        if (m.transfer) {
            (je.isNegative() ? m.outAccount : m.inAccount) = q.value(0).toString();
        } else if (!any) {
            m.account = q.value(0).toString();
            m.deposit = !je.isNegative();
        }
        if (!any) {
            m.amount = je.abs();
            m.handler = q.value(2).toString();
            m.remark = q.value(3).toString();
            m.dateTime = q.value(4).toString();
        }
        any = true;
    }
    if (!any)
        return std::nullopt;
    return m;
}

Outcome deleteMovement(const ledger::Context& ctx, const QString& id, const QString& account)
{
    const Outcome editable = movementEditable(id);
    if (!editable.ok())
        return editable;
    db::Transaction tx(ctx.db);
    QSqlQuery q = db::exec(ctx.db, QStringLiteral("select mc,je from Xj_Yh_jl where T_ID=:v0 order by rowid"), {id});
    QString name;
    money::Money je;
    bool any = false;
    while (q.next()) {
        // Chooses the row that the log will name: the first row is the fallback, and a row of the
        // given account replaces it. For a transfer of -200 on A and 200 on B, account B logs B
        // with 200; an account matching neither logs A with -200.
        if (!any || q.value(0).toString() == account) {
            name = q.value(0).toString();
            je = money::Money::fromVariant(q.value(1));
        }
        any = true;
    }
    // Ends the select before rows are deleted from the same table on the same connection.
    q.finish();
    if (!any)
        return refuse(Field::Record, kGone);
    // Name and amount had to be read before this, since the log line needs them after the rows are
    // gone. Delete and log share the transaction, so one is not kept without the other.
    ledger::removeAccountMovement(ctx, id);
    ledger::writeLog(ctx, QStringLiteral("删除出入款:[账户名称") + name + QStringLiteral("];[金额") + posting::plainNumber(je)
                              + QStringLiteral("元]"));
    tx.commit();
    return {};
}

} // namespace cashflow
