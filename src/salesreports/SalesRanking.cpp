/*
 * Adds up sales, returns and repair lines per part, customer and handler in one pass and hands out
 * each group's totals in order of code or name. rankingQueries builds the statement; salesRanking
 * reads the lines, numbers each new group as it is met and keeps the sums in vectors indexed by
 * that number. When all kinds are wanted and parts can be found by code, the reading is split by
 * kind and partly done ahead. Rows leave through the callbacks of RankingRows, parts first, then
 * customers, then handlers; the second overload gathers them into a Ranking.
 */
#include "salesreports/SalesRanking.h"

#include "docservices/reports/CodeOrder.h"
#include "platform/DateText.h"
#include "platform/DbStatement.h"
#include "platform/grid/SideRead.h"
#include "salesreports/LineSums.h"
#include "salesreports/StoredTotals.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>

namespace salesreports {

using reports::Where;

namespace {

// The conditions on the lines every page shares (the dates left to the caller when not dated).
void lineConditions(Where& w, const RankingFilter& f, bool dated = true)
{
    if (dated)
        w.dateRange(QStringLiteral("StockChange.Date_Time"), f.from, f.to);
    // Word for word the condition of ix_StockChange_part_lines, which the kind narrows.
    w.add(QStringLiteral("StockChange.Zt between 4 and 6 and StockChange.wx_zt=0"));
    // Null means no condition; an empty but non-null name would be compared as it stands.
    if (!f.customer.isNull())
        w.equals(QStringLiteral("StockChange.DW_Name"), f.customer);
    switch (f.kind) {
    case RankKind::All:
        w.add(QStringLiteral("StockChange.Zt in (4,5,6)"));
        break;
    case RankKind::Sales:
        w.add(QStringLiteral("StockChange.Zt=4"));
        break;
    case RankKind::Returns:
        w.add(QStringLiteral("StockChange.Zt=5"));
        break;
    case RankKind::Repair:
        w.add(QStringLiteral("StockChange.Zt=6"));
        break;
    }
    if (!f.warehouse.isNull())
        w.equals(QStringLiteral("StockChange.W_Name"), f.warehouse);
    if (!f.handler.isNull())
        w.equals(QStringLiteral("StockChange.Personnel_Name"), f.handler);
}

// The conditions on the part, its code in code.
void partConditions(Where& w, const RankingFilter& f, const QString& code)
{
    w.contains({code, QStringLiteral("PartBasic.P_Name"), QStringLiteral("PartBasic.P_NameShort")}, f.text);
    w.in(QStringLiteral("PartBasic.P_Specifications"), f.categories);
}

// A group's sums, added in the order the lines are read.
struct Sums {
    // The sums stay unrounded until totals(): three amounts of 0.00004 give 0.0001, but would give
    // 0 if each were rounded first.
    double sl = 0, je = 0, cb = 0;
    void add(double a, double b, double c) { sl += a, je += b, cb += c; }
};

// Profit is taken from the rounded amount and cost, so the three figures agree to the last digit.
RankTotals totals(const Sums& s)
{
    RankTotals t{db::sqlRounded4(s.sl), db::sqlRounded4(s.je), db::sqlRounded4(s.cb), {}};
    t.lr = t.xsje - t.xscb;
    return t;
}

QString text(QByteArrayView v) { return QString::fromUtf8(v); }

} // namespace

RankingQueries rankingQueries(const RankingFilter& f)
{
    RankingQueries q;
    Where w(q.args);
    lineConditions(w, f);
    partConditions(w, f, QStringLiteral("StockChange.P_ID"));
    q.byCode = partsByCode(f.customer, f.text, f.categories);
    // Both forms select the same eight columns, because read() below goes by position: 1 code, 2
    // and 3 customer, 4 handler, 5 quantity, 6 amount, 7 cost. By code, column 0 is null and
    // PartBasic is not joined, so byCode may be true only when partConditions adds nothing.
    q.lines = (q.byCode ? QStringLiteral("select null") : QStringLiteral("select PartBasic.rowid"))
              + QStringLiteral(",StockChange.P_ID,StockChange.DW_ID,StockChange.DW_Name,"
                               "StockChange.Personnel_Name,StockChange.Sl,StockChange.Dj*StockChange.Sl*StockChange.dzl,"
                               "StockChange.Sl*StockChange.Cb")
              + partLinesByKindFrom(f.customer)
              + (q.byCode ? QString() : QStringLiteral(" join PartBasic on PartBasic.P_ID=StockChange.P_ID"))
              + w.whereClause();
    return q;
}

// The text views given to put point into containers local to this function, so a callback that
// keeps the text must copy it.
void salesRanking(const QSqlDatabase& db, const RankingFilter& f, const RankingRows& put)
{
    const RankingQueries q = rankingQueries(f);
    // Without part conditions or a customer the kinds' lines come from the index of part lines in
    // its order, the kinds one after the other, each in stamp order: the sales' later half, the
    // returns and the repair orders are read alongside the sales' first half.
    const bool byKind = q.byCode && f.kind == RankKind::All && f.from.isValid() && f.to.isValid();
    const QString middle = byKind ? middleDay(db, 4, f.from, f.to) : QString();
    const auto linesOf = [&](int kind, bool later) {
        RankingQueries k;
        Where w(k.args);
        lineConditions(w, f, false); // the dates as cut below
        // The dates are bound after whatever lineConditions has bound, so their placeholders start
        // at the count so far: with a warehouse alone, n is 1 and they are :v1 and :v2.
        const qsizetype n = k.args.size();
        w.add(QStringLiteral("StockChange.Zt=%1 and StockChange.Date_Time>=:v%2 and StockChange.Date_Time<:v%3").arg(kind).arg(n).arg(n + 1));
        const QString start = datetext::toText(f.from), end = datetext::rangeEnd(datetext::toText(f.to));
        // The ranges are half-open, so the two halves of the sales meet at middle without losing
        // or doubling a line: for 1 to 30 June with middle at 16 June, one stops before the 16th
        // and the other starts on it. With middle empty the sales are read whole.
        k.args << (later ? middle : start) << (kind != 4 || later || middle.isEmpty() ? end : middle);
        k.lines = QStringLiteral("select null,StockChange.P_ID,StockChange.DW_ID,StockChange.DW_Name,"
                                 "StockChange.Personnel_Name,StockChange.Sl,StockChange.Dj*StockChange.Sl*StockChange.dzl,"
                                 "StockChange.Sl*StockChange.Cb")
                  + partLinesFrom(QString()) + w.whereClause();
        return k;
    };
    std::vector<std::unique_ptr<grid::RowsAhead>> ahead; // in the order read
    if (byKind) {
        // The letters stand for the eight columns and must match the calls in read(): an integer,
        // four views, three reals.
        const auto start = [&](const RankingQueries& k) {
            ahead.push_back(std::make_unique<grid::RowsAhead>(db, k.lines, k.args, "ivvvvrrr"));
        };
        if (!middle.isEmpty())
            start(linesOf(4, true));
        start(linesOf(5, false));
        start(linesOf(6, false));
    }
    // The lines of the parts that pass, read once; each group shown as its first line has it.
    PartsMet parts;
    Texts codes; // per part
    std::vector<Sums> partSums, customerSums, handlerSums;
    FoldedKeys customers, handlers;
    CatalogueRows::Ahead catalogueAhead(db);
    {
        CatalogueIds catalogue(db);
        if (byKind)
            catalogue.readAhead();
        QByteArray customer;
        const auto read = [&](auto& r) {
            while (r.next()) {
                const qint64 row = q.byCode ? catalogue.find(r.view(1)) : r.integer(0);
                if (row < 0) // no such part: a join drops the line
                    continue;
                const double sl = r.real(5), je = r.real(6), cb = r.real(7);
                // find gives a new part the next free number, which equals the size of partSums:
                // with two parts met, a third gets 2. partSums and codes must therefore grow in
                // the same step. Customers and handlers are numbered the same way.
                const int part = parts.find(row);
                if (part == int(partSums.size())) {
                    partSums.emplace_back();
                    codes.add(r.view(1));
                    catalogueAhead.met(parts.size());
                }
                partSums[std::size_t(part)].add(sl, je, cb);
                customer.clear();
                // The zero byte keeps code and name apart: without it, code 1 with name 2A and
                // code 12 with name A would share a key.
                customer.append(r.view(2)).append('\0').append(r.view(3));
                const int c = customers.find(customer);
                if (c == int(customerSums.size()))
                    customerSums.emplace_back();
                customerSums[std::size_t(c)].add(sl, je, cb);
                const int h = handlers.find(r.view(4));
                if (h == int(handlerSums.size()))
                    handlerSums.emplace_back();
                handlerSums[std::size_t(h)].add(sl, je, cb);
            }
        };
        {
            // This statement is read first, then the readers in the order they were started: later
            // sales, returns, repair orders. The order decides how the floating-point sums are
            // added and which line's spelling a part's code keeps.
            const RankingQueries own = byKind ? linesOf(4, false) : q;
            db::Statement r(db, own.lines, own.args);
            read(r);
        }
        for (std::unique_ptr<grid::RowsAhead>& r : ahead) {
            read(*r);
            r.reset();
        }
    }
    const CatalogueRows catalogue(db, parts, &catalogueAhead);

    for (const int part : inCodeOrder(parts.size(), [&codes](int p) { return codes.at(p); })) {
        const RankTotals t = totals(partSums[std::size_t(part)]);
        // Profit in percent of the amount; a zero amount gives 0 instead of a division by zero.
        // Amount 200 and cost 150 give 50 × 100 / 200 = 25.
        const Fixed4 ll = t.xsje.isZero() ? Fixed4() : (t.lr * Fixed4::fromInt(100)) / t.xsje;
        // A part with several catalogue rows is put out once for each, with the same totals; one
        // with none is not put out.
        for (int i = 0; i < catalogue.count(part); ++i)
            put.part(codes.at(part), catalogue.row(part, i), t, ll);
    }
    // A customer is its code and name, both compared ignoring case.
    const auto split = [&customers](int key) {
        const QByteArrayView both = customers.text(key);
        const qsizetype at = both.indexOf('\0');
        return std::pair{both.first(at), both.sliced(at + 1)};
    };
    std::vector<int> customerOrder(std::size_t(customers.size()), 0);
    std::iota(customerOrder.begin(), customerOrder.end(), 0);
    // Sorts the group numbers, not the sums, so customerSums can still be indexed by them.
    // Customers with equal codes are ordered by name.
    std::sort(customerOrder.begin(), customerOrder.end(), [&split](int a, int b) {
        const auto [ai, an] = split(a);
        const auto [bi, bn] = split(b);
        const int c = reports::compareCodes(ai, bi);
        return c != 0 ? c < 0 : reports::compareCodes(an, bn) < 0;
    });
    for (const int key : customerOrder) {
        const auto [id, name] = split(key);
        put.customer(id, name, totals(customerSums[std::size_t(key)]));
    }
    for (const int key : inCodeOrder(handlers.size(), [&handlers](int h) { return handlers.text(h); }))
        put.handler(handlers.text(key), totals(handlerSums[std::size_t(key)]));
}

// Runs the reading above with callbacks that copy each row's text into QStrings, so the Ranking
// stands on its own after the call.
Ranking salesRanking(const QSqlDatabase& db, const RankingFilter& f)
{
    Ranking out;
    salesRanking(db, f,
                 {[&out](QByteArrayView code, const CatalogueRow& p, const RankTotals& t, Fixed4 ll) {
                      out.parts.append(PartRank{text(code), text(p.name), text(p.unit), text(p.type), text(p.note), t, ll});
                  },
                  [&out](QByteArrayView id, QByteArrayView name, const RankTotals& t) {
                      out.customers.append(CustomerRank{text(id), text(name), t});
                  },
                  [&out](QByteArrayView name, const RankTotals& t) { out.handlers.append(HandlerRank{text(name), t}); }});
    return out;
}

} // namespace salesreports
