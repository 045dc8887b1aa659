// Fuzz target of the workbook reader through its process boundary: the input is written to a
// file, a forked child runs the reader's own work (excel::reader::run, the code of
// drevola-xlsread) under CPU, time and memory caps and writes its frames into a pipe; this
// process decodes them as excel::Workbook::open does and checks what it received.
//
// FUZZ_FORMAT picks the loader: 1 .xls, 2 .xlsx, 3 .ods (the content's own detection is
// skipped so that every input reaches that loader).
//
// A child stopped by a cap (SIGXCPU, SIGKILL of the hard CPU limit, SIGALRM of the time limit)
// is the designed outcome for a hostile file, as it is for the real reader. A child that dies
// of any other signal (a crash, a parser's assertion) is a finding: its own handler looks at
// where the signal came from, the first frame outside the C and C++ runtimes, and tells the
// parent "ours" (this executable: our reader code) or the shared library's file name (liborcus,
// zlib, ...); the parent prints that and aborts, so libFuzzer writes the crash file. A
// sanitizer report in the child (our code is instrumented, the libraries are not) ends it with
// libFuzzer's error exit code, which is a finding too. The child's coverage counters are sent
// back over a second pipe and merged, so that libFuzzer is guided by the child's paths.
//
// Library findings do not depend on our code; to go on past them, run with -fork=1
// -ignore_crashes=1 and read the reasons in the log.
//
//   CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DDREVOLA_FUZZ=ON
//   ninja -C build-fuzz fuzz_xls fuzz_xlsx fuzz_ods
//   build-fuzz/tests/fuzz/fuzz_xlsx -max_total_time=600 corpus-xlsx/ tests/grid/data/
#include "platform/excel/ExcelReader.h"
#include "platform/excel/ReaderProtocol.h"
#include "platform/excel/ReaderRun.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" {
// Bounds of the inline 8-bit counters of this executable (clang's sanitizer coverage).

// Keeps the child's allocations within what the limits of the real reader would allow.
const char* __asan_default_options() { return "allocator_may_return_null=1:max_allocation_size_mb=1024:detect_leaks=0"; }
}

namespace {

// The bounds of this executable's inline 8-bit counters (clang's sanitizer coverage), found in
// its own section table (naming __start___sancov_cntrs here would keep libFuzzer from seeing
// them).
struct Counters {
    std::uint8_t* begin = nullptr;
    std::size_t size = 0;
};

int mainBase(struct dl_phdr_info* info, size_t, void* out)
{
    *static_cast<ElfW(Addr)*>(out) = info->dlpi_addr;
    return 1; // the first entry is the executable
}

Counters counters()
{
    static const Counters c = [] {
        Counters found;
        QFile exe(QStringLiteral("/proc/self/exe"));
        if (!exe.open(QIODevice::ReadOnly))
            return found;
        const QByteArray elf = exe.readAll();
        if (elf.size() < qsizetype(sizeof(ElfW(Ehdr))))
            return found;
        const auto* eh = reinterpret_cast<const ElfW(Ehdr)*>(elf.constData());
        if (eh->e_shoff == 0 || qsizetype(eh->e_shoff + eh->e_shnum * sizeof(ElfW(Shdr))) > elf.size() || eh->e_shstrndx >= eh->e_shnum)
            return found;
        const auto* sh = reinterpret_cast<const ElfW(Shdr)*>(elf.constData() + eh->e_shoff);
        const char* names = elf.constData() + sh[eh->e_shstrndx].sh_offset;
        ElfW(Addr) base = 0;
        dl_iterate_phdr(mainBase, &base);
        for (int i = 0; i < eh->e_shnum; ++i) {
            if (std::strcmp(names + sh[i].sh_name, "__sancov_cntrs") == 0) {
                found.begin = reinterpret_cast<std::uint8_t*>(base + sh[i].sh_addr);
                found.size = sh[i].sh_size;
            }
        }
        return found;
    }();
    return c;
}

// Where a fatal signal in the child came from, written by its handler to this pipe.
int g_verdictFd = -1;

bool runtimeFile(const char* file)
{
    for (const char* lib : {"/libc.so", "/libc-", "/libstdc++", "/libgcc_s", "/ld-linux", "linux-vdso"})
        if (file && std::strstr(file, lib))
            return true;
    return false;
}

void fatalSignal(int sig)
{
    void* frames[64];
    const int n = ::backtrace(frames, 64);
    char exe[4096] = {};
    const ssize_t exeLen = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    (void)exeLen;
    const char* where = "unknown";
    // Frame 0 onwards: this handler (ours), the signal return (libc), then the faulting code;
    // an abort adds raise/abort (libc) and terminate (libstdc++) before its caller.
    bool pastHandler = false;
    for (int i = 0; i < n; ++i) {
        Dl_info info{};
        if (!::dladdr(frames[i], &info) || !info.dli_fname)
            continue;
        char real[4096] = {};
        const bool inExe = std::strcmp(info.dli_fname, exe) == 0 || (::realpath(info.dli_fname, real) && std::strcmp(real, exe) == 0);
        if (!pastHandler) {
            pastHandler = !inExe;
            if (!pastHandler)
                continue;
        }
        if (runtimeFile(info.dli_fname))
            continue;
        // Exported symbols of this executable are the sanitizer runtime's interceptors
        // (memcpy and the like called by a library); our own functions are not exported.
        if (inExe && info.dli_sname)
            continue;
        where = inExe ? "ours" : info.dli_fname;
        break;
    }
    char line[600];
    const int len = std::snprintf(line, sizeof line, "%d %s", sig, where);
    if (len > 0)
        (void)!::write(g_verdictFd, line, std::size_t(std::min<int>(len, sizeof line - 1)));
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void require(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_workbook: %s\n", what);
        std::abort();
    }
}

bool writeAll(int fd, const void* data, std::size_t size)
{
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t w = ::write(fd, p, size);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        size -= std::size_t(w);
    }
    return true;
}

QString inputPath()
{
    static const QString path = [] {
        char templ[] = "/tmp/fuzz_workbook.XXXXXX";
        const int fd = ::mkstemp(templ);
        require(fd >= 0, "no temporary file");
        ::close(fd);
        return QString::fromLocal8Bit(templ);
    }();
    return path;
}

excel::reader::Format format()
{
    switch (FUZZ_FORMAT) {
    case 1:
        return excel::reader::Format::Xls;
    case 2:
        return excel::reader::Format::Xlsx;
    default:
        return excel::reader::Format::Ods;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = inputPath();
    {
        const int fd = ::open(path.toLocal8Bit().constData(), O_WRONLY | O_TRUNC);
        require(fd >= 0 && writeAll(fd, data, size), "cannot write the input");
        ::close(fd);
    }
    int frames[2];
    counters(); // found before the first fork
    int counterPipe[2];
    int verdictPipe[2];
    require(::pipe(frames) == 0 && ::pipe(counterPipe) == 0 && ::pipe(verdictPipe) == 0, "no pipe");
    const pid_t pid = ::fork();
    require(pid >= 0, "no fork");
    if (pid == 0) {
        ::close(frames[0]);
        ::close(counterPipe[0]);
        ::close(verdictPipe[0]);
        g_verdictFd = verdictPipe[1];
        for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) {
            struct sigaction sa{};
            sa.sa_handler = fatalSignal;
            sa.sa_flags = SA_RESETHAND | SA_NODEFER;
            ::sigaction(sig, &sa, nullptr);
        }
        // FUZZ_CHILD_STDERR=1 keeps the child's own reports (to replay a finding).
        const int devnull = std::getenv("FUZZ_CHILD_STDERR") ? -1 : ::open("/dev/null", O_WRONLY);
        if (devnull >= 0)
            ::dup2(devnull, STDERR_FILENO);
        struct rlimit cpu{5, 6};
        ::setrlimit(RLIMIT_CPU, &cpu);
        ::alarm(10);
        const int code = excel::reader::run(path, frames[1], format());
        ::close(frames[1]);
        writeAll(counterPipe[1], counters().begin, counters().size);
        ::_exit(code);
    }
    ::close(frames[1]);
    ::close(counterPipe[1]);
    ::close(verdictPipe[1]);

    // The parent's side, as Workbook::open runs it.
    int rows = 0;
    int cols = 0;
    quint32 cells = 0;
    excel::protocol::Decoder decoder({[&](int sheets, quint32, const QString&) { require(sheets >= 1, "no sheet"); },
                                      [&](int row, int col, const QString& text) {
                                          require(row >= 1 && col >= 1 && row <= 1048576 && col <= 16384, "cell outside the sheet");
                                          rows = std::max(rows, row);
                                          cols = std::max(cols, col);
                                          ++cells;
                                          (void)text;
                                      }});
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(frames[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        decoder.feed(buf, n);
    }
    ::close(frames[0]);

    // Merge the child's counters (max of both) into ours.
    {
        std::uint8_t* at = counters().begin;
        std::uint8_t* const end = at + counters().size;
        for (;;) {
            const ssize_t n = ::read(counterPipe[0], buf, std::min<std::size_t>(sizeof buf, std::size_t(end - at)));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            for (ssize_t i = 0; i < n; ++i)
                at[i] = std::max(at[i], std::uint8_t(buf[i]));
            at += n;
        }
    }
    ::close(counterPipe[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    char verdict[600] = {};
    for (ssize_t got = 0, n = 0; got < ssize_t(sizeof verdict - 1); got += n) {
        n = ::read(verdictPipe[0], verdict + got, sizeof verdict - 1 - std::size_t(got));
        if (n < 0 && errno == EINTR) {
            n = 0;
            continue;
        }
        if (n <= 0)
            break;
    }
    ::close(verdictPipe[0]);
    // Stopped by a cap: the designed outcome. Any other death is a finding, ours or the library's.
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        if (sig != SIGXCPU && sig != SIGKILL && sig != SIGALRM) {
            const char* where = std::strchr(verdict, ' ');
            std::fprintf(stderr, "fuzz_workbook: the reader died of signal %d (%s) in %s\n", sig, strsignal(sig),
                         where ? (std::strcmp(where + 1, "ours") == 0 ? "our code" : where + 1) : "an unknown place");
            std::abort();
        }
    }
    // 0 done, 1 the file's reason, 2 output refused, 3 out of memory; anything else is a
    // sanitizer report in the child (libFuzzer's error exit code).
    if (WIFEXITED(status) && WEXITSTATUS(status) > 3) {
        std::fprintf(stderr, "fuzz_workbook: the reader exited with %d: a sanitizer report in our code\n", WEXITSTATUS(status));
        std::abort();
    }
    // The reader's own output must be well formed: a run that ends normally is complete or
    // gives its reason.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        require(decoder.state() == excel::protocol::Decoder::State::Done, "a clean exit without a complete run");
    if (WIFEXITED(status) && WEXITSTATUS(status) == 1)
        require(decoder.state() == excel::protocol::Decoder::State::Failed, "a failed run without its reason");
    if (decoder.state() == excel::protocol::Decoder::State::Done)
        require(cells == decoder.cellsExpected(), "cell count");
    return 0;
}
