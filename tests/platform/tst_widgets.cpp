#include "platform/widgets/FixedEdit.h"

#include <QSignalSpy>
#include <QtTest>

using money::Fixed4;

class TestWidgets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsAndGivesFixed4();
    void typingIsCheckedAndReformatted();
};

void TestWidgets::showsAndGivesFixed4()
{
    widgets::MoneyEdit m;
    widgets::QtyEdit q;
    QCOMPARE(m.text(), QStringLiteral("0.00"));
    QCOMPARE(q.text(), QStringLiteral("0.000"));
    m.setValue(Fixed4::fromString(QStringLiteral("12.3456")));
    QCOMPARE(m.text(), QStringLiteral("12.35"));
    QCOMPARE(m.value(), Fixed4::fromString(QStringLiteral("12.35"))); // what is shown is what is given
    q.setValue(Fixed4::fromString(QStringLiteral("1.0005")));
    QCOMPARE(q.text(), QStringLiteral("1.001"));
    q.setValue(Fixed4::fromString(QStringLiteral("-2.5")));
    QCOMPARE(q.text(), QStringLiteral("-2.500"));
    QCOMPARE(q.value(), Fixed4::fromString(QStringLiteral("-2.5")));
}

void TestWidgets::typingIsCheckedAndReformatted()
{
    widgets::MoneyEdit m;
    QSignalSpy edited(&m, &widgets::FixedEdit::valueEdited);
    m.clear();
    QTest::keyClicks(&m, QStringLiteral("3.14159"));
    QTest::keyClick(&m, Qt::Key_Return);
    QCOMPARE(m.text(), QStringLiteral("3.14"));
    QCOMPARE(m.value(), Fixed4::fromString(QStringLiteral("3.14")));
    QCOMPARE(edited.size(), 1);
    QCOMPARE(edited.at(0).at(0).value<Fixed4>(), Fixed4::fromString(QStringLiteral("3.14")));

    // Letters, a second point and a second sign are refused as they are typed.
    m.clear();
    QTest::keyClicks(&m, QStringLiteral("-12a.5.6-"));
    QCOMPARE(m.text(), QStringLiteral("-12.56"));

    // A number too large for Fixed4 cannot be typed: the digits past the limit are refused.
    m.clear();
    QTest::keyClicks(&m, QString(25, u'9'));
    QVERIFY(m.text().size() < 25);
    QVERIFY(!m.value().isNegative());

    // A lone sign reads as 0 and is shown as such after Enter.
    m.clear();
    QTest::keyClicks(&m, QStringLiteral("-"));
    QCOMPARE(m.value(), Fixed4());
    QTest::keyClick(&m, Qt::Key_Return);
    QCOMPARE(m.text(), QStringLiteral("0.00"));
}

QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
