#pragma once
// The registry of account sets (table DB) and the creation and removal of set files.
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace accountsets {

struct SetRow {
    int id = 0;
    QString name;
    QString path;
    QString rq;
    bool isDefault = false;
};

enum class Filter { All, NotDefault };

QList<SetRow> listSets(const QSqlDatabase& registry, Filter filter = Filter::All);

// No set marked default: entry 1 becomes the default. It keeps its own path when that file
// exists; otherwise it is pointed at defaultSetPath.
void markFirstEntryDefault(const QSqlDatabase& registry, const QString& defaultSetPath);

// The first parameters of a new set (Sys_Setup).
struct NewSet {
    QString name;    // set name, stored as typed
    QString dbName;  // file name without extension
    QString folder;  // folder of the file
    bool isDefault = false;
    QString carId;
    QString purchasePriceTs; // amount as typed
    bool minimumPriceTs = false;
    bool allowShortStock = false;
    bool askShortStock = false;
};

// folder + "/" + dbName + ".db"
QString targetPath(const NewSet& set);
// Empty when the names are acceptable, else the message to show.
QString checkNames(const NewSet& set);

// Copies the template to the new file (never over an existing one), writes the parameters and
// registers the set. Throws std::runtime_error / db::DbError with the message to show.
QString createSet(const QSqlDatabase& registry, const QString& templatePath, const NewSet& set);
// The registry's creation date of the set at path; empty when it is not registered.
QString createdOn(const QSqlDatabase& registry, const QString& path);

// Deletes the set's file and its registry row. The open set is refused (returns its message).
// Returns an empty string on success; throws db::DbError when the registry refuses.
QString deleteSet(const QSqlDatabase& registry, const QString& path, const QString& openPath);

// Renames a set and sets or clears its default mark.
void updateSet(const QSqlDatabase& registry, int id, const QString& name, bool isDefault);

bool samePath(const QString& a, const QString& b);

} // namespace accountsets
