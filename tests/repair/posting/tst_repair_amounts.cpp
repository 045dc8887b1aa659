// Odd cents on the two repair entry windows: the quick order and the settlement show their fees,
// the received amount and the debt to the cent, and post exactly what they show; the customer's
// balance moves by exactly the debt shown. The lines are a part of 33.33 × 1.5, labour of 45.55 at
// the customer's rate 0.9, an issued part of 45.55 at 0.9 and labour of 33.33 at 0.95.
#include "core/LoginState.h"
#include "docservices/SavePrompt.h"
#include "platform/Db.h"
#include "platform/widgets/FixedEdit.h"
#include "repair/posting/RepairOrderForm.h"
#include "repair/posting/SettlementForm.h"
#include "support/Books.h"
#include "support/FormTests.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {

void session() { testing::workshopSession(); }

// K1 pays cash and has labour at 0.9; K2 holds a prepayment of 300. P1 sells at 33.33; R1 is 45.55
// an hour, R2 33.33. The vehicles 浙A12345 (K1) and 浙B88888 (K2).
void seed(const QSqlDatabase& db)
{
    // The stock rows in the script below and the warehouse choice in ready() both use this name,
    // so the three must stay the same.
    testing::warehousesOnRecord(db, {QStringLiteral("总库")});
    // Balances and documents are seeded to agree: K2's -300 matches a receipt of 300 against
    // nothing due, and each Stock row has its opening StockChange row. Ten of each part on hand
    // cover the 1.5 and the 1 that the rows use.
    db::execScript(db, QStringLiteral(
        "insert into CustomerBasic(C_ID,C_Name,C_Linkman,C_Tel,C_Money,C_Jf,PJ_zk,WX_zk,C_ZT) values"
        "('K1','周记车行','周先生','13905710001',0,0,1,0.9,'维修客户'),('K2','李记汽修','李明','0571',-300,0,1,1,'维修客户');\n"
        "insert into PJ_CK(id,Dj_zt,Date_Time,C_id,C_Name,YS_je,SS_je,SS,sm) "
        "values('QC-K2',0,'2026-12-01 08:00:00','K2','李记汽修',0,300,300,'期初预付');\n"
        "insert into C_CarBasic(C_ID,C_CarNO,CarType) values('K1','浙A12345','丰田'),('K2','浙B88888','大众');\n"
        "insert into PartBasic(P_ID,P_Name,P_Unit,P_RetailPrice) values('P1','刹车片','套',33.33),('P2','机油','桶',45.55);\n"
        "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('总库','P1',10,20),('总库','P2',10,30);\n"
        "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,KC_sl,W_Name,Date_Time) values"
        "('QC1',1,'期初建账','P1',20,10,20,10,'总库','2026-12-01 08:00:00'),('QC1',1,'期初建账','P2',30,10,30,10,'总库','2026-12-01 08:00:00');\n"
        "insert into RepairBasic(R_ID,R_Name,Man_Haur,R_Expense,R_FetchMoney) values('R1','更换刹车片',1,45.55,0),"
        "('R2','四轮定位',1,33.33,0);\n"
        "insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) values('E1','张明',0);\n"
        "insert or ignore into Settlement(Settlement) values('现金');\n"
        "insert into wxlb(wxlb) values('保养')"));
}

// Values are compared as text, so the callers' SQL fixes the decimals with printf; a stray third
// or fourth decimal then shows up instead of vanishing in a tolerance.
QString row(const QSqlDatabase& db, const QString& sql, const QVariantList& args = {}) { return db::scalar(db, sql, args).toString(); }

// findText gives -1 for an entry that is not listed, which leaves the box with nothing chosen. The
// names here must therefore match those in seed().
void ready(repair::RepairEntryForm& f)
{
    // Unticked, so that the posting does not go on to print.
    f.CheckBox2->setChecked(false);
    f.AdvComboBox2->setCurrentIndex(f.AdvComboBox2->findText(QStringLiteral("张明")));
    f.AdvComboBox4->setCurrentIndex(f.AdvComboBox4->findText(QStringLiteral("现金")));
    f.AdvComboBox3->setCurrentIndex(f.AdvComboBox3->findText(QStringLiteral("总库")));
    f.AdvComboBox5->setCurrentIndex(f.AdvComboBox5->findText(QStringLiteral("保养")));
}

// The Return key is what takes the code; setting the text alone adds no line. The new line goes to
// the end of its list, which is why callers edit the row at size() - 1.
void enterCode(QLineEdit* box, const char* code)
{
    box->setText(QString::fromLatin1(code));
    QTest::keyClick(box, Qt::Key_Return);
}

} // namespace

// Each data row runs on its own account set, so no posting affects the balance, stock or numbers
// of another row.
class TestRepairAmounts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs this with shownIsPosted() by the _data suffix; renaming one without the other
    // leaves the test without its rows.
    void shownIsPosted_data();
    void shownIsPosted();
};

// Columns: the window, the customer, the lines ("part", "labour 0.9", "labour 0.95", "issued",
// "dispatched" joined by "+"), 实收金额 typed ("" leaves it at the total), then what the form
// shows, worked by hand: 配件费用, 工时费用, 合计费用, 实收金额, 欠款金额.
void TestRepairAmounts::shownIsPosted_data()
{
    // Column names and types must match the QFETCH lines in shownIsPosted().
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("received");
    QTest::addColumn<QStringList>("shown");
    using L = QStringList;
    // 33.33 × 1.5 = 49.995
    QTest::newRow("parts line: 33.33 × 1.5") << "order" << "K1" << "part" << "" << L{"50.00", "0.00", "50.00", "50.00", "0.00"};
    // 45.55 × 0.9 = 40.995
    QTest::newRow("labour 45.55 at 0.9") << "order" << "K1" << "labour 0.9" << "" << L{"0.00", "41.00", "41.00", "41.00", "0.00"};
    // The same product as the labour row above, but read from an issue row, so it belongs under
    // 配件费用.
    QTest::newRow("settled issue line: 45.55 at 0.9") << "settlement" << "K1" << "issued" << ""
                                               << L{"41.00", "0.00", "41.00", "41.00", "0.00"};
    // 33.33 × 0.95 = 31.6635
    QTest::newRow("labour 33.33 at 0.95") << "order" << "K1" << "labour 0.95" << "" << L{"0.00", "31.66", "31.66", "31.66", "0.00"};
    // K2 pays in full, so the debt is 0.00 and the prepayment of 300 must stay untouched.
    QTest::newRow("labour 33.33 at 0.95, prepaid customer") << "order" << "K2" << "labour 0.95" << ""
                                                            << L{"0.00", "31.66", "31.66", "31.66", "0.00"};
    // 31.66 - 30.00 = 1.66. A debt taken from the unrounded 31.6635 would move the balance by
    // 1.6635 and fail the four-decimal check.
    QTest::newRow("labour 33.33 at 0.95, 30 received") << "order" << "K1" << "labour 0.95" << "30.00"
                                                       << L{"0.00", "31.66", "31.66", "30.00", "1.66"};
    // 49.995 + 40.995 + 31.6635: each fee to the cent, 50.00 + 72.66
    QTest::newRow("all three on an order, 100 received") << "order" << "K1" << "part+labour 0.9+labour 0.95" << "100.00"
                                                         << L{"50.00", "72.66", "122.66", "100.00", "22.66"};
    // 40.995 + 31.6635
    QTest::newRow("settled part and labour, 70 received") << "settlement" << "K1" << "issued+dispatched" << "70.00"
                                                          << L{"41.00", "31.66", "72.66", "70.00", "2.66"};
}

void TestRepairAmounts::shownIsPosted()
{
    QFETCH(QString, window);
    QFETCH(QString, customer);
    QFETCH(QString, lines);
    QFETCH(QString, received);
    QFETCH(QStringList, shown);
    // Declared before the form, so the form is destroyed first, while its account set is still
    // open.
    testing::OpenSet s;
    session();
    seed(s.db());
    const QSqlDatabase db = s.db();
    const QString plate = customer == QStringLiteral("K1") ? QStringLiteral("浙A12345") : QStringLiteral("浙B88888");
    std::unique_ptr<repair::RepairEntryForm> form;
    if (window == QStringLiteral("order")) {
        auto* f = new TF_wx_wxd;
        form.reset(f);
        f->AdvEdit1->setText(customer);
        QTest::keyClick(f->AdvEdit1, Qt::Key_Return);
        // The customer has to be in place before the lines: R1 takes its rate of 0.9 from K1.
        QCOMPARE(f->CustomerId, customer);
        for (const QString& l : lines.split(u'+')) {
            if (l == QStringLiteral("part")) {
                enterCode(f->AdvEdit14, "P1");
                f->cellTyped(true, int(f->parts().size()) - 1, QStringLiteral("sl"), QStringLiteral("1.5"));
            } else if (l == QStringLiteral("labour 0.9")) {
                enterCode(f->AdvEdit13, "R1"); // at the customer's rate
                if (customer != QStringLiteral("K1"))
                    f->cellTyped(false, int(f->labour().size()) - 1, QStringLiteral("dzl"), QStringLiteral("0.9"));
            } else {
                // Every word other than the two above ends up here, a misspelt one included.
                enterCode(f->AdvEdit13, "R2");
                f->cellTyped(false, int(f->labour().size()) - 1, QStringLiteral("dzl"), QStringLiteral("0.95"));
            }
        }
    } else {
        // The settlement window loads its lines by plate, so they are written as open rows (wx_zt
        // 0) before the plate is entered.
        for (const QString& l : lines.split(u'+')) {
            if (l == QStringLiteral("issued"))
                db::exec(db, QStringLiteral("insert into Lld(id,Zt,Ztsm,P_ID,dj,sl,dzl,Date_Time,U_Name,W_Name,DW_ID,DW_Name,Car_NO,cb,"
                                            "wx_zt) values('LL1',11,'维修领料','P2',45.55,1,0.9,'2026-12-14 08:20:00','admin','总库',"
                                            ":v0,'',:v1,30,0)"),
                         {customer, plate});
            else
                db::exec(db, QStringLiteral("insert into Pgd(id,Date_Time,C_ID,CarNO,P_ID,P_Name,dj,sl,zje,dzl,WX_ZT) values"
                                            "('PG1','2026-12-14 08:00:00',:v0,:v1,'R2','四轮定位',33.33,1,31.6635,0.95,0)"),
                         {customer, plate});
        }
        auto* f = new TF_wx_fyjs;
        form.reset(f);
        f->show();
        QApplication::setActiveWindow(f);
        // Leaving the plate works through a focus change, which needs an active window.
        QVERIFY(QTest::qWaitForWindowActive(f));
        f->AdvComboBox1->setFocus();
        f->AdvComboBox1->setEditText(plate);
        f->AdvEdit5->setFocus(); // leaving the plate loads its open lines and its customer
        // Retries while events run, as the customer need not be there the moment the focus moves.
        QTRY_COMPARE(f->CustomerId, customer);
    }
    repair::RepairEntryForm& f = *form;
    ready(f);
    if (!received.isEmpty()) {
        f.AdvEdit18->setText(received);
        // Text set from code does not count as typing, so the debt is recalculated by calling the
        // handler directly.
        f.receivedTyped();
    }
    const QStringList onForm{f.AdvEdit7->text(), f.AdvEdit8->text(), f.AdvEdit10->text(), f.AdvEdit18->text(), f.AdvEdit20->text()};
    // The row with all three lines tells the rounding orders apart: the raw sum 49.995 + 40.995 +
    // 31.6635 = 122.6535 would give 122.65, while fees rounded first give 50.00 + 72.66 = 122.66.
    QCOMPARE(onForm, shown);

    const auto balance = [&] { return row(db, QStringLiteral("select printf('%.4f',C_Money) from CustomerBasic where C_ID=:v0"), {customer}); };
    const QString before = balance();
    // Read before saving, because a posted quick order moves on to the next free number.
    const QString number = f.number();
    // Set up before F5: the save prompt is modal and holds up the key press until it is answered.
    // RadioButton2 chooses posting, not a draft.
    testing::onNextModal([](QWidget* w) {
        auto* hint = qobject_cast<TF_Hint*>(w);
        QVERIFY(hint);
        hint->RadioButton2->setChecked(true);
        hint->Button1->click();
    });
    QTest::keyClick(&f, Qt::Key_F5);
    // A refusal or an unexpected question would be recorded here, and is caught before the posted
    // rows are read.
    QCOMPARE(s.messages.texts(), QStringList());
    // What the header keeps is what the form showed, to the cent and to the fourth decimal.
    QCOMPARE(row(db, QStringLiteral("select printf('%.4f|%.4f|%.4f|%.4f',pj_je,wx_je,YS_je,SS_je) from PJ_CK where id=:v0"), {number}),
             QStringLiteral("%1|%2|%3|%4").arg(shown[0] + QStringLiteral("00"), shown[1] + QStringLiteral("00"),
                                               shown[2] + QStringLiteral("00"), shown[3] + QStringLiteral("00")));
    // The balance moves by exactly the debt shown.
    const money::Money moved = money::Money::fromString(balance()) - money::Money::fromString(before);
    // With 1.66 owed, K1 goes from 0.0000 to 1.6600; paid in full, the difference is 0.0000, also
    // for K2 at -300.
    QCOMPARE(moved.toString(4), shown[4] + QStringLiteral("00"));
}

QTEST_MAIN(TestRepairAmounts)
#include "tst_repair_amounts.moc"
