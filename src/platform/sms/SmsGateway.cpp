#include "platform/sms/SmsGateway.h"

#include <QMutex>
#include <QStringEncoder>

namespace sms {

QString sendResultText(int code)
{
    switch (code) {
    case kOk: return QStringLiteral("发送完成！");
    case kDataCheckError: return QStringLiteral("数据校验错误！");
    case kNoBalance: return QStringLiteral("余额不足！");
    case kContentInvalid: return QStringLiteral("短信内容无效！");
    case kNumbersRefused: return QStringLiteral("部分号码或全部号码群发被拒绝！");
    case kSendNotLoggedIn: return QStringLiteral("用户未登录，请先登录！");
    case kBadFormat: return QStringLiteral("发送格式不正确！");
    case kEmptyNumbersOrText: return QStringLiteral("号码为空或发送内容为空！");
    case kNetworkError: return QStringLiteral("网络错误，或调用组件错误！");
    default: return {};
    }
}

// A code without a text of its own is shown by number, so the user gets a message in any case.
QString sendResultLine(int code)
{
    const QString text = sendResultText(code);
    return text.isEmpty() ? QStringLiteral("发送失败，返回代码：%1").arg(code) : text;
}

// Counts bytes, not characters: GBK takes two for a Chinese character and one for an ASCII letter,
// so "短信ab" is 2+2+1+1 = 6.
int gbkLength(const QString& text)
{
    QStringEncoder enc("GBK");
    const QByteArray bytes = enc.encode(text);
    return int(bytes.size());
}

namespace {

// Until the HTTP gateway is linked in: every call is a network failure.
class OfflineGateway final : public SmsGateway {
public:
    int SkInit(const QString&, const QString&, const QString&) override { return kNetworkError; }
    int SkQueryAccu(int& balance) override { balance = 0; return kNetworkError; }
    int SkCheckContent(const QString&, QString& complaint) override { complaint.clear(); return kNetworkError; }
    int SkMultiSend(const QString&, const QString&, QString& failed) override { failed.clear(); return kNetworkError; }
    int SkModifyPwd(const QString&) override { return kNetworkError; }
};

QMutex g_mutex;
std::shared_ptr<SmsGateway> g_gateway;

} // namespace

std::shared_ptr<SmsGateway> gateway()
{
    QMutexLocker lock(&g_mutex);
    // Storing a null gateway therefore brings the offline one back at the next call.
    if (!g_gateway)
        g_gateway = std::make_shared<OfflineGateway>();
    return g_gateway;
}

void setGateway(std::shared_ptr<SmsGateway> g)
{
    QMutexLocker lock(&g_mutex);
    // Callers that already hold the former gateway keep it alive until they let go.
    g_gateway = std::move(g);
}

} // namespace sms
