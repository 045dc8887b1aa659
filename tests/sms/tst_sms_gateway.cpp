// The SMS gateway layer: send result texts, GBK lengths, the current gateway.
#include "platform/sms/SmsGateway.h"

#include <QtTest>

namespace {

// Its 7 and 1234 are unlike the network error of the default gateway, so a test can tell which of
// the two answered.
class FixedGateway final : public sms::SmsGateway {
public:
    int SkInit(const QString&, const QString&, const QString&) override { return 7; }
    int SkQueryAccu(int& balance) override { balance = 1234; return sms::kOk; }
    int SkCheckContent(const QString&, QString& complaint) override { complaint.clear(); return sms::kOk; }
    int SkMultiSend(const QString&, const QString&, QString& failed) override { failed.clear(); return sms::kOk; }
    int SkModifyPwd(const QString&) override { return sms::kOk; }
};

} // namespace

class TestSmsGateway : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sendResultTexts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << QStringLiteral("发送完成！");
        QTest::newRow("7001") << 7001 << QStringLiteral("数据校验错误！");
        QTest::newRow("7020") << 7020 << QStringLiteral("余额不足！");
        QTest::newRow("7035") << 7035 << QStringLiteral("短信内容无效！");
        QTest::newRow("7061") << 7061 << QStringLiteral("部分号码或全部号码群发被拒绝！");
        QTest::newRow("-10054") << -10054 << QStringLiteral("用户未登录，请先登录！");
        QTest::newRow("-3") << -3 << QStringLiteral("发送格式不正确！");
        QTest::newRow("-2") << -2 << QStringLiteral("号码为空或发送内容为空！");
        QTest::newRow("-1") << -1 << QStringLiteral("网络错误，或调用组件错误！");
        // A code without a text gives an empty string, not a general message; the caller has to
        // supply its own words.
        QTest::newRow("unknown") << 42 << QString();
        // The sign matters: only -10054 stands for a missing login.
        QTest::newRow("10054 is not a send code") << 10054 << QString();
    }
    void sendResultTexts()
    {
        QFETCH(int, code);
        QFETCH(QString, text);
        QCOMPARE(sms::sendResultText(code), text);
        // The line is never blank: 42 has no text, so it becomes the general failure line ending
        // in 42.
        QCOMPARE(sms::sendResultLine(code), text.isEmpty() ? QStringLiteral("发送失败，返回代码：%1").arg(code) : text);
    }

    void gbkLengths()
    {
        QCOMPARE(sms::gbkLength(QString()), 0);
        QCOMPARE(sms::gbkLength(QStringLiteral("13800000000")), 11);
        QCOMPARE(sms::gbkLength(QString(60, QChar(0x4F60))), 120);          // 60 × 你
        // An ASCII letter adds one byte to the 60 × 2 = 120 of the Chinese characters.
        QCOMPARE(sms::gbkLength(QString(60, QChar(0x4F60)) + QLatin1Char('a')), 121);
        QCOMPARE(sms::gbkLength(QStringLiteral("您好，车已修好。")), 16); // full-width punctuation counts 2
    }

    void currentGatewayIsReplaceable()
    {
        // A start value no gateway here reports, so the 1234 below must have been written by the
        // call.
        int balance = -5;
        // This needs a process in which no gateway was set before: even then gateway() can be
        // called through, and answers with an error.
        QCOMPARE(sms::gateway()->SkQueryAccu(balance), sms::kNetworkError);
        QCOMPARE(sms::gateway()->SkInit(QStringLiteral("127.0.0.1:1"), QStringLiteral("u"), QStringLiteral("p")), sms::kNetworkError);
        sms::setGateway(std::make_shared<FixedGateway>());
        QCOMPARE(sms::gateway()->SkInit({}, {}, {}), 7);
        QCOMPARE(sms::gateway()->SkQueryAccu(balance), sms::kOk);
        QCOMPARE(balance, 1234);
        // Null brings the default back, so gateway() can still be dereferenced on the next line.
        sms::setGateway(nullptr);
        QCOMPARE(sms::gateway()->SkQueryAccu(balance), sms::kNetworkError);
    }
};

// Nothing here uses a widget, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestSmsGateway)
#include "tst_sms_gateway.moc"
