#pragma once
// The repair panel and the windows of repair intake offered to the function registry.
namespace functions {
class Registry;
}

namespace repairintake {
void registerRepairIntake(functions::Registry& r);
}
