#include "core/DataModule.h"

#include "core/AccountSetForms.h"
#include "core/AccountSets.h"
#include "core/LoginState.h"
#include "core/Schema.h"
#include "core/Upgrade.h"
#include "platform/AppHome.h"
#include "platform/DateText.h"
#include "platform/Db.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/ProgramExit.h"
#include "platform/SingleInstance.h"

#include <QApplication>
#include <QFileInfo>
#include <QSqlRecord>
#include <QTabWidget>

namespace {
TDM* g_dm = nullptr;
}

TDM* DM() { return g_dm; }

TDM::TDM(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DM"));
    g_dm = this;
}

TDM::~TDM()
{
    db::closeConnection(kConnection);
    db::closeConnection(kRegistry);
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
    db::closeConnection(kConnection);
    db::openSqlite(kConnection, path, false, installationPassword(QStringLiteral("AccountSetPassword")));
}

void TDM::reconnect()
{
    connectAccountSet(loginState().AccountDbPath);
}

void TDM::DataModuleCreate()
{
    if (guard::probeOtherCopy()) {
        msg::info(QStringLiteral("系统中出现非法的连接程序，将退出系统！"));
        program::end(0);
    }
    LoginState& ls = loginState();
    try {
        schema::ensureHomeFiles();
        openRegistry();
        const QSqlDatabase reg = ADObasicDB();
        QSqlQuery q = db::exec(reg, QStringLiteral("select * from DB where zt=1 order by id"));
        if (q.next()) {
            ls.AccountDbPath = q.value(QStringLiteral("DB_Path")).toString();
            ls.AccountName = q.value(QStringLiteral("DB_Name")).toString();
        } else {
            q.finish();
            accountsets::markFirstEntryDefault(reg, apphome::path(schema::kDefaultSetFile));
            TF_Account chooser;
            chooser.setTag(0);
            chooser.fill(accountsets::listSets(reg));
            const int r = chooser.exec();
            if (r != QDialog::Accepted)
                program::end(0);
            ls.AccountDbPath = chooser.chosenPath();
            ls.AccountName = chooser.chosenName();
        }
    } catch (const db::DbError& e) {
        msg::info(QStringLiteral("打开系统错误：") + e.text());
        program::end(0);
    } catch (const std::exception& e) {
        msg::info(QStringLiteral("打开系统错误：") + QString::fromUtf8(e.what()));
        program::end(0);
    }
    try {
        connectAccountSet(ls.AccountDbPath);
    } catch (const db::DbError& e) {
        msg::info(QStringLiteral("打开数据库错误：") + e.text());
        program::end(0);
    }
}

void TDM::switchAccountSet(const QString& path, const QString& name)
{
    connectAccountSet(path);
    LoginState& ls = loginState();
    ls.AccountDbPath = path;
    ls.AccountName = name;
    upgrade::runPending(ADOConnection1());
    loadParameters();
    Q_EMIT accountSetSwitched();
}

void TDM::loadParameters()
{
    QSqlQuery q = db::exec(ADOConnection1(), QStringLiteral("select * from Sys_Setup"));
    QVariantMap values;
    if (q.next()) {
        const QSqlRecord rec = q.record();
        for (int i = 0; i < rec.count(); ++i)
            values.insert(rec.fieldName(i), q.value(i));
    }
    loginState().SysSetup = values;
}

void TDM::WriteLog(const QString& text)
{
    db::exec(ADOConnection1(), QStringLiteral("insert into UseLog(Date_Time,U_Name,Content) values(:v0,:v1,:v2)"),
             {datetext::nowText(), loginState().U_Name, text});
}

bool TDM::FindForm(const QString& formName) const
{
    const auto widgets = QApplication::allWidgets();
    for (QWidget* w : widgets) {
        if (w->objectName() != formName)
            continue;
        if (w->isWindow())
            return true;
        if (m_pageControl && m_pageControl->indexOf(w) >= 0)
            return true;
    }
    return false;
}

void TDM::TabClose(int index)
{
    if (!m_pageControl)
        return;
    if (index < 0)
        index = m_pageControl->currentIndex();
    if (index <= 0)
        return; // the home tab stays
    if (QWidget* form = m_pageControl->widget(index))
        form->close();
}

void TDM::CloseDockForm(QWidget* form)
{
    if (!m_pageControl || !form)
        return;
    const int index = m_pageControl->indexOf(form);
    if (index < 0)
        return;
    m_pageControl->setCurrentIndex(index > 0 ? index - 1 : -1);
    form->hide();
    m_pageControl->removeTab(index);
    form->setParent(nullptr);
}

bool TDM::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close && watched->isWidgetType()) {
        auto* form = static_cast<QWidget*>(watched);
        if (m_pageControl && m_pageControl->indexOf(form) >= 0)
            CloseDockForm(form);
    }
    return QObject::eventFilter(watched, event);
}
