// What the estimate, dispatch and parts-issue windows read on a real account set: the estimate
// list (one row per estimate, its totals and filters), its all-or-nothing deletions, what a plate
// or a reopened sheet brings back, entry by code, and the print data of the forms.
#include "platform/Db.h"
#include "repair/intake/JobLines.h"
#include "repair/intake/RepairSheetData.h"
#include "support/TestSupport.h"

#include <QtTest>

using namespace repairintake;
using money::Fixed4;

namespace {

// One fixed day serves as both filter bounds and as the date of the printed forms, so expected
// strings such as "2026-12-15 08:05:00" don't depend on the clock.
const QDate kDay(2026, 12, 15);

// Expected amounts are parsed from decimal text into Fixed4, so they are compared as decimals and
// not as rounded doubles.
Fixed4 num(const char* text) { return Fixed4::fromString(QString::fromUtf8(text)); }

// Runs several statements without bound values. The split takes every semicolon, even one inside a
// quoted literal or a trigger body, so such a statement has to go to db::exec directly, as the
// trigger in deletionsAllOrNothing does.
void run(const QSqlDatabase& db, const QString& sql)
{
    for (const QString& statement : sql.split(u';', Qt::SkipEmptyParts))
        if (!statement.trimmed().isEmpty())
            db::exec(db, statement);
}

// One estimate of `lines` rows with the header repeated.
void addEstimate(const QSqlDatabase& db, const QString& id, const QString& when, const QString& customer, const QString& plate,
                 const QString& handler, int lines = 1, int state = 0)
{
    // The rows share the id, the header and the three amounts; only P_ID and wx_zt change. i % 2
    // alternates part (0) and labour (1) rows, so five lines give 0,1,0,1,0.
    for (int i = 0; i < lines; ++i)
        db::exec(db,
                 QStringLiteral("insert into Quotations(id,Date_Time,C_ID,C_Name,CarNO,Personnel_Name,PJ_je,WX_je,Other_je,P_ID,"
                                "wx_zt,XS_ZT) values(:v0,:v1,:v2,:v3,:v4,:v5,120.5,60,5,:v6,:v7,:v8)"),
                 {id, when, customer, customer + QStringLiteral("名"), plate, handler, QStringLiteral("P%1").arg(i), i % 2, state});
}

// Returns the ids in the order the query delivers them, so comparing the list checks the sorting
// as well as the filter. It reads column 0, so the query has to keep the id first.
QStringList listed(const QSqlDatabase& db, const EstimateFilter& f)
{
    const masterdata::SearchQuery q = estimateListQuery(f);
    QSqlQuery rows = db::exec(db, q.sql, q.args);
    QStringList ids;
    while (rows.next())
        ids << rows.value(0).toString();
    return ids;
}

int count(const QSqlDatabase& db, const QString& sql) { return db::scalar(db, sql).toInt(); }

} // namespace

// The slots that use the database each open their own OpenSet and insert their own rows, so none
// depends on what another left behind. formPrints needs no account set, as it builds its documents
// in memory.
class TestRepairSheetData : public QObject {
    Q_OBJECT
private slots:
    void estimateListedOnceWithTotals();
    // Qt Test pairs this with estimateFilters through the _data suffix and runs that slot once for
    // each row added here; renaming one without the other breaks the pairing.
    void estimateFilters_data();
    void estimateFilters();
    void deletionsAllOrNothing();
    void plateAndSheetLines();
    void entryByCode();
    void formPrints();
};

void TestRepairSheetData::estimateListedOnceWithTotals()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    addEstimate(db, QStringLiteral("GJ1"), QStringLiteral("2026-12-15 10:00:00"), QStringLiteral("K1"), QStringLiteral("AB1234"),
                QStringLiteral("李四"), 5);
    const masterdata::SearchQuery q = estimateListQuery({kDay, kDay, {}, {}});
    QSqlQuery rows = db::exec(db, q.sql, q.args);
    QVERIFY(rows.next());
    QCOMPARE(rows.value(QStringLiteral("id")).toString(), QStringLiteral("GJ1"));
    // The amounts are repeated on all five rows, so adding them up over the rows would give 927.5
    // instead of 185.5.
    QCOMPARE(Fixed4::fromVariant(rows.value(QStringLiteral("zje"))), num("185.5")); // 120.5 + 60 + 5
    QVERIFY(!rows.next());
}

void TestRepairSheetData::estimateFilters_data()
{
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QStringList>("expected");
    // E4 is stamped 00:00:00 on the following day, one second after E3, and must stay out: the
    // upper bound covers the whole last day and nothing beyond it.
    QTest::newRow("the day, 23:59 included, newest first") << "" << "" << QStringList{"E3", "E2", "E1"};
    // E1 and E4 both carry the plate XA1999, which holds A1 in the middle; the date bounds leave
    // only E1.
    QTest::newRow("plate contains A1") << "A1" << "" << QStringList{"E1"};
    // The lower-case entry has to find the stored K2, so the match ignores case.
    QTest::newRow("code contains K2") << "k2" << "" << QStringList{"E2"};
    QTest::newRow("handler") << "" << "王五" << QStringList{"E3"};
    // Used unescaped in a LIKE pattern, the percent sign would match every estimate of the day
    // instead of none.
    QTest::newRow("percent taken literally") << "%" << "" << QStringList{};
}

void TestRepairSheetData::estimateFilters()
{
    QFETCH(QString, customer);
    QFETCH(QString, handler);
    QFETCH(QStringList, expected);
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    addEstimate(db, QStringLiteral("E1"), QStringLiteral("2026-12-15 08:00:00"), QStringLiteral("K1"), QStringLiteral("XA1999"),
                QStringLiteral("李四"));
    addEstimate(db, QStringLiteral("E2"), QStringLiteral("2026-12-15 12:00:00"), QStringLiteral("K2"), QStringLiteral("B2"),
                QStringLiteral("李四"));
    addEstimate(db, QStringLiteral("E3"), QStringLiteral("2026-12-15 23:59:59"), QStringLiteral("K3"), QStringLiteral("C3"),
                QStringLiteral("王五"));
    addEstimate(db, QStringLiteral("E4"), QStringLiteral("2026-12-16 00:00:00"), QStringLiteral("K1"), QStringLiteral("XA1999"),
                QStringLiteral("王五"));
    QCOMPARE(listed(db, {kDay, kDay, customer, handler}), expected);
}

void TestRepairSheetData::deletionsAllOrNothing()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    for (const char* id : {"E1", "E2", "E3", "E4"})
        addEstimate(db, QString::fromLatin1(id), QStringLiteral("2026-12-15 08:00:00"), QStringLiteral("K1"), QStringLiteral("A1"),
                    QStringLiteral("李四"), 2);
    // A failure on the third estimate's rows: none of the three goes.
    db::exec(db, QStringLiteral("create temp trigger fail before delete on main.Quotations when old.id='E3' "
                                "begin select raise(abort,'injected'); end"));
    QVERIFY_THROWS_EXCEPTION(db::DbError, deleteEstimates(db, {QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3")}));
    // Four estimates of two rows each make 8, so whatever was removed before the trigger aborted
    // has been rolled back.
    QCOMPARE(count(db, QStringLiteral("select count(*) from Quotations")), 8);
    // The trigger has to go first, because the next call really deletes E3.
    run(db, QStringLiteral("drop trigger temp.fail"));
    // The result counts rows, not estimates: three estimates of two rows give 6.
    QCOMPARE(deleteEstimates(db, {QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3")}), 6);
    QCOMPARE(count(db, QStringLiteral("select count(distinct id) from Quotations where id='E4'")), 1);
    QCOMPARE(deleteAllEstimates(db), 2);
    QCOMPARE(handOverRefusal(3), QStringLiteral("该估价单已经结过账了，不能再生成维修单！"));
    // An empty text means the hand-over is allowed; of the states tried here only 3 is refused.
    QVERIFY(handOverRefusal(1).isEmpty() && handOverRefusal(2).isEmpty());
}

void TestRepairSheetData::plateAndSheetLines()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    // The same column has two meanings here. In Quotations WX_ZT tells labour (1) from parts (0),
    // while in Pgd and Lld a 1 marks a settled row. PG0 and the last LL1 row are settled on
    // purpose, so that the lookups below have something to leave out.
    run(db, QStringLiteral(
                "insert into CustomerBasic(C_ID,C_Name,C_Money,PJ_zk,WX_zk) values('K1','张三',-200,0.9,0.8);"
                "insert into C_CarBasic(C_CarNO,C_ID,CarType) values('AB1234','K1','轿车'),('CD1','K1','货车');"
                "insert into PartBasic(P_ID,P_Name,P_Unit) values('P1','刹车片','套');"
                "insert into Pgd(id,CarNO,C_ID,WX_ZT,P_ID,P_Name,dj,sl,dzl,Personnel_Name_wx,P_bz,yl,lcs) values"
                "('PG1','AB1234','K1',0,'R1','换油',40,1.5,0.9,'王五','快',null,10),('PG0','AB1234','K1',1,'R9','旧',1,1,1,'',null,null,0);"
                "insert into Quotations(id,CarNO,WX_ZT,P_ID,P_Name,dj,sl,dzl,P_bz,P_Unit) values"
                "('E1','AB1234',1,'R1','换油',40,1.5,0.9,'b',''),('E1','AB1234',0,'P1','刹车片',10,2,1,'',''),"
                "('E1','AB1234',0,'P2','滤芯',5,1,1,'','个');"
                "insert into Lld(id,Zt,Car_NO,P_ID,dj,sl,dzl,wx_zt) values('LL1',11,'AB1234','P1',10,2,1,0),"
                "('LL1',11,'AB1234','GONE',3,1,1,0),('LL1',11,'AB1234','P1',10,9,1,1);"));
    const auto c = repairCustomer(db, QStringLiteral(" K1 "));
    QVERIFY(c);
    // The labour rate comes from WX_zk (0.8); the 0.9 beside it in PJ_zk would show up here if the
    // two were swapped.
    QCOMPARE(c->labourRate, num("0.8"));
    QCOMPARE(balanceView(c->balance).caption, QStringLiteral("客户预付："));
    // The stored balance is -200: a negative balance is shown as a prepayment, with the sign
    // carried by the caption and not by the figure.
    QCOMPARE(balanceView(c->balance).text, QStringLiteral("200.00"));
    QCOMPARE(customerPlates(db, QStringLiteral("K1")), (QStringList{QStringLiteral("AB1234"), QStringLiteral("CD1")}));
    // The estimate list's customer box: repair customers, stopped ones too, in code order.
    run(db, QStringLiteral("insert into CustomerBasic(C_ID,C_Name,C_ZT,C_Stop) values"
                           "('K3','丙','维修客户',1),('K2','乙','维修客户',0),('K4','丁','销售客户',0)"));
    QCOMPARE(repairCustomerNames(db), (QStringList{QStringLiteral("乙"), QStringLiteral("丙")}));

    // Open rows only; the estimate's labour without mechanics, its parts in order.
    const auto open = openDispatchByPlateEnd(db, QStringLiteral("1234"));
    QVERIFY(open);
    QCOMPARE(open->id, QStringLiteral("PG1"));
    QCOMPARE(open->mileage, 10);
    QCOMPARE(plateLabour(db, QStringLiteral("AB1234")).size(), 1);
    QCOMPARE(plateLabour(db, QStringLiteral("AB1234")).first().mechanic, QStringLiteral("王五"));
    // As a LIKE wildcard the underscore would stand for the 1 and find AB1234, so the typed text
    // has to be matched literally.
    QVERIFY(!openDispatchByPlateEnd(db, QStringLiteral("_234")));
    const QList<DispatchLine> labour = estimateLabour(db, QStringLiteral("E1"));
    QCOMPARE(labour.size(), 1);
    QVERIFY(labour.first().mechanic.isEmpty());
    // 40 × 1.5 × 0.9 = 54.
    QCOMPARE(lineAmount(labour.first().dj, labour.first().sl, labour.first().dzl).toString(2), QStringLiteral("54.00"));
    const QList<IssueLine> parts = estimateParts(db, QStringLiteral("E1"));
    QCOMPARE(parts.size(), 2);
    QCOMPARE(parts.at(1).unit, QStringLiteral("个"));

    // A part that left the catalogue is loaded, not dropped; settled rows stay out.
    const QList<IssueLine> issued = issueLines(db, QStringLiteral("LL1"), QStringLiteral("AB1234"));
    QCOMPARE(issued.size(), 2);
    QCOMPARE(issued.at(1).p_id, QStringLiteral("GONE"));
    // GONE has no PartBasic row to take a name from, so the name stays empty while the line is
    // kept.
    QVERIFY(issued.at(1).p_name.isEmpty());
}

void TestRepairSheetData::entryByCode()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    run(db, QStringLiteral("insert into RepairBasic(R_ID,R_Name,Man_Haur,R_Expense) values('R1','换油',1.5,40);"
                           "insert into PartBasic(P_ID,P_Name,P_Unit,P_RetailPrice,P_StopUse) values('P1','刹车片','套',80,1);"));
    const auto l = labourByCode(db, QStringLiteral("  r1 "), num("0.9"));
    QVERIFY(l);
    QCOMPARE(l->p_id, QStringLiteral("R1"));
    // 1.5 hours × 40 × the rate 0.9 passed in = 54; the code was found although typed in lower
    // case with blanks around it.
    QCOMPARE(l->ze, num("54"));
    QVERIFY(!labourByCode(db, QStringLiteral("R2"), num("1")));
    // A stopped part is found by its code: one piece at the retail price and the rate.
    const auto p = partByCode(db, QStringLiteral(" P1 "), num("0.95"));
    QVERIFY(p);
    QCOMPARE(p->sl, num("1"));
    QCOMPARE(p->dj, num("80"));
    QCOMPARE(p->dzl, num("0.95"));
    // A code of blanks only gives no part, just as an unknown one does.
    QVERIFY(!partByCode(db, QStringLiteral(" "), num("1")));
}

void TestRepairSheetData::formPrints()
{
    EstimateShown e;
    e.doc.date = kDay;
    e.doc.customerName = QStringLiteral("张三");
    e.doc.plate = QStringLiteral("AB1234");
    e.doc.mileage = 1200;
    e.doc.arrival = QDateTime(kDay, QTime(8, 5));
    e.number = QStringLiteral("GJ2026121501-0001");
    e.otherText = QStringLiteral("5.00");
    e.totalText = QStringLiteral("1234.56");
    // An empty form prints the header with empty lines.
    docprint::PrintData d = estimateFormPrint(e);
    QCOMPARE(d.kind, QStringLiteral("gjd"));
    // The line models exist with no rows, unlike the null model a dispatch or issue print leaves
    // for the kind of line it doesn't have.
    QCOMPARE(d.lines1->rowCount(), 0);
    QCOMPARE(d.lines2->rowCount(), 0);
    // The words are made from the total shown on the form, 1234.56; there are no lines here it
    // could be added up from.
    QCOMPARE(d.variables.value(QStringLiteral("费用大写")), QStringLiteral("壹仟贰佰叁拾肆元伍角陆分"));
    QCOMPARE(d.variables.value(QStringLiteral("进厂时间")), QStringLiteral("2026-12-15 08:05:00"));
    QCOMPARE(d.variables.value(QStringLiteral("进厂里程")), QStringLiteral("1200"));

    DispatchDoc pg;
    pg.date = kDay;
    pg.completion = QDateTime(kDay, QTime(17, 0));
    pg.lines.append({QStringLiteral("R1"), QStringLiteral("换油"), num("40"), num("1.5"), num("0.9"), QStringLiteral("王五"), {}});
    d = dispatchPrint(pg, QStringLiteral("PG1"), QStringLiteral("张三"));
    QCOMPARE(d.kind, QStringLiteral("pgd"));
    // A dispatch holds labour only, which goes into lines2; an issue holds parts only, in lines1.
    // The other pointer is null, so it must be tested before use.
    QVERIFY(!d.lines1);
    QCOMPARE(d.lines2->value(0, d.lines2->fieldIndex(QStringLiteral("ze"))).toDouble(), 54.0);
    // The 17:00 is dropped: the completion prints as a date, while the arrival above prints down
    // to the seconds.
    QCOMPARE(d.variables.value(QStringLiteral("预计完工")), QStringLiteral("2026-12-15"));

    IssueDoc ll;
    ll.date = kDay;
    ll.warehouse = QStringLiteral("总仓");
    ll.lines.append({QStringLiteral("P1"), QStringLiteral("刹车片"), num("10"), num("3"), num("0.5"), {}, QStringLiteral("套"), false});
    d = issuePrint(ll, QStringLiteral("LL1"), QStringLiteral("张三"), {}, {});
    QCOMPARE(d.kind, QStringLiteral("lld"));
    QVERIFY(!d.lines2);
    // 10 × 3 × 0.5 = 15, the rate included.
    QCOMPARE(d.lines1->value(0, d.lines1->fieldIndex(QStringLiteral("zje"))).toDouble(), 15.0);
    QCOMPARE(d.variables.value(QStringLiteral("出货仓库")), QStringLiteral("总仓"));
}

// The Q_OBJECT class is defined in this source file, so its moc output has to be included after
// it; without that the build fails at linking.
QTEST_MAIN(TestRepairSheetData)
#include "tst_repair_sheet_data.moc"
