// The stock query windows' work on a large set (DREVOLA_BENCH_SET): stock per part, the pivot,
// the period movement (summary and report) for a recent month and from the set's second month,
// one part's history and the distribution summary. Each BM_X has a BM_X_bare twin running the
// same statements through the sqlite3 C API (with the same page cache and memory map as the
// program's connection) and merging their rows the same way in plain C++; the period movement
// also runs against the raw query that sums every later movement.
//
// It works on its own copy of the set, brought to the current schema first (a set from before
// the monthly totals gets them built; the time is printed).
#include "BenchSet.h"
#include "core/Upgrade.h"
#include "inventory/PartMovements.h"
#include "inventory/PeriodMovement.h"
#include "inventory/StockQuery.h"
#include "platform/Db.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

QString gCopy;
std::string gMonthFrom, gMonthTo, gLongFrom, gPart;

QSqlDatabase copyDb()
{
    static const QSqlDatabase db = db::openSqlite(QStringLiteral("bench-copy"), gCopy);
    return db;
}

sqlite3* bare()
{
    static sqlite3* h = [] {
        sqlite3* d = nullptr;
        sqlite3_open_v2(gCopy.toUtf8().constData(), &d, SQLITE_OPEN_READONLY, nullptr);
        // The caches the program's connection sizes for a file this large.
        const long long kib = std::clamp<long long>(QFileInfo(gCopy).size() / 8, 2LL << 20, 64LL << 20) / 1024;
        sqlite3_exec(d, ("pragma cache_size=-" + std::to_string(kib) + ";pragma mmap_size=1073741824").c_str(), nullptr, nullptr,
                     nullptr);
        return d;
    }();
    return h;
}

// A prepared statement with text parameters ?1, ?2, ...
class Stmt {
public:
    explicit Stmt(const std::string& sql, const std::vector<std::string>& args = {})
    {
        if (sqlite3_prepare_v2(bare(), sql.c_str(), -1, &m_st, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "%s: %s\n", sql.c_str(), sqlite3_errmsg(bare()));
        int i = 1;
        for (const std::string& a : args)
            sqlite3_bind_text(m_st, i++, a.c_str(), int(a.size()), SQLITE_TRANSIENT);
    }
    ~Stmt() { sqlite3_finalize(m_st); }
    bool next() { return m_st && sqlite3_step(m_st) == SQLITE_ROW; }
    std::string_view view(int c) const
    {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_st, c));
        return p ? std::string_view(p, std::size_t(sqlite3_column_bytes(m_st, c))) : std::string_view();
    }
    std::string text(int c) const { return std::string(view(c)); }
    double real(int c) const { return sqlite3_column_double(m_st, c); }
    long long integer(int c) const { return sqlite3_column_int64(m_st, c); }
    bool isNull(int c) const { return sqlite3_column_type(m_st, c) == SQLITE_NULL; }

private:
    sqlite3_stmt* m_st = nullptr;
};

// Codes as the database compares them: ASCII letters folded.
std::string fold(std::string_view code)
{
    std::string s(code);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c + ('a' - 'A'));
    return s;
}

// Folded code to position, the last answer remembered.
struct CodeIndex {
    std::unordered_map<std::string, int> at;
    std::string last;
    int lastAt = -1;
    bool any = false;
    int add(std::string_view code, int i) { return at.try_emplace(fold(code), i).first->second; }
    int find(std::string_view code)
    {
        if (any && code == last)
            return lastAt;
        any = true, last = code;
        const auto it = at.find(fold(code));
        return lastAt = it == at.end() ? -1 : it->second;
    }
};

long long units(double v) { return std::llround(v * 10000); }

// A text held once and shared by the rows that show it, as the services share their QStrings.
using Text = std::shared_ptr<const std::string>;

struct ViewHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Texts that repeat from row to row made once; past the same bound as the services' only looked up.
class SharedTexts {
public:
    Text operator()(const Stmt& q, int c)
    {
        if (q.isNull(c))
            return {};
        const std::string_view s = q.view(c);
        if (const auto it = m_texts.find(s); it != m_texts.end())
            return it->second;
        Text t = std::make_shared<const std::string>(s);
        if (m_texts.size() < 8192)
            m_texts.emplace(std::string(s), t);
        return t;
    }

private:
    std::unordered_map<std::string, Text, ViewHash, std::equal_to<>> m_texts;
};

// Vehicle-model names by folded category code.
std::unordered_map<std::string, Text> bareModels()
{
    std::unordered_map<std::string, Text> out;
    Stmt q("select Child_Num, min(NoteName) from Part_Class group by Child_Num");
    while (q.next())
        out.try_emplace(fold(q.view(0)), std::make_shared<const std::string>(q.view(1)));
    return out;
}
Text modelOf(const std::unordered_map<std::string, Text>& models, const Stmt& q, int c)
{
    if (q.isNull(c))
        return {};
    const auto it = models.find(fold(q.view(c)));
    return it == models.end() ? Text() : it->second;
}

// Room for a row per part, as the services make for a list searched by nothing.
std::size_t catalogueSize()
{
    Stmt q("select count(*) from PartBasic");
    return q.next() ? std::size_t(q.integer(0)) : 0;
}

std::size_t run(const std::string& sql, const std::vector<std::string>& args = {})
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(bare(), sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql.c_str(), sqlite3_errmsg(bare()));
        return 0;
    }
    int i = 1;
    for (const std::string& a : args)
        sqlite3_bind_text(st, i++, a.c_str(), int(a.size()), SQLITE_TRANSIENT);
    const std::size_t n = benchset::readAll(st);
    sqlite3_finalize(st);
    return n;
}

// ---- stock per part (all warehouses)

void BM_StockTab(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(inventory::stockRows(copyDb(), {}).size());
}
void BM_StockTab_bare(benchmark::State& state)
{
    // Stock first, summed per part; then the catalogue rows of the stocked parts only.
    struct Sum {
        double zsl = 0, zje = 0;
        bool listed = false;
    };
    struct Row {
        std::string id;
        Text name, unit;
        std::string type;
        Text model, hjwz;
        long long price, zsl, cb, zje, xsze;
    };
    for (auto _ : state) {
        std::vector<Sum> sums;
        CodeIndex stocked;
        {
            Stmt q("SELECT s.P_ID, s.Part_SL, s.Part_CB FROM Stock s WHERE 1=1");
            while (q.next()) {
                const int at = stocked.add(q.view(0), int(sums.size()));
                if (at == int(sums.size()))
                    sums.emplace_back();
                Sum& p = sums[std::size_t(at)];
                const double sl = q.real(1);
                p.zsl += sl, p.zje += sl * q.real(2);
            }
        }
        std::vector<Row> rows;
        rows.reserve(sums.size());
        std::vector<std::string> keys;
        keys.reserve(sums.size());
        bool inOrder = true;
        {
            const auto models = bareModels();
            SharedTexts names, unitNames, places;
            Stmt q("SELECT P_ID, P_Name, P_Unit, P_Type, P_Specifications, P_RetailPrice, hjwz FROM PartBasic WHERE 1=1");
            while (q.next()) {
                const int at = stocked.find(q.view(0));
                if (at < 0 || sums[std::size_t(at)].listed)
                    continue;
                Sum& p = sums[std::size_t(at)];
                p.listed = true;
                std::string key = fold(q.view(0));
                if (!keys.empty() && key < keys.back())
                    inOrder = false;
                keys.push_back(std::move(key));
                const double price = q.real(5);
                const long long zsl = units(p.zsl);
                rows.push_back({q.text(0), names(q, 1), unitNames(q, 2), q.text(3), modelOf(models, q, 4), places(q, 6), units(price),
                                zsl, zsl == 0 ? 0 : units(p.zje / p.zsl), units(p.zje), units(price * p.zsl)});
            }
        }
        if (!inOrder) {
            std::vector<int> order(rows.size());
            for (std::size_t i = 0; i < order.size(); ++i)
                order[i] = int(i);
            std::sort(order.begin(), order.end(), [&keys](int x, int y) { return keys[std::size_t(x)] < keys[std::size_t(y)]; });
            std::vector<Row> sorted;
            sorted.reserve(rows.size());
            for (const int i : order)
                sorted.push_back(std::move(rows[std::size_t(i)]));
            rows.swap(sorted);
        }
        benchmark::DoNotOptimize(rows.size());
    }
}

// ---- the pivot over every warehouse

void BM_Pivot(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(inventory::stockPivot(copyDb(), {}, {}).rows.size());
}
void BM_Pivot_bare(benchmark::State& state)
{
    struct Cell {
        long long sl, cb, cbzj, xsj, xszj;
    };
    struct Row {
        std::string id;
        Text name, unit;
        std::string type;
        Text model, nameShort;
        long long price;
        std::vector<std::optional<Cell>> cells;
        long long sl = 0, cbzj = 0, xszj = 0;
    };
    for (auto _ : state) {
        std::vector<std::string> warehouses;
        {
            Stmt w("SELECT W_Name FROM WareBasic ORDER BY rowid");
            while (w.next())
                warehouses.push_back(w.text(0));
        }
        const auto models = bareModels();
        std::vector<Row> rows;
        rows.reserve(catalogueSize());
        CodeIndex index;
        {
            SharedTexts names, unitNames, shortNames;
            Stmt q("SELECT P_ID, P_Name, P_Unit, P_Type, P_Specifications, P_NameShort, P_RetailPrice FROM PartBasic ORDER BY rowid");
            while (q.next()) {
                index.add(q.view(0), int(rows.size()));
                rows.push_back({q.text(0), names(q, 1), unitNames(q, 2), q.text(3), modelOf(models, q, 4), shortNames(q, 5),
                                units(q.real(6)), std::vector<std::optional<Cell>>(warehouses.size())});
            }
        }
        std::vector<std::pair<std::string, int>> columns;
        Stmt st("SELECT P_ID, W_Name, Part_SL, Part_CB FROM Stock");
        while (st.next()) {
            const int r = index.find(st.view(0));
            if (r < 0)
                continue;
            const std::string_view name = st.view(1);
            auto c = std::find_if(columns.begin(), columns.end(), [&](const auto& x) { return x.first == name; });
            if (c == columns.end()) {
                int at = -1;
                for (std::size_t i = 0; i < warehouses.size() && at < 0; ++i)
                    if (fold(warehouses[i]) == fold(name))
                        at = int(i);
                c = columns.insert(columns.end(), {std::string(name), at});
            }
            if (c->second < 0)
                continue;
            Row& row = rows[std::size_t(r)];
            const long long sl = units(st.real(2)), cb = units(st.real(3));
            row.cells[std::size_t(c->second)] =
                Cell{sl, cb, std::llround(double(sl) * double(cb) / 10000), row.price, std::llround(double(sl) * double(row.price) / 10000)};
        }
        for (Row& row : rows)
            for (const auto& cell : row.cells)
                if (cell)
                    row.sl += cell->sl, row.cbzj += cell->cbzj, row.xszj += cell->xszj;
        benchmark::DoNotOptimize(rows.size());
    }
}

// ---- the period movement

// The sums per listed part as the service keeps them, and where each movement group's sums go:
// routes[report][later][kind].
enum Field { Rsl, Rje, Csl, Cje, Cgsl, Cgje, Xtsl, Xtje, Bysl, Byje, Drsl, Drje, Xssl, Xsje, Ctsl, Ctje, Bssl, Bsje, Dcsl, Dcje,
             Xscb, Xtcb, FieldCount };
enum SumColumn { Sl, Asl, Djsl, Djasl, Dzlsl, Dzlasl, Cbsl, Cbasl };
struct Route {
    int field, sum;
};
using Routes = std::vector<Route>[2][2][16];

const Routes& routes()
{
    static Routes x;
    static const bool filled = [] {
        for (int k : {1, 2, 5, 8, 10, 12, 13})
            x[0][1][k] = {{Rsl, Asl}, {Rje, Djasl}};
        for (int k : {3, 4, 6, 7, 9, 11, 14})
            x[0][1][k] = {{Csl, Asl}, {Cje, Cbasl}};
        for (int k : {1, 2, 5, 8, 10})
            x[1][1][k] = {{Rsl, Asl}, {Rje, Cbasl}};
        for (int k : {3, 4, 6, 7, 9, 11})
            x[1][1][k] = {{Csl, Asl}, {Cje, Cbasl}};
        x[0][0][2] = x[1][0][2] = {{Cgsl, Sl}, {Cgje, Djsl}};
        x[0][0][10] = x[1][0][10] = {{Bysl, Sl}, {Byje, Djsl}};
        x[0][0][8] = x[1][0][8] = {{Drsl, Sl}, {Drje, Djsl}};
        x[0][0][5] = {{Xtsl, Asl}, {Xtje, Djasl}};
        x[1][0][5] = {{Xtsl, Asl}, {Xtje, Djasl}, {Xtcb, Cbasl}};
        x[0][0][4] = x[0][0][6] = {{Xssl, Sl}, {Xsje, Dzlsl}};
        x[1][0][4] = x[1][0][6] = {{Xssl, Sl}, {Xsje, Djsl}, {Xscb, Cbsl}};
        x[1][0][11] = {{Xssl, Sl}};
        x[0][0][3] = {{Ctsl, Asl}, {Ctje, Dzlasl}};
        x[0][0][9] = {{Bssl, Asl}, {Bsje, Dzlasl}};
        x[0][0][7] = {{Dcsl, Asl}, {Dcje, Dzlasl}};
        x[1][0][3] = {{Ctsl, Asl}, {Ctje, Djasl}};
        x[1][0][9] = {{Bssl, Asl}, {Bsje, Djasl}};
        x[1][0][7] = {{Dcsl, Asl}, {Dcje, Djasl}};
        return true;
    }();
    (void)filled;
    return x;
}

struct PartSums {
    bool hasStock = false;
    double qty = 0, amount = 0;
    std::array<double, FieldCount> f{};
};

// The sums each computation reads (the rest are never used by its routes).
std::vector<int> usedSums(bool report, bool later)
{
    if (later)
        return report ? std::vector<int>{Asl, Cbasl} : std::vector<int>{Asl, Djasl, Cbasl};
    return report ? std::vector<int>{Sl, Asl, Djsl, Djasl, Cbsl, Cbasl} : std::vector<int>{Sl, Asl, Djsl, Djasl, Dzlsl, Dzlasl};
}
std::string selectSums(bool report, bool later, const std::array<const char*, 8>& exprs)
{
    std::string out = "select P_ID,Zt";
    for (const int i : usedSums(report, later))
        out += std::string(",") + exprs[std::size_t(i)];
    return out;
}

void gatherBare(Stmt& q, bool report, bool later, CodeIndex& index, std::vector<PartSums>& acc)
{
    const auto& table = routes()[report ? 1 : 0][later ? 1 : 0];
    const std::vector<int> used = usedSums(report, later);
    std::array<double, 8> s{};
    while (q.next()) {
        const int at = index.find(q.view(0));
        const long long kind = q.integer(1);
        if (at < 0 || kind < 0 || kind >= 16)
            continue;
        for (std::size_t i = 0; i < used.size(); ++i)
            s[std::size_t(used[i])] = q.real(2 + int(i));
        for (const Route& r : table[kind])
            acc[std::size_t(at)].f[std::size_t(r.field)] += s[std::size_t(r.sum)];
    }
}

int monthNumber(const std::string& ym) { return std::stoi(ym.substr(0, 4)) * 12 + std::stoi(ym.substr(5, 2)) - 1; }

// Later and period sums: the totals for whole months (a long range in part order), the rows of
// the edge months.
void bareMovements(const std::string& s, const std::string& e, bool report, CodeIndex& index, std::vector<PartSums>& acc)
{
    int first = 0, last = -1;
    {
        Stmt q("select (select min(Ym) from StockMonth where Ym<>''),(select max(Ym) from StockMonth)");
        if (q.next() && !q.isNull(0))
            first = monthNumber(q.text(0)), last = monthNumber(q.text(1));
    }
    const std::string sm = s.substr(0, 7), em = e.substr(0, 7);
    const int smNo = monthNumber(sm), emNo = monthNumber(em);
    const auto totals = [&](std::string cond, const std::vector<std::string>& args, int lo, int hi, bool later) {
        lo = std::max(lo, first), hi = std::min(hi, last);
        if (lo > hi)
            return;
        if ((hi - lo + 1) * 4 > last - first + 1) {
            for (std::size_t at = cond.find("Ym"); at != std::string::npos; at = cond.find("Ym", at + 3))
                cond.insert(at, "+");
        } else if (cond.find('<') == std::string::npos) {
            cond += " and Ym<'~'";
        }
        Stmt q(selectSums(report, later, {"sl", "asl", "djsl", "djasl", "dzlsl", "dzlasl", "cbsl", "cbasl"}) + " from StockMonth where " + cond,
               args);
        gatherBare(q, report, later, index, acc);
    };
    const auto rows = [&](const std::string& from, const std::string& to, bool later) {
        if (!(from < to))
            return;
        Stmt q(selectSums(report, later, {"Sl", "abs(Sl)", "Dj*Sl", "Dj*abs(Sl)", "Dj*Sl*dzl", "Dj*abs(Sl)*dzl", "Cb*Sl", "Cb*abs(Sl)"})
                   + " from StockChange where Date_Time>=?1 and Date_Time<?2 and ifnull(wx_zt,0)<>1",
               {from, to});
        gatherBare(q, report, later, index, acc);
    };
    totals("Ym>?1", {em}, emNo + 1, std::numeric_limits<int>::max(), true);
    rows(e + "~", em + "~", true);
    if (sm == em) {
        rows(s, e + "~", false);
    } else {
        const bool whole = s.size() == 10 && s.substr(7) == "-01";
        totals(whole ? "Ym>=?1 and Ym<?2" : "Ym>?1 and Ym<?2", {sm, em}, whole ? smNo : smNo + 1, emNo - 1, false);
        if (!whole)
            rows(s, sm + "~", false);
        rows(em, e + "~", false);
    }
}

void bareStock(CodeIndex& index, std::vector<PartSums>& acc)
{
    Stmt q("select P_ID,Part_SL,Part_CB from Stock where ifnull(P_ID,'')<>''");
    while (q.next()) {
        const int at = index.find(q.view(0));
        if (at < 0)
            continue;
        PartSums& a = acc[std::size_t(at)];
        const double sl = q.real(1);
        a.hasStock = true, a.qty += sl, a.amount += sl * q.real(2);
    }
}

struct MovementRow {
    std::string id;
    Text name, unit;
    std::string type;
    std::array<long long, 26> figures;
};

// The period figures of a row: receipts and issues, then their totals.
void periodFigures(const std::array<double, FieldCount>& f, std::array<long long, 26>& out)
{
    int i = 2;
    for (int k : {Cgsl, Cgje, Xtsl, Xtje, Bysl, Byje, Drsl, Drje})
        out[std::size_t(i++)] = units(f[std::size_t(k)]);
    out[10] = units(f[Cgsl] + f[Xtsl] + f[Bysl] + f[Drsl]), out[11] = units(f[Cgje] + f[Xtje] + f[Byje] + f[Drje]);
    i = 12;
    for (int k : {Xssl, Xsje, Ctsl, Ctje, Bssl, Bsje, Dcsl, Dcje})
        out[std::size_t(i++)] = units(f[std::size_t(k)]);
    out[20] = units(f[Xssl] + f[Ctsl] + f[Bssl] + f[Dcsl]), out[21] = units(f[Xsje] + f[Ctje] + f[Bsje] + f[Dcje]);
}

std::size_t bareSummary(const std::string& s, const std::string& e)
{
    std::vector<MovementRow> rows;
    rows.reserve(catalogueSize());
    CodeIndex index;
    {
        SharedTexts names, unitNames;
        Stmt q("select P_ID,P_Name,P_Unit from PartBasic order by rowid");
        while (q.next()) {
            index.add(q.view(0), int(rows.size()));
            rows.push_back({q.text(0), names(q, 1), unitNames(q, 2), {}, {}});
        }
    }
    std::vector<PartSums> acc(rows.size());
    bareStock(index, acc);
    bareMovements(s, e, false, index, acc);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const PartSums& a = acc[i];
        const auto& f = a.f;
        double qmsl = 0, qmje = 0;
        if (a.hasStock)
            qmsl = a.qty - f[Rsl] + f[Csl], qmje = (units(a.qty) == 0 ? 0 : a.amount) - f[Rje] + f[Cje];
        auto& out = rows[i].figures;
        periodFigures(f, out);
        out[22] = units(qmsl), out[23] = units(qmje);
        out[0] = units(qmsl + f[Xssl] + f[Ctsl] + f[Bssl] + f[Dcsl] - f[Cgsl] - f[Xtsl] - f[Bysl] - f[Drsl]);
        out[1] = units(qmje + f[Xsje] + f[Ctje] + f[Bsje] + f[Dcje] - f[Cgje] - f[Xtje] - f[Byje] - f[Drje]);
    }
    return rows.size();
}

std::size_t bareReport(const std::string& s, const std::string& e)
{
    // Stock first, then the catalogue rows of the parts it names.
    CodeIndex index;
    std::vector<PartSums> acc;
    {
        Stmt q("select P_ID,Part_SL,Part_CB from Stock where ifnull(P_ID,'')<>''");
        while (q.next()) {
            const int at = index.add(q.view(0), int(acc.size()));
            if (at == int(acc.size()))
                acc.emplace_back();
            PartSums& a = acc[std::size_t(at)];
            const double sl = q.real(1);
            a.hasStock = true, a.qty += sl, a.amount += sl * q.real(2);
        }
    }
    std::vector<char> listed(acc.size(), 0);
    std::vector<MovementRow> rows;
    rows.reserve(acc.size());
    std::vector<int> of;
    std::vector<std::string> keys;
    {
        SharedTexts names, unitNames;
        Stmt q("select P_ID,P_Name,P_Unit,P_Type from PartBasic");
        while (q.next()) {
            const int at = index.find(q.view(0));
            if (at < 0 || listed[std::size_t(at)])
                continue;
            listed[std::size_t(at)] = 1;
            keys.push_back(fold(q.view(0)));
            of.push_back(at);
            rows.push_back({q.text(0), names(q, 1), unitNames(q, 2), q.text(3), {}});
        }
    }
    bareMovements(s, e, true, index, acc);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const PartSums& a = acc[std::size_t(of[i])];
        const auto& f = a.f;
        MovementRow& r = rows[i];
        const double qmsl = a.qty - f[Rsl] + f[Csl], qmje = a.amount - f[Rje] + f[Cje];
        periodFigures(f, r.figures);
        r.figures[22] = units(qmsl), r.figures[23] = units(qmje);
        r.figures[0] = units(qmsl - f[Cgsl] + f[Ctsl] + f[Xssl] - f[Xtsl] + f[Dcsl] - f[Drsl] + f[Bssl] - f[Bysl]);
        r.figures[1] = units(qmje - f[Cgje] + f[Ctje] + f[Xscb] - f[Xtcb] + f[Dcje] - f[Drje] + f[Bsje] - f[Byje]);
    }
    std::vector<int> order(rows.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    if (!std::is_sorted(keys.begin(), keys.end())) {
        std::sort(order.begin(), order.end(), [&keys](int x, int y) { return keys[std::size_t(x)] < keys[std::size_t(y)]; });
        std::vector<MovementRow> sorted;
        sorted.reserve(rows.size());
        for (const int i : order)
            sorted.push_back(std::move(rows[std::size_t(i)]));
        rows.swap(sorted);
    }
    benchmark::DoNotOptimize(rows.data());
    return rows.size();
}

// The plain computation: every later movement and every movement of the period summed.
std::size_t rawSummary(const std::string& s, const std::string& e)
{
    std::size_t n = run("select P_ID,P_Name,P_Unit from PartBasic order by rowid");
    n += run("select P_ID,total(Part_SL),total(Part_SL*Part_CB) from Stock where ifnull(P_ID,'')<>'' group by P_ID");
    n += run("select P_ID,total(case when Zt in (1,2,5,8,10,12,13) then abs(Sl) end),total(case when Zt in (1,2,5,8,10,12,13) then abs(Sl)*Dj end),"
             "total(case when Zt in (3,4,6,7,9,11,14) then abs(Sl) end),total(case when Zt in (3,4,6,7,9,11,14) then abs(Sl)*Cb end) "
             "from StockChange where substr(Date_Time,1,10)>?1 and ifnull(wx_zt,0)<>1 group by P_ID",
             {e});
    n += run("select P_ID,Zt,total(Sl),total(abs(Sl)),total(Dj*Sl),total(Dj*abs(Sl)),total(Dj*Sl*dzl),total(Dj*abs(Sl)*dzl) "
             "from StockChange where substr(Date_Time,1,10)>=?1 and substr(Date_Time,1,10)<=?2 and ifnull(wx_zt,0)<>1 group by P_ID,Zt",
             {s, e});
    return n;
}

void BM_PeriodMonth(benchmark::State& state)
{
    const inventory::TStockBD p{QString::fromStdString(gMonthFrom), QString::fromStdString(gMonthTo), {}, {}};
    for (auto _ : state)
        benchmark::DoNotOptimize(inventory::FillStockBD(copyDb(), p).size());
}
void BM_PeriodMonth_bare(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(bareSummary(gMonthFrom, gMonthTo));
}
void BM_PeriodMonth_raw(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(rawSummary(gMonthFrom, gMonthTo));
}
void BM_PeriodLong(benchmark::State& state)
{
    const inventory::TStockBD p{QString::fromStdString(gLongFrom), QString::fromStdString(gMonthTo), {}, {}};
    for (auto _ : state)
        benchmark::DoNotOptimize(inventory::FillStockBD(copyDb(), p).size());
}
void BM_PeriodLong_bare(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(bareSummary(gLongFrom, gMonthTo));
}
void BM_PeriodLong_raw(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(rawSummary(gLongFrom, gMonthTo));
}
void BM_ReportMonth(benchmark::State& state)
{
    const inventory::TStockBD p{QString::fromStdString(gMonthFrom), QString::fromStdString(gMonthTo), {}, {}};
    for (auto _ : state)
        benchmark::DoNotOptimize(inventory::movementReport(copyDb(), p).size());
}
void BM_ReportMonth_bare(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(bareReport(gMonthFrom, gMonthTo));
}

// ---- one part's history, every date

void BM_PartHistory(benchmark::State& state)
{
    inventory::PartMovementFilter f;
    f.partId = QString::fromStdString(gPart);
    f.from = QDate(1990, 1, 1);
    f.to = QDate(2099, 12, 31);
    for (auto _ : state) {
        const reports::SearchQuery q = inventory::partMovements(f);
        QSqlQuery r = db::exec(copyDb(), q.sql, q.args);
        int n = 0;
        while (r.next())
            ++n;
        benchmark::DoNotOptimize(n);
    }
}
void BM_PartHistory_bare(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(run(
            "select s.id,s.Zt zt,s.Ztsm ztsm,s.P_ID,p.P_Name,s.Dj dj,s.KC_sl kc_sl,s.Cb,s.Date_Time,s.U_Name,s.W_Name,s.DW_Name,"
            "s.Personnel_Name,s.Settlement,s.bz,s.dzl,round(s.Dj*abs(s.Sl)*s.dzl,4) zje,"
            "case when s.Zt in (1,2,5,8,10) then abs(s.Sl) else 0 end rsl,case when s.Zt in (3,4,6,7,9,11) then abs(s.Sl) else 0 end csl "
            "from StockChange s join PartBasic p on p.P_ID=s.P_ID where s.P_ID=?1 and s.Date_Time>=?2 and s.Date_Time<?3 "
            "and ifnull(s.wx_zt,0)<>1 order by s.Auto_ID",
            {gPart, "1990-01-01", "2099-12-31~"}));
}

// ---- the distribution summary over every warehouse

QStringList allWarehouses()
{
    QStringList out;
    QSqlQuery q = db::exec(copyDb(), QStringLiteral("select W_Name from WareBasic"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}
void BM_Distribution(benchmark::State& state)
{
    const QStringList w = allWarehouses();
    for (auto _ : state)
        benchmark::DoNotOptimize(inventory::warehouseTotals(copyDb(), {}, w).size());
}
void BM_Distribution_bare(benchmark::State& state)
{
    std::string list = "[";
    for (const QString& w : allWarehouses())
        list += (list.size() > 1 ? ",\"" : "\"") + w.toStdString() + "\"";
    list += "]";
    struct Sum {
        std::string name, key;
        double zsl = 0, zcb = 0, zje = 0;
        long long first = 0;
    };
    for (auto _ : state) {
        CodeIndex parts;
        std::vector<double> prices;
        {
            Stmt p("select P_ID,P_RetailPrice from PartBasic");
            while (p.next())
                if (parts.add(p.view(0), int(prices.size())) == int(prices.size()))
                    prices.push_back(p.real(1));
        }
        std::vector<Sum> sums;
        std::vector<std::pair<std::string, std::size_t>> seen;
        Stmt r("select s.P_ID,s.W_Name,s.Part_SL,s.Part_CB,s.rowid from Stock s where s.W_Name in (select value from json_each(?1)) "
               "order by s.P_ID",
               {list});
        while (r.next()) {
            const int at = parts.find(r.view(0));
            if (at < 0)
                continue;
            const std::string_view raw = r.view(1);
            auto s = std::find_if(seen.begin(), seen.end(), [&](const auto& x) { return x.first == raw; });
            if (s == seen.end()) {
                const std::string key = fold(raw);
                auto it = std::find_if(sums.begin(), sums.end(), [&](const Sum& x) { return x.key == key; });
                if (it == sums.end())
                    it = sums.insert(sums.end(), Sum{std::string(raw), key, 0, 0, 0, r.integer(4)});
                s = seen.insert(seen.end(), {std::string(raw), std::size_t(it - sums.begin())});
            }
            Sum& sum = sums[s->second];
            const double sl = r.real(2);
            sum.zsl += sl, sum.zcb += sl * r.real(3), sum.zje += sl * prices[std::size_t(at)];
            sum.first = std::min(sum.first, r.integer(4));
        }
        std::sort(sums.begin(), sums.end(), [](const Sum& a, const Sum& b) { return a.first < b.first; });
        benchmark::DoNotOptimize(sums.size());
    }
}

} // namespace

BENCHMARK(BM_StockTab)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StockTab_bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pivot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pivot_bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeriodMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeriodMonth_bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeriodMonth_raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeriodLong)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeriodLong_bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeriodLong_raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportMonth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportMonth_bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartHistory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PartHistory_bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Distribution)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Distribution_bare)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (benchset::setPath().isEmpty()) {
        std::fputs("DREVOLA_BENCH_SET is not set\n", stderr);
        return 2;
    }
    QTemporaryDir dir(qEnvironmentVariable("DREVOLA_BENCH_TMP", QDir::tempPath()) + QStringLiteral("/stock-reports-XXXXXX"));
    gCopy = dir.filePath(QStringLiteral("set.db"));
    {
        // A consistent snapshot through a read-only handle, never a raw copy of a live file.
        char* sql = sqlite3_mprintf("vacuum into %Q", gCopy.toUtf8().constData());
        const int rc = sqlite3_exec(benchset::bareDb(), sql, nullptr, nullptr, nullptr);
        sqlite3_free(sql);
        if (rc != SQLITE_OK) {
            std::fprintf(stderr, "cannot copy the set: %s\n", sqlite3_errmsg(benchset::bareDb()));
            return 1;
        }
    }
    QElapsedTimer t;
    t.start();
    const int steps = upgrade::runPending(copyDb());
    std::fprintf(stderr, "schema steps run on the copy: %d (%lld ms)\n", steps, (long long)t.elapsed());
    const QDate last = QDate::fromString(
        db::scalar(copyDb(), QStringLiteral("select max(substr(Date_Time,1,10)) from StockChange")).toString(), Qt::ISODate);
    const QDate first = QDate::fromString(
        db::scalar(copyDb(), QStringLiteral("select min(substr(Date_Time,1,10)) from StockChange")).toString(), Qt::ISODate);
    const QDate month = QDate(last.year(), last.month(), 1).addMonths(-1);
    gMonthFrom = month.toString(Qt::ISODate).toStdString();
    gMonthTo = month.addMonths(1).addDays(-1).toString(Qt::ISODate).toStdString();
    gLongFrom = QDate(first.year(), first.month(), 1).addMonths(1).toString(Qt::ISODate).toStdString();
    gPart = db::scalar(copyDb(), QStringLiteral("select P_ID from StockChange group by P_ID order by count(*) desc limit 1")).toString().toStdString();
    std::fprintf(stderr, "month %s..%s, long %s..%s, part %s\n", gMonthFrom.c_str(), gMonthTo.c_str(), gLongFrom.c_str(),
                 gMonthTo.c_str(), gPart.c_str());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
