// The stock alarm: its rows, the drafts it writes (numbers, quantities, one transaction), and the
// window with the limit dialog and the generation.
#include "core/DataModule.h"
#include "core/LoginState.h"
#include "inventory/AlarmForms.h"
#include "inventory/StockAlarm.h"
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
#include <QToolButton>
#include <QtTest>

using money::Fixed4;
using testing::count;
using testing::row;

namespace {

const QDate kDay(2026, 12, 14);

ledger::Context contextAt(const QSqlDatabase& db, const QDateTime& when)
{
    ledger::Context ctx = testing::fixedContext(db, when);
    ctx.params.fkc = true;
    return ctx;
}

void seedStock(const QSqlDatabase& db, const QString& part, const QString& warehouse, const char* qty, const char* cost = "2")
{
    db::exec(db, QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values(:v0,:v1,:v2,:v3)"),
             {warehouse, part, QString::fromLatin1(qty).toDouble(), QString::fromLatin1(cost).toDouble()});
}

// A list item chosen as the operator does.
void choose(QComboBox* box, int index)
{
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

void seedParts(const QSqlDatabase& db)
{
    db::exec(db, QStringLiteral("insert into PartBasic(P_ID,P_Name,P_NameShort,P_StockUp,P_StockDown,Lately_PurchasePrice) values"
                                "('P1','刹车片','scp',10,0,7.5),('P2','机油滤清器','jylqq',0,5,12),('P3','火花塞','hhs',0,0,3),"
                                "('P4','雨刮','yg',4,8,6),('P5','灯泡','dp',0,5,1)"));
}

} // namespace

class TestStockAlarm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void alarmRows();
    void drafts();
    void emptyListTakesNoNumber();
    void draftNumbers();
    void draftFailure();
    void alarmWindow();
};

void TestStockAlarm::alarmRows()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedParts(db);
    // P1: upper 10 with 6 + 7 in two warehouses (each below 10). P2: lower 5 with 2. P3: no
    // limits. P4: upper 4 below lower 8 with 6 between. P5: a lower limit but no Stock row.
    seedStock(db, QStringLiteral("P1"), QStringLiteral("A库"), "6");
    seedStock(db, QStringLiteral("P1"), QStringLiteral("B库"), "7");
    seedStock(db, QStringLiteral("P2"), QStringLiteral("A库"), "2");
    seedStock(db, QStringLiteral("P3"), QStringLiteral("A库"), "100");
    seedStock(db, QStringLiteral("P4"), QStringLiteral("A库"), "6");
    const auto listed = [&](inventory::AlarmType t, const QString& text) {
        QStringList out;
        for (const inventory::AlarmRow& r : inventory::readAlarm(db, t, text))
            out << r.partId + u'|' + r.stock.toString(0) + u'|' + r.type;
        return out;
    };
    QCOMPARE(listed(inventory::AlarmType::All, {}),
             QStringList({QStringLiteral("P1|13|超出上限"), QStringLiteral("P4|6|超出上限"), QStringLiteral("P2|2|超出下限"),
                          QStringLiteral("P4|6|超出下限")}));
    QCOMPARE(listed(inventory::AlarmType::Lower, {}), QStringList({QStringLiteral("P2|2|超出下限"), QStringLiteral("P4|6|超出下限")}));
    QCOMPARE(listed(inventory::AlarmType::All, QStringLiteral("jylq")), QStringList({QStringLiteral("P2|2|超出下限")}));
    QCOMPARE(listed(inventory::AlarmType::Upper, QStringLiteral("%")), QStringList());
    // A raised upper limit takes the row away; the limit is the whole number given.
    inventory::setLimit(db, QStringLiteral("P1"), true, 20);
    QCOMPARE(listed(inventory::AlarmType::Upper, {}), QStringList({QStringLiteral("P4|6|超出上限")}));
    QCOMPARE(row(db, QStringLiteral("select P_StockUp,P_StockDown from PartBasic where P_ID='P1'")), QStringLiteral("20.0000|0.0000"));
    // The per-part sums are read from the part index alone, never by a scan of every Stock row.
    const auto all = inventory::alarmRows(inventory::AlarmType::All, {});
    QSqlQuery plan = db::exec(db, QStringLiteral("explain query plan ") + all.sql, all.args);
    QStringList steps;
    while (plan.next())
        steps << plan.value(3).toString();
    QVERIFY2(steps.contains(QStringLiteral("SCAN Stock USING COVERING INDEX ix_Stock_part_cost")), qPrintable(steps.join(u'\n')));
}

// The drafts: the missing quantity at the last purchase price into the purchase draft, the
// excess into the return draft, in list order. An empty list makes no draft and shows no number.
void TestStockAlarm::drafts()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedParts(db);
    seedStock(db, QStringLiteral("P1"), QStringLiteral("A库"), "6");
    seedStock(db, QStringLiteral("P1"), QStringLiteral("B库"), "7");
    seedStock(db, QStringLiteral("P2"), QStringLiteral("A库"), "2");
    seedStock(db, QStringLiteral("P4"), QStringLiteral("A库"), "6");
    const ledger::Context ctx = contextAt(db, QDateTime(kDay, QTime(10, 20, 30)));
    const inventory::Drafts d = inventory::generateDrafts(ctx, inventory::readAlarm(db, inventory::AlarmType::All, {}));
    QCOMPARE(d.purchaseNo, QStringLiteral("RK20261214102030-0001"));
    QCOMPARE(d.returnNo, QStringLiteral("CT20261214102030-0001"));
    QCOMPARE(row(db, QStringLiteral("select group_concat(id||'|'||P_ID||'|'||sl||'|'||dj||'|'||Zt||'|'||Date_Time||'|'||SaveZT||'|'"
                                    "||W_Name||Provide_id||Provide_Name||InvoiceNO||bz||Personnel_Name,';') "
                                    "from (select * from TempSheet order by Auto_ID)")),
             QStringLiteral("CT20261214102030-0001|P1|3.0|7.5|3|2026-12-14|0|;CT20261214102030-0001|P4|2.0|6.0|3|2026-12-14|0|;"
                            "RK20261214102030-0001|P2|3.0|12.0|2|2026-12-14|0|;RK20261214102030-0001|P4|2.0|6.0|2|2026-12-14|0|"));
    QCOMPARE(d.purchaseLines, 2);
    QCOMPARE(d.returnLines, 2);
}

// Two generations of an empty list in one second would report the same two numbers, held by no
// row: an empty list is refused and takes no number, so no number is ever shown twice; the next
// generation with rows takes the next one.
void TestStockAlarm::emptyListTakesNoNumber()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedParts(db);
    const ledger::Context ctx = contextAt(db, QDateTime(kDay, QTime(10, 21, 0)));
    const QStringList before = testing::dumpTables(db);
    for (int i = 0; i < 2; ++i) {
        try {
            const inventory::Drafts none = inventory::generateDrafts(ctx, {});
            QFAIL(qPrintable(QStringLiteral("an empty list reported ") + none.purchaseNo + u' ' + none.returnNo));
        } catch (const db::DbError& e) {
            QCOMPARE(e.text(), inventory::kNothingToGenerate);
        }
    }
    QCOMPARE(testing::dumpTables(db), before);
    seedStock(db, QStringLiteral("P2"), QStringLiteral("A库"), "2");
    const inventory::Drafts d = inventory::generateDrafts(ctx, inventory::readAlarm(db, inventory::AlarmType::All, {}));
    QCOMPARE(d.purchaseNo, QStringLiteral("RK20261214102100-0001"));
    QCOMPARE(d.returnNo, QStringLiteral("CT20261214102100-0001"));
}

// Two generations in one second get two numbers; "T-" drafts and posted numbers of the day do
// not feed the sequence, nor do other days' drafts.
void TestStockAlarm::draftNumbers()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedParts(db);
    seedStock(db, QStringLiteral("P2"), QStringLiteral("A库"), "2");
    db::exec(db, QStringLiteral("insert into TempSheet(id,P_ID,Zt,Date_Time) values('T-20261214093000','P2',2,'2026-12-14'),"
                                "('RK20261213235959-0042','P2',2,'2026-12-13')"));
    db::exec(db, QStringLiteral("insert into StockChange(id,Zt,Ztsm,P_ID,Sl,W_Name,Date_Time) "
                                "values('RK2026121401-0009',2,'配件进货','P3',0,'A库','2026-12-14 08:00:00')"));
    const ledger::Context ctx = contextAt(db, QDateTime(kDay, QTime(10, 0, 0)));
    const QList<inventory::AlarmRow> rows = inventory::readAlarm(db, inventory::AlarmType::All, {});
    QCOMPARE(rows.size(), 1);
    const inventory::Drafts first = inventory::generateDrafts(ctx, rows);
    const inventory::Drafts second = inventory::generateDrafts(ctx, rows);
    QCOMPARE(first.purchaseNo, QStringLiteral("RK20261214100000-0001"));
    QCOMPARE(second.purchaseNo, QStringLiteral("RK20261214100000-0002"));
    // The return drafts got no rows; the number reported for the first is not reported again.
    QCOMPARE(first.returnNo, QStringLiteral("CT20261214100000-0001"));
    QCOMPARE(second.returnNo, QStringLiteral("CT20261214100000-0002"));
    // The same with the purchase draft empty: only returns, twice in one second.
    db::exec(db, QStringLiteral("update PartBasic set P_StockDown=0,P_StockUp=1 where P_ID='P2'"));
    const QList<inventory::AlarmRow> above = inventory::readAlarm(db, inventory::AlarmType::All, {});
    QCOMPARE(above.size(), 1);
    const ledger::Context later = contextAt(db, QDateTime(kDay, QTime(10, 30, 0)));
    const inventory::Drafts third = inventory::generateDrafts(later, above);
    const inventory::Drafts fourth = inventory::generateDrafts(later, above);
    QCOMPARE(third.purchaseLines, 0);
    QCOMPARE(third.purchaseNo, QStringLiteral("RK20261214103000-0003"));
    QCOMPARE(fourth.purchaseNo, QStringLiteral("RK20261214103000-0004"));
    QCOMPARE(fourth.returnNo, QStringLiteral("CT20261214103000-0004"));
    // A later second continues the day's sequence.
    QCOMPARE(inventory::nextDraftNumber(contextAt(db, QDateTime(kDay, QTime(11, 0, 0))), true),
             QStringLiteral("RK20261214110000-0005"));
}

void TestStockAlarm::draftFailure()
{
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seedParts(db);
    seedStock(db, QStringLiteral("P2"), QStringLiteral("A库"), "2");
    seedStock(db, QStringLiteral("P4"), QStringLiteral("A库"), "6");
    const QStringList before = testing::dumpTables(db);
    db::exec(db, QStringLiteral("create temp trigger fail after insert on main.TempSheet when new.P_ID='P4' "
                                "begin select raise(abort,'injected'); end"));
    const ledger::Context ctx = contextAt(db, QDateTime(kDay, QTime(10, 0, 0)));
    QVERIFY_THROWS_EXCEPTION(db::DbError, inventory::generateDrafts(ctx, inventory::readAlarm(db, inventory::AlarmType::All, {})));
    db::exec(db, QStringLiteral("drop trigger temp.fail"));
    QCOMPARE(testing::dumpTables(db), before);
}

void TestStockAlarm::alarmWindow()
{
    testing::OpenSet s;
    testing::asAdmin();
    const QSqlDatabase db = s.db();
    seedParts(db);
    seedStock(db, QStringLiteral("P1"), QStringLiteral("A库"), "6");
    seedStock(db, QStringLiteral("P1"), QStringLiteral("B库"), "7");
    seedStock(db, QStringLiteral("P2"), QStringLiteral("A库"), "2");
    TF_KC_BJ w;
    QCOMPARE(w.DBGridEh1->rowCount(), 2);
    QVERIFY(w.DBGridEh1->filterRowVisible());
    choose(w.AdvComboBox1, 1); // "上限报警"
    QCOMPARE(w.DBGridEh1->rowCount(), 1);

    // The limit dialog on the upper-limit row: 20 takes the row away.
    w.DBGridEh1->setCurrentRow(0);
    QString caption, shown;
    testing::onNextModal([&](QWidget* d) {
        auto* dlg = qobject_cast<TF_KC_BJSL*>(d);
        QVERIFY(dlg);
        caption = dlg->windowTitle();
        shown = dlg->Label5->text() + u'/' + dlg->AdvEdit1->text();
        dlg->AdvEdit1->setText(QStringLiteral("20"));
        dlg->Button1->click();
    });
    w.changeLimit();
    QCOMPARE(caption, QStringLiteral("修改库存上限"));
    QCOMPARE(shown, QStringLiteral("13/10"));
    QCOMPARE(w.DBGridEh1->rowCount(), 0);
    // Nothing listed: "生成单据" says so and asks nothing.
    s.messages.clear();
    w.generate();
    QCOMPARE(s.messages.texts(), QStringList{inventory::kNothingToGenerate});
    QCOMPARE(count(db, QStringLiteral("select count(*) from TempSheet")), 0);

    // Cancelling the confirmation writes nothing; confirming writes the shown rows.
    choose(w.AdvComboBox1, 0);
    testing::onNextModal([](QWidget* d) { qobject_cast<TF_KC_BJDJ*>(d)->Button2->click(); });
    w.generate();
    QCOMPARE(count(db, QStringLiteral("select count(*) from TempSheet")), 0);
    testing::onNextModal([](QWidget* d) { qobject_cast<TF_KC_BJDJ*>(d)->Button1->click(); });
    w.generate();
    QCOMPARE(count(db, QStringLiteral("select count(*) from TempSheet where Zt=2 and P_ID='P2' and sl=3")), 1);
    QVERIFY(s.messages.last().startsWith(QStringLiteral("保存的进货单号为：[RK")));
    QCOMPARE(s.messages.shown().last().caption, QStringLiteral("保存成功"));
}

QTEST_MAIN(TestStockAlarm)
#include "tst_stock_alarm.moc"
