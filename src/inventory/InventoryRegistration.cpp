/*
 * Ties the class names of the inventory windows to functions that create them, so that the
 * registry can open a window from its name alone. Nothing is built while registering: each lambda
 * creates its window when called, with the parent it is given.
 */
#include "inventory/InventoryRegistration.h"

#include "core/Functions.h"
#include "inventory/AlarmForms.h"
#include "inventory/InventoryPanel.h"
#include "inventory/StockForms.h"
#include "inventory/StockListForms.h"
#include "inventory/StocktakeForms.h"
#include "inventory/StockQueryForms.h"

namespace inventory {

void registerInventory(functions::Registry& r)
{
    // The name is plain text that the compiler does not check against the class, so renaming a
    // window means changing both here and wherever the name is asked for.
    r.registerForm(QStringLiteral("TF_KC"), [](QWidget* p) { return new TF_KC(p); });
    r.registerForm(QStringLiteral("TF_KC_Change"), [](QWidget* p) { return new TF_KC_Change(p); });
    r.registerForm(QStringLiteral("TF_Bsd"), [](QWidget* p) { return new TF_Bsd(p); });
    r.registerForm(QStringLiteral("TF_Byd"), [](QWidget* p) { return new TF_Byd(p); });
    r.registerForm(QStringLiteral("TF_KC_ChangeCX"), [](QWidget* p) { return new TF_KC_ChangeCX(p); });
    r.registerForm(QStringLiteral("TF_BsByCX"), [](QWidget* p) { return new TF_BsByCX(p); });
    r.registerForm(QStringLiteral("TF_KC_BJ"), [](QWidget* p) { return new TF_KC_BJ(p); });
    r.registerForm(QStringLiteral("TF_KcPd"), [](QWidget* p) { return new TF_KcPd(p); });
    r.registerForm(QStringLiteral("TF_KC_Stock"), [](QWidget* p) { return new TF_KC_Stock(p); });
    r.registerForm(QStringLiteral("TF_kc_jxcbdqk"), [](QWidget* p) { return new TF_kc_jxcbdqk(p); });
    r.registerForm(QStringLiteral("TF_kc_kcfbqk"), [](QWidget* p) { return new TF_kc_kcfbqk(p); });
}

} // namespace inventory
