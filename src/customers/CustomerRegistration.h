#pragma once
// The customer windows, offered to the function registry.
namespace functions {
class Registry;
}

namespace customers {
void registerCustomers(functions::Registry& registry);
}
