#pragma once
// Schema upgrade: numbered steps recorded in Data_ver, run at login for the steps a database
// has not had, and all again on demand. A rerun never changes data a database already has.
#include <QSqlDatabase>
#include <QString>
#include <functional>

namespace upgrade {

// Receives the text of every statement that failed, with the driver's message.
using FailureLog = std::function<void(const QString& statement, const QString& error)>;

enum class Mode {
    Pending, // at login: the step has never run on this database
    Rerun,   // from the upgrade dialog: the step may have run before
};

// Largest D_VER of Data_ver; 0 when the table is empty.
int databaseVersion(const QSqlDatabase& db);

// Runs one step (0..28). Failing statements end their group and are passed to log; only the
// settings-file changes of step 15 and the reading of Users in step 24 throw.
void UpgradeDatabase(const QSqlDatabase& db, int step, Mode mode, const FailureLog& log);

// Runs every step above the database's version and records each in Data_ver, then
// ensureIndexes and db::keepStatistics. Returns the number of steps run.
int runPending(const QSqlDatabase& db, const FailureLog& log = {});

// Runs steps 0..28 again without touching Data_ver, then ensureIndexes and db::keepStatistics.
void rerunAll(const QSqlDatabase& db, const FailureLog& log = {});

// The lookup indexes of the account-set script (the plain ones, never a unique one, so that no
// data can refuse them), each created where it is missing. A failing one is passed to log and
// the others are still made. Sets made before an index joined the script gain it here.
QStringList lookupIndexes();
void ensureIndexes(const QSqlDatabase& db, const FailureLog& log = {});

// The default log: a line in UseLog of the same database.
FailureLog useLogWriter(const QSqlDatabase& db);

} // namespace upgrade
