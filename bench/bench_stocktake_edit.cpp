// One count typed over on a stocktake sheet of 30,000 lines in the window "库存盘点", shown
// offscreen: the count stored, the line's row and the footers shown again, the events processed.
// BM_StocktakeCountEdit_bare does the same work through the sqlite3 C API and plain C++: the
// update, the line read back, the three footer sums over every line, and a plain widget of the
// grid's size drawn again.
//
// The set is the real template in a temporary home with 30,000 parts and their open sheet lines
// written straight through SQL.
#include "core/DataModule.h"
#include "core/LoginState.h"
#include "core/RightSlots.h"
#include "core/Schema.h"
#include "inventory/StocktakeForms.h"
#include "platform/AppHome.h"
#include "platform/Db.h"
#include "platform/grid/DataGrid.h"

#include <QApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <vector>

namespace {

// Measures one edited count from the stored value to the redrawn window, on a set built once and
// shared by both cases. The bare case opens a second connection to the same file and keeps the
// lines in vectors, where a position stands for a row. Both step through the rows in the same
// scattered order, and main takes the form and data module down while the application still
// exists.
constexpr int kLines = 30000;
const QString kStore = QStringLiteral("总库");
const QString kNumber = QStringLiteral("PD20311201080000");

// Members are destroyed in reverse order, so the form goes before the data module and the
// temporary directory last, once nothing uses its files.
struct Bench {
    QTemporaryDir dir;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TF_KcPd> form;
    QString path;
};

Bench& bench()
{
    static Bench b = [] {
        Bench b;
        // Comes first, so that the calls below which make and look up the home's files find the
        // temporary directory.
        qputenv("DREVOLA_HOME", b.dir.path().toUtf8());
        schema::ensureHomeFiles();
        b.dm = std::make_unique<TDM>();
        b.dm->openRegistry();
        b.path = apphome::path(schema::kDefaultSetFile);
        b.dm->connectAccountSet(b.path);
        loginState().AccountDbPath = b.path;
        loginState().UserName = QStringLiteral("admin");
        loginState().UserId = QStringLiteral("01");
        loginState().UserRights.fill(QString(rights::kAdminLength, u'1'));
        loginState().UserWarehouses = {kStore};
        const QSqlDatabase db = b.dm->ADOConnection1();
        db::exec(db, QStringLiteral("insert or ignore into WareBasic(id,W_Name) values('W1',:v0)"), {kStore});
        // One transaction around the 60,000 inserts; without it each would be a commit of its own.
        db::exec(db, QStringLiteral("begin"));
        for (int i = 0; i < kLines; ++i) {
            const QString part = QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0'));
            db::exec(db, QStringLiteral("insert into PartBasic(P_ID,P_Name,P_Unit,P_Type) values(:v0,:v1,'个','T')"),
                     {part, QStringLiteral("配件%1").arg(i)});
            db::exec(db, QStringLiteral("insert into StockPD(pd_id,W_Name,P_ID,P_Name,P_Unit,P_Type,Part_SL,Part_CB,PD_SL,PDZT,"
                                        "Date_Time,U_Name) values(:v0,:v1,:v2,:v3,'个','T',:v4,:v5,:v4,0,'2031-12-01','admin')"),
                     {kNumber, kStore, part, QStringLiteral("配件%1").arg(i), double(i % 50 + 1), double(i % 97) + 0.25});
        }
        db::exec(db, QStringLiteral("commit"));
        b.form = std::make_unique<TF_KcPd>();
        b.form->resize(1200, 800);
        b.form->show();
        b.form->setSheet({kStore, QDate(2031, 12, 1), kNumber});
        // Lets the first layout and drawing happen here rather than in the first timed edit.
        QApplication::processEvents();
        return b;
    }();
    return b;
}

void BM_StocktakeCountEdit(benchmark::State& state)
{
    Bench& b = bench();
    int round = 0;
    for (auto _ : state) {
        // 7919 shares no factor with 30,000, so every line is visited once before one comes again:
        // rows 0, 7919, 15838, 23757, 1676 and so on.
        const int row = (round * 7919) % kLines;
        b.form->countEdited(row, QString::number(round % 40 + 1));
        QApplication::processEvents();
        ++round;
    }
    state.counters["lines"] = b.form->lineCount();
}

// A plain widget of the grid's size that draws a screenful of rows as text.
class Rows : public QWidget {
public:
    // Borrowed, and to be set before the widget is shown. It needs a count for each drawn row: a
    // height of 800 draws 33 rows, 330 texts in all.
    std::vector<double>* counts = nullptr;
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        for (int r = 0; r < height() / 24; ++r)
            for (int c = 0; c < 10; ++c)
                p.drawText(c * 110, r * 24 + 18, QString::number((*counts)[size_t(r)], 'f', 3));
    }
};

void BM_StocktakeCountEdit_bare(benchmark::State& state)
{
    Bench& b = bench();
    sqlite3* db = nullptr;
    sqlite3_open(b.path.toUtf8().constData(), &db);
    // The form's connection has the same file open, so a lock is waited for up to five seconds
    // instead of failing at once.
    sqlite3_busy_timeout(db, 5000);
    // The lines' book, cost and count kept in memory, as a grid keeps them.
    std::vector<qint64> ids;
    std::vector<double> book, cost, counts;
    {
        sqlite3_stmt* all = nullptr;
        sqlite3_prepare_v2(db, "select id,Part_SL,Part_CB,PD_SL from StockPD where W_Name=?1 and pd_id=?2 order by id", -1, &all, nullptr);
        const QByteArray store = kStore.toUtf8(), number = kNumber.toUtf8();
        sqlite3_bind_text(all, 1, store.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(all, 2, number.constData(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(all) == SQLITE_ROW) {
            ids.push_back(sqlite3_column_int64(all, 0));
            book.push_back(sqlite3_column_double(all, 1));
            cost.push_back(sqlite3_column_double(all, 2));
            counts.push_back(sqlite3_column_double(all, 3));
        }
        sqlite3_finalize(all);
    }
    sqlite3_stmt* update = nullptr;
    sqlite3_stmt* one = nullptr;
    sqlite3_prepare_v2(db, "update StockPD set PD_SL=?1 where id=?2 and PDZT=0", -1, &update, nullptr);
    sqlite3_prepare_v2(db, "select Part_SL,Part_CB,PD_SL from StockPD where id=?1", -1, &one, nullptr);
    Rows widget;
    widget.counts = &counts;
    widget.resize(1200, 800);
    widget.show();
    QApplication::processEvents();
    int round = 0;
    double footer = 0;
    for (auto _ : state) {
        const size_t row = size_t((round * 7919) % int(ids.size()));
        sqlite3_bind_double(update, 1, double(round % 40 + 1));
        sqlite3_bind_int64(update, 2, ids[row]);
        sqlite3_step(update);
        // SQLite refuses new values on a statement that has been stepped and not reset.
        sqlite3_reset(update);
        sqlite3_bind_int64(one, 1, ids[row]);
        if (sqlite3_step(one) == SQLITE_ROW)
            counts[row] = sqlite3_column_double(one, 2);
        sqlite3_reset(one);
        // Summed afresh over all lines after each edit. A count of 12 against a book figure of 10
        // at cost 2.25 adds 12, 2 and 4.5.
        double count = 0, difference = 0, amount = 0;
        for (size_t i = 0; i < counts.size(); ++i) {
            count += counts[i];
            difference += counts[i] - book[i];
            amount += (counts[i] - book[i]) * cost[i];
        }
        footer = count + difference + amount;
        // update only asks for a repaint; the drawing happens when the events are processed, still
        // inside the timing.
        widget.update();
        QApplication::processEvents();
        ++round;
    }
    // Keeps the compiler from dropping the sums, whose result nothing else uses.
    benchmark::DoNotOptimize(footer);
    // Both statements go before the close, since sqlite3_close refuses a connection that still has
    // statements.
    sqlite3_finalize(update);
    sqlite3_finalize(one);
    sqlite3_close(db);
    state.counters["lines"] = double(ids.size());
}

BENCHMARK(BM_StocktakeCountEdit)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_StocktakeCountEdit_bare)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    // Must be set before QApplication is made, which is when Qt chooses its platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The static Bench would otherwise outlive app, and a widget must be destroyed while the
    // application exists. The form goes before the data module.
    bench().form.reset();
    bench().dm.reset();
    return 0;
}
