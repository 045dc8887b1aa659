/*
 * Finds out whether another copy of the program runs, by a locked file and by a UDP question on
 * the loopback. Where no lock file can be had, taking the lock still reports success and leaves
 * detection to the probe. The probe sends one datagram from a connected socket and waits; a
 * listener answers from its thread's event loop. Ports bound by this process are kept in a set
 * under a mutex, so that a caller can tell its own listener from another copy's.
 */
#include "platform/SingleInstance.h"

#include <QDir>
#include <QStandardPaths>
#include <QThread>
#include <QSocketNotifier>
#include <QElapsedTimer>

#include <mutex>
#include <set>

#include <cerrno>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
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
    // lstat does not follow a symbolic link, so a link to a folder fails the S_ISDIR test and is
    // refused.
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    // 0077 picks the group and other bits: 0755 leaves 0055 and is narrowed, 0700 leaves 0 and
    // needs no chmod.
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
        // The result of mkdir is not looked at, as it also fails when the folder is already there;
        // this check of what now stands at the path decides.
        if (home.isEmpty() || home == QDir::rootPath() || !privateFolder(dir))
            return QString();
    }
    return dir + u'/' + name + QStringLiteral("-") + QString::number(::getuid()) + QStringLiteral(".lock");
}

quint16 guardPort()
{
    bool ok = false;
    const uint port = qEnvironmentVariable("DREVOLA_GUARD_PORT").toUInt(&ok);
    // An unset variable or text that is no number leaves ok false; 0 and 65536 parse but fall
    // outside the range. All of these give kGuardPort.
    return ok && port > 0 && port <= 65535 ? quint16(port) : kGuardPort;
}

InstanceLock::~InstanceLock() { release(); }

bool InstanceLock::tryAcquire(const QString& name)
{
    // An flock belongs to the open file, not to the process, so a lock still held by this object
    // would make the second open below fail against itself.
    release();
    const QString file = lockFilePath(name);
    if (file.isEmpty())
        return true; // no private folder: the UDP probe still guards
    const QByteArray path = QFile::encodeName(file);
    // O_CLOEXEC keeps the descriptor out of programs started from here: an inherited copy would
    // hold the lock on after this process has ended.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return true; // no lock file possible: the UDP probe still guards
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    // Only this path makes held() true; the early returns of true above leave m_fd at -1.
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

namespace {

constexpr in_addr_t kLoopback = INADDR_LOOPBACK; // 127.0.0.1, host order

sockaddr_in loopbackAddress(quint16 port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(kLoopback);
    return a;
}

bool fromLoopback(const sockaddr_in& a) { return a.sin_family == AF_INET && (ntohl(a.sin_addr.s_addr) >> 24) == 127; }

int udpSocket() { return ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0); }

} // namespace

UdpListener::UdpListener(QObject* parent) : QObject(parent) {}

UdpListener::~UdpListener() { close(); }

void UdpListener::close()
{
    // The notifier goes before its descriptor is closed, so it never watches a number the system
    // may already have given to another file.
    delete m_notifier;
    m_notifier = nullptr;
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_port != 0) {
        const std::lock_guard lock(g_portsMutex);
        // Erasing by iterator removes one entry; erasing by value would remove every equal one.
        g_ports.erase(g_ports.find(m_port));
        m_port = 0;
    }
}

bool UdpListener::listen(quint16 port)
{
    // Loopback only: the probe comes from this machine. No address sharing: the port is ours alone.
    const int fd = udpSocket();
    if (fd < 0)
        return false;
    const sockaddr_in a = loopbackAddress(port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return false;
    }
    // The former socket is given up only once the new one is bound, so a failed call leaves the
    // listener as it was. Asking again for the port already held therefore returns false.
    close();
    m_fd = fd;
    m_notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &UdpListener::answer);
    const std::lock_guard lock(g_portsMutex);
    m_port = port;
    g_ports.insert(port);
    return true;
}

bool UdpListener::isListening() const { return m_fd >= 0; }

QString UdpListener::address() const
{
    sockaddr_in a{};
    socklen_t size = sizeof a;
    if (m_fd < 0 || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &size) != 0)
        return QString();
    char text[INET_ADDRSTRLEN] = {};
    return QString::fromLatin1(::inet_ntop(AF_INET, &a.sin_addr, text, sizeof text));
}

void UdpListener::answer()
{
    char buffer[512];
    // One activation may stand for several waiting datagrams, so they are read until the
    // non-blocking socket has none left.
    for (;;) {
        sockaddr_in from{};
        socklen_t size = sizeof from;
        const ssize_t n = ::recvfrom(m_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return; // drained (or an error queued by an earlier answer)
        }
        if (!fromLoopback(from))
            continue;
        ::sendto(m_fd, kDatagram.constData(), size_t(kDatagram.size()), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&from),
                 size);
    }
}

bool probeOtherCopy(quint16 port, int timeoutMs)
{
    // Connected, so that the refusal of a port nobody holds comes back as an error.
    const int fd = udpSocket();
    if (fd < 0)
        return false;
    const auto done = [fd](bool answered) {
        ::close(fd);
        return answered;
    };
    const sockaddr_in to = loopbackAddress(port);
    // On a UDP socket connect sends nothing; it fixes the peer, so send needs no address and recv
    // takes datagrams from that address and port only.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0
        || ::send(fd, kDatagram.constData(), size_t(kDatagram.size()), MSG_NOSIGNAL) < 0)
        return done(false);
    QElapsedTimer timer;
    timer.start();
    // The time left is worked out afresh each round, so interruptions cannot stretch the wait:
    // with 1000 ms allowed and 400 gone, poll gets 600.
    for (qint64 left = timeoutMs; left > 0; left = timeoutMs - timer.elapsed()) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, int(left)) <= 0)
            continue; // timed out (the loop ends) or interrupted
        char buffer[64];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0)
            return done(true);
        if (n < 0 && errno == ECONNREFUSED)
            return done(false); // nothing holds the port
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            QThread::msleep(10); // an error must not spin
    }
    return done(false);
}

} // namespace guard
