// The customer event log on a sale, a return and a repair order posted by the services, with a
// receipt and a customer opening written as their windows write them: the events, the filters,
// and the window reprinting each kind, F4 included.
#include "SalesBooks.h"
#include "core/LoginState.h"
#include "docservices/reports/CounterpartLookup.h"
#include "docservices/reports/ReportGrids.h"
#include "platform/grid/DataGrid.h"
#include "platform/reportkit/DateRangeBar.h"
#include "salesreports/CustomerEvents.h"
#include "salesreports/CustomerEventsForm.h"
#include "support/FormTests.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using namespace salesbooks;
using salesreports::EventFilter;
using salesreports::EventKind;

Q_DECLARE_METATYPE(EventFilter)

namespace {

QDateTime at(int day, int hour = 10) { return QDateTime(QDate(2024, 5, day), QTime(hour, 0)); }

struct Numbers {
    QString sale, ret, repair;
};

// K1: a sale of 60 on the 2nd (paid 20), a return of 15 on the 4th; K2: a repair order of 50 on
// the 5th (unpaid), a receipt of 30 on the 6th; K2's opening balance on 1 April.
Numbers fill(const QSqlDatabase& db)
{
    masters(db);
    db::exec(db, "insert into PartBasic(P_ID,P_Name) values('P1','刹车片')");
    purchase(db, purchasing::DocKind::Receipt, QDateTime(QDate(2024, 4, 1), QTime(9, 0)), "G1", {{"P1", "10", "10"}});
    Numbers n;
    n.sale = sale(db, sales::DocKind::Sale, at(2), "K1", {{"P1", "4", "15"}}, "20");
    n.ret = sale(db, sales::DocKind::Return, at(4), "K1", {{"P1", "1", "15"}});
    n.repair = repairOrder(db, at(5), "K2", {{"P1", "1", "20"}}, "30", "0");
    db::exec(db, "insert into PJ_CK(id,Dj_zt,Date_Time,C_id,C_Name,YS_je,SS_je,Settlement,sm) values"
                 "('SK20240506100000',3,'2024-05-06 10:00:00','K2','李记汽修',0,30,'现金','收款'),"
                 "('QC20240401',3,'2024-04-01 08:00:00','K2','李记汽修',100,0,'','期初欠款')");
    return n;
}

EventFilter may(EventKind kind = EventKind::All, const QString& customer = {})
{
    return EventFilter{QDate(2024, 5, 1), QDate(2024, 5, 31), kind, customer};
}

QStringList events(const QSqlDatabase& db, const EventFilter& f)
{
    QStringList out;
    const reports::SearchQuery q = salesreports::customerEvents(f);
    QSqlQuery r = db::exec(db, q.sql, q.args);
    while (r.next())
        out << r.value("sjlx").toString() + u' ' + Fixed4::fromVariant(r.value("qk")).toString(2);
    return out;
}

} // namespace

class TestCustomerEvents : public QObject {
    Q_OBJECT
private slots:
    void init() { testing::asAdmin(); }
    void events_data();
    void events();
    void window();
};

void TestCustomerEvents::events_data()
{
    QTest::addColumn<EventFilter>("filter");
    QTest::addColumn<QStringList>("expected"); // newest first: event text and debt
    QTest::newRow("all") << may() << QStringList{"客户付款 -30.00", "维修销售 50.00", "销售退货 0.00", "销售出库 40.00"};
    QTest::newRow("receipts and openings") << EventFilter{QDate(2024, 4, 1), QDate(2024, 5, 31), EventKind::Receipts, {}}
                                           << QStringList{"客户付款 -30.00", "客户付款 100.00"};
    QTest::newRow("repairs") << may(EventKind::Repairs) << QStringList{"维修销售 50.00"};
    QTest::newRow("customer") << may(EventKind::All, QStringLiteral("散客")) << QStringList{"销售退货 0.00", "销售出库 40.00"};
    QTest::newRow("customer typed in part") << may(EventKind::All, QStringLiteral("散")) << QStringList();
    QTest::newRow("start after end") << EventFilter{QDate(2024, 5, 31), QDate(2024, 5, 1), EventKind::All, {}}
                                     << QStringList();
}

void TestCustomerEvents::events()
{
    QFETCH(EventFilter, filter);
    QFETCH(QStringList, expected);
    testing::OpenSet set;
    fill(set.db());
    QCOMPARE(::events(set.db(), filter), expected);
}

void TestCustomerEvents::window()
{
    testing::OpenSet set;
    const Numbers n = fill(set.db());
    QStringList printed;
    reports::setDocumentPrinter([&](docprint::Method method, const QString& id, QWidget*) { printed << docprint::methodName(method) + ':' + id; });
    TF_s_khsjgz w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.objectName(), QStringLiteral("F_s_khsjgz"));
    QCOMPARE(w.DBGridEh1->rowCount(), 0); // opening runs nothing
    QCOMPARE(w.SpeedButton3->toolTip(), QStringLiteral("快捷键是：F4"));
    QTest::keyClick(&w, Qt::Key_F4); // an empty list reprints nothing
    QVERIFY(printed.isEmpty());

    w.dates->setRange(QDate(2024, 5, 1), QDate(2024, 5, 31));
    w.BitBtn1->click();
    QCOMPARE(w.DBGridEh1->rowCount(), 4);
    QCOMPARE(w.DBGridEh1->footerText("Date_Time"), QStringLiteral("4"));
    // A return's negated amounts make the sums net: 60 − 15 + 50 + 0.
    QCOMPARE(w.DBGridEh1->footerText("YS_je"), QStringLiteral("95.00"));
    QCOMPARE(w.DBGridEh1->footerText("qk"), QStringLiteral("60.00"));
    QCOMPARE(w.DBGridEh1->value(0, "sm").toString(), QStringLiteral("收款"));

    // Each kind by its own print, the repair order's too; a receipt by the receipt's.
    for (int row = 0; row < 4; ++row) {
        w.DBGridEh1->setCurrentRow(row);
        QTest::keyClick(&w, Qt::Key_F4);
    }
    w.DBGridEh1->setCurrentRow(1);
    emit w.DBGridEh1->view()->doubleClicked(w.DBGridEh1->view()->currentIndex());
    QCOMPARE(printed, (QStringList{"PrintSKD:SK20240506100000", "PrintWXD:" + n.repair, "PrintXSTH:" + n.ret,
                                   "PrintXS:" + n.sale, "PrintWXD:" + n.repair}));

    // The event list runs the query at once.
    w.ComboBox1->setCurrentIndex(2);
    emit w.ComboBox1->activated(2);
    QCOMPARE(w.DBGridEh1->rowCount(), 1);
    QCOMPARE(w.DBGridEh1->value(0, "id").toString(), n.ret);
    // The customer box compares the whole name.
    w.ComboBox1->setCurrentIndex(0);
    w.customers->box()->setText(QStringLiteral("李记汽修"));
    w.BitBtn1->click();
    QCOMPARE(w.DBGridEh1->rowCount(), 2);
    reports::setDocumentPrinter({});
}

QTEST_MAIN(TestCustomerEvents)
#include "tst_customer_events.moc"
