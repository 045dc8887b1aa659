// The stocktake window and its dialogs on a real account set: a sheet from stock counted in the
// grid and posted, the refusals without a sheet, the empty sheet's question, reopening with the
// handler, void and close questions, parts from the picker, counts imported from workbooks, a
// sheet posted elsewhere refused in the window, and the footer against what is posted.
#include "core/DataModule.h"
#include "core/LoginState.h"
#include "docservices/GoodsPickers.h"
#include "inventory/InventoryRegistration.h"
#include "inventory/StocktakeForms.h"
#include "inventory/StocktakeImport.h"
#include "inventory/StocktakeImportForm.h"
#include "platform/Db.h"
#include "platform/grid/DataGrid.h"
#include "platform/reportkit/DateRangeBar.h"
#include "platform/widgets/FixedEdit.h"
#include "support/Books.h"
#include "support/FormTests.h"
#include "support/PostingHarness.h"
#include "support/TestSupport.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

namespace st = inventory::stocktake;
using money::Fixed4;
using testing::count;
using testing::row;
using testing::stockOf;

namespace {

const QString kStore = QStringLiteral("总库");

void session()
{
    testing::asAdmin();
    loginState().UserId = QStringLiteral("01");
    loginState().UserWarehouses = {kStore, QStringLiteral("分库")};
}

// P1 20@8, P2 0@5 and P3 2.5@4 in 总库, P4 3@2 in 分库; parts filed under a vehicle-model node.
void seed(const QSqlDatabase& db)
{
    db::exec(db, QStringLiteral("insert or ignore into WareBasic(id,W_Name) values('W1','总库'),('W2','分库')"));
    db::exec(db, QStringLiteral("insert into PartBasic(P_ID,P_Name,P_Unit,P_Type,P_Specifications) select 'P1','刹车片','套','A1',"
                                "min(Child_Num) from Part_Class union all select 'P2','机油滤清器','个','B2',min(Child_Num) from "
                                "Part_Class union all select 'P3','火花塞','个','C3',min(Child_Num) from Part_Class union all "
                                "select 'P4','雨刮','副','D4',min(Child_Num) from Part_Class"));
    db::exec(db, QStringLiteral("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) values('E1','张伟',0),"
                                "('E2','李娜',0)"));
    for (const auto& [part, wh, qty, cost] : {std::tuple{"P1", "总库", "20", "8"}, std::tuple{"P2", "总库", "0", "5"},
                                              std::tuple{"P3", "总库", "2.5", "4"}, std::tuple{"P4", "分库", "3", "2"}}) {
        db::exec(db, QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values(:v0,:v1,:v2,:v3)"),
                 {QString::fromUtf8(wh), QString::fromLatin1(part), QString::fromLatin1(qty).toDouble(),
                  QString::fromLatin1(cost).toDouble()});
        db::exec(db, QStringLiteral("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,KC_sl,W_Name,Date_Time) "
                                    "values('QC1',1,'期初建账',:v0,:v1,:v2,:v1,:v2,:v3,'2026-01-01 08:00:00')"),
                 {QString::fromLatin1(part), QString::fromLatin1(cost).toDouble(), QString::fromLatin1(qty).toDouble(),
                  QString::fromUtf8(wh)});
    }
}

// The sheet's lines as "part=count" in the grid's order.
QString shownCounts(const TF_KcPd& f)
{
    QStringList out;
    for (int r = 0; r < f.DBGridEh1->rowCount(); ++r)
        out << f.DBGridEh1->value(r, QStringLiteral("P_ID")).toString() + u'='
                   + Fixed4::fromVariant(f.DBGridEh1->value(r, QStringLiteral("PD_SL"))).toString(2);
    return out.join(u';');
}

// Types text over the "盘点数量" cell of row r, as the grid's editor hands it over.
void typeCount(TF_KcPd& f, int r, const QString& text)
{
    QAbstractItemModel* m = f.DBGridEh1->view()->model();
    const auto titled = [m](const QString& title) {
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString() == title)
                return c;
        return -1;
    };
    const QModelIndex at = m->index(r, titled(QStringLiteral("盘点数量")));
    QVERIFY(m->flags(at) & Qt::ItemIsEditable);
    QVERIFY(!(m->flags(m->index(r, titled(QStringLiteral("库存数量")))) & Qt::ItemIsEditable));
    QVERIFY(m->setData(at, text));
}

// A sheet from stock of 总库 with positive stock, through the dialog.
void startFromPositiveStock(TF_KcPd& f)
{
    testing::onNextModal([](QWidget* w) {
        auto* d = qobject_cast<TF_PdNew*>(w);
        QVERIFY(d);
        QVERIFY(!d->AdvComboBox3->isEnabled());
        d->CheckBox1->setChecked(true);
        QVERIFY(d->AdvComboBox3->isEnabled());
        QCOMPARE(d->AdvEdit2->text(), QStringLiteral("0.00"));
        d->AdvEdit2->setText(QStringLiteral("0")); // the range text keeps it as typed
        d->AdvComboBox3->setCurrentText(QStringLiteral(">"));
        d->BitBtn1->click();
    });
    f.newFromStock();
}

} // namespace

class TestStocktakeForms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sheetFromStockCountedAndPosted();
    void refusalsWithoutSheet();
    void emptySheetAndReopen();
    void voidAndClose();
    void partsFromThePicker();
    void countTypedInTheCell_data();
    void countTypedInTheCell();
    void countTypedInThePicker_data();
    void countTypedInThePicker();
    void countEditChangesItsRowOnly();
    void importCounts_data();
    void importCounts();
    void importEmptyFirstCode();
    void postedSheetRefusedInTheWindow();
    void footerEqualsPosting();
    void openedFromThePanel();
};

void TestStocktakeForms::sheetFromStockCountedAndPosted()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    TF_KcPd f;
    QCOMPARE(f.objectName(), QStringLiteral("F_KcPd"));
    QCOMPARE(f.PageControl1->tabText(1), QStringLiteral("历史盘点单"));
    QVERIFY(f.DBGridEh2->filterRowVisible());
    startFromPositiveStock(f);
    QCOMPARE(f.Label2->text(), kStore);
    QVERIFY(f.Label6->text().startsWith(QStringLiteral("PD")));
    QCOMPARE(f.AdvEdit1->text(), QStringLiteral("适用车型：") + row(s.db(), QStringLiteral("select NoteName from Part_Class order by rowid limit 1"))
                                     + QStringLiteral("库存数量>0"));
    // Only the parts with stock above zero, each counted at its book figure.
    QCOMPARE(shownCounts(f), QStringLiteral("P1=20.00;P3=2.50"));
    QCOMPARE(f.DBGridEh1->footerText(QStringLiteral("yk_sl")), QStringLiteral("0.000"));

    // The count typed over in the grid is stored once the editor has closed.
    typeCount(f, 0, QStringLiteral("17"));
    QTRY_COMPARE(shownCounts(f), QStringLiteral("P1=17.00;P3=2.50"));
    QCOMPARE(f.DBGridEh1->currentRow(), 0);
    QCOMPARE(f.DBGridEh1->footerText(QStringLiteral("yk_je")), QStringLiteral("-24.00"));
    typeCount(f, 1, QStringLiteral("abc"));
    QTRY_COMPARE(s.messages.last(), QStringLiteral("盘点数量不是数字：abc"));
    typeCount(f, 1, QStringLiteral("-1"));
    QTRY_COMPARE(s.messages.last(), QStringLiteral("数量不能小于0！"));
    QCOMPARE(shownCounts(f), QStringLiteral("P1=17.00;P3=2.50"));
    typeCount(f, 1, QStringLiteral("3.5"));
    QTRY_COMPARE(shownCounts(f), QStringLiteral("P1=17.00;P3=3.50"));

    // Posting: the handler first, then the question (No stops), then the stock becomes the count.
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.post();
    QCOMPARE(s.messages.last(), QStringLiteral("请选择经办人！"));
    QCOMPARE(QApplication::focusWidget(), f.AdvComboBox1);
    f.AdvComboBox1->setCurrentText(QStringLiteral("张伟"));
    f.AdvEdit2->setText(QStringLiteral("年终盘点"));
    s.messages.clear();
    f.post();
    QCOMPARE(s.messages.shown().size(), 1);
    QVERIFY(s.messages.last().startsWith(QStringLiteral("是否确认要修正库存?")));
    QCOMPARE(s.messages.shown().last().defaultButton, QMessageBox::No);
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from StockChange where Zt in (9,10)")), 0);
    const QString number = f.sheet().number;
    s.messages.answerNext(QMessageBox::Yes);
    QSignalSpy posted(DM(), &TDM::documentPosted); // the registers follow each document posted
    f.post();
    QCOMPARE(s.messages.last(), QStringLiteral("修正库存完成！"));
    QCOMPARE(posted.size(), 2);
    for (const auto& [signal, zt] : {std::pair{0, 9}, std::pair{1, 10}}) {
        QCOMPARE(posted.at(signal).at(0).toString(), zt == 9 ? QStringLiteral("BS") : QStringLiteral("BY"));
        QCOMPARE(posted.at(signal).at(1).toString(),
                 row(s.db(), QStringLiteral("select id from StockChange where Zt=%1 limit 1").arg(zt)));
    }
    QCOMPARE(stockOf(s.db(), QStringLiteral("P1")), QStringLiteral("17.0000@8.0000"));
    QCOMPARE(stockOf(s.db(), QStringLiteral("P3")), QStringLiteral("3.5000@4.0000"));
    QCOMPARE(row(s.db(), QStringLiteral("select group_concat(P_ID||':'||Zt||':'||Sl||':'||Personnel_Name||':'||bz,';') from "
                                        "(select * from StockChange where Zt in (9,10) order by P_ID)")),
             QStringLiteral("P1:9:-3.0:张伟:年终盘点;P3:10:1.0:张伟:年终盘点"));
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from StockPD where pd_id=:v0 and PDZT=1 and U_Name='admin'"), {number}), 2);
    QVERIFY(testing::checkInvariants(s.db()).isEmpty());
    // The window is left without a sheet; the history lists the posted lines when asked.
    QCOMPARE(f.Label6->text(), QString());
    QCOMPARE(f.lineCount(), 0);
    QCOMPARE(f.AdvEdit2->text(), QString());
    f.PageControl1->setCurrentIndex(1);
    QCOMPARE(f.DBGridEh2->rowCount(), 0); // not queried until asked
    f.BitBtn1->click();
    QCOMPARE(f.DBGridEh2->rowCount(), 2);
    QCOMPARE(f.DBGridEh2->value(0, QStringLiteral("pd_id")).toString(), number);
    QCOMPARE(f.DBGridEh2->value(0, QStringLiteral("U_Name")).toString(), QStringLiteral("admin"));
    f.AdvComboBox2->setCurrentText(QStringLiteral("分库"));
    emit f.AdvComboBox2->activated(f.AdvComboBox2->currentIndex()); // as the operator's choice
    QCOMPARE(f.DBGridEh2->rowCount(), 0);
}

void TestStocktakeForms::refusalsWithoutSheet()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    TF_KcPd f;
    // The grid menu's "新建" drops the toolbar's two items, as the toolbar's button does.
    QAction* newItem = nullptr;
    for (QAction* a : f.DBGridEh1->popupMenu()->actions())
        if (a->text() == QStringLiteral("新建"))
            newItem = a;
    QVERIFY(newItem && newItem->menu());
    QCOMPARE(newItem->menu(), f.SpeedButton1->menu());
    QStringList items;
    for (const QAction* a : newItem->menu()->actions())
        items << a->text();
    QCOMPARE(items, (QStringList{QStringLiteral("空盘点单"), QStringLiteral("带商品盘点单")}));
    f.AdvComboBox1->setCurrentText(QStringLiteral("张伟"));
    f.addParts();
    f.save();
    f.post();
    QCOMPARE(s.messages.texts(), QStringList(3, st::kNoWarehouse));
    // A sheet without lines: saving and posting want lines.
    f.setSheet(st::startEmpty(DM()->ledgerContext(), kStore));
    s.messages.clear();
    f.save();
    f.post();
    QCOMPARE(s.messages.texts(), QStringList(2, st::kNoLines));
    // The post right refused: the refusal dialog and nothing else.
    loginState().UserRights[rights::U_Kc - 1][4] = u'0';
    int refusals = 0;
    testing::onNextModal([&](QWidget* w) {
        refusals += qobject_cast<TF_Popedom*>(w) != nullptr;
        static_cast<QDialog*>(w)->reject();
    });
    s.messages.clear();
    f.post();
    QCOMPARE(refusals, 1);
    QCOMPARE(s.messages.texts(), QStringList());
}

void TestStocktakeForms::emptySheetAndReopen()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    TF_KcPd f;
    // The empty-sheet dialog: nothing chosen is refused; the warehouse chosen starts the sheet.
    testing::onNextModal([&](QWidget* w) {
        auto* d = qobject_cast<TF_kcpd_kpdd*>(w);
        QVERIFY(d);
        QCOMPARE(d->ListBox1->count(), 2);
        d->ListBox1->clearSelection();
        d->Button1->click();
        QCOMPARE(s.messages.last(), QStringLiteral("请先选择盘点仓库！"));
        QVERIFY(d->isVisible());
        d->ListBox1->setCurrentRow(1);
        QTest::keyClick(d->ListBox1, Qt::Key_Return);
    });
    f.newEmpty();
    QCOMPARE(f.Label2->text(), QStringLiteral("分库"));
    QCOMPARE(f.AdvEdit1->text(), QStringLiteral("所有类型"));
    QCOMPARE(f.lineCount(), 0);
    const st::Sheet first = f.sheet();
    QCOMPARE(st::addLines(DM()->ledgerContext(), first, {st::Counted{QStringLiteral("P4"), Fixed4::fromInt(3), Fixed4::fromInt(2), Fixed4::fromInt(1)}}),
             QString());
    f.reloadLines();

    // A sheet with lines: a new empty one asks first; No keeps the sheet.
    s.messages.clear();
    f.newEmpty();
    QCOMPARE(s.messages.texts(), QStringList{QStringLiteral("有商品正在盘点是否要生成新的盘点单吗？")});
    QCOMPARE(f.sheet().number, first.number);

    // Saved with a handler, range and remark, then reopened: the handler is selected, the range
    // and remark fields stay as they stand.
    f.AdvComboBox1->setCurrentText(QStringLiteral("李娜"));
    f.AdvEdit1->setText(QStringLiteral("全部"));
    f.AdvEdit2->setText(QStringLiteral("月末"));
    f.save();
    QCOMPARE(f.Label6->text(), QString());
    QCOMPARE(row(s.db(), QStringLiteral("select Personnel_Name||'|'||PD_FW||'|'||PD_BZ||'|'||U_Name||'|'||PDZT from StockPD")),
             QStringLiteral("李娜|全部|月末|admin|0"));
    f.AdvComboBox1->setCurrentIndex(0);
    f.AdvEdit2->setText(QStringLiteral("手写"));
    testing::onNextModal([&](QWidget* w) {
        auto* d = qobject_cast<TF_OpenPD*>(w);
        QVERIFY(d);
        QVERIFY(d->DBGridEh1->filterRowVisible());
        QCOMPARE(d->DBGridEh1->rowCount(), 1);
        QVERIFY(!d->dates->isEnabled());
        d->AdvComboBox1->setCurrentText(kStore);
        QCOMPARE(d->DBGridEh1->rowCount(), 0);
        d->AdvComboBox1->setCurrentIndex(0);
        QCOMPARE(d->DBGridEh1->value(0, QStringLiteral("Personnel_Name")).toString(), QStringLiteral("李娜"));
        d->SpeedButton1->click();
    });
    f.openSheet();
    QCOMPARE(f.sheet().number, first.number);
    QCOMPARE(f.Label2->text(), QStringLiteral("分库"));
    QCOMPARE(f.AdvComboBox1->currentText(), QStringLiteral("李娜"));
    QCOMPARE(f.AdvEdit2->text(), QStringLiteral("手写"));
    QCOMPARE(shownCounts(f), QStringLiteral("P4=1.00"));

    // Deleting from the open dialog asks first (No by default).
    f.setSheet({});
    testing::onNextModal([&](QWidget* w) {
        auto* d = qobject_cast<TF_OpenPD*>(w);
        QVERIFY(d);
        d->SpeedButton2->click();
        QCOMPARE(d->DBGridEh1->rowCount(), 1);
        s.messages.answerNext(QMessageBox::Yes);
        d->SpeedButton2->click();
        QCOMPARE(d->DBGridEh1->rowCount(), 0);
        d->reject();
    });
    f.openSheet();
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from StockPD")), 0);
}

void TestStocktakeForms::voidAndClose()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    TF_KcPd f;
    startFromPositiveStock(f);
    QCOMPARE(f.lineCount(), 2);

    // Closing with lines: Cancel keeps the window; Yes without a handler is refused and keeps it;
    // Yes with one writes the handler, not the operator.
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    s.messages.answerNext(QMessageBox::Cancel);
    QVERIFY(!f.close());
    s.messages.answerNext(QMessageBox::Yes);
    QVERIFY(!f.close());
    QCOMPARE(s.messages.last(), QStringLiteral("请选择经办人！"));
    f.AdvComboBox1->setCurrentText(QStringLiteral("张伟"));
    s.messages.answerNext(QMessageBox::Yes);
    QVERIFY(f.close());
    QCOMPARE(row(s.db(), QStringLiteral("select distinct Personnel_Name||'|'||coalesce(U_Name,'-') from StockPD")),
             QStringLiteral("张伟|-"));

    TF_KcPd g;
    startFromPositiveStock(g);
    // "作废" asks first (No by default): No keeps the sheet, Yes deletes its lines.
    s.messages.clear();
    s.messages.answerNext(QMessageBox::No);
    g.voidSheet();
    QCOMPARE(s.messages.texts(), QStringList{QStringLiteral("是否要作废该盘点单?")});
    QCOMPARE(s.messages.shown().last().caption, msg::kQuestionCaption);
    QCOMPARE(s.messages.shown().last().defaultButton, QMessageBox::No);
    QCOMPARE(g.lineCount(), 2);
    s.messages.answerNext(QMessageBox::Yes);
    g.voidSheet();
    QCOMPARE(g.lineCount(), 0);
    QCOMPARE(g.Label6->text(), QString());
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from StockPD")), 2); // the first sheet's
}

void TestStocktakeForms::partsFromThePicker()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    TF_KcPd f;
    f.setSheet(st::startEmpty(DM()->ledgerContext(), kStore));
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QString seen;
    testing::onNextModal([&](QWidget* w) {
        auto* p = qobject_cast<TF_SelectSP1*>(w);
        QVERIFY(p);
        seen = p->windowTitle() + u'|' + p->Label3->text() + u'|' + p->Label2->text();
        grid::DataGrid* list = p->activeList();
        QTRY_VERIFY(list->rowCount() >= 3);
        for (int r = 0; r < list->rowCount(); ++r) {
            if (list->value(r, QStringLiteral("P_ID")).toString() != QStringLiteral("P3"))
                continue;
            list->setCurrentRow(r);
            // The count starts at the exact stock; the same part picked twice gives two lines.
            p->pick();
            seen += u'|' + p->AdvEdit3->text();
            p->confirmPanel();
            p->pick();
            p->AdvEdit3->setValue(Fixed4::fromInt(1));
            p->confirmPanel();
        }
        p->save();
    });
    QTest::keyClick(&f, Qt::Key_F5);
    QCOMPARE(seen, QStringLiteral("选择配件 当前仓库(总库)|盘点数量：|成本价：|2.500"));
    QCOMPARE(shownCounts(f), QStringLiteral("P3=2.50;P3=1.00"));
    QCOMPARE(row(s.db(), QStringLiteral("select group_concat(Part_SL||'@'||Part_CB,';') from StockPD")),
             QStringLiteral("2.5@4.0;2.5@4.0"));
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from T_Table")), 0);
    // Both lines count as one: 3.5 against 2.5.
    f.AdvComboBox1->setCurrentText(QStringLiteral("张伟"));
    s.messages.answerNext(QMessageBox::Yes);
    f.post();
    QCOMPARE(stockOf(s.db(), QStringLiteral("P3")), QStringLiteral("3.5000@4.0000"));
    s.messages.clear();
}

void TestStocktakeForms::countTypedInThePicker_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("pasted");
    QTest::addColumn<QString>("counted"); // the line added, "" for none
    QTest::addColumn<bool>("clicked");    // "确定" clicked with the mouse, not Enter
    for (const char* tiny : {"0.00001", "-0.00001", "0.0004"})
        QTest::addRow("%s rounds to 0", tiny) << QString::fromLatin1(tiny) << false << QString() << false;
    QTest::newRow("1E-300 pasted") << QStringLiteral("1E-300") << true << QString() << false;
    QTest::newRow("rounds to 0.001") << QStringLiteral("0.0005") << false << QStringLiteral("P3=0.0010") << false;
    // The click's press takes the focus from the box, which refuses and takes it back: the click
    // goes no further.
    QTest::newRow("0.00001 clicked") << QStringLiteral("0.00001") << false << QString() << true;
    QTest::newRow("1E-300 pasted, clicked") << QStringLiteral("1E-300") << true << QString() << true;
    QTest::newRow("0.0005 clicked") << QStringLiteral("0.0005") << false << QStringLiteral("P3=0.0010") << true;
}

// The count typed into the picker's "盘点数量：" box (three places) and Enter or a click on "确定": a
// figure that rounds to 0 there is refused in the box, which keeps the focus; no line is added.
void TestStocktakeForms::countTypedInThePicker()
{
    QFETCH(QString, typed);
    QFETCH(bool, pasted);
    QFETCH(QString, counted);
    QFETCH(bool, clicked);
    testing::OpenSet s;
    session();
    seed(s.db());
    TF_KcPd f;
    f.setSheet(st::startEmpty(DM()->ledgerContext(), kStore));
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    s.messages.clear();
    QString focused;
    testing::onNextModal([&](QWidget* w) {
        auto* p = qobject_cast<TF_SelectSP1*>(w);
        QVERIFY(p);
        grid::DataGrid* list = p->activeList();
        QTRY_VERIFY(list->rowCount() >= 3);
        for (int r = 0; r < list->rowCount(); ++r)
            if (list->value(r, QStringLiteral("P_ID")).toString() == QStringLiteral("P3"))
                list->setCurrentRow(r);
        p->pick();
        QCOMPARE(QApplication::focusWidget(), p->AdvEdit3);
        p->AdvEdit3->selectAll();
        if (pasted)
            p->AdvEdit3->insert(typed);
        else
            QTest::keyClicks(p->AdvEdit3, typed);
        QCOMPARE(p->AdvEdit3->text(), typed);
        if (clicked)
            QTest::mouseClick(p->SpeedButton8, Qt::LeftButton);
        else
            QTest::keyClick(p->AdvEdit3, Qt::Key_Return);
        focused = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
        // A count taken closes the panel and is saved; one refused is left.
        if (p->Panel3->isHidden()) {
            p->save();
            return;
        }
        p->AdvEdit3->clear();
        p->reject();
    });
    QTest::keyClick(&f, Qt::Key_F5);
    const QString lines = row(s.db(), QStringLiteral("select group_concat(P_ID||'='||printf('%.4f',PD_SL),';') from StockPD"));
    if (counted.isEmpty()) {
        QCOMPARE(s.messages.texts(), QStringList{QStringLiteral("盘点数量太小，会舍入为0：") + typed});
        QCOMPARE(focused, QStringLiteral("AdvEdit3"));
        QCOMPARE(lines, QString());
    } else {
        QVERIFY(s.messages.texts().isEmpty());
        QCOMPARE(lines, counted);
    }
}

void TestStocktakeForms::countTypedInTheCell_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // PD_SL of P3 afterwards
    QTest::addColumn<QString>("message");
    QTest::newRow("three decimals kept") << QStringLiteral("2.125") << QStringLiteral("2.1250") << QString();
    QTest::newRow("four decimals kept") << QStringLiteral("0.0625") << QStringLiteral("0.0625") << QString();
    QTest::newRow("thousands") << QStringLiteral("1,500") << QStringLiteral("1500.0000") << QString();
    QTest::newRow("decimal comma") << QStringLiteral("1,5") << QStringLiteral("2.5000")
                                   << QStringLiteral("盘点数量不是数字：1,5");
    QTest::newRow("junk") << QStringLiteral("2x") << QStringLiteral("2.5000") << QStringLiteral("盘点数量不是数字：2x");
    QTest::newRow("negative") << QStringLiteral("-1") << QStringLiteral("2.5000") << QStringLiteral("数量不能小于0！");
    // A count that is not 0 never becomes 0 (the posting would write the stock off): refused when
    // it rounds to 0 at the column's three places; a figure that rounds to one is taken.
    for (const char* tiny : {"0.00001", "-0.00001", "1E-300", "0.0004"})
        QTest::addRow("%s rounds to 0", tiny) << QString::fromLatin1(tiny) << QStringLiteral("2.5000")
                                              << QStringLiteral("盘点数量太小，会舍入为0：") + QString::fromLatin1(tiny);
    QTest::newRow("rounds to 0.001") << QStringLiteral("0.0005") << QStringLiteral("0.0005") << QString();
}

// The count typed with the keyboard into the grid's own editor: the text reaches the number
// reader as typed; a refusal says why and leaves the count as it was.
void TestStocktakeForms::countTypedInTheCell()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    testing::OpenSet s;
    session();
    seed(s.db());
    TF_KcPd f;
    startFromPositiveStock(f);
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QTableView* v = f.DBGridEh1->view();
    int column = -1;
    for (int c = 0; c < v->model()->columnCount(); ++c)
        if (v->model()->headerData(c, Qt::Horizontal).toString() == QStringLiteral("盘点数量"))
            column = c;
    QCOMPARE(f.DBGridEh1->value(1, QStringLiteral("P_ID")).toString(), QStringLiteral("P3"));
    v->setFocus();
    v->setCurrentIndex(v->model()->index(1, column));
    s.messages.clear();
    // The first key opens the editor over the shown text, replacing it.
    QTest::keyClicks(v, typed.left(1));
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    QVERIFY(!v->viewport()->findChild<QAbstractSpinBox*>());
    QTest::keyClicks(editor, typed.mid(1));
    QCOMPARE(editor->text(), typed);
    QTest::keyClick(editor, Qt::Key_Return);
    const auto countOf = [&s](const char* part) {
        return row(s.db(), QStringLiteral("select printf('%.4f',PD_SL) from StockPD where P_ID=:v0"), {QString::fromLatin1(part)});
    };
    if (message.isEmpty()) {
        QTRY_COMPARE(countOf("P3"), stored);
        QVERIFY(s.messages.shown().isEmpty());
    } else {
        QTRY_COMPARE(s.messages.last(), message);
        QCOMPARE(countOf("P3"), stored);
    }
    QCOMPARE(countOf("P1"), QStringLiteral("20.0000"));
    QCOMPARE(f.DBGridEh1->value(1, QStringLiteral("P_ID")).toString(), QStringLiteral("P3"));
    // Back on the same line's count: Up and a number count the line above.
    QCOMPARE(f.DBGridEh1->currentRow(), 1);
    QCOMPARE(v->currentIndex().column(), column);
    QTest::keyClick(v, Qt::Key_Up);
    QTest::keyClicks(v, QStringLiteral("7"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(countOf("P1"), QStringLiteral("7.0000"));
}

// A count typed over changes the line's row and the footers; the sheet is not refilled (its rows
// stay, a sort and a filter with them). A refused count shows the stored one again.
void TestStocktakeForms::countEditChangesItsRowOnly()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    TF_KcPd f;
    startFromPositiveStock(f);
    QAbstractItemModel* lines = f.DBGridEh1->sourceModel();
    int resets = 0;
    connect(lines, &QAbstractItemModel::modelReset, this, [&resets] { ++resets; });
    connect(lines, &QAbstractItemModel::rowsRemoved, this, [&resets] { ++resets; });
    f.DBGridEh1->setFilterText(QStringLiteral("P_ID"), QStringLiteral("P3"));
    QCOMPARE(f.DBGridEh1->rowCount(), 1);

    typeCount(f, 0, QStringLiteral("3.5"));
    QTRY_COMPARE(Fixed4::fromVariant(f.DBGridEh1->value(0, QStringLiteral("yk_sl"))).toString(3), QStringLiteral("1.000"));
    QCOMPARE(row(s.db(), QStringLiteral("select PD_SL from StockPD where P_ID='P3'")), QStringLiteral("3.5000"));
    QCOMPARE(Fixed4::fromVariant(f.DBGridEh1->value(0, QStringLiteral("PD_SL"))).toString(3), QStringLiteral("3.500"));
    QCOMPARE(Fixed4::fromVariant(f.DBGridEh1->value(0, QStringLiteral("yk_je"))).toString(2), QStringLiteral("4.00"));
    QCOMPARE(f.DBGridEh1->footerText(QStringLiteral("PD_SL")), QStringLiteral("3.500"));
    QCOMPARE(f.DBGridEh1->footerText(QStringLiteral("yk_je")), QStringLiteral("4.00"));

    typeCount(f, 0, QStringLiteral("abc"));
    QTRY_COMPARE(s.messages.last(), QStringLiteral("盘点数量不是数字：abc"));
    QTRY_COMPARE(f.DBGridEh1->value(0, QStringLiteral("PD_SL")).typeId(), QMetaType::Double);
    QCOMPARE(Fixed4::fromVariant(f.DBGridEh1->value(0, QStringLiteral("PD_SL"))).toString(3), QStringLiteral("3.500"));

    f.DBGridEh1->clearFilters();
    QCOMPARE(shownCounts(f), QStringLiteral("P1=20.00;P3=3.50"));
    QCOMPARE(f.DBGridEh1->footerText(QStringLiteral("yk_sl")), QStringLiteral("1.000"));
    QCOMPARE(resets, 0);
}

void TestStocktakeForms::importCounts_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("xlsx") << QFINDTESTDATA("data/counts.xlsx");
    QTest::newRow("xls") << QFINDTESTDATA("data/counts.xls");
}

// Rows: P1 3, " P2 " 2.5, P3 "三个", P9 (no stock), P4 empty (no stock in 总库), P1 −1, then an
// empty code: the rows after it are not read.
void TestStocktakeForms::importCounts()
{
    QFETCH(QString, file);
    testing::OpenSet s;
    session();
    seed(s.db());
    // Without a sheet the import starts one in the chosen warehouse.
    TF_KcPd_in d({}, nullptr);
    QCOMPARE(d.windowTitle(), QStringLiteral("导入配件"));
    QVERIFY(d.AdvComboBox1->isEnabled());
    QVERIFY2(d.openFile(file), qPrintable(s.messages.texts().join(u'|')));
    QCOMPARE(d.AdvStringGrid2->choice(st::CCode), 2);
    QCOMPARE(d.AdvStringGrid2->choice(st::CCount), 3);
    // The checks run warehouse, code field, count field.
    d.AdvStringGrid2->choose(st::CCode, 0);
    d.AdvStringGrid2->choose(st::CCount, 0);
    d.startImport();
    QCOMPARE(s.messages.last(), QStringLiteral("请选择盘点仓库！"));
    d.AdvComboBox1->setCurrentText(kStore);
    d.startImport();
    QCOMPARE(s.messages.last(), QStringLiteral("请选配件编码对应字段！"));
    d.AdvStringGrid2->choose(st::CCode, 2);
    d.startImport();
    QCOMPARE(s.messages.last(), QStringLiteral("请选择盘点数量对应字段！"));
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from StockPD")), 0);
    d.AdvStringGrid2->choose(st::CCount, 3);
    d.startImport();
    const QString log = d.Memo1->toPlainText();
    QVERIFY2(log.contains(QStringLiteral("导入配件：P1成功")), qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral("导入配件：P3失败，失败原因：盘点数量不是数字：三个")), qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral("导入配件：P9失败，失败原因：仓库“总库”中没有该配件的库存")), qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral("导入配件：P1失败，失败原因：数量不能小于0！")), qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral("导入配件完成；导入成功2个，导入失败4个")), qPrintable(log));
    QCOMPARE(d.sheet().warehouse, kStore);
    QCOMPARE(row(s.db(), QStringLiteral("select group_concat(P_ID||'='||PD_SL||'/'||Part_SL||'@'||Part_CB||'/'||pd_id,';') from "
                                        "(select * from StockPD order by id)")),
             QStringLiteral("P1=3.0/20.0@8.0/%1;P2=2.5/0.0@5.0/%1").arg(d.sheet().number));

    // With a sheet current the warehouse is the sheet's and the lines go to it: the parts it holds
    // take the file's counts again, without further lines.
    QCOMPARE(st::setCount(s.db(), count(s.db(), QStringLiteral("select min(id) from StockPD")), Fixed4::fromInt(9)), QString());
    TF_KcPd_in again(d.sheet(), nullptr);
    QVERIFY(!again.AdvComboBox1->isEnabled());
    QCOMPARE(again.AdvComboBox1->currentText(), kStore);
    QVERIFY(again.openFile(file));
    again.startImport();
    QCOMPARE(again.sheet().number, d.sheet().number);
    QCOMPARE(row(s.db(), QStringLiteral("select group_concat(P_ID||'='||PD_SL,';') from (select * from StockPD order by id)")),
             QStringLiteral("P1=3.0;P2=2.5"));
}

void TestStocktakeForms::importEmptyFirstCode()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    TF_KcPd f;
    f.setSheet(st::startEmpty(DM()->ledgerContext(), kStore));
    bool ran = false;
    testing::onNextModal([&ran](QWidget* w) {
        auto* d = qobject_cast<TF_KcPd_in*>(w);
        QVERIFY(d);
        ran = true;
        QVERIFY(d->openFile(QFINDTESTDATA("data/counts_empty_first.xlsx")));
        d->startImport();
        QVERIFY(d->Memo1->toPlainText().contains(QStringLiteral("导入配件完成；导入成功0个，导入失败0个")));
        d->reject();
    });
    f.importCounts();
    QVERIFY(ran);
    QCOMPARE(f.lineCount(), 0);
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from StockPD")), 0);
}

// A sheet posted from another window while this one still shows it: this window adds, imports,
// counts, saves and posts nothing more, each refusal saying the sheet is posted; the open dialog
// no longer offers it, and refuses a posted sheet left with a stray open line.
void TestStocktakeForms::postedSheetRefusedInTheWindow()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    TF_KcPd f;
    startFromPositiveStock(f);
    const st::Sheet sheet = f.sheet();
    TF_KcPd other;
    testing::onNextModal([](QWidget* w) {
        auto* d = qobject_cast<TF_OpenPD*>(w);
        QVERIFY(d);
        QCOMPARE(d->DBGridEh1->rowCount(), 1);
        d->SpeedButton1->click();
    });
    other.openSheet();
    QCOMPARE(other.sheet().number, sheet.number);
    other.AdvComboBox1->setCurrentText(QStringLiteral("张伟"));
    s.messages.answerNext(QMessageBox::Yes);
    other.post();
    QCOMPARE(s.messages.last(), QStringLiteral("修正库存完成！"));
    const QStringList before = testing::dumpTables(s.db());

    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    f.AdvComboBox1->setCurrentText(QStringLiteral("张伟"));
    s.messages.clear();
    f.post();
    QCOMPARE(s.messages.texts(), QStringList{st::kPostedAgain});
    bool importRan = false;
    testing::onNextModal([&](QWidget* w) {
        auto* d = qobject_cast<TF_KcPd_in*>(w);
        QVERIFY(d);
        importRan = true;
        QVERIFY(d->openFile(QFINDTESTDATA("data/counts.xlsx")));
        d->startImport();
        QCOMPARE(s.messages.last(), st::kPostedAdd);
        QVERIFY(!d->Memo1->toPlainText().contains(QStringLiteral("导入配件：P1")));
        d->reject();
    });
    f.importCounts();
    QVERIFY(importRan);
    s.messages.clear();
    {
        int pickers = 0;
        testing::ModalWatch watch([&pickers](QWidget* w) {
            pickers += qobject_cast<TF_SelectSP1*>(w) != nullptr;
            static_cast<QDialog*>(w)->reject();
        });
        f.addParts();
        QCOMPARE(pickers, 0);
    }
    QCOMPARE(s.messages.texts(), QStringList{st::kPostedAdd});
    typeCount(f, 0, QStringLiteral("7"));
    QTRY_COMPARE(s.messages.last(), st::kPostedCount);
    QTRY_COMPARE(shownCounts(f), QStringLiteral("P1=20.00;P3=2.50"));
    f.save();
    QCOMPARE(s.messages.last(), st::kPostedSave);
    // "作废" of the sheet another window posted removes nothing, and says so.
    s.messages.answerNext(QMessageBox::Yes);
    f.voidSheet();
    QCOMPARE(s.messages.last(), st::kPostedVoid);
    QCOMPARE(f.sheet().number, sheet.number);
    QCOMPARE(testing::dumpTables(s.db()), before);

    // A posted sheet that took an open line before such adding was refused: listed for deleting,
    // not taken.
    db::exec(s.db(), QStringLiteral("insert into StockPD(W_Name,P_ID,Part_SL,Part_CB,PD_SL,PDZT,Date_Time,pd_id,Personnel_Name) "
                                    "values(:v0,'P2',0,5,1,0,:v1,:v2,'')"),
             {kStore, sheet.date.toString(QStringLiteral("yyyy-MM-dd")), sheet.number});
    f.setSheet({});
    testing::onNextModal([&](QWidget* w) {
        auto* d = qobject_cast<TF_OpenPD*>(w);
        QVERIFY(d);
        QCOMPARE(d->DBGridEh1->rowCount(), 1);
        d->SpeedButton1->click();
        QCOMPARE(s.messages.last(), st::kPostedOpen);
        QVERIFY(d->isVisible());
        s.messages.answerNext(QMessageBox::Yes);
        d->SpeedButton2->click();
        QCOMPARE(d->DBGridEh1->rowCount(), 0);
        d->reject();
    });
    f.openSheet();
    QCOMPARE(f.sheet().number, QString());
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from StockPD where pd_id=:v0 and PDZT=1"), {sheet.number}), 2);
    QCOMPARE(count(s.db(), QStringLiteral("select count(*) from StockPD")), 2);
}

// The footer's differences are what the posting books: P1 picked a second time, counts imported
// over the sheet (P1 set on its first line, P2 added), a count typed on P1's second line. The
// stock figures count each part once.
void TestStocktakeForms::footerEqualsPosting()
{
    testing::OpenSet s;
    session();
    seed(s.db());
    TF_KcPd f;
    startFromPositiveStock(f); // P1 20@8, P3 2.5@4, each counted at its book
    QCOMPARE(st::addLines(DM()->ledgerContext(), f.sheet(),
                          {st::Counted{QStringLiteral("P1"), Fixed4::fromInt(20), Fixed4::fromInt(8), Fixed4::fromInt(2)}}),
             QString());
    f.reloadLines();
    // The second line's 2 adds to the first's 20: +2 at 8. The stock figures count P1 once, as
    // the posting does: 20 + 2.5 on hand (160 + 10), not 42.5.
    QCOMPARE(f.DBGridEh1->footerText(QStringLiteral("yk_sl")), QStringLiteral("2.000"));
    QCOMPARE(f.DBGridEh1->footerText(QStringLiteral("yk_je")), QStringLiteral("16.00"));
    QCOMPARE(f.DBGridEh1->footerText(QStringLiteral("Part_SL")), QStringLiteral("22.500"));
    QCOMPARE(f.DBGridEh1->footerText(QStringLiteral("Part_zje")), QStringLiteral("170.00"));
    QCOMPARE(f.DBGridEh1->footerText(QStringLiteral("PD_SL")), QStringLiteral("24.500"));
    testing::onNextModal([](QWidget* w) {
        auto* d = qobject_cast<TF_KcPd_in*>(w);
        QVERIFY(d);
        QVERIFY(d->openFile(QFINDTESTDATA("data/counts.xlsx")));
        d->startImport();
        QVERIFY(d->Memo1->toPlainText().contains(QStringLiteral("导入配件完成；导入成功2个，导入失败4个")));
        d->reject();
    });
    f.importCounts();
    // P1 3 (its second line 0) against 20 at 8: -17, -136; P2 2.5 against 0 at 5: +12.5.
    QCOMPARE(shownCounts(f), QStringLiteral("P1=3.00;P3=2.50;P1=0.00;P2=2.50"));
    QCOMPARE(f.DBGridEh1->footerText(QStringLiteral("yk_sl")), QStringLiteral("-14.500"));
    QCOMPARE(f.DBGridEh1->footerText(QStringLiteral("yk_je")), QStringLiteral("-123.50"));
    // 1 more on P1's second line: -16 at 8 for P1.
    typeCount(f, 2, QStringLiteral("1"));
    QTRY_COMPARE(f.DBGridEh1->footerText(QStringLiteral("yk_sl")), QStringLiteral("-13.500"));
    QCOMPARE(f.DBGridEh1->footerText(QStringLiteral("yk_je")), QStringLiteral("-115.50"));
    // 盘点数量 less 库存数量 is 盈亏数量: 9 counted against 22.5 on hand.
    QCOMPARE(f.DBGridEh1->footerText(QStringLiteral("PD_SL")), QStringLiteral("9.000"));
    QCOMPARE(f.DBGridEh1->footerText(QStringLiteral("Part_SL")), QStringLiteral("22.500"));
    const QString footer = f.DBGridEh1->footerText(QStringLiteral("yk_sl")) + u'|' + f.DBGridEh1->footerText(QStringLiteral("yk_je"));
    f.AdvComboBox1->setCurrentText(QStringLiteral("张伟"));
    s.messages.answerNext(QMessageBox::Yes);
    f.post();
    QCOMPARE(s.messages.last(), QStringLiteral("修正库存完成！"));
    QCOMPARE(row(s.db(), QStringLiteral("select printf('%.3f|%.2f',sum(Sl),sum(Sl*Dj)) from StockChange where Zt in (9,10)")), footer);
    QCOMPARE(row(s.db(), QStringLiteral("select group_concat(P_ID||':'||Sl||'@'||Dj,';') from "
                                        "(select * from StockChange where Zt in (9,10) order by P_ID)")),
             QStringLiteral("P1:-16.0@8.0;P2:2.5@5.0"));
    QVERIFY(testing::checkInvariants(s.db()).isEmpty());
}

void TestStocktakeForms::openedFromThePanel()
{
    testing::OpenSet s;
    session();
    functions::Registry& r = functions::Registry::instance();
    if (!r.form(QStringLiteral("TF_KcPd")))
        inventory::registerInventory(r);
    testing::DockedForms docked;
    QVERIFY(docked.run(QStringLiteral("KC"), QStringLiteral("AdvShapeButton4")));
    QCOMPARE(docked.forms.size(), 1);
    QVERIFY(qobject_cast<TF_KcPd*>(docked.forms.first()));
}

QTEST_MAIN(TestStocktakeForms)
#include "tst_stocktake_forms.moc"
