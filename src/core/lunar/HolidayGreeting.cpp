/*
 * Compares a date with a table of month-day texts to get a picture number and shows that picture
 * in a frameless window that stays on top. showHolidayGreeting takes the number from
 * HolidayPicture, builds the window, moves it under an open modal dialog with stayAbove where
 * needed, then selects the picture and shows it. The window filters the events of its labels to
 * catch clicks and those of the dialog to notice it hiding. stayAbove has to run before show(),
 * because changing the parent hides a widget.
 */
#include "core/lunar/HolidayGreeting.h"

#include "core/lunar/LunarCalendar.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>

namespace lunar {
namespace {

struct Holiday {
    bool lunar;
    // Zero-padded "mm-dd", the form both texts in HolidayPicture have; "5-5" would never match.
    QLatin1StringView monthDay;
};

// In picture order: 端午, 妇女节, 国庆, 劳动节, 情人节, 春节, 愚人节, 元旦, 元宵, 植树节, 中秋, 重阳.
constexpr Holiday kHolidays[kHolidayPictures] = {
    {true, QLatin1StringView("05-05")},  {false, QLatin1StringView("03-08")},
    {false, QLatin1StringView("10-01")}, {false, QLatin1StringView("05-01")},
    {false, QLatin1StringView("02-14")}, {true, QLatin1StringView("01-01")},
    {false, QLatin1StringView("04-01")}, {false, QLatin1StringView("01-01")},
    {true, QLatin1StringView("01-15")},  {false, QLatin1StringView("03-12")},
    {true, QLatin1StringView("08-15")},  {true, QLatin1StringView("09-09")},
};

} // namespace

int HolidayPicture(const QDate& day)
{
    if (!day.isValid())
        return 0;
    const QString solar = QStringLiteral("%1-%2")
                              .arg(day.month(), 2, 10, QLatin1Char('0'))
                              .arg(day.day(), 2, 10, QLatin1Char('0'));
    // Empty when the day has no lunar date, so the lunar entries are skipped below and the solar
    // ones still count.
    const QString lunarDay = FormatDateKind(1, day);
    int found = 0;
    for (int i = 0; i < kHolidayPictures; ++i) {
        const Holiday& h = kHolidays[i];
        const QString& text = h.lunar ? lunarDay : solar;
        // There is no early exit, so a later entry overrides an earlier one: 2020-10-01 was also
        // lunar 08-15, which sets 3 and then 11, and 11 is returned.
        if (!text.isEmpty() && text == h.monthDay)
            found = i + 1;
    }
    return found;
}

} // namespace lunar

TF_Image_res::TF_Image_res(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TF_Image_res"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(487, 365);

    // The pictures are stacked on the same rectangle and start hidden; showPicture reveals one.
    // The filter brings their clicks to eventFilter.
    for (int i = 0; i < lunar::kHolidayPictures; ++i) {
        auto* image = new QLabel(this);
        image->setObjectName(QStringLiteral("I%1").arg(i + 1));
        image->setGeometry(0, 0, 487, 365);
        image->setPixmap(QPixmap(QStringLiteral(":/greeting/%1.png").arg(i + 1)));
        image->hide();
        image->installEventFilter(this);
        m_images[i] = image;
    }

    // Has no text of its own: the picture has the close caption painted at this same rectangle, so
    // the two must move together.
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(405, 11, 68, 27);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignTop);
    Label1->setCursor(Qt::PointingHandCursor);
    Label1->installEventFilter(this);
    Label1->raise();

    // Runs after setFixedSize because the position is worked out from width() and height().
    placeInCorner();
}

void TF_Image_res::placeInCorner()
{
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The available area leaves out task bars and may not start at 0,0. With an area of 1920x1040
    // at the origin the window goes to 1433,675.
    const QRect area = screen->availableGeometry();
    move(area.x() + area.width() - width(), area.y() + area.height() - height());
}

void TF_Image_res::showPicture(int picture)
{
    for (int i = 0; i < lunar::kHolidayPictures; ++i)
        m_images[i]->setVisible(i + 1 == picture);
    Label1->raise();
}

QLabel* TF_Image_res::image(int picture) const
{
    // Pictures count from 1 and the array from 0, so 12 reads element 11, while 0 and 13 give
    // nullptr.
    if (picture < 1 || picture > lunar::kHolidayPictures)
        return nullptr;
    return m_images[picture - 1];
}

void TF_Image_res::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TF_Image_res::closeEvent(QCloseEvent* event)
{
    // Closed while it held the keys over a modal dialog: they go back to that dialog, not to
    // whichever window the window system picks (the main window behind it).
    QWidget* modal = m_modal ? m_modal : QApplication::activeModalWidget();
    // Focus is handed on only if this window holds it; otherwise closing would pull it away from
    // the window in use.
    if (isActiveWindow() && modal && modal != this && modal->isVisible())
        modal->activateWindow();
    QWidget::closeEvent(event);
}

void TF_Image_res::stayAbove(QWidget* modal, QWidget* home)
{
    m_modal = modal;
    m_home = home;
    // setParent resets the position and hides the window, so the position is put back here and the
    // caller has to show it. The flags are passed again to keep it a frameless top-level window.
    const QPoint position = pos();
    setParent(modal, windowFlags());
    move(position);
    modal->installEventFilter(this);
}

bool TF_Image_res::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_modal) {
        if (event->type() == QEvent::Hide) {
            m_modal->removeEventFilter(this);
            // Cleared before reparenting, so later events and closeEvent no longer refer to the
            // dialog.
            m_modal = nullptr;
            const QPoint position = pos();
            // Read before setParent hides the window, so one that was showing reappears under
            // m_home. If m_home has been destroyed, the QPointer is null and the window continues
            // without a parent.
            const bool visible = isVisible();
            setParent(m_home, windowFlags());
            move(position);
            setVisible(visible);
        }
        // The dialog's events are watched, not consumed, so it still handles them itself.
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto* widget = static_cast<QWidget*>(watched);
        // A release outside the label, after dragging off it, does not close. The cast to QWidget
        // holds because the filter is installed on the labels and the dialog, and the dialog was
        // dealt with above.
        if (mouse->button() == Qt::LeftButton && widget->rect().contains(mouse->position().toPoint())) {
            close();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

TF_Image_res* showHolidayGreeting(const QDate& today, QWidget* parent)
{
    const int picture = lunar::HolidayPicture(today);
    if (picture == 0)
        return nullptr;
    auto* window = new TF_Image_res(parent);
    QWidget* modal = QApplication::activeModalWidget();
    // If the parent is itself the modal dialog, the window is already its child and needs no move.
    if (modal && modal != parent)
        window->stayAbove(modal, parent);
    window->showPicture(picture);
    window->show();
    return window;
}
