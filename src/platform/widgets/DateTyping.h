#pragma once
// What the date box and the date-and-time box share: a whole date (and time) typed over the
// selected text, shown as it reads, and refused when the box is left while it reads as none.
#include <QDateTime>
#include <QString>

class QDateTimeEdit;
class QFocusEvent;
class QKeyEvent;

namespace widgets {

class DateTyping {
public:
    explicit DateTyping(QDateTimeEdit* box) : m_box(box) {}

    // The text as a date and time. A date alone keeps the time of before; a time is read only
    // when withTime ("h:mm" or "h:mm:ss" after the date and a space). Invalid when the text reads
    // as none: a date or a time that does not exist, or a text typed half.
    static QDateTime read(const QString& text, const QDateTime& before, bool withTime);

    void setFieldName(const QString& name) { m_field = name; }
    QString fieldName() const;
    QString refusedText() const;
    bool takeTyped();

    // The box's handlers call these. keyPress and leaving return true when they took the event.
    bool keyPress(QKeyEvent* e);
    void focusIn(QFocusEvent* e);
    // Before the box's own focus-out: the text to refuse once that has run (empty: none).
    QString leaving(QFocusEvent* e);
    void refuse(const QString& text);
    void stopTyping() { m_typing = false; }

private:
    bool showsTime() const;
    bool typedChar(QChar c) const;

    QDateTimeEdit* m_box;
    bool m_typing = false;
    bool m_refusing = false;
    QString m_typed;
    QDateTime m_before;
    QString m_field;
};

} // namespace widgets
