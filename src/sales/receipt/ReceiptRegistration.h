#pragma once
// The customer accounts window and the receipt dialogs, offered to the function registry.
namespace functions {
class Registry;
}

namespace receipt {
void registerReceipt(functions::Registry& registry);
}
