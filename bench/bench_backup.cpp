// The mailed backup of a large account set (about 200 MB): the snapshot with its check, then the
// ".zipx" archive. BM_Backup_bare does the same with the sqlite3 backup API and a gzip file at
// level 6 through zlib; BM_Backup_sqlite3_gzip runs the command-line tools
// (`sqlite3 set ".backup x"`, `gzip -6 x`). BM_Deflate/level deflates the snapshot alone at a
// level, with the archive size as a counter: the figures the archive's level was chosen from.
//
// The set is the real template with synthetic operation-log and stock-movement rows, written
// straight through the sqlite3 C API. DREVOLA_BENCH_MB sets its size (default 200).
#include "BenchSet.h"
#include "core/Schema.h"
#include "core/backup/Archive.h"
#include "core/backup/BackupService.h"
#include "platform/Db.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The directory and the paths inside it. The temporary directory is deleted together with this
// object, so the paths hold only while the one instance that set() keeps is alive.
struct Set {
    QTemporaryDir dir;
    QString path;
    QString out;
};

// Builds the set on the first call and hands the same one to every benchmark after that. Each
// benchmark calls it ahead of its timed loop, so the cost of filling the database is not measured.
Set& set()
{
    static Set s = [] {
        Set s;
        // Must come before ensureHomeFiles(): the template copied below is taken from this same
        // directory.
        qputenv("DREVOLA_HOME", s.dir.path().toUtf8());
        schema::ensureHomeFiles();
        s.path = s.dir.path() + QStringLiteral("/big.db");
        s.out = s.dir.path() + QStringLiteral("/out");
        QDir().mkpath(s.out);
        QFile::copy(s.dir.path() + QLatin1Char('/') + schema::kTemplateFile, s.path);
        // Unset, non-numeric, zero and negative values all fall back to 200 MB. The qint64 factor
        // makes the shift 64-bit, so 50 gives 50 << 20 = 52428800 bytes and large sizes don't
        // overflow an int.
        const qint64 wanted = qEnvironmentVariableIntValue("DREVOLA_BENCH_MB") > 0
                                  ? qEnvironmentVariableIntValue("DREVOLA_BENCH_MB") * qint64(1) << 20
                                  : qint64(200) << 20;
        sqlite3* db = nullptr;
        sqlite3_open(s.path.toUtf8().constData(), &db);
        sqlite3_exec(db, "pragma journal_mode=wal", nullptr, nullptr, nullptr);
        sqlite3_stmt* log = nullptr;
        sqlite3_stmt* move = nullptr;
        sqlite3_prepare_v2(db, "insert into UseLog(Date_Time,U_Name,Content) values(?,?,?)", -1, &log, nullptr);
        sqlite3_prepare_v2(db,
                           "insert into StockChange(P_ID,Ztsm,Date_Time,id,KC_sl,W_Name) values(?,?,?,?,?,?)",
                           -1, &move, nullptr);
        quint32 seed = 99;
        // A linear congruential generator that wraps at 32 bits; the fixed seed repeats the same
        // sequence on every run. The low 8 bits, the least random ones, are dropped: from 99 the
        // seed becomes 1873839200 and the first result is 7319684.
        auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) % 100000000u; };
        const char* names[] = {"admin", "张伟", "李娜", "王芳", "刘洋"};
        const char* parts[] = {"前刹车片总成", "机油滤芯", "空气滤芯", "火花塞", "雨刮片", "正时皮带", "轮胎 205/55R16"};
        char date[32], text[200];
        // Size is checked only between committed batches, so the last batch may overshoot. The log
        // is counted too, because fresh commits land there before a checkpoint moves them into the
        // database file; this makes the target approximate.
        for (int batch = 0; QFileInfo(s.path).size() + QFileInfo(s.path + QStringLiteral("-wal")).size() < wanted; ++batch) {
            // One transaction per 20000 passes (40000 rows) avoids paying for a commit on each
            // row.
            sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
            for (int i = 0; i < 20000; ++i) {
                // 500 passes share a day, so a batch covers 40 days. The calendar is simplified to
                // twelve months of 30 days: batch 1, i = 0 gives day 40, which prints as
                // 2018-02-11.
                const int day = (batch * 20000 + i) / 500;
                std::snprintf(date, sizeof date, "%04d-%02d-%02d %02d:%02d:%02d", 2018 + day / 360, 1 + day / 30 % 12,
                              1 + day % 30, int(next() % 24), int(next() % 60), int(next() % 60));
                std::snprintf(text, sizeof text, "销售出库 单号CK%08u 客户%s 金额%u.%02u", next(), names[next() % 5],
                              next() % 5000, next() % 100);
                // SQLITE_TRANSIENT makes SQLite copy the buffer, which is rewritten later; the
                // name arrays stay unchanged while the statements live, so SQLITE_STATIC is enough
                // for them.
                sqlite3_bind_text(log, 1, date, -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(log, 2, names[next() % 5], -1, SQLITE_STATIC);
                sqlite3_bind_text(log, 3, text, -1, SQLITE_TRANSIENT);
                sqlite3_step(log);
                sqlite3_reset(log);
                std::snprintf(text, sizeof text, "P%05u", next() % 30000);
                // The copy matters here: text is overwritten for parameter 4 before the statement
                // steps, and without it both columns would read the same buffer.
                sqlite3_bind_text(move, 1, text, -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(move, 2, parts[next() % 7], -1, SQLITE_STATIC);
                sqlite3_bind_text(move, 3, date, -1, SQLITE_TRANSIENT);
                std::snprintf(text, sizeof text, "CK%08u", next());
                sqlite3_bind_text(move, 4, text, -1, SQLITE_TRANSIENT);
                sqlite3_bind_double(move, 5, double(next() % 1000000) / 100.0);
                sqlite3_bind_text(move, 6, "总仓库", -1, SQLITE_STATIC);
                sqlite3_step(move);
                sqlite3_reset(move);
            }
            sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
        }
        sqlite3_finalize(log);
        sqlite3_finalize(move);
        // Moves everything from the log into big.db and empties the log. BM_Deflate reads that
        // file alone and set_MB reports its size, so rows left in the log would be missed.
        sqlite3_exec(db, "pragma wal_checkpoint(truncate)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        // Opened once the writing handle is closed; BM_Backup looks the connection up by this
        // name.
        db::openSqlite(QStringLiteral("big"), s.path);
        return s;
    }();
    return s;
}

void BM_Backup(benchmark::State& state)
{
    Set& s = set();
    const QSqlDatabase db = QSqlDatabase::database(QStringLiteral("big"));
    const QString target = s.out + QStringLiteral("/2024_3_5_9_7.Dat");
    for (auto _ : state) {
        backup::snapshot(db, target);
        const QString archive = CompressFile(target);
        // Measuring sizes and deleting files stay off the clock, and the deletion lets each pass
        // start without the earlier output. The counters are assigned, not summed, so the last
        // pass's sizes are reported.
        state.PauseTiming();
        state.counters["set_MB"] = double(QFileInfo(s.path).size()) / (1 << 20);
        state.counters["archive_MB"] = double(QFileInfo(archive).size()) / (1 << 20);
        QFile::remove(archive);
        QFile::remove(target);
        state.ResumeTiming();
    }
}

void BM_Backup_bare(benchmark::State& state)
{
    Set& s = set();
    const std::string target = (s.out + QStringLiteral("/bare.Dat")).toStdString();
    for (auto _ : state) {
        sqlite3* src = nullptr;
        sqlite3* dst = nullptr;
        sqlite3_open_v2(s.path.toUtf8().constData(), &src, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_open(target.c_str(), &dst);
        sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
        // -1 copies all remaining pages in a single step.
        sqlite3_backup_step(b, -1);
        sqlite3_backup_finish(b);
        // The copy is finished and its handle closed before the file is read back as plain bytes.
        sqlite3_close(dst);
        sqlite3_close(src);
        FILE* in = std::fopen(target.c_str(), "rb");
        gzFile out = gzopen((target + ".gz").c_str(), "wb6");
        std::vector<char> buf(1 << 20);
        size_t n = 0;
        while ((n = std::fread(buf.data(), 1, buf.size(), in)) > 0)
            gzwrite(out, buf.data(), unsigned(n));
        // Writes out what zlib still buffers plus the gzip trailer, so it belongs inside the timed
        // part.
        gzclose(out);
        std::fclose(in);
        state.PauseTiming();
        std::remove((target + ".gz").c_str());
        std::remove(target.c_str());
        state.ResumeTiming();
    }
}

void BM_Backup_sqlite3_gzip(benchmark::State& state)
{
    Set& s = set();
    const QString target = s.out + QStringLiteral("/shell.Dat");
    // && skips gzip when sqlite3 fails, and -f lets gzip replace an existing archive. gzip removes
    // its input itself, which leaves just the .gz to delete. Process start-up is part of the
    // measured time.
    const QByteArray command = QStringLiteral("sqlite3 '%1' \".backup '%2'\" && gzip -6 -f '%2'").arg(s.path, target).toUtf8();
    for (auto _ : state) {
        if (std::system(command.constData()) != 0)
            state.SkipWithError("sqlite3 or gzip failed");
        state.PauseTiming();
        QFile::remove(target + QStringLiteral(".gz"));
        state.ResumeTiming();
    }
}

void BM_Deflate(benchmark::State& state)
{
    Set& s = set();
    QFile f(s.path);
    f.open(QIODevice::ReadOnly);
    const QByteArray plain = f.readAll();
    // compressBound gives the worst-case size, so incompressible data still fits at any level.
    std::vector<unsigned char> out(compressBound(uLong(plain.size())));
    for (auto _ : state) {
        // compress2 takes the capacity in size and returns the compressed length in it, so it is
        // set again on each pass.
        uLongf size = uLongf(out.size());
        compress2(out.data(), &size, reinterpret_cast<const Bytef*>(plain.constData()), uLong(plain.size()), int(state.range(0)));
        state.counters["ratio_pct"] = 100.0 * double(size) / double(plain.size());
    }
}

BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(3);
BENCHMARK(BM_Backup_bare)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(3);
// Wall-clock time is needed here, as the work runs in child processes whose CPU time is not this
// process's own.
BENCHMARK(BM_Backup_sqlite3_gzip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(3);
// The argument is the zlib level; each level compresses the file once per repetition.
BENCHMARK(BM_Deflate)->Arg(1)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);

} // namespace

int main(int argc, char** argv) { return benchset::runBenchmarks(argc, argv); }
