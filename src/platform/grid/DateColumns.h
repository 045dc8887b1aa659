#pragma once
// How wide a grid column must be to show a date and time whole.
#include <QApplication>
#include <QFontMetrics>
#include <QString>

#include <algorithm>

namespace grid {

// A date and time ("yyyy-MM-dd hh:mm:ss") in the application's font with the cell's margins;
// never less than atLeast.
inline int dateTimeWidth(int atLeast = 130)
{
    const int text = QFontMetrics(QApplication::font()).horizontalAdvance(QStringLiteral("2026-12-16 23:59:59"));
    return std::max(atLeast, text + 16);
}

} // namespace grid
