// The report windows as a clerk sees them: the program's own main window, started as the program
// starts (the same functions and hooks, the login dialog answered, the window maximized on the X
// server), each report window opened through its menu item or toolbar button, queried over all
// dates and timed to its rows on the screen: the first paint of the grid with the rows, the
// backing store flushed and the X server through with it (a round trip). Each window runs in a
// process of its own on a fresh copy of the set, as the program runs on a clerk's machine.
//
//   xvfb-run -a -s "-screen 0 1366x768x24" ./bench/bench_real_windows [options]
//
// (as root, `unshare -n sh -c 'ip link set lo up && xvfb-run ...'` keeps other copies of the
// program off the guard port). DREVOLA_BENCH_SET names the set (the 200,000-document set); it
// is read only: a copy brought up to date by a first, untimed login is copied afresh for every
// process. Options: --cases=A,B (names as below), --passes=N (3), --rounds=N (loads in a process
// after the first, 3), --offscreen (each pass also runs bench_report_windows' case on a copy, for
// its figure under the same load), --no-twins (the program's windows only), --keep (leaves the
// scratch folder), --no-wm (no openbox: by default one runs while the bench does, when it is
// installed, so that the windows are maximized),
// --variants=offscreen,a11y,noa11y (the real window again in a process of its own with one thing
// changed: the offscreen platform; the accessibility bridge on, under dbus-run-session; off; the
// heap in huge pages, glibc.malloc.hugetlb=1).
//
// Per window: open_ms, from the menu item to the window's grid drawn; first_ms, from "查询" (or
// "所有") to the rows on the screen, the first load of the process; again_ms, the median of the
// loads after it (the grid's kept rows let go first, as the offscreen bench does); stall_ms, the
// longest time the interface thread handled no event (a 1 ms timer notes each gap) while opening,
// loading and closing, each apart; close_ms, the tab's close button to the window gone;
// login_MB after the login, rss_MB with the window open, closed_MB three seconds after the tab's
// close button was clicked (closed_anon_MB, _file_MB and _shmem_MB: of it the heap's and other
// private pages, the mapped files' and the shared memory's; closed_heap_live_MB the heap's bytes
// in use, closed_sqlite_MB SQLite's; the login's likewise; return_pending, a return of the heap's
// pages still asked for then). The twin (`_bare`) reads the same rows by hand through the
// sqlite3 C API (bench_report_windows' twins) into a plain table model in a plain QTableView
// shown maximized on the same X server, timed the same way. The program is the parent; each
// measured process is this program again (--child=CASE, --child=CASE --bare, --prepare).
#include "ReportTwins.h"
#include "app/Startup.h"
#include "core/ErrorHandler.h"
#include "core/Login.h"
#include "core/MainWindow.h"
#include "core/Schema.h"
#include "docservices/history/HistoryWindow.h"
#include "docservices/reports/QueryWindow.h"
#include "inventory/StockQueryForms.h"
#include "platform/AppHome.h"
#include "platform/UiLanguage.h"
#include "platform/forms/FormKit.h"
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

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QThread>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace {

// ------------------------------------------------------------------------------ measuring

using benchset::statusMB;

QElapsedTimer& clock()
{
    static QElapsedTimer c = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return c;
}

double nowMs() { return double(clock().nsecsElapsed()) / 1e6; }

// The process's minor page faults so far (every thread's): pages the system handed out afresh.
double pageFaults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_minflt);
}

// DREVOLA_BENCH_GAPS: every gap of the interface thread over 15 ms printed with its moments.
bool gapsShown()
{
    static const bool shown = qEnvironmentVariableIsSet("DREVOLA_BENCH_GAPS");
    return shown;
}

// The longest time between two firings of a 1 ms timer of the interface thread (from start to
// the first, and from the last to stop included). Not 0 ms: a timer of 0 ms keeps the thread
// spinning, a core taken from the reader threads on a loaded machine.
class Stalls {
public:
    Stalls()
    {
        m_timer.setInterval(1);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }
    void start()
    {
        m_last = nowMs();
        m_longest = 0;
        m_timer.start();
    }
    void tick()
    {
        const double now = nowMs();
        if (now - m_last > 15 && gapsShown())
            std::fprintf(stderr, "== gap %.1f ms from %.1f to %.1f\n", now - m_last, m_last, now);
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }
    double stop()
    {
        tick();
        m_timer.stop();
        return m_longest;
    }

private:
    QTimer m_timer;
    double m_last = 0;
    double m_longest = 0;
};

// Events are handled until done() holds or timeoutMs pass; whether it holds. Objects deleted
// later go as the program's own event loop lets them go once the event that deleted them is done.
// The thread sleeps while no event comes (a timer wakes it every 5 ms to look again): a wait that
// spun would take a core from the reader threads.
bool waitUntil(const std::function<bool()>& done, double timeoutMs = 60000)
{
    const double end = nowMs() + timeoutMs;
    QTimer wake;
    wake.start(5);
    while (!done()) {
        if (nowMs() > end)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// DREVOLA_BENCH_TRACE: every statement of every connection printed with its time (from its first
// step to its end) and the moment it ended.
int traced(unsigned, void*, void* statement, void* nanoseconds)
{
    char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
    std::fprintf(stderr, "-- at %.1f: %.2f ms  %.160s\n", nowMs(), double(*static_cast<sqlite3_int64*>(nanoseconds)) / 1e6,
                 sql ? sql : "?");
    sqlite3_free(sql);
    return 0;
}

int traceOnOpen(sqlite3* db, char**, const void*)
{
    sqlite3_trace_v2(db, SQLITE_TRACE_PROFILE, &traced, nullptr);
    return SQLITE_OK;
}

void pause(double ms)
{
    const double end = nowMs() + ms;
    waitUntil([end] { return nowMs() >= end; }, ms + 1000);
}

// The X server through with every request sent so far.
void roundTrip()
{
    auto* x = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x && x->connection()) // none on the offscreen platform
        std::free(xcb_get_input_focus_reply(x->connection(), xcb_get_input_focus(x->connection()), nullptr));
}

// The rows of a view on the screen: after armed(), the first paint of its viewport once its model
// has changed (reset, laid out again, rows added, or another model set) and shows rows; then the
// backing store's flush (done before the next event) and a round trip to the X server.
class RowsDrawn : public QObject {
public:
    explicit RowsDrawn(QAbstractItemView* view) : m_view(view) { view->viewport()->installEventFilter(this); }
    // Waits for rows that come after now; anyRows: rows already there count as well.
    void arm(bool anyRows = false)
    {
        m_drawnAt = -1;
        m_arrived = anyRows;
        m_model = nullptr;
        follow();
    }
    // Marks the rows as come (a load that ended without a model signal seen, e.g. the same rows).
    void arrived() { m_arrived = true; }
    bool drawn() const { return m_drawnAt >= 0; }
    double drawnAt() const { return m_drawnAt; }
    // When the rows' paint began.
    double paintedAt() const { return m_paintedAt; }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_drawnAt < 0 && !m_pending) {
            follow();
            if (m_arrived && m_view->model() && m_view->model()->rowCount() > 0) {
                m_pending = true;
                m_paintedAt = nowMs();
                QTimer::singleShot(0, this, [this] {
                    roundTrip();
                    m_drawnAt = nowMs();
                    m_pending = false;
                });
            }
        }
        return false;
    }

private:
    void follow()
    {
        QAbstractItemModel* model = m_view->model();
        if (model == m_model)
            return;
        if (m_model)
            m_arrived = true; // another model set
        QObject::disconnect(m_connections[0]), QObject::disconnect(m_connections[1]), QObject::disconnect(m_connections[2]);
        m_model = model;
        if (!model)
            return;
        const auto come = [this] { m_arrived = true; };
        m_connections[0] = connect(model, &QAbstractItemModel::modelReset, this, come);
        m_connections[1] = connect(model, &QAbstractItemModel::layoutChanged, this, come);
        m_connections[2] = connect(model, &QAbstractItemModel::rowsInserted, this, come);
    }

    QAbstractItemView* m_view;
    QAbstractItemModel* m_model = nullptr;
    QMetaObject::Connection m_connections[3];
    bool m_arrived = false;
    bool m_pending = false;
    double m_drawnAt = -1;
    double m_paintedAt = -1;
};

double median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// ------------------------------------------------------------------------------ the windows

void everything(reportkit::DateRangeBar* dates, QAbstractButton* query)
{
    dates->setRange(QDate(2000, 1, 1), today());
    query->click();
}

template <class W>
W* as(QWidget* w)
{
    auto* p = dynamic_cast<W*>(w);
    if (!p) {
        std::fprintf(stderr, "the window opened is no %s\n", typeid(W).name());
        std::exit(2);
    }
    return p;
}

struct Case {
    const char* name;   // as bench_report_windows names its case (BM_<name>)
    const char* opener; // the objectName of the menu item (an action) or toolbar button
    // Before the query, once the window is drawn (a tab chosen); may be empty.
    std::function<void(QWidget*)> prepare;
    // Asks for every date; empty: the window's rows come as it opens (timed by open_ms only).
    std::function<void(QWidget*)> query;
    std::function<grid::DataGrid*(QWidget*)> grid;
    Twin (*twin)();
};

template <class W>
Case dated(const char* name, const char* opener, grid::DataGrid* W::*grid, Twin (*twin)())
{
    return {name, opener, {},
            [](QWidget* w) {
                W* p = as<W>(w);
                everything(p->dates, p->BitBtn1);
            },
            [grid](QWidget* w) { return as<W>(w)->*grid; }, twin};
}

template <class W>
Case clicked(const char* name, const char* opener, QPushButton* W::*button, grid::DataGrid* W::*grid, Twin (*twin)())
{
    return {name, opener, {}, [button](QWidget* w) { (as<W>(w)->*button)->click(); },
            [grid](QWidget* w) { return as<W>(w)->*grid; }, twin};
}

template <class W>
Case accounts(const char* name, const char* opener, Twin (*twin)())
{
    return {name, opener, {}, [](QWidget* w) { as<W>(w)->quickPeriod(QStringLiteral("所有")); },
            [](QWidget* w) { return as<W>(w)->DBGridEh1; }, twin};
}

const std::vector<Case>& cases()
{
    static const std::vector<Case> all = {
        dated<TF_p_ghsspxs>("SupplierSales", "p_ghsspxs", &TF_p_ghsspxs::DBGridEh2, supplierSalesBare),
        clicked<TF_spxsfx>("UnsoldParts", "spxsfx", &TF_spxsfx::BitBtn1, &TF_spxsfx::DBGridEh1, unsoldBare),
        dated<TF_S_XSPH>("SalesRanking", "AdvShapeButton5", &TF_S_XSPH::DBGridEh1, salesRankingBare),
        accounts<TF_SK>("CustomerAccounts", "N28", customerAccountsBare),
        {"PurchaseSummary", "P_cghz", {},
         [](QWidget* w) {
             auto* p = as<TF_P_cghz>(w);
             everything(p->dates, p->BitBtn1);
         },
         [](QWidget* w) { return as<TF_P_cghz>(w)->byPart.summary; }, purchaseSummaryBare},
        accounts<TF_FK>("SupplierAccounts", "N23", supplierAccountsBare),
        {"RepairOrders", "N41", {}, [](QWidget* w) { as<TF_wx_cx>(w)->dates1->choose(QStringLiteral("所有")); },
         [](QWidget* w) { return as<TF_wx_cx>(w)->DBGridEh1; }, repairOrdersBare},
        {"SalesSummary", "s_xshz", {},
         [](QWidget* w) {
             auto* p = as<TF_s_xshz>(w);
             everything(p->dates, p->BitBtn1);
         },
         [](QWidget* w) { return as<TF_s_xshz>(w)->byPart.summary; }, salesSummaryBare},
        {"StockDistribution", "N36", [](QWidget* w) { as<TF_KC_Stock>(w)->PageControl1->setCurrentIndex(1); },
         [](QWidget* w) { as<TF_KC_Stock>(w)->BitBtn2->click(); }, [](QWidget* w) { return as<TF_KC_Stock>(w)->DBGridEh2; },
         stockDistributionBare},
        dated<TFzhcx>("BusinessHistory", "N50", &TFzhcx::DBGridEh1, businessHistoryBare),
        dated<TF_kc_jxcbdqk>("PeriodMovement", "kc_jxcbdqk", &TF_kc_jxcbdqk::DBGridEh1, periodMovementBare),
        {"CustomerRanking", "s_khxfnl", {},
         [](QWidget* w) {
             auto* p = as<TF_s_khxfnl>(w);
             everything(p->dates, p->BitBtn1);
         },
         [](QWidget* w) { return as<TF_s_khxfnl>(w)->byCustomer.grid; }, customerRankingBare},
        dated<TF_p_jjfx>("PriceAnalysis", "p_jjfx", &TF_p_jjfx::DBGridEh3, priceAnalysisBare),
        clicked<TF_s_zxsptj>("SlowParts", "s_zxsptj", &TF_s_zxsptj::BitBtn1, &TF_s_zxsptj::DBGridEh1, slowPartsBare),
        dated<TF_S_XS_TH>("SalesQuery", "N27", &TF_S_XS_TH::DBGridEh1, salesQueryBare),
        dated<TF_s_ygxsfx>("StaffSales", "s_ygxsfx", &TF_s_ygxsfx::DBGridEh1, staffSalesBare),
        // The stock query's opening: its first tab's rows come as it opens.
        {"StockQueryOpen", "N36", {}, {}, [](QWidget* w) { return as<TF_KC_Stock>(w)->DBGridEh1; }, stockQueryBare},
    };
    return all;
}

const Case* findCase(const QString& name)
{
    for (const Case& c : cases())
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

// ------------------------------------------------------------------------------ the clerk

// Answers what the program asks at start as a clerk does: the login dialog with the first
// operator (admin) and the password of DREVOLA_BENCH_PASSWORD (empty by default), "登录"
// clicked; any other modal dialog (the reminders shown after login) closed.
class Clerk : public QObject {
public:
    Clerk()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { look(); });
        m_timer.start(20);
    }
    int dialogsClosed() const { return m_closed; }
    bool loggedIn() const { return m_loggedIn; }

private:
    void look()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == m_handled)
            return;
        m_handled = modal;
        if (auto* login = qobject_cast<TF_Login*>(modal)) {
            if (m_loggedIn) {
                login->AdvShapeButton2->click(); // a second ask: the password was refused
                return;
            }
            const int admin = login->AdvComboBox1->findText(QStringLiteral("admin"));
            login->AdvComboBox1->setCurrentIndex(admin >= 0 ? admin : 0);
            login->AdvEdit1->setText(qEnvironmentVariable("DREVOLA_BENCH_PASSWORD"));
            login->AdvShapeButton1->click();
            m_loggedIn = true;
            return;
        }
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            std::fprintf(stderr, "closing \"%s\"\n", qPrintable(dialog->windowTitle()));
            QTimer::singleShot(200, dialog, &QDialog::reject); // once it is drawn
            ++m_closed;
        }
    }

    QTimer m_timer;
    QPointer<QWidget> m_handled;
    int m_closed = 0;
    bool m_loggedIn = false;
};

// ------------------------------------------------------------------------------ a child

struct Figures {
    std::map<std::string, double> values;
    std::vector<double> again;
    void print(const char* kind, const char* name) const
    {
        std::printf("RESULT %s %s", kind, name);
        for (const auto& [k, v] : values)
            std::printf(" %s=%.1f", k.c_str(), v);
        std::printf(" again_ms=");
        for (std::size_t i = 0; i < again.size(); ++i)
            std::printf("%s%.1f", i ? "," : "", again[i]);
        std::printf("\n");
        std::fflush(stdout);
    }
};

// As the program starts: the same steps as its main, the clerk answering the login.
struct Program {
    startup::Beside fontConfig{startup::readFontConfig};
    std::unique_ptr<Application> app;
    std::unique_ptr<startup::Beside> sessionBus;
    std::unique_ptr<TForm1> form;
    int exitCode = 0;

    Program(int& argc, char** argv)
    {
        if (qEnvironmentVariableIsSet("DREVOLA_BENCH_TRACE"))
            sqlite3_auto_extension(reinterpret_cast<void (*)()>(&traceOnOpen));
        uilang::chineseSystemLocale();
        app = std::make_unique<Application>(argc, argv);
        QApplication::setApplicationName(QStringLiteral("drevola"));
        uilang::useChinese();
        formkit::keepTitlesWhole();
        sessionBus = std::make_unique<startup::Beside>(startup::joinSessionBus);
        startup::registerFunctions();
    }

    // The main window logged in, maximized, the reminders after login closed and the greeting's
    // moment past; false when the login failed.
    bool start()
    {
        Clerk clerk;
        form = std::make_unique<TForm1>(nullptr, TForm1::Build::AfterLoginShows);
        startup::connectMainWindow(*form);
        form->FormCreate();
        startup::startTimedBackup(*form);
        form->showMaximized();
        form->FormShow();
        if (!clerk.loggedIn())
            return false;
        auto* greeting = form->findChild<QTimer*>(QStringLiteral("Timer_jrtx"));
        auto* reminder = form->findChild<QTimer*>(QStringLiteral("Timer2"));
        waitUntil([&] {
            return form->isVisible() && !(greeting && greeting->isActive()) && !(reminder && reminder->isActive())
                   && !QApplication::activeModalWidget();
        });
        pause(1000); // the reminders' dialog closed and gone, the screen quiet
        return true;
    }

    ~Program()
    {
        // The program ends here as when the clerk leaves it; nothing of the teardown is timed.
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(exitCode);
    }
};

// Opens c's window through its menu item or toolbar button.
void trigger(TForm1& form, const Case& c)
{
    const QString name = QString::fromLatin1(c.opener);
    for (QAction* a : form.menuBar()->findChildren<QAction*>(name))
        if (!a->menu()) {
            a->trigger();
            return;
        }
    if (auto* b = form.findChild<QToolButton*>(name)) {
        b->click();
        return;
    }
    std::fprintf(stderr, "the main window has no %s\n", c.opener);
    std::exit(2);
}

// When the memory is read after the tab's close button was clicked.
constexpr double kClosedAfterMs = 3000;

int realChild(int argc, char** argv, const Case& c, int rounds)
{
    Program program(argc, argv);
    if (!program.start()) {
        std::fprintf(stderr, "the login did not go through\n");
        program.exitCode = 1;
        return 1;
    }
    TForm1& form = *program.form;
    Figures f;
    f.values["login_MB"] = statusMB("VmRSS");
    f.values["login_anon_MB"] = statusMB("RssAnon");
    f.values["login_file_MB"] = statusMB("RssFile");
    f.values["login_shmem_MB"] = statusMB("RssShmem");
    const struct mallinfo2 heap = mallinfo2();
    f.values["login_heap_live_MB"] = double(heap.uordblks + heap.hblkhd) / 1048576.0;
    f.values["login_sqlite_MB"] = double(sqlite3_memory_used()) / 1048576.0;
    Stalls stalls;

    // Opened: the menu item to the window's grid drawn (with its rows, when they come as it opens).
    stalls.start();
    const double t0 = nowMs();
    std::fprintf(stderr, "== open at %.1f\n", t0);
    trigger(form, c);
    std::fprintf(stderr, "== made at %.1f\n", nowMs());
    QPointer<QWidget> window = form.AdvPageControl1()->currentWidget();
    grid::DataGrid* grid = c.grid(window);
    // The grid the window shows as it opens: its shown page's (the case may choose another page
    // before its query), and whether the window reads that page as it opens.
    auto* frameWindow = qobject_cast<reports::QueryWindow*>(window.data());
    const bool readsAtOpen = frameWindow && (frameWindow->frame().runWhenShown || frameWindow->frame().runAtOpen);
    grid::DataGrid* opened = frameWindow && frameWindow->activeGrid() ? frameWindow->activeGrid() : grid;
    RowsDrawn drawn(opened->view());
    drawn.arm(true);
    if (!c.query) {
        waitUntil([&] { return drawn.drawn(); });
    } else {
        // Drawn, and the opening's read ended (its rows, if any, drawn): a query asked while the
        // window reads is refused, as a clerk's would be.
        waitUntil([&] {
            return opened->view()->viewport()->isVisible()
                   && (!readsAtOpen || (frameWindow->pageRead(0) && !frameWindow->reading()));
        });
        QApplication::processEvents();
        roundTrip();
    }
    f.values["open_ms"] = (c.query ? nowMs() : drawn.drawnAt()) - t0;
    f.values["open_stall_ms"] = stalls.stop();
    if (c.prepare) {
        c.prepare(window);
        pause(300);
    }

    if (c.query) {
        grid = c.grid(window);
        RowsDrawn rows(grid->view());
        double loadStall = 0;
        for (int i = 0; i <= rounds; ++i) {
            if (i > 0) {
                grid::forgetKeptRows(); // read afresh, as the twin reads
                pause(200);
            }
            stalls.start();
            rows.arm();
            const double t = nowMs();
            const double faults = pageFaults();
            std::fprintf(stderr, "== load %d at %.1f\n", i, t);
            c.query(window);
            const double returned = nowMs();
            rows.arrived(); // the query's read is done: its rows are the grid's
            waitUntil([&] { return rows.drawn(); }, 120000);
            loadStall = std::max(loadStall, stalls.stop());
            const double ms = rows.drawnAt() - t;
            if (i == 0) {
                f.values["first_ms"] = ms;
                // Where the first load's time went: the query's call, to the paint, the paint and flush.
                f.values["first_call_ms"] = returned - t;
                f.values["first_topaint_ms"] = rows.paintedAt() - returned;
                f.values["first_paint_ms"] = rows.drawnAt() - rows.paintedAt();
                f.values["first_faults"] = pageFaults() - faults;
            } else {
                f.values["again_faults"] = pageFaults() - faults;
                f.again.push_back(ms);
                f.values["again_call_ms"] = returned - t;
                f.values["again_paint_ms"] = rows.drawnAt() - rows.paintedAt();
            }
        }
        f.values["load_stall_ms"] = loadStall;
        f.values["rows"] = grid->rowCount();
    } else {
        f.values["rows"] = grid->rowCount();
        f.values["first_ms"] = f.values["open_ms"]; // its load is its opening
    }
    f.values["rss_MB"] = statusMB("VmRSS");
    f.values["grid_w"] = grid->view()->viewport()->width();
    f.values["grid_h"] = grid->view()->viewport()->height();

    // Closed through the tab's close button.
    QTabWidget* pages = form.AdvPageControl1();
    const int index = pages->indexOf(window);
    auto* close = qobject_cast<QAbstractButton*>(pages->tabBar()->tabButton(index, QTabBar::RightSide));
    stalls.start();
    const double tc = nowMs();
    if (close)
        close->click();
    else
        Q_EMIT pages->tabCloseRequested(index);
    waitUntil([&] { return window.isNull(); });
    f.values["close_ms"] = nowMs() - tc;
    // The memory at a fixed time after the click, whatever the program still means to give back.
    pause(std::max(0.0, tc + kClosedAfterMs - nowMs()));
    f.values["close_stall_ms"] = stalls.stop();
    f.values["closed_MB"] = statusMB("VmRSS");
    f.values["closed_anon_MB"] = statusMB("RssAnon");
    f.values["closed_file_MB"] = statusMB("RssFile");
    f.values["closed_shmem_MB"] = statusMB("RssShmem");
    f.values["return_pending"] = grid::heapReturnPending() ? 1 : 0;
    const struct mallinfo2 closedHeap = mallinfo2();
    f.values["closed_heap_live_MB"] = double(closedHeap.uordblks + closedHeap.hblkhd) / 1048576.0;
    f.values["closed_sqlite_MB"] = double(sqlite3_memory_used()) / 1048576.0;
    f.print("real", c.name);
    return 0;
}

// A plain window with a plain table view over a plain model, maximized.
int bareChild(int argc, char** argv, const Case& c, int rounds)
{
    QApplication app(argc, argv);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    QTableView view(&window);
    layout->addWidget(&view);
    BareModel model;
    view.setModel(&model);
    window.showMaximized();
    waitUntil([&] { return window.isVisible(); });
    pause(1000);
    Figures f;
    Stalls stalls;
    RowsDrawn rows(&view);
    double loadStall = 0;
    for (int i = 0; i <= rounds; ++i) {
        if (i > 0)
            pause(200);
        stalls.start();
        rows.arm();
        const double t = nowMs();
        Twin twin = c.twin();
        model.setRows(std::move(twin.titles), std::move(twin.rows));
        waitUntil([&] { return rows.drawn(); }, 120000);
        loadStall = std::max(loadStall, stalls.stop());
        const double ms = rows.drawnAt() - t;
        if (i == 0)
            f.values["first_ms"] = ms;
        else
            f.again.push_back(ms);
    }
    f.values["load_stall_ms"] = loadStall;
    f.values["rows"] = model.rowCount();
    f.values["rss_MB"] = statusMB("VmRSS");
    f.values["grid_w"] = view.viewport()->width();
    f.values["grid_h"] = view.viewport()->height();
    f.print("bare", c.name);
    std::fflush(stdout);
    std::_Exit(0);
}

// A first login on the copy (untimed): the set gains what the program adds at login.
int prepareChild(int argc, char** argv)
{
    Program program(argc, argv);
    if (!program.start()) {
        std::fprintf(stderr, "the login did not go through\n");
        program.exitCode = 1;
        return 1;
    }
    std::printf("RESULT prepared\n");
    return 0;
}

// ------------------------------------------------------------------------------ the parent

struct Run {
    std::map<std::string, double> values;
    std::vector<double> again;
    bool ok = false;
};

Run parseResult(const QByteArray& out)
{
    Run r;
    for (const QByteArray& line : out.split('\n')) {
        if (!line.startsWith("RESULT "))
            continue;
        r.ok = true;
        for (const QByteArray& field : line.split(' ')) {
            const int eq = field.indexOf('=');
            if (eq < 0)
                continue;
            const std::string key = field.left(eq).toStdString();
            const QByteArray value = field.mid(eq + 1);
            if (key == "again_ms") {
                for (const QByteArray& v : value.split(','))
                    if (!v.isEmpty())
                        r.again.push_back(v.toDouble());
            } else {
                r.values[key] = value.toDouble();
            }
        }
    }
    return r;
}

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().split(' ').value(0)) : QString();
}

class Parent {
public:
    Parent(QString set, QString scratch) : m_set(std::move(set)), m_dir(std::move(scratch)) {}

    QString run() const { return m_dir + QStringLiteral("/run.db"); }
    QString base() const { return m_dir + QStringLiteral("/base.db"); }
    QString home() const { return m_dir + QStringLiteral("/home"); }

    static void removeSet(const QString& path)
    {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(path + QLatin1String(suffix));
    }

    // The set copied page by page (its log included) into path.
    static bool copySet(const QString& from, const QString& to)
    {
        removeSet(to);
        sqlite3* src = nullptr;
        sqlite3* dst = nullptr;
        bool ok = sqlite3_open_v2(from.toUtf8().constData(), &src, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
                  && sqlite3_open(to.toUtf8().constData(), &dst) == SQLITE_OK;
        if (ok) {
            sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
            ok = b && sqlite3_backup_step(b, -1) == SQLITE_DONE;
            ok = sqlite3_backup_finish(b) == SQLITE_OK && ok;
        }
        sqlite3_close(dst);
        sqlite3_close(src);
        return ok;
    }

    // The scratch home made, its registry naming run.db; a copy of the set logged in once as base.db.
    bool prepare(const QString& self)
    {
        QDir().mkpath(home() + QStringLiteral("/xdg"));
        QFile::setPermissions(home() + QStringLiteral("/xdg"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("DREVOLA_HOME", home().toUtf8());
        schema::ensureHomeFiles();
        sqlite3* reg = nullptr;
        const QString registry = apphome::path(QStringLiteral("data/basicDB.db"));
        char* sql = sqlite3_mprintf("update DB set DB_Path=%Q, zt=1 where id=1", run().toUtf8().constData());
        const bool named = sqlite3_open(registry.toUtf8().constData(), &reg) == SQLITE_OK
                           && sqlite3_exec(reg, sql, nullptr, nullptr, nullptr) == SQLITE_OK && sqlite3_changes(reg) == 1;
        sqlite3_free(sql);
        sqlite3_close(reg);
        if (!named) {
            std::fprintf(stderr, "the scratch registry %s names no set to point at the copy\n", qPrintable(registry));
            return false;
        }
        std::fprintf(stderr, "copying %s\n", qPrintable(m_set));
        if (!copySet(m_set, run()))
            return false;
        std::fprintf(stderr, "a first login on the copy\n");
        if (!child(self, {QStringLiteral("--prepare")}).ok)
            return false;
        sqlite3* db = nullptr;
        sqlite3_open(run().toUtf8().constData(), &db);
        sqlite3_exec(db, "pragma wal_checkpoint(truncate)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        removeSet(base());
        return QFile::rename(run(), base());
    }

    // A process on a fresh copy of base.db; its figures.
    Run child(const QString& program, const QStringList& args, bool fresh = false, const QString& setEnv = {},
              const QStringList& extraEnv = {}) const
    {
        if (fresh && !QFile::copy(base(), run().append(QStringLiteral(".tmp")))) {
            std::fprintf(stderr, "cannot copy %s\n", qPrintable(base()));
            return {};
        }
        if (fresh) {
            removeSet(run());
            QFile::rename(run() + QStringLiteral(".tmp"), run());
            // On the disk before the process starts: written back later, the copy's pages would
            // take the disk and the CPU from whichever process runs then.
            QFile copy(run());
            if (copy.open(QIODevice::ReadWrite))
                ::fdatasync(copy.handle());
        }
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DREVOLA_HOME"), home());
        env.insert(QStringLiteral("DREVOLA_MESSAGES"), QStringLiteral("stderr"));
        if (!env.contains(QStringLiteral("DREVOLA_CHARTS"))) // the chart module, beside the program
            env.insert(QStringLiteral("DREVOLA_CHARTS"), QStringLiteral(DREVOLA_CHARTS_MODULE));
        if (!env.contains(QStringLiteral("XDG_RUNTIME_DIR")))
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home() + QStringLiteral("/xdg"));
        if (setEnv.isEmpty()) {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            env.insert(QStringLiteral("DREVOLA_BENCH_SET"), fresh ? run() : base());
        } else {
            env.remove(QStringLiteral("QT_QPA_PLATFORM"));
            env.insert(QStringLiteral("DREVOLA_BENCH_SET"), setEnv);
        }
        for (const QString& kv : extraEnv)
            env.insert(kv.section(u'=', 0, 0), kv.section(u'=', 1));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.start(program, args);
        p.waitForFinished(-1);
        const QByteArray err = p.readAllStandardError();
        if (qEnvironmentVariableIsSet("DREVOLA_BENCH_VERBOSE") || p.exitCode() != 0)
            std::fputs(err.constData(), stderr);
        const QByteArray out = p.readAllStandardOutput();
        if (qEnvironmentVariableIsSet("DREVOLA_BENCH_VERBOSE"))
            std::fputs(out.constData(), stderr);
        if (setEnv.isEmpty())
            return parseResult(out);
        return parseOffscreen(out);
    }

    // bench_report_windows' JSON: the case's median time a load and its first load.
    static Run parseOffscreen(const QByteArray& out)
    {
        Run r;
        const QJsonArray runs = QJsonDocument::fromJson(out).object().value(QStringLiteral("benchmarks")).toArray();
        for (const QJsonValue& v : runs) {
            const QJsonObject o = v.toObject();
            if (o.value(QStringLiteral("run_type")).toString() != QLatin1String("iteration"))
                continue;
            r.ok = true;
            r.again.push_back(o.value(QStringLiteral("real_time")).toDouble());
            r.values["first_ms"] = o.value(QStringLiteral("first_ms")).toDouble();
            r.values["frozen_ms"] = o.value(QStringLiteral("frozen_ms")).toDouble();
        }
        return r;
    }

private:
    QString m_set;
    QString m_dir;
};

QString option(const QStringList& args, const QString& name, const QString& fallback = {})
{
    for (const QString& a : args)
        if (a.startsWith(name + u'='))
            return a.mid(name.size() + 1);
    return fallback;
}

int parent(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const QString set = benchset::setPath();
    if (set.isEmpty() || !QFileInfo::exists(set)) {
        std::fprintf(stderr, "DREVOLA_BENCH_SET names no account set\n");
        return 1;
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "no X display: run under xvfb-run -a -s \"-screen 0 1366x768x24\"\n");
        return 1;
    }
    const int passes = option(args, QStringLiteral("--passes"), QStringLiteral("3")).toInt();
    const QString rounds = option(args, QStringLiteral("--rounds"), QStringLiteral("3"));
    const bool offscreen = args.contains(QStringLiteral("--offscreen"));
    const bool twins = !args.contains(QStringLiteral("--no-twins"));
    // The real window again with one thing changed, to find what it costs.
    const std::map<QString, QStringList> known{
        {QStringLiteral("offscreen"), {QStringLiteral("QT_QPA_PLATFORM=offscreen")}},
        {QStringLiteral("a11y"), {QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1")}},
        {QStringLiteral("noa11y"), {QStringLiteral("QT_ACCESSIBILITY=0")}},
        {QStringLiteral("hugepages"), {QStringLiteral("GLIBC_TUNABLES=glibc.malloc.hugetlb=1")}},
    };
    std::vector<QString> variants;
    for (const QString& v : option(args, QStringLiteral("--variants")).split(u',', Qt::SkipEmptyParts)) {
        if (!known.count(v)) {
            std::fprintf(stderr, "no variant named %s\n", qPrintable(v));
            return 1;
        }
        variants.push_back(v);
    }
    std::vector<const Case*> chosen;
    const QString names = option(args, QStringLiteral("--cases"));
    for (const Case& c : cases())
        if (names.isEmpty() || names.split(u',').contains(QLatin1String(c.name)))
            chosen.push_back(&c);
    if (chosen.empty()) {
        std::fprintf(stderr, "no case named %s\n", qPrintable(names));
        return 1;
    }

    // A window manager, as on a clerk's screen (it maximizes the windows): openbox when there is one.
    QProcess wm;
    if (!args.contains(QStringLiteral("--no-wm")) && !QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()) {
        wm.start(QStringLiteral("openbox"), {});
        wm.waitForStarted();
        QThread::msleep(500);
    }
    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/bench-real-XXXXXX"));
    scratch.setAutoRemove(!args.contains(QStringLiteral("--keep")));
    Parent p(set, scratch.path());
    const QString self = QCoreApplication::applicationFilePath();
    if (!p.prepare(self)) {
        std::fprintf(stderr, "the copy of the set could not be prepared\n");
        return 1;
    }

    std::map<std::string, std::vector<Run>> real, bare, off;
    std::map<QString, std::map<std::string, std::vector<Run>>> varied;
    std::vector<QString> loads{loadAverage()};
    for (int pass = 0; pass < passes; ++pass) {
        for (const Case* c : chosen) {
            const QString name = QString::fromLatin1(c->name);
            const auto runReal = [&] {
                Run r = p.child(self, {QStringLiteral("--child=") + name, QStringLiteral("--rounds=") + rounds}, true);
                real[c->name].push_back(r);
                std::printf("pass %d  %-18s real   open %7.1f  first %7.1f  again %7.1f  stall %6.1f/%6.1f/%6.1f  login %5.1f  "
                            "open %6.1f  closed %6.1f MB%s  rows %.0f in %.0fx%.0f  faults %.0f/%.0f  load %s\n",
                            pass + 1, c->name, r.values["open_ms"], r.values["first_ms"], median(r.again),
                            r.values["open_stall_ms"], r.values["load_stall_ms"], r.values["close_stall_ms"],
                            r.values["login_MB"], r.values["rss_MB"], r.values["closed_MB"],
                            r.values["return_pending"] > 0 ? " (return pending)" : "", r.values["rows"], r.values["grid_w"], r.values["grid_h"],
                            r.values["first_faults"], r.values["again_faults"], qPrintable(loadAverage()));
            };
            const auto runVariants = [&] {
                for (const QString& v : variants) {
                    Run r = p.child(self, {QStringLiteral("--child=") + name, QStringLiteral("--rounds=") + rounds}, true, {},
                                    known.at(v));
                    varied[v][c->name].push_back(r);
                    std::printf("pass %d  %-18s %-9s open %7.1f  first %7.1f  again %7.1f  stall %6.1f/%6.1f/%6.1f  faults %.0f/%.0f\n",
                                pass + 1, c->name, qPrintable(v), r.values["open_ms"], r.values["first_ms"], median(r.again),
                                r.values["open_stall_ms"], r.values["load_stall_ms"], r.values["close_stall_ms"],
                                r.values["first_faults"], r.values["again_faults"]);
                }
            };
            const auto runBare = [&] {
                if (!c->twin || !twins)
                    return;
                // Only read: on the copy logged in once.
                Run r = p.child(self, {QStringLiteral("--child=") + name, QStringLiteral("--bare"),
                                       QStringLiteral("--rounds=") + rounds});
                bare[c->name].push_back(r);
                std::printf("pass %d  %-18s bare   first %7.1f  again %7.1f  rows %.0f in %.0fx%.0f\n", pass + 1, c->name,
                            r.values["first_ms"], median(r.again), r.values["rows"], r.values["grid_w"], r.values["grid_h"]);
            };
            const auto runOffscreen = [&] {
                if (!offscreen || !c->twin)
                    return;
                Run r = p.child(QStringLiteral(DREVOLA_OFFSCREEN_BIN),
                                {QStringLiteral("--benchmark_filter=^BM_") + name + QStringLiteral("/"),
                                 QStringLiteral("--benchmark_format=json")},
                                true, p.run());
                off[c->name].push_back(r);
                std::printf("pass %d  %-18s offscr first %7.1f  again %7.1f\n", pass + 1, c->name, r.values["first_ms"],
                            median(r.again));
            };
            // Interleaved, the order turned every pass.
            if (pass % 2 == 0)
                runReal(), runVariants(), runBare(), runOffscreen();
            else
                runOffscreen(), runBare(), runVariants(), runReal();
            std::fflush(stdout);
        }
        loads.push_back(loadAverage());
    }
    Parent::removeSet(p.run());
    Parent::removeSet(p.base());
    if (wm.state() != QProcess::NotRunning) {
        wm.terminate();
        wm.waitForFinished(3000);
    }

    const auto med = [](const std::vector<Run>& runs, const char* key) {
        std::vector<double> v;
        for (const Run& r : runs)
            if (r.ok && r.values.count(key))
                v.push_back(r.values.at(key));
        return median(v);
    };
    const auto medAgain = [](const std::vector<Run>& runs) {
        std::vector<double> v;
        for (const Run& r : runs)
            if (r.ok)
                v.push_back(median(r.again));
        return median(v);
    };
    const auto maxOf = [](const std::vector<Run>& runs, const char* key) {
        double m = -1;
        for (const Run& r : runs)
            if (r.ok && r.values.count(key))
                m = std::max(m, r.values.at(key));
        return m;
    };
    std::printf("\nmedians over %d passes (ms; MB); load averages %s\n", passes,
                qPrintable(QStringList(loads.begin(), loads.end()).join(QStringLiteral(" "))));
    std::printf("%-18s %8s %8s %8s %8s %8s %8s %8s %6s %6s %8s %8s %8s %8s %8s %8s\n", "window", "open", "first", "again",
                "offscr", "off1st", "twin1st", "twin", "ratio", "ratio1", "stallO", "stallL", "stallC", "loginMB", "rowsMB",
                "closedMB");
    for (const Case* c : chosen) {
        const auto& r = real[c->name];
        const auto& b = bare[c->name];
        const auto& o = off[c->name];
        const double again = medAgain(r), twin = medAgain(b), first = med(r, "first_ms"), twinFirst = med(b, "first_ms");
        std::printf("%-18s %8.1f %8.1f %8.1f %8.1f %8.1f %8.1f %8.1f %6.2f %6.2f %8.1f %8.1f %8.1f %8.1f %8.1f %8.1f\n", c->name,
                    med(r, "open_ms"), first, again, medAgain(o), med(o, "first_ms"), twinFirst, twin,
                    twin > 0 ? again / twin : 0.0, twinFirst > 0 ? first / twinFirst : 0.0, maxOf(r, "open_stall_ms"),
                    maxOf(r, "load_stall_ms"), maxOf(r, "close_stall_ms"), med(r, "login_MB"), med(r, "rss_MB"),
                    med(r, "closed_MB"));
    }
    for (const QString& v : variants) {
        std::printf("\nthe real window with %s (%s)\n%-18s %8s %8s %8s  against the real window's %8s %8s\n", qPrintable(v),
                    qPrintable(known.at(v).join(u' ')), "window", "open", "first", "again", "first", "again");
        for (const Case* c : chosen) {
            const auto& r = varied[v][c->name];
            std::printf("%-18s %8.1f %8.1f %8.1f  %8s %8.1f %8.1f\n", c->name, med(r, "open_ms"), med(r, "first_ms"), medAgain(r), "",
                        med(real[c->name], "first_ms"), medAgain(real[c->name]));
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const int rounds = option(args, QStringLiteral("--rounds"), QStringLiteral("3")).toInt();
    if (args.contains(QStringLiteral("--prepare")))
        return prepareChild(argc, argv);
    if (const QString name = option(args, QStringLiteral("--child")); !name.isEmpty()) {
        const Case* c = findCase(name);
        if (!c) {
            std::fprintf(stderr, "no case named %s\n", qPrintable(name));
            return 1;
        }
        if (args.contains(QStringLiteral("--bare")))
            return c->twin ? bareChild(argc, argv, *c, rounds) : 0;
        return realChild(argc, argv, *c, rounds);
    }
    return parent(argc, argv);
}
