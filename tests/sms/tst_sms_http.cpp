// The HTTP gateway against the gateway simulator over loopback HTTP and HTTPS: the calls, their codes and
// out values, the order of servers, and servers that refuse or never answer.
#include "platform/sms/HttpSmsGateway.h"
#include "support/SmsSimulator.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QtTest>

using sms::HttpSmsGateway;
using testing::SmsSimulator;

namespace {

// Short time-outs for the tests that have to wait them out: 1 s to connect and 1.5 s for
// timeoutMs. Tests whose servers answer mostly keep the default options, so a slow machine does
// not turn a good answer into a network error.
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
    // Port 0 lets the system pick a free port. The number is read while the server still listens;
    // the destructor then closes the socket, so a later connection to that port is refused.
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

} // namespace

// QtTest runs the private slots in the order they are declared, and serverLists_data feeds its
// rows to serverLists. The other slots build their own servers and gateway, so no login, balance
// or request count passes from one test to the next. The request counts checked at the end of a
// test therefore cover its own calls alone, and adding a call to a test means adjusting its count.
class TestSmsHttp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void serverLists_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("servers");
        QTest::newRow("one, https unless written") << QStringLiteral("127.0.0.1:8001") << QStringList{QStringLiteral("https://127.0.0.1:8001")};
        // Blanks around an entry are trimmed, and the entries that are blank or empty between
        // semicolons vanish without spoiling their neighbours.
        QTest::newRow("two, blanks") << QStringLiteral(" gw.example.com:80 ; ;10.0.0.2:9000;")
                                     << QStringList{QStringLiteral("https://gw.example.com:80"), QStringLiteral("https://10.0.0.2:9000")};
        QTest::newRow("schemes as written") << QStringLiteral("HTTP://a:1;https://b:2")
                                            << QStringList{QStringLiteral("http://a:1"), QStringLiteral("https://b:2")};
        QTest::newRow("refused forms") << QStringLiteral("a:0;b:65536;c;:80;x/y:80;u@h:80;h:80/path;h:8a;ftp://h:21;http:/h:1;https://h")
                                       << QStringList{};
        QTest::newRow("empty") << QString() << QStringList{};
    }
    void serverLists()
    {
        QFETCH(QString, list);
        QFETCH(QStringList, servers);
        QCOMPARE(sms::parseServers(list), servers);
        // The expected value comes from the parsed list, so a plain server counts only if its
        // entry was accepted. The search cannot mistake an https entry, since the s stands between
        // http and the colon.
        QCOMPARE(sms::hasPlainServer(list), servers.join(u';').contains(QLatin1String("http://")));
    }

    // Over https the gateway talks only to a server whose certificate it trusts (the system's
    // store, or a CA file given in the options) and whose name it matches; the password never
    // reaches another. A server written without a scheme is spoken to over https.
    void tlsNeedsATrustedCertificate()
    {
        QTemporaryDir dir;
        const auto makeCert = [&](const QString& name) {
            QProcess openssl;
            openssl.start(QStringLiteral("openssl"),
                          {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                           QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                           QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                           QStringLiteral("-keyout"), dir.filePath(name + QStringLiteral(".key")), QStringLiteral("-out"),
                           dir.filePath(name + QStringLiteral(".pem"))});
            // False when openssl is not installed, runs longer than a minute or reports an error;
            // the test is then skipped, not failed.
            return openssl.waitForFinished(60000) && openssl.exitCode() == 0;
        };
        if (!makeCert(QStringLiteral("gw")) || !makeCert(QStringLiteral("other")))
            QSKIP("openssl cannot make a certificate here");
        // Given a certificate and key, the simulator speaks https. The balance of 70 tenths covers
        // the two sends below, at 10 each.
        SmsSimulator sim(dir.filePath(QStringLiteral("gw.pem")), dir.filePath(QStringLiteral("gw.key")));
        sim.addAccount(QStringLiteral("shop"), QStringLiteral("pw"), 70);
        QVERIFY(sim.server().startsWith(QLatin1String("https://")));

        HttpSmsGateway::Options untrusted = HttpSmsGateway::Options{};
        // Both certificates carry the same subject and address and differ in their keys. Trusting
        // the other one shows that a matching name alone does not get a server accepted.
        untrusted.caFile = dir.filePath(QStringLiteral("other.pem"));
        HttpSmsGateway::Options trusted = HttpSmsGateway::Options{};
        trusted.caFile = dir.filePath(QStringLiteral("gw.pem"));
        const QString port = QString::number(sim.port());
        // The text in what is printed when the login gives another code, since the loop's line
        // number would not tell which case failed.
        struct Case {
            const char* what;
            HttpSmsGateway::Options options;
            QString servers;
            int code;
        };
        // The refused cases change one condition at a time: no CA file, the wrong CA file, a host
        // name the certificate lacks, and plain http sent to a TLS port. The accepted pair differs
        // in the written scheme alone.
        const QList<Case> cases{
            {"self-signed, system store", HttpSmsGateway::Options{}, sim.server(), sms::kNetworkError},
            {"another certificate trusted", untrusted, sim.server(), sms::kNetworkError},
            {"trusted, but another host name", trusted, QStringLiteral("https://localhost:") + port, sms::kNetworkError},
            {"trusted, plain http written", trusted, QStringLiteral("http://127.0.0.1:") + port, sms::kNetworkError},
            {"trusted", trusted, sim.server(), sms::kOk},
            {"trusted, no scheme written", trusted, QStringLiteral("127.0.0.1:") + port, sms::kOk},
        };
        for (const Case& c : cases) {
            HttpSmsGateway gw(c.options);
            QVERIFY2(gw.SkInit(c.servers, QStringLiteral("shop"), QStringLiteral("pw")) == c.code, c.what);
            // A refused login has no session to try further calls on, and extra calls would blur
            // the request count after the loop.
            if (c.code != sms::kOk)
                continue;
            int balance = 0;
            QCOMPARE(gw.SkQueryAccu(balance), sms::kOk);
            QCOMPARE(balance, sim.balance(QStringLiteral("shop")));
            QString failed;
            QCOMPARE(gw.SkMultiSend(QStringLiteral("13800000001"), QStringLiteral("hi"), failed), sms::kOk);
        }
        // Only the trusted logins and their calls reached the server's protocol.
        QCOMPARE(sim.requests(), 6);
        QCOMPARE(sim.sent().size(), 2);

        // A plain server is not spoken to in clear unless http is written.
        SmsSimulator plain;
        plain.addAccount(QStringLiteral("shop"), QStringLiteral("pw"), 1);
        HttpSmsGateway gw(HttpSmsGateway::Options{});
        QCOMPARE(gw.SkInit(QStringLiteral("127.0.0.1:%1").arg(plain.port()), QStringLiteral("shop"), QStringLiteral("pw")), sms::kNetworkError);
        QCOMPARE(plain.requests(), 0);
        QCOMPARE(gw.SkInit(plain.server(), QStringLiteral("shop"), QStringLiteral("pw")), sms::kOk);
    }

    void loginCodes()
    {
        SmsSimulator sim;
        sim.addAccount(QStringLiteral("shop"), QStringLiteral("pw1"), 1234);
        HttpSmsGateway gw; // servers that answer: the usual time-outs
        QCOMPARE(gw.SkInit(sim.server(), QStringLiteral("nobody"), QStringLiteral("pw1")), sms::kNoSuchUser);
        QCOMPARE(gw.SkInit(sim.server(), QStringLiteral("shop"), QStringLiteral("wrong")), sms::kWrongPassword);
        // A start value no account has, so the balance read after the good login must have come
        // from the server.
        int balance = -1;
        QCOMPARE(gw.SkQueryAccu(balance), sms::kNotLoggedIn); // a refused login leaves no session
        QCOMPARE(gw.SkInit(sim.server(), QStringLiteral("shop"), QStringLiteral("pw1")), sms::kOk);
        // The session is tied to the server that accepted the login, reported in the same form as
        // it stood in the list.
        QCOMPARE(gw.loggedInServer(), sim.server());
        QCOMPARE(gw.SkQueryAccu(balance), sms::kOk);
        QCOMPARE(balance, 1234); // tenths: 123 messages
    }

    void callsBeforeLogin()
    {
        SmsSimulator sim;
        sim.addAccount(QStringLiteral("shop"), QStringLiteral("pw"), 100);
        HttpSmsGateway gw; // servers that answer: the usual time-outs
        // The out values start with content on purpose: a call that fails must clear them, so that
        // a caller never shows the result of an earlier call.
        QString out = QStringLiteral("x");
        int balance = 7;
        // Sending has its own code for a missing login; the other three calls share kNotLoggedIn.
        QCOMPARE(gw.SkMultiSend(QStringLiteral("13800000001"), QStringLiteral("hi"), out), sms::kSendNotLoggedIn);
        QCOMPARE(out, QString());
        QCOMPARE(gw.SkCheckContent(QStringLiteral("hi"), out), sms::kNotLoggedIn);
        QCOMPARE(gw.SkQueryAccu(balance), sms::kNotLoggedIn);
        QCOMPARE(gw.SkModifyPwd(QStringLiteral("new")), sms::kNotLoggedIn);
        // Without a login the gateway answers by itself and asks no server.
        QCOMPARE(sim.requests(), 0);

        // A session the gateway has forgotten answers the same, from the server.
        QCOMPARE(gw.SkInit(sim.server(), QStringLiteral("shop"), QStringLiteral("pw")), sms::kOk);
        // The gateway still believes it is logged in, so the next calls do travel and the server
        // refuses them.
        sim.dropSessions();
        QCOMPARE(gw.SkMultiSend(QStringLiteral("13800000001"), QStringLiteral("hi"), out), sms::kSendNotLoggedIn);
        QCOMPARE(gw.SkCheckContent(QStringLiteral("hi"), out), sms::kNotLoggedIn);
        QCOMPARE(gw.SkQueryAccu(balance), sms::kNotLoggedIn);
        QCOMPARE(gw.SkModifyPwd(QStringLiteral("new")), sms::kNotLoggedIn);
        // One login and four refused calls. A gateway that logged in again by itself, or that
        // stopped asking after the first refusal, would give another count.
        QCOMPARE(sim.requests(), 5);
        QCOMPARE(sim.password(QStringLiteral("shop")), QStringLiteral("pw"));
        QVERIFY(sim.sent().isEmpty());
    }

    void contentCheckAndSend()
    {
        SmsSimulator sim;
        // Balances are in tenths of a message and a number costs 10, so 35 pays for three numbers
        // and leaves 5.
        sim.addAccount(QStringLiteral("shop"), QStringLiteral("pw"), 35);
        sim.addBannedWord(QStringLiteral("发票"));
        sim.addFailingNumber(QStringLiteral("13800000002"));
        HttpSmsGateway gw; // servers that answer: the usual time-outs
        QCOMPARE(gw.SkInit(sim.server(), QStringLiteral("shop"), QStringLiteral("pw")), sms::kOk);

        QString complaint = QStringLiteral("stale");
        QCOMPARE(gw.SkCheckContent(QStringLiteral("您的车已修好，欢迎光临"), complaint), sms::kOk);
        QCOMPARE(complaint, QString());
        // The check reports the banned word itself in brackets, so the user can see what to
        // change.
        QVERIFY(gw.SkCheckContent(QStringLiteral("代开发票"), complaint) != sms::kOk);
        QVERIFY2(complaint.contains(QStringLiteral("(发票)")), qPrintable(complaint));

        QString failed;
        // Numbers are split at line ends of either kind, trimmed, and blank lines skipped. Of the
        // four that remain, one is set to fail and 12345 is no mobile number. The other two still
        // go out, so a result other than kOk does not mean that nothing was sent.
        QCOMPARE(gw.SkMultiSend(QStringLiteral("13800000001\r\n13800000002\r\n\r\n 13800000003 \n12345"), QStringLiteral("您的车已修好"), failed),
                 7061);
        QCOMPARE(failed, QStringLiteral("13800000002,12345"));
        QCOMPARE(sim.sent().size(), 1);
        QCOMPARE(sim.sent().first().numbers, (QStringList{QStringLiteral("13800000001"), QStringLiteral("13800000003")}));
        QCOMPARE(sim.sent().first().text, QStringLiteral("您的车已修好"));
        // Only delivered numbers are charged: 35 - 2 x 10 = 15.
        QCOMPARE(sim.balance(QStringLiteral("shop")), 15);

        QCOMPARE(gw.SkMultiSend(QStringLiteral("13800000001"), QStringLiteral("好"), failed), sms::kOk);
        QCOMPARE(failed, QString());
        // The send before took the balance from 15 to 5, which no longer pays for one number.
        QCOMPARE(gw.SkMultiSend(QStringLiteral("13800000001"), QStringLiteral("好"), failed), sms::kNoBalance);
        // With 5 left this send could not be paid either, yet the code names the content: the text
        // is checked before the balance. The blank number list below is likewise reported as such
        // and not as a lack of balance.
        QCOMPARE(gw.SkMultiSend(QStringLiteral("13800000001"), QStringLiteral("代开发票"), failed), sms::kContentInvalid);
        QCOMPARE(gw.SkMultiSend(QStringLiteral(" \r\n "), QStringLiteral("好"), failed), sms::kEmptyNumbersOrText);
        // None of the three refused sends was charged.
        QCOMPARE(sim.balance(QStringLiteral("shop")), 5);
    }

    void passwordChange()
    {
        SmsSimulator sim;
        sim.addAccount(QStringLiteral("shop"), QStringLiteral("old"), 0);
        HttpSmsGateway gw; // servers that answer: the usual time-outs
        QCOMPARE(gw.SkInit(sim.server(), QStringLiteral("shop"), QStringLiteral("old")), sms::kOk);
        // An empty password is refused and the old one stays in force.
        QVERIFY(gw.SkModifyPwd(QString()) != sms::kOk);
        // Characters outside ASCII must arrive unchanged; the stored password is compared, and the
        // login after it shows that both calls encode it alike.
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
        // The first arg fills %1; the two-argument form then fills %2 and %3 in one pass, so text
        // inside an address is never taken for a placeholder.
        const QString list = QStringLiteral("http://127.0.0.1:%1;%2;%3").arg(closedPort()).arg(silent.server(), good.server());
        QCOMPARE(gw.SkInit(list, QStringLiteral("shop"), QStringLiteral("pw")), sms::kOk);
        QCOMPARE(gw.loggedInServer(), good.server());
        // The silent server was asked once and not tried again. The macro polls, because its count
        // may lag behind the gateway giving up.
        QTRY_COMPARE(silent.requests(), 1);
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
        QCOMPARE(gw.SkInit(QStringLiteral("127.0.0.1:%1").arg(closedPort()), QStringLiteral("shop"), QStringLiteral("pw")), sms::kNetworkError);
        // Neither entry has a usable port, so the list parses to no server at all. That too counts
        // as a network error.
        QCOMPARE(gw.SkInit(QStringLiteral("no such;also:bad"), QStringLiteral("shop"), QStringLiteral("pw")), sms::kNetworkError);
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
            // The gateway remembers how the last login ended: no server reached gives
            // kNetworkError on later calls, a refusal by a server gives kNotLoggedIn.
            QCOMPARE(gw.SkQueryAccu(balance), sms::kNotLoggedIn);
        }

        QCOMPARE(gw.SkInit(sim.server(), QStringLiteral("shop"), QStringLiteral("pw")), sms::kOk);
        sim.setSilent(true); // the gateway stops answering after the login
        // Counted from here, so the logins above do not matter to the total below.
        const int before = sim.requests();
        int balance = 9;
        QString out;
        QCOMPARE(gw.SkQueryAccu(balance), sms::kNetworkError);
        // The 9 from above is gone: a failed query sets the balance to 0 and does not leave the
        // caller's old value standing.
        QCOMPARE(balance, 0);
        QCOMPARE(gw.SkCheckContent(QStringLiteral("hi"), out), sms::kNetworkError);
        QCOMPARE(out, sms::sendResultText(sms::kNetworkError)); // never an empty complaint
        QCOMPARE(gw.SkMultiSend(QStringLiteral("13800000001"), QStringLiteral("hi"), out), sms::kNetworkError);
        QCOMPARE(gw.SkModifyPwd(QStringLiteral("x")), sms::kNetworkError);
        // Each call reached the server and gave up waiting for its answer.
        QTRY_COMPARE(sim.requests(), before + 4);
    }

    // Answers that are no protocol answer are network failures, and a long one is cut off.
    void badAnswers()
    {
        // A bare socket server in place of the simulator, because these replies break the
        // protocol. It accepts connections on this thread, and so needs this thread's event loop
        // to run.
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        QByteArray reply;
        connect(&server, &QTcpServer::newConnection, this, [&] {
            QTcpSocket* s = server.nextPendingConnection();
            // Answers as soon as the first bytes of a request arrive, without parsing them.
            // disconnectFromHost closes after the pending bytes are written, so the reply is not
            // cut short.
            connect(s, &QTcpSocket::readyRead, s, [s, &reply] {
                s->readAll();
                s->write(reply);
                s->disconnectFromHost();
            });
        });
        HttpSmsGateway::Options o = quick();
        // Set below the 5000 bytes of padding in the last reply and far above the others, so that
        // reply alone meets the limit.
        o.maxResponseBytes = 4096;
        const QString list = QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());
        // Builds a well-formed HTTP answer with a true Content-Length, so the faults lie in the
        // status or the body and not in the framing.
        const auto answer = [](const QByteArray& status, const QByteArray& body) {
            return "HTTP/1.1 " + status + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        };
        // In turn: an error status despite code 0, a body that is no JSON, an object without a
        // code, a code given as text, an array, and a valid success that is too long. A gateway
        // that looked at the code alone would take the first and the last for a login.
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
            // Waiting this way keeps the event loop turning, which lets the server answer the
            // worker. A plain wait() would block both sides until the gateway's time-out. The
            // result is read only after the worker has finished.
            QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 5000);
            delete worker;
            QCOMPARE(code, sms::kNetworkError);
        }
        // The counterpart to the replies above: the same server with a proper answer gives its own
        // code, so the earlier network errors came from the replies and not from the set-up.
        reply = answer("200 OK", R"({"code":7011})");
        int code = 1;
        QThread* worker = QThread::create([&] { code = HttpSmsGateway(o).SkInit(list, QStringLiteral("u"), QStringLiteral("p")); });
        worker->start();
        QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 5000);
        delete worker;
        QCOMPARE(code, sms::kWrongPassword);
    }
};

// A main without a GUI, so the test runs where there is no display; it still has the application
// object that sockets and timers need.
QTEST_GUILESS_MAIN(TestSmsHttp)
#include "tst_sms_http.moc"
