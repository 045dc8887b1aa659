// Time from starting the program to its login window being mapped on the X server, paired with
// a bare Qt dialog (bench_start_dialog) started the same way. Runs are alternated; the medians
// and their ratio are printed. The window is seen through the X server's own map notice
// (SubstructureNotify on the root window), not by polling.
//
//   unshare -n sh -c 'ip link set lo up && xvfb-run -a ./bench/bench_start [pairs]'
//
// (a network namespace of its own keeps copies of other checkouts off the guard port; as root).
// BENCH_START_LOG names a file for the copies' messages. BENCH_START_SET names an account set
// the program starts on (made its default set after the first start; a copy, for the program
// may change it).
//
// The program runs on a home of its own (made by a first, untimed start), with its own lock
// folder; each copy is killed once its window is up.
#include <sqlite3.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

double now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

std::string title(xcb_connection_t* c, xcb_window_t w, xcb_atom_t netWmName, xcb_atom_t utf8)
{
    for (auto [property, type] : {std::pair{netWmName, utf8}, std::pair{xcb_atom_t(XCB_ATOM_WM_NAME), xcb_atom_t(XCB_ATOM_STRING)}}) {
        xcb_get_property_reply_t* r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 256), nullptr);
        if (!r)
            continue;
        std::string s(static_cast<const char*>(xcb_get_property_value(r)), size_t(xcb_get_property_value_length(r)));
        std::free(r);
        if (!s.empty())
            return s;
    }
    return {};
}

// Starts argv with env added, waits for a mapped window whose title starts with want; seconds,
// or -1.
double timeToWindow(xcb_connection_t* c, const std::vector<std::string>& argv, const std::vector<std::string>& env,
                    const std::string& want)
{
    static const xcb_atom_t netWmName = atom(c, "_NET_WM_NAME");
    static const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    while (xcb_generic_event_t* e = xcb_poll_for_event(c)) // stale notices
        std::free(e);
    const double start = now();
    const pid_t pid = fork();
    if (pid == 0) {
        for (const std::string& kv : env)
            putenv(const_cast<char*>(kv.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        const char* log = getenv("BENCH_START_LOG"); // the copies' messages, when wanted
        const int out = log ? ::open(log, O_WRONLY | O_CREAT | O_APPEND, 0600) : ::open("/dev/null", O_WRONLY);
        dup2(out, 1);
        dup2(out, 2);
        execv(args[0], args.data());
        _exit(127);
    }
    double seen = -1;
    pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
    while (seen < 0 && now() - start < 20) {
        xcb_generic_event_t* e = xcb_poll_for_event(c);
        if (!e) {
            if (waitpid(pid, nullptr, WNOHANG) == pid)
                return -1;
            poll(&p, 1, 100);
            continue;
        }
        if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            const double at = now();
            const auto* m = reinterpret_cast<xcb_map_notify_event_t*>(e);
            if (title(c, m->window, netWmName, utf8).rfind(want, 0) == 0) // Qt may add " — name"
                seen = at - start;
        }
        std::free(e);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return seen;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

} // namespace

int main(int argc, char** argv)
{
    const int pairs = argc > 1 ? std::atoi(argv[1]) : 21;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no X display (run under xvfb-run)\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    char home[] = "/tmp/drevola-start-XXXXXX";
    if (!mkdtemp(home))
        return 1;
    const std::string run = std::string(home) + "/run";
    ::mkdir(run.c_str(), 0700);
    const std::vector<std::string> env = {"DREVOLA_HOME=" + std::string(home), "XDG_RUNTIME_DIR=" + run,
                                          "QT_QPA_PLATFORM=xcb", "DREVOLA_MESSAGES=stderr"};
    const std::vector<std::string> program = {DREVOLA_BIN};
    const std::vector<std::string> dialog = {DREVOLA_DIALOG_BIN};
    const std::string login = "用户登录";

    // The first start makes the home's files; it is not timed.
    if (timeToWindow(c, program, env, login) < 0) {
        std::fprintf(stderr, "the program showed no login window\n");
        return 1;
    }
    timeToWindow(c, dialog, env, "bare");
    if (const char* set = getenv("BENCH_START_SET")) {
        const std::string registry = std::string(home) + "/data/basicDB.db";
        sqlite3* db = nullptr;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_open_v2(registry.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
            || sqlite3_prepare_v2(db, "update DB set DB_Path=?1 where zt=1", -1, &st, nullptr) != SQLITE_OK
            || sqlite3_bind_text(st, 1, set, -1, SQLITE_TRANSIENT) != SQLITE_OK || sqlite3_step(st) != SQLITE_DONE
            || sqlite3_changes(db) != 1) {
            std::fprintf(stderr, "the registry names no default set to point at %s\n", set);
            return 1;
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        if (timeToWindow(c, program, env, login) < 0) { // a first start on that set, untimed
            std::fprintf(stderr, "the program showed no login window on %s\n", set);
            return 1;
        }
    }

    std::vector<double> app, bare, ratio;
    for (int i = 0; i < pairs; ++i) {
        const double a = timeToWindow(c, program, env, login);
        const double b = timeToWindow(c, dialog, env, "bare");
        std::printf("run %2d  program %7.1f ms  bare dialog %7.1f ms\n", i + 1, a * 1000, b * 1000);
        if (a < 0 || b < 0)
            continue;
        app.push_back(a);
        bare.push_back(b);
        ratio.push_back(a / b);
    }
    std::printf("median over %zu pairs: program %.1f ms, bare dialog %.1f ms, ratio of medians %.2f, median ratio %.2f\n",
                app.size(), median(app) * 1000, median(bare) * 1000, median(bare) > 0 ? median(app) / median(bare) : 0.0,
                median(ratio));
    std::string cleanup = "rm -rf '" + std::string(home) + "'";
    return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
