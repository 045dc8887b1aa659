/*
 * Offers the supplier accounts window and both payment dialogs to the function registry under
 * their class names, each with a factory taking the parent widget.
 */
#include "purchasing/payment/PaymentRegistration.h"

#include "core/Functions.h"
#include "purchasing/payment/PaymentForms.h"
#include "purchasing/payment/SupplierAccountsWindow.h"

namespace payment {

void registerPayment(functions::Registry& r)
{
    r.registerForm(QStringLiteral("TF_FK"), [](QWidget* p) { return new TF_FK(p); });
    r.registerForm(QStringLiteral("TF_FK_FKD"), [](QWidget* p) { return new TF_FK_FKD(p); });
    r.registerForm(QStringLiteral("TF_FK_Procedure"), [](QWidget* p) { return new TF_FK_Procedure(p); });
}

} // namespace payment
