/*
 * Registers the three purchase report windows under their class names, each with a factory that
 * makes a new window for the given parent whenever it is called.
 */
#include "purchasing/reports/PurchaseReportsRegistration.h"

#include "core/Functions.h"
#include "purchasing/reports/PurchaseQueryForm.h"
#include "purchasing/reports/PurchaseSummaryForm.h"
#include "purchasing/reports/SupplierSalesForm.h"

namespace purchasing {

void registerPurchaseReports(functions::Registry& r)
{
    r.registerForm(QStringLiteral("TF_P_RKTH"), [](QWidget* p) { return new TF_P_RKTH(p); });
    r.registerForm(QStringLiteral("TF_P_cghz"), [](QWidget* p) { return new TF_P_cghz(p); });
    r.registerForm(QStringLiteral("TF_p_ghsspxs"), [](QWidget* p) { return new TF_p_ghsspxs(p); });
}

} // namespace purchasing
