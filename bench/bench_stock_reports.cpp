// The stock query windows' work on a large set (DREVOLA_BENCH_SET): stock per part, the pivot,
// the period movement (summary and report) for a recent month and from the set's second month,
// one part's history and the distribution summary. Each BM_X has a BM_X_bare twin: statements of
// its own through the sqlite3 C API (with the same page cache and memory map as the program's
// connection), summing in SQL where a hand-written query would, its rows checked against the
// program's before the cases run; the period movement also runs against the raw query that sums
// every later movement.
//
// It works on its own copy of the set, brought to the current schema first (a set from before
// the monthly totals gets them built; the time is printed).
#include "BenchSet.h"
#include "core/Upgrade.h"
#include "inventory/PartMovements.h"
#include "inventory/PeriodMovement.h"
#include "inventory/StockQuery.h"
#include "platform/Db.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/KeptRows.h"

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
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// Times the program's stock queries against direct SQLite readings of the same data, and refuses
// to time anything unless both give the same rows. main makes the copy, brings it up to date,
// picks the periods and the part from the data and leaves them in these globals, which the checks
// and cases read afterwards. Two connections to that copy open on first use, so the path must be
// set and the schema steps run before either side reads. The direct readings load parts into a
// code index, add stock and movements into arrays kept parallel to it, and round to 0.0001 units
// at the end.
QString gCopy;
// Days as "yyyy-mm-dd" text, both ends of a period included. main sets them, and gPart, before the
// twins are checked.
std::string gMonthFrom, gMonthTo, gLongFrom, gPart;

// The path is taken at the first call, so gCopy must be set by then; later calls hand out the same
// connection.
QSqlDatabase copyDb()
{
    static const QSqlDatabase db = db::openSqlite(QStringLiteral("bench-copy"), gCopy);
    return db;
}

// The twins' own connection, opened at the first call and kept open to the end. It is read-only,
// so the schema steps have to go through copyDb() first.
sqlite3* bare()
{
    static sqlite3* h = [] {
        sqlite3* d = nullptr;
        sqlite3_open_v2(gCopy.toUtf8().constData(), &d, SQLITE_OPEN_READONLY, nullptr);
        // The caches the program's connection sizes for a file this large.
        const long long kib = std::clamp<long long>(QFileInfo(gCopy).size() / 8, 2LL << 20, 64LL << 20) / 1024;
        // A negative cache_size counts KiB: a 160 MiB file gives an eighth, 20 MiB, so -20480.
        // Files under 16 MiB get the floor of 2 MiB, files over 512 MiB the cap of 64 MiB.
        sqlite3_exec(d, ("pragma cache_size=-" + std::to_string(kib) + ";pragma mmap_size=1073741824").c_str(), nullptr, nullptr,
                     nullptr);
        return d;
    }();
    return h;
}

// A prepared statement with text parameters ?1, ?2, ...
class Stmt {
public:
    // SQL that does not compile is reported and leaves m_st null; next() then returns false at
    // once, so the caller sees an empty result.
    explicit Stmt(const std::string& sql, const std::vector<std::string>& args = {})
    {
        if (sqlite3_prepare_v2(bare(), sql.c_str(), -1, &m_st, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "%s: %s\n", sql.c_str(), sqlite3_errmsg(bare()));
        // SQLite numbers parameters from 1. SQLITE_TRANSIENT makes it copy each text, so args may
        // be temporaries that end with the constructor call.
        int i = 1;
        for (const std::string& a : args)
            sqlite3_bind_text(m_st, i++, a.c_str(), int(a.size()), SQLITE_TRANSIENT);
    }
    ~Stmt() { sqlite3_finalize(m_st); }
    // An error while stepping ends the loop just as the last row does.
    bool next() { return m_st && sqlite3_step(m_st) == SQLITE_ROW; }
    // The view points into SQLite's own buffer and holds until the next next() or the end of the
    // statement; use text() for anything kept longer. A null column gives an empty view, so ask
    // isNull() where the two differ.
    std::string_view view(int c) const
    {
        // The text is fetched before its length, because sqlite3_column_bytes then measures the
        // converted UTF-8 text.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_st, c));
        return p ? std::string_view(p, std::size_t(sqlite3_column_bytes(m_st, c))) : std::string_view();
    }
    std::string text(int c) const { return std::string(view(c)); }
    double real(int c) const { return sqlite3_column_double(m_st, c); }
    long long integer(int c) const { return sqlite3_column_int64(m_st, c); }
    // Ask this before view() on the same column: SQLite leaves the type undefined once a value has
    // been converted.
    bool isNull(int c) const { return sqlite3_column_type(m_st, c) == SQLITE_NULL; }

private:
    // Owned here and finalized by the destructor, so helpers take a Stmt by reference and leave it
    // with its owner.
    sqlite3_stmt* m_st = nullptr;
};

// Codes as the database compares them: ASCII letters folded.
std::string fold(std::string_view code)
{
    // Bytes outside A-Z, UTF-8 sequences included, pass unchanged: "AB-1" and "ab-1" meet, while
    // accented letters that differ in case stay apart.
    std::string s(code);
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c + ('a' - 'A'));
    return s;
}

// Folded code to position, the last answer remembered.
struct CodeIndex {
    // Keyed by the folded code; the values are positions in a vector that the caller keeps.
    std::unordered_map<std::string, int> at;
    // The code as it was asked for, not folded, so a run of rows with the same spelling costs one
    // comparison and no hashing.
    std::string last;
    int lastAt = -1;
    // False until the first find(); without it an empty code would match the initial empty last
    // and be answered with no lookup.
    bool any = false;
    // Returns the position the code holds, which is i only when the code is new: "A1" at 0 and
    // then "a1" at 1 returns 0 both times. Add all codes before the first find(), since a
    // remembered -1 is not cleared here.
    int add(std::string_view code, int i) { return at.try_emplace(fold(code), i).first->second; }
    int find(std::string_view code)
    {
        if (any && code == last)
            return lastAt;
        // Misses are remembered as well, so a run of rows for an unlisted part also costs one
        // lookup.
        any = true, last = code;
        const auto it = at.find(fold(code));
        return lastAt = it == at.end() ? -1 : it->second;
    }
};

// Turns an amount into a count of 0.0001, halves rounded away from zero: 12.5 becomes 125000.
long long units(double v) { return std::llround(v * 10000); }

// A text held once and shared by the rows that show it, as the services share their QStrings.
using Text = std::shared_ptr<const std::string>;

// Together with std::equal_to<>, the is_transparent mark lets the map be searched by a
// string_view, so a text already held is found without building a std::string.
struct ViewHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Texts that repeat from row to row made once; past the same bound as the services' only looked up.
class SharedTexts {
public:
    // A null column gives a null Text, an empty string a Text that holds an empty string.
    Text operator()(const Stmt& q, int c)
    {
        if (q.isNull(c))
            return {};
        const std::string_view s = q.view(c);
        if (const auto it = m_texts.find(s); it != m_texts.end())
            return it->second;
        Text t = std::make_shared<const std::string>(s);
        // Once 8192 texts are held, a new one is still returned but not kept, so its repeats are
        // made afresh and the map stops growing.
        if (m_texts.size() < 8192)
            m_texts.emplace(std::string(s), t);
        return t;
    }

private:
    std::unordered_map<std::string, Text, ViewHash, std::equal_to<>> m_texts;
};

// Vehicle-model names by folded category code: the least name of each code's nodes, read in
// (code, name) order from the categories' index.
std::unordered_map<std::string, Text> bareModels()
{
    std::unordered_map<std::string, Text> out;
    Stmt q("select Child_Num, NoteName from Part_Class where Child_Num is not null order by Child_Num, NoteName");
    // SQLite sorts nulls first, so a null name has to be skipped here, or it would take the place
    // try_emplace gives to the first name of its code.
    while (q.next())
        if (!q.isNull(1))
            out.try_emplace(fold(q.view(0)), std::make_shared<const std::string>(q.view(1)));
    return out;
}
// A null code and a code without a model both give a null Text.
Text modelOf(const std::unordered_map<std::string, Text>& models, const Stmt& q, int c)
{
    if (q.isNull(c))
        return {};
    const auto it = models.find(fold(q.view(c)));
    return it == models.end() ? Text() : it->second;
}

// Room for a row per part.
std::size_t catalogueSize()
{
    // The count just sizes a reserve, so 0 on a failed read does no more than let the vector grow
    // by itself.
    Stmt q("select count(1) from PartBasic p");
    return q.next() ? std::size_t(q.integer(0)) : 0;
}

// Reads every row of sql; their number.
std::size_t run(const std::string& sql, const std::vector<std::string>& args = {})
{
    sqlite3_stmt* st = nullptr;
    // A statement that does not compile is reported and counts as no rows, so a caller adding up
    // several statements carries on.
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

// A row of any of the lists as the check compares it: its key and its figures in 0.0001 units.
struct Checked {
    std::string key;
    std::vector<long long> figures;
};
// With these overloads the checks can write units(x) for a double, a Fixed4 or a Figure alike and
// compare plain integers.
long long units(const money::Fixed4& v) { return v.units(); }
// An exact figure gives its own count; one held as a double is rounded the way the twins round
// theirs.
long long units(const money::Figure& v) { return v.exact() ? v.exact()->units() : units(v.toDouble()); }

// Whether the twin's rows are the program's: the same keys in the same order, each figure within
// one unit (the twins sum doubles in an order of their own, which may move the last digit).
bool sameRows(const char* name, const std::vector<Checked>& program, const std::vector<Checked>& twin)
{
    // Different lengths are reported alone, since after a missing row the remaining positions
    // would no longer pair up.
    if (program.size() != twin.size()) {
        std::fprintf(stderr, "%s: the program lists %zu rows, the twin %zu\n", name, program.size(), twin.size());
        return false;
    }
    for (std::size_t i = 0; i < program.size(); ++i) {
        const Checked& p = program[i];
        const Checked& t = twin[i];
        // Keys are compared byte for byte, case included; a check whose sides may spell a name
        // differently folds both before calling.
        bool same = p.key == t.key && p.figures.size() == t.figures.size();
        // One unit is allowed: 125000 against 125001 passes, 125002 does not.
        for (std::size_t f = 0; same && f < p.figures.size(); ++f)
            same = std::llabs(p.figures[f] - t.figures[f]) <= 1;
        if (!same) {
            std::fprintf(stderr, "%s: row %zu differs: the program's %s, the twin's %s\n", name, i, p.key.c_str(), t.key.c_str());
            // Every unequal figure is printed, also those within the allowed unit, so not each
            // printed line is a cause of the failure.
            for (std::size_t f = 0; f < std::min(p.figures.size(), t.figures.size()); ++f)
                if (p.figures[f] != t.figures[f])
                    std::fprintf(stderr, "  figure %zu: %lld against %lld\n", f, p.figures[f], t.figures[f]);
            return false;
        }
    }
    return true;
}

// ---- stock per part (all warehouses)

struct StockTabRow {
    std::string id;
    Text name, unit;
    std::string type;
    Text model, hjwz;
    // All in 0.0001 units: the retail price, the summed quantity, the average cost, the value at
    // cost and the value at the retail price.
    long long price, zsl, cb, zje, xsze;
};

// The stock summed per part in SQL, joined to its catalogue row, in code order.
std::vector<StockTabRow> stockTabBare()
{
    std::vector<StockTabRow> rows;
    const auto models = bareModels();
    // One pool per column, so each keeps its own bound.
    SharedTexts names, unitNames, places;
    // total() gives 0.0 where sum() would give null, so a group of nulls needs no special case.
    // The inner join drops stock whose code is on no catalogue row.
    Stmt q("select c.P_ID, c.P_Name, c.P_Unit, c.P_Type, c.P_Specifications, c.P_RetailPrice, c.hjwz, g.qty, g.value "
           "from (select P_ID as code, total(Part_SL) as qty, total(Part_SL*Part_CB) as value from Stock group by P_ID) g "
           "join PartBasic c on c.P_ID = g.code order by g.code");
    while (q.next()) {
        const double price = q.real(5), qty = q.real(7), value = q.real(8);
        // The average is worked only when the quantity is not zero after rounding: 4 pieces worth
        // 10 give 2.5, while a remainder of 0.00003 counts as zero and gets an average of 0. The
        // value itself is kept either way.
        const long long zsl = units(qty);
        rows.push_back({q.text(0), names(q, 1), unitNames(q, 2), q.text(3), modelOf(models, q, 4), places(q, 6), units(price), zsl,
                        zsl == 0 ? 0 : units(value / qty), units(value), units(price * qty)});
    }
    return rows;
}

// The checks have already opened both connections by the time a case runs, so opening them is not
// part of any timing.
void BM_StockTab(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(inventory::stockRows(copyDb(), {}).size());
}
void BM_StockTab_bare(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(stockTabBare().size());
}

// Both lists must name their figures in the same order, since sameRows pairs them by position.
bool stockTabSame()
{
    std::vector<Checked> program, twin;
    for (const inventory::StockQueryRow& r : inventory::stockRows(copyDb(), {}))
        program.push_back({r.P_ID.toStdString(), {units(r.zsl), units(r.cb), units(r.zje), units(r.P_RetailPrice), units(r.xsze)}});
    for (const StockTabRow& r : stockTabBare())
        twin.push_back({r.id, {r.zsl, r.cb, r.zje, r.price, r.xsze}});
    return sameRows("stock per part", program, twin);
}

// ---- the pivot over every warehouse

struct PivotCellBare {
    // Held in 0.0001 units like the row totals; cbzj is sl times cb and xszj is sl times the
    // part's price.
    long long sl, cb, cbzj, xsj, xszj;
};
struct PivotRowBare {
    std::string id;
    Text name, unit;
    std::string type;
    Text model, nameShort;
    long long price;
    // One slot per warehouse, in the order pivotBare sorts them; a slot stays empty when no stock
    // row reaches it.
    std::vector<std::optional<PivotCellBare>> cells;
    long long sl = 0, cbzj = 0, xszj = 0;
};

// The catalogue as stored; each stock row finds its column through a join on the warehouses.
std::vector<PivotRowBare> pivotBare()
{
    std::vector<std::pair<long long, std::string>> warehouses;
    {
        Stmt w("select w.rowid, w.W_Name from WareBasic w");
        while (w.next())
            warehouses.emplace_back(w.integer(0), w.text(1));
        // Sorts by rowid, the first member of the pair. This fixes the column order, which
        // pivotSame relies on when it compares rows cell by cell.
        std::sort(warehouses.begin(), warehouses.end());
    }
    std::unordered_map<long long, std::size_t> column;
    for (std::size_t i = 0; i < warehouses.size(); ++i)
        column.emplace(warehouses[i].first, i);
    const auto models = bareModels();
    std::vector<PivotRowBare> rows;
    rows.reserve(catalogueSize());
    CodeIndex index;
    {
        SharedTexts names, unitNames, shortNames;
        Stmt q("select c.P_ID, c.P_Name, c.P_Unit, c.P_Type, c.P_Specifications, c.P_NameShort, c.P_RetailPrice from PartBasic c");
        while (q.next()) {
            // The code is added before its row, while rows.size() is still the position that row
            // will take.
            index.add(q.view(0), int(rows.size()));
            rows.push_back({q.text(0), names(q, 1), unitNames(q, 2), q.text(3), modelOf(models, q, 4), shortNames(q, 5), units(q.real(6)),
                            std::vector<std::optional<PivotCellBare>>(warehouses.size())});
        }
    }
    // Stock under a name that is not in WareBasic has no column and falls out in the join.
    Stmt st("select k.P_ID, w.rowid, k.Part_SL, k.Part_CB from WareBasic w join Stock k on k.W_Name = w.W_Name");
    while (st.next()) {
        const int r = index.find(st.view(0));
        // Stock of a part that is on no catalogue row is left out of the pivot.
        if (r < 0)
            continue;
        PivotRowBare& row = rows[std::size_t(r)];
        // Both factors count 0.0001, so their product is divided by 10000 once: 2.5 pieces at 1.2
        // are 25000 and 12000, giving 30000, which is 3.0. The product is taken in doubles, so it
        // need not fit 64 bits before the division.
        const long long sl = units(st.real(2)), cb = units(st.real(3));
        row.cells[column.at(st.integer(1))] =
            PivotCellBare{sl, cb, std::llround(double(sl) * double(cb) / 10000), row.price, std::llround(double(sl) * double(row.price) / 10000)};
    }
    // The totals add the rounded cells, so a row total is exactly the sum of its cells. This has
    // to wait until all the stock rows are placed.
    for (PivotRowBare& row : rows)
        for (const auto& cell : row.cells)
            if (cell)
                row.sl += cell->sl, row.cbzj += cell->cbzj, row.xszj += cell->xszj;
    return rows;
}

void BM_Pivot(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(inventory::stockPivot(copyDb(), {}, {}).rows.size());
}
void BM_Pivot_bare(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(pivotBare().size());
}

bool pivotSame()
{
    std::vector<Checked> program, twin;
    for (const inventory::PivotRow& r : inventory::stockPivot(copyDb(), {}, {}).rows) {
        // A total the program leaves empty is compared as 0, the value a twin row without cells
        // starts and ends with.
        Checked c{r.P_ID.toStdString(), {units(r.sl.value_or(money::Fixed4())), units(r.cbzj.value_or(money::Fixed4())),
                                         units(r.xszj.value_or(money::Fixed4()))}};
        // After the three totals comes one cost value per warehouse; the cells' other figures are
        // checked only through those totals.
        for (const auto& cell : r.cells)
            c.figures.push_back(cell ? units(cell->cbzj) : -1);
        program.push_back(std::move(c));
    }
    for (const PivotRowBare& r : pivotBare()) {
        Checked c{r.id, {r.sl, r.cbzj, r.xszj}};
        for (const auto& cell : r.cells)
            c.figures.push_back(cell ? cell->cbzj : -1);
        twin.push_back(std::move(c));
    }
    return sameRows("pivot", program, twin);
}

// ---- the period movement

// Per part, the later movements and those of the period summed by kind in SQL (the monthly
// totals for whole months, the movement rows for the rest), then priced as each computation
// prices them. Field: where a sum goes.
enum Field { Rsl, Rje, Csl, Cje, Cgsl, Cgje, Xtsl, Xtje, Bysl, Byje, Drsl, Drje, Xssl, Xsje, Ctsl, Ctje, Bssl, Bsje, Dcsl, Dcje,
             Xscb, Xtcb, ValueOut, FieldCount };

// The sums of a group: quantity, its absolute value and those priced at Dj, Dj × dzl and Cb.
struct GroupSums {
    // Movements of 3 and -1 at a Dj of 10 give sl 2, asl 4, djsl 20 and djasl 40. The members are
    // filled by position, so their order must match the select list in monthGroups and the
    // initializer in rowGroups.
    double sl, asl, djsl, djasl, dzlsl, dzlasl, cbsl, cbasl;
};

// qty and amount are the stock as it stands now; the movements in f are what leads back from it to
// the period. hasStock tells a part without stock rows from one whose stock sums to zero.
struct PartSums {
    bool hasStock = false;
    double qty = 0, amount = 0;
    std::array<double, FieldCount> f{};
};

// A later group: receipts back out of the stock at Dj (summary) or Cb (report), issues at Cb.
void addLaterBare(bool report, long long kind, const GroupSums& g, PartSums& p)
{
    auto& f = p.f;
    // Kinds 12, 13 and 14 count for the summary alone. A kind in neither list changes nothing.
    const bool in = kind == 1 || kind == 2 || kind == 5 || kind == 8 || kind == 10 || (!report && (kind == 12 || kind == 13));
    const bool out = kind == 3 || kind == 4 || kind == 6 || kind == 7 || kind == 9 || kind == 11 || (!report && kind == 14);
    // The direction comes from the kind and the amounts from the absolute sums, so the sign a
    // quantity was stored with plays no part here.
    if (in)
        f[Rsl] += g.asl, f[Rje] += report ? g.cbasl : g.djasl;
    else if (out)
        f[Csl] += g.asl, f[Cje] += g.cbasl;
}

// A group of the period, into its column; ValueOut is the value it took out of stock.
void addPeriodBare(bool report, long long kind, const GroupSums& g, PartSums& p)
{
    auto& f = p.f;
    switch (kind) {
    // Kinds 2, 8 and 10 use the signed sums, so a negative row lowers its column instead of adding
    // to it.
    case 2: f[Cgsl] += g.sl, f[Cgje] += g.djsl, f[ValueOut] -= g.djsl; break;
    case 8: f[Drsl] += g.sl, f[Drje] += g.djsl, f[ValueOut] -= g.djsl; break;
    case 10: f[Bysl] += g.sl, f[Byje] += g.djsl, f[ValueOut] -= g.djsl; break;
    // The column shows Dj but the stock value moves at Cb: 2 pieces at Dj 10 and Cb 7 add 20 to
    // Xtje and take 14 from ValueOut.
    case 5: f[Xtsl] += g.asl, f[Xtje] += g.djasl, f[Xtcb] += g.cbasl, f[ValueOut] -= g.cbasl; break;
    // Kinds 4 and 6 share the sales columns. For 2 pieces at Dj 10, dzl 0.9 and Cb 7, Xsje grows
    // by 18 in the summary and 20 in the report, and ValueOut by 14 in both.
    case 4:
    case 6: f[Xssl] += g.sl, f[Xsje] += report ? g.djsl : g.dzlsl, f[Xscb] += g.cbsl, f[ValueOut] += g.cbsl; break;
    // Kind 11 adds its quantity to the report's sales and moves no value; the summary's period
    // columns leave it out.
    case 11:
        if (report)
            f[Xssl] += g.sl;
        break;
    // Kinds 3, 9 and 7 leave the stock at plain Dj in both computations, although the amount the
    // summary shows is multiplied by dzl.
    case 3: f[Ctsl] += g.asl, f[Ctje] += report ? g.djasl : g.dzlasl, f[ValueOut] += g.djasl; break;
    case 9: f[Bssl] += g.asl, f[Bsje] += report ? g.djasl : g.dzlasl, f[ValueOut] += g.djasl; break;
    case 7: f[Dcsl] += g.asl, f[Dcje] += report ? g.djasl : g.dzlasl, f[ValueOut] += g.djasl; break;
    // Other kinds have no column in the period, even those that addLaterBare counts.
    default: break;
    }
}

// Rows of (code, kind, the eight sums) added to the parts the index knows.
void addGroups(Stmt& q, bool report, bool later, CodeIndex& index, std::vector<PartSums>& acc)
{
    while (q.next()) {
        // Parts outside the index are passed over, so the index decides which parts a computation
        // covers.
        const int at = index.find(q.view(0));
        if (at < 0)
            continue;
        // Columns 2 to 9 in the order of GroupSums' members.
        const GroupSums g{q.real(2), q.real(3), q.real(4), q.real(5), q.real(6), q.real(7), q.real(8), q.real(9)};
        if (later)
            addLaterBare(report, q.integer(1), g, acc[std::size_t(at)]);
        else
            addPeriodBare(report, q.integer(1), g, acc[std::size_t(at)]);
    }
}

// Months on one running count, so that neighbours differ by 1 across a year's end: "2024-03-15"
// gives 2024 * 12 + 3 - 1 = 24290. A bare "yyyy-mm" works too.
int monthOf(const std::string& day) { return std::stoi(day.substr(0, 4)) * 12 + std::stoi(day.substr(5, 2)) - 1; }

// The inverse of monthOf: 24290 gives "2024-03", and 24300, one past December 2024, gives
// "2025-01".
std::string monthText(int n)
{
    char out[16];
    std::snprintf(out, sizeof out, "%04d-%02d", n / 12, n % 12 + 1);
    return out;
}

// The monthly totals of the months first..last ("yyyy-mm", both included), summed here: a year or
// more read along the part index (a part's months come together), fewer by month from the key.
void monthGroups(const std::string& first, const std::string& last, bool report, bool later, CodeIndex& index,
                 std::vector<PartSums>& acc)
{
    // Callers may ask for an empty span, for instance the whole months between two neighbouring
    // ones. Text comparison is enough, as "yyyy-mm" has a fixed width.
    if (last < first)
        return;
    // Both ends count, so a difference of 11 is twelve months, as from 2023-01 to 2023-12.
    const bool wide = monthOf(last) - monthOf(first) >= 11;
    // "indexed by" makes SQLite refuse the statement when that index does not exist, so the copy's
    // schema must have it. Reading along it brings a part's rows together, and CodeIndex then
    // answers most of them from its last lookup.
    Stmt q(std::string("select m.P_ID, m.Zt, m.sl, m.asl, m.djsl, m.djasl, m.dzlsl, m.dzlasl, m.cbsl, m.cbasl from StockMonth m ")
               + (wide ? "indexed by ix_StockMonth_part " : "") + "where m.Ym between ?1 and ?2",
           {first, last});
    addGroups(q, report, later, index, acc);
}

// The movement rows from <= Date_Time < to, labour lines left out, priced here.
void rowGroups(const std::string& from, const std::string& to, bool report, bool later, CodeIndex& index, std::vector<PartSums>& acc)
{
    // An empty or reversed range adds nothing.
    if (!(from < to))
        return;
    // between takes in both ends and the <> drops the upper one again, leaving from <= Date_Time <
    // to.
    Stmt q("select c.P_ID, c.Zt, c.Sl, c.Dj, c.dzl, c.Cb from StockChange c "
           "where c.Date_Time between ?1 and ?2 and c.Date_Time <> ?2 and (c.wx_zt is null or c.wx_zt <> 1)",
           {from, to});
    while (q.next()) {
        const int at = index.find(q.view(0));
        if (at < 0)
            continue;
        // A null Dj, dzl or Cb reads as 0 and adds nothing, the same effect as total() skipping
        // nulls in SQL.
        const double sl = q.real(2), asl = std::fabs(sl), dj = q.real(3), dzl = q.real(4), cb = q.real(5);
        // One row is treated as a group of its own, so the rules for each kind are the same for
        // rows and for monthly totals.
        const GroupSums g{sl, asl, dj * sl, dj * asl, dj * sl * dzl, dj * asl * dzl, cb * sl, cb * asl};
        if (later)
            addLaterBare(report, q.integer(1), g, acc[std::size_t(at)]);
        else
            addPeriodBare(report, q.integer(1), g, acc[std::size_t(at)]);
    }
}

// Everything after the end day, and the period s..e.
void movementsBare(const std::string& s, const std::string& e, bool report, CodeIndex& index, std::vector<PartSums>& acc)
{
    // Each movement must be counted once. For 2024-01-10 to 2024-03-20 the later side is the
    // totals from 2024-04 on plus the rows of March after the 20th; the period is the totals of
    // 2024-02, the rows from January 10 to its end and the rows of March 1 to 20.
    const int sm = monthOf(s), em = monthOf(e);
    std::string lastMonth;
    {
        Stmt q("select max(Ym) from StockMonth");
        // max() over an empty table still returns one row, holding null; lastMonth then stays
        // empty and no later totals are read.
        if (q.next() && !q.isNull(0))
            lastMonth = q.text(0);
    }
    if (!lastMonth.empty())
        monthGroups(monthText(em + 1), lastMonth, report, true, index, acc);
    // "~" sorts after digits, "-", ":" and the space, so "2024-03-20~" lies past every time on
    // that day and "2024-03~" past every day of that month.
    rowGroups(e + "~", monthText(em) + "~", report, true, index, acc);
    // Within a single month the rows alone are read, even when the period covers the whole month.
    if (sm == em) {
        rowGroups(s, e + "~", report, false, index, acc);
        return;
    }
    // A start on the 1st lets the first month come from its totals; any other start needs that
    // month's rows from the start day on.
    const bool fromFirstDay = s.size() == 10 && s.compare(7, 3, "-01") == 0;
    // With neighbouring months and a start after the 1st, the first month asked for lies past the
    // last, and monthGroups returns at once.
    monthGroups(monthText(fromFirstDay ? sm : sm + 1), monthText(em - 1), report, false, index, acc);
    if (!fromFirstDay)
        rowGroups(s, monthText(sm) + "~", report, false, index, acc);
    // The end month is read by rows even when e is its last day. "2024-03" sorts before
    // "2024-03-01", so its first day is included.
    rowGroups(monthText(em), e + "~", report, false, index, acc);
}

struct MovementRow {
    std::string id;
    Text name, unit;
    std::string type;
    // Places 0 and 1 hold the opening quantity and value, 2 to 11 the receipts with their totals,
    // 12 to 21 the issues with theirs, 22 and 23 the closing pair. The checks read these 24.
    std::array<long long, 26> figures;
};

// The period figures of a row: receipts and issues, then their totals.
void periodFigures(const std::array<double, FieldCount>& f, std::array<long long, 26>& out)
{
    // Fills places 2 to 21; the opening and closing pairs are left to the caller, since the
    // summary and the report work them differently.
    int i = 2;
    for (int k : {Cgsl, Cgje, Xtsl, Xtje, Bysl, Byje, Drsl, Drje})
        out[std::size_t(i++)] = units(f[std::size_t(k)]);
    // The totals are added as doubles and rounded once, so they can differ in the last digit from
    // the sum of the rounded columns.
    out[10] = units(f[Cgsl] + f[Xtsl] + f[Bysl] + f[Drsl]), out[11] = units(f[Cgje] + f[Xtje] + f[Byje] + f[Drje]);
    i = 12;
    for (int k : {Xssl, Xsje, Ctsl, Ctje, Bssl, Bsje, Dcsl, Dcje})
        out[std::size_t(i++)] = units(f[std::size_t(k)]);
    out[20] = units(f[Xssl] + f[Ctsl] + f[Bssl] + f[Dcsl]), out[21] = units(f[Xsje] + f[Ctje] + f[Bsje] + f[Dcje]);
}

// The stock per part, summed in SQL, in code order.
const char* const kStockPerPart =
    "select P_ID, total(Part_SL), total(Part_SL*Part_CB) from Stock where P_ID is not null and P_ID <> '' group by P_ID";

std::vector<MovementRow> summaryBare(const std::string& s, const std::string& e)
{
    // Lists each catalogue row as stored, also parts with neither stock nor movements.
    std::vector<MovementRow> rows;
    rows.reserve(catalogueSize());
    CodeIndex index;
    {
        SharedTexts names, unitNames;
        Stmt q("select c.P_ID, c.P_Name, c.P_Unit from PartBasic c");
        while (q.next()) {
            index.add(q.view(0), int(rows.size()));
            rows.push_back({q.text(0), names(q, 1), unitNames(q, 2), {}, {}});
        }
    }
    // Parallel to rows: the index's positions are valid in both, so the whole catalogue must be
    // read before this is sized.
    std::vector<PartSums> acc(rows.size());
    {
        Stmt q(kStockPerPart);
        while (q.next()) {
            const int at = index.find(q.view(0));
            if (at >= 0)
                acc[std::size_t(at)].hasStock = true, acc[std::size_t(at)].qty = q.real(1), acc[std::size_t(at)].amount = q.real(2);
        }
    }
    movementsBare(s, e, false, index, acc);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const PartSums& a = acc[i];
        const auto& f = a.f;
        // The closing stock is worked back from today's: 10 now, with 4 received and 1 issued
        // since, gives 10 - 4 + 1 = 7. A part without stock rows keeps 0, and the stock value
        // counts as 0 when the quantity rounds to zero.
        double qmsl = 0, qmje = 0;
        if (a.hasStock)
            qmsl = a.qty - f[Rsl] + f[Csl], qmje = (units(a.qty) == 0 ? 0 : a.amount) - f[Rje] + f[Cje];
        auto& out = rows[i].figures;
        periodFigures(f, out);
        out[22] = units(qmsl), out[23] = units(qmje);
        // The opening stock goes back across the period as well: 7 at the end, with 3 issued and 5
        // received, gives 7 + 3 - 5 = 5.
        out[0] = units(qmsl + f[Xssl] + f[Ctsl] + f[Bssl] + f[Dcsl] - f[Cgsl] - f[Xtsl] - f[Bysl] - f[Drsl]);
        // ValueOut is already net of receipts, so one addition takes the closing value back to the
        // opening one.
        out[1] = units(qmje + f[ValueOut]);
    }
    return rows;
}

std::vector<MovementRow> reportBare(const std::string& s, const std::string& e)
{
    // The stock per part summed in SQL; the catalogue's rows of those parts, by code.
    CodeIndex index;
    // Follows the stock's parts, not the catalogue's, so a position here is not a position in
    // rows.
    std::vector<PartSums> acc;
    {
        Stmt q(kStockPerPart);
        while (q.next()) {
            index.add(q.view(0), int(acc.size()));
            PartSums& a = acc.emplace_back();
            a.hasStock = true, a.qty = q.real(1), a.amount = q.real(2);
        }
    }
    std::vector<MovementRow> rows;
    rows.reserve(acc.size());
    // of[i] is the place in acc of the part shown in rows[i], and keys[i] its folded code; the
    // three grow together.
    std::vector<int> of;
    std::vector<std::string> keys;
    {
        SharedTexts names, unitNames;
        // Keeps a part to one line if several catalogue rows fold to the same code; the first one
        // read is shown.
        std::vector<char> listed(acc.size(), 0);
        Stmt q("select c.P_ID, c.P_Name, c.P_Unit, c.P_Type from PartBasic c");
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
    movementsBare(s, e, true, index, acc);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const PartSums& a = acc[std::size_t(of[i])];
        const auto& f = a.f;
        auto& out = rows[i].figures;
        // Each row here has stock behind it, so there is no hasStock test, and unlike the summary
        // the value is kept when the quantity rounds to zero.
        const double qmsl = a.qty - f[Rsl] + f[Csl], qmje = a.amount - f[Rje] + f[Cje];
        periodFigures(f, out);
        out[22] = units(qmsl), out[23] = units(qmje);
        out[0] = units(qmsl - f[Cgsl] + f[Ctsl] + f[Xssl] - f[Xtsl] + f[Dcsl] - f[Drsl] + f[Bssl] - f[Bysl]);
        out[1] = units(qmje + f[ValueOut]);
    }
    // Positions are sorted instead of rows, so keys stays aligned with rows during the sort and
    // each row is moved once afterwards.
    std::vector<int> order(rows.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::stable_sort(order.begin(), order.end(), [&keys](int x, int y) { return keys[std::size_t(x)] < keys[std::size_t(y)]; });
    std::vector<MovementRow> sorted;
    sorted.reserve(rows.size());
    for (const int i : order)
        sorted.push_back(std::move(rows[std::size_t(i)]));
    return sorted;
}

// The plain computation: every later movement and every movement of the period summed.
std::size_t rawSummary(const std::string& s, const std::string& e)
{
    // Returns the rows read by all four statements together. The figures are not combined into
    // report lines or compared with the program's.
    std::size_t n = run("select P_ID,P_Name,P_Unit from PartBasic order by rowid");
    n += run("select P_ID,total(Part_SL),total(Part_SL*Part_CB) from Stock where ifnull(P_ID,'')<>'' group by P_ID");
    // The kind lists are those addLaterBare uses for the summary. A case without a match gives
    // null, which total() skips.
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
    // Built outside the loop, so the conversions from std::string are not timed.
    const inventory::TStockBD p{QString::fromStdString(gMonthFrom), QString::fromStdString(gMonthTo), {}, {}};
    for (auto _ : state)
        benchmark::DoNotOptimize(inventory::FillStockBD(copyDb(), p).size());
}
void BM_PeriodMonth_bare(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(summaryBare(gMonthFrom, gMonthTo).size());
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
// This period runs from the 1st of one month to the last day of another, so every month but the
// last can come from the monthly totals.
void BM_PeriodLong_bare(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(summaryBare(gLongFrom, gMonthTo).size());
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
        benchmark::DoNotOptimize(reportBare(gMonthFrom, gMonthTo).size());
}

// The order must be that of the places in MovementRow::figures, since the two overloads are
// compared position by position.
std::vector<Checked> movementChecked(const QList<inventory::StockBDRow>& rows)
{
    std::vector<Checked> out;
    for (const inventory::StockBDRow& r : rows)
        out.push_back({r.spid.toStdString(),
                       {units(r.qcsl), units(r.qcje), units(r.cgsl), units(r.cgje), units(r.xtsl), units(r.xtje), units(r.bysl), units(r.byje),
                        units(r.drsl), units(r.drje), units(r.rkzsl), units(r.rkzje), units(r.xssl), units(r.xsje), units(r.ctsl),
                        units(r.ctje), units(r.bssl), units(r.bsje), units(r.dcsl), units(r.dcje), units(r.ckzsl), units(r.ckzje),
                        units(r.qmsl), units(r.qmje)}});
    return out;
}
std::vector<Checked> movementChecked(const std::vector<MovementRow>& rows)
{
    std::vector<Checked> out;
    for (const MovementRow& r : rows)
        out.push_back({r.id, std::vector<long long>(r.figures.begin(), r.figures.begin() + 24)});
    return out;
}

bool periodSame()
{
    const auto params = [](const std::string& from) {
        return inventory::TStockBD{QString::fromStdString(from), QString::fromStdString(gMonthTo), {}, {}};
    };
    // The && stops at the first list that differs, so the later ones are not computed or reported
    // in that run.
    return sameRows("period movement, month", movementChecked(inventory::FillStockBD(copyDb(), params(gMonthFrom))),
                    movementChecked(summaryBare(gMonthFrom, gMonthTo)))
        && sameRows("period movement, long", movementChecked(inventory::FillStockBD(copyDb(), params(gLongFrom))),
                    movementChecked(summaryBare(gLongFrom, gMonthTo)))
        && sameRows("movement report, month", movementChecked(inventory::movementReport(copyDb(), params(gMonthFrom))),
                    movementChecked(reportBare(gMonthFrom, gMonthTo)));
}

// ---- one part's history, every date

struct HistoryRow {
    std::string id;
    long long kind;
    std::string kindText, name;
    double dj, kcsl, cb;
    std::string dateTime, operatorName, warehouse, counterpart, handler, settlement, remark;
    // Plain amounts, not 0.0001 units; historySame converts them for the comparison.
    double dzl, zje, rsl, csl;
};

// The part's movement rows in entry order, its name read once, the amounts worked here.
std::vector<HistoryRow> historyBare(const std::string& part, const std::string& from, const std::string& to)
{
    std::string name;
    {
        Stmt n("select P_Name from PartBasic where P_ID = ?1", {part});
        // A part on no catalogue row has no history, whatever movements carry its code.
        if (!n.next())
            return {};
        name = n.text(0);
    }
    std::vector<HistoryRow> rows;
    // The upper bound is exclusive, so callers put "~" after the last day to take in all its
    // times.
    Stmt q("select id, Zt, Ztsm, Dj, KC_sl, Cb, Date_Time, U_Name, W_Name, DW_Name, Personnel_Name, Settlement, bz, dzl, Sl "
           "from StockChange where P_ID = ?1 and Date_Time >= ?2 and Date_Time < ?3 and (wx_zt is null or wx_zt <> 1) order by Auto_ID",
           {part, from, to});
    while (q.next()) {
        const long long kind = q.integer(1);
        const double qty = std::fabs(q.real(14)), dj = q.real(3), dzl = q.real(13);
        // A kind in neither list leaves both quantity columns at 0, but its row is still listed
        // with its amount.
        const bool in = kind == 1 || kind == 2 || kind == 5 || kind == 8 || kind == 10;
        const bool out = kind == 3 || kind == 4 || kind == 6 || kind == 7 || kind == 9 || kind == 11;
        // The amount is rounded to four decimals: 2.5 * 3 * 0.9 gives 6.75.
        rows.push_back({q.text(0), kind, q.text(2), name, dj, q.real(4), q.real(5), q.text(6), q.text(7), q.text(8), q.text(9), q.text(10),
                        q.text(11), q.text(12), dzl, std::round(dj * qty * dzl * 10000) / 10000, in ? qty : 0, out ? qty : 0});
    }
    return rows;
}

// The same span that the twin's calls give as text, so both sides cover the same movements; change
// them together.
inventory::PartMovementFilter historyFilter()
{
    inventory::PartMovementFilter f;
    f.partId = QString::fromStdString(gPart);
    f.from = QDate(1990, 1, 1);
    f.to = QDate(2099, 12, 31);
    return f;
}

// Loaded into the grid's rows as the history window loads them (nothing kept between runs).
void BM_PartHistory(benchmark::State& state)
{
    const inventory::PartMovementFilter f = historyFilter();
    grid::RowsModel rows;
    for (auto _ : state) {
        // Must run inside the loop, or a later run could be answered from rows kept by the one
        // before.
        grid::forgetKeptRows();
        const reports::SearchQuery q = inventory::partMovements(f);
        rows.loadRows(copyDb(), db::RowsQuery(q.sql, q.args));
        benchmark::DoNotOptimize(rows.rowCount());
    }
    // Shown beside the time, taken from the last load after timing has ended.
    state.counters["rows"] = double(rows.rowCount());
}
void BM_PartHistory_bare(benchmark::State& state)
{
    std::size_t n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(n = historyBare(gPart, "1990-01-01", "2099-12-31~").size());
    state.counters["rows"] = double(n);
}

bool historySame()
{
    std::vector<Checked> program, twin;
    const reports::SearchQuery q = inventory::partMovements(historyFilter());
    QSqlQuery r = db::exec(copyDb(), q.sql, q.args);
    // Read by position in partMovements' select list: 0 and 8 make the key, 16 to 18 the amount,
    // the quantity in and the quantity out. A change to that list has to be followed here.
    while (r.next())
        program.push_back({r.value(0).toString().toStdString() + ' ' + r.value(8).toString().toStdString(),
                           {units(money::Fixed4::fromVariant(r.value(16))), units(money::Fixed4::fromVariant(r.value(17))),
                            units(money::Fixed4::fromVariant(r.value(18)))}});
    for (const HistoryRow& h : historyBare(gPart, "1990-01-01", "2099-12-31~"))
        twin.push_back({h.id + ' ' + h.dateTime, {units(h.zje), units(h.rsl), units(h.csl)}});
    return sameRows("part history", program, twin);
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

struct WarehouseSum {
    std::string name;
    // The quantity, its value at each stock row's own cost, and its value at the part's retail
    // price.
    double zsl, zcb, zje;
};

// Per warehouse: the retail prices by part first, then the warehouses' stock rows as stored,
// summed by warehouse name as the database compares names, in the order each first appears.
std::vector<WarehouseSum> distributionBare(const std::vector<std::string>& warehouses)
{
    CodeIndex parts;
    std::vector<double> prices;
    {
        Stmt p("select c.P_ID, c.P_RetailPrice from PartBasic c");
        // add() returns the offered position only for a new code, so a repeated code adds no price
        // and prices stays aligned with the index.
        while (p.next())
            if (parts.add(p.view(0), int(prices.size())) == int(prices.size()))
                prices.push_back(p.real(1));
    }
    std::string sql = "select k.W_Name, k.P_ID, k.Part_SL, k.Part_CB, k.rowid from Stock k where k.W_Name in (";
    // Numbered placeholders to match Stmt's binding: two warehouses give "in (?1,?2)".
    for (std::size_t i = 0; i < warehouses.size(); ++i)
        sql += (i ? ",?" : "?") + std::to_string(i + 1);
    sql += ")";
    struct Sum {
        WarehouseSum w;
        // The least rowid among the warehouse's counted rows, which decides its place in the list.
        long long first;
    };
    std::vector<Sum> sums;
    std::unordered_map<std::string, std::size_t> at;
    Stmt q(sql, warehouses);
    while (q.next()) {
        // Tested before the warehouse is looked up, so stock of an unlisted part neither opens a
        // warehouse nor affects its place.
        const int part = parts.find(q.view(1));
        if (part < 0)
            continue;
        const auto [it, added] = at.try_emplace(fold(q.view(0)), sums.size());
        if (added)
            sums.push_back({{q.text(0), 0, 0, 0}, q.integer(4)});
        Sum& x = sums[it->second];
        const double sl = q.real(2);
        x.w.zsl += sl, x.w.zcb += sl * q.real(3), x.w.zje += sl * prices[std::size_t(part)];
        // Rows may arrive in the order of an index rather than by rowid, so the least one has to
        // be tracked.
        x.first = std::min(x.first, q.integer(4));
    }
    std::sort(sums.begin(), sums.end(), [](const Sum& a, const Sum& b) { return a.first < b.first; });
    std::vector<WarehouseSum> out;
    for (const Sum& x : sums)
        out.push_back(x.w);
    return out;
}

void BM_Distribution(benchmark::State& state)
{
    // Read before the loop, so fetching the names is not part of the timing.
    const QStringList w = allWarehouses();
    for (auto _ : state)
        benchmark::DoNotOptimize(inventory::warehouseTotals(copyDb(), {}, w).size());
}
void BM_Distribution_bare(benchmark::State& state)
{
    std::vector<std::string> warehouses;
    for (const QString& w : allWarehouses())
        warehouses.push_back(w.toStdString());
    for (auto _ : state)
        benchmark::DoNotOptimize(distributionBare(warehouses).size());
}

bool distributionSame()
{
    std::vector<Checked> program, twin;
    std::vector<std::string> warehouses;
    for (const QString& w : allWarehouses())
        warehouses.push_back(w.toStdString());
    // Each side shows one of the spellings its stock rows may use, so the names are folded before
    // they are compared.
    for (const inventory::WarehouseTotal& t : inventory::warehouseTotals(copyDb(), {}, allWarehouses()))
        program.push_back({fold(t.w_name.toStdString()), {units(t.zsl), units(t.zcb), units(t.zje)}});
    for (const WarehouseSum& w : distributionBare(warehouses))
        twin.push_back({fold(w.name), {units(w.zsl), units(w.zcb), units(w.zje)}});
    return sameRows("distribution", program, twin);
}

// Each twin's rows are the program's (checked once, before the cases run).
bool twinsListTheSame()
{
    // Stops at the first check that fails, which has already printed what differs.
    return stockTabSame() && pivotSame() && periodSame() && historySame() && distributionSame();
}

} // namespace

// These lines register the cases before main starts; nothing runs, and no connection opens, until
// main calls RunSpecifiedBenchmarks.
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
    // Has to exist before copyDb() is first called, because Qt loads its SQL drivers as plugins
    // through the application object.
    QCoreApplication app(argc, argv);
    if (benchset::setPath().isEmpty()) {
        std::fputs("DREVOLA_BENCH_SET is not set\n", stderr);
        return 2;
    }
    // The directory and the copy in it are removed when dir goes out of scope at the end of main,
    // so dir must outlive every use of gCopy.
    QTemporaryDir dir(qEnvironmentVariable("DREVOLA_BENCH_TMP", QDir::tempPath()) + QStringLiteral("/stock-reports-XXXXXX"));
    gCopy = dir.filePath(QStringLiteral("set.db"));
    {
        // A consistent snapshot through a read-only handle, never a raw copy of a live file.
        char* sql = sqlite3_mprintf("vacuum into %Q", gCopy.toUtf8().constData());
        const int rc = sqlite3_exec(benchset::bareDb(), sql, nullptr, nullptr, nullptr);
        // %Q has quoted the path inside this text, which SQLite allocated; it is freed before the
        // result is tested, so both ways out release it.
        sqlite3_free(sql);
        if (rc != SQLITE_OK) {
            std::fprintf(stderr, "cannot copy the set: %s\n", sqlite3_errmsg(benchset::bareDb()));
            return 1;
        }
    }
    QElapsedTimer t;
    t.start();
    // The first use of copyDb(). It must come before the twins read, since they depend on
    // StockMonth and its index.
    const int steps = upgrade::runPending(copyDb());
    std::fprintf(stderr, "schema steps run on the copy: %d (%lld ms)\n", steps, (long long)t.elapsed());
    const QDate last = QDate::fromString(
        db::scalar(copyDb(), QStringLiteral("select max(substr(Date_Time,1,10)) from StockChange")).toString(), Qt::ISODate);
    const QDate first = QDate::fromString(
        db::scalar(copyDb(), QStringLiteral("select min(substr(Date_Time,1,10)) from StockChange")).toString(), Qt::ISODate);
    // The month before that of the last movement, so that later movements normally exist to be
    // worked back: a last day of 2024-03-15 gives 2024-02-01 to 2024-02-29.
    const QDate month = QDate(last.year(), last.month(), 1).addMonths(-1);
    gMonthFrom = month.toString(Qt::ISODate).toStdString();
    gMonthTo = month.addMonths(1).addDays(-1).toString(Qt::ISODate).toStdString();
    // The first month may begin partway, so the long period starts with the next: a first movement
    // on 2020-05-20 gives 2020-06-01.
    gLongFrom = QDate(first.year(), first.month(), 1).addMonths(1).toString(Qt::ISODate).toStdString();
    // The catalogue's part whose history shows the most rows (labour items, on no catalogue row, show none).
    gPart = db::scalar(copyDb(), QStringLiteral("select s.P_ID from StockChange s join PartBasic p on p.P_ID=s.P_ID "
                                                "where ifnull(s.wx_zt,0)<>1 group by s.P_ID order by count(*) desc limit 1"))
                .toString()
                .toStdString();
    // Sent to stderr, apart from the results the benchmark library writes to stdout.
    std::fprintf(stderr, "month %s..%s, long %s..%s, part %s\n", gMonthFrom.c_str(), gMonthTo.c_str(), gLongFrom.c_str(),
                 gMonthTo.c_str(), gPart.c_str());
    // Times of twins that list other rows would compare different work, so a difference ends the
    // run before anything is timed.
    if (!twinsListTheSame())
        return 1;
    // The library's own flags, such as a filter on case names, are read only here, so all the
    // checks run whichever cases are chosen.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
