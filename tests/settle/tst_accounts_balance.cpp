// A document paid later and then reversed (a sale and a purchase receipt red-reversed, a repair
// order reverse-settled): the money paid later stays with the customer or supplier as credit, and
// the accounts windows, their document lists, the payment and receipt dialogs' boxes and the
// customer tracking's debt show the stored balance.
#include "platform/Db.h"
#include "posting/Reversal.h"
#include "purchasing/analysis/AnalysisQueries.h"
#include "repair/posting/ReverseSettlement.h"
#include "salesreports/CustomerEvents.h"
#include "salesreports/CustomerTracking.h"
#include "salesreports/SalesBooks.h"
#include "support/AccountWindows.h"
#include "support/Books.h"
#include "support/TestSupport.h"

#include <QtTest>

using money::Money;

namespace {

const QDate kDay(2026, 3, 9);

ledger::Context contextAt(const QSqlDatabase& db, const QTime& at)
{
    ledger::Context ctx = testing::fixedContext(db, QDateTime(kDay, at));
    ctx.params.fkc = true;
    return ctx;
}

// G1 a supplier and K3 an account customer, both owing nothing; P1 in stock; the repair item and
// vehicle the repair orders name.
void seed(const QSqlDatabase& db)
{
    testing::warehousesOnRecord(db, {QStringLiteral("总库")});
    db::execScript(db, QStringLiteral(
        "insert into ProvideBasic(Provide_id,Provide_Name,Provide_Money) values('G1','华通配件',0);\n"
        "insert into CustomerBasic(C_ID,C_Name,C_Money,C_Jf,mr) values('K3','周记车行',0,0,0);\n"
        "insert into PartBasic(P_ID,P_Name) values('P1','刹车片');\n"
        "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('总库','P1',10,30);\n"
        "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,KC_sl,W_Name,Date_Time) "
        "values('QC1',1,'期初建账','P1',30,10,30,10,'总库','2026-03-01 08:00:00');\n"
        "insert into RepairBasic(R_ID,R_Name,R_FetchMoney) values('R1','四轮定位',0);\n"
        "insert into C_CarBasic(C_ID,C_CarNO) values('K3','浙A00001');\n"
        "insert into Settlement(Settlement) values('现金');\n"
        "insert into PersonnelBasic(Personnel_id,Personnel_Name) values('01','王芳')"));
}

// A document of 100 on credit; returns its number and movement kind.
std::pair<QString, int> postOnCredit(const QSqlDatabase& db, const QString& kind)
{
    const QDateTime at(kDay, QTime(9, 0));
    if (kind == QStringLiteral("sale"))
        return {salesbooks::sale(db, sales::DocKind::Sale, at, "K3", {{"P1", "1", "100"}}, "0"), int(ledger::MoveKind::Sale)};
    if (kind == QStringLiteral("repair order"))
        return {salesbooks::repairOrder(db, at, "K3", {{"P1", "1", "60"}}, "40", "0"), int(ledger::MoveKind::Repair)};
    return {salesbooks::purchase(db, purchasing::DocKind::Receipt, at, "G1", {{"P1", "2", "50"}}, "总库", "0"),
            int(ledger::MoveKind::Purchase)};
}

// Each figure read off a window row that names the counterpart, or the sum of a column over
// the rows of a list.
Money figure(const QSqlDatabase& db, const settle::SearchQuery& s, const QString& column, const QString& idColumn = {},
             const QString& id = {})
{
    Money out;
    QSqlQuery q = db::exec(db, s.sql, s.args);
    while (q.next())
        if (idColumn.isEmpty() || q.value(idColumn).toString() == id)
            out += Money::fromVariant(q.value(column));
    return out;
}

} // namespace

class TestAccountsBalance : public QObject {
    Q_OBJECT
private slots:
    void paidLaterThenReversed_data();
    void paidLaterThenReversed();
};

void TestAccountsBalance::paidLaterThenReversed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("cash");     // paid later against the document
    QTest::addColumn<QString>("discount"); // granted with it
    QTest::addColumn<QString>("before");   // the balance before the reversal
    QTest::addColumn<QString>("after");    // and after: the cash stays as credit
    QTest::newRow("sale, red reversal") << "sale" << "70" << "5" << "25.0000" << "-70.0000";
    QTest::newRow("repair order, reverse settlement") << "repair order" << "70" << "5" << "25.0000" << "-70.0000";
    QTest::newRow("purchase receipt, red reversal") << "purchase receipt" << "60" << "0" << "40.0000" << "-60.0000";
}

void TestAccountsBalance::paidLaterThenReversed()
{
    QFETCH(QString, kind);
    QFETCH(QString, cash);
    QFETCH(QString, discount);
    QFETCH(QString, before);
    QFETCH(QString, after);
    testing::OpenSet s;
    const QSqlDatabase db = s.db();
    seed(db);
    const bool supplier = kind == QStringLiteral("purchase receipt");
    const QString who = supplier ? QStringLiteral("G1") : QStringLiteral("K3");
    const auto [number, zt] = postOnCredit(db, kind);

    settle::Document pay;
    pay.counterpartId = who;
    pay.date = kDay;
    pay.amount = Money::fromString(cash);
    pay.discount = Money::fromString(discount);
    pay.settlement = QStringLiteral("现金");
    pay.handler = QStringLiteral("王芳");
    pay.ticked = {number};
    const QString payNo = settle::post(contextAt(db, QTime(10, 0)), supplier ? payment::supplierSide() : receipt::customerSide(), pay)
                              .number;
    const auto stored = [&] {
        return db::scalar(db, supplier ? QStringLiteral("select Provide_Money from ProvideBasic where Provide_id='G1'")
                                       : QStringLiteral("select C_Money from CustomerBasic where C_ID='K3'"))
            .toString();
    };
    QCOMPARE(Money::fromVariant(stored()).toString(4), before);
    QCOMPARE(testing::accountWindowBreaches(db), QStringList());

    const ledger::Context later = contextAt(db, QTime(11, 0));
    if (kind == QStringLiteral("repair order"))
        repair::reverseSettle(later, number);
    else
        reversal::post(later, number, zt);
    const Money balance = Money::fromVariant(stored());
    QCOMPARE(balance.toString(4), after);
    QCOMPARE(testing::checkInvariants(db), QStringList());

    // The accounts window: the counterpart's row, its documents below it, and the ledger's
    // payment or receipt, which holds the cash as paid ahead.
    settle::AccountsFilter f;
    f.from = f.to = kDay;
    const Money paid = Money::fromString(cash);
    if (supplier) {
        const settle::SearchQuery summary = payment::supplierSummary(f);
        QCOMPARE(figure(db, summary, QStringLiteral("qk"), QStringLiteral("Provide_id"), who), balance);
        QCOMPARE(figure(db, summary, QStringLiteral("SF"), QStringLiteral("Provide_id"), who), paid);
        QCOMPARE(figure(db, payment::supplierDocuments(f, who), QStringLiteral("qk")), balance);
        QCOMPARE(figure(db, payment::documentLedger(f, 3), QStringLiteral("qk"), QStringLiteral("id"), payNo), balance);
        // Supplier event tracking: the supplier's events add up to its balance.
        QCOMPARE(figure(db, purchasing::supplierEvents({kDay, kDay, 0, QStringLiteral("华通配件")}), QStringLiteral("qk")), balance);
    } else {
        const settle::SearchQuery summary = receipt::customerSummary(f);
        QCOMPARE(figure(db, summary, QStringLiteral("je"), QStringLiteral("C_id"), who), balance);
        QCOMPARE(figure(db, summary, QStringLiteral("t_yf"), QStringLiteral("C_id"), who), -balance);
        QCOMPARE(figure(db, summary, QStringLiteral("qk"), QStringLiteral("C_id"), who), Money());
        QCOMPARE(figure(db, summary, QStringLiteral("SS"), QStringLiteral("C_id"), who), paid);
        QCOMPARE(figure(db, receipt::customerDocuments(f, who), QStringLiteral("yf")), -balance);
        QCOMPARE(figure(db, receipt::documentLedger(f, 3), QStringLiteral("qk"), QStringLiteral("id"), payNo), balance);
        // The customer event log: the customer's events add up to its balance.
        QCOMPARE(figure(db, salesreports::customerEvents({kDay, kDay, salesreports::EventKind::All, QStringLiteral("周记车行")}),
                        QStringLiteral("qk")),
                 balance);
        // Customer tracking: what the customer owes.
        for (const salesreports::TrackedCustomer& c : salesreports::loadCustomerTracking(db))
            if (c.c_id == who)
                QCOMPARE(c.qkje, balance);
    }
    // The payment or receipt dialog's box: "我方预付：" / "客户预付：" and the credit.
    QCOMPARE(testing::dialogBalance(db, supplier, who), balance);
    QCOMPARE(testing::accountWindowBreaches(db), QStringList());
}

QTEST_MAIN(TestAccountsBalance)
#include "tst_accounts_balance.moc"
