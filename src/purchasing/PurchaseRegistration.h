#pragma once
// The purchasing windows, offered to the function registry.
namespace functions {
class Registry;
}

namespace purchasing {
void registerPurchasing(functions::Registry& registry);
}
