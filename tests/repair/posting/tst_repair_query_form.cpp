// The repair query window and the reverse settlement's dialogs under offscreen widgets: tab 1
// read at opening with the current order's lines, a tab keeping its result until its own query,
// the tools by tab and mode, the jump to a mechanic's labour, the reverse settlement through the
// window (right refused, declined, confirmed, a parts-issue number), and the guide's pages.
#include "WorkshopFixture.h"
#include "core/LoginState.h"
#include "customers/CustomerForms.h"
#include "core/RightSlots.h"
#include "core/Rights.h"
#include "platform/grid/DataGrid.h"
#include "platform/reportkit/DateRangeBar.h"
#include "platform/reportkit/QuickRange.h"
#include "repair/posting/RepairPosting.h"
#include "repair/posting/RepairQueryForm.h"
#include "repair/posting/ReverseSettlementForms.h"
#include "support/Books.h"
#include "support/FilterRowTests.h"
#include "support/FormTests.h"
#include "support/PostingHarness.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QSignalSpy>
#include <QtTest>

using namespace repair;
using namespace workshop;

namespace {

// An order of the day for a customer's vehicle: an hour of R2 at 60 by the mechanic, paid in full.
RepairOrder dayOrder(const QString& customer, const QString& plate, const QString& mechanic)
{
    RepairOrder o;
    o.date = kDay;
    o.customerId = customer;
    o.carNo = plate;
    o.category = QStringLiteral("保养");
    o.handler = QStringLiteral("张明");
    o.warehouse = QStringLiteral("总库");
    o.settlement = QStringLiteral("现金");
    LabourLine l;
    l.itemId = QStringLiteral("R2");
    l.hours = dec("1");
    l.price = dec("60");
    l.amount = l.price;
    l.mechanic = mechanic;
    o.labour = {l};
    o.received = o.total();
    return o;
}

// Two orders on the day: K1's parts and labour on 浙A12345, K2's labour by 李师傅 on 浙B00001.
QStringList seedOrders(const QSqlDatabase& db)
{
    seed(db);
    db::exec(db, QStringLiteral("insert into PersonnelBasic(Personnel_ID,Personnel_Name,Personnel_Repair) values('02','王师傅',1),"
                                "('03','李师傅',1)"));
    RepairOrder k1 = dayOrder(QStringLiteral("K1"), kPlate, QStringLiteral("王师傅"));
    k1.carType = QStringLiteral("丰田卡罗拉");
    PartLine p;
    p.partId = QStringLiteral("P1");
    p.qty = dec("1");
    p.price = dec("20");
    p.amount = p.price;
    k1.parts = {p};
    k1.received = k1.total();
    const QString first = post(contextFor(db), k1).number;
    return {first, post(contextFor(db), dayOrder(QStringLiteral("K2"), QStringLiteral("浙B00001"), QStringLiteral("李师傅"))).number};
}

void showDay(TF_wx_cx& w)
{
    for (reportkit::DateRangeBar* d : {w.dates1, w.dates2, w.dates3, w.dates4, w.dates5})
        d->setRange(kDay, kDay);
    w.runQuery();
}

// The cells of a shown grid whose text is wider than their column ("row,title: text").
QStringList clipped(grid::DataGrid* g)
{
    QStringList out;
    const QTableView* v = g->view();
    const QAbstractItemModel* m = v->model();
    for (int c = 0; c < m->columnCount(); ++c) {
        if (v->isColumnHidden(c))
            continue;
        for (int r = 0; r < m->rowCount(); ++r) {
            const QString text = m->index(r, c).data().toString();
            if (v->fontMetrics().horizontalAdvance(text) + 8 > v->horizontalHeader()->sectionSize(c))
                out << QStringLiteral("%1,%2: %3").arg(r).arg(m->headerData(c, Qt::Horizontal).toString(), text);
        }
    }
    return out;
}

QStringList column(grid::DataGrid* g, const QString& field)
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r)
        out << g->value(r, field).toString();
    return out;
}

} // namespace

class TestRepairQueryForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tabsAndTools();
    void firstOrderShowsItsLinesAtOpening();
    void cellsShowWhole();
    void jumpToMechanic();
    void reverseThroughTheWindow();
    void customerListFollowsTheReverseSettlement();
    void guidePages();
    void filterRows();
};

void TestRepairQueryForm::tabsAndTools()
{
    testing::OpenSet s;
    const QStringList numbers = seedOrders(s.db());
    TF_wx_cx w;
    QCOMPARE(w.objectName(), QStringLiteral("F_wx_cx"));
    QCOMPARE(w.PageControl1->currentIndex(), 0);
    QCOMPARE(w.ComboBox1->currentText(), QStringLiteral("所有员工"));
    QCOMPARE(w.ComboBox8->currentText(), QStringLiteral("所有车辆"));
    // The first order's part and labour lines are read once.
    QSignalSpy partsRead(w.DBGridEh6->sourceModel(), &QAbstractItemModel::modelReset);
    QSignalSpy labourRead(w.DBGridEh7->sourceModel(), &QAbstractItemModel::modelReset);
    showDay(w);
    QCOMPARE(partsRead.count(), 1);
    QCOMPARE(labourRead.count(), 1);
    QCOMPARE(column(w.DBGridEh1, QStringLiteral("id")), QStringList({numbers[1], numbers[0]}));
    w.DBGridEh1->setCurrentRow(1);
    QCOMPARE(w.Label9->text(), numbers[0]);
    // The order's part lines and labour lines apart, each summed by its own kind: 1 part for
    // 20.00, 1 hour for 60.00.
    QCOMPARE(column(w.DBGridEh6, QStringLiteral("P_ID")), QStringList({"P1"}));
    QCOMPARE(w.DBGridEh6->footerText(QStringLiteral("sl")) + u'|' + w.DBGridEh6->footerText(QStringLiteral("zje")),
             QStringLiteral("1.00|20.00"));
    QCOMPARE(column(w.DBGridEh7, QStringLiteral("P_ID")), QStringList({"R2"}));
    QCOMPARE(column(w.DBGridEh7, QStringLiteral("Personnel_Name_wx")), QStringList({"王师傅"}));
    QCOMPARE(w.DBGridEh7->footerText(QStringLiteral("sl")) + u'|' + w.DBGridEh7->footerText(QStringLiteral("ze")),
             QStringLiteral("1.00|60.00"));
    QCOMPARE(w.DBGridEh7->columns().at(w.DBGridEh7->columnIndex(QStringLiteral("sl"))).title, QStringLiteral("标准工时"));
    // The debts box lists nothing: both paid.
    w.CheckBox1->setChecked(true);
    QCOMPARE(w.DBGridEh1->rowCount(), 0);
    QCOMPARE(w.Label9->text(), QString());
    QCOMPARE(w.DBGridEh6->rowCount() + w.DBGridEh7->rowCount(), 0);

    for (int tab = 0; tab < 5; ++tab) {
        w.PageControl1->setCurrentIndex(tab);
        QCOMPARE(w.SpeedButton4->isEnabled(), tab < 3);
        QCOMPARE(w.SpeedButton3->isEnabled(), tab < 3);
    }
    // Tab 3's issued parts carry parts-issue numbers: no order to view or reverse.
    w.PageControl1->setCurrentIndex(2);
    w.RadioButton2->setChecked(true);
    QVERIFY(!w.SpeedButton4->isEnabled());
    QVERIFY(!w.SpeedButton3->isEnabled());
    QCOMPARE(column(w.DBGridEh3, QStringLiteral("id")).size(), 3); // the seeded open rows of the day
    QVERIFY(column(w.DBGridEh3, QStringLiteral("id")).first().startsWith(QStringLiteral("LL")));
    w.RadioButton1->setChecked(true);
    QVERIFY(w.SpeedButton4->isEnabled());
    QCOMPARE(column(w.DBGridEh3, QStringLiteral("id")), QStringList({numbers[0]}));
    // Tab 4 was not queried while tab 3 ran; its own query fills it.
    w.PageControl1->setCurrentIndex(3);
    w.runQuery();
    QCOMPARE(column(w.DBGridEh4, QStringLiteral("Personnel_Name_wx")), QStringList({"李师傅", "王师傅"}));
    w.PageControl1->setCurrentIndex(4);
    w.Edit9->setText(QStringLiteral("x"));
    QTest::keyClick(w.Edit9, Qt::Key_Return);
    QCOMPARE(w.DBGridEh5->rowCount(), 0);
}

// Opened on the orders' day, the window is made and shown without reading: the orders, the
// newest order's lines and the combos' lists are read off the interface thread once it shows.
// It stands on the newest order and shows its lines, a click on that row keeps them, and the
// other order's row shows its own.
void TestRepairQueryForm::firstOrderShowsItsLinesAtOpening()
{
    testing::OpenSet s;
    const QStringList numbers = seedOrders(s.db());
    db::exec(s.db(), QStringLiteral("insert into PersonnelBasic(Personnel_ID,Personnel_Name,Personnel_Repair) values('04','张明',0)"));
    const reportkit::TodayOverride day(kDay);
    TF_wx_cx w;
    QVERIFY(!w.reading());
    const auto lists = [&] {
        QStringList out;
        for (const QComboBox* box : {w.ComboBox1, w.ComboBox2, w.ComboBox3, w.ComboBox4, w.ComboBox5, w.ComboBox6, w.ComboBox7}) {
            QStringList items;
            for (int i = 0; i < box->count(); ++i)
                items << box->itemText(i);
            out << items.join(u',');
        }
        return out;
    };
    const QStringList firstEntries{"所有员工", "所有车型", "所有员工", "所有车型", "所有员工", "所有车型", "所有员工"};
    QCOMPARE(lists(), firstEntries);
    QCOMPARE(w.DBGridEh1->rowCount(), 0);
    testing::HeldReaders held;
    bool shownWhileReading = false;
    QStringList listsWhileReading;
    testing::OnceReading once(&w, [&] {
        shownWhileReading = w.isVisible();
        listsWhileReading = lists();
        held.release();
    });
    QVERIFY(testing::shownAndRead(w));
    QVERIFY(shownWhileReading);
    QCOMPARE(listsWhileReading, firstEntries);
    const QString staff = QStringLiteral("所有员工,张明,李师傅,王师傅"), mechanics = QStringLiteral("所有员工,李师傅,王师傅"),
                  models = QStringLiteral("所有车型,丰田卡罗拉");
    QCOMPARE(lists(), QStringList({staff, models, mechanics, models, staff, models, mechanics}));
    for (const QComboBox* box : {w.ComboBox1, w.ComboBox2, w.ComboBox3, w.ComboBox7})
        QCOMPARE(box->currentIndex(), 0);
    QCOMPARE(column(w.DBGridEh1, QStringLiteral("id")), QStringList({numbers[1], numbers[0]}));
    QCOMPARE(w.DBGridEh1->currentRow(), 0);
    // The number over the lines, then the part lines and the labour lines.
    const auto shown = [&] {
        return QStringList{w.Label9->text(), column(w.DBGridEh6, QStringLiteral("P_ID")).join(u','),
                           column(w.DBGridEh7, QStringLiteral("P_ID")).join(u',')};
    };
    QCOMPARE(shown(), QStringList({numbers[1], "", "R2"}));
    const QTableView* v = w.DBGridEh1->view();
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(0, 2)).center());
    QCOMPARE(shown(), QStringList({numbers[1], "", "R2"}));
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(1, 2)).center());
    QCOMPARE(shown(), QStringList({numbers[0], "P1", "R2"}));
}

// Every tab's grid shows its stamps, numbers, a mobile number and a company's full name whole at
// its given widths.
void TestRepairQueryForm::cellsShowWhole()
{
    testing::OpenSet s;
    seedOrders(s.db());
    const QString company = QStringLiteral("杭州西湖周记汽车维修有限公司");
    db::exec(s.db(), QStringLiteral("update PJ_CK set C_Name=:v0 where C_id='K1'"), {company});
    db::exec(s.db(), QStringLiteral("update StockChange set DW_Name=:v0 where DW_ID='K1'"), {company});
    db::exec(s.db(), QStringLiteral("insert into Quotations(id,CarNO,C_Name,C_Tel,XS_ZT,Begin_Date_Time,End_Date_Time) values"
                                    "('GJ1','浙A12345',:v0,'13912345678',1,'2026-12-14 09:00:00','2026-12-15 18:30:00')"),
             {company});
    TF_wx_cx w;
    w.resize(1366, 600);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QList<grid::DataGrid*> grids{w.DBGridEh1, w.DBGridEh2, w.DBGridEh3, w.DBGridEh4, w.DBGridEh5};
    for (int tab = 0; tab < grids.size(); ++tab) {
        w.PageControl1->setCurrentIndex(tab);
        for (reportkit::DateRangeBar* d : {w.dates1, w.dates2, w.dates3, w.dates4, w.dates5})
            d->setRange(QDate(2026, 12, 1), kDay);
        w.runQuery();
        QVERIFY2(grids[tab]->rowCount() > 0, qPrintable(QString::number(tab)));
        QCOMPARE(QString::number(tab) + clipped(grids[tab]).join(u'|'), QString::number(tab));
    }
}

void TestRepairQueryForm::jumpToMechanic()
{
    testing::OpenSet s;
    const QStringList numbers = seedOrders(s.db());
    TF_wx_cx w;
    showDay(w);
    w.PageControl1->setCurrentIndex(3);
    w.dates4->setRange(kDay.addDays(-3), kDay);
    w.runQuery();
    w.DBGridEh4->setCurrentRow(0); // 李师傅
    w.jumpToMechanic();
    QCOMPARE(w.PageControl1->currentIndex(), 1);
    QCOMPARE(w.ComboBox3->currentText(), QStringLiteral("李师傅"));
    QCOMPARE(w.dates2->from(), kDay.addDays(-3));
    QCOMPARE(column(w.DBGridEh2, QStringLiteral("id")), QStringList({numbers[1]}));
}

// Refused right: the refusal and nothing else. Declined: nothing. Confirmed: the order gone from
// the list and waiting as a reverse-settled record. A parts-issue row: the message, nothing changed.
void TestRepairQueryForm::reverseThroughTheWindow()
{
    testing::OpenSet s;
    const QStringList numbers = seedOrders(s.db());
    loginState().UserRights[rights::U_Wx - 1] = QStringLiteral("1111111111110");
    TF_wx_cx w;
    showDay(w);
    w.DBGridEh1->setCurrentRow(1);
    const QStringList before = testing::dumpTables(s.db());
    QString seen;
    QString answer;
    const std::function<void(QWidget*)> handle = [&](QWidget* modal) {
        if (qobject_cast<TF_Popedom*>(modal)) {
            seen = QStringLiteral("refused");
            qobject_cast<QDialog*>(modal)->reject();
        } else if (auto* d = qobject_cast<TF_wx_fjz*>(modal)) {
            seen = d->Label4->text() + u'|' + d->Label5->text() + u'|' + d->Label6->text();
            (answer == QStringLiteral("yes") ? d->Button2 : d->Button3)->click();
        }
    };
    // A watch answers one window.
    const auto reverse = [&] {
        testing::ModalWatch watch(handle);
        w.SpeedButton4->click();
    };
    reverse();
    QCOMPARE(seen, QStringLiteral("refused"));
    QCOMPARE(testing::dumpTables(s.db()), before);

    loginState().UserRights[rights::U_Wx - 1] = QStringLiteral("1111111111111");
    answer = QStringLiteral("no");
    reverse();
    QCOMPARE(seen, numbers[0] + QStringLiteral("|2026-12-14 10:05:30|散客"));
    QCOMPARE(testing::dumpTables(s.db()), before);

    answer = QStringLiteral("yes");
    reverse();
    QCOMPARE(column(w.DBGridEh1, QStringLiteral("id")), QStringList({numbers[1]}));
    QCOMPARE(testing::row(s.db(), QStringLiteral("select id from wx_fjz")), numbers[0]);

    // From tab 2's line of the other order: the customer is the line's.
    w.PageControl1->setCurrentIndex(1);
    w.runQuery();
    w.DBGridEh2->setCurrentRow(0);
    answer = QStringLiteral("no");
    reverse();
    QCOMPARE(seen, numbers[1] + QStringLiteral("|2026-12-14 10:05:30|李记汽修"));

    // A number no order carries any more (reversed meanwhile): the message, nothing changed.
    w.PageControl1->setCurrentIndex(0);
    w.runQuery();
    w.DBGridEh1->setCurrentRow(0);
    db::exec(s.db(), QStringLiteral("update PJ_CK set Dj_zt=1 where id=:v0"), {numbers[1]});
    const QStringList gone = testing::dumpTables(s.db());
    answer = QStringLiteral("yes");
    s.messages.clear();
    reverse();
    QVERIFY(s.messages.last().contains(numbers[1]));
    QCOMPARE(testing::dumpTables(s.db()), gone);
}

// A reverse settlement while the customer list is shown: the list reads the customer again at
// once, the order's debt and points taken off.
void TestRepairQueryForm::customerListFollowsTheReverseSettlement()
{
    testing::OpenSet s;
    seed(s.db());
    RepairOrder o = dayOrder(QStringLiteral("K1"), kPlate, {});
    o.received = dec("50"); // 10 owed, 6 points
    const QString number = post(contextFor(s.db()), o).number;
    const auto stored = [&] { return testing::row(s.db(), QStringLiteral("select C_Money||'|'||C_Jf from CustomerBasic where C_ID='K1'")); };
    QCOMPARE(stored(), QStringLiteral("10.0|6.0"));

    TF_Set_Customer list;
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    const auto listed = [&] {
        const int row = list.rowOf(QStringLiteral("K1"));
        return list.DBGridEh1->value(row, QStringLiteral("C_Money")).toString() + u'|'
               + list.DBGridEh1->value(row, QStringLiteral("c_jf")).toString();
    };
    const QString before = listed();
    QCOMPARE(before.section(u'|', 1), QStringLiteral("6"));

    loginState().UserRights[rights::U_Wx - 1] = QStringLiteral("1111111111111");
    TF_wx_cx w;
    showDay(w);
    w.DBGridEh1->setCurrentRow(column(w.DBGridEh1, QStringLiteral("id")).indexOf(number));
    testing::onNextModal([](QWidget* modal) {
        if (auto* d = qobject_cast<TF_wx_fjz*>(modal))
            d->Button2->click();
    });
    w.SpeedButton4->click();
    QCOMPARE(testing::row(s.db(), QStringLiteral("select id from wx_fjz")), number);
    QCOMPARE(stored(), QStringLiteral("0.0|0.0"));
    QCOMPARE(listed(), QStringLiteral("0|0"));
}

void TestRepairQueryForm::guidePages()
{
    TF_fjzlc g;
    QCOMPARE(g.page(), 0);
    QVERIFY(!g.back(0));
    QCOMPARE(g.forward(4)->text(), QStringLiteral("完成"));
    for (int p = 0; p < 4; ++p) {
        QCOMPARE(g.forward(p)->text(), QStringLiteral("下一步"));
        g.forward(p)->click();
        QCOMPARE(g.page(), p + 1);
    }
    g.back(4)->click();
    QCOMPARE(g.page(), 3);
    g.show();
    g.quit(3)->click();
    QVERIFY(!g.isVisible());
    QCOMPARE(g.result(), int(QDialog::Rejected));
}

// The five tabs' grids carry the filter row; typing narrows the rows of the orders, labour and
// mechanics of the day.
void TestRepairQueryForm::filterRows()
{
    testing::OpenSet s;
    seedOrders(s.db());
    TF_wx_cx w;
    showDay(w);
    for (grid::DataGrid* g : {w.DBGridEh3, w.DBGridEh5})
        QVERIFY(g->filterRowVisible());
    QVERIFY(!w.DBGridEh6->filterRowVisible()); // the detail grid under the orders has none
    testing::checkFilterRow(w.DBGridEh1, QStringLiteral("CarNO"), QStringLiteral("浙B"));
    w.PageControl1->setCurrentIndex(1);
    w.runQuery();
    testing::checkFilterRow(w.DBGridEh2, QStringLiteral("Personnel_Name_wx"), QStringLiteral("李"));
    w.PageControl1->setCurrentIndex(3);
    w.runQuery();
    testing::checkFilterRow(w.DBGridEh4, QStringLiteral("Personnel_Name_wx"), QStringLiteral("王"));
}

QTEST_MAIN(TestRepairQueryForm)
#include "tst_repair_query_form.moc"
