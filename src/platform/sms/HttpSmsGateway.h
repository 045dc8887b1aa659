#pragma once
// The SMS gateway over HTTP: a JSON request per call to the gateway servers (see README.md).
#include "platform/sms/SmsGateway.h"

#include <QMutex>
#include <QStringList>

namespace sms {

// "server;server;..." as "scheme://address:port" entries, in order. A server is
// "https://address:port", "http://address:port" or "address:port", which means https: plain
// http is used only where it is written. Entries that are blank, of another scheme, or whose
// address is not a host name or IPv4 address or whose port is not 1-65535, are dropped.
QStringList parseServers(const QString& list);
// True when the list holds a server reached over plain http (password and session in clear).
bool hasPlainServer(const QString& list);

class HttpSmsGateway final : public SmsGateway {
public:
    struct Options {
        int connectTimeoutMs = 3000;
        int timeoutMs = 10000;             // per request and server, connection included
        qint64 maxResponseBytes = 1 << 20; // a longer answer is a network failure
        // Certificates trusted for https servers, in a PEM file; empty: the system's store.
        QString caFile;
    };
    HttpSmsGateway();
    explicit HttpSmsGateway(Options options);

    int SkInit(const QString& servers, const QString& user, const QString& password) override;
    int SkQueryAccu(int& balance) override;
    int SkCheckContent(const QString& text, QString& complaint) override;
    int SkMultiSend(const QString& numbers, const QString& text, QString& failed) override;
    int SkModifyPwd(const QString& newPassword) override;

    // The server of the current login; empty when not logged in.
    QString loggedInServer() const;

private:
    struct Session {
        QString server, token;
        bool unreachable = false; // the last login reached no server
    };
    Session session() const;

    Options m_options;
    mutable QMutex m_mutex;
    Session m_session;
};

} // namespace sms
