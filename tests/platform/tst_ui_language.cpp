// Qt's own widgets speak Chinese once the program's language is set: the calendar pop-up's month
// and day names, the file dialog's buttons and file types, the standard buttons.
#include "platform/UiLanguage.h"

#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

class TstUiLanguage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void calendarAndFileDialogInChinese();
};

void TstUiLanguage::calendarAndFileDialogInChinese()
{
    uilang::useChinese();
    uilang::useChinese(); // twice: one set of translations

    QCalendarWidget calendar;
    calendar.setCurrentPage(2024, 12);
    auto* month = calendar.findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    QVERIFY(month);
    QCOMPARE(month->text(), QStringLiteral("十二月"));
    QCOMPARE(calendar.locale().dayName(1, QLocale::ShortFormat), QStringLiteral("周一"));

    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));

    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    auto* box = dialog.findChild<QDialogButtonBox*>();
    QVERIFY(box);
    QCOMPARE(box->button(QDialogButtonBox::Open)->text(), QStringLiteral("打开(&O)"));
    QTemporaryDir dir;
    QFileIconProvider icons;
    QCOMPARE(icons.type(QFileInfo(dir.path())), QStringLiteral("文件夹"));
    QVERIFY(QLocale().toString(QDate(2024, 12, 16), QLocale::LongFormat).startsWith(QStringLiteral("2024年12月16日")));
}

QTEST_MAIN(TstUiLanguage)
#include "tst_ui_language.moc"
