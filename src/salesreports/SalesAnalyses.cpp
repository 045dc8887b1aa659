#include "salesreports/SalesAnalyses.h"

#include "platform/Db.h"
#include "platform/DbStatement.h"
#include "platform/DateText.h"
#include "platform/grid/SideRead.h"
#include "docservices/reports/CodeOrder.h"
#include "salesreports/LineSums.h"
#include "salesreports/StoredTotals.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace salesreports {

using reports::Where;

namespace {

// select with the conditions written by conditions, then tail.
template <class Filter>
SearchQuery conditioned(const QString& select, void (*conditions)(Where&, const Filter&), const Filter& f,
                        const QString& tail)
{
    SearchQuery q{select, {}};
    Where w(q);
    conditions(w, f);
    q.sql += w.whereClause() + tail;
    return q;
}

const QString kLines = QStringLiteral(" from StockChange join PartBasic on PartBasic.P_ID=StockChange.P_ID");

// The lines behind a ranking row, the discount rate shown where asked, before their conditions.
QString rankingLines(bool discount)
{
    return QStringLiteral("select StockChange.id,StockChange.Zt,StockChange.Ztsm,StockChange.P_ID,PartBasic.P_Name,"
                          "PartBasic.P_Unit,StockChange.Dj as dj,")
           + (discount ? QStringLiteral("StockChange.dzl,") : QString())
           + QStringLiteral("StockChange.Sl as sl,round(StockChange.Dj*StockChange.Sl,4) as zje,"
                            "round((StockChange.Dj-StockChange.Cb)*StockChange.Sl,4) as lr,StockChange.Date_Time,"
                            "StockChange.U_Name,StockChange.W_Name,StockChange.DW_Name,StockChange.Personnel_Name,"
                            "StockChange.bz")
           + kLines;
}

const QString kPartLines = QStringLiteral("StockChange.Zt in (4,5,6) and StockChange.wx_zt=0");
// The part lines as ix_StockChange_part_lines holds them: its condition word for word (see
// partLinesFrom).
const QString kPartLinesIndexed = QStringLiteral("StockChange.Zt in (4,5,6) and StockChange.Zt between 4 and 6 and StockChange.wx_zt=0");
// The fold's figures of a group, after its key, name and kind.
const QString kFigures = QStringLiteral("round(sum(StockChange.Sl),4),round(sum(StockChange.Sl*StockChange.Dj),4),"
                                        "round(sum(StockChange.Sl*StockChange.Cb),4)");

// A statement's round(sum(x),4) added up in C++, the values given in the order the statement
// adds them: NULL (zero as a figure) while none is given.
struct SqlSum {
    double value = 0;
    bool any = false;
    void add(bool null, double v)
    {
        if (!null)
            value += v, any = true;
    }
    Fixed4 rounded() const { return any ? db::sqlRounded4(value) : Fixed4(); }
};

// key, name, Zt, sl, je, cb
QList<FoldGroup> readGroups(const QSqlDatabase& db, const SearchQuery& q)
{
    db::Statement r(db, q.sql, q.args);
    QList<FoldGroup> groups;
    while (r.next()) {
        FoldGroup g;
        g.key = r.text(0);
        g.name = r.text(1);
        g.zt = int(r.integer(2));
        g.qty = Fixed4::fromVariant(r.value(3));
        g.amount = Fixed4::fromVariant(r.value(4));
        g.cost = Fixed4::fromVariant(r.value(5));
        groups << std::move(g);
    }
    return groups;
}

void kindCondition(Where& w, SummaryKind kind)
{
    switch (kind) {
    case SummaryKind::All:
        w.add(QStringLiteral("StockChange.Zt in (4,5,6)"));
        break;
    case SummaryKind::Sales:
        w.add(QStringLiteral("StockChange.Zt=4"));
        break;
    case SummaryKind::Returns:
        w.add(QStringLiteral("StockChange.Zt=5"));
        break;
    case SummaryKind::Repairs:
        w.add(QStringLiteral("StockChange.Zt=6"));
        break;
    }
}

void optionalEquals(Where& w, const QString& column, const QString& value)
{
    if (!value.isNull())
        w.equals(column, value);
}

// The days of the range as a condition on the stamp's day, the expression the kind-and-day
// indexes hold: the figures of a kind's part lines are read from the index alone.
void dayRange(Where& w, SearchQuery& q, const QString& table, const QDate& first, const QDate& last)
{
    const qsizetype n = q.args.size();
    w.add(QStringLiteral("substr(%1.Date_Time,1,10) between :v%2 and :v%3").arg(table).arg(n).arg(n + 1));
    q.args << first.toString(QStringLiteral("yyyy-MM-dd")) << last.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// ---------------------------------------------------------------- sales summary

namespace {

// The part and category pages: the part lines totalled per part code and kind from the
// kind-and-day index (no part read per line), then each total joined to its part and category,
// where the conditions on the part (its text, its category) apply; select and tail over g.
SearchQuery partTotals(const SummaryFilter& f, const QString& select, const QString& tail)
{
    SearchQuery q;
    QString lines = QStringLiteral("select StockChange.P_ID as P_ID,StockChange.Zt as Zt,sum(StockChange.Sl) as sl,"
                                   "sum(StockChange.Sl*StockChange.Dj) as je,sum(StockChange.Sl*StockChange.Cb) as cb,"
                                   "sum(abs(StockChange.Sl)) as asl,sum(StockChange.Dj*abs(StockChange.Sl)) as aje"
                                   " from StockChange");
    Where inner(q);
    dayRange(inner, q, QStringLiteral("StockChange"), f.from, f.to);
    inner.add(QStringLiteral("StockChange.wx_zt=0"));
    optionalEquals(inner, QStringLiteral("StockChange.DW_Name"), f.customer);
    kindCondition(inner, f.kind);
    optionalEquals(inner, QStringLiteral("StockChange.W_Name"), f.warehouse);
    optionalEquals(inner, QStringLiteral("StockChange.Personnel_Name"), f.handler);
    lines += inner.whereClause() + QStringLiteral(" group by StockChange.P_ID,StockChange.Zt");
    q.sql = select + QStringLiteral(" from (") + lines
            + QStringLiteral(") g join PartBasic on PartBasic.P_ID=g.P_ID"
                             " left join Part_Class on Part_Class.Child_Num=PartBasic.P_Specifications");
    Where outer(q);
    outer.contains({QStringLiteral("g.P_ID"), QStringLiteral("PartBasic.P_Name"), QStringLiteral("PartBasic.P_NameShort")}, f.text);
    outer.in(QStringLiteral("PartBasic.P_Specifications"), f.categories);
    q.sql += outer.whereClause() + tail;
    return q;
}

// One part line of a kind and day as read: its part and code (in the day's texts), what the
// kind-and-day index orders it by after its kind, day and code, and the figures it adds.
struct DayLine {
    int part, code;
    bool noSl, noDj, noCb;
    double sl, dj, cb;
    qint64 row;
    double je, cost, asl, aje;
};

// The day of a stamp: its first ten characters, as substr(Date_Time,1,10) gives them.
QByteArrayView dayOf(QByteArrayView stamp)
{
    qsizetype end = 0;
    for (int chars = 0; end < stamp.size(); ++end)
        if ((uchar(stamp[end]) & 0xC0) != 0x80 && chars++ == 10)
            break;
    return stamp.first(end);
}

// Reals in an index's order: NULL first.
int compareReals(bool aNull, double a, bool bNull, double b)
{
    if (aNull || bNull)
        return aNull == bNull ? 0 : aNull ? -1 : 1;
    return a < b ? -1 : a > b ? 1 : 0;
}

// The accessors a part line is read by: row, code, kind, stamp, sl, dj, cb, Auto_ID and four figures.
constexpr char kDayLineKinds[] = "ivivrrrirrrr";

// A part's lines of one kind summed; the code as the first of them has it.
struct KindSums {
    int code;
    double sl = 0, je = 0, cost = 0, asl = 0, aje = 0;
};

} // namespace

// The part page's groups are those of summaryGroups, from one read of the part lines (joined to
// the catalogue, where the part conditions apply) through the index that holds them, by kind and
// day: each part's lines of a kind added in the order the kind-and-day index gave them to its
// grouping (day, then quantity, price, cost, row), shown with the code of the first; the parts'
// columns read from the catalogue once. They are folded as foldSales folds them.
void partSummary(const QSqlDatabase& db, const SummaryFilter& f, const std::function<void(const PartSummaryRow&)>& put)
{
    // Without part conditions the lines are read alone and each code's row in the catalogue is
    // found once (the first column NULL).
    const bool byCode = partsByCode(f.customer, f.text, f.categories);
    // The lines of one kind (0: of the kinds asked for); with a middle day, those before it or
    // those from it on (days and stamps cut at the same place).
    const auto linesOf = [&](int kind, const QString& middle = {}, bool later = false) {
        SearchQuery q{(byCode ? QStringLiteral("select null") : QStringLiteral("select PartBasic.rowid"))
                          + QStringLiteral(",StockChange.P_ID,StockChange.Zt,StockChange.Date_Time,"
                                           "StockChange.Sl,StockChange.Dj,StockChange.Cb,StockChange.Auto_ID,StockChange.Sl*StockChange.Dj,"
                                           "StockChange.Sl*StockChange.Cb,abs(StockChange.Sl),StockChange.Dj*abs(StockChange.Sl)")
                          + partLinesFrom(f.customer)
                          + (byCode ? QString() : QStringLiteral(" join PartBasic on PartBasic.P_ID=StockChange.P_ID")),
                      {}};
        Where w(q);
        if (middle.isEmpty()) {
            dayRange(w, q, QStringLiteral("StockChange"), f.from, f.to);
            w.dateRange(QStringLiteral("StockChange.Date_Time"), f.from, f.to); // the same days, as the index is searched
        } else {
            const qsizetype n = q.args.size();
            const QString day = QStringLiteral("substr(StockChange.Date_Time,1,10)"), stamp = QStringLiteral("StockChange.Date_Time");
            if (later) {
                w.add(QStringLiteral("%1>=:v%3 and %1<=:v%4 and %2>=:v%3 and %2<:v%5").arg(day, stamp).arg(n).arg(n + 1).arg(n + 2));
                q.args << middle << f.to.toString(QStringLiteral("yyyy-MM-dd")) << datetext::rangeEnd(datetext::toText(f.to));
            } else {
                w.add(QStringLiteral("%1>=:v%3 and %1<:v%4 and %2>=:v%5 and %2<:v%4").arg(day, stamp).arg(n).arg(n + 1).arg(n + 2));
                q.args << f.from.toString(QStringLiteral("yyyy-MM-dd")) << middle << datetext::toText(f.from);
            }
        }
        w.add(QStringLiteral("StockChange.Zt between 4 and 6 and StockChange.wx_zt=0"));
        optionalEquals(w, QStringLiteral("StockChange.DW_Name"), f.customer);
        if (kind == 0)
            kindCondition(w, f.kind);
        else
            w.add(QStringLiteral("StockChange.Zt=%1").arg(kind));
        optionalEquals(w, QStringLiteral("StockChange.W_Name"), f.warehouse);
        optionalEquals(w, QStringLiteral("StockChange.Personnel_Name"), f.handler);
        w.contains({QStringLiteral("StockChange.P_ID"), QStringLiteral("PartBasic.P_Name"), QStringLiteral("PartBasic.P_NameShort")},
                   f.text);
        w.in(QStringLiteral("PartBasic.P_Specifications"), f.categories);
        q.sql += w.whereClause() + QStringLiteral(" order by StockChange.Zt,StockChange.Date_Time"); // the index's order
        return q;
    };
    // Read from the index of part lines, the kinds come one after the other in its order, each
    // kind's lines in stamp order: the sales' later half, the returns and the repair orders are
    // read alongside the sales' first half, the catalogue's codes with them.
    const bool byKind = f.customer.isNull() && f.kind == SummaryKind::All && f.from.isValid() && f.to.isValid();
    const QString middle = byKind ? middleDay(db, 4, f.from, f.to) : QString();
    std::vector<std::unique_ptr<grid::RowsAhead>> later; // in the order read
    if (byKind) {
        const auto ahead = [&](const SearchQuery& q) { later.push_back(std::make_unique<grid::RowsAhead>(db, q.sql, q.args, kDayLineKinds)); };
        if (!middle.isEmpty())
            ahead(linesOf(4, middle, true));
        ahead(linesOf(5));
        ahead(linesOf(6));
    }
    CatalogueIds catalogueIds(db);
    if (byCode && byKind)
        catalogueIds.readAhead();
    CatalogueRows::Ahead ahead(db);

    PartsMet parts;
    Texts partCodes;                       // per part, as first read
    Texts groupCodes;                      // per group, its first line's
    std::vector<std::array<int, 3>> kinds; // per part, its sums of kinds 4, 5 and 6 (-1: none)
    std::vector<KindSums> sums;
    std::vector<DayLine> day; // the lines of one kind and day
    Texts dayCodes;
    int dayKind = 0;
    const auto addDay = [&] {
        std::sort(day.begin(), day.end(), [](const DayLine& a, const DayLine& b) {
            if (const int c = compareReals(a.noSl, a.sl, b.noSl, b.sl))
                return c < 0;
            if (const int c = compareReals(a.noDj, a.dj, b.noDj, b.dj))
                return c < 0;
            if (const int c = compareReals(a.noCb, a.cb, b.noCb, b.cb))
                return c < 0;
            return a.row < b.row;
        });
        for (const DayLine& l : day) {
            int& at = kinds[std::size_t(l.part)][std::size_t(dayKind - 4)];
            if (at < 0) {
                at = int(sums.size());
                sums.push_back({groupCodes.add(dayCodes.at(l.code))});
            }
            KindSums& s = sums[std::size_t(at)];
            s.sl += l.sl, s.je += l.je, s.cost += l.cost, s.asl += l.asl, s.aje += l.aje;
        }
        day.clear();
        dayCodes.clear();
    };
    {
        QByteArray dayText;
        const auto read = [&](auto& r) {
            while (r.next()) {
                const qint64 row = byCode ? catalogueIds.find(r.view(1)) : r.integer(0);
                if (row < 0) // no such part: a join drops the line
                    continue;
                const int kind = int(r.integer(2));
                if (const QByteArrayView d = dayOf(r.view(3)); kind != dayKind || d != QByteArrayView(dayText)) {
                    addDay();
                    dayKind = kind;
                    dayText = d.toByteArray();
                }
                const int part = parts.find(row);
                if (part == int(kinds.size())) {
                    kinds.push_back({-1, -1, -1});
                    partCodes.add(r.view(1));
                    ahead.met(parts.size());
                }
                day.push_back({part, dayCodes.add(r.view(1)), r.isNull(4), r.isNull(5), r.isNull(6), r.real(4), r.real(5),
                               r.real(6), r.integer(7), r.real(8), r.real(9), r.real(10), r.real(11)});
            }
        };
        {
            const SearchQuery q = byKind ? linesOf(4, middle) : linesOf(0);
            db::Statement r(db, q.sql, q.args);
            read(r);
        }
        for (std::unique_ptr<grid::RowsAhead>& r : later) {
            read(*r);
            r.reset();
        }
        addDay();
    }
    const CatalogueRows catalogue(db, parts, &ahead);

    // The groups in summaryGroups' order (codes in the database's order, each one's kinds in turn,
    // once per catalogue row), folded: a row per code as a QString folds it, which for codes of
    // ASCII alone is the part.
    const std::vector<int> order = inCodeOrder(parts.size(), [&partCodes](int p) { return partCodes.at(p); });
    bool ascii = true;
    for (int part = 0; part < parts.size() && ascii; ++part)
        for (const char c : partCodes.at(part))
            ascii = ascii && uchar(c) < 0x80;
    struct Row {
        int code, part, row; // its first group's code, part and catalogue row
        Fixed4 price, xssl, xsje, thsl, thje, zsl, zje, cb, lr;
    };
    std::vector<Row> rows;
    rows.reserve(order.size());
    std::vector<int> rowOfPart(ascii ? order.size() : 0, -1);
    QHash<QString, int> rowOfFolded;
    for (const int part : order) {
        for (std::size_t kind = 0; kind < 3; ++kind) {
            const int at = kinds[std::size_t(part)][kind];
            if (at < 0)
                continue;
            const KindSums& s = sums[std::size_t(at)];
            const Fixed4 qty = db::sqlRounded4(s.sl), amount = db::sqlRounded4(s.je), cost = db::sqlRounded4(s.cost);
            for (int i = 0; i < catalogue.count(part); ++i) {
                int* r = nullptr;
                if (ascii) {
                    r = &rowOfPart[std::size_t(part)];
                } else {
                    const QString folded = QString::fromUtf8(groupCodes.at(s.code)).toCaseFolded();
                    auto it = rowOfFolded.find(folded);
                    if (it == rowOfFolded.end())
                        it = rowOfFolded.insert(folded, -1);
                    r = &it.value();
                }
                if (*r < 0) {
                    *r = int(rows.size());
                    rows.push_back({s.code, part, i, s.asl == 0 ? Fixed4() : db::sqlRounded4(s.aje / s.asl)});
                }
                Row& row = rows[std::size_t(*r)];
                if (kind == 1) {
                    row.thsl -= qty;
                    row.thje -= amount;
                } else {
                    row.xssl += qty;
                    row.xsje += amount;
                }
                row.zsl += qty;
                row.zje += amount;
                row.cb += cost;
                row.lr += amount - cost;
            }
        }
    }
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.zje > b.zje; });
    for (const Row& r : rows) {
        const CatalogueRow p = catalogue.row(r.part, r.row);
        put({groupCodes.at(r.code), p.name, p.unit, p.type, p.note, r.price, r.xssl, r.xsje, r.thsl, r.thje, r.zsl, r.zje,
             r.cb, r.lr});
    }
}

SearchQuery summaryGroups(const SummaryFilter& f, SummaryPage page)
{
    switch (page) {
    case SummaryPage::Part:
        return partTotals(f,
                          QStringLiteral("select g.P_ID,PartBasic.P_Name,g.Zt,round(g.sl,4),round(g.je,4),round(g.cb,4),"
                                         "case when g.asl=0 then 0 else round(g.aje/g.asl,4) end,"
                                         "PartBasic.P_Unit,PartBasic.P_Type,coalesce(Part_Class.NoteName,'')"),
                          QStringLiteral(" order by g.P_ID,g.Zt"));
    case SummaryPage::Category:
        return partTotals(f,
                          QStringLiteral("select coalesce(Part_Class.Child_Num,''),coalesce(Part_Class.NoteName,''),g.Zt,"
                                         "round(sum(g.sl),4),round(sum(g.je),4),round(sum(g.cb),4)"),
                          QStringLiteral(" group by Part_Class.NoteName,g.Zt,Part_Class.Child_Num"));
    case SummaryPage::Customer:
    case SummaryPage::Employee:
        break;
    }
    SearchQuery q;
    QString group;
    if (page == SummaryPage::Customer) {
        q.sql = QStringLiteral("select coalesce(StockChange.DW_ID,''),StockChange.DW_Name,StockChange.Zt,") + kFigures;
        group = QStringLiteral(" group by StockChange.DW_ID,StockChange.DW_Name,StockChange.Zt");
    } else {
        q.sql = QStringLiteral("select coalesce(StockChange.Personnel_Name,''),coalesce(StockChange.Personnel_Name,''),"
                               "StockChange.Zt,")
                + kFigures;
        group = QStringLiteral(" group by coalesce(StockChange.Personnel_Name,''),StockChange.Zt");
    }
    q.sql += partLinesByKindFrom(f.customer)
             + QStringLiteral(" join PartBasic on PartBasic.P_ID=StockChange.P_ID");
    Where w(q);
    w.dateRange(QStringLiteral("StockChange.Date_Time"), f.from, f.to);
    w.add(QStringLiteral("StockChange.Zt between 4 and 6 and StockChange.wx_zt=0"));
    optionalEquals(w, QStringLiteral("StockChange.DW_Name"), f.customer);
    w.contains({QStringLiteral("StockChange.P_ID"), QStringLiteral("PartBasic.P_Name"), QStringLiteral("PartBasic.P_NameShort")},
               f.text);
    w.in(QStringLiteral("PartBasic.P_Specifications"), f.categories);
    kindCondition(w, f.kind);
    optionalEquals(w, QStringLiteral("StockChange.W_Name"), f.warehouse);
    optionalEquals(w, QStringLiteral("StockChange.Personnel_Name"), f.handler);
    q.sql += w.whereClause() + group;
    return q;
}

QList<FoldRow> salesSummary(const QSqlDatabase& db, const SummaryFilter& f, SummaryPage page)
{
    if (page == SummaryPage::Part) {
        QList<FoldRow> rows;
        partSummary(db, f, [&rows](const PartSummaryRow& r) {
            const auto text = [](QByteArrayView v) { return QString::fromUtf8(v); };
            rows.append(FoldRow{text(r.code), text(r.name), {text(r.unit), text(r.type), text(r.note)}, r.price, r.xssl, r.xsje,
                                r.thsl, r.thje, r.zsl, r.zje, r.cb, r.lr});
        });
        return rows;
    }
    return foldSales(readGroups(db, summaryGroups(f, page)));
}

SearchQuery summaryDetail(const SummaryFilter& f, SummaryPage page, const QString& key)
{
    SearchQuery q{QStringLiteral("select StockChange.Auto_ID,StockChange.id,StockChange.Zt,StockChange.Ztsm,StockChange.P_ID,"
                                 "PartBasic.P_Name,PartBasic.P_Unit,StockChange.Dj as dj,StockChange.Sl as sl,"
                                 "round(StockChange.Dj*StockChange.Sl,4) as zje,StockChange.Date_Time,StockChange.U_Name,"
                                 "StockChange.W_Name,StockChange.DW_Name,StockChange.Personnel_Name,StockChange.Compare_ZW")
                      + kLines,
                  {}};
    Where w(q);
    w.add(QStringLiteral("StockChange.wx_zt=0"));
    w.dateRange(QStringLiteral("StockChange.Date_Time"), f.from, f.to);
    kindCondition(w, f.kind);
    optionalEquals(w, QStringLiteral("StockChange.W_Name"), f.warehouse);
    switch (page) {
    case SummaryPage::Part:
        w.equals(QStringLiteral("StockChange.P_ID"), key);
        break;
    case SummaryPage::Category:
        if (key.isEmpty())
            w.add(QStringLiteral("not exists(select 1 from Part_Class where Part_Class.Child_Num=PartBasic.P_Specifications)"));
        else
            w.equals(QStringLiteral("PartBasic.P_Specifications"), key);
        break;
    case SummaryPage::Customer:
        w.equals(QStringLiteral("coalesce(StockChange.DW_ID,'')"), key);
        break;
    case SummaryPage::Employee:
        w.equals(QStringLiteral("coalesce(StockChange.Personnel_Name,'')"),
                 key == QStringLiteral("无经办人") ? QStringLiteral("") : key);
        break;
    }
    if (page == SummaryPage::Part || page == SummaryPage::Category)
        optionalEquals(w, QStringLiteral("StockChange.DW_Name"), f.customer);
    if (page != SummaryPage::Employee)
        optionalEquals(w, QStringLiteral("StockChange.Personnel_Name"), f.handler);
    q.sql += w.whereClause();
    return q;
}

// ---------------------------------------------------------------- customer spending ranking

namespace {

void rankingConditions(Where& w, const SpendingFilter& f)
{
    w.dateRange(QStringLiteral("StockChange.Date_Time"), f.from, f.to);
    w.add(kPartLines);
    optionalEquals(w, QStringLiteral("StockChange.DW_Name"), f.customer);
    w.in(QStringLiteral("CustomerBasic.C_Type"), f.types);
}

} // namespace

namespace {

// The range's part lines summed per customer code and kind (and name, byName), each line's part
// on record, then joined with their customer once per total (and joins after it), where the
// customer's types apply; select over g, tail after the conditions.
SearchQuery customerTotals(const SpendingFilter& f, bool byName, const QString& select, const QString& joins,
                           const QString& tail)
{
    SearchQuery q;
    Where inner(q);
    inner.dateRange(QStringLiteral("StockChange.Date_Time"), f.from, f.to);
    inner.add(kPartLinesIndexed);
    optionalEquals(inner, QStringLiteral("StockChange.DW_Name"), f.customer);
    const QString name = byName ? QStringLiteral("StockChange.DW_Name,") : QString();
    q.sql = select + QStringLiteral(" from (select StockChange.DW_ID as DW_ID,") + name
            + QStringLiteral("StockChange.Zt as Zt,sum(StockChange.Sl) as sl,sum(StockChange.Sl*StockChange.Dj) as je,"
                             "sum(StockChange.Sl*StockChange.Cb) as cb")
            + partLinesByKindFrom(f.customer)
            + QStringLiteral(" join PartBasic on PartBasic.P_ID=StockChange.P_ID") + inner.whereClause()
            + QStringLiteral(" group by StockChange.DW_ID,") + name
            + QStringLiteral("StockChange.Zt) g join CustomerBasic on CustomerBasic.C_ID=g.DW_ID") + joins;
    Where outer(q);
    outer.in(QStringLiteral("CustomerBasic.C_Type"), f.types);
    q.sql += outer.whereClause() + tail;
    return q;
}

} // namespace

SearchQuery customerRankingGroups(const SpendingFilter& f)
{
    return customerTotals(f, true, QStringLiteral("select g.DW_ID,g.DW_Name,g.Zt,round(g.sl,4),round(g.je,4),round(g.cb,4)"), {},
                          QStringLiteral(" order by g.DW_ID,g.DW_Name,g.Zt"));
}

SearchQuery customerTypeGroups(const SpendingFilter& f)
{
    return customerTotals(f, false,
                          QStringLiteral("select Customer_Type.NoteName,Customer_Type.NoteName,g.Zt,round(sum(g.sl),4),"
                                         "round(sum(g.je),4),round(sum(g.cb),4)"),
                          QStringLiteral(" join Customer_Type on Customer_Type.Child_Num=CustomerBasic.C_Type"),
                          QStringLiteral(" group by Customer_Type.NoteName,g.Zt"));
}

SearchQuery customerLines(const SpendingFilter& f)
{
    return conditioned(rankingLines(true) + QStringLiteral(" join CustomerBasic on CustomerBasic.C_ID=StockChange.DW_ID"),
                       rankingConditions, f, QStringLiteral(" order by StockChange.Date_Time desc"));
}

namespace {

// A text as a key: whether NULL, then its bytes with ASCII letters folded (NOCASE).
void appendKey(std::string& key, QByteArrayView v)
{
    key.push_back(v.isNull() ? '\0' : '\1');
    reports::appendFolded(key, v);
    key.push_back('\0');
}

// The texts read of every row of a statement's first column, folded (NOCASE).
std::unordered_set<std::string> foldedKeys(const QSqlDatabase& db, std::initializer_list<const char*> statements)
{
    std::unordered_set<std::string> out;
    std::string key;
    for (const char* sql : statements) {
        db::Statement r(db, sql);
        while (r.next()) {
            key.clear();
            reports::appendFolded(key, r.view(0));
            out.insert(key);
        }
    }
    return out;
}

// customerRankingGroups' groups without a customer or type condition, read as its statement
// reads them: the range's part lines along their index (a line whose part is not on record left
// out), grouped by customer code, name and kind as NOCASE texts, each group's sums added in the
// order its lines came and showing its first line's code and name; the groups of a customer on
// record, in code, name and kind order. A sort of the lines in the statement costs more than the
// rest of the reading.
QList<FoldGroup> customerGroupsRead(const QSqlDatabase& db, const SpendingFilter& f)
{
    // The range's lines of a kind (with a middle day, those before it or from it on).
    const auto linesOf = [&](int kind, const QString& middle = {}, bool later = false) {
        SearchQuery q{QStringLiteral("select StockChange.DW_ID,StockChange.DW_Name,StockChange.Zt,StockChange.P_ID,StockChange.Sl,"
                                     "StockChange.Sl*StockChange.Dj,StockChange.Sl*StockChange.Cb")
                          + (kind == 0 ? partLinesByKindFrom(QString()) : partLinesFrom(QString())),
                      {}};
        Where w(q);
        if (middle.isEmpty()) {
            w.dateRange(QStringLiteral("StockChange.Date_Time"), f.from, f.to);
        } else {
            const qsizetype n = q.args.size();
            w.add(QStringLiteral("StockChange.Date_Time>=:v%1 and StockChange.Date_Time<:v%2").arg(n).arg(n + 1));
            if (later)
                q.args << middle << datetext::rangeEnd(datetext::toText(f.to));
            else
                q.args << datetext::toText(f.from) << middle;
        }
        w.add(kPartLinesIndexed);
        if (kind != 0)
            w.add(QStringLiteral("StockChange.Zt=%1").arg(kind));
        q.sql += w.whereClause();
        return q;
    };
    // Each kind's lines come in stamp order from the index of part lines, the kinds one after
    // the other: the sales' later half, the returns and the repair orders, and the customers, are
    // read alongside the parts and the sales' first half.
    const bool byKind = f.from.isValid() && f.to.isValid();
    const QString middle = byKind ? middleDay(db, 4, f.from, f.to) : QString();
    constexpr char kinds[] = "vvivrrr";
    const auto ahead = [&](const SearchQuery& q) { return std::make_unique<grid::RowsAhead>(db, q.sql, q.args, kinds); };
    std::unique_ptr<grid::RowsAhead> salesLater, returns, repairs;
    if (!middle.isEmpty())
        salesLater = ahead(linesOf(4, middle, true));
    if (byKind)
        repairs = ahead(linesOf(6));
    grid::RowsAhead customerCodes(db, "select C_ID from CustomerBasic", "v");
    if (byKind)
        returns = ahead(linesOf(5)); // the fewest: read where taken when no reader is free
    const std::unordered_set<std::string> parts = foldedKeys(
        db, {"select P_ID from PartBasic where P_ID<>''", "select P_ID from PartBasic where P_ID=''"});
    struct Group {
        QString code, name;
        bool noCode;
        int zt;
        std::string key;
        SqlSum sl, je, cb;
    };
    std::vector<Group> groups;
    std::unordered_map<std::string, std::size_t> byKey;
    std::string key, part;
    const auto read = [&](auto& r) {
        while (r.next()) {
            const QByteArrayView code = r.view(3);
            if (code.isNull())
                continue;
            part.clear();
            reports::appendFolded(part, code);
            if (!parts.contains(part))
                continue;
            key.clear();
            appendKey(key, r.view(0));
            appendKey(key, r.view(1));
            const int zt = int(r.integer(2));
            key.push_back(char(zt));
            const auto [it, added] = byKey.try_emplace(key, groups.size());
            if (added)
                groups.push_back({QString::fromUtf8(r.view(0)), QString::fromUtf8(r.view(1)), r.isNull(0), zt, key, {}, {}, {}});
            Group& g = groups[it->second];
            g.sl.add(r.isNull(4), r.real(4)), g.je.add(r.isNull(5), r.real(5)), g.cb.add(r.isNull(6), r.real(6));
        }
    };
    {
        const SearchQuery q = byKind ? linesOf(4, middle) : linesOf(0);
        db::Statement r(db, q.sql, q.args);
        read(r);
    }
    for (std::unique_ptr<grid::RowsAhead>* r : {&salesLater, &returns, &repairs}) {
        if (*r)
            read(**r);
        r->reset();
    }
    std::unordered_set<std::string> customers;
    while (customerCodes.next()) {
        key.clear();
        reports::appendFolded(key, customerCodes.view(0));
        customers.insert(key);
    }
    std::vector<const Group*> shown;
    for (const Group& g : groups) {
        if (g.noCode)
            continue;
        key.clear();
        reports::appendFolded(key, QByteArrayView(g.key).sliced(1, g.key.find('\0', 1) - 1));
        if (customers.contains(key))
            shown.push_back(&g);
    }
    // NOCASE order: a NULL name first, folded bytes, a shorter text before a longer one; the keys
    // hold each text ended by a zero byte, which sorts before any byte of a text.
    std::sort(shown.begin(), shown.end(), [](const Group* a, const Group* b) { return a->key < b->key; });
    QList<FoldGroup> out;
    out.reserve(qsizetype(shown.size()));
    for (const Group* g : shown)
        out << FoldGroup{g->code, g->name, {}, g->zt, g->sl.rounded(), g->je.rounded(), g->cb.rounded(), {}};
    return out;
}

} // namespace

QList<FoldRow> customerRanking(const QSqlDatabase& db, const SpendingFilter& f)
{
    if (f.customer.isNull() && f.types.isEmpty())
        return foldSales(customerGroupsRead(db, f));
    return foldSales(readGroups(db, customerRankingGroups(f)));
}

QList<FoldRow> customerTypeRanking(const QSqlDatabase& db, const SpendingFilter& f)
{
    return foldSales(readGroups(db, customerTypeGroups(f)));
}

// ---------------------------------------------------------------- staff sales analysis

namespace {

void staffConditions(Where& w, const StaffFilter& f)
{
    w.add(kPartLinesIndexed);
    w.dateRange(QStringLiteral("StockChange.Date_Time"), f.from, f.to);
    w.in(QStringLiteral("PartBasic.P_Specifications"), f.categories);
    optionalEquals(w, QStringLiteral("StockChange.Personnel_Name"), f.employee);
}

} // namespace

SearchQuery staffGroups(const StaffFilter& f)
{
    return conditioned(QStringLiteral("select coalesce(StockChange.Personnel_Name,''),coalesce(StockChange.Personnel_Name,''),"
                       "StockChange.Zt,")
                       + kFigures + partLinesByKindFrom(QString()) + QStringLiteral(" join PartBasic on PartBasic.P_ID=StockChange.P_ID"),
                       staffConditions, f, QStringLiteral(" group by coalesce(StockChange.Personnel_Name,''),StockChange.Zt"));
}

SearchQuery staffLines(const StaffFilter& f)
{
    return conditioned(rankingLines(false),
                       staffConditions, f, QStringLiteral(" order by StockChange.Date_Time desc"));
}

namespace {

// staffGroups' groups without its sort: the part lines read kind by kind through their index and
// each group's figures added in C++, in the order the index gives its lines, which is the order in
// which the statement's sum() adds them (its sorter keeps a group's rows in the order read), and
// given in its order (the name as stored, then the kind). The sales, most of the lines, are read in
// two halves (cut at a day); their later half, the returns and the repairs alongside.
QList<FoldGroup> staffGroupsRead(const QSqlDatabase& db, const StaffFilter& f)
{
    const auto linesOf = [&f](int kind, const QString& middle, bool later) {
        SearchQuery q{QStringLiteral("select coalesce(StockChange.Personnel_Name,''),StockChange.Sl,StockChange.Sl*StockChange.Dj,"
                                     "StockChange.Sl*StockChange.Cb from StockChange indexed by ix_StockChange_part_lines"
                                     " join PartBasic on PartBasic.P_ID=StockChange.P_ID"),
                      {}};
        {
            Where w(q);
            staffConditions(w, f);
            w.add(QStringLiteral("StockChange.Zt=%1").arg(kind));
            q.sql += w.whereClause();
        }
        if (!middle.isEmpty()) {
            q.sql += QStringLiteral(" and StockChange.Date_Time%1:v%2").arg(later ? QStringLiteral(">=") : QStringLiteral("<")).arg(q.args.size());
            q.args << middle;
        }
        return q;
    };
    const QString middle = f.from.isValid() && f.to.isValid() ? middleDay(db, 4, f.from, f.to) : QString();
    constexpr char kinds[] = "vrrr";
    const auto ahead = [&](const SearchQuery& q) { return std::make_unique<grid::RowsAhead>(db, q.sql, q.args, kinds); };
    std::unique_ptr<grid::RowsAhead> salesLater, returns, repairs;
    if (!middle.isEmpty())
        salesLater = ahead(linesOf(4, middle, true));
    repairs = ahead(linesOf(6, {}, false));
    returns = ahead(linesOf(5, {}, false));

    struct Group {
        SqlSum sl, je, cb;
    };
    std::map<std::pair<std::string, int>, Group> groups;
    const auto read = [&groups](auto& r, int kind) {
        std::string name;
        Group* g = nullptr;
        while (r.next()) {
            const QByteArrayView n = r.view(0);
            if (!g || n != QByteArrayView(name)) {
                name.assign(n.data(), std::size_t(n.size()));
                g = &groups[{name, kind}];
            }
            g->sl.add(r.isNull(1), r.real(1));
            g->je.add(r.isNull(2), r.real(2));
            g->cb.add(r.isNull(3), r.real(3));
        }
    };
    {
        const SearchQuery q = linesOf(4, middle, false);
        db::Statement r(db, q.sql, q.args);
        read(r, 4);
    }
    const std::pair<std::unique_ptr<grid::RowsAhead>*, int> later[] = {{&salesLater, 4}, {&returns, 5}, {&repairs, 6}};
    for (const auto& [r, kind] : later) {
        if (*r) {
            read(**r, kind);
            r->reset();
        }
    }
    QList<FoldGroup> out;
    out.reserve(qsizetype(groups.size()));
    for (const auto& [key, g] : groups) {
        FoldGroup fg;
        fg.key = QString::fromUtf8(key.first);
        fg.name = fg.key;
        fg.zt = key.second;
        fg.qty = g.sl.rounded();
        fg.amount = g.je.rounded();
        fg.cost = g.cb.rounded();
        out << std::move(fg);
    }
    return out;
}

} // namespace

QList<FoldRow> staffSummary(const QSqlDatabase& db, const StaffFilter& f)
{
    // With categories the statement may read the catalogue first, and add a group's lines in
    // another order.
    if (!f.categories.isEmpty())
        return foldSales(readGroups(db, staffGroups(f)));
    return foldSales(staffGroupsRead(db, f));
}

// ---------------------------------------------------------------- daily and monthly reports

namespace {

// The days the queries cover: whole months in the monthly report.
QPair<QDate, QDate> periodSpan(const PeriodFilter& f)
{
    if (!f.monthly)
        return {f.from, f.to};
    return {QDate(f.from.year(), f.from.month(), 1), QDate(f.to.year(), f.to.month(), 1).addMonths(1).addDays(-1)};
}

QString keyOf(const PeriodFilter& f, const QDate& d)
{
    return d.toString(f.monthly ? QStringLiteral("yyyy-MM") : QStringLiteral("yyyy-MM-dd"));
}

} // namespace

std::optional<QString> periodProblem(const PeriodFilter& f)
{
    if (f.to < f.from)
        return QStringLiteral("开始日期不能大于截止日期！");
    return std::nullopt;
}

QStringList periodKeys(const PeriodFilter& f)
{
    QStringList keys;
    if (periodProblem(f) || !f.from.isValid() || !f.to.isValid())
        return keys;
    const auto [first, last] = periodSpan(f);
    if (f.monthly) {
        for (QDate d = first; d <= last; d = d.addMonths(1))
            keys << keyOf(f, d);
    } else {
        keys.reserve(first.daysTo(last) + 1);
        for (QDate d = first; d <= last; d = d.addDays(1))
            keys << keyOf(f, d);
    }
    return keys;
}

SearchQuery periodSales(const PeriodFilter& f)
{
    SearchQuery q{QStringLiteral("select StockChange.Zt,substr(StockChange.Date_Time,1,10),sum(StockChange.Sl),"
                                 "sum(StockChange.Dj*StockChange.Sl),sum(StockChange.Cb*StockChange.Sl) from StockChange"),
                  {}};
    const auto [first, last] = periodSpan(f);
    Where w(q);
    w.add(QStringLiteral("StockChange.Zt in (4,5,6)"));
    dayRange(w, q, QStringLiteral("StockChange"), first, last);
    w.add(QStringLiteral("StockChange.wx_zt=0"));
    optionalEquals(w, QStringLiteral("StockChange.U_Name"), f.operatorName);
    q.sql += w.whereClause() + QStringLiteral(" group by 1,2");
    return q;
}

SearchQuery periodMoney(const PeriodFilter& f)
{
    SearchQuery q{QStringLiteral("select PJ_CK.Dj_zt,substr(PJ_CK.Date_Time,1,10),sum(YS_je),sum(SS_je),sum(YH_je) from PJ_CK"),
                  {}};
    const auto [first, last] = periodSpan(f);
    Where w(q);
    w.add(QStringLiteral("PJ_CK.Dj_zt in (1,2,4)"));
    dayRange(w, q, QStringLiteral("PJ_CK"), first, last);
    if (!f.operatorName.isNull()) {
        // The header keeps no operator: a document is the operator's whose lines they wrote.
        w.add(QStringLiteral("exists(select 1 from StockChange where StockChange.id=PJ_CK.id and StockChange.U_Name=:v%1)")
                  .arg(q.args.size()));
        q.args << f.operatorName;
    }
    q.sql += w.whereClause() + QStringLiteral(" group by 1,2");
    return q;
}

namespace {

// Sums of a period gathered from its days and kinds; rounded to four decimals once, at the end.
struct PeriodSums {
    std::array<double, 6> v{};
};

Fixed4 rounded(double v) { return Fixed4::fromVariant(QVariant(v)); }

} // namespace

QDate firstPeriodDay(const QSqlDatabase& db, const PeriodFilter& f)
{
    const auto [first, last] = periodSpan(f);
    QString day;
    // Per kind, the first day in the kind-and-day index's order: no more is read than that.
    const auto take = [&](const QString& table, const QString& kind, int value, const std::function<void(Where&, SearchQuery&)>& more) {
        SearchQuery q{QStringLiteral("select substr(%1.Date_Time,1,10) from %1").arg(table), {}};
        Where w(q);
        w.add(QStringLiteral("%1.%2=%3").arg(table, kind).arg(value));
        dayRange(w, q, table, first, last);
        more(w, q);
        q.sql += w.whereClause() + QStringLiteral(" order by substr(%1.Date_Time,1,10) limit 1").arg(table);
        QSqlQuery r = db::exec(db, q.sql, q.args);
        if (r.next() && (day.isEmpty() || r.value(0).toString() < day))
            day = r.value(0).toString();
    };
    for (const int zt : {4, 5, 6})
        take(QStringLiteral("StockChange"), QStringLiteral("Zt"), zt, [&f](Where& w, SearchQuery&) {
            w.add(QStringLiteral("StockChange.wx_zt=0"));
            optionalEquals(w, QStringLiteral("StockChange.U_Name"), f.operatorName);
        });
    for (const int djzt : {1, 2, 4})
        take(QStringLiteral("PJ_CK"), QStringLiteral("Dj_zt"), djzt, [&f](Where& w, SearchQuery& q) {
            if (f.operatorName.isNull())
                return;
            w.add(QStringLiteral("exists(select 1 from StockChange where StockChange.id=PJ_CK.id and StockChange.U_Name=:v%1)")
                      .arg(q.args.size()));
            q.args << f.operatorName;
        });
    return QDate::fromString(day, Qt::ISODate);
}

QList<PeriodRow> salesPeriods(const QSqlDatabase& db, const PeriodFilter& asked)
{
    QList<PeriodRow> rows;
    PeriodFilter f = asked;
    if (f.openStart && !periodProblem(f) && f.from.isValid() && f.to.isValid()) {
        const QDate first = firstPeriodDay(db, f);
        f.from = first.isValid() ? std::max(f.from, first) : f.to;
    }
    const QStringList keys = periodKeys(f);
    if (keys.isEmpty())
        return rows;
    QHash<QString, qsizetype> at;
    at.reserve(keys.size());
    for (const QString& k : keys)
        at.insert(k, at.size());
    std::vector<PeriodSums> sums(std::size_t(keys.size()));
    const qsizetype width = f.monthly ? 7 : 10;
    auto gather = [&](const SearchQuery& q, std::size_t offset, int count) {
        QSqlQuery r = db::exec(db, q.sql, q.args);
        while (r.next()) {
            const auto it = at.constFind(r.value(1).toString().left(width));
            if (it == at.constEnd())
                continue;
            PeriodSums& s = sums[std::size_t(*it)];
            for (int c = 0; c < count; ++c)
                s.v[offset + std::size_t(c)] += r.value(2 + c).toDouble();
        }
    };
    gather(periodSales(f), 0, 3);
    gather(periodMoney(f), 3, 3);
    rows.reserve(keys.size());
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const auto& v = sums[std::size_t(i)].v;
        PeriodRow r;
        r.rq = keys[i];
        r.xssl = rounded(v[0]);
        r.xsje = rounded(v[1]);
        r.xscb = rounded(v[2]);
        r.xslr = r.xsje - r.xscb;
        r.ysje = rounded(v[3]);
        r.ssje = rounded(v[4]);
        r.yhje = rounded(v[5]);
        r.qkje = rounded(v[3] - v[4] - v[5]);
        rows << r;
    }
    return rows;
}

SearchQuery periodLines(const PeriodFilter& f, const QString& period)
{
    SearchQuery q{QStringLiteral("select StockChange.Auto_ID,StockChange.id,StockChange.Zt,StockChange.Ztsm,StockChange.P_ID,"
                                 "PartBasic.P_Name,PartBasic.P_Unit,StockChange.Dj as dj,StockChange.Sl as sl,"
                                 "round(StockChange.Dj*StockChange.Sl,4) as zje,StockChange.Date_Time,StockChange.U_Name,"
                                 "StockChange.W_Name,StockChange.DW_Name,StockChange.Personnel_Name,"
                                 "StockChange.Compare_ZW,StockChange.bz")
                      + kLines,
                  {}};
    QDate first = QDate::fromString(period.left(10), Qt::ISODate), last = first;
    if (f.monthly) {
        first = QDate::fromString(period.left(7) + QStringLiteral("-01"), Qt::ISODate);
        last = first.addMonths(1).addDays(-1);
    }
    Where w(q);
    w.add(kPartLines);
    w.dateRange(QStringLiteral("StockChange.Date_Time"), first, last);
    optionalEquals(w, QStringLiteral("StockChange.U_Name"), f.operatorName);
    q.sql += w.whereClause();
    return q;
}

// ---------------------------------------------------------------- monthly analysis by part

SearchQuery monthlySalesGroups(const MonthlySalesFilter& f)
{
    SearchQuery q{QStringLiteral("select StockChange.P_ID,PartBasic.P_Name,PartBasic.P_Unit,PartBasic.P_Type,"
                                 "substr(StockChange.Date_Time,1,7) as mon,round(sum(StockChange.Sl),4) as sl,"
                                 "round(sum(StockChange.Sl*StockChange.Dj),4) as je")
                      + kLines,
                  {}};
    Where w(q);
    w.add(kPartLines);
    w.dateRange(QStringLiteral("StockChange.Date_Time"), QDate(f.year, 1, 1), QDate(f.year, 12, 31));
    w.in(QStringLiteral("PartBasic.P_Specifications"), f.categories);
    optionalEquals(w, QStringLiteral("StockChange.W_Name"), f.warehouse);
    optionalEquals(w, QStringLiteral("StockChange.DW_Name"), f.customer);
    w.contains({QStringLiteral("StockChange.P_ID"), QStringLiteral("PartBasic.P_Name"), QStringLiteral("PartBasic.P_NameShort")},
               f.text);
    q.sql += w.whereClause() + QStringLiteral(" group by StockChange.P_ID,PartBasic.P_Name,PartBasic.P_Unit,PartBasic.P_Type,"
                                              "substr(StockChange.Date_Time,1,7)");
    return q;
}

QList<purchasing::MonthlyRow> monthlySales(const QSqlDatabase& db, const MonthlySalesFilter& f)
{
    return purchasing::monthlyRows(db, monthlySalesGroups(f));
}

std::optional<SearchQuery> monthlySalesTable(const QSqlDatabase& db, const MonthlySalesFilter& f)
{
    if (!f.customer.isNull())
        return std::nullopt;
    {
        SearchQuery off{QStringLiteral("select 1 from") + QLatin1String(kOffTotalsRows) + QStringLiteral(" and Zt in (4,5,6)"),
                        {}};
        Where w(off);
        w.dateRange(QStringLiteral("Date_Time"), QDate(f.year, 1, 1), QDate(f.year, 12, 31));
        optionalEquals(w, QStringLiteral("W_Name"), f.warehouse);
        if (db::scalar(db, off.sql + w.andClause() + QStringLiteral(" limit 1"), off.args).isValid())
            return std::nullopt;
    }
    // The months pivoted per part over the totals alone, then the part's names once per row.
    SearchQuery q;
    QStringList sums, columns, yearQty, yearAmount;
    for (int m = 1; m <= 12; ++m) {
        const QString at = QStringLiteral(":v%1").arg(q.args.size());
        q.args << QStringLiteral("%1-%2").arg(f.year, 4, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
        sums << QStringLiteral("round(total(case when Ym=%1 then sl end),4) as sl%2,"
                               "round(total(case when Ym=%1 then djsl end),4) as je%2")
                    .arg(at)
                    .arg(m);
        columns << QStringLiteral("t.sl%1,t.je%1").arg(m);
        yearQty << QStringLiteral("t.sl%1").arg(m);
        yearAmount << QStringLiteral("t.je%1").arg(m);
    }
    QString totals = QStringLiteral("select P_ID,") + sums.join(u',')
        + QStringLiteral(" from StockMonth where Zt in (4,5,6) and Ym>=:v0 and Ym<=:v11");
    if (!f.warehouse.isNull()) {
        totals += QStringLiteral(" and W_Name=:v%1").arg(q.args.size());
        q.args << f.warehouse;
    }
    totals += QStringLiteral(" group by P_ID");
    q.sql = QStringLiteral("select t.P_ID as spid,PartBasic.P_Name as spmc,PartBasic.P_Unit as dw,PartBasic.P_Type as gg,"
                           "round(%1,4) as zsl,round(%2,4) as zje,%3 from (%4) t join PartBasic on PartBasic.P_ID=t.P_ID")
                .arg(yearQty.join(u'+'), yearAmount.join(u'+'), columns.join(u','), totals);
    Where w(q);
    w.in(QStringLiteral("PartBasic.P_Specifications"), f.categories);
    w.contains({QStringLiteral("t.P_ID"), QStringLiteral("PartBasic.P_Name"), QStringLiteral("PartBasic.P_NameShort")}, f.text);
    q.sql += w.whereClause();
    return q;
}

reports::LookupQuery monthCustomerLookup()
{
    reports::LookupQuery q = reports::customerLookup(false);
    q.list = QStringLiteral("select C_ID,C_Name,C_Linkman,C_Tel,C_Address,mr,C_Stop,C_BZ from CustomerBasic "
                            "where coalesce(C_Stop,0)=0");
    return q;
}

} // namespace salesreports
