/*
 * Reads and writes operators, their warehouse lists, their seven rights strings and their
 * passwords, and supplies the captions of the rights tree. Saving, deleting and changing a
 * password run their checks first and return a problem code before anything is written; a save or
 * a delete then does its writes in one transaction. An operator is tied to his warehouses and to
 * the tables of renameTables() by name, not by id, so a rename has to reach beyond Users. In a
 * rights string, the character at position n belongs to label n of the same slot, and '1' means
 * ticked.
 */
#include "core/admin/OperatorService.h"

#include "core/admin/LogService.h"

#include "core/DataModule.h"
#include "core/LoginState.h"
#include "core/Passwords.h"
#include "core/RightSlots.h"
#include "platform/Db.h"
#include "platform/DbColumn.h"

namespace operators {

const QStringList& renameTables()
{
    // Users is listed although saveOperator() has already renamed that row by id, so its pass
    // changes nothing more. U_Ware is absent because saveOperator() deletes its rows and inserts
    // them again under the new name.
    static const QStringList tables{
        QStringLiteral("CB_Change"), QStringLiteral("Del_StockChange"), QStringLiteral("Fy_Sr_jl"),
        QStringLiteral("StockChange"), QStringLiteral("StockPD"), QStringLiteral("T_Table"),
        QStringLiteral("T_Table1"), QStringLiteral("Users"), QStringLiteral("Xj_Yh_jl"),
        QStringLiteral("PJ_CK"), QStringLiteral("PJ_RK")};
    return tables;
}

QString groupLabel(int slot)
{
    static const QStringList groups{QStringLiteral("系统设置"), QStringLiteral("配件进货"), QStringLiteral("配件销售"),
                                    QStringLiteral("维修管理"), QStringLiteral("库存管理"), QStringLiteral("钱流管理"),
                                    QStringLiteral("其它操作")};
    // Slots count from 1, so slot 1 reads entry 0. QStringList::value() gives an empty string for
    // a slot outside 1 to 7 instead of failing.
    return groups.value(slot - 1);
}

const QStringList& positionLabels(int slot)
{
    // A label's place in its list is the position of its right in the stored string, so a label
    // inserted in the middle would shift the meaning of the rights behind it. The split is on the
    // ASCII comma; texts such as 导出、打印配件信息 use 、 and stay whole. Example: 添加配件 is the second label
    // of slot 1, hence position 2 and character index 1.
    static const std::array<QStringList, 7> labels{
        QString::fromUtf8("查看配件信息,添加配件,修改配件,删除配件,批量调价,导出、打印配件信息,查看维修项目,添加维修项目,"
                          "修改维修项目,删除维修项目,导出、打印维修项目,供货商设置,客户设置,仓库设置,员工设置,操作员设置,"
                          "数据库备份,数据库恢复,报表设置,设置本单位信息,查看日志,删除日志,参数设置,系统初始化,期初建帐,"
                          "付款方式设置").split(u','),
        QString::fromUtf8("添加进货单,进货时修改进货价,添加退货单,退货时修改退货价,进退货查询,查询付款分析,添加付款单,"
                          "保存进货单(无该权限时只能临时保存进货单),选择临时进货单,"
                          "保存退货单(无该权限时只能临时保存退货单),选择临时退货单,采购汇总表,供货商商品销售查询,"
                          "供货商事件跟踪,商品进价分析,商品进货月分析,修改进货单退货单日期").split(u','),
        QString::fromUtf8("添加销售单,销售时修改销售价,添加销售退货单,退货时修改退货价,销售查询,查询收款分析,添加收款单,"
                          "配件返厂维修,保存销售单(无该权限时只能临时保存销售单),选择临时销售单,"
                          "保存销售退货单(无该权限时只能临时保存销售退货单),选择临时销售退货单,销售汇总报表,"
                          "商品销售跟踪分析,客户销售跟踪分析,客户消费能力排行,滞销商品查询,员工销售能力,客户事件跟踪,"
                          "销售日报,销售月报,商品销售月分析,修改销售单退货单日期").split(u','),
        QString::fromUtf8("添加估价单,添加维修单,维修时修改配件价格,维修时修改维修项目价格,维修单查询,估价单查询,"
                          "估价单删除,查询收款分析,添加收款单,添加派工单,添加领料单,费用结算,反结账,修改单据日期").split(u','),
        QString::fromUtf8("添加库存调拔,添加商品报损,添加商品报溢,录入库存盘点,盘点时修正库存,调拔单查询,报损报溢查询,"
                          "查看库存报警,库存综合查询,库存分布情况,进销存变动情况,库存综合查询显示成本,修改单据日期").split(u','),
        QString::fromUtf8("费用支出操作,其它收入操作,现金银行操作,经营情况表查询,修改费用支出,删除费用支出,修改其它收入,"
                          "删除其它收入,修改出入款,删除出入款").split(u','),
        QString::fromUtf8("经营历程查询,红冲单据,库存状况查询,导出、打印库存信息,调整商品均价,营业报表查询,"
                          "导出、打印营业报表,销售排行查询,设置表格显示列,账套管理").split(u','),
    };
    // Returned by reference for a slot outside 1 to 7, so it has to outlive the call.
    static const QStringList none;
    return slot >= 1 && slot <= 7 ? labels[size_t(slot - 1)] : none;
}

QStringList warehouseNames(const QSqlDatabase& db)
{
    return db::textColumn(db, QStringLiteral("select W_Name from WareBasic order by id"));
}

QStringList operatorWarehouses(const QSqlDatabase& db, const QString& name)
{
    QStringList names;
    QSqlQuery q = db::exec(db, QStringLiteral("select w_name from U_Ware where U_Name=:v0 order by id"), {name});
    while (q.next())
        names << q.value(0).toString();
    return names;
}

namespace {

SaveResult refused(SaveProblem p, const QString& text) { return {p, text, {}}; }

} // namespace

SaveResult saveOperator(TDM& dm, const OperatorInput& in)
{
    const QSqlDatabase db = dm.ADOConnection1();
    // Trimmed once, so the checks and the stored values use the same text; a name made of blanks
    // counts as empty.
    const QString name = in.name.trimmed();
    const QString password = in.password.trimmed();
    if (name.isEmpty())
        return refused(SaveProblem::EmptyName, QStringLiteral("操作员名称不能为空！"));
    if (password != in.confirm.trimmed())
        return refused(SaveProblem::PasswordsDiffer, QStringLiteral("两次输入的密码不相同，请重新输入！"));
    const bool adding = in.operatorId.isEmpty();
    const bool editsAdmin = !adding && in.oldName.compare(kAdmin, Qt::CaseInsensitive) == 0;
    // The admin row must keep its name to the letter, and no other row may take that name in any
    // case. Changing admin to Admin fails the first test, adding ADMIN the second.
    if (editsAdmin ? name != in.oldName : name.compare(kAdmin, Qt::CaseInsensitive) == 0)
        return refused(SaveProblem::AdminName, QStringLiteral("admin为系统管理员，不能使用该名称！"));
    // A row that already bears the reserved name can still be saved, as name equals oldName then.
    if (name == adminlog::kAllOperators && name != in.oldName)
        return refused(SaveProblem::ReservedName, QStringLiteral("所有操作员为系统保留名称，不能使用该名称！"));
    // Names compare without ASCII case, as the column does.
    const int same = db::scalar(db, QStringLiteral("select count(*) from Users where U_Name=:v0 and id<>:v1"),
                                {name, in.operatorId}).toInt();
    if (same > 0)
        return refused(SaveProblem::DuplicateName, QStringLiteral("操作员名称已经存在，请重新输入！"));

    // No tick counts as all ticked: with three warehouses listed and none ticked, three rows are
    // written; with one ticked, one row.
    const QStringList warehouses = in.ticked.isEmpty() ? in.listed : in.ticked;
    QString id = in.operatorId;
    // Until commit(), a failure in any step below must leave no trace, or the name could end up
    // changed in some tables and not in others.
    db::Transaction tx(db);
    if (adding) {
        id = dm.GetUsesId();
        if (id.isEmpty())
            return refused(SaveProblem::NoFreeId, QStringLiteral("操作员编号已用完，不能再添加操作员！"));
        db::exec(db, QStringLiteral("insert into Users(id,U_Name,U_Pass) values(:v0,:v1,:v2)"),
                 {id, name, login::hashPassword(password)});
    } else {
        // Blank password fields on an existing operator mean "keep the password", so only the name
        // is written.
        if (in.password.trimmed().isEmpty() && in.confirm.trimmed().isEmpty())
            db::exec(db, QStringLiteral("update Users set U_Name=:v0 where id=:v1"), {name, id});
        else
            db::exec(db, QStringLiteral("update Users set U_Name=:v0,U_Pass=:v1 where id=:v2"),
                     {name, login::hashPassword(password), id});
        // The existing rows still carry the old name. They must go before the inserts below,
        // because with an unchanged name a later delete would take the new rows too.
        db::exec(db, QStringLiteral("delete from U_Ware where U_Name=:v0"), {in.oldName});
    }
    for (const QString& w : warehouses)
        db::exec(db, QStringLiteral("insert into U_Ware(U_Name,w_name) values(:v0,:v1)"), {name, w});
    // This comparison respects case, so changing Bob to bob also runs the updates. The table name
    // is put into the text because SQL cannot bind it as a parameter.
    if (!adding && in.oldName != name) {
        for (const QString& table : renameTables())
            db::exec(db, QStringLiteral("update %1 set U_Name=:v0 where U_Name=:v1").arg(table), {name, in.oldName});
    }
    tx.commit();
    return {SaveProblem::None, {}, id};
}

DeleteProblem deleteOperator(const QSqlDatabase& db, const QString& id, const QString& name)
{
    // Both refusals ignore case, so Admin is protected like admin.
    if (name.compare(kAdmin, Qt::CaseInsensitive) == 0)
        return DeleteProblem::Admin;
    if (name.compare(loginState().UserName, Qt::CaseInsensitive) == 0)
        return DeleteProblem::LoggedIn;
    db::Transaction tx(db);
    db::exec(db, QStringLiteral("delete from Users where id=:v0"), {id});
    // The id plays no part here, so id and name must come from the same row; a mismatched pair
    // would remove another operator's warehouses.
    db::exec(db, QStringLiteral("delete from U_Ware where U_Name=:v0"), {name});
    tx.commit();
    return DeleteProblem::None;
}

QString deleteMessage(DeleteProblem p)
{
    switch (p) {
    case DeleteProblem::Admin:
        return QStringLiteral("admin为系统管理员不能删除！");
    case DeleteProblem::LoggedIn:
        return QStringLiteral("该操作员正在使用系统，不能删除！");
    case DeleteProblem::None:
        break;
    }
    return {};
}

std::array<QString, 7> readRights(const QSqlDatabase& db, const QString& id)
{
    // An id without a row leaves all seven strings empty, which groupCheck() reports as Unticked.
    std::array<QString, 7> r;
    QSqlQuery q = db::exec(db, QStringLiteral("select * from Users where id=:v0"), {id});
    if (q.next())
        for (int slot = 1; slot <= 7; ++slot)
            r[size_t(slot - 1)] = q.value(QString::fromLatin1(rights::columnName(slot))).toString();
    return r;
}

void writeRights(const QSqlDatabase& db, const QString& id, const std::array<QString, 7>& r)
{
    // Values bind by position and r[0] is slot 1, so this column order has to agree with
    // rights::columnName(), which readRights() uses. Otherwise one group's rights would be read
    // back as another's.
    db::exec(db,
             QStringLiteral("update Users set U_Setup=:v0,U_Purchase=:v1,U_Sale=:v2,U_Wx=:v3,U_Kc=:v4,U_Money=:v5,U_Other=:v6\n"
                            "where id=:v7"),
             {r[0], r[1], r[2], r[3], r[4], r[5], r[6], id});
}

bool positionTicked(const QString& rights, int position)
{
    // The string may be shorter than the label list: with "101", positions 1 and 3 are ticked, 2
    // is not, and 4 lies past the end and is unticked.
    return position >= 1 && position <= rights.size() && rights.at(position - 1) == u'1';
}

GroupCheck groupCheck(const QString& rights)
{
    // Just the characters present count, not the number of labels: "" and "000" are Unticked,
    // "0110" is Partly, "111" is Ticked.
    if (!rights.contains(u'1'))
        return GroupCheck::Unticked;
    return rights.contains(u'0') ? GroupCheck::Partly : GroupCheck::Ticked;
}

PasswordProblem changePassword(const QSqlDatabase& db, const QString& name, const QString& oldPassword,
                               const QString& newPassword, const QString& confirm)
{
    if (newPassword.trimmed() != confirm.trimmed())
        return PasswordProblem::NewDiffers;
    const QString stored = db::scalar(db, QStringLiteral("select U_Pass from Users where U_Name=:v0"), {name}).toString();
    // The old password is trimmed because saveOperator() trims before hashing; a stray blank would
    // otherwise make it fail.
    if (!login::verifyPassword(stored, oldPassword.trimmed()))
        return PasswordProblem::OldWrong;
    db::exec(db, QStringLiteral("update Users set U_Pass=:v0 where U_Name=:v1"), {login::hashPassword(newPassword.trimmed()), name});
    return PasswordProblem::None;
}

void operatorList(db::RowSink& into, const QSqlDatabase& db)
{
    into.loadRows(db, db::RowsQuery(QStringLiteral("select id,U_Name from Users order by rowid")));
}

QList<QPair<QString, QString>> otherOperators(const QSqlDatabase& db, const QString& id)
{
    QList<QPair<QString, QString>> out;
    QSqlQuery q = db::exec(db, QStringLiteral("select U_Name,id from Users where id<>:v0"), {id});
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString()});
    return out;
}

} // namespace operators
