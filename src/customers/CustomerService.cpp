/*
 * Stores customers with their vehicles, opening amount and copied names, and builds the queries
 * that list them. saveCustomer validates the input first, then opens one transaction in which the
 * customer row and vehicles are written before points, opening amount and rename. deleteCustomer
 * repeats the deletability check inside its own transaction. Refusals come back as an Outcome,
 * returned before commit so that nothing of the attempt is committed. The opening row in PJ_CK has
 * no flag of its own: state 3 together with a fixed remark identifies it, and insert, lookup,
 * check and delete depend on that pair.
 */
#include "customers/CustomerService.h"

#include "core/ledger/Accounts.h"
#include "core/ledger/Numbering.h"
#include "masterdata/Pinyin.h"
#include "masterdata/RegisterCommon.h"
#include "platform/DateText.h"
#include "platform/Db.h"

#include <algorithm>

namespace customers {

using money::Money;

namespace {

// Written to sm of the opening row and searched for again. With a different text, stored opening
// rows would no longer be found: setOpening would insert a second one, and customerDeletable would
// count the first as a document.
const QString kOpeningText = QStringLiteral("期初建账");
const QString kRootType = QStringLiteral("00000001");

Outcome refuse(Problem p, const QString& message, const QString& detail = {}) { return {p, message, detail}; }

// Rows that make the customer a party to a document (besides PJ_CK, where its opening row is
// not one of them).
const QList<masterdata::Use>& customerUses()
{
    // The condition on Zt restricts a table to the customer-side kinds. Without it, a document of
    // the other side carrying the same code would block the deletion.
    static const QList<masterdata::Use> uses{
        {"StockChange", "DW_ID", "Zt in (4,5,6)"},
        {"KhFk", "C_id"},
        {"Quotations", "C_ID"},
        {"Pgd", "C_ID"},
        {"Lld", "DW_ID"},
        {"TempSheet", "Provide_id", "Zt in (4,5,6)"},
        {"Del_StockChange", "DW_ID", "Zt in (4,5,6)"},
        {"Del_pj", "C_id"},
        {"jcxm", "C_ID"},
        {"jcxf", "C_ID"},
    };
    return uses;
}

// Returns an invalid variant when the customer has no opening row, which setOpening takes as the
// sign to insert one.
QVariant openingRowId(const QSqlDatabase& db, const QString& code)
{
    return db::scalar(db, QStringLiteral("select id from PJ_CK where C_id=:v0 and Dj_zt=3 and sm=:v1 limit 1"),
                      {code, kOpeningText});
}

// Receivable above 0, otherwise the prepayment as a paid amount.
void openingAmounts(Money amount, Money* receivable, Money* paid)
{
    *receivable = amount.isNegative() ? Money() : amount;
    *paid = amount.isNegative() ? -amount : Money();
}

void insertOpeningRow(const ledger::Context& ctx, const QString& code, const QString& name, Money amount)
{
    Money ys, ss;
    // At most one of the two is above zero: 500 gives ys 500 and ss 0, while -200 gives ys 0 and
    // ss 200.
    openingAmounts(amount, &ys, &ss);
    // The fixed text goes into both bz and sm, but the lookups compare sm. Together with the
    // literal 3 in Dj_zt it makes the row recognisable to openingRowId.
    db::exec(ctx.db,
             QStringLiteral("insert into PJ_CK(id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,Personnel_Name,Settlement,"
                            "HK_Date_Time,YS_je,SS_je,YH_je,SS,YH,YFK_JE,bz,sm,Dj_zt)"
                            " values(:v0,:v1,:v2,:v3,'','','','','',:v4,:v5,0,0,0,0,:v6,:v7,3)"),
             {ledger::claimStampNumber(ctx, QStringLiteral("SK")), datetext::toText(ctx.now()), code, name, ys.toDb(),
              ss.toDb(), kOpeningText, kOpeningText});
}

// "yyyy-MM-dd" of a vehicle date cell; empty stays empty.
bool vehicleDate(const QString& cell, QString* out)
{
    // A blank cell is a valid answer, so false is left for text that cannot be read as a date.
    const QString t = cell.trimmed();
    if (t.isEmpty()) {
        out->clear();
        return true;
    }
    // A time of day in the cell is accepted but dropped, because only the date part is written
    // out.
    const QDateTime dt = datetext::parse(t);
    if (!dt.isValid())
        return false;
    *out = datetext::toText(dt.date());
    return true;
}

// Writes the grid's vehicles: a plate of this customer is updated in place, a new one inserted,
// one of another customer refuses; the customer's plates not listed are dropped. Fills carNo
// with the plates in grid order.
Outcome writeVehicles(const QSqlDatabase& db, const QString& code, const QList<Vehicle>& vehicles, QString* carNo)
{
    // Grid rows that hold just this default plate are skipped like empty ones: their dates are not
    // checked and they do not reach the kept list.
    const QString bare = defaultPlate(db).trimmed();
    QStringList kept;
    for (const Vehicle& v : vehicles) {
        const QString plate = v.plate.trimmed();
        if (plate.isEmpty() || plate == bare)
            continue;
        // The three dates stay in the order of cells: 0 produced, 1 insured, 2 inspected. They are
        // checked before this row is written, but earlier rows may already be in the table, so a
        // refusal relies on the caller not committing.
        QString dates[3];
        const QString* cells[3] = {&v.produceDate, &v.insuranceDate, &v.censorDate};
        for (int i = 0; i < 3; ++i)
            if (!vehicleDate(*cells[i], &dates[i]))
                return refuse(Problem::BadDate, QStringLiteral("车牌号码：[%1]的日期[%2]格式不正确！").arg(plate, cells[i]->trimmed()));
        // A plate already taken from this grid is deliberately not treated as ours. If the same
        // plate is entered twice, the first row is written and the second then finds it in the
        // table and is refused as a duplicate, instead of silently overwriting it.
        const bool ours = kept.contains(plate, Qt::CaseInsensitive)
            ? false
            : db::scalar(db, QStringLiteral("select 1 from C_CarBasic where C_CarNO=:v0 and C_ID=:v1"), {plate, code}).isValid();
        if (!ours && db::scalar(db, QStringLiteral("select 1 from C_CarBasic where C_CarNO=:v0"), {plate}).isValid())
            return refuse(Problem::DuplicatePlate, QStringLiteral("车牌号码：[%1]已经存在，请确认生再输入！").arg(plate));
        // One list serves both statements. Plate and code stand last, as :v10 and :v11, because
        // the update needs them in its where clause; the insert names its columns in the same
        // order.
        const QVariantList values{v.carType.trimmed(), v.engineNo.trimmed(), v.shelfNo.trimmed(), dates[0], v.mileage.trimmed(),
                                  dates[1], dates[2], v.driverName.trimmed(), v.driverTel.trimmed(), v.remark.trimmed(), plate, code};
        if (ours)
            db::exec(db,
                     QStringLiteral("update C_CarBasic set CarType=:v0,EngineNO=:v1,ShelfNO=:v2,ProduceDate=:v3,Mileage=:v4,"
                                    "InsuranceDate=:v5,CensorDate=:v6,Drivers_Name=:v7,Drivers_Tel=:v8,bz=:v9"
                                    " where C_CarNO=:v10 and C_ID=:v11"),
                     values);
        else
            db::exec(db,
                     QStringLiteral("insert into C_CarBasic(CarType,EngineNO,ShelfNO,ProduceDate,Mileage,InsuranceDate,"
                                    "CensorDate,Drivers_Name,Drivers_Tel,bz,C_CarNO,C_ID)"
                                    " values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10,:v11)"),
                     values);
        kept << plate;
    }
    // Plates no longer in the grid leave the customer.
    QSqlQuery q = db::exec(db, QStringLiteral("select rowid,C_CarNO from C_CarBasic where C_ID=:v0"), {code});
    // Rowids are collected first and deleted after the query is finished, so the table is not
    // changed while it is being read. An empty kept list drops every plate of the customer.
    QVariantList dropped;
    while (q.next())
        if (!kept.contains(q.value(1).toString().trimmed(), Qt::CaseInsensitive))
            dropped << q.value(0);
    q.finish();
    for (const QVariant& rowid : dropped)
        db::exec(db, QStringLiteral("delete from C_CarBasic where rowid=:v0"), {rowid});
    *carNo = kept.join(QString());
    return {};
}

// Replaces the copies of the name held in documents, matched by the unchanged code. CustomerBasic
// is not touched here, since saveCustomer has written it already in the same transaction.
void renameCustomer(const QSqlDatabase& db, const QString& code, const QString& name)
{
    const QVariantList args{name, code};
    // Archived headers and drafts of both sides carry the counterpart's code: only the
    // customer-side ones (kinds 4 to 6, and archived receipts) are this customer's.
    db::exec(db, QStringLiteral("update Del_pj set dw_Name=:v0 where dw_id=:v1 and (id like 'SK%' or id in"
                                " (select id from Del_StockChange where DW_ID=:v2 and Zt in (4,5,6)))"),
             {name, code, code});
    db::exec(db, QStringLiteral("update Del_StockChange set DW_Name=:v0 where DW_ID=:v1 and Zt in (4,5,6)"), args);
    db::exec(db, QStringLiteral("update KhFk set C_Name=:v0 where C_id=:v1"), args);
    db::exec(db, QStringLiteral("update PJ_CK set C_Name=:v0 where C_id=:v1"), args);
    db::exec(db, QStringLiteral("update Quotations set C_Name=:v0 where C_ID=:v1"), args);
    db::exec(db, QStringLiteral("update StockChange set DW_Name=:v0 where DW_ID=:v1 and Zt in (4,5,6)"), args);
    db::exec(db, QStringLiteral("update TempSheet set Provide_Name=:v0 where Provide_id=:v1 and Zt in (4,5,6)"), args);
}

// The opening amount becomes amount: the balance moves by the difference through the ledger,
// the opening row is rewritten, or inserted when missing.
void setOpening(const ledger::Context& ctx, const QString& code, const QString& name, Money amount)
{
    // The balance must consist of the opening amount alone, because it is moved to exactly the new
    // amount and anything posted since would be lost in the difference. A balance of 300 and a new
    // amount of 500 pass +200 to the ledger; a customer just added starts from 0, so the whole
    // amount is passed.
    const Money balance = Money::fromVariant(db::scalar(ctx.db, QStringLiteral("select C_Money from CustomerBasic where C_ID=:v0"), {code}));
    ledger::changeCustomerBalance(ctx, code, amount - balance);
    // Keeping this column equal to the new balance is what lets customerOpeningEditable allow
    // another correction later.
    db::exec(ctx.db, QStringLiteral("update CustomerBasic set Customer_Qcje=:v0 where C_ID=:v1"), {amount.toDb(), code});
    const QVariant id = openingRowId(ctx.db, code);
    if (!id.isValid()) {
        insertOpeningRow(ctx, code, name, amount);
        return;
    }
    Money ys, ss;
    openingAmounts(amount, &ys, &ss);
    // Both amounts are rewritten, so a change of sign clears the side used before. The row keeps
    // its number and date.
    db::exec(ctx.db, QStringLiteral("update PJ_CK set YS_je=:v0,SS_je=:v1 where id=:v2"), {ys.toDb(), ss.toDb(), id});
}

} // namespace

QString birthdayText(int month, int day, bool* ok)
{
    *ok = true;
    // Either part being 0 means no birthday, which is a success with empty text, so month 5 with
    // day 0 is not refused.
    if (month == 0 || day == 0)
        return {};
    // 2000 is a leap year, so 29 February passes while 30 February fails. Month 3 and day 5 give
    // "03-05".
    const QDate d(2000, month, day);
    if (!d.isValid()) {
        *ok = false;
        return {};
    }
    return d.toString(QStringLiteral("MM-dd"));
}

QString defaultPlate(const QSqlDatabase& db)
{
    return db::scalar(db, QStringLiteral("select CarID from Sys_Setup limit 1")).toString();
}

bool customerOpeningEditable(const QSqlDatabase& db, const QString& code)
{
    QSqlQuery q = db::exec(db, QStringLiteral("select Customer_Qcje,C_Money from CustomerBasic where C_ID=:v0"), {code});
    if (!q.next())
        return false;
    // Two stored amounts are compared, and no documents are looked up: 500 against 500 is
    // editable, 500 against 420 is not. A customer that is not found counts as not editable.
    return Money::fromVariant(q.value(0)) == Money::fromVariant(q.value(1));
}

Outcome saveCustomer(const ledger::Context& ctx, const CustomerInput& in)
{
    const QSqlDatabase& db = ctx.db;
    const QString code = in.code.trimmed();
    const QString name = in.name.trimmed();
    if (code.isEmpty())
        return refuse(Problem::EmptyCode, QStringLiteral("客户编号不能为空，请重新输入！"));
    if (name.isEmpty())
        return refuse(Problem::EmptyName, QStringLiteral("客户名称不能为空，请重新输入！"));
    if (in.typeName.trimmed().isEmpty())
        return refuse(Problem::EmptyType, QStringLiteral("客户类型不能为空，请重新输入！"));
    // These checks need no database and run before the transaction opens; the first one that fails
    // decides the message shown.
    bool birthdayOk = true;
    const QString birthday = birthdayText(in.birthMonth, in.birthDay, &birthdayOk);
    if (!birthdayOk)
        return refuse(Problem::BadBirthday, QStringLiteral("客户生日格式不正确，请重新输入！"));
    const Money one = Money::fromInt(1);
    // Rates are capped at 1, meaning the full price: 0.85 stays as it is, 1.2 becomes 1.
    const Money partsDiscount = std::min(in.partsDiscount, one);
    const Money labourDiscount = std::min(in.labourDiscount, one);
    const QString shortName = pinyin::GetPinyinCode(name, 0, 50);
    const QString kind = QString::fromUtf8(in.repair ? kRepairKind : kPartsKind);
    const QString secondDefault = QStringLiteral("默认客户已经存在，请重新输入！");

    // The lookups below share the transaction with the writes they guard. Each refusal from here
    // on returns without reaching commit.
    db::Transaction tx(db);
    if (in.adding) {
        if (db::scalar(db, QStringLiteral("select 1 from CustomerBasic where C_ID=:v0"), {code}).isValid())
            return refuse(Problem::DuplicateCode, QStringLiteral("该客户编号已经存在，请重新输入！"));
        if (in.isDefault && db::scalar(db, QStringLiteral("select 1 from CustomerBasic where mr<>0 limit 1")).isValid())
            return refuse(Problem::SecondDefault, secondDefault);
    } else {
        if (!db::scalar(db, QStringLiteral("select 1 from CustomerBasic where C_ID=:v0"), {code}).isValid())
            return refuse(Problem::NotFound, QStringLiteral("该客户不存在！"));
        // The customer's own row is left out, otherwise saving the present default customer again
        // would be refused as a second default.
        if (in.isDefault
            && db::scalar(db, QStringLiteral("select 1 from CustomerBasic where mr<>0 and C_ID<>:v0 limit 1"), {code}).isValid())
            return refuse(Problem::SecondDefault, secondDefault);
    }
    // Decided from the stored amounts before this save writes anything. A new customer has no
    // stored amounts to compare, so the lookup is skipped.
    const bool openingEditable = in.adding || customerOpeningEditable(db, code);
    // A bare row with zero balance, points and opening amount comes first, so the update below
    // serves adding and modifying alike and the ledger calls find a row to work on.
    if (in.adding)
        db::exec(db, QStringLiteral("insert into CustomerBasic(C_ID,C_Money,C_Jf,Customer_Qcje) values(:v0,0,0,0)"), {code});
    QString carNo;
    // A parts customer passes an empty list, so changing a repair customer to that kind removes
    // its stored vehicles. The plates come back joined without a separator, A1 and B2 as A1B2, and
    // go to CarNO, where customerSearch looks for a part of them.
    const Outcome vehicles = writeVehicles(db, code, in.repair ? in.vehicles : QList<Vehicle>{}, &carNo);
    if (!vehicles.ok())
        return vehicles;
    db::exec(db,
             QStringLiteral("update CustomerBasic set C_Name=:v0,C_NameShort=:v1,C_Linkman=:v2,C_Tel=:v3,C_Address=:v4,"
                            "C_BZ=:v5,C_Stop=:v6,C_Type=:v7,C_ZT=:v8,C_Birthday=:v9,CarNO=:v10,PJ_zk=:v11,WX_zk=:v12,"
                            "C_Personnel_Name=:v13,mr=:v14 where C_ID=:v15"),
             {name, shortName, in.linkman, in.tel, in.address, in.remark, int(in.stopped), in.typeCode, kind, birthday, carNo,
              partsDiscount.toDb(), labourDiscount.toDb(), in.salesman, int(in.isDefault), code});
    if (in.adding) {
        // Starting points are posted only here; on modify in.points is ignored.
        ledger::changePoints(ctx, code, in.points, QStringLiteral("添加客户时积分"));
        if (!in.opening.isZero())
            setOpening(ctx, code, in.name, in.opening);
    } else {
        // Unlike when adding, zero is passed on too, because it may have to replace an earlier
        // amount. When the opening is no longer editable, the entered amount is ignored without a
        // refusal.
        if (openingEditable)
            setOpening(ctx, code, in.name, in.opening);
        // The comparison uses the old name given by the caller, not one read here, so oldName must
        // be the stored name or the copies in the documents are not brought up to date. This also
        // renames the opening row, which setOpening leaves alone when it already exists.
        if (name != in.oldName)
            renameCustomer(db, code, name);
    }
    tx.commit();
    return {};
}

Outcome customerDeletable(const QSqlDatabase& db, const QString& code)
{
    if (!db::scalar(db, QStringLiteral("select 1 from CustomerBasic where C_ID=:v0"), {code}).isValid())
        return refuse(Problem::NotFound, QStringLiteral("该客户不存在！"));
    QString used = masterdata::firstUse(db, customerUses(), code);
    // PJ_CK is asked separately because the opening row must not count. The coalesce matters for a
    // null sm: without it the condition would be null for a state 3 row and that row would be
    // overlooked.
    if (used.isEmpty()
        && db::scalar(db, QStringLiteral("select 1 from PJ_CK where C_id=:v0 and not (Dj_zt=3 and coalesce(sm,'')=:v1) limit 1"),
                      {code, kOpeningText})
               .isValid())
        used = QStringLiteral("PJ_CK.C_id");
    if (!used.isEmpty())
        return refuse(Problem::InUse, QStringLiteral("该客户已经有往来账务，不能删除！"), used);
    return {};
}

Outcome deleteCustomer(const ledger::Context& ctx, const QString& code)
{
    db::Transaction tx(ctx.db);
    // The check runs inside the transaction that deletes, so it is tied to the same work and not
    // to an earlier answer shown to the user.
    if (Outcome out = customerDeletable(ctx.db, code); !out.ok())
        return out;
    db::exec(ctx.db, QStringLiteral("delete from CustomerBasic where C_ID=:v0"), {code});
    db::exec(ctx.db, QStringLiteral("delete from C_CarBasic where C_ID=:v0"), {code});
    // The check above has already refused a customer with other PJ_CK rows, so the opening entry
    // is what remains to be removed.
    db::exec(ctx.db, QStringLiteral("delete from PJ_CK where C_id=:v0 and Dj_zt=3 and sm=:v1"), {code, kOpeningText});
    tx.commit();
    return {};
}

QList<QStringList> customerVehicles(const QSqlDatabase& db, const QString& code)
{
    QList<QStringList> out;
    QSqlQuery q = db::exec(db, QStringLiteral("select C_CarNO,CarType,EngineNO,ShelfNO,ProduceDate,Mileage,"
                                              "InsuranceDate,CensorDate,Drivers_Name,Drivers_Tel,bz from C_CarBasic "
                                              "where C_ID=:v0 order by rowid"),
                           {code});
    while (q.next()) {
        QStringList row;
        // Eleven is the number of columns selected above. The select, this count and the vehicle
        // grid must change together; null values become empty text.
        for (int c = 0; c < 11; ++c)
            row << q.value(c).toString();
        out << row;
    }
    return out;
}

QString nextCustomerCode(const QSqlDatabase& db) { return masterdata::nextCode(db, "CustomerBasic", "C_ID"); }

namespace {

// The balance is negated for display while the opening amount is not: a customer who owes 500 has
// C_Money 500 in the table and -500 in the list. Both list queries use these columns, so a grid
// can show either result.
const char* kListColumns =
    "select Customer_Type.NoteName,C_ID,C_Name,C_NameShort,C_Type,C_Linkman,C_Tel,C_Address,C_ZT,C_Stop,"
    "-C_Money as C_Money,C_Birthday,C_BZ,CarNO,Customer_Qcje,PJ_zk,WX_zk,C_Personnel_Name,c_jf,mr";

} // namespace

SearchQuery customerSearch(const QString& text, bool showStopped)
{
    SearchQuery q;
    q.sql = QString::fromUtf8(kListColumns)
        + QStringLiteral(" from CustomerBasic left join Customer_Type on CustomerBasic.C_Type=Customer_Type.Child_Num"
                         " where C_ID<>''");
    // A null C_Stop counts as active because of the coalesce; a plain comparison with 0 would hide
    // such customers.
    if (!showStopped)
        q.sql += QStringLiteral(" and coalesce(C_Stop,0)=0");
    const QString t = text.trimmed();
    if (!t.isEmpty()) {
        q.sql += QStringLiteral(" and (C_ID like :v0 escape '\\' or C_Name like :v1 escape '\\'"
                                " or C_NameShort like :v2 escape '\\' or CarNO like :v3 escape '\\')");
        // One pattern is bound four times, once for each column searched. The escape clauses let
        // it carry a literal percent sign or underscore.
        const QString p = masterdata::containsPattern(t);
        q.args = {p, p, p, p};
    }
    return q;
}

SearchQuery customerTypeFilter(const QString& typeCode, bool showStopped)
{
    // The root does not go through the type tree: the plain list uses a left join and so keeps
    // customers whose type has no row, which the inner join below would lose.
    if (typeCode == kRootType)
        return customerSearch(QString(), showStopped);
    SearchQuery q;
    // Starts with the chosen code and keeps adding types whose Father_Num is already in the set.
    // If B is under A and C under B, asking for A yields A, B and C. Union, unlike union all,
    // drops repeated codes, so the recursion ends even if the types form a loop.
    q.sql = QStringLiteral("with recursive sub(code) as (select :v0 union select Child_Num from Customer_Type"
                           " join sub on Customer_Type.Father_Num=sub.code) ")
        + QString::fromUtf8(kListColumns)
        + QStringLiteral(" from CustomerBasic join Customer_Type on CustomerBasic.C_Type=Customer_Type.Child_Num"
                         " where C_Type in (select code from sub)");
    if (!showStopped)
        q.sql += QStringLiteral(" and coalesce(C_Stop,0)=0");
    q.args = {typeCode};
    return q;
}

std::optional<QSqlRecord> customerRecord(const QSqlDatabase& db, const QString& code)
{
    // With the left join, a customer whose type code has no match still opens in the editor, just
    // without a type name.
    return masterdata::recordOf(db, QStringLiteral("select C_Name,C_Linkman,C_Tel,C_Address,C_BZ,C_Type,Customer_Type.NoteName,PJ_zk,WX_zk,c_jf,"
                                 "C_Personnel_Name,Customer_Qcje,C_Stop,mr,C_Birthday,C_ZT from CustomerBasic left join "
                                 "Customer_Type on CustomerBasic.C_Type=Customer_Type.Child_Num where C_ID=:v0"), {code});
}

void customerList(db::RowSink& into, const QSqlDatabase& db, const QString& text, bool showStopped)
{
    masterdata::fill(into, db, customerSearch(text, showStopped));
}

void customerTypeList(db::RowSink& into, const QSqlDatabase& db, const QString& typeCode, bool showStopped)
{
    masterdata::fill(into, db, customerTypeFilter(typeCode, showStopped));
}

} // namespace customers
