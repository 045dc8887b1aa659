/*
 * Reads and writes the PersonnelBasic table and keeps the employee names in the business tables in
 * step with it. Those tables hold the name, not the code, which is why a save refuses a name held
 * under another code, a rename rewrites a list of columns, and a deletion is refused while the
 * name is still found. Saving and deleting do their look-ups and writes in one transaction and
 * report a refusal as an Outcome whose Problem the caller can match.
 */
#include "masterdata/EmployeeService.h"

#include "masterdata/Pinyin.h"
#include "platform/Db.h"
#include "platform/DbColumn.h"

namespace masterdata {

namespace {

// The columns a rename rewrites, in order. Dispatch and parts-issue sheets and the mechanic of
// draft lines keep the old name.
const QList<Use>& renamed()
{
    // A table appears twice when it holds two names, as StockChange does; each pair gets its own
    // update.
    static const QList<Use> cols{
        {"Del_pj", "Personnel_Name"},      {"Del_StockChange", "Personnel_Name"},
        {"Del_StockChange", "Personnel_Name_wx"},
        {"Fy_Sr_jl", "Personnel_Name"},    {"GhsFk", "Personnel_Name"},
        {"KhFk", "Personnel_Name"},        {"PJ_CK", "Personnel_Name"},
        {"PJ_RK", "Personnel_Name"},       {"Quotations", "Personnel_Name"},
        {"StockChange", "Personnel_Name"}, {"StockChange", "Personnel_Name_wx"},
        {"StockPD", "Personnel_Name"},     {"T_Table", "Personnel_Name"},
        {"TempSheet", "Personnel_Name"},   {"Xj_Yh_jl", "Personnel_Name"},
        {"CustomerBasic", "C_Personnel_Name"},
    };
    return cols;
}

// Live business rows that name an employee (handler or mechanic).
const QList<Use>& employeeUses()
{
    // This list differs from renamed(): Pgd, Lld and wx_fjz block a deletion but are not
    // rewritten, while the Del_ tables, T_Table, TempSheet and CustomerBasic are rewritten but do
    // not block one.
    static const QList<Use> uses{
        {"StockChange", "Personnel_Name"}, {"StockChange", "Personnel_Name_wx"},
        {"PJ_RK", "Personnel_Name"},       {"PJ_CK", "Personnel_Name"},
        {"GhsFk", "Personnel_Name"},       {"KhFk", "Personnel_Name"},
        {"Fy_Sr_jl", "Personnel_Name"},    {"Xj_Yh_jl", "Personnel_Name"},
        {"StockPD", "Personnel_Name"},     {"Quotations", "Personnel_Name"},
        {"Pgd", "Personnel_Name"},         {"Pgd", "Personnel_Name_wx"},
        {"Lld", "Personnel_Name"},         {"wx_fjz", "Personnel_Name"},
    };
    return uses;
}

} // namespace

Outcome saveEmployee(const QSqlDatabase& db, const EmployeeInput& in)
{
    // Trimmed before the checks, so a name of blanks alone counts as empty.
    const QString code = in.code.trimmed();
    const QString name = in.name.trimmed();
    if (code.isEmpty())
        return refuse(Problem::EmptyCode, QStringLiteral("员工编号不能为空，请重新输入！"));
    if (name.isEmpty())
        return refuse(Problem::EmptyName, QStringLiteral("员工姓名不能为空，请重新输入！"));
    // Stored in Personnel_NameShort, which employeeSearch matches as well; computed at every save
    // so that it follows a changed name.
    const QString shortName = pinyin::GetPinyinCode(name, 0, 50);

    // The look-ups share the transaction with the writes; a refusal returns before anything is
    // written and without a commit.
    db::Transaction tx(db);
    if (in.adding && db::scalar(db, QStringLiteral("select 1 from PersonnelBasic where Personnel_id=:v0"), {code}).isValid())
        return refuse(Problem::DuplicateCode, QStringLiteral("该员工编号已经存在，请重新输入！"));
    // The employee's own row is left out by its code, so saving with the name unchanged is no
    // duplicate. Stopped employees count too, as the query does not look at Personnel_Stop.
    if (db::scalar(db, QStringLiteral("select 1 from PersonnelBasic where Personnel_Name=:v0 and Personnel_id<>:v1 limit 1"),
                   {name, code})
            .isValid())
        return refuse(Problem::DuplicateName, QStringLiteral("该员工姓名已经存在，请重新输入！"));
    if (in.adding) {
        db::exec(db,
                 QStringLiteral("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_NameShort,Personnel_Section,"
                                "Personnel_Stop,Personnel_Repair,Personnel_Group,Personnel_BZ)"
                                " values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7)"),
                 {code, name, shortName, in.section, int(in.stopped), int(in.repair), in.group, in.remark});
    } else {
        db::exec(db,
                 QStringLiteral("update PersonnelBasic set Personnel_Name=:v0,Personnel_NameShort=:v1,Personnel_Section=:v2,"
                                "Personnel_Stop=:v3,Personnel_Repair=:v4,Personnel_Group=:v5,Personnel_BZ=:v6"
                                " where Personnel_id=:v7"),
                 {name, shortName, in.section, int(in.stopped), int(in.repair), in.group, in.remark, code});
        // Only a changed name reaches the other tables: with oldName A and name B, each listed
        // column that holds A is set to B. Table and column names are placed in the SQL text
        // because a bound value cannot stand for an identifier; they come from the fixed list, and
        // the names themselves are bound.
        if (name != in.oldName.trimmed())
            for (const Use& c : renamed())
                db::exec(db, QStringLiteral("update %1 set %2=:v0 where %2=:v1").arg(QLatin1String(c.table), QLatin1String(c.column)),
                         {name, in.oldName});
    }
    tx.commit();
    return {};
}

Outcome employeeDeletable(const QSqlDatabase& db, const QString& code)
{
    // Business rows are searched by name, so the code is turned into the name first; a code
    // without a row gives NotFound with an empty message.
    const QVariant name = db::scalar(db, QStringLiteral("select Personnel_Name from PersonnelBasic where Personnel_id=:v0"), {code});
    if (!name.isValid())
        return refuse(Problem::NotFound, {});
    const QString used = firstUse(db, employeeUses(), name.toString());
    if (!used.isEmpty())
        return refuse(Problem::InUse, QStringLiteral("该员工已经发生过业务，不能删除！"), used);
    return {};
}

Outcome deleteEmployee(const QSqlDatabase& db, const QString& code)
{
    // The check is repeated inside the transaction even if the caller has already asked
    // employeeDeletable, since a business row may have been added while the operator was answering
    // the question.
    db::Transaction tx(db);
    if (Outcome o = employeeDeletable(db, code); !o.ok())
        return o;
    db::exec(db, QStringLiteral("delete from PersonnelBasic where Personnel_id=:v0"), {code});
    tx.commit();
    return {};
}

QString nextEmployeeCode(const QSqlDatabase& db) { return nextCode(db, "PersonnelBasic", "Personnel_id"); }

SearchQuery employeeSearch(const QString& text, bool showStopped)
{
    SearchQuery q;
    q.sql = QStringLiteral("select Personnel_id,Personnel_Name,Personnel_Section,Personnel_Stop,Personnel_Repair,"
                           "Personnel_Group,Personnel_BZ,Personnel_NameShort from PersonnelBasic where Personnel_id<>''");
    // A null Personnel_Stop counts as active.
    if (!showStopped)
        q.sql += QStringLiteral(" and coalesce(Personnel_Stop,0)=0");
    const QString t = text.trimmed();
    if (!t.isEmpty()) {
        // The parentheses hold the three alternatives together; without them a match on the short
        // name would bring in stopped employees as well. The one pattern is bound once for each
        // placeholder.
        q.sql += QStringLiteral(" and (Personnel_id like :v0 escape '\\' or Personnel_Name like :v1 escape '\\'"
                                " or Personnel_NameShort like :v2 escape '\\')");
        const QString p = containsPattern(t);
        q.args = {p, p, p};
    }
    return q;
}

QStringList activeEmployeeNames(const QSqlDatabase& db, EmployeeOrder order)
{
    // Only the order by differs between the two orders; rowid is SQLite's own row key and stands
    // in for the order of adding.
    return db::textColumn(db, QStringLiteral("select Personnel_Name from PersonnelBasic where coalesce(Personnel_Stop,0)=0 order by ")
                                  + (order == EmployeeOrder::ByCode ? QStringLiteral("Personnel_id") : QStringLiteral("rowid")));
}

std::optional<QSqlRecord> employeeRecord(const QSqlDatabase& db, const QString& code)
{
    return masterdata::recordOf(db, QStringLiteral("select Personnel_Name,Personnel_Section,Personnel_Stop,Personnel_Repair,Personnel_Group,"
                                 "Personnel_BZ from PersonnelBasic where Personnel_id=:v0"), {code});
}

} // namespace masterdata
