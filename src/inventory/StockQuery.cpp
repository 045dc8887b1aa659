#include "inventory/StockQuery.h"

#include "inventory/PartIndex.h"
#include "platform/Db.h"

#include <QHash>
#include <QSqlQuery>

#include <vector>

namespace inventory {

using money::Fixed4;
using detail::PartIndex;

namespace {

Fixed4 f4(const QVariant& v) { return Fixed4::fromVariant(v); }

QString containsPattern(const QString& text)
{
    QString t = text;
    t.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
    return u'%' + t + u'%';
}

// The vehicle-model name of each category code (the least of its nodes' names), by folded code.
QHash<QString, QString> modelNames(const QSqlDatabase& db)
{
    QHash<QString, QString> out;
    QSqlQuery q = db::exec(db, QStringLiteral("select Child_Num, min(NoteName) from Part_Class group by Child_Num"));
    while (q.next())
        out.insert(detail::foldCode(q.value(0).toString()), q.value(1).toString());
    return out;
}

} // namespace

QList<StockQueryRow> stockRows(const QSqlDatabase& db, const StockQueryFilter& f)
{
    // The parts the search and the vehicle model allow.
    struct Part {
        QString P_ID, P_Name, P_Unit, P_Type, NoteName, hjwz;
        double price = 0;
    };
    std::vector<Part> parts;
    PartIndex index;
    {
        QVariantList args;
        const auto bind = [&args](const QVariant& v) {
            args << v;
            return QStringLiteral(":v%1").arg(args.size() - 1);
        };
        QString sql = QStringLiteral("SELECT P_ID, P_Name, P_Unit, P_Type, P_Specifications, P_RetailPrice, hjwz FROM PartBasic WHERE 1=1");
        const QString search = f.search.trimmed();
        if (!search.isEmpty()) {
            const QString v = bind(containsPattern(search));
            sql += QStringLiteral(" AND (P_ID LIKE %1 ESCAPE '\\' OR P_Name LIKE %1 ESCAPE '\\' OR P_NameShort LIKE %1 ESCAPE '\\')").arg(v);
        }
        if (!f.categoryCodes.isEmpty()) {
            QStringList vs;
            for (const QString& c : f.categoryCodes)
                vs << bind(c);
            sql += QStringLiteral(" AND P_Specifications IN (") + vs.join(u',') + u')';
        }
        const QHash<QString, QString> models = modelNames(db);
        QSqlQuery q = db::exec(db, sql, args);
        while (q.next()) {
            Part p;
            p.P_ID = q.value(0).toString(), p.P_Name = q.value(1).toString(), p.P_Unit = q.value(2).toString();
            p.P_Type = q.value(3).toString(), p.NoteName = models.value(detail::foldCode(q.value(4).toString()));
            p.price = q.value(5).toDouble(), p.hjwz = q.value(6).toString();
            if (index.add(p.P_ID, int(parts.size())) == int(parts.size()))
                parts.push_back(std::move(p));
        }
    }
    // Stock per part in code order, summed from the part index.
    QVariantList args;
    const auto bind = [&args](const QVariant& v) {
        args << v;
        return QStringLiteral(":v%1").arg(args.size() - 1);
    };
    const QString qty = f.lessOpenIssues
        ? QStringLiteral("(s.Part_SL - ifnull((select total(l.sl) from Lld l where l.P_ID=s.P_ID and l.W_Name=s.W_Name and ifnull(l.wx_zt,0)=0),0))")
        : QStringLiteral("s.Part_SL");
    QString sql = QStringLiteral("SELECT s.P_ID, total(%1), total(%1*s.Part_CB) FROM Stock s WHERE 1=1").arg(qty);
    if (!f.warehouse.isEmpty())
        sql += QStringLiteral(" AND s.W_Name=") + bind(f.warehouse);
    if (f.hideZero)
        sql += QStringLiteral(" AND round(") + qty + QStringLiteral(",4)<>0");
    QSqlQuery q = db::exec(db, sql + QStringLiteral(" GROUP BY s.P_ID ORDER BY s.P_ID"), args);
    QList<StockQueryRow> rows;
    while (q.next()) {
        const int at = index.find(q.value(0).toString());
        if (at < 0)
            continue;
        const Part& p = parts[std::size_t(at)];
        const double zsl = q.value(1).toDouble(), zje = q.value(2).toDouble();
        StockQueryRow r;
        r.P_ID = p.P_ID, r.P_Name = p.P_Name, r.P_Unit = p.P_Unit, r.P_Type = p.P_Type, r.NoteName = p.NoteName;
        r.P_RetailPrice = Fixed4::fromDouble(p.price), r.hjwz = p.hjwz;
        r.zsl = Fixed4::fromDouble(zsl), r.zje = Fixed4::fromDouble(zje), r.xsze = Fixed4::fromDouble(p.price * zsl);
        r.cb = r.zsl.isZero() ? Fixed4() : Fixed4::fromDouble(zje / zsl);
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
    static const QString parts = QStringLiteral("SELECT P_ID, P_Name, P_Unit, P_Type, P_Specifications, P_NameShort, P_RetailPrice FROM PartBasic");
    QSqlQuery q = s.isEmpty()
        ? db::exec(db, parts + QStringLiteral(" ORDER BY rowid"))
        : db::exec(db, parts + QStringLiteral(" WHERE P_ID LIKE :v0 ESCAPE '\\' OR P_Name LIKE :v0 ESCAPE '\\'"
                                               " OR P_NameShort LIKE :v0 ESCAPE '\\' ORDER BY rowid"),
                   {containsPattern(s)});
    // Stock rows find their part by its code as the catalogue compares codes.
    const QHash<QString, QString> models = modelNames(db);
    PartIndex at;
    while (q.next()) {
        PivotRow r;
        r.P_ID = q.value(0).toString(), r.P_Name = q.value(1).toString(), r.P_Unit = q.value(2).toString();
        r.P_Type = q.value(3).toString(), r.NoteName = models.value(detail::foldCode(q.value(4).toString()));
        r.P_NameShort = q.value(5).toString(), r.P_RetailPrice = f4(q.value(6));
        r.cells.resize(p.warehouses.size());
        at.add(r.P_ID, int(p.rows.size()));
        p.rows << r;
    }
    const auto columnOf = [&p](const QString& name) {
        for (int i = 0; i < p.warehouses.size(); ++i)
            if (p.warehouses[i] == name)
                return i;
        for (int i = 0; i < p.warehouses.size(); ++i)
            if (detail::foldCode(p.warehouses[i]) == detail::foldCode(name))
                return i;
        return -1;
    };
    // In code order from the part index: one part's rows come together.
    static const QString stock = QStringLiteral("SELECT P_ID, W_Name, Part_SL, Part_CB FROM Stock");
    QSqlQuery st = warehouse.isEmpty()
        ? db::exec(db, stock + QStringLiteral(" ORDER BY P_ID"))
        : db::exec(db, stock + QStringLiteral(" WHERE W_Name=:v0 ORDER BY P_ID"), {warehouse});
    QHash<QString, int> columns;
    while (st.next()) {
        const int r = at.find(st.value(0).toString());
        if (r < 0)
            continue;
        const QString name = st.value(1).toString();
        auto c = columns.constFind(name);
        if (c == columns.constEnd())
            c = columns.insert(name, columnOf(name));
        if (*c < 0)
            continue;
        PivotRow& row = p.rows[r];
        const Fixed4 sl = f4(st.value(2)), cb = f4(st.value(3));
        row.cells[*c] = PivotCell{sl, cb, (sl * cb).rounded(4), row.P_RetailPrice, (sl * row.P_RetailPrice).rounded(4)};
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
