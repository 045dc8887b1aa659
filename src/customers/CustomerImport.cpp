/*
 * Turns one worksheet row into a customer record and, when an opening amount is given, the
 * matching balance change and PJ_CK entry. Text and amount are checked before the database is
 * touched; the duplicate check and all writes then share one transaction, so a row goes in whole
 * or not at all. A refused row comes back as a RowResult with its failure text filled in. The log
 * line takes the import's totals and is written in a transaction of its own.
 */
#include "customers/CustomerImport.h"

#include "core/ledger/Accounts.h"
#include "masterdata/Pinyin.h"
#include "platform/DateText.h"
#include "platform/Db.h"
#include "platform/Money.h"
#include "platform/NumberText.h"

namespace customers {

using money::Money;

namespace {

const QString kRootType = QStringLiteral("00000001");

// A blank or unknown type name falls back to the root type, so the type cell does not cause a
// refusal here. When several types share a name, the one with the lowest ID wins.
QString typeCode(const QSqlDatabase& db, const QString& typeName)
{
    const QString name = typeName.trimmed();
    if (name.isEmpty())
        return kRootType;
    const QVariant code = db::scalar(db, QStringLiteral("select Child_Num from Customer_Type where NoteName=:v0 order by ID limit 1"), {name});
    return code.isValid() ? code.toString() : kRootType;
}

} // namespace

const QStringList& importFieldTitles()
{
    // The order must match ImportField, since position is the only link: FAmount is 7, so "期初金额"
    // has to stay at index 7.
    static const QStringList titles{QStringLiteral("客户编号"), QStringLiteral("客户名称"), QStringLiteral("客户类型"),
                                    QStringLiteral("联系人"),   QStringLiteral("联系电话"), QStringLiteral("联系地址"),
                                    QStringLiteral("备注"),     QStringLiteral("期初金额"), QStringLiteral("业务员")};
    return titles;
}

imports::RowResult importCustomerRow(const ledger::Context& ctx, const imports::Row& row)
{
    imports::RowResult r;
    // Set before the first check so that refused rows carry their name too.
    r.name = row.text(FName);
    const QString code = row.text(FCode).trimmed();
    if ((r.failure = imports::badTextRefusal(row, {FCode, FName, FLinkman, FTel, FSalesman})).size())
        return r;
    const QString amountText = row.text(FAmount).trimmed();
    const money::NumberReading reading = money::readNumber(amountText);
    // An empty cell is accepted and merely skips the ledger part below; other text that cannot be
    // read as an amount refuses the row.
    const bool given = reading.problem != money::NumberProblem::Empty;
    if (given && !reading.ok()) {
        switch (reading.problem) {
        case money::NumberProblem::OutOfRange:
            r.failure = QStringLiteral("期初金额[%1]超出范围").arg(amountText);
            break;
        case money::NumberProblem::RoundsToZero:
            r.failure = QStringLiteral("期初金额[%1]太小，会舍入为0").arg(amountText);
            break;
        default:
            r.failure = QStringLiteral("期初金额[%1]不是数字").arg(amountText);
            break;
        }
        return r;
    }
    const Money amount = reading.value;
    // The log names the row also when the database refuses it.
    try {
        db::Transaction tx(ctx.db);
        // C_ID compares without letter case: the code on record is the one named.
        if (const QVariant stored = db::scalar(ctx.db, QStringLiteral("select C_ID from CustomerBasic where C_ID=:v0"), {code});
            stored.isValid()) {
            // Quotes the stored spelling: a sheet code "ab01" that meets "AB01" on record is
            // reported as "AB01".
            r.failure = QStringLiteral("第%1行的客户编号“%2”已经存在").arg(row.number()).arg(stored.toString());
            return r;
        }
        // C_Money starts at 0 and the amount goes to Customer_Qcje; the balance is left to
        // changeCustomerBalance, called once the customer row exists.
        db::exec(ctx.db,
                 QStringLiteral("insert into CustomerBasic(C_ID,C_Name,C_NameShort,C_Type,C_Linkman,C_Tel,C_Address,C_BZ,"
                                "C_Money,Customer_Qcje,C_Personnel_Name,C_Stop,C_ZT,C_Birthday,CarNO,PJ_zk,WX_zk)"
                                " values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,0,:v8,:v9,0,'','','',1,1)"),
                 {code, r.name, pinyin::GetPinyinCode(r.name, 0, 50), typeCode(ctx.db, row.text(FType)), row.text(FLinkman),
                  row.text(FTel), row.text(FAddress), row.text(FRemark), amount.toDb(), row.text(FSalesman)});
        if (given) {
            ledger::changeCustomerBalance(ctx, code, amount);
            // The row number keeps two rows of one second apart.
            const QDateTime now = ctx.now();
            // The id is "SK", 14 digits of date and time, then the row number: row 12 at 14:07:09
            // ends in 14070912.
            db::exec(ctx.db,
                     QStringLiteral("insert into PJ_CK(id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,Personnel_Name,Settlement,"
                                    "HK_Date_Time,YS_je,SS_je,YH_je,SS,YH,YFK_JE,bz,sm,Dj_zt,U_Name)"
                                    " values(:v0,:v1,:v2,:v3,'','','','','',:v4,0,0,0,0,0,:v5,:v6,3,:v7)"),
                     {QStringLiteral("SK") + now.toString(QStringLiteral("yyyyMMddhhmmss")) + QString::number(row.number()),
                      datetext::toText(now), code, r.name, amount.toDb(), QStringLiteral("期初建账(导入)"),
                      QStringLiteral("期初建账"), ctx.operatorName});
        }
        tx.commit();
    } catch (const db::DbError& e) {
        // By now tx has gone out of scope without its commit.
        r.failure = e.text();
    }
    return r;
}

void logCustomerImport(const ledger::Context& ctx, const imports::Summary& s)
{
    db::Transaction tx(ctx.db);
    ledger::writeLog(ctx, QStringLiteral("导入客户；") + imports::totalsText(s));
    tx.commit();
}

} // namespace customers
