/*
 * Reads and writes the two work tables with parameterised SQL. A picked line passes
 * quantityProblem, is staged in T_Table1 and edited there by Auto_ID, and is then either moved to
 * T_Table by saveStaged or discarded by dropStaged. No state is kept between calls: the connection
 * is passed in, and rows are found by document number or Auto_ID. Sorting by Auto_ID is what gives
 * lines their order in both tables.
 */
#include "docservices/WorkLines.h"

#include "platform/Db.h"

namespace docservices {

using money::Fixed4;

// The rules differ only at zero: 0 is refused under Positive and accepted under NotNegative, while
// -1 is refused under both.
QString quantityProblem(Qty qty, QtyRule rule)
{
    if (rule == QtyRule::Positive && qty <= Qty())
        return QStringLiteral("数量必须大于0！");
    if (rule == QtyRule::NotNegative && qty.isNegative())
        return QStringLiteral("数量不能小于0！");
    return {};
}

StageOutcome stageLine(const QSqlDatabase& db, const StageInput& line, QtyRule rule)
{
    StageOutcome out;
    out.problem = quantityProblem(line.qty, rule);
    // Leaves before the insert, so a refused line has a problem text and an autoId of 0.
    if (!out.ok())
        return out;
    QSqlQuery q = db::exec(db,
                           QStringLiteral("insert into T_Table1(id,P_ID,dj,sl,U_Name,bz,Part_SL) values(:v0,:v1,:v2,:v3,:v4,'',:v5)"),
                           {line.docNo, line.partId, line.price.toDb(), line.qty.toDb(), line.operatorName, line.partStock.toDb()});
    out.autoId = q.lastInsertId().toLongLong();
    return out;
}

// The amount zje is computed on reading and not stored, so it follows each edit of price or
// quantity: dj 2.5 and sl 4 give 10.
SearchQuery stagedLines(const QString& docNo)
{
    // Left join: a line whose part is gone still shows, as it is still saved.
    return {QStringLiteral("select T_Table1.P_ID,T_Table1.Auto_ID,PartBasic.P_Name,PartBasic.P_Unit,PartBasic.P_Type,"
                           "PartBasic.P_Specifications,PartBasic.P_Brand,PartBasic.P_Address,PartBasic.P_Import,"
                           "T_Table1.dj,T_Table1.sl,T_Table1.dj*T_Table1.sl as zje,T_Table1.bz "
                           "from T_Table1 left join PartBasic on PartBasic.P_ID=T_Table1.P_ID "
                           "where T_Table1.id=:v0 order by T_Table1.Auto_ID"),
            {docNo}};
}

void setStagedPrice(const QSqlDatabase& db, qint64 autoId, Money price)
{
    db::exec(db, QStringLiteral("update T_Table1 set dj=:v0 where Auto_ID=:v1"), {price.toDb(), autoId});
}

// Applies the same check as stageLine, so callers should pass the rule the line was staged under;
// otherwise an edit could bring in a 0 that staging refused.
QString setStagedQty(const QSqlDatabase& db, qint64 autoId, Qty qty, QtyRule rule)
{
    QString problem = quantityProblem(qty, rule);
    if (problem.isEmpty())
        db::exec(db, QStringLiteral("update T_Table1 set sl=:v0 where Auto_ID=:v1"), {qty.toDb(), autoId});
    return problem;
}

void setStagedRemark(const QSqlDatabase& db, qint64 autoId, const QString& remark)
{
    db::exec(db, QStringLiteral("update T_Table1 set bz=:v0 where Auto_ID=:v1"), {remark, autoId});
}

void deleteStagedLine(const QSqlDatabase& db, qint64 autoId)
{
    db::exec(db, QStringLiteral("delete from T_Table1 where Auto_ID=:v0"), {autoId});
}

void dropStaged(const QSqlDatabase& db, const QString& docNo)
{
    db::exec(db, QStringLiteral("delete from T_Table1 where id=:v0"), {docNo});
}

int stagedCount(const QSqlDatabase& db, const QString& docNo)
{
    return db::scalar(db, QStringLiteral("select count(*) from T_Table1 where id=:v0"), {docNo}).toInt();
}

// Count, copy and delete share one transaction. An exception from any of them skips the commit, so
// lines are neither lost nor present in both tables.
int saveStaged(const QSqlDatabase& db, const QString& docNo, bool withStock)
{
    db::Transaction tx(db);
    // Counted before dropStaged runs, since afterwards the count would be 0.
    const int n = stagedCount(db, docNo);
    // Inserting in Auto_ID order lets the new rows be numbered in the order picked, which
    // workLines and workRowList rely on. Columns not named here, such as dzl, ze and wx_zt, and
    // Part_SL without stock, get the table's own defaults.
    db::exec(db,
             withStock ? QStringLiteral("insert into T_Table(id,P_ID,SL,DJ,U_Name,bz,Part_SL) "
                                        "select id,P_ID,sl,dj,U_Name,bz,Part_SL from T_Table1 where id=:v0 order by Auto_ID")
                       : QStringLiteral("insert into T_Table(id,P_ID,SL,DJ,U_Name,bz) "
                                        "select id,P_ID,sl,dj,U_Name,bz from T_Table1 where id=:v0 order by Auto_ID"),
             {docNo});
    dropStaged(db, docNo);
    tx.commit();
    return n;
}

QList<WorkLine> workLines(const QSqlDatabase& db, const QString& docNo)
{
    QList<WorkLine> out;
    QSqlQuery q = db::exec(db,
                           QStringLiteral("select Auto_ID,id,P_ID,SL,DJ,dzl,ze,wx_zt,U_Name,bz,Part_SL,Personnel_Name "
                                          "from T_Table where id=:v0 order by Auto_ID"),
                           {docNo});
    // Values are read by position, so the select list and the indexes below must change together.
    while (q.next()) {
        WorkLine l;
        l.autoId = q.value(0).toLongLong();
        l.docNo = q.value(1).toString();
        l.partId = q.value(2).toString();
        l.qty = Fixed4::fromVariant(q.value(3));
        l.price = Fixed4::fromVariant(q.value(4));
        l.rate = Fixed4::fromVariant(q.value(5));
        l.amount = Fixed4::fromVariant(q.value(6));
        // A null wx_zt converts to 0 and reads as a goods line; other non-zero numbers besides 1
        // count as labour.
        l.labour = q.value(7).toInt() != 0;
        l.operatorName = q.value(8).toString();
        l.remark = q.value(9).toString();
        l.partStock = Fixed4::fromVariant(q.value(10));
        l.personnel = q.value(11).toString();
        out << l;
    }
    return out;
}

// The amount is stored as the caller set it; it is not worked out here from quantity, price and
// rate.
qint64 addWorkLine(const QSqlDatabase& db, const WorkLine& l)
{
    QSqlQuery q = db::exec(db,
                           QStringLiteral("insert into T_Table(id,P_ID,SL,DJ,dzl,ze,wx_zt,U_Name,bz,Part_SL,Personnel_Name) "
                                          "values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10)"),
                           {l.docNo, l.partId, l.qty.toDb(), l.price.toDb(), l.rate.toDb(), l.amount.toDb(), l.labour ? 1 : 0,
                            l.operatorName, l.remark, l.partStock.toDb(), l.personnel});
    return q.lastInsertId().toLongLong();
}

// The row is found by l.autoId alone, so a WorkLine that still has the default 0 has to go through
// addWorkLine first.
void updateWorkLine(const QSqlDatabase& db, const WorkLine& l)
{
    db::exec(db,
             QStringLiteral("update T_Table set P_ID=:v0,SL=:v1,DJ=:v2,dzl=:v3,ze=:v4,wx_zt=:v5,bz=:v6,Part_SL=:v7,"
                            "Personnel_Name=:v8 where Auto_ID=:v9"),
             {l.partId, l.qty.toDb(), l.price.toDb(), l.rate.toDb(), l.amount.toDb(), l.labour ? 1 : 0, l.remark,
              l.partStock.toDb(), l.personnel, l.autoId});
}

void deleteWorkLine(const QSqlDatabase& db, qint64 autoId)
{
    db::exec(db, QStringLiteral("delete from T_Table where Auto_ID=:v0"), {autoId});
}

void setWorkRemark(const QSqlDatabase& db, qint64 autoId, const QString& remark)
{
    db::exec(db, QStringLiteral("update T_Table set bz=:v0 where Auto_ID=:v1"), {remark, autoId});
}

// Touches T_Table only; rows staged in T_Table1 keep the number they were staged under.
void renumberWorkLines(const QSqlDatabase& db, const QString& oldNo, const QString& newNo)
{
    db::exec(db, QStringLiteral("update T_Table set id=:v0 where id=:v1"), {newNo, oldNo});
}

void clearWorkLines(const QSqlDatabase& db, const QString& docNo)
{
    db::exec(db, QStringLiteral("delete from T_Table where id=:v0"), {docNo});
}

std::optional<StagedRow> stagedRow(const QSqlDatabase& db, qint64 autoId)
{
    QSqlQuery q = db::exec(db, QStringLiteral("select dj,sl,bz from T_Table1 where Auto_ID=:v0"), {autoId});
    if (!q.next())
        return std::nullopt;
    return StagedRow{Money::fromVariant(q.value(0)), Qty::fromVariant(q.value(1)), q.value(2).toString()};
}

void workRowList(db::RowSink& into, const QSqlDatabase& db, const QString& docNo)
{
    into.loadRows(db, db::RowsQuery(QStringLiteral("select t.Auto_ID,t.P_ID,p.P_Name,p.P_Unit,p.P_Type,p.P_Specifications,p.P_Brand,"
                                                   "p.P_Address,p.P_Import,t.DJ as dj,t.SL as sl,round(t.DJ*t.SL,4) as zje,t.bz from T_Table t "
                                                   "left join PartBasic p on p.P_ID=t.P_ID where t.id=:v0 order by t.Auto_ID"),
                                    {docNo}));
}

} // namespace docservices
