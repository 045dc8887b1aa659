#pragma once
// Date-and-time box that Tab leaves at once, as the date boxes do (the arrows walk its parts), and
// that takes a whole date and time typed over its selected text: "2027-03-01 10:30:00",
// "2027-03-01 10:30" (seconds 0), or a date alone (the time kept); the packed and other separated
// date forms of the date box are read too. A text that reads as no date and time the box holds
// ("2026-02-31 10:00:00", "2026-03-01 25:00", a text typed half) is refused when the operator
// leaves the box, as the date box refuses an impossible date.
#include "platform/widgets/DateTyping.h"

namespace widgets {

class DateTimeEdit : public TypedDateBox<QDateTimeEdit> {
    Q_OBJECT
public:
    explicit DateTimeEdit(QWidget* parent = nullptr);
    explicit DateTimeEdit(const QDateTime& value, QWidget* parent = nullptr);
};

} // namespace widgets
