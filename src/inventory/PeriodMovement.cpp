#include "inventory/PeriodMovement.h"

#include "inventory/PartIndex.h"
#include "docservices/reports/CodeOrder.h"
#include "platform/DbStatement.h"
#include "platform/Db.h"
#include "platform/grid/SideRead.h"

#include <QHash>
#include <QSqlQuery>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace inventory {

using money::Fixed4;
using detail::SortedCodes;

namespace {

// The sums a movement group carries, in column order: Sl, |Sl|, each times Dj, Dj × dzl and Cb.
enum { Sl, Asl, Djsl, Djasl, Dzlsl, Dzlasl, Cbsl, Cbasl, SumCount };

// A movement group's sums, each read from its column when a kind asks for it.
class Sums {
public:
    Sums(const db::Statement& q, const std::array<int, SumCount>& column) : m_q(q), m_column(column) {}
    double operator[](int sum) const { return m_q.real(m_column[std::size_t(sum)]); }

private:
    const db::Statement& m_q;
    const std::array<int, SumCount>& m_column;
};

// A group's sums kept for later (index: the sum).
struct KeptSums {
    std::array<double, SumCount> v{};
    double operator[](int sum) const { return v[std::size_t(sum)]; }
};

// One listed part's figures as they are summed.
struct Acc {
    double qty = 0, amount = 0; // current stock: Σ Part_SL, Σ Part_SL × Part_CB
    bool hasStock = false;
    double rsl = 0, rje = 0, csl = 0, cje = 0; // later receipts and issues
    double cgsl = 0, cgje = 0, xtsl = 0, xtje = 0, bysl = 0, byje = 0, drsl = 0, drje = 0;
    double xssl = 0, xsje = 0, ctsl = 0, ctje = 0, bssl = 0, bsje = 0, dcsl = 0, dcje = 0;
    // The period's issues less its receipts, at the value they moved stock by: sales and sales
    // returns at cost, the other kinds at Dj (opening = closing + this).
    double valueOut = 0;
};

enum class Search { Summary, Report };

// A later movement group: the summary prices receipts at Dj, the report at Cb; issues at Cb.
template <class S> void addLater(Search pricing, int kind, const S& s, Acc& a)
{
    const bool summary = pricing == Search::Summary;
    switch (kind) {
    case 1: case 2: case 5: case 8: case 10:
        a.rsl += s[Asl], a.rje += s[summary ? Djasl : Cbasl];
        break;
    case 12: case 13:
        if (summary)
            a.rsl += s[Asl], a.rje += s[Djasl];
        break;
    case 3: case 4: case 6: case 7: case 9: case 11:
        a.csl += s[Asl], a.cje += s[Cbasl];
        break;
    case 14:
        if (summary)
            a.csl += s[Asl], a.cje += s[Cbasl];
        break;
    default:
        break;
    }
}

// A movement group inside the period: the summary applies dzl to issues, the report does not.
template <class S> void addPeriod(Search pricing, int kind, const S& s, Acc& a)
{
    const bool summary = pricing == Search::Summary;
    // Each sum read once: a group's value in the issue column is its Dj × |Sl| unless dzl applies.
    const auto issue = [&](double& sl, double& je) {
        const double djasl = s[Djasl];
        sl += s[Asl], je += summary ? s[Dzlasl] : djasl, a.valueOut += djasl;
    };
    switch (kind) {
    case 2: case 8: case 10: {
        const double djsl = s[Djsl];
        double& sl = kind == 2 ? a.cgsl : kind == 8 ? a.drsl : a.bysl;
        double& je = kind == 2 ? a.cgje : kind == 8 ? a.drje : a.byje;
        sl += s[Sl], je += djsl, a.valueOut -= djsl;
        break;
    }
    case 5: a.xtsl += s[Asl], a.xtje += s[Djasl], a.valueOut -= s[Cbasl]; break;
    case 4: case 6: a.xssl += s[Sl], a.xsje += s[summary ? Dzlsl : Djsl], a.valueOut += s[Cbsl]; break;
    case 11:
        if (!summary)
            a.xssl += s[Sl];
        break;
    case 3: issue(a.ctsl, a.ctje); break;
    case 9: issue(a.bssl, a.bsje); break;
    case 7: issue(a.dcsl, a.dcje); break;
    default: break;
    }
}

QString containsPattern(const QString& text)
{
    QString t = text;
    t.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
    return u'%' + t + u'%';
}

// Statement text and bound values, :v0, :v1, ... in order.
class Args {
public:
    QString bind(const QVariant& v)
    {
        m_values << v;
        return QStringLiteral(":v%1").arg(m_values.size() - 1);
    }
    const QVariantList& values() const { return m_values; }

private:
    QVariantList m_values;
};

// The search text's condition on PartBasic, "" without one.
QString partCondition(Args& a, const QString& search, Search kind)
{
    const QString s = search.trimmed();
    if (s.isEmpty())
        return {};
    const QString v = a.bind(containsPattern(s));
    QStringList cols{QStringLiteral("P_ID"), QStringLiteral("P_Name"), QStringLiteral("P_NameShort")};
    if (kind == Search::Summary)
        cols << QStringLiteral("P_Type") << QStringLiteral("P_Brand");
    QStringList likes;
    for (const QString& c : cols)
        likes << c + QStringLiteral(" like ") + v + QStringLiteral(" escape '\\'");
    return likes.join(QStringLiteral(" or "));
}

// " and P_ID in (...)" for the search text, "" without one.
QString partFilter(Args& a, const QString& column, const QString& search, Search kind)
{
    const QString cond = partCondition(a, search, kind);
    return cond.isEmpty() ? QString() : QStringLiteral(" and %1 in (select P_ID from PartBasic where %2)").arg(column, cond);
}

// The listed parts and their figures.
struct Book {
    SortedCodes index;
    std::vector<Acc> acc;
};

// The sums a computation uses: later movements take |Sl| with its amount at Dj (the summary's
// receipts) or Cb; the period takes Sl, |Sl| and their amounts at Dj and at Cb, and Dj × dzl
// (summary). A column left unread costs nothing per row.
std::vector<int> sumsUsed(Search pricing, bool later)
{
    const bool summary = pricing == Search::Summary;
    if (later)
        return summary ? std::vector<int>{Asl, Djasl, Cbasl} : std::vector<int>{Asl, Cbasl};
    return summary ? std::vector<int>{Sl, Asl, Djsl, Djasl, Dzlsl, Dzlasl, Cbsl, Cbasl}
                   : std::vector<int>{Sl, Asl, Djsl, Djasl, Cbsl, Cbasl};
}

// "P_ID,Zt," and the used sums, each as sumExpr names it.
QString selectSums(Search pricing, bool later, const std::array<const char*, SumCount>& sumExpr)
{
    QString out = QStringLiteral("select P_ID,Zt");
    for (const int i : sumsUsed(pricing, later))
        out += u',' + QLatin1String(sumExpr[std::size_t(i)]);
    return out;
}

// A read in code order summed part by part: each part's groups (codes equal as NOCASE) added to
// figures of its own from zero, in the read's order, as a part's figures take them.
struct PartSums {
    std::string codes;                                       // each part's first code, end to end
    std::vector<std::pair<std::size_t, std::size_t>> code;   // a part's code in codes
    std::vector<Acc> sums;
    QByteArrayView codeAt(std::size_t i) const { return QByteArrayView(codes.data() + code[i].first, qsizetype(code[i].second)); }
};

// A read of movement groups, prepared: rows of (P_ID, Zt, the used sums). One in code order may be
// summed by part alongside the read instead (summed, by side, not q).
struct SumsRead {
    std::unique_ptr<db::Statement> q;
    std::unique_ptr<PartSums> summed;
    std::unique_ptr<grid::SideRead> side;
    QByteArray from; // summed: the range's first code (null: from the first)
    std::array<int, SumCount> column{};
    bool later = false;
    bool byPart = false; // its rows come in code order (the totals' part index)
};

// A group added to a part's figures.
template <class S> void addGroup(Search pricing, bool later, int kind, const S& s, Acc& a)
{
    if (later)
        addLater(pricing, kind, s, a);
    else
        addPeriod(pricing, kind, s, a);
}

SumsRead prepare(const QSqlDatabase& db, const QString& sql, const QVariantList& args, Search pricing, bool later, bool byPart,
                 bool alongside = false)
{
    SumsRead r;
    const std::vector<int> used = sumsUsed(pricing, later);
    for (std::size_t i = 0; i < used.size(); ++i)
        r.column[std::size_t(used[i])] = 2 + int(i);
    r.later = later, r.byPart = byPart;
    if (!alongside) {
        r.q = std::make_unique<db::Statement>(db, sql, args);
        return r;
    }
    r.summed = std::make_unique<PartSums>();
    r.side = std::make_unique<grid::SideRead>(
        db, [sql, args, pricing, later, column = r.column, out = r.summed.get()](const QSqlDatabase& on) {
            db::Statement q(on, sql, args);
            const Sums s(q, column);
            bool more = q.next();
            while (more) {
                const QByteArrayView first = q.view(0);
                const std::size_t at = out->codes.size();
                out->codes.append(first.data(), std::size_t(first.size()));
                out->code.emplace_back(at, std::size_t(first.size()));
                Acc& a = out->sums.emplace_back();
                const QByteArrayView code = out->codeAt(out->code.size() - 1);
                do
                    addGroup(pricing, later, int(q.integer(1)), s, a);
                while ((more = q.next()) && reports::compareCodes(q.view(0), code) == 0);
            }
        });
    return r;
}

// A read's rows added to the listed parts, one row at a time: grouping in SQL would sort them
// first and cost several times the reading. Other parts are not read.
void gather(SumsRead& r, Search pricing, Book& book)
{
    const Sums s(*r.q, r.column);
    while (r.q->next()) {
        const int at = book.index.find(r.q->view(0));
        if (at >= 0)
            addGroup(pricing, r.later, int(r.q->integer(1)), s, book.acc[at]);
    }
}

// "yyyy-mm" as a month number.
int monthNo(const QString& ym) { return ym.left(4).toInt() * 12 + ym.mid(5, 2).toInt() - 1; }

// The months the totals hold, first to last (none: first > last).
struct Span {
    int first = 0, last = -1;
};

Span monthSpan(const QSqlDatabase& db)
{
    QSqlQuery q = db::exec(db, QStringLiteral("select (select min(Ym) from StockMonth where Ym<>''),(select max(Ym) from StockMonth)"));
    if (!q.next() || q.value(0).isNull())
        return {};
    return Span{monthNo(q.value(0).toString()), monthNo(q.value(1).toString())};
}

// Whole months from the totals, lo..hi (month numbers, inclusive) being the months cond selects.
// A range over a good part of the span is read in part order from the part index, which needs
// no sorting; a short one by month from the key.
//
// Split at codes (in code order), a read in part order becomes one read per range of codes, each a
// range of the part index summed by part alongside the others; a part's groups come in the same
// order.
void fromTotals(const QSqlDatabase& db, const TStockBD& p, Search kind, const Span& span, QString cond,
                const QVariantList& monthArgs, int lo, int hi, bool later, std::vector<SumsRead>& reads,
                const QStringList* splitAt)
{
    lo = std::max(lo, span.first), hi = std::min(hi, span.last);
    if (lo > hi)
        return;
    const bool byPart = (hi - lo + 1) * 4 > span.last - span.first + 1;
    if (byPart)
        cond.replace(QStringLiteral("Ym"), QStringLiteral("+Ym")); // keeps the planner off the month key
    else if (!cond.contains(u'<'))
        cond += QStringLiteral(" and Ym<'~'"); // a closed range keeps it on the month key
    Args a;
    for (const QVariant& v : monthArgs)
        a.bind(v);
    static constexpr std::array<const char*, SumCount> kColumns{"sl", "asl", "djsl", "djasl", "dzlsl", "dzlasl", "cbsl", "cbasl"};
    QString sql = selectSums(kind, later, kColumns) + QStringLiteral(" from StockMonth where ") + cond;
    // Inside the period only kinds 2 to 11 fill a report's column: the opening stock's rows (a
    // shop's first month of totals) are passed over in the index.
    if (!later && kind == Search::Report)
        sql += QStringLiteral(" and Zt between 2 and 11");
    if (!p.warehouse.isEmpty())
        sql += QStringLiteral(" and W_Name=") + a.bind(p.warehouse);
    sql += partFilter(a, QStringLiteral("P_ID"), p.search, kind);
    if (byPart && splitAt) {
        for (qsizetype i = 0; i <= splitAt->size(); ++i) {
            Args range = a;
            QString within = sql;
            if (i > 0)
                within += QStringLiteral(" and P_ID>=") + range.bind(splitAt->at(i - 1));
            if (i < splitAt->size())
                within += QStringLiteral(" and P_ID<") + range.bind(splitAt->at(i));
            reads.push_back(prepare(db, within + QStringLiteral(" order by P_ID"), range.values(), kind, later, true, true));
            if (i > 0)
                reads.back().from = splitAt->at(i - 1).toUtf8();
        }
        return;
    }
    if (byPart)
        sql += QStringLiteral(" order by P_ID"); // as the part index gives them
    reads.push_back(prepare(db, sql, a.values(), kind, later, byPart));
}

// Movement rows of a date range (from <= Date_Time < to), labour lines left out.
void fromRows(const QSqlDatabase& db, const TStockBD& p, Search kind, const QString& from, const QString& to, bool later,
              std::vector<SumsRead>& reads)
{
    if (!(from < to))
        return;
    Args a;
    static constexpr std::array<const char*, SumCount> kExprs{"Sl", "abs(Sl)", "Dj*Sl", "Dj*abs(Sl)", "Dj*Sl*dzl", "Dj*abs(Sl)*dzl",
                                                              "Cb*Sl", "Cb*abs(Sl)"};
    QString sql = selectSums(kind, later, kExprs)
        + QStringLiteral(" from StockChange where Date_Time>=%1 and Date_Time<%2 and ifnull(wx_zt,0)<>1").arg(a.bind(from), a.bind(to));
    if (!p.warehouse.isEmpty())
        sql += QStringLiteral(" and W_Name=") + a.bind(p.warehouse);
    sql += partFilter(a, QStringLiteral("P_ID"), p.search, kind);
    reads.push_back(prepare(db, sql, a.values(), kind, later, false));
}

// A day's rows are those whose Date_Time starts with it; "~" sorts after every character of a
// time stamp, so day + "~" bounds the day from above.
QString after(const QString& dayOrMonth) { return dayOrMonth + u'~'; }

// The reads of the later movements and the period's, in the order their sums are added; those in
// part order split at codes and summed by part alongside when splitAt is given.
std::vector<SumsRead> movementReads(const QSqlDatabase& db, const TStockBD& p, Search kind, const QStringList* splitAt = nullptr)
{
    std::vector<SumsRead> reads;
    const QString s = p.start, e = p.end;
    const QString sm = s.left(7), em = e.left(7);
    const int smNo = monthNo(sm), emNo = monthNo(em);
    const Span span = monthSpan(db);
    constexpr int kAll = std::numeric_limits<int>::max();
    // Later: the months after the end month, and the rest of the end month.
    fromTotals(db, p, kind, span, QStringLiteral("Ym>:v0"), {em}, emNo + 1, kAll, true, reads, splitAt);
    fromRows(db, p, kind, after(e), after(em), true, reads);
    // The period: whole months between its edges, and the edge months' days inside it.
    if (s <= e) {
        if (sm == em) {
            fromRows(db, p, kind, s, after(e), false, reads);
        } else {
            const bool startWhole = s.size() == 10 && s.endsWith(QStringLiteral("-01"));
            fromTotals(db, p, kind, span, startWhole ? QStringLiteral("Ym>=:v0 and Ym<:v1") : QStringLiteral("Ym>:v0 and Ym<:v1"),
                       {sm, em}, startWhole ? smNo : smNo + 1, emNo - 1, false, reads, splitAt);
            if (!startWhole)
                fromRows(db, p, kind, s, after(sm), false, reads);
            fromRows(db, p, kind, em, after(e), false, reads);
        }
    }
    return reads;
}

void addMovements(const QSqlDatabase& db, const TStockBD& p, Search kind, Book& book)
{
    for (SumsRead& r : movementReads(db, p, kind))
        gather(r, kind, book);
}

// A stock row of a part added to its figures.
void addStockRow(const db::Statement& q, Acc& a)
{
    const double sl = q.real(1);
    a.hasStock = true, a.qty += sl, a.amount += sl * q.real(2);
}

// The current stock's rows, by code.
QString stockRead(Args& a, const TStockBD& p, Search kind)
{
    QString sql = QStringLiteral("select P_ID,Part_SL,Part_CB from Stock where ifnull(P_ID,'')<>''");
    if (!p.warehouse.isEmpty())
        sql += QStringLiteral(" and W_Name=") + a.bind(p.warehouse);
    return sql + partFilter(a, QStringLiteral("P_ID"), p.search, kind) + QStringLiteral(" order by P_ID");
}

// Current stock per listed part: Σ Part_SL and Σ Part_SL × Part_CB over its rows, read as
// stored and summed here.
void addStock(const QSqlDatabase& db, const TStockBD& p, Search kind, Book& book)
{
    Args a;
    db::Statement q(db, stockRead(a, p, kind), a.values());
    while (q.next()) {
        const int at = book.index.find(q.view(0));
        if (at >= 0)
            addStockRow(q, book.acc[at]);
    }
}

money::Figure f4(double v) { return money::Figure::fromDouble(v); }

// The period's receipt and issue columns of a row.
void putPeriod(const Acc& a, StockBDRow& r)
{
    r.cgsl = f4(a.cgsl), r.cgje = f4(a.cgje), r.xtsl = f4(a.xtsl), r.xtje = f4(a.xtje), r.bysl = f4(a.bysl), r.byje = f4(a.byje);
    r.drsl = f4(a.drsl), r.drje = f4(a.drje);
    r.rkzsl = f4(a.cgsl + a.xtsl + a.bysl + a.drsl), r.rkzje = f4(a.cgje + a.xtje + a.byje + a.drje);
    r.xssl = f4(a.xssl), r.xsje = f4(a.xsje), r.ctsl = f4(a.ctsl), r.ctje = f4(a.ctje), r.bssl = f4(a.bssl), r.bsje = f4(a.bsje);
    r.dcsl = f4(a.dcsl), r.dcje = f4(a.dcje);
    r.ckzsl = f4(a.xssl + a.ctsl + a.bssl + a.dcsl), r.ckzje = f4(a.xsje + a.ctje + a.bsje + a.dcje);
}

} // namespace

namespace {

// A listed part's texts, kept until its figures are summed.
struct Names {
    QString spid, spmc, dw, pType;
};

// The summary's figures of a part.
void summaryFigures(const Acc& a, StockBDRow& r)
{
    double qmsl = 0, qmje = 0;
    if (a.hasStock) {
        // kccb × kcsl, kccb being 0 when the quantity is 0
        qmsl = a.qty - a.rsl + a.csl;
        qmje = (f4(a.qty) == Fixed4() ? 0 : a.amount) - a.rje + a.cje;
    }
    putPeriod(a, r);
    const double rkzsl = a.cgsl + a.xtsl + a.bysl + a.drsl;
    const double ckzsl = a.xssl + a.ctsl + a.bssl + a.dcsl;
    r.qmsl = f4(qmsl), r.qmje = f4(qmje);
    // The opening value as the report has it: sales and sales returns at cost, not at the
    // price and discount the issue columns show (those would carry the profit into stock).
    r.qcsl = f4(qmsl + ckzsl - rkzsl), r.qcje = f4(qmje + a.valueOut);
}

// The report's figures of a part.
void reportFigures(const Acc& a, StockBDRow& r)
{
    const double qmsl = a.qty - a.rsl + a.csl, qmje = a.amount - a.rje + a.cje;
    putPeriod(a, r);
    r.qmsl = f4(qmsl), r.qmje = f4(qmje);
    r.qcsl = f4(qmsl - a.cgsl + a.ctsl + a.xssl - a.xtsl + a.dcsl - a.drsl + a.bssl - a.bysl);
    r.qcje = f4(qmje + a.valueOut);
}

// A statement's rows in code order (its first column), stepped along with the parts of another
// read in the same order.
class Cursor {
public:
    explicit Cursor(db::Statement& q) : m_q(&q), m_has(q.next()) {}
    // Steps past the rows of codes before code; whether a row of code is the current one.
    bool reach(QByteArrayView code)
    {
        while (m_has) {
            const int c = reports::compareCodes(m_q->view(0), code);
            if (c >= 0)
                return c == 0;
            m_has = m_q->next();
        }
        return false;
    }
    // Steps on; whether the row is still one of code.
    bool nextOf(QByteArrayView code)
    {
        m_has = m_q->next();
        return m_has && reports::compareCodes(m_q->view(0), code) == 0;
    }

private:
    db::Statement* m_q;
    bool m_has;
};

// A part's movement figures summed apart (from zero) added to its figures: each is its own, as
// no other read in code order adds to it (the later months' and the period's figures are apart).
void addSums(const Acc& from, Acc& a)
{
    a.rsl += from.rsl, a.rje += from.rje, a.csl += from.csl, a.cje += from.cje;
    a.cgsl += from.cgsl, a.cgje += from.cgje, a.xtsl += from.xtsl, a.xtje += from.xtje, a.bysl += from.bysl, a.byje += from.byje;
    a.drsl += from.drsl, a.drje += from.drje, a.xssl += from.xssl, a.xsje += from.xsje, a.ctsl += from.ctsl, a.ctje += from.ctje;
    a.bssl += from.bssl, a.bsje += from.bsje, a.dcsl += from.dcsl, a.dcje += from.dcje, a.valueOut += from.valueOut;
}

// The movement reads merged part by part: those in code order (summed by part alongside, each
// taken when the parts reach its range) are stepped along; the others' few groups are kept,
// sorted by code. A part's groups are added in the order the reads come, as the book adds them
// (the sums come out to the same last bit).
class MergedReads {
public:
    MergedReads(std::vector<SumsRead> reads, Search pricing) : m_reads(std::move(reads)), m_pricing(pricing)
    {
        for (SumsRead& r : m_reads) {
            if (r.byPart) {
                m_summed.push_back({&r});
                continue;
            }
            while (r.q->next()) {
                Kept g{{}, r.later, int(r.q->integer(1)), {}};
                reports::appendFolded(g.code, r.q->view(0));
                for (int i = 0; i < SumCount; ++i)
                    if (r.column[std::size_t(i)] > 0)
                        g.sums.v[std::size_t(i)] = r.q->real(r.column[std::size_t(i)]);
                m_kept.push_back(std::move(g));
            }
        }
        std::stable_sort(m_kept.begin(), m_kept.end(), [](const Kept& x, const Kept& y) { return x.code < y.code; });
    }
    // Adds the groups of code to a; codes come in order.
    void add(QByteArrayView code, Acc& a)
    {
        for (Summed& m : m_summed) {
            const SumsRead& r = *m.read;
            if (!m.joined) {
                if (!r.from.isNull() && reports::compareCodes(code, QByteArrayView(r.from)) < 0)
                    continue;
                r.side->join();
                m.joined = true;
            }
            const PartSums& p = *r.summed;
            while (m.at < p.sums.size() && reports::compareCodes(p.codeAt(m.at), code) < 0)
                ++m.at;
            if (m.at < p.sums.size() && reports::compareCodes(p.codeAt(m.at), code) == 0)
                addSums(p.sums[m.at++], a);
        }
        while (m_at < m_kept.size() && reports::compareCodes(QByteArrayView(m_kept[m_at].code), code) < 0)
            ++m_at;
        for (; m_at < m_kept.size() && reports::compareCodes(QByteArrayView(m_kept[m_at].code), code) == 0; ++m_at)
            addGroup(m_pricing, m_kept[m_at].later, m_kept[m_at].kind, m_kept[m_at].sums, a);
    }

private:
    struct Kept {
        std::string code; // folded
        bool later;
        int kind;
        KeptSums sums;
    };
    struct Summed {
        const SumsRead* read;
        std::size_t at = 0; // the next part of its sums
        bool joined = false;
    };
    std::vector<SumsRead> m_reads;
    Search m_pricing;
    std::vector<Summed> m_summed;
    std::vector<Kept> m_kept;
    std::size_t m_at = 0;
};

// The summary's rows, each handed to put (which may move from it) in catalogue order.
template <class Put> void summaryRows(const QSqlDatabase& db, const TStockBD& p, qsizetype expected, Put&& put)
{
    Book book;
    std::vector<Names> names;
    names.reserve(std::size_t(expected));
    book.index.reserve(std::size_t(expected));
    {
        Args a;
        QString sql = QStringLiteral("select P_ID,P_Name,P_Unit from PartBasic");
        const QString cond = partCondition(a, p.search, Search::Summary);
        if (!cond.isEmpty())
            sql += QStringLiteral(" where ") + cond;
        db::Statement q(db, sql + QStringLiteral(" order by rowid"), a.values());
        detail::SharedTexts shared, units;
        while (q.next()) {
            book.index.add(q.view(0), int(names.size()));
            names.push_back({q.text(0), shared(q.view(1)), units(q.view(2)), {}});
        }
    }
    book.index.finish();
    book.acc.resize(names.size());
    addStock(db, p, Search::Summary, book);
    addMovements(db, p, Search::Summary, book);
    StockBDRow r;
    for (std::size_t i = 0; i < names.size(); ++i) {
        r.spid = std::move(names[i].spid), r.spmc = std::move(names[i].spmc), r.dw = std::move(names[i].dw);
        summaryFigures(book.acc[i], r);
        put(r);
    }
}

// Codes that part the catalogue in code order, each about the share of its parts `shares` gives
// (rising, below 1) after the first code (fewer when it has fewer parts).
QStringList splitCodes(const QSqlDatabase& db, std::initializer_list<double> shares)
{
    QStringList out;
    db::Statement n(db, "select ifnull(max(rowid),0) from PartBasic");
    const qint64 parts = n.next() ? n.integer(0) : 0;
    db::Statement q(db, "select P_ID from PartBasic where P_ID<>'' order by P_ID");
    qint64 at = 0;
    for (const double share : shares) {
        const auto to = qint64(double(parts) * share);
        while (at <= to && q.next())
            ++at;
        if (at <= to)
            break;
        if (out.isEmpty() || reports::compareCodes(q.view(0), QByteArrayView(out.last().toUtf8())) > 0)
            out << q.text(0);
    }
    return out;
}

// The report's rows, each handed to put (which may move from it) by code; their number first to
// room, the number of stocked parts.
template <class Room, class Put>
void reportRows(const QSqlDatabase& db, const TStockBD& p, Room&& room, Put&& put, bool viewsOnly = false)
{
    if (p.search.trimmed().isEmpty()) {
        // Stock, catalogue (ix_PartBasic_names: a part without a code is never listed, and the
        // table's other columns are three quarters of its pages, which a reader's page cache would
        // lose the totals' pages for) and movements read side by side in code order; each stocked
        // part's row made and handed on as the reads pass it.
        // The totals in part order (most of the read) in three ranges of codes summed alongside:
        // the first a small one, whose parts are made while the others are read.
        const QStringList splitAt = splitCodes(db, {0.2, 0.5});
        Args a;
        db::Statement stock(db, stockRead(a, p, Search::Report), a.values());
        db::Statement parts(db, "select P_ID,P_Name,P_Unit,P_Type from PartBasic where P_ID<>'' order by P_ID");
        Cursor listed(parts);
        MergedReads moves(movementReads(db, p, Search::Report, &splitAt), Search::Report);
        detail::SharedTexts shared, units;
        StockBDRow r;
        std::string code;
        bool more = stock.next();
        while (more) {
            const QByteArrayView first = stock.view(0);
            code.assign(first.data(), std::size_t(first.size()));
            Acc acc;
            do
                addStockRow(stock, acc);
            while ((more = stock.next()) && reports::compareCodes(stock.view(0), QByteArrayView(code)) == 0);
            if (!listed.reach(QByteArrayView(code)))
                continue;
            moves.add(QByteArrayView(code), acc);
            if (viewsOnly)
                r.viewsOnly = true, r.spidUtf8 = parts.view(0), r.spmcUtf8 = parts.view(1), r.dwUtf8 = parts.view(2),
                r.pTypeUtf8 = parts.view(3);
            else
                r.spid = parts.text(0), r.spmc = shared(parts.view(1)), r.dw = units(parts.view(2)), r.pType = parts.text(3);
            reportFigures(acc, r);
            put(r);
        }
        return;
    }
    // With a search: the parts with a stock row first, in code order (the part index gives it),
    // then the catalogue's rows of those parts only (search on code, name or short name).
    Book book;
    {
        Args a;
        db::Statement q(db, stockRead(a, p, Search::Report), a.values());
        while (q.next()) {
            const int at = book.index.add(q.view(0), int(book.acc.size()));
            if (at == int(book.acc.size()))
                book.acc.emplace_back();
            addStockRow(q, book.acc[std::size_t(at)]);
        }
    }
    if (book.acc.empty())
        return;
    book.index.finish();
    room(qsizetype(book.acc.size()));
    // Each stocked part's texts at its place in code order; a part the catalogue lacks has none.
    std::vector<Names> names(book.index.size());
    std::vector<char> listed(book.index.size(), 0);
    {
        Args a;
        const QString cond = partCondition(a, p.search, Search::Report);
        db::Statement q(db, QStringLiteral("select P_ID,P_Name,P_Unit,P_Type from PartBasic where ") + cond, a.values());
        detail::SharedTexts shared, units;
        while (q.next()) {
            const int k = book.index.position(q.view(0));
            if (k < 0 || listed[std::size_t(k)])
                continue;
            listed[std::size_t(k)] = 1;
            names[std::size_t(k)] = {q.text(0), shared(q.view(1)), units(q.view(2)), q.text(3)};
        }
    }
    addMovements(db, p, Search::Report, book);
    // By code, as the database orders codes.
    StockBDRow r;
    for (std::size_t k = 0; k < names.size(); ++k) {
        if (!listed[k])
            continue;
        const Acc& a = book.acc[std::size_t(book.index.rowAt(k))];
        Names& n = names[k];
        r.spid = std::move(n.spid), r.spmc = std::move(n.spmc), r.dw = std::move(n.dw), r.pType = std::move(n.pType);
        reportFigures(a, r);
        put(r);
    }
}

} // namespace

QList<StockBDRow> FillStockBD(const QSqlDatabase& db, const TStockBD& p)
{
    QList<StockBDRow> rows;
    if (p.search.trimmed().isEmpty())
        detail::reserveForCatalogue(db, rows);
    summaryRows(db, p, rows.capacity(), [&rows](StockBDRow& r) { rows.append(std::move(r)); });
    return rows;
}

void FillStockBD(const QSqlDatabase& db, const TStockBD& p, const PutRow& put)
{
    const qsizetype expected = p.search.trimmed().isEmpty() ? detail::catalogueSize(db) : 0;
    summaryRows(db, p, expected, [&put](const StockBDRow& r) { put(r); });
}

QList<StockBDRow> movementReport(const QSqlDatabase& db, const TStockBD& p)
{
    QList<StockBDRow> rows;
    reportRows(db, p, [&rows](qsizetype n) { rows.reserve(n); }, [&rows](StockBDRow& r) { rows.append(std::move(r)); });
    return rows;
}

void movementReport(const QSqlDatabase& db, const TStockBD& p, const PutRow& put)
{
    reportRows(db, p, [](qsizetype) {}, [&put](const StockBDRow& r) { put(r); }, true);
}

} // namespace inventory
