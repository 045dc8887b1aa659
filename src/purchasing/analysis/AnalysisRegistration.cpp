/*
 * Offers the three purchase analysis windows to the function registry, each under its class name
 * with a factory that builds the window for a given parent.
 */
#include "purchasing/analysis/AnalysisRegistration.h"

#include "core/Functions.h"
#include "purchasing/analysis/AnalysisForms.h"

namespace purchasing {

void registerPurchaseAnalysis(functions::Registry& r)
{
    r.registerForm(QStringLiteral("TF_p_ghssjgz"), [](QWidget* p) { return new TF_p_ghssjgz(p); });
    r.registerForm(QStringLiteral("TF_p_jjfx"), [](QWidget* p) { return new TF_p_jjfx(p); });
    r.registerForm(QStringLiteral("TF_p_jhyfx"), [](QWidget* p) { return new TF_p_jhyfx(p); });
}

} // namespace purchasing
