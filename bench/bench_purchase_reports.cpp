// The purchase receipt and return query's four pages (documents, per part, journal, per
// category) and the purchase summary report's three folds (per part, type, supplier) for one
// month and for all time on a large set (DREVOLA_BENCH_SET): the project's
// query and fill (the grid's rows, or the fold of the category page) against the best
// hand-written statement through the sqlite3 C API reading the same rows.
//
// The benchmark works on its own copy of the set. Until the sample generator posts purchases,
// that copy gets 200,000 purchase movement rows (receipts and returns, five lines a document,
// two years) with their headers, written with plain SQL.
#include "BenchGrid.h"
#include "core/DataModule.h"
#include "core/LoginState.h"
#include "platform/Db.h"
#include "platform/grid/DataGrid.h"
#include "platform/reportkit/DateRangeBar.h"
#include "purchasing/reports/PurchaseQueries.h"
#include "purchasing/reports/PurchaseSummary.h"
#include "purchasing/reports/PurchaseSummaryForm.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using benchset::bindText;
using benchset::column;
using benchset::exec;
using benchset::fill;
using benchset::prepared;
using benchset::step;
using purchasing::PurchaseQueryFilter;

// With five lines a document this makes 200000 / 5 = 40000 documents, so 40000 header rows go with
// the movement rows.
constexpr int kSeedRows = 200000;
constexpr int kLinesPerDocument = 5;

// The month before the latest purchase movement of the set, and everything up to that movement.
QDate kMonthFrom(2024, 6, 1), kMonthTo(2024, 6, 30);
// prepareCopy replaces kAllTo and the month's two dates once it has found the latest purchase
// date; kAllFrom stays as it is. Both sides of a comparison take their dates from these variables,
// so they must be settled before the first case runs.
QDate kAllFrom(2000, 1, 1), kAllTo(2026, 12, 31);

// Receipts (85 %) and returns, 2023-01-01 to 2024-12-31, as the postings write them.
void seedPurchases(sqlite3* db)
{
    const std::vector<std::string> parts = column(db, "select P_ID from PartBasic");
    // Code and name travel as one tab-separated string, so a single random pick keeps the pair
    // together; splitTab takes it apart again for each document.
    std::vector<std::string> suppliers = column(db, "select Provide_id||char(9)||Provide_Name from ProvideBasic");
    std::vector<std::string> wares = column(db, "select distinct W_Name from Stock");
    const std::vector<std::string> handlers = column(db, "select Personnel_Name from PersonnelBasic");
    // Every document picks from these three lists, so none may be empty. Handlers may be missing:
    // the documents then carry an empty handler name.
    if (parts.empty() || suppliers.empty() || wares.empty()) {
        std::fprintf(stderr, "the set has no parts, suppliers or stock to buy\n");
        std::exit(1);
    }
    // The draws come from one generator in a fixed order. Adding, removing or moving a call to it
    // changes every row seeded after that point.
    benchset::Rng rng(19);
    // One transaction spans all 240,000 inserts; without it SQLite would commit each row on its
    // own, which is far slower.
    exec(db, "begin");
    // ?5 is used twice, so the unit price fills both Dj and Cb.
    sqlite3_stmt* line = benchset::statement(db,
        "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,KC_sl,Date_Time,U_Name,W_Name,DW_ID,DW_Name,"
        "Personnel_Name,Settlement) values(?1,?2,?3,?4,?5,?6,?5,0,?7,'admin',?8,?9,?10,?11,'现金')");
    sqlite3_stmt* head = benchset::statement(db,
        "insert into PJ_RK(id,dj_zt,Date_Time,Provide_id,Provide_Name,W_Name,Personnel_Name,Settlement,"
        "YF_je,SF_je,YH_je,U_Name) values(?1,?2,?3,?4,?5,?6,?7,'现金',?8,?9,0,'admin')");
    const QDateTime start(QDate(2023, 1, 1), QTime(8, 0));
    const int documents = kSeedRows / kLinesPerDocument;
    // Documents are spread evenly: 730 days are 63,072,000 seconds, divided by 40000 in whole
    // numbers gives a step of 1576 seconds. The last document (d = 39999) therefore falls on
    // 2024-12-30.
    for (int d = 0; d < documents; ++d) {
        const bool ret = rng() % 100 < 15;
        // The number comes from the shared counter d, so it is unique across both prefixes.
        const std::string id = (ret ? "TH" : "RK") + std::to_string(900000000 + d);
        const QDateTime when = start.addSecs(qint64(d) * (730LL * 86400 / documents));
        const std::string at = when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toStdString();
        const std::string& supplier = rng.pick(suppliers);
        const auto [sid, sname] = benchset::splitTab(supplier);
        const std::string& ware = rng.pick(wares);
        const std::string handler = handlers.empty() ? std::string() : rng.pick(handlers);
        // Collects the document's total over its lines, always as a positive sum; the sign of a
        // return is applied once, after the loop.
        double due = 0;
        for (int l = 0; l < kLinesPerDocument; ++l) {
            // Prices run from 1.00 to 200.99 and quantities from 1 to 20 in whole units.
            const double price = double(100 + rng() % 20000) / 100.0;
            const double qty = double(1 + rng() % 20);
            due += price * qty;
            bindText(line, 1, id);
            // Movement lines use 2 for a receipt and 3 for a return, while the header below uses 1
            // and 2. The queries filter each table by its own codes, so the two must not be mixed
            // up.
            sqlite3_bind_int(line, 2, ret ? 3 : 2);
            sqlite3_bind_text(line, 3, ret ? "配件退货" : "配件进货", -1, SQLITE_STATIC);
            bindText(line, 4, rng.pick(parts));
            sqlite3_bind_double(line, 5, price);
            // A return keeps a positive price and gets a negative quantity. That is why the
            // statements below use abs(Sl) for volumes and plain Sl for net figures.
            sqlite3_bind_double(line, 6, ret ? -qty : qty);
            bindText(line, 7, at);
            bindText(line, 8, ware);
            bindText(line, 9, sid);
            bindText(line, 10, sname);
            bindText(line, 11, handler);
            step(line);
        }
        // Rounded to cents before the sign is set: lines adding up to 1234.50 give 1234.50 on a
        // receipt and -1234.50 on a return.
        due = std::round(due * 100) / 100 * (ret ? -1 : 1);
        bindText(head, 1, id);
        sqlite3_bind_int(head, 2, ret ? 2 : 1);
        bindText(head, 3, at);
        bindText(head, 4, sid);
        bindText(head, 5, sname);
        bindText(head, 6, ware);
        bindText(head, 7, handler);
        sqlite3_bind_double(head, 8, due);
        // About one document in four gets 0 in SF_je, so its computed balance equals the full
        // amount; the others balance to zero.
        sqlite3_bind_double(head, 9, rng() % 4 == 0 ? 0 : due);
        step(head);
    }
    benchset::commitSeed(db, {line, head});
}

// The bench's own copy of the set, with purchases in it; DREVOLA_BENCH_SET then names the copy.
bool prepareCopy()
{
    // An empty path means there is nothing to work on. The caller then reports it and the cases
    // skip themselves.
    const QString copy = benchset::vacuumCopy("purchases.db");
    if (copy.isEmpty())
        return false;
    sqlite3* db = benchset::openCopy(copy);
    // A set with fewer than 100,000 purchase lines of its own is topped up with the seeded ones,
    // which are added to the existing rows. A set with more is measured as it stands.
    if (benchset::scalar(db, "select count(*) from StockChange where Zt in (2,3)") < kSeedRows / 2)
        seedPurchases(db);
    // The aggregate returns one row even when nothing matches, with NULL in it, so the column type
    // is tested as well as the step result. The seeded timestamps are year first and zero-padded,
    // so the greatest text is also the latest time.
    sqlite3_stmt* st = benchset::statement(db, "select max(Date_Time) from StockChange where Zt in (2,3)");
    if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL) {
        // The first ten characters are the date part; if they do not parse, the default dates stay
        // in force.
        const QDate last = QDate::fromString(
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))).left(10), Qt::ISODate);
        if (last.isValid()) {
            kAllTo = last;
            // With a latest movement on 2024-12-30 the month becomes 2024-11-01 to 2024-11-30.
            // Going one month on and one day back finds the last day whatever the month's length.
            // Taking the month before gives a complete month, not one cut off by the end of the
            // data.
            kMonthFrom = QDate(last.year(), last.month(), 1).addMonths(-1);
            kMonthTo = kMonthFrom.addMonths(1).addDays(-1);
        }
    }
    // The statement has to be finalized first, because sqlite3_close refuses to close a connection
    // that still has open statements.
    sqlite3_finalize(st);
    sqlite3_close(db);
    benchset::useSet(copy);
    return true;
}

// Chooses the same pair of dates as bindRange and bare, so the project's query and the
// hand-written one cover the same period.
PurchaseQueryFilter range(bool month)
{
    PurchaseQueryFilter f;
    f.from = month ? kMonthFrom : kAllFrom;
    f.to = month ? kMonthTo : kAllTo;
    return f;
}

// ------------------------------------------------------------------------------ ours

std::size_t documents(bool month) { return fill(purchasing::purchaseDocuments(range(month))); }
std::size_t perPart(bool month) { return fill(purchasing::purchasePartSummary(range(month))); }
std::size_t journal(bool month) { return fill(purchasing::purchaseJournal(range(month))); }
// This page is a computed result and not a grid, so the size of the returned collection is the row
// count.
std::size_t perCategory(bool month)
{
    return std::size_t(purchasing::purchaseByCategory(benchset::projectDb(), range(month)).size());
}

// The purchase summary report's three folds (query, fold, order by amount).
std::size_t summaryByPart(bool month)
{
    return std::size_t(purchasing::purchaseSummaryByPart(benchset::projectDb(), range(month)).size());
}
std::size_t summaryByType(bool month)
{
    return std::size_t(purchasing::purchaseSummaryByType(benchset::projectDb(), range(month)).size());
}
std::size_t summaryBySupplier(bool month)
{
    return std::size_t(purchasing::purchaseSummaryBySupplier(benchset::projectDb(), range(month)).size());
}

// ------------------------------------------------------------------------------ bare

void bindRange(sqlite3_stmt* st, bool month)
{
    benchset::bindRange(st, month ? kMonthFrom : kAllFrom, month ? kMonthTo : kAllTo);
}

std::size_t bare(const char* sql, bool month)
{
    return benchset::readRange(sql, month ? kMonthFrom : kAllFrom, month ? kMonthTo : kAllTo);
}

// The fourth amount is the open balance, worked out in SQL as YF_je less SF_je less YH_je. The
// upper bound is exclusive, as in all the statements here.
const char* kDocumentsBare =
    "select id,Date_Time,Provide_id,Provide_Name,W_Name,Personnel_Name,YF_je,SF_je,YH_je,round(YF_je-SF_je-YH_je,4),"
    "Settlement,InvoiceNO,bz,dj_zt from PJ_RK where Date_Time>=?1 and Date_Time<?2 and dj_zt in (1,2) "
    "order by Date_Time desc";
// The price is an average weighted by volume, whereas quantity and amount are net. Ten received at
// 5.00 and two returned at 4.00 give quantity 8, price (50 + 8) / 12 = 4.8333 and amount 50 - 8 =
// 42. The case yields 0 when the volume is zero, where SQLite's division would give NULL.
const char* kPerPartBare =
    "select s.P_ID,p.P_Name,p.P_Unit,p.P_Type,coalesce(c.NoteName,''),round(sum(s.Sl),4),"
    "case when round(sum(abs(s.Sl)),4)=0 then 0 else round(sum(s.Dj*abs(s.Sl))/sum(abs(s.Sl)),4) end,"
    "round(sum(s.Dj*s.Sl),4) from StockChange s join PartBasic p on p.P_ID=s.P_ID "
    "left join Part_Class c on c.Child_Num=p.P_Specifications "
    "where s.Date_Time>=?1 and s.Date_Time<?2 and s.Zt in (2,3) group by s.P_ID,p.P_Name,p.P_Type,c.NoteName,p.P_Unit";
// The inner join leaves out movements whose part is not in PartBasic, as it does in the other
// movement statements.
const char* kJournalBare =
    "select s.id,s.Date_Time,s.DW_Name,s.W_Name,s.P_ID,p.P_Name,p.P_Unit,s.Dj,s.Sl,round(s.Dj*s.Sl,4),s.Zt,s.Ztsm,"
    "s.Auto_ID,s.U_Name,s.Personnel_Name,s.Compare_ZW,s.bz from StockChange s join PartBasic p on p.P_ID=s.P_ID "
    "where s.Date_Time>=?1 and s.Date_Time<?2 and s.Zt in (2,3) order by s.Date_Time desc";
// Returns one group per category name and kind with positive totals; perCategoryBare pairs the two
// kinds and applies the sign. Parts without a class share the empty name.
const char* kPerCategoryBare =
    "select coalesce(c.NoteName,''),s.Zt,round(sum(abs(s.Sl)),4),round(sum(abs(s.Sl)*s.dzl*s.Dj),4) "
    "from StockChange s join PartBasic p on p.P_ID=s.P_ID left join Part_Class c on c.Child_Num=p.P_Specifications "
    "where s.Date_Time>=?1 and s.Date_Time<?2 and s.Zt in (2,3) group by coalesce(c.NoteName,''),s.Zt";

// The category fold by hand: scaled integers per name.
std::size_t perCategoryBare(bool month)
{
    sqlite3_stmt* st = prepared(kPerCategoryBare);
    bindRange(st, month);
    // The slots are receipt quantity and amount (0, 1), return quantity and amount (2, 3), then
    // net quantity and amount (4, 5). A new key starts with all six at zero.
    std::map<std::string, std::array<long long, 6>> rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
        // The statement coalesces the name, so this text is not NULL and can be used as a key
        // directly.
        auto& r = rows[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))];
        // Four decimals are kept as whole numbers: 12.5 becomes 125000. llround removes the small
        // binary error that truncating would turn into a missing last digit.
        const long long q = std::llround(sqlite3_column_double(st, 2) * 10000);
        const long long a = std::llround(sqlite3_column_double(st, 3) * 10000);
        const int zt = sqlite3_column_int(st, 1);
        r[zt == 2 ? 0 : 2] += q;
        r[zt == 2 ? 1 : 3] += a;
        // A category with 10 received and 4 returned ends with 100000 in slot 0, 40000 in slot 2
        // and 60000 in slot 4.
        r[4] += zt == 2 ? q : -q;
        r[5] += zt == 2 ? a : -a;
    }
    // The statement is reset and not finalized, so the next iteration can bind and run it again.
    sqlite3_reset(st);
    return rows.size();
}

// The inner query reduces the movements to at most two groups a part before names and class are
// joined on. It sorts them by part and kind for foldPartsBare, which merges neighbours.
const char* kSummaryPartBare =
    "select g.P_ID,p.P_Name,p.P_Unit,p.P_Type,coalesce(c.NoteName,''),g.Zt,g.sl,g.dj from ("
    "select s.P_ID as P_ID,s.Zt as Zt,round(sum(case when s.Zt=2 then s.Sl else abs(s.Sl) end),4) as sl,"
    "case when round(sum(abs(s.Sl)),4)=0 then 0 else round(sum(s.Dj*abs(s.Sl))/sum(abs(s.Sl)),4) end as dj "
    "from StockChange s join PartBasic p on p.P_ID=s.P_ID where s.Date_Time>=?1 and s.Date_Time<?2 and s.Zt in (2,3) "
    "group by s.P_ID,s.Zt order by s.P_ID,s.Zt) g join PartBasic p on p.P_ID=g.P_ID "
    "left join Part_Class c on c.Child_Num=p.P_Specifications";
// The class code is grouped and selected along with the name, because totalsBare adds up by the
// first column; two classes with the same name stay apart.
const char* kSummaryTypeBare =
    "select coalesce(c.Child_Num,''),coalesce(c.NoteName,''),s.Zt,round(sum(abs(s.Sl)),4),round(sum(abs(s.Sl)*s.Dj),4) "
    "from StockChange s join PartBasic p on p.P_ID=s.P_ID left join Part_Class c on c.Child_Num=p.P_Specifications "
    "where s.Date_Time>=?1 and s.Date_Time<?2 and s.Zt in (2,3) group by c.NoteName,s.Zt,c.Child_Num";
// Has the same five-column layout as the type statement, so totalsBare can fold both.
const char* kSummarySupplierBare =
    "select s.DW_ID,s.DW_Name,s.Zt,round(sum(abs(s.Sl)),4),round(sum(abs(s.Sl)*s.Dj),4) "
    "from StockChange s join PartBasic p on p.P_ID=s.P_ID "
    "where s.Date_Time>=?1 and s.Date_Time<?2 and s.Zt in (2,3) group by s.DW_ID,s.DW_Name,s.Zt";

// One line of the per-part report. The numbers are scaled by 10000: received and returned
// quantity, net quantity, unit price and net amount.
struct BarePartRow {
    std::string code, name, unit, spec, type;
    long long jhsl = 0, thsl = 0, zsl = 0, dj = 0, zje = 0;
};

// Turns a NULL column into an empty string; building a std::string from a null pointer is
// undefined behaviour.
std::string text(sqlite3_stmt* st, int i)
{
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
    return t ? t : "";
}

// The per-part fold by hand on scaled integers, groups arriving by code, then kind.
std::vector<BarePartRow> foldPartsBare(bool month)
{
    sqlite3_stmt* st = prepared(kSummaryPartBare);
    bindRange(st, month);
    std::vector<BarePartRow> rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::string code = text(st, 0);
        const int zt = sqlite3_column_int(st, 5);
        const long long q = std::llround(sqlite3_column_double(st, 6) * 10000);
        const long long price = std::llround(sqlite3_column_double(st, 7) * 10000);
        // Both factors are scaled by 10000, so the product is scaled twice and one scale is
        // divided out. 12.5 at 3.00 is 125000 * 30000 / 10000 = 375000, that is 37.5. The
        // intermediate value needs 64 bits, and the division drops anything beyond four decimals.
        const long long amount = q * price / 10000;
        // Only the last row is compared, so groups of one part must arrive next to each other;
        // separated ones would become two report rows.
        if (rows.empty() || rows.back().code != code) {
            BarePartRow r{std::move(code), text(st, 1), text(st, 2), text(st, 3), text(st, 4)};
            // The price is taken from the part's first group and not touched by a second one. With
            // receipts arriving before returns it is the receipt price, and the return price only
            // for a part that was just returned.
            r.dj = price;
            (zt == 2 ? r.jhsl : r.thsl) = q;
            r.zsl = zt == 2 ? q : -q;
            r.zje = zt == 2 ? amount : -amount;
            rows.push_back(std::move(r));
            continue;
        }
        // Second group of the same part. Ten received and four returned at 5.00 leave a net
        // quantity of 60000 and a net amount of 500000 - 200000 = 300000.
        BarePartRow& r = rows.back();
        (zt == 2 ? r.jhsl : r.thsl) += q;
        r.zsl += zt == 2 ? q : -q;
        r.zje += zt == 2 ? amount : -amount;
    }
    sqlite3_reset(st);
    // Largest net amount first; the stable sort keeps parts with equal amounts in the order they
    // arrived.
    std::stable_sort(rows.begin(), rows.end(), [](const BarePartRow& a, const BarePartRow& b) { return a.zje > b.zje; });
    return rows;
}

std::size_t summaryByPartBare(bool month) { return foldPartsBare(month).size(); }

// The per-type and per-supplier folds by hand: totals per code, ordered by amount.
std::size_t totalsBare(const char* sql, bool month)
{
    // The statement passed in must deliver code, name, kind, quantity and amount in that order,
    // since the columns are read by position.
    sqlite3_stmt* st = prepared(sql);
    bindRange(st, month);
    struct Row {
        std::string name;
        // Uses the same six slots as perCategoryBare, with the net quantity and amount in 4 and 5.
        std::array<long long, 6> v{};
    };
    std::map<std::string, Row> byCode;
    while (sqlite3_step(st) == SQLITE_ROW) {
        // An entry is created only for a code not seen yet, and its name comes from that first
        // group; later groups just add to the totals.
        auto [it, fresh] = byCode.try_emplace(text(st, 0));
        if (fresh)
            it->second.name = text(st, 1);
        auto& r = it->second.v;
        const int zt = sqlite3_column_int(st, 2);
        const long long q = std::llround(sqlite3_column_double(st, 3) * 10000);
        const long long a = std::llround(sqlite3_column_double(st, 4) * 10000);
        r[zt == 2 ? 0 : 2] += q;
        r[zt == 2 ? 1 : 3] += a;
        // The net figures are derived afresh from the running totals after each group, so they are
        // right whether a code has one kind or both.
        r[4] = r[0] - r[2];
        r[5] = r[1] - r[3];
    }
    sqlite3_reset(st);
    // Sorting pointers avoids moving the names and totals about. They point into byCode, whose
    // elements stay in place, and must not outlive it.
    std::vector<const Row*> rows;
    rows.reserve(byCode.size());
    for (const auto& [code, row] : byCode)
        rows.push_back(&row);
    std::stable_sort(rows.begin(), rows.end(), [](const Row* a, const Row* b) { return a->v[5] > b->v[5]; });
    return rows.size();
}

std::size_t summaryByTypeBare(bool month) { return totalsBare(kSummaryTypeBare, month); }
std::size_t summaryBySupplierBare(bool month) { return totalsBare(kSummarySupplierBare, month); }

// ------------------------------------------------------------------------------ the window

// The summary window as the operator has it (1200x700, its first tab), on the bench's copy
// with a home of its own; "查询" runs the shown tab: query, fold, grid, footers, the hidden
// chart's bars, and the grid drawn again.
class SummaryWindow {
public:
    // Connection and user name are set before the window is built, so its constructor already
    // finds them in place.
    SummaryWindow()
    {
        qputenv("DREVOLA_HOME", m_home.path().toUtf8());
        m_dm.connectAccountSet(benchset::setPath());
        loginState().UserName = QStringLiteral("admin");
        m_window = std::make_unique<TF_P_cghz>();
        m_window->resize(1200, 700);
        m_window->show();
        QApplication::processEvents();
    }
    // The tab and the dates are set before the click, because the click queries whatever is
    // selected at that moment. The event loop is then run so that the pending repaint happens
    // inside the measured call.
    std::size_t query(bool month, int tab)
    {
        m_window->PageControl1->setCurrentIndex(tab);
        m_window->dates->setRange(month ? kMonthFrom : kAllFrom, month ? kMonthTo : kAllTo);
        m_window->BitBtn1->click();
        QApplication::processEvents();
        // The order must match the tab indexes, and tab must be 0, 1 or 2.
        const TF_P_cghz::Tab* t[] = {&m_window->byPart, &m_window->byType, &m_window->bySupplier};
        return std::size_t(t[tab]->summary->rowCount());
    }

private:
    QTemporaryDir m_home;
    TDM m_dm;
    // Held by pointer because a direct member would be constructed before the constructor body has
    // connected m_dm.
    std::unique_ptr<TF_P_cghz> m_window;
};

// Built on the first call and not at program start, since a widget may only be created once
// QApplication exists.
SummaryWindow& summaryWindow()
{
    static auto* w = new SummaryWindow; // kept past QApplication's end: never destroyed
    return *w;
}

// The plainest picture of the per-part rows: a widget of the window's size with the titles, the
// rows in sight (texts with QPainter::drawText, numbers right-aligned), the grid lines and the
// row count under them.
class BarePartView : public QWidget {
public:
    BarePartView()
    {
        resize(1200, 700);
        show();
        QApplication::processEvents();
    }
    // update() merely schedules a paint; running the event loop makes it happen before the call
    // returns, so the caller's timing includes the drawing.
    void showRows(std::vector<BarePartRow> rows)
    {
        m_rows = std::move(rows);
        update();
        QApplication::processEvents();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        static const int widths[] = {100, 160, 50, 80, 100, 90, 90, 90, 90, 110};
        static const char* titles[] = {"商品编号", "商品名称", "单位", "规格", "商品类型", "进货数量", "退货数量",
                                       "总数量", "单价", "总金额"};
        QPainter p(this);
        p.fillRect(rect(), palette().base());
        p.setPen(palette().color(QPalette::Text));
        // One text line plus 8 pixels of padding. Titles, rows and the count line all use this
        // height.
        const int h = fontMetrics().height() + 8;
        int x = 0;
        for (int c = 0; c < 10; ++c) {
            p.drawText(QRect(x + 3, 0, widths[c] - 6, h), Qt::AlignCenter, QString::fromUtf8(titles[c]));
            x += widths[c];
        }
        // Two line heights are set aside for titles and count, and one row is added for the one
        // only partly in sight. With a line height of 24 that is (700 - 48) / 24 = 27, plus 1 = 28
        // rows, or fewer if the result is shorter.
        const int inSight = std::min(int(m_rows.size()), (height() - 2 * h) / h + 1);
        for (int i = 0; i < inSight; ++i) {
            const BarePartRow& r = m_rows[std::size_t(i)];
            const int y = h + i * h;
            // Undoes the scaling for display: 375000 with two decimals is shown as 37.50.
            const auto number = [](long long v, int decimals) { return QString::number(double(v) / 10000, 'f', decimals); };
            const QString texts[] = {QString::fromStdString(r.code), QString::fromStdString(r.name),
                                     QString::fromStdString(r.unit), QString::fromStdString(r.spec),
                                     QString::fromStdString(r.type), number(r.jhsl, 3), number(r.thsl, 3),
                                     number(r.zsl, 3), number(r.dj, 2), number(r.zje, 2)};
            x = 0;
            for (int c = 0; c < 10; ++c) {
                // The first five columns are texts and the rest numbers. The 3-pixel inset on both
                // sides keeps neighbouring columns apart.
                p.drawText(QRect(x + 3, y, widths[c] - 6, h), (c >= 5 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                           texts[c]);
                x += widths[c];
            }
            p.drawLine(0, y + h - 1, x, y + h - 1);
        }
        // Shows the count of all rows held, not just those drawn.
        p.drawText(QRect(3, height() - h, 300, h), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("记录数：%1").arg(m_rows.size()));
    }

private:
    std::vector<BarePartRow> m_rows;
};

// Measures the real window for one tab and period. A skipped case must return before the state
// loop, which is why the file is checked first.
void windowCase(benchmark::State& state, bool month, int tab)
{
    if (!QFileInfo::exists(benchset::setPath())) {
        state.SkipWithError("DREVOLA_BENCH_SET names no account set");
        return;
    }
    std::size_t rows = 0;
    for (auto _ : state)
        rows = summaryWindow().query(month, tab);
    // The row count is reported beside the time, so a case and its bare counterpart can be checked
    // for having read the same amount.
    state.counters["rows"] = double(rows);
}

void windowBare(benchmark::State& state, bool month)
{
    if (!QFileInfo::exists(benchset::setPath())) {
        state.SkipWithError("DREVOLA_BENCH_SET names no account set");
        return;
    }
    // Created before the loop, so building and first showing the view is not part of the measured
    // time.
    BarePartView view;
    std::size_t rows = 0;
    for (auto _ : state) {
        std::vector<BarePartRow> r = foldPartsBare(month);
        // The count is taken before the rows are moved into the view, which leaves r without them.
        rows = r.size();
        view.showRows(std::move(r));
    }
    state.counters["rows"] = double(rows);
}

// Only the first tab has window cases, as the bare view draws just the per-part columns.
void BM_SummaryWindowByPart_Month(benchmark::State& s) { windowCase(s, true, 0); }
void BM_SummaryWindowByPart_Month_bare(benchmark::State& s) { windowBare(s, true); }
void BM_SummaryWindowByPart_AllTime(benchmark::State& s) { windowCase(s, false, 0); }
void BM_SummaryWindowByPart_AllTime_bare(benchmark::State& s) { windowBare(s, false); }
BENCHMARK(BM_SummaryWindowByPart_Month)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SummaryWindowByPart_Month_bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SummaryWindowByPart_AllTime)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SummaryWindowByPart_AllTime_bare)->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------------------------ cases

template <std::size_t (*Work)(bool)>
void run(benchmark::State& state, bool month)
{
    if (!QFileInfo::exists(benchset::setPath())) {
        state.SkipWithError("DREVOLA_BENCH_SET names no account set");
        return;
    }
    std::size_t rows = 0;
    for (auto _ : state)
        rows = Work(month);
    state.counters["rows"] = double(rows);
}

// These wrappers bind a statement to bare, giving it the one-argument form that run expects.
std::size_t documentsBare(bool month) { return bare(kDocumentsBare, month); }
std::size_t perPartBare(bool month) { return bare(kPerPartBare, month); }
std::size_t journalBare(bool month) { return bare(kJournalBare, month); }

// Makes and registers four cases a page: ours and bare, for the month and for all time.
// PAGE(Journal, ...) yields BM_Journal_Month, BM_Journal_Month_bare, BM_Journal_AllTime and
// BM_Journal_AllTime_bare.
#define PAGE(Name, Ours, Bare)                                                                          \
    void BM_##Name##_Month(benchmark::State& s) { run<Ours>(s, true); }                               \
    void BM_##Name##_Month_bare(benchmark::State& s) { run<Bare>(s, true); }                          \
    void BM_##Name##_AllTime(benchmark::State& s) { run<Ours>(s, false); }                            \
    void BM_##Name##_AllTime_bare(benchmark::State& s) { run<Bare>(s, false); }                       \
    BENCHMARK(BM_##Name##_Month)->Unit(benchmark::kMillisecond);                                      \
    BENCHMARK(BM_##Name##_Month_bare)->Unit(benchmark::kMillisecond);                                 \
    BENCHMARK(BM_##Name##_AllTime)->Unit(benchmark::kMillisecond);                                    \
    BENCHMARK(BM_##Name##_AllTime_bare)->Unit(benchmark::kMillisecond);

// Each line pairs a project function with the hand-written one for the same page. Registration
// happens during static initialization, before main starts.
PAGE(Documents, documents, documentsBare)
PAGE(PerPart, perPart, perPartBare)
PAGE(Journal, journal, journalBare)
PAGE(PerCategory, perCategory, perCategoryBare)
PAGE(SummaryByPart, summaryByPart, summaryByPartBare)
PAGE(SummaryByType, summaryByType, summaryByTypeBare)
PAGE(SummaryBySupplier, summaryBySupplier, summaryBySupplierBare)

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first. A
    // value already set in the environment wins, which allows a run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("DREVOLA_CHARTS"))
        qputenv("DREVOLA_CHARTS", DREVOLA_CHARTS_MODULE);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Runs before any case, because it settles the dates and the set path they all read. On
    // failure the program carries on, and each case reports itself as skipped.
    if (!prepareCopy())
        std::fprintf(stderr, "DREVOLA_BENCH_SET names no account set: every case is skipped\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
