// The sales and returns query on sales and returns posted by the sale service, with a repair
// order written by hand beside them: the four pages' figures, the filters, and the window's
// pages, jumps, category picker and document viewing offscreen.
#include "core/DataModule.h"
#include "core/Functions.h"
#include "core/LoginState.h"
#include "docservices/reports/CounterpartLookup.h"
#include "docservices/reports/PartTypeFilter.h"
#include "docservices/reports/ReportGrids.h"
#include "platform/Db.h"
#include "platform/NumberText.h"
#include "platform/grid/DataGrid.h"
#include "platform/report/GridPrint.h"
#include "platform/reportkit/DateRangeBar.h"
#include "sales/SalePosting.h"
#include "salesreports/SalesQueries.h"
#include "salesreports/SalesQueryForm.h"
#include "salesreports/SalesReportsRegistration.h"
#include "support/Books.h"
#include "support/FormTests.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using money::Fixed4;
using salesreports::CategoryRow;
using salesreports::DocKind;
using salesreports::SalesQueryFilter;

namespace {

Fixed4 dec(const char* text) { return money::readNumber(QString::fromLatin1(text), money::Rounding::HalfAwayFromZero, 0).value; }

sales::SaleLine ln(const char* part, const char* qty, const char* price, const char* rate = "1")
{
    sales::SaleLine l;
    l.partId = QString::fromLatin1(part);
    l.qty = dec(qty);
    l.price = dec(price);
    l.rate = dec(rate);
    return l;
}

// Posts through the sale service on day; returns the number stored.
QString post(const QSqlDatabase& db, sales::DocKind kind, const QDate& day, const char* customer, const char* warehouse,
             const char* handler, const QList<sales::SaleLine>& lines, const char* paid, const char* discount = "0",
             const char* invoice = "")
{
    ledger::Context ctx;
    ctx.db = db;
    ctx.operatorName = QStringLiteral("admin");
    ctx.operatorCode = QStringLiteral("01");
    ctx.clock = [day] { return QDateTime(day, QTime(10, 0, 0)); };
    ctx.params.fkc = true;
    sales::SaleDoc d;
    d.kind = kind;
    d.date = day;
    d.number = sales::nextNumber(ctx, kind, day);
    d.customerId = QString::fromLatin1(customer);
    d.warehouse = QString::fromUtf8(warehouse);
    d.handler = QString::fromUtf8(handler);
    d.settlement = QStringLiteral("现金");
    d.invoiceNo = QString::fromLatin1(invoice);
    d.paid = dec(paid);
    d.discount = dec(discount);
    d.lines = lines;
    testing::warehousesOnRecord(db, {d.warehouse});
    return sales::post(ctx, d).number;
}

struct Fixture {
    QString ck0, ck1, ck2, xt1, ck3, ck9;
};

// Models: 捷达 (J) > 捷达王 (J1); 桑塔纳 (S). Parts: P1 刹车片 (J1), P2 机油 (J), P3 灯泡 of model
// ZZ, not in the tree, short name "dpck". Stock: 总库 P1 20, P2 10, P3 10; 一号库 P1 5.
// May 2024: CK1 (K1, 总库, 王芳) P1 3 at 15 less 10 % and P2 1 at 50, discount 0.5; CK2 (K2,
// 一号库, 张三) P1 2 at 16 unpaid, invoice FP-7; XT1 (K1) returns P1 1 at 15 less 10 % and P3 1 at
// 5; CK3 (K1) P3 4 at 5; a repair order WX1 of P1 on the 15th. CK0 and CK9 just outside.
Fixture fill(const QSqlDatabase& db)
{
    db::exec(db, "insert into Part_Class(Father_Num,Child_Num,NoteName) values"
                 "('00000001','J','捷达'),('J','J1','捷达王'),('00000001','S','桑塔纳')");
    db::exec(db, "insert into PartBasic(P_ID,P_Name,P_NameShort,P_Specifications,P_Unit,P_Type) values"
                 "('P1','刹车片','scp','J1','盒','标准'),('P2','机油','jy','J','桶','标准'),('P3','灯泡','dpck','ZZ','个','标准')");
    db::exec(db, "insert into CustomerBasic(C_ID,C_Name,C_NameShort,C_Money,C_Jf,mr) values"
                 "('K1','散客','sk',0,0,1),('K2','李记汽修','ljqx',0,0,0)");
    db::exec(db, "insert into PersonnelBasic(Personnel_id,Personnel_Name) values('01','王芳'),('02','张三')");
    db::exec(db, "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('总库','P1',20,10),('总库','P2',10,30),"
                 "('总库','P3',10,2),('一号库','P1',5,10)");
    Fixture f;
    using sales::DocKind;
    f.ck0 = post(db, DocKind::Sale, QDate(2024, 4, 30), "K1", "总库", "王芳", {ln("P2", "1", "50")}, "50");
    f.ck1 = post(db, DocKind::Sale, QDate(2024, 5, 2), "K1", "总库", "王芳", {ln("P1", "3", "15", "0.9"), ln("P2", "1", "50")},
                 "90", "0.5");
    f.ck2 = post(db, DocKind::Sale, QDate(2024, 5, 10), "K2", "一号库", "张三", {ln("P1", "2", "16")}, "0", "0", "FP-7");
    f.xt1 = post(db, DocKind::Return, QDate(2024, 5, 12), "K1", "总库", "王芳", {ln("P1", "1", "15", "0.9"), ln("P3", "1", "5")},
                 "18.5");
    f.ck3 = post(db, DocKind::Sale, QDate(2024, 5, 20), "K1", "总库", "王芳", {ln("P3", "4", "5")}, "20");
    f.ck9 = post(db, DocKind::Sale, QDate(2024, 6, 1), "K1", "总库", "王芳", {ln("P2", "1", "50")}, "50");
    db::exec(db, "insert into PJ_CK(id,Dj_zt,Date_Time,C_id,C_Name,W_Name,YS_je,SS_je,Personnel_Name,XS_CB) "
                 "values('WX2024051501-0001',4,'2024-05-15 10:00:00','K1','散客','总库',80,80,'王芳',10)");
    db::exec(db, "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,W_Name,DW_Name,Personnel_Name) values"
                 "('WX2024051501-0001',6,'维修出库','P1',20,1,10,'2024-05-15 10:00:00','总库','散客','王芳')");
    return f;
}

SalesQueryFilter may()
{
    SalesQueryFilter f;
    f.from = QDate(2024, 5, 1);
    f.to = QDate(2024, 5, 31);
    return f;
}

QList<QVariantList> rows(const QSqlDatabase& db, const reports::SearchQuery& q, const QStringList& fields)
{
    QList<QVariantList> out;
    QSqlQuery r = db::exec(db, q.sql, q.args);
    while (r.next()) {
        QVariantList row;
        for (const QString& f : fields)
            row << r.value(f);
        out << row;
    }
    return out;
}

QString money2(const QVariant& v) { return Fixed4::fromVariant(v).toString(2); }

CategoryRow cat(const char* name, const char* xssl, const char* xsje, const char* thsl, const char* thje)
{
    CategoryRow r{QString::fromUtf8(name), dec(xssl), dec(xsje), dec(thsl), dec(thje), {}, {}};
    r.zsl = r.xssl - r.thsl;
    r.zje = r.xsje - r.thje;
    return r;
}

} // namespace

class TestSalesQuery : public QObject {
    Q_OBJECT
private slots:
    void init() { testing::asAdmin(); }
    void documentsAndLines();
    void perPartJournalAndCategory();
    void filters_data();
    void filters();
    void window();
    void pagesFromLastQuery();
    void opensDocked();
};

void TestSalesQuery::documentsAndLines()
{
    testing::OpenSet set;
    const Fixture fx = fill(set.db());
    // The repair order and the two documents a day outside are left out; newest first.
    const auto docs = rows(set.db(), salesreports::salesDocuments(may()), {"id", "Dj_zt", "YS_je", "qk", "XS_CB", "lr"});
    QStringList ids, due, owed, profit;
    for (const QVariantList& r : docs) {
        ids << r[0].toString();
        due << money2(r[2]);
        owed << money2(r[3]);
        profit << money2(r[5]);
    }
    QCOMPARE(ids, (QStringList{fx.ck3, fx.xt1, fx.ck2, fx.ck1}));
    QCOMPARE(due, (QStringList{"20.00", "-18.50", "32.00", "90.50"}));
    QCOMPARE(owed, (QStringList{"0.00", "0.00", "32.00", "0.00"}));
    // Profit = due − cost − discount; a return's comes out negative.
    QCOMPARE(money2(docs[3][4]), QStringLiteral("60.00"));
    QCOMPARE(profit[3], QStringLiteral("30.00"));
    QVERIFY(Fixed4::fromVariant(docs[1][5]) < Fixed4());
    QCOMPARE(docs[1][1].toInt(), 2);
    // A return's lines, unsigned, weighted by the discount rate.
    const auto lines = rows(set.db(), salesreports::salesDocumentLines(fx.xt1), {"P_ID", "sl", "zje"});
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0][0].toString(), QStringLiteral("P1"));
    QCOMPARE(lines[0][1].toDouble(), 1.0);
    QCOMPARE(money2(lines[0][2]), QStringLiteral("13.50"));
}

void TestSalesQuery::perPartJournalAndCategory()
{
    testing::OpenSet set;
    fill(set.db());
    // Per part, net of returns: xssl, xscb, xsje, lr; P3 of no known model kept under ''.
    QMap<QString, QStringList> parts;
    for (const QVariantList& r :
         rows(set.db(), salesreports::salesPartSummary(may()), {"P_ID", "NoteName", "xssl", "xscb", "xsje", "lr"}))
        parts.insert(r[0].toString(), {r[1].toString(), Fixed4::fromVariant(r[2]).toString(3), money2(r[3]), money2(r[4]),
                                       money2(r[5])});
    QCOMPARE(parts.size(), 3);
    QCOMPARE(parts.value("P1"), (QStringList{"捷达王", "4.000", "40.00", "59.00", "19.00"}));
    QCOMPARE(parts.value("P2"), (QStringList{"捷达", "1.000", "30.00", "50.00", "20.00"}));
    QCOMPARE(parts.value("P3"), (QStringList{"", "3.000", "6.00", "15.00", "9.00"}));

    const auto journal = rows(set.db(), salesreports::salesJournal(may()), {"id", "sl", "zje", "lr"});
    QCOMPARE(journal.size(), 6);
    Fixed4 qty, amount, profit;
    for (const QVariantList& r : journal) {
        qty += Fixed4::fromVariant(r[1]);
        amount += Fixed4::fromVariant(r[2]);
        profit += Fixed4::fromVariant(r[3]);
    }
    QCOMPARE(qty.toString(3), QStringLiteral("8.000"));
    QCOMPARE(amount.toString(2), QStringLiteral("124.00"));
    QCOMPARE(profit.toString(2), QStringLiteral("48.00"));

    QList<CategoryRow> got = salesreports::salesByCategory(set.db(), may());
    std::sort(got.begin(), got.end(), [](const CategoryRow& a, const CategoryRow& b) { return a.splx < b.splx; });
    const QList<CategoryRow> expected{cat("", "4", "20", "1", "5"), cat("捷达", "1", "50", "0", "0"),
                                      cat("捷达王", "5", "72.5", "1", "13.5")};
    QCOMPARE(got.size(), expected.size());
    for (int i = 0; i < got.size(); ++i)
        QVERIFY2(got[i] == expected[i], qPrintable(got[i].splx + " " + got[i].zje.toString(2)));
    // The fold in the order given: a row started by a return stands negative.
    const QList<CategoryRow> folded =
        salesreports::foldCategories({{"甲", 5, dec("2"), dec("20")}, {"乙", 4, dec("1"), dec("5")}, {"甲", 4, dec("5"), dec("60")}});
    QCOMPARE(folded.size(), 2);
    QVERIFY(folded[0] == cat("甲", "5", "60", "2", "20"));
    QCOMPARE(salesreports::foldCategories({{"丙", 5, dec("2"), dec("20")}}).first().zje, dec("-20"));
}

void TestSalesQuery::filters_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<QString>("warehouse");
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QStringList>("documents"); // page 1, by the fixture's names
    QTest::addColumn<QStringList>("lines");     // page 3: name/P_ID, sl
    QTest::addColumn<int>("categoryRows");      // page 4
    const QString none;
    QTest::newRow("sales") << 1 << none << none << QStringList() << none << none << QStringList{"ck3", "ck2", "ck1"}
                           << QStringList{"ck3/P3 4", "ck2/P1 2", "ck1/P1 3", "ck1/P2 1"} << 3;
    QTest::newRow("returns") << 2 << none << none << QStringList() << none << none << QStringList{"xt1"}
                             << QStringList{"xt1/P1 -1", "xt1/P3 -1"} << 2;
    QTest::newRow("customer") << 0 << "李记汽修" << none << QStringList() << none << none << QStringList{"ck2"}
                              << QStringList{"ck2/P1 2"} << 1;
    QTest::newRow("customer typed in part") << 0 << "李记" << none << QStringList() << none << none << QStringList()
                                            << QStringList() << 0;
    // "CK" finds the sales by number, and the returned P3 by its short name.
    QTest::newRow("CK") << 0 << none << "CK" << QStringList() << none << none << QStringList{"ck3", "ck2", "ck1"}
                        << QStringList{"ck3/P3 4", "xt1/P3 -1", "ck2/P1 2", "ck1/P1 3", "ck1/P2 1"} << 1;
    QTest::newRow("invoice") << 0 << none << "FP-7" << QStringList() << none << none << QStringList{"ck2"} << QStringList()
                             << 0;
    QTest::newRow("wildcard taken literally") << 0 << none << "%" << QStringList() << none << none << QStringList()
                                              << QStringList() << 0;
    QTest::newRow("model subtree") << 0 << none << none << QStringList{"J1", "J"} << none << none
                                   << QStringList{"ck3", "xt1", "ck2", "ck1"}
                                   << QStringList{"xt1/P1 -1", "ck2/P1 2", "ck1/P1 3", "ck1/P2 1"} << 2;
    QTest::newRow("warehouse") << 0 << none << none << QStringList() << "一号库" << none << QStringList{"ck2"}
                               << QStringList{"ck2/P1 2"} << 1;
    QTest::newRow("handler") << 0 << none << none << QStringList() << none << "王芳" << QStringList{"ck3", "xt1", "ck1"}
                             << QStringList{"ck3/P3 4", "xt1/P1 -1", "xt1/P3 -1", "ck1/P1 3", "ck1/P2 1"} << 3;
}

void TestSalesQuery::filters()
{
    QFETCH(int, kind);
    QFETCH(QString, customer);
    QFETCH(QString, text);
    QFETCH(QStringList, categories);
    QFETCH(QString, warehouse);
    QFETCH(QString, handler);
    QFETCH(QStringList, documents);
    QFETCH(QStringList, lines);
    QFETCH(int, categoryRows);
    testing::OpenSet set;
    const Fixture fx = fill(set.db());
    const QHash<QString, QString> name{{fx.ck1, "ck1"}, {fx.ck2, "ck2"}, {fx.xt1, "xt1"}, {fx.ck3, "ck3"}};
    SalesQueryFilter f = may();
    f.kind = DocKind(kind);
    f.customer = customer;
    f.text = text;
    f.categories = categories;
    f.warehouse = warehouse;
    f.handler = handler;
    QStringList docs;
    for (const QVariantList& r : rows(set.db(), salesreports::salesDocuments(f), {"id"}))
        docs << name.value(r[0].toString(), r[0].toString());
    QCOMPARE(docs, documents);
    QStringList got;
    for (const QVariantList& r : rows(set.db(), salesreports::salesJournal(f), {"id", "P_ID", "sl"}))
        got << name.value(r[0].toString(), r[0].toString()) + u'/' + r[1].toString() + u' ' + QString::number(r[2].toDouble());
    QStringList expected = lines;
    got.sort();
    expected.sort();
    QCOMPARE(got, expected);
    QCOMPARE(salesreports::salesByCategory(set.db(), f).size(), categoryRows);
}

void TestSalesQuery::window()
{
    testing::OpenSet set;
    const Fixture fx = fill(set.db());
    loginState().UserWarehouses = {QStringLiteral("总库"), QStringLiteral("一号库")};
    QStringList printed;
    reports::setDocumentPrinter([&](docprint::Method method, const QString& id, QWidget*) { printed << docprint::methodName(method) + ':' + id; });
    TF_S_XS_TH w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.objectName(), QStringLiteral("F_S_XS_TH"));
    QCOMPARE(w.windowTitle(), QStringLiteral("销售及退货查询"));
    // Opening queries today: nothing; the picker waits for pages 2 to 4.
    QCOMPARE(w.DBGridEh1->rowCount(), 0);
    QCOMPARE(w.types->box()->text(), QStringLiteral("所有车型"));
    QVERIFY(!w.types->isEnabled());
    QCOMPARE(w.AdvComboBox2->count(), 3);
    QCOMPARE(w.AdvComboBox4->itemText(0), QStringLiteral("所有员工"));

    w.dates->setRange(QDate(2024, 5, 1), QDate(2024, 5, 31));
    // The first document's lines are read once.
    QSignalSpy linesRead(w.DBGridEh4->sourceModel(), &QAbstractItemModel::modelReset);
    w.BitBtn1->click();
    QCOMPARE(linesRead.count(), 1);
    QCOMPARE(w.DBGridEh1->rowCount(), 4);
    QCOMPARE(w.DBGridEh1->footerText("Date_Time"), QStringLiteral("4"));
    QCOMPARE(w.DBGridEh1->footerText("YS_je"), QStringLiteral("124.00"));
    QCOMPARE(w.DBGridEh1->footerText("qk"), QStringLiteral("32.00"));
    // The detail follows the current document; a return's quantities there are positive.
    QCOMPARE(w.Label9->text(), fx.ck3);
    w.DBGridEh1->setCurrentRow(1);
    QCOMPARE(w.Label9->text(), fx.xt1);
    QCOMPARE(w.DBGridEh4->footerText("sl"), QStringLiteral("2.000"));
    QCOMPARE(w.DBGridEh4->footerText("zje"), QStringLiteral("18.50"));
    // "查看单据" by the document's kind.
    w.SpeedButton3->click();
    emit w.DBGridEh1->view()->doubleClicked(w.DBGridEh1->view()->currentIndex());

    // "查看本单明细" on the return: its lines on page 3, negative.
    QAction* lines = nullptr;
    for (QAction* a : w.DBGridEh1->popupMenu()->actions())
        if (a->text() == QStringLiteral("查看本单明细"))
            lines = a;
    QVERIFY(lines);
    lines->trigger();
    QCOMPARE(w.AdvEdit1->text(), fx.xt1);
    QCOMPARE(w.PageControl1->currentIndex(), 2);
    QVERIFY(w.types->isEnabled());
    QCOMPARE(w.DBGridEh3->rowCount(), 2);
    QCOMPARE(w.DBGridEh3->footerText("sl"), QStringLiteral("-2.000"));
    QCOMPARE(w.DBGridEh3->footerText("zje"), QStringLiteral("-18.50"));
    w.DBGridEh3->setCurrentRow(0);
    w.SpeedButton3->click();
    QCOMPARE(printed, (QStringList{"PrintXSTH:" + fx.xt1, "PrintXSTH:" + fx.xt1, "PrintXSTH:" + fx.xt1}));

    // Page 4 is read only by a query while it is shown; its footers.
    w.AdvEdit1->clear();
    w.PageControl1->setCurrentIndex(3);
    QCOMPARE(w.DBGridEh7->rowCount(), 0);
    w.BitBtn1->click();
    QCOMPARE(w.DBGridEh7->rowCount(), 3);
    QCOMPARE(w.DBGridEh7->footerText("xsje"), QStringLiteral("142.50"));
    QCOMPARE(w.DBGridEh7->footerText("thje"), QStringLiteral("18.50"));
    QCOMPARE(w.DBGridEh7->footerText("zje"), QStringLiteral("124.00"));
    // A change of a list re-runs the shown page 4: returns only.
    w.AdvComboBox1->setCurrentIndex(2);
    emit w.AdvComboBox1->activated(2);
    QCOMPARE(w.DBGridEh7->footerText("xsje"), QStringLiteral("0.00"));
    QCOMPARE(w.DBGridEh7->footerText("thsl"), QStringLiteral("2.000"));
    w.AdvComboBox1->setCurrentIndex(0);
    emit w.AdvComboBox1->activated(0);

    // A double click on a category row shows that category's journal.
    int row = -1;
    for (int i = 0; i < w.DBGridEh7->rowCount(); ++i) {
        w.DBGridEh7->setCurrentRow(i);
        if (w.DBGridEh7->currentValue("splx").toString() == QStringLiteral("捷达王"))
            row = i;
    }
    QVERIFY(row >= 0);
    w.DBGridEh7->setCurrentRow(row);
    emit w.DBGridEh7->view()->doubleClicked(w.DBGridEh7->view()->currentIndex());
    QCOMPARE(w.PageControl1->currentIndex(), 2);
    QCOMPARE(w.types->box()->text(), QStringLiteral("捷达王"));
    QCOMPARE(w.DBGridEh3->rowCount(), 3);
    QCOMPARE(w.DBGridEh3->footerText("sl"), QStringLiteral("4.000"));
    // The category stays in effect on page 2 and leaves page 1 alone.
    w.PageControl1->setCurrentIndex(1);
    QCOMPARE(w.DBGridEh2->rowCount(), 1);
    w.PageControl1->setCurrentIndex(0);
    QCOMPARE(w.DBGridEh1->rowCount(), 4);
    QVERIFY(!w.types->isEnabled());

    // The customer box: a name typed without the list filters by that exact name.
    w.customers->box()->setText(QStringLiteral("李记汽修"));
    w.BitBtn1->click();
    QCOMPARE(w.DBGridEh1->rowCount(), 1);
    w.customers->box()->setText(QStringLiteral("李记"));
    w.BitBtn1->click();
    QCOMPARE(w.DBGridEh1->rowCount(), 0);
    QCOMPARE(w.Label9->text(), QString());
    reports::setDocumentPrinter({});
}

// "查询" for May, then the range set to June without "查询": every page shown afterwards holds
// May's rows; the category page, kept until a query while it is shown, holds nothing until its
// own. The next "查询" takes June for every page.
void TestSalesQuery::pagesFromLastQuery()
{
    testing::OpenSet set;
    const Fixture fx = fill(set.db());
    TF_S_XS_TH w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.dates->setRange(QDate(2024, 5, 1), QDate(2024, 5, 31));
    w.BitBtn1->click();
    w.dates->setRange(QDate(2024, 6, 1), QDate(2024, 6, 30));
    auto shown = [&] {
        QStringList out;
        for (int page = 0; page < 4; ++page) {
            w.PageControl1->setCurrentIndex(page);
            grid::DataGrid* g = w.activeGrid();
            out << QString::number(g->rowCount());
        }
        w.PageControl1->setCurrentIndex(0);
        return out.join(u' ');
    };
    // Documents, per part, journal (the repair order is no sale here), per category.
    QCOMPARE(shown(), QStringLiteral("4 3 6 0"));
    QCOMPARE(w.DBGridEh1->value(3, "id").toString(), fx.ck1);
    // Export and print take what is shown.
    w.PageControl1->setCurrentIndex(2);
    QCOMPARE(w.printJob().rows.size(), 6);

    // A query on the category page takes June, for every page.
    w.PageControl1->setCurrentIndex(3);
    w.BitBtn1->click();
    QCOMPARE(shown(), QStringLiteral("1 1 1 1"));
    QCOMPARE(w.DBGridEh1->value(0, "id").toString(), fx.ck9);
}

// The sales panel's "销售查询" opens the window as a docked tab.
void TestSalesQuery::opensDocked()
{
    testing::OpenSet set;
    testing::asAdmin();
    testing::DockedForms dock;
    salesreports::registerSalesReports(functions::Registry::instance());
    QVERIFY(dock.run(QStringLiteral("Sale"), QStringLiteral("AdvShapeButton3")));
    QCOMPARE(dock.forms.size(), 1);
    auto* w = qobject_cast<TF_S_XS_TH*>(dock.forms.first());
    QVERIFY(w);
    QCOMPARE(w->PageControl1->currentIndex(), 0);
}

QTEST_MAIN(TestSalesQuery)
#include "tst_sales_query.moc"
