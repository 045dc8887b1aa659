#pragma once
// Registers the administration forms with the function registry: TF_Log, TF_Set_Use,
// TF_ChangePassword, TF_Set_Parameter, TF_Company, TF_Set_Initialization.
void registerAdmin();
