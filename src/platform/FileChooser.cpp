/*
 * Turns each public call into a Request and answers it in choose(): through the chooser that was
 * set, or else through the QFileDialog call that fits its kind.
 */
#include "platform/FileChooser.h"

#include <QFileDialog>

namespace files {

namespace {

Chooser& current()
{
    static Chooser chooser;
    return chooser;
}

QString choose(QWidget* parent, const Request& r)
{
    // A chooser that was set gets the request alone, without the parent, and its answer is
    // returned unchanged.
    if (current())
        return current()(r);
    switch (r.kind) {
    case Kind::Open:
        return QFileDialog::getOpenFileName(parent, r.caption, r.start, r.filter);
    case Kind::Save:
        return QFileDialog::getSaveFileName(parent, r.caption, r.start, r.filter);
    case Kind::Folder:
        return QFileDialog::getExistingDirectory(parent, r.caption, r.start);
    }
    // Reached only by a kind outside the three cases; the empty path reads as a cancel.
    return {};
}

} // namespace

Chooser setChooser(Chooser chooser)
{
    Chooser before = std::move(current());
    current() = std::move(chooser);
    return before;
}

QString openFile(QWidget* parent, const QString& caption, const QString& filter, const QString& start)
{
    return choose(parent, {Kind::Open, caption, start, filter});
}

QString saveFile(QWidget* parent, const QString& caption, const QString& filter, const QString& start)
{
    return choose(parent, {Kind::Save, caption, start, filter});
}

QString folder(QWidget* parent, const QString& caption, const QString& start)
{
    return choose(parent, {Kind::Folder, caption, start, {}});
}

} // namespace files
