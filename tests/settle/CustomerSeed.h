#pragma once
// The account set the receipt tests start from: what the sale, return, repair and opening
// postings leave for two customers, written with plain inserts.
#include "platform/Db.h"

#include <QSqlDatabase>
#include <QString>

namespace receipttest {

inline const QString kCustomer = QStringLiteral("K1");
inline const QString kS1 = QStringLiteral("XS2026010501-0001");
inline const QString kW2 = QStringLiteral("WX2026010301-0001");
inline const QString kS3 = QStringLiteral("XS2026010501-0002");

// Customer K1 with its opening of 40, three open documents (the repair order W2 the oldest, the
// sales S1 and S3 on one time stamp, S3 with a prepayment of 10 deducted, which its balance carries), one sale paid in full, one
// return of 10; customer K2 with one sale. Each balance is the sum of its documents.
inline void seed(const QSqlDatabase& db)
{
    db::execScript(db, QStringLiteral(
        "insert into CustomerBasic(C_ID,C_Name,C_Tel,C_Linkman,C_Money,Customer_Qcje) "
        "values('K1','东风修理厂','13900000001','刘师傅',220.8333,40);\n"
        "insert into CustomerBasic(C_ID,C_Name,C_Money) values('K2','西城车行',70);\n"
        "insert into Settlement(Settlement) values('现金');\n"
        "insert into PersonnelBasic(Personnel_id,Personnel_Name) values('01','张三');\n"
        "insert into PJ_CK(id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,Personnel_Name,Settlement,YS_je,SS_je,YH_je,SS,YH,"
        "YFK_JE,bz,sm,Dj_zt) values('SK20251231080000','2025-12-31 08:00:00','K1','东风修理厂','','','','',40,0,0,0,0,0,"
        "'期初建账','期初建账',3);\n"
        "insert into PJ_CK(id,Date_Time,C_id,C_Name,W_Name,Personnel_Name,Settlement,YS_je,SS_je,YH_je,SS,YH,YFK_JE,sm,Dj_zt)"
        " values('XS2026010201-0001','2026-01-02 11:00:00','K1','东风修理厂','总库','张三','现金',20,20,0,20,0,0,'销售',1);\n"
        "insert into PJ_CK(id,Date_Time,C_id,C_Name,W_Name,Personnel_Name,Settlement,YS_je,SS_je,YH_je,SS,YH,YFK_JE,sm,Dj_zt)"
        " values('WX2026010301-0001','2026-01-03 10:00:00','K1','东风修理厂','总库','张三','现金',80,30,0,30,0,0,'维修',4);\n"
        "insert into PJ_CK(id,Date_Time,C_id,C_Name,W_Name,Personnel_Name,Settlement,YS_je,SS_je,YH_je,SS,YH,YFK_JE,sm,Dj_zt)"
        " values('XS2026010501-0001','2026-01-05 09:00:00','K1','东风修理厂','总库','张三','现金',100,0,0,0,0,0,'销售',1);\n"
        "insert into PJ_CK(id,Date_Time,C_id,C_Name,W_Name,Personnel_Name,Settlement,YS_je,SS_je,YH_je,SS,YH,YFK_JE,sm,Dj_zt)"
        " values('XS2026010501-0002','2026-01-05 09:00:00','K1','东风修理厂','总库','张三','现金',60.3333,10,9.5,10,9.5,10,"
        "'销售',1);\n"
        "insert into PJ_CK(id,Date_Time,C_id,C_Name,W_Name,Personnel_Name,Settlement,YS_je,SS_je,YH_je,SS,YH,YFK_JE,sm,Dj_zt)"
        " values('XT2026010601-0001','2026-01-06 15:00:00','K1','东风修理厂','总库','张三','现金',-10,0,0,0,0,0,'退货',2);\n"
        "insert into PJ_CK(id,Date_Time,C_id,C_Name,W_Name,Personnel_Name,Settlement,YS_je,SS_je,YH_je,SS,YH,YFK_JE,sm,Dj_zt)"
        " values('XS2026010401-0001','2026-01-04 10:00:00','K2','西城车行','总库','张三','现金',70,0,0,0,0,0,'销售',1);\n"
        "insert into KhFk(Fk_ID,Date_Time,Fk_je,Settlement,FkTo_ID,zt,C_id,C_Name,Yh_je,Personnel_Name) "
        "values('XS2026010201-0001','2026-01-02 11:00:00',20,'现金','XS2026010201-0001',1,'K1','东风修理厂',0,'张三');\n"
        "insert into KhFk(Fk_ID,Date_Time,Fk_je,Settlement,FkTo_ID,zt,C_id,C_Name,Yh_je,Personnel_Name) "
        "values('WX2026010301-0001','2026-01-03 10:00:00',30,'现金','WX2026010301-0001',1,'K1','东风修理厂',0,'张三');\n"
        "insert into KhFk(Fk_ID,Date_Time,Fk_je,Settlement,FkTo_ID,zt,C_id,C_Name,Yh_je,Personnel_Name) "
        "values('XS2026010501-0002','2026-01-05 09:00:00',10,'现金','XS2026010501-0002',1,'K1','东风修理厂',9.5,'张三')"));
}

} // namespace receipttest
