/*
 * Turns stored rows and typed codes into the part and labour lines the order form shows, and
 * writes an order back as a draft. The line queries rename their columns with aliases so that
 * different tables reach partOf and labourOf in one shape; a query and its row reader have to
 * change together. A sheet keeps several rows under one id, so lines are read in Auto_ID order and
 * a head is taken from the lowest Auto_ID. A head that is not found gives nullopt, while a line
 * reader gives empty lists. Saving runs the posting code's check first and hands the draft to
 * docservices only when it passes.
 */
#include "repair/posting/RepairOrderSources.h"

#include "docservices/Drafts.h"
#include "platform/Db.h"
#include "repair/intake/JobLines.h"
#include "repair/intake/RepairSheets.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace repair {

namespace {

using money::Rounding;

Money num(const QVariant& v) { return Money::fromVariant(v); }

using repairintake::lineAmount;

// Every row of a query, each read by read.
template <class Read>
auto everyRow(QSqlQuery q, Read read)
{
    // The element type follows from what read returns: partOf gives a QList of OrderPart, labourOf
    // one of OrderLabour.
    QList<decltype(read(q))> out;
    // A query just run stands before its first row, so next() has to come before the first read.
    while (q.next())
        out << read(q);
    return out;
}

// A part line from the named columns a query has (P_ID, P_Name, P_Unit, P_Type, P_Import, dj, sl,
// dzl, amount, bz); those it lacks keep their defaults, and without an amount the line's is
// dj × sl × dzl.
OrderPart partOf(const QSqlQuery& q)
{
    const QSqlRecord r = q.record();
    // Reading by name leaves each query free to order its columns. A column the query lacks has
    // index -1, which is why the optional ones are tested with has.
    auto at = [&](const char* name) { return q.value(r.indexOf(QLatin1String(name))); };
    auto has = [&](const char* name) { return r.indexOf(QLatin1String(name)) >= 0; };
    OrderPart p;
    p.line.partId = at("P_ID").toString();
    p.name = at("P_Name").toString();
    p.unit = at("P_Unit").toString();
    if (has("P_Type"))
        p.type = at("P_Type").toString();
    if (has("P_Import"))
        p.imported = at("P_Import").toInt() != 0;
    p.line.price = num(at("dj"));
    p.line.qty = num(at("sl"));
    p.line.rate = num(at("dzl"));
    // A selected amount is taken as stored, even where it differs from the product. The issue
    // sheet query selects none, so a row with dj 50, sl 2 and dzl 0.8 gets 50 × 2 × 0.8 = 80.
    p.line.amount = has("amount") ? num(at("amount")) : lineAmount(p.line.price, p.line.qty, p.line.rate);
    p.line.remark = at("bz").toString();
    return p;
}

// A labour line from the named columns (P_ID, name, dj, sl, dzl, amount, bz, Personnel_Name_wx);
// without a mechanic column the line has none.
OrderLabour labourOf(const QSqlQuery& q)
{
    const QSqlRecord r = q.record();
    auto at = [&](const char* name) { return q.value(r.indexOf(QLatin1String(name))); };
    OrderLabour l;
    l.line.itemId = at("P_ID").toString();
    l.name = at("name").toString();
    l.line.price = num(at("dj"));
    l.line.hours = num(at("sl"));
    l.line.rate = num(at("dzl"));
    // There is no product to fall back on here, so a query read through labourOf has to select
    // amount.
    l.line.amount = num(at("amount"));
    l.line.remark = at("bz").toString();
    if (r.indexOf(QStringLiteral("Personnel_Name_wx")) >= 0)
        l.line.mechanic = at("Personnel_Name_wx").toString();
    return l;
}

} // namespace

std::optional<OrderLabour> labourByCode(const QSqlDatabase& db, const QString& code, Money rate)
{
    const auto found = repairintake::labourByCode(db, code, rate);
    if (!found)
        return std::nullopt;
    OrderLabour l;
    l.line.itemId = found->p_id;
    l.name = found->r_name;
    l.line.price = found->dj;
    l.line.hours = found->sl;
    l.line.rate = found->dzl;
    // The lookup's own ze is kept instead of multiplying again. The commission stays unset, which
    // makes an ordinary posting take it from the repair item.
    l.line.amount = found->ze;
    return l;
}

std::optional<OrderPart> partByCode(const QSqlDatabase& db, const QString& code, Money rate)
{
    const auto found = repairintake::partByCode(db, code, rate);
    if (!found)
        return std::nullopt;
    OrderPart p;
    p.line.partId = found->p_id;
    p.name = found->p_name;
    p.unit = found->unit;
    p.type = found->type;
    p.imported = found->imported;
    p.line.price = found->dj;
    p.line.qty = found->sl;
    p.line.rate = found->dzl;
    // Worked out with the same lineAmount that partOf uses for issue lines, so equal figures give
    // equal amounts whether a part is typed or loaded.
    p.line.amount = lineAmount(p.line.price, p.line.qty, p.line.rate);
    return p;
}

OrderLines estimateLines(const QSqlDatabase& db, const QString& id)
{
    OrderLines out;
    // Parts and labour share this table, and P_Name is selected twice because partOf reads it as
    // P_Name and labourOf as name.
    QSqlQuery q = db::exec(db,
                           QStringLiteral("select P_ID,P_Name,P_Name as name,P_Unit,dj,sl,dzl,zje as amount,P_bz as bz,wx_zt "
                                          "from Quotations where id=:v0 order by Auto_ID"),
                           {id});
    while (q.next()) {
        // A null wx_zt converts to 0, so such a row counts as a part.
        if (q.value(QStringLiteral("wx_zt")).toInt() != 0)
            out.labour << labourOf(q);
        else
            out.parts << partOf(q);
    }
    return out;
}

QList<OrderLabour> dispatchLines(const QSqlDatabase& db, const QString& id)
{
    // The name comes from the sheet itself without a join, so a line stays even when its item is
    // no longer in RepairBasic.
    return everyRow(db::exec(db,
                             QStringLiteral("select P_ID,P_Name as name,dj,sl,dzl,zje as amount,P_bz as bz,Personnel_Name_wx from Pgd "
                                            "where id=:v0 order by Auto_ID"),
                             {id}),
                    labourOf);
}

QList<OrderPart> issueLines(const QSqlDatabase& db, const QString& id)
{
    return everyRow(db::exec(db,
                             QStringLiteral("select l.P_ID,p.P_Name,p.P_Unit,p.P_Type,p.P_Import,l.dj,l.sl,l.dzl,l.bz "
                                            "from Lld l join PartBasic p on p.P_ID=l.P_ID where l.id=:v0 order by l.Auto_ID"),
                             {id}),
                    partOf);
}

OrderLines draftLines(const QSqlDatabase& db, const QString& id)
{
    // P_ID names a part or a repair item depending on wx_zt, so each kind needs its own query with
    // its own join.
    OrderLines out;
    out.parts = everyRow(db::exec(db,
                                  QStringLiteral("select t.P_ID,p.P_Name,p.P_Unit,p.P_Type,p.P_Import,t.dj,t.sl,t.dzl,t.ze as amount,t.bz "
                                                 "from TempSheet t join PartBasic p on p.P_ID=t.P_ID "
                                                 "where t.id=:v0 and coalesce(t.wx_zt,0)=0 order by t.Auto_ID"),
                                  {id}),
                         partOf);
    out.labour = everyRow(db::exec(db,
                                   QStringLiteral("select t.P_ID,r.R_Name as name,t.dj,t.sl,t.dzl,t.ze as amount,t.bz,t.Personnel_Name_wx "
                                                  "from TempSheet t join RepairBasic r on r.R_ID=t.P_ID "
                                                  "where t.id=:v0 and t.wx_zt=1 order by t.Auto_ID"),
                                   {id}),
                          labourOf);
    return out;
}

std::optional<DraftHead> draftHead(const QSqlDatabase& db, const QString& id)
{
    QSqlQuery q = db::exec(db,
                           QStringLiteral("select id,Provide_id,CarNO,W_Name,Personnel_Name,dj_bz,InvoiceNO from TempSheet "
                                          "where id=:v0 order by Auto_ID limit 1"),
                           {id});
    if (!q.next())
        return std::nullopt;
    // Filled by position, so the select has to keep the member order of DraftHead: dj_bz becomes
    // the remark and InvoiceNO the category.
    return DraftHead{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                     q.value(4).toString(), q.value(5).toString(), q.value(6).toString()};
}

std::optional<SheetVehicle> sheetVehicle(const QSqlDatabase& db, const QString& id, bool issue)
{
    // The two tables spell their columns differently, but both selects give the plate first and
    // the customer second, so one read below serves both.
    QSqlQuery q = db::exec(db,
                           issue ? QStringLiteral("select Car_NO,DW_ID from Lld where id=:v0 order by Auto_ID limit 1")
                                 : QStringLiteral("select CarNO,C_ID from Pgd where id=:v0 order by Auto_ID limit 1"),
                           {id});
    if (!q.next())
        return std::nullopt;
    return SheetVehicle{q.value(0).toString(), q.value(1).toString()};
}

QString reverseEntryOfPlate(const QSqlDatabase& db, const QString& plate)
{
    return db::scalar(db, QStringLiteral("select id from wx_fjz where CarNO=:v0 order by Auto_ID limit 1"), {plate}).toString();
}

Money retailPrice(const QSqlDatabase& db, const QString& partId)
{
    return num(db::scalar(db, QStringLiteral("select P_RetailPrice from PartBasic where P_ID=:v0"), {partId}));
}

std::optional<ReverseEntry> reverseEntry(const QSqlDatabase& db, const QString& id)
{
    QSqlQuery q = db::exec(db,
                           QStringLiteral("select id,Date_Time,C_ID,C_Name,C_Linkman,C_Tel,CarNO,wxlb,C_Type,gzms,fdjh,cjh,W_Name,"
                                          "pgd_id,lld_id,Other_je from wx_fjz where id=:v0 order by Auto_ID limit 1"),
                           {id});
    if (!q.next())
        return std::nullopt;
    ReverseEntry e;
    // The members stand in the order of the first fifteen selected columns: column 7, wxlb, goes
    // to category. A new column means changing the select, this array, the loop bound and the
    // index of Other_je together.
    QString* const texts[] = {&e.id,      &e.date,  &e.customerId, &e.name,     &e.linkman,  &e.tel,       &e.carNo, &e.category,
                              &e.carType, &e.fault, &e.engineNo,   &e.frameNo,  &e.warehouse, &e.dispatchId, &e.issueId};
    for (int i = 0; i < 15; ++i)
        *texts[i] = q.value(i).toString();
    e.other = num(q.value(15));
    return e;
}

std::optional<QDateTime> storedDateTime(const QString& text)
{
    const QString t = text.trimmed();
    // A format has to match the whole text, so a bare date fails the first three and is read by
    // the last as midnight. The format with a single H takes an hour without its leading zero,
    // such as 9:07:00.
    for (const QString& f : {QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-dd H:mm:ss"), QStringLiteral("yyyy-MM-dd HH:mm"),
                             QStringLiteral("yyyy-MM-dd")}) {
        const QDateTime d = QDateTime::fromString(t, f);
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

QString saveOrderDraft(const ledger::Context& ctx, const RepairOrder& o, const QString& customerName)
{
    // With posting off, check leaves out the stock rule and the walk-in debt refusal, so such an
    // order can still be kept. An unregistered plate does not stop the save, since it is reported
    // apart from the problem.
    if (const Check c = check(ctx, o, false); !c.ok())
        throw db::DbError(c.text);
    docservices::Draft d;
    d.header.id = o.draftId;
    d.header.kind = docservices::DraftKind::QuickRepair;
    d.header.date = o.date;
    d.header.warehouse = o.warehouse;
    d.header.counterpartId = o.customerId;
    d.header.counterpartName = customerName;
    // The category travels in the invoice number field, and draftHead reads it back from
    // InvoiceNO.
    d.header.invoiceNo = o.category;
    d.header.remark = o.remark;
    d.header.handler = o.handler;
    d.header.carNo = o.carNo;
    // DraftLine takes the quantity before the price, the opposite of PartLine. The flag is false
    // for a part and true for labour, and a part has no mechanic.
    for (const PartLine& p : o.parts)
        d.lines << docservices::DraftLine{p.partId, p.qty, p.price, p.rate, p.amount, false, p.remark, QString()};
    for (const LabourLine& l : o.labour)
        d.lines << docservices::DraftLine{l.itemId, l.hours, l.price, l.rate, l.amount, true, l.remark, l.mechanic};
    return docservices::saveDraft(ctx, d);
}

} // namespace repair
