/*
 * Prepares the pieces main assembles into a running program: helper threads for slow library
 * set-up, the function registry, and the main window's links to backup and SMS. The order matters:
 * main registers the functions before it constructs the form, connects the hooks before
 * FormCreate, and starts the timed backup after it. The registry, the SMS gateway and the SMS
 * status sink are process-wide state.
 */
#include "app/Startup.h"

#include "core/Functions.h"
#include "core/MainWindow.h"
#include "core/Panels.h"
#include "core/admin/AdminRegistration.h"
#include "core/backup/BackupForms.h"
#include "core/backup/TimedBackup.h"
#include "cashflow/CashflowRegistration.h"
#include "customers/CustomerRegistration.h"
#include "customers/SmsForms.h"
#include "docservices/DocDialogsRegistration.h"
#include "docservices/designer/ReportForm.h"
#include "docservices/history/HistoryWindow.h"
#include "docservices/print/DocumentPrint.h"
#include "masterdata/MasterDataRegistration.h"
#include "purchasing/payment/PaymentRegistration.h"
#include "sales/receipt/ReceiptRegistration.h"
#include "platform/sms/HttpSmsGateway.h"
#include "purchasing/reports/PurchaseReportsRegistration.h"
#include "salesreports/SalesReportsRegistration.h"
#include "repair/posting/RepairPostingRegistration.h"
#include "purchasing/analysis/AnalysisRegistration.h"
#include "inventory/InventoryRegistration.h"
#include "purchasing/PurchaseRegistration.h"
#include "repair/intake/RepairIntakeRegistration.h"
#include "sales/SaleRegistration.h"
#include "sales/factory/FactoryRepairForms.h"

#include <QDBusConnection>
#include <QLabel>

#include <fontconfig/fontconfig.h>

namespace startup {

// The thread starts inside the constructor. An exception escaping work would end the process
// through std::terminate.
Beside::Beside(std::function<void()> work) : m_thread(std::move(work)) {}

// Blocks until the work is done, on main's early return too. Without the join, destroying a
// joinable std::thread would terminate the program.
Beside::~Beside() { m_thread.join(); }

void readFontConfig() { FcInit(); }

// The returned object is dropped on purpose: Qt keeps the shared connection, and later
// sessionBus() calls get the same one.
void joinSessionBus() { QDBusConnection::sessionBus(); }

void registerFunctions()
{
    functions::Registry& registry = functions::Registry::instance();
    sms::setGateway(std::make_shared<sms::HttpSmsGateway>());

    registerCore(registry);
    registerAdmin(registry);
    backup::registerBackup(registry);
    masterdata::registerMasterData(registry);
    customers::registerCustomers(registry);
    docservices::registerDocDialogs(registry);
    purchasing::registerPurchasing(registry);
    sales::registerSales(registry);
    inventory::registerInventory(registry);
    docservices::registerReportDesigner(registry);
    docprint::registerPrintFamily();
    payment::registerPayment(registry);
    receipt::registerReceipt(registry);
    purchasing::registerPurchaseReports(registry);
    factory::registerFactoryRepairs(registry);
    purchasing::registerPurchaseAnalysis(registry);
    cashflow::registerCashflow(registry);
    history::registerHistory(registry);
    repairintake::registerRepairIntake(registry);
    repair::registerRepairPosting(registry);
    salesreports::registerSalesReports(registry);
}

// Both lambdas hold form by reference, so neither may run once the form is gone; main keeps it on
// its stack until exec() returns.
void connectMainWindow(TForm1& form)
{
    form.exitBackup = [&form] { backup::offerBackupOnExit(&form); };
    // The SMS window's balance goes to the status bar's SMS pane.
    TF_SMS::statusSink() = [&form](const QString& text) {
        // The pane is looked up by object name on each call, so it need not exist yet when the
        // hook is installed. Without it the text is dropped.
        if (auto* pane = form.findChild<QLabel*>(QStringLiteral("RzStatusPane3")))
            pane->setText(text);
    };
}

void startTimedBackup(TForm1& form)
{
    // Passing the form as parent hands over ownership, so nothing here deletes the object.
    auto* timedBackup = new TimedBackup(&form);
    timedBackup->start();
}

} // namespace startup
