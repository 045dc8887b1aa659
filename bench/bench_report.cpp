// Rendering a 2,000-line sales document: page layout alone, and all the way to a PDF file.
#include "platform/report/DataSet.h"
#include "platform/report/GridPrint.h"
#include "platform/report/Report.h"
#include "platform/report/TemplateFiles.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace report;

namespace {

DataSet lines(int n)
{
    // appendRow below lists its values in this column order; change both together.
    DataSet ds(QStringList{QStringLiteral("P_ID"), QStringLiteral("P_Name"), QStringLiteral("P_Type"), QStringLiteral("P_Unit"),
                           QStringLiteral("dj"), QStringLiteral("sl"), QStringLiteral("dzl"), QStringLiteral("zje"),
                           QStringLiteral("bz")});
    for (int i = 1; i <= n; ++i) {
        // Prices run from 10 to 26.20 and quantities from 1 to 4. Row 5 has price 16.75 and
        // quantity 2, so its zje is 33.50.
        const double price = 10 + (i % 13) * 1.35, qty = 1 + i % 4;
        ds.appendRow({QStringLiteral("P%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("前刹车片总成%1").arg(i),
                      QStringLiteral("TY-%1").arg(i % 50), QStringLiteral("个"), price, qty, 1.0, price * qty, QString()});
    }
    return ds;
}

// Called before the timed loops, so making the rows is not part of the measured time.
void fillSale(Report& r, int n)
{
    r.setVariable(QStringLiteral("单位名称"), QStringLiteral("恒通汽配维修中心"));
    r.setVariable(QStringLiteral("客户"), QStringLiteral("李建国"));
    r.setVariable(QStringLiteral("单号"), QStringLiteral("CK20240506-0017"));
    r.setVariable(QStringLiteral("日期"), QStringLiteral("2024-05-06 10:21:33"));
    r.setDataSet(kDataSet1, lines(n));
}

void BM_Layout2000(benchmark::State& state)
{
    Report r;
    // A template that fails to load ends the benchmark with the report's own error, before any
    // pass is timed.
    if (!r.loadKind(QStringLiteral("xsd"))) {
        state.SkipWithError(qPrintable(r.loadError()));
        return;
    }
    fillSale(r, 2000);
    // The same filled report is laid out again on each pass. DoNotOptimize keeps the compiler from
    // discarding the page count.
    for (auto _ : state) {
        r.prepare();
        benchmark::DoNotOptimize(r.pageCount());
    }
    state.counters["pages"] = r.pageCount();
}
BENCHMARK(BM_Layout2000)->Unit(benchmark::kMillisecond);

void BM_SaleToPdf2000(benchmark::State& state)
{
    Report r;
    if (!r.loadKind(QStringLiteral("xsd"))) {
        state.SkipWithError(qPrintable(r.loadError()));
        return;
    }
    fillSale(r, 2000);
    // The folder and the PDF in it are removed when the function returns, so the file size has to
    // be read before then.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sale.pdf"));
    for (auto _ : state) {
        if (!r.exportPdf(path))
            state.SkipWithError("export failed");
    }
    state.counters["pages"] = r.pageCount();
    // Size of the file left by the last export, as every pass writes to the same path.
    state.counters["KiB"] = double(QFileInfo(path).size()) / 1024.0;
}
BENCHMARK(BM_SaleToPdf2000)->Unit(benchmark::kMillisecond);

void BM_GridToPdf2000(benchmark::State& state)
{
    GridPrintJob job;
    job.titleLines = {QStringLiteral("销售及退货查询"), QStringLiteral("仓库名称：所有仓库")};
    const auto column = [](const QString& title, double widthMm, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
        GridPrintColumn c;
        c.title = title;
        c.widthMm = widthMm;
        c.alignment = alignment;
        return c;
    };
    // The widths add up to 180 mm. Each row below must give its five texts in this order.
    job.columns = {column(QStringLiteral("单号"), 35), column(QStringLiteral("日期"), 35), column(QStringLiteral("客户"), 40),
                   column(QStringLiteral("配件名称"), 45), column(QStringLiteral("金额"), 25, Qt::AlignRight | Qt::AlignVCenter)};
    // Rows are made before timing starts. Document numbers are padded to six digits, from
    // CK2024000001, and customers repeat every 37 rows.
    for (int i = 1; i <= 2000; ++i)
        job.rows << QStringList{QStringLiteral("CK2024%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("2024-05-06 10:21:33"),
                                QStringLiteral("客户%1").arg(i % 37), QStringLiteral("机油滤清器%1").arg(i), QStringLiteral("%1.00").arg(i)};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grid.pdf"));
    for (auto _ : state) {
        if (!gridToPdf(job, path))
            state.SkipWithError("export failed");
    }
}
BENCHMARK(BM_GridToPdf2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin when constructed. A platform
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Set before the benchmarks run, because the sale benchmarks load their template inside their
    // own bodies.
    setShippedTemplateFolder(QStringLiteral(DREVOLA_REPORT_DIR));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
