#include "purchasing/reports/PurchaseReportsRegistration.h"

#include "core/Functions.h"
#include "purchasing/reports/PurchaseQueryForm.h"

namespace purchasing {

void registerPurchaseReports(functions::Registry& r)
{
    r.registerForm(QStringLiteral("TF_P_RKTH"), [](QWidget* p) { return new TF_P_RKTH(p); });
}

} // namespace purchasing
