#include "platform/widgets/DateEdit.h"

#include "platform/DateText.h"

namespace widgets {

DateEdit::DateEdit(QWidget* parent) : DateEdit(QDate::currentDate(), parent) {}

DateEdit::DateEdit(QDate date, QWidget* parent) : TypedDateBox<QDateEdit>(date, parent)
{
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // The services refuse a document dated outside this range.
    setDateRange(datetext::firstDocumentDate(), datetext::lastDocumentDate());
}

} // namespace widgets
