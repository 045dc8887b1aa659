/*
 * Carries operator data and SMS settings from the account set into the login state, and clears the
 * work rows of a session. The functions take the open database from the caller and keep no state
 * of their own. SettingsRow fetches its row once in the constructor and then answers each column
 * from that query, so readSmsSettings() needs no test for an empty table.
 */
#include "core/SessionRows.h"

#include "core/DataModule.h"
#include "core/LoginState.h"
#include "core/RightSlots.h"
#include "platform/Db.h"
#include "platform/DbColumn.h"

#include <tuple>

namespace login {

QList<OperatorRow> operators(const QSqlDatabase& db)
{
    QList<OperatorRow> out;
    QSqlQuery q = db::exec(db, QStringLiteral("select U_Name,U_Pass from Users order by rowid"));
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString()});
    return out;
}

QStringList operatorNames(const QSqlDatabase& db, OperatorOrder order)
{
    // Only these two fixed column names can enter the statement text, as a sort column cannot be
    // bound as a value.
    return db::textColumn(db, QStringLiteral("select U_Name from Users order by ")
                                  + (order == OperatorOrder::AsAdded ? QStringLiteral("rowid") : QStringLiteral("id")));
}

void storePassword(const QSqlDatabase& db, const QString& userName, const QString& stored)
{
    db::exec(db, QStringLiteral("update Users set U_Pass=:v0 where U_Name=:v1"), {stored, userName});
}

void readOperator(const QSqlDatabase& db, const QString& userName, LoginState& ls)
{
    QSqlQuery q = db::exec(db, QStringLiteral("select * from Users where U_Name=:v0"), {userName});
    // Cleared before the lookup, so an unknown name does not keep the rights or code of the
    // operator read before.
    ls.UserRights.fill(QString());
    ls.UserId.clear();
    if (q.next()) {
        // Slots count from 1 and the array from 0: slot 3 reads column U_Sale into UserRights[2].
        for (int slot = 1; slot <= 7; ++slot)
            ls.UserRights[size_t(slot - 1)] = q.value(QString::fromLatin1(rights::columnName(slot))).toString();
        const QString id = q.value(QStringLiteral("id")).toString();
        // Keeps the last two characters: id 00012 gives 12, while an id of one or two characters
        // stays whole.
        ls.UserId = id.size() > 2 ? id.right(2) : id;
    }
}

void clearSessionRows(const QSqlDatabase& db, const QString& userName)
{
    db::exec(db, QStringLiteral("delete from T_Table where U_Name=:v0"), {userName});
    db::exec(db, QStringLiteral("delete from T_Table1 where U_Name=:v0"), {userName});
    // coalesce treats a NULL name like an empty one, as a plain comparison with NULL would match
    // no row.
    db::exec(db, QStringLiteral("delete from StockPD where PDZT=0 and coalesce(Personnel_Name,'')=:v0 and U_Name=:v1"), {QStringLiteral(""), userName});
    // Newest means highest id: of 25 recent operations the five with the lowest ids go. This is
    // not limited to userName.
    db::exec(db, QStringLiteral("delete from Often where zt=2 and id not in "
                                "(select id from Often where zt=2 order by id desc limit 20)"));
}

// m_found is initialised by stepping m_query, which works because m_query is declared first in the
// class.
SettingsRow::SettingsRow(const QSqlDatabase& db, const QString& table)
    : m_query(db::exec(db, QStringLiteral("select * from ") + table)), m_found(m_query.next())
{
}

// Without a row the QVariant is invalid, which text() turns into an empty string and flag() into
// false.
QVariant SettingsRow::value(const char* column) const { return m_found ? m_query.value(QString::fromLatin1(column)) : QVariant(); }

bool readSmsSettings(const QSqlDatabase& db, LoginState& ls)
{
    const SettingsRow sms(db, QStringLiteral("SMS_SYS"));
    ls.SmsUser = sms.text("SMS_Name");
    ls.SmsPassword = TDM::openSmsPassword(sms.text("SMS_Pass"));
    ls.SmsNet = sms.value("Net").toInt();
    // Each event's switch and its text.
    for (const auto& [on, text, onColumn, textColumn] :
         {std::tuple{&LoginState::SmsHysr, &LoginState::SmsHysrText, "hysr", "hysr_nr"},
          {&LoginState::SmsHyxf, &LoginState::SmsHyxfText, "hyxf", "hyxf_nr"},
          {&LoginState::SmsHyjf, &LoginState::SmsHyjfText, "hyjf", "hyjf_nr"},
          {&LoginState::SmsDhjf, &LoginState::SmsDhjfText, "dhjf", "dhjf_nr"},
          {&LoginState::SmsKhxf, &LoginState::SmsKhxfText, "khxf", "khxf_nr"}}) {
        ls.*on = sms.flag(onColumn);
        ls.*text = sms.text(textColumn);
    }
    return sms.flag("Auto_dl");
}

} // namespace login
