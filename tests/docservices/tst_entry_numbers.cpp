// The number a goods entry form shows is the number it posts, over the four goods forms: a
// document posted under it elsewhere while the form is in another tab, while it is on the screen
// with lines (the save), or before the print before saving, and the form shows the day's next
// free number, its lines following it.
#include "core/DataModule.h"
#include "core/LoginState.h"
#include "platform/Db.h"
#include "support/EntryFormTests.h"
#include "support/FormTests.h"
#include "support/GoodsEntryForms.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QtTest>

namespace {

using Kind = testing::GoodsForm;

void chooseLists(docentry::EntryForm* f)
{
    for (QComboBox* list : {f->AdvComboBox1, f->AdvComboBox2, f->AdvComboBox3})
        list->setCurrentIndex(0);
}

// A document under number, as another copy of the program posts it: a movement row carries it.
void takenElsewhere(const QSqlDatabase& db, const QString& number)
{
    db::exec(db, QStringLiteral("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,KC_sl,W_Name,Date_Time,U_Name) "
                                "values(:v0,1,'期初建账','P1',10,0,10,10,'总库',:v1,'admin')"),
             {number, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd 08:00:00"))});
}

int movements(const QSqlDatabase& db, const QString& number)
{
    return db::scalar(db, QStringLiteral("select count(*) from StockChange where id=:v0 and P_ID='P1' and abs(Sl)=2"), {number}).toInt();
}

} // namespace

class TestEntryNumbers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void shownNumberIsPosted_data();
    void shownNumberIsPosted();
};

void TestEntryNumbers::shownNumberIsPosted_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("purchase receipt") << int(Kind::Receipt) << "RK";
    QTest::newRow("purchase return") << int(Kind::PurchaseReturn) << "CT";
    QTest::newRow("sale") << int(Kind::Sale) << "CK";
    QTest::newRow("sales return") << int(Kind::SaleReturn) << "XT";
}

void TestEntryNumbers::shownNumberIsPosted()
{
    QFETCH(int, kind);
    QFETCH(QString, prefix);
    testing::OpenSet s;
    testing::goodsSession();
    const QSqlDatabase db = s.db();
    testing::seedGoods(db);
    const QString day = prefix + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("01-");
    const auto numbered = [&](int n) { return day + QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')); };

    const std::unique_ptr<docentry::EntryForm> f(testing::makeGoodsForm(Kind(kind)));
    QList<docentry::PrintJob> printed;
    docentry::setPrintHook([&](QWidget* parent, const docentry::PrintJob& job) {
        if (parent == f.get())
            printed << job;
    });
    const auto unhook = qScopeGuard([] { docentry::setPrintHook({}); });
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.get()));
    QCOMPARE(f->number(), numbered(1));
    f->hide(); // another tab chosen

    // Another window of the kind posts -0001: shown again, the form shows -0002.
    {
        const std::unique_ptr<docentry::EntryForm> other(testing::makeGoodsForm(Kind(kind)));
        other->CheckBox2->setChecked(false);
        QCOMPARE(other->number(), numbered(1));
        testing::addGoodsLine(other.get(), 30);
        chooseLists(other.get());
        testing::answerPrompt(false);
        other->save();
        QVERIFY2(s.messages.shown().isEmpty(), qPrintable(s.messages.last()));
    }
    QCOMPARE(movements(db, numbered(1)), 1);
    QCOMPARE(f->number(), numbered(1));
    f->show();
    QCOMPARE(f->number(), numbered(2));
    QCOMPARE(f->AdvEdit6->text(), numbered(2));

    // -0002 taken while the form is on the screen with a line: the save shows the number it posts,
    // and the line follows it.
    testing::addGoodsLine(f.get(), 50);
    chooseLists(f.get());
    f->CheckBox2->setChecked(true);
    takenElsewhere(db, numbered(2));
    QString prompted;
    testing::onNextModal([&](QWidget* w) {
        auto* hint = qobject_cast<TF_Hint*>(w);
        QVERIFY(hint);
        prompted = f->AdvEdit6->text();
        hint->RadioButton2->setChecked(true);
        hint->Button1->click();
    });
    f->save();
    QVERIFY2(s.messages.shown().isEmpty(), qPrintable(s.messages.last()));
    QCOMPARE(prompted, numbered(3));
    QCOMPARE(movements(db, numbered(3)), 1);
    QCOMPARE(printed.size(), 1);
    QVERIFY(printed.last().direct);
    QCOMPARE(printed.last().number, numbered(3));
    QCOMPARE(f->number(), numbered(4));

    // -0004 taken before the print before saving: the preview shows the number the form now shows.
    testing::addGoodsLine(f.get(), 50);
    takenElsewhere(db, numbered(4));
    f->printSheet();
    QCOMPARE(printed.size(), 2);
    QVERIFY(!printed.last().direct);
    QCOMPARE(f->number(), numbered(5));
    QCOMPARE(printed.last().number, numbered(5));
    QCOMPARE(printed.last().variable(QStringLiteral("单号")), numbered(5));
    QCOMPARE(printed.last().lines.size(), 1);
    QCOMPARE(f->lineCount(), 1);
}

QTEST_MAIN(TestEntryNumbers)
#include "tst_entry_numbers.moc"
