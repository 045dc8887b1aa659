#include "salesreports/SalesRanking.h"

#include "platform/DbStatement.h"
#include "salesreports/StoredTotals.h"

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

// The conditions on the part, its code in code.
void partConditions(Where& w, const RankingFilter& f, const QString& code)
{
    w.contains({code, QStringLiteral("PartBasic.P_Name"), QStringLiteral("PartBasic.P_NameShort")}, f.text);
    w.in(QStringLiteral("PartBasic.P_Specifications"), f.categories);
}

const QString kSums = QStringLiteral("round(sum(StockChange.Sl),4),round(sum(StockChange.Dj*StockChange.Sl*StockChange.dzl),4),"
                                     "round(sum(StockChange.Sl*StockChange.Cb),4)");
const QString kWithPart = QStringLiteral(" join PartBasic on PartBasic.P_ID=StockChange.P_ID");

RankTotals totals(const db::Statement& r, int at)
{
    RankTotals t{Fixed4::fromDouble(r.real(at)), Fixed4::fromDouble(r.real(at + 1)), Fixed4::fromDouble(r.real(at + 2)),
                 {}};
    t.lr = t.xsje - t.xscb;
    return t;
}

} // namespace

RankingQueries rankingQueries(const RankingFilter& f)
{
    RankingQueries q;
    const QString lines = partLinesFrom(f.customer);
    // The parts: the lines summed per part code, then each total joined with its part once.
    {
        Where inner(q.partArgs);
        lineConditions(inner, f);
        const QString sums = inner.whereClause();
        Where outer(q.partArgs);
        partConditions(outer, f, QStringLiteral("g.P_ID"));
        q.parts = QStringLiteral("select g.P_ID,PartBasic.P_Name,PartBasic.P_Unit,PartBasic.P_Type,coalesce(Part_Class.NoteName,''),"
                                 "round(g.sl,4),round(g.je,4),round(g.cb,4) from (select StockChange.P_ID as P_ID,"
                                 "sum(StockChange.Sl) as sl,sum(StockChange.Dj*StockChange.Sl*StockChange.dzl) as je,"
                                 "sum(StockChange.Sl*StockChange.Cb) as cb")
                  + lines + sums
                  + QStringLiteral(" group by StockChange.P_ID) g join PartBasic on PartBasic.P_ID=g.P_ID"
                                   " left join Part_Class on Part_Class.Child_Num=PartBasic.P_Specifications")
                  + outer.whereClause() + QStringLiteral(" order by g.P_ID"); // the code names one part, its name and category
    }
    Where w(q.args);
    lineConditions(w, f);
    partConditions(w, f, QStringLiteral("StockChange.P_ID"));
    const QString where = w.whereClause();
    // A code and a name make a customer: the same code under two names is two rows. Keys compare
    // ignoring case, as the columns do; a missing code, name or employee is an empty one.
    q.customers = QStringLiteral("select coalesce(StockChange.DW_ID,'') collate nocase,"
                                 "coalesce(StockChange.DW_Name,'') collate nocase,") + kSums + lines
                  + kWithPart + where + QStringLiteral(" group by 1,2");
    q.handlers = QStringLiteral("select coalesce(StockChange.Personnel_Name,'') collate nocase,") + kSums + lines + kWithPart
                 + where
                 + QStringLiteral(" group by 1");
    return q;
}

Ranking salesRanking(const QSqlDatabase& db, const RankingFilter& f)
{
    const RankingQueries q = rankingQueries(f);
    Ranking out;
    {
        db::Statement parts(db, q.parts, q.partArgs);
        while (parts.next()) {
            PartRank& p = out.parts.emplace_back(PartRank{parts.text(0), parts.text(1), parts.text(2), parts.text(3),
                                                          parts.text(4), totals(parts, 5), {}});
            p.ll = p.t.xsje.isZero() ? Fixed4() : (p.t.lr * Fixed4::fromInt(100)) / p.t.xsje;
        }
    }
    {
        db::Statement customers(db, q.customers, q.args);
        while (customers.next())
            out.customers.emplace_back(CustomerRank{customers.text(0), customers.text(1), totals(customers, 2)});
    }
    {
        db::Statement handlers(db, q.handlers, q.args);
        while (handlers.next())
            out.handlers.emplace_back(HandlerRank{handlers.text(0), totals(handlers, 1)});
    }
    return out;
}

} // namespace salesreports
