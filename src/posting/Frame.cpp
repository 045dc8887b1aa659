#include "posting/Frame.h"

#include "core/ledger/Numbering.h"

namespace posting {

Frame::Frame(const ledger::Context& ctx) : m_ctx(ctx), m_tx(ctx.db) {}

QString Frame::claimNumber(const Numbering& rule, const QDate& date, const QString& proposed)
{
    if (!rule.sequence)
        return ledger::claimStampNumber(m_ctx, rule.prefix);
    return ledger::claimNumber(m_ctx, rule.prefix, *rule.sequence, date.isValid() ? date : m_ctx.now().date(), proposed);
}

QString Frame::timeStamp(const QDate& date) const
{
    const QDateTime now = m_ctx.now();
    return (date.isValid() ? date : now.date()).toString(QStringLiteral("yyyy-MM-dd")) + u' '
           + now.toString(QStringLiteral("hh:mm:ss"));
}

void Frame::onCommit(std::function<void()> work) { m_tx.onCommit(std::move(work)); }

void Frame::commit() { m_tx.commit(); }

} // namespace posting
