#pragma once
// Connections of reader threads to the program's account-set file.
#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace db {

// The file an SQLite connection has open; empty for one in memory or not open.
QString fileOf(const QSqlDatabase& db);
// Opens a read-only connection to the file path under connectionName, for a reader on a thread
// of its own (a connection belongs to the thread that opens it): its own snapshot of what was
// committed while the program's connection writes (WAL), the text functions of openSqlite, no
// map of the file and a bounded page cache. Throws DbError.
QSqlDatabase openReader(const QString& connectionName, const QString& path);

// What readers that keep their connections between reads must hear of: a file's connection (one
// not opened by openReader) is about to close it, or the planner's figures of a file were
// rewritten (readers see the new figures only on a connection opened after).
enum class FileEvent { Closing, FiguresChanged };
// The one listener, called on the thread of the event: on Closing before the connection closes
// (it returns once no reader has the file open any more), on FiguresChanged after the commit.
void setFileListener(std::function<void(const QString& path, FileEvent event)> listener);

} // namespace db
