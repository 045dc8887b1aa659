// Linked into every test program: SQLite's default file layer, from before main on, skips the
// disk syncs and does everything else as it did. A test's sets are thrown away after it, and a
// process killed mid-posting leaves its writes with the system all the same, so what the tests
// check is what they checked; only the waits on the disk at every commit go, which on a loaded
// machine took most of the suite's time. SQLite still asks for each sync (a layer installed above
// this one sees and counts them), and its connections keep their synchronous settings.
#include <sqlite3.h>

#include <array>
#include <mutex>

namespace {

sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_layer{};

// The file methods of the real layer with the sync left out, one copy per table it hands out.
const sqlite3_io_methods* withoutSync(const sqlite3_io_methods* real)
{
    struct Copy {
        const sqlite3_io_methods* real = nullptr;
        sqlite3_io_methods own{};
    };
    static std::mutex lock;
    static std::array<Copy, 8> copies;
    std::lock_guard guard(lock);
    for (Copy& c : copies) {
        if (c.real == real)
            return &c.own;
        if (!c.real) {
            c.real = real;
            c.own = *real;
            c.own.xSync = [](sqlite3_file*, int) { return SQLITE_OK; };
            return &c.own;
        }
    }
    return real; // more kinds of file than the layer hands out: synced as they were
}

int open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    const int rc = g_real->xOpen(g_real, name, file, flags, outFlags);
    if (file->pMethods)
        file->pMethods = withoutSync(file->pMethods);
    return rc;
}

// A file removed leaves its folder unsynced too.
int remove(sqlite3_vfs*, const char* name, int)
{
    return g_real->xDelete(g_real, name, 0);
}

[[maybe_unused]] const bool g_installed = [] {
    g_real = sqlite3_vfs_find(nullptr);
    if (!g_real)
        return false;
    g_layer = *g_real;
    g_layer.zName = "drevola-test-no-sync";
    g_layer.pNext = nullptr;
    g_layer.xOpen = &open;
    g_layer.xDelete = &remove;
    return sqlite3_vfs_register(&g_layer, 1) == SQLITE_OK;
}();

} // namespace
