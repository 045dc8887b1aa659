/*
 * Shows a message box, or answers it without a window. info, ask and saveFailed build a Request
 * for show, which counts it and then takes the first way that applies: the installed answerer,
 * printing to stderr, or a real box that blocks until closed.
 */
#include "platform/MessageBox.h"

#include <QApplication>
#include <cstdio>

namespace msg {

namespace {

Answerer& currentAnswerer()
{
    static Answerer a;
    return a;
}

int& shownCount()
{
    static int n = 0;
    return n;
}

// The variable is read once, so a later change has no effect.
bool printToStderr()
{
    static const bool on = qgetenv("DREVOLA_MESSAGES") == "stderr";
    return on;
}

} // namespace

Answerer setAnswerer(Answerer answerer)
{
    Answerer old = std::move(currentAnswerer());
    currentAnswerer() = std::move(answerer);
    return old;
}

int shownSoFar() { return shownCount(); }

QMessageBox::StandardButton show(const Request& r, QWidget* parent)
{
    // Counted before the answer, so printed and answered boxes count too.
    ++shownCount();
    if (currentAnswerer())
        return currentAnswerer()(r);
    if (printToStderr()) {
        std::fprintf(stderr, "[%s] %s\n", r.caption.toUtf8().constData(), r.text.toUtf8().constData());
        std::fflush(stderr);
        return r.defaultButton;
    }
    QMessageBox box(r.icon, r.caption, r.text, r.buttons, parent);
    box.setDefaultButton(r.defaultButton);
    // The window system appends the program's display name to every title; a message box's
    // caption is short and stands alone. The title is formatted when the box's window is made.
    const QString displayName = QGuiApplication::applicationDisplayName();
    const bool suffixed = displayName != QCoreApplication::applicationName();
    if (suffixed) {
        QGuiApplication::setApplicationDisplayName(QString());
        // Asking for the id creates the window, so this must come while the display name is blank.
        box.winId();
        // Restored before exec, whose event loop may open other windows.
        QGuiApplication::setApplicationDisplayName(displayName);
    }
    return QMessageBox::StandardButton(box.exec());
}

void info(const QString& text, const QString& caption, QWidget* parent)
{
    show({caption, text, QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok}, parent);
}

bool ask(const QString& text, const QString& caption, QWidget* parent)
{
    // With printing on, the default No comes back, so every question is declined.
    return show({caption, text, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No},
                parent) == QMessageBox::Yes;
}

void saveFailed(const QString& text, QWidget* parent)
{
    show({kSaveFailedCaption, text, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok}, parent);
}

} // namespace msg
