#pragma once
// A seeded account set for the workshop's postings: customers K1 (cash) and K2 (a prepayment of
// 300), parts P1 (5 at 10.3333) and P3 (2.4 at 4) in the main warehouse and P2 nowhere, repair
// items R1 (commission 30) and R2 (none), and the vehicle 浙A12345 with its open dispatch and
// parts-issue rows: R1 2 h at 40, R2 1 h at 60, a row of an item since deleted, P1 0.5 at 20 and
// P3 1 at 12 at the rate 0.9. The plate 浙B00001 has open rows too; one settled row stays closed.
#include "core/ledger/Context.h"
#include "platform/Db.h"
#include "platform/NumberText.h"
#include "support/Books.h"
#include "support/TestSupport.h"

#include <QDate>
#include <QDateTime>

namespace workshop {

inline const QDate kDay(2026, 12, 14);
inline const QString kPlate = QStringLiteral("浙A12345");

inline money::Fixed4 dec(const char* text)
{
    return money::readNumber(QString::fromLatin1(text), money::Rounding::HalfAwayFromZero, 0).value;
}

inline ledger::Context contextFor(const QSqlDatabase& db, bool fkc = true, bool ckts = false, const QTime& at = QTime(10, 5, 30))
{
    ledger::Context ctx;
    ctx.db = db;
    ctx.operatorName = QStringLiteral("admin");
    ctx.operatorCode = QStringLiteral("01");
    ctx.clock = [at] { return QDateTime(kDay, at); };
    ctx.params.fkc = fkc;
    ctx.params.ckts = ckts;
    ctx.params.jfje = 10; // 1 point per 10
    ctx.params.jfjf = 1;
    return ctx;
}

inline void seed(const QSqlDatabase& db)
{
    testing::warehousesOnRecord(db, {QStringLiteral("总库")});
    db::execScript(db, QStringLiteral(
        "insert into CustomerBasic(C_ID,C_Name,C_Money,C_Jf,mr) values('K1','散客',0,0,1),('K2','李记汽修',-300,0,0);\n"
        "insert into PJ_CK(id,Dj_zt,Date_Time,C_id,C_Name,YS_je,SS_je,SS,sm) "
        "values('QC-K2',0,'2026-12-01 08:00:00','K2','李记汽修',0,300,300,'期初预付');\n"
        "insert into PartBasic(P_ID,P_Name,P_Unit,P_Type,P_RetailPrice) values('P1','刹车片','套','前轮',35),"
        "('P2','机油滤清器','个','',8),('P3','火花塞','个','铱金',12);\n"
        "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('总库','P1',5,10.3333),('总库','P3',2.4,4);\n"
        "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,KC_sl,W_Name,Date_Time) values"
        "('QC1',1,'期初建账','P1',10.3333,5,10.3333,5,'总库','2026-12-01 08:00:00'),"
        "('QC1',1,'期初建账','P3',4,2.4,4,2.4,'总库','2026-12-01 08:00:00');\n"
        "insert into RepairBasic(R_ID,R_Name,R_FetchMoney) values('R1','更换刹车片',30),('R2','四轮定位',0);\n"
        "insert into C_CarBasic(C_ID,C_CarNO) values('K1','浙A12345'),('K2','浙B00001');\n"
        "insert into Pgd(id,Date_Time,C_ID,C_Name,CarNO,P_ID,P_Name,dj,sl,zje,dzl,Personnel_Name_wx,bz,WX_ZT) values"
        "('PG2026121401-0001','2026-12-14 08:00:00','K1','散客','浙A12345','R1','更换刹车片',40,2,80,1,'王师傅','前轮',0),"
        "('PG2026121401-0001','2026-12-14 08:00:00','K1','散客','浙A12345','R2','四轮定位',60,1,60,1,'李师傅','',0),"
        "('PG2026121401-0001','2026-12-14 08:00:00','K1','散客','浙A12345','R7','洗车',20,1,20,1,'王师傅','',0),"
        "('PG2026121401-0002','2026-12-14 08:10:00','K2','李记汽修','浙B00001','R2','四轮定位',60,1,60,1,'李师傅','',0),"
        "('PG2026121301-0001','2026-12-13 08:00:00','K1','散客','浙A12345','R2','四轮定位',60,1,60,1,'李师傅','',1);\n"
        "insert into Lld(id,Zt,Ztsm,P_ID,dj,sl,dzl,Date_Time,U_Name,W_Name,DW_ID,DW_Name,Car_NO,cb,wx_zt) values"
        "('LL2026121401-0001',11,'维修领料','P1',20,0.5,1,'2026-12-14 08:20:00','admin','总库','K1','散客','浙A12345',10.3333,0),"
        "('LL2026121401-0001',11,'维修领料','P3',12,1,0.9,'2026-12-14 08:20:00','admin','总库','K1','散客','浙A12345',4,0),"
        "('LL2026121401-0002',11,'维修领料','P1',20,1,1,'2026-12-14 08:30:00','admin','总库','K2','李记汽修','浙B00001',10.3333,0)"));
}

} // namespace workshop
