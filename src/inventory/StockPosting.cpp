/*
 * Checks and posts transfers, losses and overflows, and edits their work rows. check() stops at
 * the first problem and, for a posting, adds the shortfall verdict; post() repeats it inside its
 * own frame, throws on a refusal and then lets the posting shell write. The work row functions
 * stand apart and return a refusal as text.
 */
#include "inventory/StockPosting.h"

#include "docservices/WorkLines.h"
#include "platform/Db.h"
#include "posting/Frame.h"
#include "posting/Shell.h"

namespace inventory {

const Words& words(StockKind kind)
{
    // The kind's numeric value is the index, so a row must stay at the place its StockKind has.
    static const Words table[] = {
        {QStringLiteral("库存调拔单"), QStringLiteral("库存调拔"), QStringLiteral("F_KC_Change"), QStringLiteral("发货仓库："),
         QStringLiteral("请选择发货仓库！"), QStringLiteral("调出数量："), QStringLiteral("有配件正在进行调拔是否确认要退出?"),
         QStringLiteral("dbd")},
        {QStringLiteral("报损单"), QStringLiteral("报损单"), QStringLiteral("F_Bsd"), QStringLiteral("报损仓库："),
         QStringLiteral("请选择报损仓库！"), QStringLiteral("报损数量："), QStringLiteral("有配件正在进行报损是否确认要退出?"),
         QStringLiteral("bsd")},
        {QStringLiteral("报溢单"), QStringLiteral("报溢单"), QStringLiteral("F_Byd"), QStringLiteral("报溢仓库："),
         QStringLiteral("请选择报溢仓库！"), QStringLiteral("报溢数量："), QStringLiteral("有配件正在进行报溢是否确认要退出?"),
         QStringLiteral("byd")},
    };
    return table[int(kind)];
}

namespace {

Check refused(Problem p, const QString& text)
{
    // The policy is set along with the problem; left at its default, a refused document would read
    // as Pass.
    Check c;
    c.problem = p;
    c.text = text;
    c.policy = Policy::Refuse;
    return c;
}

// The shortfall words: the quantity label, the refusal and the question.
ledger::ShortWords shortWords(StockKind kind)
{
    // An overflow does not get this far, as check() returns before it needs these words; what is
    // not a transfer here is a loss.
    if (kind == StockKind::Transfer)
        return ledger::ShortWords::list(QStringLiteral("下列配件库存数量小于调出数量。"),
                                        QStringLiteral("下列配件库存数量小于调出数量，请确认是否继续过账？"),
                                        QStringLiteral("  调出数量："));
    return ledger::ShortWords::list(QStringLiteral("下列配件库存数量小于报损数量。"),
                                    QStringLiteral("下列配件库存数量小于报损数量，请确认是否继续过账？"),
                                    QStringLiteral("  报损数量："));
}

} // namespace

Check check(const ledger::Context& ctx, const StockDocument& doc, bool posting)
{
    const Words& w = words(doc.kind);
    if (doc.lines.isEmpty())
        return refused(Problem::NoLines, QStringLiteral("请选择配件信息！"));
    if (doc.warehouse.trimmed().isEmpty())
        return refused(Problem::NoWarehouse, w.noWarehouse);
    if (doc.kind == StockKind::Transfer) {
        if (doc.receiver.trimmed().isEmpty())
            return refused(Problem::NoReceiver, QStringLiteral("请选择收货仓库！"));
        // Case is ignored, so "Main" and "MAIN" count as one warehouse and the transfer is
        // refused.
        if (doc.receiver.compare(doc.warehouse, Qt::CaseInsensitive) == 0)
            return refused(Problem::SameWarehouse, QStringLiteral("发货仓库与收货仓库不能相同！"));
    }
    if (doc.handler.trimmed().isEmpty())
        return refused(Problem::NoHandler, QStringLiteral("请选择经办人！"));
    // Both checks have run by the time the loop starts. The lines stand first in the list, so a
    // bad quantity is reported before an unknown warehouse.
    for (const posting::LineCheck& c : {posting::checkStockLines(ctx.db, doc), posting::checkStockHeader(ctx.db, doc)}) {
        switch (c.problem) {
        case posting::LineProblem::BadQty: return refused(Problem::BadQty, c.text);
        case posting::LineProblem::NegativePrice: return refused(Problem::NegativePrice, c.text);
        case posting::LineProblem::OutOfRange: return refused(Problem::OutOfRange, c.text);
        case posting::LineProblem::UnknownPart: return refused(Problem::UnknownPart, c.text);
        case posting::LineProblem::UnknownWarehouse: return refused(Problem::UnknownWarehouse, c.text);
        case posting::LineProblem::BadDate: return refused(Problem::BadDate, c.text);
        case posting::LineProblem::None: break;
        }
    }
    Check c;
    // A plain save check does not look at stock, and an overflow takes nothing out that could fall
    // short.
    if (!posting || doc.kind == StockKind::Overflow)
        return c;

    // Goods leave doc.warehouse on every line; the receiver of a transfer plays no part in the
    // shortfall.
    QList<ledger::StockOut> lines;
    lines.reserve(doc.lines.size());
    for (const StockDocLine& l : doc.lines)
        lines << ledger::StockOut{doc.warehouse, l.partId, l.qty};
    ledger::ShortVerdict v = ledger::judgeShortfalls(ctx.db, ctx.params, lines, {}, shortWords(doc.kind));
    // The list and the policy are handed on whatever the verdict. Only Refuse makes ok() false:
    // after Ask the check still counts as passed, so a caller has to look at question itself.
    c.shortfalls = std::move(v.shortfalls);
    c.policy = v.policy;
    if (v.policy == Policy::Refuse) {
        c.problem = Problem::Shortfall;
        c.text = std::move(v.text);
    } else if (v.policy == Policy::Ask) {
        c.question = std::move(v.text);
    }
    return c;
}

posting::Posted post(const ledger::Context& ctx, const StockDocument& doc)
{
    posting::Frame frame(ctx); // the shell joins it: the check below sees what the posting sees
    // The shortfall can refuse only while goods may not go out short (the question, if any, was
    // asked before): otherwise its reads would change nothing.
    const Check c = check(ctx, doc, !ctx.params.fkc);
    if (!c.ok())
        throw db::DbError(c.text);
    // check() ran the shell's line and header checks in this transaction: they are not read twice.
    const posting::Posted out = posting::postStockDocument(ctx, doc, posting::StockChecks::AlreadyRun);
    // The number, the stock rows and the deleted work rows become lasting together here; a throw
    // further up skips this line.
    frame.commit();
    return out;
}

QString nextNumber(const ledger::Context& ctx, StockKind kind, const QDate& date)
{
    return posting::nextStockNumber(ctx, kind, date);
}

QString numberToPost(const ledger::Context& ctx, StockKind kind, const QDate& date, const QString& shown)
{
    return posting::numberToPost(ctx, posting::stockKindRule(kind).shell.numbering, date, shown);
}

QList<StockDocLine> workRowLines(const QSqlDatabase& db, const QString& number)
{
    QList<StockDocLine> out;
    for (const docservices::WorkLine& w : docservices::workLines(db, number))
        out << StockDocLine{w.partId, w.price, w.qty, w.remark};
    return out;
}

} // namespace inventory

namespace inventory {

QString setWorkLine(const QSqlDatabase& db, qint64 autoId, Qty qty, const QString& remark)
{
    const QString problem = docservices::quantityProblem(qty, docservices::QtyRule::Positive);
    if (!problem.isEmpty())
        return problem;
    // The row is found by Auto_ID alone. If no row has that id, the update changes nothing and the
    // result is still empty, as on success.
    db::exec(db, QStringLiteral("update T_Table set sl=:v0,bz=:v1 where Auto_ID=:v2"), {qty.toDb(), remark, autoId});
    return {};
}

QString setWorkQty(const QSqlDatabase& db, qint64 autoId, Qty qty)
{
    const QString problem = docservices::quantityProblem(qty, docservices::QtyRule::Positive);
    if (!problem.isEmpty())
        return problem;
    // Leaves bz as it is, so a quantity typed in the grid does not wipe the line's remark.
    db::exec(db, QStringLiteral("update T_Table set sl=:v0 where Auto_ID=:v1"), {qty.toDb(), autoId});
    return {};
}

} // namespace inventory
