#include "platform/grid/BackgroundRead.h"

#include "platform/Db.h"
#include "platform/DbReader.h"
#include "platform/DbStatement.h"
#include "platform/EventWait.h"
#include "platform/Money.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/KeptRows.h"
#include "platform/grid/SideRead.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTableView>
#include <QThread>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace grid {

namespace {

// A read that ends within this is waited for as a call: no events are handled meanwhile.
constexpr std::chrono::milliseconds kPatience{25};
// Reader threads at most, and how long one waits idle for a read before it ends.
constexpr int kReaders = 4;
constexpr std::chrono::seconds kExpiry{30};

ReadScope* g_current = nullptr;
// For tests: run on a reader thread after each of its reads.
std::atomic<void (*)()> g_afterRead{nullptr};

} // namespace

struct ReadScope::Job {
    std::function<void(const QSqlDatabase&)> work;
    QString path;
    std::atomic<bool> cancelled{false};
    // What stops it: its own flag, or for a part read alongside, the flag of the read it is part of
    // (which waits for it, so outlives it).
    std::atomic<bool>* stop = &cancelled;
    std::shared_ptr<SidePart> side; // a part read alongside: told of its end
    std::mutex lock;
    std::condition_variable ended;
    bool done = false; // under lock
    // Set by the reader before done; read after it.
    std::optional<db::DbError> failure;
    // Interface thread only.
    QPointer<QEventLoop> loop;
};

namespace {

using Job = ReadScope::Job;

// A read stops when it is cancelled; a part alongside, also when no one will take its outcome.
bool stops(const Job& job)
{
    return job.stop->load() || (job.side && job.side->dropped.load());
}

int stopWhenCancelled(void* job)
{
    return stops(*static_cast<const Job*>(job)) ? 1 : 0;
}

// After a read the connection holds no read transaction (a statement left unfinished would keep
// its snapshot), so that the next read sees what was committed meanwhile.
void endRead(const QSqlDatabase& reader)
{
    sqlite3* h = db::handleOf(reader);
    if (!h)
        return;
    sqlite3_progress_handler(h, 0, nullptr, nullptr);
    for (sqlite3_stmt* st = sqlite3_next_stmt(h, nullptr); st; st = sqlite3_next_stmt(h, st))
        if (sqlite3_stmt_busy(st))
            sqlite3_reset(st);
}

// The reader threads. Each keeps its connection to the file it last read between reads (a
// connection belongs to the thread that opened it): no read opens the file, reads its schema and
// fills its cache afresh. A reader closes its connection when the file's own connection closes
// (before that returns), after kExpiry idle, and at the program's end; it opens a new one when
// the planner's figures changed or the read is of another file. A reader thread stays until the
// program's end, idle without a connection: the rows it read live in its heap arena, which glibc
// never frees, and only a free on it gives back the pages at the arena's top (trimThreadHeap).
class Readers {
public:
    static Readers& instance();

    void start(std::shared_ptr<Job> job);
    // Hands job to a reader that waits or to a new one; false when every reader is at work.
    bool startSide(std::shared_ptr<Job> job);
    // Every reader closes its connection; a busy one after its read. Returns once none is open.
    void closeConnections();
    void figuresChanged();
    // Every read handed out runs to its end and every reader thread ends.
    void waitForDone();
    void hold(bool on);
    // Readers that wait look again (a read was cancelled).
    void wake();
    // Every reader waiting for a read lets go of its connection's page cache (on its own thread);
    // returns once they have, or soon after (a reader that reads lets go after its read).
    void releaseCaches();
    qint64 cacheBytes();

private:
    struct Worker {
        std::thread thread;
        QString name;
        bool open = false;     // its connection open
        quint64 seen = 0;      // the last close asked for that it has done
        bool finished = false; // its thread ends
        bool idle = false;     // waiting for a read
        bool reading = false;  // a read under way: cleared before its end is told
        quint64 idleSince = 0; // when it began to wait, in idle counts
        quint64 released = 0;  // the last release of the caches asked for that it has done
        qint64 cacheBytes = 0; // its connection's page cache after its last read or release
        std::shared_ptr<Job> job; // handed to it
    };
    void run(Worker* me);
    // Under the lock: a new reader thread for job.
    void startWorker(std::shared_ptr<Job> job);
    void read(Worker* me, const std::shared_ptr<Job>& job, QString& path, quint64& figures);
    // Under the lock, which they let go meanwhile: close me's connection, at once or when asked to.
    void closeOwn(Worker* me, std::unique_lock<std::mutex>& lock);
    void closeWhenAsked(Worker* me, std::unique_lock<std::mutex>& lock);
    void releaseWhenAsked(Worker* me, std::unique_lock<std::mutex>& lock);

    std::mutex m_lock;
    std::condition_variable m_changed; // any change of what follows
    std::deque<std::shared_ptr<Job>> m_queue;
    std::vector<std::unique_ptr<Worker>> m_workers;
    quint64 m_idleCount = 0;
    quint64 m_closes = 0;  // closes asked for
    quint64 m_releases = 0; // releases of the caches asked for
    quint64 m_figures = 0; // changes of the planner's figures
    quint64 m_named = 0;
    bool m_hold = false;
    bool m_stopping = false;
};

void waitAtExit() { Readers::instance().waitForDone(); }

thread_local Job* t_job = nullptr; // the read this reader thread is at

Readers& Readers::instance()
{
    static Readers* readers = [] {
        auto* r = new Readers; // kept: reader threads may ask for it until the program's end
        keepHeapThresholds();
        qAddPostRoutine(waitAtExit);
        db::setFileListener([r](const QString&, db::FileEvent event) {
            if (event == db::FileEvent::Closing)
                r->closeConnections();
            else
                r->figuresChanged();
        });
        setCacheRelease([r] { r->releaseCaches(); });
        setSideStarter([r](const QSqlDatabase& db, const std::shared_ptr<SidePart>& part) {
            Job* parent = t_job;
            sqlite3* h = parent ? db::handleOf(db) : nullptr;
            const QString path = h ? db::fileOf(db) : QString();
            if (path.isEmpty() || !sqlite3_get_autocommit(h) || *parent->stop)
                return false;
            auto job = std::make_shared<Job>();
            job->work = [part](const QSqlDatabase& reader) { part->work(reader); };
            job->path = path;
            job->stop = parent->stop;
            job->side = part;
            return r->startSide(std::move(job));
        });
        return r;
    }();
    return *readers;
}

thread_local bool t_reader = false;

void Readers::start(std::shared_ptr<Job> job)
{
    std::lock_guard guard(m_lock);
    // The reader idle the shortest time takes it: its connection's cache is the warmest, and the
    // others close theirs unused after kExpiry.
    Worker* last = nullptr;
    int alive = 0;
    for (const auto& w : m_workers) {
        if (w->finished)
            continue;
        ++alive;
        if (w->idle && !w->job && (!last || w->idleSince > last->idleSince))
            last = w.get();
    }
    if (last) {
        last->idle = false;
        last->job = std::move(job);
        m_changed.notify_all();
        return;
    }
    if (alive >= kReaders) {
        m_queue.push_back(std::move(job));
        return;
    }
    startWorker(std::move(job));
}

bool Readers::startSide(std::shared_ptr<Job> job)
{
    std::lock_guard guard(m_lock);
    if (m_stopping)
        return false;
    int alive = 0;
    for (const auto& w : m_workers) {
        if (w->finished)
            continue;
        ++alive;
        if (w->idle && !w->job) {
            w->idle = false;
            w->job = std::move(job);
            m_changed.notify_all();
            return true;
        }
    }
    if (alive >= kReaders || !m_queue.empty())
        return false;
    startWorker(std::move(job));
    return true;
}

void Readers::startWorker(std::shared_ptr<Job> job)
{
    // Threads that ended are joined (they have ended or are about to), a new one started.
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if ((*it)->finished) {
            (*it)->thread.join();
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
    auto w = std::make_unique<Worker>();
    w->name = QStringLiteral("drevola-reader-%1").arg(++m_named);
    w->seen = m_closes;
    w->released = m_releases;
    w->job = std::move(job);
    Worker* me = w.get();
    w->thread = std::thread([this, me] { run(me); });
    m_workers.push_back(std::move(w));
}

void Readers::closeOwn(Worker* me, std::unique_lock<std::mutex>& lock)
{
    if (!me->open)
        return;
    lock.unlock();
    db::closeConnection(me->name);
    lock.lock();
    me->open = false;
    me->cacheBytes = 0;
}

void Readers::closeWhenAsked(Worker* me, std::unique_lock<std::mutex>& lock)
{
    if (me->seen == m_closes)
        return;
    const quint64 asked = m_closes;
    closeOwn(me, lock);
    me->seen = asked;
    m_changed.notify_all();
}

// The page cache of the reader's connection, in bytes (on the reader's thread).
qint64 cacheOf(const QString& name)
{
    int used = 0;
    int highest = 0;
    if (sqlite3* h = db::handleOf(QSqlDatabase::database(name, false)))
        sqlite3_db_status(h, SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0);
    return used;
}

void Readers::releaseWhenAsked(Worker* me, std::unique_lock<std::mutex>& lock)
{
    if (me->released == m_releases)
        return;
    const quint64 asked = m_releases;
    lock.unlock();
    qint64 left = 0;
    if (me->open) {
        if (sqlite3* h = db::handleOf(QSqlDatabase::database(me->name, false)))
            sqlite3_db_release_memory(h);
        left = cacheOf(me->name);
    }
    trimThreadHeap();
    lock.lock();
    if (me->open)
        me->cacheBytes = left;
    me->released = asked;
    m_changed.notify_all();
}

void Readers::run(Worker* me)
{
    t_reader = true;
    QString path;        // the file its connection has open
    quint64 figures = 0; // the planner's figures it opened with
    std::unique_lock lock(m_lock);
    for (;;) {
        closeWhenAsked(me, lock);
        releaseWhenAsked(me, lock);
        std::shared_ptr<Job> job = std::move(me->job);
        if (!job && !m_queue.empty()) {
            job = std::move(m_queue.front());
            m_queue.pop_front();
        }
        if (job) {
            me->idle = false;
            me->reading = true;
            lock.unlock();
            read(me, job, path, figures); // no longer reading when it returns
            if (const auto hook = g_afterRead.load(std::memory_order_relaxed))
                hook();
            job.reset();
            lock.lock();
            continue;
        }
        if (m_stopping) {
            me->idle = false; // no read is handed to it from here on
            break;
        }
        me->idle = true;
        // Woken only to let go of its cache or connection, it stays idle and keeps its place among
        // the idle ones (read() set it): a read asked meanwhile still goes to the reader that read last.
        const auto asked = [&] {
            return me->job || !m_queue.empty() || m_stopping || me->seen != m_closes || me->released != m_releases;
        };
        bool woken = true;
        if (me->open)
            woken = m_changed.wait_for(lock, kExpiry, asked);
        else
            m_changed.wait(lock, asked);
        if (!woken) {
            // Idle for kExpiry: its connection and what it held go back.
            closeOwn(me, lock);
            lock.unlock();
            trimThreadHeap();
            giveBackHeap(HeapReturn::WhenQuiet);
            lock.lock();
        }
    }
    const bool held = me->open && !m_stopping;
    closeOwn(me, lock);
    me->finished = true;
    m_changed.notify_all();
    lock.unlock();
    // What its connection held goes back too (the return asked when the reads went quiet may
    // have come before this).
    if (held)
        giveBackHeap(HeapReturn::WhenQuiet);
}

void Readers::read(Worker* me, const std::shared_ptr<Job>& job, QString& path, quint64& figures)
{
    readBegins();
    quint64 nowFigures;
    {
        std::unique_lock lock(m_lock);
        for (;;) {
            closeWhenAsked(me, lock); // also while held: a held reader keeps no set open
            if (!m_hold || *job->stop)
                break;
            m_changed.wait(lock);
        }
        nowFigures = m_figures;
    }
    if (!stops(*job)) {
        try {
            if (!me->open || path != job->path || figures != nowFigures) {
                std::unique_lock lock(m_lock);
                closeOwn(me, lock);
                lock.unlock();
                db::openReader(me->name, job->path);
                path = job->path;
                figures = nowFigures;
                lock.lock();
                me->open = true;
            }
            const QSqlDatabase reader = QSqlDatabase::database(me->name, false);
            // Every statement of the read stops soon after a cancel.
            sqlite3_progress_handler(db::handleOf(reader), 1000, &stopWhenCancelled, job.get());
            t_job = job.get();
            try {
                job->work(reader);
            } catch (...) {
                t_job = nullptr;
                endRead(reader);
                throw;
            }
            t_job = nullptr;
            endRead(reader);
            const qint64 cache = cacheOf(me->name);
            std::lock_guard guard(m_lock);
            me->cacheBytes = cache;
        } catch (const db::DbError& e) {
            job->failure = e;
        } catch (const money::OutOfRange&) {
            job->failure = db::DbError(money::OutOfRange::text());
        } catch (const std::exception& e) {
            job->failure = db::DbError(QString::fromUtf8(e.what()));
        } catch (...) {
            job->failure = db::DbError(QStringLiteral("unknown error"));
        }
        if (job->failure && !(job->side && job->side->dropped)) {
            // A connection that failed is not trusted with the next read (a part no one takes was
            // only stopped).
            std::unique_lock lock(m_lock);
            closeOwn(me, lock);
        }
    }
    job->work = nullptr; // what it holds goes here, before the waiter hears of the end
    {
        // Free for the next read from now on: a read that follows at once takes this reader. No
        // longer reading before anyone hears of the end: a release of the caches asked from then
        // on (the window the read served closing) waits for this reader to let go of its cache.
        std::lock_guard guard(m_lock);
        me->reading = false;
        me->idle = true;
        me->idleSince = ++m_idleCount;
    }
    // What the read took on this thread goes back to the system once reads are quiet; told
    // before the waiter hears of the end, so that it finds the return asked for.
    readEnds();
    {
        std::lock_guard guard(job->lock);
        job->done = true;
    }
    job->ended.notify_all();
    if (job->side) {
        {
            std::lock_guard guard(job->side->lock);
            job->side->failure = job->failure;
            job->side->stopped = *job->stop;
            job->side->done = true;
        }
        job->side->ended.notify_all();
        return;
    }
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app,
            [job] {
                if (job->loop)
                    job->loop->quit();
            },
            Qt::QueuedConnection);
}

void Readers::closeConnections()
{
    if (t_reader)
        return; // a read's own work closing a connection: the reader closes its own after it
    std::unique_lock lock(m_lock);
    const quint64 asked = ++m_closes;
    m_changed.notify_all();
    m_changed.wait(lock, [&] {
        return std::all_of(m_workers.begin(), m_workers.end(),
                           [&](const auto& w) { return w->finished || w->seen >= asked; });
    });
}

void Readers::figuresChanged()
{
    std::lock_guard guard(m_lock);
    ++m_figures;
}

void Readers::waitForDone()
{
    std::vector<std::unique_ptr<Worker>> workers;
    {
        std::lock_guard guard(m_lock);
        m_stopping = true;
        m_changed.notify_all();
        workers.swap(m_workers);
    }
    for (const auto& w : workers)
        w->thread.join();
    std::lock_guard guard(m_lock);
    m_stopping = false;
}

void Readers::hold(bool on)
{
    {
        std::lock_guard guard(m_lock);
        m_hold = on;
    }
    m_changed.notify_all();
}

void Readers::wake()
{
    std::lock_guard guard(m_lock);
    m_changed.notify_all();
}

void Readers::releaseCaches()
{
    std::unique_lock lock(m_lock);
    const quint64 asked = ++m_releases;
    m_changed.notify_all();
    // A reader that waits for a read answers at once (however loaded the machine, so the return
    // stays pending until it has); one that reads is not waited for.
    m_changed.wait(lock, [&] {
        return std::all_of(m_workers.begin(), m_workers.end(), [&](const auto& w) {
            return w->finished || w->released >= asked || w->reading || w->job;
        });
    });
}

qint64 Readers::cacheBytes()
{
    std::lock_guard guard(m_lock);
    qint64 bytes = 0;
    for (const auto& w : m_workers)
        bytes += w->cacheBytes;
    return bytes;
}

// The override cursors (a wait cursor of the code that reads) are lifted while the interface
// answers, and put back after.
QList<QCursor> liftOverrideCursors()
{
    QList<QCursor> lifted;
    while (const QCursor* c = QGuiApplication::overrideCursor()) {
        lifted.prepend(*c);
        QGuiApplication::restoreOverrideCursor();
    }
    return lifted;
}

void putBack(const QList<QCursor>& cursors)
{
    for (const QCursor& c : cursors)
        QGuiApplication::setOverrideCursor(c);
}

} // namespace

ReadScope::ReadScope(std::function<void(bool)> waiting) : m_outer(g_current), m_onWaiting(std::move(waiting))
{
    g_current = this;
}

ReadScope::~ReadScope()
{
    if (m_job)
        m_job->cancelled = true;
    g_current = m_outer;
}

void ReadScope::cancel()
{
    m_cancelled = true;
    if (!m_job)
        return;
    m_job->cancelled = true;
    Readers::instance().wake();
    if (m_job->loop)
        m_job->loop->quit();
}

ReadScope* ReadScope::current() { return g_current; }

void ReadScope::holdReaders(bool hold)
{
    Readers::instance().hold(hold);
}

void ReadScope::afterEachRead(void (*hook)())
{
    g_afterRead.store(hook);
}

void runAway(const QSqlDatabase& db, const std::function<void(const QSqlDatabase&)>& work)
{
    ReadScope* scope = ReadScope::current();
    sqlite3* h = scope ? db::handleOf(db) : nullptr;
    const QString path = h ? db::fileOf(db) : QString();
    if (!scope || path.isEmpty() || !sqlite3_get_autocommit(h) || QThread::currentThread() != qApp->thread()) {
        work(db);
        return;
    }
    if (scope->m_cancelled)
        throw ReadCancelled{};

    auto job = std::make_shared<ReadScope::Job>();
    job->work = work;
    job->path = path;
    scope->m_job = job;
    Readers::instance().start(job);
    bool done;
    {
        std::unique_lock guard(job->lock);
        done = job->ended.wait_for(guard, kPatience, [&] { return job->done; });
    }
    if (!done) {
        // Events are handled until the reader ends or the read is cancelled; reads those events
        // make run where they are made.
        QEventLoop loop;
        job->loop = &loop;
        const QList<QCursor> cursors = liftOverrideCursors();
        g_current = scope->m_outer;
        scope->m_waiting = true;
        if (scope->m_onWaiting)
            scope->m_onWaiting(true);
        {
            std::lock_guard guard(job->lock);
            done = job->done;
        }
        if (!done && !job->cancelled) {
            const eventwait::Scope wait;
            loop.exec();
        }
        scope->m_waiting = false;
        if (scope->m_onWaiting)
            scope->m_onWaiting(false);
        g_current = scope;
        putBack(cursors);
        job->loop = nullptr;
        std::lock_guard guard(job->lock);
        done = job->done;
    }
    scope->m_job.reset();
    if (!done || job->cancelled) {
        // Cancelled, or the program ends: the reader stops by itself and its result is dropped.
        job->cancelled = true;
        Readers::instance().wake();
        scope->m_cancelled = true;
        throw ReadCancelled{};
    }
    if (job->failure)
        throw *job->failure;
}

void waitForReaders() { Readers::instance().waitForDone(); }

qint64 readerCacheBytes() { return Readers::instance().cacheBytes(); }

namespace {

// What a window shows, kept while a read of scope goes on so that a cancel puts it back.
class ShownGrids {
public:
    ShownGrids(QWidget* window, const ReadScope& scope);
    ~ShownGrids();
    ShownGrids(const ShownGrids&) = delete;
    ShownGrids& operator=(const ShownGrids&) = delete;
    // Puts back what the read changed. No row change is signalled meanwhile: nothing reads.
    void putBack();

private:
    struct Grid;
    struct Label;
    QList<Grid> m_grids;
    QList<Label> m_labels;
};

struct ShownGrids::Grid {
    QPointer<DataGrid> grid;
    QPointer<RowsModel> rows;
    std::shared_ptr<const RowsModel::Held> held; // once the query replaced them
    QHash<QString, QString> filters;
    int current = -1;
    QMetaObject::Connection taken;
};

struct ShownGrids::Label {
    QPointer<QLabel> label;
    QString text;
};

ShownGrids::ShownGrids(QWidget* window, const ReadScope& scope)
{
    const QList<DataGrid*> grids = window->findChildren<DataGrid*>();
    m_grids.reserve(grids.size());
    for (DataGrid* g : grids) {
        g->markReadAway();
        Grid kept;
        kept.grid = g;
        kept.rows = qobject_cast<RowsModel*>(g->sourceModel());
        for (const Column& c : g->columns())
            if (const QString text = g->filterText(c.field); !text.isEmpty())
                kept.filters.insert(c.field, text);
        kept.current = g->currentRow();
        m_grids << kept;
    }
    for (Grid& kept : m_grids) {
        if (!kept.rows)
            continue;
        // The rows as they were, at the first change the query itself makes.
        kept.taken = QObject::connect(kept.rows, &QAbstractItemModel::modelAboutToBeReset, kept.rows,
                                      [&kept, &scope] {
                                          if (!kept.held && ReadScope::current() == &scope)
                                              kept.held = kept.rows->held();
                                      });
    }
    for (QLabel* l : window->findChildren<QLabel*>())
        m_labels << Label{l, l->text()};
}

ShownGrids::~ShownGrids()
{
    for (const Grid& kept : std::as_const(m_grids))
        QObject::disconnect(kept.taken);
}

void ShownGrids::putBack()
{
    for (const Label& l : std::as_const(m_labels))
        if (l.label && l.label->text() != l.text)
            l.label->setText(l.text);
    for (const Grid& kept : std::as_const(m_grids)) {
        DataGrid* g = kept.grid;
        if (!g)
            continue;
        QHash<QString, QString> filters;
        for (const Column& c : g->columns())
            if (const QString text = g->filterText(c.field); !text.isEmpty())
                filters.insert(c.field, text);
        const bool rowsBack = kept.held && kept.rows && g->sourceModel() == kept.rows;
        if (!rowsBack && filters == kept.filters)
            continue;
        const QSignalBlocker quiet(g->view()->selectionModel());
        if (rowsBack)
            kept.rows->putBack(kept.held);
        if (filters != kept.filters) {
            g->clearFilters();
            for (auto it = kept.filters.cbegin(); it != kept.filters.cend(); ++it)
                g->setFilterText(it.key(), it.value());
        }
        if (kept.current >= 0)
            g->setCurrentRow(kept.current);
        g->view()->viewport()->update();
    }
}

} // namespace

bool readForWindow(QWidget* window, ReadScope*& under, std::function<void(bool)> waiting, const std::function<void()>& read)
{
    ReadScope scope(std::move(waiting));
    under = &scope;
    ShownGrids shown(window, scope);
    bool cancelled = false;
    try {
        read();
    } catch (const ReadCancelled&) {
        cancelled = true;
    } catch (...) {
        under = nullptr;
        throw;
    }
    under = nullptr;
    if (cancelled || scope.cancelled()) {
        shown.putBack();
        return false;
    }
    return true;
}

void showBusy(DataGrid* grid, bool busy)
{
    QTableView* view = grid->view();
    auto* bar = view->findChild<QProgressBar*>(QStringLiteral("busy"), Qt::FindDirectChildrenOnly);
    if (!busy) {
        delete bar;
        view->viewport()->unsetCursor();
        return;
    }
    if (bar)
        return;
    bar = new QProgressBar(view);
    bar->setObjectName(QStringLiteral("busy"));
    bar->setRange(0, 0); // running, no end known
    bar->setTextVisible(false);
    const int width = std::min(240, view->width() / 2);
    bar->setGeometry((view->width() - width) / 2, view->height() / 2 - 8, width, 16);
    bar->show();
    view->viewport()->setCursor(Qt::BusyCursor);
}

bool busy(const DataGrid* grid)
{
    return grid->view()->findChild<QProgressBar*>(QStringLiteral("busy"), Qt::FindDirectChildrenOnly) != nullptr;
}

} // namespace grid
