#pragma once
// What the SMS window and the event message keep and check: the one row of SMS_SYS, the log
// SMS_Record and its query, the customers offered for a mass send, the checks of numbers and
// texts, and the repair-finished text built from its template.
#include "masterdata/RegisterCommon.h"
#include "platform/QuickDates.h"
#include "platform/Money.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <array>
#include <optional>

namespace customers {

using SmsQuery = masterdata::SearchQuery; // a statement and its bound values

// The five event templates of SMS_SYS: switch column and text column.
enum class SmsTemplate { Hysr, Hyjf, Hyxf, Dhjf, Khxf };
QString switchColumn(SmsTemplate t);
QString textColumn(SmsTemplate t);

// Writes one column of the one SMS_SYS row (every row: the update has no condition).
void writeSmsSwitch(const QSqlDatabase& db, SmsTemplate t, bool on);
void writeSmsText(const QSqlDatabase& db, SmsTemplate t, const QString& text);
void writeSmsAutoLogin(const QSqlDatabase& db, bool on);

// The gateway account as stored: the password in its sealed form (the data module opens and
// seals it).
struct SmsAccount {
    QString user;
    QString sealedPassword;
    int net = 0;
    bool autoLogin = false;
    std::array<bool, 5> on{};       // by SmsTemplate
    std::array<QString, 5> text;
};
// The one SMS_SYS row; none when the table is empty.
std::optional<SmsAccount> readSmsAccount(const QSqlDatabase& db);
void writeSmsAccount(const QSqlDatabase& db, const QString& user, const QString& sealedPassword, int net);
void writeSmsPassword(const QSqlDatabase& db, const QString& sealedPassword);
// Sys_Setup.SMS_TX: whether the repair-finished message is offered after a posting.
void writeEventSmsOffered(const QSqlDatabase& db, bool offered);
// The customer type names, in stored order (the mass send's type filter).
QStringList customerTypeNames(const QSqlDatabase& db);

// One row of the SMS log; Date_Time is now, M_Name empty and sl 1.
struct SmsRecord {
    QString tel;
    QString text;
    QString result;
    QString operatorName;
    QString kind; // "测试短信", "自定义发送" or "客户消费"
};
void addSmsRecord(const QSqlDatabase& db, const SmsRecord& record, const QDateTime& now);
// Empties the SMS log.
void clearSmsRecords(const QSqlDatabase& db);

// The log between two days inclusive, newest first; a non-empty text must occur in Tel or nr.
SmsQuery smsLogQuery(const QDate& from, const QDate& to, const QString& text);
void smsLog(db::RowSink& into, const QSqlDatabase& db, const QDate& from, const QDate& to, const QString& text);
// The quick periods of the lists with a date range, "今天", "本周", "本月", "本年", "所有" and
// "昨天", as (from, to): the shared quick dates.
using LogRange = datetext::QuickRange;
inline QPair<QDate, QDate> logRange(LogRange range, const QDate& today) { return datetext::quickRange(range, today); }
// The period of a quick-period menu text; All for a text that is none of them.
inline LogRange logRangeNamed(const QString& caption) { return datetext::quickRangeOf(caption); }

// Active customers with their type name; a non-empty text must occur in the code, name, short
// name, phone or plates; a non-empty type name must be the customer's type; withPhone keeps
// those with a phone.
SmsQuery smsCustomerQuery(const QString& text, const QString& typeName, bool withPhone = false);
void smsCustomers(db::RowSink& into, const QSqlDatabase& db, const QString& text, const QString& typeName, bool withPhone);

// The phones of a customer list fit for a mass send: trimmed, beginning with "1", exactly 11
// characters; in list order.
QStringList mobileNumbers(const QStringList& phones);

// The index of the first illegal line of a number list (lines trimmed, empty ones skipped; legal:
// 11 or 12 characters beginning with "1" or "0"); -1 when all pass.
int firstIllegalNumber(const QStringList& lines);

// The first of "#", "%", "&", "[", "]" in text, in that order of testing; null when none.
QChar firstIllegalChar(const QString& text);

// "短信内容中存在非法字符“#”，请修改后再保存！" for c.
QString illegalCharMessage(QChar c);

// The word a gateway complaint names between its first "(" and first ")"; empty when there are
// no such parentheses.
QString complaintWord(const QString& complaint);

// Characters (not bytes) left of the 60 a message holds; negative when over.
int charsLeft(const QString& text);
// "您还可以输入" N "个字".
QString charsLeftText(const QString& text);

// The values of a repair posting that fill the repair-finished template.
struct EventSms {
    QString customerCode;
    QString customerName;
    QString phone;
    QString plate;
    money::Money receivable; // 合计费用
    money::Money received;   // 实收金额
    money::Money discount;   // 优惠金额
    money::Money debt;       // 欠款金额
};
// The template with each placeholder replaced wherever it occurs.
QString fillEventTemplate(const QString& templ, const EventSms& values, const QDateTime& now);

} // namespace customers
