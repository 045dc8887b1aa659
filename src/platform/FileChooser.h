#pragma once
// Every file dialog of the program goes through here: a file to open, a name to save under, a
// folder. Tests put a chooser of their own in its place, as message boxes take an answerer.
#include <QString>
#include <functional>

class QWidget;

namespace files {

enum class Kind { Open, Save, Folder };

struct Request {
    Kind kind = Kind::Open;
    QString caption;
    QString start;  // the folder or proposed name the dialog opens on
    QString filter; // "名称 (*.a *.b)"; empty for a folder
};

// The chosen path, or empty when the operator cancelled.
using Chooser = std::function<QString(const Request&)>;

// Replaces the real dialogs (an empty one restores them). Returns the previous chooser.
Chooser setChooser(Chooser chooser);

QString openFile(QWidget* parent, const QString& caption, const QString& filter, const QString& start = {});
QString saveFile(QWidget* parent, const QString& caption, const QString& filter, const QString& start = {});
QString folder(QWidget* parent, const QString& caption, const QString& start = {});

} // namespace files
