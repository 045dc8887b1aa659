/*
 * Builds the supplier query: the trimmed text becomes a condition over four columns, appended to a
 * fixed filter in which a null Provide_Stop counts as not disabled.
 */
#include "docservices/SupplierPickerSearch.h"

#include "docservices/reports/ReportSql.h"

namespace docservices {

SearchQuery supplierPickerSearch(const QString& text)
{
    SearchQuery q;
    reports::Where w(q);
    w.contains({QStringLiteral("Provide_id"), QStringLiteral("Provide_Name"), QStringLiteral("Provide_NameShort"),
                QStringLiteral("Provide_Tel")},
               text.trimmed());
    q.sql = QStringLiteral("select * from ProvideBasic where coalesce(Provide_Stop,0)=0") + w.andClause();
    return q;
}

} // namespace docservices
