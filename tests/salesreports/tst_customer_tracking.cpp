// Customer sales tracking on sales, a return and a repair order posted by the services, with a
// "POS销售" header and an opening balance without remark written beside them: what is read per
// customer, each condition, and the window reading the database once per opening.
#include "SalesBooks.h"
#include "core/LoginState.h"
#include "platform/grid/DataGrid.h"
#include "platform/reportkit/QuickRange.h"
#include "salesreports/CustomerTracking.h"
#include "salesreports/CustomerTrackingForm.h"
#include "support/FormTests.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QtTest>

using namespace salesbooks;
using salesreports::Compare;
using salesreports::TrackingCondition;

Q_DECLARE_METATYPE(TrackingCondition)

namespace {

QDateTime at(int day) { return QDateTime(QDate(2024, 5, day), QTime(10, 0)); }

// K1: sales on the 2nd (30, paid) and the 12th (50, unpaid), a return on the 14th (25). K2: a
// repair order on the 15th (20 of parts, 40 of labour, unpaid), a "POS销售" header of 100 and
// an opening prepayment of 30 without remark. K3 (stopped): nothing.
void fill(const QSqlDatabase& db)
{
    masters(db);
    db::exec(db, "insert into PartBasic(P_ID,P_Name) values('P1','刹车片')");
    purchase(db, purchasing::DocKind::Receipt, at(1), "G1", {{"P1", "20", "10"}});
    sale(db, sales::DocKind::Sale, at(2), "K1", {{"P1", "1", "30"}});
    sale(db, sales::DocKind::Sale, at(12), "K1", {{"P1", "2", "25"}}, "0");
    sale(db, sales::DocKind::Return, at(14), "K1", {{"P1", "1", "25"}});
    repairOrder(db, at(15), "K2", {{"P1", "1", "20"}}, "40", "0");
    db::exec(db, "insert into PJ_CK(id,Dj_zt,Date_Time,C_id,C_Name,YS_je,SS_je,bz) values"
                 "('CK20240516-POS',1,'2024-05-16 09:00:00','K2','李记汽修',100,0,'POS销售'),"
                 "('QC-K2',3,'2024-04-01 08:00:00','K2','李记汽修',0,30,null)");
}

QString ids(const QList<salesreports::TrackedCustomer>& rows, const TrackingCondition& c)
{
    QStringList out;
    for (const auto& r : rows)
        if (salesreports::passes(r, c, QDate(2024, 5, 20)))
            out << r.c_id;
    out.sort();
    return out.join(u',');
}

TrackingCondition cond(TrackingCondition::Kind kind, int days = 0, Compare op = Compare::Equal, const char* amount = "0")
{
    TrackingCondition c;
    c.kind = kind;
    c.days = days;
    c.op = op;
    c.amount = dec(amount);
    return c;
}

} // namespace

class TestCustomerTracking : public QObject {
    Q_OBJECT
private slots:
    void init() { testing::asAdmin(); }
    void readPerCustomer();
    void conditions_data();
    void conditions();
    void window();
};

void TestCustomerTracking::readPerCustomer()
{
    testing::OpenSet set;
    fill(set.db());
    QHash<QString, salesreports::TrackedCustomer> by;
    for (const auto& r : salesreports::loadCustomerTracking(set.db()))
        by.insert(r.c_id, r);
    QCOMPARE(by.size(), 3); // the stopped K3 too
    // The last sale, not the return; billed net of the return.
    QCOMPARE(by["K1"].xsrq, QStringLiteral("2024-05-12 10:00:00"));
    QCOMPARE(by["K1"].xsje.toString(2), QStringLiteral("55.00"));
    QCOMPARE(by["K1"].qkje.toString(2), QStringLiteral("50.00"));
    // Only a repair order: never bought parts, but billed for it; "POS销售" left out, the
    // opening without remark counted.
    QCOMPARE(by["K2"].xsrq, QString());
    QCOMPARE(by["K2"].xsje.toString(2), QStringLiteral("60.00"));
    QCOMPARE(by["K2"].qkje.toString(2), QStringLiteral("30.00"));
    QCOMPARE(by["K2"].khlx, QStringLiteral("维修厂"));
    QCOMPARE(by["K2"].ywy, QStringLiteral("王芳"));
    QCOMPARE(by["K2"].lxdh, QStringLiteral("13900000002"));
    QCOMPARE(by["K3"].xsje, Fixed4());
    QCOMPARE(by["K3"].khlx, QString());
}

void TestCustomerTracking::conditions_data()
{
    QTest::addColumn<TrackingCondition>("condition");
    QTest::addColumn<QString>("expected");
    using K = TrackingCondition;
    // Today is the 20th; K1 last bought on the 12th.
    QTest::newRow("0 days: before today or never") << cond(K::NotSinceDays, 0) << "K1,K2,K3";
    QTest::newRow("7 days: the 13th") << cond(K::NotSinceDays, 7) << "K1,K2,K3";
    QTest::newRow("8 days: the sale's own day is after it") << cond(K::NotSinceDays, 8) << "K2,K3";
    QTest::newRow("never bought") << cond(K::NeverBought) << "K2,K3";
    QTest::newRow("billed = 0") << cond(K::Billed, 0, Compare::Equal, "0") << "K3";
    QTest::newRow("billed > 55") << cond(K::Billed, 0, Compare::Greater, "55") << "K2";
    QTest::newRow("billed <> 55") << cond(K::Billed, 0, Compare::NotEqual, "55") << "K2,K3";
    QTest::newRow("owing = 50") << cond(K::Owing, 0, Compare::Equal, "50") << "K1";
    QTest::newRow("owing < 40") << cond(K::Owing, 0, Compare::Less, "40") << "K2,K3";
    QTest::newRow("no debt") << cond(K::NoDebt) << "K3";
}

void TestCustomerTracking::conditions()
{
    QFETCH(TrackingCondition, condition);
    QFETCH(QString, expected);
    testing::OpenSet set;
    fill(set.db());
    QCOMPARE(ids(salesreports::loadCustomerTracking(set.db()), condition), expected);
}

void TestCustomerTracking::window()
{
    testing::OpenSet set;
    fill(set.db());
    reportkit::TodayOverride today(QDate(2024, 5, 20));
    TF_s_khxsfx w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.objectName(), QStringLiteral("F_s_khxsfx"));
    QVERIFY(!w.loaded()); // opening reads nothing
    QCOMPARE(w.DBGridEh1->rowCount(), 0);

    w.Edit1->setText(QStringLiteral("8"));
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    QVERIFY(w.loaded());
    QCOMPARE(w.DBGridEh1->rowCount(), 2);
    QCOMPARE(w.DBGridEh1->footerText("c_name"), QStringLiteral("2"));
    QCOMPARE(w.DBGridEh1->footerText("xsje"), QStringLiteral("60.00"));

    // Another condition narrows the rows read then: a sale posted meanwhile is not seen.
    sale(set.db(), sales::DocKind::Sale, at(19), "K3", {{"P1", "1", "10"}});
    w.ComboBox1->setCurrentIndex(1);
    QCOMPARE(w.Notebook1->currentIndex(), 1);
    w.ComboBox2->setCurrentIndex(0);
    w.Edit2->setText(QStringLiteral("0.00"));
    w.BitBtn1->click();
    QCOMPARE(w.DBGridEh1->rowCount(), 1);
    QCOMPARE(w.DBGridEh1->value(0, "c_id").toString(), QStringLiteral("K3"));

    // An amount that is no number is refused with its message; the rows shown stay.
    for (const auto& [text, message] : {std::pair{"-", "累计消费金额不是数字：-"}, std::pair{".", "累计消费金额不是数字：."},
                                        std::pair{"", "累计消费金额不能为空"}}) {
        w.Edit2->setText(QString::fromUtf8(text));
        w.BitBtn1->click();
        QCOMPARE(set.messages.last(), QString::fromUtf8(message));
        QCOMPARE(set.messages.shown().last().caption, QStringLiteral("系统信息"));
        QCOMPARE(w.DBGridEh1->rowCount(), 1);
    }
    set.messages.clear();
    w.ComboBox1->setCurrentIndex(2);
    w.Edit3->setText(QStringLiteral("."));
    QTest::keyClick(w.Edit3, Qt::Key_Enter);
    QCOMPARE(set.messages.last(), QStringLiteral("累计欠款金额不是数字：."));
    QCOMPARE(w.DBGridEh1->rowCount(), 1);
    // "无欠款的客户" compares no amount.
    w.RadioButton4->setChecked(true);
    w.BitBtn1->click();
    QCOMPARE(w.DBGridEh1->rowCount(), 1);
    w.RadioButton3->setChecked(true);
    w.ComboBox3->setCurrentIndex(1); // ">"
    w.Edit3->setText(QStringLiteral("0"));
    QTest::keyClick(w.Edit3, Qt::Key_Enter);
    QCOMPARE(w.DBGridEh1->rowCount(), 2);
    QCOMPARE(w.DBGridEh1->footerText("qkje"), QStringLiteral("80.00"));
}

QTEST_MAIN(TestCustomerTracking)
#include "tst_customer_tracking.moc"
