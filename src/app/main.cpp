#include "core/ErrorHandler.h"
#include "core/Functions.h"
#include "core/MainWindow.h"
#include "core/Panels.h"
#include "core/admin/AdminRegistration.h"
#include "core/backup/BackupForms.h"
#include "core/backup/TimedBackup.h"
#include "customers/CustomerRegistration.h"
#include "customers/SmsForms.h"
#include "docservices/DocDialogsRegistration.h"
#include "docservices/designer/ReportForm.h"
#include "docservices/print/DocumentPrint.h"
#include "masterdata/MasterDataRegistration.h"
#include "purchasing/payment/DocumentPrint.h"
#include "purchasing/payment/PaymentRegistration.h"
#include "sales/receipt/ReceiptRegistration.h"
#include "platform/MessageBox.h"
#include "platform/SingleInstance.h"
#include "platform/sms/HttpSmsGateway.h"

#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char* argv[])
{
    Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("drevola"));
    QLocale::setDefault(QLocale::system());
    QTranslator qtBase;
    if (qtBase.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtBase);

    guard::InstanceLock lock;
    if (!lock.tryAcquire(QStringLiteral("Korvel_Wx"))) {
        msg::info(QStringLiteral("程序已经运行！"), QStringLiteral("提示信息"));
        return 0;
    }

    sms::setGateway(std::make_shared<sms::HttpSmsGateway>());

    functions::Registry& registry = functions::Registry::instance();
    registerCore(registry);
    registerAdmin(registry);
    backup::registerBackup(registry);
    masterdata::registerMasterData(registry);
    customers::registerCustomers(registry);
    docservices::registerDocDialogs(registry);
    docservices::registerReportDesigner(registry);
    docprint::registerPrintFamily();
    payment::registerPayment(registry);
    receipt::registerReceipt(registry);
    // The payment windows print and design through the print family.
    payment::setDocumentPrinter([](payment::PrintKind kind, const QString& docNo, bool direct, QWidget* parent) {
        const docprint::Method method = kind == payment::PrintKind::Receipt  ? docprint::Method::RK
                                        : kind == payment::PrintKind::Return ? docprint::Method::TH
                                                                             : docprint::Method::FKD;
        docprint::print(method, docNo, direct ? docprint::Output::PrintDialog : docprint::Output::Preview, parent);
    });
    payment::setTemplateDesigner([](const QString& kind, QWidget* parent) {
        TF_Report designer(parent);
        designer.designKind(kind);
    });

    TForm1 form(nullptr, TForm1::Build::AfterLoginShows);
    form.exitBackup = [&form] { backup::offerBackupOnExit(&form); };
    // The SMS window's balance goes to the status bar's SMS pane.
    TF_SMS::statusSink() = [&form](const QString& text) {
        if (auto* pane = form.findChild<QLabel*>(QStringLiteral("RzStatusPane3")))
            pane->setText(text);
    };
    form.FormCreate();
    auto* timedBackup = new TimedBackup(&form);
    timedBackup->start();
    form.showMaximized();
    form.FormShow();
    return app.exec();
}
