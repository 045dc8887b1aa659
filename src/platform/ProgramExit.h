#pragma once
// Ends the process at once (exit code as given). Tests replace the hook with one that throws.
#include <functional>

namespace program {

struct Ended {
    int code;
};

using EndHook = std::function<void(int)>;
EndHook setEndHook(EndHook hook);

[[noreturn]] void end(int code = 0);

} // namespace program
