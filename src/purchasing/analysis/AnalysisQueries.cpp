/*
 * Turns the filters of the supplier analyses into SQL with bound arguments, and runs the price and
 * monthly queries. Price lines take one of two routes: with a text or category filter a plain join
 * is read, otherwise the stock lines are read in up to three date pieces and matched in memory
 * with the part catalogue. Both routes pass each line to a callback. Monthly purchases are summed
 * by the database per part and month, then folded into one row per part with twelve cells and
 * totals. Several selects are read by column position, so their column order matters.
 */
#include "purchasing/analysis/AnalysisQueries.h"

#include "docservices/reports/CodeOrder.h"
#include "docservices/reports/KeptTexts.h"
#include "docservices/reports/SlotTable.h"
#include "core/ledger/Outstanding.h"
#include "platform/Db.h"
#include "platform/DbStatement.h"
#include "platform/grid/SideRead.h"

#include "platform/DateText.h"

#include <QHash>

#include <memory>
#include <string>
#include <vector>

namespace purchasing {

using reports::Where;

SearchQuery supplierEvents(const SupplierEventFilter& f)
{
    // A payment's paid and owed amounts with the cash it holds from receipts since reversed.
    const QString held = ledger::heldOfSql(ledger::DocSide::Supplier, QStringLiteral("r"));
    // Held cash is added to the paid amount and therefore also taken off qk. With 1000 due, 600
    // paid, 100 held, 50 discount and no prepayment, SF_je shows 700 and qk is 250. The ifnull
    // calls keep one missing amount from making the whole result NULL. Both %1 marks are replaced
    // by the same held expression, whose r is the alias given to PJ_RK at the end.
    SearchQuery q{QStringLiteral(
                      "select id,case dj_zt when 1 then '采购进货' when 2 then '采购退货' when 3 then '我方付款' "
                      "else '' end as sjlx,Date_Time,Provide_Name,Personnel_Name,YF_je,round(ifnull(SF_je,0)+ifnull(%1,0),4) SF_je,"
                      "YH_je,YFK_JE as yfk_je,round(ifnull(YF_je,0)-ifnull(SF_je,0)-ifnull(%1,0)-ifnull(YH_je,0)-ifnull(YFK_JE,0),4) "
                      "as qk,Settlement,Sm as sm,Provide_id,W_Name,InvoiceNO,bz,dj_zt as Dj_zt from PJ_RK r")
                      .arg(held),
                  {}};
    // The conditions put their values into q.args as they are added, while their text is fetched
    // later by whereClause, so that call has to follow the last condition.
    Where w(q);
    w.dateRange(QStringLiteral("Date_Time"), f.from, f.to);
    // Kinds 1 to 3 are the dj_zt values named in the case above; 0 or another number adds no
    // condition and leaves the events unrestricted by kind.
    if (f.kind >= 1 && f.kind <= 3)
        w.equals(QStringLiteral("dj_zt"), f.kind);
    if (!f.supplier.isNull())
        w.equals(QStringLiteral("Provide_Name"), f.supplier);
    q.sql += w.whereClause() + QStringLiteral(" order by Date_Time desc");
    return q;
}

SearchQuery purchasePriceLines(const PriceFilter& f)
{
    // purchasePriceRows reads the first ten columns by position, from id to zje. New columns
    // belong after them.
    SearchQuery q{QStringLiteral(
                      "select StockChange.id,StockChange.Date_Time,StockChange.DW_Name,StockChange.W_Name,"
                      "StockChange.P_ID,PartBasic.P_Name,PartBasic.P_Unit,StockChange.Dj,StockChange.Sl,"
                      "round(StockChange.Dj*StockChange.Sl,4) as zje,StockChange.Zt,StockChange.Ztsm,StockChange.U_Name,"
                      "StockChange.Personnel_Name,PartBasic.P_Type,PartBasic.P_Brand,PartBasic.P_Address,"
                      "PartBasic.P_RetailPrice from StockChange join PartBasic on PartBasic.P_ID=StockChange.P_ID"),
                  {}};
    Where w(q);
    w.add(QStringLiteral("StockChange.Zt=2"));
    w.dateRange(QStringLiteral("StockChange.Date_Time"), f.from, f.to);
    w.contains({QStringLiteral("StockChange.P_ID"), QStringLiteral("PartBasic.P_Name"),
                QStringLiteral("PartBasic.P_NameShort"), QStringLiteral("StockChange.id")},
               f.text);
    w.in(QStringLiteral("PartBasic.P_Specifications"), f.categories);
    q.sql += w.whereClause();
    return q;
}

namespace {

// Where the price lines of a range (where: their conditions, with args) are cut into pieces read
// alongside each other: days evenly between the first line's day and the last's, none when the
// lines span a few days or their dates start with no day.
QStringList linePieces(const QSqlDatabase& db, const QString& where, const QVariantList& args)
{
    constexpr int kPieces = 3;
    // Minimum and maximum stand in separate subselects because SQLite can take a single min or max
    // straight from the end of a suitable index, but not both in one select.
    db::Statement r(db,
                    QStringLiteral("select (select min(Date_Time) from StockChange%1),(select max(Date_Time) from StockChange%1)")
                        .arg(where),
                    args);
    if (!r.next())
        return {};
    const auto day = [](QByteArrayView text) {
        return text.size() < 10 ? QDate() : QDate::fromString(QString::fromLatin1(text.first(10)), QStringLiteral("yyyy-MM-dd"));
    };
    const QDate first = day(r.view(0)), last = day(r.view(1));
    // With no lines the minimum is NULL, its day is invalid and no bounds are returned. The
    // three-day minimum also keeps the two bounds distinct: for days exactly 3 apart they fall 1
    // and 2 days after the first.
    if (!first.isValid() || !last.isValid() || first.daysTo(last) < kPieces)
        return {};
    QStringList bounds;
    // From 1 March to 31 March is 30 days, so the bounds are 11 March and 21 March, which cuts the
    // range into three pieces.
    for (int i = 1; i < kPieces; ++i)
        bounds << datetext::toText(first.addDays(first.daysTo(last) * i / kPieces));
    return bounds;
}

} // namespace

void purchasePriceRows(const QSqlDatabase& db, const PriceFilter& f, const std::function<void(const PriceLine&)>& each)
{
    // Text and categories are compared with columns of PartBasic, so these filters need the join;
    // the faster route below reads StockChange without it.
    if (!reports::filterText(f.text).isNull() || !f.categories.isEmpty()) {
        const SearchQuery q = purchasePriceLines(f);
        db::Statement r(db, q.sql, q.args);
        while (r.next())
            each(PriceLine{r.view(0), r.view(1), r.view(2), r.view(3), r.view(4), r.view(5), r.view(6), r.real(7), r.real(8),
                           r.real(9)});
        return;
    }
    // The lines in the kind-and-date index's order, as the join reads them, in pieces of dates read
    // alongside each other and the catalogue. The amount is rounded here as round(Dj*Sl,4) rounds
    // it (its printing costs more than the rest of the line), by the statement where it is too
    // large for that (a NULL factor: none).
    SearchQuery q{QString(), {}};
    Where w(q);
    // The kind and date conditions must stay the same as in purchasePriceLines, otherwise the two
    // routes would return different lines for the same dates. The names carry no table prefix
    // because only StockChange is read.
    w.add(QStringLiteral("Zt=2"));
    w.dateRange(QStringLiteral("Date_Time"), f.from, f.to);
    const QString where = w.whereClause();
    const QStringList bounds = linePieces(db, where, q.args);
    std::vector<std::unique_ptr<grid::RowsAhead>> pieces;
    // Two bounds give three pieces: before the first, from the first up to the second, and from
    // the second on. The lower bound is inclusive and the upper exclusive, so a line on a bound is
    // read once. Without bounds the single piece is the whole range.
    for (qsizetype i = 0; i <= bounds.size(); ++i) {
        QVariantList args = q.args;
        QString piece;
        // The value is appended before its placeholder is named, so the name is the last index:
        // with three arguments already present the new one is :v3. Each piece works on its own
        // copy of the arguments.
        const auto bound = [&args](const QString& day) {
            args << day;
            return QStringLiteral(":v%1").arg(args.size() - 1);
        };
        if (i > 0)
            piece += QStringLiteral(" and Date_Time>=") + bound(bounds[i - 1]);
        if (i < bounds.size())
            piece += QStringLiteral(" and Date_Time<") + bound(bounds[i]);
        // The type string has one letter per selected column: five read as views, then Dj, Sl and
        // the amount as reals. The amount column is NULL for products below 100000, which tells
        // the loop at the end to round the product itself.
        pieces.push_back(std::make_unique<grid::RowsAhead>(
            db,
            QStringLiteral("select id,Date_Time,DW_Name,W_Name,P_ID,Dj,Sl,"
                           "case when abs(Dj*Sl)>=100000 then round(Dj*Sl,4) end from StockChange")
                + where + piece + QStringLiteral(" order by Date_Time,Auto_ID"),
            args, "vvvvvrrr"));
    }

    // The catalogue's names and units found by code (NOCASE, as the join compares them; a code is
    // the key, so one part at most), read from the index of codes and names: a quarter of the
    // catalogue's pages. The index leaves out the empty code, read by itself.
    reports::PrefixedTexts texts;
    // A part takes three consecutive entries, so the first part starts at 0 and the second at 3.
    // The slot table stores that start, and name and unit are found at +1 and +2.
    std::vector<quint32> parts; // per part: its code, then its name and unit, in texts
    reports::SlotTable byCode;
    for (const char* sql : {"select P_ID,P_Name,P_Unit from PartBasic where P_ID<>''",
                            "select P_ID,P_Name,P_Unit from PartBasic where P_ID=''"}) {
        db::Statement r(db, sql);
        while (r.next()) {
            const QByteArrayView code = r.view(0); // the key: never NULL
            const quint32 hash = reports::foldedCodeHash(code);
            // The hash and the comparison have to agree: codes that compareCodes treats as equal
            // must hash alike, or a line in different letter case would miss its part.
            const std::size_t slot = byCode.place(hash, [&](quint32 at) {
                return reports::compareCodes(texts.at(parts[at]), code) == 0;
            });
            if (byCode.item(slot) != reports::SlotTable::kNone)
                continue;
            // The position is taken from parts.size() before the three entries are added, so the
            // put has to come before the push_backs.
            byCode.put(slot, hash, quint32(parts.size()));
            parts.push_back(texts.keep(code));
            parts.push_back(texts.keep(r.view(1)));
            parts.push_back(texts.keep(r.view(2)));
        }
    }

    // The pieces are emptied one after another in date order, so the callback sees the lines by
    // Date_Time and Auto_ID over the whole range although the pieces are read alongside each
    // other.
    for (const std::unique_ptr<grid::RowsAhead>& piece : pieces) {
        grid::RowsAhead& lines = *piece;
        while (lines.next()) {
            const QByteArrayView code = lines.view(4);
            // A NULL code matches nothing in a join, so the line is left out here too.
            if (code.isNull())
                continue;
            const quint32 at = byCode.item(byCode.place(reports::foldedCodeHash(code), [&](quint32 at) {
                return reports::compareCodes(texts.at(parts[at]), code) == 0;
            }));
            if (at == reports::SlotTable::kNone)
                continue; // no longer in the catalogue: the join leaves the line out
            const double dj = lines.real(5), sl = lines.real(6);
            // Three cases: 250 × 400 reaches 100000 and comes rounded from the statement; a NULL
            // price or quantity gives 0; otherwise the product is rounded here, as 1.23456 × 2 =
            // 2.46912 to 2.4691.
            const double zje = !lines.isNull(7) ? lines.real(7)
                               : lines.isNull(5) || lines.isNull(6) ? 0.0
                                                                    : db::sqlRound4(dj * sl);
            // The code passed on is the one written in the stock line, as in the join, not the
            // catalogue's spelling. Its name and unit are views into texts, which therefore has to
            // live until the last callback.
            each(PriceLine{lines.view(0), lines.view(1), lines.view(2), lines.view(3), code, texts.at(parts[at + 1]),
                           texts.at(parts[at + 2]), dj, sl, zje});
        }
    }
}

SearchQuery monthlyPurchaseGroups(const MonthlyFilter& f)
{
    // monthlyRows reads these seven columns by position, and mon is the first seven characters of
    // the date, such as "2024-03".
    SearchQuery q{QStringLiteral(
                      "select StockChange.P_ID as spid,PartBasic.P_Name as spmc,PartBasic.P_Unit as dw,"
                      "PartBasic.P_Type as gg,substr(StockChange.Date_Time,1,7) as mon,sum(StockChange.Sl) as sl,"
                      "sum(StockChange.Sl*StockChange.Dj) as je"
                      " from StockChange join PartBasic on PartBasic.P_ID=StockChange.P_ID"),
                  {}};
    Where w(q);
    w.add(QStringLiteral("StockChange.Zt in (1,2,3)"));
    // The range must stay within one calendar year, because monthlyRows keeps only the month
    // number and the same month of two years would fall into one cell.
    w.dateRange(QStringLiteral("StockChange.Date_Time"), QDate(f.year, 1, 1), QDate(f.year, 12, 31));
    w.in(QStringLiteral("PartBasic.P_Specifications"), f.categories);
    if (!f.warehouse.isNull())
        w.equals(QStringLiteral("StockChange.W_Name"), f.warehouse);
    if (!f.supplier.isNull())
        w.equals(QStringLiteral("StockChange.DW_Name"), f.supplier);
    w.contains({QStringLiteral("StockChange.P_ID"), QStringLiteral("PartBasic.P_Name"),
                QStringLiteral("PartBasic.P_NameShort")},
               f.text);
    q.sql += w.whereClause() + QStringLiteral(
                                   " group by StockChange.P_ID,PartBasic.P_Name,PartBasic.P_Unit,PartBasic.P_Type,"
                                   "substr(StockChange.Date_Time,1,7)");
    return q;
}

// Makes one row per part code, in the order the codes first appear. It needs at most one group per
// part and month, as the cells are assigned while the totals are added up. Quantities of 10 in
// month 3 and 4 in month 5 give sl[2] = 10, sl[4] = 4 and zsl = 14.
QList<MonthlyRow> foldMonths(const QList<MonthlyGroup>& groups)
{
    QList<MonthlyRow> rows;
    // Holds positions in rows rather than pointers, since the list may move its elements when it
    // grows.
    QHash<QString, qsizetype> at;
    for (const MonthlyGroup& g : groups) {
        // Month 0 comes from a date text that could not be read; such a group is dropped, as month
        // - 1 would index outside the twelve cells.
        if (g.month < 1 || g.month > 12)
            continue;
        auto it = at.constFind(g.spid);
        if (it == at.constEnd()) {
            MonthlyRow r;
            r.spid = g.spid;
            r.spmc = g.spmc;
            r.dw = g.dw;
            r.gg = g.gg;
            rows << r;
            it = at.insert(g.spid, rows.size() - 1);
        }
        MonthlyRow& r = rows[*it];
        r.sl[g.month - 1] = g.qty;
        r.je[g.month - 1] = g.amount;
        r.zsl += g.qty;
        r.zje += g.amount;
    }
    return rows;
}

QList<MonthlyRow> monthlyRows(const QSqlDatabase& db, const SearchQuery& q)
{
    QSqlQuery r = db::exec(db, q.sql, q.args);
    QList<MonthlyGroup> groups;
    while (r.next()) {
        MonthlyGroup g;
        g.spid = r.value(0).toString();
        g.spmc = r.value(1).toString();
        g.dw = r.value(2).toString();
        g.gg = r.value(3).toString();
        // "2024-03" gives "03" and so 3. A text that is too short or not a number gives 0, which
        // foldMonths skips.
        g.month = r.value(4).toString().mid(5, 2).toInt();
        g.qty = Fixed4::fromVariant(r.value(5));
        g.amount = Fixed4::fromVariant(r.value(6));
        groups << g;
    }
    return foldMonths(groups);
}

QList<MonthlyRow> monthlyPurchases(const QSqlDatabase& db, const MonthlyFilter& f)
{
    return monthlyRows(db, monthlyPurchaseGroups(f));
}

} // namespace purchasing
