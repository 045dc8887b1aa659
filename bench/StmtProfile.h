#pragma once
// The statements a handle runs, seen through its profile trace: DREVOLA_BENCH_STMTS=1 prints on
// stderr, per statement text, its runs, time, virtual machine steps, rows stepped over by full
// scans and sorts per round (a round is a timed loop body). Without the variable no trace is
// installed.
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace benchset {

class StmtProfile {
public:
    explicit StmtProfile(sqlite3* h) : m_h(h)
    {
        const char* mode = std::getenv("DREVOLA_BENCH_STMTS");
        if (!h || !mode || !*mode || std::strcmp(mode, "0") == 0)
            return;
        m_on = true;
        sqlite3_trace_v2(h, SQLITE_TRACE_PROFILE, &StmtProfile::trace, this);
    }

    ~StmtProfile()
    {
        if (m_on)
            sqlite3_trace_v2(m_h, 0, nullptr, nullptr);
    }

    StmtProfile(const StmtProfile&) = delete;
    StmtProfile& operator=(const StmtProfile&) = delete;

    // Counts what follows as part of a timed round; the set-up between rounds stays out.
    void round(bool inside)
    {
        m_inside = inside;
        if (inside)
            ++m_rounds;
    }

    void report(const char* name) const
    {
        if (!m_on || m_rounds == 0)
            return;
        std::vector<std::pair<std::string, Figures>> rows(m_stats.begin(), m_stats.end());
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second.ns > b.second.ns; });
        const double r = double(m_rounds);
        std::fprintf(stderr, "%s: statements per round over %lld rounds (runs, us, vm steps, full-scan steps, sorts)\n", name,
                     m_rounds);
        for (const auto& [sql, f] : rows)
            std::fprintf(stderr, "  %7.1f %8.1f %9.1f %8.1f %5.1f  %.160s\n", double(f.runs) / r, double(f.ns) / r / 1000.0,
                         double(f.vm) / r, double(f.scan) / r, double(f.sort) / r, sql.c_str());
    }

private:
    struct Figures {
        long long runs = 0, ns = 0, vm = 0, scan = 0, sort = 0;
    };

    static int trace(unsigned type, void* self, void* p, void* x)
    {
        auto* me = static_cast<StmtProfile*>(self);
        if (type != SQLITE_TRACE_PROFILE)
            return 0;
        auto* st = static_cast<sqlite3_stmt*>(p);
        const long long vm = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_VM_STEP, 1);
        const long long scan = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_FULLSCAN_STEP, 1);
        const long long sort = sqlite3_stmt_status(st, SQLITE_STMTSTATUS_SORT, 1);
        if (!me->m_inside)
            return 0;
        const char* sql = sqlite3_sql(st);
        Figures& f = me->m_stats[sql ? sql : "?"];
        ++f.runs;
        f.ns += *static_cast<const long long*>(x);
        f.vm += vm;
        f.scan += scan;
        f.sort += sort;
        return 0;
    }

    sqlite3* m_h = nullptr;
    bool m_on = false;
    bool m_inside = false;
    long long m_rounds = 0;
    std::map<std::string, Figures> m_stats;
};

} // namespace benchset
