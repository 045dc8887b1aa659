/*
 * Builds the two statements behind the customer picker, one from typed text and one from a type
 * node, without running them. Both select the same columns, so one grid can show either result.
 */
#include "docservices/CustomerPickerSearch.h"

#include "docservices/reports/ReportSql.h"

namespace docservices {

namespace {

// yfk is C_Money with its sign turned: a C_Money of -50 shows as a prepayment of 50.
constexpr const char* kCustomerColumns =
    "select Customer_Type.NoteName,C_ID,C_Name,C_NameShort,C_Type,C_Linkman,C_Tel,C_Address,C_ZT,C_Stop,"
    "-C_Money as yfk,C_Money,C_Birthday,C_BZ,CarNO,Customer_Qcje,PJ_zk,WX_zk,C_Personnel_Name,c_jf";

constexpr const char* kRootType = "00000001";

// The placeholder takes its number from the arguments already in q, so this has to run after the
// text condition has added its own; with two arguments present it becomes :v2.
void restrictKind(SearchQuery& q, CustomerFilter filter)
{
    if (filter != CustomerFilter::Repair)
        return;
    q.sql += QStringLiteral(" and C_ZT=:v%1").arg(q.args.size());
    q.args << QStringLiteral("维修客户");
}

} // namespace

SearchQuery customerPickerSearch(const QString& text, CustomerFilter filter)
{
    SearchQuery q;
    q.sql = QString::fromLatin1(kCustomerColumns)
        + QStringLiteral(" from CustomerBasic left join Customer_Type on CustomerBasic.C_Type=Customer_Type.Child_Num"
                         " where coalesce(C_Stop,0)=0");
    reports::Where w(q);
    w.contains({QStringLiteral("C_ID"), QStringLiteral("C_Name"), QStringLiteral("C_NameShort"), QStringLiteral("CarNO"),
                QStringLiteral("C_Tel")},
               text.trimmed());
    q.sql += w.andClause();
    restrictKind(q, filter);
    return q;
}

SearchQuery customerPickerTypeFilter(const QString& typeCode)
{
    // The root goes through the left join, so customers whose type has no Customer_Type row are
    // listed too; the inner join below drops them.
    if (typeCode == QLatin1String(kRootType))
        return customerPickerSearch(QString(), CustomerFilter::All);
    SearchQuery q;
    // sub starts with the type itself and adds children level by level. union drops repeated
    // codes, so the recursion ends even if Father_Num forms a loop.
    q.sql = QStringLiteral("with recursive sub(code) as (select :v0 union select Child_Num from Customer_Type"
                           " join sub on Customer_Type.Father_Num=sub.code) ")
        + QString::fromLatin1(kCustomerColumns)
        + QStringLiteral(" from CustomerBasic join Customer_Type on CustomerBasic.C_Type=Customer_Type.Child_Num"
                         " where C_Type in (select code from sub) and coalesce(C_Stop,0)=0");
    q.args = {typeCode};
    return q;
}

} // namespace docservices
