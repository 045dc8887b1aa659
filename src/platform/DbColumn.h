#pragma once
// The first column of a query's rows as texts: the lists that fill a combo box or a menu; the
// first two as a code and the name a list shows for it.
#include "platform/Db.h"

#include <QList>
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

struct CodeName {
    QString code;
    QString name;
};

inline QList<CodeName> codeNames(const QSqlDatabase& db, const QString& sql, const QVariantList& args = {})
{
    QList<CodeName> out;
    QSqlQuery q = exec(db, sql, args);
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString()});
    return out;
}

} // namespace db
