#pragma once
// The operator's rights: seven strings, one character per guarded function; "1" grants.
#include <QDialog>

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
// Checks and, when refused, shows the refusal dialog. True when the action may run.
bool check(int slot, int position, QWidget* parent = nullptr);
inline bool check(Right r, QWidget* parent = nullptr) { return r.none() || check(r.slot, r.position, parent); }

} // namespace rights

// Refusal dialog "提示": "您没有权限操作该功能！".
class TF_Popedom : public QDialog {
    Q_OBJECT
public:
    explicit TF_Popedom(QWidget* parent = nullptr);
};
