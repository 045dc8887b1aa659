#pragma once
// A new account set filled with realistic master data through the services: a vehicle-model
// tree, parts, warehouses, employees, payment methods, suppliers and opening stock. The same
// options give the same set.
#include <QString>
#include <cstdint>
#include <functional>

namespace sample {

struct NewSetOptions {
    int parts = 2000;
    int suppliers = 50;
    std::uint64_t seed = 1;
};

// Progress lines ("parts 5000/100000").
using Progress = std::function<void(const QString&)>;

// Creates FILE from the account-set schema (an existing file is refused with
// std::runtime_error) and fills it. Database failures throw db::DbError.
void createSampleSet(const QString& path, const NewSetOptions& options, const Progress& progress = {});

} // namespace sample
