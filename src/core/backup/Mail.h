#pragma once
// The mailed backup: the installation's mail account, one SMTP message per backup with the
// archive attached, sent by a thread of its own (libcurl: AUTH LOGIN, STARTTLS when the server
// offers it). Nothing here logs the account's password.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <functional>

namespace mail {

// SysSetup.ini, section "Mail": Host, Port (25), User (also the sender), Password (protected).
inline const QString kSection = QStringLiteral("Mail");

inline const QString kSubject = QStringLiteral("Korvel软件管理软件数据备份");
inline const QString kBody = QStringLiteral("数据备份文件在附件中，请及时下载！");

struct Account {
    QString host;
    int port = 25;
    QString user;
    QString password;
};

// Throws std::runtime_error when a protected password cannot be opened.
Account loadAccount();
// Stores the password in protected form. Throws std::runtime_error when it cannot be written.
void saveAccount(const Account& account);

// Addresses separated by ";" or ",", trimmed, empty ones dropped.
QStringList splitRecipients(const QString& text);

// One message with the subject, the body line and the file attached. Blocks; returns an empty
// text on success, else what went wrong (never the password).
QString send(const Account& account, const QStringList& recipients, const QString& attachment);

} // namespace mail

// The mail thread: compresses FileName, mails the archive (or the file itself when it cannot be
// compressed), deletes the archive and reports through mailDone, a signal that receivers on
// the UI thread get queued. Frees itself when it has finished.
class TEmail : public QThread {
    Q_OBJECT
public:
    explicit TEmail(QObject* parent = nullptr);

    QString Host;
    int Port = 25;
    QString User;
    QString Password;
    QString Recipients;
    QString FileName;

Q_SIGNALS:
    void mailDone(bool ok, const QString& error);

protected:
    void run() override;
};

namespace mail {

using Report = std::function<void(bool ok, const QString& error)>;

// Starts a TEmail for file with the installation's account and the recipients. report (when
// given) runs on context's thread once the mail is done. Returns an empty text when the thread
// was started, else why it was not (no account, no recipient, unreadable password).
QString startMailedBackup(const QString& recipients, const QString& file, QObject* context, Report report);

} // namespace mail
