/*
 * Gives the function registry a factory for each of five repair windows, keyed by the window's
 * class name. Registering builds no window: each lambda creates its own when it is called, under
 * the QWidget parent passed to it.
 */
#include "repair/posting/RepairPostingRegistration.h"

#include "core/Functions.h"
#include "repair/posting/RepairOrderForm.h"
#include "repair/posting/RepairQueryForm.h"
#include "repair/posting/ReverseSettlementForms.h"
#include "repair/posting/SettlementForm.h"

namespace repair {

void registerRepairPosting(functions::Registry& r)
{
    r.registerForm(QStringLiteral("TF_wx_wxd"), [](QWidget* p) { return new TF_wx_wxd(p); });
    r.registerForm(QStringLiteral("TF_wx_fyjs"), [](QWidget* p) { return new TF_wx_fyjs(p); });
    r.registerForm(QStringLiteral("TF_wx_cx"), [](QWidget* p) { return new TF_wx_cx(p); });
    r.registerForm(QStringLiteral("TF_wx_fjz"), [](QWidget* p) { return new TF_wx_fjz(p); });
    r.registerForm(QStringLiteral("TF_fjzlc"), [](QWidget* p) { return new TF_fjzlc(p); });
}

} // namespace repair
