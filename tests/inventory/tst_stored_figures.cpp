// Figures beyond what the books hold. A stocktake count is refused by name as it is typed, picked
// and posted (the grid and StockPD agree after each refusal; nothing is booked); a set holding rows
// beyond the range, written as an older version wrote them, opens the stock query with its tabs and
// drill-downs, the stocktake sheet and its history, and the goods pickers, showing the rows as
// stored and no error.
#include "core/DataModule.h"
#include "core/LoginState.h"
#include "docservices/GoodsPickers.h"
#include "inventory/StockQueryForms.h"
#include "inventory/Stocktake.h"
#include "inventory/StocktakeForms.h"
#include "inventory/StocktakeImport.h"
#include "platform/Db.h"
#include "platform/grid/DataGrid.h"
#include "platform/reportkit/DateRangeBar.h"
#include "platform/reportkit/QuickRange.h"
#include "platform/widgets/FixedEdit.h"
#include "support/Books.h"
#include "support/FormTests.h"
#include "support/PostingHarness.h"
#include "support/TestSupport.h"

#include <QFrame>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

namespace st = inventory::stocktake;
using money::Fixed4;
using testing::count;
using testing::row;
using testing::stockOf;

namespace {

const QString kStore = QStringLiteral("总库");
const QString kSheet = QStringLiteral("PD20261214090000");
const st::Sheet kOpenSheet{kStore, QDate(2026, 12, 14), kSheet};

QString tooLarge(const QString& field) { return QStringLiteral("配件“P1”的%1超出范围，请调整后再保存！").arg(field); }

void session()
{
    testing::asAdmin();
    loginState().UserId = QStringLiteral("01");
    loginState().UserWarehouses = {kStore};
}

// P1 and P2 filed under a vehicle-model node, in 总库; handlers.
void seedParts(const QSqlDatabase& db)
{
    db::exec(db, QStringLiteral("insert or ignore into WareBasic(id,W_Name) values('W1','总库')"));
    db::exec(db, QStringLiteral("insert into PartBasic(P_ID,P_Name,P_Unit,P_Type,P_Specifications,P_RetailPrice) select 'P1','刹车片',"
                                "'套','A1',min(Child_Num),120 from Part_Class union all select 'P2','机油滤清器','个','B2',"
                                "min(Child_Num),30 from Part_Class"));
    db::exec(db, QStringLiteral("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) values('E1','张伟',0)"));
}

// A Stock row of 总库 and its opening movement.
void seedStock(const QSqlDatabase& db, const QString& part, double qty, double cost)
{
    db::exec(db, QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('总库',:v0,:v1,:v2)"), {part, qty, cost});
    db::exec(db, QStringLiteral("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,KC_sl,W_Name,Date_Time,dzl) "
                                "values('QC1',1,'期初建账',:v0,:v2,:v1,:v2,:v1,'总库','2026-12-01 08:00:00',1)"),
             {part, qty, cost});
}

// A line of the open sheet kSheet as stored: "book@cost=count".
qint64 storeLine(const QSqlDatabase& db, const QString& part, const QString& line, int posted = 0)
{
    const double book = line.section(u'@', 0, 0).toDouble();
    const double cost = line.section(u'@', 1).section(u'=', 0, 0).toDouble();
    const double counted = line.section(u'=', 1).toDouble();
    db::exec(db, QStringLiteral("insert into StockPD(pd_id,W_Name,P_ID,P_Name,Part_SL,Part_CB,PD_SL,PDZT,Date_Time,Personnel_Name,"
                                "U_Name) values(:v0,'总库',:v1,'刹车片',:v2,:v3,:v4,:v5,'2026-12-14','张伟','admin')"),
             {posted ? QStringLiteral("PD20261201090000") : kSheet, part, book, cost, counted, posted});
    return db::scalar(db, QStringLiteral("select max(id) from StockPD")).toLongLong();
}

double storedCount(const QSqlDatabase& db, qint64 line)
{
    return db::scalar(db, QStringLiteral("select PD_SL from StockPD where id=:v0"), {line}).toDouble();
}

// Types text over the "盘点数量" cell of row r, as the grid's editor hands it over.
void typeCount(TF_KcPd& f, int r, const QString& text)
{
    QAbstractItemModel* m = f.DBGridEh1->view()->model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == QStringLiteral("盘点数量"))
            QVERIFY(m->setData(m->index(r, c), text));
}

// A count imported over the sheet's part as the import window runs a workbook row: its failure.
QString importCount(const QString& part, const QString& count)
{
    const QStringList titles = st::countImportFieldTitles();
    const imports::Cells cells = [&](int r, int c) -> QString { return r == 1 ? titles.value(c - 1) : c == 1 ? part : count; };
    imports::ColumnMap map(titles);
    map.setTitles(imports::readTitles(cells));
    st::ImportTarget target = st::importTarget(DM()->ADOConnection1(), kOpenSheet);
    return st::importCountRow(DM()->ledgerContext(), target, imports::Row(cells, map, 2)).failure;
}

// Runs action on the next modal window and closes it.
void closeNextModal(bool* seen)
{
    testing::onNextModal([seen](QWidget* w) {
        *seen = true;
        static_cast<QDialog*>(w)->reject();
    });
}

} // namespace

class TestStoredFigures : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void countRefusedByName_data();
    void countRefusedByName();
    void typedCountRefusedInTheGrid();
    void postingRefusesOlderRows_data();
    void postingRefusesOlderRows();
    void storedFiguresOpenEveryWindow_data();
    void storedFiguresOpenEveryWindow();
};

void TestStoredFigures::countRefusedByName_data()
{
    // The line as stored ("book@cost=count"), the count typed over it, the refusal (empty: taken).
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("the count's value") << "20@100000=20" << "9999999999" << tooLarge(QStringLiteral("盘点金额"));
    QTest::newRow("the count's value fits") << "20@100000=20" << "900000" << QString();
    QTest::newRow("a stock out of range counted down") << "9999999999@100000=9999999999" << "20" << tooLarge(QStringLiteral("盈亏金额"));
    QTest::newRow("a cost beyond the books") << "20@200000000000=20" << "1" << tooLarge(QStringLiteral("单价"));
}

void TestStoredFigures::countRefusedByName()
{
    QFETCH(QString, line);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    testing::OpenSet s;
    session();
    seedParts(s.db());
    const qint64 id = storeLine(s.db(), QStringLiteral("P1"), line);
    const double before = storedCount(s.db(), id);
    const Fixed4 count = Fixed4::fromString(typed);
    QCOMPARE(st::setCount(s.db(), id, count), refusal);
    QCOMPARE(storedCount(s.db(), id), refusal.isEmpty() ? count.toDouble() : before);
    // A workbook row setting the part's count is refused alike, and leaves the count as it is.
    const double now = storedCount(s.db(), id);
    QCOMPARE(importCount(QStringLiteral("P1"), typed), refusal);
    QCOMPARE(storedCount(s.db(), id), now);
}

void TestStoredFigures::typedCountRefusedInTheGrid()
{
    testing::OpenSet s;
    session();
    seedParts(s.db());
    seedStock(s.db(), QStringLiteral("P1"), 20, 100000);
    TF_KcPd f;
    st::StockFilter filter;
    filter.warehouse = kStore;
    f.setSheet(st::startFromStock(DM()->ledgerContext(), filter));
    QCOMPARE(f.lineCount(), 1);
    const qint64 line = f.DBGridEh1->value(0, QStringLiteral("id")).toLongLong();
    typeCount(f, 0, QStringLiteral("9999999999"));
    QTRY_COMPARE(s.messages.last(), tooLarge(QStringLiteral("盘点金额")));
    // The grid shows what is stored: the count as it was, its differences nothing.
    QCOMPARE(f.DBGridEh1->value(0, QStringLiteral("PD_SL")).toDouble(), 20.0);
    QCOMPARE(storedCount(s.db(), line), 20.0);
    QCOMPARE(f.DBGridEh1->footerText(QStringLiteral("yk_je")), QStringLiteral("0.00"));
    typeCount(f, 0, QStringLiteral("18"));
    QTRY_COMPARE(storedCount(s.db(), line), 18.0);
    QCOMPARE(f.DBGridEh1->value(0, QStringLiteral("PD_SL")).toDouble(), 18.0);
    QCOMPARE(f.DBGridEh1->footerText(QStringLiteral("yk_je")), QStringLiteral("-200000.00"));
    // A further line of the part from the picker, its count's value at the limit.
    QCOMPARE(st::addLines(DM()->ledgerContext(), f.sheet(),
                          {st::Counted{QStringLiteral("P1"), Fixed4::fromInt(20), Fixed4::fromInt(100000), Fixed4::fromInt(1000000)}}),
             tooLarge(QStringLiteral("盘点金额")));
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from StockPD")), 1);

    // A count an older version stored is shown as it is and refused by name at posting; nothing
    // is booked and the sheet stays open.
    db::exec(s.db(), QStringLiteral("update StockPD set PD_SL=9999999999 where id=:v0"), {line});
    f.reloadLines();
    QCOMPARE(f.DBGridEh1->value(0, QStringLiteral("PD_SL")).toDouble(), 9999999999.0);
    QCOMPARE(f.DBGridEh1->footerText(QStringLiteral("yk_je")), QString()); // a sum beyond what Fixed4 holds shows none
    f.AdvComboBox1->setCurrentText(QStringLiteral("张伟"));
    s.messages.clear();
    f.post();
    QCOMPARE(s.messages.texts(), QStringList{tooLarge(QStringLiteral("盘点金额"))});
    QCOMPARE(stockOf(s.db(), QStringLiteral("P1")), QStringLiteral("20.0000@100000.0000"));
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from StockPD where PDZT=0")), 1);
    QCOMPARE(f.lineCount(), 1);
}

void TestStoredFigures::postingRefusesOlderRows_data()
{
    // The Stock row of P1 (on hand@cost), the sheet's line as stored, the refusal.
    QTest::addColumn<QString>("stock");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("the count's value") << "20@100000" << "20@100000=9999999999" << tooLarge(QStringLiteral("盘点金额"));
    // Measured from the stock as it stands, as the posting books it.
    QTest::newRow("a stock out of range") << "9999999999@100000" << "20@100000=20" << tooLarge(QStringLiteral("盈亏金额"));
    QTest::newRow("a count beyond Fixed4") << "20@100000" << "20@100000=1e16" << tooLarge(QStringLiteral("盘点数量"));
    // A part on two lines is booked by their sum: each fits, the sum's value does not.
    QTest::newRow("the part's lines summed") << "0@10" << "0@10=6000000000;0@10=6000000000" << tooLarge(QStringLiteral("盘点金额"));
    QTest::newRow("in range") << "20@100000" << "20@100000=25" << QString();
}

void TestStoredFigures::postingRefusesOlderRows()
{
    QFETCH(QString, stock);
    QFETCH(QString, line);
    QFETCH(QString, refusal);
    testing::OpenSet s;
    session();
    seedParts(s.db());
    seedStock(s.db(), QStringLiteral("P1"), stock.section(u'@', 0, 0).toDouble(), stock.section(u'@', 1).toDouble());
    for (const QString& l : line.split(u';'))
        storeLine(s.db(), QStringLiteral("P1"), l);
    const ledger::Context ctx = DM()->ledgerContext();
    QCOMPARE(st::check(ctx, kOpenSheet, QStringLiteral("张伟")).refusal, refusal);
    if (refusal.isEmpty()) {
        QCOMPARE(st::post(ctx, kOpenSheet, QStringLiteral("张伟"), {}, {}).movements, 1);
        QCOMPARE(testing::checkInvariants(s.db()), QStringList());
        return;
    }
    const QStringList before = testing::dumpTables(s.db());
    try {
        st::post(ctx, kOpenSheet, QStringLiteral("张伟"), {}, {});
        QFAIL("posted");
    } catch (const db::DbError& e) {
        QCOMPARE(e.text(), refusal);
    }
    QCOMPARE(testing::dumpTables(s.db()), before);
}

void TestStoredFigures::storedFiguresOpenEveryWindow_data()
{
    // P1's stock, its movement and its counts as an older version stored them.
    QTest::addColumn<double>("stored");
    QTest::newRow("a stocktake booked beyond the books") << 9999999999.0;
    QTest::newRow("beyond what Fixed4 holds") << 1e16;
}

void TestStoredFigures::storedFiguresOpenEveryWindow()
{
    QFETCH(double, stored);
    testing::OpenSet s;
    session();
    seedParts(s.db());
    seedStock(s.db(), QStringLiteral("P1"), stored, 100000);
    seedStock(s.db(), QStringLiteral("P2"), 5, 8);
    db::exec(s.db(), QStringLiteral("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,KC_sl,W_Name,Date_Time,dzl) values"
                                    "('BY20261214091500',10,'盘点报溢','P1',100000,:v0,100000,:v0,'总库','2026-12-14 09:15:00',1)"),
             {stored - 20});
    storeLine(s.db(), QStringLiteral("P1"), QStringLiteral("20@100000=%1").arg(stored, 0, 'f', 0));
    storeLine(s.db(), QStringLiteral("P1"), QStringLiteral("20@100000=%1").arg(stored, 0, 'f', 0), 1);
    reportkit::TodayOverride today(QDate(2026, 12, 15));

    {
        TF_KC_Stock w;
        QVERIFY(testing::shownAndRead(w));
        QCOMPARE(w.DBGridEh1->rowCount(), 2);
        QCOMPARE(w.DBGridEh1->value(0, QStringLiteral("P_ID")).toString(), QStringLiteral("P1"));
        QCOMPARE(w.DBGridEh1->value(0, QStringLiteral("zsl")).toDouble(), stored);
        QCOMPARE(w.DBGridEh1->value(0, QStringLiteral("zje")).toDouble(), stored * 100000);
        QCOMPARE(w.DBGridEh1->value(1, QStringLiteral("zje")).toDouble(), 40.0);
        QCOMPARE(w.DBGridEh1->footerText(QStringLiteral("zje")), QString());
        w.PageControl1->setCurrentIndex(1);
        w.BitBtn2->click();
        QCOMPARE(w.DBGridEh2->rowCount(), 2);
        QCOMPARE(w.DBGridEh2->value(0, QStringLiteral("sl")).toDouble(), stored);
        w.PageControl1->setCurrentIndex(2);
        w.dates->setRange(QDate(2026, 12, 1), QDate(2026, 12, 15));
        w.BitBtn3->click();
        QCOMPARE(w.DBGridEh3->rowCount(), 2);
        QVERIFY(qAbs(w.DBGridEh3->value(0, QStringLiteral("byje")).toDouble() / ((stored - 20) * 100000) - 1) < 1e-9);
        for (int tab : {0, 1, 2}) {
            w.PageControl1->setCurrentIndex(tab);
            (tab == 0 ? w.DBGridEh1 : tab == 1 ? w.DBGridEh2 : w.DBGridEh3)->setCurrentRow(0);
            bool detail = false, distribution = false;
            closeNextModal(&detail);
            w.showDetail();
            closeNextModal(&distribution);
            w.showDistribution();
            QVERIFY(detail && distribution);
        }
    }
    {
        // The sheet reopened shows its count as stored; the history lists the posted line.
        TF_KcPd f;
        f.setSheet(kOpenSheet);
        QCOMPARE(f.lineCount(), 1);
        QCOMPARE(f.DBGridEh1->value(0, QStringLiteral("PD_SL")).toDouble(), stored);
        QCOMPARE(f.DBGridEh1->value(0, QStringLiteral("yk_je")).toDouble(), (stored - 20) * 100000);
        f.PageControl1->setCurrentIndex(1);
        f.dates->setRange(QDate(2026, 12, 1), QDate(2026, 12, 15));
        f.BitBtn1->click();
        QCOMPARE(f.DBGridEh2->rowCount(), 1);
    }
    {
        // The pickers list the part's stock as stored; picking it proposes what the count box holds.
        TF_SelectSP1 p;
        p.setUp(kStore, kSheet, QStringLiteral("盘点数量："), TF_SelectSP1::Quantity::Counted);
        p.show();
        p.SpeedButton6Click();
        QCOMPARE(p.DBGridEh1->rowCount(), 2);
        QCOMPARE(p.DBGridEh1->value(0, QStringLiteral("Part_SL")).toDouble(), stored);
        p.DBGridEh1->setCurrentRow(0);
        p.pick();
        QVERIFY(p.Panel3->isVisible());
        QCOMPARE(p.AdvEdit3->value(), stored < 1e10 ? Fixed4::fromInt(9999999999) : Fixed4());
        TF_SelectSPck out;
        out.WareName = kStore;
        out.SpeedButton6Click();
        QCOMPARE(out.DBGridEh1->rowCount(), 2);
    }
    QCOMPARE(s.messages.texts(), QStringList());
}

QTEST_MAIN(TestStoredFigures)
#include "tst_stored_figures.moc"
