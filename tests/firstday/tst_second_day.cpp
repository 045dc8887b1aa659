// A clerk's second day at 1366x768: every control and column the clerk reads fits what it
// usually holds, and every dialog's title bar its title. One table over the forms: the widget
// (a list by its name, a grid column by its grid and field) and the text it must show whole.
#include "cashflow/CashFlowForms.h"
#include "core/LoginState.h"
#include "core/admin/OperatorForms.h"
#include "customers/CountCardForms.h"
#include "docservices/GoodsPickers.h"
#include "docservices/reports/QueryWindow.h"
#include "docservices/history/HistoryWindow.h"
#include "masterdata/PartBeginForms.h"
#include "platform/Db.h"
#include "platform/forms/FormKit.h"
#include "platform/grid/DataGrid.h"
#include "purchasing/payment/PaymentForms.h"
#include "repair/intake/SheetForms.h"
#include "salesreports/PartAnalysesForms.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QTableView>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// What a shop's lists hold on a usual day: the longest payment method and warehouse name, a
// model path, a counterpart's and a part's full names.
const QString kSettlement = QStringLiteral("银行转账(对公)");
const QString kWarehouse = QStringLiteral("二号配件仓库");
const QString kModel = QStringLiteral("一汽大众速腾1.4T");
const QString kCompany = QStringLiteral("杭州华通汽车配件有限公司");
const QString kPartName = QStringLiteral("前刹车片(陶瓷)原厂套装");

void seed(const QSqlDatabase& db)
{
    db::exec(db, QStringLiteral("insert into Settlement(Settlement) values(:v0)"), {kSettlement});
    db::exec(db, QStringLiteral("insert into WareBasic(id,W_Name) values('09',:v0)"), {kWarehouse});
    db::exec(db, QStringLiteral("insert into U_Ware(U_Name,w_name) values('admin',:v0)"), {kWarehouse});
}

// How wide a grid column shows text: the text and the cell's margins.
int cellWidth(const grid::DataGrid* g, const QString& text) { return g->view()->fontMetrics().horizontalAdvance(text) + 12; }

} // namespace

class TstSecondDay : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void controlsAndColumnsFitTheirContent_data();
    void controlsAndColumnsFitTheirContent();
};

using Make = std::function<QWidget*()>;
Q_DECLARE_METATYPE(Make)

void TstSecondDay::controlsAndColumnsFitTheirContent_data()
{
    QTest::addColumn<Make>("make");
    QTest::addColumn<QString>("grid");  // empty: a list (QComboBox) named by what
    QTest::addColumn<QString>("what");  // the list's name or the column's field (title in a plain table); empty: the title only
    QTest::addColumn<QString>("text");  // what it must show whole
    QTest::newRow("付款单 付款方式") << Make([] { return new TF_FK_FKD; }) << QString() << QStringLiteral("AdvComboBox3") << kSettlement;
    QTest::newRow("维修领料单 领料仓库") << Make([] { return new TF_wx_wxll; }) << QString() << QStringLiteral("AdvComboBox2")
                                  << kWarehouse;
    QTest::newRow("配件期初建账 适用车型") << Make([] { return new TF_PartBegin; }) << QStringLiteral("DBGridEh1") << QStringLiteral("cx")
                                    << kModel;
    QTest::newRow("经营历程 往来单位") << Make([] { return new TFzhcx; }) << QStringLiteral("DBGridEh1") << QStringLiteral("DW_Name")
                                 << kCompany;
    QTest::newRow("滞销商品查询 商品名称") << Make([] { return new TF_s_zxsptj; }) << QStringLiteral("DBGridEh1")
                                    << QStringLiteral("p_name") << kPartName;
    QTest::newRow("选择配件 适用车型") << Make([] {
        auto* picker = new TF_SelectSPck;
        picker->SpeedButton6Click(); // the list takes its columns from its search, as its callers run it
        return picker;
    }) << QStringLiteral("DBGridEh1") << QStringLiteral("cx") << kModel;
    QTest::newRow("选择配件 已选择的配件") << Make([] { return new TF_SelectSPck; }) << QStringLiteral("DBGridEh3")
                                   << QStringLiteral("p_name") << kPartName;
    QTest::newRow("计次卡消费 交费时间") << Make([] { return new TF_jcxf; }) << QStringLiteral("DBGridEh1") << QStringLiteral("交费时间")
                                  << QStringLiteral("2026-12-16 23:59:59");
    QTest::newRow("添加支出费用 title") << Make([] { return new TF_Money_OutAdd(cashflow::RecordKind::Expense); }) << QString()
                                  << QString() << QString();
    QTest::newRow("入款 title") << Make([] { return new TF_Money_Yh_Crk(true); }) << QString() << QString() << QString();
    QTest::newRow("修改当前操作员密码 title") << Make([] { return new TF_ChangePassword; }) << QString() << QString() << QString();
}

void TstSecondDay::controlsAndColumnsFitTheirContent()
{
    QFETCH(Make, make);
    QFETCH(QString, grid);
    QFETCH(QString, what);
    QFETCH(QString, text);
    testing::OpenSet s;
    seed(s.db());
    formkit::keepTitlesWhole();
    QApplication::setApplicationDisplayName(QStringLiteral("[Korvel]维修管理"));
    loginState().UserWarehouses << kWarehouse;
    std::unique_ptr<QWidget> w(make());
    // A query window's grid takes its columns from its first query.
    if (auto* q = qobject_cast<reports::QueryWindow*>(w.get()))
        q->runQuery();
    // As small as it lets itself be made: a list short of room must still show its entries.
    w->resize(w->minimumSizeHint().expandedTo(w->minimumSize()));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QVERIFY2(w->frameGeometry().width() <= 1366 && w->frameGeometry().height() <= 768,
             qPrintable(QStringLiteral("%1x%2").arg(w->frameGeometry().width()).arg(w->frameGeometry().height())));
    if (qobject_cast<QDialog*>(w.get()))
        QVERIFY2(w->width() >= formkit::titleBarWidth(w.get()),
                 qPrintable(QStringLiteral("%1 < %2").arg(w->width()).arg(formkit::titleBarWidth(w.get()))));
    if (what.isEmpty())
        return;
    if (grid.isEmpty()) {
        auto* box = w->findChild<QComboBox*>(what);
        QVERIFY(box);
        QVERIFY2(box->findText(text) >= 0, qPrintable(box->itemText(0)));
        // The text area a combo box leaves its entry.
        QStyleOptionComboBox o;
        o.initFrom(box);
        const QRect area = box->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, box);
        QVERIFY2(area.width() >= box->fontMetrics().horizontalAdvance(text),
                 qPrintable(QStringLiteral("%1 < %2").arg(area.width()).arg(box->fontMetrics().horizontalAdvance(text))));
        return;
    }
    // A plain table: the column titled what.
    if (auto* t = w->findChild<QTableWidget*>(grid); t && !w->findChild<grid::DataGrid*>(grid)) {
        int shown = -1;
        for (int c = 0; c < t->columnCount(); ++c)
            if (t->horizontalHeaderItem(c) && t->horizontalHeaderItem(c)->text() == what && !t->isColumnHidden(c))
                shown = t->columnWidth(c);
        QVERIFY2(shown >= 0, qPrintable(what));
        const int needed = t->fontMetrics().horizontalAdvance(text) + 12;
        QVERIFY2(shown >= needed, qPrintable(QStringLiteral("%1 < %2").arg(shown).arg(needed)));
        return;
    }
    auto* g = w->findChild<grid::DataGrid*>(grid);
    QVERIFY(g);
    const int column = g->columnIndex(what);
    QVERIFY(column >= 0);
    const QString title = g->columns().at(column).title;
    int shown = -1;
    const QAbstractItemModel* m = g->view()->model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == title)
            shown = g->view()->horizontalHeader()->sectionSize(c);
    QVERIFY2(shown >= 0, qPrintable(title));
    QVERIFY2(shown >= cellWidth(g, text), qPrintable(QStringLiteral("%1 < %2").arg(shown).arg(cellWidth(g, text))));
}

QTEST_MAIN(TstSecondDay)
#include "tst_second_day.moc"
