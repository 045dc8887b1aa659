#include "support/TestSupport.h"

#include "core/DataModule.h"
#include "core/LoginState.h"
#include "core/Schema.h"
#include "platform/AppHome.h"
#include "platform/ProgramExit.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QUdpSocket>

namespace testing {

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
}

TestHome::~TestHome()
{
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

OpenSet::OpenSet() : m_dm(std::make_unique<TDM>())
{
    program::setEndHook([](int code) { throw program::Ended{code}; });
    schema::ensureHomeFiles();
    m_dm->openRegistry();
    const QString path = apphome::path(schema::kDefaultSetFile);
    m_dm->connectAccountSet(path);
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

void onNextModal(std::function<void(QWidget*)> action, int timeoutMs)
{
    auto* timer = new QTimer;
    auto* elapsed = new QElapsedTimer;
    elapsed->start();
    QWidget* before = QApplication::activeModalWidget();
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget* w = QApplication::activeModalWidget();
        if ((w && w != before) || elapsed->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            delete elapsed;
            if (w && w != before)
                action(w);
        }
    });
    timer->start(10);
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
