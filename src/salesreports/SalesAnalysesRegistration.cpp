/*
 * Ties the text name of each sales analysis window to a function that builds it under a given
 * parent, so registering creates no window.
 */
#include "salesreports/SalesAnalysesRegistration.h"

#include "core/Functions.h"
#include "salesreports/SalesPeriodForms.h"
#include "salesreports/SalesRankingForms.h"
#include "salesreports/SalesSummaryForm.h"

namespace salesreports {

// The names are plain text the compiler doesn't check against the classes: renaming a class leaves
// its key as it was. The lambdas capture nothing, so they don't depend on r or this call.
void registerSalesAnalyses(functions::Registry& r)
{
    r.registerForm(QStringLiteral("TF_s_xshz"), [](QWidget* p) { return new TF_s_xshz(p); });
    r.registerForm(QStringLiteral("TF_s_khxfnl"), [](QWidget* p) { return new TF_s_khxfnl(p); });
    r.registerForm(QStringLiteral("TF_s_ygxsfx"), [](QWidget* p) { return new TF_s_ygxsfx(p); });
    r.registerForm(QStringLiteral("TF_s_xsrb"), [](QWidget* p) { return new TF_s_xsrb(p); });
    r.registerForm(QStringLiteral("TF_s_xsyb"), [](QWidget* p) { return new TF_s_xsyb(p); });
    r.registerForm(QStringLiteral("TF_s_xsyfx"), [](QWidget* p) { return new TF_s_xsyfx(p); });
}

} // namespace salesreports
