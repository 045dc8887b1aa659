#pragma once
// The first column of a query's rows as texts: the lists that fill a combo box or a menu.
#include "platform/Db.h"

#include <QStringList>

namespace db {

inline QStringList textColumn(const QSqlDatabase& db, const QString& sql, const QVariantList& args = {})
{
    QStringList out;
    QSqlQuery q = exec(db, sql, args);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace db
