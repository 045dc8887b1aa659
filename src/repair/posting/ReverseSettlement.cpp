/*
 * Turns a settled order's lines back into open dispatch and parts-issue rows and files its header
 * in wx_fjz. reverseSettle passes this work to reversal::post as a callback, which reads the
 * header first because the choice of dispatch and the new rows depend on it. The copying
 * statements select from PJ_CK and StockChange, so the order's rows must still be there when the
 * callback runs. The sheet numbers and row counts of the result are set inside the callback, the
 * customer, balance and points from what post returns.
 */
#include "repair/posting/ReverseSettlement.h"

#include "platform/Db.h"
#include "platform/DbStatement.h"
#include "posting/Reversal.h"
#include "repair/intake/RepairSheets.h"

namespace repair {

namespace {

// Goes in front of the text already there, so nothing is lost: a remark "换机油" becomes "反结账;换机油".
const QString kMark = QStringLiteral("反结账;");

struct OrderHeader {
    QString dispatchId, dateTime, customerId, customerName, linkman, tel, carNo, carType, remark, handler, category, fault,
        engineNo, frameNo, warehouse, finished, fuel;
    // Kept as QVariant so that an amount or a null goes into the new rows as it was read.
    QVariant partsFee, labourFee, otherFee, mileage;
};

// Accepts only a header with Dj_zt=4. A null pgd_id comes back as an empty string, which the
// caller takes as "no dispatch named".
OrderHeader readHeader(const QSqlDatabase& db, const QString& number)
{
    db::Statement& q = db::cached(
        db, QStringLiteral("select coalesce(pgd_id,''),Date_Time,C_id,C_Name,Linkman,Tel,CarNO,CType,bz,Personnel_Name,wxlb,gzms,"
                           "fdjh,cjh,W_Name,End_Date_Time,yl,pj_je,wx_je,Other_je,lcs from PJ_CK where id=:v0 and Dj_zt=4"));
    q.bindArgs({number});
    if (!q.next()) {
        // The cached statement outlives this call, so it is reset on both ways out, before the
        // throw as well as after the reading.
        q.reset();
        throw db::DbError(QStringLiteral("单据%1已不存在或已被红冲，请重新查询！").arg(number));
    }
    OrderHeader h;
    // The pointers stand in the order of the select's columns 0 to 16, for example wxlb, column
    // 10, lands in category. A column added to the query must be added here at the same place, and
    // the four amounts after it move along.
    QString* texts[] = {&h.dispatchId, &h.dateTime, &h.customerId, &h.customerName, &h.linkman, &h.tel, &h.carNo,
                        &h.carType, &h.remark, &h.handler, &h.category, &h.fault, &h.engineNo, &h.frameNo,
                        &h.warehouse, &h.finished, &h.fuel};
    for (int i = 0; i < 17; ++i)
        *texts[i] = q.value(i).toString();
    h.partsFee = q.value(17);
    h.labourFee = q.value(18);
    h.otherFee = q.value(19);
    h.mileage = q.value(20);
    q.reset();
    return h;
}

// One open dispatch row per labour line of the order, under a new number dated now: one
// statement, the lines read where they are written.
int writeDispatch(const ledger::Context& ctx, const QString& number, const OrderHeader& h, const QString& dispatchId)
{
    const QString now = ctx.now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // Header values repeat on each row: three labour lines give three rows with the same customer
    // and the order's whole labourFee in WX_je, but their own Dj, Sl and ze. The left join keeps a
    // line whose item is gone from RepairBasic, with an empty name.
    return db::writeCached(
               ctx.db,
               QStringLiteral("insert into Pgd(id,Date_Time,C_ID,C_Name,C_Linkman,C_Tel,CarNO,C_Type,WG_Date_Time,Other_je,bz,"
                              "Personnel_Name,P_ID,P_Name,P_Unit,dj,sl,zje,Replace_ZT,P_bz,WX_ZT,Personnel_Name_wx,WX_je,"
                              "wxbz,dzl,yl,lcs) select :v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,0,:v9,:v10,s.P_ID,coalesce(r.R_Name,''),'',"
                              "s.Dj,s.Sl,s.ze,0,coalesce(s.bz,''),0,s.Personnel_Name_wx,:v11,coalesce(s.bz,''),s.dzl,:v12,:v13 "
                              "from StockChange s left join RepairBasic r on r.R_ID=s.P_ID "
                              "where s.id=:v14 and s.Zt=6 and s.wx_zt=1 order by s.Auto_ID"),
               {dispatchId, now, h.customerId, h.customerName, h.linkman, h.tel, h.carNo, h.carType, h.finished,
                kMark + h.remark, h.handler, h.labourFee, h.fuel, h.mileage, number})
        .rowsAffected;
}

// One open parts-issue row per part line of the order, keeping the line's own stamp and cost.
int writeIssue(const ledger::Context& ctx, const QString& number, const QString& issueId)
{
    // wx_zt=0 picks the part lines, as wx_zt=1 picks the labour in writeDispatch. The mark goes
    // into InvoiceNO here and bz is copied unchanged; coalesce is needed because joining text to a
    // null gives null in SQL.
    return db::writeCached(
               ctx.db,
               QStringLiteral("insert into Lld(id,Zt,Ztsm,P_ID,dj,sl,Date_Time,U_Name,W_Name,DW_Name,bz,DW_ID,Personnel_Name,InvoiceNO,"
                              "Car_NO,dzl,cb,CType,wx_zt) select :v0,11,'维修领料',P_ID,Dj,Sl,Date_Time,U_Name,W_Name,DW_Name,bz,DW_ID,"
                              "Personnel_Name,:v1||coalesce(InvoiceNO,''),Car_NO,dzl,Cb,'',0 from StockChange "
                              "where id=:v2 and Zt=6 and wx_zt=0 order by Auto_ID"),
               {issueId, kMark, number})
        .rowsAffected;
}

} // namespace

QString reverseSheetNumber(const ledger::Context& ctx, const QString& prefix)
{
    // Read once, so that the day and the second in the number belong to the same moment.
    const QDateTime now = ctx.now();
    const QString number = repairintake::drawSheetNumber(ctx, prefix, now.date(), now.toString(QStringLiteral("ss")));
    // Any other length is taken as the day's sequence having run out. The throw leaves the
    // callback before a row is written under that number.
    if (number.size() != 17)
        throw db::DbError(QStringLiteral("今日单据号已用完，请明日再反结账！"));
    return number;
}

ReverseSettled reverseSettle(const ledger::Context& ctx, const QString& number)
{
    ReverseSettled out;
    out.number = number;
    const reversal::Reversed r = reversal::post(ctx, number, int(ledger::MoveKind::Repair), [&] {
        const OrderHeader h = readHeader(ctx.db, number);
        if (!h.dispatchId.isEmpty()) {
            // The row count decides what follows: two rows reopened give labourRows 2 and keep the
            // old dispatch number, while none sends the order on to writeDispatch.
            out.labourRows = db::writeCached(ctx.db,
                                             QStringLiteral("update Pgd set WX_ZT=0,bz=:v0||coalesce(bz,'') where id=:v1"),
                                             {kMark, h.dispatchId})
                                 .rowsAffected;
            out.dispatchReopened = out.labourRows > 0;
        }
        // A named dispatch with no rows left would lose the labour: it gets a new one like any other.
        if (!out.dispatchReopened) {
            out.dispatchId = reverseSheetNumber(ctx, repairintake::kDispatchPrefix);
            out.labourRows = writeDispatch(ctx, number, h, out.dispatchId);
        } else {
            out.dispatchId = h.dispatchId;
        }
        // Drawn even when the order has no part lines; partRows is then 0 and wx_fjz still names
        // the number.
        out.issueId = reverseSheetNumber(ctx, repairintake::kIssuePrefix);
        out.partRows = writeIssue(ctx, number, out.issueId);
        // Ties the order's own number to the two sheets now holding its lines. The date and remark
        // are the order's own, without the mark, unlike those of a newly written dispatch.
        db::writeCached(ctx.db,
                        QStringLiteral("insert into wx_fjz(id,Date_Time,C_ID,C_Name,C_Linkman,C_Tel,CarNO,C_Type,PJ_je,WX_je,Other_je,bz,"
                                       "Personnel_Name,pgd_id,lld_id,wxlb,gzms,fdjh,cjh,W_Name) values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,"
                                       ":v8,:v9,:v10,:v11,:v12,:v13,:v14,:v15,:v16,:v17,:v18,:v19)"),
                        {number, h.dateTime, h.customerId, h.customerName, h.linkman, h.tel, h.carNo, h.carType, h.partsFee,
                         h.labourFee, h.otherFee, h.remark, h.handler, out.dispatchId, out.issueId, h.category, h.fault,
                         h.engineNo, h.frameNo, h.warehouse});
    });
    // Reached only when post has returned; if it throws, the half-filled result is dropped with
    // the exception.
    out.customerId = r.counterpartId;
    out.balanceChange = r.balanceChange;
    out.pointsBack = r.pointsBack;
    return out;
}

} // namespace repair
