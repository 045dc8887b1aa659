#pragma once
// The holiday greeting: which of the twelve holidays a day is, and the small borderless window
// in the bottom-right corner of the screen that shows its picture.
#include <QDate>
#include <QPointer>
#include <QWidget>

class QLabel;

namespace lunar {

inline constexpr int kHolidayPictures = 12;

// The picture number (1..12) of the holiday `day` is, 0 when it is none. When several match,
// the highest number wins. Lunar holidays never match on days outside the lunar table.
int HolidayPicture(const QDate& day);

} // namespace lunar

// The greeting window: image components I1..I12, one of them visible, and the close spot
// Label1. A left click on either, or Esc, closes it; closing deletes it and gives the keys back to
// the modal dialog open under it.
class TF_Image_res : public QWidget {
    Q_OBJECT
public:
    explicit TF_Image_res(QWidget* parent = nullptr);

    // Makes image component I<picture> the only visible one.
    void showPicture(int picture);
    QLabel* image(int picture) const;
    // Shows the window over an open modal dialog, whose child it must be to take clicks and keys;
    // when the dialog goes away it moves back under `home`.
    void stayAbove(QWidget* modal, QWidget* home);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeInCorner();

    QLabel* m_images[lunar::kHolidayPictures] = {};
    QLabel* Label1 = nullptr;
    QWidget* m_modal = nullptr;
    QPointer<QWidget> m_home;
};

// The main window's greeting step: when `today` is a holiday, creates and shows the greeting
// (not modal) and returns it; otherwise creates nothing and returns nullptr.
TF_Image_res* showHolidayGreeting(const QDate& today, QWidget* parent = nullptr);
