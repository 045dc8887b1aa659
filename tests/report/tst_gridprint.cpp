// Printing a list: title lines, columns scaled to the page, "第N页/共M页" and the print time.
#include "ReportTestUtil.h"

#include "platform/report/GridPrint.h"
#include "platform/report/Report.h"
#include "support/TestSupport.h"

#include <QtTest>

using namespace report;
using namespace reporttest;

class TestGridPrint : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void longListPagesWithHeadersAndFooters();
    void columnsFitThePageWidth();
    void previewOpens();

private:
    // Receives the generated PDF; the folder is deleted together with the test object.
    QTemporaryDir m_out;
};

namespace {

// Rows are numbered from 1, and the markers around the number keep row 1 from matching inside row
// 11. The "${x}" in the title and "[sum(x)]" in the third column look like report expressions on
// purpose: a grid job has to print them unchanged.
GridPrintJob salesJob(int rows)
{
    GridPrintJob job;
    job.titleLines = {QStringLiteral("营业日报表"), QStringLiteral("仓库名称：[总仓] ${x}")};
    job.columns = {{QStringLiteral("日期"), 30, Qt::AlignLeft | Qt::AlignVCenter, {}},
                   {QStringLiteral("营业金额"), 30, Qt::AlignRight | Qt::AlignVCenter, {}},
                   {QStringLiteral("当日利润"), 30, Qt::AlignRight | Qt::AlignVCenter, {}}};
    for (int i = 1; i <= rows; ++i)
        job.rows << QStringList{QStringLiteral("第%1行").arg(i), QStringLiteral("%1.00").arg(i), QStringLiteral("[sum(x)]")};
    job.footer = {QStringLiteral("记录数："), QString::number(rows), QString()};
    return job;
}

} // namespace

void TestGridPrint::longListPagesWithHeadersAndFooters()
{
    const QString pdf = m_out.filePath(QStringLiteral("grid.pdf"));
    QString error;
    const QDateTime before = QDateTime::currentDateTime();
    QVERIFY2(gridToPdf(salesJob(2000), pdf, &error), qPrintable(error));
    const QStringList pages = pdfPages(pdf);
    const int n = int(pages.size());
    // 2000 rows on more than 40 pages means fewer than 50 rows a page on average.
    QVERIFY(n > 40);
    int next = 1;
    for (int i = 0; i < n; ++i) {
        const QString& page = pages[i];
        QVERIFY2(page.contains(QStringLiteral("第%1页/共%2页").arg(i + 1).arg(n)), qPrintable(page));
        QVERIFY(page.contains(QStringLiteral("打印时间：") + before.toString(QStringLiteral("yyyy-MM-dd"))));
        QVERIFY(page.contains(QStringLiteral("营业日报表")));
        QVERIFY(page.contains(QStringLiteral("仓库名称：[总仓] ${x}"))); // title lines print as given
        QCOMPARE(page.count(QStringLiteral("营业金额")), 1);                // column titles on every page
        // The search for the next row carries on from page to page, so a row that is lost or
        // printed out of order stops the count short of 2001. A page that holds no rows leaves
        // next unchanged and is excused from the cell check.
        const int first = next;
        while (next <= 2000 && page.contains(QStringLiteral("第%1行").arg(next)))
            ++next;
        QVERIFY(next == first || page.contains(QStringLiteral("[sum(x)]"))); // cells print as given
    }
    QCOMPARE(next, 2001);
    QVERIFY(pages.last().contains(QStringLiteral("记录数：")));
    QVERIFY(!pages.first().contains(QStringLiteral("记录数：")));
}

void TestGridPrint::columnsFitThePageWidth()
{
    GridPrintJob job = salesJob(3);
    for (bool landscape : {false, true}) {
        job.landscape = landscape;
        const Template t = gridTemplate(job);
        const Band* detail = t.band(BandType::Detail, kDataSet1);
        QVERIFY(detail);
        const Item& last = detail->items.last();
        // Item positions count from the left margin, so the right edge of the last column is
        // compared with the paper width less both margins. Rounding to hundredths of a millimetre
        // absorbs floating-point error from scaling.
        const double width = t.page.orientedSize().width() - t.page.margins.left() - t.page.margins.right();
        QCOMPARE(qRound((last.x + last.w) * 100), qRound(width * 100));
        QCOMPARE(detail->items[1].align & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    }
}

void TestGridPrint::previewOpens()
{
    bool seen = false;
    // The handler is registered before previewGrid, which blocks while its dialog is open; closing
    // the dialog lets the test go on.
    testing::onNextModal([&](QWidget* w) {
        seen = w->objectName() == QLatin1String("PreviewDialog");
        w->close();
    });
    previewGrid(salesJob(10));
    QVERIFY(seen);
}

QTEST_MAIN(TestGridPrint)
#include "tst_gridprint.moc"
