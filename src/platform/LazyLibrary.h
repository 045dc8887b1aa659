#pragma once
// A shared library opened on first use instead of at start: the caller's table of entry points
// (a struct with `bool loaded` and one function pointer a symbol) is filled once per process.
#include <dlfcn.h>
#include <mutex>

namespace lazylib {

template <typename F> bool resolve(void* lib, F& f, const char* name)
{
    f = reinterpret_cast<F>(dlsym(lib, name));
    return f != nullptr;
}

// Opens file on the first call and fills the table through fill(lib, table), which returns false
// when a symbol is missing; the library then stays closed and the table's loaded stays false
// (and its `error`, where the table has one, says why). The library is kept for the life of the
// process.
template <typename Api, typename Fill> const Api& openOnce(const char* file, Fill fill)
{
    static Api a;
    static std::once_flag once;
    std::call_once(once, [&] {
        const auto fail = [](const char* why) {
            if constexpr (requires { a.error = why; })
                a.error = why ? why : "";
        };
        void* lib = dlopen(file, RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            fail(dlerror());
            return;
        }
        Api r;
        if (!fill(lib, r)) {
            fail(dlerror());
            dlclose(lib);
            return;
        }
        r.loaded = true;
        a = r;
    });
    return a;
}

} // namespace lazylib
