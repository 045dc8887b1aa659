#pragma once
// The operator's rights: seven strings, one character per guarded function; "1" grants.
namespace rights {

enum Slot { U_Setup = 1, U_Purchase = 2, U_Sale = 3, U_Wx = 4, U_Kc = 5, U_Money = 6, U_Other = 7 };

struct Right {
    int slot = 0; // 0: the function tests no right
    int position = 0;
    bool none() const { return slot == 0; }
};

// The column of Users behind each slot, and the length the rights editor writes.
const char* columnName(int slot);
int slotLength(int slot);
// The strings "admin" gets at every login.
inline constexpr int kAdminLength = 67;

// True when position k of slot g of the logged-in operator is "1".
bool granted(int slot, int position);
inline bool granted(Right r) { return r.none() || granted(r.slot, r.position); }

} // namespace rights
