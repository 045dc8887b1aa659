#include "repair/intake/LineTyping.h"

#include "docservices/WorkLines.h"
#include "platform/NumberText.h"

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
    case Kind::HeldRate: {
        const RateReading r = labourRate(n.value.rounded(3));
        return {r.rate, r.problem};
    }
    }
    return {};
}

// price × quantity × rate, or the refusal when the books could not hold it.
std::optional<Fixed4> amountOf(Fixed4 price, Fixed4 qty, Fixed4 rate)
{
    try {
        const Fixed4 a = price * qty * rate;
        if (money::storable(a))
            return a;
    } catch (const money::OutOfRange&) {
    }
    return std::nullopt;
}

const QString kTooLarge = QStringLiteral("金额超出范围，请重新输入！");
const QString kFeeTooLarge = QStringLiteral("工时费超出范围，请重新输入！");

// Applies a typed price, rate or quantity to (dj, dzl, sl) of a copy; the caller keeps it when no
// refusal comes back.
struct Numbers {
    Fixed4 dj, dzl, sl;
};

QString typeNumber(Numbers& n, const QString& field, const QString& text, bool labour)
{
    Typed t;
    if (field == QStringLiteral("dj"))
        t = readTyped(labour ? QStringLiteral("每工时收费") : QStringLiteral("单价"), text, Kind::Price);
    else if (field == QStringLiteral("dzl"))
        t = readTyped(QStringLiteral("折扣率"), text, labour ? Kind::HeldRate : Kind::Rate);
    else if (field == QStringLiteral("sl"))
        t = readTyped(labour ? QStringLiteral("标准工时") : QStringLiteral("数量"), text, labour ? Kind::Hours : Kind::Quantity);
    else
        return {};
    if (!t.problem.isEmpty())
        return t.problem;
    Numbers next = n;
    (field == QStringLiteral("dj") ? next.dj : field == QStringLiteral("dzl") ? next.dzl : next.sl) = t.value;
    if (!amountOf(next.dj, next.sl, next.dzl))
        return labour ? kFeeTooLarge : kTooLarge;
    n = next;
    return {};
}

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
    if (!isNumberField(field))
        return {};
    Numbers n{line.dj, line.dzl, line.sl};
    if (QString problem = typeNumber(n, field, text, labour); !problem.isEmpty())
        return problem;
    line.dj = n.dj;
    line.dzl = n.dzl;
    line.sl = n.sl;
    if (amount)
        line.*amount = *amountOf(n.dj, n.sl, n.dzl);
    return {};
}

} // namespace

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
