#pragma once
// Date-and-time box that Tab leaves at once, as the date boxes do (the arrows walk its parts), and
// that takes a whole date and time typed over its selected text: "2027-03-01 10:30:00",
// "2027-03-01 10:30" (seconds 0), or a date alone (the time kept); the packed and other separated
// date forms of the date box are read too. A text that reads as no date and time the box holds
// ("2026-02-31 10:00:00", "2026-03-01 25:00", a text typed half) is refused when the operator
// leaves the box, as the date box refuses an impossible date.
#include "platform/widgets/DateTyping.h"

#include <QDateTimeEdit>

namespace widgets {

class DateTimeEdit : public QDateTimeEdit {
    Q_OBJECT
public:
    explicit DateTimeEdit(QWidget* parent = nullptr);
    explicit DateTimeEdit(const QDateTime& value, QWidget* parent = nullptr);

    // The field the refusal names; without one, its caption as for the date box ("时间" when none).
    void setFieldName(const QString& name) { m_typing.setFieldName(name); }
    QString fieldName() const { return m_typing.fieldName(); }
    // What the operator typed when it reads as no date and time the box holds; empty otherwise.
    QString refusedText() const { return m_typing.refusedText(); }
    // The box is being left: true when it holds no refused text; otherwise the refusal is shown
    // and the box keeps the focus with its text selected.
    bool takeTyped() { return m_typing.takeTyped(); }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    bool focusNextPrevChild(bool next) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    DateTyping m_typing;
};

} // namespace widgets
