#pragma once
// A small sales world for the analysis tests: sales and returns posted through the sale
// service, a repair order (parts and labour line) and a receipt written as their postings
// write them.
#include "core/ledger/MovementTotals.h"
#include "platform/Db.h"
#include "platform/NumberText.h"
#include "sales/SalePosting.h"
#include "support/Books.h"

#include <QDate>

namespace salesfixture {

inline money::Fixed4 dec(const char* text)
{
    return money::readNumber(QString::fromLatin1(text), money::Rounding::HalfAwayFromZero, 0).value;
}

inline sales::SaleLine ln(const char* part, const char* qty, const char* price, const char* rate = "1")
{
    sales::SaleLine l;
    l.partId = QString::fromLatin1(part);
    l.qty = dec(qty);
    l.price = dec(price);
    l.rate = dec(rate);
    return l;
}

inline QString post(const QSqlDatabase& db, sales::DocKind kind, const QDate& day, const char* customer,
                    const char* warehouse, const char* handler, const QList<sales::SaleLine>& lines, const char* paid,
                    const char* discount = "0", const char* op = "admin")
{
    ledger::Context ctx;
    ctx.db = db;
    ctx.operatorName = QString::fromUtf8(op);
    ctx.operatorCode = QStringLiteral("01");
    ctx.clock = [day] { return QDateTime(day, QTime(10, 0, 0)); };
    ctx.params.fkc = true;
    sales::SaleDoc d;
    d.kind = kind;
    d.date = day;
    d.number = sales::nextNumber(ctx, kind, day);
    d.customerId = QString::fromLatin1(customer);
    d.warehouse = QString::fromUtf8(warehouse);
    d.handler = QString::fromUtf8(handler);
    d.settlement = QStringLiteral("现金");
    d.paid = dec(paid);
    d.discount = dec(discount);
    d.lines = lines;
    testing::warehousesOnRecord(db, {d.warehouse});
    return sales::post(ctx, d).number;
}

// Models: 捷达 (J) > 捷达王 (J1); 桑塔纳 (S). Parts: P1 刹车片 (J1, cost 10), P2 机油 (J, cost 30),
// P3 灯泡 (ZZ, no node, short name "dpck", cost 2). Customer types: 普通 (T1) > 银卡 (T1a), a
// second 普通 (T2). Customers: K1 散客 (T1), K2 李记汽修 (T1a), K3 散客 again (T2). Employees
// 王芳, 张三, and 老李 who has left.
// May 2024:
//   02 CK1 K1 总库 王芳: P1 3 at 15 less 10 %, P2 1 at 50; paid 90, discount 0.5
//   10 CK2 K2 一号库 张三: P1 2 at 16, unpaid
//   12 XT1 K1 总库 王芳: returns P1 1 at 15 less 10 % and P3 1 at 5; 18.5 paid back
//   15 WX1 K1 总库 王芳: repair order, P1 1 at 20 and a labour line of 60; paid 80
//   20 CK3 K3 总库, no employee, written by 小周: P3 4 at 5; paid 20
//   20 CK4 K1 总库 老李: P2 1 at 50; paid 50
//   21 a receipt of 32 from K2
// CK0 on 30 April and CK9 on 1 June lie outside.
inline void fill(const QSqlDatabase& db)
{
    db::exec(db, "insert into Part_Class(Father_Num,Child_Num,NoteName) values"
                 "('00000001','J','捷达'),('J','J1','捷达王'),('00000001','S','桑塔纳')");
    db::exec(db, "insert into PartBasic(P_ID,P_Name,P_NameShort,P_Specifications,P_Unit,P_Type) values"
                 "('P1','刹车片','scp','J1','盒','标准'),('P2','机油','jy','J','桶','4L'),('P3','灯泡','dpck','ZZ','个','H4')");
    db::exec(db, "insert into Customer_Type(Father_Num,Child_Num,NoteName) values"
                 "('00000001','T1','普通'),('T1','T1a','银卡'),('00000001','T2','普通')");
    db::exec(db, "insert into CustomerBasic(C_ID,C_Name,C_NameShort,C_Type,C_Money,C_Jf,mr) values"
                 "('K1','散客','sk','T1',0,0,1),('K2','李记汽修','ljqx','T1a',0,0,0),('K3','散客','sk','T2',0,0,0)");
    db::exec(db, "insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) values"
                 "('01','王芳',0),('02','张三',0),('03','老李',1)");
    db::exec(db, "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('总库','P1',20,10),('总库','P2',10,30),"
                 "('总库','P3',10,2),('一号库','P1',5,10)");
    using sales::DocKind;
    post(db, DocKind::Sale, QDate(2024, 4, 30), "K1", "总库", "王芳", {ln("P2", "1", "50")}, "50");
    post(db, DocKind::Sale, QDate(2024, 5, 2), "K1", "总库", "王芳", {ln("P1", "3", "15", "0.9"), ln("P2", "1", "50")}, "90",
         "0.5");
    post(db, DocKind::Sale, QDate(2024, 5, 10), "K2", "一号库", "张三", {ln("P1", "2", "16")}, "0");
    post(db, DocKind::Return, QDate(2024, 5, 12), "K1", "总库", "王芳", {ln("P1", "1", "15", "0.9"), ln("P3", "1", "5")},
         "18.5");
    // The entry form asks for an employee; older documents may have none.
    const QString ck3 = post(db, DocKind::Sale, QDate(2024, 5, 20), "K3", "总库", "张三", {ln("P3", "4", "5")}, "20", "0", "小周");
    db::exec(db, "update StockChange set Personnel_Name='' where id=:v0", {ck3});
    db::exec(db, "update PJ_CK set Personnel_Name='' where id=:v0", {ck3});
    post(db, DocKind::Sale, QDate(2024, 5, 20), "K1", "总库", "老李", {ln("P2", "1", "50")}, "50");
    post(db, DocKind::Sale, QDate(2024, 6, 1), "K1", "总库", "王芳", {ln("P2", "1", "50")}, "50");
    db::exec(db, "insert into PJ_CK(id,Dj_zt,Date_Time,C_id,C_Name,W_Name,YS_je,SS_je,Personnel_Name,XS_CB) "
                 "values('WX2024051501-0001',4,'2024-05-15 10:00:00','K1','散客','总库',80,80,'王芳',10)");
    db::exec(db, "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,wx_zt,Date_Time,U_Name,W_Name,DW_ID,DW_Name,Personnel_Name) values"
                 "('WX2024051501-0001',6,'维修出库','P1',20,1,10,0,'2024-05-15 10:00:00','admin','总库','K1','散客','王芳'),"
                 "('WX2024051501-0001',6,'维修出库','P9',60,1,0,1,'2024-05-15 10:00:00','admin','总库','K1','散客','王芳')");
    db::exec(db, "insert into PJ_CK(id,Dj_zt,Date_Time,C_id,C_Name,YS_je,SS_je,YH_je) "
                 "values('SK2024052101-0001',3,'2024-05-21 09:00:00','K2','李记汽修',0,32,0)");
    // The rows written here by hand counted into the monthly totals, as the postings keep them.
    ledger::rebuildMovementTotals(db);
}

} // namespace salesfixture
