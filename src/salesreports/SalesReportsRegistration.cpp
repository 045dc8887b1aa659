/*
 * Gives the function registry a factory for each sales report window, stored under the window's
 * class name; the factory makes the window for the parent it is handed. registerSalesAnalyses is
 * called after the first entry, so its own registrations come between TF_S_XS_TH and TF_S_XSPH in
 * the order of calls.
 */
#include "salesreports/SalesReportsRegistration.h"

#include "core/Functions.h"
#include "salesreports/SalesAnalysesRegistration.h"
#include "salesreports/CustomerEventsForm.h"
#include "salesreports/CustomerTrackingForm.h"
#include "salesreports/PartAnalysesForms.h"
#include "salesreports/SalesQueryForm.h"
#include "salesreports/SalesRankingForm.h"

namespace salesreports {

void registerSalesReports(functions::Registry& r)
{
    r.registerForm(QStringLiteral("TF_S_XS_TH"), [](QWidget* p) { return new TF_S_XS_TH(p); });
    registerSalesAnalyses(r);
    r.registerForm(QStringLiteral("TF_S_XSPH"), [](QWidget* p) { return new TF_S_XSPH(p); });
    r.registerForm(QStringLiteral("TF_s_khxsfx"), [](QWidget* p) { return new TF_s_khxsfx(p); });
    r.registerForm(QStringLiteral("TF_spxsfx"), [](QWidget* p) { return new TF_spxsfx(p); });
    r.registerForm(QStringLiteral("TF_s_zxsptj"), [](QWidget* p) { return new TF_s_zxsptj(p); });
    r.registerForm(QStringLiteral("TF_s_khsjgz"), [](QWidget* p) { return new TF_s_khsjgz(p); });
}

} // namespace salesreports
