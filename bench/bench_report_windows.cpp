// The report windows an operator opens on a shop's six years (DREVOLA_BENCH_SET: made with
// "drevola-sample new FILE --parts 100000 --customers 20000 --suppliers 500", then "drevola-sample
// post FILE --documents 200000"), each opened as from the menu and queried over all dates, timed
// from "查询" to its rows shown in the window (offscreen, 1200x700). Each BM_X has a BM_X_bare
// twin: a hand-written statement through the sqlite3 C API into a plain table model shown in a
// plain table view of the same size. BM_StockQueryOpen times the stock query from its making to
// its first tab's rows shown, as it reads them when it opens.
//
// Each side loads once untimed first (first_ms: that load, on pages of the set not yet mapped and
// a heap not yet grown). Counters: rows; frozen_ms, the longest time the interface thread handled no event while the
// window loaded (a timer asks every millisecond); rss_MB, anon_MB and file_MB, the process's
// resident memory with the window open after its last load (all of it, its heap, the set's
// mapped pages); hwm_MB, the peak since the case began; closed_MB, the resident memory once the
// window is closed and the heap has given its pages back. Run a case alone (--benchmark_filter) for its peak: a peak is the process's.
// BM_CloseX: the window docked as the main window docks one, queried, then closed from its page
// and deleted, the memory read after a few seconds of events and after a second opening (see
// runClose); its twin closes a plain view over the twin's rows the same way.
// The set is opened as at login first (the indexes and statistics it lacks: use a copy).
#include "BenchSet.h"
#include "ReportTwins.h"
#include "core/DataModule.h"
#include "core/LoginState.h"
#include "core/Upgrade.h"
#include "docservices/history/HistoryWindow.h"
#include "docservices/reports/QueryWindow.h"
#include "inventory/StockQueryForms.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/KeptRows.h"
#include "platform/reportkit/DateRangeBar.h"
#include "purchasing/analysis/AnalysisForms.h"
#include "purchasing/payment/SupplierAccountsWindow.h"
#include "purchasing/reports/PurchaseSummaryForm.h"
#include "purchasing/reports/SupplierSalesForm.h"
#include "repair/posting/RepairQueryForm.h"
#include "sales/receipt/CustomerAccountsWindow.h"
#include "salesreports/PartAnalysesForms.h"
#include "salesreports/SalesQueryForm.h"
#include "salesreports/SalesRankingForm.h"
#include "salesreports/SalesRankingForms.h"
#include "salesreports/SalesSummaryForm.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QSqlDriver>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <variant>
#include <vector>

namespace {

// ------------------------------------------------------------------------------ memory

using benchset::statusMB;

// Starts the peak (VmHWM) afresh at the resident memory of now.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

void memoryCounters(benchmark::State& state)
{
    state.counters["rss_MB"] = statusMB("VmRSS");
    state.counters["anon_MB"] = statusMB("RssAnon");
    state.counters["file_MB"] = statusMB("RssFile");
    state.counters["hwm_MB"] = statusMB("VmHWM");
}

// ------------------------------------------------------------------------------ the interface thread

// The longest time between two handled events while a load runs: a timer of the interface
// thread fires every millisecond (or, interval 0, at every pass of the event loop); a gap is the
// time from one of its firings (or the start) to the next (or the end).
class Gaps {
public:
    explicit Gaps(int interval = 1)
    {
        m_timer.setInterval(interval);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_timer.start();
    }
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }
    // The longest gap in milliseconds.
    double stop()
    {
        tick();
        m_timer.stop();
        return double(m_longest) / 1e6;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// Events are handled until done() holds.
void waitUntil(const std::function<bool()>& done)
{
    while (!done())
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    QApplication::processEvents();
}

// ------------------------------------------------------------------------------ the set

QTemporaryDir& home()
{
    static QTemporaryDir dir;
    return dir;
}

TDM& dataModule()
{
    static TDM* dm = [] {
        qputenv("DREVOLA_HOME", home().path().toUtf8());
        auto* d = new TDM; // kept past QApplication's end: never destroyed
        d->connectAccountSet(benchset::setPath());
        // The program's road at login: the set gains the indexes and statistics it lacks.
        upgrade::runPending(d->ADOConnection1(), [](const QString& statement, const QString& error) {
            std::fprintf(stderr, "bringing the set up to date failed: %s\n  %s\n", qPrintable(error),
                         qPrintable(statement.simplified().left(200)));
        });
        loginState().UserName = QStringLiteral("admin");
        return d;
    }();
    return *dm;
}

// ------------------------------------------------------------------------------ ours

// A window opened as from the menu, sized and shown; query asks for every date ("所有", or the
// widest range and "查询"); shown is its grid of the rows timed.
struct Window {
    std::unique_ptr<QWidget> widget;
    std::function<void()> query;
    std::function<grid::DataGrid*()> shown;
};

bool loading(QWidget*) { return false; }

void everything(reportkit::DateRangeBar* dates, QAbstractButton* query)
{
    dates->setRange(QDate(2000, 1, 1), today());
    query->click();
}

template <class W>
std::unique_ptr<W> opened()
{
    dataModule();
    auto w = std::make_unique<W>();
    w->resize(1200, 700);
    w->show();
    QApplication::processEvents();
    return w;
}

Window supplierSales()
{
    auto w = opened<TF_p_ghsspxs>();
    auto* p = w.get();
    return {std::move(w), [p] { everything(p->dates, p->BitBtn1); }, [p] { return p->DBGridEh2; }};
}

Window unsoldParts()
{
    auto w = opened<TF_spxsfx>();
    auto* p = w.get();
    return {std::move(w), [p] { p->BitBtn1->click(); }, [p] { return p->DBGridEh1; }};
}

Window salesRanking()
{
    auto w = opened<TF_S_XSPH>();
    auto* p = w.get();
    return {std::move(w), [p] { everything(p->dates, p->BitBtn1); }, [p] { return p->DBGridEh1; }};
}

template <class W>
Window accounts()
{
    auto w = opened<W>();
    auto* p = w.get();
    return {std::move(w), [p] { p->quickPeriod(QStringLiteral("所有")); }, [p] { return p->DBGridEh1; }};
}

Window purchaseSummary()
{
    auto w = opened<TF_P_cghz>();
    auto* p = w.get();
    return {std::move(w), [p] { everything(p->dates, p->BitBtn1); }, [p] { return p->byPart.summary; }};
}

Window repairOrders()
{
    auto w = opened<TF_wx_cx>();
    auto* p = w.get();
    return {std::move(w), [p] { p->dates1->choose(QStringLiteral("所有")); }, [p] { return p->DBGridEh1; }};
}

Window salesSummary()
{
    auto w = opened<TF_s_xshz>();
    auto* p = w.get();
    return {std::move(w), [p] { everything(p->dates, p->BitBtn1); }, [p] { return p->byPart.summary; }};
}

Window stockDistribution()
{
    auto w = opened<TF_KC_Stock>();
    auto* p = w.get();
    p->PageControl1->setCurrentIndex(1);
    return {std::move(w), [p] { p->BitBtn2->click(); }, [p] { return p->DBGridEh2; }};
}

Window businessHistory()
{
    auto w = opened<TFzhcx>();
    auto* p = w.get();
    return {std::move(w), [p] { everything(p->dates, p->BitBtn1); }, [p] { return p->DBGridEh1; }};
}

Window periodMovement()
{
    auto w = opened<TF_kc_jxcbdqk>();
    auto* p = w.get();
    return {std::move(w), [p] { everything(p->dates, p->BitBtn1); }, [p] { return p->DBGridEh1; }};
}

Window customerRanking()
{
    auto w = opened<TF_s_khxfnl>();
    auto* p = w.get();
    return {std::move(w), [p] { everything(p->dates, p->BitBtn1); }, [p] { return p->byCustomer.grid; }};
}

Window priceAnalysis()
{
    auto w = opened<TF_p_jjfx>();
    auto* p = w.get();
    return {std::move(w), [p] { everything(p->dates, p->BitBtn1); }, [p] { return p->DBGridEh3; }};
}

Window slowParts()
{
    auto w = opened<TF_s_zxsptj>();
    auto* p = w.get();
    return {std::move(w), [p] { p->BitBtn1->click(); }, [p] { return p->DBGridEh1; }};
}

Window salesQuery()
{
    auto w = opened<TF_S_XS_TH>();
    auto* p = w.get();
    return {std::move(w), [p] { everything(p->dates, p->BitBtn1); }, [p] { return p->DBGridEh1; }};
}

Window staffSales()
{
    auto w = opened<TF_s_ygxsfx>();
    auto* p = w.get();
    return {std::move(w), [p] { everything(p->dates, p->BitBtn1); }, [p] { return p->DBGridEh1; }};
}

// DREVOLA_BENCH_TRACE: every statement a window runs is printed with its time and plan.
int traced(unsigned, void*, void* statement, void* nanoseconds)
{
    thread_local bool explaining = false;
    if (explaining)
        return 0;
    auto* st = static_cast<sqlite3_stmt*>(statement);
    char* sql = sqlite3_expanded_sql(st);
    std::string out = "-- " + std::to_string(double(*static_cast<sqlite3_int64*>(nanoseconds)) / 1e6) + " ms\n"
        + (sql ? sql : "?") + "\n";
    sqlite3_free(sql);
    // Its plan, on the same connection (the statement's own text, its parameters unbound).
    const char* text = sqlite3_sql(st);
    sqlite3_stmt* plan = nullptr;
    explaining = true;
    if (text && sqlite3_prepare_v2(sqlite3_db_handle(st), ("explain query plan " + std::string(text)).c_str(), -1,
                                   &plan, nullptr) == SQLITE_OK) {
        while (sqlite3_step(plan) == SQLITE_ROW)
            out += "   plan: " + std::string(reinterpret_cast<const char*>(sqlite3_column_text(plan, 3))) + "\n";
    }
    sqlite3_finalize(plan);
    explaining = false;
    std::fputs(out.c_str(), stderr);
    return 0;
}

void trace(const QSqlDatabase& db)
{
    const QVariant h = db.driver()->handle();
    sqlite3* handle = *static_cast<sqlite3* const*>(h.constData());
    sqlite3_trace_v2(handle, SQLITE_TRACE_PROFILE, &traced, nullptr);
}

// Every connection opened after it, the grid's reader threads' included, traced as well.
int traceOnOpen(sqlite3* db, char**, const void*)
{
    sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE, &traced, nullptr);
    return SQLITE_OK;
}

void traceEveryConnection()
{
    static const bool once = [] {
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&traceOnOpen));
        return true;
    }();
    (void)once;
}

void runWindow(benchmark::State& state, Window (*open)())
{
    if (!QFileInfo::exists(benchset::setPath())) {
        state.SkipWithError("DREVOLA_BENCH_SET names no account set");
        return;
    }
    dataModule();
    malloc_trim(0);
    resetPeak();
    // Before the window opens: its first read opens the reader connection that later reads reuse.
    if (qEnvironmentVariableIsSet("DREVOLA_BENCH_TRACE")) {
        trace(dataModule().ADOConnection1());
        traceEveryConnection();
    }
    Window w = open();
    Gaps gaps;
    const auto load = [&] {
        gaps.start();
        w.query();
        waitUntil([&] { return !loading(w.widget.get()); });
        return gaps.stop();
    };
    // The first load in the process, untimed: its pages of the set mapped, its heap grown.
    QElapsedTimer first;
    first.start();
    double frozen = load();
    state.counters["first_ms"] = double(first.nsecsElapsed()) / 1e6;
    for (auto _ : state) {
        state.PauseTiming();
        grid::forgetKeptRows(); // read afresh, as the twin reads
        state.ResumeTiming();
        frozen = std::max(frozen, load());
    }
    state.counters["rows"] = double(w.shown()->rowCount());
    state.counters["frozen_ms"] = frozen;
    memoryCounters(state);
    w.widget.reset();
    grid::forgetKeptRows();
    waitUntil([] { return !grid::heapReturnPending(); }); // the closed window's rows given back
    state.counters["closed_MB"] = statusMB("VmRSS");
}

// ------------------------------------------------------------------------------ the twins

class BareWindow {
public:
    BareWindow()
    {
        m_view.setModel(&m_model);
        m_view.resize(1200, 700);
        m_view.show();
        QApplication::processEvents();
    }
    std::size_t show(Twin t)
    {
        m_model.setRows(std::move(t.titles), std::move(t.rows));
        QApplication::processEvents();
        return std::size_t(m_model.rowCount());
    }

private:
    BareModel m_model;
    QTableView m_view;
};

void runTwin(benchmark::State& state, Twin (*read)())
{
    if (!QFileInfo::exists(benchset::setPath())) {
        state.SkipWithError("DREVOLA_BENCH_SET names no account set");
        return;
    }
    dataModule(); // the set as the program leaves it at login
    malloc_trim(0);
    resetPeak();
    auto w = std::make_unique<BareWindow>();
    Gaps gaps;
    std::size_t rows = 0;
    const auto load = [&] {
        gaps.start();
        rows = w->show(read());
        return gaps.stop();
    };
    QElapsedTimer first;
    first.start();
    double frozen = load();
    state.counters["first_ms"] = double(first.nsecsElapsed()) / 1e6;
    for (auto _ : state)
        frozen = std::max(frozen, load());
    state.counters["rows"] = double(rows);
    state.counters["frozen_ms"] = frozen;
    memoryCounters(state);
    w.reset();
    QApplication::processEvents();
    state.counters["closed_MB"] = statusMB("VmRSS");
}

// ------------------------------------------------------------------------------ the stock query's opening

// 库存综合查询 made as the menu makes it (a docked window, deleted when closed) at 1200x700 and
// shown: timed from its making to its first tab's rows shown. frozen_ms: the longest time the
// interface thread handled no event from the making on (a 0 ms timer: every pass of the event
// loop); close_ms: closing it (its layouts written) and its deletion.
// The window opened and shown with its first tab's rows; frozen: the longest gap meanwhile.
TF_KC_Stock* openStockQuery(double* frozen)
{
    Gaps gaps(0);
    gaps.start();
    auto* w = new TF_KC_Stock;
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->resize(1200, 700);
    w->show();
    waitUntil([w] { return w->pageRead(0) && !w->reading(); });
    *frozen = std::max(*frozen, gaps.stop());
    return w;
}

// Closed as the operator closes it, and deleted; the time it took.
double closeStockQuery(TF_KC_Stock* w)
{
    QElapsedTimer closing;
    closing.start();
    QPointer<TF_KC_Stock> alive = w;
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete alive.data(); // still there: deleted as its tab would be
    return double(closing.nsecsElapsed()) / 1e6;
}

void BM_StockQueryOpen(benchmark::State& state)
{
    if (!QFileInfo::exists(benchset::setPath())) {
        state.SkipWithError("DREVOLA_BENCH_SET names no account set");
        return;
    }
    dataModule();
    malloc_trim(0);
    resetPeak();
    // The first opening in the process, untimed; its parts checked against the twin's, in order.
    double frozen = 0, closeMs = 0;
    QElapsedTimer first;
    first.start();
    TF_KC_Stock* w = openStockQuery(&frozen);
    state.counters["first_ms"] = double(first.nsecsElapsed()) / 1e6;
    QStringList codes;
    for (int r = 0; r < w->DBGridEh1->rowCount(); ++r)
        codes << w->DBGridEh1->value(r, QStringLiteral("P_ID")).toString();
    closeMs = closeStockQuery(w);
    QStringList twinCodes;
    for (const Row& r : stockQueryBare().rows)
        twinCodes << QString::fromStdString(std::get<std::string>(r.front()));
    if (twinCodes != codes) {
        std::fprintf(stderr, "the stock query lists %d parts, its twin %d\n", int(codes.size()), int(twinCodes.size()));
        state.SkipWithError("the twin lists other parts");
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        w = openStockQuery(&frozen);
        state.PauseTiming();
        rows = w->DBGridEh1->rowCount();
        memoryCounters(state);
        closeMs = std::max(closeMs, closeStockQuery(w));
        grid::forgetKeptRows(); // read afresh, as the twin reads
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
    state.counters["frozen_ms"] = frozen;
    state.counters["close_ms"] = closeMs;
    waitUntil([] { return !grid::heapReturnPending(); });
    state.counters["closed_MB"] = statusMB("VmRSS");
}

// A plain table view of the same size made and shown, the twin's rows read by hand into its model.
void BM_StockQueryOpen_bare(benchmark::State& state)
{
    if (!QFileInfo::exists(benchset::setPath())) {
        state.SkipWithError("DREVOLA_BENCH_SET names no account set");
        return;
    }
    dataModule();
    malloc_trim(0);
    resetPeak();
    double frozen = 0;
    std::size_t rows = 0;
    const auto open = [&] {
        Gaps gaps(0);
        gaps.start();
        auto w = std::make_unique<BareWindow>();
        rows = w->show(stockQueryBare());
        frozen = std::max(frozen, gaps.stop());
        return w;
    };
    QElapsedTimer first;
    first.start();
    open().reset();
    state.counters["first_ms"] = double(first.nsecsElapsed()) / 1e6;
    QApplication::processEvents();
    for (auto _ : state) {
        auto w = open();
        state.PauseTiming();
        memoryCounters(state);
        w.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
    state.counters["frozen_ms"] = frozen;
}

BENCHMARK(BM_StockQueryOpen)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_StockQueryOpen_bare)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// ------------------------------------------------------------------------------ closing

// The heap's bytes in use and the free bytes it keeps, in MB (every arena).
std::pair<double, double> heapMB()
{
    const struct mallinfo2 m = mallinfo2();
    return {double(m.uordblks + m.hblkhd) / 1048576.0, double(m.fordblks) / 1048576.0};
}

// How long the event loop runs after a close before the memory is read (DREVOLA_BENCH_SETTLE_MS,
// 3,000 by default).
int settleMs()
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("DREVOLA_BENCH_SETTLE_MS", &ok);
    return ok && ms >= 0 ? ms : 3000;
}

// The main window's page control as the program docks a window there: a page of its own, deleted
// on close, its close event seen by the data module first, which takes the page away.
QTabWidget& pages()
{
    static QTabWidget* tabs = [] {
        auto* t = new QTabWidget; // kept past QApplication's end: never destroyed
        t->resize(1200, 760);
        t->addTab(new QWidget, QStringLiteral("功能导航窗口"));
        t->show();
        dataModule().setPageControl(t);
        QApplication::processEvents();
        return t;
    }();
    return *tabs;
}

void dock(QWidget* form)
{
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->installEventFilter(&dataModule());
    pages().setCurrentIndex(pages().addTab(form, QStringLiteral("window")));
    QApplication::processEvents();
}

// An event loop runs until done() holds, as the program's does: a window's deferred deletion
// happens there (never in processEvents outside a loop).
void loopUntil(const std::function<bool()>& done)
{
    QEventLoop loop;
    QTimer check;
    check.setInterval(1);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    check.start();
    if (!done())
        loop.exec();
}

// One round: the window opened and its rows shown (untimed), closed as from its page's close button
// and deleted (timed), then events handled for settleMs (untimed). Counters, from the rounds of a
// repetition: login_MB, the resident memory before the first window; shown_MB with the first one's
// rows shown; rss_after_close_mb after the first close and the settling; reopen_MB with the second
// one's rows shown; last_close_MB after the last close; after the first close also heap_live_MB and
// heap_free_MB (the heap's bytes in use and free, every arena) and sqlite_MB (SQLite's, its
// connections' page caches in it); stall_ms, the longest time the interface thread handled no
// event from a close to the end of its settling (a 0 ms timer: every pass of the event loop).
void runClose(benchmark::State& state, const std::function<QWidget*()>& open)
{
    if (!QFileInfo::exists(benchset::setPath())) {
        state.SkipWithError("DREVOLA_BENCH_SET names no account set");
        return;
    }
    dataModule();
    pages();
    malloc_trim(0);
    state.counters["login_MB"] = statusMB("VmRSS");
    double stall = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QPointer<QWidget> form = open();
        state.counters[round == 0 ? "shown_MB" : "reopen_MB"] = statusMB("VmRSS");
        Gaps gaps(0);
        gaps.start();
        state.ResumeTiming();
        dataModule().TabClose(pages().indexOf(form));
        loopUntil([&] { return form.isNull(); });
        state.PauseTiming();
        QElapsedTimer settling;
        settling.start();
        loopUntil([&] { return settling.elapsed() >= settleMs(); });
        stall = std::max(stall, gaps.stop());
        if (round == 0) {
            state.counters["rss_after_close_mb"] = statusMB("VmRSS");
            const auto [live, free] = heapMB();
            state.counters["heap_live_MB"] = live;
            state.counters["heap_free_MB"] = free;
            state.counters["sqlite_MB"] = double(sqlite3_memory_used()) / 1048576.0;
        }
        ++round;
        state.ResumeTiming();
    }
    state.counters["last_close_MB"] = statusMB("VmRSS");
    state.counters["stall_ms"] = stall;
}

// Ours: the window opened as from the menu, docked, queried over every date.
QWidget* openedDocked(Window (*open)())
{
    Window w = open();
    QWidget* form = w.widget.release();
    dock(form);
    w.query();
    waitUntil([&] { return !loading(form); });
    return form;
}

// The twin: a plain view over rows read by hand into a plain model it owns, docked the same way.
QWidget* bareDocked(Twin (*read)())
{
    auto* view = new QTableView;
    auto* model = new BareModel;
    model->setParent(view);
    view->setModel(model);
    dock(view);
    Twin t = read();
    model->setRows(std::move(t.titles), std::move(t.rows));
    QApplication::processEvents();
    return view;
}

#define CLOSING(Name, open, twin)                                                                        \
    void BM_Close##Name(benchmark::State& s) { runClose(s, [] { return openedDocked(open); }); }         \
    void BM_Close##Name##_bare(benchmark::State& s) { runClose(s, [] { return bareDocked(twin); }); }    \
    BENCHMARK(BM_Close##Name)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);              \
    BENCHMARK(BM_Close##Name##_bare)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

#define WINDOW(Name, open, twin)                                                                         \
    void BM_##Name(benchmark::State& s) { runWindow(s, open); }                                          \
    void BM_##Name##_bare(benchmark::State& s) { runTwin(s, twin); }                                     \
    BENCHMARK(BM_##Name)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();          \
    BENCHMARK(BM_##Name##_bare)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

WINDOW(SupplierSales, supplierSales, supplierSalesBare)
void BM_SupplierSalesOneStatement_bare(benchmark::State& s) { runTwin(s, supplierSalesOneStatementBare); }
BENCHMARK(BM_SupplierSalesOneStatement_bare)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
WINDOW(UnsoldParts, unsoldParts, unsoldBare)
void BM_UnsoldPartsOneStatement_bare(benchmark::State& s) { runTwin(s, unsoldOneStatementBare); }
BENCHMARK(BM_UnsoldPartsOneStatement_bare)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
WINDOW(SalesRanking, salesRanking, salesRankingBare)
void BM_SalesRankingThreeStatements_bare(benchmark::State& s) { runTwin(s, salesRankingThreeStatementsBare); }
BENCHMARK(BM_SalesRankingThreeStatements_bare)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
WINDOW(CustomerAccounts, accounts<TF_SK>, customerAccountsBare)
WINDOW(PurchaseSummary, purchaseSummary, purchaseSummaryBare)
WINDOW(SupplierAccounts, accounts<TF_FK>, supplierAccountsBare)
WINDOW(RepairOrders, repairOrders, repairOrdersBare)
WINDOW(SalesSummary, salesSummary, salesSummaryBare)
void BM_SalesSummaryOneStatement_bare(benchmark::State& s) { runTwin(s, salesSummaryOneStatementBare); }
BENCHMARK(BM_SalesSummaryOneStatement_bare)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
WINDOW(StockDistribution, stockDistribution, stockDistributionBare)
WINDOW(BusinessHistory, businessHistory, businessHistoryBare)
void BM_BusinessHistoryOneStatement_bare(benchmark::State& s) { runTwin(s, businessHistoryOneStatementBare); }
BENCHMARK(BM_BusinessHistoryOneStatement_bare)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
WINDOW(PeriodMovement, periodMovement, periodMovementBare)
WINDOW(CustomerRanking, customerRanking, customerRankingBare)
WINDOW(PriceAnalysis, priceAnalysis, priceAnalysisBare)
WINDOW(SlowParts, slowParts, slowPartsBare)
WINDOW(SalesQuery, salesQuery, salesQueryBare)
WINDOW(StaffSales, staffSales, staffSalesBare)
CLOSING(BusinessHistory, businessHistory, businessHistoryBare)
CLOSING(UnsoldParts, unsoldParts, unsoldBare)

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("DREVOLA_CHARTS"))
        qputenv("DREVOLA_CHARTS", DREVOLA_CHARTS_MODULE);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
