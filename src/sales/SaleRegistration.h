#pragma once
// The sales windows, offered to the function registry.
namespace functions {
class Registry;
}

namespace sales {
void registerSales(functions::Registry& registry);
}
