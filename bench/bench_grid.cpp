// The data grid over the operation log (UseLog) at 100,000 and 1,000,000 rows: query and fill,
// footer sums, the filter row, clearing it, and text and number sorts. Each BM_X has a BM_X_bare
// twin doing the same work on the same rows in plain C++ through the sqlite3 C API (ICU sort keys
// for the text sort, as the grid's collation uses). Where ours ends in the grid drawn again (every
// one but the footer sum), its twin ends the same way: a plain widget of the grid's size draws the
// rows then first in sight, text by text with QPainter::drawText, and the events are processed.
//
// The rows are synthetic, written straight into an account set made from the real template in a
// temporary home. The extra column "je" (a number made from the row id) gives the footer sum and
// the number sort something to work on.
#include "core/Schema.h"
#include "platform/Db.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/KeptRows.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QSqlDriver>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <malloc.h>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char* kSql = "select Date_Time, U_Name, Content, (rowid * 7919 % 100003) / 100.0 as je from UseLog";
const QString kNeedle = QStringLiteral("hengtong"); // matches "Hengtong" ignoring case

struct Home {
    QTemporaryDir dir;
    std::map<int, QString> sets; // rows -> account-set file
};

Home& home()
{
    static Home h;
    return h;
}

// An account set from the template with n log rows.
QString setWith(int n)
{
    Home& h = home();
    if (auto it = h.sets.find(n); it != h.sets.end())
        return it->second;
    if (h.sets.empty()) {
        qputenv("DREVOLA_HOME", h.dir.path().toUtf8());
        schema::ensureHomeFiles();
    }
    const QString path = h.dir.path() + QStringLiteral("/log%1.db").arg(n);
    QFile::copy(h.dir.path() + QLatin1Char('/') + schema::kTemplateFile, path);
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "insert into UseLog(Date_Time,U_Name,Content) values(?,?,?)", -1, &st, nullptr);
    const char* names[] = {"admin", "张伟", "李娜", "王芳", "刘洋", "Chen Jie"};
    quint32 seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) % 100000000u; };
    char date[32], content[160];
    for (int i = 0; i < n; ++i) {
        const int day = i / 400;
        std::snprintf(date, sizeof date, "%04d-%02d-%02d %02d:%02d:%02d", 2020 + day / 360, 1 + day / 30 % 12,
                      1 + day % 30, int(next() % 24), int(next() % 60), int(next() % 60));
        switch (next() % 6) {
        case 0: std::snprintf(content, sizeof content, "登录系统"); break;
        case 1: std::snprintf(content, sizeof content, "销售出库 单号CK%08u", next()); break;
        case 2: std::snprintf(content, sizeof content, "采购入库 单号RK%08u 供应商Hengtong", next()); break;
        case 3: std::snprintf(content, sizeof content, "修改配件资料 P%05u", next() % 100000); break;
        case 4: std::snprintf(content, sizeof content, "维修结算 单号WX%08u 车牌京A%05u", next(), next() % 100000); break;
        default: std::snprintf(content, sizeof content, "退出程序"); break;
        }
        sqlite3_bind_text(st, 1, date, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, names[next() % 6], -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 3, content, -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    h.sets[n] = path;
    return path;
}

QSqlDatabase openSet(int n)
{
    const QString name = QStringLiteral("bench%1").arg(n);
    if (QSqlDatabase::contains(name))
        return QSqlDatabase::database(name);
    return db::openSqlite(name, setWith(n));
}

// Bytes handed out by malloc and not yet freed, those of blocks mapped on their own included.
long rssBytes()
{
    const struct mallinfo2 m = mallinfo2();
    return long(m.uordblks + m.hblkhd);
}

// A log grid as the log window has it, plus the number column, shown with its filter row.
struct LoadedGrid {
    std::unique_ptr<grid::DataGrid> grid;
    explicit LoadedGrid(int n)
    {
        grid = std::make_unique<grid::DataGrid>(QStringLiteral("DBGridEh1"));
        grid->setColumns({grid::Column(QStringLiteral("Date_Time"), QStringLiteral("操作时间")).withWidth(140).footerLabel(QStringLiteral("记录数：")),
                          grid::Column(QStringLiteral("U_Name"), QStringLiteral("操作员")).withWidth(90).footerCount(),
                          grid::Column(QStringLiteral("Content"), QStringLiteral("操作内容")).withWidth(360),
                          grid::Column(QStringLiteral("je"), QStringLiteral("金额"), 2).footerSum()});
        grid->setFilterRowVisible(true);
        grid->resize(1000, 600);
        grid->show();
        load(n);
    }
    // Read afresh each time, as the twin reads: the result a load before kept is let go.
    void load(int n)
    {
        grid::forgetKeptRows();
        grid->loadRows(openSet(n), db::RowsQuery(QString::fromLatin1(kSql)));
        QApplication::processEvents();
    }
    void filter(const QString& text)
    {
        grid->setFilterText(QStringLiteral("Content"), text);
        QApplication::processEvents();
    }
    void click(const char* field)
    {
        grid->titleClick(grid->columnIndex(QString::fromLatin1(field)));
        QApplication::processEvents();
    }
};

// The same rows as plain values, read through the sqlite3 C API.
struct BareRows {
    std::vector<std::string> date, name, content;
    std::vector<double> je;
};

BareRows readBare(int n)
{
    BareRows rows;
    sqlite3* db = nullptr;
    sqlite3_open_v2(setWith(n).toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kSql, -1, &st, nullptr);
    auto text = [st](int c) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        return p ? std::string(p, size_t(sqlite3_column_bytes(st, c))) : std::string();
    };
    while (sqlite3_step(st) == SQLITE_ROW) {
        rows.date.push_back(text(0));
        rows.name.push_back(text(1));
        rows.content.push_back(text(2));
        rows.je.push_back(sqlite3_column_double(st, 3));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

// The grid's collation: Chinese, differences of case ignored.
struct Collator {
    UCollator* c = nullptr;
    Collator()
    {
        UErrorCode status = U_ZERO_ERROR;
        c = ucol_open("zh_CN", &status);
        ucol_setAttribute(c, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
        ucol_setAttribute(c, UCOL_STRENGTH, UCOL_SECONDARY, &status);
    }
    ~Collator() { ucol_close(c); }
    std::string key(const std::string& utf8) const
    {
        std::u16string u(utf8.size(), u'\0');
        int32_t len = 0;
        UErrorCode status = U_ZERO_ERROR;
        u_strFromUTF8(reinterpret_cast<UChar*>(u.data()), int32_t(u.size()), &len, utf8.data(), int32_t(utf8.size()), &status);
        std::string k(64, '\0');
        int32_t need = ucol_getSortKey(c, reinterpret_cast<UChar*>(u.data()), len, reinterpret_cast<uint8_t*>(k.data()), int32_t(k.size()));
        if (need > int32_t(k.size())) {
            k.resize(size_t(need));
            need = ucol_getSortKey(c, reinterpret_cast<UChar*>(u.data()), len, reinterpret_cast<uint8_t*>(k.data()), need);
        }
        k.resize(size_t(need));
        return k;
    }
};

std::vector<std::string> sortKeys(const std::vector<std::string>& texts)
{
    static const Collator collator;
    std::vector<std::string> keys;
    keys.reserve(texts.size());
    for (const std::string& t : texts)
        keys.push_back(collator.key(t));
    return keys;
}

std::vector<int> sortedByKey(const std::vector<std::string>& keys, bool ascending)
{
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = keys[size_t(a)].compare(keys[size_t(b)]);
        return c != 0 ? (ascending ? c < 0 : c > 0) : a < b;
    });
    return order;
}

// The plainest picture of what the operator sees of the rows: a widget of the grid's size with
// the titles, the rows in sight (each cell's text drawn with QPainter::drawText in the grid's
// font, numbers right-aligned with two decimals), the grid lines and the row count under them.
class BareView : public QWidget {
public:
    explicit BareView(const BareRows& rows) : m_rows(rows)
    {
        resize(1000, 600);
        show();
        QApplication::processEvents();
    }
    // The rows shown, in their order; null: every row as read.
    void showRows(const std::vector<int>* order)
    {
        m_order = order;
        update();
        QApplication::processEvents();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        static const int widths[] = {140, 90, 360, 80};
        static const char* titles[] = {"操作时间", "操作员", "操作内容", "金额"};
        QPainter p(this);
        p.fillRect(rect(), palette().base());
        p.setPen(palette().color(QPalette::Text));
        const int h = fontMetrics().height() + 8;
        const int count = m_order ? int(m_order->size()) : int(m_rows.je.size());
        int x = 0;
        for (int c = 0; c < 4; ++c) {
            p.drawText(QRect(x + 3, 0, widths[c] - 6, h), Qt::AlignCenter, QString::fromUtf8(titles[c]));
            x += widths[c];
        }
        const int inSight = std::min(count, (height() - 2 * h) / h + 1);
        for (int i = 0; i < inSight; ++i) {
            const size_t r = size_t(m_order ? (*m_order)[size_t(i)] : i);
            const int y = h + i * h;
            const QString texts[] = {QString::fromStdString(m_rows.date[r]), QString::fromStdString(m_rows.name[r]),
                                     QString::fromStdString(m_rows.content[r]), QString::number(m_rows.je[r], 'f', 2)};
            x = 0;
            for (int c = 0; c < 4; ++c) {
                p.drawText(QRect(x + 3, y, widths[c] - 6, h), (c == 3 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                           texts[c]);
                x += widths[c];
            }
            p.drawLine(0, y + h - 1, x, y + h - 1);
        }
        x = 0;
        for (int c = 0; c < 4; ++c) {
            x += widths[c];
            p.drawLine(x - 1, h, x - 1, h + inSight * h);
        }
        p.drawText(QRect(3, height() - h, 300, h), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("记录数：%1").arg(count));
    }

private:
    const BareRows& m_rows;
    const std::vector<int>* m_order = nullptr;
};

// ------------------------------------------------------------------------------ query and fill

void BM_QueryFill(benchmark::State& state)
{
    const int n = int(state.range(0));
    LoadedGrid g(n);
    for (auto _ : state)
        g.load(n);
    state.counters["rows"] = g.grid->rowCount();
}

void BM_QueryFill_bare(benchmark::State& state)
{
    const int n = int(state.range(0));
    BareRows shown = readBare(n);
    BareView view(shown);
    for (auto _ : state) {
        BareRows rows = readBare(n);
        std::swap(rows, shown);
        view.showRows(nullptr);
    }
}

// Memory per row held by a loaded grid, against the plain rows.
void BM_QueryFillMemory(benchmark::State& state)
{
    const int n = int(state.range(0));
    setWith(n);
    for (auto _ : state) {
        const long before = rssBytes();
        LoadedGrid g(n);
        state.counters["bytes_per_row"] = double(rssBytes() - before) / n;
    }
}

void BM_QueryFillMemory_bare(benchmark::State& state)
{
    const int n = int(state.range(0));
    setWith(n);
    for (auto _ : state) {
        const long before = rssBytes();
        BareRows rows = readBare(n);
        state.counters["bytes_per_row"] = double(rssBytes() - before) / n;
        benchmark::DoNotOptimize(rows.je.data());
    }
}

// ------------------------------------------------------------------------------ footer

void BM_FooterSum(benchmark::State& state)
{
    LoadedGrid g(int(state.range(0)));
    QAbstractItemModel* rows = g.grid->sourceModel();
    const QModelIndex first = rows->index(0, 3);
    const QVariant v = first.data();
    for (auto _ : state) {
        rows->setData(first, v); // an edit: the footer is summed afresh
        benchmark::DoNotOptimize(g.grid->footerSum(QStringLiteral("je")));
    }
    state.counters["sum"] = g.grid->footerSum(QStringLiteral("je")).toDouble();
}

void BM_FooterSum_bare(benchmark::State& state)
{
    const BareRows rows = readBare(int(state.range(0)));
    for (auto _ : state) {
        qint64 units = 0;
        for (double d : rows.je)
            units += std::llround(d * 10000);
        benchmark::DoNotOptimize(units);
    }
}

// ------------------------------------------------------------------------------ filter row

void BM_FilterRow(benchmark::State& state)
{
    LoadedGrid g(int(state.range(0)));
    g.filter(kNeedle); // the column's texts are made on the first filter
    g.filter(QString());
    for (auto _ : state) {
        g.filter(kNeedle);
        state.PauseTiming();
        g.filter(QString());
        state.ResumeTiming();
    }
    g.filter(kNeedle);
    state.counters["shown"] = g.grid->rowCount();
}

// The first filter after a query: the column's texts are made as well.
void BM_FilterRowFirst(benchmark::State& state)
{
    const int n = int(state.range(0));
    LoadedGrid g(n);
    for (auto _ : state) {
        state.PauseTiming();
        g.filter(QString());
        g.load(n);
        state.ResumeTiming();
        g.filter(kNeedle);
    }
}

void BM_FilterRow_bare(benchmark::State& state)
{
    const BareRows rows = readBare(int(state.range(0)));
    const std::string needle = kNeedle.toStdString();
    std::vector<int> shown;
    BareView view(rows);
    for (auto _ : state) {
        shown.clear();
        for (size_t i = 0; i < rows.content.size(); ++i) {
            if (strcasestr(rows.content[i].c_str(), needle.c_str()))
                shown.push_back(int(i));
        }
        view.showRows(&shown);
    }
    state.counters["shown"] = double(shown.size());
}

// The first filter after a query: the rows as just read, nothing made beforehand.
void BM_FilterRowFirst_bare(benchmark::State& state)
{
    const int n = int(state.range(0));
    const std::string needle = kNeedle.toStdString();
    std::vector<int> shown;
    for (auto _ : state) {
        state.PauseTiming();
        shown.clear();
        const BareRows rows = readBare(n);
        BareView view(rows);
        state.ResumeTiming();
        for (size_t i = 0; i < rows.content.size(); ++i) {
            if (strcasestr(rows.content[i].c_str(), needle.c_str()))
                shown.push_back(int(i));
        }
        view.showRows(&shown);
    }
    state.counters["shown"] = double(shown.size());
}

void BM_FilterClear(benchmark::State& state)
{
    LoadedGrid g(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        g.filter(kNeedle);
        state.ResumeTiming();
        g.filter(QString());
    }
}

void BM_FilterClear_bare(benchmark::State& state)
{
    const BareRows rows = readBare(int(state.range(0)));
    std::vector<int> shown;
    BareView view(rows);
    for (auto _ : state) {
        shown.resize(rows.content.size());
        std::iota(shown.begin(), shown.end(), 0);
        view.showRows(&shown);
    }
}

// ------------------------------------------------------------------------------ sorts

// A title click on the text column; each click turns the direction. Keys are made on the
// first click after a query and kept.
void BM_SortText(benchmark::State& state)
{
    LoadedGrid g(int(state.range(0)));
    g.click("Content");
    for (auto _ : state)
        g.click("Content");
}

void BM_SortText_bare(benchmark::State& state)
{
    const BareRows rows = readBare(int(state.range(0)));
    const std::vector<std::string> keys = sortKeys(rows.content);
    bool ascending = true;
    BareView view(rows);
    std::vector<int> order;
    for (auto _ : state) {
        order = sortedByKey(keys, ascending);
        view.showRows(&order);
        ascending = !ascending;
    }
}

// The first click after a query, keys included.
void BM_SortTextFirst(benchmark::State& state)
{
    const int n = int(state.range(0));
    LoadedGrid g(n);
    for (auto _ : state) {
        state.PauseTiming();
        g.grid->clearSort();
        g.load(n);
        state.ResumeTiming();
        g.click("Content");
    }
}

void BM_SortTextFirst_bare(benchmark::State& state)
{
    const BareRows rows = readBare(int(state.range(0)));
    BareView view(rows);
    std::vector<int> order;
    for (auto _ : state) {
        order = sortedByKey(sortKeys(rows.content), true);
        view.showRows(&order);
    }
}

void BM_SortNumber(benchmark::State& state)
{
    LoadedGrid g(int(state.range(0)));
    g.click("je");
    for (auto _ : state)
        g.click("je");
}

void BM_SortNumber_bare(benchmark::State& state)
{
    const BareRows rows = readBare(int(state.range(0)));
    bool ascending = true;
    std::vector<int> order(rows.je.size());
    BareView view(rows);
    for (auto _ : state) {
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            const double x = rows.je[size_t(a)], y = rows.je[size_t(b)];
            if (x != y)
                return ascending ? x < y : x > y;
            return a < b;
        });
        view.showRows(&order);
        ascending = !ascending;
    }
}

void sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_QueryFill)->Apply(sizes);
BENCHMARK(BM_QueryFill_bare)->Apply(sizes);
BENCHMARK(BM_QueryFillMemory)->Apply(sizes)->Iterations(1);
BENCHMARK(BM_QueryFillMemory_bare)->Apply(sizes)->Iterations(1);
BENCHMARK(BM_FooterSum)->Apply(sizes);
BENCHMARK(BM_FooterSum_bare)->Apply(sizes);
BENCHMARK(BM_FilterRow)->Apply(sizes);
BENCHMARK(BM_FilterRow_bare)->Apply(sizes);
BENCHMARK(BM_FilterRowFirst)->Apply(sizes);
BENCHMARK(BM_FilterRowFirst_bare)->Apply(sizes);
BENCHMARK(BM_FilterClear)->Apply(sizes);
BENCHMARK(BM_FilterClear_bare)->Apply(sizes);
BENCHMARK(BM_SortText)->Apply(sizes);
BENCHMARK(BM_SortText_bare)->Apply(sizes);
BENCHMARK(BM_SortTextFirst)->Apply(sizes);
BENCHMARK(BM_SortTextFirst_bare)->Apply(sizes);
BENCHMARK(BM_SortNumber)->Apply(sizes);
BENCHMARK(BM_SortNumber_bare)->Apply(sizes);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
