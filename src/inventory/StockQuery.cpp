/*
 * Reads stock per part and stock per part and warehouse. Both queries start the catalogue read
 * through RowsAhead, go through the Stock rows meanwhile, and then join the two in memory by
 * folded part code. The streaming versions hand each row to a callback with views into buffers
 * that are used again for the next row; the list versions call them and copy what they are given.
 */
#include "inventory/StockQuery.h"

#include "inventory/PartIndex.h"
#include "platform/DbStatement.h"
#include "platform/grid/SideRead.h"
#include "platform/Db.h"

#include <QSqlQuery>

#include <algorithm>
#include <array>
#include <optional>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace inventory {

using money::Figure;
using money::Fixed4;
using detail::PartIndex;

namespace {

QString containsPattern(const QString& text)
{
    QString t = text;
    // The backslash has to be doubled first, or the ones put before % and _ would be doubled too.
    // "5%_a" becomes "%5\%\_a%", which works only in a LIKE with ESCAPE '\'.
    t.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
    return u'%' + t + u'%';
}

// The vehicle-model name of each category code, the least of its nodes' names, as stored (UTF-8).
class ModelNames {
public:
    explicit ModelNames(const QSqlDatabase& db)
    {
        db::Statement q(db, QStringLiteral("select Child_Num, min(NoteName) from Part_Class group by Child_Num"));
        while (q.next()) {
            detail::foldCode(q.view(0), m_key);
            // try_emplace keeps the entry already there, so of two codes that fold to one key the
            // first read gives the name.
            m_names.try_emplace(m_key, q.utf8(1));
        }
    }
    // Null when the code has no node.
    QByteArrayView of(QByteArrayView code)
    {
        if (code.isNull()) // no category: no node
            return {};
        detail::foldCode(code, m_key);
        const auto it = m_names.find(m_key);
        return it == m_names.end() ? QByteArrayView() : QByteArrayView(it->second);
    }

private:
    std::unordered_map<std::string, QByteArray> m_names;
    // One buffer for folding, reused by the constructor and by of() to spare an allocation per
    // lookup. As of() writes to it, one object cannot serve two threads at once.
    std::string m_key;
};

// A listed part's texts kept end to end until the rows are given in code order.
class KeptTexts {
public:
    static constexpr int kTexts = 6;
    void keep(const std::array<QByteArrayView, kTexts>& texts)
    {
        for (const QByteArrayView t : texts) {
            // A span holds an offset and not a pointer, because m_bytes may move as it grows. Null
            // gets its own length mark, so it comes back as null and not as an empty text.
            m_spans.push_back({std::uint32_t(m_bytes.size()), t.isNull() ? kNull : std::uint32_t(t.size())});
            m_bytes.append(t.data(), std::size_t(t.size()));
        }
    }
    QByteArrayView text(std::size_t row, int i) const
    {
        // Each row has six spans in a line: text 1 of row 2 is span 2 * 6 + 1 = 13. The view
        // points into m_bytes and holds until the next keep().
        const Span& s = m_spans[row * kTexts + std::size_t(i)];
        return s.length == kNull ? QByteArrayView() : QByteArrayView(m_bytes.data() + s.offset, qsizetype(s.length));
    }

private:
    static constexpr std::uint32_t kNull = ~std::uint32_t(0);
    struct Span {
        std::uint32_t offset, length;
    };
    std::string m_bytes;
    std::vector<Span> m_spans;
};

} // namespace

void stockRows(const QSqlDatabase& db, const StockQueryFilter& f, const std::function<void(const StockLine&)>& each)
{
    // Stock rows as stored, summed per part code first: grouping them in SQL would sort every row,
    // and only the parts they name are made rows below.
    struct Sum {
        double zsl = 0, zje = 0;
        // Set once the catalogue has given the part, so that a second catalogue row with the same
        // folded code adds no second line.
        bool listed = false;
    };
    // A part's place here is the number that stocked holds for its code.
    std::vector<Sum> sums;
    PartIndex stocked;
    // The catalogue's rows the search and the vehicle model allow, read alongside the stock.
    std::optional<grid::RowsAhead> catalogue;
    {
        QVariantList args;
        // Names the placeholder after the position of the value just added: the first is :v0, the
        // second :v1. Values and names stay in step whichever filters are set.
        const auto bind = [&args](const QVariant& v) {
            args << v;
            return QStringLiteral(":v%1").arg(args.size() - 1);
        };
        QString sql = QStringLiteral("SELECT P_ID, P_Name, P_Unit, P_Type, P_Specifications, P_RetailPrice, hjwz FROM PartBasic WHERE 1=1");
        const QString search = f.search.trimmed();
        if (!search.isEmpty()) {
            const QString v = bind(containsPattern(search));
            // The one bound pattern serves all three columns, since the same placeholder is put in
            // three times.
            sql += QStringLiteral(" AND (P_ID LIKE %1 ESCAPE '\\' OR P_Name LIKE %1 ESCAPE '\\' OR P_NameShort LIKE %1 ESCAPE '\\')").arg(v);
        }
        if (!f.categoryCodes.isEmpty()) {
            QStringList vs;
            for (const QString& c : f.categoryCodes)
                vs << bind(c);
            sql += QStringLiteral(" AND P_Specifications IN (") + vs.join(u',') + u')';
        }
        // The letters follow the way the columns are read further down: five views, the price as a
        // real, then hjwz as a view. A change to the select list needs the same change here.
        catalogue.emplace(db, sql, args, "vvvvvrv");
    }
    {
        QVariantList args;
        const auto bind = [&args](const QVariant& v) {
            args << v;
            return QStringLiteral(":v%1").arg(args.size() - 1);
        };
        // Takes off the Lld lines of the same part and warehouse whose wx_zt is 0 or null: 10 in
        // stock with 3 on such lines counts as 7.
        const QString qty = f.lessOpenIssues
            ? QStringLiteral("(s.Part_SL - ifnull((select total(l.sl) from Lld l where l.P_ID=s.P_ID and l.W_Name=s.W_Name and ifnull(l.wx_zt,0)=0),0))")
            : QStringLiteral("s.Part_SL");
        QString sql = QStringLiteral("SELECT s.P_ID, %1, s.Part_CB FROM Stock s WHERE 1=1").arg(qty);
        if (!f.warehouse.isEmpty())
            sql += QStringLiteral(" AND s.W_Name=") + bind(f.warehouse);
        // Tests each stock row before the sums are made. Rounding to four places lets a rest such
        // as 0.00003 count as zero.
        if (f.hideZero)
            sql += QStringLiteral(" AND round(") + qty + QStringLiteral(",4)<>0");
        db::Statement q(db, sql, args);
        while (q.next()) {
            // add() gives a known code its old number and a new code the one offered, so a result
            // equal to the size means that a Sum has to be made.
            const int at = stocked.add(q.view(0), int(sums.size()));
            if (at == int(sums.size()))
                sums.emplace_back();
            Sum& p = sums[std::size_t(at)];
            const double sl = q.real(1);
            // Amounts are summed beside quantities so that the average is weighted: 2 at 10 and 3
            // at 20 give zsl 5 and zje 80, hence a cb of 16.
            p.zsl += sl, p.zje += sl * q.real(2);
        }
    }
    if (sums.empty())
        return;
    // The parts the search and the vehicle model allow that have stock rows, kept as read.
    struct Listed {
        int sum;
        double price;
    };
    std::vector<Listed> listed;
    KeptTexts texts;
    std::vector<std::string> keys; // codes as the database orders them
    keys.reserve(sums.size());
    // Stays true while the catalogue's keys do not fall, in which case the sort below is skipped.
    bool inOrder = true;
    {
        ModelNames models(db);
        grid::RowsAhead& q = *catalogue;
        while (q.next()) {
            const int at = stocked.find(q.view(0));
            if (at < 0 || sums[std::size_t(at)].listed)
                continue;
            sums[std::size_t(at)].listed = true;
            const std::string& key = stocked.lastKey();
            if (!keys.empty() && key < keys.back())
                inOrder = false;
            keys.push_back(key);
            listed.push_back({at, q.real(5)});
            // The position in this list is the index by which the last loop fetches the text: 4 is
            // the model, 5 is hjwz.
            texts.keep({q.view(0), q.view(1), q.view(2), q.view(3), models.of(q.view(4)), q.view(6)});
        }
    }
    // By code, as the database orders codes.
    std::vector<std::size_t> order(listed.size());
    // Row numbers are sorted instead of rows, so listed, keys and texts stay in reading order and
    // go on matching by index.
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    if (!inOrder)
        std::sort(order.begin(), order.end(), [&keys](std::size_t x, std::size_t y) { return keys[x] < keys[y]; });
    StockLine l;
    for (const std::size_t i : order) {
        const Sum& p = sums[std::size_t(listed[i].sum)];
        const double price = listed[i].price;
        l.P_ID = texts.text(i, 0), l.P_Name = texts.text(i, 1), l.P_Unit = texts.text(i, 2), l.P_Type = texts.text(i, 3);
        l.NoteName = texts.text(i, 4), l.hjwz = texts.text(i, 5);
        l.P_RetailPrice = Figure::fromDouble(price);
        l.zsl = Figure::fromDouble(p.zsl), l.zje = Figure::fromDouble(p.zje), l.xsze = Figure::fromDouble(price * p.zsl);
        // With a total of zero there is no average to divide out, and the cost is left at the
        // default Figure.
        l.cb = l.zsl == Fixed4() ? Figure() : Figure::fromDouble(p.zje / p.zsl);
        each(l);
    }
}

QList<StockQueryRow> stockRows(const QSqlDatabase& db, const StockQueryFilter& f)
{
    QList<StockQueryRow> rows;
    detail::SharedTexts names, units, models, places;
    stockRows(db, f, [&](const StockLine& l) {
        StockQueryRow& r = rows.emplace_back();
        r.P_ID = QString::fromUtf8(l.P_ID), r.P_Name = names(l.P_Name), r.P_Unit = units(l.P_Unit), r.P_Type = QString::fromUtf8(l.P_Type);
        r.NoteName = models(l.NoteName), r.hjwz = places(l.hjwz);
        r.zsl = l.zsl, r.cb = l.cb, r.zje = l.zje, r.P_RetailPrice = l.P_RetailPrice, r.xsze = l.xsze;
    });
    return rows;
}

QStringList stockPivot(const QSqlDatabase& db, const QString& warehouse, const QString& search,
                       const std::function<void(const PivotLine&)>& each)
{
    QStringList warehouses;
    if (!warehouse.isEmpty())
        warehouses << warehouse;
    else {
        QSqlQuery w = db::exec(db, QStringLiteral("SELECT W_Name FROM WareBasic ORDER BY rowid"));
        while (w.next())
            warehouses << w.value(0).toString();
    }
    const std::size_t width = std::size_t(warehouses.size());
    // An exact match is tried over the whole list before a folded one, so two warehouses that
    // differ only in case keep their own columns. A name that matches neither way gives -1, and
    // its stock rows are passed over.
    const auto columnOf = [&warehouses](const QString& name) {
        for (int i = 0; i < warehouses.size(); ++i)
            if (warehouses[i] == name)
                return i;
        for (int i = 0; i < warehouses.size(); ++i)
            if (detail::foldCode(warehouses[i]) == detail::foldCode(name))
                return i;
        return -1;
    };
    // Stock rows first, by part code (the part index gives them so): each part's cells, kept in
    // the order read, so that a cell read twice takes its last row. The catalogue finds a part's
    // rows by its code as the database compares codes.
    struct Stored {
        double sl, cb;
        int column;
    };
    std::vector<Stored> stored;
    std::vector<int> first; // a part's rows: stored[first[p], first[p + 1])
    detail::SortedCodes codes;
    // The catalogue, read alongside the stock.
    const QString s = search.trimmed();
    static const QString parts = QStringLiteral("SELECT P_ID, P_Name, P_Unit, P_Type, P_Specifications, P_NameShort, P_RetailPrice FROM PartBasic");
    grid::RowsAhead q = s.isEmpty()
        ? grid::RowsAhead(db, parts + QStringLiteral(" ORDER BY rowid"), {}, "vvvvvvr")
        : grid::RowsAhead(db, parts + QStringLiteral(" WHERE P_ID LIKE :v0 ESCAPE '\\' OR P_Name LIKE :v0 ESCAPE '\\'"
                                                 " OR P_NameShort LIKE :v0 ESCAPE '\\' ORDER BY rowid"),
                          {containsPattern(s)}, "vvvvvvr");
    {
        // ORDER BY P_ID is needed, not cosmetic: first marks only where a part begins, so the rows
        // of a part must follow one another.
        static const QString stock = QStringLiteral("SELECT P_ID, W_Name, Part_SL, Part_CB FROM Stock");
        db::Statement st = warehouse.isEmpty()
            ? db::Statement(db, stock + QStringLiteral(" ORDER BY P_ID"))
            : db::Statement(db, stock + QStringLiteral(" WHERE W_Name=:v0 ORDER BY P_ID"), {warehouse});
        // Remembers the column for each spelling met, -1 included, so columnOf() runs once per
        // spelling and not once per stock row.
        std::vector<std::pair<QByteArray, int>> columns; // warehouse names as read, and their column
        while (st.next()) {
            const QByteArrayView name = st.view(1);
            auto c = std::find_if(columns.begin(), columns.end(), [&](const auto& x) { return x.first == name; });
            if (c == columns.end())
                c = columns.insert(columns.end(), {name.toByteArray(), columnOf(QString::fromUtf8(name))});
            if (c->second < 0)
                continue;
            if (codes.add(st.view(0), int(first.size())) == int(first.size()))
                first.push_back(int(stored.size()));
            stored.push_back(Stored{st.real(2), st.real(3), c->second});
        }
        // A closing entry, so that first[p + 1] exists for the last part too: parts with 2 and 3
        // rows give 0, 2, 5.
        first.push_back(int(stored.size()));
        codes.finish();
    }
    std::vector<bool> taken(first.size(), false); // by a row: a code listed twice has its cells once
    std::vector<std::optional<PivotCell>> cells(width);
    PivotLine line;
    // The span looks straight into cells, which therefore must not change size from here on; only
    // its contents are renewed for each row.
    line.cells = cells;
    while (q.next()) {
        line.P_ID = q.view(0), line.P_Name = q.view(1), line.P_Unit = q.view(2), line.P_Type = q.view(3);
        line.P_Specifications = q.view(4), line.P_NameShort = q.view(5);
        const Figure price = Figure::fromDouble(q.real(6));
        line.P_RetailPrice = price;
        // Over every warehouse a missing value counts as 0; one warehouse without a stock row
        // there has no totals.
        line.sl = line.cbzj = line.xszj = warehouse.isEmpty() ? std::optional<Figure>(Figure()) : std::nullopt;
        std::fill(cells.begin(), cells.end(), std::nullopt);
        const int part = codes.find(line.P_ID);
        if (part >= 0 && !taken[std::size_t(part)]) {
            taken[std::size_t(part)] = true;
            for (int i = first[std::size_t(part)]; i < first[std::size_t(part) + 1]; ++i) {
                const Stored& v = stored[std::size_t(i)];
                const Figure sl = Figure::fromDouble(v.sl), cb = Figure::fromDouble(v.cb);
                // Amounts come from the converted figures: 4 at a cost of 2.5 and a price of 3
                // give cbzj 10 and xszj 12.
                cells[std::size_t(v.column)] = PivotCell{sl, cb, sl * cb, price, sl * price};
            }
            // Totals are taken from the cells and not from the stored rows, so a cell that was
            // read twice counts once.
            for (const std::optional<PivotCell>& cell : cells) {
                if (!cell)
                    continue;
                // Reached with empty totals only when one warehouse was asked for: its first
                // filled cell turns them from missing into numbers.
                if (!line.sl)
                    line.sl = line.cbzj = line.xszj = Figure();
                *line.sl += cell->sl, *line.cbzj += cell->cbzj, *line.xszj += cell->xszj;
            }
        }
        // Called for a part without stock as well; its cells are then all empty.
        each(line);
    }
    return warehouses;
}

StockPivot stockPivot(const QSqlDatabase& db, const QString& warehouse, const QString& search)
{
    StockPivot p;
    ModelNames models(db);
    detail::SharedTexts names, units, types, shortNames, modelNames;
    // Without a search each catalogue row becomes a pivot row, so the room can be set aside
    // beforehand.
    if (search.trimmed().isEmpty())
        detail::reserveForCatalogue(db, p.rows);
    p.warehouses = stockPivot(db, warehouse, search, [&](const PivotLine& l) {
        PivotRow& r = p.rows.emplace_back(); // made in place: a row is large
        r.P_ID = QString::fromUtf8(l.P_ID), r.P_Name = names(l.P_Name), r.P_Unit = units(l.P_Unit), r.P_Type = types(l.P_Type);
        r.NoteName = modelNames(models.of(l.P_Specifications));
        r.P_NameShort = shortNames(l.P_NameShort), r.P_RetailPrice = l.P_RetailPrice;
        // Copied, because the span's cells are cleared for the next part as soon as this call
        // returns.
        r.cells = QList<std::optional<PivotCell>>(l.cells.begin(), l.cells.end());
        r.sl = l.sl, r.cbzj = l.cbzj, r.xszj = l.xszj;
    });
    return p;
}

} // namespace inventory
