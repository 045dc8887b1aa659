#pragma once
// Date box "yyyy-MM-dd" that takes a whole date typed over its selected text, within the dates
// a document may carry (datetext::firstDocumentDate() to lastDocumentDate()).
#include <QDateEdit>

namespace widgets {

// QDateEdit edits one section at a time: a whole date typed over the selected text ends up
// spread over the wrong sections (the old year stays). Here, digits and separators typed while
// the text is selected from its start are collected, and the date shown is what they read as
// ("2027-03-01", "2027/3/1", "2027.3.1", "20270301"), or the old one while they read as none.
// Entered backwards (Shift+Tab) the whole text is selected, as with Tab, not only its last
// section. Other keys, and typing inside a later section, keep QDateEdit's own editing.
class DateEdit : public QDateEdit {
public:
    explicit DateEdit(QWidget* parent = nullptr);
    DateEdit(QDate date, QWidget* parent = nullptr);

    // The collected text as a date; an invalid date when it does not read as one.
    static QDate parseTyped(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    // Tab and Shift+Tab leave the box instead of stepping through its sections (arrows do that).
    bool focusNextPrevChild(bool next) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    bool m_typing = false;
    QString m_typed;
    QDate m_before;
};

} // namespace widgets
