#include "salesreports/SalesRanking.h"

#include "docservices/reports/CodeOrder.h"
#include "platform/DbStatement.h"
#include "salesreports/LineSums.h"
#include "salesreports/StoredTotals.h"

#include <algorithm>
#include <functional>
#include <numeric>
#include <vector>

namespace salesreports {

using reports::Where;

namespace {

// The conditions on the lines every page shares.
void lineConditions(Where& w, const RankingFilter& f)
{
    w.dateRange(QStringLiteral("StockChange.Date_Time"), f.from, f.to);
    // Word for word the condition of ix_StockChange_part_lines, which the kind narrows.
    w.add(QStringLiteral("StockChange.Zt between 4 and 6 and StockChange.wx_zt=0"));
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

// A group's sums, added in the order the lines are read.
struct Sums {
    double sl = 0, je = 0, cb = 0;
};

RankTotals totals(const Sums& s)
{
    RankTotals t{sqlRounded4(s.sl), sqlRounded4(s.je), sqlRounded4(s.cb), {}};
    t.lr = t.xsje - t.xscb;
    return t;
}

// Groups of lines by key, each shown as its first line has it (the key's first text).
struct Groups {
    FoldedKeys keys;
    std::vector<Sums> sums; // per key

    void add(QByteArrayView key, double sl, double je, double cb)
    {
        const int at = keys.find(key).key;
        if (at == int(sums.size()))
            sums.emplace_back();
        Sums& s = sums[std::size_t(at)];
        s.sl += sl, s.je += je, s.cb += cb;
    }
    // The keys in the order of less.
    template <class Less>
    std::vector<int> ordered(Less less) const
    {
        std::vector<int> out(sums.size());
        std::iota(out.begin(), out.end(), 0);
        std::sort(out.begin(), out.end(), less);
        return out;
    }
};

QString text(QByteArrayView v) { return QString::fromUtf8(v); }

} // namespace

RankingQueries rankingQueries(const RankingFilter& f)
{
    RankingQueries q;
    Where lines(q.args);
    lineConditions(lines, f);
    q.lines = QStringLiteral("select StockChange.P_ID,StockChange.DW_ID,StockChange.DW_Name,StockChange.Personnel_Name,"
                             "StockChange.Sl,StockChange.Dj*StockChange.Sl*StockChange.dzl,StockChange.Sl*StockChange.Cb")
              + partLinesFrom(f.customer) + lines.whereClause();
    q.parts = partsQuery(f.text, f.categories);
    return q;
}

Ranking salesRanking(const QSqlDatabase& db, const RankingFilter& f)
{
    const RankingQueries q = rankingQueries(f);
    Groups parts, customers, handlers;
    // The lines read once; the customers' and employees' pages count only lines of a part that
    // passes, so they are summed again when a line's part did not.
    bool partless = false;
    QByteArray customer;
    const auto read = [&](const std::function<bool(const db::Statement&)>& counted) {
        db::Statement r(db, q.lines, q.args);
        while (r.next()) {
            const double sl = r.real(4), je = r.real(5), cb = r.real(6);
            if (!counted(r))
                continue;
            customer.clear();
            customer.append(r.view(1)).append('\0').append(r.view(2));
            customers.add(customer, sl, je, cb);
            handlers.add(r.view(3), sl, je, cb);
        }
    };
    read([&](const db::Statement& r) {
        if (r.isNull(0)) {
            partless = true;
            return true;
        }
        parts.add(r.view(0), r.real(4), r.real(5), r.real(6));
        return true;
    });
    const CatalogueRows found(db, parts.keys, q.parts);
    for (int key = 0; key < parts.keys.size() && !partless; ++key)
        partless = !found.has(key);
    if (partless) {
        customers = {};
        handlers = {};
        read([&](const db::Statement& r) {
            if (r.isNull(0))
                return false;
            const int key = parts.keys.key(r.view(0));
            return key >= 0 && found.has(key);
        });
    }

    Ranking out;
    std::vector<int> shown;
    for (const int key : parts.ordered([&parts](int a, int b) {
             return reports::compareCodes(parts.keys.text({a, 0}), parts.keys.text({b, 0})) < 0;
         }))
        if (found.has(key))
            shown.push_back(key);
    out.parts.reserve(qsizetype(shown.size()));
    for (const int key : shown) {
        const QString code = text(parts.keys.text({key, 0}));
        const RankTotals t = totals(parts.sums[std::size_t(key)]);
        const Fixed4 ll = t.xsje.isZero() ? Fixed4() : (t.lr * Fixed4::fromInt(100)) / t.xsje;
        for (int i = 0; i < found.count(key); ++i) {
            const CatalogueRow p = found.row(key, i);
            out.parts.append(PartRank{code, text(p.name), text(p.unit), text(p.type), text(p.note), t, ll});
        }
    }
    // A customer is its code and name, both compared ignoring case.
    const auto split = [&customers](int key) {
        const QByteArrayView both = customers.keys.text({key, 0});
        const qsizetype at = both.indexOf('\0');
        return std::pair{both.first(at), both.sliced(at + 1)};
    };
    const std::vector<int> customerOrder = customers.ordered([&split](int a, int b) {
        const auto [ai, an] = split(a);
        const auto [bi, bn] = split(b);
        const int c = reports::compareCodes(ai, bi);
        return c != 0 ? c < 0 : reports::compareCodes(an, bn) < 0;
    });
    out.customers.reserve(qsizetype(customerOrder.size()));
    for (const int key : customerOrder) {
        const auto [id, name] = split(key);
        out.customers.append(CustomerRank{text(id), text(name), totals(customers.sums[std::size_t(key)])});
    }
    for (const int key : handlers.ordered([&handlers](int a, int b) {
             return reports::compareCodes(handlers.keys.text({a, 0}), handlers.keys.text({b, 0})) < 0;
         }))
        out.handlers.append(HandlerRank{text(handlers.keys.text({key, 0})), totals(handlers.sums[std::size_t(key)])});
    return out;
}

} // namespace salesreports
