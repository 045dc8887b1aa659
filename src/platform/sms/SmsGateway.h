#pragma once
// The SMS gateway: the five calls of the gateway client, their result codes, the message text of a
// send result, GBK byte lengths, and the process-wide current gateway.
//
// Order of use: SkInit first in each run (the auto-login thread or the SMS window's login); every
// other call relies on that login. Each call blocks until the gateway answers or its timeout runs
// out, so windows call it off the GUI thread. A gateway is safe to call from two threads at once
// (the auto-login thread may log in while the window logs in again).
#include <QString>
#include <memory>

namespace sms {

// Result codes the callers test.
inline constexpr int kOk = 0;
inline constexpr int kNoSuchUser = 7010;     // SkInit
inline constexpr int kWrongPassword = 7011;  // SkInit
inline constexpr int kNotLoggedIn = 10054;   // SkQueryAccu, SkCheckContent, SkModifyPwd
// SkMultiSend
inline constexpr int kDataCheckError = 7001;
inline constexpr int kNoBalance = 7020;
inline constexpr int kContentInvalid = 7035;
inline constexpr int kNumbersRefused = 7061;
inline constexpr int kSendNotLoggedIn = -10054;
inline constexpr int kBadFormat = -3;
inline constexpr int kEmptyNumbersOrText = -2;
inline constexpr int kNetworkError = -1; // also what any call gives when no server answers

class SmsGateway {
public:
    virtual ~SmsGateway() = default;

    // servers: "address:port;address:port;..." tried in order. 0, kNoSuchUser, kWrongPassword,
    // or another code (kNetworkError when no server answered).
    virtual int SkInit(const QString& servers, const QString& user, const QString& password) = 0;
    // balance: tenths of a message (show balance / 10). 0, kNotLoggedIn, else a network failure.
    virtual int SkQueryAccu(int& balance) = 0;
    // 0 accepted, kNotLoggedIn; any other code sets complaint, naming the refused word between
    // "(" and ")".
    virtual int SkCheckContent(const QString& text, QString& complaint) = 0;
    // numbers: one per line (CR LF or LF). failed: the numbers that failed, as the gateway lists
    // them (empty when none). Codes: kOk and the send codes above.
    virtual int SkMultiSend(const QString& numbers, const QString& text, QString& failed) = 0;
    // 0 changed, kNotLoggedIn, else a failure.
    virtual int SkModifyPwd(const QString& newPassword) = 0;
};

// The result line of a send code ("发送完成！", "余额不足！", ...); empty for any other code.
QString sendResultText(int code);
// sendResultText, or for a code without a text "发送失败，返回代码：" + the code, so that an unknown
// result is never shown or logged blank.
QString sendResultLine(int code);

// Byte length of text in GBK (code page 936): a Chinese character counts 2, ASCII 1.
int gbkLength(const QString& text);

// The gateway of the process. The program sets it once at start (setGateway); tests replace it.
// Until one is set every call answers kNetworkError. Callers keep the returned pointer for the
// length of one operation.
std::shared_ptr<SmsGateway> gateway();
void setGateway(std::shared_ptr<SmsGateway> g);

} // namespace sms
