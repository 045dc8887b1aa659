/*
 * Turns worksheet rows into counted quantities on one open stocktake sheet. importTarget reads the
 * sheet's state once, and importCountRow checks each row against that snapshot and adds the lines
 * it inserts, so one ImportTarget has to serve the whole run. A refusal or a database error comes
 * back as text in the row's result.
 */
#include "inventory/StocktakeImport.h"

#include "docservices/WorkLines.h"
#include "platform/Db.h"
#include "platform/NumberText.h"

namespace inventory::stocktake {

const QStringList& countImportFieldTitles()
{
    static const QStringList titles{QStringLiteral("配件编码"), QStringLiteral("盘点数量")};
    return titles;
}

ImportTarget importTarget(const QSqlDatabase& db, const Sheet& sheet)
{
    ImportTarget t{sheet, addRefusal(db, sheet), {}};
    if (!t.refusal.isEmpty())
        return t;
    // Ordering by id puts the oldest open line first in each list, and that is the line that later
    // receives the count.
    QSqlQuery q = db::exec(db, QStringLiteral("select id,P_ID from StockPD where W_Name=:v0 and pd_id=:v1 and PDZT=0 order by id"),
                           {sheet.warehouse, sheet.number});
    while (q.next())
        t.openLines[partKey(q.value(1).toString())] << q.value(0).toLongLong();
    return t;
}

imports::RowResult importCountRow(const ledger::Context& ctx, ImportTarget& target, const imports::Row& row)
{
    imports::RowResult r;
    const QString code = row.text(CCode).trimmed();
    r.name = code;
    if ((r.failure = imports::badTextRefusal(row, {CCode})).size())
        return r;
    const QString text = row.text(CCount).trimmed();
    Qty count;
    if (!text.isEmpty()) {
        const money::NumberReading n = money::readNumber(text);
        r.failure = money::numberProblemText(n.problem, QStringLiteral("盘点数量"), text);
        if (r.failure.isEmpty())
            r.failure = docservices::quantityProblem(n.value, docservices::QtyRule::NotNegative);
        if (!r.failure.isEmpty())
            return r;
        count = n.value;
    }
    // Tested after the cells, so a row with a bad code or count reports its own fault before the
    // sheet's refusal.
    if (!target.refusal.isEmpty()) {
        r.failure = target.refusal;
        return r;
    }
    const Sheet& sheet = target.sheet;
    try {
        const auto held = target.openLines.constFind(partKey(code));
        r.failure = held != target.openLines.constEnd() ? lineCountRefusal(ctx.db, held->first(), count)
                                                        : stockCountRefusal(ctx.db, sheet.warehouse, code, count);
        if (!r.failure.isEmpty())
            return r;
        db::Transaction tx(ctx.db);
        if (held != target.openLines.constEnd()) {
            for (qsizetype i = 0; i < held->size(); ++i)
                db::writeCached(ctx.db, QStringLiteral("update StockPD set PD_SL=:v0 where id=:v1"),
                                {(i == 0 ? count : Qty()).toDb(), held->at(i)});
            tx.commit();
            return r;
        }
        const db::WriteResult w = db::writeCached(
            ctx.db,
            QStringLiteral("insert into StockPD(W_Name,P_ID,P_Name,Part_SL,Part_CB,PD_SL,PDZT,P_Unit,P_Type,Date_Time,pd_id,"
                           "Personnel_Name) select s.W_Name,s.P_ID,p.P_Name,s.Part_SL,s.Part_CB,:v0,0,p.P_Unit,p.P_Type,:v1,:v2,'' "
                           "from Stock s join PartBasic p on p.P_ID=s.P_ID where s.W_Name=:v3 and s.P_ID=:v4"),
            {count.toDb(), sheet.date.toString(QStringLiteral("yyyy-MM-dd")), sheet.number, sheet.warehouse, code});
        // The insert selects from Stock joined to PartBasic, so a code without a match inserts no
        // row and raises no error; only the row count shows it.
        if (w.rowsAffected < 1) {
            r.failure = QStringLiteral("仓库“%1”中没有该配件的库存").arg(sheet.warehouse);
            return r;
        }
        tx.commit();
        // Recorded only after the commit, so a failed one leaves no dead id here. A later row with
        // the same code then updates this line instead of inserting a second.
        target.openLines[partKey(code)] << w.insertId;
    } catch (const db::DbError& e) {
        r.failure = e.text();
    }
    return r;
}

QString countImportTotals(const imports::Summary& s)
{
    return QStringLiteral("导入配件完成；") + imports::totalsText(s);
}

} // namespace inventory::stocktake
