#pragma once
// Documents for the sales report tests, posted through the project's own services on a given
// day: purchases, sales and returns, repair orders.
#include "platform/Db.h"
#include "platform/Money.h"
#include "purchasing/PurchasePosting.h"
#include "repair/posting/RepairPosting.h"
#include "sales/SalePosting.h"
#include "support/Books.h"

#include <QDateTime>

namespace salesbooks {

using money::Fixed4;

inline Fixed4 dec(const char* text) { return Fixed4::fromString(QString::fromLatin1(text)); }

inline ledger::Context context(const QSqlDatabase& db, const QDateTime& at)
{
    ledger::Context ctx;
    ctx.db = db;
    ctx.operatorName = QStringLiteral("admin");
    ctx.operatorCode = QStringLiteral("01");
    ctx.clock = [at] { return at; };
    ctx.params.fkc = true; // goods may go out short: the tests care for the books, not the stock
    return ctx;
}

struct Line {
    const char* part;
    const char* qty;
    const char* price;
    const char* rate = "1";
};

// A sale or return on day at hour, paid in full unless paid says otherwise; the number stored.
inline QString sale(const QSqlDatabase& db, sales::DocKind kind, const QDateTime& at, const char* customer,
                    const QList<Line>& lines, const char* paid = nullptr, const char* warehouse = "总库",
                    const char* handler = "王芳", const char* remark = "")
{
    const ledger::Context ctx = context(db, at);
    sales::SaleDoc d;
    d.kind = kind;
    d.date = at.date();
    d.number = sales::nextNumber(ctx, kind, at.date());
    d.customerId = QString::fromLatin1(customer);
    d.warehouse = QString::fromUtf8(warehouse);
    d.handler = QString::fromUtf8(handler);
    d.settlement = QStringLiteral("现金");
    d.remark = QString::fromUtf8(remark);
    for (const Line& l : lines) {
        sales::SaleLine s;
        s.partId = QString::fromLatin1(l.part);
        s.qty = dec(l.qty);
        s.price = dec(l.price);
        s.rate = dec(l.rate);
        d.lines << s;
    }
    d.paid = paid ? dec(paid) : d.due();
    testing::warehousesOnRecord(db, {d.warehouse});
    return sales::post(ctx, d).number;
}

// A quick repair order of parts lines and one labour line, paid in full unless paid says otherwise.
inline QString repairOrder(const QSqlDatabase& db, const QDateTime& at, const char* customer, const QList<Line>& parts,
                           const char* labourFee = "0", const char* paid = nullptr, const char* handler = "王芳")
{
    const ledger::Context ctx = context(db, at);
    repair::RepairOrder o;
    o.number = repair::nextNumber(ctx, at.date());
    o.date = at.date();
    o.customerId = QString::fromLatin1(customer);
    o.carNo = QStringLiteral("浙A00001");
    o.category = QStringLiteral("保养");
    o.arrived = at;
    o.due = at;
    o.handler = QString::fromUtf8(handler);
    o.warehouse = QStringLiteral("总库");
    o.settlement = QStringLiteral("现金");
    for (const Line& l : parts) {
        repair::PartLine p;
        p.partId = QString::fromLatin1(l.part);
        p.qty = dec(l.qty);
        p.price = dec(l.price);
        p.rate = dec(l.rate);
        p.amount = p.price.mul(p.qty, money::Rounding::HalfAwayFromZero).mul(p.rate, money::Rounding::HalfAwayFromZero);
        o.parts << p;
    }
    if (dec(labourFee) != Fixed4()) {
        repair::LabourLine l;
        l.itemId = QStringLiteral("R1");
        l.hours = Fixed4::fromInt(1);
        l.price = dec(labourFee);
        l.amount = l.price;
        l.mechanic = QStringLiteral("李师傅");
        o.labour << l;
    }
    o.received = paid ? dec(paid) : o.total();
    testing::warehousesOnRecord(db, {o.warehouse});
    return repair::post(ctx, o).number;
}

// A purchase receipt or return from supplier, paid in full unless paid says otherwise.
inline QString purchase(const QSqlDatabase& db, purchasing::DocKind kind, const QDateTime& at, const char* supplier,
                        const QList<Line>& lines, const char* warehouse = "总库", const char* paid = nullptr)
{
    const ledger::Context ctx = context(db, at);
    purchasing::PurchaseDoc d;
    d.kind = kind;
    d.date = at.date();
    d.number = purchasing::nextNumber(ctx, kind, at.date());
    d.supplierId = QString::fromLatin1(supplier);
    d.warehouse = QString::fromUtf8(warehouse);
    d.handler = QStringLiteral("王芳");
    d.settlement = QStringLiteral("现金");
    for (const Line& l : lines) {
        purchasing::PurchaseLine p;
        p.partId = QString::fromLatin1(l.part);
        p.qty = dec(l.qty);
        p.price = dec(l.price);
        d.lines << p;
    }
    d.paid = paid ? dec(paid) : d.due();
    testing::warehousesOnRecord(db, {d.warehouse});
    return purchasing::post(ctx, d).number;
}

// Master rows the documents name: customers K1 散客, K2 李记汽修 (type 维修厂), K3 张三 (no
// documents, stopped); suppliers G1 and G2; employees 王芳 and 张三, and 老李 stopped; repair
// item R1; the models 捷达 (J) > 捷达王 (J1).
inline void masters(const QSqlDatabase& db)
{
    db::execScript(db, QStringLiteral(
        "insert into Customer_Type(Father_Num,Child_Num,NoteName) values('00000001','T1','维修厂');\n"
        "insert into CustomerBasic(C_ID,C_Name,C_NameShort,C_Type,C_Linkman,C_Tel,C_Personnel_Name,C_Address,CarNO,"
        "C_Money,C_Jf,mr,C_Stop) values"
        "('K1','散客','sk',null,'','','','','浙A00001',0,0,1,0),"
        "('K2','李记汽修','ljqx','T1','李四','13900000002','王芳','杭州','浙B12345',0,0,0,0),"
        "('K3','张三','zs',null,'','','','','',0,0,0,1);\n"
        "insert into ProvideBasic(Provide_id,Provide_Name,Provide_Money) values('G1','甲配件厂',0),('G2','乙配件厂',0);\n"
        "insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) values"
        "('01','王芳',0),('02','张三',0),('03','老李',1);\n"
        "insert into RepairBasic(R_ID,R_Name,R_FetchMoney) values('R1','保养',0);\n"
        "insert into Part_Class(Father_Num,Child_Num,NoteName) values('00000001','J','捷达'),('J','J1','捷达王')"));
}

} // namespace salesbooks
