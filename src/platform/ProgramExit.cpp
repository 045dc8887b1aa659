/*
 * Runs the hook, if set, then flushes stdout and stderr by hand, because _Exit ends the process
 * without flushing or destructors.
 */
#include "platform/ProgramExit.h"

#include <cstdio>
#include <cstdlib>

namespace program {

namespace {
EndHook& hook()
{
    static EndHook h;
    return h;
}
} // namespace

EndHook setEndHook(EndHook h)
{
    EndHook old = std::move(hook());
    hook() = std::move(h);
    return old;
}

void end(int code)
{
    if (hook())
        hook()(code);
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(code);
}

} // namespace program
