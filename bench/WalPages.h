#pragma once
// The pages a handle's commits write, seen through its WAL hook: DREVOLA_BENCH_PAGES=1 gives a
// posting benchmark a "pages" counter (log frames per commit); DREVOLA_BENCH_PAGES=list also
// prints on stderr, per table or index, the pages written per commit. The hook checkpoints as
// the handle's own wal_autocheckpoint would, so the runs stay alike; without the variable no hook
// is installed.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace benchset {

class WalPages {
public:
    explicit WalPages(sqlite3* h) : m_h(h)
    {
        const char* mode = std::getenv("DREVOLA_BENCH_PAGES");
        if (!h || !mode || !*mode || std::strcmp(mode, "0") == 0)
            return;
        m_on = true;
        m_list = std::strcmp(mode, "list") == 0;
        m_limit = int(pragma("pragma wal_autocheckpoint"));
        m_pageSize = int(pragma("pragma page_size"));
        m_last = -1;
        if (m_list)
            m_fd = ::open(sqlite3_filename_wal(sqlite3_db_filename(h, "main")), O_RDONLY);
        sqlite3_wal_hook(h, &WalPages::hook, this);
    }

    ~WalPages()
    {
        if (!m_on)
            return;
        sqlite3_wal_autocheckpoint(m_h, m_limit); // the handle's own hook back
        if (m_fd >= 0)
            ::close(m_fd);
    }

    WalPages(const WalPages&) = delete;
    WalPages& operator=(const WalPages&) = delete;

    // Counts the commits that follow as part of a timed round (the default); set-up commits
    // between rounds stay out.
    void round(bool inside) { m_inside = inside; }

    // Sets the "pages" counter of state and, in list mode, prints where they went under name.
    void report(benchmark::State& state, const char* name)
    {
        if (!m_on || m_commits == 0)
            return;
        state.counters["pages"] = double(m_frames) / double(m_commits);
        if (!m_list)
            return;
        std::map<long long, std::string> owner;
        {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(m_h, "select pageno,name from dbstat", -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW)
                owner[sqlite3_column_int64(st, 0)] = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            sqlite3_finalize(st);
        }
        std::map<std::string, long long> byTree;
        for (const auto& [page, hits] : m_hits) {
            const auto it = owner.find(page);
            byTree[it == owner.end() ? std::string("(free)") : it->second] += hits;
        }
        std::fprintf(stderr, "%s: %.2f pages per commit over %lld commits; %.2f a commit copied back by checkpoints\n", name,
                     double(m_frames) / double(m_commits), m_commits, double(m_copied) / double(m_commits));
        for (const auto& [tree, hits] : byTree)
            std::fprintf(stderr, "  %-36s %.2f\n", tree.c_str(), double(hits) / double(m_commits));
    }

private:
    long long pragma(const char* sql)
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(m_h, sql, -1, &st, nullptr);
        const long long v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
        sqlite3_finalize(st);
        return v;
    }

    static int hook(void* self, sqlite3* h, const char* db, int frames)
    {
        auto* p = static_cast<WalPages*>(self);
        // The log starts again from its first frame once a checkpoint has copied all of it.
        const int first = p->m_last >= 0 && frames > p->m_last ? p->m_last : 0;
        if (p->m_last >= 0 && p->m_inside) { // the first commit seen may follow others: its frames are not known
            p->m_frames += frames - first;
            ++p->m_commits;
            if (p->m_fd >= 0)
                for (int i = first; i < frames; ++i) {
                    unsigned char head[4];
                    const off_t at = 32 + off_t(i) * (24 + p->m_pageSize);
                    if (::pread(p->m_fd, head, 4, at) != 4)
                        continue;
                    const long long page = (static_cast<long long>(head[0]) << 24) | (head[1] << 16) | (head[2] << 8) | head[3];
                    ++p->m_hits[page];
                    p->m_pending.insert(page);
                }
        }
        p->m_last = frames;
        if (p->m_limit > 0 && frames >= p->m_limit) {
            sqlite3_wal_checkpoint(h, db);
            p->m_copied += p->m_pending.size();
            p->m_pending.clear();
        }
        return SQLITE_OK;
    }

    sqlite3* m_h;
    bool m_on = false;
    bool m_list = false;
    bool m_inside = true;
    int m_limit = 0;
    int m_pageSize = 4096;
    int m_last = -1;
    int m_fd = -1;
    long long m_frames = 0;
    long long m_commits = 0;
    std::map<long long, long long> m_hits;
    std::set<long long> m_pending; // pages in the log since the last checkpoint (list mode)
    long long m_copied = 0;        // pages the checkpoints copied back
};

} // namespace benchset
