#pragma once
// The dialogs of the document services, offered to the function registry by their form names.
namespace functions {
class Registry;
}

namespace docservices {
void registerDocDialogs(functions::Registry& registry);
}
