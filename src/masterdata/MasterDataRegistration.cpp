/*
 * Fills the function registry with one factory per master-data window, keyed by a text equal to
 * the class name. Registering builds no window: each factory creates a new one when it is called,
 * with the parent it is given. The factories capture nothing, so they depend on no object that
 * must outlive this call.
 */
#include "masterdata/MasterDataRegistration.h"

#include "core/Functions.h"
#include "masterdata/EmployeeForms.h"
#include "masterdata/PartBeginForms.h"
#include "masterdata/PartForms.h"
#include "masterdata/PartImportForms.h"
#include "masterdata/PriceChangeForm.h"
#include "masterdata/SettlementForms.h"
#include "masterdata/SupplierForms.h"
#include "masterdata/UnitForm.h"
#include "masterdata/WarehouseForm.h"

namespace masterdata {

void registerMasterData(functions::Registry& r)
{
    // The key is plain text that the compiler does not compare with the class, so renaming a class
    // leaves the key as it was.
    r.registerForm(QStringLiteral("TF_Set_Provide"), [](QWidget* p) { return new TF_Set_Provide(p); });
    r.registerForm(QStringLiteral("TF_Set_ProvideAdd"), [](QWidget* p) { return new TF_Set_ProvideAdd(p); });
    r.registerForm(QStringLiteral("TF_Set_Personnel"), [](QWidget* p) { return new TF_Set_Personnel(p); });
    r.registerForm(QStringLiteral("TF_Set_PersonnelAdd"), [](QWidget* p) { return new TF_Set_PersonnelAdd(p); });
    r.registerForm(QStringLiteral("TF_Set_WareHouse"), [](QWidget* p) { return new TF_Set_WareHouse(p); });
    r.registerForm(QStringLiteral("TF_Set_Settlement"), [](QWidget* p) { return new TF_Set_Settlement(p); });
    r.registerForm(QStringLiteral("TF_Part"), [](QWidget* p) { return new TF_Part(p); });
    r.registerForm(QStringLiteral("TF_PartBasic"), [](QWidget* p) { return new TF_PartBasic(p); });
    r.registerForm(QStringLiteral("TF_PartBegin"), [](QWidget* p) { return new TF_PartBegin(p); });
    // The factory passes only the parent; Warehouse and PartId, which saving reads, are set by the
    // opener, as TF_PartBegin::entry() does.
    r.registerForm(QStringLiteral("TF_PartBeginAdd"), [](QWidget* p) { return new TF_PartBeginAdd(p); });
    r.registerForm(QStringLiteral("TF_M_Input_new"), [](QWidget* p) { return new TF_M_Input_new(p); });
    r.registerForm(QStringLiteral("TF_Qcjz_in"), [](QWidget* p) { return new TF_Qcjz_in(p); });
    r.registerForm(QStringLiteral("TF_SetPrice"), [](QWidget* p) { return new TF_SetPrice(p); });
    r.registerForm(QStringLiteral("TF_Unit"), [](QWidget* p) { return new TF_Unit(p); });
    r.registerForm(QStringLiteral("TF_Set_SettlementAdd"), [](QWidget* p) { return new TF_Set_SettlementAdd(p); });
}

} // namespace masterdata
