#include "platform/widgets/DateEdit.h"
#include "platform/widgets/FixedEdit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

using money::Fixed4;

class TestWidgets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsAndGivesFixed4();
    void typingIsCheckedAndReformatted();
    void dateTypedOverSelection_data();
    void dateTypedOverSelection();
    void dateBoxTabsThrough();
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

    // A number out of range cannot be typed: the digits past ten whole ones are refused.
    m.clear();
    QTest::keyClicks(&m, QString(25, u'9'));
    QCOMPARE(m.text(), QString(10, u'9'));

    // Full-width digits and point (an input method in full-width mode) read as their ASCII
    // forms; a pasted "1,500.00" is taken, a decimal comma is not.
    m.clear();
    for (const QChar c : QStringLiteral("１２．５a")) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(&m, &press);
    }
    QCOMPARE(m.text(), QStringLiteral("１２．５"));
    QCOMPARE(m.value(), Fixed4::fromString(QStringLiteral("12.5")));
    m.clear();
    m.insert(QStringLiteral("1,500.00"));
    QCOMPARE(m.value(), Fixed4::fromInt(1500));
    m.clear();
    m.insert(QStringLiteral("1,5"));
    QCOMPARE(m.text(), QString());

    // A lone sign reads as 0 and is shown as such after Enter.
    m.clear();
    QTest::keyClicks(&m, QStringLiteral("-"));
    QCOMPARE(m.value(), Fixed4());
    QTest::keyClick(&m, Qt::Key_Return);
    QCOMPARE(m.text(), QStringLiteral("0.00"));
}


void TestWidgets::dateTypedOverSelection_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("expected");
    const QDate old(2026, 12, 15);
    QTest::newRow("full") << QStringLiteral("2027-03-01") << QDate(2027, 3, 1);
    QTest::newRow("packed") << QStringLiteral("20270301") << QDate(2027, 3, 1);
    QTest::newRow("slashes") << QStringLiteral("2027/3/1") << QDate(2027, 3, 1);
    QTest::newRow("dots") << QStringLiteral("2027.3.1") << QDate(2027, 3, 1);
    QTest::newRow("two-digit day after one") << QStringLiteral("2027-3-15") << QDate(2027, 3, 15);
    QTest::newRow("corrected") << QStringLiteral("2027-03-02<1") << QDate(2027, 3, 1); // "<" is Backspace
    QTest::newRow("no such month") << QStringLiteral("2027-13-01") << old;
    QTest::newRow("no such day") << QStringLiteral("2027-02-30") << old;
    QTest::newRow("unfinished") << QStringLiteral("2027-03") << old;
}

// A whole date typed over the selected text replaces it, year included, whether the field
// was entered with Tab (first section selected), with Shift+Tab, or its text selected with Ctrl+A.
void TestWidgets::dateTypedOverSelection()
{
    QFETCH(QString, typed);
    QFETCH(QDate, expected);
    enum Entry { Tab, Backtab, SelectAll };
    for (const Entry entry : {Tab, Backtab, SelectAll}) {
        QWidget top;
        auto* before = new QLineEdit(&top);
        auto* e = new widgets::DateEdit(QDate(2026, 12, 15), &top);
        auto* after = new QLineEdit(&top);
        top.show();
        QVERIFY(QTest::qWaitForWindowActive(&top));
        if (entry == Backtab) {
            after->setFocus();
            QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
        } else {
            before->setFocus();
            QTest::keyClick(before, Qt::Key_Tab);
        }
        QCOMPARE(QApplication::focusWidget(), e);
        if (entry == SelectAll)
            QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : typed) {
            if (c == u'<')
                QTest::keyClick(e, Qt::Key_Backspace);
            else
                QTest::keyClick(e, c.toLatin1());
        }
        QTest::keyClick(e, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), after);
        QCOMPARE(e->date(), expected);
        QCOMPARE(e->text(), expected.toString(QStringLiteral("yyyy-MM-dd")));
    }
}

// Tab and Shift+Tab pass through a date box in one key each, not once per section.
void TestWidgets::dateBoxTabsThrough()
{
    QWidget top;
    auto* before = new QLineEdit(&top);
    auto* e = new widgets::DateEdit(QDate(2026, 12, 15), &top);
    auto* after = new QLineEdit(&top);
    top.show();
    QVERIFY(QTest::qWaitForWindowActive(&top));
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), e);
    QTest::keyClick(e, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), after);
    QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), e);
    QTest::keyClick(e, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), before);
    QCOMPARE(e->date(), QDate(2026, 12, 15));
}

QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
