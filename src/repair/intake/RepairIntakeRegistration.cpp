/*
 * Registers the repair panel and the repair intake windows with the function registry, pairing a
 * form name with a lambda that creates the form. The lambdas capture nothing and build a new form
 * on the parent they are given, so no form is shared between calls.
 */
#include "repair/intake/RepairIntakeRegistration.h"

#include "core/Functions.h"
#include "repair/intake/EstimateForm.h"
#include "repair/intake/EstimateQuery.h"
#include "repair/intake/RepairItemForms.h"
#include "repair/intake/RepairItemImportForm.h"
#include "repair/intake/RepairListForms.h"
#include "repair/intake/RepairPanel.h"
#include "repair/intake/SheetForms.h"

namespace repairintake {

// r is used only during this call; nothing here keeps a reference to it.
void registerRepairIntake(functions::Registry& r)
{
    // The main window places the frame of "WX" from "TF_" + its frame name.
    r.registerForm(QStringLiteral("TF_WX"), [](QWidget* p) { return new TF_wx(p); });
    // The string is the key the form is registered under, separate from the class name: TF_wx
    // above goes under "TF_WX", so renaming a class does not change its key.
    r.registerForm(QStringLiteral("TF_SetItems"), [](QWidget* p) { return new TF_SetItems(p); });
    r.registerForm(QStringLiteral("TF_SetItemsAdd"), [](QWidget* p) { return new TF_SetItemsAdd(p); });
    r.registerForm(QStringLiteral("TF_InputItems"), [](QWidget* p) { return new TF_InputItems(p); });
    r.registerForm(QStringLiteral("TF_wx_wxlb"), [](QWidget* p) { return new TF_wx_wxlb(p); });
    r.registerForm(QStringLiteral("TF_wx_gzms"), [](QWidget* p) { return new TF_wx_gzms(p); });
    r.registerForm(QStringLiteral("TF_wx_wxlb_add"), [](QWidget* p) { return new TF_wx_wxlb_add(p); });
    r.registerForm(QStringLiteral("TF_wx_gzms_add"), [](QWidget* p) { return new TF_wx_gzms_add(p); });
    r.registerForm(QStringLiteral("TF_wx_Quotations"), [](QWidget* p) { return new TF_wx_Quotations(p); });
    r.registerForm(QStringLiteral("TF_wx_QuotationsCX"), [](QWidget* p) { return new TF_wx_QuotationsCX(p); });
    r.registerForm(QStringLiteral("TF_wx_pgd"), [](QWidget* p) { return new TF_wx_pgd(p); });
    r.registerForm(QStringLiteral("TF_wx_wxll"), [](QWidget* p) { return new TF_wx_wxll(p); });
}

} // namespace repairintake
