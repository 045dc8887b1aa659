/*
 * Owns the program's two named database connections, the registry of account sets and the open
 * set, and keeps the shared LoginState in step with the open set. Start-up opens the registry,
 * settles on a set and opens it, going back to the chooser until one passes the check. A later
 * switch repeats the check, then runs pending upgrades, reloads what the session holds and signals
 * the windows. The remaining methods serve the forms with log lines, points, warehouses, operator
 * ids and text messages, working on the open set where they need a database. DM() gives access to
 * the current instance.
 */
#include "core/DataModule.h"

#include <QPointer>

#include "core/AccountSets.h"
#include "core/CategoryTree.h"
#include "core/LoginState.h"
#include "core/Schema.h"
#include "core/SessionRows.h"
#include "core/SetCheck.h"
#include "core/StagingFile.h"
#include "core/Upgrade.h"
#include "core/backup/SecretBox.h"
#include "core/ledger/Accounts.h"
#include "core/ledger/Numbering.h"
#include "platform/AppHome.h"
#include "platform/DateText.h"
#include "platform/DbStatement.h"
#include "platform/Db.h"
#include "platform/IniFile.h"
#include "platform/ProgramExit.h"
#include "platform/SingleInstance.h"
#include "platform/sms/SmsGateway.h"

#include <QEvent>
#include <QFileInfo>
#include <QSet>
#include <QSqlDriver>
#include <QSqlRecord>
#include <utility>
#include <QTime>
#include <sqlite3.h>

namespace {
TDM* g_dm = nullptr;
}

// The context is put together anew on each call, so a changed operator or parameter counts from
// the next booking on; a context already handed out keeps its old values.
ledger::Context TDM::ledgerContext(const QSqlDatabase& db)
{
    const LoginState& ls = loginState();
    ledger::Context ctx;
    ctx.db = db;
    ctx.operatorName = ls.UserName;
    ctx.operatorCode = ls.UserId;
    ctx.params.jfje = ls.SysJfje;
    ctx.params.jfjf = ls.SysJfjf;
    ctx.params.purchasePriceTS = ls.SysPurchasePriceTS;
    ctx.params.fkc = ls.SysFkc;
    ctx.params.ckts = ls.SysCKTS;
    return ctx;
}

TDM* DM() { return g_dm; }

TDM::TDM(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DM"));
    g_dm = this;
}

// Closes the account set, leaving the planner's statistics current for the next session.
static void closeAccountSet()
{
    // The false argument keeps Qt from opening the connection just to look at it. The handle lives
    // only in this if statement, so it is gone before the connection is closed by name.
    if (const QSqlDatabase db = QSqlDatabase::database(TDM::kConnection, false); db.isOpen() && !db::inTransaction(db))
        db::keepStatistics(db);
    db::closeConnection(TDM::kConnection);
}

TDM::~TDM()
{
    closeAccountSet();
    db::closeConnection(kRegistry);
    // A newer instance may have taken the pointer over; only the current holder clears it.
    if (g_dm == this)
        g_dm = nullptr;
}

QSqlDatabase TDM::ADOConnection1() const { return QSqlDatabase::database(kConnection, false); }
QSqlDatabase TDM::ADObasicDB() const { return QSqlDatabase::database(kRegistry, false); }

// The database passwords of the installation (SysSetup.ini, section Database). SQLite files
// have none; the files are protected by their permissions.
static QString installationPassword(const QString& key)
{
    return IniFile(apphome::sysSetupIni()).readString(QStringLiteral("Database"), key);
}

void TDM::openRegistry()
{
    db::openSqlite(kRegistry, apphome::path(schema::kRegistryFile), false, installationPassword(QStringLiteral("RegistryPassword")));
}

void TDM::connectAccountSet(const QString& path)
{
    // Each set uses the same connection name, so the previous one has to be closed before the next
    // is opened.
    closeAccountSet();
    db::openSqlite(kConnection, path, false, installationPassword(QStringLiteral("AccountSetPassword")));
}

void TDM::reconnect()
{
    connectAccountSet(loginState().AccountDbPath);
}

// Opens the registry first, since the choice of the set is read from it, then the set itself.
// Unlike switchAccountSet it runs no upgrade steps and loads no parameters.
void TDM::DataModuleCreate()
{
    // Until message boxes are installed, the texts go to the log as warnings.
    const auto info = [this](const QString& text) {
        if (m_startupUi.info)
            m_startupUi.info(text);
        else
            qWarning("%s", qPrintable(text));
    };
    // The main window's listener holds the port alone when it could bind it: nothing else can
    // answer there, and the probe would only wait on the program's own socket.
    if (!guard::listeningHere(guard::guardPort()) && guard::probeOtherCopy()) {
        info(QStringLiteral("系统中出现非法的连接程序，将退出系统！"));
        program::end(0);
        return;
    }
    LoginState& ls = loginState();
    // The set the chooser returns becomes this run's; false when none was chosen (the program ends).
    const auto takeChosenSet = [this, &ls](const QSqlDatabase& reg) {
        // Without an installed chooser this counts as cancelled. Callers must return at once on
        // false, because LoginState then holds no newly chosen set.
        const auto chosen = m_startupUi.chooseSet ? m_startupUi.chooseSet(reg) : std::nullopt;
        if (!chosen) {
            program::end(0);
            return false;
        }
        ls.AccountDbPath = chosen->first;
        ls.AccountName = chosen->second;
        return true;
    };
    const auto systemError = [&info](const QString& text) {
        info(QStringLiteral("打开系统错误：") + text);
        program::end(0);
    };
    try {
        schema::ensureHomeFiles();
        openRegistry();
        const QSqlDatabase reg = ADObasicDB();
        // Staging files of a killed restore or backup of any set go now, not at that set's next
        // backup or restore.
        for (const accountsets::SetRow& set : accountsets::listSets(reg))
            if (!set.path.isEmpty())
                staging::removeLeftovers(set.path);
        // If several rows carry the mark, the one with the lowest id is opened.
        QSqlQuery q = db::exec(reg, QStringLiteral("select * from DB where zt=1 order by id"));
        if (q.next()) {
            ls.AccountDbPath = q.value(QStringLiteral("DB_Path")).toString();
            ls.AccountName = q.value(QStringLiteral("DB_Name")).toString();
        } else {
            // Ends the select so that it is no longer reading DB when the next call updates it.
            q.finish();
            // This mark only takes effect at the next start; the present run uses what the chooser
            // returns.
            accountsets::markFirstEntryDefault(reg, apphome::path(schema::kDefaultSetFile));
            if (!takeChosenSet(reg))
                return;
        }
    } catch (const db::DbError& e) {
        systemError(e.text());
        return;
    } catch (const std::exception& e) {
        systemError(QString::fromUtf8(e.what()));
        return;
    }
    // A set that cannot be opened or used gives the message and the chooser, so that another
    // set can be taken for this run; cancelling the chooser ends the program.
    for (;;) {
        // Stays empty when the set opens and passes the check. Otherwise it holds the reason,
        // whether thrown by the connection or returned by the check.
        QString problem;
        try {
            connectAccountSet(ls.AccountDbPath);
            problem = accountSetProblem();
        } catch (const db::DbError& e) {
            problem = e.text();
        }
        if (problem.isEmpty())
            break;
        // A set that opened but failed the check must not stay connected while the operator
        // chooses another.
        db::closeConnection(kConnection);
        info(QStringLiteral("打开数据库错误：") + problem);
        try {
            if (!takeChosenSet(ADObasicDB()))
                return;
        } catch (const db::DbError& e) {
            systemError(e.text());
            return;
        }
    }
    // The chosen set may have been registered only after the list above was read, so its own
    // leftovers are cleared here.
    staging::removeLeftovers(ls.AccountDbPath);
}

QString TDM::accountSetProblem() const
{
    const QSqlDatabase conn = ADOConnection1();
    // Qt hands the native handle out as a QVariant. Its type name must be compared before the cast
    // below, as another driver would hold a different pointer type.
    const QVariant h = conn.isOpen() && conn.driver() ? conn.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return QStringLiteral("数据库没有连接");
    return setcheck::problem(*static_cast<sqlite3* const*>(h.constData()), setcheck::Depth::Schema);
}

// LoginState changes only after the new set has passed the check. On a failure before that, no set
// is connected, but AccountDbPath still names the old one, so reconnect() can open it again.
void TDM::switchAccountSet(const QString& path, const QString& name)
{
    connectAccountSet(path);
    if (const QString problem = accountSetProblem(); !problem.isEmpty()) {
        db::closeConnection(kConnection);
        throw db::DbError(problem);
    }
    LoginState& ls = loginState();
    ls.AccountDbPath = path;
    ls.AccountName = name;
    // Upgrades come before the loads, so that these read the tables in their upgraded form.
    upgrade::runPending(ADOConnection1());
    // What the session read from the set it leaves: the parameters, the company printed on every
    // document and the warehouses the operator may choose.
    loadParameters(ADOConnection1());
    // The overloads taking a database emit nothing; the windows are told once below, when
    // everything belongs to the new set.
    loadCompany(ADOConnection1());
    LoadUserWarehouses();
    Q_EMIT sessionChanged();
    Q_EMIT accountSetSwitched();
    Q_EMIT categoriesChanged();
}

void TDM::loadParameters()
{
    loadParameters(ADOConnection1());
    Q_EMIT sessionChanged();
}

void TDM::loadCompany()
{
    loadCompany(ADOConnection1());
    Q_EMIT sessionChanged();
}

void TDM::operatorSaved(const QString& oldName, const QString& newName)
{
    LoginState& ls = loginState();
    // Saving some other operator, or one without an old name, does not touch the session.
    if (oldName.isEmpty() || oldName != ls.UserName)
        return;
    ls.UserName = newName;
    // U_Ware is keyed by operator name, so the list has to be read again under the new one.
    LoadUserWarehouses();
    Q_EMIT sessionChanged();
}

void TDM::notifySessionChanged()
{
    db::afterCommit(ADOConnection1(), [this] { Q_EMIT sessionChanged(); });
}

void TDM::notifyCategoriesChanged()
{
    db::afterCommit(ADOConnection1(), [this] { Q_EMIT categoriesChanged(); });
}

void TDM::notifyDocumentPosted(const QString& kind, const QString& docNo)
{
    // The texts are captured by value, because the callback may run after the caller's strings are
    // gone.
    db::afterCommit(ADOConnection1(), [this, kind, docNo] { Q_EMIT documentPosted(kind, docNo); });
}

void TDM::notifyDocumentReversed(const QString& docNo)
{
    db::afterCommit(ADOConnection1(), [this, docNo] { Q_EMIT documentReversed(docNo); });
}

void TDM::loadParameters(const QSqlDatabase& db)
{
    const login::SettingsRow row(db, QStringLiteral("Sys_Setup"));
    LoginState& ls = loginState();
    ls.SysCarID = row.text("CarID");
    ls.SysPurchasePriceTS = money::Money::fromVariant(row.value("PurchasePrice_TS"));
    ls.SysMinimumPriceTS = row.flag("P_MinimumPrice_TS");
    ls.SysFkc = row.flag("Fkc");
    ls.SysCKTS = row.flag("CK_TS");
    ls.SysSMSTX = row.flag("SMS_TX");
    // Both numbers lose their fraction on the way to int: 10.90 becomes 10.
    ls.SysJfje = int(money::Money::fromVariant(row.value("jfje")).truncated());
    ls.SysJfjf = int(money::Money::fromVariant(row.value("jfjf")).truncated());
    ls.SysSpidLen = row.flag("SPid") ? 5 : 0;
}

void TDM::loadCompany(const QSqlDatabase& db)
{
    const login::SettingsRow row(db, QStringLiteral("Company"));
    LoginState& ls = loginState();
    // Each pair ties a LoginState member to its column, so a further text field needs only one
    // more pair.
    for (const auto& [field, column] : {std::pair{&LoginState::CompanyName, "C_Name"}, {&LoginState::CompanyAddress, "C_Address"},
                                        {&LoginState::CompanyPostalCode, "C_PostalCode"}, {&LoginState::CompanyFax, "C_Fax"},
                                        {&LoginState::CompanyTel, "C_Tel"}, {&LoginState::CompanyNet, "C_Net"}})
        ls.*field = row.text(column);
    ls.CompanyLogoStream = row.value("C_Image").toByteArray();
    ls.CompanyLogo = QImage();
    // Only JPEG data is decoded. If that fails the logo image stays null, while CompanyLogoStream
    // keeps the bytes as stored.
    if (!ls.CompanyLogoStream.isEmpty() && !ls.CompanyLogo.loadFromData(ls.CompanyLogoStream, "JPEG"))
        ls.CompanyLogo = QImage();
}

void TDM::WriteLog(const QString& text)
{
    // Joins the caller's transaction when there is one; a line on its own commits by itself.
    db::Transaction tx(ADOConnection1());
    ledger::writeLog(ledgerContext(ADOConnection1()), text);
    tx.commit();
}

void TDM::AddRecentOperation(const QString& frame, const QString& sender, const QString& caption)
{
    // Written as the window opens, while the operator waits: its commit does not wait for the
    // disk (synchronous=NORMAL for it alone), for a line whose loss in a power cut costs nothing.
    // The log keeps the commit in its order and the next durable commit syncs it with its own.
    // Inside a transaction the line is part of it.
    const QSqlDatabase db = ADOConnection1();
    const QString insert = QStringLiteral("insert into Often(Form,Sender,zt,Caption) values(:v0,:v1,:v2,:v3)");
    sqlite3* h = db::handleOf(db);
    // sqlite3_get_autocommit returns 0 inside a transaction, where SQLite does not allow the
    // synchronous setting to change; the line is then inserted as it is.
    if (!h || !sqlite3_get_autocommit(h)) {
        db::exec(db, insert, {frame, sender, 2, caption});
        return;
    }
    db::exec(db, QStringLiteral("pragma synchronous=NORMAL"));
    // The destructor puts FULL back even when the insert throws; otherwise later commits on this
    // connection would keep the weaker setting.
    struct Durable {
        sqlite3* h;
        ~Durable() { sqlite3_exec(h, "pragma synchronous=FULL", nullptr, nullptr, nullptr); }
    } durable{h};
    db::exec(db, insert, {frame, sender, 2, caption});
}

QDateTime TDM::ChangeDateTime(const QString& text)
{
    const QDateTime dt = datetext::parse(text);
    // Unreadable text throws, so callers never receive an invalid date.
    if (!dt.isValid())
        throw std::runtime_error(QStringLiteral("'%1' is not a valid date and time").arg(text).toStdString());
    return dt;
}

void TDM::UpdateKhjf(const QString& customerId, const QString& docNo, bool deduct, qint64 amount)
{
    ledger::bookPoints(ledgerContext(ADOConnection1()), customerId, docNo, deduct, amount);
}

int TDM::GetCustomerPoints(const QString& customerId)
{
    return ledger::customerPoints(ADOConnection1(), customerId);
}

money::Money TDM::Get_khxsje(const QString& customerId, const QString& partId)
{
    return money::Money::fromVariant(
        db::scalar(ADOConnection1(), QStringLiteral("select je,dzl from khxsje where c_id=:v0 and p_id=:v1"), {customerId, partId}));
}

void TDM::LoadUserWarehouses()
{
    QStringList names;
    QSqlQuery q = db::exec(ADOConnection1(), QStringLiteral("select w_name from U_Ware where U_Name=:v0 order by id"),
                           {loginState().UserName});
    while (q.next())
        names << q.value(0).toString();
    // An operator without rows in U_Ware gets every warehouse, so removing the last row widens the
    // choice instead of emptying it.
    if (names.isEmpty()) {
        q = db::exec(ADOConnection1(), QStringLiteral("select W_Name from WareBasic order by rowid"));
        while (q.next())
            names << q.value(0).toString();
    }
    loginState().UserWarehouses = names;
}

// Positions count from 1, and 0 means not found: "/" in "a/b/c" is last at index 3, which gives 4.
// An empty sub gives the length of the text.
int TDM::LastPos(const QString& sub, const QString& text)
{
    if (text.isEmpty())
        return 0;
    if (sub.isEmpty())
        return int(text.size());
    return int(text.lastIndexOf(sub, -1, Qt::CaseSensitive)) + 1;
}

QString TDM::GetId() { return ledger::timeOfDayId(QTime::currentTime()); }

QString TDM::GetUsesId()
{
    QSet<QString> ids;
    QSet<QString> codes{QStringLiteral("01")}; // admin's code, whatever its row holds
    QSqlQuery q = db::exec(ADOConnection1(), QStringLiteral("select id from Users"));
    while (q.next()) {
        const QString id = q.value(0).toString();
        ids.insert(id);
        // The last two characters of longer ids are taken as well: an id "0107" blocks "07".
        codes.insert(id.right(2));
    }
    // Gives the two-digit id for n, or an empty string when it is taken or n is above 99.
    const auto free = [&](int n) {
        const QString id = QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
        return n <= 99 && !ids.contains(id) && !codes.contains(id) ? id : QString();
    };
    bool ok = false;
    const int max = db::scalar(ADOConnection1(), QStringLiteral("select max(id) from Users where len(id)=2")).toString().toInt(&ok);
    // Continues after the highest two-digit id: "05" leads to "06". With no such id, or one that
    // is not a number, it tries "02".
    const QString next = free(ok ? max + 1 : 2);
    if (!next.isEmpty())
        return next;
    // Reached when the number after the highest is not free, for example after "99"; the lowest
    // gap is then used. If 02 to 99 are all taken, the result is empty.
    for (int n = 2; n <= 99; ++n)
        if (const QString id = free(n); !id.isEmpty())
            return id;
    return {};
}

// An empty result means the gateway accepts the text; anything else is the message to show.
QString TDM::Get_Str(const QString& text)
{
    QString complaint;
    const int code = sms::gateway()->SkCheckContent(text.trimmed(), complaint);
    if (code == sms::kOk)
        return {};
    if (code == sms::kNotLoggedIn)
        return QStringLiteral("用户未登录，请先登录！");
    return complaint;
}

// The checks run from the cheapest to the gateway's own, and nothing is sent unless all pass.
// out.called tells a refused request from one that reached the gateway's send call.
bool TDM::SMS_Send(const QString& numbers, const QString& text, QString& message, SmsOutcome* outcome)
{
    SmsOutcome local;
    SmsOutcome& out = outcome ? *outcome : local;
    out = {};
    if (numbers.trimmed().isEmpty()) {
        message = QStringLiteral("发送手机号为空");
        return false;
    }
    if (text.trimmed().isEmpty()) {
        message = QStringLiteral("短信内容为空");
        return false;
    }
    if (const QString complaint = Get_Str(text); !complaint.isEmpty()) {
        message = complaint;
        return false;
    }
    out.called = true;
    out.code = sms::gateway()->SkMultiSend(numbers.trimmed(), text.trimmed(), out.failed);
    // A code without a text keeps the caller's message; never a blank one.
    if (const QString line = sms::sendResultText(out.code); !line.isEmpty())
        message = line;
    else if (message.trimmed().isEmpty())
        message = sms::sendResultLine(out.code);
    // A send can succeed for some numbers only. The failed ones are added to the message, and the
    // result is false even with code kOk.
    if (!out.failed.trimmed().isEmpty())
        message += QStringLiteral(";发送失败的手机号：") + out.failed;
    return out.code == sms::kOk && out.failed.trimmed().isEmpty();
}

QString TDM::sealSmsPassword(const QString& plain) { return secret::protect(plain); }

QString TDM::openSmsPassword(const QString& stored)
{
    try {
        return secret::reveal(stored);
    } catch (const std::runtime_error&) {
        // A stored value that cannot be opened reads as an empty password, so callers need not
        // handle an exception.
        return {};
    }
}

bool TDM::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close && watched->isWidgetType() && m_dockClosed) {
        // The form decides first (it may ask, and keep itself and its entry); only a close it
        // accepted takes its tab away.
        const QPointer<QObject> form(watched);
        // The event is delivered by hand because its accepted state is known only afterwards.
        // Returning true below keeps Qt from delivering it a second time.
        watched->event(event);
        // The form may be destroyed while it handles the close; the QPointer is then null and the
        // callback is skipped.
        if (form && event->isAccepted())
            m_dockClosed(form);
        return true;
    }
    return QObject::eventFilter(watched, event);
}
