/*
 * Decides whether the goods a document takes out may go, by testing its lines against stock.
 * judgeShortfalls has findShort gather two lists in one call, the parts to refuse and the parts to
 * ask about, and only then looks at the parameters to choose between them. A refusal takes
 * precedence over a question, and the chosen list is worded by refusalText or questionTexts.
 * ShortTest steers the comparison and ShortWords the text, so neither half depends on the other.
 */
#include "core/ledger/Shortfalls.h"

#include "core/ledger/StockLedger.h"
#include "platform/NumberText.h"

#include <QHash>

namespace ledger {

namespace {

// A warehouse and part as the Stock table tells them apart (NOCASE: ASCII letters without case).
QString keyOf(const StockOut& l)
{
    // The separator keeps pairs apart that would otherwise join to the same text: warehouse "A"
    // with part "B1" and warehouse "AB" with part "1".
    QString key = l.warehouse + u'\x1f' + l.partId;
    // QString::toLower would also fold letters such as Ä, which NOCASE keeps distinct, and so
    // merge parts that have separate Stock rows.
    for (QChar& c : key)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return key;
}

// The parts short for the refusal and those to ask about, each in the order it first falls short.
struct Found {
    QList<Shortfall> refused, asked;
};

Found findShort(const QSqlDatabase& db, const QList<StockOut>& lines, const ShortTest& test)
{
    const auto held = [&](const StockOut& l) {
        if (test.onHand)
            return test.onHand(l.warehouse, l.partId);
        const std::optional<StockRow> row = stockRow(db, l.warehouse, l.partId);
        return row ? row->onHand : Qty();
    };
    // With 2 on hand and 5 going out, LessThanQty asks and NothingOnHand does not.
    const auto askAbout = [&](const Qty& onHand, const Qty& qty) {
        return test.ask == ShortRule::LessThanQty ? onHand < qty : onHand <= Qty();
    };
    Found f;
    // Per part what is left and whether it is listed already (Running), or its lines summed (Summed).
    struct Part {
        StockOut out;
        Qty left;
        bool refused = false;
    };
    QList<Part> parts;
    // Holds positions in parts, which stay valid when the list grows, as pointers would not; the
    // list itself keeps the order of first appearance that a hash loses.
    QHash<QString, qsizetype> at;
    for (const StockOut& l : lines) {
        const QString key = keyOf(l);
        auto it = at.constFind(key);
        if (it == at.cend()) {
            it = at.insert(key, parts.size());
            // Running reads the stock here, once per part. Summed leaves it at zero and reads it
            // after the loop. The first line's spelling of warehouse and part serves all later
            // lines of the same key.
            parts.append(Part{StockOut{l.warehouse, l.partId, Qty()}, test.count == ShortCount::Running ? held(l) : Qty()});
        }
        Part& p = parts[*it];
        if (test.count == ShortCount::Summed) {
            p.out.qty += l.qty;
            continue;
        }
        // With 5 on hand and lines of 3 and 4, the first leaves 2 and the second is listed as 2
        // against 4. The flag keeps further lines of the part out of the refusal, while the
        // question below has no such limit.
        if (!p.refused && p.left < l.qty) {
            p.refused = true;
            f.refused << Shortfall{p.out.warehouse, p.out.partId, p.left, l.qty};
        }
        if (askAbout(p.left, l.qty))
            f.asked << Shortfall{p.out.warehouse, p.out.partId, p.left, l.qty};
        p.left -= l.qty;
    }
    // Totals are complete only now: lines of 3 and 4 against 5 on hand each fit alone, but 7 does
    // not.
    if (test.count == ShortCount::Summed) {
        for (const Part& p : parts) {
            const Shortfall s{p.out.warehouse, p.out.partId, held(p.out), p.out.qty};
            if (s.onHand < s.qty)
                f.refused << s;
            if (askAbout(s.onHand, s.qty))
                f.asked << s;
        }
    }
    return f;
}

QString listed(const QList<Shortfall>& parts, const ShortWords& w)
{
    QString list;
    for (const Shortfall& s : parts)
        list += QStringLiteral("配件编码：") + s.partId + QStringLiteral("  库存数量：") + money::plainText(s.onHand) + w.qtyLabel
                + money::plainText(s.qty) + w.lineEnd;
    return list;
}

QString named(const Shortfall& s, const ShortWords& w)
{
    return QStringLiteral("配件编号：[") + s.partId + u']' + w.lineEnd + QStringLiteral("配件名称：[")
           + (w.partName ? w.partName(s.partId) : QString()) + u']';
}

QString refusalText(const QList<Shortfall>& parts, const ShortWords& w)
{
    const QString head = w.refusal + w.lineEnd;
    // Calling first() needs a non-empty list, which judgeShortfalls checks beforehand.
    return w.naming == ShortNaming::List ? head + listed(parts, w) : head + named(parts.first(), w);
}

// Gives at least one text for a non-empty list, which judgeShortfalls relies on when it takes the
// first.
QStringList questionTexts(const QList<Shortfall>& parts, const ShortWords& w)
{
    const QString head = w.question + w.lineEnd;
    if (w.naming == ShortNaming::List)
        return {head + listed(parts, w)};
    if (w.questions == ShortQuestions::EachPart) {
        QStringList each;
        for (const Shortfall& s : parts)
            each << head + named(s, w);
        return each;
    }
    QStringList all;
    for (const Shortfall& s : parts)
        all << named(s, w);
    return {head + all.join(w.lineEnd)};
}

} // namespace

ShortTest ShortTest::of(ShortCount count, ShortRule ask, bool asks)
{
    ShortTest t;
    t.count = count;
    t.ask = ask;
    t.asks = asks;
    return t;
}

ShortWords ShortWords::list(QString refusal, QString question, QString qtyLabel, QChar lineEnd)
{
    ShortWords w;
    w.refusal = std::move(refusal);
    w.question = std::move(question);
    w.lineEnd = lineEnd;
    w.qtyLabel = std::move(qtyLabel);
    return w;
}

ShortWords ShortWords::named(QString refusal, QString question, QChar lineEnd, ShortQuestions questions,
                             std::function<QString(const QString& partId)> partName)
{
    ShortWords w;
    w.refusal = std::move(refusal);
    w.question = std::move(question);
    w.lineEnd = lineEnd;
    w.naming = ShortNaming::Named;
    w.questions = questions;
    w.partName = std::move(partName);
    return w;
}

ShortVerdict judgeShortfalls(const QSqlDatabase& db, const Params& params, const QList<StockOut>& lines, const ShortTest& test,
                             const ShortWords& words)
{
    Found f = findShort(db, lines, test);
    ShortVerdict v;
    if (!params.fkc && !f.refused.isEmpty()) {
        v.policy = ShortPolicy::Refuse;
        v.text = refusalText(f.refused, words);
        v.shortfalls = std::move(f.refused);
    } else if (test.asks && params.ckts && !f.asked.isEmpty()) {
        v.policy = ShortPolicy::Ask;
        v.questions = questionTexts(f.asked, words);
        v.text = v.questions.first();
        v.shortfalls = std::move(f.asked);
    } else {
        // Can be non-empty only with params.fkc set, since otherwise the first branch would have
        // refused; the caller still learns what goes out short.
        v.shortfalls = std::move(f.refused);
    }
    return v;
}

} // namespace ledger
