/*
 * Checks amounts in two stages without keeping state: the filter judges one key against the
 * current text, and the readers judge the whole text at save. The filter lets through unfinished
 * input such as a lone "-", so the readers must still refuse it.
 */
#include "cashflow/AmountEntry.h"

#include "platform/NumberText.h"

namespace cashflow {

KeyVerdict amountKeyFilter(const QString& text, int caret, AmountKey key, QChar ch)
{
    switch (key) {
    case AmountKey::Enter:
        return {false, true};
    case AmountKey::Backspace:
        return {true, false};
    case AmountKey::Other:
        return {};
    case AmountKey::Char:
        break;
    }
    const bool hasSign = text.contains(u'+') || text.contains(u'-');
    const int point = text.indexOf(u'.');
    if (ch == u'+' || ch == u'-')
        return {caret == 0 && !hasSign, false};
    if (ch == u'.') {
        // At most two characters may follow a new point: in "1234" it is refused at caret 1 but
        // accepted at caret 2, giving "12.34".
        if (point >= 0 || (caret == 0 && hasSign) || text.size() - caret > 2)
            return {};
        return {true, false};
    }
    if (ch >= u'0' && ch <= u'9') {
        // With "12.34" a digit is refused at caret 3 but passes at caret 2, where it extends the
        // whole part.
        if (point >= 0 && text.size() - point - 1 >= 2 && caret > point)
            return {};
        return {true, false};
    }
    return {};
}

AmountReading readRecordAmount(const QString& text, const QString& field)
{
    if (text.trimmed().isEmpty())
        return {};
    const money::NumberReading r = money::readNumber(text);
    if (!r.ok())
        return {{}, money::numberProblemText(r.problem, field, text)};
    return {r.value, {}};
}

AmountReading readMovementAmount(const QString& text, const QString& field)
{
    const money::NumberReading r = money::readNumber(text);
    if (!r.ok())
        return {{}, money::numberProblemText(r.problem, field, text)};
    if (r.value <= money::Money())
        return {{}, field + QStringLiteral("必须大于0！")};
    return {r.value, {}};
}

} // namespace cashflow
