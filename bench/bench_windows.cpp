// The windows an operator opens on a large set (DREVOLA_BENCH_SET: "drevola-sample new FILE
// --parts 100000 --customers 20000 --suppliers 500", then 200,000 documents posted), each
// queried as the window does on opening and loaded into the grid's model: the parts catalogue,
// the purchase query over all dates, the customer accounts with one document's lines, the
// reminders shown at login, and a customer's line history (BM_XFirst: the window opened for the
// first time in a running program; BM_XCold: the first open in a program just started, on
// memory the system has to hand out afresh; BM_X: opened again on unchanged data). Each BM_X
// has a BM_X_bare twin reading the same statements through the sqlite3 C API into a plain
// vector. The set is opened once as the program opens it at login (lookup indexes made,
// statistics taken).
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

#include <cstdio>
#include <memory>
#include <malloc.h>
#include <string>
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
    QString bareSql = {}; // the twin's statement, when it differs
};

using Window = std::vector<Statement>;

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
    grids.resize(w.size());
    for (std::size_t i = 0; i < w.size(); ++i) {
        if (!grids[i])
            grids[i] = std::make_unique<grid::RowsModel>();
        grids[i]->load(openedSet(), w[i].sql, w[i].args, w[i].lookup);
        n += std::size_t(grids[i]->rowCount());
    }
    return n;
}

// A plain row: each value as the column's own type.
using Value = std::variant<std::monostate, qint64, double, std::string>;

std::size_t loadRowsBare(const Window& w)
{
    std::size_t n = 0;
    for (const Statement& s : w) {
        QString sql = s.bareSql.isEmpty() ? s.sql : s.bareSql;
        for (int i = int(s.args.size()) - 1; i >= 0; --i)
            sql.replace(QStringLiteral(":v%1").arg(i), QStringLiteral("?%1").arg(i + 1));
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(bareDb(), sql.toUtf8().constData(), -1, &st, nullptr);
        for (int i = 0; i < s.args.size(); ++i) {
            const QVariant& v = s.args.at(i);
            if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
                sqlite3_bind_int64(st, i + 1, v.toLongLong());
            else if (v.typeId() == QMetaType::Double)
                sqlite3_bind_double(st, i + 1, v.toDouble());
            else
                sqlite3_bind_text(st, i + 1, v.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
        }
        const int cols = sqlite3_column_count(st);
        std::vector<std::vector<Value>> rows;
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<Value>& row = rows.emplace_back(size_t(cols));
            for (int c = 0; c < cols; ++c) {
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_INTEGER: row[size_t(c)] = qint64(sqlite3_column_int64(st, c)); break;
                case SQLITE_FLOAT: row[size_t(c)] = sqlite3_column_double(st, c); break;
                case SQLITE_NULL: break;
                default:
                    row[size_t(c)] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                                 size_t(sqlite3_column_bytes(st, c)));
                }
            }
        }
        sqlite3_finalize(st);
        n += rows.size();
        benchmark::DoNotOptimize(rows.data());
    }
    return n;
}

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
        bare ? loadRowsBare(w) : loadRows(w, grids);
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
        rows = bare ? loadRowsBare(w) : loadRows(w, grids);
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
    return {{q.sql, q.args, q.lookup, benchset::partListJoined(q.sql)}};
}

Window purchaseAllDates()
{
    purchasing::PurchaseQueryFilter f;
    f.from = QDate(2000, 1, 1);
    f.to = QDate(2099, 12, 31);
    return {of(purchasing::purchaseDocuments(f))};
}

Window customerAccounts()
{
    settle::AccountsFilter f;
    f.allAccounts = true;
    f.from = f.to = QDate::currentDate();
    const QString doc = scalarText(QStringLiteral("select id from PJ_CK where Dj_zt=1 order by Date_Time desc limit 1"));
    return {of(receipt::customerSummary(f)), of(receipt::documentLines(doc))};
}

Window remindersAtLogin()
{
    const QDate today = QDate::fromString(scalarText(QStringLiteral("select substr(max(Date_Time),1,10) from PJ_CK")),
                                          QStringLiteral("yyyy-MM-dd"));
    return {of(customers::repaymentReminders(customers::Due::Today, 0, today)),
            of(customers::deliveryReminders(customers::Due::Today, 0, today)),
            of(customers::vehicleReminders(customers::Due::Today, 0, today))};
}

Window lineHistory() { return {of(docservices::customerLines(busyCustomer(), {4, 5}, true))}; }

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
    const std::vector<std::pair<const char*, Window>> all = {
        {"catalogue", catalogue()},
        {"purchase query, all dates", purchaseAllDates()},
        {"customer accounts + one document's lines", customerAccounts()},
        {"reminders at login (repayment, delivery, vehicle)", remindersAtLogin()},
        {"maintenance reminders", {of(customers::maintenanceReminders(customers::Due::Today, 0, today))}},
        {"customer sales reminder (idle 30 days)", {of(customers::salesReminders(idle, today))}},
        {"customer line history", lineHistory()},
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
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
