#include "salesreports/SalesReportsRegistration.h"

#include "core/Functions.h"
#include "salesreports/SalesAnalysesRegistration.h"
#include "salesreports/SalesQueryForm.h"

namespace salesreports {

void registerSalesReports(functions::Registry& r)
{
    r.registerForm(QStringLiteral("TF_S_XS_TH"), [](QWidget* p) { return new TF_S_XS_TH(p); });
    registerSalesAnalyses(r);
}

} // namespace salesreports
