// The counterpart's name box of every goods entry form: a name typed over the supplier or
// customer taken leaves the form without one (the code a form posts belongs to the name it
// shows), and the save refuses it as it refuses no counterpart.
#include "platform/Db.h"
#include "support/FormTests.h"
#include "support/GoodsEntryForms.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QtTest>

#include <memory>

namespace {

using Kind = testing::GoodsForm;

} // namespace

class TestEntryCounterpart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typedOverNameDropsTheCounterpart_data();
    void typedOverNameDropsTheCounterpart();
};

void TestEntryCounterpart::typedOverNameDropsTheCounterpart_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("receipt") << int(Kind::Receipt) << QStringLiteral("请选择供货商！");
    QTest::newRow("purchase return") << int(Kind::PurchaseReturn) << QStringLiteral("请选择供货商！");
    QTest::newRow("sale") << int(Kind::Sale) << QStringLiteral("请选择客户！");
    QTest::newRow("sales return") << int(Kind::SaleReturn) << QStringLiteral("请选择客户！");
}

void TestEntryCounterpart::typedOverNameDropsTheCounterpart()
{
    QFETCH(int, kind);
    QFETCH(QString, refusal);
    testing::OpenSet s;
    testing::goodsSession();
    const QSqlDatabase db = s.db();
    testing::seedGoods(db);
    // Balances to show, a prepayment to deduct from and a discount rate.
    db::exec(db, QStringLiteral("update CustomerBasic set C_Money=-50,PJ_zk=0.9 where C_ID='K1'"));
    db::exec(db, QStringLiteral("update ProvideBasic set Provide_Money=80 where Provide_id='G1'"));
    const std::unique_ptr<docentry::EntryForm> f(testing::makeGoodsForm(Kind(kind)));
    auto* sale = qobject_cast<sales::SaleEntry*>(f.get());
    auto* purchase = qobject_cast<purchasing::PurchaseEntry*>(f.get());
    const auto code = [&] { return sale ? sale->CustomerId : purchase->SupplierId; };
    if (sale)
        sale->SelectKH(QStringLiteral("K1"));
    else
        purchase->SelectGhs(QStringLiteral("G1"));
    QVERIFY(!code().isEmpty());
    QVERIFY(!f->AddressEdit->text().isEmpty());
    QVERIFY(f->AdvEdit4->text() != QStringLiteral("0.00"));
    testing::addGoodsLine(f.get(), 20);

    f->AdvEdit1->selectAll();
    testing::typeInto(f->AdvEdit1, QStringLiteral("路人甲"));
    QCOMPARE(f->AdvEdit1->text(), QStringLiteral("路人甲"));
    QVERIFY(code().isEmpty());
    for (const QLineEdit* e : {f->AdvEdit2, f->AdvEdit3, f->AddressEdit})
        QVERIFY2(e->text().isEmpty(), qPrintable(e->objectName()));
    QCOMPARE(f->AdvEdit4->text(), QStringLiteral("0.00"));
    if (sale) {
        QCOMPARE(sale->CustomerRate, money::Money::fromInt(1));
        if (sale->CheckBox1)
            QVERIFY(!sale->CheckBox1->isEnabled());
    }
    QCOMPARE(f->lineCount(), 1);

    // Saved, it is refused as a document without a counterpart, the typed name kept.
    const QStringList before = testing::dumpTables(db);
    f->save();
    QCOMPARE(s.messages.texts(), QStringList{refusal});
    QCOMPARE(testing::dumpTables(db), before);
    QCOMPARE(f->AdvEdit1->text(), QStringLiteral("路人甲"));
}

QTEST_MAIN(TestEntryCounterpart)
#include "tst_entry_counterpart.moc"
