/*
 * Checks, stores, finds and deletes the labour items in RepairBasic. widthProblem and
 * checkItemFigures hold the rules that the editor's save and the workbook import share, so a
 * change to either affects both. Writes run in a transaction that is committed only at the end,
 * and a refusal returns before any row is changed. The caller reads a refusal from the returned
 * outcome, while database errors in the writing functions pass through as exceptions.
 */
#include "repair/intake/RepairItems.h"

#include "masterdata/Pinyin.h"
#include "platform/Db.h"
#include "platform/NumberText.h"

namespace repairintake {

using masterdata::Outcome;
using masterdata::Problem;
using masterdata::refuse;

QString widthProblem(const QString& text, int width, const QString& field)
{
    // toUcs4 counts whole code points: a rare character that takes two QChars counts as one. A
    // text of exactly width characters passes, so a code of 50 is accepted and one of 51 refused.
    if (text.toUcs4().size() <= width)
        return {};
    return QStringLiteral("%1不能超过%2个字符，请重新输入！").arg(field).arg(width);
}

ItemOutcome checkItemFigures(money::Qty hours, money::Money fee, money::Money commission)
{
    // Rounding toward zero leaves only whole numbers unchanged: 2 stays 2, but 1.5 becomes 1,
    // differs and is refused.
    if (hours.isNegative() || hours != hours.roundTowardZero(0) || hours > money::Fixed4::fromInt(kMaxHours))
        return {ItemProblem::BadHours, QStringLiteral("标准工时必须是0到%1之间的整数，请重新输入！").arg(kMaxHours)};
    // The limit itself is already too large. Using abs() means that a hugely negative fee is
    // reported as out of range, before the sign tests below are reached.
    const auto tooLarge = [](money::Fixed4 v) { return v.abs() >= money::Fixed4::fromInt(money::kEntryLimit); };
    if (tooLarge(fee) || tooLarge(commission))
        return {ItemProblem::BadNumber, QStringLiteral("标准工时、每工时收费或提成金额超出范围，请重新输入！")};
    if (fee.isNegative())
        return {ItemProblem::NegativeFee, QStringLiteral("每工时收费不能为负数，请重新输入！")};
    if (commission.isNegative())
        return {ItemProblem::NegativeCommission, QStringLiteral("提成金额不能为负数，请重新输入！")};
    return {};
}

// Runs the checks in a fixed order, so the caller gets the first problem only: empty texts, then
// widths, then figures. The duplicate test needs the database and comes last, inside the
// transaction.
ItemOutcome saveRepairItem(const QSqlDatabase& db, const RepairItemInput& in)
{
    const QString code = in.code.trimmed();
    const QString name = in.name.trimmed();
    if (code.isEmpty())
        return {ItemProblem::EmptyCode, QStringLiteral("维修代码不能为空，请重新输入！")};
    if (name.isEmpty())
        return {ItemProblem::EmptyName, QStringLiteral("维修名称不能为空，请重新输入！")};
    if (QString p = widthProblem(code, kCodeWidth, QStringLiteral("维修代码")); !p.isEmpty())
        return {ItemProblem::CodeTooLong, p};
    if (QString p = widthProblem(name, kNameWidth, QStringLiteral("维修名称")); !p.isEmpty())
        return {ItemProblem::NameTooLong, p};
    if (QString p = widthProblem(in.remark, kRemarkWidth, QStringLiteral("备注")); !p.isEmpty())
        return {ItemProblem::RemarkTooLong, p};
    if (ItemOutcome figures = checkItemFigures(in.hours, in.fee, in.commission); !figures.ok())
        return figures;
    const QString shortName = pinyin::GetPinyinCode(in.name, 0, 50);

    // Opened before the duplicate test so that the test and the insert belong to one transaction;
    // the early return leaves it uncommitted.
    db::Transaction tx(db);
    if (in.adding) {
        // R_ID compares without letter case: "a12" finds "A12".
        if (db::scalar(db, QStringLiteral("select 1 from RepairBasic where R_ID=:v0"), {code}).isValid())
            return {ItemProblem::DuplicateCode, QStringLiteral("该维修代码已经存在，请重新输入！")};
        db::exec(db,
                 QStringLiteral("insert into RepairBasic(R_ID,R_Name,R_NameShort,Man_Haur,R_Expense,R_FetchMoney,R_BZ)"
                                " values(:v0,:v1,:v2,:v3,:v4,:v5,:v6)"),
                 {code, name, shortName, in.hours.toDb(), in.fee.toDb(), in.commission.toDb(), in.remark});
    } else {
        // The code serves only as the key here, so a change never renames an item's code.
        db::exec(db,
                 QStringLiteral("update RepairBasic set R_Name=:v0,R_NameShort=:v1,Man_Haur=:v2,R_Expense=:v3,"
                                "R_FetchMoney=:v4,R_BZ=:v5 where R_ID=:v6"),
                 {name, shortName, in.hours.toDb(), in.fee.toDb(), in.commission.toDb(), in.remark, code});
    }
    tx.commit();
    return {};
}

Outcome repairItemDeletable(const QSqlDatabase& db, const QString& code)
{
    if (db::scalar(db, QStringLiteral("select 1 from StockChange where P_ID=:v0 limit 1"), {code}).isValid())
        return refuse(Problem::InUse, QStringLiteral("该维修项目已经发生过业务，不能删除！"), QStringLiteral("StockChange.P_ID"));
    return {};
}

Outcome deleteRepairItem(const QSqlDatabase& db, const QString& code)
{
    // The usage test is repeated inside the deleting transaction, so callers need not have asked
    // repairItemDeletable first. A code that is not on record deletes nothing and still reports
    // success.
    db::Transaction tx(db);
    if (Outcome o = repairItemDeletable(db, code); !o.ok())
        return o;
    db::exec(db, QStringLiteral("delete from RepairBasic where R_ID=:v0"), {code});
    tx.commit();
    return {};
}

std::optional<QSqlRecord> repairItemRecord(const QSqlDatabase& db, const QString& code)
{
    return masterdata::recordOf(db, QStringLiteral("select R_Name,Man_Haur,R_Expense,R_FetchMoney,R_BZ from RepairBasic where R_ID=:v0"), {code});
}

QString proposeItemCode(const QSqlDatabase& db)
{
    try {
        // A missing Sys_Setup row gives an invalid QVariant, whose toInt() is 0, so it turns the
        // proposal off just as a stored 0 does.
        if (db::scalar(db, QStringLiteral("select SPid from Sys_Setup limit 1")).toInt() == 0)
            return {};
        return masterdata::nextCode(db, "RepairBasic", "R_ID");
    } catch (const db::DbError&) {
        return {};
    }
}

// The second parameter is ignored: the query is the same whichever value is passed. Blank text
// leaves out the where clause and lists all items.
masterdata::SearchQuery repairItemSearch(const QString& text, bool)
{
    masterdata::SearchQuery q;
    q.sql = QStringLiteral("select R_ID,R_Name,R_NameShort,Man_Haur,R_Expense,R_FetchMoney,R_BZ from RepairBasic");
    const QString t = text.trimmed();
    if (!t.isEmpty()) {
        // The doubled backslash reaches SQL as a single one, which LIKE then takes as its escape
        // character; the pattern has to be escaped with that same character.
        q.sql += QStringLiteral(" where R_ID like :v0 escape '\\' or R_Name like :v1 escape '\\' or R_NameShort like :v2 escape '\\'");
        const QString p = masterdata::containsPattern(t);
        q.args = {p, p, p};
    }
    return q;
}

// For example, 3 hours at a fee of 80 give 240.
money::Money standardAmount(money::Qty hours, money::Money fee) { return hours * fee; }

} // namespace repairintake
