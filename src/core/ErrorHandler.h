#pragma once
// The one place where errors that no handler caught are shown.
#include <QApplication>
#include <QString>

// Shows an unexpected error in the standard error box.
void showUnexpectedError(const QString& text);

// The application object: an exception that reaches the event loop is shown, not fatal.
class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
