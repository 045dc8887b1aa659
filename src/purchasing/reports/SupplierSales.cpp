#include "purchasing/reports/SupplierSales.h"

#include "docservices/reports/CodeOrder.h"
#include "docservices/reports/KeptTexts.h"
#include "platform/DbStatement.h"
#include "platform/Money.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace purchasing {

using reports::Where;

namespace {

// The purchase lines' conditions (the part's table named PartBasic when the text looks at it).
void purchaseConditions(Where& w, const SupplierSalesFilter& f)
{
    w.dateRange(QStringLiteral("StockChange.Date_Time"), f.from, f.to).add(QStringLiteral("StockChange.Zt in (2,3)"));
    if (!f.supplier.isNull())
        w.equals(QStringLiteral("StockChange.DW_Name"), f.supplier);
    w.contains({QStringLiteral("StockChange.P_ID"), QStringLiteral("PartBasic.P_Name"), QStringLiteral("PartBasic.P_NameShort")},
               f.text);
}

} // namespace

SearchQuery supplierSales(const SupplierSalesFilter& f)
{
    // The purchase lines grouped per supplier and part in b, in the order shown: b is the outer
    // loop (a cross join keeps it there) and the rest is looked up per group, so the narrow
    // group sort is the only one (an order by here would sort the wide rows again). The part's
    // sales of the range and its stock are summed per part in one pass over both (x). Only parts
    // bought in the range appear: sales and stock need no supplier condition. A supplier or text
    // narrows x to the parts bought (read part by part); without either, nearly every part is,
    // and one pass is cheaper.
    const bool narrowed = !f.supplier.isNull() || !reports::filterText(f.text).isNull();
    SearchQuery q{QString(), {}};
    Where p(q);
    purchaseConditions(p, f);
    const QString bought = reports::filterText(f.text).isNull()
        ? QStringLiteral(" from StockChange")
        : QStringLiteral(" from StockChange join PartBasic on PartBasic.P_ID=StockChange.P_ID");
    const QString purchases = p.whereClause();
    Where s(q);
    s.dateRange(QStringLiteral("Date_Time"), f.from, f.to).add(QStringLiteral("Zt in (4,5)"));
    const QString sales = s.whereClause() + (narrowed ? QStringLiteral(" and P_ID in (select spid from b)") : QString());
    const QString stock = narrowed ? QStringLiteral(" where P_ID in (select spid from b)") : QString();
    q.sql = QStringLiteral("with b as (select StockChange.DW_ID as ghsid,StockChange.DW_Name as ghsmc,StockChange.P_ID as spid,"
                           "round(sum(StockChange.Sl),4) as jhsl,round(sum(StockChange.Sl*StockChange.Dj),4) as jhzje")
            + bought + purchases
            + QStringLiteral(" group by StockChange.DW_ID,StockChange.P_ID,StockChange.DW_Name"
                             " order by StockChange.DW_ID,StockChange.P_ID,StockChange.DW_Name),"
                             " x as (select P_ID,round(sum(xssl),4) as xssl,round(sum(xszje),4) as xszje,round(sum(xscb),4) as xscb,"
                             "round(sum(xszje)-sum(xscb),4) as xslr,round(sum(kcsl),4) as kcsl,round(sum(kczje),4) as kczje from"
                             " (select P_ID,Sl as xssl,Sl*Dj as xszje,Sl*Cb as xscb,null as kcsl,null as kczje from StockChange")
            + sales + QStringLiteral(" union all select P_ID,null,null,null,Part_SL,Part_SL*Part_CB from Stock") + stock
            + QStringLiteral(") group by P_ID)"
                             " select b.ghsid,b.ghsmc,b.spid,p.P_Name as spmc,p.P_Unit as dw,p.P_Type as gg,b.jhsl,b.jhzje,"
                             "coalesce(x.xssl,0) as xssl,coalesce(x.xszje,0) as xszje,coalesce(x.xscb,0) as xscb,"
                             "coalesce(x.xslr,0) as xslr,coalesce(x.kcsl,0) as kcsl,coalesce(x.kczje,0) as kczje"
                             " from b cross join PartBasic p on p.P_ID=b.spid left join x on x.P_ID=b.spid");
    return q;
}

namespace {

using reports::compareCodes;

using Text = reports::KeptText;

// The texts of a read; codes compared as the database compares them.
class Store : public reports::KeptTexts {
public:
    int compare(const Text& a, const Text& b) const { return compareCodes(view(a), view(b)); }
};

// A supplier as the lines name it (code and name); rank orders the suppliers by code, then name,
// equal in NOCASE sharing one; byCode by code alone.
struct Supplier {
    Text id, name;
    quint32 rank = 0, byCode = 0;
};

// A part of the purchases: its catalogue texts (found: still in the catalogue) and the sums of
// its sales and stock (null while it has no such row, as the statement's sums are).
struct Part {
    quint64 prefix = 0;
    Text code, name, unit, spec;
    bool found = false;
    bool sold = false, stocked = false;
    double xssl = 0, xszje = 0, xscb = 0, kcsl = 0, kczje = 0;
};

// The parts in code order, found by a code read elsewhere: first next to where the last one was
// found (the catalogue and the stock come nearly in code order), else by halves.
class Parts {
public:
    explicit Parts(const Store& store) : m_store(store) {}
    std::vector<Part>& all() { return m_parts; }
    Part* find(QByteArrayView code)
    {
        if (code.isNull() || m_parts.empty())
            return nullptr;
        const quint64 prefix = reports::codePrefixOf(code);
        const auto is = [&](const Part& p) { return p.prefix == prefix && compareCodes(m_store.view(p.code), code) == 0; };
        for (std::size_t i = m_hint; i < std::min(m_hint + 2, m_parts.size()); ++i)
            if (is(m_parts[i]))
                return &m_parts[m_hint = i];
        const auto it = std::lower_bound(m_parts.begin(), m_parts.end(), code, [&](const Part& p, QByteArrayView c) {
            return p.prefix != prefix ? p.prefix < prefix : compareCodes(m_store.view(p.code), c) < 0;
        });
        if (it == m_parts.end() || !is(*it))
            return nullptr;
        m_hint = std::size_t(it - m_parts.begin());
        return &*it;
    }

private:
    const Store& m_store;
    std::vector<Part> m_parts;
    std::size_t m_hint = 0;
};

double rounded(double v) { return money::Fixed4::fromDouble(v).toDouble(); }

// Fewer parts than this are looked up one by one through the part indexes; more, and the
// catalogue, the sales and the stock are each read once.
constexpr std::size_t kLookUpBelow = 1000;

} // namespace

void supplierSalesRows(const QSqlDatabase& db, const SupplierSalesFilter& f,
                       const std::function<void(const SupplierSalesLine&)>& each)
{
    // The lines, each naming its supplier among the few the lines name (a document's lines come
    // together, so the last one found is tried first).
    Store store;
    std::vector<Supplier> suppliers;
    struct Line {
        quint64 prefix; // of the part code
        Text pid;
        quint32 supplier;
        double sl, amount;
    };
    std::vector<Line> lines;
    {
        SearchQuery q{QString(), {}};
        Where w(q);
        purchaseConditions(w, f);
        q.sql = QStringLiteral("select StockChange.DW_ID,StockChange.DW_Name,StockChange.P_ID,StockChange.Sl,"
                               "StockChange.Sl*StockChange.Dj")
                + (reports::filterText(f.text).isNull()
                       ? QStringLiteral(" from StockChange")
                       : QStringLiteral(" from StockChange join PartBasic on PartBasic.P_ID=StockChange.P_ID"))
                + w.whereClause();
        db::Statement r(db, q.sql, q.args);
        std::unordered_map<std::string, quint32> known; // NULL, code, NULL, name as bytes
        std::string key;
        std::size_t last = 0;
        const auto same = [&](const Supplier& s, QByteArrayView id, QByteArrayView name) {
            return store.view(s.id) == id && store.view(s.id).isNull() == id.isNull() && store.view(s.name) == name
                   && store.view(s.name).isNull() == name.isNull();
        };
        while (r.next()) {
            const QByteArrayView id = r.view(0), name = r.view(1), code = r.view(2);
            if (last >= suppliers.size() || !same(suppliers[last], id, name)) {
                key.assign(1, id.isNull() ? '0' : '1').append(id.data(), std::size_t(id.size()));
                key.append(1, '\0').append(1, name.isNull() ? '0' : '1').append(name.data(), std::size_t(name.size()));
                const auto [it, added] = known.try_emplace(key, quint32(suppliers.size()));
                if (added)
                    suppliers.push_back(Supplier{store.keep(id), store.keep(name)});
                last = it->second;
            }
            lines.push_back(Line{reports::codePrefixOf(code), store.keep(code), quint32(last), r.real(3), r.real(4)});
        }
    }
    // Suppliers in order of code, then name (those equal in NOCASE one rank), and of code alone.
    {
        std::vector<quint32> order(suppliers.size());
        std::iota(order.begin(), order.end(), 0u);
        const auto byCode = [&](quint32 a, quint32 b) { return store.compare(suppliers[a].id, suppliers[b].id); };
        std::sort(order.begin(), order.end(), [&](quint32 a, quint32 b) {
            const int c = byCode(a, b);
            return c != 0 ? c < 0 : store.compare(suppliers[a].name, suppliers[b].name) < 0;
        });
        for (std::size_t i = 1; i < order.size(); ++i) {
            Supplier& s = suppliers[order[i]];
            const Supplier& before = suppliers[order[i - 1]];
            const int c = byCode(order[i - 1], order[i]);
            s.byCode = before.byCode + (c != 0 ? 1 : 0);
            s.rank = before.rank + (c != 0 || store.compare(before.name, s.name) != 0 ? 1 : 0);
        }
    }

    // The lines by part code, then supplier: a part's groups next to each other, a group's lines
    // in the order read. The first eight bytes of the code decide most comparisons.
    std::vector<quint32> byPart(lines.size());
    std::iota(byPart.begin(), byPart.end(), 0u);
    std::sort(byPart.begin(), byPart.end(), [&](quint32 x, quint32 y) {
        const Line& a = lines[x];
        const Line& b = lines[y];
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        int c = store.compare(a.pid, b.pid);
        if (c == 0)
            c = int(suppliers[a.supplier].rank) - int(suppliers[b.supplier].rank);
        return c != 0 ? c < 0 : x < y;
    });
    struct Group {
        quint32 line; // its first line
        quint32 part; // its part among the parts
        double sl = 0, amount = 0;
    };
    std::vector<Group> groups;
    Parts parts(store);
    for (const quint32 i : byPart) {
        const Line& l = lines[i];
        const bool samePart = !groups.empty() && store.compare(lines[groups.back().line].pid, l.pid) == 0;
        if (!samePart || suppliers[lines[groups.back().line].supplier].rank != suppliers[l.supplier].rank) {
            std::vector<Part>& all = parts.all();
            if (!samePart)
                all.push_back(Part{l.prefix, l.pid, {}, {}, {}});
            groups.push_back(Group{i, quint32(all.size() - 1)});
        }
        groups.back().sl += l.sl;
        groups.back().amount += l.amount;
    }
    byPart = {};
    // The groups in the order shown: by supplier code, each supplier's in the order they have.
    std::vector<quint32> shown(groups.size());
    std::iota(shown.begin(), shown.end(), 0u);
    std::stable_sort(shown.begin(), shown.end(), [&](quint32 a, quint32 b) {
        return suppliers[lines[groups[a].line].supplier].byCode < suppliers[lines[groups[b].line].supplier].byCode;
    });

    const auto addSale = [](Part& p, double sl, double amount, double cost) {
        p.sold = true;
        p.xssl += sl;
        p.xszje += amount;
        p.xscb += cost;
    };
    const auto addStock = [](Part& p, double sl, double value) {
        p.stocked = true;
        p.kcsl += sl;
        p.kczje += value;
    };
    SearchQuery sq{QString(), {}};
    Where s(sq);
    s.dateRange(QStringLiteral("Date_Time"), f.from, f.to).add(QStringLiteral("Zt in (4,5)"));
    if (parts.all().size() < kLookUpBelow) {
        db::Statement part(db, "select P_Name,P_Unit,P_Type from PartBasic where P_ID=?1");
        db::Statement stock(db, "select Part_SL,Part_SL*Part_CB from Stock where P_ID=?1");
        const int at = int(sq.args.size()) + 1;
        db::Statement sales(db, QStringLiteral("select Sl,Sl*Dj,Sl*Cb from StockChange") + s.whereClause()
                                    + QStringLiteral(" and P_ID=?%1").arg(at),
                            sq.args);
        for (Part& p : parts.all()) {
            if (p.code.null)
                continue;
            const QByteArray code = store.view(p.code).toByteArray();
            part.bind(1, code);
            if (part.next()) {
                p.found = true;
                p.name = store.keep(part.view(0));
                p.unit = store.keep(part.view(1));
                p.spec = store.keep(part.view(2));
            }
            part.reset();
            if (!p.found)
                continue;
            stock.bind(1, code);
            while (stock.next())
                addStock(p, stock.real(0), stock.real(1));
            stock.reset();
            sales.bindArgs(sq.args);
            sales.bind(at, code);
            while (sales.next())
                addSale(p, sales.real(0), sales.real(1), sales.real(2));
            sales.reset();
        }
    } else {
        {
            db::Statement r(db, "select P_ID,P_Name,P_Unit,P_Type from PartBasic");
            while (r.next())
                if (Part* p = parts.find(r.view(0))) {
                    p->found = true;
                    p->name = store.keep(r.view(1));
                    p->unit = store.keep(r.view(2));
                    p->spec = store.keep(r.view(3));
                }
        }
        {
            db::Statement r(db, QStringLiteral("select P_ID,Sl,Sl*Dj,Sl*Cb from StockChange") + s.whereClause(), sq.args);
            while (r.next())
                if (Part* p = parts.find(r.view(0)))
                    addSale(*p, r.real(1), r.real(2), r.real(3));
        }
        db::Statement r(db, "select P_ID,Part_SL,Part_SL*Part_CB from Stock");
        while (r.next())
            if (Part* p = parts.find(r.view(0)))
                addStock(*p, r.real(1), r.real(2));
    }

    // One row per group whose part is in the catalogue.
    for (const quint32 index : shown) {
        const Group& g = groups[index];
        const Part& p = parts.all()[g.part];
        if (!p.found)
            continue;
        const Line& l = lines[g.line];
        const Supplier& by = suppliers[l.supplier];
        SupplierSalesLine out{store.view(by.id), store.view(by.name), store.view(l.pid), store.view(p.name),
                              store.view(p.unit), store.view(p.spec), rounded(g.sl), rounded(g.amount), 0, 0, 0, 0, 0, 0};
        if (p.sold) {
            out.xssl = rounded(p.xssl);
            out.xszje = rounded(p.xszje);
            out.xscb = rounded(p.xscb);
            out.xslr = rounded(p.xszje - p.xscb);
        }
        if (p.stocked) {
            out.kcsl = rounded(p.kcsl);
            out.kczje = rounded(p.kczje);
        }
        each(out);
    }
}

SearchQuery supplierSalesDetail(const QDate& from, const QDate& to, const QString& part, MovementKinds kinds)
{
    SearchQuery q{QStringLiteral("select StockChange.id,StockChange.Date_Time,StockChange.W_Name,StockChange.P_ID,"
                                 "PartBasic.P_Name,PartBasic.P_Unit,StockChange.Dj,StockChange.Sl,"
                                 "round(StockChange.Dj*StockChange.Sl,4) as zje"
                                 " from StockChange join PartBasic on PartBasic.P_ID=StockChange.P_ID"),
                  {}};
    Where w(q);
    w.equals(QStringLiteral("StockChange.P_ID"), part).dateRange(QStringLiteral("StockChange.Date_Time"), from, to);
    switch (kinds) {
    case MovementKinds::All:
        w.add(QStringLiteral("StockChange.Zt in (2,3,4,5)"));
        break;
    case MovementKinds::Purchases:
        w.add(QStringLiteral("StockChange.Zt in (2,3)"));
        break;
    case MovementKinds::Sales:
        w.add(QStringLiteral("StockChange.Zt in (4,5)"));
        break;
    }
    q.sql += w.whereClause();
    return q;
}

} // namespace purchasing
