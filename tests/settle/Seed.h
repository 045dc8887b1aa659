#pragma once
// The account sets the settlement tests start from: what the receipt or sale, return, repair and
// opening postings leave for two counterparts of one kind, written with plain inserts. Both
// kinds tell the same story; a SeedSide names the tables and what differs.
#include "platform/Db.h"

#include <QSqlDatabase>
#include <QString>

namespace settletest {

struct SeedSide {
    QString parties; // the counterpart table's insert columns: id, name, tel, linkman, balance, opening
    QString docs;    // the document table and its id, name, due, settled, prepayment, kind and Sm columns
    QString journal; // the journal table with its counterpart columns
    QString first, second;       // the counterparts' ids
    QString firstName, secondName;
    QString tel, linkman, balance; // the first's
    QString opening, open, order, back; // number prefixes: opening, open document, B, return
    QString openText, orderText;
    int orderKind;
    QString cSettled, cPrepayment; // C's: paid and prepayment deducted
};

// The first counterpart with its opening of 40, three open documents (B the oldest, A and C on
// one time stamp, C with 9.5 of discount), one paid in full, one return of 10; the second with
// one open document. Each balance is the sum of its documents.
inline void seed(const QSqlDatabase& db, const SeedSide& s)
{
    const auto doc = [&](const QString& id, const char* at, const QString& party, const QString& name, const char* due,
                         const QString& settled, const char* discount, const QString& prepayment, int kind, const QString& text) {
        return QStringLiteral("insert into %1 values('%2','%3','%4','%5','总库','张三','现金',%6,%7,%8,%7,%8,%9,'%10',%11);\n")
            .arg(s.docs, id, QString::fromLatin1(at), party, name, QString::fromLatin1(due), settled, QString::fromLatin1(discount),
                 prepayment, text)
            .arg(kind);
    };
    const auto paid = [&](const QString& id, const char* at, const char* cash, const char* discount) {
        return QStringLiteral("insert into %1 values('%2','%3',%4,'现金','%2',1,'%5','%6',%7,'张三');\n")
            .arg(s.journal, id, QString::fromLatin1(at), QString::fromLatin1(cash), s.first, s.firstName, QString::fromLatin1(discount));
    };
    const QString b = s.order + QStringLiteral("2026010301-0001"), done = s.open + QStringLiteral("2026010201-0001"),
                  c = s.open + QStringLiteral("2026010501-0002");
    db::execScript(db,
                   QStringLiteral("insert into %1 values('%2','%3','%4','%5',%6,40);\n").arg(s.parties, s.first, s.firstName, s.tel, s.linkman, s.balance)
                       + QStringLiteral("insert into %1 values('%2','%3',null,null,70,0);\n").arg(s.parties, s.second, s.secondName)
                       + QStringLiteral("insert into Settlement(Settlement) values('现金');\n"
                                        "insert into PersonnelBasic(Personnel_id,Personnel_Name) values('01','张三');\n")
                       + QStringLiteral("insert into %1 values('%2','2025-12-31 08:00:00','%3','%4','','','',40,0,0,0,0,0,'期初建账',3);\n"
                                        "update %5 set InvoiceNO='',bz='期初建账' where id='%2';\n")
                             .arg(s.docs, s.opening + QStringLiteral("20251231080000"), s.first, s.firstName, s.docs.section(u'(', 0, 0))
                       + doc(done, "2026-01-02 11:00:00", s.first, s.firstName, "20", QStringLiteral("20"), "0", QStringLiteral("0"), 1, s.openText)
                       + doc(b, "2026-01-03 10:00:00", s.first, s.firstName, "80", QStringLiteral("30"), "0", QStringLiteral("0"), s.orderKind, s.orderText)
                       + doc(s.open + QStringLiteral("2026010501-0001"), "2026-01-05 09:00:00", s.first, s.firstName, "100", QStringLiteral("0"), "0",
                             QStringLiteral("0"), 1, s.openText)
                       + doc(c, "2026-01-05 09:00:00", s.first, s.firstName, "60.3333", s.cSettled, "9.5", s.cPrepayment, 1, s.openText)
                       + doc(s.back + QStringLiteral("2026010601-0001"), "2026-01-06 15:00:00", s.first, s.firstName, "-10", QStringLiteral("0"), "0",
                             QStringLiteral("0"), 2, QStringLiteral("退货"))
                       + doc(s.open + QStringLiteral("2026010401-0001"), "2026-01-04 10:00:00", s.second, s.secondName, "70", QStringLiteral("0"), "0",
                             QStringLiteral("0"), 1, s.openText)
                       + paid(done, "2026-01-02 11:00:00", "20", "0") + paid(b, "2026-01-03 10:00:00", "30", "0")
                       + paid(c, "2026-01-05 09:00:00", s.cSettled.toLatin1().constData(), "9.5"));
}

} // namespace settletest

namespace paytest {

inline const QString kSupplier = QStringLiteral("G1");
inline const QString kR1 = QStringLiteral("RK2026010501-0001");
inline const QString kR2 = QStringLiteral("RK2026010301-0001");
inline const QString kR3 = QStringLiteral("RK2026010501-0002");

// Supplier G1 (balance 210.8333) and G2.
inline void seed(const QSqlDatabase& db)
{
    settletest::seed(db, {QStringLiteral("ProvideBasic(Provide_id,Provide_Name,Provide_Tel,Provide_Linkman,Provide_Money,Provide_Qcje)"),
                          QStringLiteral("PJ_RK(id,Date_Time,Provide_id,Provide_Name,W_Name,Personnel_Name,Settlement,YF_je,SF_je,YH_je,SF,YH,"
                                         "YFK_JE,Sm,dj_zt)"),
                          QStringLiteral("GhsFk(Fk_ID,Date_Time,Fk_je,Settlement,FkTo_ID,zt,Provide_id,Provide_Name,Yh_je,Personnel_Name)"),
                          kSupplier, QStringLiteral("G2"), QStringLiteral("甲配件行"), QStringLiteral("乙配件行"), QStringLiteral("13800000001"),
                          QStringLiteral("王经理"), QStringLiteral("210.8333"), QStringLiteral("FK"), QStringLiteral("RK"), QStringLiteral("RK"),
                          QStringLiteral("CT"), QStringLiteral("进货"), QStringLiteral("进货"), 1, QStringLiteral("20"), QStringLiteral("0")});
}

} // namespace paytest

namespace receipttest {

inline const QString kCustomer = QStringLiteral("K1");
inline const QString kS1 = QStringLiteral("XS2026010501-0001");
inline const QString kW2 = QStringLiteral("WX2026010301-0001");
inline const QString kS3 = QStringLiteral("XS2026010501-0002");

// Customer K1 (balance 220.8333: S3's prepayment of 10 deducted stays in it), its repair order
// W2 among the sales, and K2.
inline void seed(const QSqlDatabase& db)
{
    settletest::seed(db, {QStringLiteral("CustomerBasic(C_ID,C_Name,C_Tel,C_Linkman,C_Money,Customer_Qcje)"),
                          QStringLiteral("PJ_CK(id,Date_Time,C_id,C_Name,W_Name,Personnel_Name,Settlement,YS_je,SS_je,YH_je,SS,YH,YFK_JE,sm,Dj_zt)"),
                          QStringLiteral("KhFk(Fk_ID,Date_Time,Fk_je,Settlement,FkTo_ID,zt,C_id,C_Name,Yh_je,Personnel_Name)"), kCustomer,
                          QStringLiteral("K2"), QStringLiteral("东风修理厂"), QStringLiteral("西城车行"), QStringLiteral("13900000001"),
                          QStringLiteral("刘师傅"), QStringLiteral("220.8333"), QStringLiteral("SK"), QStringLiteral("XS"), QStringLiteral("WX"),
                          QStringLiteral("XT"), QStringLiteral("销售"), QStringLiteral("维修"), 4, QStringLiteral("10"), QStringLiteral("10")});
}

} // namespace receipttest
