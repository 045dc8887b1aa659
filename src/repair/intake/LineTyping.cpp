/*
 * Turns text typed into a grid cell or a panel box into a line's numbers, or into a refusal to
 * show. Grid text enters through the typeInto functions and panel text through typePanel; both go
 * on to typeNumber, which has readTyped parse, round and check one value and then tests the
 * product of all three numbers. Changes are tried on copies and written back only after the checks
 * pass, which is what leaves a refused line untouched. No state is kept between calls.
 */
#include "repair/intake/LineTyping.h"

#include "docservices/WorkLines.h"
#include "platform/NumberText.h"
#include "repair/intake/JobLines.h"

namespace repairintake {

namespace {

using money::Fixed4;

enum class Kind { Price, Rate, HeldRate, Quantity, Hours };

// The typed number as the line keeps it, or the refusal naming the column (title).
struct Typed {
    Fixed4 value;
    QString problem;
};

Typed readTyped(const QString& title, const QString& text, Kind kind)
{
    const money::NumberReading n = money::readNumber(text.trimmed());
    if (!n.ok())
        return {{}, money::numberProblemText(n.problem, title, text.trimmed())};
    switch (kind) {
    case Kind::Price:
    case Kind::Hours: {
        const Fixed4 v = n.value.rounded(2);
        if (v.isNegative())
            return {{}, title + QStringLiteral("不能小于0！")};
        return {v, {}};
    }
    case Kind::Quantity: {
        const Fixed4 v = n.value.rounded(3);
        return {v, docservices::quantityProblem(v, docservices::QtyRule::Positive)};
    }
    case Kind::Rate: {
        const Fixed4 v = n.value.rounded(3);
        if (v <= Fixed4())
            return {{}, QStringLiteral("折扣率必须大于0，请重新输入！")};
        return {v, {}};
    }
    // Uses labourRate, so grid and panel hold a rate by the same rule as the pickers: 1.2 comes
    // back as 1.
    case Kind::HeldRate: {
        const RateReading r = labourRate(n.value.rounded(3));
        return {r.rate, r.problem};
    }
    }
    return {};
}

const QString kTooLarge = QStringLiteral("金额超出范围，请重新输入！");
const QString kFeeTooLarge = QStringLiteral("工时费超出范围，请重新输入！");

bool isNumberField(const QString& field)
{
    return field == QStringLiteral("dj") || field == QStringLiteral("dzl") || field == QStringLiteral("sl");
}

// The remark or one of the three numbers typed into a line (labour lines read hours and hold
// their rate to 1); the amount follows where the line keeps one.
template <typename Line>
QString typeInto(Line& line, const QString& field, const QString& text, bool labour, Fixed4 Line::*amount = nullptr)
{
    if (field == QStringLiteral("bz")) {
        line.bz = text;
        return {};
    }
    // typeNumber would also accept an unknown field without a change, but the amount would then be
    // recomputed below; leaving here keeps the whole line as it was.
    if (!isNumberField(field))
        return {};
    // Works on a copy in the order price, quantity, rate, so the line is written only after
    // typeNumber has accepted the text.
    TypedNumbers n{line.dj, line.sl, line.dzl};
    if (QString problem = typeNumber(n, field, text, labour, labour ? RateRule::HeldToOne : RateRule::AboveZero); !problem.isEmpty())
        return problem;
    line.dj = n.price;
    line.dzl = n.rate;
    line.sl = n.qty;
    // Dispatch and issue lines pass no amount member. For an estimate labour line with fee 80 and
    // 1.5 hours, a typed rate of 1.2 is held to 1 and the amount becomes 120.
    if (amount)
        line.*amount = lineAmount(n.price, n.qty, n.rate);
    return {};
}

} // namespace

QString typeNumber(TypedNumbers& n, const QString& field, const QString& text, bool labour, RateRule rule)
{
    Typed t;
    if (field == QStringLiteral("dj"))
        t = readTyped(labour ? QStringLiteral("每工时收费") : QStringLiteral("单价"), text, Kind::Price);
    else if (field == QStringLiteral("dzl"))
        t = readTyped(QStringLiteral("折扣率"), text, rule == RateRule::HeldToOne ? Kind::HeldRate : Kind::Rate);
    else if (field == QStringLiteral("sl"))
        t = readTyped(labour ? QStringLiteral("标准工时") : QStringLiteral("数量"), text, labour ? Kind::Hours : Kind::Quantity);
    else
        return {};
    if (!t.problem.isEmpty())
        return t.problem;
    // The product needs the new value together with the two old ones, so it is tested on a copy; a
    // number fine by itself can still be refused here.
    TypedNumbers next = n;
    (field == QStringLiteral("dj") ? next.price : field == QStringLiteral("dzl") ? next.rate : next.qty) = t.value;
    if (!storableLineAmount(next.price, next.qty, next.rate))
        return labour ? kFeeTooLarge : kTooLarge;
    n = next;
    return {};
}

PanelTyping typePanel(TypedNumbers& n, const QString& price, const QString& qty, const QString& rate, bool labour, RateRule rule)
{
    // The three boxes build up in one copy, and the first refusal ends the loop with n unchanged.
    // While the price is tested, rate and quantity are still those n came in with.
    TypedNumbers next = n;
    for (const auto& [field, text] : {std::pair{QStringLiteral("dj"), price}, std::pair{QStringLiteral("dzl"), rate},
                                      std::pair{QStringLiteral("sl"), qty}})
        if (QString problem = typeNumber(next, field, text, labour, rule); !problem.isEmpty())
            return {problem, field};
    n = next;
    return {};
}

QString typeIntoEstimatePart(EstimatePartLine& line, const QString& field, const QString& text)
{
    return typeInto(line, field, text, false, &EstimatePartLine::zje);
}

QString typeIntoEstimateLabour(LabourLine& line, const QString& field, const QString& text)
{
    return typeInto(line, field, text, true, &LabourLine::ze);
}

QString typeIntoDispatch(DispatchLine& line, const QString& field, const QString& text)
{
    if (field == QStringLiteral("Personnel_Name")) {
        line.mechanic = text.trimmed();
        return {};
    }
    return typeInto(line, field, text, true);
}

QString typeIntoIssue(IssueLine& line, const QString& field, const QString& text) { return typeInto(line, field, text, false); }

} // namespace repairintake
