#pragma once
// A gateway simulator for the tests: a small HTTP (or HTTPS) server on 127.0.0.1 (a free port) that speaks
// the JSON protocol of src/platform/sms/README.md, with accounts, balances in tenths of a message,
// banned words and numbers that fail. It runs on its own thread, so the gateway can be called
// from the test's thread.
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace testing {

class SmsSimulator {
public:
    SmsSimulator();
    // Served over TLS with the certificate and RSA key of these PEM files.
    SmsSimulator(const QString& certFile, const QString& keyFile);
    ~SmsSimulator();

    QString server() const; // "http://127.0.0.1:port", over TLS "https://127.0.0.1:port"
    quint16 port() const;

    void addAccount(const QString& user, const QString& password, int balanceTenths);
    QString password(const QString& user) const;
    int balance(const QString& user) const;
    void addBannedWord(const QString& word);
    void addFailingNumber(const QString& number);
    // Accept connections and read requests, but never answer.
    void setSilent(bool silent);
    // Forget every login, as after a restart of the gateway.
    void dropSessions();

    struct Sent {
        QString user;
        QStringList numbers;
        QString text;
    };
    QList<Sent> sent() const;
    int requests() const;

    struct State;

private:
    std::unique_ptr<State> m_state;
};

} // namespace testing
