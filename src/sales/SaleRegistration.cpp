/*
 * Puts the sales windows into the function registry by name, each with a factory that builds the
 * window under the parent it is given.
 */
#include "sales/SaleRegistration.h"

#include "core/Functions.h"
#include "sales/SaleForms.h"
#include "sales/SalePanel.h"

namespace sales {

void registerSales(functions::Registry& r)
{
    r.registerForm(QStringLiteral("TF_S_XS"), [](QWidget* p) { return new TF_S_XS(p); });
    r.registerForm(QStringLiteral("TF_S_XSTH"), [](QWidget* p) { return new TF_S_XSTH(p); });
    r.registerForm(QStringLiteral("TF_Sale"), [](QWidget* p) { return new TF_Sale(p); });
}

} // namespace sales
