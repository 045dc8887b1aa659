/*
 * Mails a backup file over SMTP with libcurl, on a thread of its own. startMailedBackup() checks
 * the stored account on the caller's thread, copies the data into a TEmail and starts it; run()
 * compresses the file, lets send() do the blocking transfer, removes the archive and emits
 * mailDone. Errors travel as texts, an empty one meaning success. The thread object is deleted
 * once it has finished, so the caller gets no pointer to it.
 */
#include "core/backup/Mail.h"

#include "core/backup/Archive.h"
#include "core/backup/SecretBox.h"
#include "platform/AppHome.h"
#include "platform/IniFile.h"
#include "platform/LazyCurl.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <QUuid>

#include <mutex>
#include <sodium.h>

namespace mail {

namespace {

void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { lazycurl::global_init(CURL_GLOBAL_DEFAULT); });
}

// An address goes into SMTP commands and a header: nothing that could end a line or a path.
bool plausibleAddress(const QString& a)
{
    // Wants exactly one @ with at least one character on both sides and none of the listed
    // separators; a display name followed by the address in angle brackets is refused.
    static const QRegularExpression re(QStringLiteral(R"(^[^\s<>()\[\],;:"\\@]+@[^\s<>()\[\],;:"\\@]+$)"));
    return re.match(a).hasMatch();
}

// Mail headers are ASCII, so the text goes in as a base64 word: "备份" becomes
// "=?UTF-8?B?5aSH5Lu9?=".
QByteArray encodedWord(const QString& text) { return "=?UTF-8?B?" + text.toUtf8().toBase64() + "?="; }

// Frees the curl objects on each early return of send(). The lists must live until easy_perform()
// has ended, as curl keeps pointers to them and no copies.
struct Curl {
    CURL* h = lazycurl::easy_init();
    curl_slist* rcpt = nullptr;
    curl_slist* headers = nullptr;
    curl_mime* mime = nullptr;
    ~Curl()
    {
        if (mime)
            lazycurl::mime_free(mime);
        lazycurl::slist_free_all(rcpt);
        lazycurl::slist_free_all(headers);
        if (h)
            lazycurl::easy_cleanup(h);
    }
};

} // namespace

Account loadAccount()
{
    const IniFile ini(apphome::sysSetupIni());
    Account a;
    a.host = ini.readString(kSection, QStringLiteral("Host")).trimmed();
    a.port = ini.readInt(kSection, QStringLiteral("Port"), 25);
    a.user = ini.readString(kSection, QStringLiteral("User")).trimmed();
    // Stored in protected form by saveAccount(). It is not trimmed as host and user are, since
    // spaces may belong to a password.
    a.password = secret::reveal(ini.readString(kSection, QStringLiteral("Password")));
    return a;
}

void saveAccount(const Account& account)
{
    IniFile ini(apphome::sysSetupIni());
    ini.writeString(kSection, QStringLiteral("Host"), account.host);
    ini.writeInt(kSection, QStringLiteral("Port"), account.port);
    ini.writeString(kSection, QStringLiteral("User"), account.user);
    ini.writeString(kSection, QStringLiteral("Password"), secret::protect(account.password));
}

QStringList splitRecipients(const QString& text)
{
    QStringList out;
    // Splits at ASCII and full-width commas and semicolons and drops empty pieces: "a; b；，c" gives
    // a, b and c, while ";;" gives an empty list, which startMailedBackup() reports.
    for (const QString& part : text.split(QRegularExpression(QStringLiteral("[;,；，]")))) {
        const QString a = part.trimmed();
        if (!a.isEmpty())
            out << a;
    }
    return out;
}

QString send(const Account& account, const QStringList& recipients, const QString& attachment)
{
    if (account.host.isEmpty() || account.user.isEmpty())
        return QStringLiteral("没有设置发送备份的邮箱账户。");
    if (account.port <= 0 || account.port > 65535)
        return QStringLiteral("邮箱账户的端口无效：%1").arg(account.port);
    if (!plausibleAddress(account.user))
        return QStringLiteral("发件邮箱地址无效：") + account.user;
    if (recipients.isEmpty())
        return QStringLiteral("没有接收邮箱地址。");
    for (const QString& r : recipients)
        if (!plausibleAddress(r))
            return QStringLiteral("接收邮箱地址无效：") + r;
    // Built from parts in strict mode, so that a host text with a slash or a space is refused and
    // cannot turn into a path.
    QUrl url;
    url.setScheme(QStringLiteral("smtp"));
    url.setHost(account.host, QUrl::StrictMode);
    url.setPort(account.port);
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("邮件服务器地址无效：") + account.host;

    globalInit();
    Curl c;
    if (!c.h)
        return QStringLiteral("无法初始化邮件发送。");
    char errbuf[CURL_ERROR_SIZE] = {};
    const QByteArray urlText = url.toEncoded();
    const QByteArray user = account.user.toUtf8();
    QByteArray password = account.password.toUtf8();
    const QByteArray from = "<" + user + ">";
    const QByteArray file = QFile::encodeName(attachment);
    const QByteArray body = kBody.toUtf8();

    QByteArrayList to;
    for (const QString& r : recipients) {
        const QByteArray addr = r.toUtf8();
        c.rcpt = lazycurl::slist_append(c.rcpt, ("<" + addr + ">").constData());
        to << addr;
    }
    const QByteArray host = QUrl(QStringLiteral("smtp://") + account.user.section(u'@', 1)).host().toUtf8();
    const QList<QByteArray> headers = {
        "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1(),
        "From: " + from,
        "To: " + to.join(", "),
        "Subject: " + encodedWord(kSubject),
        "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + "@" + (host.isEmpty() ? QByteArray("localhost") : host) + ">",
    };
    for (const QByteArray& h : headers)
        c.headers = lazycurl::slist_append(c.headers, h.constData());

    c.mime = lazycurl::mime_init(c.h);
    curl_mimepart* text = lazycurl::mime_addpart(c.mime);
    lazycurl::mime_data(text, body.constData(), size_t(body.size()));
    lazycurl::mime_type(text, "text/plain; charset=UTF-8");
    lazycurl::mime_encoder(text, "base64");
    curl_mimepart* part = lazycurl::mime_addpart(c.mime);
    // curl reads the file during easy_perform(), so the attachment must stay in place until send()
    // returns.
    if (lazycurl::mime_filedata(part, file.constData()) != CURLE_OK)
        return QStringLiteral("无法读取附件：") + attachment;
    lazycurl::mime_type(part, "application/octet-stream");
    lazycurl::mime_encoder(part, "base64");

    lazycurl::easy_setopt(c.h, CURLOPT_ERRORBUFFER, errbuf);
    // Timeouts must not use signals here, as the transfer runs on a worker thread.
    lazycurl::easy_setopt(c.h, CURLOPT_NOSIGNAL, 1L);
    lazycurl::easy_setopt(c.h, CURLOPT_URL, urlText.constData());
    lazycurl::easy_setopt(c.h, CURLOPT_PROTOCOLS_STR, "smtp");
    lazycurl::easy_setopt(c.h, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    lazycurl::easy_setopt(c.h, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    lazycurl::easy_setopt(c.h, CURLOPT_USERNAME, user.constData());
    lazycurl::easy_setopt(c.h, CURLOPT_PASSWORD, password.constData());
    lazycurl::easy_setopt(c.h, CURLOPT_MAIL_FROM, from.constData());
    lazycurl::easy_setopt(c.h, CURLOPT_MAIL_RCPT, c.rcpt);
    lazycurl::easy_setopt(c.h, CURLOPT_HTTPHEADER, c.headers);
    lazycurl::easy_setopt(c.h, CURLOPT_MIMEPOST, c.mime);
    lazycurl::easy_setopt(c.h, CURLOPT_CONNECTTIMEOUT, 30L);
    // Less than 1 byte per second over 120 seconds aborts the transfer. No limit is set on the
    // total time, so a large backup may take as long as data keeps moving.
    lazycurl::easy_setopt(c.h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    lazycurl::easy_setopt(c.h, CURLOPT_LOW_SPEED_TIME, 120L);
    const CURLcode rc = lazycurl::easy_perform(c.h);
    // Wipes the UTF-8 copy made for curl; sodium_memzero() is a call the compiler will not drop.
    sodium_memzero(password.data(), size_t(password.size()));
    if (rc == CURLE_OK)
        return {};
    QString why = QString::fromUtf8(errbuf).trimmed();
    if (why.isEmpty())
        why = QString::fromUtf8(lazycurl::easy_strerror(rc));
    if (rc == CURLE_LOGIN_DENIED)
        return QStringLiteral("邮箱账户登录失败（") + why + QStringLiteral("）");
    return why;
}

QString startMailedBackup(const QString& recipients, const QString& file, QObject* context, Report report)
{
    Account account;
    try {
        account = loadAccount();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    if (account.host.isEmpty() || account.user.isEmpty())
        return QStringLiteral("没有设置发送备份的邮箱账户。");
    if (splitRecipients(recipients).isEmpty())
        return QStringLiteral("没有接收邮箱地址。");
    // Runs curl's global setup on the caller's thread before the worker exists; send() then finds
    // it done.
    globalInit();
    auto* t = new TEmail;
    // run() reads these fields without a lock, so they must be complete before start().
    t->Host = account.host;
    t->Port = account.port;
    t->User = account.user;
    t->Password = account.password;
    t->Recipients = recipients;
    t->FileName = file;
    // The queued connection runs the report in the thread of context, and it lapses if context is
    // destroyed first.
    if (report)
        QObject::connect(t, &TEmail::mailDone, context ? context : t, std::move(report), Qt::QueuedConnection);
    QObject::connect(t, &QThread::finished, t, &QObject::deleteLater);
    t->start();
    return {};
}

} // namespace mail

TEmail::TEmail(QObject* parent) : QThread(parent) {}

void TEmail::run()
{
    const QString attachment = CompressFile(FileName);
    mail::Account account;
    account.host = Host;
    account.port = Port;
    account.user = User;
    account.password = Password;
    const QString error = mail::send(account, mail::splitRecipients(Recipients), attachment);
    // When CompressFile() gives back FileName itself, that is the backup and has to stay; a
    // separate archive is removed once send() is done with it.
    if (attachment != FileName)
        QFile::remove(attachment);
    Q_EMIT mailDone(error.isEmpty(), error);
}
