#include "app/Startup.h"
#include "core/ErrorHandler.h"
#include "core/MainWindow.h"
#include "platform/MessageBox.h"
#include "platform/SingleInstance.h"
#include "platform/forms/FormKit.h"
#include "platform/UiLanguage.h"

int main(int argc, char* argv[])
{
    // The font configuration is read on its first use, by the login window's labels; reading it
    // beside the start-up work below shows that window sooner.
    startup::Beside fontConfig(startup::readFontConfig);

    uilang::chineseSystemLocale();
    Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("drevola"));
    uilang::useChinese();
    formkit::keepTitlesWhole();

    // The first widget wakes Qt's accessibility bridge, which joins the session bus and waits for
    // it (with no bus, libdbus forks to launch one). Joined on a thread while the account set is
    // opened, the bridge finds the connection made: the main window makes no widget before the
    // login window. (Started once the default locale is set.)
    startup::Beside sessionBus(startup::joinSessionBus);
    guard::InstanceLock lock;
    if (!lock.tryAcquire(QStringLiteral("Korvel_Wx"))) {
        msg::info(QStringLiteral("程序已经运行！"), QStringLiteral("提示信息"));
        return 0;
    }

    startup::registerFunctions();

    TForm1 form(nullptr, TForm1::Build::AfterLoginShows);
    startup::connectMainWindow(form);
    form.FormCreate();
    startup::startTimedBackup(form);
    form.showMaximized();
    form.FormShow();
    return app.exec();
}
