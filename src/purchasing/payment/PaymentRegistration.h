#pragma once
// The supplier accounts window and the payment dialogs, offered to the function registry.
namespace functions {
class Registry;
}

namespace payment {
void registerPayment(functions::Registry& registry);
}
