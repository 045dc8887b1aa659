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

// A figure of /proc/self/status in MB ("VmRSS", "VmHWM", "RssAnon", "RssFile").
double statusMB(const char* field)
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

// The twins' own read-only handle on the set, its file mapped as the program maps it.
sqlite3* bare()
{
    static sqlite3* h = [] {
        sqlite3* db = nullptr;
        sqlite3_open_v2(benchset::setPath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_exec(db, "pragma mmap_size=1073741824; pragma cache_size=-65536;", nullptr, nullptr, nullptr);
        return db;
    }();
    return h;
}

QDate today() { return QDate::currentDate(); }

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

using Value = std::variant<std::monostate, qint64, double, std::string>;
using Row = std::vector<Value>;
using Rows = std::vector<Row>;

// A plain table model over rows read by hand: numbers shown with two decimals.
class BareModel : public QAbstractTableModel {
public:
    void setRows(std::vector<std::string> titles, Rows rows)
    {
        beginResetModel();
        m_titles = std::move(titles);
        m_rows = std::move(rows);
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_titles.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        const Value& v = m_rows[std::size_t(index.row())][std::size_t(index.column())];
        if (const auto* s = std::get_if<std::string>(&v))
            return QString::fromStdString(*s);
        if (const auto* d = std::get_if<double>(&v))
            return QString::number(*d, 'f', 2);
        if (const auto* i = std::get_if<qint64>(&v))
            return QString::number(*i);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o == Qt::Horizontal && role == Qt::DisplayRole)
            return QString::fromStdString(m_titles[std::size_t(section)]);
        return QAbstractTableModel::headerData(section, o, role);
    }

private:
    std::vector<std::string> m_titles;
    Rows m_rows;
};

// Every row of st (bound already), each value as its column's own type; st is reset.
Rows readRows(sqlite3_stmt* st)
{
    const int cols = sqlite3_column_count(st);
    Rows rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
        Row& row = rows.emplace_back(std::size_t(cols));
        for (int c = 0; c < cols; ++c) {
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: row[std::size_t(c)] = qint64(sqlite3_column_int64(st, c)); break;
            case SQLITE_FLOAT: row[std::size_t(c)] = sqlite3_column_double(st, c); break;
            case SQLITE_NULL: break;
            default:
                row[std::size_t(c)] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                                  std::size_t(sqlite3_column_bytes(st, c)));
            }
        }
    }
    sqlite3_reset(st);
    return rows;
}

std::vector<std::string> titlesOf(sqlite3_stmt* st)
{
    std::vector<std::string> out;
    for (int c = 0; c < sqlite3_column_count(st); ++c)
        out.emplace_back(sqlite3_column_name(st, c));
    return out;
}

sqlite3_stmt* statement(const char* sql)
{
    static std::map<std::string, sqlite3_stmt*> kept;
    sqlite3_stmt*& st = kept[sql];
    if (!st && sqlite3_prepare_v2(bare(), sql, -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n%s\n", sql, sqlite3_errmsg(bare()));
        std::exit(1);
    }
    return st;
}

struct Twin {
    std::vector<std::string> titles;
    Rows rows;
};

// The rows of sql (?1 and ?2: the widest range when it has them).
Twin rowsOf(const char* sql)
{
    sqlite3_stmt* st = statement(sql);
    if (sqlite3_bind_parameter_count(st) >= 2)
        benchset::bindRange(st, QDate(2000, 1, 1), today());
    return {titlesOf(st), readRows(st)};
}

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

// ------------------------------------------------------------------------------ the twins' reads

// Per supplier and part the purchases of the range beside the part's sales in it and its stock, in
// one statement (the twin up to the window's read in memory; kept for comparison).
Twin supplierSalesOneStatementBare()
{
    return rowsOf("select b.DW_ID,b.DW_Name,b.P_ID,p.P_Name,p.P_Unit,p.P_Type,b.jhsl,b.jhzje,ifnull(s.xssl,0),"
                  "ifnull(s.xszje,0),ifnull(s.xscb,0),ifnull(s.xszje-s.xscb,0),ifnull(k.kcsl,0),ifnull(k.kczje,0) "
                  "from (select DW_ID,DW_Name,P_ID,sum(Sl) jhsl,sum(Sl*Dj) jhzje from StockChange "
                  "where Zt in (2,3) and Date_Time>=?1 and Date_Time<?2 group by DW_ID,DW_Name,P_ID) b "
                  "join PartBasic p on p.P_ID=b.P_ID "
                  "left join (select P_ID,sum(Sl) xssl,sum(Sl*Dj) xszje,sum(Sl*Cb) xscb from StockChange "
                  "where Zt in (4,5) and Date_Time>=?1 and Date_Time<?2 group by P_ID) s on s.P_ID=b.P_ID "
                  "left join (select P_ID,sum(Part_SL) kcsl,sum(Part_SL*Part_CB) kczje from Stock group by P_ID) k "
                  "on k.P_ID=b.P_ID order by b.DW_ID,b.P_ID");
}

// A code lower-cased (ASCII), as the twins find parts by code.
std::string lower(const unsigned char* t, int n)
{
    std::string s(reinterpret_cast<const char*>(t ? t : reinterpret_cast<const unsigned char*>("")), std::size_t(n));
    for (char& c : s)
        c = (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
    return s;
}

// Column c's text, empty for NULL.
std::string text(sqlite3_stmt* st, int c)
{
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
    return t ? std::string(t, std::size_t(sqlite3_column_bytes(st, c))) : std::string();
}

// The same rows the way the window reads them: the purchase lines grouped in memory, the parts,
// the range's sales and the stock per part each read once and found by code (lower-cased).
Twin supplierSalesBare()
{
    struct Group {
        std::string pid, dwid, dwname, id, name, code;
        double sl = 0, amount = 0;
    };
    std::vector<Group> lines;
    sqlite3_stmt* st = statement("select DW_ID,DW_Name,P_ID,Sl,Sl*Dj from StockChange where Zt in (2,3) "
                                 "and Date_Time>=?1 and Date_Time<?2");
    benchset::bindRange(st, QDate(2000, 1, 1), today());
    while (sqlite3_step(st) == SQLITE_ROW)
        lines.push_back(Group{lower(sqlite3_column_text(st, 2), sqlite3_column_bytes(st, 2)),
                              lower(sqlite3_column_text(st, 0), sqlite3_column_bytes(st, 0)),
                              lower(sqlite3_column_text(st, 1), sqlite3_column_bytes(st, 1)), text(st, 0), text(st, 1),
                              text(st, 2), sqlite3_column_double(st, 3), sqlite3_column_double(st, 4)});
    sqlite3_reset(st);
    std::sort(lines.begin(), lines.end(), [](const Group& a, const Group& b) {
        return std::tie(a.dwid, a.pid, a.dwname) < std::tie(b.dwid, b.pid, b.dwname);
    });
    std::vector<Group> groups;
    for (Group& l : lines) {
        if (!groups.empty() && groups.back().dwid == l.dwid && groups.back().pid == l.pid && groups.back().dwname == l.dwname) {
            groups.back().sl += l.sl, groups.back().amount += l.amount;
            continue;
        }
        groups.push_back(std::move(l));
    }
    lines = {};
    struct Part {
        bool found = false;
        std::string name, unit, type;
        double xssl = 0, xszje = 0, xscb = 0, kcsl = 0, kczje = 0;
    };
    std::unordered_map<std::string, Part> parts;
    parts.reserve(groups.size());
    for (const Group& g : groups)
        parts.try_emplace(g.pid);
    st = statement("select P_ID,P_Name,P_Unit,P_Type from PartBasic");
    while (sqlite3_step(st) == SQLITE_ROW)
        if (auto it = parts.find(lower(sqlite3_column_text(st, 0), sqlite3_column_bytes(st, 0))); it != parts.end())
            it->second.found = true, it->second.name = text(st, 1), it->second.unit = text(st, 2),
            it->second.type = text(st, 3);
    sqlite3_reset(st);
    st = statement("select P_ID,Sl,Sl*Dj,Sl*Cb from StockChange where Zt in (4,5) and Date_Time>=?1 and Date_Time<?2");
    benchset::bindRange(st, QDate(2000, 1, 1), today());
    while (sqlite3_step(st) == SQLITE_ROW)
        if (auto it = parts.find(lower(sqlite3_column_text(st, 0), sqlite3_column_bytes(st, 0))); it != parts.end())
            it->second.xssl += sqlite3_column_double(st, 1), it->second.xszje += sqlite3_column_double(st, 2),
                it->second.xscb += sqlite3_column_double(st, 3);
    sqlite3_reset(st);
    st = statement("select P_ID,sum(Part_SL),sum(Part_SL*Part_CB) from Stock group by P_ID");
    while (sqlite3_step(st) == SQLITE_ROW)
        if (auto it = parts.find(lower(sqlite3_column_text(st, 0), sqlite3_column_bytes(st, 0))); it != parts.end())
            it->second.kcsl = sqlite3_column_double(st, 1), it->second.kczje = sqlite3_column_double(st, 2);
    sqlite3_reset(st);
    Twin t;
    t.titles = {"ghsid", "ghsmc", "spid", "spmc", "dw", "gg", "jhsl", "jhzje", "xssl", "xszje", "xscb", "xslr", "kcsl", "kczje"};
    t.rows.reserve(groups.size());
    for (const Group& g : groups) {
        const Part& p = parts[g.pid];
        if (!p.found)
            continue;
        t.rows.push_back(Row{g.id, g.name, g.code, p.name, p.unit, p.type, g.sl, g.amount, p.xssl, p.xszje, p.xscb,
                             p.xszje - p.xscb, p.kcsl, p.kczje});
    }
    return t;
}

// Per stocked part and supplier its newest purchase, unless a sale or repair sale of the part
// falls on that moment (0 days after it), in one statement (the twin up to the window's read in
// memory; kept for comparison).
Twin unsoldOneStatementBare()
{
    return rowsOf("select b.P_ID,p.P_Name,p.P_Unit,p.P_Type,k.kcsl,b.jhrq,x.xsrq,b.DW_Name,p.P_BZ "
                  "from (select P_ID,DW_Name,max(Date_Time) jhrq from StockChange where Zt=2 group by P_ID,DW_Name) b "
                  "join (select P_ID,sum(Part_SL) kcsl from Stock group by P_ID) k on k.P_ID=b.P_ID "
                  "join PartBasic p on p.P_ID=b.P_ID "
                  "left join (select P_ID,max(Date_Time) xsrq from StockChange where Zt in (4,6) group by P_ID) x "
                  "on x.P_ID=b.P_ID "
                  "where not exists (select 1 from StockChange s where s.P_ID=b.P_ID and s.Date_Time=b.jhrq "
                  "and s.Zt in (4,6)) order by b.P_ID,b.DW_Name");
}

// The same rows the way the window reads them: the stock per part, the parts, the sales and
// repair sales and the purchase lines each read once; the purchase lines grouped in memory by part
// and supplier (lower-cased), parts found by code.
Twin unsoldBare()
{
    struct Part {
        bool found = false;
        double kcsl = 0;
        std::string name, unit, type, remark, xsrq;
        std::vector<std::string> sold;
    };
    std::unordered_map<std::string, Part> parts;
    sqlite3_stmt* st = statement("select P_ID,sum(Part_SL) from Stock group by P_ID");
    while (sqlite3_step(st) == SQLITE_ROW)
        parts[lower(sqlite3_column_text(st, 0), sqlite3_column_bytes(st, 0))].kcsl = sqlite3_column_double(st, 1);
    sqlite3_reset(st);
    st = statement("select P_ID,P_Name,P_Unit,P_Type,P_BZ from PartBasic");
    while (sqlite3_step(st) == SQLITE_ROW)
        if (auto it = parts.find(lower(sqlite3_column_text(st, 0), sqlite3_column_bytes(st, 0))); it != parts.end())
            it->second.found = true, it->second.name = text(st, 1), it->second.unit = text(st, 2),
            it->second.type = text(st, 3), it->second.remark = text(st, 4);
    sqlite3_reset(st);
    st = statement("select P_ID,Date_Time from StockChange where Zt in (4,6)");
    while (sqlite3_step(st) == SQLITE_ROW)
        if (auto it = parts.find(lower(sqlite3_column_text(st, 0), sqlite3_column_bytes(st, 0))); it != parts.end()) {
            std::string when = text(st, 1);
            it->second.xsrq = std::max(it->second.xsrq, when);
            it->second.sold.push_back(std::move(when));
        }
    sqlite3_reset(st);
    for (auto& [code, p] : parts)
        std::sort(p.sold.begin(), p.sold.end());
    struct Line {
        std::string pid, supplier, code, name, when;
    };
    std::vector<Line> lines;
    st = statement("select P_ID,DW_Name,Date_Time from StockChange where Zt=2");
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::string pid = lower(sqlite3_column_text(st, 0), sqlite3_column_bytes(st, 0));
        if (auto it = parts.find(pid); it != parts.end() && it->second.found)
            lines.push_back(Line{std::move(pid), lower(sqlite3_column_text(st, 1), sqlite3_column_bytes(st, 1)), text(st, 0),
                                 text(st, 1), text(st, 2)});
    }
    sqlite3_reset(st);
    std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
        return std::tie(a.pid, a.supplier, b.when) < std::tie(b.pid, b.supplier, a.when); // the newest first
    });
    Twin t;
    t.titles = {"p_id", "p_name", "dw", "gg", "kcsl", "jhrq", "xsrq", "dwname", "bz"};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        if (i > 0 && lines[i - 1].pid == l.pid && lines[i - 1].supplier == l.supplier)
            continue;
        const Part& p = parts[l.pid];
        if (std::binary_search(p.sold.begin(), p.sold.end(), l.when))
            continue;
        t.rows.push_back(Row{l.code, p.name, p.unit, p.type, p.kcsl, l.when, p.xsrq, l.name, p.remark});
    }
    return t;
}

// The three rankings of the range's part lines (sales, returns, repair parts) as three grouped
// statements; the parts shown (the twin up to the window's one read of the lines; kept for comparison).
Twin salesRankingThreeStatementsBare()
{
    const char* kWhere = " where s.Zt in (4,5,6) and s.wx_zt=0 and s.Date_Time>=?1 and s.Date_Time<?2";
    const std::string sums = "sum(s.Sl),sum(s.Dj*s.Sl*s.dzl),sum(s.Sl*s.Cb),sum(s.Dj*s.Sl*s.dzl)-sum(s.Sl*s.Cb)";
    static const std::string parts = "select s.P_ID,p.P_Name,p.P_Unit,p.P_Type,ifnull(c.NoteName,''),"
        + sums + " from StockChange s join PartBasic p on p.P_ID=s.P_ID left join Part_Class c "
        "on c.Child_Num=p.P_Specifications" + kWhere + " group by s.P_ID";
    static const std::string customers = "select ifnull(s.DW_ID,''),ifnull(s.DW_Name,''),"
        + sums + " from StockChange s join PartBasic p on p.P_ID=s.P_ID" + kWhere + " group by 1,2";
    static const std::string handlers = "select ifnull(s.Personnel_Name,''),"
        + sums + " from StockChange s join PartBasic p on p.P_ID=s.P_ID" + kWhere + " group by 1";
    Twin t = rowsOf(parts.c_str());
    benchmark::DoNotOptimize(rowsOf(customers.c_str()).rows.size());
    benchmark::DoNotOptimize(rowsOf(handlers.c_str()).rows.size());
    return t;
}

// A part of the catalogue as the twins show it.
struct CataloguePart {
    bool found = false;
    std::string name, unit, type, note;
};

// The catalogue read once, each part's columns kept where parts holds its lower-cased code.
template <class Map>
void readCatalogue(Map& parts)
{
    sqlite3_stmt* st = statement("select p.P_ID,p.P_Name,p.P_Unit,p.P_Type,ifnull(c.NoteName,'') from PartBasic p "
                                 "left join Part_Class c on c.Child_Num=p.P_Specifications");
    while (sqlite3_step(st) == SQLITE_ROW)
        if (auto it = parts.find(lower(sqlite3_column_text(st, 0), sqlite3_column_bytes(st, 0))); it != parts.end())
            it->second.part = {true, text(st, 1), text(st, 2), text(st, 3), text(st, 4)};
    sqlite3_reset(st);
}

// The same three rankings the way the window makes them: the range's part lines read once from the
// index that holds them and totalled per part, customer and employee in memory (lower-cased keys),
// the customers' and employees' only over lines of a part on record; the catalogue read once.
Twin salesRankingBare()
{
    struct Totals {
        std::string code;
        CataloguePart part;
        double sl = 0, je = 0, cb = 0;
        bool counted = false;
    };
    struct Line {
        Totals *part, *customer, *handler;
        double sl, je, cb;
    };
    std::unordered_map<std::string, Totals> parts, customers, handlers;
    std::vector<Line> lines;
    sqlite3_stmt* st = statement("select P_ID,DW_ID,DW_Name,Personnel_Name,Sl,Dj*Sl*dzl,Sl*Cb from StockChange "
                                 "indexed by ix_StockChange_part_lines where Zt between 4 and 6 and wx_zt=0 "
                                 "and Date_Time>=?1 and Date_Time<?2");
    benchset::bindRange(st, QDate(2000, 1, 1), today());
    while (sqlite3_step(st) == SQLITE_ROW) {
        Line l{nullptr, nullptr, nullptr, sqlite3_column_double(st, 4), sqlite3_column_double(st, 5),
               sqlite3_column_double(st, 6)};
        if (sqlite3_column_type(st, 0) != SQLITE_NULL) {
            Totals& p = parts[lower(sqlite3_column_text(st, 0), sqlite3_column_bytes(st, 0))];
            if (p.code.empty())
                p.code = text(st, 0);
            p.sl += l.sl, p.je += l.je, p.cb += l.cb;
            l.part = &p;
        }
        l.customer = &customers[lower(sqlite3_column_text(st, 1), sqlite3_column_bytes(st, 1)) + '\0'
                                + lower(sqlite3_column_text(st, 2), sqlite3_column_bytes(st, 2))];
        l.handler = &handlers[lower(sqlite3_column_text(st, 3), sqlite3_column_bytes(st, 3))];
        lines.push_back(l);
    }
    sqlite3_reset(st);
    readCatalogue(parts);
    for (const Line& l : lines) {
        if (!l.part || !l.part->part.found)
            continue;
        for (Totals* t : {l.customer, l.handler})
            t->sl += l.sl, t->je += l.je, t->cb += l.cb, t->counted = true;
    }
    const auto sorted = [](std::unordered_map<std::string, Totals>& map, bool customer) {
        std::vector<std::pair<const std::string*, Totals*>> out;
        for (auto& [key, t] : map)
            if (customer ? t.counted : t.part.found)
                out.emplace_back(&key, &t);
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return *a.first < *b.first; });
        return out;
    };
    benchmark::DoNotOptimize(sorted(customers, true).size());
    benchmark::DoNotOptimize(sorted(handlers, true).size());
    Twin t;
    t.titles = {"P_ID", "P_Name", "P_Unit", "P_Type", "NoteName", "sl", "je", "cb", "lr"};
    for (const auto& [key, p] : sorted(parts, false))
        t.rows.push_back(Row{p->code, p->part.name, p->part.unit, p->part.type, p->part.note, p->sl, p->je, p->cb,
                             p->je - p->cb});
    return t;
}

// Per customer the documents' sums and what they owe; the first customer's documents read too.
Twin customerAccountsBare()
{
    Twin t = rowsOf("select c.C_id,c.C_Name,sum(c.YS_je),sum(c.SS_je),sum(c.YH_je),sum(c.YFK_JE),"
                    "sum(max(c.YS_je-c.SS_je-c.YH_je-c.YFK_JE,0)),-sum(min(c.YS_je-c.SS_je-c.YH_je-c.YFK_JE,0)),"
                    "sum(c.YS_je-c.SS_je-c.YH_je) from PJ_CK c join CustomerBasic b on b.C_ID=c.C_id "
                    "where c.Date_Time>=?1 and c.Date_Time<?2 group by c.C_id,c.C_Name order by c.C_id,c.C_Name");
    if (!t.rows.empty()) {
        sqlite3_stmt* st = statement("select id,Date_Time,sm,Personnel_Name,YS_je,SS_je,YH_je,YFK_JE,"
                                     "YS_je-SS_je-YH_je-YFK_JE,HK_Date_Time,bz,Dj_zt from PJ_CK "
                                     "where C_id=?3 and Date_Time>=?1 and Date_Time<?2 order by Date_Time desc");
        benchset::bindRange(st, QDate(2000, 1, 1), today());
        const std::string& id = std::get<std::string>(t.rows.front().front());
        sqlite3_bind_text(st, 3, id.c_str(), int(id.size()), SQLITE_TRANSIENT);
        benchmark::DoNotOptimize(readRows(st).size());
    }
    return t;
}

// Per supplier the receipts' sums; the first supplier's documents read too.
Twin supplierAccountsBare()
{
    Twin t = rowsOf("select Provide_id,Provide_Name,sum(YF_je),sum(SF_je),sum(YH_je),sum(YF_je-SF_je-YH_je-YFK_JE) "
                    "from PJ_RK where Provide_Name<>'' and Date_Time>=?1 and Date_Time<?2 "
                    "group by Provide_id,Provide_Name order by Provide_id");
    if (!t.rows.empty()) {
        sqlite3_stmt* st = statement("select id,Date_Time,Sm,Personnel_Name,YF_je,SF_je,YH_je,YF_je-SF_je-YH_je-YFK_JE,bz "
                                     "from PJ_RK where Provide_id=?3 and Date_Time>=?1 and Date_Time<?2 "
                                     "order by Date_Time desc");
        benchset::bindRange(st, QDate(2000, 1, 1), today());
        const std::string& id = std::get<std::string>(t.rows.front().front());
        sqlite3_bind_text(st, 3, id.c_str(), int(id.size()), SQLITE_TRANSIENT);
        benchmark::DoNotOptimize(readRows(st).size());
    }
    return t;
}

// Per part the receipts and returns of the range: quantities, the first kind's average price, the
// amount; by amount, largest first.
Twin purchaseSummaryBare()
{
    return rowsOf("select g.P_ID,p.P_Name,p.P_Unit,p.P_Type,ifnull(c.NoteName,''),"
                  "total(case when g.Zt=2 then g.sl end) jhsl,total(case when g.Zt=3 then g.sl end) thsl,"
                  "total(case when g.Zt=2 then g.sl else -g.sl end) zsl,"
                  "ifnull(max(case when g.Zt=2 then g.dj end),max(g.dj)) dj,"
                  "total(case when g.Zt=2 then g.dj*g.sl else -g.dj*g.sl end) zje "
                  "from (select P_ID,Zt,sum(abs(Sl)) sl,sum(Dj*abs(Sl))/nullif(sum(abs(Sl)),0) dj from StockChange "
                  "where Zt in (2,3) and Date_Time>=?1 and Date_Time<?2 group by P_ID,Zt) g "
                  "join PartBasic p on p.P_ID=g.P_ID left join Part_Class c on c.Child_Num=p.P_Specifications "
                  "group by g.P_ID order by zje desc");
}

// The repair orders of the range, newest first.
Twin repairOrdersBare()
{
    return rowsOf("select id,Date_Time,C_Name,W_Name,Personnel_Name,CarNO,CType,lcs,pj_je,wx_je,Other_je,YS_je,SS_je,"
                  "YH_je,YFK_JE,YS_je-SS_je-YH_je-YFK_JE,XS_CB,YS_je-XS_CB-YH_je,Settlement,InvoiceNO,bz from PJ_CK "
                  "where Dj_zt=4 and Date_Time>=?1 and Date_Time<?2 order by Date_Time desc,id desc");
}

// Per part the sales, returns and repair part lines of the range: sold, returned, net, cost,
// profit; by net amount, largest first: one statement (the twin up to the window's one read of the
// lines; kept for comparison).
Twin salesSummaryOneStatementBare()
{
    return rowsOf("select s.P_ID,p.P_Name,p.P_Unit,p.P_Type,ifnull(c.NoteName,''),"
                  "total(case when s.Zt<>5 then s.Sl end),total(case when s.Zt<>5 then s.Sl*s.Dj end),"
                  "-total(case when s.Zt=5 then s.Sl end),-total(case when s.Zt=5 then s.Sl*s.Dj end),"
                  "sum(s.Sl),sum(s.Sl*s.Dj) zje,sum(s.Sl*s.Cb),sum(s.Sl*s.Dj)-sum(s.Sl*s.Cb) "
                  "from StockChange s join PartBasic p on p.P_ID=s.P_ID left join Part_Class c "
                  "on c.Child_Num=p.P_Specifications where s.Zt in (4,5,6) and s.wx_zt=0 "
                  "and s.Date_Time>=?1 and s.Date_Time<?2 group by s.P_ID order by zje desc");
}

// The same rows the way the window makes them: the range's part lines read once from the index that
// holds them and totalled per part in memory (lower-cased codes), the catalogue read once.
Twin salesSummaryBare()
{
    struct Totals {
        std::string code;
        CataloguePart part;
        double xssl = 0, xsje = 0, thsl = 0, thje = 0, sl = 0, je = 0, cb = 0;
    };
    std::unordered_map<std::string, Totals> parts;
    sqlite3_stmt* st = statement("select P_ID,Zt,Sl,Sl*Dj,Sl*Cb from StockChange indexed by ix_StockChange_part_lines "
                                 "where Zt between 4 and 6 and wx_zt=0 and Date_Time>=?1 and Date_Time<?2");
    benchset::bindRange(st, QDate(2000, 1, 1), today());
    while (sqlite3_step(st) == SQLITE_ROW) {
        if (sqlite3_column_type(st, 0) == SQLITE_NULL)
            continue;
        Totals& p = parts[lower(sqlite3_column_text(st, 0), sqlite3_column_bytes(st, 0))];
        if (p.code.empty())
            p.code = text(st, 0);
        const double sl = sqlite3_column_double(st, 2), je = sqlite3_column_double(st, 3);
        if (sqlite3_column_int(st, 1) == 5)
            p.thsl -= sl, p.thje -= je;
        else
            p.xssl += sl, p.xsje += je;
        p.sl += sl, p.je += je, p.cb += sqlite3_column_double(st, 4);
    }
    sqlite3_reset(st);
    readCatalogue(parts);
    std::vector<const Totals*> shown;
    for (const auto& [key, p] : parts)
        if (p.part.found)
            shown.push_back(&p);
    std::sort(shown.begin(), shown.end(), [](const Totals* a, const Totals* b) { return a->je > b->je; });
    Twin t;
    t.titles = {"P_ID", "P_Name", "P_Unit", "P_Type", "NoteName", "xssl", "xsje", "thsl", "thje", "sl", "zje", "cb", "lr"};
    for (const Totals* p : shown)
        t.rows.push_back(Row{p->code, p->part.name, p->part.unit, p->part.type, p->part.note, p->xssl, p->xsje, p->thsl,
                             p->thje, p->sl, p->je, p->cb, p->je - p->cb});
    return t;
}

// Every part with its stock in each warehouse (quantity, cost, cost total, sale price, sale
// total) and the totals, pivoted by hand.
Twin stockDistributionBare()
{
    static std::vector<std::string> wares;
    if (wares.empty())
        wares = benchset::column(bare(), "select distinct W_Name from Stock order by W_Name");
    sqlite3_stmt* st = statement("select p.P_ID,p.P_Name,p.P_Unit,p.P_Type,p.P_RetailPrice,s.W_Name,s.Part_SL,s.Part_CB "
                                 "from PartBasic p left join Stock s on s.P_ID=p.P_ID order by p.rowid");
    Twin t;
    t.titles = {"P_ID", "P_Name", "P_Unit", "P_Type"};
    for (const std::string& w : wares)
        for (const char* f : {"sl", "cb", "cbzj", "xsj", "xszj"})
            t.titles.push_back(w + f);
    for (const char* f : {"sl", "cbzj", "xszj"})
        t.titles.push_back(f);
    const std::size_t width = t.titles.size();
    std::string last;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const auto* code = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        if (t.rows.empty() || last != code) {
            last = code;
            Row& r = t.rows.emplace_back(width);
            for (int c = 0; c < 4; ++c)
                if (const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(st, c)))
                    r[std::size_t(c)] = std::string(v);
        }
        if (sqlite3_column_type(st, 5) == SQLITE_NULL)
            continue;
        Row& r = t.rows.back();
        const std::string w = reinterpret_cast<const char*>(sqlite3_column_text(st, 5));
        const std::size_t at = 4 + 5 * std::size_t(std::lower_bound(wares.begin(), wares.end(), w) - wares.begin());
        const double sl = sqlite3_column_double(st, 6), cb = sqlite3_column_double(st, 7), xsj = sqlite3_column_double(st, 4);
        r[at] = sl, r[at + 1] = cb, r[at + 2] = sl * cb, r[at + 3] = xsj, r[at + 4] = sl * xsj;
        const std::size_t sum = width - 3;
        const auto add = [&r](std::size_t i, double v) {
            r[i] = (std::holds_alternative<double>(r[i]) ? std::get<double>(r[i]) : 0.0) + v;
        };
        add(sum, sl), add(sum + 1, sl * cb), add(sum + 2, sl * xsj);
    }
    sqlite3_reset(st);
    return t;
}

// Every document of the range with lines, one row each, its header's figures beside it (a stock
// document one row per kind with its goods value); by date, number, kind. The same rows the way
// the window reads them: the supplier and customer lines' number, date and operator from the
// index of their lines alone, each document's first line kept in memory (by its number
// lower-cased), stock documents grouped by the statement, each side's headers read once and found
// by number, the rows ordered in memory.
Twin businessHistoryBare()
{
    const auto lower = [](const unsigned char* t, int n) {
        std::string s(reinterpret_cast<const char*>(t), std::size_t(n));
        for (char& c : s)
            c = (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
        return s;
    };
    const auto text = [](sqlite3_stmt* st, int c) -> Value {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        return t ? Value(std::string(t, std::size_t(sqlite3_column_bytes(st, c)))) : Value();
    };
    struct Doc {
        int side; // 0 supplier, 1 customer, 2 stock
        qint64 line;
        std::string key, date; // number lower-cased, date
        Row row;
    };
    std::vector<Doc> docs;
    const char* lines[] = {"select id,Zt,Date_Time,U_Name,Auto_ID from StockChange where Zt between 2 and 6 and Zt in (2,3) "
                           "and Date_Time>=?1 and Date_Time<?2",
                           "select id,Zt,Date_Time,U_Name,Auto_ID from StockChange where Zt between 2 and 6 and Zt in (4,5,6) "
                           "and Date_Time>=?1 and Date_Time<?2"};
    for (int side = 0; side < 2; ++side) {
        std::unordered_map<std::string, std::size_t> at;
        sqlite3_stmt* st = statement(lines[side]);
        benchset::bindRange(st, QDate(2000, 1, 1), today());
        while (sqlite3_step(st) == SQLITE_ROW) {
            if (sqlite3_column_type(st, 0) == SQLITE_NULL)
                continue;
            std::string key = lower(sqlite3_column_text(st, 0), sqlite3_column_bytes(st, 0));
            const qint64 line = sqlite3_column_int64(st, 4);
            const auto [it, added] = at.try_emplace(key, docs.size());
            if (!added && docs[it->second].line < line)
                continue;
            Doc d{side, line, std::move(key), reinterpret_cast<const char*>(sqlite3_column_text(st, 2)),
                  Row{text(st, 0), qint64(sqlite3_column_int64(st, 1)), text(st, 2), text(st, 3)}};
            if (added)
                docs.push_back(std::move(d));
            else
                docs[it->second] = std::move(d);
        }
        sqlite3_reset(st);
    }
    sqlite3_stmt* st = statement("select id,Zt,Date_Time,U_Name,W_Name,DW_Name,Personnel_Name,Settlement,bz,total(Dj*abs(Sl)) "
                                 "from StockChange where Zt between 7 and 10 and Date_Time>=?1 and Date_Time<?2 group by id,Zt");
    benchset::bindRange(st, QDate(2000, 1, 1), today());
    while (sqlite3_step(st) == SQLITE_ROW) {
        const double v = sqlite3_column_double(st, 9);
        docs.push_back(Doc{2, 0, lower(sqlite3_column_text(st, 0), sqlite3_column_bytes(st, 0)),
                           reinterpret_cast<const char*>(sqlite3_column_text(st, 2)),
                           Row{text(st, 0), qint64(sqlite3_column_int64(st, 1)), text(st, 2), text(st, 3), text(st, 4),
                               text(st, 5), text(st, 6), text(st, 7), text(st, 8), v, v, qint64(0), qint64(0), qint64(0)}});
    }
    sqlite3_reset(st);
    // The headers read once each side, found by number.
    const char* headers[] = {"select id,W_Name,Provide_Name,Personnel_Name,Settlement,YF_je,SF_je,YH_je,YFK_JE,"
                             "YF_je-SF_je-YH_je-YFK_JE from PJ_RK",
                             "select id,W_Name,C_Name,Personnel_Name,Settlement,YS_je,SS_je,YH_je,YFK_JE,"
                             "YS_je-SS_je-YH_je-YFK_JE from PJ_CK"};
    std::vector<bool> joined(docs.size(), false);
    for (int side = 0; side < 2; ++side) {
        std::unordered_map<std::string, std::size_t> at;
        for (std::size_t i = 0; i < docs.size(); ++i)
            if (docs[i].side == side)
                at.emplace(docs[i].key, i);
        st = statement(headers[side]);
        while (sqlite3_step(st) == SQLITE_ROW) {
            if (sqlite3_column_type(st, 0) == SQLITE_NULL)
                continue;
            const auto it = at.find(lower(sqlite3_column_text(st, 0), sqlite3_column_bytes(st, 0)));
            if (it == at.end())
                continue;
            Row& r = docs[it->second].row;
            for (int c = 1; c < 5; ++c)
                r.push_back(text(st, c));
            r.push_back(std::string());
            for (int c = 5; c < 10; ++c)
                r.push_back(sqlite3_column_double(st, c));
            joined[it->second] = true;
        }
        sqlite3_reset(st);
    }
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < docs.size(); ++i)
        if (docs[i].side == 2 || joined[i])
            order.push_back(i);
    std::sort(order.begin(), order.end(), [&docs](std::size_t a, std::size_t b) {
        return std::tie(docs[a].date, docs[a].key, std::get<qint64>(docs[a].row[1])) <
               std::tie(docs[b].date, docs[b].key, std::get<qint64>(docs[b].row[1]));
    });
    Twin t;
    t.titles = {"id", "zt", "Date_Time", "U_Name", "W_Name", "DW_Name", "Personnel_Name", "Settlement", "BZ",
                "ys", "ss", "yh_je", "yfk_je", "qkje"};
    t.rows.reserve(order.size());
    for (const std::size_t i : order)
        t.rows.push_back(std::move(docs[i].row));
    return t;
}

// The same rows from one statement: the lines grouped and ordered by the database (the twin
// before the window read each document's first line from the index).
Twin businessHistoryOneStatementBare()
{
    return rowsOf(
        "with l as (select id,Zt,min(Date_Time) Date_Time,min(U_Name) U_Name,min(W_Name) W_Name,min(DW_Name) DW_Name,"
        "min(Personnel_Name) Personnel_Name,min(Settlement) Settlement,min(bz) bz,total(Dj*abs(Sl)) v from StockChange "
        "where Zt between 2 and 10 and Date_Time>=?1 and Date_Time<?2 group by id,Zt) "
        "select l.id,l.Zt,l.Date_Time,l.U_Name,h.W_Name,h.Provide_Name,h.Personnel_Name,h.Settlement,'',h.YF_je,h.SF_je,"
        "h.YH_je,h.YFK_JE,h.YF_je-h.SF_je-h.YH_je-h.YFK_JE from l join PJ_RK h on h.id=l.id where l.Zt in (2,3) "
        "union all select l.id,l.Zt,l.Date_Time,l.U_Name,h.W_Name,h.C_Name,h.Personnel_Name,h.Settlement,'',h.YS_je,h.SS_je,"
        "h.YH_je,h.YFK_JE,h.YS_je-h.SS_je-h.YH_je-h.YFK_JE from l join PJ_CK h on h.id=l.id where l.Zt in (4,5,6) "
        "union all select id,Zt,Date_Time,U_Name,W_Name,DW_Name,Personnel_Name,Settlement,bz,v,v,0,0,0 from l "
        "where Zt>=7 order by 3,1,2");
}

// Per stocked part: its stock and value now and, per kind, what came in and went out in the
// period (from the monthly totals of every month); the opening worked back.
Twin periodMovementBare()
{
    return rowsOf("select p.P_ID,p.P_Name,p.P_Unit,p.P_Type,"
                  "k.qty-total(m.sl) qc,total(case when m.Zt=2 then m.sl end),total(case when m.Zt=2 then m.djsl end),"
                  "total(case when m.Zt=5 then -m.sl end),total(case when m.Zt=5 then -m.djsl end),"
                  "total(case when m.Zt=10 then m.sl end),total(case when m.Zt=10 then m.cbsl end),"
                  "total(case when m.Zt=8 then m.sl end),total(case when m.Zt=8 then m.cbsl end),"
                  "total(case when m.Zt in (4,6) then -m.sl end),total(case when m.Zt in (4,6) then -m.djsl end),"
                  "total(case when m.Zt=3 then -m.sl end),total(case when m.Zt=3 then -m.djsl end),"
                  "total(case when m.Zt=9 then -m.sl end),total(case when m.Zt=9 then -m.cbsl end),"
                  "total(case when m.Zt=7 then -m.sl end),total(case when m.Zt=7 then -m.cbsl end),k.qty,k.amount "
                  "from (select P_ID,sum(Part_SL) qty,sum(Part_SL*Part_CB) amount from Stock group by P_ID) k "
                  "join PartBasic p on p.P_ID=k.P_ID left join StockMonth m on m.P_ID=k.P_ID "
                  "group by k.P_ID order by k.P_ID");
}

// Per customer the sales, returns and repair part lines of the range; by net amount.
Twin customerRankingBare()
{
    return rowsOf("select s.DW_ID,s.DW_Name,total(case when s.Zt<>5 then s.Sl end),total(case when s.Zt<>5 then s.Sl*s.Dj end),"
                  "-total(case when s.Zt=5 then s.Sl end),-total(case when s.Zt=5 then s.Sl*s.Dj end),sum(s.Sl),"
                  "sum(s.Sl*s.Dj) zje,sum(s.Sl*s.Cb),sum(s.Sl*s.Dj)-sum(s.Sl*s.Cb) from StockChange s "
                  "join PartBasic p on p.P_ID=s.P_ID join CustomerBasic c on c.C_ID=s.DW_ID "
                  "where s.Zt in (4,5,6) and s.wx_zt=0 and s.Date_Time>=?1 and s.Date_Time<?2 "
                  "group by s.DW_ID,s.DW_Name order by zje desc");
}

// The receipt lines of the range with their parts: the ten columns the list shows (the window
// reads no more).
Twin priceAnalysisBare()
{
    return rowsOf("select s.id,s.Date_Time,s.DW_Name,s.W_Name,s.P_ID,p.P_Name,p.P_Unit,s.Dj,s.Sl,s.Dj*s.Sl from StockChange s "
                  "join PartBasic p on p.P_ID=s.P_ID where s.Zt=2 and s.Date_Time>=?1 and s.Date_Time<?2");
}

// Per part with movements in or out or a stock row: net in, net sold (the monthly totals), stock,
// and sold over in as a ratio.
Twin slowPartsBare()
{
    return rowsOf("select p.P_ID,p.P_Name,p.P_Unit,ifnull(m.i,0),ifnull(m.o,0),ifnull(k.qty,0),"
                  "case when ifnull(m.i,0)=0 then 0 else m.o*100/m.i end "
                  "from PartBasic p left join (select P_ID,total(case when Zt<=3 then sl end) i,"
                  "total(case when Zt>=4 then sl end) o from StockMonth where Zt between 1 and 6 group by P_ID) m "
                  "on m.P_ID=p.P_ID left join (select P_ID,sum(Part_SL) qty from Stock group by P_ID) k on k.P_ID=p.P_ID "
                  "where m.P_ID is not null or k.P_ID is not null");
}

// The sales and sales returns of the range, newest first, and the first one's lines.
Twin salesQueryBare()
{
    Twin t = rowsOf("select id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,XS_CB,YS_je,SS_je,YH_je,YFK_JE,"
                    "YS_je-SS_je-YH_je-YFK_JE,Personnel_Name,Settlement,bz,Dj_zt,YS_je-XS_CB-YH_je from PJ_CK "
                    "where Dj_zt in (1,2) and Date_Time>=?1 and Date_Time<?2 order by Date_Time desc");
    if (!t.rows.empty()) {
        sqlite3_stmt* st = statement("select s.id,s.P_ID,p.P_Name,p.P_Unit,s.Dj,s.Sl,s.Dj*s.Sl from StockChange s "
                                     "join PartBasic p on p.P_ID=s.P_ID where s.id=?1");
        const std::string& id = std::get<std::string>(t.rows.front().front());
        sqlite3_bind_text(st, 1, id.c_str(), int(id.size()), SQLITE_TRANSIENT);
        benchmark::DoNotOptimize(readRows(st).size());
    }
    return t;
}

// Per employee the sales, returns and repair part lines of the range.
Twin staffSalesBare()
{
    return rowsOf("select ifnull(s.Personnel_Name,''),total(case when s.Zt<>5 then s.Sl end),"
                  "total(case when s.Zt<>5 then s.Sl*s.Dj end),-total(case when s.Zt=5 then s.Sl end),"
                  "-total(case when s.Zt=5 then s.Sl*s.Dj end),sum(s.Sl),sum(s.Sl*s.Dj) zje,sum(s.Sl*s.Cb),"
                  "sum(s.Sl*s.Dj)-sum(s.Sl*s.Cb) from StockChange s join PartBasic p on p.P_ID=s.P_ID "
                  "where s.Zt in (4,5,6) and s.wx_zt=0 and s.Date_Time>=?1 and s.Date_Time<?2 group by 1 order by zje desc");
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

// Per stocked part its stock over every warehouse, the catalogue's columns and its vehicle model
// (the least name of its category's nodes), by code.
Twin stockQueryBare()
{
    return rowsOf("select p.P_ID,p.P_Name,p.P_Unit,p.P_Type,c.NoteName,s.zsl,case when s.zsl=0 then 0 else s.zje/s.zsl end,"
                  "s.zje,p.P_RetailPrice,p.P_RetailPrice*s.zsl,p.hjwz "
                  "from (select P_ID,sum(Part_SL) zsl,sum(Part_SL*Part_CB) zje from Stock group by P_ID) s "
                  "join PartBasic p on p.P_ID=s.P_ID "
                  "left join (select Child_Num,min(NoteName) NoteName from Part_Class group by Child_Num) c "
                  "on c.Child_Num=p.P_Specifications order by s.P_ID");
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
