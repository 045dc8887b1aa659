#pragma once
// The cash-flow forms offered to the function registry.
namespace functions {
class Registry;
}

namespace cashflow {
void registerCashflow(functions::Registry& registry);
}
