#pragma once
// What the date box and the date-and-time box share: a whole date (and time) typed over the
// selected text, shown as it reads, and refused when the box is left while it reads as none.
#include "platform/widgets/RefusingBox.h"

#include <QDateTime>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QString>

namespace widgets {

class DateTyping {
public:
    explicit DateTyping(QDateTimeEdit* box) : m_box(box) {}

    // The text as a date and time. A date alone keeps the time of before; a time is read only
    // when withTime ("h:mm" or "h:mm:ss" after the date and a space). Invalid when the text reads
    // as none: a date or a time that does not exist, or a text typed half.
    static QDateTime read(const QString& text, const QDateTime& before, bool withTime);
    // A character that types into a date (and, withTime, a time): digits and the separators.
    static bool typesInto(QChar c, bool withTime);

    void setFieldName(const QString& name) { m_field = name; }
    QString fieldName() const;
    QString refusedText() const;
    bool takeTyped();

    // The box's handlers call these. keyPress returns true when it took the event.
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

// A Qt date or date-and-time box (Base) that types through DateTyping and that Tab and Shift+Tab
// leave at once instead of stepping through its sections (the arrows do that). No command of its
// window runs while it holds a text it refuses (RefusingBox).
template <class Base>
class TypedDateBox : public Base, public RefusingBox {
public:
    explicit TypedDateBox(QWidget* parent) : Base(parent), m_typing(this) {}
    // The value (a date or a date and time) the box starts with.
    template <class Value>
    TypedDateBox(const Value& value, QWidget* parent) : Base(value, parent), m_typing(this)
    {
    }

    // The field the refusal names. Without one set: the title of the grid column the box edits,
    // a caption whose buddy the box is, or the caption before the box in its row ("查询日期：",
    // a check box's text); "日期" ("时间" for a box that shows the time) when there is none.
    void setFieldName(const QString& name) { m_typing.setFieldName(name); }
    QString fieldName() const { return m_typing.fieldName(); }
    // What the operator typed over the box when it reads as nothing the box holds; empty when it
    // does or nothing was typed.
    QString refusedText() const { return m_typing.refusedText(); }
    // The box is being left: true when it holds no refused text; otherwise the refusal is shown,
    // the box keeps (takes back) the focus with its text selected, and false comes back. A cell
    // editor's delegate asks this before it commits.
    bool takeTyped() { return m_typing.takeTyped(); }
    bool holdsRefused() const override { return !refusedText().isEmpty(); }
    void showRefusal() override { m_typing.takeTyped(); }

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (!m_typing.keyPress(e))
            Base::keyPressEvent(e);
    }
    void focusInEvent(QFocusEvent* e) override
    {
        Base::focusInEvent(e);
        m_typing.focusIn(e);
    }
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
    void focusOutEvent(QFocusEvent* e) override
    {
        const QString refused = m_typing.leaving(e);
        Base::focusOutEvent(e);
        if (!refused.isEmpty())
            m_typing.refuse(refused);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        m_typing.stopTyping();
        Base::mousePressEvent(e);
    }

private:
    DateTyping m_typing;
};

} // namespace widgets
