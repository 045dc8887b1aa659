// Drafts and figures beyond what the books hold: the draft save of every kind refuses them by name
// as its posting does and writes nothing; a draft an older version stored with them is listed with
// its totals as they are, its lines shown in the chooser, and refused by name when an entry form
// would take it (the clerk lowers the quantity there and takes it).
#include "core/DataModule.h"
#include "core/LoginState.h"
#include "docservices/Drafts.h"
#include "docservices/SheetOpener.h"
#include "inventory/StockAlarm.h"
#include "platform/Db.h"
#include "platform/grid/DataGrid.h"
#include "purchasing/PurchasePosting.h"
#include "repair/posting/RepairOrderSources.h"
#include "sales/SaleForms.h"
#include "sales/SalePosting.h"
#include "support/EntryFormTests.h"
#include "support/FormTests.h"
#include "support/TestSupport.h"

#include <QLineEdit>
#include <QTableWidget>
#include <QtTest>

using money::Fixed4;

namespace {

// The part is named by its id P1, not by 刹车片. The same text is expected from each kind of draft
// save and from taking the stored draft into the sale form, so a change of wording in one place
// breaks a row here.
const QString kAmountTooLarge = QStringLiteral("配件“P1”的金额超出范围，请调整后再保存！");

// Sets the global login state both tests run under. The one permitted warehouse has the same name
// as the seeded W1 and as the one in the documents and stored drafts.
void session()
{
    testing::asAdmin();
    loginState().UserId = QStringLiteral("01");
    loginState().UserWarehouses = {QStringLiteral("总库")};
}

// Rows the account set may already hold go in with "or ignore"; P1, K1 and E1 are plain inserts,
// so a set that already held them under a unique key would fail here at once.
void seed(const QSqlDatabase& db)
{
    db::exec(db, QStringLiteral("insert or ignore into WareBasic(id,W_Name) values('W1','总库')"));
    db::exec(db, QStringLiteral("insert into PartBasic(P_ID,P_Name,P_Unit,P_RetailPrice) values('P1','刹车片','套',30)"));
    db::exec(db, QStringLiteral("insert into CustomerBasic(C_ID,C_Name,C_Money,C_Jf,PJ_zk,mr) values('K1','李记汽修',0,0,1,0)"));
    db::exec(db, QStringLiteral("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) values('E1','张伟',0)"));
    db::exec(db, QStringLiteral("insert or ignore into Settlement(Settlement) values('现金')"));
}

// Counts TempSheet rows, which are draft lines rather than whole drafts, so 0 means not even one
// line was left behind.
int drafts(const QSqlDatabase& db) { return db::scalar(db, QStringLiteral("select count(*) from TempSheet")).toInt(); }

} // namespace

// QtTest pairs draftSaveRefused with its _data slot by name and runs it once per row. Each run
// opens its own OpenSet, so no row depends on what another stored.
class TestDraftFigures : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void draftSaveRefused_data();
    void draftSaveRefused();
    void olderDraftListedAndRefusedWhenTaken();
};

void TestDraftFigures::draftSaveRefused_data()
{
    // Each draft-saving service, its line of P1 at 100000 (quantity as given).
    QTest::addColumn<QString>("kind");
    // Kept as text and parsed by Fixed4::fromString, because 9999999999 does not fit a 32-bit int.
    QTest::addColumn<QString>("qty");
    QTest::newRow("purchase receipt") << "receipt" << "9999999";
    QTest::newRow("purchase return") << "return" << "9999999";
    QTest::newRow("sale") << "sale" << "9999999";
    // At 100000 this makes 999,999,999,900,000, which Fixed4 cannot hold, while the other rows
    // make 999,999,900,000. Both sizes must end in the same named refusal, not in an overflowed
    // amount.
    QTest::newRow("sale, amount beyond Fixed4") << "sale" << "9999999999";
    QTest::newRow("sales return") << "sale return" << "9999999";
    QTest::newRow("quick repair order") << "repair" << "9999999";
    QTest::newRow("stock alarm's purchase draft") << "alarm" << "9999999";
    QTest::newRow("the drafts' own writer") << "draft" << "9999999";
}

void TestDraftFigures::draftSaveRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, qty);
    testing::OpenSet s;
    session();
    seed(s.db());
    const ledger::Context ctx = DM()->ledgerContext();
    const Fixed4 price = Fixed4::fromInt(100000), q = Fixed4::fromString(qty);
    // Builds the smallest document of the row's kind, with P1 as its single line, and hands it to
    // that kind's own save. It runs only inside the try below, where the refusal is caught.
    const auto save = [&] {
        if (kind == QStringLiteral("receipt") || kind == QStringLiteral("return")) {
            purchasing::PurchaseDoc d;
            d.kind = kind == QStringLiteral("receipt") ? purchasing::DocKind::Receipt : purchasing::DocKind::Return;
            d.warehouse = QStringLiteral("总库");
            d.lines = {purchasing::PurchaseLine{QStringLiteral("P1"), price, q, {}}};
            purchasing::saveDraft(ctx, d);
        } else if (kind.startsWith(QStringLiteral("sale"))) {
            sales::SaleDoc d;
            // The branch is entered by prefix, so "sale return" lands here too; the exact
            // comparison tells the two apart. Plain "return" was already taken by the purchase
            // branch.
            d.kind = kind == QStringLiteral("sale") ? sales::DocKind::Sale : sales::DocKind::Return;
            d.customerId = QStringLiteral("K1");
            d.warehouse = QStringLiteral("总库");
            d.lines = {sales::SaleLine{QStringLiteral("P1"), QStringLiteral("刹车片"), price, q}};
            sales::saveDraft(ctx, d);
        } else if (kind == QStringLiteral("repair")) {
            repair::RepairOrder o;
            o.customerId = QStringLiteral("K1");
            o.warehouse = QStringLiteral("总库");
            o.handler = QStringLiteral("张伟");
            o.settlement = QStringLiteral("现金");
            o.category = QStringLiteral("保养");
            o.carNo = QStringLiteral("浙A12345");
            // The repair line carries its amount as a field, so the caller multiplies it out:
            // 100000 × 9999999 = 999,999,900,000.
            o.parts = {repair::PartLine{QStringLiteral("P1"), price, q, Fixed4::fromInt(1), price * q}};
            repair::saveOrderDraft(ctx, o, QStringLiteral("李记汽修"));
        } else if (kind == QStringLiteral("alarm")) {
            inventory::generateDrafts(ctx, {inventory::AlarmRow{QStringLiteral("P1"), Fixed4(), Fixed4(), q, inventory::kBelowLower, price}});
        } else {
            docservices::Draft d;
            d.header.kind = docservices::DraftKind::Sale;
            // Quantity comes before price here, the reverse of the purchase and sale lines. Both
            // are Fixed4, so a swap would compile, and the equal product would hide it from this
            // test.
            d.lines = {docservices::DraftLine{QStringLiteral("P1"), q, price}};
            docservices::saveDraft(ctx, d);
        }
    };
    try {
        save();
        // Reached only when the save did not throw; QFAIL then leaves the function before the row
        // count is checked.
        QFAIL("saved");
    } catch (const db::DbError& e) {
        QCOMPARE(e.text(), kAmountTooLarge);
    }
    // Checked after the throw, so a save that wrote first and refused afterwards would be caught
    // unless it rolled back.
    QCOMPARE(drafts(s.db()), 0);
}

void TestDraftFigures::olderDraftListedAndRefusedWhenTaken()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    // A sale draft an older version stored with 9,999,999,999 at 100,000, and a sound one.
    db::exec(s.db(), QStringLiteral("insert into TempSheet(id,Zt,P_ID,sl,dj,dzl,wx_zt,W_Name,Provide_id,Provide_Name,Date_Time,SaveZT,"
                                    "Personnel_Name) values('T-20261214090000',4,'P1',9999999999,100000,1,0,'总库','K1','李记汽修',"
                                    "'2026-12-14',0,'张伟'),('T-20261213090000',4,'P1',2,30,1,0,'总库','K1','李记汽修','2026-12-13',0,"
                                    "'张伟')"));
    // The checks below go by position: index 0 must be the oversized draft and index 1 the sound
    // one.
    const QList<docservices::DraftSummary> list = docservices::listDrafts(s.db(), docservices::DraftKind::Sale);
    QCOMPARE(list.size(), 2);
    QCOMPARE(list[0].header.id, QStringLiteral("T-20261214090000"));
    QCOMPARE(list[0].totalQty, Fixed4::fromInt(9999999999));
    // The total is held in something wider than Fixed4: fits() says it cannot be narrowed, yet the
    // value itself is intact. It stays below 2^53, so the double in the next check represents it
    // exactly.
    QVERIFY(!list[0].total.fits());
    QCOMPARE(list[0].total.toDouble(), 999999999900000.0);
    QCOMPARE(list[1].total, Fixed4::fromInt(60));
    {
        docservices::TF_OpenTempSheet dlg;
        // Matches the Zt of 4 in the inserted rows and has to be set before the click that fills
        // the grid.
        dlg.SheetKind = 4;
        dlg.SpeedButton6Click();
        QCOMPARE(dlg.DBGridEh1->rowCount(), 2);
        QCOMPARE(dlg.DBGridEh1->value(0, QStringLiteral("zje")).toDouble(), 999999999900000.0);
        QCOMPARE(dlg.DBGridEh1->footerText(QStringLiteral("zje")), QString()); // no total over it
        // Two drafts are listed but the lines grid has one row, so it shows the lines of a single
        // draft, not of both.
        QCOMPARE(dlg.DBGridEh8->rowCount(), 1);
    }

    // Taken into the sale form: the chooser shows the line as stored; taking it is refused.
    TF_S_XS f;
    f.AdvComboBox1->setCurrentIndex(0);
    QString shownAmount;
    testing::OpenerSeen seen;
    // Arranged before openSheet, which brings up the chooser. The callback copies the amount out
    // while the chooser is open, for checking afterwards.
    testing::chooseSheet(seen, docservices::SheetTab::Drafts, 0, [&](docservices::TF_OpenTempSP& sp) {
        shownAmount = sp.DBGridEh7->item(0, docservices::TF_OpenTempSP::ColAmount)->text();
    });
    f.openSheet();
    QVERIFY(seen.chooserOpened);
    QCOMPARE(shownAmount, QStringLiteral("999999999900000.00"));
    QCOMPARE(s.messages.last(), kAmountTooLarge);
    QCOMPARE(s.messages.shown().last().caption, QStringLiteral("打开单据失败"));
    // A refused draft must leave the form empty, with no line partly taken.
    QCOMPARE(f.lineCount(), 0);
    // The quantity lowered in the chooser: taken.
    testing::chooseSheet(seen, docservices::SheetTab::Drafts, 0,
                         [](docservices::TF_OpenTempSP& sp) { testing::typeOpenQty(sp, 0, QStringLiteral("2")); });
    // Row 0 is the same draft again, so the refusal above must have left it stored and the form
    // still able to open sheets.
    f.openSheet();
    QCOMPARE(f.lineCount(), 1);
    // Only the quantity was changed: 2 × the stored price of 100000 gives 200000.00.
    QCOMPARE(f.AdvEdit8->text(), QStringLiteral("200000.00"));
}

QTEST_MAIN(TestDraftFigures)
#include "tst_draft_figures.moc"
