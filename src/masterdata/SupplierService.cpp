/*
 * Stores suppliers in ProvideBasic and keeps their balance, opening document and copied names in
 * step. saveSupplier checks the input, writes the main row, lets setSupplierOpening move the
 * balance and the PJ_RK opening row, and then spreads a changed name. Balance and opening amount
 * start equal, and their equality later decides whether the opening amount may still change.
 * Saving and deleting each use one transaction, with refusals returned before anything is written.
 */
#include "masterdata/SupplierService.h"

#include "masterdata/Pinyin.h"
#include "core/ledger/Accounts.h"
#include "core/ledger/Numbering.h"
#include "platform/Db.h"

namespace masterdata {

namespace {

// This text is stored in PJ_RK.Sm and is how the opening row is found again. Changing it would cut
// off rows already saved, and the literal in supplierUses must stay equal to it.
const QString kOpeningText = QStringLiteral("期初建账");

// Supplier-side rows: purchase receipts and returns (2, 3); customers share the code series.
const QList<Use>& supplierUses()
{
    // The coalesce matters for an FK row whose Sm is null: the plain comparison would give null,
    // the not would stay null, and a real payment would go uncounted. With '' the row counts as
    // use.
    static const QList<Use> uses{
        {"StockChange", "DW_ID", "Zt in (2,3)"},
        {"PJ_RK", "Provide_id", "not (id like 'FK%' and coalesce(Sm,'')='期初建账')"}, // its own opening row goes with it
        {"GhsFk", "Provide_id"},
    };
    return uses;
}

// Documents hold a copy of the supplier name beside the code, so rows are found by code and only
// the name is rewritten. The Zt filter keeps customer rows with the same code unchanged.
void renameSupplier(const QSqlDatabase& db, const QString& code, const QString& name)
{
    const QVariantList args{name, code};
    // An archived header is a supplier's when its archived lines are purchase lines.
    db::exec(db, QStringLiteral("update Del_pj set dw_Name=:v0 where dw_id=:v1 and id in"
                                " (select id from Del_StockChange where DW_ID=:v2 and Zt in (2,3))"),
             {name, code, code});
    db::exec(db, QStringLiteral("update Del_StockChange set DW_Name=:v0 where DW_ID=:v1 and Zt in (2,3)"), args);
    db::exec(db, QStringLiteral("update GhsFk set Provide_Name=:v0 where Provide_id=:v1"), args);
    db::exec(db, QStringLiteral("update PJ_RK set Provide_Name=:v0 where Provide_id=:v1"), args);
    db::exec(db, QStringLiteral("update StockChange set DW_Name=:v0 where DW_ID=:v1 and Zt in (2,3)"), args);
    db::exec(db, QStringLiteral("update TempSheet set Provide_Name=:v0 where Provide_id=:v1 and Zt in (2,3)"), args);
}

} // namespace

void setSupplierOpening(const QSqlDatabase& db, const QString& code, const QString& name, money::Money amount,
                        const QDateTime& now)
{
    // The balance, the opening amount and the document change in separate statements, so without a
    // surrounding transaction a failure could leave them disagreeing.
    db::requireTransaction(db, "setSupplierOpening");
    ledger::Context ctx;
    ctx.db = db;
    // The clock is fixed to the caller's time, so whatever asks ctx for the time sees the same
    // moment that is written to Date_Time.
    ctx.clock = [now] { return now; };
    // The balance moves by the change of the opening amount (the caller only lets it change while
    // nothing else has moved the balance).
    const money::Money oldOpening = money::Money::fromVariant(
        db::scalar(db, QStringLiteral("select Provide_Qcje from ProvideBasic where Provide_id=:v0"), {code}));
    ledger::changeSupplierBalance(ctx, code, amount - oldOpening);
    db::exec(db, QStringLiteral("update ProvideBasic set Provide_Qcje=:v0 where Provide_id=:v1"), {amount.toDb(), code});
    // A prepayment (negative amount) shows as a positive paid amount.
    const money::Money payable = amount.isNegative() || amount.isZero() ? money::Money() : amount;
    const money::Money paid = payable.isZero() ? -amount : money::Money();
    const QVariant openingId = db::scalar(
        db, QStringLiteral("select id from PJ_RK where Provide_id=:v0 and id like 'FK%' and Sm=:v1 limit 1"),
        {code, kOpeningText});
    // An existing opening row is updated even when the amount becomes 0; it then stays with both
    // amounts at 0 instead of being deleted. Its supplier name is not touched here.
    if (openingId.isValid()) {
        db::exec(db, QStringLiteral("update PJ_RK set YF_je=:v0,SF_je=:v1 where id=:v2"),
                 {payable.toDb(), paid.toDb(), openingId});
        return;
    }
    if (amount.isZero())
        return;
    // Both marks of an opening row are written here, the FK number and Sm. The lookup above,
    // supplierUses and deleteSupplier need the two together to tell it from an ordinary payment.
    db::exec(db,
             QStringLiteral("insert into PJ_RK(id,Date_Time,Provide_id,Provide_Name,W_Name,InvoiceNO,Personnel_Name,"
                            "Settlement,YF_je,SF_je,YH_je,SF,YH,YFK_JE,bz,Sm,dj_zt)"
                            " values(:v0,:v1,:v2,:v3,'','','','',:v4,:v5,0,0,0,0,:v6,:v7,3)"),
             {ledger::claimStampNumber(ctx, QStringLiteral("FK")), now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
              code, name, payable.toDb(), paid.toDb(), kOpeningText, kOpeningText});
}

// Compares the opening amount with the current balance: 100 and 100 may change, 100 and 70 may
// not. A supplier that no longer exists gives false.
bool supplierOpeningEditable(const QSqlDatabase& db, const QString& code)
{
    QSqlQuery q = db::exec(db, QStringLiteral("select Provide_Qcje,Provide_Money from ProvideBasic where Provide_id=:v0"), {code});
    if (!q.next())
        return false;
    return money::Money::fromVariant(q.value(0)) == money::Money::fromVariant(q.value(1));
}

// The code and name are trimmed once and only the trimmed values are used, so spaces alone count
// as empty. The date is passed on to the opening document.
Outcome saveSupplier(const QSqlDatabase& db, const SupplierInput& in, const QDateTime& now)
{
    const QString code = in.code.trimmed();
    const QString name = in.name.trimmed();
    if (code.isEmpty())
        return refuse(Problem::EmptyCode, QStringLiteral("供货商编号不能为空，请重新输入！"));
    if (name.isEmpty())
        return refuse(Problem::EmptyName, QStringLiteral("供货商名称不能为空，请重新输入！"));
    // Stored with the supplier so that supplierSearch can match it; it is worked out again on each
    // save and so follows a rename.
    const QString shortName = pinyin::GetPinyinCode(name, 0, 50);
    const QString secondDefault = QStringLiteral("默认供货商已经存在，请重新输入！");

    db::Transaction tx(db);
    if (in.adding) {
        if (db::scalar(db, QStringLiteral("select 1 from ProvideBasic where Provide_id=:v0"), {code}).isValid())
            return refuse(Problem::DuplicateCode, QStringLiteral("该供货商编号已经存在，请重新输入！"));
        // At most one supplier may be the default. The new one is refused; the existing default is
        // not switched off.
        if (in.isDefault && db::scalar(db, QStringLiteral("select 1 from ProvideBasic where mr<>0 limit 1")).isValid())
            return refuse(Problem::SecondDefault, secondDefault);
        // Balance and opening amount are both inserted as 0, because setSupplierOpening posts the
        // difference from the stored opening amount and would otherwise count it twice.
        db::exec(db,
                 QStringLiteral("insert into ProvideBasic(Provide_id,Provide_Name,Provide_NameShort,Provide_Linkman,"
                                "Provide_Tel,Provide_Address,Provide_Money,Provide_BZ,Provide_Stop,Provide_Qcje,mr)"
                                " values(:v0,:v1,:v2,:v3,:v4,:v5,0,:v6,:v7,0,:v8)"),
                 {code, name, shortName, in.linkman, in.tel, in.address, in.remark, int(in.stopped), int(in.isDefault)});
        setSupplierOpening(db, code, name, in.opening, now);
    } else {
        // The supplier's own row is excluded, so the current default can be saved again with its
        // mark still set.
        if (in.isDefault
            && db::scalar(db, QStringLiteral("select 1 from ProvideBasic where mr<>0 and Provide_id<>:v0 limit 1"), {code})
                   .isValid())
            return refuse(Problem::SecondDefault, secondDefault);
        // When the amount is locked, the entered value is skipped without a refusal and the other
        // fields are still saved.
        const bool openingEditable = supplierOpeningEditable(db, code);
        db::exec(db,
                 QStringLiteral("update ProvideBasic set Provide_Name=:v0,Provide_NameShort=:v1,Provide_Linkman=:v2,"
                                "Provide_Tel=:v3,Provide_Address=:v4,Provide_BZ=:v5,Provide_Stop=:v6,mr=:v7"
                                " where Provide_id=:v8"),
                 {name, shortName, in.linkman, in.tel, in.address, in.remark, int(in.stopped), int(in.isDefault), code});
        if (openingEditable)
            setSupplierOpening(db, code, name, in.opening, now);
        // Runs after the opening step, so an opening row found there gets the new name here
        // together with the other documents.
        if (name != in.oldName)
            renameSupplier(db, code, name);
    }
    tx.commit();
    return {};
}

Outcome supplierDeletable(const QSqlDatabase& db, const QString& code)
{
    const QString used = firstUse(db, supplierUses(), code);
    if (!used.isEmpty())
        return refuse(Problem::InUse, QStringLiteral("该供货商已经有往来账务，不能删除！"), used);
    return {};
}

Outcome deleteSupplier(const QSqlDatabase& db, const QString& code)
{
    db::Transaction tx(db);
    // The same test the user's question relied on, repeated inside the transaction because
    // documents may have been added since.
    if (Outcome o = supplierDeletable(db, code); !o.ok())
        return o;
    // supplierUses does not count this row, so the delete can get here while it exists; left
    // behind, it would name a supplier that is gone.
    db::exec(db, QStringLiteral("delete from PJ_RK where Provide_id=:v0 and id like 'FK%' and Sm=:v1"), {code, kOpeningText});
    db::exec(db, QStringLiteral("delete from ProvideBasic where Provide_id=:v0"), {code});
    tx.commit();
    return {};
}

QString nextSupplierCode(const QSqlDatabase& db) { return nextCode(db, "ProvideBasic", "Provide_id"); }

SearchQuery supplierSearch(const QString& text, bool showStopped)
{
    SearchQuery q;
    // The fixed condition skips rows with an empty code and also lets each further filter be added
    // with "and".
    q.sql = QStringLiteral("select Provide_id,Provide_Name,Provide_Linkman,Provide_Tel,Provide_Address,mr,Provide_Stop,"
                           "Provide_BZ,Provide_NameShort,Provide_Money,Provide_Qcje from ProvideBasic where Provide_id<>''");
    // A null stop mark is treated as 0, so such suppliers still appear among the active ones.
    if (!showStopped)
        q.sql += QStringLiteral(" and coalesce(Provide_Stop,0)=0");
    const QString t = text.trimmed();
    if (!t.isEmpty()) {
        q.sql += QStringLiteral(" and (Provide_id like :v0 escape '\\' or Provide_Name like :v1 escape '\\'"
                                " or Provide_NameShort like :v2 escape '\\' or Provide_Tel like :v3 escape '\\')");
        // The four placeholders are filled in order, so the one pattern is given four times. A new
        // searched column needs its own placeholder and one more entry in args.
        const QString p = containsPattern(t);
        q.args = {p, p, p, p};
    }
    return q;
}

std::optional<QSqlRecord> supplierRecord(const QSqlDatabase& db, const QString& code)
{
    // fillForModify reads this record by position, so a column added in the middle would shift
    // values into the wrong boxes.
    return masterdata::recordOf(db, QStringLiteral("select Provide_Name,Provide_Linkman,Provide_Tel,Provide_Address,Provide_BZ,Provide_Qcje,"
                                 "Provide_Stop,mr from ProvideBasic where Provide_id=:v0"), {code});
}

} // namespace masterdata
