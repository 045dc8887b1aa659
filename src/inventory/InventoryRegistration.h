#pragma once
// The inventory windows, offered to the function registry.
namespace functions {
class Registry;
}

namespace inventory {
void registerInventory(functions::Registry& registry);
}
