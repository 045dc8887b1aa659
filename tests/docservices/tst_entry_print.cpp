// The print that follows a posting, over the four goods entry forms: the same header variables
// as the print before saving (the counterpart's address, the sale's customer code and type, the
// document's day without the time) and the posted lines, under the number posted.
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

} // namespace

// Posts one document on each goods form and compares what the following print carries with an
// expected list. The data slot supplies a row per form, and the test slot fills the form, saves it
// and catches the print job through a hook instead of printing. The job is then turned into print
// data, whose template kind, header variables and lines are checked. The hook is global to the
// process, so it has to be in place before the save and gone before the test's locals are.
class TestEntryPrint : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void printAfterPosting_data();
    void printAfterPosting();
};

void TestEntryPrint::printAfterPosting_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("templateKind");
    // name=value; {date} the document's day, {number} the number posted.
    QTest::addColumn<QStringList>("variables");
    // The line is 2 at 50, so 100.00 is due; 60 is paid, which leaves the 40.00 owed here.
    const QStringList common{"日期={date}", "单号={number}", "经办人=张伟", "优惠金额=0.00", "欠款金额=40.00", "备注=月结",
                             "发票号=FP-7", "结算方式=现金"};
    const auto with = [&](const char* linkman, const char* tel, const QStringList& own) {
        return common + QStringList{QStringLiteral("联系人=") + QString::fromUtf8(linkman), QStringLiteral("联系电话=") + QString::fromUtf8(tel)}
               + own;
    };
    QTest::newRow("purchase receipt") << int(Kind::Receipt) << "rkd"
        << with("王强", "0571-8888", {"供货商=华通配件", "联系地址=杭州市文一路8号", "收货仓库=总库", "应付金额=100.00",
                                      "实付金额=60.00"});
    QTest::newRow("purchase return") << int(Kind::PurchaseReturn) << "thd"
        << with("王强", "0571-8888", {"供货商=华通配件", "联系地址=杭州市文一路8号", "出货仓库=总库", "应收金额=100.00",
                                      "实收金额=60.00"});
    // A variable with no value is still expected, as its name and a bare equals sign; leaving it
    // out of the print would fail the row.
    QTest::newRow("sale") << int(Kind::Sale) << "xsd"
        << with("李明", "0571-1234", {"客户=李记汽修", "联系地址=杭州市莫干山路3号", "出货仓库=总库", "应收金额=100.00",
                                      "实收金额=60.00", "预付款扣除=", "客户编号=K1", "客户类型=", "客户欠款=客户欠款：40.00"});
    // No 联系地址 is listed, and the lists are compared whole, so a return that printed one would
    // fail.
    QTest::newRow("sales return") << int(Kind::SaleReturn) << "xsthd"
        << with("李明", "0571-1234", {"客户=李记汽修", "收货仓库=总库", "应付金额=100.00", "实付金额=60.00"});
}

void TestEntryPrint::printAfterPosting()
{
    QFETCH(int, kind);
    QFETCH(QString, templateKind);
    QFETCH(QStringList, variables);
    testing::OpenSet s;
    testing::goodsSession();
    testing::seedGoods(s.db());
    // Stays empty unless a direct print arrives; a preview does not count.
    std::optional<docentry::PrintJob> after;
    docentry::setPrintHook([&](QWidget*, const docentry::PrintJob& job) {
        if (job.direct)
            after = job;
    });
    // A failing check returns early, and the hook holds a reference to the local above, so the
    // guard clears it on every way out.
    const auto unhook = qScopeGuard([] { docentry::setPrintHook({}); });

    const std::unique_ptr<docentry::EntryForm> f(testing::makeGoodsForm(Kind(kind)));
    testing::addGoodsLine(f.get(), 50);
    for (QComboBox* list : {f->AdvComboBox1, f->AdvComboBox2, f->AdvComboBox3})
        list->setCurrentIndex(0);
    f->AdvEdit9->setValue(money::Money::fromInt(60));
    f->AdvEdit7->setText(QStringLiteral("FP-7"));
    f->AdvEdit12->setText(QStringLiteral("月结"));
    f->CheckBox2->setChecked(true);
    // Read before the save, because the form moves on to the next free number once it has posted.
    const QString number = f->AdvEdit6->text();
    const QString day = f->DateTimePicker2->date().toString(QStringLiteral("yyyy-MM-dd"));
    testing::answerPrompt(false);
    f->save();
    QVERIFY2(s.messages.shown().isEmpty(), qPrintable(s.messages.last()));
    QCOMPARE(db::scalar(s.db(), QStringLiteral("select count(*) from StockChange where id=:v0"), {number}).toInt(), 1);

    // Stops here when nothing was printed, before the job is dereferenced.
    QVERIFY(after);
    QCOMPARE(after->number, number);
    const docprint::PrintData data = docentry::printData(*after);
    QCOMPARE(data.kind, templateKind);
    QStringList printed;
    for (const QString& name : data.variables.names())
        printed << name + u'=' + data.variables.value(name);
    printed.sort();
    // The placeholders are filled in this run's own copy of the row. Both lists are sorted, so the
    // order of the variables does not matter, but an extra one fails as a missing one does.
    variables.replaceInStrings(QStringLiteral("{date}"), day).replaceInStrings(QStringLiteral("{number}"), number).sort();
    QCOMPARE(printed, variables);
    // The posted line, positive on every kind.
    QVERIFY(data.lines1);
    QCOMPARE(data.lines1->rowCount(), 1);
    QCOMPARE(data.lines1->value(0, QStringLiteral("P_ID")).toString(), QStringLiteral("P1"));
    QCOMPARE(data.lines1->value(0, QStringLiteral("P_Name")).toString(), QStringLiteral("刹车片"));
    QCOMPARE(data.lines1->value(0, QStringLiteral("sl")).toDouble(), 2.0);
    QCOMPARE(data.lines1->value(0, QStringLiteral("zje")).toDouble(), 100.0);
}

QTEST_MAIN(TestEntryPrint)
#include "tst_entry_print.moc"
