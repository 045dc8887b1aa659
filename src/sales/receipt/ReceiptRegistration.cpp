/*
 * Registers three windows under their class names, each with a factory that creates a new window
 * on every call for the parent it is given.
 */
#include "sales/receipt/ReceiptRegistration.h"

#include "core/Functions.h"
#include "sales/receipt/CustomerAccountsWindow.h"
#include "sales/receipt/ReceiptForms.h"

namespace receipt {

void registerReceipt(functions::Registry& r)
{
    r.registerForm(QStringLiteral("TF_SK"), [](QWidget* p) { return new TF_SK(p); });
    r.registerForm(QStringLiteral("TF_SK_SKD"), [](QWidget* p) { return new TF_SK_SKD(p); });
    r.registerForm(QStringLiteral("TF_SK_Procedure"), [](QWidget* p) { return new TF_SK_Procedure(p); });
}

} // namespace receipt
