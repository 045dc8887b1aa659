// The period movement: the summary and the report on hand-worked cases, and both against a
// plain recount over every movement on a generated set, also after reversals, backdated
// postings and the clearing of a date range; the monthly totals the ledger keeps.
#include "core/DataModule.h"
#include "core/Schema.h"
#include "core/Upgrade.h"
#include "core/admin/DataClearing.h"
#include "core/ledger/Archive.h"
#include "core/ledger/CountedStock.h"
#include "core/ledger/MovementTotals.h"
#include "core/ledger/StockLedger.h"
#include "inventory/PeriodMovement.h"
#include "masterdata/PartService.h"
#include "masterdata/WarehouseService.h"
#include "platform/Db.h"
#include "support/Books.h"
#include "support/PostingHarness.h"
#include "support/ReadAlongside.h"
#include "support/TestSupport.h"
#include "tools/SampleSet.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>

using money::Fixed4;
using inventory::StockBDRow;
using inventory::TStockBD;
using ledger::MoveKind;

namespace {

const QString kA = QStringLiteral("A库"), kB = QStringLiteral("B库");

void seedParts(const QSqlDatabase& db)
{
    db::exec(db, QStringLiteral("insert into PartBasic(P_ID,P_Name,P_Unit,P_NameShort,P_Type,P_Brand) values"
                                "('P1','刹车片','套','scp','T1','博世'),('P2','机油滤清器','个','jylqq','T2',''),"
                                "('P3','火花塞','个','hhs','T3',''),('P4','雨刮','副','yg','T4','')"));
    db::exec(db, QStringLiteral("insert or ignore into WareBasic(id,W_Name) values('W1',:v0),('W2',:v1)"), {kA, kB});
}

struct Move {
    MoveKind kind;
    QString part, warehouse, qty, price, date;
    QString dzl = QStringLiteral("1");
};

void post(const QSqlDatabase& db, const QList<Move>& moves)
{
    const ledger::Context ctx = testing::fixedContext(db, QDateTime(QDate(2024, 6, 20), QTime(9, 0)));
    int n = 0;
    for (const Move& m : moves) {
        db::Transaction t(db);
        ledger::StockLine l;
        l.docNo = QStringLiteral("D%1").arg(++n);
        l.kind = m.kind;
        l.partId = m.part;
        l.warehouse = m.warehouse;
        l.qty = Fixed4::fromString(m.qty);
        l.price = Fixed4::fromString(m.price);
        l.discountRate = Fixed4::fromString(m.dzl);
        l.dateTime = m.date + QStringLiteral(" 10:00:00");
        ledger::postStockLine(ctx, l);
        t.commit();
    }
}

const StockBDRow* find(const QList<StockBDRow>& rows, const QString& id)
{
    for (const StockBDRow& r : rows)
        if (r.spid == id)
            return &r;
    return nullptr;
}

// qcsl qcje | rkzsl rkzje | ckzsl ckzje | qmsl qmje
QString brief(const StockBDRow* r)
{
    if (!r)
        return QStringLiteral("absent");
    return QStringList{r->qcsl.toString(2), r->qcje.toString(2), r->rkzsl.toString(2), r->rkzje.toString(2),
                       r->ckzsl.toString(2), r->ckzje.toString(2), r->qmsl.toString(2), r->qmje.toString(2)}
        .join(u' ');
}

// The plain computation over every movement, as the two rules state it.
struct Plain {
    QHash<QString, QList<double>> rows; // part -> the 26 figures in StockBDRow order
};

double sumOf(const QSqlDatabase& db, const QString& sql, const QVariantList& args)
{
    return db::scalar(db, sql, args).toDouble();
}

// Both computations for one part by plain per-kind sums over StockChange.
QList<double> plainRow(const QSqlDatabase& db, const QString& part, const TStockBD& p, bool report, bool* listed)
{
    const QString w = p.warehouse.isEmpty() ? QString() : QStringLiteral(" and W_Name=:v3");
    const auto s = [&](const QString& expr, const QString& kinds, bool later) {
        const QString when = later ? QStringLiteral("substr(Date_Time,1,10)>:v2") : QStringLiteral("substr(Date_Time,1,10)>=:v1 and substr(Date_Time,1,10)<=:v2");
        QVariantList args{part, p.start, p.end};
        if (!p.warehouse.isEmpty())
            args << p.warehouse;
        return sumOf(db, QStringLiteral("select total(%1) from StockChange where P_ID=:v0 and ifnull(wx_zt,0)<>1 and Zt in (%2) and %3%4")
                             .arg(expr, kinds, when, w),
                     args);
    };
    QVariantList sargs{part};
    if (!p.warehouse.isEmpty())
        sargs << p.warehouse;
    const QString sw = p.warehouse.isEmpty() ? QString() : QStringLiteral(" and W_Name=:v1");
    const bool hasStock = db::scalar(db, QStringLiteral("select 1 from Stock where P_ID=:v0") + sw, sargs).isValid();
    *listed = !report || hasStock;
    const double kcsl = sumOf(db, QStringLiteral("select total(Part_SL) from Stock where P_ID=:v0") + sw, sargs);
    const double zje = sumOf(db, QStringLiteral("select total(Part_SL*Part_CB) from Stock where P_ID=:v0") + sw, sargs);
    double qmsl = 0, qmje = 0;
    if (report) {
        qmsl = kcsl - s("abs(Sl)", "1,2,5,8,10", true) + s("abs(Sl)", "3,4,6,7,9,11", true);
        qmje = zje - s("Cb*abs(Sl)", "1,2,5,8,10", true) + s("Cb*abs(Sl)", "3,4,6,7,9,11", true);
    } else if (hasStock) {
        const double kccb = std::round(kcsl * 10000) == 0 ? 0 : zje / kcsl;
        qmsl = kcsl - s("abs(Sl)", "1,2,5,8,10,12,13", true) + s("abs(Sl)", "3,4,6,7,9,11,14", true);
        qmje = kccb * kcsl - s("abs(Sl)*Dj", "1,2,5,8,10,12,13", true) + s("abs(Sl)*Cb", "3,4,6,7,9,11,14", true);
    }
    const QString issueAmount = report ? QStringLiteral("Dj*abs(Sl)") : QStringLiteral("Dj*abs(Sl)*dzl");
    const double cgsl = s("Sl", "2", false), cgje = s("Dj*Sl", "2", false);
    const double xtsl = s("abs(Sl)", "5", false), xtje = s("Dj*abs(Sl)", "5", false);
    const double bysl = s("Sl", "10", false), byje = s("Dj*Sl", "10", false);
    const double drsl = s("Sl", "8", false), drje = s("Dj*Sl", "8", false);
    const double xssl = s("Sl", report ? "4,6,11" : "4,6", false);
    const double xsje = s(report ? "Dj*Sl" : "Dj*Sl*dzl", "4,6", false);
    const double ctsl = s("abs(Sl)", "3", false), ctje = s(issueAmount, "3", false);
    const double bssl = s("abs(Sl)", "9", false), bsje = s(issueAmount, "9", false);
    const double dcsl = s("abs(Sl)", "7", false), dcje = s(issueAmount, "7", false);
    const double rk = cgsl + xtsl + bysl + drsl, rkje = cgje + xtje + byje + drje;
    const double ck = xssl + ctsl + bssl + dcsl, ckje = xsje + ctje + bsje + dcje;
    const double qcsl = qmsl + ck - rk;
    // Both value the opening stock alike: sales and sales returns at cost, the rest at Dj.
    const double qcje = qmje - cgje + s("Dj*abs(Sl)", "3", false) + s("Cb*Sl", "4,6", false) - s("Cb*abs(Sl)", "5", false)
                        + s("Dj*abs(Sl)", "7", false) - drje + s("Dj*abs(Sl)", "9", false) - byje;
    return {qcsl, qcje, cgsl, cgje, xtsl, xtje, bysl, byje, drsl, drje, rk, rkje,
            xssl, xsje, ctsl, ctje, bssl, bsje, dcsl, dcje, ck, ckje, qmsl, qmje};
}

QList<double> figuresOf(const StockBDRow& r)
{
    QList<double> out;
    for (const money::Figure& v : {r.qcsl, r.qcje, r.cgsl, r.cgje, r.xtsl, r.xtje, r.bysl, r.byje, r.drsl, r.drje, r.rkzsl, r.rkzje,
                            r.xssl, r.xsje, r.ctsl, r.ctje, r.bssl, r.bsje, r.dcsl, r.dcje, r.ckzsl, r.ckzje, r.qmsl, r.qmje})
        out << v.toDouble();
    return out;
}

// Both computations against the plain one for one period; the first difference found.
QString compare(const QSqlDatabase& db, const TStockBD& p)
{
    for (bool report : {false, true}) {
        const QList<StockBDRow> rows = report ? inventory::movementReport(db, p) : inventory::FillStockBD(db, p);
        QSet<QString> seen;
        for (const StockBDRow& r : rows) {
            seen.insert(r.spid);
            bool listed = false;
            const QList<double> want = plainRow(db, r.spid, p, report, &listed);
            if (!listed)
                return QStringLiteral("%1 listed in %2").arg(r.spid, report ? "report" : "summary");
            const QList<double> got = figuresOf(r);
            for (int i = 0; i < want.size(); ++i)
                if (std::abs(want[i] - got[i]) > 0.0001)
                    return QStringLiteral("%1 %2..%3 [%4] '%5' %6 figure %7: %8, plain %9")
                        .arg(report ? "report" : "summary", p.start, p.end, p.warehouse, p.search, r.spid)
                        .arg(i)
                        .arg(got[i], 0, 'f', 4)
                        .arg(want[i], 0, 'f', 4);
        }
        // Every listed part, and no other: the summary lists the catalogue, the report the stock.
        const QString sw = p.warehouse.isEmpty() ? QString() : QStringLiteral(" and s.W_Name=:v1");
        const QString like = QStringLiteral("'%'||:v0||'%'");
        const QString sql = report
            ? QStringLiteral("select count(distinct s.P_ID) from Stock s join PartBasic b on b.P_ID=s.P_ID where (b.P_ID like %1 or "
                             "b.P_Name like %1 or b.P_NameShort like %1)%2").arg(like, sw)
            : QStringLiteral("select count(*) from PartBasic b where (b.P_ID like %1 or b.P_Name like %1 or b.P_NameShort like %1 "
                             "or b.P_Type like %1 or b.P_Brand like %1)").arg(like);
        QVariantList args{p.search};
        if (report && !p.warehouse.isEmpty())
            args << p.warehouse;
        if (db::scalar(db, sql, args).toInt() != seen.size())
            return QStringLiteral("%1 lists %2 parts").arg(report ? "report" : "summary").arg(seen.size());
    }
    return {};
}

} // namespace

class TestPeriodMovement : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void handWorked();
    void codesInAnyOrder();
    void codesOutgrowingTheirWidth();
    void warehouseAndFuture();
    void totalsFollowEveryWriter();
    void upgradeBuildsTotals();
    void generatedSet();
    void summaryEqualsReportOverAll();
};

void TestPeriodMovement::handWorked()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    seedParts(db);
    post(db, {
                 // P1: 8 before, 5 bought inside at 12.6 (average 11), 3 sold after: 10 in stock at 11.
                 {MoveKind::Purchase, "P1", kA, "8", "10", "2024-05-10"},
                 {MoveKind::Purchase, "P1", kA, "5", "12.6", "2024-06-15"},
                 {MoveKind::Sale, "P1", kA, "3", "20", "2024-07-02"},
                 // P2: a sale inside at a discount: the summary's sales amount takes the discount, the
    // report's the price; both open at cost (4 at 5), not at the price sold.
                 {MoveKind::Purchase, "P2", kA, "4", "5", "2024-05-01"},
                 {MoveKind::Sale, "P2", kA, "1", "8", "2024-06-10", "0.5"},
                 // P3: opening stock inside the period is opening, not a receipt.
                 {MoveKind::Opening, "P3", kA, "7", "3", "2024-06-05"},
             });
    const TStockBD june{QStringLiteral("2024-06-01"), QStringLiteral("2024-06-30"), QString(), QString()};
    const QList<StockBDRow> summary = inventory::FillStockBD(db, june);
    const QList<StockBDRow> report = inventory::movementReport(db, june);
    // qcsl qcje | rkzsl rkzje | ckzsl ckzje | qmsl qmje
    QCOMPARE(brief(find(summary, "P1")), QStringLiteral("8.00 80.00 5.00 63.00 0.00 0.00 13.00 143.00"));
    QCOMPARE(brief(find(report, "P1")), QStringLiteral("8.00 80.00 5.00 63.00 0.00 0.00 13.00 143.00"));
    QCOMPARE(brief(find(summary, "P2")), QStringLiteral("4.00 20.00 0.00 0.00 1.00 4.00 3.00 15.00"));
    QCOMPARE(brief(find(report, "P2")), QStringLiteral("4.00 20.00 0.00 0.00 1.00 8.00 3.00 15.00"));
    QCOMPARE(brief(find(summary, "P3")), QStringLiteral("7.00 21.00 0.00 0.00 0.00 0.00 7.00 21.00"));
    QCOMPARE(brief(find(report, "P3")), QStringLiteral("7.00 21.00 0.00 0.00 0.00 0.00 7.00 21.00"));
    // A part without movement or stock: zeros in the summary, absent from the report.
    QCOMPARE(brief(find(summary, "P4")), QStringLiteral("0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00"));
    QCOMPARE(brief(find(report, "P4")), QStringLiteral("absent"));
    QCOMPARE(summary.size(), 4);
    // The search: the summary also matches the brand, the report does not.
    QCOMPARE(inventory::FillStockBD(db, {june.start, june.end, {}, QStringLiteral("博世")}).size(), 1);
    QCOMPARE(inventory::movementReport(db, {june.start, june.end, {}, QStringLiteral("博世")}).size(), 0);
    QCOMPARE(inventory::movementReport(db, {june.start, june.end, {}, QStringLiteral("HHS")}).size(), 1);
    // A period inside one month, and one ending before the first movement.
    QCOMPARE(brief(find(inventory::FillStockBD(db, {"2024-06-12", "2024-06-20", {}, {}}), "P1")),
             QStringLiteral("8.00 80.00 5.00 63.00 0.00 0.00 13.00 143.00"));
    QCOMPARE(brief(find(inventory::FillStockBD(db, {"2024-01-01", "2024-04-30", {}, {}}), "P1")),
             QStringLiteral("0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00"));
}

// A catalogue whose codes are neither in the database's order nor in one case with the stock's,
// over a period whose edges cut months, with movements before its start and after its end.
void TestPeriodMovement::codesInAnyOrder()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    db::exec(db, QStringLiteral("insert into PartBasic(P_ID,P_Name,P_Unit) values('B2','b','个'),('a1','a','个'),('C3','c','个'),"
                                "('10','ten','个'),('9','nine','个')"));
    db::exec(db, QStringLiteral("insert or ignore into WareBasic(id,W_Name) values('W1',:v0)"), {kA});
    post(db, {
                 // B2: 10 before, 4 sold on the edge month's inside day, 6 bought on the last one's,
                 // 2 sold after the end in the end's month: 10 in stock at 5.
                 {MoveKind::Purchase, "B2", kA, "10", "5", "2024-05-03"},
                 {MoveKind::Sale, "B2", kA, "4", "9", "2024-06-12"},
                 {MoveKind::Purchase, "B2", kA, "6", "5", "2024-08-18"},
                 {MoveKind::Sale, "B2", kA, "2", "9", "2024-08-25"},
                 // A1 (the catalogue's a1): 3 bought in the start month before the start, 1 sold in
                 // a whole month inside, 5 bought in a later month.
                 {MoveKind::Purchase, "A1", kA, "3", "2", "2024-06-01"},
                 {MoveKind::Sale, "A1", kA, "1", "4", "2024-07-15"},
                 {MoveKind::Purchase, "A1", kA, "5", "2", "2024-09-02"},
                 // C3: opening stock, 1 sold on the last day.
                 {MoveKind::Opening, "C3", kA, "4", "3", "2024-04-01"},
                 {MoveKind::Sale, "C3", kA, "1", "6", "2024-08-20"},
                 // 9: bought the day after the end.
                 {MoveKind::Purchase, "9", kA, "2", "7", "2024-08-21"},
             });
    const TStockBD p{QStringLiteral("2024-06-10"), QStringLiteral("2024-08-20"), QString(), QString()};
    const QList<StockBDRow> summary = inventory::FillStockBD(db, p);
    const QList<StockBDRow> report = inventory::movementReport(db, p);
    const auto codes = [](const QList<StockBDRow>& rows) {
        QStringList out;
        for (const StockBDRow& r : rows)
            out << r.spid;
        return out.join(u' ');
    };
    QCOMPARE(codes(summary), QStringLiteral("B2 a1 C3 10 9"));  // the catalogue's order
    QCOMPARE(codes(report), QStringLiteral("9 a1 B2 C3"));      // by code, without the part never stocked
    // qcsl qcje | rkzsl rkzje | ckzsl ckzje | qmsl qmje
    const QString zero = QStringLiteral("0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00");
    for (const QList<StockBDRow>* rows : {&summary, &report}) {
        QCOMPARE(brief(find(*rows, "B2")), QStringLiteral("10.00 50.00 6.00 30.00 4.00 36.00 12.00 60.00"));
        QCOMPARE(brief(find(*rows, "a1")), QStringLiteral("3.00 6.00 0.00 0.00 1.00 4.00 2.00 4.00"));
        QCOMPARE(brief(find(*rows, "C3")), QStringLiteral("4.00 12.00 0.00 0.00 1.00 6.00 3.00 9.00"));
        QCOMPARE(brief(find(*rows, "9")), zero);
    }
    QCOMPARE(brief(find(summary, "10")), zero);
}

// Codes numbered on past their width ("100" placed after "99" but ordered before "98"), a stock
// row of a code the catalogue lacks, then a part without a code: the summary keeps the catalogue's
// order and each part's figures, the report lists the catalogue's stocked parts by code.
void TestPeriodMovement::codesOutgrowingTheirWidth()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    db::exec(db, QStringLiteral("insert into PartBasic(P_ID,P_Name,P_Unit) values('98','a','个'),('99','b','个'),('100','c','个')"));
    db::exec(db, QStringLiteral("insert or ignore into WareBasic(id,W_Name) values('W1',:v0)"), {kA});
    post(db, {
                 // 100: 5 bought at 2 before June, 2 sold at 3 in it: 3 left at 2.
                 {MoveKind::Purchase, "100", kA, "5", "2", "2024-05-10"},
                 {MoveKind::Sale, "100", kA, "2", "3", "2024-06-15"},
                 // 99: 4 bought at 5 in June, 1 sold after it: 3 left at 5.
                 {MoveKind::Purchase, "99", kA, "4", "5", "2024-06-20"},
                 {MoveKind::Sale, "99", kA, "1", "6", "2024-07-05"},
             });
    db::exec(db, QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values(:v0,'X1',2,3)"), {kA});
    const TStockBD june{QStringLiteral("2024-06-01"), QStringLiteral("2024-06-30"), QString(), QString()};
    const auto codes = [](const QList<StockBDRow>& rows) {
        QStringList out;
        for (const StockBDRow& r : rows)
            out << (r.spid.isEmpty() ? QStringLiteral("''") : r.spid);
        return out.join(u' ');
    };
    // qcsl qcje | rkzsl rkzje | ckzsl ckzje | qmsl qmje
    const QString c100 = QStringLiteral("5.00 10.00 0.00 0.00 2.00 6.00 3.00 6.00");
    const QString c99 = QStringLiteral("0.00 0.00 4.00 20.00 0.00 0.00 4.00 20.00");
    const QString zero = QStringLiteral("0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00");
    for (bool blankPart : {false, true}) {
        if (blankPart)
            db::exec(db, QStringLiteral("insert into PartBasic(P_ID,P_Name,P_Unit) values('','d','个')"));
        QList<StockBDRow> summary = inventory::FillStockBD(db, june), put;
        inventory::FillStockBD(db, june, [&put](const StockBDRow& r) { put << r; });
        QCOMPARE(codes(put), codes(summary));
        QCOMPARE(codes(summary), blankPart ? QStringLiteral("98 99 100 ''") : QStringLiteral("98 99 100"));
        QCOMPARE(brief(find(summary, "100")), c100);
        QCOMPARE(brief(find(summary, "99")), c99);
        QCOMPARE(brief(find(summary, "98")), zero);
        const QList<StockBDRow> report = inventory::movementReport(db, june);
        QCOMPARE(codes(report), QStringLiteral("100 99"));
        QCOMPARE(brief(find(report, "100")), c100);
        QCOMPARE(brief(find(report, "99")), c99);
    }
}

void TestPeriodMovement::warehouseAndFuture()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    seedParts(db);
    post(db, {
                 {MoveKind::Purchase, "P1", kA, "8", "10", "2024-05-10"},
                 {MoveKind::Purchase, "P1", kA, "5", "10", "2024-06-15"},
                 {MoveKind::Sale, "P1", kA, "3", "20", "2024-07-02"},
                 // Another warehouse's later receipt, and a sale dated years ahead.
                 {MoveKind::Purchase, "P1", kB, "4", "10", "2024-07-05"},
                 {MoveKind::Sale, "P1", kA, "1", "20", "2099-01-01"},
             });
    const auto qm = [&](const QString& w, const QString& end, bool report) {
        const TStockBD p{QStringLiteral("2024-06-01"), end, w, QString()};
        const QList<StockBDRow> rows = report ? inventory::movementReport(db, p) : inventory::FillStockBD(db, p);
        const StockBDRow* r = find(rows, "P1");
        return r ? r->qmsl.toString(0) + u'/' + r->qcsl.toString(0) : QStringLiteral("absent");
    };
    for (bool report : {false, true}) {
        // Closing stock in A: 9 now, 3 + 1 sold after June: 13; B's receipt does not count.
        QCOMPARE(qm(kA, QStringLiteral("2024-06-30"), report), QStringLiteral("13/8"));
        QCOMPARE(qm(kB, QStringLiteral("2024-06-30"), report), QStringLiteral("0/0"));
        QCOMPARE(qm(QString(), QStringLiteral("2024-06-30"), report), QStringLiteral("13/8"));
        // Up to a day after today's movements the future sale is still later.
        QCOMPARE(qm(kA, QStringLiteral("2030-12-31"), report), QStringLiteral("10/8"));
        QCOMPARE(qm(kA, QStringLiteral("2099-01-01"), report), QStringLiteral("9/8"));
    }
}

void TestPeriodMovement::totalsFollowEveryWriter()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    seedParts(db);
    const auto totals = [&] {
        return db::scalar(db, QStringLiteral("select group_concat(Ym||'/'||W_Name||'/'||P_ID||'/'||Zt||'/'||n||'/'||sl,' ') from "
                                             "(select * from StockMonth order by Ym,W_Name,P_ID,Zt)"))
            .toString();
    };
    post(db, {{MoveKind::Purchase, "P1", kA, "8", "10", "2024-05-10"},
              {MoveKind::Purchase, "P1", kA, "2", "10", "2024-05-20"},
              {MoveKind::Sale, "P1", kA, "3", "20", "2024-06-02"},
              {MoveKind::Purchase, "P2", kA, "1", "4", "2024-06-03"}});
    QCOMPARE(totals(), QStringLiteral("2024-05/A库/P1/2/2/10.0 2024-06/A库/P1/4/1/3.0 2024-06/A库/P2/2/1/1.0"));
    // A labour line has no totals.
    {
        db::Transaction t(db);
        ledger::StockLine l;
        l.docNo = "WX1", l.kind = MoveKind::Repair, l.partId = "R1", l.warehouse = kA, l.qty = Fixed4::fromInt(1);
        l.labour = true, l.dateTime = "2024-06-04 10:00:00";
        ledger::postStockLine(testing::fixedContext(db, QDateTime::currentDateTime()), l);
        t.commit();
    }
    // A transfer and a counted stock.
    {
        db::Transaction t(db);
        const ledger::Context ctx = testing::fixedContext(db, QDateTime::currentDateTime());
        ledger::StockLine l;
        l.docNo = "DB1", l.partId = "P1", l.warehouse = kA, l.qty = Fixed4::fromInt(2), l.price = Fixed4::fromInt(10);
        l.dateTime = "2024-06-05 10:00:00";
        ledger::postTransferLine(ctx, l, kB);
        l.dateTime = "2024-06-06 10:00:00";
        ledger::postCountedStock(ctx, l, Fixed4::fromInt(4), "BS1", "BY1");
        t.commit();
    }
    QCOMPARE(ledger::checkMovementTotals(db), QStringList());
    // Archiving a document's rows takes them away; opening stock rewritten keeps step.
    {
        db::Transaction t(db);
        const ledger::Context ctx = testing::fixedContext(db, QDateTime::currentDateTime());
        ledger::archiveLines(ctx, "D3", {MoveKind::Sale}, {});
        ledger::StockLine o;
        o.docNo = "QC1", o.partId = "P3", o.warehouse = kA, o.qty = Fixed4::fromInt(5), o.price = Fixed4::fromInt(2);
        o.dateTime = "2024-04-01 10:00:00";
        ledger::setOpeningStock(ctx, o);
        o.qty = Fixed4::fromInt(6);
        ledger::setOpeningStock(ctx, o);
        t.commit();
    }
    QCOMPARE(ledger::checkMovementTotals(db), QStringList());
    QVERIFY(totals().contains(QStringLiteral("2024-04/A库/P3/1/1/6.0")));
    QVERIFY(!totals().contains(QStringLiteral("2024-06/A库/P1/4/")));
    // A warehouse renamed carries its totals; a part deleted takes its own.
    QVERIFY(masterdata::renameWarehouse(db, "W2", QStringLiteral("C库")).ok());
    QVERIFY(totals().contains(QStringLiteral("/C库/P1/8/")));
    QVERIFY(masterdata::deletePart(db, "P3").ok()); // opening stock only
    QVERIFY(!totals().contains(QStringLiteral("/P3/")));
    QCOMPARE(ledger::checkMovementTotals(db), QStringList());
    // The check sees a total that drifted; the rebuild mends it.
    db::exec(db, QStringLiteral("update StockMonth set sl=sl+1 where (Ym,W_Name,P_ID,Zt)=(select Ym,W_Name,P_ID,Zt from StockMonth limit 1)"));
    QCOMPARE(ledger::checkMovementTotals(db).size(), 1);
    ledger::rebuildMovementTotals(db);
    QCOMPARE(ledger::checkMovementTotals(db), QStringList());
    // Clearing a date range, then everything.
    clearing::clearData(*set.dm(), clearing::Mode::DateRange, QDate(2024, 6, 1), QDate(2024, 6, 5));
    QCOMPARE(ledger::checkMovementTotals(db), QStringList());
    QVERIFY(!totals().contains(QStringLiteral("2024-06/A库/P1/7/")));
    QVERIFY(totals().contains(QStringLiteral("2024-06/A库/P1/9/")));
    clearing::clearData(*set.dm(), clearing::Mode::KeepStock);
    QCOMPARE(totals(), QString());
}

void TestPeriodMovement::upgradeBuildsTotals()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    seedParts(db);
    post(db, {{MoveKind::Purchase, "P1", kA, "8", "10", "2024-05-10"}, {MoveKind::Sale, "P1", kA, "3", "20", "2024-06-02"}});
    // A set from before the totals: no table, version 27.
    db::exec(db, QStringLiteral("drop table StockMonth"));
    db::exec(db, QStringLiteral("delete from Data_ver where D_VER=28"));
    QCOMPARE(upgrade::runPending(db), 1);
    QCOMPARE(db::scalar(db, QStringLiteral("select count(*) from StockMonth")).toInt(), 2);
    QCOMPARE(ledger::checkMovementTotals(db), QStringList());
    QVERIFY(db::scalar(db, QStringLiteral("select 1 from sqlite_master where name='ix_StockChange_part_date'")).isValid());
}

void TestPeriodMovement::generatedSet()
{
    testing::TestHome home;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gen.db"));
    sample::createSampleSet(path, {.parts = 40, .suppliers = 3, .customers = 30, .seed = 7});
    // Closed after the last use of db below: a connection left open leaks its statements at exit.
    const auto closeSet = qScopeGuard([] { db::closeConnection(QStringLiteral("gen")); });
    const QSqlDatabase db = db::openSqlite(QStringLiteral("gen"), path);
    sample::postDocuments(db, {.documents = 600, .seed = 3});
    QVERIFY(db::scalar(db, QStringLiteral("select count(*) from Del_StockChange")).toInt() > 0); // reversals ran
    QStringList warehouses{QString()};
    {
        QSqlQuery q = db::exec(db, QStringLiteral("select W_Name from WareBasic"));
        while (q.next())
            warehouses << q.value(0).toString();
    }
    const QDate first = QDate::fromString(db::scalar(db, QStringLiteral("select min(substr(Date_Time,1,10)) from StockChange")).toString(), Qt::ISODate);
    const QDate last = QDate::fromString(db::scalar(db, QStringLiteral("select max(substr(Date_Time,1,10)) from StockChange")).toString(), Qt::ISODate);
    QVERIFY(first.isValid() && last.isValid());
    const QStringList searches{QString(), QStringLiteral("1"), db::scalar(db, QStringLiteral("select P_Name from PartBasic limit 1")).toString()};
    QRandomGenerator rng(42);
    const auto periods = [&](int n) {
        QList<QPair<QString, QString>> out;
        const int span = int(first.daysTo(last)) + 90;
        for (int i = 0; i < n; ++i) {
            QDate a = first.addDays(int(rng.bounded(span)) - 30);
            if (i % 5 == 0)
                a = QDate(a.year(), a.month(), 1); // months from their first day
            QDate b = a.addDays(int(rng.bounded(i % 3 == 0 ? 400 : 40)));
            out << qMakePair(a.toString(Qt::ISODate), b.toString(Qt::ISODate));
        }
        out << qMakePair(first.toString(Qt::ISODate), last.addYears(3).toString(Qt::ISODate)); // ending in the future
        return out;
    };
    const auto proof = [&](int n) {
        int i = 0;
        for (const auto& [a, b] : periods(n)) {
            const TStockBD p{a, b, warehouses.at(i % warehouses.size()), searches.at(i % searches.size())};
            const QString diff = compare(db, p);
            QVERIFY2(diff.isEmpty(), qPrintable(diff));
            ++i;
        }
    };
    proof(50);
    QCOMPARE(ledger::checkMovementTotals(db), QStringList());
    // Backdated postings: receipts and sales dated inside earlier months.
    {
        QSqlQuery q = db::exec(db, QStringLiteral("select P_ID,W_Name from Stock order by rowid limit 6"));
        QList<Move> moves;
        int k = 0;
        while (q.next()) {
            const QString d = first.addDays(20 + 37 * k).toString(Qt::ISODate);
            moves << Move{MoveKind::Purchase, q.value(0).toString(), q.value(1).toString(), "3", "7.5", d};
            moves << Move{MoveKind::Sale, q.value(0).toString(), q.value(1).toString(), "1", "9", d, "0.8"};
            ++k;
        }
        post(db, moves);
    }
    proof(20);
    // A date range cleared as the operator clears it, through a data module on the set.
    {
        const QDate from = first.addDays(60), to = first.addDays(120);
        const auto inRange = [&] {
            return db::scalar(db, QStringLiteral("select count(*) from StockChange where Date_Time>=:v0 and Date_Time<:v1"),
                              {from.toString(Qt::ISODate), to.toString(Qt::ISODate) + u'~'})
                .toInt();
        };
        QVERIFY(inRange() > 0);
        schema::ensureHomeFiles();
        TDM dm;
        dm.openRegistry();
        dm.connectAccountSet(path);
        clearing::clearData(dm, clearing::Mode::DateRange, from, to);
        QCOMPARE(inRange(), 0);
    }
    QCOMPARE(ledger::checkMovementTotals(db), QStringList());
    proof(20);
}

// Every text and figure of the report's rows, as the window takes them.
QStringList reportCells(const QSqlDatabase& db, const TStockBD& p)
{
    QStringList out;
    inventory::movementReport(db, p, [&out](const StockBDRow& r) {
        QStringList cells;
        for (const QByteArrayView t : {r.spidUtf8, r.spmcUtf8, r.dwUtf8, r.pTypeUtf8})
            cells << QString::fromUtf8(t);
        for (const money::Figure& v : {r.qcsl, r.qcje, r.cgsl, r.cgje, r.xtsl, r.xtje, r.bysl, r.byje, r.drsl, r.drje, r.rkzsl,
                                       r.rkzje, r.xssl, r.xsje, r.ctsl, r.ctje, r.bssl, r.bsje, r.dcsl, r.dcje, r.ckzsl, r.ckzje,
                                       r.qmsl, r.qmje})
            cells << v.toString(4);
        out << cells.join(u'|');
    });
    return out;
}

// Over "所有" (2000-01-01 to today, nothing later), the stock query's tab and the report agree on
// every part the report lists: the opening and closing stock and values, the receipts, and the
// issued quantities; the tab's other parts hold nothing. The report read as the window reads it
// (its monthly totals in ranges of codes alongside each other, on readers of their own) lists the
// same rows as read in place, over all dates and over a period that leaves later months too.
void TestPeriodMovement::summaryEqualsReportOverAll()
{
    testing::TestHome home;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("all.db"));
    sample::createSampleSet(path, {.parts = 60, .suppliers = 4, .customers = 40, .seed = 11});
    const auto closeSet = qScopeGuard([] { db::closeConnection(QStringLiteral("all")); });
    const QSqlDatabase db = db::openSqlite(QStringLiteral("all"), path);
    sample::postDocuments(db, {.documents = 400, .seed = 5});
    QVERIFY(db::scalar(db, QStringLiteral("select count(*) from StockChange where Zt in (4,6) and Dj<>Cb")).toInt() > 0);
    QStringList warehouses{QString()};
    {
        QSqlQuery q = db::exec(db, QStringLiteral("select W_Name from WareBasic"));
        while (q.next())
            warehouses << q.value(0).toString();
    }
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    for (const QString& w : warehouses) {
        const TStockBD all{QStringLiteral("2000-01-01"), today, w, QString()};
        const QList<StockBDRow> tab = inventory::FillStockBD(db, all);
        const QList<StockBDRow> report = inventory::movementReport(db, all);
        QVERIFY(!report.isEmpty());
        QSet<QString> reported;
        for (const StockBDRow& r : report) {
            reported.insert(r.spid);
            const StockBDRow* t = find(tab, r.spid);
            QVERIFY(t);
            const auto figures = [](const StockBDRow& x) {
                QStringList out{x.spid};
                for (const money::Figure& v : {x.qcsl, x.qcje, x.cgsl, x.cgje, x.xtsl, x.xtje, x.bysl, x.byje, x.drsl, x.drje, x.rkzsl,
                                        x.rkzje, x.xssl, x.ctsl, x.bssl, x.dcsl, x.ckzsl, x.qmsl, x.qmje})
                    out << v.toString(2); // as both windows show them
                return out.join(u' ');
            };
            QCOMPARE(figures(*t), figures(r));
        }
        for (const StockBDRow& t : tab)
            if (!reported.contains(t.spid))
                QCOMPARE(brief(&t), QStringLiteral("0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00"));
    }
    const QString first = db::scalar(db, QStringLiteral("select min(Date_Time) from StockChange")).toString().left(10);
    const QString middle = QDate::fromString(first, Qt::ISODate).addDays(200).toString(Qt::ISODate);
    QVERIFY(middle < today);
    for (const TStockBD& p : {TStockBD{QStringLiteral("2000-01-01"), today, {}, {}}, TStockBD{first, middle, warehouses.last(), {}}}) {
        const QStringList inPlace = reportCells(db, p);
        QVERIFY(inPlace.size() > 10);
        QCOMPARE(testing::readOnReader<QStringList>(db, [&p](const QSqlDatabase& reader) { return reportCells(reader, p); }), inPlace);
    }
}

QTEST_MAIN(TestPeriodMovement)
#include "tst_period_movement.moc"
