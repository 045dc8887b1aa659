/*
 * Gives the function registry one factory for each of three purchasing windows, stored under the
 * window's class name, so that registering creates no window by itself.
 */
#include "purchasing/PurchaseRegistration.h"

#include "core/Functions.h"
#include "purchasing/PurchaseForms.h"
#include "purchasing/PurchasePanel.h"

namespace purchasing {

void registerPurchasing(functions::Registry& r)
{
    r.registerForm(QStringLiteral("TF_P_Purchase"), [](QWidget* p) { return new TF_P_Purchase(p); });
    r.registerForm(QStringLiteral("TF_P_TH"), [](QWidget* p) { return new TF_P_TH(p); });
    r.registerForm(QStringLiteral("TF_Purchase"), [](QWidget* p) { return new TF_Purchase(p); });
}

} // namespace purchasing
