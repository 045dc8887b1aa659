#include "docservices/SupplierPickerSearch.h"

namespace docservices {

SearchQuery supplierPickerSearch(const QString& text)
{
    SearchQuery q;
    q.sql = QStringLiteral("select * from ProvideBasic where coalesce(Provide_Stop,0)=0");
    const QString t = text.trimmed();
    if (!t.isEmpty()) {
        q.sql += QStringLiteral(" and (Provide_id like :v0 escape '\\' or Provide_Name like :v1 escape '\\'"
                                " or Provide_NameShort like :v2 escape '\\' or Provide_Tel like :v3 escape '\\')");
        const QString p = masterdata::containsPattern(t);
        q.args = {p, p, p, p};
    }
    return q;
}

} // namespace docservices
