#pragma once
// What the benchmarks on a large set (DREVOLA_BENCH_SET) share: the set's path, the project's
// connection and a read-only sqlite3 handle on it with the program's caches, the set-up's plain
// SQL helpers and copies, the bare twins' statements and row reader, and the programs' main.
#include "platform/Db.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace benchset {

// A figure of /proc/self/status in MB ("VmRSS", "VmHWM", "RssAnon", "RssFile"); -1 when unread.
inline double statusMB(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

inline QString setPath() { return qEnvironmentVariable("DREVOLA_BENCH_SET"); }

inline QSqlDatabase projectDb()
{
    static const QSqlDatabase db = db::openSqlite(QStringLiteral("bench"), setPath());
    return db;
}

// The caches the program's connection gives a file of that size (a page cache of an eighth of it,
// 2 to 64 MB, and a memory map up to 1 GB), so that a twin reads the file as the program does.
inline void sizeCachesAsTheProgram(sqlite3* h, const QString& path)
{
    const long long kib = std::clamp<long long>(QFileInfo(path).size() / 8, 2LL << 20, 64LL << 20) / 1024;
    const std::string pragmas = "pragma cache_size=-" + std::to_string(kib) + "; pragma mmap_size=1073741824;";
    sqlite3_exec(h, pragmas.c_str(), nullptr, nullptr, nullptr);
}

inline sqlite3* bareDb()
{
    static sqlite3* db = [] {
        sqlite3* h = nullptr;
        sqlite3_open_v2(setPath().toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr);
        sizeCachesAsTheProgram(h, setPath());
        return h;
    }();
    return db;
}

// The parts list as the twins read it, written by hand: the catalogue's columns with the model's
// name by a left join on the categories (the program's list reads the name through its lookup).
inline const std::string kPartColumnsBare =
    "select p.P_ID,p.P_Name,p.P_NameShort,p.P_Unit,p.P_Type,p.P_Brand,p.P_Address,p.hjwz,p.P_Import,"
    "p.P_PurchasePrice1,p.P_PurchasePrice2,p.P_PurchasePrice3,p.P_TradePrice1,p.P_TradePrice2,p.P_TradePrice3,"
    "p.P_RetailPrice,p.P_MinimumPrice,p.P_P_Number,p.P_Weight,p.P_HandBook,p.P_BeginPage,p.P_EndPage,p.P_StockUp,"
    "p.P_StockDown,p.P_BZ,p.P_StopUse,c.NoteName ";
// Every part in use.
inline const std::string kPartListBare =
    kPartColumnsBare + "from PartBasic p left join Part_Class c on c.Child_Num=p.P_Specifications where p.P_StopUse=0";

// The folder of the copies a benchmark writes to; DREVOLA_BENCH_KEEP keeps it, to compare the
// copies' rows afterwards.
inline QTemporaryDir& scratch()
{
    static QTemporaryDir dir;
    dir.setAutoRemove(qEnvironmentVariableIsEmpty("DREVOLA_BENCH_KEEP"));
    return dir;
}

// A writable copy of source under name in the scratch folder, made anew.
inline QString scratchCopy(const QString& source, const char* name)
{
    const QString path = scratch().filePath(QString::fromLatin1(name));
    QFile::remove(path);
    QFile::copy(source, path);
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// A sqlite3 handle on path, durable as the program's connection (WAL, synchronous=FULL).
inline sqlite3* openDurable(const QString& path)
{
    sqlite3* h = nullptr;
    sqlite3_open(path.toUtf8().constData(), &h);
    sqlite3_exec(h, "pragma journal_mode=WAL; pragma synchronous=FULL;", nullptr, nullptr, nullptr);
    return h;
}

// Set-up: runs sql on db; a failure ends the program.
inline void exec(sqlite3* db, const std::string& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql.c_str(), error ? error : "?");
        std::exit(1);
    }
}

// The first column of sql's rows as text.
inline std::vector<std::string> column(sqlite3* db, const char* sql)
{
    std::vector<std::string> out;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
}

// The first column of sql's first row as an integer; 0 without a row.
inline long long scalar(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    const long long v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
    sqlite3_finalize(st);
    return v;
}

// A set-up statement on db; a failure ends the program.
inline sqlite3_stmt* statement(sqlite3* db, const char* sql)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
        std::exit(1);
    }
    return st;
}

inline void bindText(sqlite3_stmt* st, int i, const std::string& text)
{
    sqlite3_bind_text(st, i, text.c_str(), int(text.size()), SQLITE_TRANSIENT);
}

// Runs st once with its bound values and readies it for the next.
inline void step(sqlite3_stmt* st)
{
    sqlite3_step(st);
    sqlite3_reset(st);
}

// The set-up's random choices: the same seed writes the same rows.
struct Rng : std::mt19937 {
    using std::mt19937::mt19937;
    const std::string& pick(const std::vector<std::string>& v) { return v[(*this)() % v.size()]; }
};

// Ends a seeding: its statements finalized, its transaction committed, the statistics renewed.
inline void commitSeed(sqlite3* db, std::initializer_list<sqlite3_stmt*> statements)
{
    for (sqlite3_stmt* st : statements)
        sqlite3_finalize(st);
    exec(db, "commit");
    exec(db, "analyze");
}

// A code and a name read as one text joined by a tab (code||char(9)||name).
inline std::pair<std::string, std::string> splitTab(const std::string& joined)
{
    const auto tab = joined.find('\t');
    return {joined.substr(0, tab), joined.substr(tab + 1)};
}

// A compacted copy of the set (VACUUM INTO) under name in the scratch folder, for a benchmark
// that tops it up; empty when DREVOLA_BENCH_SET names no file.
inline QString vacuumCopy(const char* name)
{
    const QString source = setPath();
    if (!QFileInfo::exists(source))
        return {};
    const QString copy = scratch().filePath(QString::fromLatin1(name));
    QFile::remove(copy);
    sqlite3* src = nullptr;
    sqlite3_open_v2(source.toUtf8().constData(), &src, SQLITE_OPEN_READONLY, nullptr);
    char* sql = sqlite3_mprintf("vacuum into %Q", copy.toUtf8().constData());
    exec(src, sql);
    sqlite3_free(sql);
    sqlite3_close(src);
    return copy;
}

// A handle on the copy at path, to top it up.
inline sqlite3* openCopy(const QString& path)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    return db;
}

// From here on the benchmark works on path: projectDb() and bareDb() open it.
inline void useSet(const QString& path) { qputenv("DREVOLA_BENCH_SET", path.toUtf8()); }

// A bare twin's statement on bareDb(), prepared once for each text.
inline sqlite3_stmt* prepared(std::string_view sql)
{
    static std::map<std::string, sqlite3_stmt*, std::less<>> kept;
    auto it = kept.find(sql);
    if (it == kept.end()) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(bareDb(), sql.data(), int(sql.size()), &st, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%.*s\n%s\n", int(sql.size()), sql.data(), sqlite3_errmsg(bareDb()));
            std::exit(1);
        }
        it = kept.emplace(std::string(sql), st).first;
    }
    return it->second;
}

// Binds ?1 and ?2 to the days from and to as a range on the full date text (to's day included).
inline void bindRange(sqlite3_stmt* st, const QDate& from, const QDate& to)
{
    const QByteArray a = from.toString(Qt::ISODate).toUtf8();
    const QByteArray b = to.toString(Qt::ISODate).toUtf8() + '~';
    sqlite3_bind_text(st, 1, a.constData(), int(a.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

inline std::size_t readAll(sqlite3_stmt* st);

// The rows of a bare twin's statement over the days from to to; their number.
inline std::size_t readRange(std::string_view sql, const QDate& from, const QDate& to)
{
    sqlite3_stmt* st = prepared(sql);
    bindRange(st, from, to);
    const std::size_t n = readAll(st);
    sqlite3_reset(st);
    return n;
}

// The main of a benchmark program: prepare (the set's copy, what the cases share) runs once
// before the cases. When it fails, a program that needs the set ends; otherwise every case
// skips itself.
inline int runBenchmarks(int argc, char** argv, const std::function<bool()>& prepare, bool needsSet = true)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!prepare()) {
        if (needsSet) {
            std::fprintf(stderr, "DREVOLA_BENCH_SET names no account set\n");
            return 1;
        }
        std::fprintf(stderr, "DREVOLA_BENCH_SET names no account set: every case is skipped\n");
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The main of a benchmark program that needs Qt's core application only.
inline int runBenchmarks(int argc, char** argv)
{
    return runBenchmarks(argc, argv, [] { return true; });
}

// Steps st to its end reading every value as the column's own type; the number of rows.
inline std::size_t readAll(sqlite3_stmt* st)
{
    const int cols = sqlite3_column_count(st);
    std::size_t n = 0;
    std::size_t bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < cols; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER:
                bytes += std::size_t(sqlite3_column_int64(st, c) & 1);
                break;
            case SQLITE_FLOAT:
                bytes += sqlite3_column_double(st, c) > 0 ? 1 : 0;
                break;
            case SQLITE_TEXT:
                bytes += std::size_t(sqlite3_column_bytes(st, c));
                benchmark::DoNotOptimize(sqlite3_column_text(st, c));
                break;
            default:
                break;
            }
        }
        ++n;
    }
    benchmark::DoNotOptimize(bytes);
    return n;
}

} // namespace benchset
