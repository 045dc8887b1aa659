/*
 * Hands the registry a maker for each of six cash-flow windows, keyed by name; a maker builds a
 * new window on the parent widget it is given.
 */
#include "cashflow/CashflowRegistration.h"

#include "cashflow/CashFlowForms.h"
#include "cashflow/ReportForms.h"
#include "core/Functions.h"

namespace cashflow {

void registerCashflow(functions::Registry& r)
{
    // The key TF_Money1 differs from its class, TF_Money; the other five match.
    r.registerForm(QStringLiteral("TF_Money1"), [](QWidget* p) { return new TF_Money(p); });
    r.registerForm(QStringLiteral("TF_Money_Out"), [](QWidget* p) { return new TF_Money_Out(p); });
    r.registerForm(QStringLiteral("TF_Money_In"), [](QWidget* p) { return new TF_Money_In(p); });
    r.registerForm(QStringLiteral("TF_Money_Yh"), [](QWidget* p) { return new TF_Money_Yh(p); });
    r.registerForm(QStringLiteral("TF_Money_Jyqk"), [](QWidget* p) { return new TF_Money_Jyqk(p); });
    r.registerForm(QStringLiteral("TF_yybb"), [](QWidget* p) { return new TF_yybb(p); });
}

} // namespace cashflow
