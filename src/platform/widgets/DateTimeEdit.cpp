#include "platform/widgets/DateTimeEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace widgets {

DateTimeEdit::DateTimeEdit(QWidget* parent) : QDateTimeEdit(parent), m_typing(this) {}

DateTimeEdit::DateTimeEdit(const QDateTime& value, QWidget* parent) : QDateTimeEdit(value, parent), m_typing(this) {}

void DateTimeEdit::keyPressEvent(QKeyEvent* e)
{
    if (!m_typing.keyPress(e))
        QDateTimeEdit::keyPressEvent(e);
}

void DateTimeEdit::focusInEvent(QFocusEvent* e)
{
    QDateTimeEdit::focusInEvent(e);
    m_typing.focusIn(e);
}

bool DateTimeEdit::focusNextPrevChild(bool next) { return QWidget::focusNextPrevChild(next); }

void DateTimeEdit::focusOutEvent(QFocusEvent* e)
{
    const QString refused = m_typing.leaving(e);
    QDateTimeEdit::focusOutEvent(e);
    if (!refused.isEmpty())
        m_typing.refuse(refused);
}

void DateTimeEdit::mousePressEvent(QMouseEvent* e)
{
    m_typing.stopTyping();
    QDateTimeEdit::mousePressEvent(e);
}

} // namespace widgets
