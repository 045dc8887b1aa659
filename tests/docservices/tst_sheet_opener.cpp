// The sheet opener and its line chooser on a real account set, offscreen: drafts listed for
// their kind, chosen and cut down with the keyboard; posted receipts and sales taken over;
// cancelling; the repair tabs; each operator's staging rows kept apart.
#include "core/DataModule.h"
#include "core/Functions.h"
#include "docservices/DocDialogsRegistration.h"
#include "docservices/Drafts.h"
#include "docservices/SheetOpener.h"
#include "platform/Db.h"
#include "platform/grid/DataGrid.h"
#include "support/FormTests.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

using namespace docservices;
using money::Fixed4;
using testing::asAdmin;

namespace {

// Quantities and prices are given as decimal text, so a value such as 2.5 reaches Fixed4 without
// passing through a double.
Fixed4 dec(const char* text) { return Fixed4::fromString(QString::fromLatin1(text)); }

const QString kAdmin = QStringLiteral("admin");
const QString kOther = QStringLiteral("李四");

// A context whose day is fixed at 2 March 2026 and whose time the caller picks. The clock holds
// its own copy of the time, so it stays valid after this function returns.
ledger::Context contextFor(const QSqlDatabase& db, QTime time)
{
    ledger::Context ctx;
    ctx.db = db;
    ctx.operatorName = kAdmin;
    ctx.operatorCode = QStringLiteral("01");
    ctx.clock = [time] { return QDateTime(QDate(2026, 3, 2), time); };
    return ctx;
}

void addParts(const QSqlDatabase& db)
{
    db::exec(db, QStringLiteral("insert into PartBasic(P_ID,P_Name,P_Unit,P_Type) values"
                                "('A01','机油滤清器','个','W719'),('B02','刹车片','套','前轮'),('C03','火花塞','支','K6RTC')"));
}

DraftLine line(const char* part, const char* qty, const char* price)
{
    DraftLine l;
    l.partId = QString::fromLatin1(part);
    l.qty = dec(qty);
    l.price = dec(price);
    return l;
}

// Saves a draft as admin and returns its number. The date goes into the header and is independent
// of the clock's fixed day, so a draft can be dated 20 February although the clock says 2 March;
// the date filter test depends on that.
QString saveDraftOf(const QSqlDatabase& db, DraftKind kind, const QDate& date, QTime time, const QList<DraftLine>& lines,
                    const QString& counterpart = QStringLiteral("华东配件"))
{
    Draft d;
    d.header.kind = kind;
    d.header.date = date;
    d.header.warehouse = QStringLiteral("总库");
    d.header.counterpartId = QStringLiteral("00001");
    d.header.counterpartName = counterpart;
    d.header.handler = QStringLiteral("王经办");
    d.header.remark = QStringLiteral("草稿");
    d.lines = lines;
    return saveDraft(contextFor(db, time), d);
}

// A posted purchase receipt (and a sale) as the postings leave them: the header and its
// movement lines under one number.
void addPostedReceipt(const QSqlDatabase& db)
{
    db::exec(db, QStringLiteral("insert into PJ_RK(id,dj_zt,Date_Time,Provide_id,Provide_Name,W_Name,Personnel_Name,YF_je,SF_je) "
                                "values('RK2026030101-0001',1,'2026-03-01 10:00:00','00001','华东配件','总库','王经办',55,50),"
                                "('CT2026030101-0001',2,'2026-03-01 11:00:00','00001','华东配件','总库','王经办',-5,0)"));
    db::exec(db, QStringLiteral("insert into StockChange(id,Zt,Ztsm,P_ID,Sl,Dj,dzl,DW_ID,DW_Name,W_Name,bz) values"
                                "('RK2026030101-0001',2,'配件进货','A01',4,5,1,'00001','华东配件','总库','a'),"
                                "('RK2026030101-0001',2,'配件进货','C03',10,3.5,1,'00001','华东配件','总库',''),"
                                "('CT2026030101-0001',3,'配件退货','A01',-1,5,1,'00001','华东配件','总库','')"));
}

void addPostedSale(const QSqlDatabase& db)
{
    // The total of 96 is the sum of the lines below: 2 x 40 x 0.9 = 72 and 3 x 8 x 1 = 24. The
    // discount on the first line shows whether the chooser applies dzl.
    db::exec(db, QStringLiteral("insert into PJ_CK(id,Dj_zt,Date_Time,C_id,C_Name,W_Name,Personnel_Name,YS_je,SS_je) "
                                "values('XS2026030101-0001',1,'2026-03-01 15:00:00','00007','张三汽修','总库','王经办',96,96)"));
    db::exec(db, QStringLiteral("insert into StockChange(id,Zt,Ztsm,P_ID,Sl,Dj,dzl,DW_ID,DW_Name,W_Name) values"
                                "('XS2026030101-0001',4,'配件销售','B02',2,40,0.9,'00007','张三汽修','总库'),"
                                "('XS2026030101-0001',4,'配件销售','C03',3,8,1,'00007','张三汽修','总库')"));
}

// The opener as a caller sets it up: the kind, the tabs it uses, one search.
void setUp(TF_OpenTempSheet& dlg, int kind, std::initializer_list<SheetTab> tabs)
{
    dlg.SheetKind = kind;
    // Each tab is set one way or the other, so the result does not depend on which tabs a new
    // dialog shows.
    for (int t = 0; t < kSheetTabCount; ++t)
        dlg.setTabShown(SheetTab(t), std::find(tabs.begin(), tabs.end(), SheetTab(t)) != tabs.end());
    dlg.SpeedButton6Click();
    // Qt makes the first item added to an empty combo box current, which would turn it into a name
    // filter. The keyboard test checks that the boxes stay empty after this.
    dlg.AdvComboBox2->addItems({QStringLiteral("王经办"), QStringLiteral("赵经办")});
    dlg.AdvComboBox1->addItems({QStringLiteral("华东配件"), QStringLiteral("华南配件")});
}

// Counts the staging rows of one operator over all documents, ticked or not, so 0 means that
// nothing at all is left behind.
int openRows(const QSqlDatabase& db, const QString& op)
{
    return db::scalar(db, QStringLiteral("select count(*) from T_OpenTempSP where U_Name=:v0"), {op}).toInt();
}

// The other operator's staging rows as one text of part=quantity/tick, in the order they were
// added. Comparing it before and after shows any change to quantity, tick or row count at once.
QString otherOperatorsRows(const QSqlDatabase& db)
{
    return db::scalar(db, QStringLiteral("select group_concat(P_ID||'='||T_SL||'/'||Select_zt,';') from "
                                         "(select * from T_OpenTempSP where U_Name=:v0 order by Auto_ID)"),
                      {kOther})
        .toString();
}

// What the caller of the opener would take over, read from the database as admin and not from the
// dialog, so it proves that the choice was stored.
QString chosenText(const QSqlDatabase& db, const QString& id)
{
    QStringList out;
    for (const OpenLine& l : chosenOpenLines(db, kAdmin, id))
        out << l.partId + u'=' + money::qtyText(l.takeQty) + u'@' + money::moneyText(l.price);
    return out.join(u';');
}

// Runs action on the next modal window; a window a failed check left open is closed.
void onNextModal(std::function<void(QWidget*)> action)
{
    // A failed QCOMPARE inside action returns from action alone and leaves the dialog running its
    // event loop. Rejecting whatever is still visible lets the blocked key press or click in the
    // test return, so the failure is reported instead of a hang.
    testing::onNextModal([action](QWidget* w) {
        action(w);
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
            d->reject();
    });
}

// Returns the modal window as a line chooser that is ready for keys, or nullptr with a warning if
// it is another window or never becomes active. Callers must test the result before use.
TF_OpenTempSP* lineChooser(QWidget* w)
{
    // Keys go to it once it is the active window, its list holding the focus.
    auto* d = qobject_cast<TF_OpenTempSP*>(w);
    if (!d || !QTest::qWaitFor([d] { return QApplication::activeWindow() == d && d->DBGridEh7->hasFocus(); })) {
        qWarning("the modal window is not the active line chooser");
        return nullptr;
    }
    return d;
}

} // namespace

class TstSheetOpener : public QObject {
    Q_OBJECT
private slots:
    void draftChosenWithTheKeyboard();
    void postedReceiptAndSaleTakenOver();
    void cancelLeavesNothingChosen();
    void filtersUsedUpDraftsAndRights();
    void impossibleDateStopsTheSearch_data();
    void impossibleDateStopsTheSearch();
    void repairTabs();
    void registeredByName();
};

void TstSheetOpener::draftChosenWithTheKeyboard()
{
    testing::OpenSet s;
    asAdmin();
    const QSqlDatabase db = s.db();
    addParts(db);
    // Three lines with different amounts: 3 x 2.5 = 7.5, 2 x 40 = 80 and 1 x 10 = 10. That makes
    // 97.50 over 6 pieces, the totals expected in the list and in the footer.
    const QString wanted = saveDraftOf(db, DraftKind::PurchaseReceipt, QDate(2026, 3, 1), QTime(9, 0, 0),
                                       {line("A01", "3", "2.5"), line("B02", "2", "40"), line("C03", "1", "10")});
    const QString newer = saveDraftOf(db, DraftKind::PurchaseReceipt, QDate(2026, 3, 2), QTime(9, 0, 0), {line("A01", "1", "2")});
    // The return and the sale are the decoys: SheetKind 2 must list neither, though both are saved
    // later than the wanted draft.
    saveDraftOf(db, DraftKind::PurchaseReturn, QDate(2026, 3, 2), QTime(10, 0, 0), {line("A01", "1", "2")});
    saveDraftOf(db, DraftKind::Sale, QDate(2026, 3, 2), QTime(11, 0, 0), {line("A01", "1", "2")}, QStringLiteral("张三汽修"));
    // Another operator is reopening the same draft meanwhile.
    openDraftLines(db, kOther, wanted);
    // The second line, B02, goes from 2 to 7. Admin later sets the same line to 1, so rows shared
    // between operators would show up as a changed 7.
    setOpenLineQty(db, kOther, openLines(db, kOther, wanted)[1].autoId, dec("7"));
    const QString othersBefore = otherOperatorsRows(db);

    TF_OpenTempSheet dlg;
    setUp(dlg, 2, {SheetTab::Drafts});
    QVERIFY(!dlg.tabShown(SheetTab::Receipts));
    // Only the receipt drafts, newest first, with their totals.
    QCOMPARE(dlg.DBGridEh1->rowCount(), 2);
    QCOMPARE(dlg.DBGridEh1->value(0, QStringLiteral("id")).toString(), newer);
    QCOMPARE(dlg.DBGridEh1->value(1, QStringLiteral("id")).toString(), wanted);
    QCOMPARE(dlg.DBGridEh1->displayText(1, dlg.DBGridEh1->columnIndex(QStringLiteral("zje"))), QStringLiteral("97.50"));
    QCOMPARE(dlg.DBGridEh1->displayText(1, dlg.DBGridEh1->columnIndex(QStringLiteral("zsl"))), QStringLiteral("6.000"));

    dlg.show();
    // Without an active window Qt reports no focus widget, and the focus check and the key presses
    // that follow would fail.
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QTableView* list = dlg.DBGridEh1->view();
    QCOMPARE(QApplication::focusWidget(), list);
    // The name boxes offer the caller's lists and filter nothing yet.
    QCOMPARE(dlg.AdvComboBox1->count(), 2);
    QVERIFY(dlg.AdvComboBox1->currentText().isEmpty());
    QVERIFY(dlg.AdvComboBox2->currentText().isEmpty());
    // A second search with the lists filled in must still find both drafts, which shows that the
    // offered names do not act as filters.
    dlg.SpeedButton6Click();
    QCOMPARE(dlg.DBGridEh1->rowCount(), 2);
    // The newest draft is current at first; one step down reaches the wanted one.
    QTest::keyClick(list, Qt::Key_Down);
    // The lines of the current draft follow the row.
    QCOMPARE(dlg.Label4->text(), wanted);
    QCOMPARE(dlg.DBGridEh8->rowCount(), 3);
    QCOMPARE(dlg.DBGridEh8->footerText(QStringLiteral("zje")), QStringLiteral("97.50"));

    // The checks below run only if a modal window opens. Without this flag the test could go
    // through without having seen the chooser.
    bool chooserSeen = false;
    // Has to be armed before Return is pressed on the list, because that key press does not come
    // back until the chooser has closed.
    onNextModal([&](QWidget* w) {
        TF_OpenTempSP* sp = lineChooser(w);
        if (!sp)
            return;
        chooserSeen = true;
        QTableWidget* g = sp->DBGridEh7;
        QCOMPARE(sp->rowCount(), 3);
        QVERIFY(sp->CheckBox1->isChecked());
        QCOMPARE(g->currentRow(), 0);
        QCOMPARE(g->currentColumn(), int(TF_OpenTempSP::ColQty));
        // The first line: 1.5 of 3; typing starts the edit, Enter keeps it.
        QTRY_COMPARE(QApplication::focusWidget(), g);
        // The first character goes to the table and opens the cell's editor, which then takes the
        // focus. The rest must therefore go to the focus widget; sent to the table, it would miss
        // the editor.
        testing::typeInto(g, QStringLiteral("1"));
        QVERIFY(QApplication::focusWidget() && g->isAncestorOf(QApplication::focusWidget()));
        testing::typeInto(QApplication::focusWidget(), QStringLiteral(".5"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // The editor hands its value over as it closes, hence the retrying comparison. The amount
        // follows the new quantity: 1.5 x 2.5 = 3.75.
        QTRY_COMPARE(g->item(0, TF_OpenTempSP::ColQty)->text(), QStringLiteral("1.500"));
        QCOMPARE(g->item(0, TF_OpenTempSP::ColAmount)->text(), QStringLiteral("3.75"));
        // The second line: 1 typed, then Down; the figure stays on its line, the cursor goes on.
        QTest::keyClick(g, Qt::Key_Down);
        testing::typeInto(g, QStringLiteral("1"));
        // Down is sent to the open editor: it has to store the 1 in row 1 and then move to row 2,
        // and must not write it to the row it arrives at.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTRY_COMPARE(g->item(1, TF_OpenTempSP::ColQty)->text(), QStringLiteral("1.000"));
        QCOMPARE(g->item(0, TF_OpenTempSP::ColQty)->text(), QStringLiteral("1.500"));
        QCOMPARE(g->currentRow(), 2);
        // The third line is left out.
        QTest::keyClick(g, Qt::Key_Space);
        QCOMPARE(g->item(2, TF_OpenTempSP::ColSelect)->checkState(), Qt::Unchecked);
        // The totals cover all three lines, the unticked one included: prices 2.5 + 40 + 10 =
        // 52.50, quantities 1.5 + 1 + 1 = 3.500, amounts 3.75 + 40 + 10 = 53.75.
        QCOMPARE(sp->Label1->text(), QStringLiteral("记录数：3    单价：52.50    数量：3.500    总金额：53.75"));
        QTest::keyClick(g, Qt::Key_F5);
    });
    // Opens the chooser and blocks while the handler above works in it; F5 there accepts the
    // chooser and with it the opener.
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(chooserSeen);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.activePage(), int(SheetTab::Drafts));
    // The row stays readable after the dialog has closed, which is how a caller gets the header
    // fields of the chosen document.
    const QVariantMap row = dlg.currentRow();
    QCOMPARE(row.value(QStringLiteral("id")).toString(), wanted);
    QCOMPARE(row.value(QStringLiteral("Provide_id")).toString(), QStringLiteral("00001"));
    QCOMPARE(row.value(QStringLiteral("W_Name")).toString(), QStringLiteral("总库"));
    QCOMPARE(row.value(QStringLiteral("dj_bz")).toString(), QStringLiteral("草稿"));
    // C03 was unticked and is missing, and the quantities are the ones typed, not the 3 and 2 of
    // the draft.
    QCOMPARE(chosenText(db, wanted), QStringLiteral("A01=1.500@2.50;B02=1.000@40.00"));
    QCOMPARE(otherOperatorsRows(db), othersBefore);
    // The 7 is still there, so neither the search nor the choice by admin touched the other
    // operator's rows for the same draft.
    QCOMPARE(othersBefore, QStringLiteral("A01=3.0/1;B02=7.0/1;C03=1.0/1"));
}

void TstSheetOpener::postedReceiptAndSaleTakenOver()
{
    testing::OpenSet s;
    asAdmin();
    const QSqlDatabase db = s.db();
    addParts(db);
    addPostedReceipt(db);
    addPostedSale(db);
    {
        // The purchase return: drafts and posted receipts; returns are not listed.
        TF_OpenTempSheet dlg;
        setUp(dlg, 3, {SheetTab::Drafts, SheetTab::Receipts});
        QCOMPARE(dlg.DBGridEh1->rowCount(), 0);
        // One row, since the return in the same table is filtered out; qk is the unpaid rest, 55 -
        // 50 = 5.
        QCOMPARE(dlg.DBGridEh2->rowCount(), 1);
        QCOMPARE(dlg.DBGridEh2->value(0, QStringLiteral("qk")).toDouble(), 5.0);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        // Changing the tab alone must load the lines of that tab's current row; there is no
        // further search here.
        dlg.PageControl1->setCurrentIndex(int(SheetTab::Receipts));
        QCOMPARE(dlg.Label2->text(), QStringLiteral("进货单据明细"));
        QCOMPARE(dlg.DBGridEh8->rowCount(), 2);
        // A posted receipt is never deleted here.
        dlg.SpeedButton4Click();
        QCOMPARE(s.messages.last(), QStringLiteral("进货单不能删除！"));
        onNextModal([](QWidget* w) {
            // The chooser is accepted untouched, so the quantities checked afterwards are the ones
            // it was filled with.
            if (TF_OpenTempSP* sp = lineChooser(w)) {
                QCOMPARE(sp->rowCount(), 2);
                QTest::keyClick(sp->DBGridEh7, Qt::Key_F5);
            }
        });
        // F3 on the list does the same as Return: it chooses the row and opens the chooser.
        QTest::keyClick(dlg.DBGridEh2->view(), Qt::Key_F3);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.activePage(), int(SheetTab::Receipts));
        QCOMPARE(dlg.value(QStringLiteral("Provide_id")).toString(), QStringLiteral("00001"));
        // Every line with the receipt's quantities, the counterpart from the movements.
        QCOMPARE(chosenText(db, QStringLiteral("RK2026030101-0001")), QStringLiteral("A01=4.000@5.00;C03=10.000@3.50"));
        // distinct folds both staged lines into one text if they agree, so a single value proves
        // they carry the same header. coalesce is needed because joining a NULL remark would make
        // the whole text NULL and drop it from the result. The line remark "a" of A01 must not
        // appear as the document's remark.
        QCOMPARE(db::scalar(db, QStringLiteral("select group_concat(distinct Provide_Name||'/'||SaveZT||'/'||coalesce(dj_bz,'')) "
                                               "from T_OpenTempSP where U_Name='admin'"))
                     .toString(),
                 QStringLiteral("华东配件/0/"));
    }
    {
        // The sales return: a sale's lines, all unticked and one ticked again.
        TF_OpenTempSheet dlg;
        // Kind 5 with the Sales tab reads PJ_CK, where the counterpart is in C_id and not in
        // Provide_id.
        setUp(dlg, 5, {SheetTab::Drafts, SheetTab::Sales});
        dlg.customerSide();
        QCOMPARE(dlg.Label1->text(), QStringLiteral("客户名称："));
        QCOMPARE(dlg.DBGridEh3->rowCount(), 1);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        dlg.PageControl1->setCurrentIndex(int(SheetTab::Sales));
        onNextModal([](QWidget* w) {
            TF_OpenTempSP* sp = lineChooser(w);
            if (!sp)
                return;
            // 2 x 40 x 0.9 = 72.00: the discount of the posted sale goes into the amount, while
            // the price stays 40.
            QCOMPARE(sp->DBGridEh7->item(0, TF_OpenTempSP::ColAmount)->text(), QStringLiteral("72.00"));
            // The box starts ticked, so one click clears the tick of every line; Space then sets
            // it again for row 1 alone.
            sp->CheckBox1->click(); // none
            QCOMPARE(sp->DBGridEh7->item(0, TF_OpenTempSP::ColSelect)->checkState(), Qt::Unchecked);
            sp->DBGridEh7->setCurrentCell(1, TF_OpenTempSP::ColSelect);
            QTest::keyClick(sp->DBGridEh7, Qt::Key_Space);
            sp->Button1->click();
        });
        dlg.SpeedButton2->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.value(QStringLiteral("C_id")).toString(), QStringLiteral("00007"));
        QCOMPARE(chosenText(db, QStringLiteral("XS2026030101-0001")), QStringLiteral("C03=3.000@8.00"));
        // Two and not four: the two receipt lines staged for admin in the first block are gone,
        // while both lines of the sale remain, the unticked one too.
        QCOMPARE(openRows(db, kAdmin), 2); // the rows stay after the choice
    }
}

void TstSheetOpener::cancelLeavesNothingChosen()
{
    testing::OpenSet s;
    asAdmin();
    const QSqlDatabase db = s.db();
    addParts(db);
    const QString id = saveDraftOf(db, DraftKind::Sale, QDate(2026, 3, 1), QTime(9, 0, 0),
                                   {line("A01", "3", "2.5"), line("B02", "2", "40")}, QStringLiteral("张三汽修"));
    // The other operator has the same draft open, so clearing admin's rows by document number
    // alone would delete these as well.
    openDraftLines(db, kOther, id);
    const QString othersBefore = otherOperatorsRows(db);

    TF_OpenTempSheet dlg;
    setUp(dlg, 4, {SheetTab::Drafts});
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    onNextModal([](QWidget* w) {
        if (TF_OpenTempSP* sp = lineChooser(w)) {
            // A quantity is changed before Escape, so the cancel has an edit to throw away and not
            // just untouched rows.
            sp->setQty(0, QStringLiteral("1"));
            QTest::keyClick(sp->DBGridEh7, Qt::Key_Escape);
        }
    });
    QTest::keyClick(dlg.DBGridEh1->view(), Qt::Key_Return);
    // The opener stays open; nothing is left to be taken over.
    QVERIFY(dlg.isVisible());
    // Cancelling the chooser must remove the staged rows; rows left ticked would otherwise be read
    // by chosenOpenLines as a choice.
    QCOMPARE(openRows(db, kAdmin), 0);
    QVERIFY(chosenOpenLines(db, kAdmin, id).isEmpty());
    QTest::keyClick(dlg.DBGridEh1->view(), Qt::Key_Escape);
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
    QCOMPARE(otherOperatorsRows(db), othersBefore);
    // Both lines of the other operator survive the two Escapes, the one in the chooser and the one
    // in the opener.
    QCOMPARE(openRows(db, kOther), 2);
}

void TstSheetOpener::filtersUsedUpDraftsAndRights()
{
    testing::OpenSet s;
    asAdmin();
    const QSqlDatabase db = s.db();
    addParts(db);
    const QString used = saveDraftOf(db, DraftKind::PurchaseReceipt, QDate(2026, 2, 20), QTime(9, 0, 0), {line("A01", "3", "2")});
    // Two special cases in one draft: a line with quantity 0, which must not be offered later, and
    // a counterpart name holding a real % sign for the search.
    const QString open = saveDraftOf(db, DraftKind::PurchaseReceipt, QDate(2026, 3, 1), QTime(9, 0, 0),
                                     {line("A01", "2", "2"), line("B02", "0", "40")}, QStringLiteral("华南%配件"));
    {
        // The draft's only line has 3 pieces and all 3 are consumed, so nothing stays open and the
        // draft counts as used up. The change is visible to the opener only after the commit.
        db::Transaction tx(db);
        consumeDraft(db, used, {{QStringLiteral("A01"), dec("3"), false}});
        tx.commit();
    }

    TF_OpenTempSheet dlg;
    setUp(dlg, 2, {SheetTab::Drafts});
    QCOMPARE(dlg.DBGridEh1->rowCount(), 1); // the used-up one is hidden
    // A typed % is taken literally; the number, handler and dates narrow the list.
    dlg.AdvComboBox1->setEditText(QStringLiteral("南%"));
    dlg.SpeedButton6Click();
    QCOMPARE(dlg.DBGridEh1->rowCount(), 1);
    // This is the telling case. As a wildcard, the underscore would match the % that follows 南 in
    // the name and find the draft; taken literally it finds none. The search for 南% would succeed
    // either way.
    dlg.AdvComboBox1->setEditText(QStringLiteral("南_"));
    dlg.SpeedButton6Click();
    QCOMPARE(dlg.DBGridEh1->rowCount(), 0);
    // The name filter has to be emptied first, or it would keep narrowing the searches that
    // follow.
    dlg.AdvComboBox1->setEditText(QString());
    dlg.CheckBox2->click(); // shows the used-up one too, and searches
    QCOMPARE(dlg.DBGridEh1->rowCount(), 2);
    // The dates count only while this box is ticked. The range covers February, so the draft dated
    // the 20th stays and the one of 1 March drops out, although both were saved on the same clock
    // day.
    dlg.CheckBox1->setChecked(true);
    dlg.DateTimePicker1->setDate(QDate(2026, 2, 1));
    dlg.DateTimePicker2->setDate(QDate(2026, 2, 28));
    dlg.SpeedButton6Click();
    QCOMPARE(dlg.DBGridEh1->rowCount(), 1);
    QCOMPARE(dlg.DBGridEh1->value(0, QStringLiteral("id")).toString(), used);
    // A used-up draft is listed but cannot be chosen.
    dlg.SpeedButton2Click();
    QCOMPARE(s.messages.last(), QStringLiteral("已过账的单据不能选中！"));
    QVERIFY(dlg.result() != QDialog::Accepted);
    // The refusal comes before any line is staged, so a rejected choice leaves no rows.
    QCOMPARE(openRows(db, kAdmin), 0);
    // "所有" reaches back to 2000 and searches at once.
    dlg.applyDatePreset(QStringLiteral("所有"));
    QCOMPARE(dlg.DateTimePicker1->date(), QDate(2000, 1, 1));
    // Both drafts again, because the box that shows used-up drafts is still ticked.
    QCOMPARE(dlg.DBGridEh1->rowCount(), 2);
    dlg.CheckBox1->setChecked(false);
    // Eight characters from the middle of the number are enough: the search matches part of it,
    // and this part differs between the two drafts.
    dlg.AdvEdit1->setText(open.mid(2, 8));
    dlg.SpeedButton6Click();
    QCOMPARE(dlg.DBGridEh1->rowCount(), 1);
    // Only lines with a quantity open are offered; a negative quantity is refused.
    QCOMPARE(openDraftLines(db, kAdmin, open), 1);
    {
        // Built directly on the rows just staged for admin, without the opener; openDraftLines has
        // to run first or the list would be empty.
        TF_OpenTempSP sp(open, true);
        QCOMPARE(sp.rowCount(), 1);
        // A refused quantity returns false and leaves the cell at its old value, 2.000.
        QVERIFY(!sp.setQty(0, QStringLiteral("-2")));
        QCOMPARE(sp.DBGridEh7->item(0, TF_OpenTempSP::ColQty)->text(), QStringLiteral("2.000"));
        QVERIFY(sp.setQty(0, QStringLiteral("9")));          // more than the draft holds is allowed
        sp.setSelected(0, false);                               // unticking restores the full quantity
        QCOMPARE(sp.DBGridEh7->item(0, TF_OpenTempSP::ColQty)->text(), QStringLiteral("2.000"));
        // Ticked again on purpose, so that the quantity of 0 is the only reason for the line to be
        // left out.
        sp.setSelected(0, true);
        QVERIFY(sp.setQty(0, QStringLiteral("0")));           // ticked but 0: left out
        // Read while the chooser is still open and not accepted: quantities and ticks are stored
        // as they change, not at the end.
        QVERIFY(chosenOpenLines(db, kAdmin, open).isEmpty());
    }

    // An operator without the right to reopen receipt drafts gets the refusal only.
    loginState().UserName = QStringLiteral("赵六");
    // All rights are granted first and a single one is then taken away, so the refusal can come
    // only from that position. Position 9 counts from 1, index 8 from 0.
    loginState().UserRights.fill(QString(30, u'1'));
    loginState().UserRights[1][8] = u'0'; // U_Purchase position 9
    bool refused = false;
    onNextModal([&](QWidget* w) {
        // The window must be the refusal dialog; a line chooser opening instead would leave the
        // flag false.
        refused = qobject_cast<TF_Popedom*>(w) != nullptr;
        w->close();
    });
    dlg.SpeedButton2Click();
    QVERIFY(refused);
    // Asked for the new operator's name, since staging rows are kept by the name logged in at the
    // time.
    QCOMPARE(openRows(db, QStringLiteral("赵六")), 0);
    QVERIFY(dlg.result() != QDialog::Accepted);
}

void TstSheetOpener::impossibleDateStopsTheSearch_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("查询 clicked") << false;
    QTest::newRow("F2") << true;
}

// "查询" takes no focus when clicked, and F2 comes while the date box holds it: the box, never
// left, still refuses a date that does not exist, and the search does not run with the date
// shown before the typing.
void TstSheetOpener::impossibleDateStopsTheSearch()
{
    QFETCH(bool, byKey);
    testing::OpenSet s;
    asAdmin();
    const QSqlDatabase db = s.db();
    addParts(db);
    saveDraftOf(db, DraftKind::PurchaseReceipt, QDate(2026, 2, 20), QTime(9, 0, 0), {line("A01", "3", "2")});
    saveDraftOf(db, DraftKind::PurchaseReceipt, QDate(2026, 3, 1), QTime(9, 0, 0), {line("B02", "1", "40")});
    TF_OpenTempSheet dlg;
    setUp(dlg, 2, {SheetTab::Drafts});
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    // If the button took the focus on a click, the date box would be left and would check its text
    // on the way out. This pins the condition that makes the click case worth testing.
    QCOMPARE(dlg.SpeedButton6->focusPolicy() & Qt::ClickFocus, 0);
    dlg.CheckBox1->setChecked(true);
    dlg.DateTimePicker1->setDate(QDate(2026, 2, 1));
    dlg.DateTimePicker2->setDate(QDate(2026, 3, 31));
    dlg.SpeedButton6Click();
    QCOMPARE(dlg.DBGridEh1->rowCount(), 2);
    // Sets a trap for the last check: the list still shows two rows from the previous search, and
    // a new one from 1 March would leave one.
    dlg.DateTimePicker1->setDate(QDate(2026, 3, 1)); // searched, it would find one
    s.messages.clear();
    // The focus arrives as it would by Tab, and the date is then typed key by key like a user
    // would, not set through setDate, which cannot hold an impossible date.
    dlg.DateTimePicker1->setFocus(Qt::TabFocusReason);
    for (const QChar c : QStringLiteral("2026-02-31"))
        QTest::keyClick(dlg.DateTimePicker1, c.toLatin1());
    if (byKey)
        QTest::keyClick(dlg.DateTimePicker1, Qt::Key_F2);
    else
        QTest::mouseClick(dlg.SpeedButton6, Qt::LeftButton);
    // The whole list of messages is compared, so the refusal must come exactly once, and it quotes
    // the typed date rather than the last valid one.
    QCOMPARE(s.messages.texts(), QStringList{QStringLiteral("查询时间[2026-02-31]不是有效的日期，请重新输入！")});
    QCOMPARE(QApplication::focusWidget(), dlg.DateTimePicker1);
    // Still two rows, so no search ran; with 1 March as the start it would have been one.
    QCOMPARE(dlg.DBGridEh1->rowCount(), 2);
}

void TstSheetOpener::repairTabs()
{
    testing::OpenSet s;
    asAdmin();
    const QSqlDatabase db = s.db();
    addParts(db);
    // The estimate's totals are repeated on each of its rows: parts 2 x 5 = 10, labour 1 x 30 = 30
    // and other 1. In GJ1 wx_zt tells the part line (0) from the labour line (1); GJ2 has XS_ZT 3
    // and counts as settled.
    db::exec(db, QStringLiteral("insert into Quotations(id,Date_Time,C_ID,C_Name,CarNO,XS_ZT,P_ID,sl,dj,dzl,pj_je,wx_je,Other_je,wx_zt)"
                                " values('GJ1','2026-03-01 09:00:00','00007','张三汽修','浙A1',0,'A01',2,5,1,10,30,1,0),"
                                "('GJ1','2026-03-01 09:00:00','00007','张三汽修','浙A1',0,'R1',1,30,1,10,30,1,1),"
                                "('GJ2','2026-03-02 09:00:00','00008','李四','浙A2',3,'A01',1,5,1,5,0,0,0)"));
    db::exec(db, QStringLiteral("insert into Pgd(id,Date_Time,C_ID,C_Name,CarNO,WX_ZT,P_ID,P_Name,sl,dj,zje) values"
                                "('PG1','2026-03-01 10:00:00','00007','张三汽修','浙A1',0,'R1','换机油',1,30,30),"
                                "('PG2','2026-03-01 10:00:00','00008','李四','浙A2',1,'R1','换机油',1,30,30)"));
    // Two parts with different discounts: 2 x 5 x 1 = 10 and 1 x 8 x 0.5 = 4, which gives the 14
    // expected for the issue sheet.
    db::exec(db, QStringLiteral("insert into Lld(id,Date_Time,DW_ID,DW_Name,Car_NO,P_ID,sl,dj,dzl,wx_zt) values"
                                "('LL1','2026-03-01 11:00:00','00007','张三汽修','浙A1','A01',2,5,1,0),"
                                "('LL1','2026-03-01 11:00:00','00007','张三汽修','浙A1','C03',1,8,0.5,0)"));
    // The order has no lines of its own here; it names the issue sheet LL1 and the dispatch sheet
    // PG1, and its parts and labour are found through them.
    db::exec(db, QStringLiteral("insert into wx_fjz(id,Date_Time,C_ID,C_Name,CarNO,lld_id,pgd_id) values"
                                "('WX1','2026-03-01 12:00:00','00007','张三汽修','浙A1','LL1','PG1')"));
    const QString draft = saveDraftOf(db, DraftKind::QuickRepair, QDate(2026, 3, 1), QTime(9, 0, 0), {line("A01", "1", "5")},
                                      QStringLiteral("张三汽修"));

    TF_OpenTempSheet dlg;
    setUp(dlg, 6, {SheetTab::Drafts, SheetTab::Estimates, SheetTab::Dispatch, SheetTab::Issue, SheetTab::ReverseSettled});
    dlg.customerSide();
    QCOMPARE(dlg.DBGridEh4->rowCount(), 1); // the settled estimate is not offered
    // 10 + 30 + 1 = 41, taken once per estimate. Adding it up over the two rows of GJ1 would give
    // 82.
    QCOMPARE(dlg.DBGridEh4->value(0, QStringLiteral("zje")).toDouble(), 41.0);
    QCOMPARE(dlg.DBGridEh5->rowCount(), 1);
    QCOMPARE(dlg.DBGridEh6->rowCount(), 1);
    QCOMPARE(dlg.DBGridEh6->value(0, QStringLiteral("pj_je")).toDouble(), 14.0);
    QCOMPARE(dlg.DBGridEh7->rowCount(), 1);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    // A reverse-settled order shows its open parts and, beside them under labour titles, its
    // labour: hours and fees summed apart from part quantities and amounts.
    dlg.PageControl1->setCurrentIndex(int(SheetTab::ReverseSettled));
    // The two parts come from LL1: quantities 2 + 1 = 3 and amounts 10 + 4 = 14. The labour line
    // R1 from PG1 must appear in the other grid and not in these sums.
    QCOMPARE(dlg.DBGridEh8->rowCount(), 2);
    QCOMPARE(dlg.DBGridEh8->footerText(QStringLiteral("sl")) + u'|' + dlg.DBGridEh8->footerText(QStringLiteral("zje")),
             QStringLiteral("3.000|14.00"));
    QVERIFY(dlg.DBGridEh9->isVisible());
    QCOMPARE(dlg.DBGridEh9->rowCount(), 1);
    QCOMPARE(dlg.DBGridEh9->value(0, QStringLiteral("p_id")).toString(), QStringLiteral("R1"));
    // A dispatch sheet is labour only: 1 hour at 30.00, no part titles, no sum of rates.
    dlg.PageControl1->setCurrentIndex(int(SheetTab::Dispatch));
    QVERIFY(!dlg.DBGridEh8->isVisible());
    QVERIFY(dlg.DBGridEh9->isVisible());
    QCOMPARE(dlg.DBGridEh9->value(0, QStringLiteral("P_Name")).toString(), QStringLiteral("换机油"));
    // Each title carries its sum in brackets if the column has one, so a single comparison covers
    // the titles, their order and which columns are totalled.
    QStringList titles;
    for (const grid::Column& c : dlg.DBGridEh9->columns())
        titles << c.title + (c.footer == grid::Footer::Sum ? QStringLiteral("(Σ ") + dlg.DBGridEh9->footerText(c.field) + u')' : QString());
    QCOMPARE(titles, (QStringList{"维修项目代码", "维修项目名称", "每工时收费", "标准工时(Σ 1.00)", "折扣率", "工时费(Σ 30.00)"}));
    dlg.PageControl1->setCurrentIndex(int(SheetTab::Estimates));
    // GJ1 has two rows, but its labour line R1 is kept out of this list.
    QCOMPARE(dlg.DBGridEh8->rowCount(), 1); // part lines only
    // An estimate's part lines sum their quantity and amount, as the estimate does: no sum of prices.
    titles.clear();
    for (const grid::Column& c : dlg.DBGridEh8->columns())
        titles << c.title + (c.footer == grid::Footer::Sum ? QStringLiteral("(Σ ") + dlg.DBGridEh8->footerText(c.field) + u')' : QString());
    QCOMPARE(titles, (QStringList{"配件编号", "配件名称", "单位", "规格", "单价", "折扣率", "数量(Σ 2.000)", "总金额(Σ 10.00)"}));
    QCOMPARE(dlg.DBGridEh8->footerText(QStringLiteral("DJ")), QString());
    QVERIFY(!dlg.DBGridEh9->isVisible());
    // Deleting asks first; No keeps it, Yes removes every row of the estimate.
    dlg.SpeedButton4Click();
    // No answer was queued, so the question counts as No, and the estimate is still listed.
    QCOMPARE(s.messages.last(), QStringLiteral("是否要删除当前选中的估价单?"));
    QCOMPARE(dlg.DBGridEh4->rowCount(), 1);
    s.messages.answerNext(QMessageBox::Yes);
    dlg.SpeedButton4Click();
    QCOMPARE(dlg.DBGridEh4->rowCount(), 0);
    QCOMPARE(db::scalar(db, QStringLiteral("select count(*) from Quotations where id='GJ1'")).toInt(), 0);
    // GJ2 is the one row left: the delete went by number and did not reach the settled estimate,
    // which the list does not show.
    QCOMPARE(db::scalar(db, QStringLiteral("select count(*) from Quotations")).toInt(), 1);
    // A repair draft is chosen at once, without the line chooser.
    dlg.PageControl1->setCurrentIndex(int(SheetTab::Drafts));
    QTest::keyClick(dlg.DBGridEh1->view(), Qt::Key_F3);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.value(QStringLiteral("id")).toString(), draft);
    // The caller gets the draft's number and no staged lines, unlike the other kinds of drafts
    // tested above.
    QCOMPARE(openRows(db, kAdmin), 0);
}

// Works with the opener as a caller would who knows it by name alone and holds a plain QWidget:
// made by the factory, set up through a property and started through a slot name.
void TstSheetOpener::registeredByName()
{
    testing::OpenSet s;
    asAdmin();
    functions::Registry& r = functions::Registry::instance();
    registerDocDialogs(r);
    const functions::FormFactory make = r.form(QStringLiteral("TF_OpenTempSheet"));
    QVERIFY(make);
    // Made without a parent, so the unique_ptr is its sole owner.
    std::unique_ptr<QWidget> w(make(nullptr));
    QCOMPARE(w->objectName(), QStringLiteral("F_OpenTempSheet"));
    QCOMPARE(w->windowTitle(), QStringLiteral("打开单据"));
    // setProperty returns true only for a property declared with Q_PROPERTY; for an unknown name
    // it would add a dynamic one and return false. The check therefore fails if SheetKind is
    // renamed or loses its declaration.
    QVERIFY(w->setProperty("SheetKind", 4));
    QCOMPARE(w->property("SheetKind").toInt(), 4);
    // Finds the search by its name at run time, so renaming it or making it an ordinary method
    // breaks this call without a compile error.
    QVERIFY(QMetaObject::invokeMethod(w.get(), "SpeedButton6Click"));
}

QTEST_MAIN(TstSheetOpener)
#include "tst_sheet_opener.moc"
