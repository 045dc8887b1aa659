#include "purchasing/payment/SupplierAccounts.h"

#include "core/ledger/Outstanding.h"
#include "platform/Db.h"

namespace payment {

namespace {

using reports::Where;
using namespace settle;

QString owed(const QString& prefix = {}) { return QStringLiteral("round(%1,4)").arg(ledger::outstandingSql(ledger::DocSide::Supplier, prefix)); }

} // namespace

SearchQuery supplierSummary(const AccountsFilter& f)
{
    SearchQuery s;
    Where w(s.args);
    counterpart(w, f, QStringLiteral("Provide_Name"));
    if (!f.allAccounts) {
        dates(w, f, QStringLiteral("Date_Time"));
        handler(w, f, QStringLiteral("Personnel_Name"));
    }
    s.sql = QStringLiteral("select Provide_id,Provide_Name,round(total(YF_je),4) YF,round(total(SF_je),4) SF,"
                           "round(total(YH_je),4) YH,round(total(%1),4) qk from PJ_RK where coalesce(Provide_Name,'')<>''%2 "
                           "group by Provide_id,Provide_Name order by Provide_id")
                .arg(ledger::outstandingSql(ledger::DocSide::Supplier), w.andClause());
    return s;
}

SearchQuery supplierDocuments(const AccountsFilter& f, const QString& supplierId)
{
    SearchQuery s;
    Where w(s.args);
    w.equals(QStringLiteral("Provide_id"), supplierId);
    if (!f.allAccounts)
        dates(w, f, QStringLiteral("Date_Time"));
    s.sql = QStringLiteral("select id,Date_Time,Sm,Personnel_Name,YF_je,SF_je,YH_je,%1 qk,bz BZ from PJ_RK where 1%2 "
                           "order by Date_Time desc")
                .arg(owed(), w.andClause());
    return s;
}

SearchQuery documentLedger(const AccountsFilter& f, int kind)
{
    SearchQuery s;
    Where w(s.args);
    period(w, f, {}, QStringLiteral("Provide_Name"));
    if (kind != 0)
        w.equals(QStringLiteral("dj_zt"), kind);
    s.sql = QStringLiteral("select id,Date_Time,Sm,Personnel_Name,YF_je,SF_je,YH_je,%1 qk,bz BZ,dj_zt Dj_zt,Provide_id,"
                           "Provide_Name from PJ_RK where 1%2 order by Date_Time desc")
                .arg(owed(), w.andClause());
    return s;
}

SearchQuery documentLines(const QString& docNo)
{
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
    s.sql = QStringLiteral("select Provide_id,Provide_Name,Provide_Linkman,Provide_Tel,Provide_Address,mr,Provide_Stop,Provide_BZ "
                           "from ProvideBasic where coalesce(Provide_Stop,0)=0")
        + w.andClause();
    s.sql += QStringLiteral(" order by Provide_id");
    return s;
}

SearchQuery paymentHistory(const QString& docNo)
{
    return {QStringLiteral("select Fk_ID,Date_Time,Fk_je,Yh_je YH_JE,Settlement,zt from GhsFk where FkTo_ID=:v0 order by rowid"),
            {docNo}};
}

} // namespace payment
