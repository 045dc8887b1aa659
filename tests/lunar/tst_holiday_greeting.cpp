/*
 * Tests the greeting shown on a holiday: lunar::HolidayPicture turns a date into a picture number,
 * 0 for none, and showHolidayGreeting opens a TF_Image_res window with that picture or returns
 * null. The date rules are checked row by row, the window by its labels, flags and position. The
 * closing tests hold the window in a QPointer: input closes it, flushDeletes runs the pending
 * delete, and the pointer must then be null.
 */
#include "core/lunar/HolidayGreeting.h"

#include <QtTest>

namespace {

// Runs the deferred deletes that closing a WA_DeleteOnClose window leaves.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QList<TF_Image_res*> greetings()
{
    QList<TF_Image_res*> found;
    // Windows that have a parent and hidden ones are listed too, so a greeting owned by another
    // window is found as well.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* g = qobject_cast<TF_Image_res*>(w))
            found << g;
    return found;
}

} // namespace

// Qt Test runs the slots in declared order, once per row where a slot of the same name plus _data
// exists. It calls cleanup after each run, also after a failed one.
class TestHolidayGreeting : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void picture_data();
    void picture();
    void leapFifthMonthGivesDragonBoatTwice();
    void noHolidayCreatesNoWindow();
    void windowShowsOnePicture();
    void everyPictureIsLoaded();
    void closes_data();
    void closes();
    void showsAboveAModalDialogAndCanBeClosed();
    void outlivesTheModalDialog();
    void cleanup();
};

void TestHolidayGreeting::cleanup()
{
    // A failed check returns early and can leave a greeting open, which would spoil the next
    // test's count. The list is a separate copy, so deleting while looping is fine.
    for (TF_Image_res* g : greetings())
        delete g;
}

void TestHolidayGreeting::picture_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<int>("picture");
    QTest::newRow("dragon boat") << QDate(2024, 6, 10) << 1;
    QTest::newRow("women's day") << QDate(2024, 3, 8) << 2;
    QTest::newRow("national day") << QDate(2024, 10, 1) << 3;
    QTest::newRow("labour day") << QDate(2024, 5, 1) << 4;
    QTest::newRow("valentine's day") << QDate(2024, 2, 14) << 5;
    QTest::newRow("spring festival") << QDate(2024, 2, 10) << 6;
    QTest::newRow("april fools' day") << QDate(2024, 4, 1) << 7;
    QTest::newRow("new year's day") << QDate(2024, 1, 1) << 8;
    QTest::newRow("lantern festival") << QDate(2024, 2, 24) << 9;
    QTest::newRow("tree planting day") << QDate(2024, 3, 12) << 10;
    QTest::newRow("mid-autumn") << QDate(2024, 9, 17) << 11;
    QTest::newRow("double ninth") << QDate(2024, 10, 11) << 12;
    QTest::newRow("no holiday") << QDate(2024, 7, 15) << 0;
    // The lunar date here is 12-05; matching the Gregorian month and day against lunar 01-15 would
    // wrongly give 9.
    QTest::newRow("gregorian 01-15 is no lantern festival") << QDate(2024, 1, 15) << 0;
    // Two holidays on one day: the higher picture number wins.
    QTest::newRow("spring festival on valentine's day") << QDate(2010, 2, 14) << 6;
    // Lunar 08-15 gives 11 and 10-01 gives 3, so 11 is expected.
    QTest::newRow("mid-autumn on national day") << QDate(2020, 10, 1) << 11;
    QTest::newRow("double ninth on national day") << QDate(2033, 10, 1) << 12;
    // Outside the lunar table only the Gregorian holidays count.
    QTest::newRow("lunar 1900 on new year's day") << QDate(1901, 1, 1) << 8;
    QTest::newRow("before the table") << QDate(1900, 10, 1) << 3;
    // This day is lunar new year 2051, but the table ends the day before, so 6 is not expected.
    QTest::newRow("after the table, plain day") << QDate(2051, 2, 11) << 0;
    QTest::newRow("after the table, labour day") << QDate(2060, 5, 1) << 4;
    QTest::newRow("invalid date") << QDate() << 0;
}

void TestHolidayGreeting::picture()
{
    QFETCH(QDate, day);
    QFETCH(int, picture);
    QCOMPARE(lunar::HolidayPicture(day), picture);
}

void TestHolidayGreeting::leapFifthMonthGivesDragonBoatTwice()
{
    // 2009 has a leap fifth month: lunar 05-05 falls on 05-28 and again on 06-27.
    QList<QDate> dragonBoat;
    // Walking the whole year also proves that no third day gives picture 1.
    for (QDate d(2009, 1, 1); d.year() == 2009; d = d.addDays(1))
        if (lunar::HolidayPicture(d) == 1)
            dragonBoat << d;
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(dragonBoat, (QList<QDate>{QDate(2009, 5, 28), QDate(2009, 6, 27)}));
}

void TestHolidayGreeting::noHolidayCreatesNoWindow()
{
    QWidget main;
    QCOMPARE(showHolidayGreeting(QDate(2024, 7, 15), &main), nullptr);
    QCOMPARE(showHolidayGreeting(QDate(), &main), nullptr);
    QVERIFY(greetings().isEmpty());
    // Catches a greeting created as a plain child of main, which the search of top-level widgets
    // would miss.
    QVERIFY(main.findChildren<TF_Image_res*>().isEmpty());
}

void TestHolidayGreeting::windowShowsOnePicture()
{
    QWidget main;
    main.show();
    // Both Valentine's Day (5) and Spring Festival (6) fall on this date, so the loop below also
    // proves that the losing picture stays hidden.
    TF_Image_res* g = showHolidayGreeting(QDate(2010, 2, 14), &main);
    QVERIFY(g);
    QCOMPARE(g->objectName(), QStringLiteral("TF_Image_res"));
    QVERIFY(g->isVisible());
    QVERIFY(g->isWindow());
    QCOMPARE(g->windowModality(), Qt::NonModal);
    QVERIFY(g->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(g->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(g->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(g->size(), QSize(487, 365));

    // All twelve labels exist at once, stacked on the same rectangle; the choice of picture is
    // only a matter of which one is visible.
    for (int i = 1; i <= 12; ++i) {
        auto* image = g->findChild<QLabel*>(QStringLiteral("I%1").arg(i));
        QVERIFY(image);
        QCOMPARE(image->geometry(), QRect(0, 0, 487, 365));
        QCOMPARE(image->isVisible(), i == 6);
    }
    auto* close = g->findChild<QLabel*>(QStringLiteral("Label1"));
    QVERIFY(close);
    // Covers x 405 to 472 and y 11 to 37. The closing test clicks at (440, 24), inside it, and at
    // (200, 250), outside it.
    QCOMPARE(close->geometry(), QRect(405, 11, 68, 27));
    QVERIFY(close->isVisible());
    QCOMPARE(close->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(close->alignment().testFlag(Qt::AlignRight));
    QVERIFY(!close->autoFillBackground());

    const QRect area = main.screen()->availableGeometry();
    // bottomRight is the last pixel inside a rectangle for both sides, so equality means the frame
    // sits flush in the corner, clear of any task bar.
    QCOMPARE(g->frameGeometry().bottomRight(), area.bottomRight());
}

void TestHolidayGreeting::everyPictureIsLoaded()
{
    // Never shown and without a parent: the constructor alone must load the pictures.
    TF_Image_res g;
    for (int i = 1; i <= 12; ++i) {
        const QPixmap pixmap = g.image(i)->pixmap();
        QVERIFY2(!pixmap.isNull(), qPrintable(QString::number(i)));
        QCOMPARE(pixmap.size(), QSize(487, 365));
    }
    // No two pictures alike.
    QSet<QByteArray> contents;
    // The set keeps one copy of equal pixel data, so a picture loaded under two numbers would
    // leave fewer than 12 entries.
    for (int i = 1; i <= 12; ++i) {
        const QImage image = g.image(i)->pixmap().toImage();
        contents.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
    }
    QCOMPARE(contents.size(), 12);
}

void TestHolidayGreeting::closes_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("click on the picture") << "picture";
    QTest::newRow("click on Label1") << "label";
    QTest::newRow("escape") << "escape";
}

void TestHolidayGreeting::closes()
{
    QFETCH(QString, how);
    QWidget main;
    main.show();
    QPointer<TF_Image_res> g = showHolidayGreeting(QDate(2024, 10, 1), &main);
    QVERIFY(g);
    QVERIFY(QTest::qWaitForWindowExposed(g));
    // Clicks go to the native window, so Qt itself picks the widget under the point, as for a real
    // click. The key goes straight to the widget and needs no keyboard focus.
    QWindow* window = g->windowHandle();
    if (how == "picture")
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(200, 250));
    else if (how == "label")
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(440, 24));
    else
        QTest::keyClick(g.data(), Qt::Key_Escape);
    flushDeletes();
    QVERIFY(g.isNull());
    QVERIFY(main.isVisible());
}

// The greeting comes while a modal dialog (the reminders) is open: it shows, stays on top and
// still takes the click that closes it; the dialog stays open.
void TestHolidayGreeting::showsAboveAModalDialogAndCanBeClosed()
{
    QWidget main;
    main.show();
    // Declared after main so that it is destroyed first and leaves main's child list; otherwise
    // main would try to delete an object on the stack.
    QDialog reminders(&main);
    reminders.setModal(true);
    reminders.show();
    QVERIFY(QTest::qWaitForWindowExposed(&reminders));
    // Without an active modal dialog the click below would prove nothing.
    QCOMPARE(QApplication::activeModalWidget(), &reminders);

    QPointer<TF_Image_res> g = showHolidayGreeting(QDate(2024, 5, 1), &main);
    QVERIFY(g);
    QVERIFY(QTest::qWaitForWindowExposed(g));
    QVERIFY(g->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Qt withholds mouse input from windows blocked by an application-modal dialog, so the window
    // closes only if it is exempt from that block.
    QTest::mouseClick(g->windowHandle(), Qt::LeftButton, {}, QPoint(100, 100));
    flushDeletes();
    QVERIFY(g.isNull());
    QVERIFY(reminders.isVisible());
}

// A dialog that goes away takes the greeting back to the main window; it does not delete it.
void TestHolidayGreeting::outlivesTheModalDialog()
{
    QWidget main;
    main.show();
    // On the heap, because the test deletes it while main lives on.
    auto* reminders = new QDialog(&main);
    reminders->setModal(true);
    reminders->show();
    QVERIFY(QTest::qWaitForWindowExposed(reminders));
    QPointer<TF_Image_res> g = showHolidayGreeting(QDate(2024, 5, 1), &main);
    QVERIFY(QTest::qWaitForWindowExposed(g));
    const QPoint corner = g->pos();

    // Deleting a widget deletes its children, and QWidget::setParent hides a window and clears its
    // window flags. The checks below therefore cover survival, visibility, parent, position and
    // flags one by one.
    delete reminders;
    QVERIFY(g);
    QVERIFY(g->isVisible());
    QCOMPARE(g->parentWidget(), &main);
    QCOMPARE(g->pos(), corner);
    QVERIFY(g->isWindow());
    QVERIFY(g->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(QTest::qWaitForWindowExposed(g));
    // The window handle is fetched again here, since a change of parent can recreate the native
    // window.
    QTest::mouseClick(g->windowHandle(), Qt::LeftButton, {}, QPoint(100, 100));
    flushDeletes();
    QVERIFY(g.isNull());
}

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TestHolidayGreeting)
#include "tst_holiday_greeting.moc"
