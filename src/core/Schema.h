#pragma once
// The account-set schema at the current version, the registry schema, and the files of a new home.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace schema {

inline constexpr int kCurrentVersion = 28;

inline const QString kRegistryFile = QStringLiteral("data/basicDB.db");
inline const QString kTemplateFile = QStringLiteral("data/Car_DB.db");
inline const QString kDefaultSetFile = QStringLiteral("data/test.db");

// The whole DDL and seed script of an account set.
const QString& accountSetScript();
// The CREATE TABLE statement of one table of the account-set script (empty when unknown).
QString tableDdl(const QString& table);
// Every table of the account-set script, in script order.
QStringList accountSetTables();

// Creates an account-set file at the current version. Refuses an existing file.
void createAccountSetFile(const QString& path);
// Creates the registry with its first entry (the default set at defaultSetPath).
void createRegistryFile(const QString& path, const QString& defaultSetPath);
// Copies the template to target; never replaces an existing file. Throws std::runtime_error.
void copyTemplate(const QString& templatePath, const QString& target);
// Creates what is missing of data/basicDB.db, data/Car_DB.db and data/test.db in the home.
void ensureHomeFiles();

// Deletes the rows a new set starts with for its first day (a cash payment method, the main
// warehouse, units, model and customer-type nodes, the walk-in customer, one employee), for a
// set that brings its own lists. The tree roots and the administrator stay.
void removeFirstDayRows(const QSqlDatabase& db);

// Files of the program are readable by their owner only.
void restrictToOwner(const QString& path);

} // namespace schema
