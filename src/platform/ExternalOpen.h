#pragma once
// Handing a file or a web address to the desktop (its default program or browser). Tests put
// an opener of their own in its place.
#include <QUrl>

#include <functional>

namespace external {

// True when the desktop took it; false when nothing here can open it (no handler, no browser).
bool open(const QUrl& url);

using Opener = std::function<bool(const QUrl&)>;
// Replaces the opener; returns the one before. An empty one restores the desktop's.
Opener setOpener(Opener opener);

} // namespace external
