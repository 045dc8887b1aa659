/*
 * Builds and runs the SQL behind the SMS window and checks the numbers and texts meant for
 * sending. The account functions read and update SMS_SYS, while the log and customer lists are
 * first built as a statement with bound values, which a thin wrapper then passes to
 * masterdata::fill together with the row sink. The text checks and the template filling touch no
 * database. No transaction is opened here, so a caller whose writes must stand or fall together
 * has to provide one.
 */
#include "customers/SmsService.h"

#include "masterdata/RegisterCommon.h"
#include "platform/Db.h"
#include "platform/DbColumn.h"

#include <QHash>

namespace customers {

namespace {

QString fmt(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

} // namespace

// The writers below put this name straight into their SQL, so it comes from a fixed list and not
// from input. A new template needs a case here, a place in the loop of readSmsAccount and larger
// arrays in SmsAccount.
QString switchColumn(SmsTemplate t)
{
    switch (t) {
    case SmsTemplate::Hysr:
        return QStringLiteral("hysr");
    case SmsTemplate::Hyjf:
        return QStringLiteral("hyjf");
    case SmsTemplate::Hyxf:
        return QStringLiteral("hyxf");
    case SmsTemplate::Dhjf:
        return QStringLiteral("dhjf");
    case SmsTemplate::Khxf:
        return QStringLiteral("khxf");
    }
    return {};
}

QString textColumn(SmsTemplate t) { return switchColumn(t) + QStringLiteral("_nr"); }

void writeSmsSwitch(const QSqlDatabase& db, SmsTemplate t, bool on)
{
    // A column name cannot be a bound value, so arg inserts it and just the switch value is bound.
    db::exec(db, QStringLiteral("update SMS_SYS set %1=:v0").arg(switchColumn(t)), {on ? 1 : 0});
}

void writeSmsText(const QSqlDatabase& db, SmsTemplate t, const QString& text)
{
    db::exec(db, QStringLiteral("update SMS_SYS set %1=:v0").arg(textColumn(t)), {text});
}

void writeSmsAutoLogin(const QSqlDatabase& db, bool on)
{
    db::exec(db, QStringLiteral("update SMS_SYS set Auto_dl=:v0"), {on ? 1 : 0});
}

std::optional<SmsAccount> readSmsAccount(const QSqlDatabase& db)
{
    QSqlQuery q = db::exec(db, QStringLiteral("select * from SMS_SYS"));
    // Without a row the updates in this file change nothing either, since none of them inserts
    // one.
    if (!q.next())
        return std::nullopt;
    SmsAccount a;
    a.user = q.value(QStringLiteral("SMS_Name")).toString();
    a.sealedPassword = q.value(QStringLiteral("SMS_Pass")).toString();
    a.net = q.value(QStringLiteral("Net")).toInt();
    a.autoLogin = q.value(QStringLiteral("Auto_dl")).toInt() != 0;
    // The enum value is the array index, Hysr 0 to Khxf 4, so the enumerators must count from 0
    // without gaps.
    for (SmsTemplate t : {SmsTemplate::Hysr, SmsTemplate::Hyjf, SmsTemplate::Hyxf, SmsTemplate::Dhjf, SmsTemplate::Khxf}) {
        a.on[size_t(t)] = q.value(switchColumn(t)).toInt() != 0;
        a.text[size_t(t)] = q.value(textColumn(t)).toString();
    }
    return a;
}

void writeSmsAccount(const QSqlDatabase& db, const QString& user, const QString& sealedPassword, int net)
{
    db::exec(db, QStringLiteral("update SMS_SYS set SMS_Name=:v0,SMS_Pass=:v1,Net=:v2"), {user, sealedPassword, net});
}

void writeSmsPassword(const QSqlDatabase& db, const QString& sealedPassword)
{
    db::exec(db, QStringLiteral("update SMS_SYS set SMS_Pass=:v0"), {sealedPassword});
}

void writeEventSmsOffered(const QSqlDatabase& db, bool offered)
{
    db::exec(db, QStringLiteral("update Sys_Setup set SMS_TX=:v0"), {offered ? 1 : 0});
}

QStringList customerTypeNames(const QSqlDatabase& db)
{
    return db::textColumn(db, QStringLiteral("select NoteName from Customer_Type"));
}

void addSmsRecord(const QSqlDatabase& db, const SmsRecord& r, const QDateTime& now)
{
    // The stamp runs from year down to second with a 24-hour "hh", so comparing it as text also
    // compares it by time; smsLogQuery relies on this format.
    db::exec(db,
             QStringLiteral("insert into SMS_Record(Date_Time,Tel,nr,M_Name,zt,U_Name,sl,bz) values(:v0,:v1,:v2,'',:v3,:v4,1,:v5)"),
             {now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), r.tel, r.text, r.result, r.operatorName, r.kind});
}

void clearSmsRecords(const QSqlDatabase& db)
{
    db::exec(db, QStringLiteral("delete from SMS_Record"));
}

SmsQuery smsLogQuery(const QDate& from, const QDate& to, const QString& text)
{
    SmsQuery q;
    q.sql = QStringLiteral("select * from SMS_Record where Date_Time>=:v0 and Date_Time<:v1");
    // "~" sorts after the space that follows the day in a stored stamp, so the whole last day is
    // included: "2024-05-31 23:59:59" is less than "2024-05-31~", while "2024-06-01 00:00:00" is
    // not.
    q.args = {fmt(from), fmt(to) + QLatin1Char('~')};
    const QString t = text.trimmed();
    if (!t.isEmpty()) {
        q.sql += QStringLiteral(" and (Tel like :v2 escape '\\' or nr like :v3 escape '\\')");
        const QString p = masterdata::containsPattern(t);
        q.args << p << p;
    }
    q.sql += QStringLiteral(" order by id desc");
    return q;
}

SmsQuery smsCustomerQuery(const QString& text, const QString& typeName, bool withPhone)
{
    SmsQuery q;
    // The left join keeps customers whose type has no match, with a null NoteName; they drop out
    // once a type name is asked for. A null C_Stop counts as active.
    q.sql = QStringLiteral(
        "select NoteName,C_ID,C_Name,C_NameShort,C_Type,C_Linkman,C_Tel,C_Address,C_ZT,C_Stop,C_Money,C_Birthday,C_BZ,"
        "CarNO,Customer_Qcje,PJ_zk,WX_zk,C_Personnel_Name from CustomerBasic left join Customer_Type on "
        "CustomerBasic.C_Type=Customer_Type.Child_Num where coalesce(C_Stop,0)=0");
    const QString t = text.trimmed();
    if (!t.isEmpty()) {
        q.sql += QStringLiteral(" and (C_ID like :v0 escape '\\' or C_Name like :v1 escape '\\' or C_NameShort like :v2 escape '\\'"
                                " or C_Tel like :v3 escape '\\' or CarNO like :v4 escape '\\')");
        const QString p = masterdata::containsPattern(t);
        q.args = {p, p, p, p, p};
    }
    if (!typeName.isEmpty()) {
        q.args << typeName;
        // The placeholder number follows from the values already bound: :v5 after a search text,
        // which takes :v0 to :v4, and :v0 without one. The value must therefore be appended before
        // the number is computed.
        q.sql += QStringLiteral(" and NoteName=:v%1").arg(q.args.size() - 1);
    }
    if (withPhone)
        q.sql += QStringLiteral(" and ifnull(C_Tel,'')<>''");
    return q;
}

QStringList mobileNumbers(const QStringList& phones)
{
    QStringList out;
    for (const QString& p : phones) {
        const QString t = p.trimmed();
        // Just the length and the first character are tested, and a number that occurs twice is
        // kept twice.
        if (t.size() == 11 && t.startsWith(QLatin1Char('1')))
            out << t;
    }
    return out;
}

int firstIllegalNumber(const QStringList& lines)
{
    for (int i = 0; i < lines.size(); ++i) {
        const QString t = lines[i].trimmed();
        if (t.isEmpty())
            continue;
        const bool lengthOk = t.size() == 11 || t.size() == 12;
        const bool startOk = t.startsWith(QLatin1Char('1')) || t.startsWith(QLatin1Char('0'));
        // The index counts the skipped empty lines too, so it fits the list as passed in: a legal
        // number, an empty line and "123" give 2.
        if (!lengthOk || !startOk)
            return i;
    }
    return -1;
}

QChar firstIllegalChar(const QString& text)
{
    for (const QChar c : QStringLiteral("#%&[]"))
        if (text.contains(c))
            return c;
    return {};
}

QString illegalCharMessage(QChar c)
{
    return QStringLiteral("短信内容中存在非法字符“%1”，请修改后再保存！").arg(c);
}

QString complaintWord(const QString& complaint)
{
    const int open = complaint.indexOf(QLatin1Char('('));
    const int close = complaint.indexOf(QLatin1Char(')'));
    // One test covers a missing ")" (close is -1), and a ")" standing before the "(". For "ab(cd)"
    // open is 2 and close is 5, so mid(3, 2) yields "cd".
    if (open < 0 || close <= open)
        return {};
    return complaint.mid(open + 1, close - open - 1);
}

// UCS-4 counts a character outside the basic plane once, where QString::size would count two.
// Surrounding blanks are free: " ab " leaves 58.
int charsLeft(const QString& text) { return 60 - int(text.trimmed().toUcs4().size()); }

QString charsLeftText(const QString& text) { return QStringLiteral("您还可以输入%1个字").arg(charsLeft(text)); }

QString fillEventTemplate(const QString& templ, const EventSms& v, const QDateTime& now)
{
    QString s = templ;
    s.replace(QStringLiteral("<客户名称>"), v.customerName.trimmed());
    s.replace(QStringLiteral("<消费金额>"), v.receivable.toString(2));
    // Both the consumption and the receivable placeholder take the receivable amount.
    s.replace(QStringLiteral("<应收金额>"), v.receivable.toString(2));
    s.replace(QStringLiteral("<实收金额>"), v.received.toString(2));
    s.replace(QStringLiteral("<优惠金额>"), v.discount.toString(2));
    s.replace(QStringLiteral("<欠款金额>"), v.debt.toString(2));
    s.replace(QStringLiteral("<车牌号码>"), v.plate);
    s.replace(QStringLiteral("<本次积分>"), QStringLiteral("0"));
    s.replace(QStringLiteral("<当前日期>"), now.toString(QStringLiteral("yyyy-MM-dd")));
    s.replace(QStringLiteral("<当前时间>"), now.toString(QStringLiteral("HH:mm:ss")));
    return s;
}

void smsLog(db::RowSink& into, const QSqlDatabase& db, const QDate& from, const QDate& to, const QString& text)
{
    masterdata::fill(into, db, smsLogQuery(from, to, text));
}

void smsCustomers(db::RowSink& into, const QSqlDatabase& db, const QString& text, const QString& typeName, bool withPhone)
{
    masterdata::fill(into, db, smsCustomerQuery(text, typeName, withPhone));
}

} // namespace customers
