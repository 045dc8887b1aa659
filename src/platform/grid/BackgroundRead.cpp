#include "platform/grid/BackgroundRead.h"

#include "platform/Db.h"
#include "platform/DbReader.h"
#include "platform/DbStatement.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/KeptRows.h"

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
#include <QThreadPool>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace grid {

namespace {

// A read that ends within this is waited for as a call: no events are handled meanwhile.
constexpr std::chrono::milliseconds kPatience{25};

ReadScope* g_current = nullptr;
std::atomic<quint64> g_readers{0};

std::mutex g_holdLock;
std::condition_variable g_holdChanged;
bool g_hold = false;

void waitAtExit();

// The reader threads, kept for the program's life and waited for as the application ends.
QThreadPool* readers()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(4);
        p->setExpiryTimeout(30000);
        qAddPostRoutine(waitAtExit);
        return p;
    }();
    return pool;
}

void waitAtExit() { readers()->waitForDone(); }

} // namespace

struct ReadScope::Job {
    std::function<void(const QSqlDatabase&)> work;
    QString path;
    std::atomic<bool> cancelled{false};
    std::mutex lock;
    std::condition_variable ended;
    bool done = false; // under lock
    // Set by the reader before done; read after it.
    bool failed = false;
    QString error;
    QString sql;
    // Interface thread only.
    QPointer<QEventLoop> loop;
};

namespace {

int stopWhenCancelled(void* job)
{
    return static_cast<std::atomic<bool>*>(job)->load() ? 1 : 0;
}

void read(const std::shared_ptr<ReadScope::Job>& job)
{
    {
        std::unique_lock hold(g_holdLock);
        g_holdChanged.wait(hold, [&] { return !g_hold || job->cancelled; });
    }
    const QString name = QStringLiteral("drevola-reader-%1").arg(++g_readers);
    if (!job->cancelled) {
        try {
            QSqlDatabase reader = db::openReader(name, job->path);
            // Every statement of the read stops soon after a cancel.
            sqlite3_progress_handler(db::handleOf(reader), 1000, &stopWhenCancelled, &job->cancelled);
            job->work(reader);
        } catch (const db::DbError& e) {
            job->failed = true;
            job->error = e.text();
            job->sql = e.sql();
        } catch (const std::exception& e) {
            job->failed = true;
            job->error = QString::fromUtf8(e.what());
        } catch (...) {
            job->failed = true;
            job->error = QStringLiteral("unknown error");
        }
    }
    db::closeConnection(name);
    job->work = nullptr; // what it holds goes here, before the waiter hears of the end
    {
        std::lock_guard guard(job->lock);
        job->done = true;
    }
    job->ended.notify_all();
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app,
            [job] {
                if (job->loop)
                    job->loop->quit();
            },
            Qt::QueuedConnection);
    // The reader's page cache went with its connection: its pages go back to the system.
    giveBackHeap();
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
    g_holdChanged.notify_all();
    if (m_job->loop)
        m_job->loop->quit();
}

ReadScope* ReadScope::current() { return g_current; }

void ReadScope::holdReaders(bool hold)
{
    {
        std::lock_guard guard(g_holdLock);
        g_hold = hold;
    }
    g_holdChanged.notify_all();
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
    readers()->start([job] { read(job); });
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
        if (!done && !job->cancelled)
            loop.exec();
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
        g_holdChanged.notify_all();
        scope->m_cancelled = true;
        throw ReadCancelled{};
    }
    if (job->failed)
        throw db::DbError(job->error, job->sql);
}

void waitForReaders() { readers()->waitForDone(); }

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
