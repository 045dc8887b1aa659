/*
 * Runs a database backup at a fixed interval, on a single-shot timer that is armed again after
 * each step. start turns the settings into an interval for startInterval; from there tick compares
 * m_clock with m_interval, calls Timer1Timer when the time is up and rearms through schedule.
 * Timer1Timer writes the backup, emits backupFinished and, if the settings ask for it, starts the
 * mail, whose outcome ends in mailFinished. An m_interval of 0 means stopped and is what ends the
 * rearming.
 */
#include "core/backup/TimedBackup.h"

#include "core/DataModule.h"
#include "core/backup/BackupError.h"
#include "core/backup/BackupForms.h"
#include "core/backup/BackupService.h"
#include "core/backup/Mail.h"
#include "platform/AppHome.h"
#include "platform/Db.h"
#include "platform/IniFile.h"

#include <QTimer>

TimedBackup::TimedBackup(QObject* parent) : QObject(parent), Timer1(new QTimer(this))
{
    setObjectName(QStringLiteral("TimedBackup"));
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &TimedBackup::tick);
}

void TimedBackup::start()
{
    const IniFile ini(apphome::sysSetupIni());
    if (!ini.readBool(backup::kSection, QStringLiteral("CheckBox1"), false)) {
        stop();
        return;
    }
    const qint64 hours = ini.readInt(backup::kSection, QStringLiteral("AdvEdit3"), 0);
    // Computed in qint64, as 600 hours are already 2,160,000,000 ms, more than an int holds.
    startInterval(hours > 0 ? hours * 3600 * 1000 : 0);
}

void TimedBackup::startInterval(qint64 ms)
{
    stop();
    if (ms <= 0)
        return;
    m_interval = ms;
    m_clock.start();
    schedule();
}

void TimedBackup::stop()
{
    Timer1->stop();
    m_interval = 0;
}

bool TimedBackup::isActive() const { return Timer1->isActive(); }

void TimedBackup::schedule()
{
    // A late tick can find the interval overrun, so the rest is held at 0. An interval of 150
    // minutes is waited out in steps of 60, 60 and 30 minutes; the step limit also makes the value
    // fit an int.
    const qint64 remaining = qMax<qint64>(0, m_interval - m_clock.elapsed());
    Timer1->start(int(qMin(remaining, kMaxStepMs)));
}

void TimedBackup::tick()
{
    if (m_interval <= 0)
        return;
    if (m_clock.elapsed() >= m_interval) {
        // Restarted before the backup runs, so the time it takes counts towards the next interval
        // instead of delaying it.
        m_clock.start();
        Timer1Timer();
    }
    // Checked again because a receiver of backupFinished may have called stop during the backup.
    if (m_interval > 0)
        schedule();
}

void TimedBackup::log(const QString& text)
{
    // Without a data module the line is dropped; a database error goes to the warning output so it
    // does not escape into the event loop.
    if (TDM* dm = DM()) {
        try {
            dm->WriteLog(text);
        } catch (const db::DbError& e) {
            qWarning("timed backup: the log line could not be written: %s", qUtf8Printable(e.text()));
        }
    }
}

void TimedBackup::Timer1Timer()
{
    TDM* dm = DM();
    if (!dm)
        return;
    const QSqlDatabase conn = dm->ADOConnection1();
    // A modal question in the middle of a posting runs the event loop with the transaction open:
    // the backup waits for it instead of failing.
    if (db::inTransaction(conn)) {
        // The retry has a timer of its own, so the running interval is not moved by it.
        QTimer::singleShot(kRetryMs, this, &TimedBackup::Timer1Timer);
        return;
    }
    const IniFile ini(apphome::sysSetupIni());
    QString file;
    try {
        file = backup::backupToFolder(conn, ini.readString(backup::kSection, QStringLiteral("AdvEdit2")));
    } catch (const backup::Error&) {
        log(QStringLiteral("自动备份数据库失败"));
        Q_EMIT backupFinished(false, QString());
        return;
    }
    Q_EMIT backupFinished(true, file);
    if (!ini.readBool(backup::kSection, QStringLiteral("CheckBox3"), false))
        return;
    const QString notStarted = mail::startMailedBackup(ini.readString(backup::kSection, QStringLiteral("AdvEdit8")), file, this,
                                                       [this](bool ok, const QString& error) {
                                                           if (!ok)
                                                               log(QStringLiteral("自动备份邮件发送失败：") + error);
                                                           Q_EMIT mailFinished(ok, error);
                                                       });
    // The callback reports a mail whose thread was started, this branch one that was not, so both
    // cases reach the log and mailFinished.
    if (!notStarted.isEmpty()) {
        log(QStringLiteral("自动备份邮件发送失败：") + notStarted);
        Q_EMIT mailFinished(false, notStarted);
    }
}
