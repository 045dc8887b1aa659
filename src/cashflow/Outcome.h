#pragma once
// What a cash-flow service says of a save or delete it refused: the field to focus and the
// message shown under "系统信息". No widgets.
#include <QString>

namespace cashflow {

enum class Field {
    None,
    Name,       // a category's name
    Category,   // the category combo of a record
    Amount,
    Handler,
    Settlement, // the payment method of a record; the account of a deposit or withdrawal
    OutAccount,
    InAccount,
    Date,       // the day of a record or movement
    Record,     // the row itself: in use, gone, not a movement
};

struct Outcome {
    Field field = Field::None;
    QString text;
    bool ok() const { return field == Field::None; }
};

inline Outcome refuse(Field field, const QString& text) { return {field, text}; }

} // namespace cashflow
