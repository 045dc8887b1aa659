#pragma once
// TDM, the data module: the one connection to the current account set, the registry
// connection, the start-up road and the docked-tab services.
#include "core/ledger/Context.h"
#include "platform/Money.h"

#include <QDateTime>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

namespace categorytree {
enum class CategoryTable;
}
namespace report {
class Report;
}
class QTabWidget;
class QTreeWidget;
class QWidget;

class TDM : public QObject {
    Q_OBJECT
public:
    static inline const QString kConnection = QStringLiteral("ADOConnection1");
    static inline const QString kRegistry = QStringLiteral("ADObasicDB");

    explicit TDM(QObject* parent = nullptr);
    ~TDM() override;

    QSqlDatabase ADOConnection1() const;
    QSqlDatabase ADObasicDB() const;

    // What the start-up road shows: its messages, and the chooser when no set is marked default
    // (the path and name chosen; nothing when the operator left it). The window side fills it
    // (accountsets::installStartupUi); without it messages go to the log and no set is chosen.
    struct StartupUi {
        std::function<void(const QString& text)> info;
        std::function<std::optional<std::pair<QString, QString>>(const QSqlDatabase& registry)> chooseSet;
    };
    void setStartupUi(StartupUi ui) { m_startupUi = std::move(ui); }

    // Start-up: second-copy probe, home files, registry, choice of the set, connection.
    // A failure shows its message and ends the program; a set that cannot be opened or used
    // shows "打开数据库错误：" with the reason and lets the operator choose another set.
    void DataModuleCreate();

    // Throw db::DbError with the driver's text.
    void openRegistry();
    void connectAccountSet(const QString& path);
    // Closes and reopens the connection on the same file.
    void reconnect();
    // Why the connected set cannot be used (no connection, not an account set, a missing table
    // or column, a version newer than the program); empty when it can.
    QString accountSetProblem() const;

    // Opens another account set: connects, runs its pending upgrade steps and reloads the
    // parameters, the company data and the operator's warehouses of the set. Throws db::DbError
    // when the file cannot be opened.
    void switchAccountSet(const QString& path, const QString& name);
    // Reads the Sys_Setup row of the open set into the login state (an empty table gives empty
    // and zero parameters), then emits sessionChanged. Throws db::DbError when the table cannot
    // be read.
    void loadParameters();
    static void loadParameters(const QSqlDatabase& db);
    // Reads the Company row into the login state (a logo that is no JPEG gives no logo), then
    // emits sessionChanged.
    void loadCompany();
    static void loadCompany(const QSqlDatabase& db);
    // After an operator's row was saved: when it is the logged-in operator, the session takes his
    // new name and reads his warehouses again, and sessionChanged follows.
    void operatorSaved(const QString& oldName, const QString& newName);

    // Emit the signal once the open transaction of the set commits (dropped if it rolls back);
    // at once when none is open.
    void notifySessionChanged();
    void notifyCategoriesChanged();
    void notifyDocumentPosted(const QString& kind, const QString& docNo);
    void notifyDocumentReversed(const QString& docNo);

    // Shared methods of the forms.
    void WriteLog(const QString& text);
    void AddRecentOperation(const QString& frame, const QString& sender, const QString& caption);
    // The amount text in capital money words (defined with the widgets, beside the report engine); an empty text is "零元整". Throws
    // std::runtime_error when the text is no amount.
    static QString DXRmb(const QString& amount);
    // The company variables of a report whose template the caller has loaded.
    static void LoadReport(report::Report& report);
    // "yyyy-MM-dd" with an optional time; throws std::runtime_error on any other text.
    static QDateTime ChangeDateTime(const QString& text);
    // Member points of a posted document, inside the caller's transaction.
    void UpdateKhjf(const QString& customerId, const QString& docNo, bool deduct, qint64 amount);
    int GetCustomerPoints(const QString& customerId);
    // Last price sold to the customer for the part; 0 when there is none.
    money::Money Get_khxsje(const QString& customerId, const QString& partId);
    void LoadUserWarehouses();
    // Clears the view and loads every row of the category table into it from the root code "0".
    void LoadTree(QTreeWidget* view, categorytree::CategoryTable table);
    // Last 1-based position of sub in text, 0 when none; an empty sub gives the length of text.
    static int LastPos(const QString& sub, const QString& text);
    // The time of day as "hhmmss".
    static QString GetId();
    // The next free operator id: its last two characters are a code no operator has ("01" is
    // admin's). Empty when no code is free.
    QString GetUsesId();
    // The ledger's view of the login state on db: operator, parameters, the system clock.
    static ledger::Context ledgerContext(const QSqlDatabase& db);
    ledger::Context ledgerContext() const { return ledgerContext(ADOConnection1()); }
    // The SMS gateway's complaint about the trimmed text: empty when acceptable,
    // "用户未登录，请先登录！" before a login. Calls the gateway (blocks until it answers); touches
    // no database, so windows may call it off the GUI thread.
    static QString Get_Str(const QString& text);
    // What a send did: whether the gateway was called, its code and the numbers that failed.
    struct SmsOutcome {
        bool called = false;
        int code = 0;
        QString failed;
    };
    // Sends the trimmed text to the trimmed numbers (one per line) through the current gateway.
    // True only when the gateway took every number (code 0, no failed number). message gets the
    // reason or the gateway's result line, followed by ";发送失败的手机号：" and the failed
    // numbers when there are any. Touches no database, like Get_Str.
    static bool SMS_Send(const QString& numbers, const QString& text, QString& message, SmsOutcome* outcome = nullptr);
    // SMS_SYS.SMS_Pass: the password sealed with the installation key, and back. A stored value
    // that is not sealed is a plain value of older data and comes back unchanged; one that cannot
    // be opened (another installation's key, damaged) comes back empty.
    static QString sealSmsPassword(const QString& plain);
    static QString openSmsPassword(const QString& stored);

    // Docked tabs of the main window (defined with the widgets, DataModuleWidgets.cpp).
    void setPageControl(QTabWidget* pageControl);
    QTabWidget* pageControl() const { return m_pageControl; }
    bool FindForm(const QString& formName) const;
    void TabClose(int index = -1);
    void CloseDockForm(QWidget* form);

protected:
    // Docked forms report their close here (see CloseDockForm).
    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    void accountSetSwitched();
    // The login state changed: operator, account set, parameters or company data.
    void sessionChanged();
    // Rows of Part_Class or Customer_Type changed: trees showing them reload.
    void categoriesChanged();
    // A document was posted and committed: kind is its number's prefix, or what was booked when
    // it has no number (a count-card top-up or use, points by hand).
    void documentPosted(const QString& kind, const QString& docNo);
    // A posted document was taken back, committed: a red reversal or a reverse settlement.
    void documentReversed(const QString& docNo);

private:
    QTabWidget* m_pageControl = nullptr;
    std::function<void(QObject*)> m_dockClosed; // set with the page control
    StartupUi m_startupUi;
};

// The one data module of the process.
TDM* DM();

// window re-reads what postings and reversals change (balances, points, count cards, stock)
// through refresh: at once when a document is posted or reversed while it is shown, else when it
// is shown again (its tab brought to the front).
void followPostings(QWidget* window, std::function<void()> refresh);
