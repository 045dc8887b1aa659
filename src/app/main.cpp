#include "core/MainWindow.h"
#include "platform/MessageBox.h"
#include "platform/SingleInstance.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("drevola"));
    QLocale::setDefault(QLocale::system());

    guard::InstanceLock lock;
    if (!lock.tryAcquire(QStringLiteral("Korvel_Wx"))) {
        msg::info(QStringLiteral("程序已经运行！"), QStringLiteral("提示信息"));
        return 0;
    }

    TForm1 form;
    form.FormCreate();
    form.show();
    return app.exec();
}
