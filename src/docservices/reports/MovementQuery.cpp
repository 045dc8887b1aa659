#include "docservices/reports/MovementQuery.h"

#include "platform/Db.h"

namespace reports {

void addMovementConditions(Where& w, const MovementColumns& c, const MovementFilter& f)
{
    w.dateRange(c.date, f.from, f.to);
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

QString movementLinesFrom(bool withCategory)
{
    static const QString lines = QStringLiteral(" from StockChange join PartBasic on PartBasic.P_ID=StockChange.P_ID");
    static const QString categorized =
        lines + QStringLiteral(" left join Part_Class on Part_Class.Child_Num=PartBasic.P_Specifications");
    return withCategory ? categorized : lines;
}

QList<CategoryGroup> categoryGroups(const QSqlDatabase& db, const SearchQuery& q)
{
    QSqlQuery r = db::exec(db, q.sql, q.args);
    QList<CategoryGroup> groups;
    while (r.next())
        groups << CategoryGroup{r.value(0).toString(), r.value(1).toInt(), Fixed4::fromVariant(r.value(2)),
                                Fixed4::fromVariant(r.value(3))};
    return groups;
}

} // namespace reports
