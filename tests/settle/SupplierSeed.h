#pragma once
// The account set the payment tests start from: what the receipt, return and opening postings
// leave for two suppliers, written with plain inserts.
#include "platform/Db.h"

#include <QSqlDatabase>
#include <QString>

namespace paytest {

inline const QString kSupplier = QStringLiteral("G1");
inline const QString kR1 = QStringLiteral("RK2026010501-0001");
inline const QString kR2 = QStringLiteral("RK2026010301-0001");
inline const QString kR3 = QStringLiteral("RK2026010501-0002");

// What the receipt, return and opening postings leave: supplier G1 with its opening of 40, three
// open receipts (R2 the oldest, R1 and R3 on one time stamp), one paid in full, one return of
// 10; supplier G2 with one receipt. Each balance is the sum of its documents.
inline void seed(const QSqlDatabase& db)
{
    db::execScript(db, QStringLiteral(
        "insert into ProvideBasic(Provide_id,Provide_Name,Provide_Tel,Provide_Linkman,Provide_Money,Provide_Qcje) "
        "values('G1','甲配件行','13800000001','王经理',210.8333,40);\n"
        "insert into ProvideBasic(Provide_id,Provide_Name,Provide_Money) values('G2','乙配件行',70);\n"
        "insert into Settlement(Settlement) values('现金');\n"
        "insert into PersonnelBasic(Personnel_id,Personnel_Name) values('01','张三');\n"
        "insert into PJ_RK(id,Date_Time,Provide_id,Provide_Name,W_Name,InvoiceNO,Personnel_Name,Settlement,YF_je,SF_je,"
        "YH_je,SF,YH,YFK_JE,bz,Sm,dj_zt) values('FK20251231080000','2025-12-31 08:00:00','G1','甲配件行','','','','',40,0,0,0,0,0,"
        "'期初建账','期初建账',3);\n"
        "insert into PJ_RK(id,Date_Time,Provide_id,Provide_Name,W_Name,Personnel_Name,Settlement,YF_je,SF_je,YH_je,SF,YH,Sm,dj_zt)"
        " values('RK2026010201-0001','2026-01-02 11:00:00','G1','甲配件行','总库','张三','现金',20,20,0,20,0,'进货',1);\n"
        "insert into PJ_RK(id,Date_Time,Provide_id,Provide_Name,W_Name,Personnel_Name,Settlement,YF_je,SF_je,YH_je,SF,YH,Sm,dj_zt)"
        " values('RK2026010301-0001','2026-01-03 10:00:00','G1','甲配件行','总库','张三','现金',80,30,0,30,0,'进货',1);\n"
        "insert into PJ_RK(id,Date_Time,Provide_id,Provide_Name,W_Name,Personnel_Name,Settlement,YF_je,SF_je,YH_je,SF,YH,Sm,dj_zt)"
        " values('RK2026010501-0001','2026-01-05 09:00:00','G1','甲配件行','总库','张三','现金',100,0,0,0,0,'进货',1);\n"
        "insert into PJ_RK(id,Date_Time,Provide_id,Provide_Name,W_Name,Personnel_Name,Settlement,YF_je,SF_je,YH_je,SF,YH,Sm,dj_zt)"
        " values('RK2026010501-0002','2026-01-05 09:00:00','G1','甲配件行','总库','张三','现金',60.3333,20,9.5,20,9.5,'进货',1);\n"
        "insert into PJ_RK(id,Date_Time,Provide_id,Provide_Name,W_Name,Personnel_Name,Settlement,YF_je,SF_je,YH_je,SF,YH,Sm,dj_zt)"
        " values('CT2026010601-0001','2026-01-06 15:00:00','G1','甲配件行','总库','张三','现金',-10,0,0,0,0,'退货',2);\n"
        "insert into PJ_RK(id,Date_Time,Provide_id,Provide_Name,W_Name,Personnel_Name,Settlement,YF_je,SF_je,YH_je,SF,YH,Sm,dj_zt)"
        " values('RK2026010401-0001','2026-01-04 10:00:00','G2','乙配件行','总库','张三','现金',70,0,0,0,0,'进货',1);\n"
        "insert into GhsFk(Fk_ID,Date_Time,Fk_je,Settlement,FkTo_ID,zt,Provide_id,Provide_Name,Yh_je,Personnel_Name) "
        "values('RK2026010201-0001','2026-01-02 11:00:00',20,'现金','RK2026010201-0001',1,'G1','甲配件行',0,'张三');\n"
        "insert into GhsFk(Fk_ID,Date_Time,Fk_je,Settlement,FkTo_ID,zt,Provide_id,Provide_Name,Yh_je,Personnel_Name) "
        "values('RK2026010301-0001','2026-01-03 10:00:00',30,'现金','RK2026010301-0001',1,'G1','甲配件行',0,'张三');\n"
        "insert into GhsFk(Fk_ID,Date_Time,Fk_je,Settlement,FkTo_ID,zt,Provide_id,Provide_Name,Yh_je,Personnel_Name) "
        "values('RK2026010501-0002','2026-01-05 09:00:00',20,'现金','RK2026010501-0002',1,'G1','甲配件行',9.5,'张三')"));
}

} // namespace paytest
