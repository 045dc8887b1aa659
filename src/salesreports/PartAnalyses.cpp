#include "salesreports/PartAnalyses.h"

#include "docservices/reports/CodeOrder.h"
#include "platform/Db.h"
#include "platform/DbStatement.h"
#include "salesreports/StoredTotals.h"

#include <QDate>
#include <QHash>

#include <algorithm>
#include <cstdint>
#include <string>
#include <functional>
#include <vector>

namespace salesreports {

using reports::Where;

namespace {

// A stored stamp "yyyy-mm-dd hh:mm:ss" as the number yyyymmddhhmmss (digits only), for ordering.
qint64 stampKey(QByteArrayView stamp)
{
    qint64 key = 0;
    for (const char c : stamp)
        if (c >= '0' && c <= '9')
            key = key * 10 + (c - '0');
    return key;
}

// The stamp key days later (the time of day kept); from itself when it holds no valid date.
qint64 daysLater(qint64 key, int days)
{
    const qint64 day = key / 1000000;
    const QDate d(int(day / 10000), int(day / 100 % 100), int(day % 100));
    if (!d.isValid())
        return key;
    const QDate later = d.addDays(days);
    return (qint64(later.year()) * 10000 + later.month() * 100 + later.day()) * 1000000 + key % 1000000;
}

// A stocked part: its figures (texts as stored, UTF-8), the stamps of its sales and repair sales
// in order, and the newest of each kind.
struct StockedPart {
    QByteArray code, name, spec, unit, remark;
    double qty = 0;
    std::vector<qint64> stamps;
    QByteArray lastSale, lastRepairOrSale;
};

// Copies bytes into a buffer of the same owner (no new allocation while it is large enough).
void assign(QByteArray& to, QByteArrayView from)
{
    to.resize(from.size());
    std::copy(from.begin(), from.end(), to.data());
}

} // namespace

void unsoldParts(const QSqlDatabase& db, UnsoldRule rule, int days, const std::function<void(const UnsoldLine&)>& each)
{
    // Part codes compare as the database does: ASCII letters ignoring case.
    std::vector<StockedPart> parts;
    QHash<QByteArray, qsizetype> at;
    QByteArray key;
    {
        // The stock per part in code order (its index alone), then the catalogue read once for
        // the parts' texts: a look-up per stocked part costs more than the catalogue. Parts no
        // longer in the catalogue drop out, as a join would drop them.
        std::vector<quint64> prefixes;
        std::vector<bool> listed;
        {
            db::Statement r(db, "select P_ID,round(sum(Part_SL),4) from Stock group by P_ID");
            while (r.next()) {
                prefixes.push_back(reports::codePrefixOf(r.view(0)));
                parts.push_back(StockedPart{r.utf8(0), {}, {}, {}, {}, r.real(1), {}, {}, {}});
            }
        }
        listed.assign(parts.size(), false);
        db::Statement r(db, "select P_ID,P_Name,P_Type,P_Unit,P_BZ from PartBasic");
        while (r.next()) {
            const QByteArrayView code = r.view(0);
            const quint64 prefix = reports::codePrefixOf(code);
            const auto it = std::lower_bound(prefixes.begin(), prefixes.end(), prefix);
            for (auto i = std::size_t(it - prefixes.begin()); i < parts.size() && prefixes[i] == prefix; ++i) {
                StockedPart& p = parts[i];
                if (reports::compareCodes(p.code, code) != 0)
                    continue;
                listed[i] = true;
                p.name = r.utf8(1);
                p.spec = r.utf8(2);
                p.unit = r.utf8(3);
                p.remark = r.utf8(4);
                break;
            }
        }
        std::size_t kept = 0;
        for (std::size_t i = 0; i < parts.size(); ++i)
            if (listed[i])
                parts[kept++] = std::move(parts[i]);
        parts.resize(kept);
        at.reserve(qsizetype(kept));
        for (std::size_t i = 0; i < kept; ++i) {
            codeKey(key, parts[i].code);
            at.insert(QByteArray(key.constData(), key.size()), qsizetype(i));
        }
    }
    // One pass over the sales lines of stocked parts; a probe per purchase would read a part's
    // history again for each supplier.
    {
        db::Statement r(db, "select P_ID,Zt,Date_Time from StockChange where Zt in (4,6)");
        while (r.next()) {
            const auto found = at.constFind(codeKey(key, r.view(0)));
            if (found == at.constEnd())
                continue;
            StockedPart& p = parts[std::size_t(*found)];
            const QByteArrayView stamp = r.view(2);
            p.stamps.push_back(stampKey(stamp));
            if (stamp > QByteArrayView(p.lastRepairOrSale))
                assign(p.lastRepairOrSale, stamp);
            if (r.integer(1) == 4 && stamp > QByteArrayView(p.lastSale))
                assign(p.lastSale, stamp);
        }
        for (StockedPart& p : parts)
            std::sort(p.stamps.begin(), p.stamps.end());
    }
    // Per part and supplier the newest purchase, in part order: the part found once per run of
    // its rows.
    db::Statement r(db, "select P_ID,DW_Name,max(Date_Time) from StockChange where Zt=2 "
                        "group by P_ID,DW_Name order by P_ID,DW_Name");
    const StockedPart* p = nullptr;
    QByteArray lastCode;
    while (r.next()) {
        const QByteArrayView code = r.view(0);
        if (p == nullptr || code != QByteArrayView(lastCode)) {
            assign(lastCode, code);
            const auto found = at.constFind(codeKey(key, code));
            p = found == at.constEnd() ? nullptr : &parts[std::size_t(*found)];
            if (p == nullptr) {
                lastCode.clear(); // not stocked anywhere: looked up again on its next row
                continue;
            }
        }
        const QByteArrayView bought = r.view(2);
        QByteArrayView shown;
        if (rule == UnsoldRule::NeverSold) {
            if (!p->lastSale.isEmpty())
                continue;
        } else {
            // Listed unless a sale or repair sale falls from the purchase to days later.
            const qint64 from = stampKey(bought);
            const qint64 until = daysLater(from, days);
            const auto first = std::lower_bound(p->stamps.begin(), p->stamps.end(), from);
            if (first != p->stamps.end() && *first <= until)
                continue;
            shown = p->lastRepairOrSale;
        }
        each(UnsoldLine{code, p->name, p->unit, p->spec, p->qty, bought, shown, r.view(1), p->remark});
    }
}

QList<UnsoldRow> unsoldParts(const QSqlDatabase& db, UnsoldRule rule, int days)
{
    QList<UnsoldRow> rows;
    unsoldParts(db, rule, days, [&rows](const UnsoldLine& l) {
        const auto text = [](QByteArrayView utf8) { return QString::fromUtf8(utf8); };
        rows.append(UnsoldRow{text(l.p_id), text(l.p_name), text(l.dw), text(l.gg), Fixed4::fromDouble(l.kcsl), text(l.jhrq),
                              text(l.xsrq), text(l.dwname), text(l.bz)});
    });
    return rows;
}

Fixed4 turnoverRatio(const Fixed4& sold, const Fixed4& in)
{
    return in.isZero() ? Fixed4() : (sold * Fixed4::fromInt(100)) / in;
}

namespace {

// Two codes as the database orders them (ASCII letters without case, then bytewise).
int compareCodes(QByteArrayView x, QByteArrayView y)
{
    const auto fold = [](char c) { return std::uint8_t(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); };
    const qsizetype n = std::min(x.size(), y.size());
    for (qsizetype i = 0; i < n; ++i)
        if (const int d = int(fold(x[i])) - int(fold(y[i])); d != 0)
            return d;
    return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
}

// A part's monthly totals of the goods kinds and its stock, by code in the database's order.
struct PartSums {
    qsizetype offset, length; // the code in the list's buffer
    double in = 0, sold = 0, qty = 0;
    qint64 inKeys = 0, soldKeys = 0;
    bool stocked = false;
};

class SumsByCode {
public:
    void add(QByteArrayView code, const PartSums& sums)
    {
        PartSums& s = m_parts.emplace_back(sums);
        s.offset = m_codes.size(), s.length = code.size();
        m_codes.append(code.data(), std::size_t(code.size()));
    }
    // The sums of code, null when the code has none. Looked for from the last one found: a
    // catalogue in code order walks the list once; any other order searches it.
    const PartSums* find(QByteArrayView code)
    {
        const auto less = [this](const PartSums& s, QByteArrayView c) { return compareCodes(codeOf(s), c) < 0; };
        auto from = m_parts.begin() + std::ptrdiff_t(std::min(m_next, m_parts.size()));
        if (from != m_parts.begin() && !less(*(from - 1), code))
            from = m_parts.begin();
        auto at = from;
        for (int step = 0; at != m_parts.end() && step < 4 && less(*at, code); ++step)
            ++at;
        if (at != m_parts.end() && less(*at, code))
            at = std::lower_bound(at, m_parts.end(), code, less);
        m_next = std::size_t(at - m_parts.begin());
        if (at == m_parts.end() || compareCodes(codeOf(*at), code) != 0)
            return nullptr;
        ++m_next;
        return &*at;
    }

private:
    QByteArrayView codeOf(const PartSums& s) const { return QByteArrayView(m_codes.data() + s.offset, s.length); }
    std::vector<PartSums> m_parts;
    std::string m_codes;
    std::size_t m_next = 0;
};

} // namespace

void slowMovingParts(const QSqlDatabase& db, const QString& warehouse, const QString& text,
                     const std::function<void(const SlowLine&)>& each)
{
    // Per part: net in (kinds 1-3), net sold (kinds 4-6 but labour) and stock, from the monthly
    // totals; the rows the totals count differently (none on sets the ledger wrote) correct the
    // parts they belong to.
    struct Correction {
        double in = 0, sold = 0;
        qint64 inKeys = 0;
        bool offSold = false; // rows in the totals that are no part sold
    };
    QHash<QByteArray, Correction> corrections;
    QByteArray key;
    const QVariantList place = warehouse.isNull() ? QVariantList() : QVariantList{warehouse};
    const QByteArray inPlace = warehouse.isNull() ? QByteArray() : QByteArrayLiteral(" and W_Name=:v0");
    {
        const QByteArray sql = QByteArrayLiteral("select P_ID,Zt,Sl from") + kOffTotalsRows + inPlace;
        db::Statement r(db, sql.constData());
        bindArgs(r, place);
        while (r.next()) {
            Correction& c = slot(corrections, codeKey(key, r.view(0)));
            if (r.integer(1) <= 3)
                c.in += r.real(2), ++c.inKeys; // a labour line of a goods-in kind: counted here only
            else
                c.sold -= r.real(2), c.offSold = true; // in the totals, but not a part sold
        }
    }
    // Whether a part with such rows has any part sold at all.
    const QByteArray soldSql = "select 1 from StockChange where Zt in (4,5,6) and wx_zt=0" + inPlace + " and P_ID=:v"
        + QByteArray::number(place.size()) + " limit 1";

    // The totals per part (read from the part index alone; a key stands for at least one row) and
    // the stock per part, both in code order, merged into one list; the catalogue then finds its
    // parts there, in its own order.
    SumsByCode sums;
    {
        SearchQuery t{QString(), {}}, k{QString(), {}};
        Where totals(t), stock(k);
        if (!warehouse.isNull()) {
            totals.equals(QStringLiteral("W_Name"), warehouse);
            stock.equals(QStringLiteral("W_Name"), warehouse);
        }
        db::Statement m(db,
                        QStringLiteral("select P_ID,total(case when Zt<=3 then sl end),total(case when Zt>=4 then sl end),"
                                       "count(case when Zt<=3 then 1 end),count(case when Zt>=4 then 1 end) from StockMonth"
                                       " where Zt between 1 and 6")
                            + totals.andClause() + QStringLiteral(" group by P_ID order by P_ID"),
                        t.args);
        db::Statement s(db, QStringLiteral("select P_ID,total(Part_SL) from Stock") + stock.whereClause()
                                + QStringLiteral(" group by P_ID order by P_ID"),
                        k.args);
        // A stock row without a code joins no part.
        const auto nextCoded = [](db::Statement& st) {
            while (st.next())
                if (!st.isNull(0))
                    return true;
            return false;
        };
        bool inTotals = nextCoded(m), inStock = nextCoded(s);
        while (inTotals || inStock) {
            const int c = !inTotals ? 1 : !inStock ? -1 : compareCodes(m.view(0), s.view(0));
            PartSums p{};
            if (c <= 0)
                p.in = m.real(1), p.sold = m.real(2), p.inKeys = m.integer(3), p.soldKeys = m.integer(4);
            if (c >= 0)
                p.qty = s.real(1), p.stocked = true;
            sums.add(c <= 0 ? m.view(0) : s.view(0), p);
            if (c <= 0)
                inTotals = nextCoded(m);
            if (c >= 0)
                inStock = nextCoded(s);
        }
    }

    SearchQuery q{QStringLiteral("select p.P_ID,p.P_Name,p.P_Unit from PartBasic p"), {}};
    Where parts(q);
    parts.contains({QStringLiteral("p.P_ID"), QStringLiteral("p.P_Name"), QStringLiteral("p.P_NameShort")}, text);
    q.sql += parts.whereClause();
    db::Statement r(db, q.sql, q.args);
    while (r.next()) {
        const QByteArrayView code = r.view(0);
        const PartSums* p = sums.find(code);
        const Correction* c = nullptr;
        if (!corrections.isEmpty()) {
            const auto found = corrections.constFind(codeKey(key, code));
            if (found != corrections.constEnd())
                c = &*found;
        }
        if (!p && !c)
            continue;
        double in = p ? p->in : 0, sold = p ? p->sold : 0;
        qint64 inKeys = p ? p->inKeys : 0, soldKeys = p ? p->soldKeys : 0;
        const bool stocked = p && p->stocked;
        if (c) {
            in += c->in, sold += c->sold, inKeys += c->inKeys;
            if (c->offSold) {
                db::Statement any(db, soldSql.constData());
                bindArgs(any, place);
                any.bind(int(place.size()) + 1, r.text(0));
                soldKeys = any.next() ? 1 : 0;
            }
        }
        if (inKeys <= 0 && soldKeys <= 0 && !stocked)
            continue;
        SlowLine line{code, r.view(1), r.view(2), Fixed4::fromDouble(in), Fixed4::fromDouble(sold), Fixed4::fromDouble(p ? p->qty : 0), {}};
        line.bl = turnoverRatio(line.xssl, line.jhsl);
        each(line);
    }
}

QList<SlowRow> slowMovingParts(const QSqlDatabase& db, const QString& warehouse, const QString& text)
{
    QList<SlowRow> rows;
    slowMovingParts(db, warehouse, text, [&rows](const SlowLine& l) {
        rows.append(SlowRow{QString::fromUtf8(l.p_id), QString::fromUtf8(l.p_name), QString::fromUtf8(l.P_Unit), l.jhsl, l.xssl, l.kcsl, l.bl});
    });
    return rows;
}

} // namespace salesreports
