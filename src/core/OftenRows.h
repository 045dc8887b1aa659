#pragma once
// The rows of the shortcut panel (zt 1) and of the recent operations (zt 2) in `Often`.
#include <QList>
#include <QString>

class QSqlDatabase;

namespace often {

struct OftenRow {
    QString id; // empty for a row not yet stored
    QString form;
    QString sender;
    QString caption;
};

// The recent operations, each (form, sender, caption) once, at most 21.
QList<OftenRow> recent(const QSqlDatabase& db);
void clearRecent(const QSqlDatabase& db);

// The shortcuts in the order they were stored.
QList<OftenRow> shortcuts(const QSqlDatabase& db);
// Replaces every shortcut by these, in this order, in one transaction.
void saveShortcuts(const QSqlDatabase& db, const QList<OftenRow>& rows);

} // namespace often
