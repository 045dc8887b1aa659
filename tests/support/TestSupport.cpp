#include "support/TestSupport.h"

#include "core/DataModule.h"
#include "core/LoginState.h"
#include "core/Schema.h"
#include "platform/AppHome.h"
#include "platform/Db.h"
#include "platform/DbStatement.h"
#include "platform/ProgramExit.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <QUdpSocket>
#include <sqlite3.h>
#include <vector>

namespace testing {

namespace {

// The homes alive, newest last, and the onNextModal watches still waiting with the home that was
// newest when each began: a home's end stops its watches, so a dialog that never opened leaves no
// watch behind to answer a later test's dialog.
std::vector<const TestHome*>& homes()
{
    static std::vector<const TestHome*> list;
    return list;
}

struct PendingWatch {
    QPointer<QTimer> timer;
    const TestHome* home;
};

std::vector<PendingWatch>& pendingWatches()
{
    static std::vector<PendingWatch> list;
    return list;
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
    std::erase_if(pendingWatches(), [this](const PendingWatch& p) {
        if (p.home != this)
            return false;
        if (p.timer) {
            p.timer->stop();
            p.timer->deleteLater();
        }
        return true;
    });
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

void onNextModal(std::function<void(QWidget*)> action)
{
    auto* timer = new QTimer;
    QWidget* before = QApplication::activeModalWidget();
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget* w = QApplication::activeModalWidget();
        if (w && w != before) {
            timer->stop();
            timer->deleteLater();
            action(w);
        }
    });
    timer->start(10);
    auto& pending = pendingWatches();
    std::erase_if(pending, [](const PendingWatch& p) { return p.timer.isNull() || !p.timer->isActive(); });
    pending.push_back({timer, homes().empty() ? nullptr : homes().back()});
}

ModalWatch::ModalWatch(std::function<void(QWidget*)> action) : m_timer(new QTimer)
{
    QWidget* before = QApplication::activeModalWidget();
    QTimer* timer = m_timer;
    QObject::connect(timer, &QTimer::timeout, [timer, before, action] {
        QWidget* w = QApplication::activeModalWidget();
        if (w && w != before) {
            timer->stop();
            action(w);
        }
    });
    m_timer->start(10);
}

ModalWatch::~ModalWatch()
{
    m_timer->stop();
    m_timer->deleteLater();
}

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
