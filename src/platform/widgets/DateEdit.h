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
class DateEdit : public TypedDateBox<QDateEdit> {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);
    DateEdit(QDate date, QWidget* parent = nullptr);
};

} // namespace widgets
