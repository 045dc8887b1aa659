#include "platform/widgets/DateTyping.h"

#include "platform/widgets/FieldName.h"

#include "platform/DateText.h"
#include "platform/MessageBox.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QBoxLayout>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>

namespace widgets {

namespace {

bool isEnter(const QKeyEvent* e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }

} // namespace

QDateTime DateTyping::read(const QString& text, const QDateTime& before, bool withTime)
{
    static const QRegularExpression dateTime(QStringLiteral(
        "^(?:(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})|(\\d{4})(\\d{2})(\\d{2}))(?: +(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    const QRegularExpressionMatch m = dateTime.match(text);
    if (!m.hasMatch())
        return {};
    const int at = m.capturedLength(1) > 0 ? 1 : 4;
    const QDate date(m.captured(at).toInt(), m.captured(at + 1).toInt(), m.captured(at + 2).toInt());
    if (!date.isValid())
        return {};
    if (m.capturedLength(7) == 0)
        return QDateTime(date, before.time());
    if (!withTime)
        return {};
    const QTime time(m.captured(7).toInt(), m.captured(8).toInt(), m.captured(9).toInt());
    return time.isValid() ? QDateTime(date, time) : QDateTime();
}

bool DateTyping::showsTime() const { return m_box->displayedSections() & QDateTimeEdit::TimeSections_Mask; }

bool DateTyping::typesInto(QChar c, bool withTime)
{
    return c.isDigit() || c == u'-' || c == u'/' || c == u'.' || (withTime && (c == u':' || c == u' '));
}

bool DateTyping::typedChar(QChar c) const
{
    return typesInto(c, showsTime());
}

QString DateTyping::fieldName() const
{
    if (!m_field.isEmpty())
        return m_field;
    const QString name = fieldNameOf(m_box);
    if (!name.isEmpty())
        return name;
    return showsTime() ? QStringLiteral("时间") : QStringLiteral("日期");
}

QString DateTyping::refusedText() const
{
    // Typing into one section is QDateTimeEdit's: a key that makes no date there is not taken.
    if (!m_typing || m_typed.isEmpty())
        return {};
    const QDateTime d = read(m_typed, m_before, showsTime());
    return d.isValid() && d >= m_box->minimumDateTime() && d <= m_box->maximumDateTime() ? QString() : m_typed;
}

bool DateTyping::takeTyped()
{
    const QString refused = refusedText();
    if (refused.isEmpty())
        return true;
    refuse(refused);
    return false;
}

void DateTyping::refuse(const QString& text)
{
    if (m_refusing)
        return;
    m_refusing = true;
    m_typing = false;
    const QPointer<QDateTimeEdit> box(m_box);
    const QString what = showsTime() ? QStringLiteral("时间") : QStringLiteral("日期");
    msg::info(fieldName() + QStringLiteral("[") + text + QStringLiteral("]不是有效的") + what + QStringLiteral("，请重新输入！"),
              msg::kInfoCaption, m_box);
    if (!box)
        return; // this went with its box
    m_box->setFocus(Qt::OtherFocusReason);
    m_box->findChild<QLineEdit*>()->selectAll();
    m_refusing = false;
}

bool DateTyping::keyPress(QKeyEvent* e)
{
    if (isEnter(e) && !takeTyped()) {
        e->accept();
        return true;
    }
    QLineEdit* line = m_box->findChild<QLineEdit*>();
    const QString text = e->text();
    const bool plain = !(e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    const bool dateChar = plain && text.size() == 1 && typedChar(text.at(0));
    if (dateChar && !m_typing && line->hasSelectedText() && line->selectionStart() == 0) {
        m_typing = true;
        m_typed.clear();
        m_before = m_box->dateTime();
    }
    // A time typed on after a date goes with it into a date-only box too, so that the refusal
    // names the whole text typed.
    const bool typedOn = m_typing && plain && text.size() == 1 && typesInto(text.at(0), true);
    if (m_typing && (typedOn || e->key() == Qt::Key_Backspace)) {
        if (typedOn)
            m_typed += text;
        else
            m_typed.chop(1);
        const QDateTime d = read(m_typed, m_before, showsTime());
        // What is shown is what the text reads, or what was there before typing while it reads as none.
        m_box->setDateTime(d.isValid() && d >= m_box->minimumDateTime() && d <= m_box->maximumDateTime() ? d : m_before);
        line->selectAll();
        e->accept();
        return true;
    }
    // A modifier pressed on its own (Shift for the ":" of a time) types nothing and goes on typing.
    if (e->key() != Qt::Key_Shift && e->key() != Qt::Key_Control && e->key() != Qt::Key_Alt && e->key() != Qt::Key_AltGr
        && e->key() != Qt::Key_Meta)
        m_typing = false;
    return false;
}

void DateTyping::focusIn(QFocusEvent* e)
{
    if (e->reason() == Qt::BacktabFocusReason)
        m_box->findChild<QLineEdit*>()->selectAll();
}

QString DateTyping::leaving(QFocusEvent* e)
{
    // Leaving for another control: not for the calendar drop-down or another window.
    const bool away = e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason && m_box->isVisible();
    const QString refused = away && !m_refusing ? refusedText() : QString();
    m_typing = false;
    return refused;
}

} // namespace widgets
