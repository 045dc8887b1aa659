// The purchase receipt and return query on a fixture of posted receipts, returns and movements
// written as the postings leave them: the four pages' figures, every filter, the category
// subtree, the window's jumps, document viewing, export read back from the .xlsx and the grid
// print to PDF.
#include "core/CategoryTree.h"
#include "core/DataModule.h"
#include "core/Functions.h"
#include "core/LoginState.h"
#include "docservices/reports/PartTypeFilter.h"
#include "docservices/reports/ReportGrids.h"
#include "docservices/reports/CounterpartLookup.h"
#include "platform/Db.h"
#include "platform/NumberText.h"
#include "platform/excel/ExcelReader.h"
#include "platform/grid/DataGrid.h"
#include "platform/reportkit/DateRangeBar.h"
#include "purchasing/reports/PurchaseQueries.h"
#include "purchasing/reports/PurchaseQueryForm.h"
#include "purchasing/reports/PurchaseReportsRegistration.h"
#include "support/FormTests.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using money::Fixed4;
using purchasing::CategoryRow;
using purchasing::DocKind;
using purchasing::PurchaseQueryFilter;

namespace {

Fixed4 dec(const char* text) { return Fixed4::fromString(QString::fromLatin1(text)); }

struct Line {
    const char* part;
    double qty; // as entered, positive
    double price;
};

// A posted document as the posting leaves it: the PJ_RK header (a return's money negated) and
// one StockChange row per line (Zt 2 or 3, a return's quantity negated, dzl left to its default).
void post(const QSqlDatabase& db, const char* id, int kind, const char* when, const char* supplierId,
          const char* supplier, const char* warehouse, const char* handler, const QList<Line>& lines,
          double paid, double discount = 0, const char* invoice = "")
{
    const int sign = kind == 1 ? 1 : -1;
    double due = 0;
    for (const Line& l : lines) {
        due += l.qty * l.price;
        db::exec(db,
                 "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,DW_ID,DW_Name,Personnel_Name) "
                 "values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,'admin',:v8,:v9,:v10,:v11)",
                 {id, kind + 1, kind == 1 ? "配件进货" : "配件退货", l.part, l.price, sign * l.qty, l.price, when,
                  warehouse, supplierId, supplier, handler});
    }
    db::exec(db,
             "insert into PJ_RK(id,dj_zt,Date_Time,Provide_id,Provide_Name,W_Name,InvoiceNO,Personnel_Name,Settlement,"
             "YF_je,SF_je,YH_je,U_Name) values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,'现金',:v8,:v9,:v10,'admin')",
             {id, kind, when, supplierId, supplier, warehouse, invoice, handler, sign * due, sign * paid, sign * discount});
}

// Models: 所有车型 > 捷达 (J) > 捷达王 (J1); 桑塔纳 (S); a second 捷达 (J9) elsewhere.
// Parts: P1 刹车片 (J1), P2 机油 (J), P3 雨刮 (S), P4 灯泡 (model ZZ, not in the tree), P5 滤芯 (J9).
// May 2024: RK1 and RK2 receipts, TH1 a return, RK3 on the last second of the month; RK0 and RK9
// just outside; a sale of P1 that no page shows.
void fill(const QSqlDatabase& db)
{
    db::exec(db, "insert into Part_Class(Father_Num,Child_Num,NoteName) values"
                 "('00000001','J','捷达'),('J','J1','捷达王'),('00000001','S','桑塔纳'),('S','J9','捷达')");
    const char* parts[][5] = {{"P1", "刹车片", "scp", "J1", "盒"}, {"P2", "机油", "jy", "J", "桶"}, {"P3", "雨刮", "yg", "S", "根"},
                              {"P4", "灯泡", "dp", "ZZ", "个"},    {"P5", "滤芯", "lx", "J9", "个"}};
    for (const auto& p : parts)
        db::exec(db, "insert into PartBasic(P_ID,P_Name,P_NameShort,P_Specifications,P_Unit,P_Type) values(:v0,:v1,:v2,:v3,:v4,'标准')",
                 {p[0], p[1], p[2], p[3], p[4]});
    db::exec(db, "insert into ProvideBasic(Provide_id,Provide_Name,Provide_NameShort) values('G1','华达','hd'),('G2','华通','ht')");
    db::exec(db, "insert into PersonnelBasic(Personnel_id,Personnel_Name) values('01','张三'),('02','李四')");
    post(db, "RK0", 1, "2024-04-30 23:59:59", "G1", "华达", "总库", "张三", {{"P2", 1, 29}}, 29);
    post(db, "RK1", 1, "2024-05-02 10:00:00", "G1", "华达", "总库", "张三", {{"P1", 10, 9.5}, {"P2", 4, 30}}, 200, 5, "FP001");
    post(db, "RK2", 1, "2024-05-10 09:00:00", "G2", "华通", "一号库", "李四",
         {{"P1", 2, 10.25}, {"P3", 1, 12}, {"P4", 5, 2}, {"P5", 1, 8}}, 50.5);
    post(db, "TH1", 2, "2024-05-12 15:30:00", "G2", "华通", "总库", "张三", {{"P1", 3, 9.5}, {"P3", 2, 12}}, 52.5);
    post(db, "RK3", 1, "2024-05-31 23:59:59", "G1", "华达", "总库", "李四", {{"P2", 1, 31}}, 0);
    post(db, "RK9", 1, "2024-06-01 00:00:00", "G1", "华达", "总库", "张三", {{"P2", 1, 33}}, 33);
    db::exec(db, "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Date_Time,W_Name) "
                 "values('XS1',4,'配件销售','P1',20,2,'2024-05-20 08:00:00','总库')");
}

PurchaseQueryFilter may()
{
    PurchaseQueryFilter f;
    f.from = QDate(2024, 5, 1);
    f.to = QDate(2024, 5, 31);
    return f;
}

QList<QVariantList> rows(const QSqlDatabase& db, const purchasing::SearchQuery& q, const QStringList& fields)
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

QStringList firsts(const QSqlDatabase& db, const purchasing::SearchQuery& q, const QString& field)
{
    QStringList out;
    for (const QVariantList& r : rows(db, q, {field}))
        out << r[0].toString();
    return out;
}

// Per part: P_ID -> (NoteName, rksl, rkje, zje).
QMap<QString, QStringList> summary(const QSqlDatabase& db, const PurchaseQueryFilter& f)
{
    QMap<QString, QStringList> out;
    for (const QVariantList& r : rows(db, purchasing::purchasePartSummary(f), {"P_ID", "NoteName", "rksl", "rkje", "zje"}))
        out.insert(r[0].toString(), {r[1].toString(), Fixed4::fromVariant(r[2]).toString(3),
                                     Fixed4::fromVariant(r[3]).toString(4), Fixed4::fromVariant(r[4]).toString(2)});
    return out;
}

CategoryRow cat(const char* name, const char* jhsl, const char* jhje, const char* thsl, const char* thje)
{
    CategoryRow r{QString::fromUtf8(name), dec(jhsl), dec(jhje), dec(thsl), dec(thje), {}, {}};
    r.zsl = r.jhsl - r.thsl;
    r.zje = r.jhje - r.thje;
    return r;
}

QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestPurchaseQuery : public QObject {
    Q_OBJECT
private slots:
    void init() { testing::asAdmin(); }
    void documentsAndLines();
    void perPartAndJournal();
    void perCategory();
    void filters_data();
    void filters();
    void windowRunsAndJumps();
    void windowCategorySubtreeAndPage4();
    void pagesQueriedWhenShown();
    void viewDocument();
    void exportReadBack();
    void printToPdf();
};

void TestPurchaseQuery::documentsAndLines()
{
    testing::OpenSet set;
    fill(set.db());
    const auto docs = rows(set.db(), purchasing::purchaseDocuments(may()), {"id", "Dj_zt", "YF_je", "qk"});
    QCOMPARE(docs.size(), 4); // RK0 and RK9 lie outside, by one second
    const QStringList ids{"RK3", "TH1", "RK2", "RK1"};
    const QStringList due{"31.00", "-52.50", "50.50", "215.00"};
    const QStringList owed{"31.00", "0.00", "0.00", "10.00"};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(docs[i][0].toString(), ids[i]);
        QCOMPARE(Fixed4::fromVariant(docs[i][2]).toString(2), due[i]);
        QCOMPARE(Fixed4::fromVariant(docs[i][3]).toString(2), owed[i]);
    }
    QCOMPARE(docs[1][1].toInt(), 2);
    // A document's lines, unsigned.
    const auto lines = rows(set.db(), purchasing::purchaseDocumentLines("TH1"), {"P_ID", "sl", "zje"});
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0][0].toString(), QStringLiteral("P1"));
    QCOMPARE(lines[0][1].toDouble(), 3.0);
    QCOMPARE(lines[1][2].toDouble(), 24.0);
}

void TestPurchaseQuery::perPartAndJournal()
{
    testing::OpenSet set;
    fill(set.db());
    const auto parts = summary(set.db(), may());
    // P1: +10 at 9.5, +2 at 10.25, -3 at 9.5: average over 15 units is 144/15.
    QCOMPARE(parts.value("P1"), (QStringList{"捷达王", "9.000", "9.6000", "87.00"}));
    QCOMPARE(parts.value("P2"), (QStringList{"捷达", "5.000", "30.2000", "151.00"}));
    // Returned more than bought: negative quantity, positive average.
    QCOMPARE(parts.value("P3"), (QStringList{"桑塔纳", "-1.000", "12.0000", "-12.00"}));
    // A part of no known model is kept, under no model name.
    QCOMPARE(parts.value("P4"), (QStringList{"", "5.000", "2.0000", "10.00"}));
    QCOMPARE(parts.size(), 5);

    const auto journal = rows(set.db(), purchasing::purchaseJournal(may()), {"id", "sl", "zje", "Zt"});
    QCOMPARE(journal.size(), 9);
    QCOMPARE(journal.first()[0].toString(), QStringLiteral("RK3"));
    QCOMPARE(journal.last()[0].toString(), QStringLiteral("RK1"));
    Fixed4 qty, amount;
    for (const QVariantList& r : journal) {
        qty += Fixed4::fromVariant(r[1]);
        amount += Fixed4::fromVariant(r[2]);
    }
    QCOMPARE(qty.toString(3), QStringLiteral("19.000"));
    QCOMPARE(amount.toString(2), QStringLiteral("244.00"));

    // Quantities summing to 0 give an average of 0, not a division fault.
    post(set.db(), "TH2", 2, "2024-05-20 10:00:00", "G2", "华通", "一号库", "李四", {{"P4", 5, 2}}, 10);
    QCOMPARE(summary(set.db(), may()).value("P4"), (QStringList{"", "0.000", "2.0000", "0.00"}));
    post(set.db(), "RK4", 1, "2024-05-21 10:00:00", "G2", "华通", "一号库", "李四", {{"P5", 1, 8}}, 8);
    post(set.db(), "TH3", 2, "2024-05-22 10:00:00", "G2", "华通", "一号库", "李四", {{"P5", 2, 8}}, 16);
    db::exec(set.db(), "update StockChange set Sl=0 where P_ID='P5'");
    QCOMPARE(summary(set.db(), may()).value("P5"), (QStringList{"捷达", "0.000", "0.0000", "0.00"}));
}

void TestPurchaseQuery::perCategory()
{
    testing::OpenSet set;
    fill(set.db());
    // Two models named 捷达 share a row; parts of no known model stand under an empty name; the
    // amounts come out although the rows were written without a discount rate.
    QList<CategoryRow> got = purchasing::purchaseByCategory(set.db(), may());
    std::sort(got.begin(), got.end(), [](const CategoryRow& a, const CategoryRow& b) { return a.splx < b.splx; });
    const QList<CategoryRow> expected{cat("", "5", "10", "0", "0"), cat("捷达", "6", "159", "0", "0"),
                                      cat("捷达王", "12", "115.5", "3", "28.5"), cat("桑塔纳", "1", "12", "2", "24")};
    QCOMPARE(got.size(), expected.size());
    for (int i = 0; i < got.size(); ++i) {
        QCOMPARE(got[i].splx, expected[i].splx);
        QVERIFY2(got[i] == expected[i], qPrintable(got[i].splx + " " + got[i].zje.toString(2)));
    }
    // The fold in the order given: a row made by a return starts negative.
    const QList<CategoryRow> folded = purchasing::foldCategories(
        {{"甲", 3, dec("2"), dec("20")}, {"乙", 2, dec("1"), dec("5")}, {"甲", 2, dec("5"), dec("60")}});
    QCOMPARE(folded.size(), 2);
    QCOMPARE(folded[0].splx, QStringLiteral("甲"));
    QVERIFY(folded[0] == cat("甲", "5", "60", "2", "20"));
    QCOMPARE(folded[1].zje, dec("5"));
}

void TestPurchaseQuery::filters_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("supplier");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<QString>("warehouse");
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QStringList>("documents");  // page 1
    QTest::addColumn<QStringList>("lines");      // page 3: id/P_ID
    QTest::addColumn<int>("categoryRows");       // page 4
    const QString none;
    QTest::newRow("receipts") << 1 << none << none << QStringList() << none << none << QStringList{"RK3", "RK2", "RK1"}
                              << QStringList{"RK3/P2", "RK2/P1", "RK2/P3", "RK2/P4", "RK2/P5", "RK1/P1", "RK1/P2"} << 4;
    QTest::newRow("returns") << 2 << none << none << QStringList() << none << none << QStringList{"TH1"}
                             << QStringList{"TH1/P1", "TH1/P3"} << 2;
    QTest::newRow("supplier") << 0 << "华通" << none << QStringList() << none << none << QStringList{"TH1", "RK2"}
                              << QStringList{"TH1/P1", "TH1/P3", "RK2/P1", "RK2/P3", "RK2/P4", "RK2/P5"} << 4;
    QTest::newRow("supplier typed by hand") << 0 << "华" << none << QStringList() << none << none << QStringList()
                                            << QStringList() << 0;
    // A number narrows pages 1 to 3; page 4 looks at part fields only.
    QTest::newRow("document number") << 0 << none << "RK1" << QStringList() << none << none << QStringList{"RK1"}
                                     << QStringList{"RK1/P1", "RK1/P2"} << 0;
    QTest::newRow("invoice number") << 0 << none << "FP0" << QStringList() << none << none << QStringList{"RK1"}
                                    << QStringList() << 0;
    QTest::newRow("short name") << 0 << none << "scp" << QStringList() << none << none << QStringList()
                                << QStringList{"TH1/P1", "RK2/P1", "RK1/P1"} << 1;
    QTest::newRow("blanks are no text") << 3 << none << "  " << QStringList() << none << none << QStringList{"TH1"}
                                        << QStringList{"TH1/P1", "TH1/P3"} << 2;
    QTest::newRow("wildcard taken literally") << 0 << none << "%" << QStringList() << none << none << QStringList()
                                              << QStringList() << 0;
    // Categories leave page 1 alone.
    QTest::newRow("model subtree") << 0 << none << none << QStringList{"J1", "J"} << none << none
                                   << QStringList{"RK3", "TH1", "RK2", "RK1"}
                                   << QStringList{"RK3/P2", "TH1/P1", "RK2/P1", "RK1/P1", "RK1/P2"} << 2;
    QTest::newRow("warehouse") << 0 << none << none << QStringList() << "一号库" << none << QStringList{"RK2"}
                               << QStringList{"RK2/P1", "RK2/P3", "RK2/P4", "RK2/P5"} << 4;
    QTest::newRow("handler") << 0 << none << none << QStringList() << none << "李四" << QStringList{"RK3", "RK2"}
                             << QStringList{"RK3/P2", "RK2/P1", "RK2/P3", "RK2/P4", "RK2/P5"} << 4;
}

void TestPurchaseQuery::filters()
{
    QFETCH(int, kind);
    QFETCH(QString, supplier);
    QFETCH(QString, text);
    QFETCH(QStringList, categories);
    QFETCH(QString, warehouse);
    QFETCH(QString, handler);
    QFETCH(QStringList, documents);
    QFETCH(QStringList, lines);
    QFETCH(int, categoryRows);
    testing::OpenSet set;
    fill(set.db());
    PurchaseQueryFilter f = may();
    f.kind = kind == 3 ? DocKind::Returns : DocKind(kind);
    f.supplier = supplier;
    f.text = text;
    f.categories = categories;
    f.warehouse = warehouse;
    f.handler = handler;
    QCOMPARE(firsts(set.db(), purchasing::purchaseDocuments(f), "id"), documents);
    QStringList got;
    for (const QVariantList& r : rows(set.db(), purchasing::purchaseJournal(f), {"id", "P_ID", "Auto_ID"}))
        got << r[0].toString() + u'/' + r[1].toString();
    // Lines of one document share a time: compare them as sets within the date order.
    QStringList sortedGot = got, sortedLines = lines;
    sortedGot.sort();
    sortedLines.sort();
    QCOMPARE(sortedGot, sortedLines);
    QCOMPARE(purchasing::purchaseByCategory(set.db(), f).size(), categoryRows);
    // Page 2 lists the parts of page 3.
    QSet<QString> parts;
    for (const QString& l : lines)
        parts.insert(l.section(u'/', 1));
    QCOMPARE(summary(set.db(), f).size(), parts.size());
}

void TestPurchaseQuery::windowRunsAndJumps()
{
    testing::OpenSet set;
    fill(set.db());
    testing::asAdmin();
    loginState().UserWarehouses = {QStringLiteral("总库"), QStringLiteral("一号库")};
    testing::DockedForms dock;
    purchasing::registerPurchaseReports(functions::Registry::instance());
    QVERIFY(dock.run(QStringLiteral("Purchase"), QStringLiteral("AdvShapeButton3")));
    QCOMPARE(dock.forms.size(), 1);
    auto* w = qobject_cast<TF_P_RKTH*>(dock.forms.first());
    QVERIFY(w);
    QCOMPARE(w->objectName(), QStringLiteral("F_P_RKTH"));
    QCOMPARE(w->windowTitle(), QStringLiteral("进退货查询"));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // Opening runs the query for today: nothing posted today.
    QCOMPARE(w->PageControl1->currentIndex(), 0);
    QCOMPARE(w->DBGridEh1->rowCount(), 0);
    QCOMPARE(w->types->box()->text(), QStringLiteral("所有车型"));
    QCOMPARE(w->AdvComboBox2->itemText(0), QStringLiteral("所有仓库"));
    QCOMPARE(w->AdvComboBox2->count(), 3);
    QCOMPARE(w->AdvComboBox4->count(), 3);

    w->dates->setRange(QDate(2024, 5, 1), QDate(2024, 5, 31));
    w->BitBtn1->click();
    QCOMPARE(w->DBGridEh1->rowCount(), 4);
    QCOMPARE(w->DBGridEh1->footerText("id"), QStringLiteral("记录数："));
    QCOMPARE(w->DBGridEh1->footerText("Date_Time"), QStringLiteral("4"));
    QCOMPARE(w->DBGridEh1->footerText("YF_je"), QStringLiteral("244.00"));
    QCOMPARE(w->DBGridEh1->footerText("qk"), QStringLiteral("41.00"));
    // The detail follows the current document.
    QCOMPARE(w->Label9->text(), QStringLiteral("RK3"));
    QCOMPARE(w->DBGridEh4->rowCount(), 1);
    w->DBGridEh1->setCurrentRow(3);
    QCOMPARE(w->Label9->text(), QStringLiteral("RK1"));
    QCOMPARE(w->DBGridEh4->rowCount(), 2);
    QCOMPARE(w->DBGridEh4->footerText("zje"), QStringLiteral("215.00"));
    w->PageControl1->setCurrentIndex(2);
    QCOMPARE(w->DBGridEh3->rowCount(), 9);
    QCOMPARE(w->DBGridEh3->footerText("sl"), QStringLiteral("19.000"));
    w->PageControl1->setCurrentIndex(1);
    QCOMPARE(w->DBGridEh2->footerText("P_Name"), QStringLiteral("5"));
    // Page 4 is read only while it is the active page.
    w->PageControl1->setCurrentIndex(3);
    QCOMPARE(w->DBGridEh7->rowCount(), 0);
    w->PageControl1->setCurrentIndex(0);

    // "查看本单明细": the number into the text box, page 3, the query.
    QAction* lines = nullptr;
    for (QAction* a : w->DBGridEh1->popupMenu()->actions())
        if (a->text() == QStringLiteral("查看本单明细"))
            lines = a;
    QVERIFY(lines);
    lines->trigger();
    QCOMPARE(w->AdvEdit1->text(), QStringLiteral("RK1"));
    QCOMPARE(w->PageControl1->currentIndex(), 2);
    QCOMPARE(w->DBGridEh3->rowCount(), 2);
    w->PageControl1->setCurrentIndex(0);
    QCOMPARE(w->DBGridEh1->rowCount(), 1);
    w->PageControl1->setCurrentIndex(2);

    // A filter in the filter row is dropped by the next query.
    w->AdvEdit1->clear();
    w->DBGridEh3->setFilterText("P_ID", "P2");
    QCOMPARE(w->DBGridEh3->rowCount(), 1); // still RK1's lines
    QTest::keyClick(w->AdvEdit1, Qt::Key_Return);
    QCOMPARE(w->DBGridEh3->filterText("P_ID"), QString());
    QCOMPARE(w->DBGridEh3->rowCount(), 9);

    // "查看该配件明细" on page 2 and a double click on page 3 take the part's code.
    w->PageControl1->setCurrentIndex(1);
    w->DBGridEh2->setSortKeys({{0, "P_ID", Qt::AscendingOrder}});
    w->DBGridEh2->setCurrentRow(2);
    emit w->DBGridEh2->view()->doubleClicked(w->DBGridEh2->view()->currentIndex());
    QCOMPARE(w->AdvEdit1->text(), QStringLiteral("P3"));
    QCOMPARE(w->PageControl1->currentIndex(), 2);
    QCOMPARE(w->DBGridEh3->rowCount(), 2);
    QCOMPARE(w->DBGridEh3->footerText("zje"), QStringLiteral("-12.00"));

    // A change of a list runs the query: returns only.
    w->AdvEdit1->clear();
    w->PageControl1->setCurrentIndex(0);
    w->AdvComboBox1->setCurrentIndex(2);
    emit w->AdvComboBox1->activated(2);
    QCOMPARE(w->DBGridEh1->rowCount(), 1);
    QCOMPARE(w->DBGridEh1->footerText("YF_je"), QStringLiteral("-52.50"));

    // The supplier lookup: one hit is taken and runs the query.
    w->AdvComboBox1->setCurrentIndex(0);
    w->suppliers->box()->setText(QStringLiteral("hd"));
    QTest::keyClick(w->suppliers->box(), Qt::Key_Return);
    QCOMPARE(w->suppliers->box()->text(), QStringLiteral("华达"));
    QCOMPARE(w->DBGridEh1->rowCount(), 2);

    // The quick menu sets both dates and runs the query.
    {
        reportkit::TodayOverride fixed(QDate(2024, 5, 20));
        w->suppliers->box()->clear();
        w->dates->choose(QStringLiteral("本月"));
        QCOMPARE(w->dates->from(), QDate(2024, 5, 1));
        QCOMPARE(w->DBGridEh1->rowCount(), 3); // RK3 lies after the 20th
    }

    // Esc closes the window and keeps the grids' layouts.
    w->DBGridEh3->setColumnWidth(w->DBGridEh3->columnIndex("P_Name"), 233);
    QPointer<QWidget> alive(w);
    w->setAttribute(Qt::WA_DeleteOnClose);
    dock.forms.clear();
    QTest::keyClick(w, Qt::Key_Escape);
    QTRY_VERIFY(!alive);
    TF_P_RKTH again;
    QCOMPARE(again.DBGridEh3->columns()[again.DBGridEh3->columnIndex("P_Name")].width, 233);
}

void TestPurchaseQuery::windowCategorySubtreeAndPage4()
{
    testing::OpenSet set;
    fill(set.db());
    TF_P_RKTH w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.dates->setRange(QDate(2024, 5, 1), QDate(2024, 5, 31));
    w.PageControl1->setCurrentIndex(3);
    w.BitBtn1->click();
    QCOMPARE(w.DBGridEh7->rowCount(), 4);
    QCOMPARE(w.DBGridEh7->footerText("jhje"), QStringLiteral("296.50"));
    QCOMPARE(w.DBGridEh7->footerText("thje"), QStringLiteral("52.50"));
    QCOMPARE(w.DBGridEh7->footerText("zje"), QStringLiteral("244.00"));
    QCOMPARE(w.DBGridEh7->footerText("zsl"), QStringLiteral("19.000"));

    // 捷达 and its descendant 捷达王; the focus goes to the text box.
    w.types->button()->click();
    QTreeWidgetItem* root = w.types->tree()->topLevelItem(0);
    QTreeWidgetItem* jetta = nullptr;
    for (int i = 0; i < root->childCount(); ++i)
        if (categorytree::nodeData(root->child(i)).Child_Num == QLatin1String("J"))
            jetta = root->child(i);
    QVERIFY(jetta);
    w.types->tree()->setCurrentItem(jetta);
    w.types->okButton()->click();
    QCOMPARE(w.types->box()->text(), QStringLiteral("捷达"));
    QCOMPARE(w.filter().categories, (QStringList{"J1", "J"}));
    QTRY_VERIFY(w.AdvEdit1->hasFocus());
    QCOMPARE(w.DBGridEh7->rowCount(), 2);
    QCOMPARE(w.DBGridEh7->footerText("zje"), QStringLiteral("238.00"));
    w.PageControl1->setCurrentIndex(1);
    QCOMPARE(w.DBGridEh2->rowCount(), 2);
    w.PageControl1->setCurrentIndex(0);
    QCOMPARE(w.DBGridEh1->rowCount(), 4); // documents are not narrowed by model
    w.PageControl1->setCurrentIndex(3);
    // "所有车型" lifts it.
    w.types->button()->click();
    w.types->tree()->setCurrentItem(root);
    w.types->okButton()->click();
    QVERIFY(w.filter().categories.isEmpty());
    QCOMPARE(w.DBGridEh7->rowCount(), 4);
    // Page 4 keeps its rows while another page is queried.
    w.PageControl1->setCurrentIndex(0);
    w.AdvEdit1->setText(QStringLiteral("RK2"));
    w.BitBtn1->click();
    QCOMPARE(w.DBGridEh7->rowCount(), 4);
    QCOMPARE(w.DBGridEh1->rowCount(), 1);
    QVERIFY(w.DBGridEh7->popupMenu()->actions().size() > 0);
    QCOMPARE(w.DBGridEh7->view()->contextMenuPolicy(), Qt::NoContextMenu);
}

// A query reads the page shown; a hidden page is read when it is shown, and only when the query
// changed since it was read. Rows posted between the query and the showing tell when a page was
// read.
void TestPurchaseQuery::pagesQueriedWhenShown()
{
    testing::OpenSet set;
    fill(set.db());
    TF_P_RKTH w;
    w.dates->setRange(QDate(2024, 5, 1), QDate(2024, 5, 31));
    w.BitBtn1->click();
    QCOMPARE(w.DBGridEh1->rowCount(), 4);
    QCOMPARE(w.DBGridEh2->rowCount(), 0);
    QCOMPARE(w.DBGridEh3->rowCount(), 0);

    post(set.db(), "RK4", 1, "2024-05-20 10:00:00", "G1", "华达", "总库", "张三", {{"P3", 1, 12}}, 12);
    w.PageControl1->setCurrentIndex(2);
    QCOMPARE(w.DBGridEh3->rowCount(), 10); // read now, RK4 included
    w.PageControl1->setCurrentIndex(0);
    QCOMPARE(w.DBGridEh1->rowCount(), 4); // read before RK4 and not read again

    // A list changed while page 1 is shown: page 1 is read, page 3 waits until it is shown.
    w.AdvComboBox1->setCurrentIndex(1);
    emit w.AdvComboBox1->activated(1);
    QCOMPARE(w.DBGridEh1->rowCount(), 4); // RK1, RK2, RK3, RK4
    QCOMPARE(w.DBGridEh3->rowCount(), 10);
    w.PageControl1->setCurrentIndex(2);
    QCOMPARE(w.DBGridEh3->rowCount(), 8); // TH1's two lines gone

    // Page 4 keeps its last result when shown; it is read by a query while it is shown.
    w.PageControl1->setCurrentIndex(3);
    QCOMPARE(w.DBGridEh7->rowCount(), 0);
    w.BitBtn1->click();
    QVERIFY(w.DBGridEh7->rowCount() > 0);
}

void TestPurchaseQuery::viewDocument()
{
    testing::OpenSet set;
    fill(set.db());
    QStringList printed;
    reports::setDocumentPrinter([&](docprint::Method method, const QString& id, QWidget*) { printed << docprint::methodName(method) + ':' + id; });
    TF_P_RKTH w;
    w.viewDocument(); // an empty list: nothing
    QVERIFY(printed.isEmpty());
    w.dates->setRange(QDate(2024, 5, 1), QDate(2024, 5, 31));
    w.BitBtn1->click();
    w.DBGridEh1->setCurrentRow(1);
    emit w.DBGridEh1->view()->doubleClicked(w.DBGridEh1->view()->currentIndex());
    w.DBGridEh1->setCurrentRow(2);
    w.SpeedButton3->click();
    w.PageControl1->setCurrentIndex(2);
    w.DBGridEh3->setCurrentRow(0);
    w.SpeedButton3->click();
    w.PageControl1->setCurrentIndex(1);
    w.SpeedButton3->click(); // the per-part page has no document
    QCOMPARE(printed, (QStringList{"PrintTH:TH1", "PrintRK:RK2", "PrintRK:RK3"}));
    reports::setDocumentPrinter({});
}

// The export through the save dialog, read back from the file: every row and shown column.
void TestPurchaseQuery::exportReadBack()
{
    testing::OpenSet set;
    fill(set.db());
    TF_P_RKTH w;
    w.dates->setRange(QDate(2024, 5, 1), QDate(2024, 5, 31));
    w.BitBtn1->click();
    w.PageControl1->setCurrentIndex(1);
    w.DBGridEh2->setSortKeys({{0, "zje", Qt::DescendingOrder}});
    const QString chosen = set.home.path("进退货汇总");
    set.files.answerNext(chosen);
    w.SpeedButton10->click();
    QCOMPARE(set.files.asked().size(), 1);
    QCOMPARE(set.messages.last(), QStringLiteral("导出完成！"));
    excel::Workbook book;
    QVERIFY2(book.open(chosen + ".xlsx"), qPrintable(book.errorText()));
    QCOMPARE(book.rowCount(), 7); // the titles, five rows and the footer line
    const QStringList titles{"配件编码", "配件名称", "单位", "规格", "适用车型", "进货数量", "平均进价", "总金额"};
    for (int c = 0; c < titles.size(); ++c)
        QCOMPARE(book.cell(1, c + 1), titles[c]);
    QCOMPARE(book.cell(2, 1), QStringLiteral("P2"));
    QCOMPARE(book.cell(2, 7), QStringLiteral("30.2"));
    QCOMPARE(book.cell(2, 8), QStringLiteral("151"));
    QCOMPARE(book.cell(6, 1), QStringLiteral("P3"));
    QCOMPARE(book.cell(6, 6), QStringLiteral("-1"));
    const QList<int> shown = w.DBGridEh2->visibleColumns();
    for (int c = 0; c < titles.size(); ++c) {
        const QString footer = w.DBGridEh2->footerText(shown[c]);
        QCOMPARE(book.cell(7, c + 1), footer.isEmpty() || !money::readNumber(footer).ok() ? footer : money::plainText(money::readNumber(footer).value));
    }

    // An empty page asks nothing.
    set.messages.clear();
    w.AdvEdit1->setText(QStringLiteral("没有这个"));
    w.BitBtn1->click();
    QCOMPARE(w.DBGridEh2->rowCount(), 0);
    w.SpeedButton10->click();
    QVERIFY(set.messages.shown().isEmpty());
    QCOMPARE(set.files.asked().size(), 1);
}

void TestPurchaseQuery::printToPdf()
{
    testing::OpenSet set;
    QVERIFY(QFontDatabase::families(QFontDatabase::SimplifiedChinese).size() > 0);
    fill(set.db());
    // Enough lines for several pages.
    set.db().transaction();
    for (int i = 0; i < 80; ++i)
        post(set.db(), qPrintable(QStringLiteral("RKM%1").arg(i, 3, 10, QLatin1Char('0'))), 1,
             qPrintable(QStringLiteral("2024-05-15 10:%1:00").arg(i % 60, 2, 10, QLatin1Char('0'))), "G1", "华达", "总库",
             "张三", {{"P2", 1, 30}}, 30);
    set.db().commit();
    TF_P_RKTH w;
    w.dates->setRange(QDate(2024, 5, 1), QDate(2024, 5, 31));
    w.BitBtn1->click();
    w.PageControl1->setCurrentIndex(2);
    QCOMPARE(w.activeGrid(), w.DBGridEh3);
    QCOMPARE(w.activeTitle(), QStringLiteral("进退货流水表"));
    const QString pdf = set.home.path("journal.pdf");
    QVERIFY(w.activeGrid()->printToPdf({w.activeTitle()}, pdf));
    const QString text = pdfText(pdf);
    const int pages = int(text.count(QStringLiteral("进退货流水表")));
    QVERIFY2(pages >= 2, qPrintable(text.left(400)));
    QVERIFY(text.contains(QStringLiteral("第1页/共%1页").arg(pages)));
    QVERIFY(text.contains(QStringLiteral("第%1页/共%1页").arg(pages)));
    QVERIFY(text.contains(QStringLiteral("打印时间：")));
    QVERIFY(text.contains(QStringLiteral("RKM079")));
    QVERIFY(text.contains(QStringLiteral("2,644.00")) || text.contains(QStringLiteral("2644.00")));
}

QTEST_MAIN(TestPurchaseQuery)
#include "tst_purchase_query.moc"

