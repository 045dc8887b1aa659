/*
 * Turns one sheet row into one RepairBasic row, or into a failure text that says why it was not
 * stored. importRepairItemRow checks the texts first, then the number cells, then the figures with
 * the same checkItemFigures the editor's save uses, and opens its transaction only when these
 * pass. An empty failure in the result means the row was committed. logItemImport records the
 * totals of a run in a transaction of its own.
 */
#include "repair/intake/RepairItemImport.h"

#include "core/ledger/Accounts.h"
#include "masterdata/Pinyin.h"
#include "platform/Db.h"
#include "platform/NumberText.h"
#include "repair/intake/RepairItems.h"

namespace repairintake {

using money::Fixed4;

const QStringList& itemImportFieldTitles()
{
    // The titles stand in the order of ItemImportField, so that ICode (0) finds the first one; a
    // new field must go into both at the same place.
    static const QStringList titles{QStringLiteral("维修代码"), QStringLiteral("维修名称"), QStringLiteral("标准工时"),
                                    QStringLiteral("每工时收费"), QStringLiteral("备注")};
    return titles;
}

namespace {

// The cell's number as the sheet shows it; 0 when it is empty. A cell that is not empty and no
// number gives the refusal naming the field (the first one stays).
Fixed4 cellNumber(const QString& text, const QString& field, QString& failure)
{
    if (failure.isEmpty())
        failure = imports::numberCellRefusal(text, field);
    const money::NumberReading n = money::readNumber(text.trimmed());
    return n.ok() ? n.value : Fixed4();
}

} // namespace

imports::RowResult importRepairItemRow(const QSqlDatabase& db, const imports::Row& row)
{
    imports::RowResult r;
    const QString code = row.text(ICode).trimmed();
    const QString name = row.text(IName).trimmed();
    const QString remark = row.text(IRemark);
    r.name = name;
    // Each step assigns its text to r.failure and tests the length, so the chain stops at the
    // first refusal and leaves r.failure empty when all four pass.
    if ((r.failure = imports::badTextRefusal(row, {ICode, IName})).size()
        || (r.failure = widthProblem(code, kCodeWidth, QStringLiteral("维修代码"))).size()
        || (r.failure = widthProblem(name, kNameWidth, QStringLiteral("维修名称"))).size()
        || (r.failure = widthProblem(remark, kRemarkWidth, QStringLiteral("备注"))).size())
        return r;
    const Fixed4 hours = cellNumber(row.text(IHours), QStringLiteral("标准工时"), r.failure);
    const Fixed4 fee = cellNumber(row.text(IFee), QStringLiteral("每工时收费"), r.failure);
    if (!r.failure.isEmpty())
        return r;
    // The commission is checked as zero because the insert below writes a literal 0 for it.
    if (const ItemOutcome figures = checkItemFigures(hours, fee, Fixed4()); !figures.ok()) {
        r.failure = figures.message;
        return r;
    }
    try {
        db::Transaction tx(db);
        // R_ID compares without letter case: the code on record is the one named.
        if (const QVariant stored = db::scalar(db, QStringLiteral("select R_ID from RepairBasic where R_ID=:v0"), {code});
            stored.isValid()) {
            // Nothing has been written at this point, so leaving without a commit loses nothing.
            r.failure = QStringLiteral("第%1行的维修代码“%2”已经存在").arg(row.number()).arg(stored.toString());
            return r;
        }
        db::exec(db,
                 QStringLiteral("insert into RepairBasic(R_ID,R_Name,R_NameShort,Man_Haur,R_Expense,R_FetchMoney,R_BZ)"
                                " values(:v0,:v1,:v2,:v3,:v4,0,:v5)"),
                 {code, name, pinyin::GetPinyinCode(name, 0, 50), hours.toDb(), fee.toDb(), remark});
        tx.commit();
    } catch (const db::DbError& e) {
        // A database error becomes this row's failure text instead of leaving the function as an
        // exception.
        r.failure = e.text();
    }
    return r;
}

void logItemImport(const ledger::Context& ctx, const imports::Summary& s)
{
    db::Transaction tx(ctx.db);
    ledger::writeLog(ctx, QStringLiteral("导入维修项目；") + imports::totalsText(s));
    tx.commit();
}

} // namespace repairintake
