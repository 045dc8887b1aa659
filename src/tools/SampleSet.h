#pragma once
// Account sets filled with realistic data through the services: a new set with master data
// (vehicle-model tree, parts, warehouses, employees, payment methods, suppliers, customers with
// vehicles, points and count cards, opening stock and balances), and business documents added
// to an existing set. The same options give the same set.
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <cstdint>
#include <functional>

namespace sample {

struct NewSetOptions {
    int parts = 2000;
    int suppliers = 50;
    int customers = 200;
    std::uint64_t seed = 1;
};

// Progress lines ("parts 5000/100000").
using Progress = std::function<void(const QString&)>;

// Creates FILE from the account-set schema (an existing file is refused with
// std::runtime_error) and fills it. Database failures throw db::DbError.
void createSampleSet(const QString& path, const NewSetOptions& options, const Progress& progress = {});

// Adds the repair registers (items, categories, fault descriptions) in one transaction.
void addRepairRegisters(const QSqlDatabase& db, std::uint64_t seed);

struct PostOptions {
    int documents = 100;
    std::uint64_t seed = 1;
    bool durable = false; // keep synchronous=FULL on the connection
    QDate today{};        // the last day documents may fall on; invalid: the system's date
};

// Adds business documents to the existing set at path, each posted through its service in a
// transaction of its own, so that a run stopped at any moment leaves consistent books. A
// missing file, or a set with nothing to post on, is refused with std::runtime_error; database
// failures throw db::DbError.
void postSampleDocuments(const QString& path, const PostOptions& options, const Progress& progress = {});

// The same on an open connection that holds no transaction; its synchronous setting is left
// as it is.
void postDocuments(const QSqlDatabase& db, const PostOptions& options, const Progress& progress = {});

// The monthly movement totals of the set at path: recounted first when rebuild, then checked
// against the movements; each difference goes to progress. True when they agree.
bool movementTotals(const QString& path, bool rebuild, const Progress& progress = {});

} // namespace sample
