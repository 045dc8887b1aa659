#include "salesreports/PartAnalyses.h"

#include "platform/Db.h"
#include "platform/DbStatement.h"
#include "salesreports/StoredTotals.h"

#include <QDate>
#include <QHash>

#include <algorithm>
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

// A stocked part: its figures, the stamps of its sales and repair sales in order, and the newest
// of each kind.
struct StockedPart {
    QString name, spec, unit, remark;
    Fixed4 qty;
    std::vector<qint64> stamps;
    QByteArray lastSale, lastRepairOrSale;
    QByteArray code;    // as the stock read gave it
    QString codeText;   // the same as text
    QString shown;      // lastRepairOrSale as text, made once
};

// Copies bytes into a buffer of the same owner (no new allocation while it is large enough).
void assign(QByteArray& to, QByteArrayView from)
{
    to.resize(from.size());
    std::copy(from.begin(), from.end(), to.data());
}

} // namespace

QList<UnsoldRow> unsoldParts(const QSqlDatabase& db, UnsoldRule rule, int days)
{
    // Part codes compare as the database does: ASCII letters ignoring case.
    std::vector<StockedPart> parts;
    QHash<QByteArray, qsizetype> at;
    QByteArray key;
    {
        db::Statement r(db, "select Stock.P_ID,PartBasic.P_Name,PartBasic.P_Type,PartBasic.P_Unit,PartBasic.P_BZ,"
                            "round(sum(Stock.Part_SL),4) from Stock join PartBasic on PartBasic.P_ID=Stock.P_ID "
                            "group by Stock.P_ID");
        while (r.next()) {
            codeKey(key, r.view(0));
            at.insert(QByteArray(key.constData(), key.size()), qsizetype(parts.size()));
            parts.push_back(StockedPart{r.text(1), r.text(2), r.text(3), r.text(4), Fixed4::fromDouble(r.real(5)), {}, {}, {},
                                        r.utf8(0), r.text(0), {}});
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
        for (StockedPart& p : parts) {
            std::sort(p.stamps.begin(), p.stamps.end());
            p.shown = QString::fromUtf8(p.lastRepairOrSale);
        }
    }
    // Per part and supplier the newest purchase.
    db::Statement r(db, "select P_ID,DW_Name,max(Date_Time) from StockChange where Zt=2 "
                        "group by P_ID,DW_Name order by P_ID,DW_Name");
    QList<UnsoldRow> rows;
    rows.reserve(qsizetype(parts.size()));
    QHash<QByteArray, QString> suppliers; // each name made text once
    QByteArray supplier;
    while (r.next()) {
        const auto found = at.constFind(codeKey(key, r.view(0)));
        if (found == at.constEnd())
            continue; // not stocked anywhere
        const StockedPart& p = parts[std::size_t(*found)];
        const QByteArrayView bought = r.view(2);
        QString shown;
        if (rule == UnsoldRule::NeverSold) {
            if (!p.lastSale.isEmpty())
                continue;
        } else {
            // Listed unless a sale or repair sale falls from the purchase to days later.
            const qint64 from = stampKey(bought);
            const qint64 until = daysLater(from, days);
            const auto first = std::lower_bound(p.stamps.begin(), p.stamps.end(), from);
            if (first != p.stamps.end() && *first <= until)
                continue;
            shown = p.shown;
        }
        assign(supplier, r.view(1));
        auto named = suppliers.constFind(supplier);
        if (named == suppliers.constEnd())
            named = suppliers.insert(QByteArray(supplier.constData(), supplier.size()), r.text(1));
        const QString id = r.view(0) == QByteArrayView(p.code) ? p.codeText : r.text(0);
        rows.append(UnsoldRow{id, p.name, p.unit, p.spec, p.qty, QString::fromUtf8(bought), shown, *named, p.remark});
    }
    return rows;
}

Fixed4 turnoverRatio(const Fixed4& sold, const Fixed4& in)
{
    return in.isZero() ? Fixed4() : (sold * Fixed4::fromInt(100)) / in;
}

QList<SlowRow> slowMovingParts(const QSqlDatabase& db, const QString& warehouse, const QString& text)
{
    // Per part: net in (kinds 1-3), net sold (kinds 4-6 but labour) and stock, from the monthly
    // totals corrected by the rows they count differently, folded by part code.
    struct Flow {
        double in = 0, sold = 0, stock = 0;
        qint64 inKeys = 0, soldKeys = 0;
        bool stocked = false;
        bool offSold = false; // rows in the totals that are no part sold
    };
    QHash<QByteArray, Flow> flows;
    QByteArray key;
    const QVariantList place = warehouse.isNull() ? QVariantList() : QVariantList{warehouse};
    const QByteArray inPlace = warehouse.isNull() ? QByteArray() : QByteArrayLiteral(" and W_Name=:v0");
    {
        // Read from the part index alone; a key stands for at least one row.
        const QByteArray sql = "select P_ID,total(case when Zt<=3 then sl end),total(case when Zt>=4 then sl end),"
                               "count(case when Zt<=3 then 1 end),count(case when Zt>=4 then 1 end) from StockMonth "
                               "where Zt between 1 and 6" + inPlace + " group by P_ID";
        db::Statement r(db, sql.constData());
        bindArgs(r, place);
        while (r.next()) {
            Flow& f = slot(flows, codeKey(key, r.view(0)));
            f.in += r.real(1), f.sold += r.real(2), f.inKeys += r.integer(3), f.soldKeys += r.integer(4);
        }
    }
    {
        const QByteArray sql = QByteArrayLiteral("select P_ID,Zt,Sl from") + kOffTotalsRows + inPlace;
        db::Statement r(db, sql.constData());
        bindArgs(r, place);
        while (r.next()) {
            Flow& f = slot(flows, codeKey(key, r.view(0)));
            if (r.integer(1) <= 3)
                f.in += r.real(2), ++f.inKeys; // a labour line of a goods-in kind: counted here only
            else
                f.sold -= r.real(2), f.offSold = true; // in the totals, but not a part sold
        }
    }
    {
        // Whether a part with such rows has any part sold at all.
        const QByteArray sql = "select 1 from StockChange where Zt in (4,5,6) and wx_zt=0" + inPlace + " and P_ID=:v"
            + QByteArray::number(place.size()) + " limit 1";
        db::Statement r(db, sql.constData());
        for (auto it = flows.begin(); it != flows.end(); ++it) {
            if (!it->offSold)
                continue;
            bindArgs(r, place);
            r.bind(int(place.size()) + 1, it.key());
            it->soldKeys = r.next() ? 1 : 0;
            r.reset();
        }
    }
    {
        const QByteArray sql = "select P_ID,total(Part_SL) from Stock where 1" + inPlace + " group by P_ID";
        db::Statement r(db, sql.constData());
        bindArgs(r, place);
        while (r.next()) {
            Flow& f = slot(flows, codeKey(key, r.view(0)));
            f.stock += r.real(1), f.stocked = true;
        }
    }
    SearchQuery parts{QStringLiteral("select P_ID,P_Name,P_Unit from PartBasic"), {}};
    Where w(parts);
    w.contains({QStringLiteral("P_ID"), QStringLiteral("P_Name"), QStringLiteral("P_NameShort")}, text);
    parts.sql += w.whereClause();
    const QByteArray sql = parts.sql.toUtf8();
    db::Statement r(db, sql.constData());
    bindArgs(r, parts.args);
    QList<SlowRow> rows;
    rows.reserve(flows.size());
    while (r.next()) {
        const auto f = flows.constFind(codeKey(key, r.view(0)));
        if (f == flows.constEnd() || (f->inKeys <= 0 && f->soldKeys <= 0 && !f->stocked))
            continue;
        SlowRow s{r.text(0), r.text(1), r.text(2), Fixed4::fromDouble(f->in), Fixed4::fromDouble(f->sold),
                  Fixed4::fromDouble(f->stock), {}};
        s.bl = turnoverRatio(s.xssl, s.jhsl);
        rows.append(std::move(s));
    }
    return rows;
}

} // namespace salesreports
