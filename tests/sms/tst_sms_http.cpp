// The HTTP gateway against the gateway simulator over loopback HTTP: the calls, their codes and
// out values, the order of servers, and servers that refuse or never answer.
#include "platform/sms/HttpSmsGateway.h"
#include "support/SmsSimulator.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QtTest>

using sms::HttpSmsGateway;
using testing::SmsSimulator;

namespace {

HttpSmsGateway::Options quick()
{
    HttpSmsGateway::Options o;
    o.connectTimeoutMs = 1000;
    o.timeoutMs = 1500;
    return o;
}

// A loopback port with nothing listening.
quint16 closedPort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

} // namespace

class TestSmsHttp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void serverLists_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("servers");
        QTest::newRow("one") << QStringLiteral("127.0.0.1:8001") << QStringList{QStringLiteral("127.0.0.1:8001")};
        QTest::newRow("two, blanks") << QStringLiteral(" gw.example.com:80 ; ;10.0.0.2:9000;")
                                     << QStringList{QStringLiteral("gw.example.com:80"), QStringLiteral("10.0.0.2:9000")};
        QTest::newRow("refused forms") << QStringLiteral("a:0;b:65536;c;:80;x/y:80;u@h:80;h:80/path;h:8a") << QStringList{};
        QTest::newRow("empty") << QString() << QStringList{};
    }
    void serverLists()
    {
        QFETCH(QString, list);
        QFETCH(QStringList, servers);
        QCOMPARE(sms::parseServers(list), servers);
    }

    void loginCodes()
    {
        SmsSimulator sim;
        sim.addAccount(QStringLiteral("shop"), QStringLiteral("pw1"), 1234);
        HttpSmsGateway gw(quick());
        QCOMPARE(gw.SkInit(sim.server(), QStringLiteral("nobody"), QStringLiteral("pw1")), sms::kNoSuchUser);
        QCOMPARE(gw.SkInit(sim.server(), QStringLiteral("shop"), QStringLiteral("wrong")), sms::kWrongPassword);
        int balance = -1;
        QCOMPARE(gw.SkQueryAccu(balance), sms::kNotLoggedIn); // a refused login leaves no session
        QCOMPARE(gw.SkInit(sim.server(), QStringLiteral("shop"), QStringLiteral("pw1")), sms::kOk);
        QCOMPARE(gw.loggedInServer(), sim.server());
        QCOMPARE(gw.SkQueryAccu(balance), sms::kOk);
        QCOMPARE(balance, 1234); // tenths: 123 messages
    }

    void callsBeforeLogin()
    {
        SmsSimulator sim;
        sim.addAccount(QStringLiteral("shop"), QStringLiteral("pw"), 100);
        HttpSmsGateway gw(quick());
        QString out = QStringLiteral("x");
        int balance = 7;
        QCOMPARE(gw.SkMultiSend(QStringLiteral("13800000001"), QStringLiteral("hi"), out), sms::kSendNotLoggedIn);
        QCOMPARE(out, QString());
        QCOMPARE(gw.SkCheckContent(QStringLiteral("hi"), out), sms::kNotLoggedIn);
        QCOMPARE(gw.SkQueryAccu(balance), sms::kNotLoggedIn);
        QCOMPARE(gw.SkModifyPwd(QStringLiteral("new")), sms::kNotLoggedIn);
        QCOMPARE(sim.requests(), 0);

        // A session the gateway has forgotten answers the same, from the server.
        QCOMPARE(gw.SkInit(sim.server(), QStringLiteral("shop"), QStringLiteral("pw")), sms::kOk);
        sim.dropSessions();
        QCOMPARE(gw.SkMultiSend(QStringLiteral("13800000001"), QStringLiteral("hi"), out), sms::kSendNotLoggedIn);
        QCOMPARE(gw.SkCheckContent(QStringLiteral("hi"), out), sms::kNotLoggedIn);
        QCOMPARE(gw.SkQueryAccu(balance), sms::kNotLoggedIn);
        QCOMPARE(gw.SkModifyPwd(QStringLiteral("new")), sms::kNotLoggedIn);
        QCOMPARE(sim.requests(), 5);
        QCOMPARE(sim.password(QStringLiteral("shop")), QStringLiteral("pw"));
        QVERIFY(sim.sent().isEmpty());
    }

    void contentCheckAndSend()
    {
        SmsSimulator sim;
        sim.addAccount(QStringLiteral("shop"), QStringLiteral("pw"), 35);
        sim.addBannedWord(QStringLiteral("发票"));
        sim.addFailingNumber(QStringLiteral("13800000002"));
        HttpSmsGateway gw(quick());
        QCOMPARE(gw.SkInit(sim.server(), QStringLiteral("shop"), QStringLiteral("pw")), sms::kOk);

        QString complaint = QStringLiteral("stale");
        QCOMPARE(gw.SkCheckContent(QStringLiteral("您的车已修好，欢迎光临"), complaint), sms::kOk);
        QCOMPARE(complaint, QString());
        QVERIFY(gw.SkCheckContent(QStringLiteral("代开发票"), complaint) != sms::kOk);
        QVERIFY2(complaint.contains(QStringLiteral("(发票)")), qPrintable(complaint));

        QString failed;
        QCOMPARE(gw.SkMultiSend(QStringLiteral("13800000001\r\n13800000002\r\n\r\n 13800000003 \n12345"), QStringLiteral("您的车已修好"), failed),
                 7061);
        QCOMPARE(failed, QStringLiteral("13800000002,12345"));
        QCOMPARE(sim.sent().size(), 1);
        QCOMPARE(sim.sent().first().numbers, (QStringList{QStringLiteral("13800000001"), QStringLiteral("13800000003")}));
        QCOMPARE(sim.sent().first().text, QStringLiteral("您的车已修好"));
        QCOMPARE(sim.balance(QStringLiteral("shop")), 15);

        QCOMPARE(gw.SkMultiSend(QStringLiteral("13800000001"), QStringLiteral("好"), failed), sms::kOk);
        QCOMPARE(failed, QString());
        QCOMPARE(gw.SkMultiSend(QStringLiteral("13800000001"), QStringLiteral("好"), failed), sms::kNoBalance);
        QCOMPARE(gw.SkMultiSend(QStringLiteral("13800000001"), QStringLiteral("代开发票"), failed), sms::kContentInvalid);
        QCOMPARE(gw.SkMultiSend(QStringLiteral(" \r\n "), QStringLiteral("好"), failed), sms::kEmptyNumbersOrText);
        QCOMPARE(sim.balance(QStringLiteral("shop")), 5);
    }

    void passwordChange()
    {
        SmsSimulator sim;
        sim.addAccount(QStringLiteral("shop"), QStringLiteral("old"), 0);
        HttpSmsGateway gw(quick());
        QCOMPARE(gw.SkInit(sim.server(), QStringLiteral("shop"), QStringLiteral("old")), sms::kOk);
        QVERIFY(gw.SkModifyPwd(QString()) != sms::kOk);
        QCOMPARE(gw.SkModifyPwd(QStringLiteral("新密码1")), sms::kOk);
        QCOMPARE(sim.password(QStringLiteral("shop")), QStringLiteral("新密码1"));
        QCOMPARE(gw.SkInit(sim.server(), QStringLiteral("shop"), QStringLiteral("新密码1")), sms::kOk);
    }

    // Servers in order: one that refuses the connection and one that never answers are passed
    // over within their timeout; the first that answers holds the session.
    void serversInOrder()
    {
        SmsSimulator silent, good;
        silent.setSilent(true);
        good.addAccount(QStringLiteral("shop"), QStringLiteral("pw"), 50);
        HttpSmsGateway gw(quick());
        const QString list = QStringLiteral("127.0.0.1:%1;%2;%3").arg(closedPort()).arg(silent.server(), good.server());
        QElapsedTimer t;
        t.start();
        QCOMPARE(gw.SkInit(list, QStringLiteral("shop"), QStringLiteral("pw")), sms::kOk);
        QVERIFY(t.elapsed() < 5000);
        QCOMPARE(gw.loggedInServer(), good.server());
        QCOMPARE(silent.requests(), 1);
        int balance = 0;
        QCOMPARE(gw.SkQueryAccu(balance), sms::kOk);
        QCOMPARE(balance, 50);
    }

    // No server that answers: every call gives the network error within the timeout, not a hang.
    void noAnswer()
    {
        SmsSimulator sim;
        sim.addAccount(QStringLiteral("shop"), QStringLiteral("pw"), 50);
        HttpSmsGateway gw(quick());
        QElapsedTimer t;
        t.start();
        QCOMPARE(gw.SkInit(QStringLiteral("127.0.0.1:%1").arg(closedPort()), QStringLiteral("shop"), QStringLiteral("pw")), sms::kNetworkError);
        QCOMPARE(gw.SkInit(QStringLiteral("no such;also:bad"), QStringLiteral("shop"), QStringLiteral("pw")), sms::kNetworkError);
        QVERIFY(t.elapsed() < 2000);
        {
            // After a login that reached no server the calls report the network, not a missing login.
            int balance = 9;
            QString out;
            QCOMPARE(gw.SkQueryAccu(balance), sms::kNetworkError);
            QCOMPARE(gw.SkCheckContent(QStringLiteral("hi"), out), sms::kNetworkError);
            QCOMPARE(out, sms::sendResultText(sms::kNetworkError));
            QCOMPARE(gw.SkMultiSend(QStringLiteral("13800000001"), QStringLiteral("hi"), out), sms::kNetworkError);
            QCOMPARE(gw.SkModifyPwd(QStringLiteral("x")), sms::kNetworkError);
            // A login refused by the server is a missing login again.
            QCOMPARE(gw.SkInit(sim.server(), QStringLiteral("shop"), QStringLiteral("bad")), sms::kWrongPassword);
            QCOMPARE(gw.SkQueryAccu(balance), sms::kNotLoggedIn);
        }

        QCOMPARE(gw.SkInit(sim.server(), QStringLiteral("shop"), QStringLiteral("pw")), sms::kOk);
        sim.setSilent(true); // the gateway stops answering after the login
        int balance = 9;
        QString out;
        t.restart();
        QCOMPARE(gw.SkQueryAccu(balance), sms::kNetworkError);
        QCOMPARE(balance, 0);
        QCOMPARE(gw.SkCheckContent(QStringLiteral("hi"), out), sms::kNetworkError);
        QCOMPARE(out, sms::sendResultText(sms::kNetworkError)); // never an empty complaint
        QCOMPARE(gw.SkMultiSend(QStringLiteral("13800000001"), QStringLiteral("hi"), out), sms::kNetworkError);
        QCOMPARE(gw.SkModifyPwd(QStringLiteral("x")), sms::kNetworkError);
        const qint64 elapsed = t.elapsed();
        QVERIFY2(elapsed >= 4 * 1400 && elapsed < 4 * 1500 + 5000, qPrintable(QString::number(elapsed)));
    }

    // Answers that are no protocol answer are network failures, and a long one is cut off.
    void badAnswers()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        QByteArray reply;
        connect(&server, &QTcpServer::newConnection, this, [&] {
            QTcpSocket* s = server.nextPendingConnection();
            connect(s, &QTcpSocket::readyRead, s, [s, &reply] {
                s->readAll();
                s->write(reply);
                s->disconnectFromHost();
            });
        });
        HttpSmsGateway::Options o = quick();
        o.maxResponseBytes = 4096;
        const QString list = QStringLiteral("127.0.0.1:%1").arg(server.serverPort());
        const auto answer = [](const QByteArray& status, const QByteArray& body) {
            return "HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        };
        const QList<QByteArray> replies{
            answer("500 Internal Server Error", R"({"code":0})"),
            answer("200 OK", "not json"),
            answer("200 OK", R"({"session":"s"})"),
            answer("200 OK", R"({"code":"0"})"),
            answer("200 OK", R"([0])"),
            answer("200 OK", R"({"code":0,"pad":")" + QByteArray(5000, 'x') + R"("})"),
        };
        for (const QByteArray& r : replies) {
            reply = r;
            int code = 1;
            // The server runs on this thread's event loop: the call runs on a worker.
            QThread* worker = QThread::create([&] {
                HttpSmsGateway gw(o);
                code = gw.SkInit(list, QStringLiteral("u"), QStringLiteral("p"));
            });
            worker->start();
            QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 5000);
            delete worker;
            QCOMPARE(code, sms::kNetworkError);
        }
        reply = answer("200 OK", R"({"code":7011})");
        int code = 1;
        QThread* worker = QThread::create([&] { code = HttpSmsGateway(o).SkInit(list, QStringLiteral("u"), QStringLiteral("p")); });
        worker->start();
        QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 5000);
        delete worker;
        QCOMPARE(code, sms::kWrongPassword);
    }
};

QTEST_GUILESS_MAIN(TestSmsHttp)
#include "tst_sms_http.moc"
