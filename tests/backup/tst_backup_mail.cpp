/*
 * Runs the backup mailing from stored account to delivered message, against a real SMTP server in
 * a child process. The server leaves its results as files in a temporary folder, and the tests
 * read those files back, so they check what went over the wire, not what the sender claims. The
 * form and the timer are driven as an operator or a clock would drive them. Sending ends after the
 * triggering call has returned, so the checks wait for the outcome with QTRY macros or a signal
 * spy. Each server must report its port before an account can be saved for it.
 */
#include "core/backup/ArchiveCodec.h"
#include "core/backup/BackupForms.h"
#include "core/backup/Mail.h"
#include "core/backup/SecretBox.h"
#include "core/backup/TimedBackup.h"
#include "platform/AppHome.h"
#include "platform/Db.h"
#include "platform/IniFile.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <sys/stat.h>

namespace {

// A real SMTP server on 127.0.0.1 (aiosmtpd), on a port it finds free itself.
class SmtpServer {
public:
    // Blocks until the server has named its port, for at most about 15 seconds. On a failed start
    // or a timeout port stays 0, so a test must check port > 0 before it uses the server.
    explicit SmtpServer(const QString& password)
    {
        m_proc.setProgram(QStringLiteral("/usr/bin/python3"));
        m_proc.setArguments({QStringLiteral(DREVOLA_SMTP_SERVER), m_dir.path(), password});
        // The server's stderr goes straight to the test output, which leaves stdout to the port
        // line alone.
        m_proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_proc.start();
        QElapsedTimer t;
        t.start();
        // The state check ends the wait at once when the interpreter is missing or the script
        // dies, instead of using up the 15 seconds.
        while (port == 0 && t.elapsed() < 15000 && m_proc.state() != QProcess::NotRunning) {
            m_proc.waitForReadyRead(200);
            // Only complete lines are parsed, so a port number that arrives in two pieces is not
            // cut short. "PORT 2525" gives mid(5) = "2525" and port = 2525.
            while (m_proc.canReadLine()) {
                const QByteArray line = m_proc.readLine().trimmed();
                if (line.startsWith("PORT "))
                    port = line.mid(5).toInt();
            }
        }
    }
    ~SmtpServer()
    {
        // Closing stdin is the request to stop. A server that has not ended within five seconds is
        // killed, so that no child process outlives the test.
        m_proc.closeWriteChannel();
        if (!m_proc.waitForFinished(5000)) {
            m_proc.kill();
            m_proc.waitForFinished();
        }
    }
    // Reads msg-1.json, msg-2.json and so on until a number is missing, so the size of the list is
    // the number of messages stored so far. It reads the folder afresh on each call and can
    // therefore be polled.
    QList<QJsonObject> messages() const
    {
        QList<QJsonObject> out;
        for (int n = 1;; ++n) {
            QFile f(m_dir.filePath(QStringLiteral("msg-%1.json").arg(n)));
            if (!f.open(QIODevice::ReadOnly))
                return out;
            out << QJsonDocument::fromJson(f.readAll()).object();
        }
    }
    QByteArray attachment(int n) const
    {
        // n counts from 1, as the message files do. A missing file gives an empty array, the same
        // as an empty attachment.
        QFile f(m_dir.filePath(QStringLiteral("msg-%1.bin").arg(n)));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString authLog() const
    {
        QFile f(m_dir.filePath(QStringLiteral("auth.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    int port = 0;

private:
    // Declared before the process, so it is destroyed after it: the folder is still there while
    // the server shuts down.
    QTemporaryDir m_dir;
    QProcess m_proc;
};

void useAccount(int port, const QString& password)
{
    // The sender address is also the login name the server sees, so the tests look for it in both
    // places.
    mail::saveAccount({QStringLiteral("127.0.0.1"), port, QStringLiteral("backup@shop.example"), password});
}

QStringList archivesIn(const QString& dir) { return QDir(dir).entryList({QStringLiteral("*.zipx")}, QDir::Files); }
QStringList backupsIn(const QString& dir) { return QDir(dir).entryList({QStringLiteral("*.Dat")}, QDir::Files); }

// Qt takes a plain function as message handler, one that cannot capture anything, so the collected
// lines need a global. Clear it before installing collect.
QStringList g_logged;
void collect(QtMsgType, const QMessageLogContext&, const QString& text) { g_logged << text; }

int logLinesLike(const QSqlDatabase& db, const QString& pattern)
{
    // The pattern is bound as a value and uses SQL wildcards: a prefix followed by % counts the
    // lines that start with it, whatever reason follows.
    return db::scalar(db, QStringLiteral("select count(*) from UseLog where Content like :v0"), {pattern}).toInt();
}

} // namespace

class TestBackupMail : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void protectedPassword();
    void recipients();
    void testMailReachesTheServer();
    void wrongPasswordIsReported();
    void timedMailing();
};

// Follows one password through protection, the settings file and the key file, then takes the key
// away.
void TestBackupMail::protectedPassword()
{
    testing::TestHome home;
    const QString plain = QStringLiteral("s3cret-密码");
    const QString stored = secret::protect(plain);
    QVERIFY(secret::isProtected(stored));
    // Only the ASCII part is searched for, so the check does not depend on how the other
    // characters are encoded.
    QVERIFY(!stored.contains(QStringLiteral("s3cret")));
    QVERIFY(stored != secret::protect(plain)); // a fresh nonce each time
    QCOMPARE(secret::reveal(stored), plain);
    struct stat st{};
    QCOMPARE(::stat(QFile::encodeName(secret::keyFilePath()).constData(), &st), 0);
    // The mask drops the file type bits: a regular file with mode 0100600 compares as 0600,
    // readable and writable by its owner alone.
    QCOMPARE(st.st_mode & 0777, mode_t(0600));
    QCOMPARE(st.st_size, off_t(32));

    // Settings: the password is stored protected; a plain value of older settings is read as is.
    mail::saveAccount({QStringLiteral("mail.shop.example"), 25, QStringLiteral("backup@shop.example"), plain});
    // The file is read raw, not through IniFile, so the password would be found under any key or
    // section.
    QFile ini(apphome::sysSetupIni());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QVERIFY(!QString::fromUtf8(ini.readAll()).contains(QStringLiteral("s3cret")));
    ini.close();
    QCOMPARE(mail::loadAccount().password, plain);
    QCOMPARE(mail::loadAccount().host, QStringLiteral("mail.shop.example"));
    // Written past saveAccount, which would have protected it. The value lacks the prefix of a
    // protected one, so loadAccount must hand it back unchanged.
    IniFile(apphome::sysSetupIni()).writeString(mail::kSection, QStringLiteral("Password"), QStringLiteral("older plain"));
    QCOMPARE(mail::loadAccount().password, QStringLiteral("older plain"));
    // An empty value means no password and is not an error.
    QCOMPARE(secret::reveal(QString()), QString());

    // Another key, or a damaged value: an error, never a wrong password.
    QVERIFY(QFile::remove(secret::keyFilePath()));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, secret::reveal(stored));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, secret::reveal(secret::kPrefix + QStringLiteral("!!!")));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, secret::reveal(secret::kPrefix + QStringLiteral("AAAA")));
}

void TestBackupMail::recipients()
{
    // Both separators count, blanks around an address are trimmed and empty parts are dropped: six
    // parts here, three of them empty, leave three addresses in their order.
    QCOMPARE(mail::splitRecipients(QStringLiteral(" a@x.cn; b@y.cn,c@z.cn ;; ")),
             (QStringList{QStringLiteral("a@x.cn"), QStringLiteral("b@y.cn"), QStringLiteral("c@z.cn")}));
    QCOMPARE(mail::splitRecipients(QStringLiteral(" ; ")), QStringList());
    // Addresses that could break the SMTP dialogue are refused before connecting.
    const QString why = mail::send({QStringLiteral("127.0.0.1"), 1, QStringLiteral("backup@shop.example"), QStringLiteral("x")},
                                   {QStringLiteral("a@x.cn>\r\nRCPT TO:<b@y.cn")}, QStringLiteral("/dev/null"));
    QVERIFY2(why.startsWith(QStringLiteral("接收邮箱地址无效")), qPrintable(why));
}

// Sends through the form's test button and compares the stored message with the backup on disk.
void TestBackupMail::testMailReachesTheServer()
{
    testing::OpenSet s;
    // The server is declared before the form, so it is still running when the form is destroyed.
    SmtpServer server(QStringLiteral("s3cret"));
    QVERIFY2(server.port > 0, "the SMTP server (python3-aiosmtpd) did not start");
    useAccount(server.port, QStringLiteral("s3cret"));
    QTemporaryDir out;

    g_logged.clear();
    // Installed before the form is made, so that whatever is logged during the whole send can be
    // searched for the password below.
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    TF_Bf f;
    f.AdvEdit2->setText(out.path());
    f.AdvEdit8->setText(QStringLiteral("boss@shop.example; acct@shop.example"));
    f.SpeedButton2->click();
    // Both texts are there as soon as click returns. The second one only says that the mail is on
    // its way; the outcome is awaited below.
    QCOMPARE(s.messages.texts(), (QStringList{QStringLiteral("保存成功！"), QStringLiteral("邮件已经发送，请稍后查看邮箱！")}));
    // The test send does not need the mail box ticked, and the recipients are not stored then.
    QVERIFY(!IniFile(apphome::sysSetupIni()).valueExists(backup::kSection, QStringLiteral("AdvEdit8")));

    QTRY_COMPARE_WITH_TIMEOUT(server.messages().size(), 1, 30000);
    // The archive is a temporary product of the mailing and goes away after it. The wait allows
    // for its removal coming later than the server's copy.
    QTRY_COMPARE_WITH_TIMEOUT(archivesIn(out.path()), QStringList(), 10000);
    // Gives late events, such as a failure message, time to arrive before the messages are counted
    // at the end.
    QTest::qWait(100);
    qInstallMessageHandler(previous);

    const QStringList backups = backupsIn(out.path());
    QCOMPARE(backups.size(), 1); // the backup itself stays
    const QJsonObject m = server.messages().first();
    QCOMPARE(m.value(QStringLiteral("mechanism")).toString(), QStringLiteral("LOGIN"));
    QCOMPARE(m.value(QStringLiteral("login")).toString(), QStringLiteral("backup@shop.example"));
    QCOMPARE(m.value(QStringLiteral("sender")).toString(), QStringLiteral("backup@shop.example"));
    QCOMPARE(m.value(QStringLiteral("recipients")).toVariant().toStringList(),
             (QStringList{QStringLiteral("boss@shop.example"), QStringLiteral("acct@shop.example")}));
    QCOMPARE(m.value(QStringLiteral("subject")).toString(), QStringLiteral("Korvel软件管理软件数据备份"));
    QVERIFY(!m.value(QStringLiteral("date")).toString().isEmpty());
    QCOMPARE(m.value(QStringLiteral("body")).toString().trimmed(), QStringLiteral("数据备份文件在附件中，请及时下载！"));
    // The archive's name is the backup's full name plus the extension, as in
    // 2024_3_5_9_7.Dat.zipx.
    QCOMPARE(m.value(QStringLiteral("attachment")).toString(), backups.first() + QStringLiteral(".zipx"));

    // The attachment is the archive of the backup file.
    QFile bak(out.filePath(backups.first()));
    QVERIFY(bak.open(QIODevice::ReadOnly));
    const QByteArray plain = bak.readAll();
    const QByteArray archive = server.attachment(1);
    std::string inflated;
    // Both sides are cast to int because QCOMPARE needs two values of one type, and it can then
    // print them.
    QCOMPARE(int(zipx::readArchive(reinterpret_cast<const unsigned char*>(archive.constData()), std::size_t(archive.size()), &inflated)),
             int(zipx::Status::Ok));
    QVERIFY(QByteArray(inflated.data(), qsizetype(inflated.size())) == plain);

    QCOMPARE(s.messages.texts().size(), 2); // no failure reported
    for (const QString& line : g_logged)
        QVERIFY2(!line.contains(QStringLiteral("s3cret")), qPrintable(line));
}

void TestBackupMail::wrongPasswordIsReported()
{
    testing::OpenSet s;
    SmtpServer server(QStringLiteral("right"));
    QVERIFY2(server.port > 0, "the SMTP server (python3-aiosmtpd) did not start");
    useAccount(server.port, QStringLiteral("wrong"));
    QTemporaryDir out;

    TF_Bf f;
    f.AdvEdit2->setText(out.path());
    f.AdvEdit8->setText(QStringLiteral("boss@shop.example"));
    f.SpeedButton2->click();
    QCOMPARE(s.messages.last(), QStringLiteral("邮件已经发送，请稍后查看邮箱！"));
    // The failure comes after the optimistic message and replaces it as the last one. QTRY runs
    // the event loop, which the report needs to get through.
    QTRY_VERIFY_WITH_TIMEOUT(s.messages.last().startsWith(QStringLiteral("邮件发送失败：")), 30000);
    QVERIFY(!s.messages.last().contains(QStringLiteral("wrong")));
    // The server's own log proves that the login was tried and refused, so the failure was not a
    // lost connection.
    QVERIFY2(server.authLog().contains(QStringLiteral("LOGIN backup@shop.example refused")), qPrintable(server.authLog()));
    QCOMPARE(server.messages().size(), 0);
    // No waiting here: by the time the failure is shown the archive must already be gone, while
    // the backup itself stays.
    QCOMPARE(archivesIn(out.path()), QStringList());
    QCOMPARE(backupsIn(out.path()).size(), 1);
}

// Fires the timer slot by hand three times, with a wrong account, with none and with a good one.
// The log counts add up over the three runs.
void TestBackupMail::timedMailing()
{
    testing::OpenSet s;
    SmtpServer server(QStringLiteral("right"));
    QVERIFY2(server.port > 0, "the SMTP server (python3-aiosmtpd) did not start");
    QTemporaryDir out;
    IniFile ini(apphome::sysSetupIni());
    // The timed run has no form to ask, so its folder, the mail switch and the recipients come
    // from these settings.
    ini.writeString(backup::kSection, QStringLiteral("AdvEdit2"), out.path());
    ini.writeBool(backup::kSection, QStringLiteral("CheckBox3"), true);
    ini.writeString(backup::kSection, QStringLiteral("AdvEdit8"), QStringLiteral("boss@shop.example"));
    TimedBackup timed;
    // Connected before the first run, since a spy does not see signals sent earlier. Each result
    // is removed with takeFirst, so the next size counts the next run alone.
    QSignalSpy mailed(&timed, &TimedBackup::mailFinished);

    // A refused login: a log line, never a silent success.
    useAccount(server.port, QStringLiteral("wrong"));
    timed.Timer1Timer();
    QVERIFY(mailed.wait(30000));
    QCOMPARE(mailed.takeFirst().at(0).toBool(), false);
    QCOMPARE(logLinesLike(s.db(), QStringLiteral("自动备份邮件发送失败：%")), 1);
    QCOMPARE(server.messages().size(), 0);
    QTRY_COMPARE(archivesIn(out.path()), QStringList());

    // No mail account at all: the same, at once.
    IniFile(apphome::sysSetupIni()).eraseSection(mail::kSection);
    timed.Timer1Timer();
    // There is no wait before this check: without an account the signal is sent from inside
    // Timer1Timer.
    QCOMPARE(mailed.size(), 1);
    QCOMPARE(mailed.takeFirst().at(0).toBool(), false);
    QCOMPARE(logLinesLike(s.db(), QStringLiteral("自动备份邮件发送失败：%")), 2);

    // The right password: the mail arrives and no line is written.
    useAccount(server.port, QStringLiteral("right"));
    timed.Timer1Timer();
    QVERIFY(mailed.wait(30000));
    QCOMPARE(mailed.takeFirst().at(0).toBool(), true);
    QCOMPARE(server.messages().size(), 1);
    // The shorter pattern also matches other lines about the automatic backup. Still two, both
    // from the failed runs, means that the success wrote nothing.
    QCOMPARE(logLinesLike(s.db(), QStringLiteral("自动备份%")), 2);
    QTRY_COMPARE(archivesIn(out.path()), QStringList());
    QVERIFY(s.messages.texts().isEmpty()); // nothing is shown to the operator
}

QTEST_MAIN(TestBackupMail)
#include "tst_backup_mail.moc"
