#include "purchasing/reports/SupplierSales.h"

#include "docservices/reports/CodeOrder.h"
#include "docservices/reports/KeptTexts.h"
#include "docservices/reports/SlotTable.h"
#include "platform/DbStatement.h"
#include "platform/Money.h"
#include "platform/grid/SideRead.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <optional>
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

// A supplier as the lines name it (code and name), one of a kind: the suppliers equal in NOCASE.
struct Supplier {
    Text id, name;
    quint32 kind = 0;
};

// A kind of supplier as first met; rank orders the kinds by code, then name; byCode by code alone.
struct SupplierKind {
    Text id, name;
    quint32 rank = 0, byCode = 0;
};

constexpr quint32 kNone = quint32(-1);

// Two codes (not NULL) with their folded prefixes in the order the database gives them: codes of
// up to eight bytes that share their prefix differ in length alone.
int compareCodes(quint64 prefixA, QByteArrayView a, quint64 prefixB, QByteArrayView b)
{
    if (prefixA != prefixB)
        return prefixA < prefixB ? -1 : 1;
    if (a.size() <= 8 && b.size() <= 8)
        return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
    return compareCodes(a, b);
}

// A part of the purchases: its code as first read, its groups (the first; each names the next)
// and its place in code order.
struct Part {
    quint64 prefix = 0;
    Text code;
    quint32 groups = kNone;
    quint32 order = 0;
};

// A part's catalogue texts (found: still in the catalogue) and the sums of its sales and stock
// (null while it has no such row, as the statement's sums are).
struct Figures {
    Text name, unit, spec;
    bool found = false;
    bool sold = false, stocked = false;
    double xssl = 0, xszje = 0, xscb = 0, kcsl = 0, kczje = 0;
};

// The purchases' parts, found by code (ASCII letters folded) through an open table of their numbers.
class Parts {
    auto sameAs(QByteArrayView code, quint64 prefix) const
    {
        return [this, code, prefix](quint32 part) {
            const Part& p = m_parts[part];
            return compareCodes(p.prefix, m_store.view(p.code), prefix, code) == 0;
        };
    }

public:
    explicit Parts(Store& store) : m_store(store) {}
    std::vector<Part>& all() { return m_parts; }
    Part& operator[](quint32 i) { return m_parts[i]; }
    QByteArrayView code(const Part& p) const { return m_store.view(p.code); }
    // The part of a code (not NULL), added with its code kept when it is new.
    quint32 add(QByteArrayView code, quint64 prefix)
    {
        const quint32 h = reports::foldedCodeHash(code);
        const std::size_t slot = m_table.place(h, sameAs(code, prefix));
        if (const quint32 part = m_table.item(slot); part != kNone)
            return part;
        m_table.put(slot, h, quint32(m_parts.size()));
        m_parts.push_back(Part{prefix, m_store.keep(code)});
        return quint32(m_parts.size() - 1);
    }
    // The parts and their table given back.
    void release()
    {
        m_parts = {};
        m_table.release();
    }
    // The part of a code, or kNone.
    quint32 find(QByteArrayView code) const
    {
        if (code.isNull())
            return kNone;
        return m_table.item(m_table.place(reports::foldedCodeHash(code), sameAs(code, reports::codePrefixOf(code))));
    }

private:
    Store& m_store;
    std::vector<Part> m_parts;
    reports::SlotTable m_table;
};

double rounded(double v) { return money::Fixed4::fromDouble(v).toDouble(); }

// Fewer parts than this are looked up one by one through the part indexes; more, and the
// catalogue, the sales and the stock are each read once.
constexpr std::size_t kLookUpBelow = 1000;


// Rows kept in chunks that never move, so that a growing read copies nothing.
template <typename T>
class Chunks {
public:
    static constexpr std::size_t kShift = 12;
    std::size_t size() const { return m_size; }
    T& operator[](std::size_t i) { return m_chunks[i >> kShift][i & ((std::size_t(1) << kShift) - 1)]; }
    const T& operator[](std::size_t i) const { return m_chunks[i >> kShift][i & ((std::size_t(1) << kShift) - 1)]; }
    void push_back(const T& v)
    {
        if ((m_size >> kShift) == m_chunks.size())
            m_chunks.push_back(std::make_unique<T[]>(std::size_t(1) << kShift));
        (*this)[m_size++] = v;
    }

private:
    std::vector<std::unique_ptr<T[]>> m_chunks;
    std::size_t m_size = 0;
};

// The catalogue in code order, the range's sales and the stock in code order: read once when the
// purchases name many parts, alongside the purchases when started before them.
struct Catalogue {
    Catalogue(const QSqlDatabase& db, const SupplierSalesFilter& f)
        : catalogue(db, "select P_ID,P_Name,P_Unit,P_Type from PartBasic where P_ID<>'' order by P_ID", "vvvv"),
          sales(db, salesOf(f).sql, salesOf(f).args, "vrrr"),
          stock(db, "select P_ID,Part_SL,Part_SL*Part_CB from Stock order by P_ID", "vrr")
    {
    }
    static SearchQuery salesOf(const SupplierSalesFilter& f)
    {
        SearchQuery q{QStringLiteral("select P_ID,Sl,Sl*Dj,Sl*Cb from StockChange"), {}};
        Where s(q);
        s.dateRange(QStringLiteral("Date_Time"), f.from, f.to).add(QStringLiteral("Zt in (4,5)"));
        q.sql += s.whereClause();
        return q;
    }
    grid::RowsAhead catalogue, sales, stock;
};

// A read of the supplier goods sales, step by step (supplierSalesRows runs them in this order):
// the purchase lines summed into their groups, the kinds of supplier ranked, the parts and the
// groups put in the order shown, the parts' figures read, the rows sent.
struct SupplierSalesRead : SupplierSalesRows {
    // The lines of a part and kind of supplier: the supplier and code of the first, their sums.
    struct Group {
        quint32 supplier, next;
        Text pid;
        double sl, amount;
    };
    // A row as shown: its group and its part's figures.
    struct Shown {
        quint32 group, figures;
    };

    Store store;
    std::vector<Supplier> suppliers;
    std::vector<SupplierKind> kinds;
    Parts parts{store};
    Chunks<Group> groups;
    std::vector<quint32> byCode;  // the parts in code order
    std::vector<Figures> figures; // per part, in code order
    std::vector<Shown> shown;     // the groups in the order shown

    void readPurchases(const QSqlDatabase& db, const SupplierSalesFilter& f);
    void rankSupplierKinds();
    void orderParts();
    void orderGroups();
    // ahead: the catalogue, sales and stock started before the purchases, or none.
    void readFigures(const QSqlDatabase& db, const SupplierSalesFilter& f, std::optional<Catalogue>& ahead);
    void dropParts();
    // The rows shown: the groups whose part is in the catalogue.
    void keepFound();
    // Row i of the rows shown; the group and figures of the row a few ahead are fetched meanwhile,
    // as neither comes in the order shown.
    SupplierSalesLine line(std::size_t i) const override;
    std::size_t size() const override { return shown.size(); }

private:
    void lookUpEach(const QSqlDatabase& db, db::Statement& part, const QString& salesWhere, const QVariantList& args);
    void readAlong(db::Statement& part, Catalogue& read);
    void lookUp(db::Statement& part, Figures& p, const QByteArray& code);
};

void addSale(Figures& p, double sl, double amount, double cost)
{
    p.sold = true;
    p.xssl += sl;
    p.xszje += amount;
    p.xscb += cost;
}

void addStock(Figures& p, double sl, double value)
{
    p.stocked = true;
    p.kcsl += sl;
    p.kczje += value;
}

// The lines summed as they are read into a group per part and kind of supplier, each line naming
// its supplier among the few the lines name (a document's lines come together, so the last one
// found is tried first) and its part by code; a group shows its first line's supplier and code. A
// line of no part code meets no part of the catalogue and makes no row.
void SupplierSalesRead::readPurchases(const QSqlDatabase& db, const SupplierSalesFilter& f)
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
    std::unordered_map<std::string, quint32> known, knownKinds; // NULL, code, NULL, name as bytes; folded
    std::string key;
    const auto keyOf = [&key](QByteArrayView id, QByteArrayView name, bool folded) -> const std::string& {
        key.assign(1, id.isNull() ? '0' : '1');
        folded ? reports::appendFolded(key, id) : void(key.append(id.data(), std::size_t(id.size())));
        key.append(1, '\0').append(1, name.isNull() ? '0' : '1');
        folded ? reports::appendFolded(key, name) : void(key.append(name.data(), std::size_t(name.size())));
        return key;
    };
    std::size_t last = 0;
    const auto same = [&](const Supplier& s, QByteArrayView id, QByteArrayView name) {
        return store.view(s.id) == id && store.view(s.id).isNull() == id.isNull() && store.view(s.name) == name
               && store.view(s.name).isNull() == name.isNull();
    };
    while (r.next()) {
        const QByteArrayView id = r.view(0), name = r.view(1), code = r.view(2);
        if (code.isNull())
            continue;
        if (last >= suppliers.size() || !same(suppliers[last], id, name)) {
            const auto [it, added] = known.try_emplace(keyOf(id, name, false), quint32(suppliers.size()));
            if (added) {
                const auto [kind, newKind] = knownKinds.try_emplace(keyOf(id, name, true), quint32(kinds.size()));
                suppliers.push_back(Supplier{store.keep(id), store.keep(name), kind->second});
                if (newKind)
                    kinds.push_back(SupplierKind{suppliers.back().id, suppliers.back().name});
            }
            last = it->second;
        }
        const quint32 part = parts.add(code, reports::codePrefixOf(code));
        Part& p = parts[part];
        const quint32 kind = suppliers[last].kind;
        quint32 g = p.groups;
        while (g != kNone && suppliers[groups[g].supplier].kind != kind)
            g = groups[g].next;
        if (g == kNone) {
            g = quint32(groups.size());
            const Text own = p.code;
            groups.push_back(Group{quint32(last), p.groups, store.view(own) == code ? own : store.keep(code), 0, 0});
            p.groups = g;
        }
        Group& to = groups[g];
        to.sl += r.real(3);
        to.amount += r.real(4);
    }
}

// The kinds of supplier in order of code, then name, and of code alone.
void SupplierSalesRead::rankSupplierKinds()
{
    std::vector<quint32> order(kinds.size());
    std::iota(order.begin(), order.end(), 0u);
    const auto byCode = [&](quint32 a, quint32 b) { return store.compare(kinds[a].id, kinds[b].id); };
    std::sort(order.begin(), order.end(), [&](quint32 a, quint32 b) {
        const int c = byCode(a, b);
        return c != 0 ? c < 0 : store.compare(kinds[a].name, kinds[b].name) < 0;
    });
    for (std::size_t i = 1; i < order.size(); ++i) {
        SupplierKind& k = kinds[order[i]];
        const SupplierKind& before = kinds[order[i - 1]];
        k.byCode = before.byCode + (byCode(order[i - 1], order[i]) != 0 ? 1 : 0);
        k.rank = before.rank + 1;
    }
}

// The parts in code order (the first eight bytes of a code decide most comparisons); their
// figures in that order.
void SupplierSalesRead::orderParts()
{
    byCode.resize(parts.all().size());
    std::iota(byCode.begin(), byCode.end(), 0u);
    std::sort(byCode.begin(), byCode.end(), [&](quint32 x, quint32 y) {
        const Part& a = parts[x];
        const Part& b = parts[y];
        return compareCodes(a.prefix, parts.code(a), b.prefix, parts.code(b)) < 0;
    });
    for (quint32 i = 0; i < byCode.size(); ++i)
        parts[byCode[i]].order = i;
    figures.resize(byCode.size());
}

// The groups in the order shown: by supplier code, then part code, then supplier name. The parts'
// groups are taken in code order (a part's few by name) and each is placed among its supplier
// code's, whose places are counted first.
void SupplierSalesRead::orderGroups()
{
    shown.resize(groups.size());
    const auto codeOf = [&](const Group& g) { return kinds[suppliers[g.supplier].kind].byCode; };
    std::vector<quint32> next(kinds.size() + 1, 0);
    for (std::size_t g = 0; g < groups.size(); ++g)
        ++next[codeOf(groups[g]) + 1];
    std::partial_sum(next.begin(), next.end(), next.begin());
    std::vector<quint32> few;
    for (quint32 order = 0; order < byCode.size(); ++order) {
        few.clear();
        for (quint32 g = parts[byCode[order]].groups; g != kNone; g = groups[g].next)
            few.push_back(g);
        std::sort(few.begin(), few.end(), [&](quint32 x, quint32 y) {
            return kinds[suppliers[groups[x].supplier].kind].rank < kinds[suppliers[groups[y].supplier].kind].rank;
        });
        for (const quint32 g : few)
            shown[next[codeOf(groups[g])]++] = Shown{g, order};
    }
}

// The catalogue's texts of a part by its code.
void SupplierSalesRead::lookUp(db::Statement& part, Figures& p, const QByteArray& code)
{
    part.bind(1, code);
    if (part.next()) {
        p.found = true;
        p.name = store.keep(part.view(0));
        p.unit = store.keep(part.view(1));
        p.spec = store.keep(part.view(2));
    }
    part.reset();
}

// The parts' catalogue texts, their sales of the range and their stock: looked up part by part
// through the part indexes while they are few, else each read once.
void SupplierSalesRead::readFigures(const QSqlDatabase& db, const SupplierSalesFilter& f, std::optional<Catalogue>& ahead)
{
    db::Statement part(db, "select P_Name,P_Unit,P_Type from PartBasic where P_ID=?1");
    if (byCode.size() < kLookUpBelow) {
        ahead.reset();
        SearchQuery sq{QString(), {}};
        Where s(sq);
        s.dateRange(QStringLiteral("Date_Time"), f.from, f.to).add(QStringLiteral("Zt in (4,5)"));
        lookUpEach(db, part, s.whereClause(), sq.args);
        return;
    }
    if (!ahead)
        ahead.emplace(db, f);
    readAlong(part, *ahead);
    ahead.reset();
}

// Part by part through the part indexes: its catalogue texts, its stock rows, its sales of the range.
void SupplierSalesRead::lookUpEach(const QSqlDatabase& db, db::Statement& part, const QString& salesWhere, const QVariantList& args)
{
    db::Statement stock(db, "select Part_SL,Part_SL*Part_CB from Stock where P_ID=?1");
    const int at = int(args.size()) + 1;
    db::Statement sales(db, QStringLiteral("select Sl,Sl*Dj,Sl*Cb from StockChange") + salesWhere + QStringLiteral(" and P_ID=?%1").arg(at),
                        args);
    for (std::size_t i = 0; i < byCode.size(); ++i) {
        Figures& p = figures[i];
        const QByteArray code = parts.code(parts[byCode[i]]).toByteArray();
        lookUp(part, p, code);
        if (!p.found)
            continue;
        stock.bind(1, code);
        while (stock.next())
            addStock(p, stock.real(0), stock.real(1));
        stock.reset();
        sales.bindArgs(args);
        sales.bind(at, code);
        while (sales.next())
            addSale(p, sales.real(0), sales.real(1), sales.real(2));
        sales.reset();
    }
}

// The catalogue and the stock in code order beside the parts in code order; the range's sales
// found by code.
void SupplierSalesRead::readAlong(db::Statement& part, Catalogue& read)
{
    // next is the first part not passed, at reports whether a code read is that part's.
    std::size_t next = 0;
    const auto at = [&](QByteArrayView code) {
        const quint64 prefix = reports::codePrefixOf(code);
        int c = 1;
        while (next < byCode.size()) {
            const Part& p = parts[byCode[next]];
            c = compareCodes(p.prefix, parts.code(p), prefix, code);
            if (c >= 0)
                break;
            ++next;
        }
        return c == 0;
    };
    // The catalogue's codes and texts from its index of named parts (an empty code looked up).
    if (!byCode.empty() && parts.code(parts[byCode[0]]).isEmpty())
        lookUp(part, figures[next++], QByteArray(""));
    for (grid::RowsAhead& r = read.catalogue; next < byCode.size() && r.next();) {
        if (!at(r.view(0)))
            continue;
        Figures& p = figures[next++];
        p.found = true;
        p.name = store.keep(r.view(1));
        p.unit = store.keep(r.view(2));
        p.spec = store.keep(r.view(3));
    }
    for (grid::RowsAhead& r = read.sales; r.next();) {
        const quint32 i = parts.find(r.view(0));
        if (i != kNone)
            addSale(figures[parts[i].order], r.real(1), r.real(2), r.real(3));
    }
    // A part's stock rows come together, NULL codes first.
    next = 0;
    for (grid::RowsAhead& r = read.stock; next < byCode.size() && r.next();) {
        const QByteArrayView code = r.view(0);
        if (!code.isNull() && at(code))
            addStock(figures[next], r.real(1), r.real(2));
    }
}

// What the rows need no more goes first: the grid's rows may take its place.
void SupplierSalesRead::dropParts()
{
    parts.release();
    byCode = {};
}

void SupplierSalesRead::keepFound()
{
    std::erase_if(shown, [this](const Shown& row) { return !figures[row.figures].found; });
}

SupplierSalesLine SupplierSalesRead::line(std::size_t i) const
{
    constexpr std::size_t kAhead = 8;
    if (i + kAhead < shown.size()) {
        const Shown& ahead = shown[i + kAhead];
        __builtin_prefetch(&groups[ahead.group]);
        __builtin_prefetch(&figures[ahead.figures]);
        __builtin_prefetch(reinterpret_cast<const char*>(&figures[ahead.figures]) + 64);
    }
    const Shown& row = shown[i];
    const Group& g = groups[row.group];
    const Figures& p = figures[row.figures];
    const Supplier& by = suppliers[g.supplier];
    SupplierSalesLine out{store.view(by.id), store.view(by.name), store.view(g.pid), store.view(p.name),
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
    return out;
}

// The read's steps in order, then send(read).
template <class Send>
void readThen(const QSqlDatabase& db, const SupplierSalesFilter& f, Send send)
{
    SupplierSalesRead read;
    // Without a supplier or text nearly every part is bought: the catalogue, the sales and the
    // stock are read alongside the purchases (narrowed, the parts are mostly few and looked up).
    std::optional<Catalogue> ahead;
    if (f.supplier.isNull() && reports::filterText(f.text).isNull())
        ahead.emplace(db, f);
    read.readPurchases(db, f);
    read.rankSupplierKinds();
    read.orderParts();
    read.orderGroups();
    read.readFigures(db, f, ahead);
    read.dropParts();
    read.keepFound();
    send(read);
}

} // namespace

void supplierSalesRows(const QSqlDatabase& db, const SupplierSalesFilter& f,
                       const std::function<void(const SupplierSalesLine&)>& each)
{
    readThen(db, f, [&each](const SupplierSalesRead& read) {
        for (std::size_t i = 0; i < read.shown.size(); ++i)
            each(read.line(i));
    });
}

void supplierSalesRead(const QSqlDatabase& db, const SupplierSalesFilter& f,
                       const std::function<void(const SupplierSalesRows&)>& use)
{
    readThen(db, f, [&use](const SupplierSalesRead& read) { use(read); });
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
