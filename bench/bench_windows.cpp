// The windows an operator opens on a large set (DREVOLA_BENCH_SET: "drevola-sample new FILE
// --parts 100000 --customers 20000 --suppliers 500", then 200,000 documents posted), each
// queried as the window does on opening and loaded into the grid's model: the parts catalogue,
// the purchase query over all dates, the customer accounts with one document's lines, the
// reminders shown at login, and a customer's line history (BM_XFirst: the window opened for the
// first time in a running program; BM_XCold: the first open in a program just started, on
// memory the system has to hand out afresh; BM_X: opened again on unchanged data). Each BM_X
// has a BM_X_bare twin reading the same rows with statements of its own through the sqlite3 C
// API into a plain vector (checked to read as many rows before the cases run). The set is opened
// once as the program opens it at login (lookup indexes made, statistics taken).
#include "BenchSet.h"
#include "core/Upgrade.h"
#include "customers/RemindService.h"
#include "docservices/PartSearch.h"
#include "docservices/SheetLists.h"
#include "masterdata/PartService.h"
#include "platform/Db.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/KeptRows.h"
#include "purchasing/reports/PurchaseQueries.h"
#include "sales/receipt/CustomerAccounts.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>
#include <malloc.h>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace {

using benchset::bareDb;
using benchset::projectDb;
using benchset::setPath;

struct Statement {
    QString sql;
    QVariantList args;
    db::Lookup lookup = {};
};

// A window: the program's statements, and its twin, which reads the same rows with statements of
// its own through the sqlite3 C API into plain rows and gives their number.
struct Window {
    std::vector<Statement> statements;
    std::function<std::size_t()> bare;
};

// The program's road at login, once: the set gains what it lacks.
const QSqlDatabase& openedSet()
{
    static const QSqlDatabase db = [] {
        const QSqlDatabase d = projectDb();
        // A set that cannot be brought up to date (held by another program, read-only) would be
        // timed without the indexes the program gives it: say so.
        upgrade::runPending(d, [](const QString& statement, const QString& error) {
            std::fprintf(stderr, "bringing the set up to date failed: %s\n  %s\n", qPrintable(error),
                         qPrintable(statement.simplified().left(200)));
        });
        return d;
    }();
    return db;
}

// The window's grids: each keeps its rows until a load replaces them, as a window's grid does.
using Grids = std::vector<std::unique_ptr<grid::RowsModel>>;

std::size_t loadRows(const Window& w, Grids& grids)
{
    std::size_t n = 0;
    grids.resize(w.statements.size());
    for (std::size_t i = 0; i < w.statements.size(); ++i) {
        if (!grids[i])
            grids[i] = std::make_unique<grid::RowsModel>();
        grids[i]->loadRows(openedSet(), db::RowsQuery(w.statements[i].sql, w.statements[i].args, w.statements[i].lookup));
        n += std::size_t(grids[i]->rowCount());
    }
    return n;
}

// ------------------------------------------------------------------------------ the twins

// A plain row: each value as the column's own type.
using Value = std::variant<std::monostate, qint64, double, std::string>;
using Rows = std::vector<std::vector<Value>>;

// The twin's statement on the read-only handle, its values bound as ?1, ?2, … (texts).
sqlite3_stmt* bareStatement(const char* sql, std::initializer_list<std::string> values = {})
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(bareDb(), sql, -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(bareDb()));
        std::exit(1);
    }
    int i = 0;
    for (const std::string& v : values)
        sqlite3_bind_text(st, ++i, v.c_str(), int(v.size()), SQLITE_TRANSIENT);
    return st;
}

Value valueOf(sqlite3_stmt* st, int c)
{
    switch (sqlite3_column_type(st, c)) {
    case SQLITE_INTEGER: return qint64(sqlite3_column_int64(st, c));
    case SQLITE_FLOAT: return sqlite3_column_double(st, c);
    case SQLITE_NULL: return {};
    default: return std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), size_t(sqlite3_column_bytes(st, c)));
    }
}

// Every row of st appended to rows; st finalized.
void readInto(sqlite3_stmt* st, Rows& rows)
{
    const int cols = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::vector<Value>& row = rows.emplace_back(size_t(cols));
        for (int c = 0; c < cols; ++c)
            row[size_t(c)] = valueOf(st, c);
    }
    sqlite3_finalize(st);
}

std::size_t readBare(sqlite3_stmt* st)
{
    Rows rows;
    readInto(st, rows);
    benchmark::DoNotOptimize(rows.data());
    return rows.size();
}

std::string text(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")).toStdString(); }
double round4(double v) { return std::round(v * 10000.0) / 10000.0; }

enum class Open {
    Again, // a round after the first takes the grid's kept results on unchanged data
    First, // the kept results let go before each round, the grids' rows replaced by the load as
           // in a window; the process's heap already holds the pages a load needs (one untimed
           // load first), as in a program that has been running
    Cold,  // as First, and every page the heap and SQLite hold given back before each round: a
           // load writes to memory the system hands out afresh, as in a program just started
};

// Gives back what a program just started would not hold yet: the heap's free pages, SQLite's page
// cache and its map of the file (changing the map's size maps the file anew).
void releaseMemory()
{
    malloc_trim(0);
    const QVariant handle = openedSet().driver()->handle();
    sqlite3* h = *static_cast<sqlite3* const*>(handle.constData());
    const QString size = db::scalar(openedSet(), QStringLiteral("pragma mmap_size")).toString();
    db::scalar(openedSet(), QStringLiteral("pragma mmap_size=0"));
    db::scalar(openedSet(), QStringLiteral("pragma mmap_size=%1").arg(size));
    sqlite3_db_release_memory(h);
    sqlite3_db_release_memory(bareDb());
    malloc_trim(0);
}

void run(benchmark::State& state, Window (*make)(), bool bare, Open open = Open::Again)
{
    if (!QFileInfo::exists(setPath())) {
        state.SkipWithError("DREVOLA_BENCH_SET names no account set");
        return;
    }
    openedSet();
    const Window w = make();
    Grids grids;
    std::size_t rows = 0;
    if (open != Open::Cold) {
        // Without it the process's very first load (fresh pages for every row) is timed in the
        // first repetition only, and decides how many rounds each repetition runs.
        bare ? w.bare() : loadRows(w, grids);
    }
    for (auto _ : state) {
        if (open != Open::Again) {
            state.PauseTiming();
            grid::forgetKeptRows();
            if (open == Open::Cold) {
                grids.clear();
                releaseMemory();
            }
            state.ResumeTiming();
        }
        rows = bare ? w.bare() : loadRows(w, grids);
    }
    state.counters["rows"] = double(rows);
}

template <typename Q> Statement of(const Q& q) { return {q.sql, q.args}; }

QString scalarText(const QString& sql) { return db::scalar(openedSet(), sql).toString(); }

// The busiest account customer (not the counter one) and its latest sale.
QString busyCustomer()
{
    static const QString name = scalarText(QStringLiteral(
        "select DW_Name from StockChange where Zt=4 and DW_ID<>(select C_ID from CustomerBasic where mr<>0 limit 1) "
        "group by DW_Name order by count(*) desc limit 1"));
    return name;
}

Window catalogue()
{
    const masterdata::SearchQuery q = masterdata::modelParts(masterdata::kAllModels, false);
    return {{{q.sql, q.args, q.lookup}}, [] { return readBare(bareStatement(benchset::kPartListBare.c_str())); }};
}

const QDate kAllFrom(2000, 1, 1), kAllTo(2099, 12, 31);

Window purchaseAllDates()
{
    purchasing::PurchaseQueryFilter f;
    f.from = kAllFrom;
    f.to = kAllTo;
    return {{of(purchasing::purchaseDocuments(f))}, [] {
                return readBare(bareStatement(
                    "select id,Date_Time,Provide_id,Provide_Name,W_Name,Personnel_Name,YF_je,SF_je,YH_je,round(YF_je-SF_je-YH_je,4),"
                    "Settlement,InvoiceNO,bz,dj_zt from PJ_RK where dj_zt in (1,2) and Date_Time>=?1 and Date_Time<?2 "
                    "order by Date_Time desc",
                    {text(kAllFrom), text(kAllTo) + "~"}));
            }};
}

// Every account customer's documents summed in one pass over the headers in plain C++ (what each
// owes, what it was paid ahead), then the cash its receipts gave to documents since reversed,
// which they hold as paid ahead (read from the reversed documents up), in code order; then one
// document's goods and labour lines.
std::size_t customerAccountsBare(const std::string& doc)
{
    struct Sums {
        double ys = 0, ss = 0, yh = 0, yfk = 0, owing = 0, ahead = 0, net = 0;
    };
    std::unordered_map<std::string, Sums> sums; // code and name, joined by a tab
    const auto sumsOf = [&sums](sqlite3_stmt* st) -> Sums& {
        return sums[std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), size_t(sqlite3_column_bytes(st, 0)))];
    };
    sqlite3_stmt* st = bareStatement("select C_id||char(9)||C_Name,YS_je,SS_je,YH_je,YFK_JE from PJ_CK "
                                     "where C_id in (select C_ID from CustomerBasic)");
    while (sqlite3_step(st) == SQLITE_ROW) {
        Sums& s = sumsOf(st);
        const double ys = sqlite3_column_double(st, 1), ss = sqlite3_column_double(st, 2), yh = sqlite3_column_double(st, 3),
                     yfk = sqlite3_column_double(st, 4);
        const double o = ys - ss - yh - yfk;
        s.ys += ys, s.ss += ss, s.yh += yh, s.yfk += yfk, s.net += o;
        (o > -0.00005 ? s.owing : s.ahead) += o;
    }
    sqlite3_finalize(st);
    // What the receipts hold, by the customer their journal rows carry: received and paid ahead (a
    // receipt never owes itself).
    st = bareStatement("select k.C_id||char(9)||k.C_Name,k.Fk_je from Del_pj d join KhFk k on k.FkTo_ID=d.id "
                       "where k.Fk_ID<>k.FkTo_ID and k.C_id in (select C_ID from CustomerBasic)");
    while (sqlite3_step(st) == SQLITE_ROW) {
        Sums& s = sumsOf(st);
        const double held = sqlite3_column_double(st, 1);
        s.ss += held, s.ahead -= held, s.net -= held;
    }
    sqlite3_finalize(st);
    std::vector<std::pair<std::string, Sums>> ordered(sums.begin(), sums.end());
    std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Rows rows;
    rows.reserve(ordered.size());
    for (const auto& [key, s] : ordered) {
        const auto [code, name] = benchset::splitTab(key);
        rows.push_back({code, name, round4(s.ys), round4(s.ss), round4(s.yh), round4(s.yfk), round4(s.owing), round4(-s.ahead),
                        round4(s.net + s.yfk)});
    }
    readInto(bareStatement("select s.id,s.Date_Time,s.DW_Name,s.W_Name,s.P_ID,ifnull(p.P_Name,r.R_Name),"
                           "case when s.wx_zt=0 then p.P_Unit else '' end,s.Dj,s.dzl,case when s.wx_zt=0 then abs(s.Sl) else s.Sl end,"
                           "case when s.wx_zt=0 then round(s.Dj*abs(s.Sl)*s.dzl,4) else s.ze end,s.Ztsm,s.Auto_ID,s.wx_zt "
                           "from StockChange s left join PartBasic p on s.wx_zt=0 and p.P_ID=s.P_ID "
                           "left join RepairBasic r on s.wx_zt=1 and r.R_ID=s.P_ID "
                           "where s.id=?1 and (p.P_ID is not null or r.R_ID is not null) order by s.wx_zt,s.Auto_ID",
                           {doc}),
             rows);
    benchmark::DoNotOptimize(rows.data());
    return rows.size();
}

Window customerAccounts()
{
    settle::AccountsFilter f;
    f.allAccounts = true;
    f.from = f.to = QDate::currentDate();
    const QString doc = scalarText(QStringLiteral("select id from PJ_CK where Dj_zt=1 order by Date_Time desc limit 1"));
    return {{of(receipt::customerSummary(f)), of(receipt::documentLines(doc))},
            [d = doc.toStdString()] { return customerAccountsBare(d); }};
}

// Due today: what customers owe, repair orders to hand over, vehicles' insurance and inspection;
// each read through its due-day index (whose expression the twin has to name to use it).
std::size_t remindersBare(const std::string& today)
{
    Rows rows;
    for (const char* dateColumn : {"HK_Date_Time", "JC_Date_Time"}) {
        const std::string due = std::string("substr(ifnull(") + dateColumn + ",''),1,10)=?1";
        const std::string sql =
            std::string("select id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,round(YS_je-SS_je-YH_je,4),Personnel_Name,Settlement,bz,"
                        "Dj_zt,") + dateColumn + ",CarNO,Linkman,Tel from PJ_CK where "
            + (dateColumn[0] == 'H' ? "Dj_zt in (1,4) and round(YS_je-SS_je-YH_je,4)<>0"
                                    : "Dj_zt=4 and ifnull(JC_Date_Time,'')<>''")
            + " and " + due + " order by rowid";
        readInto(bareStatement(sql.c_str(), {today}), rows);
    }
    for (const auto& [column, kind] : {std::pair{"InsuranceDate", "保险到期"}, std::pair{"CensorDate", "年审到期"}}) {
        const std::string sql = std::string("select b.C_Name,a.C_CarNO,a.CarType,?2,a.") + column
                                + ",a.bz,b.C_Tel,b.C_Linkman from C_CarBasic a join CustomerBasic b on b.C_ID=a.C_ID "
                                  "where ifnull(a." + column + ",'')<>'' and substr(ifnull(a." + column + ",''),1,10)=?1";
        readInto(bareStatement(sql.c_str(), {today, kind}), rows);
    }
    benchmark::DoNotOptimize(rows.data());
    return rows.size();
}

Window remindersAtLogin()
{
    const QDate today = QDate::fromString(scalarText(QStringLiteral("select substr(max(Date_Time),1,10) from PJ_CK")),
                                          QStringLiteral("yyyy-MM-dd"));
    return {{of(customers::repaymentReminders(customers::Due::Today, 0, today)),
             of(customers::deliveryReminders(customers::Due::Today, 0, today)),
             of(customers::vehicleReminders(customers::Due::Today, 0, today))},
            [t = text(today)] { return remindersBare(t); }};
}

// The customer's sales and its returns each read newest first along the name-and-kind index,
// merged by date and entry in plain C++.
std::size_t lineHistoryBare(const std::string& name)
{
    Rows kinds[2];
    for (int k = 0; k < 2; ++k) {
        const std::string sql = "select s.P_ID,p.P_Name,s.Date_Time,s.Dj,s.Sl,s.Dj*s.Sl*s.dzl,s.dzl,s.bz,s.DW_ID,p.P_Type,s.Auto_ID "
                                "from StockChange s join PartBasic p on p.P_ID=s.P_ID where s.DW_Name=?1 and s.Zt="
                                + std::to_string(4 + k) + " order by s.Date_Time desc,s.Auto_ID desc";
        readInto(bareStatement(sql.c_str(), {name}), kinds[k]);
    }
    Rows rows;
    rows.reserve(kinds[0].size() + kinds[1].size());
    const auto later = [](const std::vector<Value>& a, const std::vector<Value>& b) {
        const auto& da = std::get<std::string>(a[2]);
        const auto& db = std::get<std::string>(b[2]);
        return da != db ? da > db : std::get<qint64>(a[10]) > std::get<qint64>(b[10]);
    };
    std::merge(std::make_move_iterator(kinds[0].begin()), std::make_move_iterator(kinds[0].end()),
               std::make_move_iterator(kinds[1].begin()), std::make_move_iterator(kinds[1].end()), std::back_inserter(rows), later);
    benchmark::DoNotOptimize(rows.data());
    return rows.size();
}

Window lineHistory()
{
    return {{of(docservices::customerLines(busyCustomer(), {4, 5}, true))}, [n = busyCustomer().toStdString()] { return lineHistoryBare(n); }};
}

void BM_CatalogueCold(benchmark::State& s) { run(s, catalogue, false, Open::Cold); }
void BM_CatalogueCold_bare(benchmark::State& s) { run(s, catalogue, true, Open::Cold); }
void BM_CatalogueFirst(benchmark::State& s) { run(s, catalogue, false, Open::First); }
void BM_Catalogue(benchmark::State& s) { run(s, catalogue, false); }
void BM_Catalogue_bare(benchmark::State& s) { run(s, catalogue, true); }
void BM_PurchaseAllDatesCold(benchmark::State& s) { run(s, purchaseAllDates, false, Open::Cold); }
void BM_PurchaseAllDatesCold_bare(benchmark::State& s) { run(s, purchaseAllDates, true, Open::Cold); }
void BM_PurchaseAllDatesFirst(benchmark::State& s) { run(s, purchaseAllDates, false, Open::First); }
void BM_PurchaseAllDates(benchmark::State& s) { run(s, purchaseAllDates, false); }
void BM_PurchaseAllDates_bare(benchmark::State& s) { run(s, purchaseAllDates, true); }
void BM_CustomerAccountsCold(benchmark::State& s) { run(s, customerAccounts, false, Open::Cold); }
void BM_CustomerAccountsCold_bare(benchmark::State& s) { run(s, customerAccounts, true, Open::Cold); }
void BM_CustomerAccountsFirst(benchmark::State& s) { run(s, customerAccounts, false, Open::First); }
void BM_CustomerAccounts(benchmark::State& s) { run(s, customerAccounts, false); }
void BM_CustomerAccounts_bare(benchmark::State& s) { run(s, customerAccounts, true); }
void BM_RemindersAtLogin(benchmark::State& s) { run(s, remindersAtLogin, false); }
void BM_RemindersAtLogin_bare(benchmark::State& s) { run(s, remindersAtLogin, true); }
void BM_LineHistory(benchmark::State& s) { run(s, lineHistory, false); }
void BM_LineHistory_bare(benchmark::State& s) { run(s, lineHistory, true); }

BENCHMARK(BM_CatalogueCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogueCold_bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CatalogueFirst)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Catalogue)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Catalogue_bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PurchaseAllDatesCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PurchaseAllDatesCold_bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PurchaseAllDatesFirst)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PurchaseAllDates)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PurchaseAllDates_bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CustomerAccountsCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CustomerAccountsCold_bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CustomerAccountsFirst)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CustomerAccounts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CustomerAccounts_bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemindersAtLogin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemindersAtLogin_bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineHistory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineHistory_bare)->Unit(benchmark::kMillisecond);

} // namespace

// Each window's twin reads as many rows as the window (checked once, before the cases run).
static bool twinsListTheSame()
{
    for (const auto& [name, make] : {std::pair{"catalogue", &catalogue}, std::pair{"purchase query", &purchaseAllDates},
                                     std::pair{"customer accounts", &customerAccounts}, std::pair{"reminders", &remindersAtLogin},
                                     std::pair{"line history", &lineHistory}}) {
        const Window w = make();
        Grids grids;
        const std::size_t ours = loadRows(w, grids);
        const std::size_t twin = w.bare();
        if (ours != twin) {
            std::fprintf(stderr, "%s: the window reads %zu rows, its twin %zu\n", name, ours, twin);
            return false;
        }
    }
    return true;
}

// The query plans of the windows' statements and of the other lists a user action reads over
// the whole history (DREVOLA_BENCH_PLANS=1: printed instead of running the benchmarks).
static void printPlans()
{
    const QString supplier = scalarText(QStringLiteral(
        "select DW_Name from StockChange where Zt=1 group by DW_Name order by count(*) desc limit 1"));
    const QDate today = QDate::fromString(scalarText(QStringLiteral("select substr(max(Date_Time),1,10) from PJ_CK")),
                                          QStringLiteral("yyyy-MM-dd"));
    customers::SalesReminder idle;
    idle.byIdleDays = true;
    idle.idleDays = 30;
    const std::vector<std::pair<const char*, std::vector<Statement>>> all = {
        {"catalogue", catalogue().statements},
        {"purchase query, all dates", purchaseAllDates().statements},
        {"customer accounts + one document's lines", customerAccounts().statements},
        {"reminders at login (repayment, delivery, vehicle)", remindersAtLogin().statements},
        {"maintenance reminders", {of(customers::maintenanceReminders(customers::Due::Today, 0, today))}},
        {"customer sales reminder (idle 30 days)", {of(customers::salesReminders(idle, today))}},
        {"customer line history", lineHistory().statements},
        {"supplier line history", {of(docservices::supplierLines(supplier, 1))}},
        {"sheet opener: posted receipts, no date", {of(docservices::sheetListQuery(docservices::SheetTab::Receipts, {}))}},
        {"sheet opener: posted sales, no date", {of(docservices::sheetListQuery(docservices::SheetTab::Sales, {}))}},
    };
    for (const auto& [name, w] : all) {
        std::printf("== %s\n", name);
        for (const Statement& s : w) {
            QSqlQuery q = db::exec(openedSet(), QStringLiteral("explain query plan ") + s.sql, s.args);
            while (q.next())
                std::printf("   %d/%d %s\n", q.value(0).toInt(), q.value(1).toInt(), qPrintable(q.value(3).toString()));
            std::printf("   --\n");
        }
    }
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("DREVOLA_BENCH_PLANS")) {
        printPlans();
        return 0;
    }
    if (QFileInfo::exists(setPath()) && !twinsListTheSame())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
