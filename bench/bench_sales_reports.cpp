// The sales report windows' reads on a large set (DREVOLA_BENCH_SET), each against its bare twin
// reading the same rows through the sqlite3 C API: the sales and returns query's four pages and
// the ranking's three for a month, the customer event log for a month, and the unsold parts,
// customer tracking and slow-moving parts over all history. Ours: the query and fill (the
// grid's rows) or the service's fold; the twins fold by hand on scaled integers. Only reads.
#include "BenchGrid.h"
#include "core/Upgrade.h"
#include "salesreports/CustomerEvents.h"
#include "salesreports/CustomerTracking.h"
#include "salesreports/PartAnalyses.h"
#include "salesreports/SalesQueries.h"
#include "salesreports/SalesRanking.h"
#include "salesreports/StoredTotals.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using benchset::fill;
using benchset::prepared;

// The month before the newest sales line of the set.
QDate kFrom, kTo;

// The month comes from the data, not from the clock, so an old set still gives a full month of
// rows. With the newest Zt=4 line on 2024-03-17, kFrom becomes 2024-02-01 and kTo 2024-02-29. The
// filters and the bound ranges both read these two globals, so this must run before the first
// benchmark.
void pickMonth()
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(benchset::bareDb(), "select max(Date_Time) from StockChange where Zt=4", -1, &st, nullptr);
    QDate last = QDate::currentDate();
    // max() without a group by gives one row even when no line matches, holding NULL; the type
    // check then keeps today's date. Only the first ten characters, the date part, are parsed.
    if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL)
        last = QDate::fromString(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))).left(10),
                                 Qt::ISODate);
    sqlite3_finalize(st);
    // Going to the first of the month before stepping back avoids a day that the shorter month
    // lacks, and January steps to December of the year before.
    kFrom = QDate(last.year(), last.month(), 1).addMonths(-1);
    kTo = kFrom.addMonths(1).addDays(-1);
}

// ------------------------------------------------------------------------------ ours

salesreports::SalesQueryFilter salesMonth()
{
    // Only the dates are set; the other fields keep their defaults. The filter is built anew on
    // each call, inside the timed work.
    salesreports::SalesQueryFilter f;
    f.from = kFrom;
    f.to = kTo;
    return f;
}

salesreports::RankingFilter rankingMonth()
{
    salesreports::RankingFilter f;
    f.from = kFrom;
    f.to = kTo;
    return f;
}

// ------------------------------------------------------------------------------ bare

// ?1 and ?2: the month as a range on the full date text.
sqlite3_stmt* monthly(const char* sql)
{
    // The callers reset this statement when they are done and do not finalize it, so the next
    // iteration can bind and step it again.
    sqlite3_stmt* st = prepared(sql);
    benchset::bindRange(st, kFrom, kTo);
    return st;
}

// For twins whose SQL does all the folding: the rows are only stepped through and counted. The
// reset is needed because sqlite3 refuses new bindings on a statement that is still being stepped.
std::size_t readMonthly(const char* sql)
{
    sqlite3_stmt* st = monthly(sql);
    const std::size_t n = benchset::readAll(st);
    sqlite3_reset(st);
    return n;
}

std::string text(sqlite3_stmt* st, int i)
{
    // A NULL column comes back as a null pointer, from which a std::string must not be built, so
    // it becomes an empty string.
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
    return t ? t : "";
}

// Amounts as whole ten-thousandths, so that sums and differences are exact: 12.345 becomes 123450.
// A NULL column reads as 0.
long long units(sqlite3_stmt* st, int i) { return std::llround(sqlite3_column_double(st, i) * 10000); }

// The two computed columns are what is still owed and the profit. With YS_je 100, SS_je 60, YH_je
// 5 and YFK_JE 10 the first gives 25; with XS_CB 70 the second also gives 25. Rounding to four
// decimals drops the tails that floating subtraction leaves.
const char* kDocumentsBare =
    "select id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,XS_CB,YS_je,SS_je,YH_je,YFK_JE,round(YS_je-SS_je-YH_je-YFK_JE,4),"
    "Personnel_Name,Settlement,bz,Dj_zt,round(YS_je-XS_CB-YH_je,4) from PJ_CK "
    "where Date_Time>=?1 and Date_Time<?2 and Dj_zt in (1,2) order by Date_Time desc";
// Quantities are summed with their stored sign here, unlike in the per-category query, which takes
// abs. The left join keeps parts without a class, shown with an empty name. Profit per line is
// (Dj*dzl-Cb)*Sl: 10 at a rate of 0.9 with a cost of 6 and a quantity of 4 gives 12.
const char* kPerPartBare =
    "select s.P_ID,p.P_Name,p.P_Type,coalesce(c.NoteName,''),p.P_Unit,round(sum(s.Sl),4),round(sum(s.Sl*s.Cb),4),"
    "round(sum(s.Dj*s.Sl*s.dzl),4),round(sum((s.Dj*s.dzl-s.Cb)*s.Sl),4) from StockChange s "
    "join PartBasic p on p.P_ID=s.P_ID left join Part_Class c on c.Child_Num=p.P_Specifications "
    "where s.Date_Time>=?1 and s.Date_Time<?2 and s.Zt in (4,5) group by s.P_ID,p.P_Name,p.P_Type,c.NoteName,p.P_Unit";
// One row per stock line, without grouping. The inner join leaves out lines whose part is not in
// PartBasic.
const char* kJournalBare =
    "select s.id,s.Zt,s.Ztsm,s.P_ID,p.P_Name,p.P_Unit,s.Dj,s.dzl,s.Sl,round(s.Dj*s.Sl*s.dzl,4),s.Cb,"
    "round((s.Dj*s.dzl-s.Cb)*s.Sl,4),s.Date_Time,s.U_Name,s.W_Name,s.DW_Name,s.Personnel_Name "
    "from StockChange s join PartBasic p on p.P_ID=s.P_ID "
    "where s.Date_Time>=?1 and s.Date_Time<?2 and s.Zt in (4,5) order by s.Date_Time desc";
// Grouping by Zt as well gives up to two rows per category. The sign is dropped by abs because
// perCategoryBare sets it again from Zt.
const char* kPerCategoryBare =
    "select coalesce(c.NoteName,''),s.Zt,round(sum(abs(s.Sl)),4),round(sum(abs(s.Sl)*s.dzl*s.Dj),4) "
    "from StockChange s join PartBasic p on p.P_ID=s.P_ID left join Part_Class c on c.Child_Num=p.P_Specifications "
    "where s.Date_Time>=?1 and s.Date_Time<?2 and s.Zt in (4,5) group by coalesce(c.NoteName,''),s.Zt";

// Folds the rows for Zt 4 and 5 into one entry per category: slots 0 and 1 hold the sold quantity
// and amount, 2 and 3 the returned ones, 4 and 5 the net. A sale of 10 for 500 and a return of 2
// for 100 give a net of 8 for 400, held as 80000 and 4000000.
std::size_t perCategoryBare()
{
    sqlite3_stmt* st = monthly(kPerCategoryBare);
    std::map<std::string, std::array<long long, 6>> rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
        // The first access adds an array of zeros, so a category with returns alone works too and
        // ends with a negative net.
        auto& r = rows[text(st, 0)];
        const long long q = units(st, 2), a = units(st, 3);
        const bool sale = sqlite3_column_int(st, 1) == 4;
        r[sale ? 0 : 2] += q;
        r[sale ? 1 : 3] += a;
        r[4] += sale ? q : -q;
        r[5] += sale ? a : -a;
    }
    sqlite3_reset(st);
    return rows.size();
}

// The three rankings by their own groupings, as a hand-written report would read them.
const char* kRankPartBare =
    "select s.P_ID,p.P_Name,p.P_Unit,p.P_Type,coalesce(c.NoteName,''),round(sum(s.Sl),4),round(sum(s.Dj*s.Sl*s.dzl),4),"
    "round(sum(s.Sl*s.Cb),4) from StockChange s join PartBasic p on p.P_ID=s.P_ID "
    "left join Part_Class c on c.Child_Num=p.P_Specifications "
    "where s.Date_Time>=?1 and s.Date_Time<?2 and s.wx_zt=0 and s.Zt in (4,5,6) group by s.P_ID";
// No column of PartBasic is read, yet the join matters: it drops lines whose part is missing
// there, as in the other two rankings. Grouping by id and name together gives a customer with two
// spellings on its lines two rows.
const char* kRankCustomerBare =
    "select s.DW_ID,s.DW_Name,round(sum(s.Sl),4),round(sum(s.Dj*s.Sl*s.dzl),4),round(sum(s.Sl*s.Cb),4) "
    "from StockChange s join PartBasic p on p.P_ID=s.P_ID "
    "where s.Date_Time>=?1 and s.Date_Time<?2 and s.wx_zt=0 and s.Zt in (4,5,6) group by s.DW_ID,s.DW_Name";
// Handlers are grouped by name alone. Like the other two rankings it takes Zt 4, 5 and 6 with
// wx_zt=0, a different choice of lines from the sales queries above.
const char* kRankHandlerBare =
    "select s.Personnel_Name,round(sum(s.Sl),4),round(sum(s.Dj*s.Sl*s.dzl),4),round(sum(s.Sl*s.Cb),4) "
    "from StockChange s join PartBasic p on p.P_ID=s.P_ID "
    "where s.Date_Time>=?1 and s.Date_Time<?2 and s.wx_zt=0 and s.Zt in (4,5,6) group by s.Personnel_Name";

// Runs the three groupings one after another and adds up their row counts, the same total that
// BM_Ranking returns for its three lists.
std::size_t rankingBare()
{
    std::size_t n = 0;
    for (const char* sql : {kRankPartBare, kRankCustomerBare, kRankHandlerBare}) {
        sqlite3_stmt* st = monthly(sql);
        // The three queries differ in their leading text columns but end alike in quantity, amount
        // and cost, so the figures are indexed from the end: columns 5 to 7 of the part ranking's
        // eight, 1 to 3 of the handler ranking's four.
        const int cols = sqlite3_column_count(st);
        std::vector<std::array<long long, 4>> rows;
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::array<long long, 4> r{units(st, cols - 3), units(st, cols - 2), units(st, cols - 1), 0};
            // Profit is taken on the scaled integers, amount less cost, and so needs no rounding.
            r[3] = r[1] - r[2];
            // The text columns are fetched as well, so that the twin pays for reading them as a
            // report would.
            for (int i = 0; i < cols - 3; ++i)
                benchmark::DoNotOptimize(sqlite3_column_text(st, i));
            rows.push_back(r);
        }
        sqlite3_reset(st);
        n += rows.size();
    }
    return n;
}

// A receipt's cash given to documents since reversed counts as received (looked up by its number).
const char* kEventsBare =
    "select id,case Dj_zt when 1 then '销售出库' when 2 then '销售退货' when 3 then '客户付款' when 4 then '维修销售' "
    "else '' end,Date_Time,C_id,C_Name,W_Name,InvoiceNO,YS_je,round(SS_je+held,4),YH_je,YFK_JE,"
    "round(YS_je-SS_je-held-YH_je-YFK_JE,4),Personnel_Name,Settlement,bz,Dj_zt,sm from (select c.*,case when c.Dj_zt=3 then "
    "(select total(k.Fk_je) from KhFk k join Del_pj d on d.id=k.FkTo_ID where k.Fk_ID=c.id and k.FkTo_ID<>c.id) else 0 end "
    "held from PJ_CK c where c.Date_Time>=?1 and c.Date_Time<?2) order by Date_Time desc";

// Unsold parts, first rule with 30 days, by hand: the stock per part, one pass over the sales
// lines into sorted stamps per part, then the newest purchase per part and supplier searched in
// them.
long long stampKey(const unsigned char* t)
{
    // Joins the digits of a stamp into one number: '2024-03-05 08:09:10' becomes 20240305080910.
    // Such numbers sort in time order only among stamps with the same count of digits, since a
    // bare date gives the much smaller 20240305. A null pointer gives 0.
    long long key = 0;
    for (; t && *t; ++t)
        if (*t >= '0' && *t <= '9')
            key = key * 10 + (*t - '0');
    return key;
}

std::size_t unsoldBare()
{
    struct Stocked {
        std::string name, unit, spec, remark;
        long long qty;
    };
    struct Sales {
        std::vector<long long> stamps;
        std::string last;
    };
    std::unordered_map<std::string, Stocked> stock;
    sqlite3_stmt* st = prepared("select Stock.P_ID,b.P_Name,b.P_Unit,b.P_Type,b.P_BZ,round(sum(Part_SL),4) from Stock "
                                "join PartBasic b on b.P_ID=Stock.P_ID group by Stock.P_ID");
    // Only parts found in both Stock and PartBasic get an entry, and this map decides which parts
    // can be reported. A part whose stock sums to zero is still in it.
    while (sqlite3_step(st) == SQLITE_ROW)
        stock.emplace(text(st, 0), Stocked{text(st, 1), text(st, 2), text(st, 3), text(st, 4), units(st, 5)});
    sqlite3_reset(st);
    std::unordered_map<std::string, Sales> sales;
    st = prepared("select P_ID,Date_Time from StockChange where Zt in (4,6)");
    while (sqlite3_step(st) == SQLITE_ROW) {
        std::string id = text(st, 0);
        // Sales of parts outside the stock map could not affect the result, so their stamps are
        // not kept.
        if (!stock.count(id))
            continue;
        Sales& s = sales[id];
        std::string at = text(st, 1);
        s.stamps.push_back(stampKey(sqlite3_column_text(st, 1)));
        if (at > s.last)
            s.last = std::move(at);
    }
    sqlite3_reset(st);
    // The stamps arrive in no set order, and the binary search further down needs them sorted.
    for (auto& [id, s] : sales)
        std::sort(s.stamps.begin(), s.stamps.end());
    // Both stamps of the window come from SQL. datetime() writes the full 'YYYY-MM-DD HH:MM:SS'
    // form, so the end of the window has 14 digits like a full stored stamp and the two keys can
    // be compared.
    st = prepared("select P_ID,DW_Name,max(Date_Time),datetime(max(Date_Time),'+30 days') from StockChange where Zt=2 "
                  "group by P_ID,DW_Name order by P_ID,DW_Name");
    std::size_t n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const auto part = stock.find(text(st, 0));
        if (part == stock.end())
            continue;
        const long long from = stampKey(sqlite3_column_text(st, 2));
        const long long until = stampKey(sqlite3_column_text(st, 3));
        const auto s = sales.find(part->first);
        // A part without a single sale skips this block and is counted as unsold.
        if (s != sales.end()) {
            // Finds the first sale at or after the purchase; if that one is past the window, so
            // are all later ones. For a purchase on 2024-01-10 at 09:00:00 the window ends on
            // 2024-02-09 at 09:00:00, both ends included: a sale on 2024-01-20 drops the row, a
            // first sale on 2024-03-01 keeps it.
            const auto first = std::lower_bound(s->second.stamps.begin(), s->second.stamps.end(), from);
            if (first != s->second.stamps.end() && *first <= until)
                continue;
        }
        benchmark::DoNotOptimize(text(st, 1));
        ++n;
    }
    sqlite3_reset(st);
    return n;
}

// Each sum is grouped per customer in its own subquery before joining, so the joins do not
// multiply amounts. The left joins keep customers without sales or documents, with an empty date
// and zeros. What is owed falls by the held cash: 500 less 120 gives 380.
const char* kTrackingBare =
    "select c.C_ID,c.C_Name,t.NoteName,c.C_Linkman,c.C_Tel,c.C_Personnel_Name,coalesce(l.rq,''),coalesce(m.je,0),"
    "round(coalesce(m.qk,0)-coalesce(p.held,0),4),c.C_Address from CustomerBasic c left join Customer_Type t "
    "on t.Child_Num=c.C_Type left join (select DW_ID,max(Date_Time) as rq from StockChange where Zt=4 and id like 'CK%' "
    "group by DW_ID) l on l.DW_ID=c.C_ID left join (select C_id,round(sum(YS_je),4) as je,"
    "round(sum(YS_je-SS_je-YH_je-YFK_JE),4) as qk from PJ_CK where coalesce(bz,'')<>'POS销售' group by C_id) m on m.C_id=c.C_ID "
    // The cash receipts gave to documents since reversed: paid ahead.
    "left join (select r.C_id,sum(k.Fk_je) held from Del_pj d join KhFk k on k.FkTo_ID=d.id join PJ_CK r on r.id=k.Fk_ID "
    "where k.Fk_ID<>k.FkTo_ID and coalesce(r.bz,'')<>'POS销售' group by r.C_id) p on p.C_id=c.C_ID";

// Slow-moving parts by hand from the same sources: the monthly totals per part, the rows they
// count differently, the stock per part, then the catalogue, folded on a hash map.
std::size_t slowBare()
{
    // The key counters tell whether rows exist at all, which the sums cannot: a part whose
    // quantities cancel out to zero has still moved and stays in the result.
    struct Flow {
        double in = 0, sold = 0, stock = 0;
        long long inKeys = 0, soldKeys = 0;
        bool stocked = false, offSold = false;
    };
    std::unordered_map<std::string, Flow> flows;
    // Lowercases the ASCII letters of a part id, so that "A1" and "a1" share one entry. This is
    // why the loops below add to a Flow instead of assigning to it: two SQL groups may meet in
    // one.
    const auto key = [](sqlite3_stmt* st) {
        std::string k = text(st, 0);
        for (char& c : k)
            if (c >= 'A' && c <= 'Z')
                c = char(c + ('a' - 'A'));
        return k;
    };
    // total() gives 0 where sum() would give NULL, so no column needs a null check. Zt 1 to 3
    // count as incoming, 4 to 6 as sold.
    sqlite3_stmt* st = prepared("select P_ID,total(case when Zt<=3 then sl end),total(case when Zt>=4 then sl end),"
                                "count(case when Zt<=3 then 1 end),count(case when Zt>=4 then 1 end) from StockMonth "
                                "where Zt between 1 and 6 group by P_ID");
    while (sqlite3_step(st) == SQLITE_ROW) {
        Flow& f = flows[key(st)];
        f.in += sqlite3_column_double(st, 1), f.sold += sqlite3_column_double(st, 2);
        f.inKeys += sqlite3_column_int64(st, 3), f.soldKeys += sqlite3_column_int64(st, 4);
    }
    sqlite3_reset(st);
    // Joined once, on the first call, and kept for the later iterations.
    static const std::string off = std::string("select P_ID,Zt,Sl from") + salesreports::kOffTotalsRows;
    st = prepared(off.c_str());
    while (sqlite3_step(st) == SQLITE_ROW) {
        Flow& f = flows[key(st)];
        // Incoming rows are added as they are, while sold ones are subtracted: an Sl of -3 raises
        // sold by 3. offSold marks the parts whose count of sold rows has to be settled by the
        // lookup that follows.
        if (sqlite3_column_int(st, 1) <= 3)
            f.in += sqlite3_column_double(st, 2), ++f.inKeys;
        else
            f.sold -= sqlite3_column_double(st, 2), f.offSold = true;
    }
    sqlite3_reset(st);
    // For the marked parts the count is replaced, not raised, by 1 or 0, depending on whether a
    // matching line exists. limit 1 stops at the first hit.
    st = prepared("select 1 from StockChange where Zt in (4,5,6) and wx_zt=0 and P_ID=?1 limit 1");
    for (auto& [id, f] : flows) {
        if (!f.offSold)
            continue;
        sqlite3_bind_text(st, 1, id.data(), int(id.size()), SQLITE_TRANSIENT);
        f.soldKeys = sqlite3_step(st) == SQLITE_ROW ? 1 : 0;
        sqlite3_reset(st);
    }
    // Also creates entries for parts that have stock but never moved. stocked is set even when the
    // total is zero.
    st = prepared("select P_ID,total(Part_SL) from Stock group by P_ID");
    while (sqlite3_step(st) == SQLITE_ROW) {
        Flow& f = flows[key(st)];
        f.stock += sqlite3_column_double(st, 1), f.stocked = true;
    }
    sqlite3_reset(st);
    st = prepared("select P_ID,P_Name,P_Unit from PartBasic");
    std::size_t n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        const auto f = flows.find(key(st));
        // The catalogue drives the result, so ids that are missing from PartBasic are never
        // counted. A part is left out if it has no incoming rows, no sold rows and no stock row.
        if (f == flows.end() || (f->second.inKeys <= 0 && f->second.soldKeys <= 0 && !f->second.stocked))
            continue;
        // The ratio is in millionths: 200 in and 50 sold give 500000 * 1000000 / 2000000 = 250000,
        // or 0.25. No incoming quantity gives 0 and avoids dividing by zero. The product fits in
        // 64 bits up to about 900 million units sold.
        const long long in = std::llround(f->second.in * 10000), sold = std::llround(f->second.sold * 10000);
        benchmark::DoNotOptimize(in == 0 ? 0 : sold * 1000000 / in);
        benchmark::DoNotOptimize(std::llround(f->second.stock * 10000));
        benchmark::DoNotOptimize(text(st, 1));
        benchmark::DoNotOptimize(text(st, 2));
        ++n;
    }
    sqlite3_reset(st);
    return n;
}

// The counterpart of readMonthly for SQL without parameters: nothing is bound.
std::size_t readAllHistory(const char* sql)
{
    sqlite3_stmt* st = prepared(sql);
    const std::size_t n = benchset::readAll(st);
    sqlite3_reset(st);
    return n;
}

// ------------------------------------------------------------------------------ cases

template <class F>
void run(benchmark::State& state, F work)
{
    // Overwritten on each iteration, not summed, so the counter shows the rows of one pass and can
    // be compared between a benchmark and its twin.
    std::size_t rows = 0;
    for (auto _ : state)
        rows = work();
    state.counters["rows"] = double(rows);
}

// The lambdas capture nothing; they read kFrom and kTo when they run, after main has picked the
// month.
void BM_SalesDocuments(benchmark::State& s) { run(s, [] { return fill(salesreports::salesDocuments(salesMonth())); }); }
void BM_SalesDocuments_bare(benchmark::State& s) { run(s, [] { return readMonthly(kDocumentsBare); }); }
void BM_SalesPerPart(benchmark::State& s) { run(s, [] { return fill(salesreports::salesPartSummary(salesMonth())); }); }
void BM_SalesPerPart_bare(benchmark::State& s) { run(s, [] { return readMonthly(kPerPartBare); }); }
void BM_SalesJournal(benchmark::State& s) { run(s, [] { return fill(salesreports::salesJournal(salesMonth())); }); }
void BM_SalesJournal_bare(benchmark::State& s) { run(s, [] { return readMonthly(kJournalBare); }); }
void BM_SalesPerCategory(benchmark::State& s)
{
    run(s, [] { return std::size_t(salesreports::salesByCategory(benchset::projectDb(), salesMonth()).size()); });
}
void BM_SalesPerCategory_bare(benchmark::State& s) { run(s, [] { return perCategoryBare(); }); }
void BM_Ranking(benchmark::State& s)
{
    run(s, [] {
        const salesreports::Ranking r = salesreports::salesRanking(benchset::projectDb(), rankingMonth());
        return std::size_t(r.parts.size() + r.customers.size() + r.handlers.size());
    });
}
void BM_Ranking_bare(benchmark::State& s) { run(s, [] { return rankingBare(); }); }
void BM_CustomerEvents(benchmark::State& s)
{
    run(s, [] { return fill(salesreports::customerEvents({kFrom, kTo, salesreports::EventKind::All, {}})); });
}
void BM_CustomerEvents_bare(benchmark::State& s) { run(s, [] { return readMonthly(kEventsBare); }); }
void BM_UnsoldParts(benchmark::State& s)
{
    // The 30 here and the '+30 days' in unsoldBare must change together, or the two sides answer
    // different questions.
    run(s, [] {
        return std::size_t(
            salesreports::unsoldParts(benchset::projectDb(), salesreports::UnsoldRule::NotSoldWithinDays, 30).size());
    });
}
void BM_UnsoldParts_bare(benchmark::State& s) { run(s, [] { return unsoldBare(); }); }
void BM_CustomerTracking(benchmark::State& s)
{
    run(s, [] { return std::size_t(salesreports::loadCustomerTracking(benchset::projectDb()).size()); });
}
void BM_CustomerTracking_bare(benchmark::State& s) { run(s, [] { return readAllHistory(kTrackingBare); }); }
void BM_SlowMoving(benchmark::State& s)
{
    run(s, [] { return std::size_t(salesreports::slowMovingParts(benchset::projectDb(), {}, {}).size()); });
}
void BM_SlowMoving_bare(benchmark::State& s) { run(s, [] { return slowBare(); }); }

} // namespace

// Registration happens before main and only records the functions. Each twin follows its partner,
// so the two results are printed next to each other.
BENCHMARK(BM_SalesDocuments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SalesDocuments_bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SalesPerPart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SalesPerPart_bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SalesJournal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SalesJournal_bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SalesPerCategory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SalesPerCategory_bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ranking)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ranking_bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CustomerEvents)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CustomerEvents_bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnsoldParts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnsoldParts_bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CustomerTracking)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CustomerTracking_bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SlowMoving)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SlowMoving_bare)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Qt's SQL drivers need an application object, so it comes before the first use of the
    // project's connection.
    QCoreApplication app(argc, argv);
    if (!QFileInfo::exists(benchset::setPath())) {
        std::fprintf(stderr, "DREVOLA_BENCH_SET names no set\n");
        return 1;
    }
    // The set as the program opens it (pending upgrades, its indexes, the monthly totals): the
    // named file must be a copy.
    upgrade::runPending(benchset::projectDb(), [](const QString&, const QString&) {});
    // The twins read with the caches the project's connection gives a large set.
    sqlite3_exec(benchset::bareDb(), "pragma cache_size=-65536; pragma mmap_size=1073741824", nullptr, nullptr, nullptr);
    // Needs the set to be open, and must come before the benchmarks run.
    pickMonth();
    // Printed because the timings depend on which month was picked.
    std::printf("month %s to %s\n", qPrintable(kFrom.toString(Qt::ISODate)), qPrintable(kTo.toString(Qt::ISODate)));
    // Takes the library's own flags out of argc and argv; filters and repetitions are given this
    // way.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
