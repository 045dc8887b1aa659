/*
 * Makes the document dialogs available by form name, so that code holding the registry can open
 * them without including their headers.
 */
#include "docservices/DocDialogsRegistration.h"

#include "core/Functions.h"
#include "docservices/AverageCostDialog.h"
#include "docservices/CustomerPicker.h"
#include "docservices/DiscountDialog.h"
#include "docservices/SavePrompt.h"
#include "docservices/SheetOpener.h"
#include "docservices/SupplierPicker.h"

namespace docservices {

void registerDocDialogs(functions::Registry& r)
{
    // The name is the key a form is looked up by, so it has to stay as callers spell it. The
    // dialog is built when the factory runs, with p as its Qt parent.
    r.registerForm(QStringLiteral("TF_Hint"), [](QWidget* p) { return new TF_Hint(p); });
    r.registerForm(QStringLiteral("TF_bdzk"), [](QWidget* p) { return new TF_bdzk(p); });
    r.registerForm(QStringLiteral("TF_ChangeCB"), [](QWidget* p) { return new TF_ChangeCB(p); });
    r.registerForm(QStringLiteral("TF_SelectGhs"), [](QWidget* p) { return new TF_SelectGhs(p); });
    r.registerForm(QStringLiteral("TF_SelectKh"), [](QWidget* p) { return new TF_SelectKh(p); });
    r.registerForm(QStringLiteral("TF_OpenTempSheet"), [](QWidget* p) { return new TF_OpenTempSheet(p); });
}

} // namespace docservices
