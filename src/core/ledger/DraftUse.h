#pragma once
// A posting of a reopened draft ("临时保存", TempSheet) uses it up, inside the posting's
// transaction: by line (the posted quantities taken off its lines) or whole.
#include "platform/Money.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace ledger {

// One posted line: the part (or repair item) and its posted quantity.
struct PostedLine {
    QString partId;
    money::Qty qty;
    bool labour = false;
};

// The posted quantity of each part is taken from that part's open lines of the draft in row
// order, never below 0 and never twice; the draft is used up (SaveZT 1) once its quantities add
// up to exactly 0. Must run inside the posting's transaction. Returns true when the draft is used
// up afterwards.
bool consumeDraft(const QSqlDatabase& db, const QString& id, const QList<PostedLine>& posted);

// The quick repair order uses its draft up at once. Inside the posting's transaction.
void markDraftUsedUp(const QSqlDatabase& db, const QString& id);

} // namespace ledger
