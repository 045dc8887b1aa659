/*
 * Turns the filters of the repair query window into SQL text with bound values and reads the lists
 * for its combos. The functions that take a filter start from a select, let a Where gather the
 * conditions that apply, then append whereClause() and the grouping or order, so every condition
 * must be added before that call. Parts and labour share the table StockChange: under Zt=6,
 * wx_zt=0 marks a part line and wx_zt=1 a labour line. The query builders run nothing themselves;
 * employeeList and modelList do read the database.
 */
#include "repair/posting/RepairQueries.h"

#include "platform/Db.h"

namespace repair {

using reports::Where;

namespace {

// The test is for null, not for emptiness: an empty string that is not null would still ask for a
// column equal to ''. A caller without a choice must pass a null QString, as chosen() in the form
// does.
void equalsWhenSet(Where& w, const QString& column, const QString& value)
{
    if (!value.isNull())
        w.equals(column, value);
}

// The customer box: its text when it holds more than blanks.
void customerIs(Where& w, const QString& column, const QString& name)
{
    if (!name.trimmed().isEmpty())
        w.equals(column, name);
}

} // namespace

SearchQuery repairOrders(const OrderQueryFilter& f)
{
    // A prepayment lowers the debt but not the profit. With YS_je 1000, SS_je 600, YH_je 50,
    // YFK_JE 100 and XS_CB 650, qk is 250 and lr is 300.
    SearchQuery q{QStringLiteral("select id,Date_Time,C_Name,W_Name,Personnel_Name,CarNO,CType,lcs,pj_je,wx_je,Other_je,YS_je,SS_je,"
                                 "YH_je,YFK_JE as yfk_je,round(YS_je-SS_je-YH_je-YFK_JE,4) as qk,XS_CB,round(YS_je-XS_CB-YH_je,4) as lr,"
                                 "Settlement,InvoiceNO,bz as BZ from PJ_CK"),
                  {}};
    Where w(q);
    w.add(QStringLiteral("Dj_zt=4"));
    customerIs(w, QStringLiteral("C_Name"), f.customer);
    w.contains({QStringLiteral("CarNO")}, f.plate.trimmed());
    w.contains({QStringLiteral("id")}, f.number.trimmed());
    equalsWhenSet(w, QStringLiteral("Personnel_Name"), f.handler);
    equalsWhenSet(w, QStringLiteral("CType"), f.model);
    // Asking for debts replaces the date range and keeps the conditions above. The expression must
    // stay the same as qk in the select. Rounding keeps a remainder such as 0.00001 from counting
    // as a debt, and <>0 also lists overpaid orders, whose qk is negative.
    if (f.allDebts)
        w.add(QStringLiteral("round(YS_je-SS_je-YH_je-YFK_JE,4)<>0"));
    else
        w.dateRange(QStringLiteral("Date_Time"), f.from, f.to);
    q.sql += w.whereClause() + QStringLiteral(" order by Date_Time desc,id desc");
    return q;
}

SearchQuery repairOrderParts(const QString& id)
{
    // dzl works as a factor: Dj 100, Sl 2 and dzl 0.9 give a zje of 180.
    return {QStringLiteral("select s.id,s.Date_Time,s.DW_Name,s.W_Name,s.P_ID,p.P_Name,p.P_Unit,s.Dj as dj,s.dzl,s.Sl as sl,"
                           "round(s.Dj*s.Sl*s.dzl,4) as zje,s.Ztsm from StockChange s left join PartBasic p on p.P_ID=s.P_ID "
                           "where s.id=:v0 and s.Zt=6 and s.wx_zt=0 order by s.Auto_ID"),
            {id}};
}

SearchQuery repairOrderLabour(const QString& id)
{
    // On a labour line P_ID holds the code of a repair item, so it joins RepairBasic and not
    // PartBasic. The amount is ze as stored, not worked out again from dj, sl and dzl.
    return {QStringLiteral("select s.id,s.P_ID,r.R_Name,s.Dj as dj,s.dzl,s.Sl as sl,s.ze,s.Personnel_Name_wx from StockChange s "
                           "left join RepairBasic r on r.R_ID=s.P_ID where s.id=:v0 and s.Zt=6 and s.wx_zt=1 order by s.Auto_ID"),
            {id}};
}

SearchQuery repairLabourLines(const LabourQueryFilter& f)
{
    // The plate and model stand on the order's header, hence the inner join to PJ_CK, which drops
    // a line without a header. The left join keeps a line whose item is gone from RepairBasic,
    // with a null R_Name.
    SearchQuery q{QStringLiteral("select s.id,s.Zt as zt,s.P_ID,s.Dj as dj,s.Sl as sl,s.ze,s.Date_Time,s.dzl,s.U_Name,s.W_Name,s.DW_ID,"
                                 "s.DW_Name,s.Personnel_Name,s.Personnel_Name_wx,s.Settlement,s.wx_zt,h.CarNO,h.CType,r.R_Name "
                                 "from StockChange s join PJ_CK h on h.id=s.id left join RepairBasic r on r.R_ID=s.P_ID"),
                  {}};
    Where w(q);
    w.add(QStringLiteral("s.Zt=6 and s.wx_zt=1"));
    w.dateRange(QStringLiteral("s.Date_Time"), f.from, f.to);
    equalsWhenSet(w, QStringLiteral("s.Personnel_Name_wx"), f.mechanic);
    equalsWhenSet(w, QStringLiteral("h.CType"), f.model);
    customerIs(w, QStringLiteral("s.DW_Name"), f.customer);
    w.contains({QStringLiteral("h.CarNO")}, f.plate.trimmed());
    w.contains({QStringLiteral("s.id")}, f.number.trimmed());
    w.contains({QStringLiteral("s.P_ID"), QStringLiteral("r.R_Name"), QStringLiteral("r.R_NameShort")}, f.item.trimmed());
    q.sql += w.whereClause() + QStringLiteral(" order by s.Date_Time desc,s.id desc,s.Auto_ID");
    return q;
}

SearchQuery repairPartsUsed(const PartsQueryFilter& f)
{
    SearchQuery q;
    Where w(q);
    // t: the lines' table; plate and model where that kind of row keeps them.
    QString t, plate, model;
    // The form shows both kinds of row with one column list, so the two selects must give the same
    // field names. The issued rows carry plate and model themselves; the settled ones take them
    // from the header.
    if (f.issued) {
        q.sql = QStringLiteral("select l.id,l.Zt,l.Ztsm,l.P_ID,p.P_Name,p.P_Unit,l.Car_NO as CarNO,l.CType,round(l.cb*l.sl,4) as cb,"
                               "l.dj as Dj,l.sl,l.dzl,round(l.dj*l.sl*l.dzl,4) as zje,round((l.dj*l.dzl-l.cb)*l.sl,4) as lr,"
                               "l.Date_Time,l.U_Name,l.W_Name,l.DW_Name,l.Personnel_Name from Lld l left join PartBasic p on p.P_ID=l.P_ID");
        t = QStringLiteral("l");
        plate = QStringLiteral("l.Car_NO");
        model = QStringLiteral("l.CType");
        w.add(QStringLiteral("l.wx_zt=0"));
    } else {
        // With Cb 60, Dj 100, dzl 0.9 and Sl 2, cb is 120, zje is 180 and lr is (90 - 60) * 2 =
        // 60, which is zje less cb.
        q.sql = QStringLiteral("select s.id,s.Zt,s.Ztsm,s.P_ID,p.P_Name,p.P_Unit,h.CarNO,h.CType,round(s.Cb*s.Sl,4) as cb,s.Dj,s.Sl as sl,"
                               "s.dzl,round(s.Dj*s.Sl*s.dzl,4) as zje,round((s.Dj*s.dzl-s.Cb)*s.Sl,4) as lr,s.Date_Time,s.U_Name,"
                               "s.W_Name,s.DW_Name,s.Personnel_Name from StockChange s join PJ_CK h on h.id=s.id "
                               "left join PartBasic p on p.P_ID=s.P_ID");
        t = QStringLiteral("s");
        plate = QStringLiteral("h.CarNO");
        model = QStringLiteral("h.CType");
        w.add(QStringLiteral("s.Zt=6 and s.wx_zt=0"));
    }
    w.dateRange(t + QStringLiteral(".Date_Time"), f.from, f.to);
    customerIs(w, t + QStringLiteral(".DW_Name"), f.customer);
    w.contains({plate}, f.plate.trimmed());
    w.contains({t + QStringLiteral(".id")}, f.number.trimmed());
    w.contains({t + QStringLiteral(".P_ID"), QStringLiteral("p.P_Name"), QStringLiteral("p.P_NameShort")}, f.part.trimmed());
    equalsWhenSet(w, t + QStringLiteral(".Personnel_Name"), f.handler);
    equalsWhenSet(w, model, f.model);
    // arg() belongs to the order text alone and fills all three %1 with the table's alias, so a
    // percent sign in the where clause is not touched.
    q.sql += w.whereClause() + QStringLiteral(" order by %1.Date_Time desc,%1.id desc,%1.Auto_ID").arg(t);
    return q;
}

SearchQuery mechanicPerformance(const MechanicQueryFilter& f)
{
    SearchQuery q{QStringLiteral("select Personnel_Name_wx,count(*) as cs,sum(Sl) as zsl,sum(ze) as zje,sum(tc) as tcje from StockChange"),
                  {}};
    Where w(q);
    w.add(QStringLiteral("Zt=6 and wx_zt=1 and ifnull(Personnel_Name_wx,'')<>''"));
    w.dateRange(QStringLiteral("Date_Time"), f.from, f.to);
    equalsWhenSet(w, QStringLiteral("Personnel_Name_wx"), f.mechanic);
    // The conditions apply before the grouping, so counts and sums cover just the lines inside the
    // date range.
    q.sql += w.whereClause() + QStringLiteral(" group by Personnel_Name_wx order by Personnel_Name_wx");
    return q;
}

SearchQuery vehicleStates(const VehicleQueryFilter& f)
{
    SearchQuery q{QStringLiteral("select CarNO,C_Name,C_Linkman,C_Tel,wxlb,Begin_Date_Time,End_Date_Time,Personnel_Name,"
                                 "case XS_ZT when 0 then '等待维修' when 1 then '正在维修' when 2 then '正在维修' "
                                 "when 3 then '维修完成' else '' end as wxzt from Quotations"),
                  {}};
    Where w(q);
    w.dateRange(QStringLiteral("Begin_Date_Time"), f.from, f.to);
    w.contains({QStringLiteral("CarNO")}, f.plate.trimmed());
    // The conditions must agree with the case expression above, where 1 and 2 share one text. A
    // row with another XS_ZT has an empty wxzt and appears under All alone.
    switch (f.state) {
    case VehicleState::All: break;
    case VehicleState::Waiting: w.add(QStringLiteral("XS_ZT=0")); break;
    case VehicleState::InRepair: w.add(QStringLiteral("XS_ZT in (1,2)")); break;
    case VehicleState::Done: w.add(QStringLiteral("XS_ZT=3")); break;
    }
    // An estimate's lines repeat its header: one row per estimate.
    q.sql += w.whereClause() + QStringLiteral(" group by id order by Begin_Date_Time desc");
    return q;
}

QStringList employeeList(const QSqlDatabase& db, bool repairStaff)
{
    QStringList out{QStringLiteral("所有员工")};
    // A null Personnel_Stop counts as in service, whereas a null Personnel_Repair fails the <>0
    // test and leaves the employee out of the repair staff.
    QSqlQuery q = db::exec(db, repairStaff ? QStringLiteral("select Personnel_Name from PersonnelBasic where ifnull(Personnel_Stop,0)=0 "
                                                            "and Personnel_Repair<>0 order by Personnel_Name")
                                           : QStringLiteral("select Personnel_Name from PersonnelBasic where ifnull(Personnel_Stop,0)=0 "
                                                            "order by Personnel_Name"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QStringList modelList(const QSqlDatabase& db)
{
    QStringList out{QStringLiteral("所有车型")};
    QSqlQuery q = db::exec(db, QStringLiteral("select distinct CType from PJ_CK where ifnull(CType,'')<>'' order by CType"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace repair
