// The analysis queries on the fixture's posted sales, returns, repair order and receipt: the
// summary's four pages and their lines, the customer and staff rankings, the daily and monthly
// reports, and the year's sales per part and month.
#include "core/LoginState.h"
#include "platform/DbStatement.h"
#include "salesreports/SalesAnalyses.h"
#include "support/FormTests.h"
#include "support/ReadAlongside.h"
#include "support/TestSupport.h"

#include "SalesFixture.h"

#include <QSqlRecord>
#include <QtTest>

using money::Fixed4;
using namespace salesreports;
using salesfixture::dec;

namespace {

// "name: xssl thsl zsl zje cb lr; ..." in the rows' order
QString rowText(const QList<FoldRow>& rows)
{
    QStringList out;
    for (const FoldRow& r : rows) {
        QStringList v{r.name + u':'};
        for (const Fixed4& x : {r.xssl, r.thsl, r.zsl, r.zje, r.cb, r.lr})
            v << QString::number(x.toDouble());
        out << v.join(u' ');
    }
    return out.join(QStringLiteral("; "));
}

QStringList column(const QSqlDatabase& db, const reports::SearchQuery& q, const QString& field)
{
    QStringList out;
    QSqlQuery r = db::exec(db, q.sql, q.args);
    while (r.next())
        out << r.value(field).toString();
    return out;
}

SummaryFilter may()
{
    SummaryFilter f;
    f.from = QDate(2024, 5, 1);
    f.to = QDate(2024, 5, 31);
    return f;
}

// The part page's groups as every line joined to its part and category, grouped per code and
// kind: what the page's groups must equal.
reports::SearchQuery lineGroups(const SummaryFilter& f)
{
    reports::SearchQuery q{
        QStringLiteral("select StockChange.P_ID,PartBasic.P_Name,StockChange.Zt,round(sum(StockChange.Sl),4),"
                       "round(sum(StockChange.Sl*StockChange.Dj),4),round(sum(StockChange.Sl*StockChange.Cb),4),"
                       "case when sum(abs(StockChange.Sl))=0 then 0 else "
                       "round(sum(StockChange.Dj*abs(StockChange.Sl))/sum(abs(StockChange.Sl)),4) end,"
                       "PartBasic.P_Unit,PartBasic.P_Type,coalesce(Part_Class.NoteName,'')"
                       " from StockChange join PartBasic on PartBasic.P_ID=StockChange.P_ID"
                       " left join Part_Class on Part_Class.Child_Num=PartBasic.P_Specifications"),
        {}};
    reports::Where w(q);
    w.add(QStringLiteral("substr(StockChange.Date_Time,1,10) between :v0 and :v1"));
    q.args << f.from.toString(Qt::ISODate) << f.to.toString(Qt::ISODate);
    w.add(QStringLiteral("StockChange.wx_zt=0"));
    if (!f.customer.isNull())
        w.equals(QStringLiteral("StockChange.DW_Name"), f.customer);
    w.contains({QStringLiteral("StockChange.P_ID"), QStringLiteral("PartBasic.P_Name"), QStringLiteral("PartBasic.P_NameShort")},
               f.text);
    w.in(QStringLiteral("PartBasic.P_Specifications"), f.categories);
    w.add(f.kind == SummaryKind::Returns ? QStringLiteral("StockChange.Zt=5") : QStringLiteral("StockChange.Zt in (4,5,6)"));
    q.sql += w.whereClause() + QStringLiteral(" group by StockChange.P_ID,StockChange.Zt order by StockChange.P_ID,StockChange.Zt");
    return q;
}

// Every row of q, its values joined, in the order read.
QStringList rowTexts(const QSqlDatabase& db, const reports::SearchQuery& q)
{
    return testing::rowTexts(db, q.sql, q.args);
}

// The page read as the window reads it, its statements alongside each other.
QList<FoldRow> summaryAlongside(const QSqlDatabase& db, const SummaryFilter& f, SummaryPage page)
{
    return testing::readOnReader<QList<FoldRow>>(db, [&](const QSqlDatabase& reader) { return salesSummary(reader, f, page); });
}

QList<FoldGroup> foldGroups(const QSqlDatabase& db, const reports::SearchQuery& q)
{
    QList<FoldGroup> groups;
    QSqlQuery r = db::exec(db, q.sql, q.args);
    while (r.next())
        groups << FoldGroup{r.value(0).toString(), r.value(1).toString(),
                            {r.value(7).toString(), r.value(8).toString(), r.value(9).toString()}, r.value(2).toInt(),
                            Fixed4::fromVariant(r.value(3)), Fixed4::fromVariant(r.value(4)),
                            Fixed4::fromVariant(r.value(5)), Fixed4::fromVariant(r.value(6))};
    return groups;
}

} // namespace

class TestSalesAnalyses : public QObject {
    Q_OBJECT
private slots:
    void init() { testing::asAdmin(); }
    void summaryPages();
    void summaryFilters_data();
    void summaryFilters();
    void partGroupsMatchLineGroups();
    void partPageOverManyParts();
    void summaryDetails();
    void rankings();
    void customerRankingAsTheStatement();
    void staffSummaryAsTheStatement();
    void dailyReport();
    void monthlyReport();
    void monthlyByPart();
};

void TestSalesAnalyses::summaryPages()
{
    testing::OpenSet set;
    salesfixture::fill(set.db());
    // Repair sales count as sold; amounts at list price; the labour line never counts.
    const QList<FoldRow> parts = salesSummary(set.db(), may(), SummaryPage::Part);
    QCOMPARE(rowText(parts), QStringLiteral("机油: 2 0 2 100 60 40; 刹车片: 6 1 5 82 50 32; 灯泡: 4 1 3 15 6 9"));
    // Unit, 规格 and category; the average price of the part's first group (its sales).
    QCOMPARE(parts[1].info, (QStringList{"盒", "标准", "捷达王"}));
    QCOMPARE(parts[1].price, dec("15.4"));
    QCOMPARE(parts[2].info, (QStringList{"个", "H4", ""}));

    const QList<FoldRow> types = salesSummary(set.db(), may(), SummaryPage::Category);
    QCOMPARE(rowText(types), QStringLiteral("捷达: 2 0 2 100 60 40; 捷达王: 6 1 5 82 50 32; : 4 1 3 15 6 9"));
    QCOMPARE(types[0].key, QStringLiteral("J"));
    QCOMPARE(types[1].xsje, dec("97"));
    QCOMPARE(types[1].thje, dec("15"));

    // Two customers of one name stay apart by code.
    const QList<FoldRow> customers = salesSummary(set.db(), may(), SummaryPage::Customer);
    QCOMPARE(rowText(customers), QStringLiteral("散客: 6 2 4 145 88 57; 李记汽修: 2 0 2 32 20 12; 散客: 4 0 4 20 8 12"));
    QCOMPARE(customers[2].key, QStringLiteral("K3"));

    // A sale without employee under an empty name; one who has left still counts.
    QCOMPARE(rowText(salesSummary(set.db(), may(), SummaryPage::Employee)),
             QStringLiteral("王芳: 5 2 3 95 58 37; 老李: 1 0 1 50 30 20; 张三: 2 0 2 32 20 12; : 4 0 4 20 8 12"));
}

void TestSalesAnalyses::summaryFilters_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("warehouse");
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QString>("parts");     // the part page
    QTest::addColumn<QString>("employees"); // the employee page
    const QString none;
    QTest::newRow("repair orders") << 3 << none << QStringList() << none << none << none << "刹车片: 1 0 1 20 10 10"
                                   << "王芳: 1 0 1 20 10 10";
    QTest::newRow("returns") << 2 << none << QStringList() << none << none << none
                             << "灯泡: 0 1 -1 -5 -2 -3; 刹车片: 0 1 -1 -15 -10 -5" << "王芳: 0 2 -2 -20 -12 -8";
    // "CK" is not looked for in the document number: only the part whose short name holds it.
    QTest::newRow("CK") << 0 << "CK" << QStringList() << none << none << none << "灯泡: 4 1 3 15 6 9"
                        << ": 4 0 4 20 8 12; 王芳: 0 1 -1 -5 -2 -3";
    QTest::newRow("wildcard taken literally") << 0 << "%" << QStringList() << none << none << none << "" << "";
    QTest::newRow("model subtree") << 1 << none << QStringList{"J1", "J"} << none << none << none
                                   << "机油: 2 0 2 100 60 40; 刹车片: 5 0 5 77 50 27"
                                   << "王芳: 4 0 4 95 60 35; 老李: 1 0 1 50 30 20; 张三: 2 0 2 32 20 12";
    QTest::newRow("customer name, both codes") << 0 << none << QStringList() << "散客" << none << none
                                               << "机油: 2 0 2 100 60 40; 刹车片: 4 1 3 50 30 20; 灯泡: 4 1 3 15 6 9"
                                               << "王芳: 5 2 3 95 58 37; 老李: 1 0 1 50 30 20; : 4 0 4 20 8 12";
    QTest::newRow("customer typed in part") << 0 << none << QStringList() << "散" << none << none << "" << "";
    QTest::newRow("warehouse") << 0 << none << QStringList() << none << "一号库" << none << "刹车片: 2 0 2 32 20 12"
                               << "张三: 2 0 2 32 20 12";
    QTest::newRow("handler") << 0 << none << QStringList() << none << none << "老李" << "机油: 1 0 1 50 30 20"
                             << "老李: 1 0 1 50 30 20";
}

void TestSalesAnalyses::summaryFilters()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QStringList, categories);
    QFETCH(QString, customer);
    QFETCH(QString, warehouse);
    QFETCH(QString, handler);
    QFETCH(QString, parts);
    QFETCH(QString, employees);
    testing::OpenSet set;
    salesfixture::fill(set.db());
    SummaryFilter f = may();
    f.kind = SummaryKind(kind);
    f.text = text;
    f.categories = categories;
    f.customer = customer;
    f.warehouse = warehouse;
    f.handler = handler;
    QCOMPARE(rowText(salesSummary(set.db(), f, SummaryPage::Part)), parts);
    QCOMPARE(rowText(salesSummary(set.db(), f, SummaryPage::Employee)), employees);
}

void TestSalesAnalyses::partGroupsMatchLineGroups()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    salesfixture::fill(db);
    // A code written in two cases, a line of a part no longer on record, prices of four
    // decimals, lines summing to 0 and a return.
    db::exec(db, "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,wx_zt,Date_Time,U_Name,W_Name,DW_ID,DW_Name,Personnel_Name) values"
                 "('CK8',4,'销售出库','p1',9.1234,1.5,7.0001,0,'2024-05-06 10:00:00','admin','总库','K1','散客','王芳'),"
                 "('XT8',5,'销售退货','p3',9.8765,-0.25,2,0,'2024-05-07 10:00:00','admin','总库','K1','散客','王芳'),"
                 "('CK8',4,'销售出库','PX',4,3,1,0,'2024-05-06 10:00:00','admin','总库','K1','散客','王芳'),"
                 "('WX8',6,'维修出库','P2',1.3333,2,1.1111,0,'2024-05-08 10:00:00','admin','总库','K2','李记汽修','张三'),"
                 "('WX8',6,'维修出库','P2',1.3333,-2,1.1111,0,'2024-05-08 10:00:00','admin','总库','K2','李记汽修','张三'),"
                 "('XT9',5,'销售退货','P3',6,0,2,0,'2024-05-09 10:00:00','admin','总库','K3','散客','')");

    SummaryFilter returns = may();
    returns.kind = SummaryKind::Returns;
    SummaryFilter text = may();
    text.text = QStringLiteral("刹车");
    SummaryFilter models = may();
    models.categories = {"J1", "J"};
    SummaryFilter customer = may();
    customer.customer = QStringLiteral("散客");
    SummaryFilter all = may();
    all.from = QDate(2000, 1, 1);
    all.to = QDate(2030, 12, 31);
    for (const SummaryFilter& f : {may(), returns, text, models, customer, all}) {
        const reports::SearchQuery expected = lineGroups(f);
        QVERIFY(!rowTexts(db, expected).isEmpty());
        QCOMPARE(rowTexts(db, summaryGroups(f, SummaryPage::Part)), rowTexts(db, expected));
        QCOMPARE(salesSummary(db, f, SummaryPage::Part), foldSales(foldGroups(db, expected)));
        QCOMPARE(summaryAlongside(db, f, SummaryPage::Part), foldSales(foldGroups(db, expected)));
    }
    // The two cases of a code make one row; the line of no part on record counts nowhere.
    const QList<FoldRow> rows = salesSummary(db, may(), SummaryPage::Part);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rowText(rows), QStringLiteral("机油: 2 0 2 100 60 40; 刹车片: 7.5 1 6.5 95.6851 60.5002 35.1849; "
                                           "灯泡: 4 1.25 2.75 12.5309 5.5 7.0309"));
}

// Past a few thousand parts the part page reads the catalogue once: the rows are those of every
// line joined to its part and grouped.
void TestSalesAnalyses::partPageOverManyParts()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    salesfixture::fill(db);
    // 2,000 parts more: part i sold 1 + i % 3 at 1.2345 (cost 1) on day 3 + i % 5 of May; every
    // seventh returned once; codes of the lines in lower case.
    db::exec(db, "with recursive n(i) as (select 0 union all select i+1 from n where i<1999) "
                 "insert into PartBasic(P_ID,P_Name,P_Unit,P_Type,P_Specifications) "
                 "select printf('Q%04d',i),'件'||i,'个','',case when i%2=0 then 'J1' else '' end from n");
    db::exec(db, "with recursive n(i) as (select 0 union all select i+1 from n where i<1999) "
                 "insert into StockChange(id,Zt,P_ID,Dj,Sl,Cb,wx_zt,Date_Time,W_Name,DW_ID,DW_Name,Personnel_Name) "
                 "select 'CK7',4,printf('q%04d',i),1.2345,1+i%3,1,0,printf('2024-05-%02d 10:00:00',3+i%5),'总库','K1','散客','王芳' "
                 "from n union all select 'XT7',5,printf('q%04d',i),1.2345,-1,1,0,'2024-05-20 10:00:00','总库','K1','散客','王芳' "
                 "from n where i%7=0");
    // Two codes the database tells apart and the fold does not (it folds every letter).
    db::exec(db, "insert into PartBasic(P_ID,P_Name,P_Unit) values('Ä9','甲件','个'),('ä9','乙件','个')");
    db::exec(db, "insert into StockChange(id,Zt,P_ID,Dj,Sl,Cb,wx_zt,Date_Time,W_Name,DW_ID,DW_Name) values"
                 "('CK5',4,'Ä9',3,1,1,0,'2024-05-05 10:00:00','总库','K1','散客'),"
                 "('CK5',4,'ä9',3,2,1,0,'2024-05-05 10:00:00','总库','K1','散客')");
    SummaryFilter models = may();
    models.categories = {"J1"};
    for (const SummaryFilter& f : {may(), models}) {
        const QList<FoldRow> rows = salesSummary(db, f, SummaryPage::Part);
        QCOMPARE(rows, foldSales(foldGroups(db, lineGroups(f))));
        QCOMPARE(summaryAlongside(db, f, SummaryPage::Part), rows);
        QCOMPARE(rows.size(), f.categories.isEmpty() ? 2004 : 1001);
    }
    // Q0001: 2 sold at 1.2345; Q0007: 2 sold, 1 returned.
    QHash<QString, QString> text;
    for (const FoldRow& r : salesSummary(db, may(), SummaryPage::Part))
        text.insert(r.key, rowText({r}) + u' ' + r.info.join(u'/'));
    QCOMPARE(text.value("q0001"), QStringLiteral("件1: 2 0 2 2.469 2 0.469 个//"));
    QCOMPARE(text.value("q0007"), QStringLiteral("件7: 2 1 1 1.2345 1 0.2345 个//"));
    QCOMPARE(text.value("Ä9"), QStringLiteral("甲件: 3 0 3 9 3 6 个//"));
}

void TestSalesAnalyses::summaryDetails()
{
    testing::OpenSet set;
    salesfixture::fill(set.db());
    const QSqlDatabase db = set.db();
    SummaryFilter f = may();
    f.text = QStringLiteral("nothing matches this"); // the text does not reach the lines
    auto ids = [&](SummaryPage page, const QString& key) {
        QStringList got = column(db, summaryDetail(f, page, key), QStringLiteral("id"));
        for (QString& id : got)
            id = id.left(2);
        got.sort();
        return got.join(u' ');
    };
    QCOMPARE(ids(SummaryPage::Part, QStringLiteral("P1")), QStringLiteral("CK CK WX XT"));
    QCOMPARE(ids(SummaryPage::Category, QStringLiteral("J1")), QStringLiteral("CK CK WX XT"));
    QCOMPARE(ids(SummaryPage::Category, QStringLiteral("J")), QStringLiteral("CK CK")); // its own parts only
    QCOMPARE(ids(SummaryPage::Category, QString()), QStringLiteral("CK XT"));           // parts of no known model
    QCOMPARE(ids(SummaryPage::Customer, QStringLiteral("K3")), QStringLiteral("CK"));
    QCOMPARE(ids(SummaryPage::Employee, QString()), QStringLiteral("CK"));
    QCOMPARE(ids(SummaryPage::Employee, QStringLiteral("无经办人")), QStringLiteral("CK"));
    // The kind, warehouse and employee filters do reach them.
    f.kind = SummaryKind::Returns;
    QCOMPARE(ids(SummaryPage::Part, QStringLiteral("P1")), QStringLiteral("XT"));
    f.kind = SummaryKind::All;
    f.handler = QStringLiteral("张三");
    QCOMPARE(ids(SummaryPage::Part, QStringLiteral("P1")), QStringLiteral("CK"));
    QCOMPARE(ids(SummaryPage::Employee, QStringLiteral("王芳")), QStringLiteral("CK CK WX XT XT"));
    const QStringList amounts = column(db, summaryDetail(may(), SummaryPage::Customer, QStringLiteral("K2")), "zje");
    QCOMPARE(amounts, QStringList{"32"});
}

// The customer ranking without a customer or type condition is read line by line as its
// statement reads it (with every type chosen): codes and names of other case in one group showing
// its first line's, a customer without a name of its own group, lines of parts written in other
// case or not on record, of customers not on record or of none, NULL figures, amounts that round
// at half a unit.
void TestSalesAnalyses::customerRankingAsTheStatement()
{
    testing::OpenSet set;
    salesfixture::fill(set.db());
    const QSqlDatabase db = set.db();
    db::exec(db, "insert into StockChange(id,Zt,P_ID,Dj,Sl,Cb,wx_zt,Date_Time,DW_ID,DW_Name) values"
                 "('H1',4,'p1',0.33335,3,0.1,0,'2024-05-03 10:00:00','k1','散客'),"
                 "('H1',4,'P2',1.00005,1,0.00005,0,'2024-05-03 10:00:00','K1','散客'),"
                 "('H2',4,'P1',2,1,1,0,'2024-05-04 10:00:00','K2',null),"
                 "('H3',4,'P1',7,1,1,0,'2024-05-04 11:00:00','k2','李记汽修'),"
                 "('H4',5,'P3',5,-1.00005,2,0,'2024-05-05 10:00:00','K3','散客'),"
                 "('H5',4,'PX',9,1,1,0,'2024-05-05 11:00:00','K1','散客'),"
                 "('H5',4,null,9,1,1,0,'2024-05-05 11:00:00','K1','散客'),"
                 "('H6',4,'P1',9,1,1,0,'2024-05-06 10:00:00','K9','外人'),"
                 "('H7',4,'P1',9,1,1,0,'2024-05-06 11:00:00',null,'无名'),"
                 "('H8',4,'P1',null,2,1,0,'2024-05-07 10:00:00','K1','散客'),"
                 "('H8',4,'P2',3,null,1,0,'2024-05-07 10:00:00','K1','散客'),"
                 "('H9',6,'P2',0.1,0.3,0.2,0,'2024-05-08 10:00:00','K1','散客')");
    SpendingFilter read;
    read.from = QDate(2024, 5, 1);
    read.to = QDate(2024, 5, 31);
    SpendingFilter statement = read;
    statement.types = QStringList{"T1", "T1a", "T2"};
    const QList<FoldRow> rows = customerRanking(db, read);
    QCOMPARE(rowText(rows), rowText(customerRanking(db, statement)));
    QVERIFY(rows == customerRanking(db, statement));
    QCOMPARE(rows.size(), 3);
    // Read as the window reads it, its statements alongside each other.
    QVERIFY(testing::readOnReader<QList<FoldRow>>(db, [&](const QSqlDatabase& reader) { return customerRanking(reader, read); })
            == rows);
}

// The staff summary added up in C++ gives the grouped statement's figures: each group's lines in
// the order of the index (the three lines of 'Li' round to 8.4234 added in date order, to 8.4233
// with the last two added first or in reverse; 'li' sells 2 and repairs 0.03), sales cut at a day and read on several readers.
void TestSalesAnalyses::staffSummaryAsTheStatement()
{
    testing::OpenSet set;
    salesfixture::fill(set.db());
    const QSqlDatabase db = set.db();
    db::exec(db, "insert into StockChange(id,Zt,P_ID,Dj,Sl,Cb,wx_zt,Date_Time,Personnel_Name) values"
                 "('L1',4,'p1',1.6752,0.25,0.1,0,'2024-05-02 09:00:00','Li'),"
                 "('L2',4,'P2',3.3923,0.5,null,0,'2024-05-25 10:00:00','Li'),"
                 "('L3',4,'P1',4.2056,1.5,0.3,0,'2024-05-30 10:00:00','Li'),"
                 "('L4',4,'P1',2,1,1,0,'2024-05-26 10:00:00','li'),"
                 "('L5',4,'P1',2,null,null,0,'2024-05-27 10:00:00','NoQty'),"
                 "('L6',5,'P3',5,-1.00005,2,0,'2024-05-05 10:00:00','Li'),"
                 "('L7',4,'PX',9,1,1,0,'2024-05-28 11:00:00','Li'),"
                 "('L8',4,'P1',9,1,1,0,'2024-05-29 11:00:00',null),"
                 "('L9',6,'P2',0.1,0.3,0.2,0,'2024-05-08 10:00:00','li'),"
                 "('L10',4,'P1',9,1,1,0,'2024-06-02 11:00:00','Li')");
    // The statement the summary stands for, folded as the summary folds.
    const auto statement = [&db](const StaffFilter& f) {
        const reports::SearchQuery q = staffGroups(f);
        db::Statement r(db, q.sql, q.args);
        QList<FoldGroup> groups;
        while (r.next())
            groups << FoldGroup{r.text(0), r.text(1), {}, int(r.integer(2)), Fixed4::fromVariant(r.value(3)),
                                Fixed4::fromVariant(r.value(4)), Fixed4::fromVariant(r.value(5)), {}};
        return foldSales(groups);
    };
    StaffFilter f;
    f.from = QDate(2024, 5, 1);
    f.to = QDate(2024, 5, 31);
    const auto onReader = [&db](const StaffFilter& of) {
        return testing::readOnReader<QList<FoldRow>>(db, [&](const QSqlDatabase& reader) { return staffSummary(reader, of); });
    };
    const QList<FoldRow> rows = onReader(f);
    QCOMPARE(rowText(rows), rowText(statement(f)));
    QVERIFY(rows == statement(f));
    QVERIFY(staffSummary(db, f) == rows);
    // No name and an empty one together; 'Li' and 'li' folded into one row.
    QStringList names;
    for (const FoldRow& r : rows)
        names << r.name;
    QCOMPARE(names.join(u','), QStringLiteral("王芳,老李,张三,,Li,NoQty"));
    QCOMPARE(rows[4].xsje, dec("10.4534"));
    QCOMPARE(rows[5].xssl, Fixed4{});
    for (const QDate& from : {QDate(2024, 5, 26), QDate(2024, 5, 30), QDate(2024, 6, 1)}) {
        StaffFilter g = f;
        g.from = from;
        g.to = from.addDays(3);
        QVERIFY2(onReader(g) == statement(g), qPrintable(from.toString()));
    }
    f.employee = QStringLiteral("LI");
    QCOMPARE(rowText(onReader(f)), rowText(statement(f)));
    QCOMPARE(onReader(f).size(), 1);
}

void TestSalesAnalyses::rankings()
{
    testing::OpenSet set;
    salesfixture::fill(set.db());
    const QSqlDatabase db = set.db();
    SpendingFilter r;
    r.from = QDate(2024, 5, 1);
    r.to = QDate(2024, 5, 31);
    QCOMPARE(rowText(customerRanking(db, r)),
             QStringLiteral("散客: 6 2 4 145 88 57; 李记汽修: 2 0 2 32 20 12; 散客: 4 0 4 20 8 12"));
    // Two type nodes named 普通 share a row.
    QCOMPARE(rowText(customerTypeRanking(db, r)), QStringLiteral("普通: 10 2 8 165 96 69; 银卡: 2 0 2 32 20 12"));
    QCOMPARE(column(db, customerLines(r), "id").size(), 8);
    // A type node covers its sub-types.
    r.types = QStringList{"T1a", "T1"};
    QCOMPARE(rowText(customerRanking(db, r)), QStringLiteral("散客: 6 2 4 145 88 57; 李记汽修: 2 0 2 32 20 12"));
    QCOMPARE(rowText(customerTypeRanking(db, r)), QStringLiteral("普通: 6 2 4 145 88 57; 银卡: 2 0 2 32 20 12"));
    // The customer box compares whole names.
    r.types.clear();
    r.customer = QStringLiteral("李记");
    QVERIFY(customerRanking(db, r).isEmpty());
    r.customer = QStringLiteral("李记汽修");
    QCOMPARE(customerRanking(db, r).size(), 1);
    QCOMPARE(column(db, customerLines(r), "lr"), QStringList{"12"});
    // A start after the end: nothing, on every query.
    r.customer.clear();
    r.from = QDate(2024, 6, 1);
    QVERIFY(customerRanking(db, r).isEmpty());
    QVERIFY(customerTypeRanking(db, r).isEmpty());
    QVERIFY(column(db, customerLines(r), "id").isEmpty());

    StaffFilter s;
    s.from = QDate(2024, 5, 1);
    s.to = QDate(2024, 5, 31);
    // 老李 has left and still has his row.
    QCOMPARE(rowText(staffSummary(db, s)),
             QStringLiteral("王芳: 5 2 3 95 58 37; 老李: 1 0 1 50 30 20; 张三: 2 0 2 32 20 12; : 4 0 4 20 8 12"));
    s.categories = QStringList{"J1", "J"};
    QCOMPARE(rowText(staffSummary(db, s)),
             QStringLiteral("王芳: 5 1 4 100 60 40; 老李: 1 0 1 50 30 20; 张三: 2 0 2 32 20 12"));
    s.employee = QStringLiteral("王芳");
    const QStringList lines = column(db, staffLines(s), "Date_Time");
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines.first() > lines.last()); // newest first
    s.from = QDate(2024, 6, 1);
    QVERIFY(staffSummary(db, s).isEmpty());
}

void TestSalesAnalyses::dailyReport()
{
    testing::OpenSet set;
    salesfixture::fill(set.db());
    const QSqlDatabase db = set.db();
    PeriodFilter f;
    f.from = QDate(2024, 5, 1);
    f.to = QDate(2024, 5, 31);
    const QList<PeriodRow> rows = salesPeriods(db, f);
    QCOMPARE(rows.size(), 31);
    QCOMPARE(rows.first().rq, QStringLiteral("2024-05-01"));
    QCOMPARE(rows.last().rq, QStringLiteral("2024-05-31"));
    auto day = [&](int d) {
        const PeriodRow& r = rows[d - 1];
        QStringList v;
        for (const Fixed4& x : {r.xssl, r.xsje, r.xscb, r.xslr, r.ysje, r.ssje, r.yhje, r.qkje})
            v << QString::number(x.toDouble());
        return v.join(u' ');
    };
    QCOMPARE(day(1), QStringLiteral("0 0 0 0 0 0 0 0"));
    QCOMPARE(day(2), QStringLiteral("4 95 60 35 90.5 90 0.5 0"));
    QCOMPARE(day(10), QStringLiteral("2 32 20 12 32 0 0 32"));
    // A return lowers quantity, amount, cost and receivable.
    QCOMPARE(day(12), QStringLiteral("-2 -20 -12 -8 -18.5 -18.5 0 0"));
    // A repair order: its part line and its header; the labour line never.
    QCOMPARE(day(15), QStringLiteral("1 20 10 10 80 80 0 0"));
    QCOMPARE(day(20), QStringLiteral("5 70 38 32 70 70 0 0"));
    // A day with only a receipt.
    QCOMPARE(day(21), QStringLiteral("0 0 0 0 0 0 0 0"));

    // The operator: their lines and the documents of those lines.
    f.operatorName = QStringLiteral("小周");
    const QList<PeriodRow> mine = salesPeriods(db, f);
    QCOMPARE(mine[19].xsje, dec("20"));
    QCOMPARE(mine[19].ysje, dec("20"));
    QCOMPARE(mine[1].xsje, Fixed4());
    QCOMPARE(mine[1].ysje, Fixed4());
    QCOMPARE(column(db, periodLines(f, QStringLiteral("2024-05-20")), "P_ID"), QStringList{"P3"});
    f.operatorName = QString();
    QStringList parts = column(db, periodLines(f, QStringLiteral("2024-05-12")), "P_ID");
    parts.sort();
    QCOMPARE(parts, (QStringList{"P1", "P3"}));
    QVERIFY(column(db, periodLines(f, QStringLiteral("2024-05-21")), "id").isEmpty());

    // Both reads are served by the kind-and-day indexes, in their order (no sort).
    for (const auto& [q, index] : {std::pair{periodSales(f), "ix_StockChange_kind_day_part"}, std::pair{periodMoney(f), "ix_PJ_CK_kind_day"}}) {
        QSqlQuery p = db::exec(db, QStringLiteral("explain query plan ") + q.sql, q.args);
        QString plan;
        while (p.next())
            plan += p.value(3).toString() + u'\n';
        QVERIFY2(plan.contains(QLatin1String(index)) && !plan.contains(QStringLiteral("TEMP B-TREE")), qPrintable(plan));
    }
    // The part page's lines too.
    SummaryFilter may;
    may.from = f.from;
    may.to = f.to;
    const reports::SearchQuery part = summaryGroups(may, SummaryPage::Part);
    QSqlQuery p = db::exec(db, QStringLiteral("explain query plan ") + part.sql, part.args);
    QString plan;
    while (p.next())
        plan += p.value(3).toString() + u'\n';
    QVERIFY2(plan.contains(QStringLiteral("ix_StockChange_kind_day_part")), qPrintable(plan));

    // One day, one row; a range without sales, rows of zeros.
    f.from = f.to = QDate(2024, 5, 2);
    QCOMPARE(salesPeriods(db, f).size(), 1);
    f.from = QDate(2023, 1, 1);
    f.to = QDate(2023, 1, 3);
    const QList<PeriodRow> quiet = salesPeriods(db, f);
    QCOMPARE(quiet.size(), 3);
    for (const PeriodRow& r : quiet)
        QVERIFY((r == PeriodRow{r.rq, {}, {}, {}, {}, {}, {}, {}, {}}));
    // A range typed from 2000-01-01: every day of it.
    f.from = QDate(2000, 1, 1);
    f.to = QDate(2024, 12, 31);
    const QList<PeriodRow> all = salesPeriods(db, f);
    QCOMPARE(all.size(), int(QDate(2000, 1, 1).daysTo(QDate(2024, 12, 31)) + 1));
    QCOMPARE(all.first().rq, QStringLiteral("2000-01-01"));
    // An open start ("所有") begins at the first document counted: CK0 of 30 April, the
    // operator's first on 20 May; without any, the end's day alone.
    f.openStart = true;
    QCOMPARE(salesPeriods(db, f).first().rq, QStringLiteral("2024-04-30"));
    QCOMPARE(salesPeriods(db, f).size(), int(QDate(2024, 4, 30).daysTo(QDate(2024, 12, 31)) + 1));
    f.operatorName = QStringLiteral("小周");
    QCOMPARE(salesPeriods(db, f).first().rq, QStringLiteral("2024-05-20"));
    f.operatorName = QString();
    f.to = QDate(2003, 1, 3);
    QCOMPARE(salesPeriods(db, f).size(), 1);
    QCOMPARE(salesPeriods(db, f).first().rq, QStringLiteral("2003-01-03"));
    f.openStart = false;
    // An end before the start is refused.
    f.from = QDate(2024, 5, 2);
    f.to = QDate(2024, 5, 1);
    QCOMPARE(periodProblem(f).value_or(QString()), QStringLiteral("开始日期不能大于截止日期！"));
    QVERIFY(salesPeriods(db, f).isEmpty());
}

void TestSalesAnalyses::monthlyReport()
{
    testing::OpenSet set;
    salesfixture::fill(set.db());
    PeriodFilter f;
    f.monthly = true;
    f.from = QDate(2024, 4, 30);
    f.to = QDate(2024, 6, 1);
    const QList<PeriodRow> rows = salesPeriods(set.db(), f);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].rq, QStringLiteral("2024-04"));
    QCOMPARE(rows[0].xsje, dec("50"));
    QCOMPARE(rows[1].xssl, dec("10"));
    QCOMPARE(rows[1].xsje, dec("197"));
    QCOMPARE(rows[1].xscb, dec("116"));
    QCOMPARE(rows[1].ysje, dec("254"));
    QCOMPARE(rows[1].qkje, dec("32"));
    QCOMPARE(rows[2].xsje, dec("50"));
    QStringList ids = column(set.db(), periodLines(f, QStringLiteral("2024-05")), "id");
    QCOMPARE(ids.size(), 8);
    // The 31st of one month to the 1st of the next: two months.
    f.from = QDate(2024, 3, 31);
    f.to = QDate(2024, 4, 1);
    QCOMPARE(periodKeys(f), (QStringList{"2024-03", "2024-04"}));
    QCOMPARE(salesPeriods(set.db(), f)[1].xsje, dec("50"));
    // Later in the same month than the end: refused.
    f.from = QDate(2024, 5, 20);
    f.to = QDate(2024, 5, 3);
    QVERIFY(periodProblem(f).has_value());
    QVERIFY(periodKeys(f).isEmpty());
}

void TestSalesAnalyses::monthlyByPart()
{
    testing::OpenSet set;
    salesfixture::fill(set.db());
    MonthlySalesFilter f;
    f.year = 2024;
    QList<purchasing::MonthlyRow> rows = monthlySales(set.db(), f);
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.spid < b.spid; });
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].spid, QStringLiteral("P1"));
    QCOMPARE(rows[0].sl[4], dec("5"));
    QCOMPARE(rows[0].je[4], dec("82"));
    QCOMPARE(rows[1].gg, QStringLiteral("4L"));
    QCOMPARE(rows[1].sl[3], dec("1"));
    QCOMPARE(rows[1].je[4], dec("100"));
    QCOMPARE(rows[1].zsl, dec("4"));
    QCOMPARE(rows[1].zje, dec("200"));
    // Filters: warehouse, customer name, part text, category.
    f.warehouse = QStringLiteral("一号库");
    QCOMPARE(monthlySales(set.db(), f).size(), 1);
    f.warehouse.clear();
    f.customer = QStringLiteral("李记汽修");
    QCOMPARE(monthlySales(set.db(), f).first().zje, dec("32"));
    f.customer.clear();
    f.text = QStringLiteral("dp");
    QCOMPARE(monthlySales(set.db(), f).first().spid, QStringLiteral("P3"));
    f.text.clear();
    f.categories = QStringList{"J"};
    QCOMPARE(monthlySales(set.db(), f).first().spid, QStringLiteral("P2"));
    // Another year: nothing.
    f.categories.clear();
    f.year = 2023;
    QVERIFY(monthlySales(set.db(), f).isEmpty());
}

QTEST_MAIN(TestSalesAnalyses)
#include "tst_sales_analyses.moc"
