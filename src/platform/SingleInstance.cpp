#include "platform/SingleInstance.h"

#include <QDir>
#include <QNetworkDatagram>
#include <QStandardPaths>
#include <QThread>
#include <QUdpSocket>
#include <QElapsedTimer>

#include <mutex>
#include <set>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

namespace guard {

namespace {

// A folder of ours that no other user can write: owned by us, a real folder, mode 0700 (a
// folder of ours with a wider mode is narrowed).
bool privateFolder(const QString& dir)
{
    if (dir.isEmpty())
        return false;
    struct stat st;
    const QByteArray path = QFile::encodeName(dir);
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    if ((st.st_mode & 0077) != 0 && ::chmod(path.constData(), 0700) != 0)
        return false;
    return true;
}

} // namespace

QString lockFilePath(const QString& name)
{
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!privateFolder(dir)) {
        const QString home = QDir::homePath();
        dir = home + QStringLiteral("/.drevola-run");
        ::mkdir(QFile::encodeName(dir).constData(), 0700);
        if (home.isEmpty() || home == QDir::rootPath() || !privateFolder(dir))
            return QString();
    }
    return dir + u'/' + name + QStringLiteral("-") + QString::number(::getuid()) + QStringLiteral(".lock");
}

quint16 guardPort()
{
    bool ok = false;
    const uint port = qEnvironmentVariable("DREVOLA_GUARD_PORT").toUInt(&ok);
    return ok && port > 0 && port <= 65535 ? quint16(port) : kGuardPort;
}

InstanceLock::~InstanceLock() { release(); }

bool InstanceLock::tryAcquire(const QString& name)
{
    release();
    const QString file = lockFilePath(name);
    if (file.isEmpty())
        return true; // no private folder: the UDP probe still guards
    const QByteArray path = QFile::encodeName(file);
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return true; // no lock file possible: the UDP probe still guards
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void InstanceLock::release()
{
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
        m_fd = -1;
    }
}

namespace {
std::mutex g_portsMutex;
std::multiset<quint16> g_ports; // held by listeners of this process
} // namespace

bool listeningHere(quint16 port)
{
    const std::lock_guard lock(g_portsMutex);
    return g_ports.count(port) > 0;
}

UdpListener::UdpListener(QObject* parent) : QObject(parent), m_socket(new QUdpSocket(this))
{
    connect(m_socket, &QUdpSocket::readyRead, this, &UdpListener::answer);
}

UdpListener::~UdpListener()
{
    if (m_port != 0) {
        const std::lock_guard lock(g_portsMutex);
        g_ports.erase(g_ports.find(m_port));
    }
}

bool UdpListener::listen(quint16 port)
{
    // Loopback only: the probe comes from this machine.
    if (!m_socket->bind(QHostAddress::LocalHost, port, QUdpSocket::DontShareAddress))
        return false;
    const std::lock_guard lock(g_portsMutex);
    if (m_port != 0)
        g_ports.erase(g_ports.find(m_port));
    m_port = port;
    g_ports.insert(port);
    return true;
}

bool UdpListener::isListening() const { return m_socket->state() == QAbstractSocket::BoundState; }

QHostAddress UdpListener::address() const { return m_socket->localAddress(); }

void UdpListener::answer()
{
    while (m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram d = m_socket->receiveDatagram();
        if (d.senderAddress().isNull() || !d.senderAddress().isLoopback())
            continue;
        m_socket->writeDatagram(kDatagram, d.senderAddress(), quint16(d.senderPort()));
    }
}

bool probeOtherCopy(quint16 port, int timeoutMs)
{
    // Connected, so that the refusal of a port nobody holds comes back as an error.
    QUdpSocket client;
    if (!client.bind(QHostAddress::LocalHost, 0))
        return false;
    client.connectToHost(QHostAddress::LocalHost, port);
    if (!client.waitForConnected(timeoutMs) || client.write(kDatagram) < 0)
        return false;
    QElapsedTimer timer;
    timer.start();
    // The refusal is seen on the socket itself (Qt reports it as no datagram).
    const int fd = int(client.socketDescriptor());
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, timeoutMs) > 0) {
        char byte = 0;
        if (::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) < 0 && errno == ECONNREFUSED)
            return false; // nothing holds the port
    }
    while (timer.elapsed() < timeoutMs) {
        if (!client.waitForReadyRead(int(timeoutMs - timer.elapsed()))) {
            QThread::msleep(10); // an error must not spin
            continue;
        }
        while (client.hasPendingDatagrams()) {
            const QNetworkDatagram d = client.receiveDatagram();
            if (!d.data().isEmpty())
                return true;
        }
    }
    return false;
}

} // namespace guard
