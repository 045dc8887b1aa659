/*
 * Reads customers, vehicles, estimates, dispatches and issued parts from the database into plain
 * structs, and turns filled sheets into print data. The readers take values by column position, so
 * a select list and the code that reads it have to change together. Lookups of one record return
 * nullopt when nothing matches; lists come back empty. Estimates and dispatches are stored as one
 * row per line with the head repeated on it, which is why heads are read from a single row and the
 * list query uses distinct. The functions keep no state between calls and work on the connection
 * they are given.
 */
#include "repair/intake/RepairSheetData.h"

#include "docservices/CustomerPickerSearch.h"
#include "docservices/reports/ReportSql.h"
#include "platform/Db.h"
#include "platform/DbColumn.h"
#include "platform/report/MoneyWords.h"
#include "repair/intake/JobLines.h"

namespace repairintake {

namespace {

// NULL and an empty text both come out as an empty string, so code using the structs needs only an
// isEmpty test.
QString str(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }
Money num(const QVariant& v) { return Money::fromVariant(v); }

// The "ends with" condition on a plate column, the text taken literally (bound as :v0).
QString endsWith(const QString& column)
{
    // A negative start makes substr count from the end. For the plate 京A12345 the text 345 is
    // compared with its last three characters, and a12345 matches as well because nocase ignores
    // the case of ASCII letters. The column name becomes part of the SQL, so pass only fixed
    // names; the text itself is bound once and used three times.
    return QStringLiteral("length(%1)>=length(:v0) and substr(%1,-length(:v0))=:v0 collate nocase").arg(column);
}

// The names are Chinese literals and are decoded as UTF-8, so the source has to stay in that
// encoding.
void set(docprint::PrintData& d, const char* name, const QString& value) { d.variables.set(QString::fromUtf8(name), value); }

// A date that was not filled in prints as blank.
QString dateTimeText(const QDateTime& dt) { return dt.isValid() ? dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString(); }

// Reads the row the query already stands on; the caller must have called next successfully. The
// indexes follow the order of kOpenDispatchColumns.
OpenDispatch openDispatchOf(QSqlQuery& q)
{
    OpenDispatch o;
    o.id = str(q.value(0));
    o.plate = str(q.value(1));
    o.customerId = str(q.value(2));
    o.model = str(q.value(3));
    o.engineNo = str(q.value(4));
    o.frameNo = str(q.value(5));
    o.handler = str(q.value(6));
    o.completion = str(q.value(7));
    o.fuel = str(q.value(8));
    o.mileage = q.value(9).toInt();
    o.remark = str(q.value(10));
    return o;
}

// Ends in "and", so it is complete only with a further condition appended. WX_ZT=0 is the test for
// an open dispatch and applies to each query built on it.
const QString kOpenDispatchColumns =
    QStringLiteral("select id,CarNO,C_ID,C_Type,EngineNO,ShelfNO,Personnel_Name,WG_Date_Time,yl,lcs,bz from Pgd where WX_ZT=0 and ");

} // namespace

// ---- Customers and vehicles --------------------------------------------------------------------

namespace {

// An SQL LIKE pattern that takes the text literally (escape '\').
QString containing(const QString& text)
{
    QString t = text;
    // The backslash must be doubled first; done last, it would also double the ones just put
    // before % and _. The text A_5% becomes A\_5\% and, with the outer wildcards, %A\_5\%%.
    t.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
    return u'%' + t + u'%';
}

// The left join keeps a customer whose type has no entry in Customer_Type; the type name is then
// empty. Callers append their own where clause, starting with a blank.
const QString kCustomerColumns =
    QStringLiteral("select c.C_ID,c.C_Name,c.C_Linkman,c.C_Tel,c.C_Address,c.C_Personnel_Name,c.PJ_zk,c.WX_zk,c.C_Money,t.NoteName,"
                   "c.C_BZ from CustomerBasic c left join Customer_Type t on t.Child_Num=c.C_Type");

RepairCustomer customerOf(const QSqlQuery& q)
{
    RepairCustomer c;
    c.id = str(q.value(0));
    c.name = str(q.value(1));
    c.linkman = str(q.value(2));
    c.tel = str(q.value(3));
    c.address = str(q.value(4));
    c.salesman = str(q.value(5));
    // A rate that was never entered counts as 1, the full price. A stored 0 is a value of its own
    // and stays 0.
    c.partsRate = q.value(6).isNull() ? Money::fromInt(1) : num(q.value(6));
    c.labourRate = q.value(7).isNull() ? Money::fromInt(1) : num(q.value(7));
    c.balance = num(q.value(8));
    c.typeName = str(q.value(9));
    c.remark = str(q.value(10));
    return c;
}

const QString kVehicleColumns = QStringLiteral("select C_CarNO,C_ID,CarType,EngineNO,ShelfNO,c_yl,c_lcs from C_CarBasic where ");

// Consumes the result handed to it and looks at the first row only, so the queries decide by their
// order which vehicle wins when several match.
std::optional<Vehicle> vehicleOf(QSqlQuery q)
{
    if (!q.next())
        return std::nullopt;
    Vehicle v{str(q.value(0)), str(q.value(1)), str(q.value(2)), str(q.value(3)), str(q.value(4)), str(q.value(5)), 0};
    // The mileage is read as a decimal and rounded to a whole number with halves going to the even
    // neighbour: 1234.5 gives 1234 and 1235.5 gives 1236.
    v.mileage = int(num(q.value(6)).roundHalfEven(0).truncated());
    return v;
}

// The states an estimate is taken up in, as one condition (fixed text, never input).
QString stateCondition(EstimateUse use)
{
    // The settle condition treats a missing state as 0 and so includes such estimates. The two
    // "in" conditions do not match NULL, so dispatch and issue skip them.
    switch (use) {
    case EstimateUse::Dispatch: return QStringLiteral("XS_ZT in (0,2)");
    case EstimateUse::Issue: return QStringLiteral("XS_ZT in (0,1)");
    case EstimateUse::Settle: return QStringLiteral("coalesce(XS_ZT,0)<>3");
    }
    // Reached only for a value outside the enum; the condition 0 is false and selects no row.
    return QStringLiteral("0");
}

} // namespace

std::optional<RepairCustomer> repairCustomer(const QSqlDatabase& db, const QString& id)
{
    // A blank id answers nullopt without a query.
    if (id.trimmed().isEmpty())
        return std::nullopt;
    QSqlQuery q = db::exec(db, kCustomerColumns + QStringLiteral(" where c.C_ID=:v0"), {id.trimmed()});
    if (!q.next())
        return std::nullopt;
    return customerOf(q);
}

masterdata::SearchQuery repairCustomerSearch(const QString& text)
{
    return docservices::customerPickerSearch(text, docservices::CustomerFilter::Repair);
}

QList<RepairCustomer> findRepairCustomers(const QSqlDatabase& db, const QString& text)
{
    // A customer whose C_Stop was never set counts as active.
    QString sql = kCustomerColumns + QStringLiteral(" where c.C_ZT=:v0 and coalesce(c.C_Stop,0)=0");
    QVariantList args{QStringLiteral("维修客户")};
    const QString t = text.trimmed();
    // Blank text adds no condition, so the list then holds all active repair customers. Otherwise
    // one bound pattern serves all five columns, and a hit in any of them is enough.
    if (!t.isEmpty()) {
        sql += QStringLiteral(" and (c.C_ID like :v1 escape '\\' or c.C_Name like :v1 escape '\\' or c.C_NameShort like :v1 escape '\\' "
                              "or c.CarNO like :v1 escape '\\' or c.C_Tel like :v1 escape '\\')");
        args << containing(t);
    }
    QSqlQuery q = db::exec(db, sql + QStringLiteral(" order by c.C_ID"), args);
    QList<RepairCustomer> out;
    while (q.next())
        out << customerOf(q);
    return out;
}

QStringList customerPlates(const QSqlDatabase& db, const QString& customerId)
{
    QStringList plates;
    QSqlQuery q = db::exec(db, QStringLiteral("select C_CarNO from C_CarBasic where C_ID=:v0 order by rowid"), {customerId});
    while (q.next())
        plates << str(q.value(0));
    return plates;
}

// Stopped customers are included here, unlike in findRepairCustomers.
QStringList repairCustomerNames(const QSqlDatabase& db)
{
    return db::textColumn(db, QStringLiteral("select C_Name from CustomerBasic where C_ZT=:v0 order by C_ID"),
                          {QStringLiteral("维修客户")});
}

BalanceView balanceView(Money balance)
{
    // A balance of zero is shown as owed. A negative one changes the caption and loses its sign:
    // -50 appears as a prepayment of 50.
    if (balance >= Money())
        return {QStringLiteral("客户欠款："), money::moneyText(balance)};
    return {QStringLiteral("客户预付："), money::moneyText(-balance)};
}

// Needs the whole plate. If it was recorded more than once, the row with the lowest rowid is used.
std::optional<Vehicle> vehicleByPlate(const QSqlDatabase& db, const QString& plate)
{
    return vehicleOf(db::exec(db, kVehicleColumns + QStringLiteral("C_CarNO=:v0 order by rowid limit 1"), {plate.trimmed()}));
}

std::optional<Vehicle> vehicleByPlateEnd(const QSqlDatabase& db, const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Several plates can share an ending. The first in plate order is taken, then the lowest
    // rowid, so the same text gives the same vehicle while the data is unchanged.
    return vehicleOf(
        db::exec(db, kVehicleColumns + endsWith(QStringLiteral("C_CarNO")) + QStringLiteral(" order by C_CarNO,rowid limit 1"), {t}));
}

// ---- What a plate or a reopened sheet brings back ----------------------------------------------

std::optional<EstimateHead> estimateHead(const QSqlDatabase& db, const QString& id)
{
    // An estimate has a row for each of its lines, and the head is taken from the one with the
    // lowest Auto_ID. An id without rows gives nullopt.
    QSqlQuery q = db::exec(db,
                           QStringLiteral("select id,C_ID,C_Name,C_Linkman,C_Tel,CarNO,C_Type,wxlb,Personnel_Name,bz,yl,sxr_Tel,gzms,fdjh,"
                                          "cjh,Begin_Date_Time,End_Date_Time,lcs,XS_ZT,Other_je from Quotations where id=:v0 "
                                          "order by Auto_ID limit 1"),
                           {id});
    if (!q.next())
        return std::nullopt;
    EstimateHead h;
    // Targets for the first 17 columns in select order: column 7, wxlb, goes to category and
    // column 12, gzms, to faults. A text column added in the middle of the select needs its entry
    // at the same place here, and the loop bound and the numeric indexes 17 to 19 below move with
    // it.
    QString* const texts[] = {&h.id,   &h.customerId, &h.name,      &h.linkman, &h.tel,      &h.plate,   &h.model,   &h.category,
                              &h.handler, &h.remark,  &h.fuel,      &h.senderTel, &h.faults, &h.engineNo, &h.frameNo, &h.arrival,
                              &h.promised};
    for (int i = 0; i < 17; ++i)
        *texts[i] = str(q.value(i));
    h.mileage = q.value(17).toInt();
    // toInt turns NULL into 0, so an estimate without a state reads as state 0.
    h.state = q.value(18).toInt();
    h.other = num(q.value(19));
    return h;
}

std::optional<EstimateHead> estimateByPlateEnd(const QSqlDatabase& db, const QString& text, EstimateUse use)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Of several estimates matching the plate ending, the one with the newest row wins, and only
    // states fitting the intended use are considered.
    QSqlQuery q = db::exec(db,
                           QStringLiteral("select id from Quotations where ") + stateCondition(use) + QStringLiteral(" and ")
                               + endsWith(QStringLiteral("CarNO")) + QStringLiteral(" order by Auto_ID desc,CarNO limit 1"),
                           {t});
    if (!q.next())
        return std::nullopt;
    // Only the id is taken from the matching row, which is the newest one; estimateHead then reads
    // the head from the estimate's first row. The id has to be copied before finish, which
    // releases the result and ends access to its values.
    const QString id = str(q.value(0));
    q.finish();
    return estimateHead(db, id);
}

QList<DispatchLine> estimateLabour(const QSqlDatabase& db, const QString& id)
{
    QList<DispatchLine> lines;
    // Labour and parts of an estimate share the table: WX_ZT=1 marks labour, 0 marks parts. The
    // empty sixth value is the mechanic, whom an estimate does not name.
    QSqlQuery q = db::exec(db,
                           QStringLiteral("select P_ID,P_Name,dj,sl,dzl,P_bz from Quotations where id=:v0 and WX_ZT=1 order by Auto_ID"),
                           {id});
    while (q.next())
        lines.append({str(q.value(0)), str(q.value(1)), num(q.value(2)), num(q.value(3)), num(q.value(4)), QString(), str(q.value(5))});
    return lines;
}

QList<IssueLine> estimateParts(const QSqlDatabase& db, const QString& id)
{
    QList<IssueLine> lines;
    // The parts half of the same table. No import mark is selected here, so the last value is set
    // to false.
    QSqlQuery q = db::exec(
        db, QStringLiteral("select P_ID,P_Name,dj,sl,dzl,P_bz,P_Unit from Quotations where id=:v0 and WX_ZT=0 order by Auto_ID"), {id});
    while (q.next())
        lines.append({str(q.value(0)), str(q.value(1)), num(q.value(2)), num(q.value(3)), num(q.value(4)), str(q.value(5)),
                      str(q.value(6)), false});
    return lines;
}

std::optional<OpenDispatch> openDispatchByPlateEnd(const QSqlDatabase& db, const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // The ending may fit dispatches of several vehicles; the most recently added open row decides
    // which one is brought back.
    QSqlQuery q = db::exec(db, kOpenDispatchColumns + endsWith(QStringLiteral("CarNO")) + QStringLiteral(" order by Auto_ID desc limit 1"),
                           {t});
    if (!q.next())
        return std::nullopt;
    return openDispatchOf(q);
}

// For a plate already known in full. It compares the whole plate where openDispatchByPlateEnd
// accepts an ending, so another vehicle with the same last digits cannot be returned.
std::optional<OpenDispatch> openDispatchOfPlate(const QSqlDatabase& db, const QString& plate)
{
    QSqlQuery q = db::exec(db, kOpenDispatchColumns + QStringLiteral("CarNO=:v0 order by Auto_ID desc limit 1"), {plate.trimmed()});
    if (!q.next())
        return std::nullopt;
    return openDispatchOf(q);
}

QList<DispatchLine> plateLabour(const QSqlDatabase& db, const QString& plate)
{
    QList<DispatchLine> lines;
    // There is no condition on the dispatch number, so the lines of all open dispatches of this
    // plate are returned together, in the order they were entered.
    QSqlQuery q = db::exec(db,
                           QStringLiteral("select P_ID,P_Name,dj,sl,dzl,Personnel_Name_wx,P_bz from Pgd where CarNO=:v0 and WX_ZT=0 "
                                          "order by Auto_ID"),
                           {plate.trimmed()});
    while (q.next())
        lines.append({str(q.value(0)), str(q.value(1)), num(q.value(2)), num(q.value(3)), num(q.value(4)), str(q.value(5)),
                      str(q.value(6))});
    return lines;
}

QList<IssueLine> issueLines(const QSqlDatabase& db, const QString& id, const QString& plate)
{
    QList<IssueLine> lines;
    // The left join keeps an issued line whose part is no longer in PartBasic; name and unit are
    // then empty and the import flag is false. Number and plate must both match, and both are used
    // exactly as passed.
    QSqlQuery q = db::exec(db,
                           QStringLiteral("select l.P_ID,p.P_Name,l.dj,l.sl,l.dzl,l.bz,p.P_Unit,p.P_Import from Lld l "
                                          "left join PartBasic p on p.P_ID=l.P_ID where l.id=:v0 and l.Car_NO=:v1 and l.Zt=11 "
                                          "and l.wx_zt=0 order by l.Auto_ID"),
                           {id, plate});
    while (q.next())
        lines.append({str(q.value(0)), str(q.value(1)), num(q.value(2)), num(q.value(3)), num(q.value(4)), str(q.value(5)),
                      str(q.value(6)), q.value(7).toInt() != 0});
    return lines;
}

// ---- Entry by code -----------------------------------------------------------------------------

std::optional<LabourLine> labourByCode(const QSqlDatabase& db, const QString& code, Money rate)
{
    const QString c = code.trimmed();
    if (c.isEmpty())
        return std::nullopt;
    QSqlQuery q = db::exec(db, QStringLiteral("select R_ID,R_Name,R_Expense,Man_Haur from RepairBasic where R_ID=:v0"), {c});
    if (!q.next())
        return std::nullopt;
    // Fee and hours come from the item's master record, the rate from the caller. The amount is
    // worked out at once, so the line is complete when returned.
    LabourLine l;
    l.p_id = str(q.value(0)).trimmed();
    l.r_name = str(q.value(1));
    l.dj = num(q.value(2));
    l.sl = num(q.value(3));
    l.dzl = rate;
    l.ze = lineAmount(l.dj, l.sl, l.dzl);
    return l;
}

std::optional<IssueLine> partByCode(const QSqlDatabase& db, const QString& code, Money rate)
{
    const QString c = code.trimmed();
    if (c.isEmpty())
        return std::nullopt;
    QSqlQuery q = db::exec(db, QStringLiteral("select P_ID,P_Name,P_RetailPrice,P_Unit,P_Import,P_Type from PartBasic where P_ID=:v0"),
                           {c});
    if (!q.next())
        return std::nullopt;
    // A new part line starts with quantity 1, the retail price, the caller's rate and an empty
    // remark. The values are given by position and have to follow the member order of IssueLine.
    return IssueLine{str(q.value(0)), str(q.value(1)), num(q.value(2)), Money::fromInt(1), rate, QString(), str(q.value(3)),
                     q.value(4).toInt() != 0, str(q.value(5))};
}

// ---- Estimate list -----------------------------------------------------------------------------

masterdata::SearchQuery estimateListQuery(const EstimateFilter& filter)
{
    masterdata::SearchQuery q;
    // The selected columns belong to the head, so distinct folds an estimate's line rows into one
    // list entry; adding a per-line column would bring the repeats back. Each sum is guarded
    // against NULL, which would make the whole total NULL: 100, NULL and 20 give 120.
    q.sql = QStringLiteral(
        "select distinct id,Date_Time,C_ID,C_Name,CarNO,C_Type,Fault,Personnel_Name,PJ_je,WX_je,Other_je,"
        "round(coalesce(PJ_je,0)+coalesce(WX_je,0)+coalesce(Other_je,0),4) as zje,C_Linkman,C_Tel,wxlb,Begin_Date_Time,"
        "End_Date_Time,yl,lcs,sxr_Tel,gzms,fdjh,cjh,XS_ZT,bz from Quotations");
    reports::Where w(q);
    w.dateRange(QStringLiteral("Date_Time"), filter.from, filter.to);
    w.contains({QStringLiteral("C_ID"), QStringLiteral("C_Name"), QStringLiteral("CarNO")}, filter.customer.trimmed());
    // The handler is compared exactly and only when one is chosen; an empty choice leaves the list
    // open to all.
    if (!filter.handler.isEmpty())
        w.equals(QStringLiteral("Personnel_Name"), filter.handler);
    // The where clause is taken from w only now, after the last condition has been added. The id
    // breaks ties between estimates of the same time.
    q.sql += w.whereClause() + QStringLiteral(" order by Date_Time desc,id desc");
    return q;
}

// The deletes share one transaction, and the commit is reached only after the last of them. The
// result counts table rows, not estimates: one estimate with five lines adds 5, and an id that is
// not found adds 0.
int deleteEstimates(const QSqlDatabase& db, const QStringList& ids)
{
    db::Transaction tx(db);
    int rows = 0;
    for (const QString& id : ids)
        rows += db::writeCached(db, QStringLiteral("delete from Quotations where id=:v0"), {id}).rowsAffected;
    tx.commit();
    return rows;
}

int deleteAllEstimates(const QSqlDatabase& db)
{
    db::Transaction tx(db);
    // No condition at all: this empties the table whatever the state of the estimates, so asking
    // the user is up to the caller.
    const int rows = db::writeCached(db, QStringLiteral("delete from Quotations")).rowsAffected;
    tx.commit();
    return rows;
}

// An empty string means the estimate may be handed over; otherwise the text is the message to
// show. Only the settled state is refused.
QString handOverRefusal(int state)
{
    return state == Settled ? QStringLiteral("该估价单已经结过账了，不能再生成维修单！") : QString();
}

// ---- Prints of the forms -----------------------------------------------------------------------

docprint::PrintData estimateFormPrint(const EstimateShown& shown)
{
    const EstimateDoc& doc = shown.doc;
    docprint::PrintData d;
    d.kind = QStringLiteral("gjd");
    // The values appended below must keep this column order. Rate comes before quantity here,
    // while the line readers above list quantity before rate.
    report::DataSet parts({QStringLiteral("p_id"), QStringLiteral("p_name"), QStringLiteral("P_Unit"), QStringLiteral("P_Import"),
                           QStringLiteral("dj"), QStringLiteral("dzl"), QStringLiteral("sl"), QStringLiteral("zje"),
                           QStringLiteral("bz")});
    for (const EstimatePartLine& l : doc.parts)
        parts.appendRow({l.p_id, l.p_name, l.unit, l.imported, l.dj.toDouble(), l.dzl.toDouble(), l.sl.toDouble(), l.zje.toDouble(), l.bz});
    report::DataSet labour({QStringLiteral("p_id"), QStringLiteral("r_name"), QStringLiteral("dj"), QStringLiteral("dzl"),
                            QStringLiteral("sl"), QStringLiteral("ze"), QStringLiteral("bz")});
    for (const LabourLine& l : doc.labour)
        labour.appendRow({l.p_id, l.r_name, l.dj.toDouble(), l.dzl.toDouble(), l.sl.toDouble(), l.ze.toDouble(), l.bz});
    // The first set carries parts and the second labour. The dispatch and issue prints each fill
    // only the one that fits them.
    d.lines1 = parts;
    d.lines2 = labour;
    set(d, "客户", doc.customerName);
    set(d, "联系人", doc.linkman);
    set(d, "联系电话", doc.tel);
    set(d, "日期", doc.date.toString(QStringLiteral("yyyy-MM-dd")));
    set(d, "单号", shown.number);
    set(d, "车牌号码", doc.plate);
    set(d, "品牌车型", doc.model);
    set(d, "故障描述", doc.faults);
    set(d, "经办人", doc.handler);
    set(d, "其它费用", shown.otherText);
    // The amount in words is derived from the total as displayed, so words and figures agree on
    // paper. If that text is not a number, the words are those for zero while the figure is
    // printed as it stands.
    bool ok = false;
    const Money total = Money::fromString(shown.totalText, &ok);
    set(d, "费用大写", report::DXRmb(ok ? total : Money()));
    set(d, "费用小写", shown.totalText);
    set(d, "备注", doc.remark);
    set(d, "维修类别", doc.category);
    set(d, "进厂时间", dateTimeText(doc.arrival));
    set(d, "预交车时", dateTimeText(doc.promised));
    set(d, "现存油量", doc.fuel);
    set(d, "进厂里程", QString::number(doc.mileage));
    set(d, "发动机号", doc.engineNo);
    set(d, "车架号", doc.frameNo);
    set(d, "送修人电话", doc.senderTel);
    return d;
}

docprint::PrintData dispatchPrint(const DispatchDoc& doc, const QString& number, const QString& customerName)
{
    // Number and customer name are passed in separately from the document. The expected completion
    // is printed as a date without its time, or blank when it is not set.
    docprint::PrintData d;
    d.kind = QStringLiteral("pgd");
    report::DataSet lines({QStringLiteral("p_id"), QStringLiteral("r_name"), QStringLiteral("dj"), QStringLiteral("dzl"),
                           QStringLiteral("sl"), QStringLiteral("ze"), QStringLiteral("bz"), QStringLiteral("Personnel_Name")});
    // The line amount is calculated here from fee, hours and rate; the mechanic goes into the last
    // column, after the remark.
    for (const DispatchLine& l : doc.lines)
        lines.appendRow({l.p_id, l.name, l.dj.toDouble(), l.dzl.toDouble(), l.sl.toDouble(), lineAmount(l.dj, l.sl, l.dzl).toDouble(),
                         l.bz, l.mechanic});
    d.lines2 = lines;
    set(d, "客户", customerName);
    set(d, "联系人", doc.linkman);
    set(d, "联系电话", doc.tel);
    set(d, "日期", doc.date.toString(QStringLiteral("yyyy-MM-dd")));
    set(d, "单号", number);
    set(d, "车牌号码", doc.plate);
    set(d, "品牌车型", doc.model);
    set(d, "发动机号", doc.engineNo);
    set(d, "车架号", doc.frameNo);
    set(d, "预计完工", doc.completion.isValid() ? doc.completion.date().toString(QStringLiteral("yyyy-MM-dd")) : QString());
    set(d, "经办人", doc.handler);
    set(d, "现存油量", doc.fuel);
    set(d, "进厂里程", QString::number(doc.mileage));
    set(d, "备注", doc.remark);
    return d;
}

docprint::PrintData issuePrint(const IssueDoc& doc, const QString& number, const QString& customerName, const QString& linkman,
                               const QString& tel)
{
    docprint::PrintData d;
    d.kind = QStringLiteral("lld");
    report::DataSet lines({QStringLiteral("p_id"), QStringLiteral("p_name"), QStringLiteral("P_Unit"), QStringLiteral("P_Import"),
                           QStringLiteral("dj"), QStringLiteral("dzl"), QStringLiteral("sl"), QStringLiteral("zje"),
                           QStringLiteral("bz")});
    // The amount is calculated for the print in the same way as on the dispatch, and the import
    // mark is passed on as a plain flag.
    for (const IssueLine& l : doc.lines)
        lines.appendRow({l.p_id, l.p_name, l.unit, l.imported, l.dj.toDouble(), l.dzl.toDouble(), l.sl.toDouble(),
                         lineAmount(l.dj, l.sl, l.dzl).toDouble(), l.bz});
    d.lines1 = lines;
    set(d, "客户", customerName);
    set(d, "联系人", linkman);
    set(d, "联系电话", tel);
    set(d, "日期", doc.date.toString(QStringLiteral("yyyy-MM-dd")));
    set(d, "单号", number);
    set(d, "出货仓库", doc.warehouse);
    set(d, "经办人", doc.handler);
    set(d, "备注", doc.remark);
    set(d, "车牌号码", doc.plate);
    return d;
}

// Runs the query of repairCustomerSearch and streams the rows into the sink, so a grid can be
// filled without building a list of structs.
void repairCustomerList(db::RowSink& into, const QSqlDatabase& db, const QString& text)
{
    masterdata::fill(into, db, repairCustomerSearch(text));
}

// Shares its SQL with estimateListQuery, so a change to the filter rules there reaches this list
// too.
void estimateList(db::RowSink& into, const QSqlDatabase& db, const EstimateFilter& filter)
{
    masterdata::fill(into, db, estimateListQuery(filter));
}

} // namespace repairintake
