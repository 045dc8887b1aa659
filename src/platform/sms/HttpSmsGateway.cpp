/*
 * Turns each gateway call into one JSON POST and its answer into a result code. SkInit() tries the
 * servers in order and stores the one that accepted the login together with its token; the other
 * calls copy that session, send the token to the same server and pass back the code it answers.
 * The mutex guards only the stored session and is not held during a request, so a slow server does
 * not block loggedInServer(). A request without a usable answer becomes kNetworkError.
 */
#include "platform/sms/HttpSmsGateway.h"

#include "platform/LazyCurl.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <mutex>
#include <optional>

namespace sms {

namespace {

// Requests may come from several threads, and libcurl's global setup has to be complete before the
// first handle is made; call_once makes the other callers wait for it.
void initCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { lazycurl::global_init(CURL_GLOBAL_DEFAULT); });
}

struct Sink {
    QByteArray data;
    qint64 limit = 0;
};

size_t write(char* ptr, size_t size, size_t n, void* user)
{
    auto* sink = static_cast<Sink*>(user);
    const size_t bytes = size * n;
    // An answer of exactly limit bytes still passes. With the default limit of 1048576 and 1048000
    // bytes held, a block of 1000 would make 1049000, so it is refused; libcurl then reports a
    // write error and post() returns nothing.
    if (sink->data.size() + qint64(bytes) > sink->limit)
        return 0; // aborts the transfer
    sink->data.append(ptr, qsizetype(bytes));
    return bytes;
}

// POSTs body as JSON to <server>/sms/<call> (server "https://host:port" or "http://host:port");
// the answer's JSON object, or nothing when the server cannot be reached, does not prove who it
// is (https: libcurl verifies the certificate and the host name), does not answer in time, or
// answers anything but 200 with a JSON object holding an integer "code".
std::optional<QJsonObject> post(const HttpSmsGateway::Options& o, const QString& server, const char* call,
                                const QJsonObject& body)
{
    initCurl();
    CURL* h = lazycurl::easy_init();
    if (!h)
        return std::nullopt;
    curl_slist* headers = nullptr;
    headers = lazycurl::slist_append(headers, "Content-Type: application/json");
    // A header with no value removes it: libcurl would otherwise announce larger bodies with
    // "Expect: 100-continue" and wait for an interim answer before sending them.
    headers = lazycurl::slist_append(headers, "Expect:");
    const QByteArray url = server.toLatin1() + QByteArrayLiteral("/sms/") + call;
    const bool tls = url.startsWith("https://");
    // libcurl keeps only the pointer given as CURLOPT_POSTFIELDS, so payload has to outlive
    // easy_perform().
    const QByteArray payload = QJsonDocument(body).toJson(QJsonDocument::Compact);
    Sink sink;
    sink.limit = o.maxResponseBytes;
    lazycurl::easy_setopt(h, CURLOPT_URL, url.constData());
    // Only the scheme written: an https server is never reached in clear.
    lazycurl::easy_setopt(h, CURLOPT_PROTOCOLS_STR, tls ? "https" : "http");
    lazycurl::easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    lazycurl::easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (tls && !o.caFile.isEmpty())
        lazycurl::easy_setopt(h, CURLOPT_CAINFO, QFile::encodeName(o.caFile).constData());
    lazycurl::easy_setopt(h, CURLOPT_PROXY, ""); // the gateway is reached directly
    // Keeps libcurl from using signals for its timeouts, which is needed when requests run on
    // worker threads.
    lazycurl::easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    lazycurl::easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, long(o.connectTimeoutMs));
    lazycurl::easy_setopt(h, CURLOPT_TIMEOUT_MS, long(o.timeoutMs));
    lazycurl::easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    lazycurl::easy_setopt(h, CURLOPT_POSTFIELDS, payload.constData());
    lazycurl::easy_setopt(h, CURLOPT_POSTFIELDSIZE, long(payload.size()));
    lazycurl::easy_setopt(h, CURLOPT_WRITEFUNCTION, &write);
    lazycurl::easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    const CURLcode rc = lazycurl::easy_perform(h);
    long status = 0;
    lazycurl::easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    // The handle refers to this list without owning it, so it can be freed only after the
    // transfer.
    lazycurl::slist_free_all(headers);
    lazycurl::easy_cleanup(h);
    if (rc != CURLE_OK || status != 200)
        return std::nullopt;
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(sink.data, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonValue code = doc.object().value(QLatin1String("code"));
    // toInt() gives 0 for a number that is not whole or does not fit an int, so 5.5 and 3000000000
    // both differ from their double and are refused, while 5.0 passes as 5.
    if (!code.isDouble() || code.toDouble() != double(code.toInt()))
        return std::nullopt;
    return doc.object();
}

// Needs no check of its own, because post() lets through only objects with an integer "code".
int codeOf(const QJsonObject& o) { return o.value(QLatin1String("code")).toInt(); }

} // namespace

QStringList parseServers(const QString& list)
{
    static const QRegularExpression entry(
        QStringLiteral("^(?:(https?)://)?([A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?):([0-9]{1,5})$"),
        QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (const QString& part : list.split(QLatin1Char(';'))) {
        const QString s = part.trimmed();
        const auto m = entry.match(s);
        if (!m.hasMatch())
            continue;
        const int port = m.captured(3).toInt();
        // The pattern admits up to five digits, so 0 and 99999 get this far and are dropped here.
        if (port < 1 || port > 65535)
            continue;
        // The scheme is lower-cased because hasPlainServer() and post() compare it by case. The
        // port is written back from its number, so "0443" comes out as "443".
        const QString scheme = m.captured(1).isEmpty() ? QStringLiteral("https") : m.captured(1).toLower();
        out << scheme + QStringLiteral("://") + m.captured(2) + QLatin1Char(':') + QString::number(port);
    }
    return out;
}

bool hasPlainServer(const QString& list)
{
    const QStringList servers = parseServers(list);
    return std::any_of(servers.begin(), servers.end(), [](const QString& s) { return s.startsWith(QLatin1String("http://")); });
}

HttpSmsGateway::HttpSmsGateway() : HttpSmsGateway(Options{}) {}

HttpSmsGateway::HttpSmsGateway(Options options) : m_options(options) {}

// Hands out a copy, so a call works with one matching server and token even if a login replaces
// them meanwhile.
HttpSmsGateway::Session HttpSmsGateway::session() const
{
    QMutexLocker lock(&m_mutex);
    return m_session;
}

QString HttpSmsGateway::loggedInServer() const { return session().server; }

int HttpSmsGateway::SkInit(const QString& servers, const QString& user, const QString& password)
{
    {
        // The old session goes before the first request, so a failed login leaves the gateway
        // logged out, not on the previous server.
        QMutexLocker lock(&m_mutex);
        m_session = {};
    }
    const QJsonObject body{{QStringLiteral("user"), user}, {QStringLiteral("password"), password}};
    for (const QString& server : parseServers(servers)) {
        const auto answer = post(m_options, server, "login", body);
        if (!answer)
            continue; // the next server
        const int code = codeOf(*answer);
        if (code == kOk) {
            QMutexLocker lock(&m_mutex);
            m_session = {server, answer->value(QLatin1String("session")).toString()};
        }
        // The first server that answers decides, even with a refusal: a wrong password is not
        // tried on the next one.
        return code;
    }
    // Also reached when the list holds no valid server. The flag makes later calls report
    // kNetworkError instead of a missing login.
    QMutexLocker lock(&m_mutex);
    m_session.unreachable = true;
    return kNetworkError;
}

int HttpSmsGateway::SkQueryAccu(int& balance)
{
    balance = 0;
    const Session s = session();
    if (s.server.isEmpty())
        return s.unreachable ? kNetworkError : kNotLoggedIn;
    const auto answer = post(m_options, s.server, "balance", {{QStringLiteral("session"), s.token}});
    if (!answer)
        return kNetworkError;
    // The balance stays 0 unless the server answers kOk, so callers tell an empty account from a
    // failure by the code.
    if (codeOf(*answer) == kOk)
        balance = answer->value(QLatin1String("balance")).toInt();
    return codeOf(*answer);
}

int HttpSmsGateway::SkCheckContent(const QString& text, QString& complaint)
{
    complaint.clear();
    const Session s = session();
    if (s.server.isEmpty() && s.unreachable) {
        complaint = sendResultText(kNetworkError);
        return kNetworkError;
    }
    if (s.server.isEmpty())
        return kNotLoggedIn;
    const auto answer = post(m_options, s.server, "check", {{QStringLiteral("session"), s.token}, {QStringLiteral("text"), text}});
    if (!answer) {
        // Never an empty complaint: callers take an empty one for an accepted text.
        complaint = sendResultText(kNetworkError);
        return kNetworkError;
    }
    const int code = codeOf(*answer);
    if (code != kOk && code != kNotLoggedIn) {
        complaint = answer->value(QLatin1String("complaint")).toString();
        // A refusal without a reason still gets a text, and sendResultLine() has one even for
        // codes it does not know.
        if (complaint.isEmpty())
            complaint = sendResultLine(code);
    }
    return code;
}

int HttpSmsGateway::SkMultiSend(const QString& numbers, const QString& text, QString& failed)
{
    failed.clear();
    const Session s = session();
    // Sending has its own code for a missing login, the one sendResultText() has a message for.
    if (s.server.isEmpty())
        return s.unreachable ? kNetworkError : kSendNotLoggedIn;
    QJsonArray list;
    // Numbers come one per line, with any mix of line ends: "138\r\n\r\n 139 " becomes the list
    // "138", "139".
    for (const QString& line : numbers.split(QRegularExpression(QStringLiteral("[\r\n]+"))))
        if (!line.trimmed().isEmpty())
            list.append(line.trimmed());
    const auto answer = post(m_options, s.server, "send",
                             {{QStringLiteral("session"), s.token}, {QStringLiteral("numbers"), list}, {QStringLiteral("text"), text}});
    if (!answer)
        return kNetworkError;
    // Filled whatever the code is, so a partly refused send names its numbers, as "138,139"; an
    // answer without the array leaves it empty.
    QStringList out;
    for (const QJsonValue& v : answer->value(QLatin1String("failed")).toArray())
        out << v.toString();
    failed = out.join(QLatin1Char(','));
    return codeOf(*answer);
}

// The stored session is left as it is, so later calls go on with the same token.
int HttpSmsGateway::SkModifyPwd(const QString& newPassword)
{
    const Session s = session();
    if (s.server.isEmpty())
        return s.unreachable ? kNetworkError : kNotLoggedIn;
    const auto answer = post(m_options, s.server, "password",
                             {{QStringLiteral("session"), s.token}, {QStringLiteral("password"), newPassword}});
    return answer ? codeOf(*answer) : kNetworkError;
}

} // namespace sms
