#include "platform/widgets/DateEdit.h"

#include "platform/DateText.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

namespace widgets {

namespace {

bool isDateChar(QChar c) { return c.isDigit() || c == u'-' || c == u'/' || c == u'.'; }

} // namespace

DateEdit::DateEdit(QWidget* parent) : DateEdit(QDate::currentDate(), parent) {}

DateEdit::DateEdit(QDate date, QWidget* parent) : QDateEdit(date, parent)
{
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // The services refuse a document dated outside this range.
    setDateRange(datetext::firstDocumentDate(), datetext::lastDocumentDate());
}

QDate DateEdit::parseTyped(const QString& text)
{
    static const QRegularExpression separated(QStringLiteral("^(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})$"));
    static const QRegularExpression packed(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    QRegularExpressionMatch m = separated.match(text);
    if (!m.hasMatch())
        m = packed.match(text);
    if (!m.hasMatch())
        return {};
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

void DateEdit::keyPressEvent(QKeyEvent* e)
{
    const QString text = e->text();
    const bool plain = !(e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
    const bool dateChar = plain && text.size() == 1 && isDateChar(text.at(0));
    if (dateChar && !m_typing && lineEdit()->hasSelectedText() && lineEdit()->selectionStart() == 0) {
        m_typing = true;
        m_typed.clear();
        m_before = date();
    }
    if (m_typing && (dateChar || e->key() == Qt::Key_Backspace)) {
        if (dateChar)
            m_typed += text;
        else
            m_typed.chop(1);
        const QDate d = parseTyped(m_typed);
        // The date shown is what the text reads, or the one before typing while it reads as none.
        setDate(d.isValid() && d >= minimumDate() && d <= maximumDate() ? d : m_before);
        lineEdit()->selectAll();
        e->accept();
        return;
    }
    m_typing = false;
    QDateEdit::keyPressEvent(e);
}

void DateEdit::focusInEvent(QFocusEvent* e)
{
    QDateEdit::focusInEvent(e);
    if (e->reason() == Qt::BacktabFocusReason)
        lineEdit()->selectAll();
}

bool DateEdit::focusNextPrevChild(bool next) { return QWidget::focusNextPrevChild(next); }

void DateEdit::focusOutEvent(QFocusEvent* e)
{
    m_typing = false;
    QDateEdit::focusOutEvent(e);
}

void DateEdit::mousePressEvent(QMouseEvent* e)
{
    m_typing = false;
    QDateEdit::mousePressEvent(e);
}

} // namespace widgets
