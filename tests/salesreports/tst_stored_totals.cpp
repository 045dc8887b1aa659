// The part reports that read the monthly movement totals (slow-moving parts, the year's sales
// per part and month) against a plain recount of the movement rows, on a generated set posted
// through the services (receipts, returns, sales, repair orders, transfers, reversals), and with
// rows the totals count differently written into it.
#include "core/ledger/MovementTotals.h"
#include "platform/Db.h"
#include "salesreports/PartAnalyses.h"
#include "salesreports/SalesAnalyses.h"
#include "support/TestSupport.h"
#include "tools/SampleSet.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using namespace salesreports;
using money::Fixed4;

namespace {

QString num(const QVariant& v) { return Fixed4::fromVariant(v).toString(4); }

// Slow-moving parts counted from the movement rows: net in (kinds 1-3), net sold (kinds 4-6,
// wx_zt 0), the stock, per part with any of them.
QStringList slowRecount(const QSqlDatabase& db, const QString& warehouse, const QString& text)
{
    QVariantList args;
    const QString inPlace = warehouse.isNull() ? QString() : QStringLiteral(" and W_Name=:v0");
    if (!warehouse.isNull())
        args << warehouse;
    QString sql = QStringLiteral("select t.P_ID,round(sum(t.jh),4),round(sum(t.xs),4),round(sum(t.kc),4) from ("
                                 "select P_ID,sum(Sl) as jh,0 as xs,0 as kc from StockChange where Zt in (1,2,3)%1 group by P_ID "
                                 "union all select P_ID,0,sum(Sl),0 from StockChange where Zt in (4,5,6) and wx_zt=0%1 group by P_ID "
                                 "union all select P_ID,0,0,sum(Part_SL) from Stock where 1%1 group by P_ID) t "
                                 "join PartBasic b on b.P_ID=t.P_ID")
                      .arg(inPlace);
    if (!text.isEmpty()) {
        sql += QStringLiteral(" where instr(lower(b.P_ID),lower(:v%1))>0 or instr(lower(b.P_Name),lower(:v%1))>0 "
                              "or instr(lower(b.P_NameShort),lower(:v%1))>0")
                   .arg(args.size());
        args << text;
    }
    QSqlQuery q = db::exec(db, sql + QStringLiteral(" group by t.P_ID"), args);
    QStringList out;
    while (q.next()) {
        const Fixed4 in = Fixed4::fromVariant(q.value(1)), sold = Fixed4::fromVariant(q.value(2));
        out << QStringList{q.value(0).toString().toLower(), in.toString(4), sold.toString(4), num(q.value(3)),
                           turnoverRatio(sold, in).toString(4)}
                   .join(u' ');
    }
    out.sort();
    return out;
}

QStringList slowRows(const QSqlDatabase& db, const QString& warehouse, const QString& text)
{
    QStringList out;
    for (const SlowRow& r : slowMovingParts(db, warehouse, text))
        out << QStringList{r.p_id.toLower(), r.jhsl.toString(4), r.xssl.toString(4), r.kcsl.toString(4), r.bl.toString(4)}
                   .join(u' ');
    out.sort();
    return out;
}

// The table from the totals and the fold of the lines, each row as one text.
QStringList tableRows(const QSqlDatabase& db, const SearchQuery& q)
{
    QSqlQuery r = db::exec(db, q.sql, q.args);
    QStringList out;
    while (r.next()) {
        QStringList row{r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString()};
        for (int c = 4; c < 30; ++c)
            row << num(r.value(c));
        out << row.join(u'|');
    }
    out.sort();
    return out;
}

QStringList foldRows(const QSqlDatabase& db, const MonthlySalesFilter& f)
{
    QStringList out;
    for (const purchasing::MonthlyRow& m : monthlySales(db, f)) {
        QStringList row{m.spid, m.spmc, m.dw, m.gg, m.zsl.toString(4), m.zje.toString(4)};
        for (int i = 0; i < 12; ++i)
            row << m.sl[i].toString(4) << m.je[i].toString(4);
        out << row.join(u'|');
    }
    out.sort();
    return out;
}

} // namespace

class TestStoredTotals : public QObject {
    Q_OBJECT
private slots:
    void generatedSet();
};

void TestStoredTotals::generatedSet()
{
    testing::TestHome home;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gen.db"));
    sample::createSampleSet(path, {.parts = 40, .suppliers = 3, .customers = 30, .seed = 11});
    const auto closeSet = qScopeGuard([] { db::closeConnection(QStringLiteral("gen")); });
    const QSqlDatabase db = db::openSqlite(QStringLiteral("gen"), path);
    sample::postDocuments(db, {.documents = 500, .seed = 5});
    QCOMPARE(ledger::checkMovementTotals(db), QStringList());
    QVERIFY(db::scalar(db, QStringLiteral("select count(*) from StockChange where Zt=6")).toInt() > 0);
    QVERIFY(db::scalar(db, QStringLiteral("select count(*) from StockChange where Zt=5")).toInt() > 0);

    QStringList warehouses{QString()};
    {
        QSqlQuery q = db::exec(db, QStringLiteral("select W_Name from WareBasic"));
        while (q.next())
            warehouses << q.value(0).toString();
    }
    QList<int> years;
    {
        QSqlQuery q = db::exec(db, QStringLiteral("select distinct substr(Date_Time,1,4) from StockChange where Zt in (4,5,6)"));
        while (q.next())
            years << q.value(0).toInt();
    }
    QVERIFY(!years.isEmpty());
    const QString name = db::scalar(db, QStringLiteral("select P_Name from PartBasic limit 1")).toString();
    const QString category = db::scalar(db, QStringLiteral("select P_Specifications from PartBasic limit 1")).toString();

    int fromLines = 0;
    const auto proof = [&] {
        for (const QString& w : warehouses)
            for (const QString& text : {QString(), QStringLiteral("1"), name}) {
                QCOMPARE(slowRows(db, w, text), slowRecount(db, w, text));
                for (const int year : years) {
                    MonthlySalesFilter f;
                    f.year = year;
                    f.warehouse = w;
                    f.text = text;
                    const std::optional<SearchQuery> q = monthlySalesTable(db, f);
                    if (!q) {
                        ++fromLines;
                        continue;
                    }
                    QCOMPARE(tableRows(db, *q), foldRows(db, f));
                    f.categories = QStringList{category};
                    QCOMPARE(tableRows(db, *monthlySalesTable(db, f)), foldRows(db, f));
                }
            }
    };
    proof();
    QCOMPARE(fromLines, 0);
    MonthlySalesFilter byCustomer;
    byCustomer.year = years.first();
    byCustomer.customer = QStringLiteral("x");
    QVERIFY(!monthlySalesTable(db, byCustomer).has_value()); // the totals keep no counterpart

    // Rows the totals count differently: a goods-in labour line (left out of the totals) and
    // sales rows of no known repair state (in the totals, not part sales). The slow-moving fold
    // corrects for them; the year's table gives way to the lines.
    db::exec(db, QStringLiteral("insert into StockChange(id,Zt,P_ID,Dj,Sl,Cb,wx_zt,Date_Time,W_Name) "
                                "select 'X1',2,P_ID,5,7,5,1,Date_Time,W_Name from StockChange where Zt=4 limit 1"));
    db::exec(db, QStringLiteral("insert into StockChange(id,Zt,P_ID,Dj,Sl,Cb,wx_zt,Date_Time,W_Name) "
                                "select 'X2',Zt,P_ID,9,3,5,null,Date_Time,W_Name from StockChange where Zt in (4,5,6) limit 3"));
    db::exec(db, QStringLiteral("insert into StockChange(id,Zt,P_ID,Dj,Sl,Cb,wx_zt,Date_Time,W_Name) "
                                "select 'X3',4,P_ID,9,2,5,2,Date_Time,W_Name from StockChange where Zt=4 limit 1 offset 5"));
    // A part whose only sales-kind row is such a row has no part sold: not listed.
    db::exec(db, QStringLiteral("insert into PartBasic(P_ID,P_Name) values('ZX9','无账配件')"));
    db::exec(db, QStringLiteral("insert into StockChange(id,Zt,P_ID,Dj,Sl,Cb,wx_zt,Date_Time,W_Name) "
                                "select 'X4',5,'ZX9',9,-1,5,null,Date_Time,W_Name from StockChange where Zt=4 limit 1"));
    ledger::rebuildMovementTotals(db);
    QCOMPARE(slowRows(db, QString(), QStringLiteral("ZX9")), QStringList());
    proof();
    QVERIFY(fromLines > 0);
    MonthlySalesFilter odd;
    odd.year = db::scalar(db, QStringLiteral("select substr(Date_Time,1,4) from StockChange where id='X3'")).toInt();
    QVERIFY(!monthlySalesTable(db, odd).has_value());
}

QTEST_MAIN(TestStoredTotals)
#include "tst_stored_totals.moc"
