/*
 * Construction only; TypedDateBox handles the typing and refusing.
 */
#include "platform/widgets/DateTimeEdit.h"

namespace widgets {

// Starts at Qt's default, 2000-01-01 00:00:00, not today.
DateTimeEdit::DateTimeEdit(QWidget* parent) : TypedDateBox<QDateTimeEdit>(parent) {}

DateTimeEdit::DateTimeEdit(const QDateTime& value, QWidget* parent) : TypedDateBox<QDateTimeEdit>(value, parent) {}

} // namespace widgets
