// The keys of the sales report windows, driven through the real windows on the sales fixture:
// each key a hint names does what the button does (F2 the export's save dialog, F3 the print
// preview, F4 the reprint where "查看单据" names it, Esc closes); a key no hint names does nothing.
#include "docservices/reports/ReportGrids.h"
#include "platform/grid/DataGrid.h"
#include "platform/reportkit/DateRangeBar.h"
#include "platform/reportkit/QuickRange.h"
#include "salesreports/CustomerEventsForm.h"
#include "salesreports/CustomerTrackingForm.h"
#include "salesreports/PartAnalysesForms.h"
#include "salesreports/SalesPeriodForms.h"
#include "salesreports/SalesQueryForm.h"
#include "salesreports/SalesRankingForm.h"
#include "salesreports/SalesRankingForms.h"
#include "salesreports/SalesSummaryForm.h"
#include "support/FormTests.h"
#include "support/TestSupport.h"

#include "SalesFixture.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPointer>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using Maker = std::function<reports::QueryWindow*()>;

// The windows by their class name.
const QList<std::pair<QString, Maker>>& windows()
{
    static const QList<std::pair<QString, Maker>> list{
        {"TF_S_XS_TH", [] { return new TF_S_XS_TH; }},   {"TF_S_XSPH", [] { return new TF_S_XSPH; }},
        {"TF_s_xshz", [] { return new TF_s_xshz; }},     {"TF_spxsfx", [] { return new TF_spxsfx; }},
        {"TF_s_khxsfx", [] { return new TF_s_khxsfx; }}, {"TF_s_khxfnl", [] { return new TF_s_khxfnl; }},
        {"TF_s_zxsptj", [] { return new TF_s_zxsptj; }}, {"TF_s_ygxsfx", [] { return new TF_s_ygxsfx; }},
        {"TF_s_khsjgz", [] { return new TF_s_khsjgz; }}, {"TF_s_xsrb", [] { return new TF_s_xsrb; }},
        {"TF_s_xsyb", [] { return new TF_s_xsyb; }},     {"TF_s_xsyfx", [] { return new TF_s_xsyfx; }},
    };
    return list;
}

} // namespace

class TestReportKeys : public QObject {
    Q_OBJECT
private slots:
    void init() { testing::asAdmin(); }
    void keys_data();
    void keys();
};

void TestReportKeys::keys_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("hinted"); // the keys the toolbar's hints name
    QTest::addColumn<bool>("reprints");      // F4 reprints the current row's document
    const QStringList standard{"F2", "F3", "Esc"};
    for (const auto& [name, make] : windows()) {
        const bool reprints = name == QStringLiteral("TF_s_khsjgz");
        QTest::newRow(qPrintable(name)) << name << (reprints ? QStringList{"F2", "F3", "F4", "Esc"} : standard)
                                        << reprints;
    }
}

void TestReportKeys::keys()
{
    QFETCH(QString, window);
    QFETCH(QStringList, hinted);
    QFETCH(bool, reprints);
    testing::OpenSet set;
    salesfixture::fill(set.db());
    // A part bought and never sold, for the unsold parts.
    db::exec(set.db(), "insert into PartBasic(P_ID,P_Name) values('P4','雨刮')");
    db::exec(set.db(), "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('总库','P4',5,8)");
    db::exec(set.db(), "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,wx_zt,Date_Time,W_Name,DW_Name) values"
                       "('RK1',2,'进货','P4',8,5,8,0,'2024-05-03 10:00:00','总库','华达')");
    reportkit::TodayOverride today(QDate(2024, 5, 31));
    QStringList printed;
    reports::setDocumentPrinter([&](docprint::Method method, const QString& id, QWidget*) { printed << docprint::methodName(method); });

    Maker make;
    for (const auto& [name, m] : windows())
        if (name == window)
            make = m;
    QPointer<reports::QueryWindow> w(make());
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->resize(1200, 700);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    if (auto* dates = w->findChild<reportkit::DateRangeBar*>())
        dates->setRange(QDate(2024, 5, 1), QDate(2024, 5, 31));
    w->findChild<QAbstractButton*>(QStringLiteral("BitBtn1"))->click();
    grid::DataGrid* g = w->activeGrid();
    QVERIFY(g);
    QVERIFY(g->rowCount() > 0);
    g->setCurrentRow(0);

    // Every hint names a key, and that key clicks that button.
    QStringList named;
    for (QToolButton* b : w->findChildren<QToolButton*>()) {
        const QString tip = b->toolTip();
        if (!tip.startsWith(QStringLiteral("快捷键是：")))
            continue;
        const QString key = tip.mid(5);
        named << key;
        QCOMPARE(w->keyButton(Qt::Key(QKeySequence::fromString(key, QKeySequence::PortableText)[0].key())), b);
    }
    named.sort();
    QStringList expected = hinted;
    expected.sort();
    QCOMPARE(named, expected);

    // Pressed in the grid, as the operator does: the window takes the key first.
    auto press = [&](Qt::Key key) {
        QString opened;
        const qsizetype asked = set.files.asked().size();
        testing::ModalWatch watch([&](QWidget* m) {
            opened = QString::fromLatin1(m->metaObject()->className());
            if (auto* d = qobject_cast<QDialog*>(m))
                d->reject();
            else
                m->close();
        });
        QTest::keyClick(g->view(), key);
        if (set.files.asked().size() > asked)
            opened = QStringLiteral("save dialog: ") + set.files.asked().last().caption;
        return opened;
    };
    QCOMPARE(press(Qt::Key_F2), QStringLiteral("save dialog: 导出"));
    QCOMPARE(press(Qt::Key_F3), QStringLiteral("report::PreviewDialog"));
    QCOMPARE(press(Qt::Key_F4), QString());
    QCOMPARE(printed.size(), reprints ? 1 : 0);
    QCOMPARE(press(Qt::Key_F5), QString());
    QVERIFY(w);
    QTest::keyClick(g->view(), Qt::Key_Escape);
    QTRY_VERIFY(!w);
    reports::setDocumentPrinter({});
}

QTEST_MAIN(TestReportKeys)
#include "tst_report_keys.moc"
