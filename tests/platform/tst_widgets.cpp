#include "platform/MessageBox.h"
#include "platform/widgets/DateEdit.h"
#include "platform/widgets/DateTimeEdit.h"
#include "platform/widgets/FixedEdit.h"

#include "support/TestSupport.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QToolButton>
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
    void impossibleDateNamesItsField();
    void dateTimeTypedOverSelection_data();
    void dateTimeTypedOverSelection();
    void refusalStopsTheCommand_data();
    void refusalStopsTheCommand();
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
    QTest::addColumn<QString>("refused"); // the text the refusal names; empty: taken
    const QDate old(2026, 12, 15);
    QTest::newRow("full") << QStringLiteral("2027-03-01") << QDate(2027, 3, 1) << QString();
    QTest::newRow("packed") << QStringLiteral("20270301") << QDate(2027, 3, 1) << QString();
    QTest::newRow("slashes") << QStringLiteral("2027/3/1") << QDate(2027, 3, 1) << QString();
    QTest::newRow("dots") << QStringLiteral("2027.3.1") << QDate(2027, 3, 1) << QString();
    QTest::newRow("two-digit day after one") << QStringLiteral("2027-3-15") << QDate(2027, 3, 15) << QString();
    QTest::newRow("corrected") << QStringLiteral("2027-03-02<1") << QDate(2027, 3, 1) << QString(); // "<" is Backspace
    QTest::newRow("all taken back") << QStringLiteral("20<<") << old << QString();
    QTest::newRow("no such month") << QStringLiteral("2027-13-01") << old << QStringLiteral("2027-13-01");
    QTest::newRow("no such day") << QStringLiteral("2027-02-30") << old << QStringLiteral("2027-02-30");
    QTest::newRow("no such day, packed") << QStringLiteral("20260231") << old << QStringLiteral("20260231");
    QTest::newRow("unfinished") << QStringLiteral("2027-03") << old << QStringLiteral("2027-03");
}

// A whole date typed over the selected text replaces it, year included, whether the field
// was entered with Tab (first section selected), with Shift+Tab, or its text selected with Ctrl+A.
// A text that reads as no date is refused when Tab leaves: the message names it, the box keeps
// the focus and its date, its text selected for typing again.
void TestWidgets::dateTypedOverSelection()
{
    QFETCH(QString, typed);
    QFETCH(QDate, expected);
    QFETCH(QString, refused);
    enum Entry { Tab, Backtab, SelectAll };
    for (const Entry entry : {Tab, Backtab, SelectAll}) {
        testing::MessageRecorder messages;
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
        QCOMPARE(e->date(), expected);
        QCOMPARE(e->text(), expected.toString(QStringLiteral("yyyy-MM-dd")));
        if (refused.isEmpty()) {
            QCOMPARE(messages.texts(), QStringList());
            QCOMPARE(QApplication::focusWidget(), after);
            continue;
        }
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("日期[%1]不是有效的日期，请重新输入！").arg(refused)});
        QCOMPARE(messages.shown().first().caption, QStringLiteral("系统信息"));
        QCOMPARE(QApplication::focusWidget(), e);
        QCOMPARE(e->findChild<QLineEdit*>()->selectedText(), e->text());
        // Typed again, the date is taken.
        for (const QChar c : QStringLiteral("2027-03-01"))
            QTest::keyClick(e, c.toLatin1());
        QTest::keyClick(e, Qt::Key_Tab);
        QCOMPARE(e->date(), QDate(2027, 3, 1));
        QCOMPARE(messages.texts().size(), 1);
    }
}

// A date that does not exist is refused however the box is left, each refusal naming the field
// by its caption: Enter in the box, a click or a command taking the focus away.
void TestWidgets::impossibleDateNamesItsField()
{
    testing::MessageRecorder messages;
    QWidget top;
    auto* grid = new QGridLayout;
    auto* paid = new widgets::DateEdit(QDate(2026, 2, 10), &top);
    grid->addWidget(new QLabel(QStringLiteral("收款日期："), &top), 0, 0);
    grid->addWidget(paid, 0, 1);
    auto* range = new QHBoxLayout;
    auto* from = new widgets::DateEdit(QDate(2026, 2, 10), &top);
    auto* to = new widgets::DateEdit(QDate(2026, 2, 10), &top);
    range->addWidget(new QCheckBox(QStringLiteral("查询时间"), &top));
    range->addWidget(from);
    range->addWidget(new QLabel(QStringLiteral("至"), &top));
    range->addWidget(to);
    auto* named = new widgets::DateEdit(QDate(2026, 2, 10), &top);
    named->setFieldName(QStringLiteral("单据日期"));
    auto* other = new QLineEdit(&top);
    auto* v = new QVBoxLayout(&top);
    v->addLayout(grid);
    v->addLayout(range);
    v->addWidget(named);
    v->addWidget(other);
    top.show();
    QVERIFY(QTest::qWaitForWindowActive(&top));

    enum Leave { Enter, Click, Command };
    // A time typed after a date is no date of a date-only box: refused as typed.
    const QString noDay = QStringLiteral("2026-02-31"), withTime = QStringLiteral("2026-02-12 10:00");
    const struct {
        widgets::DateEdit* box;
        Leave leave;
        QString field;
        QString typed;
    } cases[] = {{paid, Enter, QStringLiteral("收款日期"), noDay},
                 {from, Click, QStringLiteral("查询时间"), noDay},
                 {to, Command, QStringLiteral("查询时间（至）"), noDay},
                 {named, Enter, QStringLiteral("单据日期"), noDay},
                 {paid, Enter, QStringLiteral("收款日期"), withTime},
                 {from, Click, QStringLiteral("查询时间"), withTime},
                 {to, Command, QStringLiteral("查询时间（至）"), withTime + QStringLiteral(":00")}};
    for (const auto& c : cases) {
        messages.clear();
        c.box->setFocus(Qt::TabFocusReason);
        for (const QChar ch : c.typed) {
            if (ch != u':') {
                QTest::keyClick(c.box, ch.toLatin1());
                continue;
            }
            // As a keyboard types the ":": Shift goes down on its own first.
            QTest::keyPress(c.box, Qt::Key_Shift, Qt::ShiftModifier);
            QTest::keyClick(c.box, ':', Qt::ShiftModifier);
            QTest::keyRelease(c.box, Qt::Key_Shift, Qt::NoModifier);
        }
        if (c.leave == Enter)
            QTest::keyClick(c.box, Qt::Key_Return);
        else if (c.leave == Click)
            other->setFocus(Qt::MouseFocusReason);
        else
            c.box->clearFocus();
        QCOMPARE(messages.texts(), QStringList{c.field + u'[' + c.typed + QStringLiteral("]不是有效的日期，请重新输入！")});
        QCOMPARE(QApplication::focusWidget(), c.box);
        QCOMPARE(c.box->date(), QDate(2026, 2, 10));
    }
    // The calendar drop-down taking the focus refuses nothing, nor does the window closing.
    messages.clear();
    paid->setFocus(Qt::TabFocusReason);
    QTest::keyClick(paid, Qt::Key_2);
    other->setFocus(Qt::PopupFocusReason);
    QCOMPARE(messages.texts(), QStringList());
    paid->setFocus(Qt::TabFocusReason);
    QTest::keyClick(paid, Qt::Key_2);
    top.close();
    QCOMPARE(messages.texts(), QStringList());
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

void TestWidgets::dateTimeTypedOverSelection_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDateTime>("expected");
    QTest::addColumn<bool>("refused");
    const QDateTime old(QDate(2026, 2, 10), QTime(8, 30, 15));
    QTest::newRow("date and time") << QStringLiteral("2026-02-28 10:00:00") << QDateTime(QDate(2026, 2, 28), QTime(10, 0)) << false;
    QTest::newRow("no seconds") << QStringLiteral("2026-3-1 9:05") << QDateTime(QDate(2026, 3, 1), QTime(9, 5)) << false;
    QTest::newRow("date alone keeps the time") << QStringLiteral("2026/03/01") << QDateTime(QDate(2026, 3, 1), old.time()) << false;
    QTest::newRow("leap day") << QStringLiteral("2028-02-29 23:59:59") << QDateTime(QDate(2028, 2, 29), QTime(23, 59, 59)) << false;
    QTest::newRow("no such day") << QStringLiteral("2026-02-31 10:00:00") << old << true;
    QTest::newRow("no leap day") << QStringLiteral("2026-02-29 10:00:00") << old << true;
    QTest::newRow("no such month") << QStringLiteral("2026-13-01 10:00:00") << old << true;
    QTest::newRow("no such hour") << QStringLiteral("2026-02-28 24:00:00") << old << true;
    QTest::newRow("no such minute") << QStringLiteral("2026-02-28 10:60:00") << old << true;
    QTest::newRow("no such second") << QStringLiteral("2026-02-28 10:00:61") << old << true;
    QTest::newRow("hour alone") << QStringLiteral("2026-02-28 10") << old << true;
}

// The date-and-time boxes (进厂时间, 预交车时) take a whole date and time typed over their text and
// refuse one that does not exist as the date boxes do: the message names the field and the text,
// the box keeps the focus and what it held.
void TestWidgets::dateTimeTypedOverSelection()
{
    QFETCH(QString, typed);
    QFETCH(QDateTime, expected);
    QFETCH(bool, refused);
    testing::MessageRecorder messages;
    QWidget top;
    auto* grid = new QGridLayout(&top);
    auto* e = new widgets::DateTimeEdit(QDateTime(QDate(2026, 2, 10), QTime(8, 30, 15)), &top);
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    auto* after = new QLineEdit(&top);
    grid->addWidget(new QLabel(QStringLiteral("进厂时间："), &top), 0, 0);
    grid->addWidget(e, 0, 1);
    grid->addWidget(after, 1, 1);
    top.show();
    QVERIFY(QTest::qWaitForWindowActive(&top));
    e->setFocus(Qt::TabFocusReason);
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    // As a keyboard types: Shift goes down on its own before the ":" of the time.
    for (const QChar c : typed) {
        if (c != u':') {
            QTest::keyClick(e, c.toLatin1());
            continue;
        }
        QTest::keyPress(e, Qt::Key_Shift, Qt::ShiftModifier);
        QTest::keyClick(e, ':', Qt::ShiftModifier);
        QTest::keyRelease(e, Qt::Key_Shift, Qt::NoModifier);
    }
    QTest::keyClick(e, Qt::Key_Tab);
    QCOMPARE(e->dateTime(), expected);
    if (!refused) {
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(QApplication::focusWidget(), after);
        return;
    }
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("进厂时间[%1]不是有效的时间，请重新输入！").arg(typed)});
    QCOMPARE(QApplication::focusWidget(), e);
    QCOMPARE(e->findChild<QLineEdit*>()->selectedText(), e->text());
    // Typed again, it is taken.
    QTest::keyClicks(e, QStringLiteral("2026-03-01 10:30:00"));
    QTest::keyClick(e, Qt::Key_Tab);
    QCOMPARE(e->dateTime(), QDateTime(QDate(2026, 3, 1), QTime(10, 30)));
    QCOMPARE(messages.texts().size(), 1);
}

void TestWidgets::refusalStopsTheCommand_data()
{
    QTest::addColumn<bool>("date"); // the date box, else the quantity box
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal"); // empty: taken
    QTest::newRow("quantity rounds to 0") << false << QStringLiteral("0.00001") << QStringLiteral("数量太小，会舍入为0：0.00001");
    QTest::newRow("quantity taken") << false << QStringLiteral("0.0005") << QString();
    QTest::newRow("no such day") << true << QStringLiteral("2026-02-31") << QStringLiteral("日期[2026-02-31]不是有效的日期，请重新输入！");
    QTest::newRow("date taken") << true << QStringLiteral("2026-02-27") << QString();
}

// A command that comes while a box holds what it refuses does not run: a click on a button whose
// press takes the focus (the box refuses and takes it back; its message may be closed by a click
// of its own meanwhile), on one that takes none (the box is never left), or a shortcut. The
// refusal is shown once and the box keeps the focus. What the box takes lets each command run.
void TestWidgets::refusalStopsTheCommand()
{
    QFETCH(bool, date);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    testing::MessageRecorder messages;
    QWidget top;
    auto* grid = new QGridLayout(&top);
    auto* qty = new widgets::QtyEdit(&top);
    auto* day = new widgets::DateEdit(QDate(2026, 2, 10), &top);
    auto* ok = new QPushButton(QStringLiteral("确定"), &top);
    auto* search = new QToolButton(&top);
    grid->addWidget(new QLabel(QStringLiteral("数量："), &top), 0, 0);
    grid->addWidget(qty, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("日期："), &top), 1, 0);
    grid->addWidget(day, 1, 1);
    grid->addWidget(ok, 2, 0);
    grid->addWidget(search, 2, 1);
    int ran = 0;
    QObject::connect(ok, &QPushButton::clicked, &top, [&] { ++ran; });
    QObject::connect(search, &QToolButton::clicked, &top, [&] { ++ran; });
    QObject::connect(new QShortcut(QKeySequence(Qt::Key_F5), &top), &QShortcut::activated, &top, [&] { ++ran; });
    // The message's own window, closed by a click on its button.
    QWidget message;
    auto* messageOk = new QPushButton(QStringLiteral("确定"), &message);
    message.show();
    top.show();
    QVERIFY(QTest::qWaitForWindowActive(&top));
    QVERIFY(ok->focusPolicy() & Qt::ClickFocus);
    QVERIFY(!(search->focusPolicy() & Qt::ClickFocus));
    QWidget* box = date ? static_cast<QWidget*>(day) : qty;
    msg::Answerer recorded;
    bool clickMessage = false;
    recorded = msg::setAnswerer([&](const msg::Request& r) {
        if (clickMessage)
            QTest::mouseClick(messageOk, Qt::LeftButton);
        return recorded(r);
    });

    enum Command { Focusing, FocusingMessageClicked, NotFocusing, Shortcut };
    for (const Command command : {Focusing, FocusingMessageClicked, NotFocusing, Shortcut}) {
        const QByteArray what = QByteArray::number(int(command));
        messages.clear();
        ran = 0;
        day->setDate(QDate(2026, 2, 10));
        qty->setValue({});
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : typed)
            QTest::keyClick(box, c.toLatin1());
        clickMessage = command == FocusingMessageClicked;
        if (command == Focusing || command == FocusingMessageClicked)
            QTest::mouseClick(ok, Qt::LeftButton);
        else if (command == NotFocusing)
            QTest::mouseClick(search, Qt::LeftButton);
        else
            QTest::keyClick(box, Qt::Key_F5);
        if (refusal.isEmpty()) {
            QVERIFY2(messages.texts().isEmpty(), what);
            QVERIFY2(ran == 1, what);
            continue;
        }
        QVERIFY2(messages.texts() == QStringList{refusal}, what + ' ' + messages.texts().join(u'|').toUtf8());
        QVERIFY2(ran == 0, what);
        QVERIFY2(QApplication::focusWidget() == box, what);
    }
    msg::setAnswerer(recorded);
}

QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
