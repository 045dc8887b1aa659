#include "posting/Frame.h"

#include "core/ledger/Numbering.h"
#include "platform/DateText.h"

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
    const QString nowText = datetext::toText(now); // "yyyy-MM-dd hh:mm:ss"
    return date.isValid() ? datetext::toText(date).append(QStringView(nowText).mid(10)) : nowText;
}

void Frame::onCommit(std::function<void()> work) { m_tx.onCommit(std::move(work)); }

void Frame::commit() { m_tx.commit(); }

} // namespace posting
