/*
 * Deducts posted quantities from the TempSheet lines of a draft and sets SaveZT to 1 when nothing
 * remains. Posted lines are first summed per key, then the stored lines draw on those sums in
 * Auto_ID order, and the remainders decide whether the draft is finished.
 */
#include "core/ledger/DraftUse.h"

#include "platform/Db.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>

namespace ledger {

using money::Qty;

namespace {

// Parts match ignoring ASCII case, as the stored codes compare.
QString lineKey(const QString& partId, bool labour)
{
    // The prefix keeps a part and a repair item with the same code apart.
    return (labour ? QStringLiteral("1|") : QStringLiteral("0|")) + partId.toUpper();
}

} // namespace

bool consumeDraft(const QSqlDatabase& db, const QString& id, const QList<PostedLine>& posted)
{
    db::requireTransaction(db, "consumeDraft");
    // What is left to take of each part; one part on several lines is taken from them in turn.
    QHash<QString, Qty> left;
    for (const PostedLine& p : posted)
        left[lineKey(p.partId, p.labour)] += p.qty;

    struct Row {
        qint64 autoId;
        QString key;
        Qty qty;
    };
    QList<Row> rows;
    {
        // The rows are copied out and the query closed before the loop below updates the same
        // table.
        QSqlQuery q = db::exec(db, QStringLiteral("select Auto_ID,P_ID,sl,wx_zt from TempSheet where id=:v0 order by Auto_ID"),
                               {id});
        while (q.next())
            rows << Row{q.value(0).toLongLong(), lineKey(q.value(1).toString(), q.value(3).toInt() == 1),
                        Qty::fromVariant(q.value(2))};
    }
    // Without this exit an id with no lines would total 0 and count as used up.
    if (rows.isEmpty())
        return false;
    Qty total;
    for (Row& r : rows) {
        const auto it = left.find(r.key);
        Qty after = r.qty;
        if (it != left.end() && it->units() > 0 && r.qty.units() > 0) {
            // Draft lines of 3 and 5 with 4 posted: the first gives 3 and the second 1, leaving 0
            // and 4, so the draft stays open.
            const Qty take = std::min(r.qty, *it);
            after = r.qty - take;
            *it -= take;
        }
        // A negative stored quantity becomes 0, so it cannot cancel another line's remainder in
        // total.
        if (after.isNegative())
            after = Qty();
        if (after != r.qty)
            db::exec(db, QStringLiteral("update TempSheet set sl=:v0 where Auto_ID=:v1"), {after.toDb(), r.autoId});
        total += after;
    }
    const bool usedUp = total.isZero();
    if (usedUp)
        markDraftUsedUp(db, id);
    return usedUp;
}

void markDraftUsedUp(const QSqlDatabase& db, const QString& id)
{
    db::requireTransaction(db, "markDraftUsedUp");
    db::exec(db, QStringLiteral("update TempSheet set SaveZT=1 where id=:v0"), {id});
}

} // namespace ledger
