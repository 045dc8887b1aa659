/*
 * Plays an SMS gateway in memory behind a small HTTP or HTTPS server on its own thread. The
 * constructor starts that thread and returns once the port is known. Each connection carries one
 * POST, which is buffered until complete, turned into a JSON call, answered and closed. Calls and
 * the test's own accessors share accounts, sessions and sent messages under one mutex, while
 * sockets and their buffers stay on the server thread. A login yields the session token that the
 * other calls need.
 */
#include "support/SmsSimulator.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSet>
#include <QFile>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUuid>

namespace testing {

namespace {

// What a message costs, in tenths.
constexpr int kPrice = 10;

struct Account {
    QString password;
    int balance = 0;
};

} // namespace

// The mutex guards the accounts, sessions, word and number lists, sent messages, silent flag and
// request count. The port, tls and server fields are set before the constructor returns and are
// then read without it.
struct SmsSimulator::State {
    mutable QMutex mutex;
    QHash<QString, Account> accounts;
    QHash<QString, QString> sessions; // token -> user
    QStringList banned;
    QSet<QString> failing;
    QList<Sent> sent;
    bool silent = false;
    int requests = 0;
    quint16 port = 0;
    bool tls = false;
    QThread thread;
    QTcpServer* server = nullptr; // lives on thread
    QHash<QTcpSocket*, QByteArray> buffers; // used on thread only

    QJsonObject handle(const QString& call, const QJsonObject& in);
    void serve(QTcpSocket* socket);
};

// Answers one call with a code, plus the extra fields that call yields. It holds the mutex
// throughout, so a balance check and its charge are one step for the test's thread; the caller
// must not hold the mutex already.
QJsonObject SmsSimulator::State::handle(const QString& call, const QJsonObject& in)
{
    QMutexLocker lock(&mutex);
    const auto reply = [](int code) { return QJsonObject{{QStringLiteral("code"), code}}; };
    if (call == QLatin1String("login")) {
        const QString user = in.value(QLatin1String("user")).toString();
        const auto it = accounts.constFind(user);
        if (it == accounts.constEnd())
            return reply(7010);
        if (it->password != in.value(QLatin1String("password")).toString())
            return reply(7011);
        const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
        sessions.insert(token, user);
        QJsonObject out = reply(0);
        out.insert(QStringLiteral("session"), token);
        return out;
    }
    // An unknown or missing token gives an empty user, which counts as not logged in.
    const QString user = sessions.value(in.value(QLatin1String("session")).toString());
    const bool loggedIn = !user.isEmpty() && accounts.contains(user);
    // Gives the first banned word, in the order added, found anywhere in the text; empty means
    // none was found.
    const auto bannedIn = [&](const QString& text) {
        for (const QString& w : banned)
            if (text.contains(w))
                return w;
        return QString();
    };
    if (call == QLatin1String("balance")) {
        if (!loggedIn)
            return reply(10054);
        QJsonObject out = reply(0);
        out.insert(QStringLiteral("balance"), accounts.value(user).balance);
        return out;
    }
    if (call == QLatin1String("check")) {
        if (!loggedIn)
            return reply(10054);
        const QString word = bannedIn(in.value(QLatin1String("text")).toString());
        if (word.isEmpty())
            return reply(0);
        QJsonObject out = reply(7035);
        out.insert(QStringLiteral("complaint"), QStringLiteral("短信内容含有非法关键字(%1)，请修改后再发送").arg(word));
        return out;
    }
    if (call == QLatin1String("send")) {
        // A missing login gets the negative code here, where the other calls answer 10054.
        if (!loggedIn)
            return reply(-10054);
        const QString text = in.value(QLatin1String("text")).toString();
        QStringList numbers;
        for (const QJsonValue& v : in.value(QLatin1String("numbers")).toArray())
            numbers << v.toString();
        if (numbers.isEmpty() || text.trimmed().isEmpty())
            return reply(-2);
        if (!bannedIn(text).isEmpty())
            return reply(7035);
        static const QRegularExpression phone(QStringLiteral("^[0-9]{11,12}$"));
        QJsonArray failed;
        QStringList good;
        // Numbers are judged one by one, so a bad one does not stop the rest. A number listed
        // twice is charged twice.
        for (const QString& n : numbers) {
            if (failing.contains(n) || !phone.match(n).hasMatch())
                failed.append(n);
            else
                good << n;
        }
        Account& a = accounts[user];
        // Only the good numbers cost. With a balance of 25, three good numbers need 30, so the
        // whole send is refused with 7020 and nothing is recorded; two need 20 and leave 5.
        if (a.balance < kPrice * int(good.size()))
            return reply(7020);
        a.balance -= kPrice * int(good.size());
        if (!good.isEmpty())
            sent.append({user, good, text});
        // When every number failed, the reply is still 7061, with no charge and no sent entry.
        QJsonObject out = reply(failed.isEmpty() ? 0 : 7061);
        out.insert(QStringLiteral("failed"), failed);
        return out;
    }
    if (call == QLatin1String("password")) {
        if (!loggedIn)
            return reply(10054);
        const QString pass = in.value(QLatin1String("password")).toString();
        if (pass.isEmpty())
            return reply(1);
        // Sessions opened with the old password stay valid.
        accounts[user].password = pass;
        return reply(0);
    }
    return reply(-3);
}

// Runs on the server thread. Data may arrive in pieces, so each arrival is added to the socket's
// buffer and the request is handled only when whole.
void SmsSimulator::State::serve(QTcpSocket* socket)
{
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
        buffers.remove(socket);
        socket->deleteLater();
    });
    const auto onData = [this, socket] {
        QByteArray* buffer = &buffers[socket];
        buffer->append(socket->readAll());
        const qsizetype end = buffer->indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buffer->left(end).split('\n');
        // Stays 0 without a Content-Length header, so the request then ends at the blank line.
        qsizetype length = 0;
        for (const QByteArray& l : lines)
            if (l.toLower().startsWith("content-length:"))
                length = l.mid(15).trimmed().toLongLong();
        // The 4 is the blank line's "\r\n\r\n": headers ending at 100 with a 27-byte body need 131
        // bytes.
        if (buffer->size() < end + 4 + length)
            return;
        const QList<QByteArray> request = lines.value(0).trimmed().split(' ');
        const QByteArray body = buffer->mid(end + 4, length);
        buffer->clear();
        {
            // This lock ends with its block, because handle() takes the same non-recursive mutex
            // and would otherwise deadlock.
            QMutexLocker lock(&mutex);
            // Counted before the silent check and before parsing, so unanswered and malformed
            // requests count too.
            ++requests;
            if (silent)
                return;
        }
        QByteArray status = "200 OK";
        QByteArray out;
        const QString path = QString::fromLatin1(request.value(1));
        const QJsonDocument doc = QJsonDocument::fromJson(body);
        // A malformed request gets 400 with an empty body. Otherwise the call is the path after
        // "/sms/", so "/sms/send" becomes "send".
        if (request.value(0) != "POST" || !path.startsWith(QLatin1String("/sms/")) || !doc.isObject())
            status = "400 Bad Request";
        else
            out = QJsonDocument(handle(path.mid(5), doc.object())).toJson(QJsonDocument::Compact);
        socket->write("HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\nContent-Length: "
                      + QByteArray::number(out.size()) + "\r\nConnection: close\r\n\r\n" + out);
        // Closes only after the pending reply has been written out.
        socket->disconnectFromHost();
    };
    QObject::connect(socket, &QTcpSocket::readyRead, socket, onData);
    // Over TLS the request may have come with the end of the handshake.
    if (socket->bytesAvailable() > 0)
        onData();
}

SmsSimulator::SmsSimulator() : SmsSimulator(QString(), QString()) {}

// An empty certificate path selects plain HTTP.
SmsSimulator::SmsSimulator(const QString& certFile, const QString& keyFile) : m_state(std::make_unique<State>())
{
    State* s = m_state.get();
    s->tls = !certFile.isEmpty();
    s->thread.start();
    QSemaphore ready;
    // An object living on the new thread, so that the call posted to it runs there. The server
    // must be created on the thread whose event loop serves it.
    auto* anchor = new QObject;
    anchor->moveToThread(&s->thread);
    QMetaObject::invokeMethod(anchor, [s, anchor, &ready, certFile, keyFile] {
        if (s->tls) {
            auto* server = new QSslServer;
            QSslConfiguration config = QSslConfiguration::defaultConfiguration();
            QFile cert(certFile), key(keyFile);
            if (cert.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly)) {
                config.setLocalCertificate(QSslCertificate(cert.readAll(), QSsl::Pem));
                config.setPrivateKey(QSslKey(key.readAll(), QSsl::Rsa, QSsl::Pem));
            }
            config.setPeerVerifyMode(QSslSocket::VerifyNone);
            server->setSslConfiguration(config);
            s->server = server;
        } else {
            s->server = new QTcpServer;
        }
        // Port 0 lets the system choose a free port, which can be read only after listening.
        s->server->listen(QHostAddress::LocalHost, 0);
        s->port = s->server->serverPort();
        // A TLS connection is pending once its handshake is done.
        QObject::connect(s->server, &QTcpServer::pendingConnectionAvailable, s->server, [s] {
            while (QTcpSocket* socket = s->server->nextPendingConnection())
                s->serve(socket);
        });
        delete anchor;
        ready.release();
    });
    // Waits until the port is set; it also keeps the local semaphore, captured by reference, alive
    // until then.
    ready.acquire();
}

// The server is deleted on its own thread while the loop still runs, taking its sockets with it.
// Only then is the thread stopped and joined, since a QThread must not be destroyed while running.
SmsSimulator::~SmsSimulator()
{
    State* s = m_state.get();
    QTcpServer* server = s->server;
    QMetaObject::invokeMethod(server, [server] { delete server; }, Qt::BlockingQueuedConnection);
    s->thread.quit();
    s->thread.wait();
}

QString SmsSimulator::server() const
{
    return (m_state->tls ? QStringLiteral("https://127.0.0.1:%1") : QStringLiteral("http://127.0.0.1:%1")).arg(m_state->port);
}
quint16 SmsSimulator::port() const { return m_state->port; }

void SmsSimulator::addAccount(const QString& user, const QString& password, int balanceTenths)
{
    QMutexLocker lock(&m_state->mutex);
    // Adding an existing user again replaces both password and balance.
    m_state->accounts.insert(user, {password, balanceTenths});
}

QString SmsSimulator::password(const QString& user) const
{
    QMutexLocker lock(&m_state->mutex);
    // An unknown user gives an empty string, and the lookup adds no account.
    return m_state->accounts.value(user).password;
}

int SmsSimulator::balance(const QString& user) const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->accounts.value(user).balance;
}

void SmsSimulator::addBannedWord(const QString& word)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->banned << word;
}

void SmsSimulator::addFailingNumber(const QString& number)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->failing.insert(number);
}

void SmsSimulator::setSilent(bool silent)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->silent = silent;
}

void SmsSimulator::dropSessions()
{
    QMutexLocker lock(&m_state->mutex);
    // Accounts and balances stay; calls with an old token are refused until a new login.
    m_state->sessions.clear();
}

QList<SmsSimulator::Sent> SmsSimulator::sent() const
{
    QMutexLocker lock(&m_state->mutex);
    // Returns a copy made under the lock, so the caller can read it while the server goes on
    // recording.
    return m_state->sent;
}

int SmsSimulator::requests() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->requests;
}

} // namespace testing
