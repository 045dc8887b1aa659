#pragma once
// Connections of reader threads to the program's account-set file.
#include <QSqlDatabase>
#include <QString>

namespace db {

// The file an SQLite connection has open; empty for one in memory or not open.
QString fileOf(const QSqlDatabase& db);
// Opens a read-only connection to the file path under connectionName, for a reader on a thread
// of its own (a connection belongs to the thread that opens it): its own snapshot of what was
// committed while the program's connection writes (WAL), the text functions of openSqlite and
// the file mapped as that connection maps it. Throws DbError.
QSqlDatabase openReader(const QString& connectionName, const QString& path);

} // namespace db
