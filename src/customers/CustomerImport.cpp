#include "customers/CustomerImport.h"

#include "core/ledger/Accounts.h"
#include "masterdata/Pinyin.h"
#include "platform/DateText.h"
#include "platform/Db.h"
#include "platform/Money.h"

#include <cmath>

namespace customers {

using money::Money;

namespace {

constexpr int kMaxTitles = 50;
constexpr int kLastRow = 65535;
const QString kRootType = QStringLiteral("00000001");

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
    static const QStringList titles{QStringLiteral("客户编号"), QStringLiteral("客户名称"), QStringLiteral("客户类型"),
                                    QStringLiteral("联系人"),   QStringLiteral("联系电话"), QStringLiteral("联系地址"),
                                    QStringLiteral("备注"),     QStringLiteral("期初金额"), QStringLiteral("业务员")};
    return titles;
}

QStringList sheetTitles(const CellReader& cell)
{
    QStringList titles;
    for (int c = 1; c <= kMaxTitles; ++c) {
        const QString t = importCellText(cell(1, c));
        if (t.isEmpty())
            break;
        titles << t;
    }
    return titles;
}

ColumnMap mapByTitles(const QStringList& titles)
{
    ColumnMap map{};
    for (int f = 0; f < kImportFields; ++f)
        map[f] = int(titles.indexOf(importFieldTitles().at(f))) + 1;
    return map;
}

QString importCellText(const QVariant& cell)
{
    switch (cell.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double v = cell.toDouble();
        if (!std::isfinite(v))
            return QString();
        if (v == std::floor(v) && std::fabs(v) < 1e18)
            return QString::number(qint64(v));
        return QString::number(v, 'g', 15);
    }
    default:
        return cell.toString();
    }
}

CustomerRow customerRow(const ColumnMap& map, const CellReader& cell, int row)
{
    CustomerRow r;
    r.number = row;
    for (int f = 0; f < kImportFields; ++f)
        if (map[f] > 0)
            r.fields[f] = importCellText(cell(row, map[f]));
    return r;
}

ImportRowResult importCustomerRow(const ledger::Context& ctx, const CustomerRow& row)
{
    ImportRowResult r;
    r.name = row[FName];
    const QString code = row[FCode].trimmed();
    const QString amountText = row[FAmount].trimmed();
    const bool given = !amountText.isEmpty();
    bool number = false;
    const Money amount = given ? Money::fromString(amountText, &number) : Money();
    if (given && !number) {
        r.reason = QStringLiteral("期初金额[%1]不是数字").arg(amountText);
        return r;
    }
    try {
        db::Transaction tx(ctx.db);
        db::exec(ctx.db,
                 QStringLiteral("insert into CustomerBasic(C_ID,C_Name,C_NameShort,C_Type,C_Linkman,C_Tel,C_Address,C_BZ,"
                                "C_Money,Customer_Qcje,C_Personnel_Name,C_Stop,C_ZT,C_Birthday,CarNO,PJ_zk,WX_zk)"
                                " values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,0,:v8,:v9,0,'','','',1,1)"),
                 {code, r.name, pinyin::GetPinyinCode(r.name, 0, 50), typeCode(ctx.db, row[FType]), row[FLinkman], row[FTel],
                  row[FAddress], row[FRemark], amount.toDb(), row[FSalesman]});
        if (given) {
            ledger::changeCustomerBalance(ctx, code, amount);
            // The row number keeps two rows of one second apart.
            const QDateTime now = ctx.now();
            db::exec(ctx.db,
                     QStringLiteral("insert into PJ_CK(id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,Personnel_Name,Settlement,"
                                    "HK_Date_Time,YS_je,SS_je,YH_je,SS,YH,YFK_JE,bz,sm,Dj_zt,U_Name)"
                                    " values(:v0,:v1,:v2,:v3,'','','','','',:v4,0,0,0,0,0,:v5,:v6,3,:v7)"),
                     {QStringLiteral("SK") + now.toString(QStringLiteral("yyyyMMddhhmmss")) + QString::number(row.number),
                      datetext::toText(now), code, r.name, amount.toDb(), QStringLiteral("期初建账(导入)"),
                      QStringLiteral("期初建账"), ctx.operatorName});
        }
        tx.commit();
        r.ok = true;
    } catch (const db::DbError& e) {
        r.reason = e.text();
    }
    return r;
}

ImportSummary importCustomers(const ledger::Context& ctx, const ColumnMap& map, const CellReader& cell,
                              const std::function<void(int row)>& progress)
{
    ImportSummary s;
    s.log << QStringLiteral("开始导入数据");
    for (int row = 2; row <= kLastRow; ++row) {
        if (progress)
            progress(row);
        if (map[FCode] <= 0 || importCellText(cell(row, map[FCode])).trimmed().isEmpty())
            break;
        const ImportRowResult r = importCustomerRow(ctx, customerRow(map, cell, row));
        if (r.ok) {
            ++s.imported;
            s.log << QStringLiteral("导入客户：%1成功").arg(r.name);
        } else {
            ++s.failed;
            s.log << QStringLiteral("导入客户：%1失败，失败原因：%2").arg(r.name, r.reason);
        }
    }
    const QString totals = QStringLiteral("导入成功%1个，导入失败%2个").arg(s.imported).arg(s.failed);
    s.log << QStringLiteral("导入客户完成；") + totals;
    db::Transaction tx(ctx.db);
    ledger::writeLog(ctx, QStringLiteral("导入客户；") + totals);
    tx.commit();
    return s;
}

} // namespace customers
