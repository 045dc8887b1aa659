#pragma once
// Sizes a window to what it wants, but no larger than the free area of its screen, leaving room
// for the window manager's title bar and borders.
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace screenfit {

inline void resizeWithin(QWidget* w, QSize wanted)
{
    constexpr int kFrame = 40; // title bar and borders
    QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect free = screen->availableGeometry();
        wanted = wanted.boundedTo(QSize(std::max(200, free.width() - 8), std::max(200, free.height() - kFrame)));
    }
    w->resize(wanted);
}

} // namespace screenfit
