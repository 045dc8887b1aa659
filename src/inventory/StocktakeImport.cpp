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

imports::RowResult importCountRow(const ledger::Context& ctx, const Sheet& sheet, const imports::Row& row)
{
    imports::RowResult r;
    const QString code = row.text(CCode).trimmed();
    r.name = code;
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
    try {
        db::Transaction tx(ctx.db);
        const db::WriteResult w = db::writeCached(
            ctx.db,
            QStringLiteral("insert into StockPD(W_Name,P_ID,P_Name,Part_SL,Part_CB,PD_SL,PDZT,P_Unit,P_Type,Date_Time,pd_id,"
                           "Personnel_Name) select s.W_Name,s.P_ID,p.P_Name,s.Part_SL,s.Part_CB,:v0,0,p.P_Unit,p.P_Type,:v1,:v2,'' "
                           "from Stock s join PartBasic p on p.P_ID=s.P_ID where s.W_Name=:v3 and s.P_ID=:v4"),
            {count.toDb(), sheet.date.toString(QStringLiteral("yyyy-MM-dd")), sheet.number, sheet.warehouse, code});
        if (w.rowsAffected < 1) {
            r.failure = QStringLiteral("仓库“%1”中没有该配件的库存").arg(sheet.warehouse);
            return r;
        }
        tx.commit();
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
