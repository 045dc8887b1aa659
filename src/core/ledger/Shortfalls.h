#pragma once
// The stock shortfall rule of every document that takes goods out: which parts go out short of
// what their warehouse holds, and what the parameters make of it (Fkc off refuses, CK_TS on asks,
// otherwise it passes), in the kind's own words. Kinds differ in what they compare and how they
// name the parts; they say so in a ShortTest and ShortWords. Reads only.
#include "core/ledger/Context.h"
#include "platform/Money.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace ledger {

using money::Qty;

// A line taking qty of a part out of a warehouse.
struct StockOut {
    QString warehouse;
    QString partId;
    Qty qty;
};

// When CK_TS asks about a part. Fkc off refuses a part whenever less is on hand than goes out.
enum class ShortRule {
    LessThanQty,   // on hand below what goes out (purchase return, transfer, loss, reversal)
    NothingOnHand, // on hand 0 or less (sale, parts issue, repair order)
};

// How the lines of one part meet the stock (parts are told apart by warehouse and code, letters
// without case).
enum class ShortCount {
    Summed,  // the part's lines summed and tested once
    Running, // each line against what the part's lines before it left: a part on two lines is
             // tested, and asked about, twice, as a posting that moves stock line by line meets it
};

struct ShortTest {
    ShortCount count = ShortCount::Summed;
    ShortRule ask = ShortRule::LessThanQty;
    bool asks = true; // CK_TS is consulted
    // What a warehouse holds of a part for the test; empty: Part_SL of its Stock row, 0 without one.
    std::function<Qty(const QString& warehouse, const QString& partId)> onHand;

    static ShortTest of(ShortCount count, ShortRule ask, bool asks = true);
};

struct Shortfall {
    QString warehouse;
    QString partId;
    Qty onHand; // what the warehouse holds (Running: what the part's lines before the line left)
    Qty qty;    // what goes out: the part's lines summed (Running: the line's)
};

enum class ShortPolicy { Pass, Ask, Refuse };

// How the refusal and the question name the short parts.
enum class ShortNaming {
    // Every part, a line each: "配件编码：P1  库存数量：2" + qtyLabel + "5" + lineEnd.
    List,
    // "配件编号：[P1]" + lineEnd + "配件名称：[name]"; the refusal names the first part.
    Named,
};

// How a Named question names the parts asked about.
enum class ShortQuestions {
    OneForAll, // one question, the parts one after another
    EachPart,  // a question per part asked about (Running: per line), asked in turn
};

// The text: the refusal or the question, lineEnd, the parts.
struct ShortWords {
    QString refusal;
    QString question;
    QChar lineEnd = u'\r';
    ShortNaming naming = ShortNaming::List;
    QString qtyLabel;                                        // List: "  退货数量："
    ShortQuestions questions = ShortQuestions::OneForAll;    // Named
    std::function<QString(const QString& partId)> partName; // Named

    static ShortWords list(QString refusal, QString question, QString qtyLabel, QChar lineEnd = u'\r');
    static ShortWords named(QString refusal, QString question, QChar lineEnd, ShortQuestions questions,
                            std::function<QString(const QString& partId)> partName);
};

struct ShortVerdict {
    // Refuse and Pass: the parts that go out short; Ask: the parts asked about (Running: a part
    // once for each line asked about).
    QList<Shortfall> shortfalls;
    ShortPolicy policy = ShortPolicy::Pass;
    QString text;          // the refusal, or the first question; empty on Pass
    QStringList questions; // Ask: every question, in turn
};

// The parts in the order they first fall short. Fkc off and a part short: Refuse; else CK_TS on
// (when the test consults it) and a part to ask about: Ask; else Pass.
ShortVerdict judgeShortfalls(const QSqlDatabase& db, const Params& params, const QList<StockOut>& lines, const ShortTest& test,
                             const ShortWords& words);

} // namespace ledger
