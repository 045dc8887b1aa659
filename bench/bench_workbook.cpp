// Reading a normal 10,000-row import workbook (.xlsx, 8 columns, written by libxlsxwriter):
// through the reader process (excel::Workbook::open) and, as the twin, with the same loader
// in this process (what open() did before the reader process).
#include "platform/excel/ExcelReader.h"
#include "platform/excel/Loaders.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

namespace {

// The function-local statics make the first call build the file and later calls return the same
// path, so both benchmarks read identical data. The path's initialiser uses dir, so dir has to be
// declared first; being static, it also keeps the temporary folder alive until the process exits.
QString workbook()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("parts.xlsx"));
        lxw_workbook* wb = workbook_new(p.toUtf8().constData());
        lxw_worksheet* ws = workbook_add_worksheet(wb, "配件");
        const char* titles[] = {"编码", "名称", "规格", "单位", "品牌", "进价", "售价", "备注"};
        for (int c = 0; c < 8; ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), titles[c], nullptr);
        // Rows count from zero here and row 0 holds the titles, so the parts fill rows 1 to 10000.
        // Row 1 gets the code "P000001".
        for (int r = 1; r <= 10000; ++r) {
            worksheet_write_string(ws, lxw_row_t(r), 0, QStringLiteral("P%1").arg(r, 6, 10, QLatin1Char('0')).toUtf8().constData(), nullptr);
            worksheet_write_string(ws, lxw_row_t(r), 1, QStringLiteral("前刹车片总成%1").arg(r).toUtf8().constData(), nullptr);
            worksheet_write_string(ws, lxw_row_t(r), 2, QStringLiteral("TY-%1").arg(r % 50).toUtf8().constData(), nullptr);
            worksheet_write_string(ws, lxw_row_t(r), 3, "个", nullptr);
            worksheet_write_string(ws, lxw_row_t(r), 4, "博世", nullptr);
            worksheet_write_number(ws, lxw_row_t(r), 5, 10 + (r % 13) * 1.35, nullptr);
            worksheet_write_number(ws, lxw_row_t(r), 6, 15 + (r % 17) * 2.1, nullptr);
            // Given an empty string and no format, libxlsxwriter stores no cell, so only rows
            // divisible by 3 have a value in the last column.
            worksheet_write_string(ws, lxw_row_t(r), 7, r % 3 ? "" : "原厂", nullptr);
        }
        // The file reaches the disk only on this call, which also frees wb and ws.
        workbook_close(wb);
        return p;
    }();
    return path;
}

void BM_ReadImport10000(benchmark::State& state)
{
    // Fetched ahead of the loop so that generating the file stays out of the measured time.
    const QString path = workbook();
    for (auto _ : state) {
        excel::Workbook book;
        if (!book.open(path)) {
            state.SkipWithError(qPrintable(book.errorText()));
            return;
        }
        // 10001 is the title row plus 10,000 parts; DoNotOptimize keeps the compiler from
        // discarding the read.
        benchmark::DoNotOptimize(book.cell(10001, 2));
    }
}
BENCHMARK(BM_ReadImport10000)->Unit(benchmark::kMillisecond);

void BM_ReadImport10000_bare(benchmark::State& state)
{
    const QString path = workbook();
    for (auto _ : state) {
        excel::Workbook::Sheet sheet;
        QString error;
        if (!excel::detail::loadFile(path, sheet, error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        benchmark::DoNotOptimize(sheet.cells.size());
    }
}
BENCHMARK(BM_ReadImport10000_bare)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A non-empty variable leaves the reader program unset here; otherwise the path built into the
    // benchmark is used.
    if (qEnvironmentVariableIsEmpty("DREVOLA_XLSREAD"))
        excel::Workbook::setReaderProgram(QStringLiteral(DREVOLA_XLSREAD_BIN));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
