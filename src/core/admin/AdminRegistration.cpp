/*
 * Gives the function registry one factory per administration form, keyed by class name; each call
 * of a factory builds a new dialog under the parent widget it is handed.
 */
#include "core/admin/AdminRegistration.h"

#include "core/Functions.h"
#include "core/LoginState.h"
#include "core/admin/ClearingForm.h"
#include "core/admin/LogForm.h"
#include "core/admin/OperatorForms.h"
#include "core/admin/SettingsForms.h"

#include <QLineEdit>

void registerAdmin(functions::Registry& r)
{
    r.registerForm(QStringLiteral("TF_Log"), [](QWidget* p) { return new TF_Log(p); });
    r.registerForm(QStringLiteral("TF_Set_Use"), [](QWidget* p) { return new TF_Set_Use(p); });
    r.registerForm(QStringLiteral("TF_ChangePassword"), [](QWidget* p) {
        auto* d = new TF_ChangePassword(p);
        // The constructor leaves this disabled field empty, and Button1Click changes the password
        // of the operator it names.
        d->AdvEdit1->setText(loginState().UserName);
        return d;
    });
    r.registerForm(QStringLiteral("TF_Set_Parameter"), [](QWidget* p) { return new TF_Set_Parameter(p); });
    r.registerForm(QStringLiteral("TF_Company"), [](QWidget* p) { return new TF_Company(p); });
    r.registerForm(QStringLiteral("TF_Set_Initialization"), [](QWidget* p) { return new TF_Set_Initialization(p); });
}
