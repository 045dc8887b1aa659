#include "support/TestSupport.h"

#include "core/DataModule.h"
#include "core/LoginState.h"
#include "core/Schema.h"
#include "platform/AppHome.h"
#include "platform/Db.h"
#include "platform/DbStatement.h"
#include "platform/EventWait.h"
#include "platform/ProgramExit.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QProgressDialog>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUdpSocket>
#include <algorithm>
#include <sqlite3.h>
#include <vector>

namespace testing {

namespace {

// The homes alive, newest last: a home's end stops the watches begun while it was the newest, so
// a window that never opened leaves no watch behind to answer a later test's window.
std::vector<const TestHome*>& homes()
{
    static std::vector<const TestHome*> list;
    return list;
}

} // namespace

struct Watch {
    std::function<void(QWidget*)> action;
    bool busyBox = false;
    bool every = false;
    const TestHome* home = nullptr;
    bool ended = false;
};

namespace {

// The watches waiting, first begun first.
std::vector<std::shared_ptr<Watch>>& watches()
{
    static std::vector<std::shared_ptr<Watch>> list;
    return list;
}

// Every watch begun, waiting or with a window on its way to it.
std::vector<std::weak_ptr<Watch>>& allWatches()
{
    static std::vector<std::weak_ptr<Watch>> list;
    return list;
}

bool isBusyBox(const QWidget* w)
{
    return qobject_cast<const QProgressDialog*>(w) || w->objectName() == QLatin1String("SmsBusy");
}

// Runs the watch on the window once the waits begun after it showed are over: a window that
// reads as it opens has its rows then, whatever the machine's load.
void hand(const QPointer<QWidget>& window, const std::shared_ptr<Watch>& watch, int depthAtShow)
{
    if (!window || watch->ended)
        return;
    if (!watch->busyBox && eventwait::depth() > depthAtShow) {
        eventwait::whenDepthAtMost(depthAtShow, [window, watch, depthAtShow] { hand(window, watch, depthAtShow); });
        return;
    }
    watch->action(window);
}

// A modal window given to a watch as it showed, until it is first drawn.
struct Shown {
    QPointer<QWidget> window;
    std::shared_ptr<Watch> watch;
    int depthAtShow;
};

std::vector<Shown>& shown()
{
    static std::vector<Shown> list;
    return list;
}

// Sees every modal window as it shows (a dialog's exec shows it right before its own loop
// starts): the first watch waiting for its kind takes it. The watch runs once the window is
// drawn (by then it is active) and what the drawing posted has run, from the window's own loop:
// a window that reads once it is on the screen has begun its read by then.
class ModalHook : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (!o->isWidgetType())
            return false;
        switch (e->type()) {
        case QEvent::Show:
            if (!e->spontaneous())
                showing(static_cast<QWidget*>(o));
            break;
        case QEvent::Paint:
            painting(static_cast<QWidget*>(o));
            break;
        case QEvent::Hide:
            hiding(static_cast<QWidget*>(o));
            break;
        default:
            break;
        }
        return false;
    }

private:
    static void showing(QWidget* w)
    {
        if (!w->isWindow() || !w->isModal())
            return;
        auto& list = watches();
        const bool busy = isBusyBox(w);
        const auto it = std::find_if(list.begin(), list.end(), [busy](const auto& p) { return p->busyBox == busy; });
        if (it == list.end())
            return;
        const std::shared_ptr<Watch> watch = *it;
        if (!watch->every)
            list.erase(it);
        shown().push_back({w, watch, eventwait::depth()});
    }

    static void painting(QWidget* w)
    {
        auto& list = shown();
        std::erase_if(list, [](const Shown& s) { return s.window.isNull(); });
        // The first paint of anything in the window: one its children cover whole gets none itself.
        const auto it = std::find_if(list.begin(), list.end(), [w](const Shown& s) { return s.window == w->window(); });
        if (it == list.end())
            return;
        const Shown s = *it;
        list.erase(it);
        const QPointer<QWidget> window(s.window);
        // Twice posted: after what the window's own handling of this paint posts.
        QMetaObject::invokeMethod(s.window, [window, s] {
            QMetaObject::invokeMethod(window, [window, s] { hand(window, s.watch, s.depthAtShow); }, Qt::QueuedConnection);
        }, Qt::QueuedConnection);
    }

    // A window hidden before it was drawn gives its watch back, first in line.
    static void hiding(QWidget* w)
    {
        auto& list = shown();
        const auto it = std::find_if(list.begin(), list.end(), [w](const Shown& s) { return s.window == w; });
        if (it == list.end())
            return;
        const std::shared_ptr<Watch> watch = it->watch;
        list.erase(it);
        if (!watch->every && !watch->ended)
            watches().insert(watches().begin(), watch);
    }
};

std::shared_ptr<Watch> watch(std::function<void(QWidget*)> action, bool busyBox, bool every)
{
    static const bool hooked = [] {
        QCoreApplication* app = QCoreApplication::instance();
        app->installEventFilter(new ModalHook(app)); // the application's child: it goes with it
        return true;
    }();
    Q_UNUSED(hooked);
    auto w = std::make_shared<Watch>();
    w->action = std::move(action);
    w->busyBox = busyBox;
    w->every = every;
    w->home = homes().empty() ? nullptr : homes().back();
    watches().push_back(w);
    std::erase_if(allWatches(), [](const std::weak_ptr<Watch>& p) { return p.expired(); });
    allWatches().push_back(w);
    return w;
}

void endWatch(const std::shared_ptr<Watch>& w)
{
    w->ended = true;
    std::erase(watches(), w);
    std::erase_if(shown(), [&w](const Shown& s) { return s.watch == w; });
}

} // namespace

MessageRecorder::MessageRecorder()
{
    m_previous = msg::setAnswerer([this](const msg::Request& r) {
        m_shown.append(r);
        if (!m_answers.empty()) {
            const auto a = m_answers.front();
            m_answers.pop_front();
            return a;
        }
        return r.defaultButton;
    });
}

MessageRecorder::~MessageRecorder() { msg::setAnswerer(std::move(m_previous)); }

FileAnswers::FileAnswers()
{
    m_previous = files::setChooser([this](const files::Request& r) {
        m_asked.append(r);
        if (m_answers.empty())
            return QString();
        const QString a = m_answers.front();
        m_answers.pop_front();
        return a;
    });
}

FileAnswers::~FileAnswers() { files::setChooser(std::move(m_previous)); }

QStringList MessageRecorder::texts() const
{
    QStringList t;
    for (const auto& r : m_shown)
        t << r.text;
    return t;
}

TestHome::TestHome()
{
    m_oldHome = qgetenv("DREVOLA_HOME");
    qputenv("DREVOLA_HOME", m_dir.path().toUtf8());
    QDir().mkpath(m_dir.path() + QStringLiteral("/run"));
    qputenv("XDG_RUNTIME_DIR", (m_dir.path() + QStringLiteral("/run")).toUtf8());
    m_oldPort = qgetenv("DREVOLA_GUARD_PORT");
    m_guard = std::make_unique<QUdpSocket>();
    if (!m_guard->bind(QHostAddress::LocalHost, 0))
        qFatal("no loopback UDP port for the guard");
    qputenv("DREVOLA_GUARD_PORT", QByteArray::number(m_guard->localPort()));
    apphome::reset();
    loginState() = LoginState{};
    homes().push_back(this);
}

TestHome::~TestHome()
{
    std::erase(homes(), this);
    for (const auto& p : std::vector(allWatches()))
        if (const auto w = p.lock(); w && w->home == this)
            endWatch(w);
    if (m_oldHome.isEmpty())
        qunsetenv("DREVOLA_HOME");
    else
        qputenv("DREVOLA_HOME", m_oldHome);
    if (m_oldPort.isEmpty())
        qunsetenv("DREVOLA_GUARD_PORT");
    else
        qputenv("DREVOLA_GUARD_PORT", m_oldPort);
    apphome::reset();
}

quint16 freeUdpPort()
{
    QUdpSocket s;
    return s.bind(QHostAddress::LocalHost, 0) ? s.localPort() : 0;
}

QString TestHome::path(const QString& relative) const
{
    return relative.isEmpty() ? m_dir.path() : m_dir.path() + u'/' + relative;
}

CatchProgramEnd::CatchProgramEnd()
{
    program::setEndHook([](int code) { throw program::Ended{code}; });
}

CatchProgramEnd::~CatchProgramEnd() { program::setEndHook({}); }

OpenSet::OpenSet(FirstDayRows firstDay) : m_dm(std::make_unique<TDM>())
{
    program::setEndHook([](int code) { throw program::Ended{code}; });
    schema::ensureHomeFiles();
    m_dm->openRegistry();
    const QString path = apphome::path(schema::kDefaultSetFile);
    m_dm->connectAccountSet(path);
    if (firstDay == FirstDayRows::Removed)
        schema::removeFirstDayRows(m_dm->ADOConnection1());
    loginState().AccountDbPath = path;
    loginState().AccountName = QStringLiteral("默认账套");
    loginState().UserName = QStringLiteral("admin");
}

OpenSet::~OpenSet()
{
    m_dm.reset();
    program::setEndHook({});
}

QSqlDatabase OpenSet::db() const { return m_dm->ADOConnection1(); }
QSqlDatabase OpenSet::registry() const { return m_dm->ADObasicDB(); }

void onNextModal(std::function<void(QWidget*)> action) { watch(std::move(action), false, false); }

void onNextBusyBox(std::function<void(QWidget*)> action) { watch(std::move(action), true, false); }

ModalWatch::ModalWatch(std::function<void(QWidget*)> action, Times times)
    : m_watch(watch(std::move(action), false, times == Every))
{
}

ModalWatch::~ModalWatch() { endWatch(m_watch); }

} // namespace testing

QStringList testing::statementsRun(const QSqlDatabase& db, const std::function<void()>& work, bool outsideTransaction)
{
    struct Seen {
        QStringList texts;
        bool outsideOnly;
    } seen{{}, outsideTransaction};
    sqlite3* h = db::handleOf(db);
    const auto trace = [](unsigned, void* out, void* stmt, void*) {
        auto* st = static_cast<sqlite3_stmt*>(stmt);
        auto* s = static_cast<Seen*>(out);
        const QString text = QString::fromUtf8(sqlite3_sql(st));
        if (s->outsideOnly && (!sqlite3_get_autocommit(sqlite3_db_handle(st)) || text.startsWith(QLatin1String("BEGIN"))))
            return 0;
        if (!s->texts.contains(text))
            s->texts << text;
        return 0;
    };
    sqlite3_trace_v2(h, SQLITE_TRACE_STMT, trace, &seen);
    try {
        work();
    } catch (...) {
        sqlite3_trace_v2(h, 0, nullptr, nullptr);
        throw;
    }
    sqlite3_trace_v2(h, 0, nullptr, nullptr);
    return seen.texts;
}

QStringList testing::rowTexts(const QSqlDatabase& db, const QString& sql, const QVariantList& args)
{
    QStringList out;
    QSqlQuery r = db::exec(db, sql, args);
    while (r.next()) {
        QStringList values;
        for (int i = 0; i < r.record().count(); ++i)
            values << r.value(i).toString();
        out << values.join(u'|');
    }
    return out;
}
