#include "platform/widgets/DateEdit.h"

#include "platform/DateText.h"

#include <QFocusEvent>
#include <QKeyEvent>

namespace widgets {

DateEdit::DateEdit(QWidget* parent) : DateEdit(QDate::currentDate(), parent) {}

DateEdit::DateEdit(QDate date, QWidget* parent) : QDateEdit(date, parent), m_typing(this)
{
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // The services refuse a document dated outside this range.
    setDateRange(datetext::firstDocumentDate(), datetext::lastDocumentDate());
}

QDate DateEdit::parseTyped(const QString& text) { return DateTyping::read(text, {}, false).date(); }

void DateEdit::keyPressEvent(QKeyEvent* e)
{
    if (!m_typing.keyPress(e))
        QDateEdit::keyPressEvent(e);
}

void DateEdit::focusInEvent(QFocusEvent* e)
{
    QDateEdit::focusInEvent(e);
    m_typing.focusIn(e);
}

bool DateEdit::focusNextPrevChild(bool next) { return QWidget::focusNextPrevChild(next); }

void DateEdit::focusOutEvent(QFocusEvent* e)
{
    const QString refused = m_typing.leaving(e);
    QDateEdit::focusOutEvent(e);
    if (!refused.isEmpty())
        m_typing.refuse(refused);
}

void DateEdit::mousePressEvent(QMouseEvent* e)
{
    m_typing.stopTyping();
    QDateEdit::mousePressEvent(e);
}

} // namespace widgets
