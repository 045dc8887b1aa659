// Windows of several pages on the query frame: after "查询", a filter changed without it is not
// seen by any page, nor by what a page opens from its rows (a drill-down, a jump to another
// tab), shown now or later; another tab's query leaves a tab of its own filters as it was.
#include "cashflow/ReportForms.h"
#include "core/LoginState.h"
#include "platform/grid/DataGrid.h"
#include "platform/reportkit/DateRangeBar.h"
#include "repair/posting/RepairPosting.h"
#include "repair/posting/RepairQueryForm.h"
#include "salesreports/SalesQueryForm.h"
#include "salesreports/SalesRankingForm.h"
#include "support/FormTests.h"
#include "support/TestSupport.h"

#include "repair/posting/WorkshopFixture.h"
#include "salesreports/SalesFixture.h"

#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

#include <functional>

namespace {

QString column(grid::DataGrid* g, const QString& field)
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r)
        out << g->value(r, field).toString();
    return out.join(u',');
}

QString day(const QDate& d) { return d.toString(QStringLiteral("MM-dd")); }

// 营业报表: the day tab asked for 2 May, then its range moved to 10 May; the month tab's own query
// runs. Each tab shows the periods of its own last query.
QString businessReport(const QSqlDatabase& db)
{
    salesfixture::fill(db);
    loginState().UserWarehouses = {QStringLiteral("总库"), QStringLiteral("一号库")};
    TF_yybb w;
    w.dayDates->setRange(QDate(2024, 5, 2), QDate(2024, 5, 2));
    w.BitBtn1->click();
    w.dayDates->setRange(QDate(2024, 5, 10), QDate(2024, 5, 10)); // not queried
    w.PageControl1->setCurrentIndex(1);
    w.monthDates->setRange(QDate(2024, 5, 1), QDate(2024, 5, 31));
    w.BitBtn2->click();
    w.PageControl1->setCurrentIndex(0);
    return column(w.DBGridEh1, QStringLiteral("rq")) + u'|' + column(w.DBGridEh2, QStringLiteral("rq"));
}

// 销售排行: one query for May fills the three pages; the range then moved to June. The detail
// each page opens from its first row covers the rows' range.
QString salesRanking(const QSqlDatabase& db)
{
    salesfixture::fill(db);
    TF_S_XSPH w;
    w.dates->setRange(QDate(2024, 5, 1), QDate(2024, 5, 31));
    w.BitBtn1->click();
    w.dates->setRange(QDate(2024, 6, 1), QDate(2024, 6, 30)); // not queried
    QStringList out;
    for (int page = 0; page < 3; ++page) {
        w.PageControl1->setCurrentIndex(page);
        w.activeGrid()->setCurrentRow(0);
        const std::unique_ptr<TF_S_XS_TH> detail = w.detailWindow();
        if (!detail)
            return QStringLiteral("no detail on page %1").arg(page);
        out << day(detail->dates->from()) + u'~' + day(detail->dates->to());
    }
    return out.join(u'|');
}

// 维修查询: the orders and the mechanics asked for the day, their ranges then moved a day on. A
// jump from a row takes the range of the rows it comes from.
QString repairQuery(const QSqlDatabase& db)
{
    using namespace workshop;
    seed(db);
    db::exec(db, QStringLiteral("insert into PersonnelBasic(Personnel_ID,Personnel_Name,Personnel_Repair) values('03','李师傅',1)"));
    repair::RepairOrder o;
    o.date = kDay;
    o.customerId = QStringLiteral("K1");
    o.carNo = kPlate;
    o.category = QStringLiteral("保养");
    o.handler = QStringLiteral("张明");
    o.warehouse = QStringLiteral("总库");
    o.settlement = QStringLiteral("现金");
    repair::LabourLine l;
    l.itemId = QStringLiteral("R2");
    l.hours = dec("1");
    l.price = dec("60");
    l.amount = l.price;
    l.mechanic = QStringLiteral("李师傅");
    o.labour = {l};
    o.received = o.total();
    repair::post(contextFor(db), o);

    TF_wx_cx w;
    for (reportkit::DateRangeBar* d : {w.dates1, w.dates2, w.dates3, w.dates4, w.dates5})
        d->setRange(kDay, kDay);
    w.runQuery();
    w.dates1->setRange(kDay.addDays(1), kDay.addDays(1)); // not queried
    w.DBGridEh1->setCurrentRow(0);
    w.jumpToLabour(w.DBGridEh1);
    const QString fromOrders = day(w.dates2->from()) + u':' + QString::number(w.DBGridEh2->rowCount());

    w.PageControl1->setCurrentIndex(3);
    w.runQuery();
    w.dates4->setRange(kDay.addDays(1), kDay.addDays(1)); // not queried
    w.DBGridEh4->setCurrentRow(0);
    w.jumpToMechanic();
    const QString fromMechanics = day(w.dates2->from()) + u':' + QString::number(w.DBGridEh2->rowCount());
    return fromOrders + u'|' + fromMechanics;
}

using Scenario = std::function<QString(const QSqlDatabase&)>;

const QHash<QString, Scenario>& scenarios()
{
    static const QHash<QString, Scenario> all{
        {QStringLiteral("营业报表"), businessReport},
        {QStringLiteral("销售排行"), salesRanking},
        {QStringLiteral("维修查询"), repairQuery},
    };
    return all;
}

} // namespace

class TestReportPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { testing::asAdmin(); }
    void pagesFromLastQuery_data();
    void pagesFromLastQuery();
};

void TestReportPages::pagesFromLastQuery_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("shown");
    QTest::newRow("营业报表") << "营业报表" << "2024-05-02|2024-05";
    QTest::newRow("销售排行") << "销售排行" << "05-01~05-31|05-01~05-31|05-01~05-31";
    QTest::newRow("维修查询") << "维修查询" << "12-14:1|12-14:1";
}

void TestReportPages::pagesFromLastQuery()
{
    QFETCH(QString, window);
    QFETCH(QString, shown);
    testing::OpenSet set;
    QCOMPARE(scenarios().value(window)(set.db()), shown);
}

QTEST_MAIN(TestReportPages)
#include "tst_report_pages.moc"
