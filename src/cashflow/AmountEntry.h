#pragma once
// The amount box of the cash-flow dialogs: the key filter over (text, caret, key) and the reading
// of the text at save. No widgets.
#include "platform/Money.h"

#include <QString>

namespace cashflow {

enum class AmountKey {
    Enter,     // moves the focus on; swallowed
    Backspace,
    Char,      // a typed character
    Other,     // any other key
};

struct KeyVerdict {
    bool pass = false;      // the key reaches the box
    bool moveFocus = false; // Enter: the focus goes to the next field
};

// The filter applied to a key against the text before it and the caret position in it.
KeyVerdict amountKeyFilter(const QString& text, int caret, AmountKey key, QChar ch = {});

struct AmountReading {
    money::Money value;
    QString problem; // the refusal naming the field; empty when read
    bool ok() const { return problem.isEmpty(); }
};

// An expense or income amount: blanks read as 0 and a sign is allowed; a text that is not a
// number ("-", "+", "." alone) is refused, naming field.
AmountReading readRecordAmount(const QString& text, const QString& field);
// A deposit, withdrawal or transfer amount: a number above 0.
AmountReading readMovementAmount(const QString& text, const QString& field);

} // namespace cashflow
