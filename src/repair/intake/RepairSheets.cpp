/*
 * Checks and stores the three opening documents of a repair job, each going through a check
 * function and a save function. A check stops at the first refusal it meets and otherwise may hand
 * back a question. A save opens its transaction, runs the same refusals again, draws the number,
 * computes the totals and writes one row per line with the header repeated, then commits. The
 * private helpers at the top hold what the sheets share: numbering, time stamps, customer and
 * vehicle lookups and the stock comparison. Dispatch and issue sheets also move the linked
 * estimate's XS_ZT on within the same transaction.
 */
#include "repair/intake/RepairSheets.h"

#include "core/ledger/InputRefusals.h"
#include "core/ledger/Numbering.h"
#include "core/ledger/Shortfalls.h"
#include "platform/DateText.h"
#include "platform/Db.h"
#include "repair/intake/JobLines.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace repairintake {

namespace {

// Without an AM/PM part hh is the 24-hour clock, zero padded, so texts in this format sort in time
// order.
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

// The table each prefix counts its day's sequence in (fixed names, never input). The day's
// numbers are a range of id ("GJ20261215" up to "GJ20261215~"), which the index on id serves.
QString sequenceSql(const QString& prefix)
{
    // The upper bound works because '~' sorts after the ASCII digits and letters, so whatever
    // follows the date in a number stays inside the range. substr(id,-4) reads only the last four
    // characters, which leaves the middle part of the number out of the count.
    if (prefix == kDispatchPrefix)
        return QStringLiteral("select max(cast(substr(id,-4) as integer)) from Pgd where id>=:v0 and id<:v0||'~'");
    // Lld is narrowed to Zt=11, the value saveIssue writes, so rows with another Zt do not push
    // this sequence up.
    if (prefix == kIssuePrefix)
        return QStringLiteral("select max(cast(substr(id,-4) as integer)) from Lld where Zt=11 and id>=:v0 and id<:v0||'~'");
    // The estimate is the fallback: a prefix other than the two above also counts in Quotations,
    // so a new document kind needs a branch of its own here.
    return QStringLiteral("select max(cast(substr(id,-4) as integer)) from Quotations where id>=:v0 and id<:v0||'~'");
}

// Looks in all three document tables whatever the prefix, and in wx_fjz also under pgd_id and
// lld_id. A dispatch or issue number whose own rows were deleted thus stays taken while a wx_fjz
// row still refers to it.
bool repairNumberTaken(const QSqlDatabase& db, const QString& number)
{
    const bool taken =
        db::scalarCached(db,
                         QStringLiteral("select exists(select 1 from Quotations where id=:v0) or exists(select 1 from Pgd where id=:v0) "
                                        "or exists(select 1 from Lld where id=:v0) or exists(select 1 from wx_fjz where id=:v0 "
                                        "or pgd_id=:v0 or lld_id=:v0)"),
                         {number})
            .toInt()
        != 0;
    // The ledger's own test runs only when the repair tables do not have the number.
    return taken || ledger::numberTaken(db, number);
}

// Starts one above the day's largest sequence and steps on until a number is free. With 7 as the
// largest for PG on 2026-12-15 it tries 8 first, and 9 if 8 is still named somewhere. The result
// holds only as long as nobody else writes, so a caller that stores it must already be inside its
// transaction.
QString drawNumber(const ledger::Context& ctx, const QString& prefix, const QDate& date, const QString& middle)
{
    // The head searched for and the number built below must come from this same day, otherwise the
    // sequence would be counted on one day and used on another.
    const QDate day = ledger::documentDay(ctx, date);
    const QString head = prefix + day.toString(QStringLiteral("yyyyMMdd"));
    // max() over no rows is null, which toInt turns into 0, so the first sheet of a day gets
    // sequence 1.
    int seq = db::scalarCached(ctx.db, sequenceSql(prefix), {head}).toInt() + 1;
    for (;; ++seq) {
        const QString number = ledger::documentNumber(prefix, day, middle, seq);
        if (!repairNumberTaken(ctx.db, number))
            return number;
    }
}

QString timeStamp(const ledger::Context& ctx, const QDate& date)
{
    // The day is the document's but the time is the present clock, so a sheet dated yesterday and
    // saved at 09:05:03 carries yesterday's date with 09:05:03.
    return datetext::toText(ledger::documentDay(ctx, date)) + u' ' + ctx.now().time().toString(QStringLiteral("hh:mm:ss"));
}

// C_Name on record, or nothing when the id names no customer.
std::optional<QString> customerName(const QSqlDatabase& db, const QString& customerId)
{
    if (customerId.trimmed().isEmpty())
        return std::nullopt;
    QSqlQuery& q = db::execCached(db, QStringLiteral("select C_Name from CustomerBasic where C_ID=:v0"), {customerId});
    if (!q.next()) {
        q.finish();
        return std::nullopt;
    }
    // The name is copied out before finish(), because the query is a shared cached statement whose
    // values are gone once it is finished.
    const QString name = q.value(0).toString();
    q.finish();
    return name;
}

// Compares the plate as given; the callers trim it first so that stray blanks do not make a known
// vehicle look new.
bool vehicleKnown(const QSqlDatabase& db, const QString& plate)
{
    return db::scalar(db, QStringLiteral("select exists(select 1 from C_CarBasic where C_CarNO=:v0)"), {plate}).toInt() != 0;
}

// A time that was not set becomes an empty text instead of a formatted invalid date.
QString dateTimeText(const QDateTime& dt) { return dt.isValid() ? dt.toString(kDateTimeFormat) : QString(); }

// Turns a refusal into the exception that leaves a save before its commit. A question is not
// looked at: the form has to ask it before calling save.
void refuseUnless(const SheetCheck& c)
{
    if (!c.ok())
        throw db::DbError(c.refusal);
}

SheetCheck refusal(const QString& text, SheetField field)
{
    SheetCheck c;
    c.refusal = text;
    c.field = field;
    return c;
}

SheetCheck lineRefusal(const QString& text) { return refusal(text, SheetField::Lines); }

// The sheet's part codes as one JSON-array parameter (json_each), each once.
QString partCodes(const IssueDoc& doc)
{
    // Passing the codes as one parameter keeps the SQL text the same for a sheet of any length, so
    // the cached statement can be reused. Codes that differ only in case count as one and the
    // first spelling is sent: "a1", "A1", "B2" become ["a1","B2"].
    QJsonArray codes;
    QSet<QString> seen;
    for (const IssueLine& l : doc.lines)
        if (!seen.contains(l.p_id.toCaseFolded())) {
            seen.insert(l.p_id.toCaseFolded());
            codes.append(l.p_id);
        }
    return QString::fromUtf8(QJsonDocument(codes).toJson(QJsonDocument::Compact));
}

// The warehouse's stock row of each of the sheet's parts (one row per warehouse and part), by
// case-folded code; a part without a row is missing.
struct StockRow {
    Qty quantity;
    Money cost;
};

QHash<QString, StockRow> stockRows(const QSqlDatabase& db, const IssueDoc& doc)
{
    // Keys are case folded here and in heldElsewhere, so a lookup must fold the line's code too or
    // it will miss the row.
    QHash<QString, StockRow> rows;
    QSqlQuery& q = db::execCached(db,
                                  QStringLiteral("select P_ID,Part_SL,Part_CB from Stock where W_Name=:v0 "
                                                 "and P_ID in (select value from json_each(:v1)) order by id desc"),
                                  {doc.warehouse, partCodes(doc)});
    // Oldest last, so that it is the one kept should a part have two rows.
    while (q.next())
        rows.insert(q.value(0).toString().toCaseFolded(), {Qty::fromVariant(q.value(1)), Money::fromVariant(q.value(2))});
    q.finish();
    return rows;
}

// Whether the stock test can change the outcome: Fkc off refuses a shortfall; CK_TS on asks, and
// only before saving.
bool stockMatters(const ledger::Context& ctx, bool withQuestion) { return !ctx.params.fkc || (withQuestion && ctx.params.ckts); }

// What the other open issue sheets of the warehouse hold of the sheet's parts, by case-folded
// code: the open rows of each part, found through the index on (wx_zt, W_Name, P_ID).
QHash<QString, Qty> heldElsewhere(const QSqlDatabase& db, const IssueDoc& doc)
{
    // The sheet's own number is excluded because a reopened sheet still has its open rows in Lld.
    // With 10 in stock, 6 on the reopened sheet and 3 on another, 3 are held and 7 remain for this
    // sheet; counting its own 6 as well would leave 1 and wrongly report a shortfall.
    QHash<QString, Qty> held;
    QSqlQuery& open = db::execCached(db,
                                     QStringLiteral("select P_ID,sum(sl) from Lld where wx_zt=0 and W_Name=:v0 "
                                                    "and P_ID in (select value from json_each(:v1)) and Zt=11 and id<>:v2 group by P_ID"),
                                     {doc.warehouse, partCodes(doc), doc.issueId});
    while (open.next())
        held.insert(open.value(0).toString().toCaseFolded(), Qty::fromVariant(open.value(1)));
    open.finish();
    return held;
}

// Each part's lines summed against what the warehouse still holds once the other open issue
// sheets are taken off: the refusal (Fkc off, less than the sheet takes) or, asked only before
// saving, one question naming every part with nothing left.
ledger::ShortVerdict issueShortfalls(const ledger::Context& ctx, const IssueDoc& doc, bool withQuestion,
                                     const QHash<QString, StockRow>& stock)
{
    const QHash<QString, Qty> held = heldElsewhere(ctx.db, doc);
    QList<ledger::StockOut> out;
    out.reserve(doc.lines.size());
    // Lines are handed over one by one; the Summed mode below adds those of the same part, so two
    // lines of 4 are judged as 8.
    for (const IssueLine& l : doc.lines)
        out << ledger::StockOut{doc.warehouse, l.p_id, l.sl};
    ledger::ShortTest test = ledger::ShortTest::of(ledger::ShortCount::Summed, ledger::ShortRule::NothingOnHand, withQuestion);
    // The warehouse argument goes unused since both tables were already read for doc.warehouse
    // only. A part absent from either table falls back to a default-constructed value, and the
    // result may go below zero when other sheets hold more than the stock. The lambda refers to
    // held and stock, so both must live until the verdict is reached.
    test.onHand = [&](const QString&, const QString& partId) {
        const QString key = partId.toCaseFolded();
        return stock.value(key).quantity - held.value(key);
    };
    // Gives the message the name shown on the first line with that code, matched without regard to
    // case like the quantities.
    const auto name = [&](const QString& partId) {
        for (const IssueLine& l : doc.lines)
            if (l.p_id.toCaseFolded() == partId.toCaseFolded())
                return l.p_name;
        return QString();
    };
    const ledger::ShortWords words =
        ledger::ShortWords::named(QStringLiteral("配件库存数量小于领料数量："),
                                  QStringLiteral("下列配件库存数量小于领料数量，请确认是否继续过账？"), u'\n',
                                  ledger::ShortQuestions::OneForAll, name);
    return ledger::judgeShortfalls(ctx.db, ctx.params, out, test, words);
}

// The one formula behind a line's amount and the sheet total in the range test, so the two agree:
// dj 20, sl 3 and dzl 0.9 give 54.
Money issueAmount(const IssueLine& l) { return lineAmount(l.dj, l.sl, l.dzl); }

// stock: the sheet's stock rows when the caller has read them already.
SheetCheck issueRefusals(const ledger::Context& ctx, const IssueDoc& doc, bool withQuestion,
                         const QHash<QString, StockRow>* stock = nullptr)
{
    SheetCheck c;
    if (doc.lines.isEmpty())
        return refusal(QStringLiteral("请选择配件领料信息！"), SheetField::Lines);
    // The customer must be on record, not merely named: saveIssue reads the name without testing
    // it again.
    if (!customerName(ctx.db, doc.customerId))
        return refusal(QStringLiteral("请选择客户！"), SheetField::Customer);
    if (doc.warehouse.trimmed().isEmpty())
        return refusal(QStringLiteral("请选择领料仓库！"), SheetField::Warehouse);
    if (doc.handler.trimmed().isEmpty())
        return refusal(QStringLiteral("请选择经办人！"), SheetField::Handler);
    posting::AmountRange range;
    for (const IssueLine& l : doc.lines) {
        // A wrong sign returns at once, whereas range is read only after the loop. A negative
        // price on the third line is therefore reported ahead of an oversized figure on the first.
        if (const LineSignCheck sign = partLineSigns(l.p_id, l.dj, l.sl); !sign.ok())
            return lineRefusal(sign.text);
        // The amount goes in as a callable, so the multiplication runs under the range test's
        // control and not before it.
        partFigures(range, l.p_id, l.dj, l.sl, l.dzl, [&] { return issueAmount(l); });
    }
    // The total needs its own test because lines that each fit can still add up to more than the
    // limit.
    range(QStringLiteral("金额合计"), [&] {
        Money total;
        for (const IssueLine& l : doc.lines)
            total += issueAmount(l);
        return total;
    });
    if (!range.ok())
        return lineRefusal(range.refusal());
    // Leaving here spares both stock queries when neither setting can affect the answer.
    if (!stockMatters(ctx, withQuestion))
        return c;
    // saveIssue passes the rows it has already read; checkIssue passes none, so they are read
    // here.
    const ledger::ShortVerdict v = issueShortfalls(ctx, doc, withQuestion, stock ? *stock : stockRows(ctx.db, doc));
    // A verdict that is neither Refuse nor Ask leaves both texts empty, which lets the sheet
    // through.
    if (v.policy == ledger::ShortPolicy::Refuse)
        c.refusal = v.text;
    else if (v.policy == ledger::ShortPolicy::Ask)
        c.question = v.text;
    return c;
}

} // namespace

QString proposeSheetNumber(const ledger::Context& ctx, const QString& prefix, const QDate& date)
{
    return drawNumber(ctx, prefix, date, ctx.operatorCode);
}

QString drawSheetNumber(const ledger::Context& ctx, const QString& prefix, const QDate& date, const QString& middle)
{
    return drawNumber(ctx, prefix, date, middle);
}

// ---- Estimate ----------------------------------------------------------------------------------

Money estimatePartsFee(const QList<EstimatePartLine>& parts)
{
    // Adds the amounts the form worked out and does not recompute them from price and quantity,
    // unlike dispatchFee.
    return feeOf(parts, [](const EstimatePartLine& l) { return l.zje; });
}

Money estimateLabourFee(const QList<LabourLine>& labour)
{
    return feeOf(labour, [](const LabourLine& l) { return l.ze; });
}

SheetCheck checkEstimate(const QSqlDatabase& db, const EstimateDoc& doc)
{
    SheetCheck c;
    const QString plate = doc.plate.trimmed();
    if (doc.parts.isEmpty() && doc.labour.isEmpty())
        return refusal(QStringLiteral("请选择待换配件或维修项目！"), SheetField::Lines);
    // A customer typed by hand, not on record, is the estimate's as typed; a code names the
    // customer that bears the name shown.
    if (doc.customerName.trimmed().isEmpty())
        return refusal(QStringLiteral("请选择客户！"), SheetField::Customer);
    // The names are compared only when the code is found on record. A code that finds nobody falls
    // through, and the typed name stands.
    if (const std::optional<QString> onRecord = customerName(db, doc.customerId))
        if (const QString other = ledger::customerNameRefusal(doc.customerName, *onRecord); !other.isEmpty())
            return refusal(other, SheetField::Customer);
    if (doc.handler.trimmed().isEmpty())
        return refusal(QStringLiteral("请选择经办人！"), SheetField::Handler);
    if (doc.category.trimmed().isEmpty())
        return refusal(QStringLiteral("请选择维修类别！"), SheetField::Category);
    if (plate.isEmpty())
        return refusal(QStringLiteral("请选择车牌号码！"), SheetField::Plate);
    posting::AmountRange range;
    for (const EstimatePartLine& l : doc.parts)
        partFigures(range, l.p_id, l.dj, l.sl, l.dzl, l.zje);
    for (const LabourLine& l : doc.labour)
        labourFigures(range, l.p_id, l.dj, l.sl, l.dzl, l.ze);
    const auto partsFee = [&] { return estimatePartsFee(doc.parts); };
    const auto labourFee = [&] { return estimateLabourFee(doc.labour); };
    range(QStringLiteral("其它费用"), doc.other)(QStringLiteral("配件费用"), partsFee)(QStringLiteral("工时费用"), labourFee);
    // Tested apart from its three parts, since each may be in range while their sum is not.
    range(QStringLiteral("合计费用"), [&] { return partsFee() + labourFee() + doc.other; });
    c.refusal = range.refusal();
    if (!c.ok())
        return c;
    // Reached only when nothing is refused, so a refusal and this question never come together. On
    // a yes the save goes ahead, as it does not look at questions.
    if (!vehicleKnown(db, plate))
        c.question = QStringLiteral("该客户的车辆信息不存在，是否要保存？");
    return c;
}

SheetSaved saveEstimate(const ledger::Context& ctx, const EstimateDoc& doc)
{
    // Opened before the check, so that what the check reads and the number drawn still hold when
    // the rows are written.
    db::Transaction tx(ctx.db);
    refuseUnless(checkEstimate(ctx.db, doc));
    const QString plate = doc.plate.trimmed();
    SheetSaved saved;
    saved.number = drawNumber(ctx, kEstimatePrefix, doc.date, ctx.operatorCode);
    saved.timeStamp = timeStamp(ctx, doc.date);

    const Money partsTotal = estimatePartsFee(doc.parts);
    const Money labourTotal = estimateLabourFee(doc.labour);

    // The values are bound by position, so a change to the column list must be matched in the
    // order of the list below. Two things are easy to misread: doc.faults goes to gzms while Fault
    // is written empty, and WX_ZT tells the kind of line here, whereas in Pgd a 0 there marks an
    // open row.
    const QString sql = QStringLiteral(
        "insert into Quotations(id,Date_Time,C_ID,C_Name,C_Linkman,C_Tel,CarNO,C_Type,Fault,Other_je,bz,Personnel_Name,"
        "P_ID,P_Name,P_Unit,dj,sl,zje,Replace_ZT,P_bz,WX_ZT,PJ_je,WX_je,wxlb,Begin_Date_Time,End_Date_Time,yl,lcs,sxr_Tel,"
        "gzms,fdjh,cjh,XS_ZT,dzl) values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,'',:v8,:v9,:v10,:v11,:v12,:v13,:v14,:v15,:v16,0,"
        ":v17,:v18,:v19,:v20,:v21,:v22,:v23,:v24,:v25,:v26,:v27,:v28,:v29,0,:v30)");
    // Writes one row for either kind of line, with the header captured from the document. kind is
    // 0 for a part and 1 for labour, and both fee totals are repeated on each row whichever kind
    // it is.
    const auto write = [&](const QString& id, const QString& name, const QString& unit, Money dj, Qty sl, Money amount,
                           const QString& bz, int kind, Money dzl) {
        db::writeCached(ctx.db, sql,
                        {saved.number, saved.timeStamp, doc.customerId, doc.customerName, doc.linkman, doc.tel, plate, doc.model,
                         doc.other.toDb(), doc.remark, doc.handler, id, name, unit, dj.toDb(), sl.toDb(), amount.toDb(), bz, kind,
                         partsTotal.toDb(), labourTotal.toDb(), doc.category, dateTimeText(doc.arrival),
                         dateTimeText(doc.promised), doc.fuel, doc.mileage, doc.senderTel, doc.faults, doc.engineNo, doc.frameNo,
                         dzl.toDb()});
        ++saved.rows;
    };
    for (const EstimatePartLine& l : doc.parts)
        write(l.p_id, l.p_name, l.unit, l.dj, l.sl, l.zje, l.bz, 0, l.dzl);
    // Labour lines have no unit, so P_Unit is left empty.
    for (const LabourLine& l : doc.labour)
        write(l.p_id, l.r_name, QString(), l.dj, l.sl, l.ze, l.bz, 1, l.dzl);

    // A plate not on record matches no row, which is no error: an estimate does not register the
    // vehicle, the dispatch sheet does.
    db::exec(ctx.db, QStringLiteral("update C_CarBasic set c_yl=:v0,c_lcs=:v1 where C_CarNO=:v2"),
             {doc.fuel, QString::number(doc.mileage), plate});
    tx.commit();
    return saved;
}

// ---- Work dispatch sheet -----------------------------------------------------------------------

Money dispatchFee(const QList<DispatchLine>& lines)
{
    // Adds the amounts line by line, so the total equals the sum of the stored zje: 80 × 1.5 × 1
    // and 60 × 2 × 0.5 give 120 + 60 = 180.
    return feeOf(lines, [](const DispatchLine& l) { return lineAmount(l.dj, l.sl, l.dzl); });
}

SheetCheck checkDispatch(const QSqlDatabase& db, const DispatchDoc& doc)
{
    SheetCheck c;
    if (doc.lines.isEmpty())
        return refusal(QStringLiteral("请选择维修项目！"), SheetField::Lines);
    // Unlike the estimate, a customer typed by hand is refused, because the sheet stores the name
    // found on record.
    if (!customerName(db, doc.customerId))
        return refusal(QStringLiteral("请选择客户！"), SheetField::Customer);
    if (doc.handler.trimmed().isEmpty())
        return refusal(QStringLiteral("请选择经办人！"), SheetField::Handler);
    if (doc.plate.trimmed().isEmpty())
        return refusal(QStringLiteral("请选择车牌号码！"), SheetField::Plate);
    posting::AmountRange range;
    for (const DispatchLine& l : doc.lines) {
        // The sign is tested before the size, and the first line with a wrong sign ends the check.
        if (const LineSignCheck sign = labourLineSigns(l.p_id, l.dj, l.sl); !sign.ok())
            return lineRefusal(sign.text);
        labourFigures(range, l.p_id, l.dj, l.sl, l.dzl, [&] { return lineAmount(l.dj, l.sl, l.dzl); });
    }
    range(QStringLiteral("工时费合计"), [&] { return dispatchFee(doc.lines); });
    if (!range.ok())
        return lineRefusal(range.refusal());
    return c;
}

SheetSaved saveDispatch(const ledger::Context& ctx, const DispatchDoc& doc)
{
    db::Transaction tx(ctx.db);
    refuseUnless(checkDispatch(ctx.db, doc));
    const QString plate = doc.plate.trimmed();
    // The dereference relies on the check just above, which refuses a customer without a record,
    // within the same transaction.
    const QString name = *customerName(ctx.db, doc.customerId);
    SheetSaved saved;
    saved.number = drawNumber(ctx, kDispatchPrefix, doc.date, ctx.operatorCode);
    saved.timeStamp = timeStamp(ctx, doc.date);

    // Kept in step with doc.lines by index, so the insert loop below can pick each line's fee by
    // its position.
    QList<Money> fees;
    for (const DispatchLine& l : doc.lines)
        fees << lineAmount(l.dj, l.sl, l.dzl);
    const Money total = dispatchFee(doc.lines);

    // Clears the plate's open rows under whatever sheet number they stand; rows with another WX_ZT
    // stay. It must come after drawNumber, which still counts the old rows: replacing open sheet
    // 3, the last of the day, gives 4 and does not hand out 3 again. It must also come before the
    // inserts, which write open rows for the same plate.
    db::exec(ctx.db, QStringLiteral("delete from Pgd where WX_ZT=0 and CarNO=:v0"), {plate});
    // :v17 stands twice, so the line's remark fills both P_bz and wxbz from one bound value;
    // adding a second value for it would shift the ones after it.
    const QString sql = QStringLiteral(
        "insert into Pgd(id,Date_Time,WG_Date_Time,C_ID,C_Name,C_Linkman,C_Tel,CarNO,C_Type,WX_je,Other_je,bz,Personnel_Name,"
        "P_ID,P_Name,P_Unit,dj,sl,zje,Replace_ZT,P_bz,WX_ZT,Personnel_Name_wx,wxbz,dzl,yl,lcs,EngineNO,ShelfNO) "
        "values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,0,:v10,:v11,:v12,:v13,'',:v14,:v15,:v16,1,:v17,0,:v18,:v17,:v19,:v20,"
        ":v21,:v22,:v23)");
    for (qsizetype i = 0; i < doc.lines.size(); ++i) {
        const DispatchLine& l = doc.lines.at(i);
        db::writeCached(ctx.db, sql,
                        {saved.number, saved.timeStamp, dateTimeText(doc.completion), doc.customerId, name, doc.linkman, doc.tel,
                         plate, doc.model, total.toDb(), doc.remark, doc.handler, l.p_id, l.name, l.dj.toDb(), l.sl.toDb(),
                         fees.at(i).toDb(), l.bz, l.mechanic, l.dzl.toDb(), doc.fuel, doc.mileage, doc.engineNo, doc.frameNo});
        ++saved.rows;
    }
    // An estimate's rows share one id, so all of them are updated together. The completion time
    // replaces the promised time saved with the estimate, and an estimate at XS_ZT 3 keeps its
    // status and figures.
    if (!doc.estimateId.isEmpty())
        db::exec(ctx.db,
                 QStringLiteral("update Quotations set XS_ZT=1,yl=:v0,lcs=:v1,End_Date_Time=:v2 where id=:v3 and XS_ZT<>3"),
                 {doc.fuel, doc.mileage, dateTimeText(doc.completion), doc.estimateId});
    // Only a missing plate is inserted. A vehicle already on record keeps its owner, engine and
    // frame numbers and mileage, even when the sheet shows others.
    if (!vehicleKnown(ctx.db, plate))
        db::exec(ctx.db,
                 QStringLiteral("insert into C_CarBasic(C_CarNO,CarType,EngineNO,ShelfNO,Mileage,C_ID,Drivers_Tel,ProduceDate,"
                                "InsuranceDate,CensorDate,bz,Drivers_Name) values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,'','','','','')"),
                 {plate, doc.model, doc.engineNo, doc.frameNo, QString::number(doc.mileage), doc.customerId, doc.tel});
    tx.commit();
    return saved;
}

// ---- Parts-issue sheet -------------------------------------------------------------------------

SheetCheck checkIssue(const ledger::Context& ctx, const IssueDoc& doc) { return issueRefusals(ctx, doc, true); }

SheetSaved saveIssue(const ledger::Context& ctx, const IssueDoc& doc)
{
    db::Transaction tx(ctx.db);
    // Works on a copy so that the trimmed plate is the one used throughout while the caller's
    // document stays as it was.
    IssueDoc d = doc;
    d.plate = doc.plate.trimmed();
    // One read of the sheet's stock rows serves the stock test and the costs.
    const QHash<QString, StockRow> stock = d.lines.isEmpty() ? QHash<QString, StockRow>() : stockRows(ctx.db, d);
    // Called without the question, so CK_TS plays no part here; with Fkc on the stock comparison
    // is skipped altogether, though the rows read above are still needed for the costs.
    refuseUnless(issueRefusals(ctx, d, false, &stock));
    const QString name = *customerName(ctx.db, d.customerId);
    SheetSaved saved;
    // Drawn while the reopened sheet's rows are still in Lld, so the replacement gets a new number
    // and not the one it replaces.
    saved.number = drawNumber(ctx, kIssuePrefix, d.date, ctx.operatorCode);
    saved.timeStamp = timeStamp(ctx, d.date);

    // The extra conditions limit the delete to open issue rows; rows of that number whose wx_zt
    // has moved on are kept.
    if (!d.issueId.isEmpty())
        db::exec(ctx.db, QStringLiteral("delete from Lld where id=:v0 and Zt=11 and wx_zt=0"), {d.issueId});
    // bz takes the line's remark, while the remark of the whole sheet goes into InvoiceNO. Writing
    // wx_zt as 0 makes the rows open, which is what lets heldElsewhere count them against later
    // sheets.
    const QString sql = QStringLiteral(
        "insert into Lld(id,Zt,Ztsm,P_ID,dj,sl,dzl,Date_Time,U_Name,W_Name,DW_ID,DW_Name,Personnel_Name,bz,Car_NO,InvoiceNO,cb,"
        "CType,wx_zt) values(:v0,11,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10,:v11,:v12,:v13,:v14,:v15,:v16,0)");
    for (const IssueLine& l : d.lines) {
        const auto row = stock.constFind(l.p_id.toCaseFolded());
        // With a stock row at cost 12.50 and a price of 20 the row stores 12.50; without a stock
        // row it stores 20. A row whose cost is 0 still counts as found and gives 0.
        const Money cb = row != stock.constEnd() ? row->cost : l.dj;
        db::writeCached(ctx.db, sql,
                        {saved.number, QStringLiteral("维修领料"), l.p_id, l.dj.toDb(), l.sl.toDb(), l.dzl.toDb(), saved.timeStamp,
                         ctx.operatorName, d.warehouse, d.customerId, name, d.handler, l.bz, d.plate, d.remark, cb.toDb(), d.model});
        ++saved.rows;
    }
    // As with dispatch, an estimate at XS_ZT 3 is left alone.
    if (!d.estimateId.isEmpty())
        db::exec(ctx.db, QStringLiteral("update Quotations set XS_ZT=2 where id=:v0 and XS_ZT<>3"), {d.estimateId});
    tx.commit();
    return saved;
}

} // namespace repairintake
