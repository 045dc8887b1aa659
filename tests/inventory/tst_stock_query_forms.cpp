// The stock query windows over a small set: the stock tab with and without the cost right, the
// pivot's columns, the period movement tab, the movement report, the drill-downs of one part and
// the distribution report's pie; the main menu opens the three docked windows.
#include "core/Functions.h"
#include "core/LoginState.h"
#include "core/ledger/StockLedger.h"
#include "docservices/reports/ReportGrids.h"
#include "inventory/InventoryRegistration.h"
#include "inventory/StockQuery.h"
#include "inventory/StockQueryForms.h"
#include "platform/AppHome.h"
#include "platform/Db.h"
#include "platform/IniFile.h"
#include "platform/charts/PieChart.h"
#include "platform/grid/DataGrid.h"
#include "platform/reportkit/DateRangeBar.h"
#include "platform/reportkit/QuickRange.h"
#include "support/Books.h"
#include "support/FilterRowTests.h"
#include "support/FormTests.h"
#include "support/PostingHarness.h"
#include "support/TestSupport.h"
#include "tools/SampleSet.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QHeaderView>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>
#include <optional>

using money::Fixed4;
using ledger::MoveKind;

namespace {

// Calls seen at the first paint of a widget.
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget* widget, std::function<void()> seen) : m_seen(std::move(seen)) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_seen)
            std::exchange(m_seen, {})();
        return false;
    }

private:
    std::function<void()> m_seen;
};

const QString kA = QStringLiteral("A库"), kB = QStringLiteral("B库");
const QDate kToday(2026, 12, 15);

void book(const QSqlDatabase& db, MoveKind kind, const QString& part, const QString& warehouse, int qty, int price, const QDate& day,
          const QString& no)
{
    db::Transaction t(db);
    ledger::StockLine l;
    l.docNo = no, l.kind = kind, l.partId = part, l.warehouse = warehouse;
    l.qty = Fixed4::fromInt(qty), l.price = Fixed4::fromInt(price);
    l.dateTime = day.toString(Qt::ISODate) + QStringLiteral(" 10:00:00");
    ledger::postStockLine(testing::fixedContext(db, QDateTime(day, QTime(10, 0))), l);
    t.commit();
}

void seed(const QSqlDatabase& db)
{
    db::exec(db, QStringLiteral("insert into PartBasic(P_ID,P_Name,P_Unit,P_NameShort,P_RetailPrice) values"
                                "('P1','刹车片','套','scp',20),('P2','机油滤清器','个','jylqq',15)"));
    db::exec(db, QStringLiteral("insert or ignore into WareBasic(id,W_Name) values('W1',:v0),('W2',:v1),('W3','C库')"), {kA, kB});
    book(db, MoveKind::Purchase, "P1", kA, 10, 10, kToday.addMonths(-2), "RK1");
    book(db, MoveKind::Purchase, "P1", kB, 4, 12, kToday.addMonths(-2), "RK2");
    book(db, MoveKind::Sale, "P1", kA, 5, 20, kToday, "XS1");
    book(db, MoveKind::SaleReturn, "P1", kA, 2, 20, kToday, "XT1");
    book(db, MoveKind::Repair, "P1", kA, 1, 25, kToday, "WX1");
    book(db, MoveKind::Purchase, "P2", kB, 3, 5, kToday.addDays(-1), "RK3");
}

// The cells and footers of a shown grid whose text is wider than their column.
QStringList clippedCells(const grid::DataGrid& g)
{
    QStringList out;
    const QTableView* v = g.view();
    const QAbstractItemModel* m = v->model();
    for (int c = 0; c < m->columnCount(); ++c) {
        const int room = v->horizontalHeader()->sectionSize(c) - 8;
        QStringList texts{g.footerText(c)};
        for (int r = 0; r < m->rowCount(); ++r)
            texts << m->index(r, c).data().toString();
        for (const QString& text : texts)
            if (v->fontMetrics().horizontalAdvance(text) > room)
                out << m->headerData(c, Qt::Horizontal).toString() + QStringLiteral(": ") + text;
    }
    return out;
}

void choose(QComboBox* box, const QString& text)
{
    const int i = box->findText(text);
    box->setCurrentIndex(i);
    Q_EMIT box->activated(i);
}

} // namespace

class TestStockQueryForms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void stockWindow();
    void closedWhileOpening();
    void stockTabShowsTheServiceRows();
    void filterRowOnEveryTab();
    void rightsAndLayouts();
    void drillDowns();
    void distribution();
    void amountsShowWhole();
    void movementReportWindow();
    void openedFromTheMenu();
    void screenshots();
};

void TestStockQueryForms::stockWindow()
{
    testing::OpenSet s;
    testing::asAdmin();
    reportkit::TodayOverride today(kToday);
    seed(s.db());
    // A model's whole name shows.
    const QString model = QStringLiteral("北辰星悦2018款 3.0T");
    db::exec(s.db(), QStringLiteral("insert into Part_Class(Father_Num,Child_Num,NoteName) values('00000001','00000009',:v0)"), {model});
    db::exec(s.db(), QStringLiteral("update PartBasic set P_Specifications='00000009' where P_ID='P1'"));
    {
        // The window is made without reading; once it shows and is drawn, its first list is
        // read off the interface thread, and meanwhile it answers: another tab is chosen and
        // typed into, and stays chosen when the rows come.
        testing::HeldReaders held;
        TF_KC_Stock w;
        QVERIFY(!w.reading());
        QCOMPARE(w.DBGridEh1->rowCount(), 0);
        std::optional<bool> readingAtFirstPaint;
        FirstPaint paints(&w, [&] { readingAtFirstPaint = w.reading(); });
        bool reading = false, busy = false, costButton = true;
        testing::OnceReading once(&w, [&] {
            reading = w.isVisible();
            busy = grid::busy(w.DBGridEh1);
            w.PageControl1->setCurrentIndex(2);
            costButton = w.SpeedButton3->isEnabled();
            QTest::keyClicks(w.AdvEdit3, QStringLiteral("P1"));
            held.release();
        });
        QVERIFY(testing::shownAndRead(w));
        QCOMPARE(readingAtFirstPaint, std::optional<bool>(false));
        QVERIFY(reading);
        QVERIFY(busy);
        QVERIFY(!costButton); // "调整均价" belongs to the first tab
        QCOMPARE(w.PageControl1->currentIndex(), 2);
        QCOMPARE(w.AdvEdit3->text(), QStringLiteral("P1"));
        QVERIFY(!grid::busy(w.DBGridEh1));
        QCOMPARE(w.DBGridEh3->rowCount(), 0); // typed, not queried
        w.AdvEdit3->clear();
        QCOMPARE(w.DBGridEh1->rowCount(), 2);
        QCOMPARE(w.DBGridEh1->currentRow(), 0);
        QCOMPARE(w.DBGridEh1->value(0, QStringLiteral("NoteName")).toString(), model);
        QVERIFY2(clippedCells(*w.DBGridEh1).filter(model).isEmpty(), qPrintable(clippedCells(*w.DBGridEh1).join(u'|')));
        QVERIFY(w.DBGridEh1->view()->isColumnHidden(w.DBGridEh1->columnIndex(QStringLiteral("cb"))) == false);
        // The pivot over every warehouse: four part columns, five per warehouse, three totals; a
        // missing cell counts as 0 in the totals.
        w.PageControl1->setCurrentIndex(1);
        w.BitBtn2->click();
        QCOMPARE(w.DBGridEh2->columnCount(), 4 + 5 * 3 + 3);
        QCOMPARE(w.DBGridEh2->columns().at(4).group, kA);
        QCOMPARE(w.DBGridEh2->columns().at(4).field, QStringLiteral("F_W1_sl"));
        QCOMPARE(w.DBGridEh2->value(1, QStringLiteral("sl")).toDouble(), 3.0);
        QCOMPARE(w.DBGridEh2->footerSum(QStringLiteral("sl")).toString(0), QStringLiteral("13")); // 6 + 4 + 3
        // One warehouse: parts without stock there have empty totals.
        choose(w.AdvComboBox2, kA);
        QCOMPARE(w.DBGridEh2->columnCount(), 4 + 5 + 3);
        QVERIFY(w.DBGridEh2->value(1, QStringLiteral("sl")).isNull());
        // The period movement of this month.
        w.PageControl1->setCurrentIndex(2);
        w.dates->setRange(QDate(2026, 12, 1), kToday);
        w.BitBtn3->click();
        QCOMPARE(w.DBGridEh3->rowCount(), 2);
        QCOMPARE(w.DBGridEh3->value(0, QStringLiteral("xssl")).toDouble(), 6.0); // 5 sold, 1 in a repair
        QCOMPARE(w.DBGridEh3->value(0, QStringLiteral("qcsl")).toDouble(), 14.0);
    }
    // Without U_Kc 12 the cost columns are hidden.
    loginState().UserRights[rights::U_Kc - 1][11] = u'0';
    TF_KC_Stock w;
    QVERIFY(!w.DBGridEh1->visibleColumns().contains(w.DBGridEh1->columnIndex(QStringLiteral("cb"))));
    QVERIFY(!w.DBGridEh1->visibleColumns().contains(w.DBGridEh1->columnIndex(QStringLiteral("zje"))));
    QVERIFY(w.DBGridEh1->visibleColumns().contains(w.DBGridEh1->columnIndex(QStringLiteral("zsl"))));
}

// Closing the window while its first list is read stops the read: the window goes (docked, it
// deletes itself) and nothing lands in it after; the layouts it had are kept.
void TestStockQueryForms::closedWhileOpening()
{
    testing::OpenSet s;
    testing::asAdmin();
    reportkit::TodayOverride today(kToday);
    seed(s.db());
    const auto width = [](grid::DataGrid* g, const QString& field) {
        return g->view()->horizontalHeader()->sectionSize(g->columnIndex(field));
    };
    auto* w = new TF_KC_Stock;
    w->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TF_KC_Stock> alive = w;
    w->DBGridEh1->view()->horizontalHeader()->resizeSection(w->DBGridEh1->columnIndex(QStringLiteral("P_Name")), 133);
    w->DBGridEh3->view()->horizontalHeader()->resizeSection(w->DBGridEh3->columnIndex(QStringLiteral("spmc")), 177);
    testing::HeldReaders held;
    bool closed = false;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (alive && alive->reading()) {
            poll.stop();
            closed = alive->close();
        }
    });
    poll.start();
    const int writes = IniFile::writesSoFar();
    w->show();
    QVERIFY(QTest::qWaitFor([&] { return closed && !alive; }, 60000));
    // Both grids' layouts, under their two sections, in one write of "Grid.ini".
    QCOMPARE(IniFile::writesSoFar(), writes + 1);
    held.release();
    grid::waitForReaders();
    QCoreApplication::processEvents();

    TF_KC_Stock again;
    QCOMPARE(width(again.DBGridEh1, QStringLiteral("P_Name")), 133);
    QCOMPARE(width(again.DBGridEh3, QStringLiteral("spmc")), 177);
    QVERIFY(testing::shownAndRead(again));
    QCOMPARE(again.DBGridEh1->rowCount(), 2);
}

// The stock tab shows the service's rows cell for cell, in its order: codes out of the catalogue's
// order and in either case, empty and missing texts, a category without a node or a name, a
// stock row of another case, with and without the open parts-issue lines.
void TestStockQueryForms::stockTabShowsTheServiceRows()
{
    testing::OpenSet s;
    testing::asAdmin();
    reportkit::TodayOverride today(kToday);
    seed(s.db());
    db::exec(s.db(), QStringLiteral("insert into Part_Class(Father_Num,Child_Num,NoteName) values('00000001','00000007','轿车'),"
                                    "('00000001','00000008',NULL)"));
    db::exec(s.db(), QStringLiteral("insert into PartBasic(P_ID,P_Name,P_Unit,P_Type,P_Specifications,P_RetailPrice,hjwz) values"
                                    "('p10','火花塞',NULL,'',  '00000007',8.5,'B-2'),('a3',NULL,'个','T3','00000008',0,NULL),"
                                    "('B1','雨刮',  '副','T4','99999999',33.3333,'')"));
    db::exec(s.db(), QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values(:v0,'P10',3,2.3333),(:v1,'A3',0,4),"
                                    "(:v0,'b1',-2,1.5),(:v1,'b1',7,1.25)"),
             {kA, kB});
    db::exec(s.db(), QStringLiteral("insert into Lld(id,P_ID,sl,W_Name,wx_zt) values('L1','B1',9,:v1,0)"), {kB});
    TF_KC_Stock w;
    QVERIFY(testing::shownAndRead(w));
    for (const bool lessOpenIssues : {false, true}) {
        if (lessOpenIssues)
            w.CheckBox2->click();
        inventory::StockQueryFilter f;
        f.lessOpenIssues = lessOpenIssues;
        const QList<inventory::StockQueryRow> rows = inventory::stockRows(s.db(), f);
        QCOMPARE(w.DBGridEh1->rowCount(), rows.size());
        QCOMPARE(rows.size(), 5);
        for (int r = 0; r < rows.size(); ++r) {
            const inventory::StockQueryRow& e = rows[r];
            const QStringList texts{e.P_ID, e.P_Name, e.P_Unit, e.P_Type, e.NoteName, e.hjwz};
            const QList<double> figures{e.zsl.toDouble(), e.cb.toDouble(), e.zje.toDouble(), e.P_RetailPrice.toDouble(), e.xsze.toDouble()};
            QStringList shownTexts;
            QList<double> shownFigures;
            for (const char* field : {"P_ID", "P_Name", "P_Unit", "P_Type", "NoteName", "hjwz"})
                shownTexts << w.DBGridEh1->value(r, QLatin1String(field)).toString();
            for (const char* field : {"zsl", "cb", "zje", "P_RetailPrice", "xsze"})
                shownFigures << w.DBGridEh1->value(r, QLatin1String(field)).toDouble();
            QCOMPARE(shownTexts, texts);
            QCOMPARE(shownFigures, figures);
        }
    }
}

// Each tab's grid opens with the filter row under its titles; typing there narrows the rows shown,
// also in the pivot whose columns each query rebuilds.
void TestStockQueryForms::filterRowOnEveryTab()
{
    testing::OpenSet s;
    testing::asAdmin();
    reportkit::TodayOverride today(kToday);
    seed(s.db());
    TF_KC_Stock w;
    QVERIFY(testing::shownAndRead(w));
    for (grid::DataGrid* g : {w.DBGridEh1, w.DBGridEh2, w.DBGridEh3})
        QVERIFY2(g->filterRowVisible(), qPrintable(g->objectName()));
    // Columns that stay while the rest scrolls: the part's code and name, its four pivot columns,
    // the movement page's first three.
    QCOMPARE(QList<int>({w.DBGridEh1->frozenColumns(), w.DBGridEh2->frozenColumns(), w.DBGridEh3->frozenColumns()}),
             QList<int>({2, 4, 3}));
    QCOMPARE(w.DBGridEh1->rowCount(), 2);
    auto* code = w.DBGridEh1->findChild<QLineEdit*>(QStringLiteral("filter_P_ID"));
    QVERIFY(code);
    code->setText(QStringLiteral("P2"));
    QCOMPARE(w.DBGridEh1->rowCount(), 1);
    QCOMPARE(w.DBGridEh1->value(0, QStringLiteral("P_Name")).toString(), QStringLiteral("机油滤清器"));

    w.PageControl1->setCurrentIndex(1);
    w.BitBtn2->click();
    QCOMPARE(w.DBGridEh2->rowCount(), 2);
    auto* name = w.DBGridEh2->findChild<QLineEdit*>(QStringLiteral("filter_P_Name"));
    QVERIFY(name);
    name->setText(QStringLiteral("刹车"));
    QCOMPARE(w.DBGridEh2->rowCount(), 1);
    QCOMPARE(w.DBGridEh2->value(0, QStringLiteral("P_ID")).toString(), QStringLiteral("P1"));
}

void TestStockQueryForms::rightsAndLayouts()
{
    testing::OpenSet s;
    testing::asAdmin();
    reportkit::TodayOverride today(kToday);
    seed(s.db());
    const auto width = [](grid::DataGrid* g) {
        return g->view()->horizontalHeader()->sectionSize(g->columnIndex(QStringLiteral("P_Name")));
    };
    {
        TF_KC_Stock w;
        w.DBGridEh1->view()->horizontalHeader()->resizeSection(w.DBGridEh1->columnIndex(QStringLiteral("P_Name")), 133);
        w.DBGridEh3->view()->horizontalHeader()->resizeSection(w.DBGridEh3->columnIndex(QStringLiteral("spmc")), 177);
        QVERIFY(w.close());
    }
    const int defaultWidth = [&] {
        loginState().UserName = QStringLiteral("clerk");
        TF_KC_Stock w;
        // The stock grid's layout is the operator's own; the movement grid's is shared.
        const int shared = w.DBGridEh3->view()->horizontalHeader()->sectionSize(w.DBGridEh3->columnIndex(QStringLiteral("spmc")));
        return shared == 177 ? width(w.DBGridEh1) : -1;
    }();
    QVERIFY(defaultWidth != 133 && defaultWidth > 0);
    loginState().UserName = QStringLiteral("admin");
    {
        TF_KC_Stock w;
        QCOMPARE(width(w.DBGridEh1), 133);
    }

    // Without U_Kc 12 the cost columns stay hidden whatever the layout says; a layout saved then
    // keeps them as chosen, so they show again once the right is granted.
    const auto costShown = [](const TF_KC_Stock& w) {
        const QList<int> shown = w.DBGridEh1->visibleColumns();
        return QStringLiteral("%1%2").arg(shown.contains(w.DBGridEh1->columnIndex(QStringLiteral("cb"))))
            .arg(shown.contains(w.DBGridEh1->columnIndex(QStringLiteral("zje"))));
    };
    loginState().UserRights[rights::U_Kc - 1][11] = u'0';
    {
        TF_KC_Stock w;
        QCOMPARE(costShown(w), QStringLiteral("00"));
        QCOMPARE(width(w.DBGridEh1), 133); // the rest of the layout is the operator's
        QVERIFY(w.close());
    }
    loginState().UserRights[rights::U_Kc - 1][11] = u'1';
    {
        TF_KC_Stock w;
        QCOMPARE(costShown(w), QStringLiteral("11"));
        // The pivot's columns are the query's: its chooser is disabled.
        QCOMPARE(w.DBGridEh2->popupMenu()->actions().constFirst()->text(), QStringLiteral("设置显示列"));
        QVERIFY(!w.DBGridEh2->popupMenu()->actions().constFirst()->isEnabled());
        QVERIFY(w.DBGridEh1->popupMenu()->actions().constFirst()->isEnabled());
    }

    // Export and print of every tab need U_Other position 4.
    loginState().UserRights[rights::U_Other - 1] = QStringLiteral("1110111111");
    TF_KC_Stock w;
    QStringList shown;
    for (QToolButton* b : {w.SpeedButton10, w.SpeedButton12}) {
        testing::ModalWatch watch([&](QWidget* m) {
            shown << QString::fromLatin1(m->metaObject()->className());
            m->close();
        });
        b->click();
    }
    QCOMPARE(shown, QStringList({QStringLiteral("TF_Popedom"), QStringLiteral("TF_Popedom")}));
}

void TestStockQueryForms::drillDowns()
{
    testing::OpenSet s;
    testing::asAdmin();
    reportkit::TodayOverride today(kToday);
    seed(s.db());
    QStringList printed;
    reports::setDocumentPrinter([&](docprint::Method method, const QString& id, QWidget*) { printed << docprint::methodName(method) + u' ' + id; });
    loginState().UserWarehouses = QStringList{kA, kB};
    TF_KC_MX mx;
    QVERIFY(mx.DBGridEh1->filterRowVisible());
    mx.setPart(QStringLiteral("P1"), QStringLiteral("刹车片"), QStringLiteral("8"));
    mx.dates->setRange(kToday.addYears(-1), kToday);
    mx.query();
    QCOMPARE(mx.DBGridEh1->rowCount(), 5);
    choose(mx.AdvComboBox2, QStringLiteral("销售单")); // kinds 4 and 6
    QCOMPARE(mx.DBGridEh1->rowCount(), 2);
    QCOMPARE(mx.DBGridEh1->value(1, QStringLiteral("id")).toString(), QStringLiteral("WX1"));
    mx.DBGridEh1->setCurrentRow(1);
    mx.SpeedButton11->click();
    mx.DBGridEh1->setCurrentRow(0);
    mx.SpeedButton11->click();
    QCOMPARE(printed, QStringList({QStringLiteral("PrintWXD WX1"), QStringLiteral("PrintXS XS1")}));
    // A warehouse chosen by hand shows that warehouse's stock.
    choose(mx.AdvComboBox1, kB);
    QCOMPARE(mx.Label8->text(), QStringLiteral("4"));
    QCOMPARE(mx.DBGridEh1->rowCount(), 0);
    reports::setDocumentPrinter({});
    // Two title lines; the layout kept under the form's name.
    QCOMPARE(mx.printTitles(), (QStringList{QStringLiteral("库存明细查询"), QStringLiteral("配件编码：P1")}));
    const int nameColumn = mx.DBGridEh1->columnIndex(QStringLiteral("P_Name"));
    mx.DBGridEh1->setColumnWidth(nameColumn, 171);
    mx.reject();
    TF_KC_MX again;
    QCOMPARE(again.DBGridEh1->columns().at(again.DBGridEh1->columnIndex(QStringLiteral("P_Name"))).width, 171);
    QVERIFY(IniFile(apphome::gridIni()).sectionExists(QStringLiteral("F_KC_MX")));

    // 5 sold, 2 returned, 1 in a repair today: 4 sold today.
    TF_KC_FB fb;
    fb.setPart(QStringLiteral("P1"), QStringLiteral("刹车片"));
    fb.fill();
    QCOMPARE(fb.DBGridEh1->rowCount(), 2);
    QCOMPARE(fb.StringGrid1->item(0, 0)->text(), QStringLiteral("本日销售数量："));
    QCOMPARE(fb.StringGrid1->item(0, 1)->text(), QStringLiteral("4"));
    QCOMPARE(fb.StringGrid1->item(1, 1)->text(), QStringLiteral("￥85.00")); // 100 - 40 + 25
    QCOMPARE(fb.StringGrid1->item(9, 1)->text(), QStringLiteral("10")); // A 6, B 4
}

void TestStockQueryForms::distribution()
{
    testing::OpenSet s;
    testing::asAdmin();
    seed(s.db());
    // Ten warehouses with stock, one (C库) without.
    for (int i = 4; i <= 11; ++i) {
        const QString w = QStringLiteral("W%1库").arg(i);
        db::exec(s.db(), QStringLiteral("insert into WareBasic(id,W_Name) values(:v0,:v1)"), {QStringLiteral("W%1").arg(i), w});
        book(s.db(), MoveKind::Purchase, "P2", w, i, 1, kToday, QStringLiteral("R%1").arg(i));
    }
    loginState().UserWarehouses.clear();
    QSqlQuery q = db::exec(s.db(), QStringLiteral("select W_Name from WareBasic order by rowid"));
    while (q.next())
        loginState().UserWarehouses << q.value(0).toString();
    TF_kc_kcfbqk w;
    w.BitBtn1->click();
    QCOMPARE(w.DBGridEh1->rowCount(), 10);
    w.RadioButton2->setChecked(true);
    const charts::PieChart* pie = w.Chart1;
    QCOMPARE(pie->title(), QStringLiteral("库存分布图表"));
    QCOMPARE(pie->sliceCount(), 10);
    QStringList names;
    for (int i = 0; i < pie->sliceCount(); ++i)
        names << pie->sliceLabel(i).section(u' ', 0, 0);
    QVERIFY(!names.contains(QStringLiteral("C库")));
    QCOMPARE(pie->sliceColor(9), pie->sliceColor(0));
    QVERIFY(pie->sliceColor(1) != pie->sliceColor(0));
    // By cost: the values follow the radio button.
    w.RadioButton4->click();
    QCOMPARE(pie->sliceValue(0), 60.0); // A: 6 at 10
    // The per-part tab covers every warehouse.
    w.PageControl1->setCurrentIndex(1);
    w.BitBtn2->click();
    QCOMPARE(w.DBGridEh2->columnCount(), 4 + 5 * 11 + 3);
    QCOMPARE(w.DBGridEh2->frozenColumns(), 4); // the part's four columns stay
    // Its grid filters the parts by the text typed under a title; the summary grid has no filter row.
    QVERIFY(!w.DBGridEh1->filterRowVisible());
    testing::checkFilterRow(w.DBGridEh2, QStringLiteral("P_Name"), QStringLiteral("刹车"));
}

// The movement columns show a large total whole, in the cells and the footer, on both the stock
// query's page and the report window, and every amount as money, to the cent (a zero stock's
// residue of rounded average costs is "0.00"); the distribution pivot shows a warehouse's amounts
// whole.
void TestStockQueryForms::amountsShowWhole()
{
    using inventory::StockBDRow;
    testing::OpenSet s;
    StockBDRow row;
    row.spid = QStringLiteral("P1");
    row.spmc = QStringLiteral("机油");
    row.dw = QStringLiteral("件");
    row.pType = QStringLiteral("5W");
    for (money::Figure StockBDRow::*v : {&StockBDRow::qcje, &StockBDRow::cgje, &StockBDRow::rkzje, &StockBDRow::xsje, &StockBDRow::ckzje,
                                         &StockBDRow::qmje})
        row.*v = money::Fixed4::fromString(QStringLiteral("1538481.9012"));
    row.qcsl = row.xssl = money::Fixed4::fromInt(67208);
    for (bool report : {false, true}) {
        grid::DataGrid g(QStringLiteral("DBGridEh1"));
        grid::RowsModel rows;
        inventory::setPeriodColumns(&g, &rows, report);
        inventory::showPeriodRows(&rows, {row}, report);
        g.resize(1300, 300);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        const QStringList clipped = clippedCells(g);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral(" | "))));
        StockBDRow zero = row;
        zero.qcsl = zero.qmsl = {};
        zero.qcje = Fixed4::fromString(QStringLiteral("-0.0004"));
        zero.qmje = Fixed4::fromString(QStringLiteral("-0.0001"));
        inventory::showPeriodRows(&rows, {zero}, report);
        QCOMPARE(g.displayText(0, g.columnIndex(QStringLiteral("qcje"))), QStringLiteral("0.00"));
        QCOMPARE(g.displayText(0, g.columnIndex(QStringLiteral("qmje"))), QStringLiteral("0.00"));
    }
    // The distribution pivot: a warehouse's stock of a part worth five digits, its price of four.
    inventory::StockPivot pivot;
    pivot.warehouses = {QStringLiteral("总库"), QStringLiteral("一号库")};
    inventory::PivotRow p;
    p.P_ID = QStringLiteral("P1");
    p.P_Name = QStringLiteral("机油");
    const inventory::PivotCell cell{Fixed4::fromInt(1000), Fixed4::fromString(QStringLiteral("1253.75")),
                                    Fixed4::fromString(QStringLiteral("12537.50")), Fixed4::fromString(QStringLiteral("1911.00")),
                                    Fixed4::fromString(QStringLiteral("19110.00"))};
    p.cells = {cell, cell};
    p.sl = Fixed4::fromInt(2000);
    p.cbzj = Fixed4::fromString(QStringLiteral("25075.00"));
    p.xszj = Fixed4::fromString(QStringLiteral("38220.00"));
    pivot.rows = {p};
    grid::DataGrid g(QStringLiteral("DBGridEh2"));
    grid::RowsModel rows;
    inventory::showPivot(&g, &rows, pivot, {QStringLiteral("1"), QStringLiteral("2")});
    g.resize(1300, 300);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
    const QStringList clipped = clippedCells(g);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral(" | "))));
}

// The movement report window: a row per stocked part, by code, each figure in its column (the
// quantities worked by hand from the seed: P1 14 at the start, 5 sold, 2 returned, 1 in a repair).
void TestStockQueryForms::movementReportWindow()
{
    testing::OpenSet s;
    testing::asAdmin();
    seed(s.db());
    db::exec(s.db(), QStringLiteral("update PartBasic set P_Type='T2' where P_ID='P2'"));
    TF_kc_jxcbdqk w;
    w.dates->setRange(QDate(2026, 12, 1), kToday);
    w.BitBtn1->click();
    grid::DataGrid* g = w.DBGridEh1;
    QCOMPARE(g->rowCount(), 2);
    const auto row = [g](int r) {
        QStringList out;
        for (const char* f : {"P_ID", "P_Name", "P_Unit", "P_Type", "qcsl", "cg_sl", "cg_je", "xt_sl", "xs_sl", "rksl", "cksl", "qmsl"})
            out << g->value(r, QLatin1String(f)).toString();
        return out.join(u' ');
    };
    QCOMPARE(row(0), QStringLiteral("P1 刹车片 套  14 0 0 2 6 2 6 10"));
    QCOMPARE(row(1), QStringLiteral("P2 机油滤清器 个 T2 0 3 15 0 0 3 0 3"));
    QCOMPARE(g->footerSum(QStringLiteral("qmsl")).toString(0), QStringLiteral("13"));
}

void TestStockQueryForms::openedFromTheMenu()
{
    testing::OpenSet s;
    testing::asAdmin();
    static bool registered = false;
    if (!registered)
        inventory::registerInventory(functions::Registry::instance());
    registered = true;
    testing::DockedForms docked;
    QVERIFY(docked.run(QStringLiteral("Form1"), QStringLiteral("AdvShapeButton3")));
    QVERIFY(docked.run(QStringLiteral("Menu"), QStringLiteral("kc_jxcbdqk")));
    QVERIFY(docked.run(QStringLiteral("Menu"), QStringLiteral("kc_kcfbqk")));
    QCOMPARE(docked.forms.size(), 3);
    QVERIFY(qobject_cast<TF_KC_Stock*>(docked.forms[0]));
    QVERIFY(qobject_cast<TF_kc_jxcbdqk*>(docked.forms[1]));
    QVERIFY(qobject_cast<TF_kc_kcfbqk*>(docked.forms[2]));
}

// With DREVOLA_SCREENSHOTS naming a folder: the pivot and the movement report on a generated set.
void TestStockQueryForms::screenshots()
{
    const QString keep = qEnvironmentVariable("DREVOLA_SCREENSHOTS");
    if (keep.isEmpty())
        QSKIP("DREVOLA_SCREENSHOTS is not set");
    testing::OpenSet s;
    testing::asAdmin();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("gen.db"));
    sample::createSampleSet(path, {.parts = 60, .suppliers = 3, .customers = 30, .seed = 5});
    sample::postSampleDocuments(path, {.documents = 800, .seed = 2});
    db::exec(s.db(), QStringLiteral("attach :v0 as gen"), {path});
    for (const char* table : {"PartBasic", "WareBasic", "Stock", "StockChange", "StockMonth", "Part_Class"}) {
        db::exec(s.db(), QStringLiteral("delete from main.%1").arg(QLatin1String(table)));
        db::exec(s.db(), QStringLiteral("insert into main.%1 select * from gen.%1").arg(QLatin1String(table)));
    }
    db::exec(s.db(), QStringLiteral("detach gen"));
    loginState().UserWarehouses.clear();
    for (QSqlQuery q = db::exec(s.db(), QStringLiteral("select W_Name from WareBasic order by rowid")); q.next();)
        loginState().UserWarehouses << q.value(0).toString();
    const QString last = db::scalar(s.db(), QStringLiteral("select max(substr(Date_Time,1,10)) from StockChange")).toString();
    const QDate end = QDate::fromString(last, Qt::ISODate);
    TF_KC_Stock w;
    w.resize(1200, 600);
    w.show();
    w.PageControl1->setCurrentIndex(1);
    w.BitBtn2->click();
    w.grab().save(keep + QStringLiteral("/stock_pivot.png"));
    TF_kc_jxcbdqk r;
    r.resize(1200, 600);
    r.show();
    r.dates->setRange(QDate(end.year(), end.month(), 1), end);
    r.BitBtn1->click();
    QVERIFY(r.DBGridEh1->rowCount() > 0);
    r.grab().save(keep + QStringLiteral("/movement_report.png"));
    TF_kc_kcfbqk d;
    d.resize(900, 600);
    d.show();
    d.BitBtn1->click();
    d.RadioButton2->setChecked(true);
    d.grab().save(keep + QStringLiteral("/distribution_pie.png"));
}

QTEST_MAIN(TestStockQueryForms)
#include "tst_stock_query_forms.moc"
