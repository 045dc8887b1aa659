#pragma once
// Reversal ("红冲单据") of a posted goods document: the check before the transaction (the parts a
// reversal would take below what is on hand, and whether to refuse, ask or pass), and the
// reversal itself in one BEGIN IMMEDIATE transaction through the ledger: the header archived and
// taken off the counterpart's balance, the document's own journal rows removed, its points taken
// back, the stock put back without touching cost, the lines archived. Each kind describes itself
// in the table of kinds. No widgets; nothing is asked or shown here.
#include "core/ledger/Archive.h"
#include "core/ledger/Context.h"
#include "core/ledger/Outstanding.h"
#include "core/ledger/Shortfalls.h"
#include "core/ledger/StockLedger.h"
#include "platform/Money.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>

namespace reversal {

using money::Money;
using money::Qty;

// The header a kind's documents carry. The reversal takes off the counterpart's balance what the
// posting added: due − paid at posting − discount (YS_je − SS − YH_je, YF_je − SF − YH_je), so
// money a later payment or receipt brought stays as the counterpart's credit.
struct Header {
    ledger::DocSide side;
    int docKind = 1;                              // PJ_RK.dj_zt / PJ_CK.Dj_zt
    const ledger::HeaderArchive* archive = nullptr;
    bool pointsBack = false;                      // the posting booked member points
};

// Where reversing takes goods out of stock: the lines' quantities summed per part and warehouse
// against what is on hand there, and the kind's words.
struct ShortfallRule {
    std::optional<ledger::MoveKind> only; // the lines summed (a transfer: its receiving half); none: all
    ledger::ShortWords words;             // "  进货数量：", the refusal, the question
};

struct Kind {
    QString name;                   // "进货单"
    QList<ledger::MoveKind> lines;  // the movement kinds of its rows
    int stockSign = -1;             // each part line's Part_SL changes by stockSign × its Sl
    std::optional<Header> header;   // none: lines only (transfers, losses, overflows)
    QStringList lineColumns;        // Del_StockChange columns kept beyond the shared ones
    std::optional<ShortfallRule> shortfall;
};

// Purchase receipt, purchase return, sale, sales return, repair order, transfer, loss (stocktake
// losses too), overflow (stocktake surpluses too).
const QList<Kind>& kinds();
// The kind whose lines carry movement kind zt; nullptr when no kind is reversible by it.
const Kind* kindOf(int zt);

// Pass: nothing short, or short while goods may go out short and nobody is asked; Ask: the
// question, default No; Refuse: short while goods may not go out short, or the document is gone.
using Policy = ledger::ShortPolicy;
using Short = ledger::Shortfall; // what the reversal takes out of a warehouse, against its stock

struct Check {
    bool live = false;          // the document is still posted
    QList<Short> shortfalls;
    Policy policy = Policy::Pass;
    QString text;               // the refusal or the question with its list; empty on Pass
};

// Reads only; the document's movement kind zt chooses its kind (the business history's row).
Check check(const ledger::Context& ctx, const QString& number, int zt);

// A reversal refused inside the transaction: the document is no longer live, or a shortfall
// while goods may not go out short. Nothing was changed.
class Refused : public std::runtime_error {
public:
    explicit Refused(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

struct Reversed {
    QString number;
    QString counterpartId;
    Money balanceChange;       // added to the counterpart's balance (negative: taken off)
    std::int64_t pointsBack = 0; // points taken back (negative: given back)
    int lines = 0;
};

// Reverses the document in one BEGIN IMMEDIATE transaction, reading it afresh; asks nothing
// (the caller asked check's question). Writes no log line; costs, last prices and drafts stay.
// Throws Refused or db::DbError; nothing is changed then.
// alongside, when given, runs inside the transaction once the document is found live and before
// anything is changed, while its header and lines can still be read (the workshop's reverse
// settlement writes its reopened sheets there).
Reversed post(const ledger::Context& ctx, const QString& number, int zt, const std::function<void()>& alongside = {});

} // namespace reversal
