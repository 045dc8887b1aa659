/*
 * Builds the queries behind the supplier accounts: totals per supplier, documents, their lines,
 * payments and supplier search. Nothing runs here; each function returns SQL text with its bound
 * values, the filters being collected by Where into the same query's args. Amounts settled and
 * owed take in the cash that payments still hold from reversed receipts, so these figures agree
 * between the summary and the document lists.
 */
#include "purchasing/payment/SupplierAccounts.h"

#include "core/ledger/Outstanding.h"
#include "platform/Db.h"

namespace payment {

namespace {

using reports::Where;
using namespace settle;

const ledger::DocSide kSide = ledger::DocSide::Supplier;

// What each payment holds of the cash it gave to receipts since reversed: joined as h to the
// header r for the ledger (every document of a range), looked up per document for one supplier's.
const QString kHeldJoin = QStringLiteral(" r left join (%1) h on h.id=r.id").arg(ledger::heldSql(kSide));
// Valid just in statements that include kHeldJoin, which defines the alias h.
const QString kJoinedHeld = QStringLiteral("h.held");
// Refers to the outer row as r, so the statement using it must name PJ_RK r.
QString heldOf() { return ledger::heldOfSql(kSide, QStringLiteral("r")); }

// A document's amount owed and amount settled with what it holds, rounded.
QString owed(const QString& held) { return QStringLiteral("round(%1,4)").arg(ledger::outstandingSql(kSide, QStringLiteral("r."), held)); }
QString settled(const QString& held) { return QStringLiteral("round(%1,4)").arg(ledger::settledSql(kSide, QStringLiteral("r."), held)); }

} // namespace

// Sums documents and held cash separately before joining them, because joining first would count a
// document once per journal row. With YF 1000, SF 600, YH 50 and 100 held, the supplier shows SF
// 700 and qk 250 instead of 350. Grouping and join use both id and name, so a supplier whose
// documents carry two names gets two rows. The left join keeps suppliers whose payments hold
// nothing, and ifnull makes their held amount 0.
SearchQuery supplierSummary(const AccountsFilter& f)
{
    SearchQuery s;
    // The filters twice: on the documents summed, then on the journal rows of the payments that
    // hold credit (k, which carry the payment's supplier, date and handler).
    const auto conditions = [&f](Where& w, const QString& prefix) {
        counterpart(w, f, prefix + QStringLiteral("Provide_Name"));
        // All accounts drops the date and handler conditions, but the supplier name still applies.
        if (!f.allAccounts) {
            dates(w, f, prefix + QStringLiteral("Date_Time"));
            handler(w, f, prefix + QStringLiteral("Personnel_Name"));
        }
    };
    Where w(s.args);
    conditions(w, {});
    // Shares s.args with w, since one statement binds the values of both sets of conditions.
    Where hw(s.args);
    conditions(hw, QStringLiteral("k."));
    // The documents' sums per supplier, then what its payments hold counts as paid.
    s.sql = QStringLiteral("with g as (select Provide_id,Provide_Name,total(YF_je) YF,total(SF_je) SF,total(YH_je) YH,total(%1) qk "
                           "from PJ_RK where coalesce(Provide_Name,'')<>''%2 group by Provide_id,Provide_Name),"
                           "p as (select k.Provide_id,k.Provide_Name,total(k.Fk_je) held from %3 "
                           "where coalesce(k.Provide_Name,'')<>''%4 group by k.Provide_id,k.Provide_Name) "
                           "select g.Provide_id,g.Provide_Name,round(g.YF,4) YF,round(g.SF+ifnull(p.held,0),4) SF,round(g.YH,4) YH,"
                           "round(g.qk-ifnull(p.held,0),4) qk from g left join p on p.Provide_id=g.Provide_id "
                           "and p.Provide_Name=g.Provide_Name order by g.Provide_id")
                .arg(ledger::outstandingSql(kSide), w.andClause(), ledger::heldFrom(kSide), hw.andClause());
    return s;
}

SearchQuery supplierDocuments(const AccountsFilter& f, const QString& supplierId)
{
    SearchQuery s;
    Where w(s.args);
    w.equals(QStringLiteral("r.Provide_id"), supplierId);
    if (!f.allAccounts)
        dates(w, f, QStringLiteral("r.Date_Time"));
    // The constant 1 gives the where clause a body, so the added conditions may be empty or start
    // with "and".
    s.sql = QStringLiteral("select r.id,r.Date_Time,r.Sm,r.Personnel_Name,r.YF_je,%1 SF_je,r.YH_je,%2 qk,r.bz BZ from PJ_RK r "
                           "where 1%3 order by r.Date_Time desc")
                .arg(settled(heldOf()), owed(heldOf()), w.andClause());
    return s;
}

SearchQuery documentLedger(const AccountsFilter& f, int kind)
{
    SearchQuery s;
    Where w(s.args);
    period(w, f, QStringLiteral("r."), QStringLiteral("Provide_Name"));
    if (kind != 0)
        w.equals(QStringLiteral("r.dj_zt"), kind);
    // kHeldJoin brings the alias r itself, hence the bare PJ_RK before it. Joining the held
    // amounts once spares a look-up for each document of the range.
    s.sql = QStringLiteral("select r.id,r.Date_Time,r.Sm,r.Personnel_Name,r.YF_je,%1 SF_je,r.YH_je,%2 qk,r.bz BZ,r.dj_zt Dj_zt,"
                           "r.Provide_id,r.Provide_Name from PJ_RK%3 where 1%4 order by r.Date_Time desc")
                .arg(settled(kJoinedHeld), owed(kJoinedHeld), kHeldJoin, w.andClause());
    return s;
}

SearchQuery documentLines(const QString& docNo)
{
    // Quantities are shown without sign: Sl -3 at Dj 12.5 gives sl 3 and zje 37.5. The inner join
    // leaves out lines whose part is not in PartBasic.
    return {QStringLiteral("select s.id,s.Date_Time,s.DW_Name,s.W_Name,s.P_ID,p.P_Name,p.P_Unit,s.Dj dj,abs(s.Sl) sl,"
                           "round(s.Dj*abs(s.Sl),4) zje from StockChange s join PartBasic p on p.P_ID=s.P_ID where s.id=:v0 "
                           "order by s.Auto_ID"),
            {docNo}};
}

SearchQuery paymentDocuments(const AccountsFilter& f)
{
    SearchQuery s;
    Where w(s.args);
    period(w, f, {}, QStringLiteral("Provide_Name"));
    // Chosen by the SF and YH amounts rather than by dj_zt, so a receipt with cash or discount in
    // them is listed beside the payments. Amounts that round to zero at four decimals do not
    // count.
    s.sql = QStringLiteral("select id ID,Date_Time,Provide_Name,Personnel_Name,SF sf,YH yh,Settlement,dj_zt Dj_zt,Provide_id "
                           "from PJ_RK where (round(SF,4)<>0 or round(YH,4)<>0)%1 order by Date_Time desc")
                .arg(w.andClause());
    return s;
}

SearchQuery reconciliationLines(const AccountsFilter& f)
{
    SearchQuery s;
    Where w(s.args);
    period(w, f, QStringLiteral("s."), QStringLiteral("DW_Name"));
    // The conditions are appended directly, so the shared text must already have its where clause
    // and use the alias s. Auto_ID orders lines of the same time, latest first.
    s.sql = reconciliationPartsSql(QStringLiteral("2,3")) + w.andClause() + QStringLiteral(" order by s.Date_Time desc,s.Auto_ID desc");
    return s;
}

SearchQuery supplierSearch(const QString& text)
{
    SearchQuery s;
    Where w(s.args);
    w.contains({QStringLiteral("Provide_id"), QStringLiteral("Provide_Name"), QStringLiteral("Provide_NameShort"),
                QStringLiteral("Provide_Tel")},
               text.trimmed());
    // A supplier with no Provide_Stop value counts as active.
    s.sql = QStringLiteral("select Provide_id,Provide_Name,Provide_Linkman,Provide_Tel,Provide_Address,mr,Provide_Stop,Provide_BZ "
                           "from ProvideBasic where coalesce(Provide_Stop,0)=0")
        + w.andClause();
    s.sql += QStringLiteral(" order by Provide_id");
    return s;
}

SearchQuery paymentHistory(const QString& docNo)
{
    // Finds the journal rows by the document they paid, in rowid order. The history window reads
    // Fk_ID, zt and YH_JE by these names, so renaming a column here breaks its display or
    // printing.
    return {QStringLiteral("select Fk_ID,Date_Time,Fk_je,Yh_je YH_JE,Settlement,zt from GhsFk where FkTo_ID=:v0 order by rowid"),
            {docNo}};
}

} // namespace payment
