#pragma once
// The sales report windows, offered to the function registry.
namespace functions {
class Registry;
}

namespace salesreports {
void registerSalesReports(functions::Registry& registry);
}
