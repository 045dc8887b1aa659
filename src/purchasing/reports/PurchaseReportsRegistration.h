#pragma once
// The purchase query and report windows, offered to the function registry.
namespace functions {
class Registry;
}

namespace purchasing {
void registerPurchaseReports(functions::Registry& registry);
}
