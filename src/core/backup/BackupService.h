#pragma once
// Backups are consistent snapshots of the open account set taken through SQLite's backup API
// (committed data in the WAL included), written beside the target and checked before they
// replace it. Restore validates the chosen file before the open set is touched.
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class TDM;

namespace backup {

// "2024_3_5_9_7.Dat": year, month, day, hour (0-23), minute, without leading zeros.
QString backupName(const QDateTime& when);
// The trimmed folder, "/", the backup name. Throws Error when the folder is empty.
QString backupTarget(const QString& folder, const QDateTime& when);

// Writes a checked snapshot of the connection's database to target, replacing a file of that
// name only once the snapshot passed its check. Throws Error (nothing left behind).
void snapshot(const QSqlDatabase& db, const QString& target);
// snapshot() to backupTarget(folder, when); returns the file written.
QString backupToFolder(const QSqlDatabase& db, const QString& folder, const QDateTime& when = QDateTime::currentDateTime());

enum class Check { Quick, Full };
// Tables that every account set has, at any schema version.
const QStringList& requiredTables();
// Throws Error with the reason when path is not an SQLite database that passes the integrity
// check and holds the account-set tables. Opens the file read-only.
void checkAccountSet(const QString& path, Check check = Check::Full);

// The whole restore of the chosen file over the open set of dm (loginState().AccountDbPath):
// a name ending in ".zipx" (any letter case) is inflated beside it first; the file is then
// validated; only then is the connection closed, the set file replaced (its -wal and -shm
// companions removed), and the connection reopened. Throws Error; before the replacement
// nothing is touched, and after a failure past that point the connection is reopened on
// whatever file is in place.
void restore(TDM& dm, const QString& chosen);

} // namespace backup
