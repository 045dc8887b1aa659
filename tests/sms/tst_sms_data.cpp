// The data module's SMS calls over the real HTTP gateway and the simulator: the content check,
// sends with their true outcome, the sealed password, the auto-login thread at login, and
// gateway calls from a window that keep its event loop running.
#include "core/DataModule.h"
#include "core/Login.h"
#include "core/LoginState.h"
#include "core/backup/SecretBox.h"
#include "platform/AppHome.h"
#include "platform/Db.h"
#include "platform/IniFile.h"
#include "platform/sms/HttpSmsGateway.h"
#include "platform/sms/SmsBusy.h"
#include "support/SmsSimulator.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QSemaphore>
#include <QLabel>
#include <QTreeWidget>
#include <QtTest>

using testing::SmsSimulator;

namespace {

std::shared_ptr<sms::HttpSmsGateway> useHttpGateway()
{
    sms::HttpSmsGateway::Options o;
    o.connectTimeoutMs = 1000;
    o.timeoutMs = 1500;
    auto gw = std::make_shared<sms::HttpSmsGateway>(o);
    sms::setGateway(gw);
    return gw;
}

// A gateway that answers a send with a code of its choice.
class CodeGateway final : public sms::SmsGateway {
public:
    explicit CodeGateway(int code, QString failed = {}) : m_code(code), m_failed(std::move(failed)) {}
    int SkInit(const QString&, const QString&, const QString&) override { return 0; }
    int SkQueryAccu(int& b) override { b = 0; return 0; }
    int SkCheckContent(const QString&, QString& c) override { c.clear(); return 0; }
    int SkMultiSend(const QString&, const QString&, QString& failed) override { failed = m_failed; return m_code; }
    int SkModifyPwd(const QString&) override { return 0; }

private:
    int m_code;
    QString m_failed;
};

} // namespace

class TestSmsData : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { sms::setGateway(nullptr); }

    void sendRefusalsBeforeTheGateway()
    {
        SmsSimulator sim;
        sim.addAccount(QStringLiteral("shop"), QStringLiteral("pw"), 100);
        auto gw = useHttpGateway();
        QCOMPARE(gw->SkInit(sim.server(), QStringLiteral("shop"), QStringLiteral("pw")), sms::kOk);
        const int afterLogin = sim.requests();
        QString message = QStringLiteral("before");
        TDM::SmsOutcome out;
        QVERIFY(!TDM::SMS_Send(QStringLiteral(" \r\n "), QStringLiteral("hi"), message, &out));
        QCOMPARE(message, QStringLiteral("发送手机号为空"));
        QVERIFY(!out.called);
        QVERIFY(!TDM::SMS_Send(QStringLiteral("13800000001"), QStringLiteral("  "), message, &out));
        QCOMPARE(message, QStringLiteral("短信内容为空"));
        QCOMPARE(sim.requests(), afterLogin); // the gateway was not asked
    }

    void sendOutcomes()
    {
        SmsSimulator sim;
        sim.addAccount(QStringLiteral("shop"), QStringLiteral("pw"), 25);
        sim.addBannedWord(QStringLiteral("发票"));
        sim.addFailingNumber(QStringLiteral("13800000002"));
        auto gw = useHttpGateway();
        QString message;
        TDM::SmsOutcome out;

        // Before a login: the content check says so, nothing is sent.
        QCOMPARE(TDM::Get_Str(QStringLiteral("hi")), QStringLiteral("用户未登录，请先登录！"));
        QVERIFY(!TDM::SMS_Send(QStringLiteral("13800000001"), QStringLiteral("hi"), message, &out));
        QCOMPARE(message, QStringLiteral("用户未登录，请先登录！"));
        QVERIFY(!out.called);

        QCOMPARE(gw->SkInit(sim.server(), QStringLiteral("shop"), QStringLiteral("pw")), sms::kOk);
        QCOMPARE(TDM::Get_Str(QStringLiteral(" 您好 ")), QString());
        QVERIFY(TDM::Get_Str(QStringLiteral("代开发票")).contains(QStringLiteral("(发票)")));
        QVERIFY(!TDM::SMS_Send(QStringLiteral("13800000001"), QStringLiteral("代开发票"), message, &out));
        QVERIFY(message.contains(QStringLiteral("(发票)")));
        QVERIFY(!out.called);

        QVERIFY(TDM::SMS_Send(QStringLiteral(" 13800000001 "), QStringLiteral(" 您的车已修好 "), message, &out));
        QCOMPARE(message, QStringLiteral("发送完成！"));
        QCOMPARE(out.code, 0);
        QCOMPARE(sim.sent().last().text, QStringLiteral("您的车已修好"));

        QVERIFY(!TDM::SMS_Send(QStringLiteral("13800000001\r\n13800000002"), QStringLiteral("好"), message, &out));
        QCOMPARE(message, QStringLiteral("部分号码或全部号码群发被拒绝！;发送失败的手机号：13800000002"));
        QCOMPARE(out.code, 7061);
        QCOMPARE(out.failed, QStringLiteral("13800000002"));
        QCOMPARE(sim.balance(QStringLiteral("shop")), 5);

        QVERIFY(!TDM::SMS_Send(QStringLiteral("13800000001"), QStringLiteral("好"), message, &out));
        QCOMPARE(message, QStringLiteral("余额不足！"));
        QVERIFY(out.called);

        sim.setSilent(true);
        QVERIFY(!TDM::SMS_Send(QStringLiteral("13800000001"), QStringLiteral("好"), message, &out));
        QCOMPARE(message, QStringLiteral("网络错误，或调用组件错误！"));
    }

    // A code without a text keeps the caller's message, and never leaves it blank; success with
    // failed numbers is no success.
    void unknownCodes()
    {
        QString message = QStringLiteral("原来的");
        sms::setGateway(std::make_shared<CodeGateway>(9999));
        TDM::SmsOutcome out;
        QVERIFY(!TDM::SMS_Send(QStringLiteral("13800000001"), QStringLiteral("好"), message, &out));
        QCOMPARE(message, QStringLiteral("原来的"));
        QCOMPARE(out.code, 9999);
        message.clear();
        QVERIFY(!TDM::SMS_Send(QStringLiteral("13800000001"), QStringLiteral("好"), message));
        QCOMPARE(message, QStringLiteral("发送失败，返回代码：9999"));
        sms::setGateway(std::make_shared<CodeGateway>(0, QStringLiteral(" 13800000009")));
        QVERIFY(!TDM::SMS_Send(QStringLiteral("13800000001"), QStringLiteral("好"), message));
        QCOMPARE(message, QStringLiteral("发送完成！;发送失败的手机号： 13800000009"));
    }

    void sealedPassword()
    {
        testing::TestHome home;
        const QString sealed = TDM::sealSmsPassword(QStringLiteral("密码pw"));
        QVERIFY(!sealed.contains(QStringLiteral("密码pw")));
        QVERIFY(sealed != TDM::sealSmsPassword(QStringLiteral("密码pw"))); // a fresh nonce each time
        QCOMPARE(TDM::openSmsPassword(sealed), QStringLiteral("密码pw"));
        QCOMPARE(TDM::openSmsPassword(QStringLiteral("plain old")), QStringLiteral("plain old"));
        QCOMPARE(TDM::openSmsPassword(QString()), QString());
        QCOMPARE(TDM::openSmsPassword(secret::kPrefix + QStringLiteral("AAAA")), QString()); // damaged
    }

    void loginReadsTheSealedPassword()
    {
        testing::OpenSet s;
        db::exec(s.db(), QStringLiteral("update SMS_SYS set SMS_Name='shop',SMS_Pass=:v0"), {TDM::sealSmsPassword(QStringLiteral("pw"))});
        login::runLoginSequence(*s.dm(), QStringLiteral("admin"), {});
        QCOMPARE(loginState().SmsPassword, QStringLiteral("pw"));
        db::exec(s.db(), QStringLiteral("update SMS_SYS set SMS_Pass='older plain'"));
        login::runLoginSequence(*s.dm(), QStringLiteral("admin"), {});
        QCOMPARE(loginState().SmsPassword, QStringLiteral("older plain"));
        // Sealed under another installation's key: no password rather than a failed login.
        const QString sealed = TDM::sealSmsPassword(QStringLiteral("pw"));
        QFile::remove(secret::keyFilePath());
        db::exec(s.db(), QStringLiteral("update SMS_SYS set SMS_Pass=:v0"), {sealed});
        login::runLoginSequence(*s.dm(), QStringLiteral("admin"), {});
        QCOMPARE(loginState().SmsPassword, QString());
    }

    void autoLoginStatus_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("pane");
        QTest::newRow("0") << QStringLiteral(" shop ") << QStringLiteral(" pw ") << QStringLiteral("短信用户登录成功;剩余条数:123条");
        QTest::newRow("7010") << QStringLiteral("nobody") << QStringLiteral("pw") << QStringLiteral("短信用户登录失败:用户名不存在或错误！");
        QTest::newRow("7011") << QStringLiteral("shop") << QStringLiteral("bad") << QStringLiteral("短信用户登录失败:密码错误！");
    }
    void autoLoginStatus()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, pane);
        SmsSimulator sim;
        sim.addAccount(QStringLiteral("shop"), QStringLiteral("pw"), 1234);
        useHttpGateway();
        QCOMPARE(MyThread::Load_User(sim.server(), user, password), pane);
    }

    // At login with auto-login set, the thread logs in and fills the pane; the login does not wait
    // for it. Without auto-login, or without a user, no thread runs and the pane stays empty.
    void autoLoginAtLogin()
    {
        testing::OpenSet s;
        SmsSimulator sim;
        sim.addAccount(QStringLiteral("shop"), QStringLiteral("pw"), 1234);
        useHttpGateway();
        IniFile(apphome::smsSetupIni()).writeString(QStringLiteral("SMS"), QStringLiteral("Net"), sim.server());
        db::exec(s.db(), QStringLiteral("update SMS_SYS set SMS_Name='shop',SMS_Pass=:v0,Auto_dl=0"), {TDM::sealSmsPassword(QStringLiteral("pw"))});
        QObject owner;
        QLabel pane;
        login::Targets targets;
        targets.startSmsLogin = [&] { login::startSmsLogin(&pane, &owner); };

        login::runLoginSequence(*s.dm(), QStringLiteral("admin"), targets);
        QTest::qWait(300);
        QCOMPARE(sim.requests(), 0);
        QCOMPARE(pane.text(), QString());

        db::exec(s.db(), QStringLiteral("update SMS_SYS set SMS_Name='',Auto_dl=1"));
        login::runLoginSequence(*s.dm(), QStringLiteral("admin"), targets);
        QTest::qWait(300);
        QCOMPARE(sim.requests(), 0);

        db::exec(s.db(), QStringLiteral("update SMS_SYS set SMS_Name='shop'"));
        login::runLoginSequence(*s.dm(), QStringLiteral("admin"), targets);
        QTRY_COMPARE(pane.text(), QStringLiteral("短信用户登录成功;剩余条数:123条"));
        QTRY_VERIFY(owner.findChildren<MyThread*>().isEmpty()); // it freed itself
        // The window's later calls use the login the thread made.
        int balance = 0;
        QCOMPARE(sms::gateway()->SkQueryAccu(balance), sms::kOk);
    }

    // A gateway call from a window: the GUI thread keeps handling events, the busy indicator shows,
    // the result and an exception come back. The call lasts until the GUI thread, still running
    // its timers, has seen the indicator: no race with the clock.
    void busyCallKeepsTheWindowAlive()
    {
        QWidget window;
        window.show();
        QSemaphore seen;
        bool sawBusy = false;
        testing::onNextBusyBox([&](QWidget* w) {
            sawBusy = w->objectName() == QLatin1String("SmsBusy") && w->isVisible();
            seen.release();
        });
        const int r = sms::busyCall(&window, [&] {
            // A bound so that an indicator that never shows fails the test instead of hanging it.
            return seen.tryAcquire(1, 120000) ? 42 : -1;
        });
        QCOMPARE(r, 42);
        QVERIFY(sawBusy);
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, sms::busyCall(&window, []() -> int { throw std::runtime_error("x"); }));
        QVERIFY(!QApplication::overrideCursor());
    }
};

QTEST_MAIN(TestSmsData)
#include "tst_sms_data.moc"
