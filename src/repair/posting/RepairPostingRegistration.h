#pragma once
// The repair posting windows offered to the function registry.
namespace functions {
class Registry;
}

namespace repair {

void registerRepairPosting(functions::Registry& r);

} // namespace repair
