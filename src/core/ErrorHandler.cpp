/*
 * Shows exceptions that escape event delivery in a critical message box and lets the event loop go
 * on. The handler set for after-commit errors uses the same box.
 */
#include "core/ErrorHandler.h"

#include "platform/Db.h"
#include "platform/MessageBox.h"
#include "platform/ProgramExit.h"
#include "platform/forms/FormKit.h"

void showUnexpectedError(const QString& text)
{
    msg::show({QApplication::applicationDisplayName(), text, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok});
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    db::setAfterCommitErrorHandler(showUnexpectedError);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const program::Ended&) {
        // Caught ahead of std::exception so that it travels on and is never shown as an error.
        throw;
    } catch (const std::exception& e) {
        showUnexpectedError(formkit::errorText(e));
    }
    return false;
}
