#pragma once
// Date-and-time box that Tab leaves at once, as the date boxes do (the arrows walk its parts).
#include <QDateTimeEdit>

namespace widgets {

class DateTimeEdit : public QDateTimeEdit {
public:
    using QDateTimeEdit::QDateTimeEdit;

protected:
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

} // namespace widgets
