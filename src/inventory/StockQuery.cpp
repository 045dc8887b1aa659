#include "inventory/StockQuery.h"

#include "platform/Db.h"

#include <QHash>
#include <QSqlQuery>

namespace inventory {

using money::Fixed4;

namespace {

Fixed4 f4(const QVariant& v) { return Fixed4::fromVariant(v); }

QString containsPattern(const QString& text)
{
    QString t = text;
    t.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
    return u'%' + t + u'%';
}

} // namespace

QList<StockQueryRow> stockRows(const QSqlDatabase& db, const StockQueryFilter& f)
{
    QVariantList args;
    const auto bind = [&args](const QVariant& v) {
        args << v;
        return QStringLiteral(":v%1").arg(args.size() - 1);
    };
    const QString qty = f.lessOpenIssues
        ? QStringLiteral("(s.Part_SL - ifnull((select total(l.sl) from Lld l where l.P_ID=s.P_ID and l.W_Name=s.W_Name and ifnull(l.wx_zt,0)=0),0))")
        : QStringLiteral("s.Part_SL");
    QString where = QStringLiteral(" WHERE 1=1");
    const QString search = f.search.trimmed();
    if (!search.isEmpty()) {
        const QString v = bind(containsPattern(search));
        where += QStringLiteral(" AND (s.P_ID LIKE %1 ESCAPE '\\' OR b.P_Name LIKE %1 ESCAPE '\\' OR b.P_NameShort LIKE %1 ESCAPE '\\')").arg(v);
    }
    if (!f.warehouse.isEmpty())
        where += QStringLiteral(" AND s.W_Name=") + bind(f.warehouse);
    if (f.hideZero)
        where += QStringLiteral(" AND round(") + qty + QStringLiteral(",4)<>0");
    if (!f.categoryCodes.isEmpty()) {
        QStringList vs;
        for (const QString& c : f.categoryCodes)
            vs << bind(c);
        where += QStringLiteral(" AND b.P_Specifications IN (") + vs.join(u',') + u')';
    }
    const QString sql =
        QStringLiteral("SELECT s.P_ID, b.P_Name, b.P_Unit, b.P_Type, c.NoteName, b.P_RetailPrice, b.hjwz, total(%1), total(%1*s.Part_CB),"
                       " total(b.P_RetailPrice*%1) FROM Stock s JOIN PartBasic b ON b.P_ID=s.P_ID"
                       " LEFT JOIN (select Child_Num, min(NoteName) NoteName from Part_Class group by Child_Num) c ON c.Child_Num=b.P_Specifications%2"
                       " GROUP BY s.P_ID, b.P_Name, b.P_Unit, c.NoteName, b.P_Type, b.P_RetailPrice, b.hjwz ORDER BY s.P_ID")
            .arg(qty, where);
    QSqlQuery q = db::exec(db, sql, args);
    QList<StockQueryRow> rows;
    while (q.next()) {
        StockQueryRow r;
        r.P_ID = q.value(0).toString(), r.P_Name = q.value(1).toString(), r.P_Unit = q.value(2).toString();
        r.P_Type = q.value(3).toString(), r.NoteName = q.value(4).toString(), r.P_RetailPrice = f4(q.value(5));
        r.hjwz = q.value(6).toString();
        r.zsl = f4(q.value(7)), r.zje = f4(q.value(8)), r.xsze = f4(q.value(9));
        r.cb = r.zsl.isZero() ? Fixed4() : Fixed4::fromDouble(q.value(8).toDouble() / q.value(7).toDouble());
        rows << r;
    }
    return rows;
}

StockPivot stockPivot(const QSqlDatabase& db, const QString& warehouse, const QString& search)
{
    StockPivot p;
    if (!warehouse.isEmpty())
        p.warehouses << warehouse;
    else {
        QSqlQuery w = db::exec(db, QStringLiteral("SELECT W_Name FROM WareBasic ORDER BY rowid"));
        while (w.next())
            p.warehouses << w.value(0).toString();
    }
    const QString s = search.trimmed();
    static const QString parts = QStringLiteral(
        "SELECT b.P_ID, b.P_Name, b.P_Unit, b.P_Type, c.NoteName, b.P_NameShort, b.P_RetailPrice, b.rowid FROM PartBasic b"
        " LEFT JOIN (select Child_Num, min(NoteName) NoteName from Part_Class group by Child_Num) c ON c.Child_Num=b.P_Specifications");
    QSqlQuery q = s.isEmpty()
        ? db::exec(db, parts + QStringLiteral(" ORDER BY b.rowid"))
        : db::exec(db, parts + QStringLiteral(" WHERE b.P_ID LIKE :v0 ESCAPE '\\' OR b.P_Name LIKE :v0 ESCAPE '\\'"
                                               " OR b.P_NameShort LIKE :v0 ESCAPE '\\' ORDER BY b.rowid"),
                   {containsPattern(s)});
    // Stock rows find their part by its rowid (the join compares codes as the catalogue does).
    QHash<qint64, int> at;
    while (q.next()) {
        PivotRow r;
        r.P_ID = q.value(0).toString(), r.P_Name = q.value(1).toString(), r.P_Unit = q.value(2).toString();
        r.P_Type = q.value(3).toString(), r.NoteName = q.value(4).toString(), r.P_NameShort = q.value(5).toString();
        r.P_RetailPrice = f4(q.value(6));
        r.cells.resize(p.warehouses.size());
        at.insert(q.value(7).toLongLong(), int(p.rows.size()));
        p.rows << r;
    }
    const auto columnOf = [&p](const QString& name) {
        for (int i = 0; i < p.warehouses.size(); ++i)
            if (p.warehouses[i] == name)
                return i;
        for (int i = 0; i < p.warehouses.size(); ++i)
            if (p.warehouses[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    static const QString stock = QStringLiteral("SELECT b.rowid, s.W_Name, s.Part_SL, s.Part_CB FROM Stock s JOIN PartBasic b ON b.P_ID=s.P_ID");
    QSqlQuery st = warehouse.isEmpty() ? db::exec(db, stock)
                                       : db::exec(db, stock + QStringLiteral(" WHERE s.W_Name=:v0"), {warehouse});
    QString lastName;
    int lastColumn = -1;
    while (st.next()) {
        const auto r = at.constFind(st.value(0).toLongLong());
        if (r == at.constEnd())
            continue;
        const QString name = st.value(1).toString();
        if (name != lastName || lastColumn < 0)
            lastName = name, lastColumn = columnOf(name);
        if (lastColumn < 0)
            continue;
        PivotRow& row = p.rows[*r];
        const Fixed4 sl = f4(st.value(2)), cb = f4(st.value(3));
        row.cells[lastColumn] = PivotCell{sl, cb, (sl * cb).rounded(4), row.P_RetailPrice, (sl * row.P_RetailPrice).rounded(4)};
    }
    for (PivotRow& row : p.rows) {
        if (!warehouse.isEmpty()) {
            if (row.cells[0])
                row.sl = row.cells[0]->sl, row.cbzj = row.cells[0]->cbzj, row.xszj = row.cells[0]->xszj;
            continue;
        }
        Fixed4 sl, cbzj, xszj; // a missing value counts as 0
        for (const auto& cell : row.cells)
            if (cell)
                sl += cell->sl, cbzj += cell->cbzj, xszj += cell->xszj;
        row.sl = sl, row.cbzj = cbzj, row.xszj = xszj;
    }
    return p;
}

} // namespace inventory
