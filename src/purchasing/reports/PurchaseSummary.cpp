#include "purchasing/reports/PurchaseSummary.h"

#include "docservices/reports/CodeOrder.h"
#include "docservices/reports/KeptTexts.h"
#include "platform/Db.h"
#include "platform/DbStatement.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

namespace purchasing {

using reports::Where;

namespace {

// The positions of the groups by code, then kind; equal ones keep their order. Positions are
// sorted, not the groups: tens of thousands of rows of texts would be moved at every pass.
template <class G>
std::vector<int> byCodeThenKind(const QList<G>& groups)
{
    std::vector<int> order(std::size_t(groups.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&groups](int i, int j) {
        const G& a = groups[i];
        const G& b = groups[j];
        const int c = a.code.compare(b.code, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.zt < b.zt;
    });
    return order;
}

template <class R>
QList<R> byAmountDescending(QList<R>& rows)
{
    std::vector<int> order(std::size_t(rows.size()));
    std::iota(order.begin(), order.end(), 0);
    const QList<R>& in = rows;
    std::stable_sort(order.begin(), order.end(), [&in](int i, int j) { return in[i].zje > in[j].zje; });
    QList<R> sorted;
    sorted.reserve(rows.size());
    for (int i : order)
        sorted.append(std::move(rows[i]));
    return sorted;
}

// The lines' from clause: each line joined to its part only when the part's fields are
// filtered on (a line whose part is gone drops out when its group takes the part's columns).
QString linesFrom(const PurchaseQueryFilter& f)
{
    return reports::filterText(f.text).isNull() && f.categories.isEmpty() ? QStringLiteral(" from StockChange")
                                                                          : purchaseLinesFrom(false);
}

} // namespace

namespace {

// Per part code and kind: the received quantity (returned as |Sl|) and the average price.
QString partTotalsSelect()
{
    return QStringLiteral("select StockChange.P_ID as P_ID,StockChange.Zt as Zt,"
                          "round(sum(case when StockChange.Zt=2 then StockChange.Sl else abs(StockChange.Sl) end),4) as sl,"
                          "case when round(sum(abs(StockChange.Sl)),4)=0 then 0 else "
                          "round(sum(StockChange.Dj*abs(StockChange.Sl))/sum(abs(StockChange.Sl)),4) end as dj");
}

} // namespace

SearchQuery summaryPartGroups(const PurchaseQueryFilter& f)
{
    // The lines are totalled per part code and kind first (a short sort key, no name or
    // category fetched per line); each total then takes its part's columns and category.
    SearchQuery q{QStringLiteral("select g.P_ID,PartBasic.P_Name,PartBasic.P_Unit,PartBasic.P_Type,"
                                 "coalesce(Part_Class.NoteName,'') as NoteName,g.Zt,g.sl,g.dj from (")
                      + partTotalsSelect() + linesFrom(f),
                  {}};
    Where w(q);
    addFilterConditions(w, f, FilterOn::LinesPart);
    q.sql += w.whereClause()
             + QStringLiteral(" group by StockChange.P_ID,StockChange.Zt) g join PartBasic on PartBasic.P_ID=g.P_ID"
                              " left join Part_Class on Part_Class.Child_Num=PartBasic.P_Specifications");
    return q;
}

SearchQuery summaryTypeGroups(const PurchaseQueryFilter& f)
{
    SearchQuery q{QStringLiteral("select coalesce(Part_Class.Child_Num,'') as Child_Num,coalesce(Part_Class.NoteName,'') as NoteName,"
                                 "StockChange.Zt,round(sum(abs(StockChange.Sl)),4) as sl,"
                                 "round(sum(abs(StockChange.Sl)*StockChange.Dj),4) as je")
                      + purchaseLinesFrom(true),
                  {}};
    Where w(q);
    addFilterConditions(w, f, FilterOn::LinesPart);
    q.sql += w.whereClause() + QStringLiteral(" group by Part_Class.NoteName,StockChange.Zt,Part_Class.Child_Num");
    return q;
}

SearchQuery summarySupplierGroups(const PurchaseQueryFilter& f)
{
    SearchQuery q{QStringLiteral("select StockChange.DW_ID,StockChange.DW_Name,StockChange.Zt,"
                                 "round(sum(abs(StockChange.Sl)),4) as sl,"
                                 "round(sum(abs(StockChange.Sl)*StockChange.Dj),4) as je")
                      + purchaseLinesFrom(false),
                  {}};
    Where w(q);
    addFilterConditions(w, f, FilterOn::LinesPart);
    q.sql += w.whereClause() + QStringLiteral(" group by StockChange.DW_ID,StockChange.DW_Name,StockChange.Zt");
    return q;
}

SearchQuery summaryDetail(const PurchaseQueryFilter& f, SummaryKey by, const QString& key)
{
    SearchQuery q{QStringLiteral("select StockChange.id,StockChange.Date_Time,StockChange.DW_Name,StockChange.W_Name,"
                                 "StockChange.P_ID,PartBasic.P_Name,PartBasic.P_Unit,StockChange.Dj,StockChange.Sl,"
                                 "round(StockChange.Dj*StockChange.Sl,4) as zje,StockChange.Auto_ID,StockChange.Zt,"
                                 "StockChange.Ztsm,StockChange.U_Name,StockChange.Personnel_Name,StockChange.Compare_ZW")
                      + purchaseLinesFrom(false),
                  {}};
    Where w(q);
    switch (by) {
    case SummaryKey::Part:
        w.equals(QStringLiteral("StockChange.P_ID"), key);
        break;
    case SummaryKey::Type:
        if (key.isEmpty())
            w.add(QStringLiteral("not exists (select 1 from Part_Class where Part_Class.Child_Num=PartBasic.P_Specifications)"));
        else
            w.equals(QStringLiteral("PartBasic.P_Specifications"), key);
        break;
    case SummaryKey::Supplier:
        w.equals(QStringLiteral("StockChange.DW_ID"), key);
        break;
    }
    addFilterConditions(w, f, FilterOn::LinesKeyed);
    q.sql += w.whereClause();
    return q;
}

namespace {

using Text = reports::KeptText;
using Texts = reports::KeptTexts;

bool isAscii(QByteArrayView v)
{
    return std::all_of(v.begin(), v.end(), [](char c) { return uchar(c) < 0x80; });
}

// A part group as the fold takes it: the code, its part's name, unit and type and its category's
// name.
struct FoldGroup {
    Text code, name, unit, gg, splx;
    bool ascii = true; // the code
    int zt = 0;
    Fixed4 qty;
    Fixed4 price;
};

// Codes ordered and matched ignoring case as QString does: a pair of ASCII codes byte by byte
// with letters folded (the same order), any other pair through QString.
int compareFoldCodes(QByteArrayView a, bool asciiA, QByteArrayView b, bool asciiB)
{
    if (asciiA && asciiB)
        return reports::compareCodes(a.isNull() ? QByteArrayView("") : a, b.isNull() ? QByteArrayView("") : b);
    return QString::fromUtf8(a).compare(QString::fromUtf8(b), Qt::CaseInsensitive);
}

// foldParts on groups whose texts are kept in texts: each row to each, in the order shown.
void foldGroups(const Texts& texts, const std::vector<FoldGroup>& groups,
                const std::function<void(const PartSummaryLine&)>& each)
{
    const auto compare = [&](const FoldGroup& a, const FoldGroup& b) {
        return compareFoldCodes(texts.view(a.code), a.ascii, texts.view(b.code), b.ascii);
    };
    // By code, then kind; equal ones keep their order (the groups mostly come so already).
    std::vector<quint32> order(groups.size());
    std::iota(order.begin(), order.end(), 0u);
    const auto before = [&](quint32 i, quint32 j) {
        const int c = compare(groups[i], groups[j]);
        return c != 0 ? c < 0 : groups[i].zt < groups[j].zt;
    };
    if (!std::is_sorted(order.begin(), order.end(), before))
        std::stable_sort(order.begin(), order.end(), before);
    struct Row {
        quint32 first; // the group whose texts it shows
        Fixed4 jhsl, thsl, zsl, dj, zje;
    };
    std::vector<Row> rows;
    rows.reserve(groups.size());
    // Codes equal ignoring case are neighbours in that order: a group adds to the last row or
    // starts one.
    const FoldGroup* last = nullptr;
    for (const quint32 i : order) {
        const FoldGroup& g = groups[i];
        if (!last || compare(*last, g) != 0) {
            last = &g;
            Row r{i, {}, {}, {}, g.price, {}};
            if (g.zt == 2) {
                r.jhsl = r.zsl = g.qty;
            } else {
                r.thsl = g.qty;
                r.zsl = -g.qty;
            }
            r.zje = r.dj * r.zsl;
            rows.push_back(r);
            continue;
        }
        Row& r = rows.back();
        if (g.zt == 2) {
            r.jhsl += g.qty;
            r.zsl += g.qty;
            r.zje += g.price * g.qty;
        } else {
            r.thsl += g.qty;
            r.zsl -= g.qty;
            r.zje -= g.price * g.qty;
        }
    }
    // By amount, largest first.
    std::vector<quint32> shown(rows.size());
    std::iota(shown.begin(), shown.end(), 0u);
    std::stable_sort(shown.begin(), shown.end(), [&rows](quint32 i, quint32 j) { return rows[i].zje > rows[j].zje; });
    for (const quint32 i : shown) {
        const Row& r = rows[i];
        const FoldGroup& g = groups[r.first];
        each(PartSummaryLine{texts.view(g.code), texts.view(g.name), texts.view(g.unit), texts.view(g.gg),
                             texts.view(g.splx), r.jhsl, r.thsl, r.zsl, r.dj, r.zje});
    }
}

PartSummaryRow shownRow(const PartSummaryLine& l)
{
    return PartSummaryRow{QString::fromUtf8(l.spid), QString::fromUtf8(l.spmc), QString::fromUtf8(l.dw),
                          QString::fromUtf8(l.gg), QString::fromUtf8(l.splx), l.jhsl, l.thsl, l.zsl, l.dj, l.zje};
}

// Fewer groups than this find their parts one by one through the catalogue's key; more, and the
// catalogue is read once.
constexpr std::size_t kLookUpBelow = 1000;

} // namespace

QList<PartSummaryRow> foldParts(QList<PartGroup> groups)
{
    Texts texts;
    std::vector<FoldGroup> in;
    in.reserve(std::size_t(groups.size()));
    const auto keep = [&texts](const QString& v) { return v.isNull() ? Text() : texts.keep(v.toUtf8()); };
    for (const PartGroup& g : groups)
        in.push_back(FoldGroup{keep(g.code), keep(g.name), keep(g.unit), keep(g.spec), keep(g.type),
                               isAscii(g.code.toUtf8()), g.zt, g.qty, g.price});
    QList<PartSummaryRow> rows;
    foldGroups(texts, in, [&rows](const PartSummaryLine& l) { rows << shownRow(l); });
    return rows;
}

QList<TotalRow> foldTotals(QList<TotalGroup> groups)
{
    const std::vector<int> order = byCodeThenKind(groups);
    QList<TotalRow> rows;
    const TotalGroup* last = nullptr; // codes equal ignoring case are neighbours in that order
    for (int i : order) {
        const TotalGroup& g = groups[i];
        if (!last || last->code.compare(g.code, Qt::CaseInsensitive) != 0) {
            last = &g;
            rows.append(TotalRow{g.code, g.name, {}, {}, {}, {}, {}, {}});
        }
        TotalRow& r = rows.back();
        if (g.zt == 2) {
            r.jhsl += g.qty;
            r.jhje += g.amount;
        } else {
            r.thsl += g.qty;
            r.thje += g.amount;
        }
        r.zsl = r.jhsl - r.thsl;
        r.zje = r.jhje - r.thje;
    }
    return byAmountDescending(rows);
}

void purchaseSummaryPartRows(const QSqlDatabase& db, const PurchaseQueryFilter& f,
                             const std::function<void(const PartSummaryLine&)>& each)
{
    Texts texts;
    std::vector<FoldGroup> groups;
    if (!reports::filterText(f.text).isNull() || !f.categories.isEmpty()) {
        // The lines are read with their parts to be filtered on them: the groups come joined.
        const SearchQuery q = summaryPartGroups(f);
        db::Statement r(db, q.sql, q.args);
        while (r.next())
            groups.push_back(FoldGroup{texts.keep(r.view(0)), texts.keep(r.view(1)), texts.keep(r.view(2)),
                                       texts.keep(r.view(3)), texts.keep(r.view(4)), isAscii(r.view(0)), int(r.integer(5)),
                                       Fixed4::fromDouble(r.real(6)), Fixed4::fromDouble(r.real(7))});
        foldGroups(texts, groups, each);
        return;
    }

    // The groups as summaryPartGroups totals them, in the order its join takes them. The lines are
    // put in that order here and summed in the order read, as the database sums a group's lines
    // in the order its sort keeps them (the same order); its sort of every line through a
    // temporary b-tree costs more than the rest of the report.
    struct Line {
        quint64 prefix; // of the code
        Text code;
        int zt;
        bool hasSl, hasDj;
        double sl, dj;
    };
    std::vector<Line> lines;
    {
        SearchQuery q{QStringLiteral("select StockChange.P_ID,StockChange.Zt,StockChange.Sl,StockChange.Dj from StockChange"),
                      {}};
        Where w(q);
        addFilterConditions(w, f, FilterOn::LinesPart);
        q.sql += w.whereClause();
        db::Statement r(db, q.sql, q.args);
        while (r.next()) {
            if (r.isNull(0)) // joins no part
                continue;
            const QByteArrayView code = r.view(0);
            lines.push_back(Line{reports::codePrefixOf(code), texts.keep(code), int(r.integer(1)), !r.isNull(2), !r.isNull(3),
                                 r.real(2), r.real(3)});
        }
    }
    std::vector<quint32> byGroup(lines.size());
    std::iota(byGroup.begin(), byGroup.end(), 0u);
    const auto compareGroups = [&](const Line& a, const Line& b) {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix ? -1 : 1;
        const int c = reports::compareCodes(texts.view(a.code), texts.view(b.code));
        return c != 0 ? c : a.zt - b.zt;
    };
    std::stable_sort(byGroup.begin(), byGroup.end(),
                     [&](quint32 x, quint32 y) { return compareGroups(lines[x], lines[y]) < 0; });
    struct Group {
        Text code; // as the group's first line spells it
        int zt;
        Fixed4 qty, price;
        qint32 part = -1; // among parts; -1: not in the catalogue, the join leaves it out
    };
    std::vector<Group> read;
    {
        // The sums of quantity (returned as |Sl|), |Sl| and |Sl| × Dj, and whether a line gave
        // each (a sum of none is NULL).
        double sl = 0, abs = 0, amount = 0;
        bool anySl = false, anyAmount = false;
        const auto close = [&] {
            Group& g = read.back();
            if (anySl) {
                g.qty = db::sqlRounded4(sl);
                if (anyAmount && db::sqlRounded4(abs) != Fixed4())
                    g.price = db::sqlRounded4(amount / abs);
            }
        };
        const Line* first = nullptr;
        for (const quint32 i : byGroup) {
            const Line& l = lines[i];
            if (!first || compareGroups(*first, l) != 0) {
                if (first)
                    close();
                first = &l;
                read.push_back(Group{l.code, l.zt, {}, {}});
                sl = abs = amount = 0;
                anySl = anyAmount = false;
            }
            if (!l.hasSl)
                continue;
            const double a = std::fabs(l.sl);
            sl += l.zt == 2 ? l.sl : a;
            abs += a;
            anySl = true;
            if (l.hasDj) {
                amount += l.dj * a;
                anyAmount = true;
            }
        }
        if (first)
            close();
    }
    const auto prefixOf = [&](const Group& g) { return reports::codePrefixOf(texts.view(g.code)); };
    // Their parts: the catalogue matches codes ignoring case, as the join does.
    struct Part {
        Text name, unit, gg, model;
    };
    std::vector<Part> parts;
    const auto keepPart = [&](const db::Statement& r, int from) {
        parts.push_back(Part{texts.keep(r.view(from)), texts.keep(r.view(from + 1)), texts.keep(r.view(from + 2)),
                             texts.keep(r.view(from + 3))});
        return qint32(parts.size() - 1);
    };
    if (read.size() < kLookUpBelow) {
        db::Statement r(db, "select P_Name,P_Unit,P_Type,P_Specifications from PartBasic where P_ID=?1");
        for (Group& g : read) {
            r.bind(1, texts.view(g.code).toByteArray());
            if (r.next())
                g.part = keepPart(r, 0);
            r.reset();
        }
    } else {
        // The groups are in code order already; the catalogue comes nearly so: the place after the
        // last part found is tried first.
        std::vector<quint64> prefixes(read.size());
        std::transform(read.begin(), read.end(), prefixes.begin(), prefixOf);
        const auto below = [&](std::size_t i, quint64 prefix, QByteArrayView code) {
            return prefixes[i] != prefix ? prefixes[i] < prefix : reports::compareCodes(texts.view(read[i].code), code) < 0;
        };
        const auto same = [&](std::size_t i, quint64 prefix, QByteArrayView code) {
            return prefixes[i] == prefix && reports::compareCodes(texts.view(read[i].code), code) == 0;
        };
        std::size_t next = 0;
        db::Statement r(db, "select P_ID,P_Name,P_Unit,P_Type,P_Specifications from PartBasic");
        while (r.next()) {
            const QByteArrayView code = r.view(0);
            const quint64 prefix = reports::codePrefixOf(code);
            std::size_t at = next;
            if (at >= read.size() || !same(at, prefix, code)) {
                std::size_t from = 0, to = read.size();
                while (from < to) {
                    const std::size_t mid = from + (to - from) / 2;
                    if (below(mid, prefix, code))
                        from = mid + 1;
                    else
                        to = mid;
                }
                at = from;
            }
            qint32 part = -1;
            for (; at < read.size() && same(at, prefix, code); ++at)
                read[at].part = part < 0 ? (part = keepPart(r, 1)) : part;
            if (part >= 0)
                next = at;
        }
    }
    // The categories by code, then name, as their index gives a code's rows to the join.
    struct Category {
        Text code, name;
    };
    std::vector<Category> categories;
    {
        db::Statement r(db, "select Child_Num,NoteName from Part_Class");
        while (r.next())
            if (!r.isNull(0))
                categories.push_back(Category{texts.keep(r.view(0)), texts.keep(r.view(1))});
        std::stable_sort(categories.begin(), categories.end(), [&](const Category& a, const Category& b) {
            const int c = reports::compareCodes(texts.view(a.code), texts.view(b.code));
            return c != 0 ? c < 0 : reports::compareCodes(texts.view(a.name), texts.view(b.name)) < 0;
        });
    }
    // A group per category row its part's model has (a model listed twice takes the group twice,
    // as the join does), or one of no category.
    groups.reserve(read.size());
    for (const Group& g : read) {
        if (g.part < 0)
            continue;
        const Part& p = parts[std::size_t(g.part)];
        FoldGroup out{g.code, p.name, p.unit, p.gg, {}, isAscii(texts.view(g.code)), g.zt, g.qty, g.price};
        auto from = categories.end(), to = categories.end();
        if (!p.model.null) {
            const QByteArrayView model = texts.view(p.model);
            from = std::lower_bound(categories.begin(), categories.end(), model, [&](const Category& c, QByteArrayView m) {
                return reports::compareCodes(texts.view(c.code), m) < 0;
            });
            to = std::find_if(from, categories.end(),
                              [&](const Category& c) { return reports::compareCodes(texts.view(c.code), model) != 0; });
        }
        if (from == to)
            groups.push_back(out);
        for (; from != to; ++from) {
            out.splx = from->name;
            groups.push_back(out);
        }
    }
    foldGroups(texts, groups, each);
}

QList<PartSummaryRow> purchaseSummaryByPart(const QSqlDatabase& db, const PurchaseQueryFilter& f)
{
    QList<PartSummaryRow> rows;
    purchaseSummaryPartRows(db, f, [&rows](const PartSummaryLine& l) { rows << shownRow(l); });
    return rows;
}

namespace {
QList<TotalRow> totals(const QSqlDatabase& db, const SearchQuery& q)
{
    db::Statement r(db, q.sql, q.args);
    QList<TotalGroup> groups;
    while (r.next())
        groups << TotalGroup{r.text(0), r.text(1), int(r.integer(2)), Fixed4::fromVariant(r.value(3)),
                             Fixed4::fromVariant(r.value(4))};
    return foldTotals(std::move(groups));
}
} // namespace

QList<TotalRow> purchaseSummaryByType(const QSqlDatabase& db, const PurchaseQueryFilter& f)
{
    return totals(db, summaryTypeGroups(f));
}

QList<TotalRow> purchaseSummaryBySupplier(const QSqlDatabase& db, const PurchaseQueryFilter& f)
{
    return totals(db, summarySupplierGroups(f));
}

} // namespace purchasing
