/*
 * Resolves a document's day through ledger::documentDay before choosing between a day sequence and
 * a clock stamp, so a refused date stops both kinds of number.
 */
#include "posting/Frame.h"

#include "core/ledger/Numbering.h"
#include "platform/DateText.h"

namespace posting {

QString numberToPost(const ledger::Context& ctx, const Numbering& rule, const QDate& date, const QString& shown)
{
    const QDate day = ledger::documentDay(ctx, date);
    if (!rule.sequence)
        return {};
    return ledger::numberToPost(ctx, rule.prefix, *rule.sequence, day, shown);
}

Frame::Frame(const ledger::Context& ctx) : m_ctx(ctx), m_tx(ctx.db) {}

QString Frame::claimNumber(const Numbering& rule, const QDate& date, const QString& proposed)
{
    const QDate day = ledger::documentDay(m_ctx, date);
    if (!rule.sequence)
        return ledger::claimStampNumber(m_ctx, rule.prefix);
    return ledger::claimNumber(m_ctx, rule.prefix, *rule.sequence, day, proposed);
}

QString Frame::timeStamp(const QDate& date) const
{
    const QDate day = ledger::documentDay(m_ctx, date);
    const QString nowText = datetext::toText(m_ctx.now()); // "yyyy-MM-dd hh:mm:ss"
    // Offset 10 is the blank after the clock text's date, so day 2024-03-05 with clock "2024-03-09
    // 14:20:07" gives "2024-03-05 14:20:07".
    return datetext::toText(day).append(QStringView(nowText).mid(10));
}

void Frame::onCommit(std::function<void()> work) { m_tx.onCommit(std::move(work)); }

void Frame::commit() { m_tx.commit(); }

} // namespace posting
