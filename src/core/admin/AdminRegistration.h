#pragma once
// Registers the administration forms with the function registry: TF_Log, TF_Set_Use,
// TF_ChangePassword, TF_Set_Parameter, TF_Company, TF_Set_Initialization.

namespace functions {
class Registry;
}

// Throws functions::DuplicateRegistration when called twice on the same registry.
void registerAdmin(functions::Registry& r);
