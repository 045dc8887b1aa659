#pragma once
// Guards against a second copy of the program: a per-user lock file held with flock (released by
// the kernel however the process ends) and a UDP probe/answer on the loopback port.
#include <QObject>
#include <QString>

class QSocketNotifier;

namespace guard {

inline constexpr quint16 kGuardPort = 29;
inline const QByteArray kDatagram = QByteArrayLiteral("text");

// The port of the probe and the listener: DREVOLA_GUARD_PORT when it holds a port number, else
// kGuardPort. An installation whose users cannot bind port 29 gives every login the same port above
// 1023 there (README); tests give each run its own.
quint16 guardPort();

// The per-user lock file: in $XDG_RUNTIME_DIR when it is a folder of ours of mode 0700, else in
// ~/.drevola-run (made 0700). Empty when neither can be had.
QString lockFilePath(const QString& name);

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    // False when another process holds the lock of that name.
    bool tryAcquire(const QString& name);
    void release();
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// Listens on 127.0.0.1 only and answers every datagram from the loopback with "text". Datagrams are handled by the event
// loop of the thread that owns the listener, so a busy UI thread does not answer.
class UdpListener : public QObject {
    Q_OBJECT
public:
    explicit UdpListener(QObject* parent = nullptr);
    ~UdpListener() override;
    // Binds the port alone. False when the port cannot be bound (taken, or a privileged port);
    // the caller ignores it.
    bool listen(quint16 port = guardPort());
    bool isListening() const;
    // The address bound ("127.0.0.1"), empty while not listening.
    QString address() const;

private:
    void answer();
    void close();
    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    quint16 m_port = 0;
};

// True while a listener of this process holds the port. It holds it alone, so nothing else
// can answer there: a probe of that port would only wait on the program's own socket.
bool listeningHere(quint16 port);

// Sends "text" to 127.0.0.1:port and waits up to timeoutMs for a non-empty datagram.
// True when something answered; every error counts as no answer. When nothing holds the port
// the refusal comes back at once and the probe does not wait.
bool probeOtherCopy(quint16 port = guardPort(), int timeoutMs = 1000);

} // namespace guard
