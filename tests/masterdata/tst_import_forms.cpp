// The Excel import windows on a real account set, offscreen: the mapping grid filled from the
// workbook's titles and changed by the operator, the warehouse box that follows the quantity
// field, refusals, the log page, a file that cannot be read, a missing reader, and the
// opening-stock import opened from its list with the list's warehouse.
#include "core/DataModule.h"
#include "core/LoginState.h"
#include "masterdata/MasterDataRegistration.h"
#include "masterdata/PartBeginForms.h"
#include "masterdata/PartForms.h"
#include "masterdata/PartImport.h"
#include "masterdata/PartImportForms.h"
#include "platform/Db.h"
#include "support/FormTests.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

using namespace masterdata;

namespace {

// Seeds the state the tests count on: the user may use two warehouses, both exist in WareBasic,
// and part A002 is already in the catalogue. A002 is also a code in the test workbook, so its row
// is a duplicate for the parts import and a known part for the opening-stock import.
void prepare(const QSqlDatabase& db)
{
    testing::asAdmin();
    loginState().UserWarehouses = {QStringLiteral("一号库"), QStringLiteral("二号库")};
    db::exec(db, QStringLiteral("insert into WareBasic(W_Name,id) values('一号库','01'),('二号库','02')"));
    db::exec(db, QStringLiteral("insert into Part_Class(Father_Num,Child_Num,NoteName) values('00000001','00000002','奥迪A6')"));
    db::exec(db, QStringLiteral("insert into PartBasic(P_ID,P_Name,P_Specifications) values('A002','旧配件','00000001')"));
}

// The grid's row number is the field number, and column 1 holds a combo box. The cast is
// unchecked, so field must be a row of the grid.
QString choiceText(imports::MappingGrid* grid, int field)
{
    return static_cast<QComboBox*>(grid->cellWidget(field, 1))->currentText();
}

int count(const QSqlDatabase& db, const QString& sql) { return db::scalar(db, sql).toInt(); }

} // namespace

class TestImportForms : public QObject {
    Q_OBJECT
private slots:
    void partsImportMapsAndLogs();
    void unreadableFileAndMissingReader();
    void cancelWhileReading();
    void openingStockImport();
    void openedFromTheirWindows();
};

// Walks one dialog through its whole life: refused without a mapping, filled from the workbook,
// remapped by hand, refused without a warehouse, then run. The order matters, because each refusal
// is tested while just one thing is still missing.
void TestImportForms::partsImportMapsAndLogs()
{
    testing::OpenSet set;
    prepare(set.db());
    TF_M_Input_new d;
    QCOMPARE(d.windowTitle(), QStringLiteral("导入商品信息"));
    QCOMPARE(d.AdvStringGrid2->rowCount(), 19);
    QCOMPARE(d.AdvStringGrid2->item(17, 0)->text(), QStringLiteral("库存数量"));
    QVERIFY(d.AdvComboBox2->isHidden());
    QCOMPARE(d.AdvComboBox2->count(), 2);
    // Two warehouses are offered but none is preselected, so the operator has to choose; the
    // refusal further down depends on this.
    QCOMPARE(d.AdvComboBox2->currentIndex(), -1);

    d.startImport();
    QCOMPARE(set.messages.last(), QStringLiteral("请选配件编码对应字段！"));

    QVERIFY(d.openFile(QFINDTESTDATA("data/parts.xlsx")));
    QCOMPARE(d.Edit1->text(), QFINDTESTDATA("data/parts.xlsx"));
    QCOMPARE(d.AdvStringGrid2->choice(PI_Code), 1);
    QCOMPARE(choiceText(d.AdvStringGrid2, PI_Name), QStringLiteral("配件名称"));
    // The workbook's title is "品牌 " with a trailing space, so the brand field finds no match and
    // shows the entry for unmapped.
    QCOMPARE(choiceText(d.AdvStringGrid2, PI_Brand), QStringLiteral("无"));
    QVERIFY(!d.AdvComboBox2->isHidden());

    // The operator unmaps the quantity (the warehouse goes), maps it again, and maps "品牌 " by hand.
    d.AdvStringGrid2->choose(PI_Qty, 0);
    QVERIFY(d.AdvComboBox2->isHidden());
    d.AdvStringGrid2->choose(PI_Qty, 9);
    QVERIFY(!d.AdvComboBox2->isHidden());
    auto* brand = static_cast<QComboBox*>(d.AdvStringGrid2->cellWidget(PI_Brand, 1));
    // The 11 titles of the workbook plus "无" at index 0, so an index in the box equals the column
    // number and 0 means unmapped.
    QCOMPARE(brand->count(), 12);
    // Emits the signal that a choice by the user emits, so the mapping is changed along the
    // operator's path and not through choose().
    brand->activated(5);
    QCOMPARE(d.columnMap().column(PI_Brand), 5);

    set.messages.clear();
    d.startImport();
    QCOMPARE(set.messages.last(), QStringLiteral("导入的配件有库存数量，请选择存放仓库！"));
    QCOMPARE(d.PageControl1->currentIndex(), 0);

    d.AdvComboBox2->setCurrentIndex(1);
    d.startImport();
    QCOMPARE(d.PageControl1->currentIndex(), 1);
    // Rows 2 to 6 are logged by part name, failures among them, and the run goes on after each
    // failure. Two parts succeed, which gives the two Stock rows counted below, both in the chosen
    // warehouse.
    QCOMPARE(d.Memo1->toPlainText().split(u'\n'),
             (QStringList{"开始导入数据", "导入商品：刹车片成功", "导入商品：机油滤芯失败，失败原因：第3行的配件编码“A002”已经存在",
                          "导入商品：火花塞失败，失败原因：是否进口的内容无效：是", "导入商品：雨刮片成功",
                          "导入商品：空气滤芯失败，失败原因：库存数量不是数字：十个"}));
    // The brand arrives only because column 5 was mapped by hand above.
    QCOMPARE(db::scalar(set.db(), QStringLiteral("select P_Brand from PartBasic where P_ID='A001'")).toString(), QStringLiteral("博世"));
    QCOMPARE(count(set.db(), QStringLiteral("select count(*) from Stock where W_Name='二号库'")), 2);
    QCOMPARE(count(set.db(), QStringLiteral("select count(*) from Stock where W_Name='一号库'")), 0);
}

void TestImportForms::unreadableFileAndMissingReader()
{
    testing::OpenSet set;
    prepare(set.db());
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("bad.xlsx"));
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a workbook");
    f.close();

    TF_M_Input_new d;
    QVERIFY(!d.openFile(bad));
    QCOMPARE(set.messages.shown().last().caption, QStringLiteral("系统提示"));
    QVERIFY(set.messages.last().startsWith(QStringLiteral("打开EXCEL失败,错误信息:")));
    QVERIFY(!d.SpeedButton2->isEnabled());
    // The import stays off for the dialog's life, even after a good file.
    QVERIFY(d.openFile(QFINDTESTDATA("data/parts.xlsx")));
    QVERIFY(!d.SpeedButton2->isEnabled());

    TF_Qcjz_in q;
    QVERIFY(!q.openFile(bad));
    QVERIFY(set.messages.last().startsWith(QStringLiteral("打开EXCEL文件失败,错误信息:")));
    QVERIFY(!q.AdvComboBox2->isEnabled());

    // The reader program is a static setting shared by the process. The guard puts it back even
    // when a failed check returns early; otherwise the tests that follow would look for a reader
    // that does not exist.
    excel::Workbook::setReaderProgram(dir.filePath(QStringLiteral("no-reader")));
    const auto restore = qScopeGuard([] { excel::Workbook::setReaderProgram({}); });
    set.messages.clear();
    TF_M_Input_new missing;
    // No handler for a modal window is registered here, so exec() has to come back by itself with
    // Rejected instead of waiting for input.
    QCOMPARE(missing.exec(), int(QDialog::Rejected));
    QCOMPARE(set.messages.last(), QStringLiteral("您没有安装Excell,不能进行导入操作"));
    TF_Qcjz_in missing2;
    QCOMPARE(missing2.exec(), int(QDialog::Rejected));
    QCOMPARE(set.messages.last(), QStringLiteral("您没有安装Excell,不能导入商品"));
}

void TestImportForms::cancelWhileReading()
{
    testing::OpenSet set;
    prepare(set.db());
    QTemporaryDir dir;
    const QString reader = dir.filePath(QStringLiteral("slow-reader"));
    QFile f(reader);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // With exec the shell is replaced by sleep, so ending the reader process ends the sleep too
    // and leaves no child running for the 60 seconds.
    f.write("#!/bin/sh\nexec sleep 60\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    excel::Workbook::setReaderProgram(reader);
    const auto restore = qScopeGuard([] { excel::Workbook::setReaderProgram({}); });

    TF_M_Input_new d;
    QString shown;
    // Registered before openFile(), which does not return while the reader runs; the box is
    // cancelled from inside that call.
    testing::onNextBusyBox([&](QWidget* w) {
        shown = w->objectName();
        if (auto* box = qobject_cast<QProgressDialog*>(w))
            box->cancel();
    });
    QVERIFY(!d.openFile(QFINDTESTDATA("data/parts.xlsx")));
    QCOMPARE(shown, QStringLiteral("ImportProgress"));
    // A cancelled read is no failure of the file: no message (a read left running would end
    // with the reader's death and say so), and the import stays possible.
    QVERIFY(set.messages.shown().isEmpty());
    QVERIFY(d.SpeedButton2->isEnabled());
}

// A001 is added here and A002 comes from prepare(), so of the workbook's five parts just these two
// are known and can take opening stock.
void TestImportForms::openingStockImport()
{
    testing::OpenSet set;
    prepare(set.db());
    db::exec(set.db(), QStringLiteral("insert into PartBasic(P_ID,P_Name,P_Specifications) values('A001','刹车片','00000001')"));
    TF_Qcjz_in d;
    QCOMPARE(d.windowTitle(), QStringLiteral("导入期初商品数量"));
    QCOMPARE(d.AdvComboBox1->count(), 2);
    QVERIFY(!d.AdvComboBox2->isEnabled());

    QVERIFY(d.openFile(QFINDTESTDATA("data/parts.xlsx")));
    for (QComboBox* box : {d.AdvComboBox2, d.AdvComboBox3, d.AdvComboBox4}) {
        QVERIFY(box->isEnabled());
        // These boxes hold the 11 titles without an entry for "unmapped", so index 0 is column 1.
        // The indexes 8 and 9 chosen below are therefore columns 9 and 10, the quantity and the
        // cost.
        QCOMPARE(box->count(), 11);
        QCOMPARE(box->currentIndex(), -1);
    }
    // The button is pressed again after each single choice, which pins the order of the refusals:
    // warehouse, then code, then quantity.
    d.Button1Click();
    QCOMPARE(set.messages.last(), QStringLiteral("请选择导入仓库！"));
    d.AdvComboBox1->setCurrentIndex(0);
    d.Button1Click();
    QCOMPARE(set.messages.last(), QStringLiteral("请选商品编码对应字段！"));
    d.AdvComboBox2->setCurrentIndex(0);
    d.Button1Click();
    QCOMPARE(set.messages.last(), QStringLiteral("请选期初数量对应字段！"));
    QCOMPARE(d.PageControl1->currentIndex(), 0);

    d.AdvComboBox3->setCurrentIndex(8);
    d.AdvComboBox4->setCurrentIndex(9);
    d.Button1Click();
    QCOMPARE(d.PageControl1->currentIndex(), 1);
    // A005 is not in the catalogue either, yet its reason is the quantity in words: the number is
    // checked before the part is looked up.
    QCOMPARE(d.Memo1->toPlainText().split(u'\n'),
             (QStringList{"导入商品：A001成功", "导入商品：A002成功", "导入商品：A003失败，失败原因：配件编码不存在！",
                          "导入商品：A004失败，失败原因：配件编码不存在！", "导入商品：A005失败，失败原因：期初数量不是数字：十个",
                          "导入商品完成；导入成功2个，导入失败3个"}));
    // SQLite writes a real number joined with || with its decimal point, hence 5.0 and 4.0.
    QCOMPARE(db::scalar(set.db(), QStringLiteral("select Part_SL||'@'||Part_CB from Stock where P_ID='A002' and W_Name='一号库'")).toString(),
             QStringLiteral("5.0@4.0"));
}

void TestImportForms::openedFromTheirWindows()
{
    testing::OpenSet set;
    prepare(set.db());
    functions::Registry registry;
    registerMasterData(registry);
    for (const char* name : {"TF_M_Input_new", "TF_Qcjz_in"}) {
        // Made without a parent, so the widget belongs to the test, which deletes it.
        QWidget* w = registry.form(QString::fromLatin1(name))(nullptr);
        QVERIFY(qobject_cast<QDialog*>(w));
        delete w;
    }

    TF_PartBegin list;
    list.AdvComboBox1->setCurrentIndex(1);
    QString warehouse;
    // Must be set before the click, since the click returns only when the modal dialog has closed.
    // A dialog of another type is rejected as well, so the test does not hang; the warehouse then
    // stays empty and the comparison fails.
    testing::onNextModal([&](QWidget* dlg) {
        auto* q = qobject_cast<TF_Qcjz_in*>(dlg);
        if (q)
            warehouse = q->AdvComboBox1->currentText();
        static_cast<QDialog*>(dlg)->reject();
    });
    list.SpeedButton4->click();
    QCOMPARE(warehouse, QStringLiteral("二号库"));

    TF_Part catalogue;
    bool opened = false;
    testing::onNextModal([&](QWidget* dlg) {
        opened = qobject_cast<TF_M_Input_new*>(dlg) != nullptr;
        static_cast<QDialog*>(dlg)->reject();
    });
    catalogue.SpeedButton11->click();
    QVERIFY(opened);
}

QTEST_MAIN(TestImportForms)
#include "tst_import_forms.moc"
