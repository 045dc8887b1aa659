// The transfer and loss/overflow lists: their queries over real postings and the windows'
// filters and reprint.
#include "core/DataModule.h"
#include "core/LoginState.h"
#include "docservices/reports/ReportGrids.h"
#include "inventory/StockListForms.h"
#include "inventory/StockLists.h"
#include "inventory/StockPosting.h"
#include "inventory/Stocktake.h"
#include "platform/Db.h"
#include "platform/grid/DataGrid.h"
#include "support/Books.h"
#include "support/FormTests.h"
#include "support/PostingHarness.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QToolButton>
#include <QtTest>

using money::Fixed4;
using posting::StockKind;
using testing::count;
using testing::row;

namespace {

// The expected texts below spell this day out, both as 2026-12-14 and inside the stocktake numbers
// such as BS20261214113000, so changing it means changing those strings too.
const QDate kDay(2026, 12, 14);

// The clock stands still at when. postOne takes the document's date, and through it the number,
// from this clock, so the moment passed here decides which date filters find the posting.
ledger::Context contextAt(const QSqlDatabase& db, const QDateTime& when)
{
    ledger::Context ctx = testing::fixedContext(db, when);
    ctx.params.fkc = true;
    return ctx;
}

// Writes the Stock row alone, with no StockChange row for the opening quantity. The default cost
// of 2 equals the price postOne puts on its line.
void seedStock(const QSqlDatabase& db, const QString& part, const QString& warehouse, const char* qty, const char* cost = "2")
{
    db::exec(db, QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values(:v0,:v1,:v2,:v3)"),
             {warehouse, part, QString::fromLatin1(qty).toDouble(), QString::fromLatin1(cost).toDouble()});
}

// A document of one line of P1 (qty at 2), posted through the service.
QString postOne(const ledger::Context& ctx, StockKind kind, const char* qty, const QString& from = QStringLiteral("A库"),
                const QString& handler = QStringLiteral("王芳"))
{
    inventory::StockDocument d;
    d.kind = kind;
    d.date = ctx.now().date();
    d.number = inventory::nextNumber(ctx, kind, d.date);
    d.warehouse = from;
    // Only a transfer has a second warehouse; a loss or overflow leaves the receiver empty.
    d.receiver = kind == StockKind::Transfer ? QStringLiteral("B库") : QString();
    d.handler = handler;
    // The price is fixed at 2, so an expected amount is twice the quantity: 3 gives 6.00, 1.5
    // gives 3.00.
    d.lines << inventory::StockDocLine{QStringLiteral("P1"), Fixed4::fromInt(2), Fixed4::fromString(QString::fromLatin1(qty)), {}};
    testing::warehousesOnRecord(ctx.db, {from, QStringLiteral("B库")});
    // The number comes from the posting's result, not from d, so the tests compare the lists with
    // what was really posted.
    return inventory::post(ctx, d).number;
}

// Runs a list's query as a subselect and returns one text per row, its cells joined by a bar. The
// outer sort replaces whatever order the query has, so expected rows must be written in sorted
// order.
QStringList rows(const QSqlDatabase& db, const reports::SearchQuery& q, const QString& columns)
{
    // A comma in columns is taken to mean at least two of them. With one column, such as count(*),
    // "order by 2" would be an SQL error, hence the shorter sort.
    QSqlQuery r = db::exec(db, QStringLiteral("select ") + columns + QStringLiteral(" from (") + q.sql
                                   + (columns.contains(u',') ? QStringLiteral(") order by 1,2") : QStringLiteral(") order by 1")),
                           q.args);
    QStringList out;
    while (r.next()) {
        QStringList cells;
        // Doubles are brought to two decimals, so 3 reads 3.00; other types keep their own text,
        // which is why zt reads 9.
        for (int i = 0; i < r.record().count(); ++i)
            cells << (r.value(i).typeId() == QMetaType::Double ? Fixed4::fromVariant(r.value(i)).toString(2) : r.value(i).toString());
        out << cells.join(u'|');
    }
    return out;
}

// A list item chosen as the operator does.
void choose(QComboBox* box, int index)
{
    // setCurrentIndex never emits activated, which Qt keeps for a choice made by the user, so the
    // signal is sent by hand for whatever listens to it.
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

// The tests stock or post P1 and P2 only; the other three parts just fill the catalogue.
void seedParts(const QSqlDatabase& db)
{
    db::exec(db, QStringLiteral("insert into PartBasic(P_ID,P_Name,P_NameShort,P_StockUp,P_StockDown,Lately_PurchasePrice) values"
                                "('P1','刹车片','scp',10,0,7.5),('P2','机油滤清器','jylqq',0,5,12),('P3','火花塞','hhs',0,0,3),"
                                "('P4','雨刮','yg',4,8,6),('P5','灯泡','dp',0,5,1)"));
}

} // namespace

// The first two slots run the list queries directly, on a fixed day; the last two work through the
// windows and so post at the current time. Each slot opens its own account set, and nothing posted
// carries over.
class TestStockLists : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void transferList();
    void lossOverflowList();
    void listWindows();
    void stocktakeLossListed();
};

// A transfer A→B of 3 at 2: two rows of 3 and 6.00; a warehouse keeps its own side.
void TestStockLists::transferList()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedParts(db);
    seedStock(db, QStringLiteral("P1"), QStringLiteral("A库"), "10");
    const ledger::Context ctx = contextAt(db, QDateTime(kDay, QTime(10, 0, 0)));
    const QString number = postOne(ctx, StockKind::Transfer, "3");
    // A transfer of the day before under another handler: the first filter must leave it out by
    // date, the third must find it by name.
    postOne(contextAt(db, QDateTime(kDay.addDays(-1), QTime(9, 0, 0))), StockKind::Transfer, "1", QStringLiteral("A库"),
            QStringLiteral("李明"));
    // In order: first day, last day, warehouse, handler, kind. An empty text or a kind of 0 sets
    // no limit.
    inventory::StockListFilter f{kDay, kDay, {}, {}, 0};
    const QString cols = QStringLiteral("id,ztsm,W_Name,Personnel_Name,zsl,zje,Date_Time");
    // Both rows share one number, so the second column decides their order. The outgoing side is
    // listed with a positive quantity and amount as well.
    QCOMPARE(rows(db, inventory::transferList(f), cols),
             QStringList({number + QStringLiteral("|调拔入库|B库|王芳|3.00|6.00|2026-12-14 10:00:00"),
                          number + QStringLiteral("|调拔出库|A库|王芳|3.00|6.00|2026-12-14 10:00:00")}));
    f.warehouse = QStringLiteral("A库");
    QCOMPARE(rows(db, inventory::transferList(f), QStringLiteral("id,ztsm")), QStringList({number + QStringLiteral("|调拔出库")}));
    // The two days hold four rows from two transfers; the handler leaves the two rows of one. The
    // assignment also clears the warehouse set above.
    f = {kDay.addDays(-1), kDay, {}, QStringLiteral("李明"), 0};
    QCOMPARE(rows(db, inventory::transferList(f), QStringLiteral("count(*)")), QStringList({QStringLiteral("2")}));
    // count(*) over nothing still returns a row, so the expected value is one "0" and not an empty
    // list.
    f = {kDay.addDays(1), kDay.addDays(1), {}, {}, 0};
    QCOMPARE(rows(db, inventory::transferList(f), QStringLiteral("count(*)")), QStringList({QStringLiteral("0")}));
}

// Losses, overflows and the stocktake's rows, with the kind filter.
void TestStockLists::lossOverflowList()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedParts(db);
    seedStock(db, QStringLiteral("P1"), QStringLiteral("A库"), "10");
    const ledger::Context ctx = contextAt(db, QDateTime(kDay, QTime(10, 0, 0)));
    const QString loss = postOne(ctx, StockKind::Loss, "2");
    const QString overflow = postOne(ctx, StockKind::Overflow, "1.5");
    // A stocktake that found a shortage and a surplus: two numbers of their own.
    db::exec(db, QStringLiteral("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,KC_sl,W_Name,U_Name,Personnel_Name,Date_Time) values"
                                "('BS20261214113000',9,'盘点报损','P1',2,-1,2,8.5,'A库','admin','','2026-12-14 11:30:00'),"
                                "('BY20261214113000',10,'盘点报溢','P2',4,2,4,2,'A库','admin','','2026-12-14 11:30:00')"));
    inventory::StockListFilter f{kDay, kDay, {}, {}, 0};
    // The shortage is stored with Sl -1 but listed as 1.00 and 2.00; the surplus of 2 at 4 gives
    // 8.00.
    QCOMPARE(rows(db, inventory::lossOverflowList(f), QStringLiteral("id,zt,ztsm,zsl,zje")),
             QStringList({loss + QStringLiteral("|9|配件报损|2.00|4.00"), QStringLiteral("BS20261214113000|9|盘点报损|1.00|2.00"),
                          overflow + QStringLiteral("|10|配件报溢|1.50|3.00"), QStringLiteral("BY20261214113000|10|盘点报溢|2.00|8.00")}));
    // The kind matches Zt, not the wording of ztsm, so the loss document and the stocktake's
    // shortage both stay.
    f.kind = 9;
    QCOMPARE(rows(db, inventory::lossOverflowList(f), QStringLiteral("id")),
             QStringList({loss, QStringLiteral("BS20261214113000")}));
}

void TestStockLists::listWindows()
{
    testing::OpenSet s;
    testing::asAdmin();
    const QSqlDatabase db = s.db();
    seedParts(db);
    db::exec(db, QStringLiteral("insert or ignore into WareBasic(id,W_Name) values('W1','A库'),('W2','B库')"));
    db::exec(db, QStringLiteral("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) values('E1','王芳',0)"));
    seedStock(db, QStringLiteral("P1"), QStringLiteral("A库"), "10");
    // The test sets no dates in the windows, so the postings are made now to fall within the range
    // they open with.
    const ledger::Context ctx = contextAt(db, QDateTime::currentDateTime());
    const QString transfer = postOne(ctx, StockKind::Transfer, "3");
    const QString loss = postOne(ctx, StockKind::Loss, "1");
    QStringList printed;
    reports::setDocumentPrinter([&](docprint::Method method, const QString& id, QWidget*) { printed << docprint::methodName(method) + u' ' + id; });

    TF_KC_ChangeCX list;
    QCOMPARE(list.windowTitle(), QStringLiteral("库存调拔查询"));
    QVERIFY(list.DBGridEh1->filterRowVisible());
    // The two sides of the one transfer; the loss posted beside it does not appear.
    QCOMPARE(list.DBGridEh1->rowCount(), 2);
    choose(list.AdvComboBox1, list.AdvComboBox1->findText(QStringLiteral("A库")));
    QCOMPARE(list.DBGridEh1->rowCount(), 1);
    QCOMPARE(list.DBGridEh1->value(0, QStringLiteral("zje")).toDouble(), 6.0);
    list.DBGridEh1->setCurrentRow(0);
    list.SpeedButton11->click();

    TF_BsByCX losses;
    QCOMPARE(losses.DBGridEh1->rowCount(), 1);
    QVERIFY(losses.DBGridEh1->filterRowVisible());
    // Only a loss was posted, so this page is empty; index 1 below brings the loss back for the
    // reprint.
    choose(losses.AdvComboBox3, 2); // "报溢单"
    QCOMPARE(losses.DBGridEh1->rowCount(), 0);
    choose(losses.AdvComboBox3, 1);
    losses.DBGridEh1->setCurrentRow(0);
    losses.SpeedButton11->click();
    QCOMPARE(printed, QStringList({QStringLiteral("PrintDBD ") + transfer, QStringLiteral("PrintBSD ") + loss}));
    reports::setDocumentPrinter({});
}

// A stocktake that finds P1 short by 2 (at cost 8) and P2 over by 1: the loss window lists its
// "BS" row beside a loss document, the overflow page its "BY" row, and the loss row reprints with
// the loss template.
void TestStockLists::stocktakeLossListed()
{
    testing::OpenSet s;
    testing::asAdmin();
    const QSqlDatabase db = s.db();
    seedParts(db);
    db::exec(db, QStringLiteral("insert or ignore into WareBasic(id,W_Name) values('W1','A库')"));
    seedStock(db, QStringLiteral("P1"), QStringLiteral("A库"), "5", "8");
    seedStock(db, QStringLiteral("P2"), QStringLiteral("A库"), "1", "3");
    const ledger::Context ctx = contextAt(db, QDateTime::currentDateTime());
    // Posted before the sheet is filled, this takes P1 from 5 to 4, the book quantity its line
    // gives below.
    const QString loss = postOne(ctx, StockKind::Loss, "1");
    namespace st = inventory::stocktake;
    const st::Sheet sheet = st::startEmpty(ctx, QStringLiteral("A库"));
    // Each line holds part, book quantity, cost and counted quantity: P1 goes from 4 to 2, P2 from
    // 1 to 2. An empty text means the lines were accepted.
    QCOMPARE(st::addLines(ctx, sheet,
                          {{QStringLiteral("P1"), Fixed4::fromInt(4), Fixed4::fromInt(8), Fixed4::fromInt(2)},
                           {QStringLiteral("P2"), Fixed4::fromInt(1), Fixed4::fromInt(3), Fixed4::fromInt(2)}}),
             QString());
    const st::Posted taken = st::post(ctx, sheet, QStringLiteral("王芳"), {}, {});
    QVERIFY(taken.lossNumber.startsWith(QStringLiteral("BS")));
    QVERIFY(taken.overflowNumber.startsWith(QStringLiteral("BY")));

    QStringList printed;
    reports::setDocumentPrinter([&](docprint::Method method, const QString& id, QWidget*) { printed << docprint::methodName(method) + u' ' + id; });
    // The printer refers to the local list above, so the guard removes it on every way out,
    // including the early return of a failed check. Declared after the list, it runs before the
    // list is destroyed.
    const auto unhook = qScopeGuard([] { reports::setDocumentPrinter({}); });
    TF_BsByCX losses;
    choose(losses.AdvComboBox3, 1); // "报损单"
    QCOMPARE(losses.DBGridEh1->rowCount(), 2);
    // The row is found by its number, so the check does not depend on the window's order; -1 means
    // it was not listed.
    int row = -1;
    for (int i = 0; i < losses.DBGridEh1->rowCount(); ++i)
        if (losses.DBGridEh1->value(i, QStringLiteral("id")).toString() == taken.lossNumber)
            row = i;
    QVERIFY(row >= 0);
    QCOMPARE(losses.DBGridEh1->value(row, QStringLiteral("zsl")).toDouble(), 2.0);
    // 2 missing at a cost of 8.
    QCOMPARE(losses.DBGridEh1->value(row, QStringLiteral("zje")).toDouble(), 16.0);
    losses.DBGridEh1->setCurrentRow(row);
    losses.SpeedButton11->click();
    choose(losses.AdvComboBox3, 2); // "报溢单"
    QCOMPARE(losses.DBGridEh1->rowCount(), 1);
    QCOMPARE(losses.DBGridEh1->value(0, QStringLiteral("id")).toString(), taken.overflowNumber);
    // One entry only: switching to the overflow page prints nothing.
    QCOMPARE(printed, QStringList({QStringLiteral("PrintBSD ") + taken.lossNumber}));
    QVERIFY(loss != taken.lossNumber);
}

QTEST_MAIN(TestStockLists)
#include "tst_stock_lists.moc"
