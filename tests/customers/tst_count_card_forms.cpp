// The count-card consumption window on a real account set, offscreen: opened from the repair
// panel's function, a customer chosen by typing, a use booked and a use beyond the count left
// refused, and the booked use listed on the records page.
#include "core/DataModule.h"
#include "core/Functions.h"
#include "customers/CountCardForms.h"
#include "customers/CustomerRegistration.h"
#include "platform/Db.h"
#include "platform/grid/DataGrid.h"
#include "support/FormTests.h"
#include "support/TestSupport.h"

#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QtTest>

namespace {

// A null result converts to 0 as well, so a check for 0 does not prove that a row was there.
int count(const QSqlDatabase& db, const QString& sql) { return db::scalar(db, sql).toInt(); }

// Builds the window the way the program reaches it: the registered function is looked up, its
// entry compared with what is expected, and the form made by its registered factory. Any mismatch
// gives null, which the caller's QVERIFY reports; QVERIFY cannot stand here because it returns
// without a value.
std::unique_ptr<TF_jcxf> openWindow()
{
    functions::Registry registry;
    customers::registerCustomers(registry);
    const functions::Function* f = registry.find(QStringLiteral("WX"), QStringLiteral("AdvShapeButton8"));
    if (!f || f->formClass != QStringLiteral("TF_jcxf") || f->open != functions::Open::Modal
        || f->caption != QStringLiteral("计次消费") || !f->right.none())
        return nullptr;
    std::unique_ptr<QWidget> w(registry.form(f->formClass)(nullptr));
    if (!qobject_cast<TF_jcxf*>(w.get()))
        return nullptr;
    // Ownership moves only after the type check above, so a widget of another class is still
    // deleted by w.
    return std::unique_ptr<TF_jcxf>(static_cast<TF_jcxf*>(w.release()));
}

} // namespace

class TstCountCardForms : public QObject {
    Q_OBJECT
private slots:
    void bookUsesAndListThem();
};

void TstCountCardForms::bookUsesAndListThem()
{
    testing::OpenSet s;
    testing::asAdmin();
    const QSqlDatabase db = s.db();
    // 甲 is active with a phone number, 乙 shares the plate prefix 浙A but is stopped, and 丙 is
    // active without any card. The searches below rely on these differences.
    db::exec(db, QStringLiteral("insert into CustomerBasic(C_ID,C_Name,C_Type,C_Stop,CarNO,C_Tel) values"
                                "('00001','甲','00000001',0,'浙A1','0571'),('00002','乙','00000001',1,'浙A2',''),"
                                "('00003','丙','00000001',0,'浙B2','')"));
    // cs is the number of uses bought and sycs the number left: 洗车 has 2 of 5 left, 打蜡 none of 3.
    db::exec(db, QStringLiteral("insert into jcxm(rq,C_ID,jcmc,cs,je,sycs,bz,u_name) values"
                                "('2026-01-01 10:00:00','00001','洗车',5,50,2,'计次交费;','admin'),"
                                "('2026-01-02 10:00:00','00001','打蜡',3,90,0,'计次交费;','admin')"));
    std::unique_ptr<TF_jcxf> w = openWindow();
    QVERIFY(w);
    QCOMPARE(w->objectName(), QStringLiteral("F_jcxf"));
    QCOMPARE(w->windowTitle(), QStringLiteral("计次卡消费"));
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));

    // Saving before a customer is chosen must be refused.
    w->Button1->click();
    QCOMPARE(s.messages.last(), QStringLiteral("请先选择客户信息！"));
    QCOMPARE(s.messages.shown().last().caption, QStringLiteral("系统信息"));

    // Typing searches at each change; the stopped customer is never offered.
    w->AdvEdit1->setFocus();
    // Both 浙A1 and 浙A2 match the text, so the single row expected below shows that the stopped
    // customer was filtered out.
    testing::typeInto(w->AdvEdit1, QStringLiteral("浙A"));
    QVERIFY(w->Panel1->isVisible());
    QCOMPARE(w->DBGridEh3->rowCount(), 1);
    // Takes the current row of the result list, closes the panel and fills in the name, the plate
    // and the cards.
    w->Button3->click();
    QVERIFY(!w->Panel1->isVisible());
    QCOMPARE(w->customerId(), QStringLiteral("00001"));
    QCOMPARE(w->AdvEdit1->text(), QStringLiteral("甲"));
    QCOMPARE(w->Label4->text(), QStringLiteral("浙A1"));
    QVERIFY(!w->Label2->text().isEmpty());
    // Every card, also one with nothing left; 可用次数 is the count left.
    QCOMPARE(w->DBGridEh1->rowCount(), 2);
    QCOMPARE(w->DBGridEh1->item(0, TF_jcxf::ColName)->text(), QStringLiteral("洗车"));
    QCOMPARE(w->DBGridEh1->item(0, TF_jcxf::ColCount)->text(), QStringLiteral("2"));
    QCOMPARE(w->DBGridEh1->item(0, TF_jcxf::ColAmount)->text(), QStringLiteral("50.00"));
    QVERIFY(!(w->DBGridEh1->item(0, TF_jcxf::ColLeft)->flags() & Qt::ItemIsEditable));
    QVERIFY(w->DBGridEh1->item(0, TF_jcxf::ColUsed)->flags() & Qt::ItemIsEditable);
    // The footer adds up both cards: 2 + 0 uses left and 50 + 90 = 140.00 paid.
    QCOMPARE(w->Footer1->text(), QStringLiteral("记录数：2    可用次数：2    交费金额：140.00    剩余次数：2"));

    // 3 of 2 left: refused with the card's name, nothing written, the entry kept.
    w->DBGridEh1->item(0, TF_jcxf::ColUsed)->setText(QStringLiteral("3"));
    QCOMPARE(w->DBGridEh1->item(0, TF_jcxf::ColLeft)->text(), QStringLiteral("-1"));
    w->AdvEdit2->setText(QStringLiteral("周一"));
    w->Button1->click();
    QCOMPARE(s.messages.last(), QStringLiteral("[洗车]的剩余次数大于消费次数！"));
    // Neither table may change on a refusal: no use is booked and the card keeps its 2.
    QCOMPARE(count(db, QStringLiteral("select count(*) from jcxf")), 0);
    QCOMPARE(count(db, QStringLiteral("select sycs from jcxm where jcmc='洗车'")), 2);
    QCOMPARE(w->DBGridEh1->rowCount(), 2);

    // 1 of 2 typed into the cell, then saved.
    w->DBGridEh1->setFocus();
    w->DBGridEh1->setCurrentCell(0, TF_jcxf::ColUsed);
    // F2 opens the cell's editor, which takes the focus, so the keys that follow go to the focus
    // widget and not to the grid. Ctrl+A selects the 3 from before, and typing replaces it.
    QTest::keyClick(w->DBGridEh1, Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    QVERIFY(editor && editor != w->DBGridEh1);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("1"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(w->DBGridEh1->item(0, TF_jcxf::ColLeft)->text(), QStringLiteral("1")); // the editor commits queued
    w->Button1->click();
    QCOMPARE(s.messages.last(), QStringLiteral("保存完成！"));
    // The booked row holds the uses taken (xfcs) and those left afterwards (sycs), with the remark
    // and the operator.
    QCOMPARE(count(db, QStringLiteral("select count(*) from jcxf where C_ID='00001' and jcmc='洗车' and xfcs=1 and sycs=1"
                                      " and bz='周一' and u_name='admin'")),
             1);
    QCOMPARE(count(db, QStringLiteral("select count(*) from jcxf")), 2); // the unused card is booked with 0
    QCOMPARE(count(db, QStringLiteral("select count(*) from jcxf where jcmc='打蜡' and xfcs=0")), 1);
    // The card itself must go down by the same amount, 2 - 1 = 1, or the booked use and the
    // balance would disagree.
    QCOMPARE(count(db, QStringLiteral("select sycs from jcxm where jcmc='洗车'")), 1);
    QCOMPARE(count(db, QStringLiteral("select sycs from jcxm where jcmc='打蜡'")), 0);
    // A successful save empties the window for the next customer, unlike the refusal above, which
    // kept the entry.
    QCOMPARE(w->DBGridEh1->rowCount(), 0);
    QVERIFY(w->AdvEdit1->text().isEmpty());
    QVERIFY(w->AdvEdit2->text().isEmpty());
    QVERIFY(w->Label4->text().isEmpty());
    QVERIFY(w->customerId().isEmpty());
    QVERIFY(!w->Panel1->isVisible()); // clearing the name searches nothing

    // A customer without cards.
    w->SpeedButton1->click();
    QCOMPARE(w->DBGridEh3->rowCount(), 2);
    w->DBGridEh3->setCurrentRow(1);
    w->Button3->click();
    QCOMPARE(w->customerId(), QStringLiteral("00003"));
    w->Button1->click();
    QCOMPARE(s.messages.last(), QStringLiteral("该客户没有记次信息！"));

    // The records page: today's use, by phone, and not yesterday.
    QCOMPARE(w->DateTimePicker1->date(), QDate::currentDate());
    w->BitBtn1->click();
    QCOMPARE(w->DBGridEh2->rowCount(), 2); // the use of 1 and the card used 0 times
    // A set, because the order in which the two uses are listed is not part of what is tested.
    QSet<int> used;
    for (int r = 0; r < 2; ++r) {
        QCOMPARE(w->DBGridEh2->value(r, QStringLiteral("C_Name")).toString(), QStringLiteral("甲"));
        used << w->DBGridEh2->value(r, QStringLiteral("xfcs")).toInt();
    }
    QCOMPARE(used, (QSet<int>{0, 1}));
    // The records filter also matches the phone number; 0571 belongs to 甲, so both rows stay.
    w->AdvEdit3->setText(QStringLiteral("0571"));
    w->BitBtn1->click();
    QCOMPARE(w->DBGridEh2->rowCount(), 2);
    // 浙B is the plate prefix of 丙, who has booked nothing, so the list must be empty.
    w->AdvEdit3->setText(QStringLiteral("浙B"));
    w->BitBtn1->click();
    QCOMPARE(w->DBGridEh2->rowCount(), 0);
    w->AdvEdit3->clear();
    // quickPeriod sets the dates and searches by itself, so no click on the search button follows.
    w->quickPeriod(QStringLiteral("昨天"));
    QCOMPARE(w->DBGridEh2->rowCount(), 0);
    w->quickPeriod(QStringLiteral("所有"));
    // 所有 is a range starting on this fixed day, not a search without dates.
    QCOMPARE(w->DateTimePicker1->date(), QDate(2000, 1, 1));
    QCOMPARE(w->DBGridEh2->rowCount(), 2);
}

QTEST_MAIN(TstCountCardForms)
#include "tst_count_card_forms.moc"
