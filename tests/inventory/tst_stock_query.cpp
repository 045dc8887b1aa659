// The stock query's services: stock per part with open issue lines and the filters, the
// in-memory pivot, and the average-cost adjustment.
#include "docservices/AverageCost.h"
#include "inventory/PartIndex.h"
#include "inventory/PeriodMovement.h"
#include "inventory/StockQuery.h"
#include "platform/Db.h"
#include "platform/NumberText.h"
#include "support/Books.h"
#include "support/PostingHarness.h"
#include "support/ReadAlongside.h"
#include "support/TestSupport.h"

#include <QtTest>

using money::Fixed4;

namespace {

const QString kA = QStringLiteral("A库"), kB = QStringLiteral("B库");

void seed(const QSqlDatabase& db)
{
    db::exec(db, QStringLiteral("insert into Part_Class(Father_Num,Child_Num,NoteName,Folder,FileType) values('00000001','00000002','轿车',0,0)"));
    db::exec(db, QStringLiteral("insert into PartBasic(P_ID,P_Name,P_Unit,P_NameShort,P_Type,P_Specifications,P_RetailPrice,hjwz) values"
                                "('P1','刹车片','套','scp','T1','00000002',20,'A-1'),('P2','机油滤清器','个','jylqq','T2','99999999',15,''),"
                                "('P3','火花塞','个','hhs','T3','00000002',8,'')"));
    db::exec(db, QStringLiteral("insert or ignore into WareBasic(id,W_Name) values('W1',:v0),('W2',:v1)"), {kA, kB});
    db::exec(db, QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values(:v0,'P1',4,10.5),(:v1,'P1',6,12),(:v0,'P2',0,9),(:v1,'P2',2,3)"),
             {kA, kB});
    // Two parts-issue lines of P1 in A not yet settled (5 in all), one settled, one labour line.
    db::exec(db, QStringLiteral("insert into Lld(id,P_ID,sl,W_Name,wx_zt) values('L1','P1',3,:v0,0),('L2','P1',2,:v0,0),('L3','P1',9,:v0,1),"
                                "('L4','P1',1,:v1,1)"),
             {kA, kB});
}

QStringList rows(const QList<inventory::StockQueryRow>& rs)
{
    QStringList out;
    for (const auto& r : rs)
        out << QStringList{r.P_ID, r.NoteName, r.zsl.toString(2), r.cb.toString(4), r.zje.toString(2), r.xsze.toString(2), r.hjwz}.join(u'|');
    return out;
}

QString opt(const std::optional<money::Figure>& v) { return v ? v->toString(2) : QStringLiteral("-"); }

// Every field of the stock rows and of the pivot's rows, in the order given.
QStringList allFields(const QSqlDatabase& db, const inventory::StockQueryFilter& f)
{
    QStringList out;
    for (const auto& r : inventory::stockRows(db, f))
        out << QStringList{r.P_ID, r.P_Name, r.P_Unit, r.P_Type, r.NoteName, r.hjwz, r.zsl.toString(4), r.cb.toString(4),
                           r.zje.toString(4), r.P_RetailPrice.toString(4), r.xsze.toString(4)}
                   .join(u'|');
    const inventory::StockPivot pivot = inventory::stockPivot(db, f.warehouse, f.search);
    out << pivot.warehouses.join(u',');
    for (const auto& r : pivot.rows) {
        QStringList row{r.P_ID, r.P_Name, r.P_Unit, r.P_Type, r.NoteName, r.P_NameShort, r.P_RetailPrice.toString(4)};
        for (const auto& c : r.cells)
            row << (c ? QStringList{c->sl.toString(4), c->cb.toString(4), c->cbzj.toString(4), c->xsj.toString(4), c->xszj.toString(4)}.join(u' ')
                      : QStringLiteral("-"));
        row << opt(r.sl) << opt(r.cbzj) << opt(r.xszj);
        out << row.join(u'|');
    }
    return out;
}

} // namespace

class TestStockQuery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void stockPerPart();
    void rowsGoByCode();
    void pivot();
    void adjustCost();
    void partIndex();
    void readAlongsideAsInPlace();
};

void TestStockQuery::stockPerPart()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    using F = inventory::StockQueryFilter;
    // P2's category has no node: listed with an empty model.
    QCOMPARE(rows(inventory::stockRows(db, F{})),
             QStringList({QStringLiteral("P1|轿车|10.00|11.4000|114.00|200.00|A-1"), QStringLiteral("P2||2.00|3.0000|6.00|30.00|")}));
    // Open issue lines lower the quantity, below zero too; labour lines do not.
    QCOMPARE(rows(inventory::stockRows(db, F{kA, {}, {}, false, true})),
             QStringList({QStringLiteral("P1|轿车|-1.00|10.5000|-10.50|-20.00|A-1"), QStringLiteral("P2||0.00|0.0000|0.00|0.00|")}));
    // Zero stock hidden; search and category codes bound, the search's % taken literally.
    QCOMPARE(rows(inventory::stockRows(db, F{kA, {}, {}, true, false})), QStringList({QStringLiteral("P1|轿车|4.00|10.5000|42.00|80.00|A-1")}));
    QCOMPARE(rows(inventory::stockRows(db, F{{}, QStringLiteral(" jylq "), {}, false, false})).size(), 1);
    QCOMPARE(rows(inventory::stockRows(db, F{{}, QStringLiteral("%"), {}, false, false})).size(), 0);
    QCOMPARE(rows(inventory::stockRows(db, F{{}, {}, {QStringLiteral("00000002")}, false, false})).size(), 1);
    // A stock row finds its part whatever the case of the code, in the pivot too.
    db::exec(db, QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values(:v0,'p3',1,8)"), {kB});
    QCOMPARE(rows(inventory::stockRows(db, F{kB, {}, {}, false, false})),
             QStringList({QStringLiteral("P1|轿车|6.00|12.0000|72.00|120.00|A-1"), QStringLiteral("P2||2.00|3.0000|6.00|30.00|"),
                          QStringLiteral("P3|轿车|1.00|8.0000|8.00|8.00|")}));
    QCOMPARE(opt(inventory::stockPivot(db, kB, QStringLiteral("火花")).rows[0].sl), QStringLiteral("1.00"));
}

// Every warehouse: five cells each, totals with a missing cell as 0; one warehouse: no totals
// where the part has no stock row there. Every part of the catalogue is a row.
void TestStockQuery::pivot()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    const inventory::StockPivot all = inventory::stockPivot(db, {}, {});
    QCOMPARE(all.warehouses, QStringList({kA, kB}));
    QCOMPARE(all.rows.size(), 3);
    const inventory::PivotRow& p1 = all.rows[0];
    QCOMPARE(p1.cells[1]->cbzj.toString(2), QStringLiteral("72.00"));
    QCOMPARE(p1.cells[0]->xszj.toString(2), QStringLiteral("80.00"));
    QCOMPARE(opt(p1.sl) + u' ' + opt(p1.cbzj) + u' ' + opt(p1.xszj), QStringLiteral("10.00 114.00 200.00"));
    QVERIFY(!all.rows[2].cells[0] && !all.rows[2].cells[1]);
    QCOMPARE(opt(all.rows[2].sl), QStringLiteral("0.00"));
    const inventory::StockPivot a = inventory::stockPivot(db, kA, QStringLiteral("火花"));
    QCOMPARE(a.rows.size(), 1);
    QCOMPARE(opt(a.rows[0].sl), QStringLiteral("-"));
}

// A part with stock 0 shows cost 0; the adjustment records the stored cost and quantity, and the
// log line carries the shown and the typed cost. A missing stock row writes nothing.
// Stock and the movement report list parts by code as the database orders codes (letters
// without case), whatever order the catalogue holds them in; a stock row finds its part in
// another case; a part without stock rows is left out.
void TestStockQuery::rowsGoByCode()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    db::exec(db, QStringLiteral("insert into PartBasic(P_ID,P_Name) values('p10','a'),('P2','b'),('x0','c'),('p1','d'),('B','e')"));
    db::exec(db, QStringLiteral("insert or ignore into WareBasic(id,W_Name) values('W1',:v0)"), {kA});
    db::exec(db, QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values(:v0,'P2',1,1),(:v0,'p1',1,1),(:v0,'b',2,1),(:v0,'p10',1,1)"),
             {kA});
    const QStringList byCode{QStringLiteral("B"), QStringLiteral("p1"), QStringLiteral("p10"), QStringLiteral("P2")};
    QStringList ids;
    for (const auto& r : inventory::stockRows(db, {}))
        ids << r.P_ID;
    QCOMPARE(ids, byCode);
    ids.clear();
    for (const auto& r : inventory::movementReport(db, {QStringLiteral("2026-01-01"), QStringLiteral("2026-01-31"), {}, {}}))
        ids << r.spid + u'=' + r.qmsl.toString(0);
    QCOMPARE(ids, QStringList({QStringLiteral("B=2"), QStringLiteral("p1=1"), QStringLiteral("p10=1"), QStringLiteral("P2=1")}));
    // The pivot keeps the catalogue's order and finds each part's stock whatever that order is.
    ids.clear();
    for (const auto& r : inventory::stockPivot(db, {}, {}).rows)
        ids << r.P_ID + u'=' + opt(r.sl);
    QCOMPARE(ids, QStringList({QStringLiteral("p10=1.00"), QStringLiteral("P2=1.00"), QStringLiteral("x0=0.00"), QStringLiteral("p1=1.00"),
                               QStringLiteral("B=2.00")}));
}

void TestStockQuery::adjustCost()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    const ledger::Context ctx = testing::fixedContext(db, QDateTime(QDate(2026, 12, 15), QTime(9, 30, 0)));
    const auto zero = inventory::stockRows(db, {kA, QStringLiteral("P2"), {}, false, false});
    QCOMPARE(zero[0].cb.toString(4), QStringLiteral("0.0000"));
    const auto adjust = [&](const QString& part, Fixed4 shown, const QString& typed) {
        return docservices::adjustAverageCost(
            ctx, {part, kA, Fixed4::fromString(typed), money::plainText(shown) + QStringLiteral("元"), typed});
    };
    adjust(QStringLiteral("P2"), *zero[0].cb.exact(), QStringLiteral("9.5"));
    QCOMPARE(testing::row(db, QStringLiteral("select Y_CB||'|'||H_CB||'|'||SL||'|'||W_Name from CB_Change where P_ID='P2'")),
             QStringLiteral("9.0|9.5|0.0|") + kA);
    adjust(QStringLiteral("P1"), Fixed4::fromString(QStringLiteral("10.5")), QStringLiteral("11"));
    QCOMPARE(testing::count(db, QStringLiteral("select count(*) from UseLog where instr(Content,'[调整均价]配件编码：P1 由10.5元调整至11元')>0")), 1);
    QCOMPARE(testing::count(db, QStringLiteral("select count(*) from Stock where P_ID='P1' and W_Name=:v0 and Part_CB=11"), {kA}), 1);
    const QStringList before = testing::dumpTables(db);
    QVERIFY_THROWS_EXCEPTION(db::DbError, adjust(QStringLiteral("P9"), Fixed4(), QStringLiteral("1")));
    QCOMPARE(testing::dumpTables(db), before);
}

// The services' code index: codes differing in ASCII case only are one part, other letters are
// not folded, the first position is kept, and lookups stay right while the table grows.
void TestStockQuery::partIndex()
{
    inventory::detail::PartIndex index;
    QCOMPARE(index.find("P1"), -1);
    for (int i = 0; i < 3000; ++i)
        QCOMPARE(index.add(QByteArray("Part-") + QByteArray::number(i), i), i);
    QCOMPARE(index.add("PART-7", 9999), 7);
    QCOMPARE(index.find("part-2999"), 2999);
    QCOMPARE(QString::fromStdString(index.lastKey()), QStringLiteral("part-2999"));
    QCOMPARE(index.find("pArT-0"), 0);
    QCOMPARE(index.find("Part-3000"), -1);
    QCOMPARE(index.add("Part-3000", 3000), 3000);
    QCOMPARE(index.find("Part-3000"), 3000); // not the answer remembered before it was added
    QCOMPARE(index.add(QStringLiteral("Ä1").toUtf8(), 3001), 3001);
    QCOMPARE(index.find(QStringLiteral("ä1").toUtf8()), -1);
    QCOMPARE(index.find(QStringLiteral("Ä1").toUtf8()), 3001);
}

// Read as the window reads (the catalogue alongside the stock, on a reader of its own), the rows
// are those read in place, under every filter.
void TestStockQuery::readAlongsideAsInPlace()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    db::exec(db, QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values(:v0,'p3',1,8)"), {kB});
    using F = inventory::StockQueryFilter;
    for (const F& f : {F{}, F{kA, {}, {}, false, true}, F{kA, {}, {}, true, false}, F{{}, QStringLiteral(" jylq "), {}, false, false},
                       F{{}, {}, {QStringLiteral("00000002")}, false, false}, F{kB, QStringLiteral("火花"), {}, false, false}}) {
        const QStringList inPlace = allFields(db, f);
        QVERIFY(inPlace.size() > 1);
        QCOMPARE(testing::readOnReader<QStringList>(db, [f](const QSqlDatabase& reader) { return allFields(reader, f); }), inPlace);
    }
}

QTEST_MAIN(TestStockQuery)
#include "tst_stock_query.moc"
