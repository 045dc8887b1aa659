#include "sales/receipt/CustomerAccounts.h"

#include "core/ledger/Outstanding.h"
#include "platform/Db.h"

namespace receipt {

namespace {

using reports::Where;
using namespace settle;

const ledger::DocSide kSide = ledger::DocSide::Customer;

// What each receipt holds of the cash it gave to documents since reversed: joined as h to c for
// the ledger (every document of a range), looked up per document for one customer's.
const QString kHeldJoin = QStringLiteral(" left join (%1) h on h.id=c.id").arg(ledger::heldSql(kSide));
const QString kJoinedHeld = QStringLiteral("h.held");
QString heldOf() { return ledger::heldOfSql(kSide, QStringLiteral("c")); }

// A document's amount owed and amount settled with what it holds, rounded.
QString owed(const QString& held) { return QStringLiteral("round(%1,4)").arg(ledger::outstandingSql(kSide, QStringLiteral("c."), held)); }
QString settled(const QString& held) { return QStringLiteral("round(%1,4)").arg(ledger::settledSql(kSide, QStringLiteral("c."), held)); }

} // namespace

SearchQuery customerSummary(const AccountsFilter& f)
{
    SearchQuery s;
    // The filters twice: on the documents summed (c), then on the journal rows of the receipts
    // that hold credit (k, which carry the receipt's customer, date and handler).
    const auto conditions = [&f](Where& w, const QString& prefix) {
        counterpart(w, f, prefix + QStringLiteral("C_Name"));
        handler(w, f, prefix + QStringLiteral("Personnel_Name"));
        types(w, f, QStringLiteral("b.C_Type"));
        if (!f.allAccounts)
            dates(w, f, prefix + QStringLiteral("Date_Time"));
    };
    Where w(s.args);
    conditions(w, QStringLiteral("c."));
    Where hw(s.args);
    conditions(hw, QStringLiteral("k."));
    // A document's amount owed is a sum of four-place amounts: it rounds to a negative value
    // exactly when it lies at or below -0.00005, so the sides are told apart without rounding
    // each document (round() is the bulk of the cost over a whole history); sums are rounded.
    const QString o = ledger::outstandingSql(kSide, QStringLiteral("c."));
    // A range of more than a year, with no name or handler to look documents up by, reads every
    // document's sums from the account index (no table row, no sort: grouped in its order) and
    // leaves out those of other dates; read by date, such a range looks up most rows of the table
    // one by one and sorts their groups.
    const bool wide = f.counterpartName.trimmed().isEmpty() && f.handler.isEmpty()
        && (f.allAccounts || f.from.daysTo(f.to) > 366);
    // The documents' sums per customer, ordered as grouped (in the account index's order without
    // a sort); then what its receipts hold counts as received and paid ahead. The left join keeps
    // the groups' order: sorting them all again would cost more than the join.
    const QString je = QStringLiteral("(g.o+g.yfk-ifnull(r.held,0))");
    s.sql = QStringLiteral("with g as (select c.C_id,c.C_Name,total(c.YS_je) YS,total(c.SS_je) SS,total(c.YH_je) YH,"
                           "total(c.YFK_JE) yfk,total(case when %1>-0.00005 then %1 else 0 end) qk,"
                           "-total(case when %1>-0.00005 then 0 else %1 end) t_yf,total(%1) o "
                           "from PJ_CK c%2 join CustomerBasic b on b.C_ID=c.C_id where 1%3 group by c.C_id,c.C_Name "
                           "order by c.C_id,c.C_Name),"
                           "r as (select k.C_id,k.C_Name,total(k.Fk_je) held from %4 join CustomerBasic b on b.C_ID=k.C_id "
                           "where 1%5 group by k.C_id,k.C_Name) "
                           "select g.C_id,g.C_Name,round(g.YS,4) YS,round(g.SS+ifnull(r.held,0),4) SS,round(g.YH,4) YH,"
                           "round(g.yfk,4) yfk,round(g.qk,4) qk,round(g.t_yf+ifnull(r.held,0),4) t_yf,round(%6,4) je "
                           "from g left join r on r.C_id=g.C_id and r.C_Name=g.C_Name%7")
                .arg(o, wide ? QStringLiteral(" indexed by ix_PJ_CK_account") : QString(), w.andClause(), ledger::heldFrom(kSide),
                     hw.andClause(), je, f.owingCounterparts ? QStringLiteral(" where round(%1,4)>0").arg(je) : QString());
    return s;
}

SearchQuery customerDocuments(const AccountsFilter& f, const QString& customerId)
{
    SearchQuery s;
    Where w(s.args);
    w.equals(QStringLiteral("c.C_id"), customerId);
    if (!f.allAccounts)
        dates(w, f, QStringLiteral("c.Date_Time"));
    const QString o = owed(heldOf());
    s.sql = QStringLiteral("select c.id,c.Date_Time,c.sm Sm,c.Personnel_Name,c.YS_je,%1 SS_je,c.YH_je,c.YFK_JE yfk_je,"
                           "case when %2>=0 then %2 else 0.0 end qk,case when %2<0 then -%2 else 0.0 end yf,c.HK_Date_Time,"
                           "c.bz BZ,c.Dj_zt from PJ_CK c where 1%3 order by c.Date_Time desc")
                .arg(settled(heldOf()), o, w.andClause());
    return s;
}

SearchQuery documentLedger(const AccountsFilter& f, int kind)
{
    SearchQuery s;
    Where w(s.args);
    if (kind != 0) {
        w.equals(QStringLiteral("c.Dj_zt"), kind);
        dates(w, f, QStringLiteral("c.Date_Time"));
    } else {
        w.add(QStringLiteral("c.Dj_zt<>0"));
        types(w, f, QStringLiteral("b.C_Type"));
        if (f.owingDocuments)
            w.add(owed(kJoinedHeld) + QStringLiteral(">0"));
        else
            dates(w, f, QStringLiteral("c.Date_Time"));
    }
    counterpart(w, f, QStringLiteral("c.C_Name"));
    handler(w, f, QStringLiteral("c.Personnel_Name"));
    s.sql = QStringLiteral("select c.id,c.Date_Time,c.sm Sm,c.Personnel_Name,c.YS_je,%1 SS_je,c.YH_je,c.YFK_JE yfk_je,"
                           "%2 qk,c.HK_Date_Time,c.bz BZ,c.Dj_zt,c.C_id,c.C_Name from PJ_CK c join CustomerBasic b on b.C_ID=c.C_id%3 "
                           "where 1%4 order by c.Date_Time desc,c.id desc")
                .arg(settled(kJoinedHeld), owed(kJoinedHeld), kHeldJoin, w.andClause());
    return s;
}

SearchQuery documentLines(const QString& docNo)
{
    return {QStringLiteral("select * from (select s.id,s.Date_Time,s.DW_Name,s.W_Name,s.P_ID,p.P_Name,p.P_Unit,s.Dj dj,s.dzl,"
                           "abs(s.Sl) sl,round(s.Dj*abs(s.Sl)*s.dzl,4) zje,s.Ztsm,s.Auto_ID,0 part from StockChange s "
                           "join PartBasic p on p.P_ID=s.P_ID where s.id=:v0 and s.wx_zt=0 "
                           "union all select s.id,s.Date_Time,s.DW_Name,s.W_Name,s.P_ID,r.R_Name,'',s.Dj,s.dzl,s.Sl,s.ze,"
                           "s.Ztsm,s.Auto_ID,1 from StockChange s join RepairBasic r on r.R_ID=s.P_ID "
                           "where s.id=:v0 and s.wx_zt=1) order by part,Auto_ID"),
            {docNo}};
}

SearchQuery documentList(const AccountsFilter& f)
{
    SearchQuery s;
    Where w(s.args);
    period(w, f, QStringLiteral("c."), QStringLiteral("C_Name"));
    types(w, f, QStringLiteral("b.C_Type"));
    s.sql = QStringLiteral("select c.id ID,c.Date_Time,c.C_Name,c.Personnel_Name,c.SS ss,c.YH yh,c.Settlement,c.Dj_zt,c.C_id "
                           "from PJ_CK c join CustomerBasic b on b.C_ID=c.C_id where 1%1 order by c.Date_Time desc,c.id desc")
                .arg(w.andClause());
    return s;
}

SearchQuery reconciliationLines(const AccountsFilter& f)
{
    SearchQuery s;
    Where w(s.args);
    period(w, f, QStringLiteral("s."), QStringLiteral("DW_Name"));
    // The same filters twice: their values are bound once per branch.
    Where w2(s.args);
    period(w2, f, QStringLiteral("s."), QStringLiteral("DW_Name"));
    s.sql = QStringLiteral("select * from (%1%2 union all select s.Auto_ID,s.id,s.Date_Time,s.DW_Name,s.Ztsm,s.P_ID,r.R_Name,"
                           "s.Dj,s.Sl,round(s.Dj*s.Sl,4),s.Compare_ZW,s.Zt,s.DW_ID from StockChange s join RepairBasic r "
                           "on r.R_ID=s.P_ID where s.Zt=6%3) order by Date_Time desc,Auto_ID desc")
                .arg(reconciliationPartsSql(QStringLiteral("4,5")), w.andClause(), w2.andClause());
    return s;
}

SearchQuery customerSearch(const QString& text)
{
    SearchQuery s;
    Where w(s.args);
    w.contains({QStringLiteral("C_ID"), QStringLiteral("C_Name"), QStringLiteral("C_NameShort"), QStringLiteral("CarNO")},
               text.trimmed());
    s.sql = QStringLiteral("select C_ID id,C_Name mc,C_Tel dh,C_Address dz from CustomerBasic where coalesce(C_Stop,0)=0")
        + w.andClause();
    s.sql += QStringLiteral(" order by C_ID");
    return s;
}

SearchQuery receiptHistory(const QString& docNo)
{
    return {QStringLiteral("select k.Fk_ID,k.Date_Time,k.Fk_je,k.Yh_je,k.Settlement,k.zt,coalesce(c.Dj_zt,0) kind from KhFk k "
                           "left join PJ_CK c on c.id=k.Fk_ID where k.FkTo_ID=:v0 order by k.rowid"),
            {docNo}};
}

std::optional<docprint::Method> printMethod(int kind) { return docprint::methodForDocKind(ledger::DocSide::Customer, kind); }

int documentKind(const QSqlDatabase& db, const QString& docNo)
{
    return db::scalar(db, QStringLiteral("select Dj_zt from PJ_CK where id=:v0"), {docNo}).toInt();
}

} // namespace receipt
