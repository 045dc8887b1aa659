/*
 * Turns amounts given as text into Chinese capital money words and compares them with the expected
 * wording. The rows of words_data feed words one at a time, which parses the text with
 * Fixed4::fromString and hands the result to DXRmb, so parsing and wording are tested together.
 */
#include "platform/report/MoneyWords.h"

#include <QtTest>

using money::Fixed4;

class TestMoneyWords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void words_data();
    void words();
};

void TestMoneyWords::words_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("expected");
    QTest::newRow("1234.56") << "1234.56" << "壹仟贰佰叁拾肆元伍角陆分";
    // With no jiao, 零 fills the gap before the fen.
    QTest::newRow("12.05") << "12.05" << "壹拾贰元零伍分";
    QTest::newRow("3.4") << "3.4" << "叁元肆角";
    QTest::newRow("100") << "100" << "壹佰元整";
    QTest::newRow("10010000") << "10010000" << "壹仟零壹万元整";
    QTest::newRow("1000000000") << "1000000000" << "壹拾亿元整";
    QTest::newRow("-5.50") << "-5.50" << "负伍元伍角";
    QTest::newRow("0") << "0" << "零元整";
    QTest::newRow("empty") << "" << "零元整";
    QTest::newRow("0.00") << "0.00" << "零元整";
    // Below one yuan the yuan part is left out.
    QTest::newRow("0.50") << "0.50" << "伍角";
    QTest::newRow("0.05") << "0.05" << "伍分";
    QTest::newRow("-0.50") << "-0.50" << "负伍角";
    // Rounded to two decimals first.
    QTest::newRow("0.005 rounds up") << "0.005" << "壹分";
    QTest::newRow("0.004 is zero") << "0.004" << "零元整";
    // Rounding carries into the yuan: 99.999 becomes 100.00.
    QTest::newRow("99.999") << "99.999" << "壹佰元整";
    // Zeros inside the number.
    QTest::newRow("1001") << "1001" << "壹仟零壹元整";
    QTest::newRow("100000") << "100000" << "壹拾万元整";
    QTest::newRow("110000") << "110000" << "壹拾壹万元整";
    QTest::newRow("105000.5") << "105000.5" << "壹拾万零伍仟元伍角";
    QTest::newRow("100000001") << "100000001" << "壹亿零壹元整";
    // A zero in the units place adds no 零 before the jiao.
    QTest::newRow("20.30") << "20.30" << "贰拾元叁角";
    QTest::newRow("1.00") << "1" << "壹元整";
    QTest::newRow("1.01") << "1.01" << "壹元零壹分";
    QTest::newRow("1.10") << "1.10" << "壹元壹角";
}

void TestMoneyWords::words()
{
    QFETCH(QString, amount);
    QFETCH(QString, expected);
    QCOMPARE(report::DXRmb(Fixed4::fromString(amount)), expected);
}

QTEST_APPLESS_MAIN(TestMoneyWords)
#include "tst_moneywords.moc"
