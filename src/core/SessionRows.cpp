#include "core/SessionRows.h"

#include "core/DataModule.h"
#include "core/LoginState.h"
#include "core/RightSlots.h"
#include "platform/Db.h"

namespace login {

QList<OperatorRow> operators(const QSqlDatabase& db)
{
    QList<OperatorRow> out;
    QSqlQuery q = db::exec(db, QStringLiteral("select U_Name,U_Pass from Users order by rowid"));
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString()});
    return out;
}

void storePassword(const QSqlDatabase& db, const QString& userName, const QString& stored)
{
    db::exec(db, QStringLiteral("update Users set U_Pass=:v0 where U_Name=:v1"), {stored, userName});
}

void readOperator(const QSqlDatabase& db, const QString& userName, LoginState& ls)
{
    QSqlQuery q = db::exec(db, QStringLiteral("select * from Users where U_Name=:v0"), {userName});
    ls.UserRights.fill(QString());
    ls.UserId.clear();
    if (q.next()) {
        for (int slot = 1; slot <= 7; ++slot)
            ls.UserRights[size_t(slot - 1)] = q.value(QString::fromLatin1(rights::columnName(slot))).toString();
        const QString id = q.value(QStringLiteral("id")).toString();
        ls.UserId = id.size() > 2 ? id.right(2) : id;
    }
}

void clearSessionRows(const QSqlDatabase& db, const QString& userName)
{
    db::exec(db, QStringLiteral("delete from T_Table where U_Name=:v0"), {userName});
    db::exec(db, QStringLiteral("delete from T_Table1 where U_Name=:v0"), {userName});
    db::exec(db, QStringLiteral("delete from StockPD where PDZT=0 and coalesce(Personnel_Name,'')=:v0 and U_Name=:v1"), {QStringLiteral(""), userName});
    db::exec(db, QStringLiteral("delete from Often where zt=2 and id not in "
                                "(select id from Often where zt=2 order by id desc limit 20)"));
}

bool readSmsSettings(const QSqlDatabase& db, LoginState& ls)
{
    QSqlQuery sms = db::exec(db, QStringLiteral("select * from SMS_SYS "));
    const bool row = sms.next();
    const auto text = [&](const char* c) { return row ? sms.value(QString::fromLatin1(c)).toString() : QString(); };
    const auto flag = [&](const char* c) { return row && sms.value(QString::fromLatin1(c)).toInt() != 0; };
    ls.SmsUser = text("SMS_Name");
    ls.SmsPassword = TDM::openSmsPassword(text("SMS_Pass"));
    ls.SmsNet = row ? sms.value(QStringLiteral("Net")).toInt() : 0;
    ls.SmsHysr = flag("hysr");
    ls.SmsHyxf = flag("hyxf");
    ls.SmsHyjf = flag("hyjf");
    ls.SmsDhjf = flag("dhjf");
    ls.SmsKhxf = flag("khxf");
    ls.SmsHysrText = text("hysr_nr");
    ls.SmsHyjfText = text("hyjf_nr");
    ls.SmsHyxfText = text("hyxf_nr");
    ls.SmsDhjfText = text("dhjf_nr");
    ls.SmsKhxfText = text("khxf_nr");
    return flag("Auto_dl");
}

} // namespace login
