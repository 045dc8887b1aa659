#pragma once
// Date box "yyyy-MM-dd" that takes a whole date typed over its selected text, within the dates
// a document may carry (datetext::firstDocumentDate() to lastDocumentDate()), and refuses a typed
// date that does not exist.
#include "platform/widgets/DateTyping.h"

#include <QDateEdit>

namespace widgets {

// QDateEdit edits one section at a time: a whole date typed over the selected text ends up
// spread over the wrong sections (the old year stays). Here, digits and separators typed while
// the text is selected from its start are collected, and the date shown is what they read as
// ("2027-03-01", "2027/3/1", "2027.3.1", "20270301"), or the old one while they read as none.
// Entered backwards (Shift+Tab) the whole text is selected, as with Tab, not only its last
// section. Other keys, and typing inside a later section, keep QDateEdit's own editing.
//
// A whole text typed that reads as no date the box holds ("2026-02-31", "2026-13-01", a date typed
// half) is refused when the operator leaves the box (Enter, Tab, a click elsewhere, a command taking the
// edit): a message names the field and the text, and the box keeps the focus with its text
// selected. Nothing typed, or a date that exists, leaves as before.
class DateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);
    DateEdit(QDate date, QWidget* parent = nullptr);

    // The collected text as a date; an invalid date when it does not read as one.
    static QDate parseTyped(const QString& text);

    // The field the refusal names. Without one set: the title of the grid column the box edits,
    // a caption whose buddy the box is, or the caption before the box in its row ("查询日期：",
    // a check box's text); "日期" when there is none.
    void setFieldName(const QString& name) { m_typing.setFieldName(name); }
    QString fieldName() const { return m_typing.fieldName(); }
    // What the operator typed over the box when it reads as no date the box holds; empty when it
    // does or nothing was typed.
    QString refusedText() const { return m_typing.refusedText(); }
    // The box is being left: true when it holds no refused text; otherwise the refusal is shown,
    // the box keeps (takes back) the focus with its text selected, and false comes back. A cell
    // editor's delegate asks this before it commits.
    bool takeTyped() { return m_typing.takeTyped(); }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    // Tab and Shift+Tab leave the box instead of stepping through its sections (arrows do that).
    bool focusNextPrevChild(bool next) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    DateTyping m_typing;
};

} // namespace widgets
