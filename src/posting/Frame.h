#pragma once
// What every posting runs in: one BEGIN IMMEDIATE transaction, the document's number drawn and
// checked inside it, the time stamp its rows share, the commit, and the work that must follow the
// commit (and only a commit). The posting shell and the settlement both stand on it. No widgets.
#include "core/ledger/Context.h"
#include "core/ledger/StockLedger.h"
#include "platform/Db.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

namespace posting {

// How a kind numbers its documents: prefix + date + operator code + "-" + the day's sequence
// among the movements of sequence (purchases, sales, transfers...), or prefix + the clock's
// "yyyyMMddhhmmss" when it has no sequence (payments, receipts, stocktake results).
struct Numbering {
    QString prefix;
    std::optional<ledger::MoveKind> sequence;
};

// The number a posting of that rule and day stores for the number its form shows, read as it
// stands now (Frame::claimNumber inside the transaction gives the same): the shown number while
// no document carries it, otherwise the day's next free one. A form that shows this shows what it
// posts. A time stamp is drawn only inside the posting: empty. A date the boxes do not offer
// throws db::DbError.
QString numberToPost(const ledger::Context& ctx, const Numbering& rule, const QDate& date, const QString& shown);

class Frame {
public:
    // Begins the transaction (or joins the caller's).
    explicit Frame(const ledger::Context& ctx);

    // The number the document is stored under. A day sequence: the proposal when no document
    // carries it, otherwise (or with no proposal) the next free one. A time stamp: the clock's,
    // a second later while taken; the proposal is not read. Both refuse a date the date boxes
    // do not offer (ledger::documentDay), before anything is written.
    QString claimNumber(const Numbering& rule, const QDate& date, const QString& proposed = {});
    // Date_Time of every row: the document's day (invalid: the clock's) and the clock's time.
    QString timeStamp(const QDate& date) const;
    // Work run once the outermost transaction has committed; dropped on a rollback.
    void onCommit(std::function<void()> work);
    void commit();

private:
    const ledger::Context& m_ctx;
    db::Transaction m_tx;
};

} // namespace posting
