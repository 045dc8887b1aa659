#pragma once
// The part editor's lookup lists: units (P_Unit), types (P_Type, 型号), brands (P_Brand)
// and shelf places (hjwz), one text column each. Parts keep the text, not a reference.
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

#include "platform/RowSink.h"

namespace masterdata {

enum class LookupList { Unit, Type, Brand, Shelf };

// The table, which is also its column's name.
const char* lookupTable(LookupList list);

// Every value in table order.
QStringList lookupValues(const QSqlDatabase& db, LookupList list);
// Fills into with the list's one column (named as the table), in table order.
void lookupRows(db::RowSink& into, const QSqlDatabase& db, LookupList list);

// Inserts text as typed. False when the database refuses it (a unit, type or brand
// already listed): the caller then leaves its own list as it was.
bool addLookupValue(const QSqlDatabase& db, LookupList list, const QString& text);

// Sets every entry equal to oldValue to newValue. False when refused (the new value is already
// listed); nothing changed then.
bool renameLookupValue(const QSqlDatabase& db, LookupList list, const QString& oldValue, const QString& newValue);

// Deletes the entries equal to value. A database failure throws db::DbError.
void deleteLookupValue(const QSqlDatabase& db, LookupList list, const QString& value);

} // namespace masterdata
