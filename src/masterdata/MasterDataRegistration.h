#pragma once
// The register windows and add dialogs of master data, offered to the function registry.
namespace functions {
class Registry;
}

namespace masterdata {
void registerMasterData(functions::Registry& registry);
}
