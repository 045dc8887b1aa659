// Every entry form whose grid takes typing, on a real account set: a figure typed into a cell
// whose editor is still open, then the form's save button clicked (or its key pressed) at once.
// What is saved holds the figure typed.
#include "core/DataModule.h"
#include "core/LoginState.h"
#include "docservices/WorkLines.h"
#include "inventory/StockForms.h"
#include "inventory/StocktakeForms.h"
#include "platform/Db.h"
#include "platform/grid/DataGrid.h"
#include "repair/intake/RepairSheetParts.h"
#include "repair/intake/EstimateForm.h"
#include "repair/intake/SheetForms.h"
#include "support/FormTests.h"
#include "support/GridTests.h"
#include "support/PostingHarness.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

using money::Fixed4;
namespace st = inventory::stocktake;

namespace {

// Has to equal the name seed() gives W1: the combo boxes, the stocktake filter and the seeded
// stock row all find the warehouse by this text.
const QString kStore = QStringLiteral("总库");

// Runs before any form is made. The explicit assignments come after asAdmin(), so they have the
// last word over whatever it sets.
void session()
{
    testing::asAdmin();
    loginState().UserId = QStringLiteral("01");
    loginState().UserWarehouses = {kStore, QStringLiteral("分库")};
    loginState().SysFkc = false;
    loginState().SysCKTS = false;
}

// Two warehouses, a handler, a repair customer with a vehicle, a repair category and item, and
// part P1 under a vehicle-model node with 20 in stock at 8.
void seed(const QSqlDatabase& db)
{
    // The texts run in list order. The part's specification comes from an aggregate select, which
    // gives one row even over an empty table, so P1 is inserted either way. Stock and StockChange
    // tell the same story, 20 pieces at 8, enough for the 7 that is typed later.
    for (const char* sql : {
             "insert or ignore into WareBasic(id,W_Name) values('W1','总库'),('W2','分库')",
             "insert into PartBasic(P_ID,P_Name,P_Unit,P_RetailPrice,P_Specifications) select 'P1','刹车片','套',30,"
             "min(Child_Num) from Part_Class",
             "insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) values('E1','张伟',0)",
             "insert into CustomerBasic(C_ID,C_Name,C_Linkman,C_Tel,C_ZT,C_Money,PJ_zk,WX_zk) values"
             "('K1','张三','张','139','维修客户',0,1,1)",
             "insert into C_CarBasic(C_CarNO,C_ID,CarType) values('AB1234','K1','轿车')",
             "insert into wxlb(wxlb) values('保养')",
             "insert into RepairBasic(R_ID,R_Name,Man_Haur,R_Expense) values('R1','换油',1.5,40)",
             "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('总库','P1',20,8)",
             "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,KC_sl,W_Name,Date_Time) "
             "values('QC1',1,'期初建账','P1',8,20,8,20,'总库','2026-01-01 08:00:00')",
         })
        db::exec(db, QString::fromUtf8(sql));
}

// setText() alone presses no key, so the Return that follows is what makes the form act on the
// code.
void enterCode(QLineEdit* box, const QString& code)
{
    box->setText(code);
    QTest::keyClick(box, Qt::Key_Return);
}

// One line of a stock document, P1 1 at 8, with its warehouses and handler chosen.
void stockLine(inventory::StockEntry& f)
{
    f.CheckBox2->setChecked(false);
    f.AdvComboBox1->setCurrentText(kStore);
    // The pointer is null on a form without this second box. Where it exists it gets the other
    // warehouse, so the two differ.
    if (f.AdvComboBox3)
        f.AdvComboBox3->setCurrentText(QStringLiteral("分库"));
    f.AdvComboBox2->setCurrentText(QStringLiteral("张伟"));
    docservices::WorkLine w;
    // The line is written straight to the database under the form's own number, and LoadLines()
    // then brings it into the grid. Its quantity of 1 differs from the 7 typed later, so a save
    // that misses the open editor shows up as 1.
    w.docNo = f.number();
    w.partId = QStringLiteral("P1");
    w.qty = Fixed4::fromInt(1);
    w.price = Fixed4::fromInt(8);
    w.operatorName = QStringLiteral("admin");
    docservices::addWorkLine(DM()->ADOConnection1(), w);
    f.LoadLines();
}

// A form made ready to save, the grid typed into, and how it saves.
struct Case {
    // Called only after the account set is open and seeded. The caller takes ownership of the form
    // returned.
    std::function<QWidget*()> make;
    // Runs on the shown form, and must leave at least one row in the grid it returns, because the
    // test types into row 0.
    std::function<grid::DataGrid*(QWidget*)> ready;
    // The grid column typed into, which need not be spelt like the database column read back.
    QString field;
    // Must not commit the cell itself: whether the form does that is what the test asks.
    std::function<void(QWidget*)> save;
    QString saved; // a statement giving what was saved of the line
};

// Building the map creates no form and touches no database, since everything is held in functions.
// It can therefore be called for the test names before a set is open, and again for the case
// itself.
QMap<QString, Case> cases()
{
    // Turns a way of finding a button into a save step. The button is looked up when the step
    // runs, because no form exists while the map is built.
    const auto click = [](auto button) { return [button](QWidget* w) { QTest::mouseClick(button(w), Qt::LeftButton); }; };
    const auto stockSave = click([](QWidget* w) { return static_cast<inventory::StockEntry*>(w)->Button1; });
    // The casts here and below are unchecked, so a case must pair each step with a make that
    // returns a matching form.
    const auto stockReady = [](QWidget* w) {
        auto* f = static_cast<inventory::StockEntry*>(w);
        stockLine(*f);
        return f->DBGridEh1;
    };
    // Plate AB1234 is the vehicle seeded for customer K1, and it has to be set before
    // plateLookup() runs. No line is added here; the cases that use this enter their own code.
    const auto repairReady = [](QWidget* w) {
        auto* f = static_cast<repairintake::RepairSheetForm*>(w);
        f->CheckBox2->setChecked(false);
        f->handlerCombo->setCurrentIndex(0);
        f->customer->setPlate(QStringLiteral("AB1234"));
        f->plateLookup();
        return f->DBGridEh1;
    };
    const auto repairSave = click([](QWidget* w) { return static_cast<repairintake::RepairSheetForm*>(w)->Button1; });
    QMap<QString, Case> c;
    c[QStringLiteral("transfer")] = {[] { return new TF_KC_Change; }, stockReady, QStringLiteral("sl"), stockSave,
                                     QStringLiteral("select Sl from StockChange where Zt=8")};
    // The loss is booked as a negative change: 7 typed is stored as -7, and the minus in the query
    // turns it back into 7.
    c[QStringLiteral("loss")] = {[] { return new TF_Bsd; }, stockReady, QStringLiteral("sl"), stockSave,
                                 QStringLiteral("select -Sl from StockChange where Zt=9")};
    // The key goes to whatever has the focus, which is the open cell editor, not to the form. The
    // test has checked by then that focusWidget() is not null.
    c[QStringLiteral("overflow, F5")] = {[] { return new TF_Byd; }, stockReady, QStringLiteral("sl"),
                                         [](QWidget*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5); },
                                         QStringLiteral("select Sl from StockChange where Zt=10")};
    c[QStringLiteral("stocktake")] = {[] { return new TF_KcPd; },
                                      [](QWidget* w) {
                                          auto* f = static_cast<TF_KcPd*>(w);
                                          st::StockFilter filter;
                                          filter.warehouse = kStore;
                                          // The sheet is drawn from the seeded stock, where P1 is
                                          // the only part in this warehouse.
                                          f->setSheet(st::startFromStock(DM()->ledgerContext(), filter));
                                          f->AdvComboBox1->setCurrentText(QStringLiteral("张伟"));
                                          return f->DBGridEh1;
                                      },
                                      QStringLiteral("PD_SL"), click([](QWidget* w) { return static_cast<TF_KcPd*>(w)->SpeedButton3; }),
                                      QStringLiteral("select PD_SL from StockPD where U_Name='admin'")};
    c[QStringLiteral("estimate")] = {[] { return new TF_wx_Quotations; },
                                     [](QWidget* w) {
                                         auto* f = static_cast<TF_wx_Quotations*>(w);
                                         f->CheckBox2->setChecked(false);
                                         // One character of the name 张三 is entered, so the
                                         // customer is found by search and not by its code.
                                         f->customer->AdvEdit1->setText(QStringLiteral("张"));
                                         QTest::keyClick(f->customer->AdvEdit1, Qt::Key_Return);
                                         enterCode(f->AdvEdit24, QStringLiteral("R1"));
                                         enterCode(f->AdvEdit25, QStringLiteral("P1"));
                                         f->AdvComboBox3->setCurrentIndex(1);
                                         f->AdvComboBox2->setCurrentText(QStringLiteral("张伟"));
                                         return f->DBGridEh1;
                                     },
                                     QStringLiteral("sl"), click([](QWidget* w) { return static_cast<TF_wx_Quotations*>(w)->Button1; }),
                                     QStringLiteral("select sl from Quotations where WX_ZT=0")};
    c[QStringLiteral("dispatch")] = {[] { return new TF_wx_pgd; },
                                     [repairReady](QWidget* w) {
                                         grid::DataGrid* g = repairReady(w);
                                         enterCode(static_cast<TF_wx_pgd*>(w)->AdvEdit11, QStringLiteral("R1"));
                                         return g;
                                     },
                                     QStringLiteral("sl"), repairSave, QStringLiteral("select sl from Pgd")};
    c[QStringLiteral("parts issue")] = {[] { return new TF_wx_wxll; },
                                        [repairReady](QWidget* w) {
                                            auto* f = static_cast<TF_wx_wxll*>(w);
                                            f->AdvComboBox2->setCurrentText(kStore);
                                            grid::DataGrid* g = repairReady(w);
                                            enterCode(f->AdvEdit11, QStringLiteral("P1"));
                                            return g;
                                        },
                                        QStringLiteral("sl"), repairSave, QStringLiteral("select sl from Lld")};
    return c;
}

} // namespace

class TestTypedThenSaved : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typedThenSaved_data();
    void typedThenSaved();
};

void TestTypedThenSaved::typedThenSaved_data()
{
    // Only the name travels as test data; the functions of a Case are fetched again by that name.
    QTest::addColumn<QString>("form");
    // keys() returns a list of its own, so the loop is not left with a reference into the
    // temporary map.
    for (const QString& name : cases().keys())
        QTest::newRow(qPrintable(name)) << name;
}

void TestTypedThenSaved::typedThenSaved()
{
    QFETCH(QString, form);
    // Declared before the form, so it is destroyed after it and the database outlives the widget.
    testing::OpenSet s;
    session();
    seed(s.db());
    const Case c = cases().value(form);
    std::unique_ptr<QWidget> w(c.make());
    w->show();
    // Keyboard focus needs an active window, and both the typing and the F5 case depend on it.
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    grid::DataGrid* g = c.ready(w.get());
    QVERIFY(g->rowCount() > 0);
    testing::typeOverCell(g, 0, c.field, QStringLiteral("7"));
    // Without this check the test could pass for nothing: an editor already closed would have
    // handed its figure to the grid before the save.
    QVERIFY2(QApplication::focusWidget() && g->view()->viewport()->isAncestorOf(QApplication::focusWidget()),
             "the cell's editor is open");
    // No events are processed between the typing and this call, so nothing else gets a chance to
    // close the editor first.
    c.save(w.get());
    // A save that was refused, or that asked something, would leave its text here.
    QCOMPARE(s.messages.texts(), QStringList());
    QCOMPARE(Fixed4::fromVariant(db::scalar(s.db(), c.saved)), Fixed4::fromInt(7));
    // Queued only after the comparisons, so it cannot have answered a question raised by the save.
    s.messages.answerNext(QMessageBox::Yes);
}

QTEST_MAIN(TestTypedThenSaved)
#include "tst_typed_then_saved.moc"
