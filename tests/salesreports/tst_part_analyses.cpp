// Unsold and slow-moving parts on purchases, sales, returns and repair orders posted by the
// services, with opening stock written as the opening-stock window writes it: the rows each
// rule lists, the turnover figures, and both windows.
#include "SalesBooks.h"
#include "core/LoginState.h"
#include "core/ledger/MovementTotals.h"
#include "platform/grid/DataGrid.h"
#include "salesreports/PartAnalyses.h"
#include "salesreports/PartAnalysesForms.h"
#include "support/FormTests.h"
#include "support/ReadAlongside.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <QHeaderView>
#include <QtTest>

using namespace salesbooks;
using salesreports::UnsoldRule;

namespace {

QDateTime at(int month, int day, int hour = 10) { return QDateTime(QDate(2024, month, day), QTime(hour, 0)); }

// U1 bought from G1 on 1 March, sold on 11 March (ten days later); U2 only opening stock; U3
// bought from G1 on 1 March and from G2 on 5 March, never sold; U4 bought on 1 March, used in a
// repair order on 2 March; U5 bought, its stock rows gone.
void fillUnsold(const QSqlDatabase& db)
{
    masters(db);
    db::exec(db, "insert into PartBasic(P_ID,P_Name,P_Unit,P_Type,P_BZ) values"
                 "('U1','刹车片','盒','标准','常用'),('U2','机油','桶','',''),('U3','灯泡','个','',''),"
                 "('U4','火花塞','个','',''),('U5','雨刮','副','','')");
    db::execScript(db, QStringLiteral(
        "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,KC_sl,W_Name,Date_Time) "
        "values('20240101080000',1,'期初建账','U2',10,5,10,5,'总库','2024-01-01 08:00:00');\n"
        "insert into Stock(W_Name,P_ID,Part_SL,Part_CB,Begin_SL) values('总库','U2',5,10,5)"));
    purchase(db, purchasing::DocKind::Receipt, at(3, 1), "G1",
             {{"U1", "5", "10"}, {"U3", "2", "3"}, {"U4", "4", "8"}, {"U5", "1", "9"}});
    purchase(db, purchasing::DocKind::Receipt, at(3, 5), "G2", {{"U3", "1", "3"}}, "一号库");
    repairOrder(db, at(3, 2), "K1", {{"U4", "1", "12"}});
    sale(db, sales::DocKind::Sale, at(3, 11), "K1", {{"U1", "1", "15"}});
    db::exec(db, "delete from Stock where P_ID='U5'");
    ledger::rebuildMovementTotals(db);
}

QStringList unsold(const QSqlDatabase& db, UnsoldRule rule, int days)
{
    QStringList out;
    for (const auto& r : salesreports::unsoldParts(db, rule, days))
        out << r.p_id + u'/' + r.dwname;
    out.sort();
    return out;
}

// Every field of every row, in the order given.
QStringList unsoldFields(const QSqlDatabase& db, UnsoldRule rule, int days)
{
    QStringList out;
    for (const auto& r : salesreports::unsoldParts(db, rule, days))
        out << QStringList{r.p_id, r.p_name, r.dw, r.gg, r.kcsl.toString(4), r.jhrq, r.xsrq, r.dwname, r.bz}.join(u'|');
    return out;
}

// S1: opening 10, bought 20 and 5 into 一号库, 5 sent back; sold 10, 2 returned, 1 in a repair
// order with labour. S2 sold without ever coming in. S3 bought 3 and sent all back, sold 1. S4
// only a stock row. S5 nothing. S6 bought 10, sold 1, 3 returned. S7 bought 3, sold 1.
void fillSlow(const QSqlDatabase& db)
{
    masters(db);
    db::exec(db, "insert into PartBasic(P_ID,P_Name,P_NameShort,P_Unit) values('S1','刹车片','scp','盒'),('S2','机油','jy','桶'),"
                 "('S3','灯泡','dp','个'),('S4','雨刮','yg','副'),('S5','喇叭','lb','个'),('S6','滤芯','lx','个'),"
                 "('S7','火花塞','hhs','个')");
    db::execScript(db, QStringLiteral(
        "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,KC_sl,W_Name,Date_Time) "
        "values('20240101080000',1,'期初建账','S1',10,10,10,10,'总库','2024-01-01 08:00:00');\n"
        "insert into Stock(W_Name,P_ID,Part_SL,Part_CB,Begin_SL) values('总库','S1',10,10,10),('总库','S4',5,3,5)"));
    purchase(db, purchasing::DocKind::Receipt, at(2, 1), "G1", {{"S1", "20", "10"}, {"S3", "3", "4"}, {"S6", "10", "5"},
                                                                  {"S7", "3", "5"}});
    purchase(db, purchasing::DocKind::Receipt, at(2, 2), "G1", {{"S1", "5", "10"}}, "一号库");
    purchase(db, purchasing::DocKind::Return, at(2, 3), "G1", {{"S1", "5", "10"}, {"S3", "3", "4"}});
    sale(db, sales::DocKind::Sale, at(2, 4), "K1", {{"S1", "10", "15"}, {"S2", "3", "9"}, {"S3", "1", "6"}, {"S6", "1", "8"},
                                                     {"S7", "1", "8"}});
    sale(db, sales::DocKind::Return, at(2, 5), "K1", {{"S1", "2", "15"}, {"S6", "3", "8"}});
    repairOrder(db, at(2, 6), "K2", {{"S1", "1", "20"}}, "40");
    ledger::rebuildMovementTotals(db); // the opening row written by hand
}

QStringList slow(const QSqlDatabase& db, const QString& warehouse, const QString& text)
{
    QStringList out;
    for (const auto& r : salesreports::slowMovingParts(db, warehouse, text))
        out << QStringList{r.p_id, r.jhsl.toString(3), r.xssl.toString(3), r.kcsl.toString(3), r.bl.toString(2)}.join(u' ');
    out.sort();
    return out;
}

// Every field of every row, in the order given: read in place, and read as the window reads it
// (its statements alongside each other), which must give the same.
QStringList slowRows(const QSqlDatabase& db, const QString& warehouse, const QString& text)
{
    QStringList out;
    for (const auto& r : salesreports::slowMovingParts(db, warehouse, text))
        out << QStringList{r.p_id, r.p_name, r.P_Unit, r.jhsl.toString(4), r.xssl.toString(4), r.kcsl.toString(4), r.bl.toString(4)}
                   .join(u'|');
    return out;
}

void slowSameAlongside(const QSqlDatabase& db, const QString& warehouse, const QString& text)
{
    QCOMPARE(testing::readOnReader<QStringList>(db, [&](const QSqlDatabase& reader) { return slowRows(reader, warehouse, text); }),
             slowRows(db, warehouse, text));
}

} // namespace

class TestPartAnalyses : public QObject {
    Q_OBJECT
private slots:
    void init() { testing::asAdmin(); }
    void unsoldRules_data();
    void unsoldRules();
    void unsoldRowFields();
    void unsoldCatalogue();
    void unsoldNewestPerSupplier();
    void unsoldStockOfEachPart();
    void slowMoving_data();
    void slowMoving();
    void slowPartsInCatalogueOrder();
    void unsoldWindow();
    void slowWindow();
};

void TestPartAnalyses::unsoldRules_data()
{
    QTest::addColumn<int>("rule");
    QTest::addColumn<int>("days");
    QTest::addColumn<QStringList>("expected");
    const int within = int(UnsoldRule::NotSoldWithinDays), never = int(UnsoldRule::NeverSold);
    // Opening stock is no purchase (U2); a part without a stock row is left out (U5); a repair
    // sale counts as a sale only under the first rule (U4).
    QTest::newRow("sold 10 days after, N = 7") << within << 7
                                               << QStringList{"U1/甲配件厂", "U3/乙配件厂", "U3/甲配件厂"};
    QTest::newRow("sold on the 10th day, N = 10") << within << 10 << QStringList{"U3/乙配件厂", "U3/甲配件厂"};
    QTest::newRow("N = 15") << within << 15 << QStringList{"U3/乙配件厂", "U3/甲配件厂"};
    QTest::newRow("never sold") << never << 0 << QStringList{"U3/乙配件厂", "U3/甲配件厂", "U4/甲配件厂"};
}

void TestPartAnalyses::unsoldRules()
{
    QFETCH(int, rule);
    QFETCH(int, days);
    QFETCH(QStringList, expected);
    testing::OpenSet set;
    fillUnsold(set.db());
    QCOMPARE(unsold(set.db(), UnsoldRule(rule), days), expected);
    // Read as the window reads, its statements alongside each other on readers of their own.
    const QStringList inPlace = unsoldFields(set.db(), UnsoldRule(rule), days);
    QCOMPARE(testing::readOnReader<QStringList>(set.db(), [&](const QSqlDatabase& reader) {
                 return unsoldFields(reader, UnsoldRule(rule), days);
             }),
             inPlace);
}

void TestPartAnalyses::unsoldRowFields()
{
    testing::OpenSet set;
    fillUnsold(set.db());
    const auto rows = salesreports::unsoldParts(set.db(), UnsoldRule::NotSoldWithinDays, 7);
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows[0].p_id, QStringLiteral("U1"));
    QCOMPARE(rows[0].p_name, QStringLiteral("刹车片"));
    QCOMPARE(rows[0].dw, QStringLiteral("盒"));
    QCOMPARE(rows[0].gg, QStringLiteral("标准"));
    QCOMPARE(rows[0].bz, QStringLiteral("常用"));
    QCOMPARE(rows[0].kcsl.toString(3), QStringLiteral("4.000"));
    QCOMPARE(rows[0].jhrq, QStringLiteral("2024-03-01 10:00:00"));
    QCOMPARE(rows[0].xsrq, QStringLiteral("2024-03-11 10:00:00"));
    // Each supplier's own newest purchase; the part's whole stock on each row.
    QHash<QString, QString> bought;
    for (int i = 1; i < 3; ++i) {
        bought.insert(rows[i].dwname, rows[i].jhrq);
        QCOMPARE(rows[i].kcsl.toString(3), QStringLiteral("3.000"));
        QCOMPARE(rows[i].xsrq, QString());
    }
    QCOMPARE(bought.value("甲配件厂"), QStringLiteral("2024-03-01 10:00:00"));
    QCOMPARE(bought.value("乙配件厂"), QStringLiteral("2024-03-05 10:00:00"));
}

// The parts' texts come from the catalogue read apart from the stock: a part gone from the
// catalogue is no row, a stock row under a lower-case code counts for its part.
void TestPartAnalyses::unsoldCatalogue()
{
    testing::OpenSet set;
    fillUnsold(set.db());
    db::exec(set.db(), "delete from PartBasic where P_ID='U3'");
    db::exec(set.db(), "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('一号库','u1',2,10)");
    const auto rows = salesreports::unsoldParts(set.db(), UnsoldRule::NotSoldWithinDays, 7);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].p_name, QStringLiteral("刹车片"));
    QCOMPARE(rows[0].bz, QStringLiteral("常用"));
    QCOMPARE(rows[0].kcsl.toString(3), QStringLiteral("6.000"));
    QCOMPARE(unsold(set.db(), UnsoldRule::NeverSold, 0), QStringList{"U4/甲配件厂"});
}

// Per part and supplier (names equal ignoring case) the newest purchase makes the row, with the
// code and the supplier's name as that purchase wrote them (of two at one moment, the first
// written); suppliers in name order ignoring case, a purchase without a supplier first; stamps as
// stored, whatever their form.
void TestPartAnalyses::unsoldNewestPerSupplier()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    db::exec(db, "insert into PartBasic(P_ID,P_Name,P_Unit) values('V1','刹车片','盒'),('V2','机油','桶'),('V3','灯泡','个')");
    db::exec(db, "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('总库','V1',4,10),('总库','V2',1,10),('总库','V3',1,10)");
    db::exec(db, "insert into StockChange(id,Zt,P_ID,Sl,W_Name,Date_Time,DW_Name) values"
                 "('1',2,'V1',1,'总库','2024-01-05 09:00:00','b厂'),('2',2,'V1',1,'总库','2024-01-10 09:00:00','a厂'),"
                 "('3',2,'v1',1,'总库','2024-02-01 09:00:00','B厂'),('4',2,'V1',1,'总库','2024-01-20 09:00:00','A厂'),"
                 "('5',2,'V1',1,'总库','2024-01-20 09:00:00','a厂'),('6',2,'V2',1,'总库','2024-03-02 09:00:00','甲'),"
                 "('7',2,'V2',1,'总库','2024-03-01 09:00:00',null),"
                 "('8',4,'V1',1,'总库','2024-01-10 09:00:00','K1'),('9',4,'V2',1,'总库','2024-03-02 09:00:00','K1'),"
                 "('10',2,'V3',1,'总库','2024-04-01','甲'),('11',4,'V3',1,'总库','2024-04-02 8:00','K1')");
    QStringList rows;
    for (const auto& r : salesreports::unsoldParts(db, UnsoldRule::NotSoldWithinDays, 0))
        rows << QStringList{r.p_id, r.dwname, r.jhrq, r.xsrq}.join(u'|');
    // V2's purchase from 甲 was sold at that moment; V3's stamps show as they were written.
    QCOMPARE(rows, QStringList({QStringLiteral("V1|A厂|2024-01-20 09:00:00|2024-01-10 09:00:00"),
                                QStringLiteral("v1|B厂|2024-02-01 09:00:00|2024-01-10 09:00:00"),
                                QStringLiteral("V2||2024-03-01 09:00:00|2024-03-02 09:00:00"),
                                QStringLiteral("V3|甲|2024-04-01|2024-04-02 8:00")}));
}

// Each part's stock is its own rows' sum over every warehouse, whatever stock rows without a code
// or with an empty code come before it.
void TestPartAnalyses::unsoldStockOfEachPart()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    db::exec(db, "insert into PartBasic(P_ID,P_Name,P_Unit) values('W1','刹车片','盒'),('W2','机油','桶')");
    db::exec(db, "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('总库',null,7,1),('一号库',null,8,1),('总库','',2,1),"
                 "('总库','W1',2.5,10),('一号库','w1',1.25,10),('总库','W2',0.1,10),('一号库','W2',0.2,10)");
    db::exec(db, "insert into StockChange(id,Zt,P_ID,Sl,W_Name,Date_Time,DW_Name) values"
                 "('1',2,'W1',1,'总库','2024-01-05 09:00:00','甲'),('2',2,'W2',1,'总库','2024-01-06 09:00:00','甲')");
    QStringList rows;
    for (const auto& r : salesreports::unsoldParts(db, UnsoldRule::NeverSold, 0))
        rows << r.p_id + u' ' + r.kcsl.toString(4);
    QCOMPARE(rows, QStringList({QStringLiteral("W1 3.7500"), QStringLiteral("W2 0.3000")}));
}

void TestPartAnalyses::slowMoving_data()
{
    QTest::addColumn<QString>("warehouse");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected"); // p_id jhsl xssl kcsl ratio
    QTest::newRow("every warehouse") << QString() << QString()
                                     << QStringList{"S1 30.000 9.000 21.000 30.00", "S2 0.000 3.000 -3.000 0.00",
                                                    "S3 0.000 1.000 -1.000 0.00", "S4 0.000 0.000 5.000 0.00",
                                                    "S6 10.000 -2.000 12.000 -20.00", "S7 3.000 1.000 2.000 33.33"};
    QTest::newRow("one warehouse") << QStringLiteral("一号库") << QString() << QStringList{"S1 5.000 0.000 5.000 0.00"};
    QTest::newRow("short name") << QString() << QStringLiteral("SCP") << QStringList{"S1 30.000 9.000 21.000 30.00"};
    QTest::newRow("wildcard taken literally") << QString() << QStringLiteral("%") << QStringList();
}

void TestPartAnalyses::slowMoving()
{
    QFETCH(QString, warehouse);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    testing::OpenSet set;
    fillSlow(set.db());
    QCOMPARE(slow(set.db(), warehouse, text), expected);
    slowSameAlongside(set.db(), warehouse, text);
}

// The catalogue's order, not the codes': each part finds its totals and stock whatever the case of
// the code they were written under; a part with neither is left out, and a stock row without a
// code belongs to no part (not even one whose code is empty); the part of the empty code keeps its
// place when it has totals.
void TestPartAnalyses::slowPartsInCatalogueOrder()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    db::exec(db, "insert into PartBasic(P_ID,P_Name,P_Unit) values('b2','雨刮','副'),('A1','刹车片','盒'),('c3','喇叭','个'),('a10','灯泡','个'),"
                 "('','空码','个')");
    db::exec(db, "insert into StockMonth(Ym,W_Name,P_ID,Zt,n,sl) values('2024-02','总库','B2',2,1,8),('2024-03','总库','b2',4,1,2),"
                 "('2024-02','总库','a1',1,1,10)");
    db::exec(db, "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('总库','B2',5,1),('一号库','A10',3,1),('总库',null,7,1)");
    QStringList rows;
    for (const auto& r : salesreports::slowMovingParts(db, {}, {}))
        rows << QStringList{r.p_id, r.p_name, r.jhsl.toString(0), r.xssl.toString(0), r.kcsl.toString(0), r.bl.toString(2)}.join(u' ');
    QCOMPARE(rows, QStringList({QStringLiteral("b2 雨刮 8 2 5 25.00"), QStringLiteral("A1 刹车片 10 0 0 0.00"),
                                QStringLiteral("a10 灯泡 0 0 3 0.00")}));
    db::exec(db, "insert into StockMonth(Ym,W_Name,P_ID,Zt,n,sl) values('2024-02','总库','',2,1,4)");
    db::exec(db, "insert into PartBasic(P_ID,P_Name,P_Unit) values('d4','喇叭','个')");
    db::exec(db, "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('总库','D4',1,1)");
    rows.clear();
    for (const auto& r : salesreports::slowMovingParts(db, {}, {}))
        rows << QStringList{r.p_id, r.p_name, r.jhsl.toString(0), r.xssl.toString(0), r.kcsl.toString(0), r.bl.toString(2)}.join(u' ');
    QCOMPARE(rows, QStringList({QStringLiteral("b2 雨刮 8 2 5 25.00"), QStringLiteral("A1 刹车片 10 0 0 0.00"),
                                QStringLiteral("a10 灯泡 0 0 3 0.00"), QStringLiteral(" 空码 4 0 0 0.00"),
                                QStringLiteral("d4 喇叭 0 0 1 0.00")}));
    slowSameAlongside(db, {}, {});
}

void TestPartAnalyses::unsoldWindow()
{
    testing::OpenSet set;
    fillUnsold(set.db());
    TF_spxsfx u;
    u.show();
    QVERIFY(QTest::qWaitForWindowExposed(&u));
    QCOMPARE(u.objectName(), QStringLiteral("F_spxsfx"));
    QCOMPARE(u.DBGridEh1->rowCount(), 0);
    // Printing an empty list shows nothing (a preview would be a modal window).
    bool previewed = false;
    {
        testing::ModalWatch watch([&](QWidget* m) {
            previewed = true;
            m->close();
        });
        QTest::keyClick(&u, Qt::Key_F3);
    }
    QVERIFY(!previewed);
    u.Edit1->setText(QStringLiteral("7"));
    QTest::keyClick(u.Edit1, Qt::Key_Return);
    QCOMPARE(u.DBGridEh1->rowCount(), 3);
    QCOMPARE(u.DBGridEh1->footerText("p_name"), QStringLiteral("3"));
    QCOMPARE(u.DBGridEh1->footerText("kcsl"), QStringLiteral("10.000"));
    u.RadioButton2->setChecked(true);
    u.BitBtn1->click();
    QCOMPARE(u.DBGridEh1->rowCount(), 3);
    QCOMPARE(u.DBGridEh1->value(2, "p_id").toString(), QStringLiteral("U4"));
    // The last purchase and sale stamps show whole.
    const QTableView* v = u.DBGridEh1->view();
    int stamps = 0;
    for (int c = 0; c < v->model()->columnCount(); ++c)
        for (int r = 0; r < v->model()->rowCount(); ++r) {
            const QString text = v->model()->index(r, c).data().toString();
            if (QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid()) {
                ++stamps;
                QVERIFY2(v->fontMetrics().horizontalAdvance(text) + 8 <= v->horizontalHeader()->sectionSize(c), qPrintable(text));
            }
        }
    QVERIFY(stamps > 0);
}

void TestPartAnalyses::slowWindow()
{
    testing::OpenSet set;
    fillSlow(set.db());
    loginState().UserWarehouses = {QStringLiteral("总库"), QStringLiteral("一号库")};
    TF_s_zxsptj s;
    s.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s));
    QCOMPARE(s.objectName(), QStringLiteral("F_s_zxsptj"));
    QCOMPARE(s.DBGridEh1->rowCount(), 0); // opening runs nothing
    QCOMPARE(s.ComboBox1->itemText(0), QStringLiteral("所有仓库"));
    s.Edit1->setText(QStringLiteral("S"));
    QTest::keyClick(s.Edit1, Qt::Key_Return);
    QCOMPARE(s.DBGridEh1->rowCount(), 6);
    QCOMPARE(s.DBGridEh1->footerText("jhsl"), QStringLiteral("43.000"));
    QCOMPARE(s.DBGridEh1->footerText("p_name"), QString());
    // The ratio reads "33.33%" and sorts as a number: -20 first, 33.33 last.
    const int bl = s.DBGridEh1->columnIndex("bl");
    s.DBGridEh1->titleClick(bl);
    if (s.DBGridEh1->value(0, "p_id").toString() != QStringLiteral("S6"))
        s.DBGridEh1->titleClick(bl);
    auto shown = [&](int row) { return s.DBGridEh1->displayText(row, bl); };
    QCOMPARE(s.DBGridEh1->value(0, "p_id").toString(), QStringLiteral("S6"));
    QCOMPARE(shown(0), QStringLiteral("-20.00%"));
    QCOMPARE(s.DBGridEh1->value(5, "p_id").toString(), QStringLiteral("S7"));
    QCOMPARE(shown(5), QStringLiteral("33.33%"));
    // A warehouse chosen runs the query.
    s.ComboBox1->setCurrentIndex(2);
    emit s.ComboBox1->activated(2);
    QCOMPARE(s.DBGridEh1->rowCount(), 1);
}

QTEST_MAIN(TestPartAnalyses)
#include "tst_part_analyses.moc"
