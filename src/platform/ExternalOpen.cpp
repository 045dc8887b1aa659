/*
 * Passes a URL to the opener kept by setOpener, or to QDesktopServices when none is set, and
 * returns that call's answer.
 */
#include "platform/ExternalOpen.h"

#include <QDesktopServices>

namespace external {

namespace {

Opener& current()
{
    static Opener opener;
    return opener;
}

} // namespace

bool open(const QUrl& url)
{
    if (current())
        return current()(url);
    return QDesktopServices::openUrl(url);
}

Opener setOpener(Opener opener)
{
    Opener before = std::move(current());
    current() = std::move(opener);
    return before;
}

} // namespace external
