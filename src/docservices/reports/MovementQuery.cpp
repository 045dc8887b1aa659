/*
 * Composes the statements behind the four pages from a kind's select text, the joins, the filter's
 * conditions and a closing group or order clause. The choice of MovementOn picks the columns, the
 * conditions are written on those, and one helper joins the pieces. The category page goes a step
 * further: its groups are read here and folded into one row per category name.
 */
#include "docservices/reports/MovementQuery.h"

#include "platform/Db.h"

namespace reports {

void addMovementConditions(Where& w, const MovementColumns& c, const MovementFilter& f)
{
    w.dateRange(c.date, f.from, f.to);
    // The codes are integers from the kind, so they go straight into the text: with codes 3 and 4,
    // kind 2 gives "=4" and kind 0 gives "in (3,4)". Any other value also takes the default, which
    // keeps foreign movement kinds out.
    switch (f.kind) {
    case 1:
        w.add(QStringLiteral("%1=%2").arg(c.kind).arg(c.forward));
        break;
    case 2:
        w.add(QStringLiteral("%1=%2").arg(c.kind).arg(c.ret));
        break;
    default:
        w.add(QStringLiteral("%1 in (%2,%3)").arg(c.kind).arg(c.forward).arg(c.ret));
        break;
    }
    // Null is tested, not empty: an empty but non-null name is still a condition. Warehouse and
    // handler below follow the same rule.
    if (!f.counterpart.isNull())
        w.equals(c.counterpart, f.counterpart);
    w.contains(c.text, f.text);
    if (!c.categories.isEmpty())
        w.in(c.categories, f.categories);
    if (!f.warehouse.isNull())
        w.equals(c.warehouse, f.warehouse);
    if (!f.handler.isNull())
        w.equals(c.handler, f.handler);
}

// The inner join drops lines whose part is missing from PartBasic, while the left join keeps parts
// without a category. Child_Num has to be unique in Part_Class, since a second match would repeat
// the line and double its sums.
QString movementLinesFrom(bool withCategory)
{
    static const QString lines = QStringLiteral(" from StockChange join PartBasic on PartBasic.P_ID=StockChange.P_ID");
    static const QString categorized =
        lines + QStringLiteral(" left join Part_Class on Part_Class.Child_Num=PartBasic.P_Specifications");
    return withCategory ? categorized : lines;
}

MovementColumns movementColumns(const MovementKind& k, MovementOn on)
{
    if (on == MovementOn::Documents)
        return k.documents;
    // Filled by position, so the order must follow the members of MovementColumns; the empty
    // braces are the text columns, added further down.
    MovementColumns c{QStringLiteral("StockChange.Date_Time"), QStringLiteral("StockChange.Zt"), k.forwardZt, k.returnZt,
                      QStringLiteral("StockChange.DW_Name"), {}, QStringLiteral("PartBasic.P_Specifications"),
                      QStringLiteral("StockChange.W_Name"), QStringLiteral("StockChange.Personnel_Name")};
    if (on == MovementOn::LinesKeyed) {
        c.categories.clear();
        return c;
    }
    c.text = QStringList{QStringLiteral("StockChange.P_ID"), QStringLiteral("PartBasic.P_Name"),
                         QStringLiteral("PartBasic.P_NameShort")};
    if (on == MovementOn::LinesPartOrNumber)
        c.text << QStringLiteral("StockChange.id");
    return c;
}

namespace {

// select + the conditions written on on + tail.
SearchQuery filtered(const QString& select, const MovementKind& k, const MovementFilter& f, MovementOn on,
                     const QString& tail)
{
    // The select must end with its from clause, because the where clause is appended directly and
    // the tail has to come after it.
    SearchQuery q{select, {}};
    Where w(q);
    addMovementConditions(w, movementColumns(k, on), f);
    q.sql += w.whereClause() + tail;
    return q;
}

} // namespace

SearchQuery movementDocuments(const MovementKind& k, const MovementFilter& f)
{
    return filtered(k.documentsSelect, k, f, MovementOn::Documents, QStringLiteral(" order by Date_Time desc"));
}

// Takes no filter, so a document shows all its lines even when the filter was for one part.
SearchQuery movementDocumentLines(const MovementKind& k, const QString& id)
{
    return {k.linesSelect + movementLinesFrom(false)
                + QStringLiteral(" where StockChange.id=:v0 order by StockChange.Auto_ID"),
            {id}};
}

SearchQuery movementPartSummary(const MovementKind& k, const MovementFilter& f)
{
    // The group list has to name each plain column that summarySelect picks; anything else there
    // must be an aggregate.
    return filtered(
        k.summarySelect + movementLinesFrom(true), k, f, MovementOn::LinesPartOrNumber,
        QStringLiteral(" group by StockChange.P_ID,PartBasic.P_Name,PartBasic.P_Type,Part_Class.NoteName,PartBasic.P_Unit"));
}

SearchQuery movementJournal(const MovementKind& k, const MovementFilter& f)
{
    return filtered(k.journalSelect + movementLinesFrom(false), k, f, MovementOn::LinesPartOrNumber,
                    QStringLiteral(" order by StockChange.Date_Time desc"));
}

SearchQuery movementCategoryGroups(const MovementKind& k, const MovementFilter& f)
{
    // Null and empty names share one group because coalesce stands in both the select and the
    // grouping. Quantities are summed without sign, as the fold decides what to add or take off:
    // Sl -3 with dzl 0.9 and Dj 10 gives sl 3 and je 27.
    return filtered(QStringLiteral("select coalesce(Part_Class.NoteName,'') as NoteName,StockChange.Zt,"
                                   "round(sum(abs(StockChange.Sl)),4) as sl,"
                                   "round(sum(abs(StockChange.Sl)*StockChange.dzl*StockChange.Dj),4) as je")
                        + movementLinesFrom(true),
                    k, f, MovementOn::LinesPart, QStringLiteral(" group by coalesce(Part_Class.NoteName,''),StockChange.Zt"));
}

QList<CategoryTotals> movementByCategory(const QSqlDatabase& db, const MovementKind& k, const MovementFilter& f)
{
    // A forward group of 10 for 100 and a return group of 2 for 20 under one name become one row:
    // sl 10, je 100, thsl 2, thje 20, zsl 8, zje 80.
    return foldCategories<CategoryTotals>(categoryGroups(db, movementCategoryGroups(k, f)), k.forwardZt, k.returnZt,
                                          &CategoryTotals::sl, &CategoryTotals::je);
}

QList<CategoryGroup> categoryGroups(const QSqlDatabase& db, const SearchQuery& q)
{
    // Columns are read by position, so a statement passed in must give name, kind, quantity and
    // amount in that order.
    QSqlQuery r = db::exec(db, q.sql, q.args);
    QList<CategoryGroup> groups;
    while (r.next())
        groups << CategoryGroup{r.value(0).toString(), r.value(1).toInt(), Fixed4::fromVariant(r.value(2)),
                                Fixed4::fromVariant(r.value(3))};
    return groups;
}

} // namespace reports
