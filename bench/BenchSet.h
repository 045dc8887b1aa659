#pragma once
// What the benchmarks on a large set (DREVOLA_BENCH_SET) share: the set's path, the project's
// connection and a read-only sqlite3 handle on it, and the bare twins' row reader.
#include "platform/Db.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstddef>

namespace benchset {

inline QString setPath() { return qEnvironmentVariable("DREVOLA_BENCH_SET"); }

inline QSqlDatabase projectDb()
{
    static const QSqlDatabase db = db::openSqlite(QStringLiteral("bench"), setPath());
    return db;
}

inline sqlite3* bareDb()
{
    static sqlite3* db = [] {
        sqlite3* h = nullptr;
        sqlite3_open_v2(setPath().toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr);
        return h;
    }();
    return db;
}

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

// The main of a benchmark program that needs Qt's core application.
inline int runBenchmarks(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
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
