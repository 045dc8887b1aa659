// The sales ranking on sales, returns, a repair order and purchases posted by the services: the
// three pages' figures with the margin, the filters, and the window with its drill-down into the
// sales and returns query.
#include "SalesBooks.h"
#include "core/DataModule.h"
#include "core/Functions.h"
#include "core/LoginState.h"
#include "docservices/reports/CounterpartLookup.h"
#include "docservices/reports/ReportGrids.h"
#include "platform/grid/DataGrid.h"
#include "platform/reportkit/DateRangeBar.h"
#include "salesreports/SalesQueryForm.h"
#include "salesreports/SalesRanking.h"
#include "salesreports/SalesRankingForm.h"
#include "salesreports/SalesReportsRegistration.h"
#include "support/FormTests.h"
#include "support/ReadAlongside.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using namespace salesbooks;
using salesreports::RankingFilter;
using salesreports::RankKind;

namespace {

QDateTime at(int month, int day, int hour = 10) { return QDateTime(QDate(2024, month, day), QTime(hour, 0)); }

// Bought in April from G1: P1 10 at 10, P2 10 at 30, P3 10 at 2, P4 10 at 12. May: CK1 (K1,
// 王芳) P1 3 at 15 less 10 % and P2 1 at 50; CK2 (K2, 张三) P1 2 at 16; XT1 (K1, 王芳) returns
// P1 1 at 15 less 10 %; a repair order (K2, 王芳) of P3 2 at 5 and 40 of labour; CK3 (K1, 老李,
// stopped) P4 1 at 20, returned in full by XT2. June: CK9 outside the range.
void fill(const QSqlDatabase& db)
{
    masters(db);
    db::exec(db, "insert into PartBasic(P_ID,P_Name,P_NameShort,P_Specifications,P_Unit,P_Type) values"
                 "('P1','刹车片','scp','J1','盒','标准'),('P2','机油','jy','J','桶','4L'),"
                 "('P3','灯泡','dp','ZZ','个',''),('P4','雨刮','yg','J1','副','')");
    purchase(db, purchasing::DocKind::Receipt, at(4, 1), "G1",
             {{"P1", "10", "10"}, {"P2", "10", "30"}, {"P3", "10", "2"}, {"P4", "10", "12"}});
    sale(db, sales::DocKind::Sale, at(5, 2), "K1", {{"P1", "3", "15", "0.9"}, {"P2", "1", "50"}});
    sale(db, sales::DocKind::Sale, at(5, 10), "K2", {{"P1", "2", "16"}}, "0", "总库", "张三");
    sale(db, sales::DocKind::Return, at(5, 12), "K1", {{"P1", "1", "15", "0.9"}});
    repairOrder(db, at(5, 15), "K2", {{"P3", "2", "5"}}, "40");
    sale(db, sales::DocKind::Sale, at(5, 20), "K1", {{"P4", "1", "20"}}, nullptr, "总库", "老李");
    sale(db, sales::DocKind::Return, at(5, 21), "K1", {{"P4", "1", "20"}}, nullptr, "总库", "老李");
    sale(db, sales::DocKind::Sale, at(6, 1), "K1", {{"P2", "1", "50"}});
}

RankingFilter may()
{
    RankingFilter f;
    f.from = QDate(2024, 5, 1);
    f.to = QDate(2024, 5, 31);
    return f;
}

QString t(const salesreports::RankTotals& r)
{
    return QStringList{r.xssl.toString(3), r.xsje.toString(2), r.xscb.toString(2), r.lr.toString(2)}.join(u' ');
}

// "P1 4.000 59.00 40.00 19.00", page by page, sorted.
QStringList parts(const salesreports::Ranking& r)
{
    QStringList out;
    for (const auto& p : r.parts)
        out << p.P_ID + u' ' + t(p.t);
    out.sort();
    return out;
}

// Every row of the three pages in their order, every field.
QStringList pages(const salesreports::Ranking& r)
{
    const auto t = [](const salesreports::RankTotals& x) {
        return QStringList{x.xssl.toString(4), x.xsje.toString(4), x.xscb.toString(4), x.lr.toString(4)}.join(u' ');
    };
    QStringList out;
    for (const auto& p : r.parts)
        out << QStringList{p.P_ID, p.P_Name, p.P_Unit, p.P_Type, p.NoteName, t(p.t), p.ll.toString(4)}.join(u'|');
    for (const auto& c : r.customers)
        out << c.DW_ID + u'|' + c.DW_Name + u'|' + t(c.t);
    for (const auto& h : r.handlers)
        out << h.Personnel_Name + u'|' + t(h.t);
    return out;
}

// The pages read as the window reads them, their statements alongside each other, against those
// read in place.
void sameAlongside(const QSqlDatabase& db, const RankingFilter& f)
{
    const QStringList inPlace = pages(salesreports::salesRanking(db, f));
    QVERIFY(!inPlace.isEmpty());
    QCOMPARE(testing::readOnReader<QStringList>(db, [&](const QSqlDatabase& reader) {
                 return pages(salesreports::salesRanking(reader, f));
             }),
             inPlace);
}

} // namespace

class TestSalesRanking : public QObject {
    Q_OBJECT
private slots:
    void init() { testing::asAdmin(); }
    void threePages();
    void manyParts();
    void filters_data();
    void filters();
    void window();
    void drillDownModal();
};

void TestSalesRanking::threePages()
{
    testing::OpenSet set;
    fill(set.db());
    const salesreports::Ranking r = salesreports::salesRanking(set.db(), may());
    sameAlongside(set.db(), may());
    // Net of returns, discounted, repair parts counted and labour left out; P3 of no known
    // model kept with an empty category.
    QCOMPARE(parts(r), (QStringList{"P1 4.000 59.00 40.00 19.00", "P2 1.000 50.00 30.00 20.00", "P3 2.000 10.00 4.00 6.00",
                                   "P4 0.000 0.00 0.00 0.00"}));
    QHash<QString, QString> margin, category;
    for (const auto& p : r.parts) {
        margin.insert(p.P_ID, p.ll.toString(2));
        category.insert(p.P_ID, p.NoteName);
    }
    // The margin on the discounted amount (at list price it would be 35.48); a part sold and
    // fully returned has 0.
    QCOMPARE(margin.value("P1"), QStringLiteral("32.20"));
    QCOMPARE(margin.value("P3"), QStringLiteral("60.00"));
    QCOMPARE(margin.value("P4"), QStringLiteral("0.00"));
    QCOMPARE(category.value("P1"), QStringLiteral("捷达王"));
    QCOMPARE(category.value("P3"), QString());

    QStringList customers, handlers;
    for (const auto& c : r.customers)
        customers << c.DW_ID + u' ' + c.DW_Name + u' ' + t(c.t);
    for (const auto& h : r.handlers)
        handlers << h.Personnel_Name + u' ' + t(h.t);
    customers.sort();
    handlers.sort();
    QCOMPARE(customers, (QStringList{"K1 散客 3.000 77.00 50.00 27.00", "K2 李记汽修 4.000 42.00 24.00 18.00"}));
    QCOMPARE(handlers, (QStringList{"张三 2.000 32.00 20.00 12.00", "王芳 5.000 87.00 54.00 33.00", "老李 0.000 0.00 0.00 0.00"}));

    // Codes compare ignoring case, and a missing employee is an empty one, as the columns do.
    db::exec(set.db(), "insert into StockChange(id,Zt,P_ID,Dj,Sl,Cb,dzl,wx_zt,Date_Time,DW_ID,DW_Name,Personnel_Name) values"
                       "('CK9',4,'p2',10,1,5,1,0,'2024-05-25 10:00:00','k2','李记汽修',NULL),"
                       "('CK9',4,'P2',10,1,5,1,0,'2024-05-25 10:00:00','K2','李记汽修','')");
    const salesreports::Ranking more = salesreports::salesRanking(set.db(), may());
    QCOMPARE(more.parts.size(), 4);
    QCOMPARE(more.customers.size(), 2);
    QStringList merged;
    for (const auto& c : more.customers)
        if (c.DW_ID.compare(QStringLiteral("K2"), Qt::CaseInsensitive) == 0)
            merged << t(c.t);
    for (const auto& h : more.handlers)
        if (h.Personnel_Name.isEmpty())
            merged << t(h.t);
    QCOMPARE(merged, (QStringList{"6.000 62.00 34.00 28.00", "2.000 20.00 10.00 10.00"}));
}

// Past a few thousand parts the catalogue is read once rather than part by part: the pages stay
// the same; a line of a part no longer on record counts on no page.
void TestSalesRanking::manyParts()
{
    testing::OpenSet set;
    const QSqlDatabase db = set.db();
    fill(db);
    // 2,000 parts more, each sold once to K2 by 张三 (1 at 2, cost 1), the lines in lower case.
    db::exec(db, "with recursive n(i) as (select 0 union all select i+1 from n where i<1999) "
                 "insert into PartBasic(P_ID,P_Name,P_Unit,P_Type) select printf('Q%04d',i),'件'||i,'个','' from n");
    db::exec(db, "with recursive n(i) as (select 0 union all select i+1 from n where i<1999) "
                 "insert into StockChange(id,Zt,P_ID,Dj,Sl,Cb,dzl,wx_zt,Date_Time,DW_ID,DW_Name,Personnel_Name) "
                 "select 'CK7',4,printf('q%04d',i),2,1,1,1,0,'2024-05-03 10:00:00','K2','李记汽修','张三' from n");
    // Lines of parts not on record, before the catalogue is read once and after (one met both ways).
    db::exec(db, "insert into StockChange(id,Zt,P_ID,Dj,Sl,Cb,dzl,wx_zt,Date_Time,DW_ID,DW_Name,Personnel_Name) values"
                 "('CK6',4,'PX',9,1,1,1,0,'2024-05-04 10:00:00','K3','外地客户','赵六'),"
                 "('CK4',4,'PY',9,1,1,1,0,'2024-05-02 11:00:00','K3','外地客户','赵六'),"
                 "('CK8',4,'py',9,1,1,1,0,'2024-05-05 10:00:00','K3','外地客户','赵六')");
    // Codes longer than eight bytes: one on record (sold to K2 by 张三, 1 at 2, cost 1), one that
    // differs from it past its eighth byte only.
    db::exec(db, "insert into PartBasic(P_ID,P_Name,P_Unit,P_Type) values('ZLONGCODE-1','长件','个','')");
    db::exec(db, "insert into StockChange(id,Zt,P_ID,Dj,Sl,Cb,dzl,wx_zt,Date_Time,DW_ID,DW_Name,Personnel_Name) values"
                 "('CK3',4,'zlongcode-1',2,1,1,1,0,'2024-05-06 10:00:00','K2','李记汽修','张三'),"
                 "('CK3',4,'ZLONGCODE-2',9,1,1,1,0,'2024-05-06 10:00:00','K3','外地客户','赵六')");
    const salesreports::Ranking r = salesreports::salesRanking(db, may());
    QCOMPARE(r.parts.size(), 2005);
    // By code ignoring case, each shown as its line has it.
    QCOMPARE(r.parts[3].P_ID + u' ' + t(r.parts[3].t), QStringLiteral("P4 0.000 0.00 0.00 0.00"));
    QCOMPARE(r.parts[4].P_ID + u' ' + r.parts[4].P_Name + u' ' + r.parts[4].P_Unit + u' ' + t(r.parts[4].t),
             QStringLiteral("q0000 件0 个 1.000 2.00 1.00 1.00"));
    QCOMPARE(r.parts[2003].P_ID + u' ' + r.parts[2003].P_Name, QStringLiteral("q1999 件1999"));
    QCOMPARE(r.parts.last().P_ID + u' ' + r.parts.last().P_Name + u' ' + t(r.parts.last().t),
             QStringLiteral("zlongcode-1 长件 1.000 2.00 1.00 1.00"));
    QCOMPARE(r.parts[0].NoteName, QStringLiteral("捷达王"));
    QStringList customers, handlers;
    for (const auto& c : r.customers)
        customers << c.DW_ID + u' ' + c.DW_Name + u' ' + t(c.t);
    for (const auto& h : r.handlers)
        handlers << h.Personnel_Name + u' ' + t(h.t);
    QCOMPARE(customers, (QStringList{"K1 散客 3.000 77.00 50.00 27.00", "K2 李记汽修 2005.000 4044.00 2025.00 2019.00"}));
    QCOMPARE(handlers.size(), 3);
    QVERIFY(handlers.contains(QStringLiteral("张三 2003.000 4034.00 2021.00 2013.00")));
    sameAlongside(db, may());
}

void TestSalesRanking::filters_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QStringList>("expected");
    const QString none;
    QTest::newRow("repair sales") << int(RankKind::Repair) << none << none << QStringList() << none
                                  << QStringList{"P3 2.000 10.00 4.00 6.00"};
    QTest::newRow("returns") << int(RankKind::Returns) << none << none << QStringList() << none
                             << QStringList{"P1 -1.000 -13.50 -10.00 -3.50", "P4 -1.000 -20.00 -12.00 -8.00"};
    QTest::newRow("customer") << int(RankKind::All) << "李记汽修" << none << QStringList() << none
                              << QStringList{"P1 2.000 32.00 20.00 12.00", "P3 2.000 10.00 4.00 6.00"};
    QTest::newRow("customer typed in part") << int(RankKind::All) << "李记" << none << QStringList() << none << QStringList();
    QTest::newRow("short name") << int(RankKind::Sales) << none << "SCP" << QStringList() << none
                                << QStringList{"P1 5.000 72.50 50.00 22.50"};
    QTest::newRow("wildcard taken literally") << int(RankKind::All) << none << "_" << QStringList() << none << QStringList();
    QTest::newRow("model subtree") << int(RankKind::Sales) << none << none << QStringList{"J1", "J"} << none
                                   << QStringList{"P1 5.000 72.50 50.00 22.50", "P2 1.000 50.00 30.00 20.00",
                                                  "P4 1.000 20.00 12.00 8.00"};
    QTest::newRow("stopped employee") << int(RankKind::All) << none << none << QStringList() << "老李"
                                      << QStringList{"P4 0.000 0.00 0.00 0.00"};
}

void TestSalesRanking::filters()
{
    QFETCH(int, kind);
    QFETCH(QString, customer);
    QFETCH(QString, text);
    QFETCH(QStringList, categories);
    QFETCH(QString, handler);
    QFETCH(QStringList, expected);
    testing::OpenSet set;
    fill(set.db());
    RankingFilter f = may();
    f.kind = RankKind(kind);
    f.customer = customer;
    f.text = text;
    f.categories = categories;
    f.handler = handler;
    QCOMPARE(parts(salesreports::salesRanking(set.db(), f)), expected);
}

void TestSalesRanking::window()
{
    testing::OpenSet set;
    fill(set.db());
    loginState().UserWarehouses = {QStringLiteral("总库")};
    TF_S_XSPH w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.objectName(), QStringLiteral("F_S_XSPH"));
    QCOMPARE(w.AdvComboBox1->count(), 4);
    QCOMPARE(w.DBGridEh1->rowCount(), 0); // today: nothing

    w.dates->setRange(QDate(2024, 5, 1), QDate(2024, 5, 31));
    w.BitBtn1->click();
    QCOMPARE(w.DBGridEh1->rowCount(), 4);
    QCOMPARE(w.DBGridEh1->footerText("P_Name"), QStringLiteral("4"));
    QCOMPARE(w.DBGridEh1->footerText("xsje"), QStringLiteral("119.00"));
    QCOMPARE(w.DBGridEh1->footerText("lr"), QStringLiteral("45.00"));
    QCOMPARE(w.DBGridEh1->footerText("ll"), QString());
    // The other pages were filled by the same query.
    QCOMPARE(w.DBGridEh2->rowCount(), 2);
    QCOMPARE(w.DBGridEh3->rowCount(), 3);
    // A title click ranks the rows in memory: by margin, highest first.
    const int ll = w.DBGridEh1->columnIndex("ll");
    w.DBGridEh1->titleClick(ll);
    if (w.DBGridEh1->value(0, "P_ID").toString() != QStringLiteral("P3"))
        w.DBGridEh1->titleClick(ll);
    QCOMPARE(w.DBGridEh1->value(0, "P_ID").toString(), QStringLiteral("P3"));
    QCOMPARE(w.DBGridEh1->displayText(0, ll), QStringLiteral("60.00"));

    // The lists wait for "查询".
    w.AdvComboBox1->setCurrentIndex(3);
    emit w.AdvComboBox1->activated(3);
    QCOMPARE(w.DBGridEh1->rowCount(), 4);
    w.BitBtn1->click();
    QCOMPARE(w.DBGridEh1->rowCount(), 1);
    w.AdvComboBox1->setCurrentIndex(0);
    w.BitBtn1->click();

    // Drill-down from a part: its name as the text, the journal of sales and returns only.
    w.PageControl1->setCurrentIndex(0);
    for (int i = 0; i < w.DBGridEh1->rowCount(); ++i)
        if (w.DBGridEh1->value(i, "P_ID").toString() == QStringLiteral("P1"))
            w.DBGridEh1->setCurrentRow(i);
    std::unique_ptr<TF_S_XS_TH> d = w.detailWindow();
    QVERIFY(d);
    QCOMPARE(d->AdvEdit1->text(), QStringLiteral("刹车片"));
    QCOMPARE(d->PageControl1->currentIndex(), 2);
    QCOMPARE(d->dates->from(), QDate(2024, 5, 1));
    QCOMPARE(d->DBGridEh3->rowCount(), 3);
    QCOMPARE(d->DBGridEh3->footerText("sl"), QStringLiteral("4.000"));
    // From a customer: only its sale; the repair order is not in that window.
    w.PageControl1->setCurrentIndex(1);
    for (int i = 0; i < w.DBGridEh2->rowCount(); ++i)
        if (w.DBGridEh2->value(i, "DW_ID").toString() == QStringLiteral("K2"))
            w.DBGridEh2->setCurrentRow(i);
    d = w.detailWindow();
    QCOMPARE(d->customers->box()->text(), QStringLiteral("李记汽修"));
    QCOMPARE(d->DBGridEh3->rowCount(), 1);
    // From a stopped employee: the name is passed all the same.
    w.PageControl1->setCurrentIndex(2);
    for (int i = 0; i < w.DBGridEh3->rowCount(); ++i)
        if (w.DBGridEh3->value(i, "Personnel_Name").toString() == QStringLiteral("老李"))
            w.DBGridEh3->setCurrentRow(i);
    d = w.detailWindow();
    QCOMPARE(d->AdvComboBox4->currentText(), QStringLiteral("老李"));
    QCOMPARE(d->DBGridEh3->rowCount(), 2);
    QCOMPARE(d->DBGridEh3->footerText("sl"), QStringLiteral("0.000"));
    // No row, no window.
    w.dates->setRange(QDate(2024, 7, 1), QDate(2024, 7, 1));
    w.BitBtn1->click();
    QVERIFY(!w.detailWindow());
}

// "查看明细" shows the query modal; Esc closes it and hands back to the ranking. The function
// registry opens the ranking docked.
void TestSalesRanking::drillDownModal()
{
    testing::OpenSet set;
    fill(set.db());
    testing::asAdmin();
    testing::DockedForms dock;
    salesreports::registerSalesReports(functions::Registry::instance());
    QVERIFY(dock.run(QStringLiteral("Form1"), QStringLiteral("AdvShapeButton5")));
    auto* w = qobject_cast<TF_S_XSPH*>(dock.forms.value(0));
    QVERIFY(w);
    w->dates->setRange(QDate(2024, 5, 1), QDate(2024, 5, 31));
    w->BitBtn1->click();
    w->DBGridEh1->setCurrentRow(0);
    w->resize(1000, 600);
    QString seen;
    int shownRows = -1;
    QSize shownSize;
    int textWidth = 0;
    testing::onNextModal([&](QWidget* m) {
        auto* modal = qobject_cast<TF_S_XS_TH*>(m);
        if (!modal) {
            m->close();
            return;
        }
        seen = modal->objectName();
        shownRows = modal->DBGridEh3->rowCount();
        shownSize = modal->size();
        textWidth = modal->AdvEdit1->width();
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    w->SpeedButton3->click();
    QCOMPARE(seen, QStringLiteral("F_S_XS_TH"));
    QVERIFY(shownRows > 0);
    // As large as the ranking, its text box not squeezed by the filter rows.
    QVERIFY2(shownSize.width() >= w->width() && shownSize.height() >= w->height(),
             qPrintable(QStringLiteral("%1x%2").arg(shownSize.width()).arg(shownSize.height())));
    QVERIFY(textWidth >= 120);
    QVERIFY(!QApplication::activeModalWidget());
}

QTEST_MAIN(TestSalesRanking)
#include "tst_sales_ranking.moc"
