/*
 * Builds and runs the SQL behind the parts catalogue. One column list serves inserting, updating
 * and reading a part, so the list, the bound values and the field reads must keep the same order.
 * The writing functions test their input first, then work inside a transaction and commit as the
 * last step; a refusal comes back as an Outcome, a database failure as an exception. The search
 * functions touch no data: they compose a statement with its arguments for the caller to run.
 */
#include "masterdata/PartService.h"

#include "core/ledger/MovementTotals.h"
#include "core/ledger/StockLedger.h"
#include "masterdata/LookupLists.h"
#include "masterdata/Pinyin.h"
#include "platform/Db.h"
#include "platform/DbColumn.h"

namespace masterdata {

namespace {

const QString kEmptyCode = QStringLiteral("配件编码不能为空，请重新输入！");
const QString kEmptyName = QStringLiteral("配件名称不能为空，请重新输入！");
const QString kEmptyModel = QStringLiteral("适用车型不能为空，请重新输入！");
const QString kNoWarehouse = QStringLiteral("请选择期初建账的商品存放的仓库！");
const QString kDuplicate = QStringLiteral("该配件编码已经存在，请重新输入！");
const QString kHasBusiness = QStringLiteral("该配件已经发生过业务，不能删除！");

// The values of the columns after P_ID, in the order of partColumns().
QVariantList partValues(const PartInput& p)
{
    // Each value sits at the position of its column, so a column added to or moved in the list
    // needs the same change here and in readPart. The short name is always derived from the
    // trimmed name, cut to 50 GBK bytes: 重庆 gives "CQ". Page numbers are bound as text, flags as 1
    // or 0.
    return {p.name.trimmed(), pinyin::GetPinyinCode(p.name.trimmed(), 0, 50), p.unit, p.type, p.model, p.brand,
            p.address, p.imported ? 1 : 0, p.purchase1.toDb(), p.purchase2.toDb(), p.purchase3.toDb(),
            p.trade1.toDb(), p.trade2.toDb(), p.trade3.toDb(), p.retail.toDb(), p.minimum.toDb(),
            p.packQty.toDb(), p.weight.toDb(), p.handbook, QString::number(p.beginPage), QString::number(p.endPage),
            p.stockUp, p.stockDown, p.remark, p.stopped ? 1 : 0, p.shelf};
}

// The 26 columns that both saves write. P_ID is left out because an insert puts it first while an
// update needs it only in the condition.
const QStringList& partColumns()
{
    static const QStringList cols{
        QStringLiteral("P_Name"), QStringLiteral("P_NameShort"), QStringLiteral("P_Unit"), QStringLiteral("P_Type"),
        QStringLiteral("P_Specifications"), QStringLiteral("P_Brand"), QStringLiteral("P_Address"),
        QStringLiteral("P_Import"), QStringLiteral("P_PurchasePrice1"), QStringLiteral("P_PurchasePrice2"),
        QStringLiteral("P_PurchasePrice3"), QStringLiteral("P_TradePrice1"), QStringLiteral("P_TradePrice2"),
        QStringLiteral("P_TradePrice3"), QStringLiteral("P_RetailPrice"), QStringLiteral("P_MinimumPrice"),
        QStringLiteral("P_P_Number"), QStringLiteral("P_Weight"), QStringLiteral("P_HandBook"),
        QStringLiteral("P_BeginPage"), QStringLiteral("P_EndPage"), QStringLiteral("P_StockUp"),
        QStringLiteral("P_StockDown"), QStringLiteral("P_BZ"), QStringLiteral("P_StopUse"), QStringLiteral("hjwz")};
    return cols;
}

// Stops at the first failing field, in the order code, name, model, so the user sees one message
// at a time.
Outcome checkInput(const PartInput& p)
{
    if (p.id.trimmed().isEmpty())
        return refuse(Problem::EmptyCode, kEmptyCode);
    if (p.name.trimmed().isEmpty())
        return refuse(Problem::EmptyName, kEmptyName);
    if (p.model.isEmpty())
        return refuse(Problem::EmptyModel, kEmptyModel);
    return {};
}

} // namespace

QString proposePartCode(const QSqlDatabase& db)
{
    if (db::scalar(db, QStringLiteral("select SPid from Sys_Setup limit 1")).toInt() == 0)
        return {};
    // A failure while working out the next code only means that no code is proposed. The setting
    // above is read outside the try, so its failure still reaches the caller.
    try {
        return nextCode(db, "PartBasic", "P_ID");
    } catch (const db::DbError&) {
        return {};
    }
}

Outcome addPart(const ledger::Context& ctx, const PartInput& part, const PartOpening& opening)
{
    if (Outcome o = checkInput(part); !o.ok())
        return o;
    // A warehouse is needed only when there is a quantity to book; a cost without a quantity is
    // ignored.
    if (!opening.qty.isZero() && opening.warehouse.isEmpty())
        return refuse(Problem::NoWarehouse, kNoWarehouse);
    // These must stay ahead of the transaction: inside it, a refused save would take the new list
    // values back.
    addLookupValue(ctx.db, LookupList::Unit, part.unit);
    addLookupValue(ctx.db, LookupList::Type, part.type);
    addLookupValue(ctx.db, LookupList::Brand, part.brand);

    // Trimmed once, so that the duplicate test, the part row and the stock line all use the same
    // code.
    const QString id = part.id.trimmed();
    db::Transaction tx(ctx.db);
    // Returning here leaves the transaction uncommitted; nothing has been written in it yet.
    if (db::scalar(ctx.db, QStringLiteral("select count(*) from PartBasic where P_ID=:v0"), {id}).toInt() > 0)
        return refuse(Problem::DuplicateCode, kDuplicate);
    // The loop runs to size() inclusive because P_ID takes a mark too: 26 columns give :v0 to
    // :v26, with :v0 for the code.
    QStringList marks;
    for (int i = 0; i <= partColumns().size(); ++i)
        marks << QStringLiteral(":v%1").arg(i);
    db::exec(ctx.db,
             QStringLiteral("insert into PartBasic(P_ID,%1) values(%2)").arg(partColumns().join(u','), marks.join(u',')),
             QVariantList{id} + partValues(part));
    if (!opening.qty.isZero()) {
        // The clock is read once, so the document number and the movement's time name the same
        // second.
        const QDateTime now = ctx.now();
        ledger::StockLine line;
        line.docNo = now.toString(QStringLiteral("yyyyMMddHHmmss"));
        line.dateTime = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        line.kind = ledger::MoveKind::Opening;
        line.partId = id;
        line.warehouse = opening.warehouse;
        line.qty = opening.qty;
        line.price = opening.cost;
        // Booked before the commit, so the part and its opening stock are saved together or not at
        // all.
        ledger::setOpeningStock(ctx, line);
    }
    tx.commit();
    return {};
}

Outcome modifyPart(const ledger::Context& ctx, const PartInput& part)
{
    if (Outcome o = checkInput(part); !o.ok())
        return o;
    addLookupValue(ctx.db, LookupList::Unit, part.unit);
    addLookupValue(ctx.db, LookupList::Type, part.type);
    addLookupValue(ctx.db, LookupList::Brand, part.brand);
    // Here the columns take :v0 to :v25 and the code comes last as :v26, the reverse of addPart,
    // where the code is first. The argument list below follows that order.
    QStringList sets;
    for (int i = 0; i < partColumns().size(); ++i)
        sets << QStringLiteral("%1=:v%2").arg(partColumns().at(i)).arg(i);
    db::Transaction tx(ctx.db);
    const QSqlQuery q = db::exec(
        ctx.db, QStringLiteral("update PartBasic set %1 where P_ID=:v%2").arg(sets.join(u',')).arg(partColumns().size()),
        partValues(part) + QVariantList{part.id.trimmed()});
    // No row touched means that no part has this code. The refusal carries no message text, so a
    // caller that wants to show one must supply it.
    if (q.numRowsAffected() == 0)
        return refuse(Problem::NotFound, {});
    tx.commit();
    return {};
}

Outcome partDeletable(const QSqlDatabase& db, const QString& id)
{
    // Movements with Zt 1 do not count as business, so a part that has nothing but those can still
    // be deleted.
    if (db::scalar(db, QStringLiteral("select count(*) from StockChange where P_ID=:v0 and Zt<>1"), {id}).toInt() > 0)
        return refuse(Problem::InUse, kHasBusiness, QStringLiteral("StockChange.P_ID"));
    return {};
}

Outcome deletePart(const QSqlDatabase& db, const QString& id)
{
    // Opened before the test, so that the test and the deletes belong to the same transaction.
    db::Transaction tx(db);
    if (Outcome o = partDeletable(db, id); !o.ok())
        return o;
    db::exec(db, QStringLiteral("delete from PartBasic where P_ID=:v0"), {id});
    // Runs while the part's movements are still in StockChange, and with the same condition as the
    // delete that follows.
    ledger::removeMovementTotals(db, QStringLiteral("P_ID=:v0"), {id});
    db::exec(db, QStringLiteral("delete from StockChange where P_ID=:v0"), {id});
    db::exec(db, QStringLiteral("delete from Stock where P_ID=:v0"), {id});
    tx.commit();
    return {};
}

SearchQuery partStock(const QString& id)
{
    // The value is computed by the query, not stored: Part_SL 3 and Part_CB 12.5 give Part_ZJE
    // 37.5.
    return {QStringLiteral("select id,W_Name,P_ID,Part_SL,Part_CB,Part_SL*Part_CB as Part_ZJE from Stock where P_ID=:v0"), {id}};
}

QStringList warehouseNames(const QSqlDatabase& db)
{
    return db::textColumn(db, QStringLiteral("select W_Name from WareBasic order by rowid"));
}

const QString& partListSelect()
{
    // Ends right after the table name so that callers can append their own condition.
    static const QString sql = QStringLiteral(
        "select P_ID,P_Name,P_NameShort,P_Unit,P_Type,P_Brand,P_Address,hjwz,P_Import,"
        "P_PurchasePrice1,P_PurchasePrice2,P_PurchasePrice3,P_TradePrice1,P_TradePrice2,P_TradePrice3,"
        "P_RetailPrice,P_MinimumPrice,P_P_Number,P_Weight,P_HandBook,P_BeginPage,P_EndPage,P_StockUp,"
        "P_StockDown,P_BZ,P_StopUse,P_Specifications as cx from PartBasic");
    return sql;
}

namespace {

const db::Lookup& partModelNames()
{
    // As "left join Part_Class on P_Specifications=Child_Num" shows them, without a search of the
    // categories for each of a hundred thousand parts.
    static const db::Lookup lookup{QStringLiteral("cx"),
                                   QStringLiteral("select Child_Num,NoteName from Part_Class order by ID")};
    return lookup;
}

} // namespace

SearchQuery searchParts(const QString& text, bool showDisabled)
{
    // No text matches every part (a code is never null): the catalogue's whole list, the same
    // statement the model tree's root gives.
    if (text.isEmpty())
        return modelParts(kAllModels, showDisabled);
    const QString pattern = containsPattern(text);
    // The brackets around the three tests matter: without them the condition added below would
    // bind to the last "or" branch alone, and disabled parts would still match by code or name.
    SearchQuery q{partListSelect()
                      + QStringLiteral(" where (P_ID like :v0 escape '\\' or P_Name like :v1 escape '\\'"
                                       " or P_NameShort like :v2 escape '\\')"),
                  {pattern, pattern, pattern},
                  partModelNames()};
    if (!showDisabled) {
        // The number follows the three patterns, so another pattern above would shift it.
        q.sql += QStringLiteral(" and P_StopUse=:v3");
        q.args << 0;
    }
    return q;
}

SearchQuery modelParts(const QString& nodeCode, bool showDisabled)
{
    SearchQuery q{partListSelect(), {}, partModelNames()};
    QStringList where;
    // The root gets no condition at all, so parts whose model code is missing from Part_Class are
    // listed too.
    if (nodeCode != kAllModels) {
        // The node and its descendants; union stops at a parent link that loops back.
        where << QStringLiteral(
            "P_Specifications in (with recursive sub(c) as (select :v0 union "
            "select Child_Num from Part_Class join sub on Part_Class.Father_Num=sub.c) select c from sub)");
        q.args << nodeCode;
    }
    // The mark is numbered by the arguments already present, so this must come after the node's:
    // :v1 below a node, :v0 at the root.
    if (!showDisabled) {
        where << QStringLiteral("P_StopUse=:v%1").arg(q.args.size());
        q.args << 0;
    }
    // With the root and disabled parts shown there is no condition, and the plain select stays as
    // it is.
    if (!where.isEmpty())
        q.sql += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
    return q;
}

PartInput readPart(const QSqlDatabase& db, const QString& id)
{
    PartInput p;
    QSqlQuery q = db::exec(db, QStringLiteral("select P_ID,%1 from PartBasic where P_ID=:v0").arg(partColumns().join(u',')), {id});
    if (!q.next())
        return p;
    int i = 0;
    // Hands out the columns one after another; each call moves on, so the order of the statements
    // below is the column order.
    const auto next = [&]() { return q.value(i++); };
    p.id = next().toString();
    p.name = next().toString();
    // Read and dropped to keep the position right; the short name is computed again at each save.
    next(); // short name
    p.unit = next().toString();
    p.type = next().toString();
    p.model = next().toString();
    p.brand = next().toString();
    p.address = next().toString();
    p.imported = next().toBool();
    // Ten adjacent columns, from the first purchase price to the weight, read in list order.
    for (Money* m : {&p.purchase1, &p.purchase2, &p.purchase3, &p.trade1, &p.trade2, &p.trade3, &p.retail, &p.minimum,
                     &p.packQty, &p.weight})
        *m = Money::fromVariant(next());
    p.handbook = next().toString();
    p.beginPage = next().toInt();
    p.endPage = next().toInt();
    p.stockUp = next().toInt();
    p.stockDown = next().toInt();
    p.remark = next().toString();
    p.stopped = next().toBool();
    p.shelf = next().toString();
    return p;
}

QString modelName(const QSqlDatabase& db, const QString& code)
{
    return db::scalar(db, QStringLiteral("select NoteName from Part_Class where Child_Num=:v0"), {code}).toString();
}

QList<db::CodeName> partModels(const QSqlDatabase& db)
{
    return db::codeNames(db, QStringLiteral("select Child_Num,NoteName from Part_Class order by rowid"));
}

void partStock(db::RowSink& into, const QSqlDatabase& db, const QString& id) { fill(into, db, partStock(id)); }

} // namespace masterdata
