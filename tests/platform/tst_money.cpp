#include "platform/Money.h"

#include <QtTest>

using money::Fixed4;

class TestMoney : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parsing_data();
    void parsing();
    void arithmeticStaysExact();
    void roundingHalfAwayFromZero_data();
    void roundingHalfAwayFromZero();
    void fromDoubleSurvivesBinaryNoise();
};

void TestMoney::parsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("units");
    QTest::newRow("whole") << "12" << true << qint64(120000);
    QTest::newRow("negative") << "-3.5" << true << qint64(-35000);
    QTest::newRow("thousands") << "1,234.56" << true << qint64(12345600);
    QTest::newRow("fifth decimal rounds up") << "0.00005" << true << qint64(1);
    QTest::newRow("fifth decimal rounds down") << "0.00004" << true << qint64(0);
    QTest::newRow("negative rounds away") << "-0.00005" << true << qint64(-1);
    QTest::newRow("leading point") << ".5" << true << qint64(5000);
    QTest::newRow("empty") << "" << false << qint64(0);
    QTest::newRow("junk") << "12a" << false << qint64(0);
    QTest::newRow("two points") << "1.2.3" << false << qint64(0);
    QTest::newRow("sign only") << "-" << false << qint64(0);
    QTest::newRow("full-width digit") << "１" << false << qint64(0);
}

void TestMoney::parsing()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, units);
    bool parsed = true;
    const Fixed4 v = Fixed4::fromString(text, &parsed);
    QCOMPARE(parsed, ok);
    QCOMPARE(v.units(), units);
}

void TestMoney::arithmeticStaysExact()
{
    // Ten thousand additions of 0.1 are exactly 1000 (doubles drift).
    Fixed4 sum;
    for (int i = 0; i < 10000; ++i)
        sum += Fixed4::fromString(QStringLiteral("0.1"));
    QCOMPARE(sum, Fixed4::fromInt(1000));
    QCOMPARE(sum.toString(2), QStringLiteral("1000.00"));

    // Price × quantity rounds to four decimals; division by zero gives zero.
    QCOMPARE((Fixed4::fromString(QStringLiteral("3.3333")) * Fixed4::fromString(QStringLiteral("3"))).toString(4),
             QStringLiteral("9.9999"));
    QCOMPARE((Fixed4::fromInt(10) / Fixed4::fromInt(3)).toString(4), QStringLiteral("3.3333"));
    QCOMPARE((Fixed4::fromInt(10) / Fixed4()).units(), qint64(0));
    QVERIFY((Fixed4::fromInt(2) - Fixed4::fromInt(2)).isZero());
    QCOMPARE(Fixed4::fromString(QStringLiteral("-7.9")).truncated(), qint64(-7));
}

void TestMoney::roundingHalfAwayFromZero_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("shown");
    QTest::newRow("money up") << "2.345" << 2 << "2.35";
    QTest::newRow("money negative") << "-2.345" << 2 << "-2.35";
    QTest::newRow("money down") << "2.3449" << 2 << "2.34";
    QTest::newRow("quantity") << "1.0005" << 3 << "1.001";
    QTest::newRow("small negative to zero") << "-0.004" << 2 << "0.00";
    QTest::newRow("whole") << "7" << 0 << "7";
}

void TestMoney::roundingHalfAwayFromZero()
{
    QFETCH(QString, value);
    QFETCH(int, decimals);
    QFETCH(QString, shown);
    const Fixed4 v = Fixed4::fromString(value);
    QCOMPARE(v.toString(decimals), shown);
    QCOMPARE(v.rounded(decimals).toString(decimals), shown);
}

void TestMoney::fromDoubleSurvivesBinaryNoise()
{
    // 1.005 is 1.00499999999999989... as a double; stored values must read back as written.
    QCOMPARE(Fixed4::fromDouble(1.005).toString(4), QStringLiteral("1.0050"));
    QCOMPARE(Fixed4::fromDouble(0.1 + 0.2).toString(4), QStringLiteral("0.3000"));
    QCOMPARE(Fixed4::fromVariant(QVariant()).units(), qint64(0));
    QCOMPARE(Fixed4::fromVariant(QVariant(QStringLiteral("12.5"))).toString(2), QStringLiteral("12.50"));
    QCOMPARE(money::round4(2.00004999), 2.0);
}

QTEST_APPLESS_MAIN(TestMoney)
#include "tst_money.moc"
