#pragma once
// The sales analysis windows offered to the function registry.
namespace functions {
class Registry;
}

namespace salesreports {

void registerSalesAnalyses(functions::Registry& r);

} // namespace salesreports
